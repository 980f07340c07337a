// INI stores of growing size, made of as many small sections as fit (the
// worst case for finding a section), up to the caps of the readers:
//   ReadSettings/<bytes>: 1/4, 1/2 and all of the 1 MB that "vt.ini" may hold.
//   ReadStore/<bytes>:    the same of the 16 MB that "check.ini" may hold.
//   WriteStore/<bytes>:   the store written back (text and atomic save).
// "heldMB" is what a loaded store keeps in memory; time and memory should both
// grow in proportion to the file (the fitted complexity shows it).
#include "common/inifile.h"
#include "common/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int64_t kSettingsCap = vt::kMaxSettingsFileBytes;
constexpr int64_t kStoreCap = vt::IniFile::kDefaultMaxBytes;

// Sections of one short key each until the file has the given size: the most
// sections a file of that size can hold.
QByteArray Store(int64_t bytes, int64_t *sections)
{
    QByteArray text;
    text.reserve(bytes + 64);
    int64_t n = 0;
    while (text.size() < bytes - 64) {
        text += "[S" + QByteArray::number(n) + "]\r\nK=" + QByteArray::number(n % 10) + "\r\n";
        ++n;
    }
    *sections = n;
    return text;
}

// Bytes the process holds on its heap.
double HeapBytes()
{
    return double(mallinfo2().uordblks);
}

void Read(benchmark::State &state, int64_t cap)
{
    const int64_t bytes = state.range(0);
    int64_t sections = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Store(bytes, &sections));
    }
    double held = 0;
    for (auto _ : state) {
        const double before = HeapBytes();
        vt::IniFile ini(path);
        if (!ini.load(cap) || !ini.sectionExists(QStringLiteral("S%1").arg(sections - 1)))
            state.SkipWithError("not read");
        held = (HeapBytes() - before) / (1 << 20);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(bytes);
    state.counters["sections"] = double(sections);
    state.counters["heldMB"] = held;
}

void ReadSettings(benchmark::State &state)
{
    Read(state, kSettingsCap);
}
BENCHMARK(ReadSettings)
    ->Arg(kSettingsCap / 4)->Arg(kSettingsCap / 2)->Arg(kSettingsCap)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReadStore(benchmark::State &state)
{
    Read(state, kStoreCap);
}
BENCHMARK(ReadStore)
    ->Arg(kStoreCap / 4)->Arg(kStoreCap / 2)->Arg(kStoreCap)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(2);

void WriteStore(benchmark::State &state)
{
    const int64_t bytes = state.range(0);
    int64_t sections = 0;
    QTemporaryDir dir;
    vt::IniFile ini(dir.filePath(QStringLiteral("store.ini")));
    ini.loadFromText(QString::fromLatin1(Store(bytes, &sections)));
    for (auto _ : state) {
        if (!ini.save())
            state.SkipWithError("not written");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(bytes);
    state.counters["sections"] = double(sections);
}
BENCHMARK(WriteStore)
    ->Arg(kStoreCap / 4)->Arg(kStoreCap / 2)->Arg(kStoreCap)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
