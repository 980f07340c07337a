/*
 * Checks the steps of a program start: the single-instance guard, the screen rules, the language
 * switch, the splash screen with its settings file, and the choice of the data folder. The guard
 * is tested with real processes, each running the probe program and reporting its result on
 * standard output. The other tests call the code directly and let a MessageRecorder collect the
 * messages a user would see. Language, settings and program path are global to the process, so a
 * test that switches the language ends in English and the data folder tests leave ProgrammPfad as
 * they found it.
 */
#include "common/stringtable.h"
#include "common/globvars.h"
#include "common/settingsstore.h"
#include "shell/engine/screencheck.h"
#include "shell/splashunit.h"
#include "shell/startup.h"
#include "common/format.h"
#include "support/messagerecorder.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"

#include <QLabel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace vt;

namespace {

// Starts the probe on the given folder and returns the first line it prints, without the line end.
// The result is empty if the process does not start or stays silent for 10 seconds. A probe that
// answers "primary" keeps running, so the caller has to activate or kill it.
QString runProbe(QProcess &p, const QString &folder)
{
    p.start(QStringLiteral(SINGLEINSTANCE_PROBE), {folder});
    if (!p.waitForStarted() || !p.waitForReadyRead(10000))
        return {};
    return QString::fromLatin1(p.readLine()).trimmed();
}

} // namespace

TEST(SingleInstance, SecondStartActivatesTheFirstAndEnds)
{
    // Declared before the processes, the folder is removed after they are destroyed.
    QTemporaryDir dir;
    QProcess first, second;
    ASSERT_EQ(runProbe(first, dir.path()), QStringLiteral("primary"));
    ASSERT_EQ(runProbe(second, dir.path()), QStringLiteral("secondary"));
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    // The second start makes the first emit activationRequested; the probe then prints "activated"
    // and quits. The 5 second limits lie well below the 20 seconds after which an unactivated
    // probe gives up with exit code 3.
    ASSERT_TRUE(first.waitForReadyRead(5000));
    EXPECT_EQ(QString::fromLatin1(first.readLine()).trimmed(), QStringLiteral("activated"));
    ASSERT_TRUE(first.waitForFinished(5000));
}

// The probes use the same guard name, so only the folder tells them apart. Two primaries must be
// able to run side by side, and a further start in folder a must wake the one in a.
TEST(SingleInstance, StartsWithOtherFoldersDoNotCross)
{
    QTemporaryDir a, b;
    QProcess firstA, firstB, secondA;
    ASSERT_EQ(runProbe(firstA, a.path()), QStringLiteral("primary"));
    ASSERT_EQ(runProbe(firstB, b.path()), QStringLiteral("primary"));
    EXPECT_EQ(runProbe(secondA, a.path()), QStringLiteral("secondary"));
    secondA.waitForFinished(5000);
    ASSERT_TRUE(firstA.waitForReadyRead(5000));
    EXPECT_EQ(QString::fromLatin1(firstA.readLine()).trimmed(), QStringLiteral("activated"));
    firstA.waitForFinished(5000);
    // Nobody activates this primary, so it is killed instead of waiting out its 20 seconds.
    firstB.kill();
    firstB.waitForFinished();
}

// A start that finds the lock held but cannot reach its holder must say so. Answering "primary"
// would let two instances work in one folder, and "secondary" would end the start although no
// window came forward.
TEST(SingleInstance, SilentRunningInstanceIsReportedNotIgnored)
{
    QTemporaryDir dir;
    QProcess first, second;
    ASSERT_EQ(runProbe(first, dir.path()), QStringLiteral("primary"));
    // The running instance keeps its lock but can no longer be reached.
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*.socket")}, QDir::System))
        QFile::remove(dir.filePath(name));
    EXPECT_EQ(runProbe(second, dir.path()), QStringLiteral("unreachable"));
    second.waitForFinished(5000);
    first.kill();
    first.waitForFinished();
}

