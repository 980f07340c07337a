#include "common/safefile.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/stringtable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemError(const QString &path)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
}

filestep::Hook &hook()
{
    static filestep::Hook h;
    return h;
}

const QString kTemporaryMark = QStringLiteral(".veltrane-save-");

QString randomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars - 1))]);
    return out;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Flushes a folder's entries, so that a rename in it survives a power cut.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves from to to unless something is at to already.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name, then the old one goes.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error, bool ownerOnly)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath();
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    // The permissions of the file replaced, or the owner's alone; a new file
    // gets the usual ones (the process's umask applies).
    mode_t mode = 0;
    struct stat st {};
    if (ownerOnly)
        mode = S_IRUSR | S_IWUSR;
    else if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        mode = st.st_mode & 07777;

    const QString temporary = folder + QStringLiteral("/.") + targetInfo.fileName() + kTemporaryMark + randomSuffix();
    const QByteArray temp = QFile::encodeName(temporary);
    if (!filestep::Allowed("create", temporary))
        return fail(error, QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(temporary)));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? S_IRUSR | S_IWUSR : 0666);
    if (fd < 0)
        return fail(error, systemError(temporary));
    bool written = filestep::Allowed("write", temporary) && writeAll(fd, bytes) && (!mode || ::fchmod(fd, mode) == 0)
                   && ::fsync(fd) == 0;
    QString why = written ? QString() : systemError(temporary);
    if (::close(fd) != 0 && written) {
        written = false;
        why = systemError(temporary);
    }
    if (!written) {
        if (filestep::Allowed("remove", temporary))
            ::unlink(temp.constData());
        return fail(error, why);
    }
    if (!filestep::Allowed("rename", target)
        || ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const QString renameError = systemError(target);
        if (filestep::Allowed("remove", temporary))
            ::unlink(temp.constData());
        return fail(error, renameError);
    }
    syncFolder(folder);
    return true;
}

bool IsProgramTemporary(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.veltrane-save-[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

void RemoveStaleTemporaries(const QString &folder)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral(".*") + kTemporaryMark + QStringLiteral("*")},
                                                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : found)
        if (IsProgramTemporary(file.fileName()) && file.lastModified().toUTC() < before)
            filestep::Remove(file.absoluteFilePath());
}

QString KeepUnreadableFile(const QString &path, QString *error)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    if (!filestep::Allowed("keep", path)) {
        fail(error, QStringLiteral("Cannot rename %1").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 100; ++n) {
        const QString kept = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        if (renameNoReplace(from, QFile::encodeName(kept))) {
            syncFolder(QFileInfo(path).absolutePath());
            return kept;
        }
        if (errno != EEXIST) {
            fail(error, systemError(path));
            return {};
        }
    }
    fail(error, QStringLiteral("Cannot rename %1").arg(QDir::toNativeSeparators(path)));
    return {};
}

void ReportKeptFile(const QString &path, const QString &keptAs)
{
    const auto tell = [path, keptAs] {
        showWarning(Format(StringTable(QStringLiteral("global")).text(QStringLiteral("FileKept")),
                           QDir::toNativeSeparators(path), QDir::toNativeSeparators(keptAs)));
    };
    // Messages are the UI thread's.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, tell, Qt::QueuedConnection);
    else
        tell();
}

namespace filestep {

void SetHook(Hook h)
{
    hook() = std::move(h);
}

bool Allowed(const char *step, const QString &path)
{
    return !hook() || hook()(step, path);
}

bool MakePath(const QString &folder)
{
    return Allowed("mkpath", folder) && QDir().mkpath(folder);
}

bool Rename(const QString &from, const QString &to)
{
    return Allowed("rename", to)
           && ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool Remove(const QString &path)
{
    return Allowed("remove", path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool RemoveTree(const QString &folder)
{
    return Allowed("removetree", folder) && QDir(folder).removeRecursively();
}

} // namespace filestep

} // namespace vt
