#include "common/net/ftp.h"

#include "support/ftpserver.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt::net;

namespace {

class FtpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    }

    FtpUpload upload(const QByteArray &bytes, const QString &name = QStringLiteral("page.htm"))
    {
        const QString path = local.filePath(QStringLiteral("src%1").arg(++counter));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        FtpUpload u;
        u.host = QStringLiteral("127.0.0.1");
        u.port = server.port();
        u.user = server.user();
        u.password = server.password();
        u.fileName = name;
        u.localFile = path;
        u.connectTimeoutMs = 5000;
        u.idleTimeoutMs = 10000;
        return u;
    }

    vt::test::FtpServer server;
    QTemporaryDir local;
    int counter = 0;
};

const QByteArray Mixed = "<p>one</p>\r\n<p>two</p>\n<p>three</p>\r\n\xe4\x00end";

TEST_F(FtpTest, StoresInPassiveAndActiveModeIntoFolders)
{
    ASSERT_TRUE(QDir(server.root()).mkpath(QStringLiteral("www")));
    for (bool passive : {true, false}) {
        FtpUpload u = upload(Mixed);
        u.passive = passive;
        u.baseFolder = QStringLiteral("/www");
        u.subFolders = {QStringLiteral("sub dir"), passive ? QStringLiteral("p") : QStringLiteral("a")};
        const FtpResult r = ftpUpload(u);
        ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
        EXPECT_EQ(server.fileBytes(QStringLiteral("www/sub dir/%1/page.htm").arg(passive ? "p" : "a")), Mixed)
            << "binary keeps every byte, CRLF included";
    }
}

TEST_F(FtpTest, AsciiModeSendsEachLineEndOnce)
{
    FtpUpload u = upload("a\r\nb\nc\rd\r\n");
    u.binary = false;
    const FtpResult r = ftpUpload(u);
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    EXPECT_EQ(server.fileBytes(QStringLiteral("page.htm")), QByteArray("a\nb\nc\nd\n"));
    EXPECT_EQ(toLfLineEnds("x\r\n\r\ny\n\rz"), QByteArray("x\n\ny\n\nz"));
}

TEST_F(FtpTest, FailuresCarryTheServerCodeAndAClearText)
{
    FtpUpload missing = upload("x");
    missing.baseFolder = QStringLiteral("/nowhere");
    FtpResult r = ftpUpload(missing);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.serverCode, 550);
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("nowhere"))) << r.errorText.toStdString();

    FtpUpload wrong = upload("x");
    wrong.password = QStringLiteral("not it");
    r = ftpUpload(wrong);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.serverCode, 530);
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_FALSE(r.errorText.contains(QStringLiteral("not it"))) << "no password in messages";
}

TEST_F(FtpTest, ClosedPortAndKilledServerFailClearly)
{
    QTcpServer probe; // a port that was free a moment ago and is closed now
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    FtpUpload closed = upload("x");
    closed.port = closedPort;
    FtpResult r = ftpUpload(closed);
    EXPECT_EQ(r.failure, Failure::Network);
    EXPECT_EQ(r.serverCode, 0);
    EXPECT_FALSE(r.errorText.isEmpty());

    FtpUpload u = upload("x");
    ASSERT_TRUE(ftpUpload(u).ok());
    server.kill();
    r = ftpUpload(u);
    EXPECT_EQ(r.failure, Failure::Network);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST_F(FtpTest, UnsafeNamesAreRefusedBeforeConnecting)
{
    struct Case { QString file; QStringList folders; QString host; };
    const Case cases[] = {
        {QStringLiteral(".."), {}, {}},
        {QStringLiteral("a\r\nDELE x"), {}, {}},
        {QStringLiteral("a/b"), {}, {}},
        {QStringLiteral("a\\b"), {}, {}},
        {QStringLiteral("p.htm"), {QStringLiteral("..")}, {}},
        {QStringLiteral("p.htm"), {QStringLiteral("x\ny")}, {}},
        {QStringLiteral("p.htm"), {}, QStringLiteral("user@127.0.0.1")},
        {QStringLiteral("p.htm"), {}, QStringLiteral("127.0.0.1/x")},
    };
    for (const Case &c : cases) {
        FtpUpload u = upload("x", c.file);
        u.subFolders = c.folders;
        if (!c.host.isEmpty())
            u.host = c.host;
        const FtpResult r = ftpUpload(u);
        EXPECT_EQ(r.failure, Failure::BadUrl) << c.file.toStdString();
        EXPECT_EQ(r.serverCode, 0);
    }
    EXPECT_EQ(QDir(server.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

} // namespace

TEST(FtpPeer, ActiveDataConnectionsAreTakenOnlyFromTheServersAddress)
{
    const struct { const char *data, *control; bool same; } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "::FFFF:127.0.0.1", true},
        {"::1", "::1", true},
        {"127.0.0.2", "127.0.0.1", false},
        {"::1", "127.0.0.1", false},
        {"", "127.0.0.1", false},
        {"127.0.0.1", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sameFtpPeer(QString::fromLatin1(c.data), QString::fromLatin1(c.control)), c.same)
            << c.data << " / " << c.control;
}
