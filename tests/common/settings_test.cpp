/*
 * Drives LoadSettings and SaveSettings against a vt.ini in a temporary data root, and compares the
 * global settings with the bytes and names found on disk. Creating the TempDataRoot puts the
 * program folder and the defaults in place, so each test makes one before it touches a setting. A
 * test then writes a file or changes the globals, loads or saves, and looks at both sides.
 * InstallationSettings is shared by the whole process and is overwritten by a [Setup] section, so
 * tests that load such a section copy it first and put it back at the end.
 */
#include "common/globvars.h"
#include "common/inifile.h"
#include "common/settingsstore.h"
#include "support/tempdataroot.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>


using namespace vt;

using test::FileKind;
using test::readFile;
using test::writeFile;

TEST(Settings, DefaultsFollowTheProgramFolder)
{
    test::TempDataRoot root;
    const TRegistryEintraege &r = RegistryEintraege;
    EXPECT_EQ(r.IDGlobAnzThreads, 5);
    EXPECT_EQ(r.IDTimeOut, 60);
    EXPECT_TRUE(r.IDMsgH_Kategorien);
    EXPECT_EQ(r.IDVerSD, QStringLiteral("3.0.0.0"));
    // The paths are joined without a separator, so root.path() has to end in a slash, as the
    // program folder does.
    EXPECT_EQ(r.IDPfadRTFSchablone, root.path() + QStringLiteral("schablone.rtf"));
    EXPECT_EQ(r.IDStammRTF, root.path() + QStringLiteral("Reports/"));
    EXPECT_EQ(r.IDStammHTML, root.path() + QStringLiteral("HTML/"));
}

