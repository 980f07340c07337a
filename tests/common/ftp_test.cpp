/*
 * Runs FTP uploads against servers on the loopback interface and checks both the returned
 * FtpResult and what reached the server's folder. The FtpTest fixture owns a server and a scratch
 * folder; its upload() writes a source file and fills in a working request, which the tests then
 * bend into their own cases. The last part stages a race for the active-mode data port:
 * PortRaceServer lives in the test's own thread and answers through Qt signals, so that upload has
 * to go through ftpUploadInEventLoop. The active interface language is process-wide state, which
 * one test changes and then sets back to English.
 */
#include "common/net/ftp.h"

#include "common/stringtable.h"
#include "support/ftpserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <functional>

using namespace vt::net;

namespace {

// GoogleTest builds a new fixture object for each test, so a server that one test kills and the
// files it stores do not carry over to the next.
class FtpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use the
        // port of a server that did not start.
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    }

    // Writes bytes to a new local file and returns a request that should succeed as it stands. The
    // QFile goes out of scope on return, which flushes and closes it, so the upload that follows
    // reads the complete content. The local file lives as long as the fixture, so one request can
    // be sent twice.
    FtpUpload upload(const QByteArray &bytes, const QString &name = QStringLiteral("page.htm"))
    {
        // The local name is src1, src2 and so on, never the remote name. A test can therefore pass
        // a remote name like ".." or one with a line break and still get a readable source file.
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

// Mixes CRLF with a bare LF and has a byte above 127, so a line-end conversion or a text decoding
// on the way would show up in a byte comparison.
const QByteArray Mixed = "<p>one</p>\r\n<p>two</p>\n<p>three</p>\r\n\xe4\x00end";

TEST_F(FtpTest, StoresInPassiveAndActiveModeIntoFolders)
{
    // Only the base folder is made here. The subfolders are left to the upload: the first pass
    // needs both "sub dir" and "p", the second finds "sub dir" in place and needs only "a".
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
    // Holds all three line ends: CRLF, a bare LF and a bare CR. Each must arrive as a single line
    // end, so a CRLF may not turn into two.
    FtpUpload u = upload("a\r\nb\nc\rd\r\n");
    u.binary = false;
    const FtpResult r = ftpUpload(u);
    ASSERT_TRUE(r.ok()) << r.errorText.toStdString();
    EXPECT_EQ(server.fileBytes(QStringLiteral("page.htm")), QByteArray("a\nb\nc\nd\n"));
    // Pairs are matched from left to right: CR LF is one line end, but LF CR is two. So "y\n\rz"
    // becomes "y\n\nz", with an empty line between.
    EXPECT_EQ(toLfLineEnds("x\r\n\r\ny\n\rz"), QByteArray("x\n\ny\n\nz"));
}

TEST_F(FtpTest, FailuresCarryTheServerCodeAndAClearText)
{
    // The server runs and accepts the log-in, but the base folder does not exist. Unlike a
    // subfolder, a missing base folder has to end the upload with the server's 550.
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
    // Listening on port 0 lets the system choose a free port. The number has to be read before
    // close(), since a QTcpServer that is not listening reports port 0.
    const int closedPort = probe.serverPort();
    probe.close();
    FtpUpload closed = upload("x");
    closed.port = closedPort;
    FtpResult r = ftpUpload(closed);
    EXPECT_EQ(r.failure, Failure::Network);
    // No reply was ever read, so there is no server code to pass on.
    EXPECT_EQ(r.serverCode, 0);
    EXPECT_FALSE(r.errorText.isEmpty());

    FtpUpload u = upload("x");
    // The first upload proves that the request itself is good, so the failure after kill() can
    // only come from the lost server.
    ASSERT_TRUE(ftpUpload(u).ok());
    server.kill();
    r = ftpUpload(u);
    EXPECT_EQ(r.failure, Failure::Network);
    EXPECT_FALSE(r.errorText.isEmpty());
}

// Why an upload failed, in each interface language, with nothing of
// libcurl's English inside: a refused port, a server that never answers, a
// log-in the server refuses, and a server name that cannot be found (told by
// its code: a lookup would leave the machine).
TEST_F(FtpTest, EveryFailureReasonIsInTheUsersLanguage)
{
    QTcpServer probe; // a port that was free a moment ago and is closed now
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();
    QTcpServer silent; // takes the connection and never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));

    struct Case {
        // Key of the expected sentence in the "net" string table.
        const char *reason;
        // Kept as a function and called inside the language loop, because the text is made in the
        // language that is active at the time of the failure. One stored result could not serve
        // three languages.
        std::function<QString()> failure;
        bool serverReply; // the server's own words follow
    };
    const Case cases[] = {
        {"Refused", [&] {
             FtpUpload u = upload("x");
             u.port = closedPort;
             return ftpUpload(u).errorText;
         }, false},
        {"TimedOut", [&] {
             FtpUpload u = upload("x");
             u.port = silent.serverPort();
             // The system completes the connection although nothing here accepts it, so the wait
             // is for a greeting. One second, instead of the 10 seconds from upload(), keeps the
             // three passes short.
             u.idleTimeoutMs = 1000;
             return ftpUpload(u).errorText;
         }, false},
        {"FtpLoginDenied", [&] {
             FtpUpload u = upload("x");
             u.password = QStringLiteral("not it");
             return ftpUpload(u).errorText;
         }, true},
        {"HostNotFound", [] {
             return ftpFailureText(CURLE_COULDNT_RESOLVE_HOST, QStringLiteral("Could not resolve host: nowhere.invalid"));
         }, false},
    };
    const vt::StringTable net(QStringLiteral("net"));
    for (int language : {vt::LangEnglish, vt::LangGerman, vt::LangFrench}) {
        // Has to come before c.failure(): neither ftpUpload nor ftpFailureText is given a
        // language, so they depend on the active one.
        vt::LanguageDispatcher::instance().setActiveLanguage(language);
        for (const Case &c : cases) {
            const QString text = c.failure();
            const QString reason = net.text(QLatin1String(c.reason), language);
            if (c.serverReply) {
                const QString reply = net.text(QStringLiteral("FtpServerReply"), language);
                // The server's own words are not known here, so only the fixed part of the
                // template before its first '%' is compared. For a template like "(reply: %1)"
                // that part would be "(reply: ". The closing bracket is checked separately below.
                EXPECT_TRUE(text.startsWith(reason + QLatin1Char(' ') + reply.left(reply.indexOf(QLatin1Char('%')))))
                    << text.toStdString();
                EXPECT_TRUE(text.endsWith(QLatin1Char(')'))) << text.toStdString();
            } else {
                EXPECT_EQ(text.toStdString(), reason.toStdString()) << c.reason << " in language " << language;
            }
        }
    }
    // The dispatcher is shared by the whole process: the check below expects English text, and
    // later tests should not inherit French.
    vt::LanguageDispatcher::instance().setActiveLanguage(vt::LangEnglish);
    // A failure without a reason of its own keeps libcurl's words for the expert.
    EXPECT_EQ(ftpFailureText(CURLE_UPLOAD_FAILED, QStringLiteral("Failed FTP upload: 553")),
              QStringLiteral("The transfer failed. (Failed FTP upload: 553)"));
}

TEST_F(FtpTest, UnsafeNamesAreRefusedBeforeConnecting)
{
    // An empty host means that the one from upload() stays in place.
    struct Case { QString file; QStringList folders; QString host; };
    // The names would change what is sent: ".." leaves the folder, a slash adds a path level, and
    // a line break ends an FTP command, so that "DELE x" would become a command of its own. In a
    // host, '@' splits off a user name and '/' starts the path.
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
    // The server's folder must still be empty: none of the refused requests stored a file or made
    // a folder.
    EXPECT_EQ(QDir(server.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// A control connection that lets another local process reach the active-mode
// data port first, as any program on the same machine could: when the client
// names its data port (EPRT or PORT), a socket bound to 127.0.0.2 connects to
// it before the server answers. It speaks just enough FTP for one upload.
class PortRaceServer : public QObject
{
public:
    PortRaceServer()
    {
        // If listening fails, port() returns 0, which the test checks before it starts the upload.
        m_listener.listen(QHostAddress::LocalHost, 0);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            m_control = m_listener.nextPendingConnection();
            // Connected before the greeting goes out, so the client's first command cannot arrive
            // unnoticed.
            connect(m_control, &QTcpSocket::readyRead, this, &PortRaceServer::answer);
            m_control->write("220 ready\r\n");
        });
        connect(&m_stranger, &QTcpSocket::readyRead, this, [this] { strangerReceived += m_stranger.readAll(); });
        connect(&m_stranger, &QTcpSocket::disconnected, this, [this] {
            // Takes what is still buffered before strangerLeft is set, so a test that sees the
            // flag also sees every byte received. The final 226 goes out only now, since the
            // transfer counts as finished when the data connection closes.
            strangerReceived += m_stranger.readAll();
            strangerLeft = true;
            if (m_control)
                m_control->write("226 stored\r\n");
        });
    }

    quint16 port() const { return m_listener.serverPort(); }
    // Tells a race that was really staged from an upload that failed earlier for some other
    // reason.
    bool strangerConnected = false;
    bool strangerLeft = false;
    QByteArray strangerReceived;

private:
    void answer()
    {
        // One readyRead may bring several commands or only part of one. The loop handles the
        // complete lines and leaves the rest buffered for the next signal.
        while (m_control->canReadLine()) {
            const QByteArray line = m_control->readLine().trimmed();
            const QByteArray verb = line.split(' ').first().toUpper();
            if (verb == "USER")
                m_control->write("331 password please\r\n");
            else if (verb == "PASS")
                m_control->write("230 logged in\r\n");
            else if (verb == "PWD")
                m_control->write("257 \"/\" is the current folder\r\n");
            else if (verb == "EPRT" || verb == "PORT")
                m_control->write(raceTo(dataPort(line)) ? "200 port taken\r\n" : "500 no port\r\n");
            else if (verb == "TYPE")
                m_control->write("200 type set\r\n");
            else if (verb == "STOR")
                m_control->write("150 send the file\r\n");
            else if (verb == "QUIT")
                m_control->write("221 bye\r\n");
            else
                m_control->write("502 not here\r\n");
        }
    }

    // "EPRT |1|127.0.0.1|40000|" or "PORT 127,0,0,1,156,64".
    static quint16 dataPort(const QByteArray &line)
    {
        const QByteArray argument = line.mid(5);
        if (line.startsWith("EPRT"))
            return quint16(argument.split('|').value(3).toUInt());
        const QList<QByteArray> parts = argument.split(',');
        return parts.size() == 6 ? quint16(parts[4].toUInt() * 256 + parts[5].toUInt()) : 0;
    }

    // Blocks until the stranger is connected or 5 seconds have passed. answer() sends its 200 only
    // after this returns, so the stranger is in the client's queue before the client can ask for
    // the transfer.
    bool raceTo(quint16 port)
    {
        if (port == 0 || !m_stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
            return false;
        m_stranger.connectToHost(QHostAddress::LocalHost, port);
        strangerConnected = m_stranger.waitForConnected(5000);
        return strangerConnected;
    }

    QTcpServer m_listener;
    // Belongs to m_listener, as sockets from nextPendingConnection do, and is deleted along with
    // it.
    QTcpSocket *m_control = nullptr;
    QTcpSocket m_stranger;
};

} // namespace

// In active mode whoever reaches the data port first would receive the file:
// a connection from any address but the server's is refused and gets nothing.
TEST(FtpPeer, ActiveModeRefusesADataConnectionFromAnotherAddress)
{
    PortRaceServer server;
    ASSERT_NE(server.port(), 0);
    QTemporaryDir local;
    QFile file(local.filePath(QStringLiteral("page.htm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Mixed);
    // Closed explicitly because file stays in scope during the upload, and buffered bytes would
    // otherwise be missing from what the upload reads.
    file.close();
    FtpUpload u;
    u.host = QStringLiteral("127.0.0.1");
    u.port = server.port();
    u.user = QStringLiteral("tester");
    u.password = QStringLiteral("secret");
    u.fileName = QStringLiteral("page.htm");
    u.localFile = file.fileName();
    u.passive = false;
    u.connectTimeoutMs = 5000;
    u.idleTimeoutMs = 5000;

    // The server answers from this thread's event loop, so a call that blocked the thread would
    // leave the client waiting for a greeting.
    const FtpResult r = ftpUploadInEventLoop(u);
    ASSERT_TRUE(server.strangerConnected) << "the race was not staged";
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.errorText.contains(QStringLiteral("did not come from the server"))) << r.errorText.toStdString();
    QElapsedTimer waited;
    waited.start();
    // The stranger learns of the closed connection through an event, which may still be pending
    // when the upload returns. Events are therefore processed for up to 5 seconds.
    while (!server.strangerLeft && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(server.strangerLeft) << "the refused connection is closed";
    EXPECT_EQ(server.strangerReceived, QByteArray());
}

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
