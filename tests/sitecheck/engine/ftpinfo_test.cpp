/*
 * Saves and loads a tree of FTP server entries in an ini file and looks at both the objects and
 * the raw text of the file. Passwords are sealed with a key file on saving and opened on loading.
 * The tests cover entries nested in entries, passwords stored in the clear, a key that cannot be
 * created, a different key, and a file that claims far too many entries.
 */
#include "sitecheck/engine/ftpinfo.h"

#include "common/inifile.h"
#include "common/secretprotector.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Each test gets its own folder for the key and the ini file. The order of the members matters:
// protector takes its path from dir, so dir must be declared first.
struct FtpInfoTest : ::testing::Test {
    QTemporaryDir dir;
    SecretProtector protector{dir.filePath(QStringLiteral("key/secret.key"))};
    QString ini() const { return dir.filePath(QStringLiteral("check.ini")); }
    // Gives an empty result when the file does not exist, so a check that some text is absent also
    // holds if nothing was written.
    QByteArray fileText() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(FtpInfoTest, EntriesRoundTripWithSealedPasswordsAndOtherSectionsKept)
{
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A section that belongs to something else must survive the saving of the servers.
    f.write("[CodeShrinker]\nedSubDir.Text=min\n");
    f.close();

    TServers servers;
    TFtpServerInfo &a = servers.FTPServers.Add();
    EXPECT_EQ(a.UserName, QStringLiteral("anonymous"));
    EXPECT_EQ(a.Port, QStringLiteral("21"));
    EXPECT_TRUE(a.Binary);
    EXPECT_TRUE(a.Passive) << "new entries use passive mode";
    a.HostName = QStringLiteral("ftp.example.test");
    // The equals sign, semicolon and space could upset an ini value if the password were written
    // as it is.
    a.PassWord = QStringLiteral("Top=Secret; 42");
    a.Passive = false;
    a.HostDirName = QStringLiteral("/www");
    // An entry has its own list of entries, and passwords at that depth must be sealed too.
    a.Servers().Add().PassWord = QStringLiteral("inner-pass");
    servers.LastFTP = a.HostName;
    QString error;
    ASSERT_TRUE(servers.SaveFile(ini(), protector, error)) << error.toStdString();

    const QByteArray text = fileText();
    EXPECT_FALSE(text.contains("Top=Secret")) << text.constData();
    EXPECT_FALSE(text.contains("inner-pass"));
    EXPECT_TRUE(text.contains("edSubDir.Text=min"));

    TServers back;
    ASSERT_TRUE(back.LoadFile(ini(), protector));
    ASSERT_EQ(back.FTPServers.Count(), 1);
    const TFtpServerInfo &b = back.FTPServers.Item(0);
    EXPECT_EQ(b.PassWord, a.PassWord);
    EXPECT_EQ(b.HostDirName, QStringLiteral("/www"));
    EXPECT_FALSE(b.Passive);
    ASSERT_EQ(b.Servers().Count(), 1);
    EXPECT_EQ(b.Servers().Item(0).PassWord, QStringLiteral("inner-pass"));
    EXPECT_EQ(back.LastFTP, QStringLiteral("ftp.example.test"));
}

TEST_F(FtpInfoTest, AClearTextPasswordIsReadAndWrittenBackSealed)
{
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The password stands here as plain text. Loading must accept it unchanged, and the next save
    // replaces it with the sealed form.
    f.write("[FTPServers]\nServers1.FTPServers.Count=1\nServers1.FTPServers.Item0.HostName=h\n"
            "Servers1.FTPServers.Item0.PassWord=old clear pw\nLastFTP=h\n");
    f.close();
    TServers servers;
    servers.LoadFile(ini(), protector);
    ASSERT_EQ(servers.FTPServers.Count(), 1);
    EXPECT_EQ(servers.FTPServers.Item(0).PassWord, QStringLiteral("old clear pw"));
    QString error;
    ASSERT_TRUE(servers.SaveFile(ini(), protector, error));
    EXPECT_FALSE(fileText().contains("old clear pw"));
    TServers back;
    back.LoadFile(ini(), protector);
    EXPECT_EQ(back.FTPServers.Item(0).PassWord, QStringLiteral("old clear pw"));
}

TEST_F(FtpInfoTest, NothingIsWrittenInTheClearWhenSealingFails)
{
    TServers servers;
    servers.FTPServers.Add().PassWord = QStringLiteral("pw");
    // An ordinary file takes the name of the folder the key should be in, so the key can be
    // neither read nor created.
    QFile blocker(dir.filePath(QStringLiteral("notadir")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SecretProtector broken(dir.filePath(QStringLiteral("notadir/secret.key")));
    QString error;
    // Saving must fail with a message. Falling back to the plain password would leave "pw" in the
    // file.
    EXPECT_FALSE(servers.SaveFile(ini(), broken, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(fileText().contains("pw"));
}

TEST_F(FtpInfoTest, APasswordSealedWithAnotherKeyIsKeptNotLost)
{
    TServers servers;
    servers.FTPServers.Add().PassWord = QStringLiteral("pw");
    QString error;
    ASSERT_TRUE(servers.SaveFile(ini(), protector, error));
    // Stands for a different key: the sealed password cannot be opened with it.
    SecretProtector other(dir.filePath(QStringLiteral("other.key")));
    TServers read;
    QString warnings;
    read.LoadFile(ini(), other, &warnings);
    // The password reads as empty and a warning is given, but the entry itself is kept.
    EXPECT_TRUE(read.FTPServers.Item(0).PassWord.isEmpty());
    EXPECT_FALSE(warnings.isEmpty());
    // Saves while the password is unreadable. The sealed text has to be written back as it was
    // loaded; storing the empty password would lose it, and the original key could no longer
    // recover it below.
    ASSERT_TRUE(read.SaveFile(ini(), other, error));
    TServers back;
    back.LoadFile(ini(), protector);
    EXPECT_EQ(back.FTPServers.Item(0).PassWord, QStringLiteral("pw"));
}

TEST_F(FtpInfoTest, ADamagedFileCannotMakeTheTreeExplode)
{
    // Every folder claims a thousand entries; the limit is for the whole tree.
    IniFile ini;
    const QString sec = kFtpServersSection;
    QString prefix = QStringLiteral("Servers1.FTPServers");
    // Writes a count of 1000 at five levels, each inside the first entry of the one above. A limit
    // for each list alone would allow 5000 entries; the limit for the tree stops at 1000.
    for (int depth = 0; depth < 5; ++depth) {
        ini.writeInteger(sec, prefix + QStringLiteral(".Count"), 1000);
        prefix += QStringLiteral(".Item0.Servers");
    }
    TServers servers;
    servers.Load(ini, protector);
    int total = 0;
    // A std::function because the lambda has to call itself for the entries inside each entry.
    std::function<void(const TFtpServers &)> count = [&](const TFtpServers &list) {
        total += list.Count();
        for (int i = 0; i < list.Count(); ++i)
            count(list.Item(i).Servers());
    };
    count(servers.FTPServers);
    EXPECT_EQ(total, 1000);
    IniFile out;
    QString error;
    // The cut-down tree must still be one that can be saved.
    EXPECT_TRUE(servers.Store(out, protector, error));
}

} // namespace
