/*
 * Runs pyftpdlib in a child Python process that serves a temporary folder. The constructor blocks
 * until the child prints its start line or a wait runs out, so port() and error() are settled once
 * it returns. fileBytes reads the folder directly from disk, not over FTP.
 */
#include "support/ftpserver.h"

#include <QFile>

namespace vt::test {

namespace {

// Port 0 lets the system pick a free port, which the start line reports; without flush=True Python
// would hold that line back in its pipe buffer.
const char *const ServerScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
user, password, home = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.banner = "test server ready"
FTPHandler.auth_failed_timeout = 0.1
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print("LISTENING", server.address[1], flush=True)
server.serve_forever(handle_exit=True)
)";

} // namespace

FtpServer::FtpServer(QString user, QString password)
    : m_user(std::move(user)), m_password(std::move(password))
{
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(ServerScript), m_user, m_password, m_dir.path()});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process.errorString();
        return;
    }
    QByteArray line;
    // The line may arrive in pieces, so they are joined until the line feed comes, the child ends
    // or 15 seconds bring nothing new.
    while (!line.endsWith('\n') && m_process.waitForReadyRead(15000))
        line += m_process.readLine();
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 2 && words[0] == "LISTENING")
        m_port = words[1].toInt();
    if (m_port <= 0)
        m_error = QStringLiteral("pyftpdlib gave no start line (is python3-pyftpdlib installed?): ") + QString::fromUtf8(line);
}

FtpServer::~FtpServer()
{
    kill();
}

bool FtpServer::isRunning() const
{
    return m_port > 0 && m_process.state() == QProcess::Running;
}

QByteArray FtpServer::fileBytes(const QString &relative) const
{
    QFile file(m_dir.filePath(relative));
    // The marker tells a file that cannot be opened from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void FtpServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace vt::test
