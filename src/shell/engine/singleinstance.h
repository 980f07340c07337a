#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace vt {

// Keeps the program to one running instance per user. The first instance
// holds a lock file in the user's runtime folder and listens on a local
// socket beside it (by full path) that only the same user may reach; a later
// start finds the lock taken, asks the first instance over that socket to
// come to the front and ends. A lock left behind by a crashed instance is
// taken over. Lock and socket always share one folder, so starts that use
// different folders never see or remove each other's socket.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Primary,   // this is the only instance
        Secondary, // another instance runs and was asked to come forward
        Unreachable, // another instance holds the lock but did not answer
        Unguarded, // the lock folder cannot be written: run without the guard
    };

    // name: the program ("orvanta"); runtimeFolder: where the lock lives
    // (the user's runtime folder when empty).
    explicit SingleInstance(const QString &name, const QString &runtimeFolder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    Result acquire();

    // The lock file of a program in a folder (the user's runtime folder when
    // empty); the upgrader waits on it until the program has ended.
    static QString lockFilePath(const QString &name, const QString &folder = {});
    QString lockFolder() const { return m_folder; }
    QString socketPath() const { return m_serverName; }

signals:
    // A later start asked this instance to come to the front.
    void activationRequested();

private:
    bool notifyRunningInstance();
    void listen();

    QString m_name;
    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vt