TEST(SingleInstance, LockOfACrashedInstanceDoesNotBlock)
{
    QTemporaryDir dir;
    QProcess crashed;
    ASSERT_EQ(runProbe(crashed, dir.path()), QStringLiteral("primary"));
    ::kill(pid_t(crashed.processId()), SIGKILL);
    // SIGKILL leaves the probe no chance to clean up, so its files stay in the folder as after a
    // crash. Waiting here makes sure the process is gone before the next one tries the lock.
    crashed.waitForFinished(5000);

    QProcess next;
    EXPECT_EQ(runProbe(next, dir.path()), QStringLiteral("primary"));
    next.kill();
    next.waitForFinished();
}

// No folder can be created under /proc, not even by root, so the guard cannot place its lock
// there. The probe must still answer and end by itself, which is why no kill is needed.
TEST(SingleInstance, UnwritableLockFolderStartsUnguarded)
{
    QProcess p;
    EXPECT_EQ(runProbe(p, QStringLiteral("/proc/no-such-folder")), QStringLiteral("unguarded"));
    p.waitForFinished();
}

// Pins the limits from both sides: 800 x 600 is just large enough, while one pixel less in either
// direction is too small. The colour count is 2 to the power of the depth, so 8 bits give 256,
// which is too few, and 16 bits give 65536, which is enough. At 32 bits the result no longer fits
// an int and is held at INT_MAX. Large fonts are reported at 120 dpi but not at 96 or 144.
TEST(ScreenCheck, Table)
{
    const struct {
        int w, h, dpi, depth;
        bool tooSmall, fewColours, largeFonts;
        int colours;
    } cases[] = {
        {1024, 768, 120, 32, false, false, true, INT_MAX},
        {800, 600, 96, 24, false, false, false, 1 << 24},
        {799, 600, 96, 24, true, false, false, 1 << 24},
        {800, 599, 96, 24, true, false, false, 1 << 24},
        {1280, 1024, 96, 8, false, true, false, 256},
        {1280, 1024, 96, 4, false, true, false, 16},
        {1280, 1024, 144, 16, false, false, false, 65536},
    };
    for (const auto &c : cases) {
        const ScreenCheck s = CheckScreen(QSize(c.w, c.h), c.dpi, c.depth);
        EXPECT_EQ(s.tooSmall, c.tooSmall) << c.w << "x" << c.h;
        EXPECT_EQ(s.fewColours, c.fewColours) << c.depth;
        EXPECT_EQ(s.largeFonts, c.largeFonts) << c.dpi;
        EXPECT_EQ(s.colourCount, c.colours) << c.depth;
    }
}

// A 120-dpi desktop that Qt scales by 1.25 reports 96 dpi and a fifth fewer
// pixels; the rules still see the desktop's 120 dpi and its resolution.
TEST(ScreenCheck, ScaledScreensAreJudgedByTheirDesktopPixels)
{
    QSize pixels;
    // 640 x 480 times 1.25 gives 800 x 600, just large enough, and 96 dpi times 1.25 gives the 120
    // dpi of large fonts.
    ScreenCheck s = CheckScaledScreen(QSize(640, 480), 96, 1.25, 24, &pixels);
    EXPECT_EQ(pixels, QSize(800, 600));
    EXPECT_FALSE(s.tooSmall);
    EXPECT_TRUE(s.largeFonts);
    // The products are 1023.75 and 767.5, so the size has to be rounded; cutting off the fraction
    // would give 1023 x 767.
    s = CheckScaledScreen(QSize(819, 614), 96, 1.25, 24, &pixels); // 1024 x 768 desktop
    EXPECT_EQ(pixels, QSize(1024, 768));
    EXPECT_TRUE(s.largeFonts);
    // 639 times 1.25 is 798.75, rounded to 799 and so one pixel short of 800.
    s = CheckScaledScreen(QSize(639, 480), 96, 1.25, 24, &pixels);
    EXPECT_TRUE(s.tooSmall);
    // Without scaling the 96 dpi stand as they are. The pixel size is an optional result and can
    // be left out.
    EXPECT_FALSE(CheckScaledScreen(QSize(1024, 768), 96, 1.0, 24).largeFonts);
}