TEST(Settings, RoundTripKeepsEveryValueInTheFileOrder)
{
    test::TempDataRoot root;
    TRegistryEintraege &r = RegistryEintraege;
    r.IDGlobAnzThreads = 24;
    r.IDGlobProxy = QStringLiteral("http://proxy.example.net");
    r.IDGlobProxyKennwort = QStringLiteral("Geheim-ß€");
    r.IDProxyVorauswahl = 1;
    r.IDTDT = false;
    r.IDInfoFensterPos = 3;
    r.IDVerSD = QStringLiteral("3.2.0.0");
    r.IDMsgW_URL = false;
    r.IDTimeOut = 120;
    r.IDStammHTML = QStringLiteral("/srv/replies/");
    r.IDUISprache = 3;
    CountryFilterChecked.fill(false);
    CountryFilterChecked[0] = CountryFilterChecked[54] = CountryFilterChecked[55] = true;
    // r is a reference to the global, which is reset further down; this copy keeps the password
    // for the comparison after loading.
    const TRegistryEintraege saved = r;
    ASSERT_TRUE(SaveSettings());

    const QString text = QString::fromUtf8(readFile(SettingsFilePath()));
    EXPECT_FALSE(text.contains(QStringLiteral("Geheim"))); // the password is stored enciphered
    // ... in a file only its owner may read, also when it existed before.
    EXPECT_EQ(QFile::permissions(SettingsFilePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile::setPermissions(SettingsFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The second save meets a file that others may read. Writing over it must narrow the
    // permissions again, not take over those of the old file.
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(QFile::permissions(SettingsFilePath()) & QFile::ReadOther);
    // C0..C55 stand right after IDInfoFensterPos, IDUISprache last.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 40 + 56);
    EXPECT_EQ(lines.at(0), QStringLiteral("[Sdt]"));
    EXPECT_TRUE(lines.at(13).startsWith(QStringLiteral("IDInfoFensterPos=")));
    EXPECT_EQ(lines.at(14), QStringLiteral("C0=TRUE"));
    EXPECT_EQ(lines.at(69), QStringLiteral("C55=TRUE"));
    EXPECT_EQ(lines.at(96), QStringLiteral("IDUISprache=3"));

    // Countries and settings are wiped in memory first, so that what is seen after loading can
    // have come from the file alone.
    CountryFilterChecked.fill(false);
    SetDefaultSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(r.IDGlobProxyKennwort, saved.IDGlobProxyKennwort);
    EXPECT_EQ(r.IDGlobAnzThreads, 24);
    EXPECT_EQ(r.IDProxyVorauswahl, 1);
    EXPECT_FALSE(r.IDTDT);
    EXPECT_EQ(r.IDInfoFensterPos, 3);
    EXPECT_EQ(r.IDVerSD, QStringLiteral("3.2.0.0"));
    EXPECT_FALSE(r.IDMsgW_URL);
    EXPECT_EQ(r.IDTimeOut, 120);
    EXPECT_EQ(r.IDStammHTML, QStringLiteral("/srv/replies/"));
    EXPECT_EQ(r.IDUISprache, 3);
    EXPECT_TRUE(CountryFilterChecked[54] && CountryFilterChecked[55] && CountryFilterChecked[0]);
    EXPECT_FALSE(CountryFilterChecked[1]);
}

TEST(Settings, MissingFileIsNoFailure)
{
    test::TempDataRoot root;
    // The 9 differs from the default 5 and stands in no file. Loading without a file must
    // therefore reset the settings, not leave them as they were.
    RegistryEintraege.IDGlobAnzThreads = 9;
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5);
}

TEST(Settings, UnicodeFilesOfWindowsEditorsAreRead)
{
    const QString text = QStringLiteral("[Setup]\r\nUpdateListURL=https://updates.test/v/INFOVEL.DAT\r\n"
                                        "[Sdt]\r\nIDGlobProxy=proxy.grün.example\r\nIDGlobProxyPort=8080\r\n"
                                        "IDGlobProxyUsername=Jürgen Weiß\r\nIDProxyVorauswahl=1\r\nIDUISprache=2\r\n");
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16 LE", test::utf16(text)},
        {"UTF-16 BE", test::utf16(text, true, true)},
        {"UTF-8 with mark", QByteArray("\xef\xbb\xbf") + text.toUtf8()},
    };
    // Each pass puts this copy back, so the update address read by one encoding cannot make the
    // check of the next one pass.
    const TInstallationSettings saved = InstallationSettings;
    for (const auto &c : cases) {
        test::TempDataRoot root;
        writeFile(SettingsFilePath(), c.bytes);
        ASSERT_TRUE(LoadSettings()) << c.what;
        EXPECT_EQ(RegistryEintraege.IDGlobProxy, QStringLiteral("proxy.grün.example")) << c.what;
        EXPECT_EQ(RegistryEintraege.IDGlobProxyPort, QStringLiteral("8080")) << c.what;
        EXPECT_EQ(RegistryEintraege.IDGlobProxyUsername, QStringLiteral("Jürgen Weiß")) << c.what;
        EXPECT_EQ(RegistryEintraege.IDProxyVorauswahl, 1) << c.what;
        EXPECT_EQ(RegistryEintraege.IDUISprache, 2) << c.what;
        EXPECT_EQ(InstallationSettings.UpdateListeURL, QStringLiteral("https://updates.test/v/INFOVEL.DAT")) << c.what;
        // A file that was decoded stays under its own name; a name here would mean it had been put
        // aside.
        EXPECT_TRUE(UnreadableSettingsKeptAs().isEmpty()) << c.what;
        InstallationSettings = saved;
    }
}

TEST(Settings, UnreadableFileIsKeptUnderADatedNameBeforeDefaultsAreSaved)
{
    // A valid store padded past the limit with a section nobody reads.
    QByteArray big = "[Sdt]\r\nIDGlobAnzThreads=9\r\n[Padding]\r\n";
    // Each line adds a little over 100 bytes until the text is larger than 1 MiB (1048576 bytes).
    // The size reached so far goes into the key, which makes every key in the padding different.
    while (big.size() <= 1024 * 1024)
        big += "Key" + QByteArray::number(big.size()) + "=" + QByteArray(100, 'x') + "\r\n";
    // An empty file counts as unreadable, unlike a missing one. The binary case gives its length
    // because its first byte is zero and would end the string at once. The texts holding
    // IDGlobAnzThreads=9 show that nothing is picked out of a refused file: the value expected
    // after loading is the default 5, not 9.
    const struct {
        const char *what;
        FileKind kind;
        QByteArray bytes;
    } cases[] = {
        {"empty", FileKind::Regular, QByteArray()},
        {"binary", FileKind::Regular, QByteArray("\x00\x01\xff\xfe garbage", 13)},
        {"garbage text", FileKind::Regular, QByteArray("This is no settings file.\nIDGlobAnzThreads=9\n")},
        {"cut off in its first line", FileKind::Regular, QByteArray("IDGlobAnzThr")},
        {"UTF-16 without its mark", FileKind::Regular, test::utf16(QStringLiteral("[Sdt]\r\nIDGlobAnzThreads=9\r\n"), false)},
        {"over the limit", FileKind::Regular, big},
        {"FIFO", FileKind::Fifo, QByteArray()},
        {"link to a FIFO", FileKind::LinkToFifo, QByteArray()},
    };
    // The name ends in a date and six digits; a further number such as -2 is accepted after them.
    const QRegularExpression dated(QStringLiteral("/vt\\.ini\\.unreadable-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?$"));
    for (const auto &c : cases) {
        test::TempDataRoot root;
        const QString path = SettingsFilePath();
        test::makeFile(path, c.kind, c.bytes);
        // 17 is neither the default nor in any of the files, so the 5 expected below proves that a
        // failed load still sets the defaults.
        RegistryEintraege.IDGlobAnzThreads = 17;
        EXPECT_FALSE(LoadSettings()) << c.what;
        EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5) << c.what;
        const QString kept = UnreadableSettingsKeptAs();
        EXPECT_TRUE(dated.match(kept).hasMatch()) << c.what << " " << kept.toStdString();
        // The file is moved, not copied, which leaves its name free for the save that follows.
        EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
        RegistryEintraege.IDGlobAnzThreads = 12;
        ASSERT_TRUE(SaveSettings()) << c.what;
        EXPECT_TRUE(readFile(path).startsWith("[Sdt]\nIDGlobAnzThreads=12\n")) << c.what;
        // The user's file is there as it was.
        const QFileInfo info(kept);
        if (c.kind == FileKind::Regular) {
            EXPECT_EQ(readFile(kept), c.bytes) << c.what;
        } else if (c.kind == FileKind::Fifo) {
            // Opening a FIFO to read would block until someone writes to it, so the kept entry is
            // judged by its type alone.
            EXPECT_EQ(info.isFile() || info.isDir() || info.isSymLink(), false) << c.what;
        } else {
            // The link itself was moved and still points to the same target; the FIFO behind it
            // keeps its place.
            EXPECT_EQ(info.symLinkTarget(), path + QStringLiteral(".fifo")) << c.what;
        }
        EXPECT_TRUE(LoadSettings()) << c.what;
        EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 12) << c.what;
    }
}

