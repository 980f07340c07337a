// Start-up cost of orvanta against a bare Qt window: each program is started
// with a fresh data root, left idle, and then measured from /proc: resident
// memory (now and at its peak) and the processor time it spent to get there,
// which a busy machine does not inflate the way wall time is. Run under
// xvfb-run for the figures of an X11 session; QT_QPA_PLATFORM is passed on.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

struct Sample {
    qint64 rssKb = 0;
    qint64 peakKb = 0;
    double cpuSeconds = 0;
};

Sample measure(const QString &program, const QStringList &arguments, int idleSeconds)
{
    QTemporaryDir root, runtime;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QStringList args = arguments;
    args.replaceInStrings(QStringLiteral("@ROOT@"), root.path());
    process.start(program, args);
    Sample s;
    if (!process.waitForStarted())
        return s;
    QThread::sleep(idleSeconds);
    const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
    QFile status(proc + QStringLiteral("status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                s.rssKb = parts[1].toLongLong();
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                s.peakKb = parts[1].toLongLong();
        }
    }
    QFile stat(proc + QStringLiteral("stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) // utime and stime: fields 14 and 15 of the whole line
            s.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    process.kill();
    process.waitForFinished();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int idle = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const Sample bare = measure(QStringLiteral(BARE_WINDOW), {}, idle);
    const Sample orvanta = measure(QStringLiteral(ORVANTA), {QStringLiteral("--data-dir"), QStringLiteral("@ROOT@")}, idle);
    std::printf("%-12s %12s %12s %12s\n", "program", "RSS idle MB", "RSS peak MB", "CPU s");
    for (const auto &[name, s] : {std::pair{"bare window", bare}, std::pair{"orvanta", orvanta}})
        std::printf("%-12s %12.1f %12.1f %12.2f\n", name, s.rssKb / 1024.0, s.peakKb / 1024.0, s.cpuSeconds);
    return 0;
}