// Two windows that follow the dispatcher both change when the language does.
TEST(StringTables, LanguageSwitchReachesEveryWindow)
{
    const StringTable table(QStringLiteral("hauptformular"));
    QLabel a, b;
    for (QLabel *l : {&a, &b}) {
        l->setText(table.text(QStringLiteral("ST_21")));
        // The label is the context object, so the connection ends with it. The lambda holds the
        // table by reference, which is valid because the table is declared before the labels and
        // destroyed after them.
        QObject::connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, l,
                         [l, &table] { l->setText(table.text(QStringLiteral("ST_21"))); });
    }
    // The texts are compared right after the call, with no event processing between, so the labels
    // must be updated before setActiveLanguage returns.
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    EXPECT_EQ(a.text(), QStringLiteral("Möchten Sie das Programm jetzt beenden?"));
    EXPECT_EQ(b.text(), a.text());
    LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    EXPECT_EQ(b.text(), QStringLiteral("Voulez-vous quitter le programme maintenant ?"));
    LanguageDispatcher::instance().setActiveLanguage(7); // unknown: English
    EXPECT_EQ(a.text(), QStringLiteral("Would you like to exit the program now?"));
}

TEST(Splash, ShowsItsPictureAndTextsInTheActiveLanguage)
{
    test::TempDataRoot root;
    // The value 2 selects German, which the label text below confirms.
    RegistryEintraege.IDUISprache = 2;
    SaveSettings();
    tfrmsplashmain splash;
    ASSERT_TRUE(splash.FormShow());
    EXPECT_EQ(splash.size(), QSize(500, 250));
    EXPECT_FALSE(splash.SplashImage->pixmap().isNull());
    EXPECT_EQ(splash.Label5->text(), QStringLiteral("Mehr Erfolg für Ihre Website"));
    test::saveScreenshot(&splash, QStringLiteral("splash"));
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

// Runs the splash screen over two settings files. The UTF-16 one must load silently with its
// umlaut intact. The unreadable one must not stop the start: its content is kept under another
// name, and a single warning names both paths.
TEST(Splash, SettingsItCannotReadAreKeptAndTheUserToldWhere)
{
    test::TempDataRoot root;
    const StringTable texts(QStringLiteral("splash"));
    {
        // Saved as UTF-16 by a Windows editor: read as it is, no message.
        test::writeFile(SettingsFilePath(), test::utf16(QStringLiteral("[Sdt]\r\nIDUISprache=2\r\nIDGlobProxy=proxy.grün.example\r\n")));
    }
    test::MessageRecorder messages;
    {
        tfrmsplashmain splash;
        ASSERT_TRUE(splash.FormShow());
        EXPECT_EQ(messages.texts, QStringList());
        EXPECT_EQ(RegistryEintraege.IDGlobProxy, QStringLiteral("proxy.grün.example"));
        EXPECT_EQ(splash.Label5->text(), QStringLiteral("Mehr Erfolg für Ihre Website"));
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);

    // The length is passed because the data begins with a zero byte; without it QByteArray would
    // stop there and the file would be empty.
    test::writeFile(SettingsFilePath(), QByteArray("\x00\x01 no settings", 15));
    {
        tfrmsplashmain splash;
        ASSERT_TRUE(splash.FormShow());
    }
    const QString kept = UnreadableSettingsKeptAs();
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.types.first(), MsgType::Warning);
    EXPECT_EQ(messages.texts.first(), Format(texts.text(QStringLiteral("SettingsKept")), QDir::toNativeSeparators(SettingsFilePath()),
                                             QDir::toNativeSeparators(kept)));
    EXPECT_TRUE(QFile::exists(kept));
}

