// Benchmarks of the services table at the size of a large user database.
//   TickOneService/<services>: one tick of a service in the middle of the
//     list, as the service page does it: the write, the grid's update and
//     finding the ticked row again. Should not grow with the services.
//   FindRowOfService/<services>: finding the last service's row in a list
//     already read once.
//   MarkSubmitted/<services>: dating a status list with an entry for every
//     service, one in twenty of them no longer in the table. Counter
//     messages: the boxes shown (one at most).
// Baselines, for comparison: TickByRequery (the list queried again and
// searched row by row after every tick) and MarkPerEntry (a lookup and an
// autocommitted write per entry, a box per missing service).
#include "common/messages.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/submittedservices.h"
#include "submission/servicelistmodel.h"
#include "support/messagerecorder.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"


#include <benchmark/benchmark.h>

using namespace vt;

namespace {

// A data root whose standard database holds `count` services, 1..count.
struct LargeTable {
    explicit LargeTable(int count)
    {
        test::makeServiceDatabase(StandardDatabaseFolder(), QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO dba (Nr, Name, Kategorie, NurManuell, Ausgewaehlt, Bewertung)
SELECT i, 'Service ' || i, 'S', 0, i % 3 = 0, i % 5 FROM n;
)")
                                                                  .arg(count));
        opened = module.DataModuleCreate();
    }
    test::TempDataRoot root;
    tdatenmodul module;
    bool opened = false;
};

void TickOneService(benchmark::State &state)
{
    const int count = int(state.range(0));
    LargeTable table(count);
    if (!table.opened)
        return state.SkipWithError("no database");
    TServiceListModel model(&table.module);
    model.Refresh();
    const int nr = count / 2;
    // The page makes the ticked service current again whenever the list is read again.
    QObject::connect(&model, &TServiceListModel::refreshed, &model, [&] { model.RowOfNr(nr); });
    bool ticked = false;
    for (auto _ : state) {
        ticked = !ticked;
        table.module.SetSelected(nr, ticked);
        if (model.RowOfNr(nr) < 0)
            return state.SkipWithError("row lost");
    }
    state.SetComplexityN(count);
}
BENCHMARK(TickOneService)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void FindRowOfService(benchmark::State &state)
{
    const int count = int(state.range(0));
    LargeTable table(count);
    if (!table.opened)
        return state.SkipWithError("no database");
    TServiceListModel model(&table.module);
    model.Refresh();
    model.RowOfNr(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.RowOfNr(count));
    state.SetComplexityN(count);
}
BENCHMARK(FindRowOfService)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

void MarkSubmitted(benchmark::State &state)
{
    const int count = int(state.range(0));
    LargeTable table(count);
    if (!table.opened)
        return state.SkipWithError("no database");
    TStatusbericht status;
    for (int i = 1; i <= count; ++i) {
        TStatusberichtItem &item = status.Add();
        item.Suchdienst = QStringLiteral("Service %1").arg(i);
        item.Details.EngineNr = i % 20 == 0 ? count + i : i;
        item.Details.Fehlercode = 200;
    }
    test::MessageRecorder messages;
    for (auto _ : state)
        MarkSubmittedServices(table.module, status, QDateTime::currentDateTime());
    state.counters["messages"] = double(messages.texts.size()) / double(state.iterations());
    state.SetComplexityN(count);
}
BENCHMARK(MarkSubmitted)->Arg(2000)->Arg(20000)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity();

void TickByRequery(benchmark::State &state)
{
    const int count = int(state.range(0));
    LargeTable table(count);
    if (!table.opened)
        return state.SkipWithError("no database");
    TServiceListModel model(&table.module);
    model.Refresh();
    const int nr = count / 2;
    bool ticked = false;
    for (auto _ : state) {
        ticked = !ticked;
        table.module.SetSelected(nr, ticked);
        model.Refresh();
        while (model.canFetchMore())
            model.fetchMore();
        int row = 0;
        while (row < model.rowCount() && model.NrAt(row) != nr)
            ++row;
        benchmark::DoNotOptimize(row);
    }
    state.SetComplexityN(count);
}
BENCHMARK(TickByRequery)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void MarkPerEntry(benchmark::State &state)
{
    const int count = int(state.range(0));
    LargeTable table(count);
    if (!table.opened)
        return state.SkipWithError("no database");
    test::MessageRecorder messages;
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        for (int i = 1; i <= count; ++i) {
            const int nr = i % 20 == 0 ? count + i : i;
            if (!table.module.Service(nr) || !table.module.SetSubmitDate(nr, now))
                showError(QStringLiteral("missing"));
        }
    }
    state.counters["messages"] = double(messages.texts.size()) / double(state.iterations());
    state.SetComplexityN(count);
}
BENCHMARK(MarkPerEntry)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
