/*
 * Replaces files by writing a temporary beside the target and renaming it over the target.
 * AtomicSaveFile carries the save: open() settles the target and creates the temporary,
 * writeData() fills it, and commit() flushes, checks the target again and renames;
 * WriteFileAtomically runs that sequence for a byte array. An open descriptor in m_fd marks a save
 * in progress, and dropping the object before commit() discards the temporary. Other functions
 * clear temporaries left behind and move unreadable files aside. The steps that change the disk
 * first ask one shared hook, which can make them fail.
 */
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

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

// Returns false so that a caller can set the text and leave in one statement; error may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString SaveFailureReason(int error)
{
    const QString known = SaveReasonText(error);
    return known.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : known;
}

namespace {

QString systemError(const QString &path)
{
    // errno is taken first, because the Qt calls below may change it. Callers must likewise call
    // this directly after the step that failed.
    const int error = errno;
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), SaveFailureReason(error));
}

filestep::Hook &hook()
{
    static filestep::Hook h;
    return h;
}

// The pattern in IsProgramTemporary spells this mark out again, so the two have to change
// together; otherwise stale temporaries are no longer recognised.
const QString kTemporaryMark = QStringLiteral(".veltrane-save-");

QString randomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    // sizeof counts the closing NUL, so 1 is taken off; bounded() excludes its limit, which leaves
    // indexes 0 to 61.
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars - 1))]);
    return out;
}

// "." + the target's name + the mark + a random part, within the folder's
// limit on names: a target whose name nearly fills that limit would else
// never be saved.
QString temporaryPath(const QFileInfo &target)
{
    const QString folder = target.absolutePath();
    // Reserves the leading dot, the mark and the six random characters: 1 + 15 + 6 = 22 bytes.
    // With a limit of 255 the target's name keeps at most 233.
    const QString name = NameWithinFolderLimit(folder, target.fileName(), 1 + kTemporaryMark.size() + 6);
    return folder + QStringLiteral("/.") + name + kTemporaryMark + randomSuffix();
}

bool writeAll(int fd, const char *p, qint64 left)
{
    // write() may take only part of the data, so the loop goes on from where it stopped. A signal
    // before any byte was written is retried; a result of 0 counts as failure, so the loop cannot
    // spin without progress.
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
    // Nothing is reported when the folder cannot be opened or flushed: the callers have already
    // done their rename by then.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves from to to unless something is at to already.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // The kernel checks and renames in one step, so nothing can appear at the new name in between.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, such as EEXIST, go back to the caller through errno. The link() below also
    // fails with EEXIST when the name is taken, so both ways report that case alike.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name, then the old one goes.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

QString notRegularText(const QString &path)
{
    return Format(StringTable(QStringLiteral("global")).text(QStringLiteral("SaveNotRegular")),
                  QDir::toNativeSeparators(path));
}

// Where a save to path goes: path itself, or, along links, the regular file
// they lead to or the new file the last one names. Anything else (a folder, a
// device, a FIFO, a socket) is never replaced. st gets what is there (zeroed
// when nothing is).
bool saveTarget(const QString &path, LinkAtPath links, QString &target, struct stat &st, QString &why)
{
    target = path;
    // Each turn follows one link. The bound ends a circle of links, which is then reported as
    // ELOOP, the system's own error for it.
    for (int hops = 0; hops < 40; ++hops) {
        st = {};
        // lstat looks at the link itself; stat would follow it and hide the links that have to be
        // told apart here.
        if (::lstat(QFile::encodeName(target).constData(), &st) != 0) {
            st = {};
            if (errno == ENOENT)
                return true;
            why = systemError(target);
            return false;
        }
        if (S_ISREG(st.st_mode))
            return true;
        // With Replace, a link at path ends the search on the first turn, so no link is followed.
        // The zeroed st keeps the link's own mode from being taken for that of a file replaced.
        if (S_ISLNK(st.st_mode) && links == LinkAtPath::Replace && target == path) {
            st = {}; // the save makes a new file in the link's place
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            why = notRegularText(target);
            return false;
        }
        // symLinkTarget() gives an absolute path, so a relative link is resolved from the folder
        // it lies in, not from the current one.
        target = QFileInfo(target).symLinkTarget();
    }
    errno = ELOOP;
    why = systemError(path);
    return false;
}

} // namespace

