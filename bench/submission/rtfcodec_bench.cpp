// The RTF reader and writer against Qt's HTML import and export of the same
// content, and against unrtf on a large file. Run by hand:
//   build/bench/rtfcodec_bench
#include "submission/engine/rtfcodec.h"
#include "submission/engine/rtfreport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace vt;

namespace {

// A report as the submission writes it, with entries lines of about 200 bytes.
QByteArray report(int entries)
{
    QFile seed(QStringLiteral(":/seed/schablone.rtf"));
    seed.open(QIODevice::ReadOnly);
    TReportData data;
    data.written = QDateTime::currentDateTime();
    data.url = QStringLiteral("http://www.example.com/");
    data.title = QStringLiteral("Example shop – Grüße");
    // Every seventh entry, beginning with the first, carries code 500 and the rest 200; of 5000
    // entries, 715 are failures.
    for (int i = 0; i < entries; ++i)
        data.entries.append({QStringLiteral("Search service number %1 (Europe, Deutschland)").arg(i), i % 7 ? 200 : 500,
                             QStringLiteral("The service accepted the submission and will review the site within "
                                            "the next weeks; reply page saved – entry %1 €")
                                 .arg(i)});
    // Latin-1 maps each byte to one character and back, so the template's bytes survive the round
    // trip. The dash and the euro sign lie outside it and reach the result only if they are
    // escaped before toLatin1.
    return FillReportTemplate(QString::fromLatin1(seed.readAll()), data).toLatin1();
}

const QByteArray &report5000()
{
    static const QByteArray data = report(5000);
    return data;
}

// Made by reading the RTF report and exporting the document, so both import benchmarks load the
// same content.
const QString &html5000()
{
    static const QString html = [] {
        QTextDocument document;
        ReadRtf(report5000(), document);
        return document.toHtml();
    }();
    return html;
}

void BM_ReadRtf5000(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument document;
        ReadRtf(report5000(), document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * report5000().size());
}
BENCHMARK(BM_ReadRtf5000)->Unit(benchmark::kMillisecond);

void BM_SetHtml5000(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html5000());
        benchmark::DoNotOptimize(document.characterCount());
    }
    // A QString holds two bytes per character unit, hence the factor. The rate refers to the HTML
    // in memory, so compare the times with the RTF reader's, not the bytes per second.
    state.SetBytesProcessed(state.iterations() * html5000().size() * 2);
}
BENCHMARK(BM_SetHtml5000)->Unit(benchmark::kMillisecond);

void BM_WriteRtf5000(benchmark::State &state)
{
    // The document is filled once before the loop, so only the writing is timed.
    QTextDocument document;
    ReadRtf(report5000(), document);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteRtf(document).size());
}
BENCHMARK(BM_WriteRtf5000)->Unit(benchmark::kMillisecond);

void BM_ToHtml5000(benchmark::State &state)
{
    QTextDocument document;
    ReadRtf(report5000(), document);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toHtml().size());
}
BENCHMARK(BM_ToHtml5000)->Unit(benchmark::kMillisecond);

// About 20 MB: the reader and unrtf's text output on the same file.
const QString &file20MB()
{
    // Declared before the path because the path is made inside it; as a static it keeps the file
    // until the program exits and then removes it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("large.rtf"));
        // The file is closed when the lambda returns, so all of it is written before the path is
        // handed out.
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write(report(100000));
        return p;
    }();
    return path;
}

void BM_ReadRtf20MB(benchmark::State &state)
{
    QFile file(file20MB());
    file.open(QIODevice::ReadOnly);
    // Read ahead of the loop, so disk access is not in our time, whereas unrtf's time includes
    // reading the file and starting the process.
    const QByteArray data = file.readAll();
    for (auto _ : state) {
        QTextDocument document;
        ReadRtf(data, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ReadRtf20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnrtfText20MB(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess unrtf;
        // Discarding the output means no pipe can fill up and stall the child.
        unrtf.setStandardOutputFile(QProcess::nullDevice());
        unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), file20MB()});
        // There is no time limit; the wait also returns false when the program could not be
        // started.
        if (!unrtf.waitForFinished(-1) || unrtf.exitCode() != 0)
            state.SkipWithError("unrtf failed or is not installed");
    }
}
// The work happens in a child process, which this process's own CPU time does not show, so wall
// time is used.
BENCHMARK(BM_UnrtfText20MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
