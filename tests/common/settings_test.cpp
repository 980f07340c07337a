#include "common/globvars.h"
#include "common/inifile.h"
#include "common/settingsstore.h"
#include "support/tempdataroot.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace vt;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Settings, DefaultsFollowTheProgramFolder)
{
    test::TempDataRoot root;
    const TRegistryEintraege &r = RegistryEintraege;
    EXPECT_EQ(r.IDGlobAnzThreads, 5);
    EXPECT_EQ(r.IDTimeOut, 60);
    EXPECT_TRUE(r.IDMsgH_Kategorien);
    EXPECT_EQ(r.IDVerSD, QStringLiteral("3.0.0.0"));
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
    const TRegistryEintraege saved = r;
    ASSERT_TRUE(SaveSettings());

    const QString text = QString::fromUtf8(readFile(SettingsFilePath()));
    EXPECT_FALSE(text.contains(QStringLiteral("Geheim"))); // the password is stored enciphered
    // ... in a file only its owner may read, also when it existed before.
    EXPECT_EQ(QFile::permissions(SettingsFilePath()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile::setPermissions(SettingsFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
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
    RegistryEintraege.IDGlobAnzThreads = 9;
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5);
}

TEST(Settings, DamagedFilesGiveDefaultsAndFalse)
{
    const QByteArray damaged[] = {
        QByteArray(),                                   // empty
        QByteArray("\x00\x01\xff\xfe garbage", 13),     // binary
        QByteArray("[Sd"),                              // cut off in the section name
    };
    for (const QByteArray &bytes : damaged) {
        test::TempDataRoot root;
        writeFile(SettingsFilePath(), bytes);
        RegistryEintraege.IDGlobAnzThreads = 9;
        EXPECT_FALSE(LoadSettings());
        EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5);
    }
}

TEST(Settings, OversizedFileIsRefusedAndNeverOverwritten)
{
    test::TempDataRoot root;
    // A valid store padded past the limit with a section nobody reads.
    QByteArray big = "[Sdt]\r\nIDGlobAnzThreads=9\r\n[Padding]\r\n";
    while (big.size() <= 1024 * 1024)
        big += "Key" + QByteArray::number(big.size()) + "=" + QByteArray(100, 'x') + "\r\n";
    writeFile(SettingsFilePath(), big);
    RegistryEintraege.IDGlobAnzThreads = 17;
    EXPECT_FALSE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5);
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(readFile(SettingsFilePath()), big);

    // Just under the limit it is read as always.
    big.truncate(1024 * 1024 - 200);
    big.truncate(big.lastIndexOf('\n') + 1);
    writeFile(SettingsFilePath(), big);
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 9);
}

TEST(Settings, UnreadableValuesKeepDefaultsAndRangesAreClamped)
{
    test::TempDataRoot root;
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
    EXPECT_EQ(InstallationSettings.CipherKey, QByteArray::fromHex("010203040506"));
    EXPECT_EQ(InstallationSettings.URLSoft, QStringLiteral("https://translators.example.net/"));
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(readFile(SettingsFilePath()).startsWith("[Setup]\nUpdateUser=someone\n"));
    InstallationSettings = saved;
}

TEST(Settings, SetupOnlyFileIsTheAdministratorsAndAccepted)
{
    test::TempDataRoot root;
    const TInstallationSettings saved = InstallationSettings;
    writeFile(SettingsFilePath(), "[Setup]\r\nUpdateListURL=https://updates.test/v/INFOVEL.DAT\r\nUpdatePublicKey=ab12\r\n");
    RegistryEintraege.IDGlobAnzThreads = 9;
    EXPECT_TRUE(LoadSettings());
    EXPECT_EQ(RegistryEintraege.IDGlobAnzThreads, 5); // "Sdt" missing: its defaults
    EXPECT_EQ(InstallationSettings.UpdateListeURL, QStringLiteral("https://updates.test/v/INFOVEL.DAT"));
    EXPECT_EQ(InstallationSettings.UpdatePublicKey, QStringLiteral("ab12"));
    InstallationSettings = saved;
}

TEST(Settings, StaleTemporariesOfAKilledSaveAreRemovedAtTheNextLoad)
{
    test::TempDataRoot root;
    const QString stale = SettingsFilePath() + QStringLiteral(".aB3xY9");
    const QString fresh = SettingsFilePath() + QStringLiteral(".Qw7Rt2"); // maybe another program's save in progress
    const QString other = SettingsFilePath() + QStringLiteral(".backup");
    for (const QString &path : {stale, fresh, other})
        writeFile(path, "[Sdt]\n");
    QFile f(stale);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadWrite));
    ASSERT_TRUE(o.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    o.close();
    EXPECT_TRUE(LoadSettings());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(other)); // not a temporary of ours
}

TEST(Settings, LanguageIndex)
{
    EXPECT_EQ(UILanguageIndex(1), 0);
    EXPECT_EQ(UILanguageIndex(2), 1);
    EXPECT_EQ(UILanguageIndex(3), 2);
}