QString SaveReasonText(int error)
{
    const char *id = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT: id = "SaveNoSpace"; break;
    case EFBIG: id = "SaveFileTooBig"; break;
    case EACCES:
    case EPERM: id = "SaveNoPermission"; break;
    case EROFS: id = "SaveReadOnly"; break;
    case ENOENT:
    case ENOTDIR: id = "SaveNoFolder"; break;
    // The empty text makes SaveFailureReason fall back on the system's words.
    default: return QString();
    }
    return StringTable(QStringLiteral("global")).text(QString::fromLatin1(id));
}

QString NameWithinFolderLimit(const QString &folder, const QString &name, qsizetype reservedBytes)
{
    long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    // pathconf gives -1 when it fails, for example for a missing folder, or when there is no
    // limit; NAME_MAX then stands in.
    if (limit <= 0)
        limit = NAME_MAX;
    const qsizetype room = std::max<qsizetype>(1, qsizetype(limit) - reservedBytes);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    while (kept < name.size()) {
        // A surrogate pair is measured and kept as one unit, so the cut cannot leave half a
        // character.
        const qsizetype width = name.at(kept).isHighSurrogate() && kept + 1 < name.size() ? 2 : 1;
        const qsizetype more = QFile::encodeName(name.mid(kept, width)).size();
        // The limit counts encoded bytes, not QChars. With room for 5 bytes in UTF-8, "aéöx" takes
        // 1 + 2 + 2 and stops before the x. The first character is kept even when it does not fit.
        if (kept > 0 && bytes + more > room)
            break;
        bytes += more;
        kept += width;
    }
    return name.left(kept);
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error, bool ownerOnly, LinkAtPath links)
{
    AtomicSaveFile file(path, ownerOnly, links);
    // The steps stop at the first failure. The error text is copied out before file is destroyed,
    // and its destructor removes a temporary still open.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    return fail(error, file.errorString());
}

AtomicSaveFile::AtomicSaveFile(const QString &path, bool ownerOnly, LinkAtPath links)
    : m_path(path)
    , m_ownerOnly(ownerOnly)
    , m_links(links)
{
}

AtomicSaveFile::~AtomicSaveFile()
{
    discard();
}

bool AtomicSaveFile::failed(const QString &why)
{
    setErrorString(why);
    return false;
}

void AtomicSaveFile::discard()
{
    // Makes a second call harmless, such as the destructor's after cancelWriting(). commit() also
    // clears m_fd, so a finished save is not touched.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (filestep::Allowed("remove", m_temporary))
        ::unlink(QFile::encodeName(m_temporary).constData());
    QIODevice::close();
}

void AtomicSaveFile::cancelWriting()
{
    discard();
}

bool AtomicSaveFile::open(OpenMode mode)
{
    // Refuses a second open while a save is running. Flags besides reading and appending pass but
    // have no effect: the device is opened below as WriteOnly and Unbuffered, so the bytes are
    // written as given.
    if (m_fd >= 0 || (mode & ReadWrite) != WriteOnly || (mode & Append))
        return failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), QStringLiteral("invalid open mode")));
    m_writeFailed = false;
    QString why;
    struct stat st {};
    // The target is settled here, and commit() compares against it before renaming.
    if (!saveTarget(m_path, m_links, m_target, st, why))
        return failed(why);
    // The permissions of the file replaced, or the owner's alone; a new file
    // gets the usual ones (the process's umask applies).
    m_mode = m_ownerOnly ? (S_IRUSR | S_IWUSR) : (S_ISREG(st.st_mode) ? st.st_mode & 07777 : 0);

    m_temporary = temporaryPath(QFileInfo(m_target));
    if (!filestep::Allowed("create", m_temporary))
        return failed(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(m_temporary)));
    // O_EXCL refuses a name that already exists. When m_mode is set, the temporary starts readable
    // and writable by its owner alone and gets its final mode in commit(), so replacing a 0644
    // file exposes no half-written data. With m_mode 0 the umask decides: 0666 under 022 gives
    // 0644.
    m_fd = ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  m_mode ? S_IRUSR | S_IWUSR : 0666);
    if (m_fd < 0)
        return failed(systemError(m_path));
    QIODevice::open(WriteOnly | Unbuffered);
    // A refusal here lets open() succeed and fails the writes instead, as a full disk would, with
    // the temporary already in place.
    if (!filestep::Allowed("write", m_temporary)) {
        m_writeFailed = true;
        setErrorString(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(m_temporary)));
    }
    return true;
}

