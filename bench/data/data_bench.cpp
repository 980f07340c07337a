// Benchmarks of the project files.
//   LoadTextBlocks/<projects>: a text-block project file of that many
//   projects, each with a few status entries; the fitted complexity shows
//   how the time grows with the file.
//   LoadComponents/<projects>: the same projects as a component stream.
#include "data/projectdata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

// Texts depend on n alone and dates are fixed, so a given count of projects yields the same input
// on each run.
vt::TVTProjectData Project(int n)
{
    vt::TVTProjectData p;
    p.ProjectName = QStringLiteral("Project %1").arg(n);
    p.ProjectDescription = QStringLiteral("The site of shop number %1").arg(n);
    p.ProjektDetails.setTitle(QStringLiteral("Garden tools %1").arg(n));
    p.ProjektDetails.setURL(QStringLiteral("http://www.example.com/%1/").arg(n));
    p.ProjektDetails.setAKeywords(QStringLiteral("garden, tools, shop, %1").arg(n));
    for (int i = 0; i < 3; ++i) {
        vt::TSDAnmeldeStatusItem &s = p.AnmeldeStatus.Add();
        s.Text = QStringLiteral("Service %1").arg(i);
        // The loop's i of 0 to 2 gives 1, 2 and 3 January 2003, at noon.
        s.Date = QDateTime(QDate(2003, 1, 1 + i), QTime(12, 0));
        s.Number = i + 1;
        s.Code = 200;
    }
    vt::TStatusberichtItem &r = p.Status.Add();
    r.Suchdienst = QStringLiteral("Service 0");
    r.Date = QDateTime(QDate(2003, 1, 1), QTime(12, 0));
    r.Details.Fehlercode = 200;
    r.Details.Fehlermeldung = QStringLiteral("OK");
    return p;
}

// Writes the projects one after another into a single stream, numbered from 0, so 1,000 projects
// end with "Project 999".
QByteArray TextBlocks(int projects)
{
    QString text;
    QTextStream stream(&text);
    for (int n = 0; n < projects; ++n)
        Project(n).SaveToTextStream(stream);
    stream.flush();
    return text.toUtf8();
}

void LoadTextBlocks(benchmark::State &state)
{
    // Built ahead of the loop, so that making the text stays out of the measured time.
    const QByteArray data = TextBlocks(int(state.range(0)));
    for (auto _ : state) {
        // A fresh container per pass keeps Count() free of earlier loads; its destruction is timed
        // too.
        vt::TVTProjectContainer container;
        if (!container.LoadFromData(data) || container.Count() != state.range(0))
            state.SkipWithError("not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
    // The fit runs over the number of projects, not over bytes.
    state.SetComplexityN(state.range(0));
    state.counters["MB"] = double(data.size()) / (1 << 20);
}
// Range adds the powers of 2 between its two ends, so the sizes are 1000, 1024, 2048, 4096, 8192
// and 16000.
BENCHMARK(LoadTextBlocks)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void LoadComponents(benchmark::State &state)
{
    // The component form is what Save writes.
    QTemporaryDir dir;
    vt::TVTProjectContainer source;
    // The text blocks serve only to fill the source container; the timed loop never sees them.
    source.LoadFromData(TextBlocks(int(state.range(0))));
    // Must be set before Save, as the file is read back from this path to get the bytes to load.
    source.FileName = dir.filePath(QStringLiteral("bench.sit"));
    source.Save();
    QFile file(source.FileName);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    for (auto _ : state) {
        vt::TVTProjectContainer container;
        // Comparing the count also catches a load that reports success but holds fewer projects,
        // which would look too fast.
        if (!container.LoadFromData(data) || container.Count() != state.range(0))
            state.SkipWithError("not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(LoadComponents)->RangeMultiplier(2)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
