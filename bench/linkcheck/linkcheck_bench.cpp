// Compares the link checker with LinkChecker on the same generated site,
// served by one in-process loopback server. The site is shaped like real ones
// (10 to 40 links a page, fragments, query strings, extensionless redirects,
// a redirect to a missing page, line breaks inside tags, about 2 % broken
// links) and its broken links are known, so every checker's findings are
// measured against the truth: found, missed and false reports, beside URLs per
// second and peak memory. The engine alone and the link checker window (with
// the hub's page list, as the hub runs it) are measured apart. Each checker
// runs as a child process so that its memory is its own.
//
//   linkcheck_bench [pages ...]        default: 2000 20000
//   linkcheck_bench --check URL THREADS    (child: the engine)
//   linkcheck_bench --window URL THREADS   (child: the link checker window)

#include "sitecheck/chkmain.h"
#include "sitecheck/engine/checkreport.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/linkchecker.h"
#include "support/generatedsite.h"
#include "support/loopbackserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerLimits;
using vt::test::ServerReply;

namespace {

struct Findings {
    QSet<QString> checked, broken, skipped;
    QMap<QString, QSet<QString>> parents; // of broken URLs
    double seconds = 0;
    long peakKb = 0;
};

void printRows(const TCheckGrid &grid, double seconds)
{
    QTextStream out(stdout);
    out << "TIME\t" << seconds << "\n";
    for (int row = 0; row < grid.RowCount(); ++row) {
        const TWebFileInfo *info = grid.Info(row);
        const TRowClass kind = ClassifyRow(*info);
        const char *tag = kind == TRowClass::Broken ? "BROKEN"
            : (kind == TRowClass::Skipped || kind == TRowClass::External) ? "SKIPPED" : "CHECKED";
        out << tag << '\t' << info->URL;
        if (kind == TRowClass::Broken)
            for (const QString &from : info->LinksFrom)
                out << '\t' << from;
        out << '\n';
    }
}

int childCheck(const QString &url, int threads)
{
    TCheckGrid grid;
    TsxLinkChecker engine;
    engine.SetReportGrid(&grid);
    engine.MaxThreadCount = threads;
    QElapsedTimer timer;
    timer.start();
    engine.Start(url);
    printRows(grid, timer.nsecsElapsed() / 1e9);
    return 0;
}

// The window as the hub runs it: every page read goes to the hub's page list.
int childWindow(const QString &url, int threads)
{
    TFileList pages;
    TfrmCheckMain window;
    window.FileList = &pages;
    window.Engine()->MaxThreadCount = threads;
    window.show();
    QElapsedTimer timer;
    timer.start();
    window.StartCheck(url);
    printRows(*window.Grid(), timer.nsecsElapsed() / 1e9);
    std::fprintf(stderr, "%d pages listed\n", pages.Count());
    return 0;
}

// Runs a child and waits for it, with its own peak memory.
QByteArray runChild(const QString &program, const QStringList &args, long &peakKb, double &seconds)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    seconds = timer.nsecsElapsed() / 1e9;
    peakKb = usage.ru_maxrss;
    return text;
}

Findings ours(const QString &mode, const QString &url, int threads)
{
    Findings f;
    double wall = 0;
    const QByteArray out = runChild(QCoreApplication::applicationFilePath(), {mode, url, QString::number(threads)},
                                    f.peakKb, wall);
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() < 2)
            continue;
        const QString value = QString::fromUtf8(cells[1]);
        if (cells[0] == "TIME")
            f.seconds = value.toDouble();
        else if (cells[0] == "SKIPPED")
            f.skipped << value;
        else
            f.checked << value;
        if (cells[0] == "BROKEN") {
            f.broken << value;
            for (int i = 2; i < cells.size(); ++i)
                f.parents[value] << QString::fromUtf8(cells[i]);
        }
    }
    return f;
}

