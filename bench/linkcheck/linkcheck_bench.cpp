// Compares the link checker with LinkChecker on the same generated site,
// served by one in-process loopback server. The site is shaped like real ones
// (10 to 40 links a page, fragments, query strings, extensionless redirects,
// a redirect to a missing page, line breaks inside tags, about 2 % broken
// links) and its broken links are known, so every checker's findings are
// measured against the truth: found, missed and false reports, beside URLs per
// second and peak memory. Measured apart: the engine alone, the link checker
// window (with the hub's page list, as the hub runs it), opening the window's
// saved result file, and the hub's whole path (a run with the link checker,
// then the URL tree as a hierarchy and as a list, each with the longest stall
// of the window's event loop). Each runs as a child
// process so that its memory is its own. The summary gives each figure per
// 1,000 pages at every size (flat when it grows linearly) and LinkChecker's
// peak at the largest size.
//
// Apart from the site: --hostile runs the engine on a start page that links
// to as many hostile pages as it has workers, 15 by default as the options
// page sets them: each is just under the fetch cap, 16 MB of nested
// "<b><i><font><table><tr><td>" that are never closed, and all are read at
// once. Its peak memory should stay a small multiple of the pages' bytes.
//
//   linkcheck_bench [--no-peer] [pages ...]   default: 2000 10000 20000
//   linkcheck_bench --hostile [THREADS]
//   linkcheck_bench --check URL THREADS       (child: the engine)
//   linkcheck_bench --window URL THREADS [LCF] (child: the window; saves LCF)
//   linkcheck_bench --lcf FILE                (child: the window opens FILE)
//   linkcheck_bench --hub URL THREADS         (child: the hub)

#include "common/inifile.h"
#include "sitecheck/actionselect.h"
#include "sitecheck/checkini.h"
#include "sitecheck/chkmain.h"
#include "sitecheck/engine/checkreport.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/engine/linkchecker.h"
#include "sitecheck/strelv.h"
#include "support/generatedsite.h"
#include "support/peakmemory.h"
#include "support/loopbackserver.h"
#include "support/tempdataroot.h"

#include <QCheckBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <utility>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerLimits;
using vt::test::ServerReply;

namespace {

struct Findings {
    QSet<QString> checked, broken, skipped;
    QMap<QString, QSet<QString>> parents; // of broken URLs
    QStringList phases;                    // "name seconds peak-KiB" of a child's steps
    QStringList stalls;                    // "name ms": the longest stall of the window's event loop
    double seconds = 0;
    long peakKb = 0;
};

// A step of a child: its time and the peak memory of the child so far.
void printPhase(const char *name, double seconds)
{
    std::printf("PHASE\t%s %.2f %ld\n", name, seconds, vt::measure::PeakKbOfThisProcess());
    std::fflush(stdout);
}

double elapsed(QElapsedTimer &timer)
{
    const double s = timer.nsecsElapsed() / 1e9;
    timer.restart();
    return s;
}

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
    const double seconds = timer.nsecsElapsed() / 1e9;
    printPhase("check", seconds);
    printRows(grid, seconds);
    return 0;
}

// The window as the hub runs it: every page read goes to the hub's page list.
// With a file name, the results are saved there afterwards.
int childWindow(const QString &url, int threads, const QString &resultFile)
{
    TFileList pages;
    TfrmCheckMain window;
    window.FileList = &pages;
    window.Engine()->MaxThreadCount = threads;
    window.show();
    QElapsedTimer timer;
    timer.start();
    window.StartCheck(url);
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    printPhase("check", seconds);
    if (!resultFile.isEmpty()) {
        timer.restart();
        if (!window.SaveResults(resultFile))
            return 1;
        printPhase("save", elapsed(timer));
    }
    printRows(*window.Grid(), seconds);
    std::fprintf(stderr, "%d pages listed\n", pages.Count());
    return 0;
}

