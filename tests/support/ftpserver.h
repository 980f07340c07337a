#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A real FTP server for one test: pyftpdlib (Debian's python3-pyftpdlib, run
// by the system Python, since the first python3 on PATH may not see Debian's
// modules) on 127.0.0.1 with one user who may write into a temporary folder.
// The port comes from the server's start line.
class FtpServer
{
public:
    FtpServer(QString user = QStringLiteral("tester"), QString password = QStringLiteral("s3cret pass"));
    ~FtpServer();

    bool isRunning() const; // false: error() says why
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The user's home on the server (its "/").
    QString root() const { return m_dir.path(); }
    QByteArray fileBytes(const QString &relative) const;
    // Ends the server at once, as a crash would.
    void kill();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_user, m_password, m_error;
    int m_port = 0;
};

} // namespace vt::test