Findings theirs(const QString &linkchecker, const QString &url, int threads, const QString &folder)
{
    const QString rc = folder + QStringLiteral("/linkcheckerrc");
    QFile config(rc);
    config.open(QIODevice::WriteOnly);
    config.write("[checking]\nthreads=" + QByteArray::number(threads)
                 + "\nmaxrequestspersecond=1000000\nrobotstxt=0\n[filtering]\ncheckextern=0\n"
                   "ignore=\n  ^mailto:\n"
                   "[output]\nstatus=0\n");
    config.close();
    Findings f;
    const QByteArray out = runChild(linkchecker,
                                    {QStringLiteral("--config"), rc, QStringLiteral("-v"), QStringLiteral("-o"),
                                     QStringLiteral("csv"), QStringLiteral("--no-warnings"), url},
                                    f.peakKb, f.seconds);
    if (qEnvironmentVariableIsSet("VT_BENCH_DUMP")) {
        QFile dump(qEnvironmentVariable("VT_BENCH_DUMP"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(out);
    }
    // urlname;parentname;baseref;result;warningstring;infostring;valid;url;...
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith('#') || line.startsWith("urlname"))
            continue;
        const QList<QByteArray> c = line.split(';');
        if (c.size() < 8)
            continue;
        // The address as linked (a redirect is listed under its target in "url").
        const QString parent = QString::fromUtf8(c[1]);
        // Its rows keep a link's fragment; the document is what was checked.
        QUrl linked = parent.isEmpty() ? QUrl(QString::fromUtf8(c[7])) : QUrl(parent).resolved(QUrl(QString::fromUtf8(c[0])));
        linked.setFragment(QString());
        const QString target = linked.toString();
        const bool valid = c[6] == "True";
        const bool outside = c[5].toLower().contains("outside of the domain filter");
        if (outside) {
            f.skipped << target;
            continue;
        }
        f.checked << target;
        if (!valid) {
            f.broken << target;
            if (!parent.isEmpty())
                f.parents[target] << parent;
        }
    }
    return f;
}

QString diff(const QSet<QString> &a, const QSet<QString> &b)
{
    QStringList only = QSet<QString>(a).subtract(b).values();
    only.sort();
    return only.mid(0, 5).join(QStringLiteral(", ")) + (only.size() > 5 ? QStringLiteral(" ...") : QString());
}

} // namespace

// "found 158 of 158 known, 0 missed, 0 false"
QString against(const QSet<QString> &found, const QSet<QString> &known)
{
    const int hit = int(QSet<QString>(found).intersect(known).size());
    return QStringLiteral("found %1 of %2 known, %3 missed, %4 false%5")
        .arg(hit)
        .arg(known.size())
        .arg(known.size() - hit)
        .arg(found.size() - hit)
        .arg(found == known ? QStringLiteral(" (exact)") : QStringLiteral("; missed: %1; false: %2")
                                                               .arg(diff(known, found), diff(found, known)));
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--window") == 0) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen"); // measured, never shown on a screen
        QApplication app(argc, argv);
        return childWindow(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    // The engine and this program need no GUI: its libraries stay out of
    // the engine's memory.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--check")
        return childCheck(args[2], args[3].toInt());

    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args[i].toInt();
    if (sizes.isEmpty())
        sizes = {2000, 20000};
    const QString linkchecker = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
    QTemporaryDir folder;
    std::printf("%d cores\n", int(sysconf(_SC_NPROCESSORS_ONLN)));
    for (int pages : sizes) {
        ServerLimits limits;
        limits.maxRequests = pages * 200 + 1000;
        limits.lifetimeMs = 3600 * 1000;
        limits.maxConnections = 4096;
        LoopbackServer server(limits);
        // LinkChecker goes above 10 requests per second only to servers that
        // answer with a "LinkChecker" header.
        const vt::test::GeneratedSite site = vt::test::ServeGeneratedSite(server, pages, 1, {{"LinkChecker", "1"}});
        std::printf("\n%d pages, %d known broken URLs\n", pages, int(site.broken.size()));
        for (const auto &[mode, threads] : {std::pair{"--check", 10}, std::pair{"--check", 30}, std::pair{"--window", 30}}) {
            const int before = server.requestCount();
            const Findings f = ours(QString::fromLatin1(mode), site.root, threads);
            std::printf("  %s, %2d threads: %6.2f s, %8.0f URLs/s, %d checked, %d skipped, peak %ld KiB, "
                        "%d requests\n    broken: %s\n",
                        std::strcmp(mode, "--window") == 0 ? "window" : "engine", threads, f.seconds,
                        f.checked.size() / f.seconds, int(f.checked.size()), int(f.skipped.size()), f.peakKb,
                        server.requestCount() - before, qPrintable(against(f.broken, site.broken)));
        }
        if (linkchecker.isEmpty()) {
            std::printf("  LinkChecker is not installed (Debian package linkchecker)\n");
            continue;
        }
        const Findings f = theirs(linkchecker, site.root, 30, folder.path());
        std::printf("  LinkChecker, 30 threads: %6.2f s, %8.0f URLs/s, %d checked, %d skipped, peak %ld KiB\n"
                    "    broken (redirects listed under their address): %s\n",
                    f.seconds, f.checked.size() / f.seconds, int(f.checked.size()), int(f.skipped.size()), f.peakKb,
                    qPrintable(against(f.broken, site.brokenAsLinked)));
    }
    return 0;
}