// Opens a result file in the link checker window, as "Open..." does.
int childResults(const QString &file)
{
    TfrmCheckMain window;
    window.show();
    QElapsedTimer timer;
    timer.start();
    if (!window.OpenResults(file))
        return 1;
    QCoreApplication::processEvents();
    (void)window.View()->viewport()->grab();
    const double seconds = timer.nsecsElapsed() / 1e9;
    printPhase("open", seconds);
    printRows(*window.Grid(), seconds);
    return 0;
}

// The longest time the window's event loop went without running: a timer
// asks every 5 ms, and the longest wait between two of its calls beyond
// that is the longest the window could not answer the user.
class StallWatch
{
public:
    StallWatch()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(5);
    }
    // The longest stall since the last call, in milliseconds.
    double take()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double longest = std::max(m_longest, now - m_last) / 1e6 - 5;
        m_longest = 0;
        m_last = now;
        return std::max(0.0, longest);
    }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0, m_longest = 0;
};

void printStall(const char *name, double ms)
{
    std::printf("STALL\t%s %.0f\n", name, ms);
    std::fflush(stdout);
}

// The hub's whole path: a run with the link checker alone (which ends with
// the URL tree as a list), then the tree as a hierarchy and as a list again.
// Every step ends with the hub drawn once, as a user would see it; each
// reports the longest stall of the window's event loop during it.
int childHub(const QString &url, int threads)
{
    vt::test::TempDataRoot root;
    {
        IniFile ini(CheckIniPath());
        ini.writeInteger(QStringLiteral("CheckerOptions"), QStringLiteral("seThreads.Value"), threads);
        ini.save();
    }
    TfrmWebsiteKorvexMain hub;
    hub.resize(1000, 700);
    hub.show();
    for (int t = 0; t < 6; ++t)
        hub.ActionSelect()->Button(t)->setChecked(t == 1);
    hub.ActionSelect()->ckbDefault->setChecked(true);
    auto drawn = [&hub] {
        QCoreApplication::processEvents();
        (void)hub.grab();
    };
    QElapsedTimer timer;
    timer.start();
    StallWatch stalls;
    if (!hub.OpenURL(url))
        return 1;
    drawn();
    const double run = elapsed(timer);
    printPhase("run", run);
    printStall("run", stalls.take());
    hub.ShowURLTreeAsHierarchy();
    drawn();
    printPhase("hierarchy", elapsed(timer));
    printStall("hierarchy", stalls.take());
    hub.ShowURLTreeAsList();
    drawn();
    printPhase("list", elapsed(timer));
    printStall("list", stalls.take());
    const TfrmCheckMain *checker = LinkCheckerWindow();
    if (!checker)
        return 1;
    printRows(*checker->Grid(), run);
    return 0;
}

// Children are started by a small launcher forked when this program begins:
// a child forked from the program itself, which holds the served site, would
// have the program's memory recorded as its own peak when it execs.
struct Launcher {
    int requests = -1, results = -1;
};
Launcher g_launcher;

struct ChildResult {
    long peakKb = 0;
    double seconds = 0;
    int status = -1;
};

bool readAll(int fd, void *data, size_t size)
{
    auto *at = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0)
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

void writeAll(int fd, const void *data, size_t size)
{
    const auto *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n <= 0)
            return;
        at += n;
        size -= size_t(n);
    }
}