// A folder at the place of the settings file cannot be read as a file even by root, whom missing
// access rights would not stop. The start goes on after one message, and the folder must be left
// as it is.
TEST(Splash, SettingsThatCannotBeReadAreNamed)
{
    test::TempDataRoot root;
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath())); // "vt.ini" is a folder
    test::MessageRecorder messages;
    tfrmsplashmain splash;
    ASSERT_TRUE(splash.FormShow());
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Error during reading of the settings file %1. Please check "
                                                         "your system!\n\n(The current user might not have sufficient "
                                                         "access rights!)")
                                              .arg(QDir::toNativeSeparators(SettingsFilePath()))});
    EXPECT_TRUE(QFileInfo(SettingsFilePath()).isDir());
}

// The settings store a path as one line: a data folder with a line break
// in its path is refused before anything is made there.
TEST(StartDataRoot, AFolderWithALineBreakIsRefused)
{
    // StartDataRoot changes this global on success, so the old value is kept to compare with after
    // each refusal and to put back at the end.
    const QString before = GlobaleVariablen.ProgrammPfad;
    QTemporaryDir dir;
    test::MessageRecorder messages;
    const StringTable texts(QStringLiteral("splash"));
    for (const char *name : {"data\nfolder", "data\rfolder"}) {
        const QString folder = dir.filePath(QLatin1String(name));
        messages.clear();
        // The folder is passed here as an argument of its own; the accepted case below uses the
        // form with an equals sign, so both spellings are covered.
        EXPECT_FALSE(StartDataRoot({QStringLiteral("orvanta"), QStringLiteral("--data-dir"), folder}));
        EXPECT_EQ(messages.texts, QStringList{Format(texts.text(QStringLiteral("DataRootLineBreak")), folder)});
        EXPECT_EQ(messages.types, QList<MsgType>{MsgType::Error});
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_EQ(GlobaleVariablen.ProgrammPfad, before);
    }
    const QString plain = dir.filePath(QStringLiteral("data folder"));
    messages.clear();
    // A blank in the path is allowed, unlike a line break. On success the folder is created with
    // DATEN/services.db in it, and ProgrammPfad gets the path with a slash added at the end.
    EXPECT_TRUE(StartDataRoot({QStringLiteral("orvanta"), QStringLiteral("--data-dir=") + plain}));
    EXPECT_EQ(GlobaleVariablen.ProgrammPfad, plain + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo::exists(plain + QStringLiteral("/DATEN/services.db")));
    EXPECT_TRUE(messages.texts.isEmpty());
    GlobaleVariablen.ProgrammPfad = before;
}

// A data folder that cannot be made is refused with the folder and why, in
// the interface language throughout.
TEST(StartDataRoot, AFolderThatCannotBeMadeIsRefusedWithWhy)
{
    const QString before = GlobaleVariablen.ProgrammPfad;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a-file"));
    test::writeFile(file, "x");
    // The path leads through a regular file, so creating the folder fails whatever rights the user
    // has.
    const QString folder = file + QStringLiteral("/data");
    test::MessageRecorder messages;
    const struct {
        int language;
        QString text;
    } cases[] = {
        {LangEnglish, QStringLiteral("The data folder cannot be used: The data folder %1 could not be created: a file "
                                     "stands where a folder of its path belongs.")},
        {LangGerman, QStringLiteral("Der Datenordner kann nicht verwendet werden: Der Datenordner %1 konnte nicht "
                                    "angelegt werden: wo ein Ordner des Pfads hingehört, liegt eine Datei.")},
        {LangFrench, QStringLiteral("Le dossier de données ne peut pas être utilisé : Le dossier de données %1 n'a pas "
                                    "pu être créé : un fichier se trouve là où un dossier du chemin est attendu.")},
    };
    // Each expected text joins a general sentence with the detailed reason. Comparing the whole
    // string shows that both parts follow the active language and that the folder is filled in.
    for (const auto &c : cases) {
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        messages.clear();
        EXPECT_FALSE(StartDataRoot({QStringLiteral("orvanta"), QStringLiteral("--data-dir"), folder}));
        EXPECT_EQ(messages.texts, QStringList{c.text.arg(folder)});
        EXPECT_EQ(GlobaleVariablen.ProgrammPfad, before);
    }
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
