#include "shell/engine/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace vt {

namespace {
const QByteArray kActivate = "activate\n";
}

SingleInstance::SingleInstance(const QString &name, const QString &runtimeFolder, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_folder(runtimeFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       : runtimeFolder)
{
    // The socket lives beside the lock, named by its full path so that Qt
    // does not put it into the shared temporary folder; it carries the user
    // id, and the server admits only this user.
    m_serverName = m_folder + QStringLiteral("/veltrane-%1-%2.socket").arg(m_name).arg(getuid());
}

QString SingleInstance::lockFilePath(const QString &name, const QString &folder)
{
    const QString base = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    return base + QStringLiteral("/veltrane-%1.lock").arg(name);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Result SingleInstance::acquire()
{
    QDir().mkpath(m_folder);
    const QFileInfo folder(m_folder);
    if (m_folder.isEmpty() || !folder.isDir() || !folder.isWritable())
        return Result::Unguarded;

    m_lock = std::make_unique<QLockFile>(lockFilePath(m_name, m_folder));
    // Only a lock whose process is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Result::Primary;
    }
    if (m_lock->error() == QLockFile::LockFailedError)
        return notifyRunningInstance() ? Result::Secondary : Result::Unreachable;
    return Result::Unguarded;
}

bool SingleInstance::notifyRunningInstance()
{
    // The first instance may still be starting up and not listen yet.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kActivate.trimmed()))
                    emit activationRequested();
            });
        }
    });
}

} // namespace vt
