// Both programs started for real (their main blocks, in a process of their
// own with a fresh data folder): what the desktop shows once the main window
// is up. The test main of the window tests sets up what the programs set up
// themselves, so only a real start shows whether a program does.
#include "common/format.h"
#include "common/inifile.h"
#include "common/stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRect>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <sys/resource.h>

namespace {

struct Start {
    const char *program;
    QString caption; // as the window manager shows it
    QString locale;  // of dates and numbers, on a machine set to Japanese
};

struct Seen {
    QMap<QString, QString> lines; // what the probe printed, "key=value"
    bool crashed = false;
    int exitCode = 0;
};

// Starts a probe on the data folder "data" in dir, with its own runtime and
// home folders there. fileSizeLimit, when not 0, is the limit on the size of
// every file the program writes (as "ulimit -f" sets it), with SIGXFSZ as a
// shell leaves it: the program must cope with both on its own.
Seen runProbe(const QString &probe, const QTemporaryDir &dir, const QByteArray &road = {}, rlim_t fileSizeLimit = 0,
              const QString &platform = QStringLiteral("offscreen"))
{
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELTRANE_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("PROBE_ROAD"), QString::fromLatin1(road));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setChildProcessModifier([fileSizeLimit] {
        std::signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit) {
            rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = fileSizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    process.start(probe, {QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data"))});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    Seen seen;
    seen.crashed = process.exitStatus() == QProcess::CrashExit;
    seen.exitCode = process.exitCode();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            seen.lines.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    if (seen.lines.isEmpty())
        ADD_FAILURE() << "the probe saw nothing: " << process.readAllStandardError().toStdString();
    return seen;
}

QMap<QString, QString> startAndLook(const QString &probe)
{
    QTemporaryDir dir;
    return runProbe(probe, dir).lines;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRect rectOf(const QString &text)
{
    const QStringList n = text.split(QLatin1Char(','));
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

std::string shown(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The offscreen desktop with one screen of the given size, described in dir.
QString smallScreen(const QTemporaryDir &dir, int width, int height)
{
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    return QStringLiteral("offscreen:configfile=") + config;
}

// The temporaries of saves left in folder, one name a line.
std::string temporariesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*veltrane-save*")}, QDir::Files | QDir::Hidden).join('\n').toStdString();
}

} // namespace

// Each window's caption stands alone (no application name appended to it),
// a long value the program fills in shows its start, F1 presses a dialog's
// Help button, and dates and numbers follow the program's language, not the
// machine's (vendrel's is German).
TEST(RealStart, CaptionsStandAloneValuesShowTheirStartAndF1Helps)
{
    const Start starts[] = {
        {ORVANTA_PROBE, QStringLiteral("Veltrane! - [Untitled]"), QStringLiteral("en_GB")},
        {VENDREL_PROBE, QStringLiteral("Suchdienste-Editor"), QStringLiteral("de_DE")},
    };
    for (const Start &start : starts) {
        SCOPED_TRACE(start.program);
        const QMap<QString, QString> seen = startAndLook(QString::fromLocal8Bit(start.program));
        EXPECT_EQ(seen.value(QStringLiteral("caption")).toStdString(), start.caption.toStdString());
        EXPECT_EQ(seen.value(QStringLiteral("valuestart")).toStdString(), "1");
        EXPECT_EQ(seen.value(QStringLiteral("f1help")).toStdString(), "1");
        EXPECT_EQ(seen.value(QStringLiteral("locale")).toStdString(), start.locale.toStdString());
    }
}

// In both programs Shift+F10 asks for a list's context menu as the Menu key
// does, and the Alt letter of a grey button types nothing into a field.
TEST(RealStart, ShiftF10OpensContextMenusAndGreyAltLettersTypeNothing)
{
    for (const char *probe : {ORVANTA_PROBE, VENDREL_PROBE}) {
        SCOPED_TRACE(probe);
        QTemporaryDir dir;
        const Seen seen = runProbe(QString::fromLocal8Bit(probe), dir, "keys");
        EXPECT_EQ(seen.lines.value(QStringLiteral("shiftf10menu")).toStdString(), "1");
        EXPECT_EQ(seen.lines.value(QStringLiteral("altfield"), QStringLiteral("<none>")).toStdString(), "");
    }
}

// Under a file-size limit below a file's size (a shell's "ulimit -f", a
// service manager's limit), a save of that file fails and says why; the
// program goes on with the work the user has, and the old file stays whole.
TEST(RealStart, ASaveOverTheFileSizeLimitIsReportedAndTheProgramGoesOn)
{
    const QString tooLarge = vt::StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"));
    {
        SCOPED_TRACE("orvanta: OK on the tip of the day rewrites the tip file");
        QTemporaryDir dir;
        runProbe(QStringLiteral(ORVANTA_PROBE), dir); // the first start fills the data folder
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString tips = data + QStringLiteral("/tips_en.txt");
        const QByteArray before = fileBytes(tips);
        ASSERT_GT(before.size(), 1024);
        const Seen seen = runProbe(QStringLiteral(ORVANTA_PROBE), dir, "tip-ok", 1024);
        EXPECT_FALSE(seen.crashed);
        const QString message = seen.lines.value(QStringLiteral("message"));
        EXPECT_TRUE(message.contains(tips + QStringLiteral(": ") + tooLarge)) << message.toStdString();
        EXPECT_EQ(fileBytes(tips), before);
        EXPECT_EQ(temporariesIn(data), "");
    }
    {
        SCOPED_TRACE("vendrel");
        QTemporaryDir dir;
        runProbe(QStringLiteral(VENDREL_PROBE), dir);
        const Seen seen = runProbe(QStringLiteral(VENDREL_PROBE), dir, "save-past-limit", 32 * 1024);
        EXPECT_FALSE(seen.crashed);
        EXPECT_EQ(seen.lines.value(QStringLiteral("saved")), QStringLiteral("0"));
        EXPECT_TRUE(seen.lines.value(QStringLiteral("error")).endsWith(tooLarge))
            << seen.lines.value(QStringLiteral("error")).toStdString();
        EXPECT_EQ(temporariesIn(dir.filePath(QStringLiteral("data"))), "");
    }
}

// A window larger than the screen opens inside the screen's available area:
// both programs see to it at their start.
TEST(RealStart, AWindowLargerThanTheScreenOpensInsideIt)
{
    for (const char *probe : {ORVANTA_PROBE, VENDREL_PROBE}) {
        SCOPED_TRACE(probe);
        QTemporaryDir dir;
        const Seen seen = runProbe(QString::fromLocal8Bit(probe), dir, "big-dialog", 0, smallScreen(dir, 800, 800));
        const QRect dialog = rectOf(seen.lines.value(QStringLiteral("dialog")));
        const QRect area = rectOf(seen.lines.value(QStringLiteral("area")));
        ASSERT_TRUE(dialog.isValid() && area.isValid());
        EXPECT_EQ(area.size(), QSize(800, 800));
        EXPECT_TRUE(area.contains(dialog)) << shown(dialog);
    }
}

// A main-window place stored off the screen (a screen that is gone, a
// smaller one) brings the whole window back, its frame included. The Info
// window covers no part of it: on a screen that holds both, they stand side
// by side.
TEST(RealStart, AStoredMainWindowPlaceOffTheScreenComesWhollyInside)
{
    QTemporaryDir dir;
    const QString screen = smallScreen(dir, 1024, 768);
    {
        SCOPED_TRACE("the first start");
        const Seen seen = runProbe(QStringLiteral(ORVANTA_PROBE), dir, "place", 0, screen);
        const QRect frame = rectOf(seen.lines.value(QStringLiteral("frame")));
        const QRect info = rectOf(seen.lines.value(QStringLiteral("info")));
        const QRect area = rectOf(seen.lines.value(QStringLiteral("area")));
        EXPECT_TRUE(area.contains(frame)) << shown(frame);
        ASSERT_TRUE(info.isValid()) << "the Info window is not shown";
        EXPECT_TRUE(area.contains(info)) << shown(info);
        EXPECT_FALSE(info.intersects(frame)) << shown(info) << " over " << shown(frame);
    }
    const QString settings = dir.filePath(QStringLiteral("data/vt.ini"));
    for (const QPoint stored : {QPoint(2500, 1500), QPoint(600, 400), QPoint(0, 3000), QPoint(-900, -700)}) {
        SCOPED_TRACE(shown(QRect(stored, QSize())));
        vt::IniFile ini(settings);
        ASSERT_TRUE(ini.load());
        ini.writeInteger(QStringLiteral("MainWindow"), QStringLiteral("Left"), stored.x());
        ini.writeInteger(QStringLiteral("MainWindow"), QStringLiteral("Top"), stored.y());
        ini.writeInteger(QStringLiteral("MainWindow"), QStringLiteral("Width"), 792);
        ini.writeInteger(QStringLiteral("MainWindow"), QStringLiteral("Height"), 625);
        ASSERT_TRUE(ini.save());
        const Seen seen = runProbe(QStringLiteral(ORVANTA_PROBE), dir, "place", 0, screen);
        const QRect frame = rectOf(seen.lines.value(QStringLiteral("frame")));
        const QRect area = rectOf(seen.lines.value(QStringLiteral("area")));
        ASSERT_TRUE(frame.isValid() && area.isValid());
        EXPECT_TRUE(area.contains(frame)) << shown(frame) << " on " << shown(area);
        const QRect info = rectOf(seen.lines.value(QStringLiteral("info")));
        EXPECT_FALSE(info.intersects(frame)) << shown(info) << " over " << shown(frame);
    }
}

// Tools > Import details asks whether to save the current data; the Info
// window steps aside for the question and is back once the import is done.
TEST(RealStart, TheInfoWindowIsBackAfterImportingDetails)
{
    QTemporaryDir dir;
    const QString screen = smallScreen(dir, 1280, 1024); // room for both side by side
    runProbe(QStringLiteral(ORVANTA_PROBE), dir, {}, 0, screen); // the first start fills the data folder
    const Seen seen = runProbe(QStringLiteral(ORVANTA_PROBE), dir, "import-details", 0, screen);
    EXPECT_EQ(seen.lines.value(QStringLiteral("error")).toStdString(), "");
    EXPECT_EQ(seen.lines.value(QStringLiteral("infobefore")).toStdString(), "1");
    EXPECT_EQ(seen.lines.value(QStringLiteral("infoafter")).toStdString(), "1");
}

// A program either one starts (the browser, the mail program, the web
// engine's helper, the restarted program after an update) gets SIGXFSZ at
// its default, as a shell would give it; the program's own saves past the
// limit still fail rather than end it (above).
TEST(RealStart, ProgramsItStartsGetTheFileSizeSignalAtItsDefault)
{
    for (const char *probe : {ORVANTA_PROBE, VENDREL_PROBE}) {
        SCOPED_TRACE(probe);
        QTemporaryDir dir;
        const Seen seen = runProbe(QString::fromLocal8Bit(probe), dir, "child-signals");
        const QString line = seen.lines.value(QStringLiteral("child"));
        ASSERT_TRUE(line.startsWith(QStringLiteral("SigIgn:"))) << line.toStdString();
        bool ok = false;
        const qulonglong ignored = line.mid(7).trimmed().toULongLong(&ok, 16);
        ASSERT_TRUE(ok) << line.toStdString();
        EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line.toStdString();
    }
}

// A program update the upgrader could not finish left its reason behind:
// the next start says it once, in the interface language.
TEST(RealStart, AnUnfinishedProgramUpdateIsSaidAtTheNextStart)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Updates")));
    const QString note = data + QStringLiteral("/Updates/upgrader-failed.txt");
    {
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/opt/x/orvanta: the disk is full");
    }
    const Seen seen = runProbe(QStringLiteral(ORVANTA_PROBE), dir, "message");
    EXPECT_EQ(seen.lines.value(QStringLiteral("message")).toStdString(),
              vt::Format(vt::StringTable(QStringLiteral("upmanager")).text(QStringLiteral("UpgradeFailed")),
                         QStringLiteral("Veltrane!"), QStringLiteral("/opt/x/orvanta: the disk is full"))
                  .toStdString());
    EXPECT_FALSE(QFileInfo::exists(note)) << "said once";
}

// The file dialogs' "Date modified" follows the program's language, not the
// machine's (Japanese here): orvanta's English, vendrel's German.
TEST(RealStart, FileDialogDatesFollowTheProgramsLanguage)
{
    for (const auto &[probe, locale] : {std::pair{ORVANTA_PROBE, "en_GB"}, std::pair{VENDREL_PROBE, "de_DE"}}) {
        SCOPED_TRACE(probe);
        QTemporaryDir dir;
        const Seen seen = runProbe(QString::fromLocal8Bit(probe), dir, "file-dates");
        const QFileInfo file(seen.lines.value(QStringLiteral("file")));
        ASSERT_TRUE(file.isFile()) << file.filePath().toStdString();
        EXPECT_EQ(seen.lines.value(QStringLiteral("filedate")).toStdString(),
                  QLocale(QLatin1String(locale)).toString(file.lastModified(), QLocale::ShortFormat).toStdString());
    }
}