// Each request: the number of strings, then each as length and bytes: the
// output file, the program, its arguments. Each answer: a ChildResult.
[[noreturn]] void launcherLoop(int requests, int results)
{
    for (;;) {
        quint32 count = 0;
        if (!readAll(requests, &count, sizeof count))
            ::_exit(0);
        std::vector<std::string> strings(count);
        for (std::string &text : strings) {
            quint32 length = 0;
            readAll(requests, &length, sizeof length);
            text.resize(length);
            readAll(requests, text.data(), length);
        }
        std::vector<char *> argv;
        for (size_t i = 1; i < strings.size(); ++i)
            argv.push_back(strings[i].data());
        argv.push_back(nullptr);
        timespec start{}, end{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(strings[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ChildResult result;
        rusage usage{};
        ::wait4(pid, &result.status, 0, &usage);
        ::clock_gettime(CLOCK_MONOTONIC, &end);
        result.peakKb = usage.ru_maxrss;
        result.seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
        writeAll(results, &result, sizeof result);
    }
}

void startLauncher()
{
    int requests[2], results[2];
    if (::pipe(requests) != 0 || ::pipe(results) != 0)
        return;
    if (::fork() == 0) {
        ::close(requests[1]);
        ::close(results[0]);
        launcherLoop(requests[0], results[1]);
    }
    ::close(requests[0]);
    ::close(results[1]);
    g_launcher = {requests[1], results[0]};
}

// Runs a child through the launcher and waits for it, with its own peak memory.
QByteArray runChild(const QString &program, const QStringList &args, long &peakKb, double &seconds)
{
    QTemporaryFile output;
    if (g_launcher.requests < 0 || !output.open())
        return {};
    // VT_BENCH_WRAP runs our children under a profiler, e.g. "heaptrack -o /tmp/hub".
    QStringList strings(output.fileName());
    if (program == QCoreApplication::applicationFilePath())
        strings += qEnvironmentVariable("VT_BENCH_WRAP").split(u' ', Qt::SkipEmptyParts);
    strings << program << args;
    const quint32 count = quint32(strings.size());
    writeAll(g_launcher.requests, &count, sizeof count);
    for (const QString &text : strings) {
        const QByteArray bytes = text.toLocal8Bit();
        const quint32 length = quint32(bytes.size());
        writeAll(g_launcher.requests, &length, sizeof length);
        writeAll(g_launcher.requests, bytes.constData(), size_t(bytes.size()));
    }
    ChildResult result;
    readAll(g_launcher.results, &result, sizeof result);
    peakKb = result.peakKb;
    seconds = result.seconds;
    // LinkChecker ends with 1 when it found broken links.
    if (!WIFEXITED(result.status) || (WEXITSTATUS(result.status) != 0 && program == QCoreApplication::applicationFilePath()))
        std::printf("  (child %s failed)\n", qPrintable(args.value(0)));
    return output.readAll();
}

Findings ours(const QStringList &args)
{
    Findings f;
    double wall = 0;
    const QByteArray out = runChild(QCoreApplication::applicationFilePath(), args, f.peakKb, wall);
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() < 2)
            continue;
        const QString value = QString::fromUtf8(cells[1]);
        if (cells[0] == "TIME")
            f.seconds = value.toDouble();
        else if (cells[0] == "PHASE")
            f.phases << value;
        else if (cells[0] == "STALL")
            f.stalls << value;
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

// One figure of the summary: a step of a child at one site size.
struct Measure {
    QString what;
    int pages = 0;
    double seconds = 0;
    long peakKb = 0;
};

void report(QList<Measure> &all, const QString &what, int pages, const Findings &f)
{
    std::printf("    %-22s", qPrintable(what));
    for (const QString &phase : f.phases) {
        const QStringList p = phase.split(u' ');
        std::printf(" %s %.2f s (peak %ld MiB)", qPrintable(p.value(0)), p.value(1).toDouble(),
                    p.value(2).toLong() / 1024);
        all.append({what + u' ' + p.value(0), pages, p.value(1).toDouble(), p.value(2).toLong()});
    }
    std::printf("; whole child: peak %ld MiB\n", f.peakKb / 1024);
    if (!f.stalls.isEmpty()) {
        std::printf("    %-22s longest stall of the window:", "");
        for (const QString &stall : f.stalls)
            std::printf(" %s %s ms", qPrintable(stall.section(u' ', 0, 0)), qPrintable(stall.section(u' ', 1)));
        std::printf("\n");
    }
    all.append({what + QStringLiteral(" (whole)"), pages, f.seconds, f.peakKb});
}

// Each figure at each size, then what every further 1,000 pages add between
// two sizes: a figure that grows linearly adds the same at every step.
void summary(const QList<Measure> &all, const QList<int> &sizes, long peerKb, int peerPages)
{
    std::printf("\nSeconds / MiB of peak memory");
    for (int pages : sizes)
        std::printf(" | %6d pages  ", pages);
    std::printf(" || added per 1,000 more pages\n");
    QStringList order;
    for (const Measure &m : all)
        if (!order.contains(m.what))
            order << m.what;
    for (const QString &what : order) {
        std::printf("  %-26s", qPrintable(what));
        const Measure *previous = nullptr;
        QString steps;
        for (int pages : sizes) {
            auto it = std::find_if(all.begin(), all.end(),
                                   [&](const Measure &m) { return m.what == what && m.pages == pages; });
            if (it == all.end()) {
                std::printf(" | %14s", "-");
                previous = nullptr;
                continue;
            }
            std::printf(" | %6.2f / %5ld", it->seconds, it->peakKb / 1024);
            if (previous) {
                const double k = 1000.0 / (pages - previous->pages);
                steps += QStringLiteral("  %1 s / %2 MiB")
                             .arg((it->seconds - previous->seconds) * k, 0, 'f', 2)
                             .arg((it->peakKb - previous->peakKb) / 1024.0 * k, 0, 'f', 1);
            }
            previous = &*it;
        }
        std::printf(" ||%s\n", qPrintable(steps));
    }
    if (peerKb <= 0)
        return;
    std::printf("\nPeak memory at %d pages against LinkChecker's %ld MiB:\n", peerPages, peerKb / 1024);
    for (const Measure &m : all)
        if (m.pages == peerPages && m.what.endsWith(u"(whole)") && !m.what.startsWith(u"LinkChecker"))
            std::printf("  %-34s %6ld MiB  %s\n", qPrintable(m.what), m.peakKb / 1024,
                        m.peakKb < peerKb ? "below" : "ABOVE");
}

int hostileRun(int threads)
{
    ServerLimits limits;
    limits.lifetimeMs = 3600 * 1000;
    limits.maxConnections = 4096;
    LoopbackServer server(limits);
    const QByteArray unit = "<b><i><font><table><tr><td>";
    QByteArray page = "<html><title>deep</title>";
    while (page.size() + unit.size() < 16 * 1024 * 1024 - 4096)
        page += unit;
    QByteArray start = "<html><title>start</title>";
    for (int i = 0; i < threads; ++i) {
        const QByteArray path = "/deep" + QByteArray::number(i) + ".html";
        start += "<a href=\"" + path.mid(1) + "\">" + QByteArray::number(i) + "</a>";
        ServerReply reply = ServerReply::text(200, "OK", page);
        reply.headers = {{"Content-Type", "text/html"}};
        server.setReply(path, reply);
    }
    ServerReply home = ServerReply::text(200, "OK", start);
    home.headers = {{"Content-Type", "text/html"}};
    server.setReply("/", home);
    const QString root = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    const Findings f = ours({QStringLiteral("--check"), root, QString::number(threads)});
    std::printf("%d hostile pages of %.1f MiB, %d threads: %.2f s, %d URLs checked, peak %ld MiB "
                "(%.1f times the pages read at once)\n",
                threads, page.size() / 1048576.0, threads, f.seconds, int(f.checked.size()), f.peakKb / 1024,
                f.peakKb * 1024.0 / (double(page.size()) * threads));
    return f.checked.size() == threads + 1 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool child = argc >= 3 && std::strncmp(argv[1], "--", 2) == 0 && std::strcmp(argv[1], "--no-peer") != 0
                       && std::strcmp(argv[1], "--hostile") != 0;
    if (!child)
        startLauncher();
    const bool gui = argc >= 3
        && (std::strcmp(argv[1], "--window") == 0 || std::strcmp(argv[1], "--lcf") == 0
            || std::strcmp(argv[1], "--hub") == 0);
    if (gui) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen"); // measured, never shown on a screen
        QApplication app(argc, argv);
        const QStringList args = app.arguments();
        if (args[1] == u"--lcf")
            return childResults(args[2]);
        if (args.size() < 4)
            return 2;
        if (args[1] == u"--hub")
            return childHub(args[2], args[3].toInt());
        return childWindow(args[2], args[3].toInt(), args.value(4));
    }
    // The engine and this program need no GUI: its libraries stay out of
    // the engine's memory.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--check")
        return childCheck(args[2], args[3].toInt());

    if (args.value(1) == u"--hostile")
        return hostileRun(args.size() > 2 ? args[2].toInt() : 15);
    const bool peer = !args.contains(QStringLiteral("--no-peer"));
    args.removeAll(QStringLiteral("--no-peer"));
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args[i].toInt();
    if (sizes.isEmpty())
        sizes = {2000, 10000, 20000};
    const QString linkchecker = peer ? QStandardPaths::findExecutable(QStringLiteral("linkchecker")) : QString();
    QTemporaryDir folder;
    std::printf("%d cores\n", int(sysconf(_SC_NPROCESSORS_ONLN)));
    QList<Measure> all;
    long peerKb = 0;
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
        const QString results = folder.filePath(QStringLiteral("site%1.lcf").arg(pages));
        const QString threads = QStringLiteral("30");
        const struct {
            const char *what;
            QStringList args;
        } runs[] = {
            {"engine, 10 threads", {QStringLiteral("--check"), site.root, QStringLiteral("10")}},
            {"engine", {QStringLiteral("--check"), site.root, threads}},
            {"window", {QStringLiteral("--window"), site.root, threads, results}},
            {"window opens its .lcf", {QStringLiteral("--lcf"), results}},
            {"hub", {QStringLiteral("--hub"), site.root, threads}},
        };
        // VT_BENCH_ONLY=hub (or engine, window, ...) runs only the steps whose name begins so.
        const QString only = qEnvironmentVariable("VT_BENCH_ONLY");
        for (const auto &run : runs) {
            if (!QString::fromLatin1(run.what).startsWith(only))
                continue;
            const int before = server.requestCount();
            const Findings f = ours(run.args);
            const QString what = QString::fromLatin1(run.what);
            std::printf("  %s: %6.2f s, %8.0f URLs/s, %d checked, %d skipped, peak %ld KiB, %d requests\n"
                        "    broken: %s\n",
                        run.what, f.seconds, f.checked.size() / std::max(f.seconds, 1e-9), int(f.checked.size()),
                        int(f.skipped.size()), f.peakKb, server.requestCount() - before,
                        qPrintable(against(f.broken, site.broken)));
            if (!what.contains(u','))
                report(all, what, pages, f);
        }
        if (!peer)
            continue;
        if (linkchecker.isEmpty()) {
            std::printf("  LinkChecker is not installed (Debian package linkchecker)\n");
            continue;
        }
        const Findings f = theirs(linkchecker, site.root, 30, folder.path());
        std::printf("  LinkChecker, 30 threads: %6.2f s, %8.0f URLs/s, %d checked, %d skipped, peak %ld KiB\n"
                    "    broken (redirects listed under their address): %s\n",
                    f.seconds, f.checked.size() / f.seconds, int(f.checked.size()), int(f.skipped.size()), f.peakKb,
                    qPrintable(against(f.broken, site.brokenAsLinked)));
        all.append({QStringLiteral("LinkChecker (whole)"), pages, f.seconds, f.peakKb});
        if (pages == sizes.last())
            peerKb = f.peakKb;
    }
    summary(all, sizes, peerKb, sizes.last());
    return 0;
}