TEST(Settings, FileThatTurnsUnreadableWhileRunningIsKeptAtTheNextSave)
{
    test::TempDataRoot root;
    ASSERT_TRUE(LoadSettings());
    // The load above found no file and succeeded, so SaveSettings has to look at the file on disk
    // itself and cannot rely on what the last load found.
    writeFile(SettingsFilePath(), "not a settings file at all");
    ASSERT_TRUE(SaveSettings());
    const QStringList kept = QDir(root.path()).entryList({QStringLiteral("vt.ini.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(root.filePath(kept.first())), QByteArray("not a settings file at all"));
    EXPECT_TRUE(readFile(SettingsFilePath()).startsWith("[Sdt]\n"));
}

TEST(Settings, UnreadableValuesKeepDefaultsAndRangesAreClamped)
{
    test::TempDataRoot root;
    // Numbers outside their range go to the nearer limit: 99 threads become 24 and a timeout of 5
    // becomes 30. The choices IDInfoFensterPos, IDUISprache and IDRTFDirTyp become 1 instead, even
    // for 7 and 4, which lie above the range. Text that cannot be read, such as abc or maybe,
    // gives the default. The last line breaks off within a key, and the file is accepted all the
    // same.
    writeFile(SettingsFilePath(), "[Sdt]\nIDGlobAnzThreads=99\nIDTimeOut=5\nIDGlobAnzAutoV=abc\n"
                                  "IDTDT=maybe\nIDAssi=1\nIDInfoFensterPos=7\nIDUISprache=0\n"
                                  "IDGlobProxyKennwort=not*base64\nIDVerSD=2.5.0.0\nIDVerOH=beta\n"
                                  "IDVerDK=3.2.0.0\nIDRTFDirTyp=4\nIDGlobProxyPo");
    ASSERT_TRUE(LoadSettings());
    const TRegistryEintraege &r = RegistryEintraege;
    EXPECT_EQ(r.IDGlobAnzThreads, 24);
    EXPECT_EQ(r.IDTimeOut, 30);
    EXPECT_EQ(r.IDGlobAnzAutoV, 35);
    EXPECT_TRUE(r.IDTDT);
    EXPECT_TRUE(r.IDAssi);
    EXPECT_EQ(r.IDInfoFensterPos, 1);
    EXPECT_EQ(r.IDUISprache, 1);
    EXPECT_TRUE(r.IDGlobProxyKennwort.isEmpty());
    EXPECT_EQ(r.IDVerSD, QStringLiteral("3.0.0.0")); // older than the built-in one
    EXPECT_EQ(r.IDVerOH, QStringLiteral("3.1.0.1")); // not a number
    EXPECT_EQ(r.IDVerDK, QStringLiteral("3.2.0.0")); // newer stays
    EXPECT_EQ(r.IDRTFDirTyp, 1);
}

TEST(Settings, FailedSaveKeepsMemoryAndFile)
{
    test::TempDataRoot root;
    ASSERT_TRUE(SaveSettings());
    const QByteArray before = readFile(SettingsFilePath());
    RegistryEintraege.IDGlobAnzThreads = 17;
    // The store points at a folder that does not exist: the write cannot succeed.
    const QString folder = root.path();
    GlobaleVariablen.ProgrammPfad = folder + QStringLiteral("gone/");
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 17);
    // SettingsFilePath follows ProgrammPfad, so the folder is put back before the old file is read
    // and compared.
    GlobaleVariablen.ProgrammPfad = folder;
    EXPECT_EQ(readFile(SettingsFilePath()), before);
}

TEST(Settings, SetupSectionOverridesBuiltInValuesAndStays)
{
    test::TempDataRoot root;
    writeFile(SettingsFilePath(), "[Setup]\nUpdateUser=someone\nCipherKey=010203040506\n"
                                  "URLSoft=https://translators.example.net/\n[Sdt]\nIDTDT=FALSE\n");
    const TInstallationSettings saved = InstallationSettings;
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(InstallationSettings.UpdateUser, QStringLiteral("someone"));
    // CipherKey is written as hexadecimal digits and held as bytes: the 12 digits in the file
    // become 6 bytes.
    EXPECT_EQ(InstallationSettings.CipherKey, QByteArray::fromHex("010203040506"));
    EXPECT_EQ(InstallationSettings.URLSoft, QStringLiteral("https://translators.example.net/"));
    ASSERT_TRUE(SaveSettings());
    // Saving rewrites the program's settings but leaves the [Setup] section, which is the
    // administrator's, in its place at the top.
    EXPECT_TRUE(readFile(SettingsFilePath()).startsWith("[Setup]\nUpdateUser=someone\n"));
    InstallationSettings = saved;
}

TEST(Settings, SetupOnlyFileIsTheAdministratorsAndAccepted)
{
    test::TempDataRoot root;
    const TInstallationSettings saved = InstallationSettings;
    writeFile(SettingsFilePath(), "[Setup]\r\nUpdateListURL=https://updates.test/v/INFOVEL.DAT\r\nUpdatePublicKey=ab12\r\n");
    // With no [Sdt] section to read, this 9 must give way to the default 5, while the [Setup]
    // values are taken from the file.
    RegistryEintraege.IDGlobAnzThreads = 9;
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5); // "Sdt" missing: its defaults
    EXPECT_EQ(InstallationSettings.UpdateListeURL, QStringLiteral("https://updates.test/v/INFOVEL.DAT"));
    EXPECT_EQ(InstallationSettings.UpdatePublicKey, QStringLiteral("ab12"));
    InstallationSettings = saved;
}

TEST(Settings, AFileOfOtherSectionsAloneIsTheProgramsAndKept)
{
    // The main window saves its place before the first settings are saved.
    test::TempDataRoot root;
    writeFile(SettingsFilePath(), "[MainWindow]\nLeft=123\n");
    EXPECT_TRUE(LoadSettings());
    EXPECT_TRUE(UnreadableSettingsKeptAs().isEmpty());
    ASSERT_TRUE(SaveSettings());
    // The foreign section keeps its place and content, and [Sdt] is added after a blank line.
    EXPECT_TRUE(readFile(SettingsFilePath()).startsWith("[MainWindow]\nLeft=123\n\n[Sdt]\n"));
    EXPECT_EQ(QDir(root.path()).entryList({QStringLiteral("vt.ini.unreadable-*")}, QDir::AllEntries), QStringList());
}

TEST(Settings, OnlyTheProgramsOwnStaleTemporariesAreRemovedAtTheNextLoad)
{
    test::TempDataRoot root;
    const QString folder = root.path();
    const QString stale = folder + QStringLiteral(".vt.ini.veltrane-save-aB3xY9");
    const QString fresh = folder + QStringLiteral(".check.ini.veltrane-save-Qw7Rt2"); // another program's save in progress
    // The user's files beside the settings, however old and whatever their names.
    const QStringList users = {QStringLiteral("vt.ini.261217"), QStringLiteral("vt.ini.BACKUP"),
                               QStringLiteral("vt.ini.aB3xY9"), QStringLiteral("vt.ini.backup"),
                               QStringLiteral(".vt.ini.veltrane-save-"), QStringLiteral("vt.ini.veltrane-save-aB3xY9")};
    // The names come close to that of a temporary but miss it: one has no six characters at the
    // end, another lacks the leading dot. Removal has to match the whole name, as a loose pattern
    // such as vt.ini.* would delete the user's backups.
    for (const QString &name : users + QStringList{QStringLiteral(".vt.ini.veltrane-save-aB3xY9"), QStringLiteral(".check.ini.veltrane-save-Qw7Rt2")})
        writeFile(folder + name, "[Sdt]\n");
    // The user's files and the stale temporary are made an hour old; the fresh one keeps the
    // present time. As the user's files are just as old as the stale one, age by itself cannot be
    // the reason for removal.
    for (const QString &name : users + QStringList{QStringLiteral(".vt.ini.veltrane-save-aB3xY9")}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Qt sets the time on an open file only, hence the open above; ReadWrite leaves the
        // content alone.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(LoadSettings());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh));
    for (const QString &name : users)
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();

    // A save goes through a temporary of that kind and leaves none behind.
    ASSERT_TRUE(SaveSettings());
    // Names with a leading dot are hidden on Unix and would be missing from the list without
    // QDir::Hidden, so the check would pass whatever was left behind.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".vt.ini.veltrane-save-??????")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST(Settings, LanguageIndex)
{
    // Stored languages count from 1 and the index from 0, so language 3 has index 2.
    EXPECT_EQ(UILanguageIndex(1), 0);
    EXPECT_EQ(UILanguageIndex(2), 1);
    EXPECT_EQ(UILanguageIndex(3), 2);
}
