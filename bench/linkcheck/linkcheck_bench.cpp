// Compares the link checker with LinkChecker on the same generated site,
// served by one in-process loopback server: findings (checked, broken and
// skipped URLs, the parents of every broken URL), URLs per second, the most
// requests open at once and each checker's peak memory. Each checker runs as a
// child process so that its memory is its own.
//
//   linkcheck_bench [pages ...]        default: 2000 20000
//   linkcheck_bench --check URL THREADS   (the child mode for this program)

#include "sitecheck/engine/checkreport.h"
#include "sitecheck/engine/linkchecker.h"
#include "support/loopbackserver.h"

#include <QCoreApplication>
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

// Page i links to pages 2i+1 and 2i+2, one of 50 shared images, and now and
// then a missing page, the missing image, a redirect, a server error and an
// external address.
// LinkChecker goes above 10 requests per second only to servers that answer
// with a "LinkChecker" header.
ServerReply marked(ServerReply reply)
{
    reply.headers.emplaceBack("LinkChecker", "1");
    return reply;
}

void serveSite(LoopbackServer &server, int pages)
{
    auto html = [](const QByteArray &body) {
        ServerReply r = ServerReply::text(200, "OK", "<html><head><title>T</title></head><body>" + body + "</body></html>");
        r.headers = {{"Content-Type", "text/html"}};
        return r;
    };
    for (int i = 0; i < pages; ++i) {
        QByteArray body;
        for (int child : {2 * i + 1, 2 * i + 2})
            if (child < pages)
                body += "<a href=\"/page" + QByteArray::number(child) + ".html\">p</a>\n";
        body += "<img src=\"/img/" + QByteArray::number(i % 50) + ".gif\">\n";
        if (i % 100 == 7)
            body += "<a href=\"/missing" + QByteArray::number(i) + ".html\">gone</a>\n";
        if (i == 3)
            body += "<a href=\"/redirect.html\">r</a><a href=\"/error.html\">e</a>\n";
        if (i == 4)
            body += "<a href=\"http://127.0.0.1:1/outside.html\">x</a>\n";
        server.setReply(i == 0 ? QByteArray("/") : "/page" + QByteArray::number(i) + ".html", marked(html(body)));
    }
    for (int i = 0; i < 50; ++i)
        if (i != 7)
            server.setReply("/img/" + QByteArray::number(i) + ".gif", marked(ServerReply::text(200, "OK", QByteArray(800, 'g'))));
    server.setReply("/redirect.html", marked(ServerReply::redirect(302, "/page1.html")));
    server.setReply("/error.html", marked(ServerReply::text(500, "Internal Server Error", "x")));
    server.setDefaultReply(marked(ServerReply::text(404, "Not Found", "")));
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

Findings ours(const QString &url, int threads)
{
    Findings f;
    double wall = 0;
    const QByteArray out = runChild(QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--check"), url, QString::number(threads)}, f.peakKb, wall);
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
        const QString target = parent.isEmpty() ? QString::fromUtf8(c[7])
                                                : QUrl(parent).resolved(QUrl(QString::fromUtf8(c[0]))).toString();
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

int main(int argc, char **argv)
{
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
        limits.maxRequests = pages * 4 + 1000;
        limits.lifetimeMs = 3600 * 1000;
        limits.maxConnections = 4096;
        LoopbackServer server(limits);
        serveSite(server, pages);
        const QString url = server.url(QStringLiteral("/"));
        std::printf("\n%d pages\n", pages);
        Findings best;
        for (int threads : {10, 30}) {
            const int before = server.requestCount();
            const Findings f = ours(url, threads);
            std::printf("  ours, %2d threads: %6.2f s, %8.0f URLs/s, %.3f ms per URL, %d checked, %d broken, "
                        "%d skipped, most open at once %d, peak %ld KiB (%d requests)\n",
                        threads, f.seconds, f.checked.size() / f.seconds, 1000 * f.seconds / f.checked.size(),
                        int(f.checked.size()), int(f.broken.size()), int(f.skipped.size()), server.maxOpenRequests(),
                        f.peakKb, server.requestCount() - before);
            if (best.seconds == 0 || f.seconds < best.seconds)
                best = f;
        }
        if (linkchecker.isEmpty()) {
            std::printf("  LinkChecker is not installed (Debian package linkchecker)\n");
            continue;
        }
        Findings theirBest;
        for (int threads : {10, 15, 30}) {
            const Findings f = theirs(linkchecker, url, threads, folder.path());
            std::printf("  LinkChecker, %2d threads: %6.2f s, %8.0f URLs/s, %d checked, %d broken, %d skipped, "
                        "peak %ld KiB\n",
                        threads, f.seconds, f.checked.size() / f.seconds, int(f.checked.size()),
                        int(f.broken.size()), int(f.skipped.size()), f.peakKb);
            // The best run checked the most URLs, and among those was fastest: a run
            // that lost URLs to its own connection errors does not count.
            if (theirBest.seconds == 0 || f.checked.size() > theirBest.checked.size()
                || (f.checked.size() == theirBest.checked.size() && f.seconds < theirBest.seconds))
                theirBest = f;
        }
        bool parentsAgree = true;
        for (auto it = theirBest.parents.cbegin(); it != theirBest.parents.cend(); ++it)
            parentsAgree = parentsAgree && best.parents.value(it.key()).contains(it.value());
        std::printf("  same checked: %s; same broken: %s; same skipped: %s; every parent of LinkChecker's broken "
                    "URLs found: %s\n",
                    best.checked == theirBest.checked ? "yes" : "no", best.broken == theirBest.broken ? "yes" : "no",
                    best.skipped == theirBest.skipped ? "yes" : "no", parentsAgree ? "yes" : "no");
        if (best.checked != theirBest.checked)
            std::printf("    only ours: %s\n    only LinkChecker: %s\n", qPrintable(diff(best.checked, theirBest.checked)),
                        qPrintable(diff(theirBest.checked, best.checked)));
        std::printf("  speed-up (best against best): %.1fx\n", theirBest.seconds / best.seconds);
    }
    return 0;
}
