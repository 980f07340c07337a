// Both programs started for real (their main blocks, in a process of their
// own with a fresh data folder): what the desktop shows once the main window
// is up. The test main of the window tests sets up what the programs set up
// themselves, so only a real start shows whether a program does.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Start {
    const char *program;
    QString caption; // as the window manager shows it
};

QMap<QString, QString> startAndLook(const QString &probe)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELTRANE_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(probe, {QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data"))});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    QMap<QString, QString> seen;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            seen.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    if (seen.isEmpty())
        ADD_FAILURE() << "no look at the main window: " << process.readAllStandardError().toStdString();
    return seen;
}

} // namespace

// Each window's caption stands alone (no application name appended to it),
// a long value the program fills in shows its start, and F1 presses a
// dialog's Help button.
TEST(RealStart, CaptionsStandAloneValuesShowTheirStartAndF1Helps)
{
    const Start starts[] = {
        {ORVANTA_PROBE, QStringLiteral("Veltrane! - [Untitled]")},
        {VENDREL_PROBE, QStringLiteral("Suchdienste-Editor")},
    };
    for (const Start &start : starts) {
        SCOPED_TRACE(start.program);
        const QMap<QString, QString> seen = startAndLook(QString::fromLocal8Bit(start.program));
        EXPECT_EQ(seen.value(QStringLiteral("caption")).toStdString(), start.caption.toStdString());
        EXPECT_EQ(seen.value(QStringLiteral("valuestart")).toStdString(), "1");
        EXPECT_EQ(seen.value(QStringLiteral("f1help")).toStdString(), "1");
    }
}
