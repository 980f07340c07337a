// How the readers of outside files grow with their input: a custom DTD (of
// many declarations, and of a long chain of elements whose start tags may be
// left out), a project file (as the program writes it, and in the text form of files
// written by earlier versions) and a component stream (the form of result files), each read
// at a quarter, a half and the whole of its size limit. Every read runs in a
// child process of its own, so its peak memory is its own; the table shows
// the best time of three reads, the peak above an empty read, and both per MB
// of input. A reader that grows linearly keeps both ratios flat.
//
//   readers_bench                       every reader at 1/4, 1/2 and 1 of its limit
//   readers_bench KIND [BYTES ...]      one reader (dtd, dtdchain, project, projecttext, stream)
//                                       at these sizes
//   readers_bench --write KIND BYTES FILE   writes an input, e.g. for heaptrack:
//   readers_bench --child KIND FILE     one read (what each child runs)

#include "common/componentstream.h"
#include "common/regularfile.h"
#include "data/projectdata.h"
#include "sitecheck/engine/validationmodel.h"
#include "support/peakmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace vt;

namespace {

// Result files of the link checker, the largest component streams the
// program reads one component at a time.
constexpr qint64 kStreamLimit = 256LL << 20;

struct Kind {
    const char *name;
    qint64 limit;
    // Writes a file of about `bytes` bytes; false when it could not.
    bool (*write)(const QString &path, qint64 bytes);
    // Reads it as the program does; the number of items read, -1 on failure.
    qint64 (*read)(const QString &path);
};

bool save(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// --- a custom DTD ----------------------------------------------------------

// Declarations as a large custom DTD has them, its names in no order: an
// element (every tenth declared for a name group), its attribute list, and
// now and then a parameter entity that later content models use.
bool writeDtd(const QString &path, qint64 bytes)
{
    std::vector<int> numbers(size_t(bytes / 60 + 1));
    std::iota(numbers.begin(), numbers.end(), 0);
    QRandomGenerator random(1);
    std::shuffle(numbers.begin(), numbers.end(), random);
    QByteArray text;
    text.reserve(bytes);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const QByteArray name = "E" + QByteArray::number(numbers[i]);
        QByteArray declarations;
        if (i % 20 == 0)
            declarations += "<!ENTITY % p" + QByteArray::number(i) + " \"(#PCDATA|" + name + ")*\">\n";
        if (i % 10 == 1 && i + 1 < numbers.size())
            declarations += "<!ELEMENT (" + name + "|E" + QByteArray::number(numbers[i + 1]) + ") - O %p" +
                            QByteArray::number(i / 20 * 20) + ";>\n";
        else
            declarations += "<!ELEMENT " + name + " - - (#PCDATA|B)*>\n";
        declarations += "<!ATTLIST " + name + " id ID #IMPLIED>\n";
        if (text.size() + declarations.size() > bytes)
            break;
        text += declarations;
    }
    return save(path, text);
}

// Elements whose start tags may all be left out, each holding the next: a
// child is allowed through the whole chain. One element with its tags
// required makes the DTD one that omits tags at all.
bool writeDtdChain(const QString &path, qint64 bytes)
{
    QByteArray text = "<!ELEMENT HTML - - (E0)>\n";
    for (int i = 0;; ++i) {
        const QByteArray declaration =
            "<!ELEMENT E" + QByteArray::number(i) + " O O (#PCDATA|E" + QByteArray::number(i + 1) + ")*>\n";
        if (text.size() + declaration.size() > bytes)
            break;
        text += declaration;
    }
    return save(path, text);
}

qint64 readDtd(const QString &path)
{
    TDtdSources sources;
    if (!sources.AddCustomDTD(path))
        return -1;
    TValidationModel model;
    model.LoadDTD(sources.Text(3));
    return model.Elements().Count();
}

// --- a project file ---------------------------------------------------------

// One project whose status report has grown over many submissions, as
// Save writes it.
bool writeProject(const QString &path, qint64 bytes)
{
    TVTProjectContainer container;
    container.FileName = path;
    TVTProjectData &project = container.Add();
    project.ProjectName = QStringLiteral("Garden tools");
    project.ProjektDetails.setURL(QStringLiteral("http://www.example.com/"));
    const QDateTime when(QDate(2024, 3, 1), QTime(12, 30));
    // About 260 bytes an entry in the file; a little under the size asked,
    // so that a file at the limit is still written.
    for (qint64 i = 0, n = bytes / 265; i < n; ++i) {
        TStatusberichtItem &item = project.Status.Add();
        item.Suchdienst = QStringLiteral("Search service %1").arg(i % 5000);
        item.Date = when.addSecs(i);
        item.Details.Fehlermeldung = i % 7 ? QStringLiteral("OK") : QStringLiteral("Time out expired");
        item.Details.Fehlercode = i % 7 ? 200 : -1;
        item.Details.EngineNr = int(i % 5000);
        item.Details.URLAnmeldeseite = QStringLiteral("http://www.service%1.example.com/add.html").arg(i % 5000);
        item.Details.PfadAntwortSeite = QStringLiteral("/home/user/Reports/2024-03-01/reply%1.htm").arg(i);
    }
    return container.Save();
}

// The same in the text form of earlier versions, which is read and never written.
bool writeProjectText(const QString &path, qint64 bytes)
{
    QTemporaryDir dir;
    const QString stream = dir.filePath(QStringLiteral("p.sit"));
    // The text form takes about 1.8 times the room of the stream.
    if (!writeProject(stream, bytes * 100 / 185))
        return false;
    TVTProjectContainer container;
    container.FileName = stream;
    QFile file(path);
    if (!container.Load() || !file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    for (int i = 0; i < container.Count(); ++i)
        container.GetItem(i).SaveToTextStream(out);
    out.flush();
    return file.error() == QFileDevice::NoError;
}

qint64 readProject(const QString &path)
{
    TVTProjectContainer container;
    container.FileName = path;
    if (!container.Load())
        return -1;
    qint64 items = 0;
    for (int i = 0; i < container.Count(); ++i)
        items += container.GetItem(i).Status.Count();
    return items;
}

// --- a component stream -----------------------------------------------------

// Small components one after another, as the link checker's result files
// hold them: one per address checked.
bool writeStream(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 written = 0;
    for (int i = 0;; ++i) {
        StreamComponent c;
        c.className = QStringLiteral("TWebFileInfo");
        c.add(QStringLiteral("Available"), StreamValue::fromBool(true));
        c.add(QStringLiteral("Size"), StreamValue::fromInt(1000 + i % 50000));
        c.add(QStringLiteral("URL"), StreamValue::fromString(QStringLiteral("http://www.example.com/page%1.html").arg(i)));
        c.add(QStringLiteral("Title"), StreamValue::fromString(QStringLiteral("Page number %1 of the site").arg(i)));
        c.add(QStringLiteral("Status"), StreamValue::fromString(QStringLiteral("200 OK")));
        c.add(QStringLiteral("LinksFrom.Strings"),
              StreamValue::fromStrings({QStringLiteral("http://www.example.com/index%1.html").arg(i / 10)}));
        ComponentStreamWriter writer;
        writer.writeComponent(c);
        if (written + writer.data().size() > bytes)
            return true;
        if (file.write(writer.data()) != writer.data().size())
            return false;
        written += writer.data().size();
    }
}

qint64 readStream(const QString &path)
{
    QByteArray data;
    if (readRegularFile(path, kStreamLimit, data) != FileReadResult::Ok)
        return -1;
    ComponentStreamReader reader(data);
    qint64 components = 0;
    while (!reader.atEnd()) {
        StreamComponent c;
        if (!reader.readComponent(c))
            return -1;
        ++components;
    }
    return components;
}

const Kind kKinds[] = {
    {"dtd", TDtdSources::kMaxCustomSize, writeDtd, readDtd},
    {"dtdchain", TDtdSources::kMaxCustomSize, writeDtdChain, readDtd},
    {"project", TVTProjectContainer::kDefaultMaxFileSize, writeProject, readProject},
    {"projecttext", TVTProjectContainer::kDefaultMaxFileSize, writeProjectText, readProject},
    {"stream", kStreamLimit, writeStream, readStream},
};

const Kind *kindNamed(const QString &name)
{
    for (const Kind &k : kKinds) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

// --- measuring --------------------------------------------------------------

struct Run {
    bool ok = false;
    double seconds = 0;
    qint64 items = 0;
    double peakMb = 0;
};


int child(const Kind &kind, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 items = kind.read(path);
    std::printf("%.6f %lld %.1f\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(items),
                vt::measure::PeakKbOfThisProcess() / 1024.0);
    return items < 0 ? 1 : 0;
}

Run measure(const Kind &kind, const QString &path)
{
    Run run;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(kind.name), path});
    if (!child.waitForFinished(-1))
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && fields.size() == 3;
    run.seconds = fields.value(0).toDouble();
    run.items = fields.value(1).toLongLong();
    run.peakMb = fields.value(2).toDouble();
    return run;
}

void bench(const Kind &kind, std::vector<qint64> sizes)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    kind.write(empty, 0);
    const Run base = measure(kind, empty);
    std::printf("%s (limit %lld MB; an empty read peaks at %.0f MB)\n", kind.name,
                static_cast<long long>(kind.limit >> 20), base.peakMb);
    std::printf("  %10s %10s %9s %10s %12s %10s %12s\n", "MB", "items", "s", "s/MB", "peak MB", "+MB", "+MB per MB");
    for (qint64 bytes : sizes) {
        const QString path = dir.filePath(QStringLiteral("input"));
        if (!kind.write(path, bytes)) {
            std::printf("  could not write %lld bytes\n", static_cast<long long>(bytes));
            continue;
        }
        const double mb = double(QFile(path).size()) / (1 << 20);
        // The best of three: the figure least disturbed by the rest of the
        // machine.
        Run run = measure(kind, path);
        for (int again = 0; again < 2 && run.ok; ++again) {
            const Run next = measure(kind, path);
            run.seconds = std::min(run.seconds, next.seconds);
            run.peakMb = std::min(run.peakMb, next.peakMb);
        }
        if (!run.ok) {
            std::printf("  %10.1f  read failed\n", mb);
            continue;
        }
        std::printf("  %10.1f %10lld %9.2f %10.4f %12.0f %10.0f %12.2f\n", mb, static_cast<long long>(run.items),
                    run.seconds, run.seconds / mb, run.peakMb, run.peakMb - base.peakMb, (run.peakMb - base.peakMb) / mb);
        std::fflush(stdout);
        QFile::remove(path);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--child")) {
        const Kind *kind = kindNamed(args[1]);
        return kind ? child(*kind, args[2]) : 2;
    }
    if (args.size() == 4 && args[0] == QLatin1String("--write")) {
        const Kind *kind = kindNamed(args[1]);
        return kind && kind->write(args[3], args[2].toLongLong()) ? 0 : 2;
    }
    if (!args.isEmpty()) {
        const Kind *kind = kindNamed(args[0]);
        if (!kind) {
            std::fprintf(stderr, "usage: readers_bench [dtd|dtdchain|project|projecttext|stream [BYTES ...]]\n");
            return 2;
        }
        std::vector<qint64> sizes;
        for (const QString &a : args.mid(1))
            sizes.push_back(a.toLongLong());
        if (sizes.empty())
            sizes = {kind->limit / 4, kind->limit / 2, kind->limit};
        bench(*kind, sizes);
        return 0;
    }
    for (const Kind &kind : kKinds)
        bench(kind, {kind.limit / 4, kind.limit / 2, kind.limit});
    return 0;
}
