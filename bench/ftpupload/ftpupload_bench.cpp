// Uploads N pages of K kilobytes through the net layer, one fresh connection
// per page as "Upload all" does, and the same files with one `curl -T` call
// per page, both to one pyftpdlib server on 127.0.0.1; prints both wall
// times and their ratio (the goal: at most 1.2).
//
//   ftpupload_bench [pages] [kilobytes]      default: 200 20

#include "common/net/ftp.h"
#include "support/ftpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

// Prepares all files and folders first, then times the two upload loops one after the other. The
// first failed upload ends the program with 1, since the time of a partial run can't be compared.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    const int kilobytes = argc > 2 ? std::atoi(argv[2]) : 20;
    vt::test::FtpServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir local;
    QStringList files;
    for (int i = 0; i < pages; ++i) {
        QFile f(local.filePath(QStringLiteral("page%1.htm").arg(i)));
        f.open(QIODevice::WriteOnly);
        // The page number in the line makes the content differ from page to page.
        QByteArray line = QByteArray("<p>page ") + QByteArray::number(i) + " line of text</p>\r\n";
        QByteArray body;
        // Overshoots, then the write cuts to the exact size: at 20 KB, page 0 has lines of 28
        // bytes, so 732 lines make 20,496 bytes, cut to 20,480.
        while (body.size() < kilobytes * 1024)
            body += line;
        f.write(body.left(kilobytes * 1024));
        files << f.fileName();
    }
    // Separate folders keep the second loop from overwriting the files of the first.
    QDir(server.root()).mkpath(QStringLiteral("ours"));
    QDir(server.root()).mkpath(QStringLiteral("curl"));

    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files) {
        vt::net::FtpUpload u;
        u.host = QStringLiteral("127.0.0.1");
        u.port = server.port();
        u.user = server.user();
        u.password = server.password();
        u.baseFolder = QStringLiteral("/ours");
        u.fileName = QFileInfo(file).fileName();
        u.localFile = file;
        // Passive like curl's default, so both loops open their data connections the same way.
        u.passive = true;
        const vt::net::FtpResult r = vt::net::ftpUpload(u);
        if (!r.ok()) {
            std::fprintf(stderr, "upload failed: %s\n", qPrintable(r.errorText));
            return 1;
        }
    }
    // Taken before the restart below, which sets the timer back to zero.
    const double ours = timer.elapsed() / 1000.0;

    timer.restart();
    for (const QString &file : files) {
        // execute waits for curl to end, so this time includes starting one process per page. The
        // "*" for --noproxy bypasses any proxy set in the environment, and the slash ending the
        // URL makes curl append the local file's name.
        const int code = QProcess::execute(
            QStringLiteral("curl"),
            {QStringLiteral("-sS"), QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-u"),
             server.user() + QLatin1Char(':') + server.password(), QStringLiteral("-T"), file,
             QStringLiteral("ftp://127.0.0.1:%1/curl/").arg(server.port())});
        // Also catches a curl that can't be started, for which execute returns -2.
        if (code != 0) {
            std::fprintf(stderr, "curl failed with %d\n", code);
            return 1;
        }
    }
    const double theirs = timer.elapsed() / 1000.0;
    // Below 1 the net layer is faster: 1 s against 2 s gives 0.50.
    std::printf("%d pages of %d KB: net layer %.2f s, curl -T loop %.2f s, ratio %.2f\n", pages, kilobytes, ours,
                theirs, ours / theirs);
    return 0;
}