qint64 AtomicSaveFile::writeData(const char *data, qint64 size)
{
    // A failure lasts for the rest of the save: later data written after a gap would make a
    // damaged file.
    if (m_fd < 0 || m_writeFailed)
        return -1;
    if (writeAll(m_fd, data, size))
        return size;
    m_writeFailed = true;
    setErrorString(systemError(m_path));
    return -1;
}

bool AtomicSaveFile::commit()
{
    if (m_fd < 0)
        return failed(errorString().isEmpty() ? systemError(m_path) : errorString());
    bool good = !m_writeFailed;
    // The mode is set before the flush, so that fsync covers it too. The flush comes before the
    // rename; otherwise a power cut could leave the new name on data that never reached the disk.
    if (good && ((m_mode && ::fchmod(m_fd, m_mode) != 0) || ::fsync(m_fd) != 0)) {
        good = false;
        setErrorString(systemError(m_path));
    }
    // The descriptor is given up before closing, so the destructor will not close it again or
    // remove anything by the temporary's name.
    const int fd = std::exchange(m_fd, -1);
    // close() can be the first to report a write that failed late, as on network file systems. An
    // earlier reason is kept.
    if (::close(fd) != 0 && good) {
        good = false;
        setErrorString(systemError(m_path));
    }
    QIODevice::close();
    // What is at the target now must still be what may be replaced.
    QString target, why;
    struct stat st {};
    // Catches a link that was turned elsewhere, or a folder put at the path, since open(). When
    // the target has merely changed, why is empty and the text about a file that is not regular is
    // used.
    if (good && (!saveTarget(m_path, m_links, target, st, why) || target != m_target)) {
        good = false;
        setErrorString(why.isEmpty() ? notRegularText(m_target) : why);
    }
    if (good && (!filestep::Allowed("rename", m_target)
                 || ::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)) {
        good = false;
        setErrorString(systemError(m_path));
    }
    if (!good) {
        if (filestep::Allowed("remove", m_temporary))
            ::unlink(QFile::encodeName(m_temporary).constData());
        return false;
    }
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

bool IsProgramTemporary(const QString &fileName)
{
    // Matches ".notes.txt.veltrane-save-a1B2c3", for example; at least one character must stand
    // between the first dot and the mark.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.veltrane-save-[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

namespace {

void ignoreFileSizeSignal(int)
{
}

} // namespace

void PrepareProcessForSaves()
{
    // Caught rather than ignored: the write still fails with EFBIG, and a
    // caught signal goes back to its default in every program this one
    // starts (an ignored one would stay ignored across exec).
    struct sigaction action {};
    action.sa_handler = ignoreFileSizeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

void RemoveStaleTemporaries(const QString &folder)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-10 * 60);
    // The wildcard is only a first sieve that lets any ending through; IsProgramTemporary checks
    // the exact form. Hidden is needed because the names begin with a dot.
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
    // The first try uses the plain name, the second adds "-2", and so on up to "-100". Only a
    // taken name leads to another try; any other error ends the search at once.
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
    // The paths are captured by value, because a queued call runs after the caller's strings may
    // be gone.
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

// An empty Hook takes the present one away, and every step is allowed again.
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

// The hook is given the destination, not the source.
bool Rename(const QString &from, const QString &to)
{
    return Allowed("rename", to)
           && ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool Remove(const QString &path)
{
    return Allowed("remove", path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

// A hook sees the removal of the whole tree as one step, not one per file.
bool RemoveTree(const QString &folder)
{
    return Allowed("removetree", folder) && QDir(folder).removeRecursively();
}

} // namespace filestep

} // namespace vt
