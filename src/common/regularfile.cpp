/*
 * Reads regular files under a size cap and turns refusals into text for the user. openRegularFile
 * checks the opened descriptor and hands it to a QFile, readRegularFile loops over that QFile into
 * a byte array, and readUserFile adds the message. The result code travels up unchanged, with the
 * system's text beside it in a separate string that the message uses for Failed alone.
 */
#include "common/regularfile.h"

#include "common/stringtable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

FileReadResult openRegularFile(const QString &Path, qint64 MaxBytes, QFile &File, QString *Error, FileLinks Links)
{
    // Reads errno, so it has to run before close() or any other call that could overwrite it.
    auto failed = [Error](FileReadResult Result) {
        if (Error)
            *Error = QString::fromLocal8Bit(std::strerror(errno));
        return Result;
    };
    // Not blocking: opening a FIFO would otherwise wait for a writer. The
    // kind is asked of the file opened, so a file swapped after a check
    // cannot slip through.
    const int fd = ::open(QFile::encodeName(Path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | (Links == FileLinks::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0)
        return failed(errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const FileReadResult result = failed(FileReadResult::Failed);
        ::close(fd);
        return result;
    }
    // Neither refusal sets Error, since no system call failed; the result code alone tells them
    // apart.
    if (!S_ISREG(st.st_mode) || st.st_size > MaxBytes) {
        ::close(fd);
        return S_ISREG(st.st_mode) ? FileReadResult::TooLarge : FileReadResult::NotRegular;
    }
    // Until this succeeds the descriptor belongs to this function, which closes it on each way
    // out; afterwards File closes it.
    if (!File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const FileReadResult result = failed(FileReadResult::Failed);
        ::close(fd);
        return result;
    }
    return FileReadResult::Ok;
}

FileReadResult readRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString *Error, FileLinks Links)
{
    Bytes.clear();
    QFile file;
    const FileReadResult opened = openRegularFile(Path, MaxBytes, file, Error, Links);
    if (opened != FileReadResult::Ok)
        return opened;
    // The file may grow while it is read: never past the cap.
    Bytes.reserve(qsizetype(file.size()));
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        // Asks for up to one byte past the cap, to tell a full file from one too large. With
        // MaxBytes 10, a file of 10 bytes gives 10, then an empty chunk, and is Ok; one that grew
        // to 11 gives 11 and is TooLarge.
        const QByteArray chunk = file.read(std::min(kChunk, MaxBytes + 1 - Bytes.size()));
        // An empty chunk can mean an error as well as the end, so the error is looked at first.
        if (file.error() != QFileDevice::NoError) {
            if (Error)
                *Error = file.errorString();
            Bytes.clear();
            return FileReadResult::Failed;
        }
        if (chunk.isEmpty())
            return FileReadResult::Ok;
        Bytes += chunk;
        if (Bytes.size() > MaxBytes) {
            Bytes.clear();
            return FileReadResult::TooLarge;
        }
    }
}

namespace {

QString tx(const char *id)
{
    static const StringTable table(QStringLiteral("regularfile"));
    return table.text(QString::fromLatin1(id));
}

} // namespace

QString fileReadReason(FileReadResult Result, qint64 MaxBytes, const QString &Why)
{
    switch (Result) {
    case FileReadResult::Ok:
        return {};
    case FileReadResult::Missing:
        return tx("Missing");
    case FileReadResult::NotRegular:
        return tx("NotRegular");
    // Kilobytes round up, so a cap of 1500 bytes is told as 2; megabytes round down.
    case FileReadResult::TooLarge:
        // Caps below a megabyte are those of small files of a fixed layout.
        return MaxBytes < 1024 * 1024 ? tx("TooLargeKB").arg((MaxBytes + 1023) / 1024)
                                      : tx("TooLargeMB").arg(MaxBytes / (1024 * 1024));
    case FileReadResult::Failed:
        break;
    }
    return Why;
}

QString fileReadMessage(FileReadResult Result, const QString &Path, qint64 MaxBytes, const QString &Why)
{
    if (Result == FileReadResult::Ok)
        return {};
    // Both values go in with one arg() call, so a %1 or %2 inside the path stays as it is.
    return tx("NotRead").arg(QDir::toNativeSeparators(Path), fileReadReason(Result, MaxBytes, Why));
}

FileReadResult readUserFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString &Message)
{
    QString why;
    const FileReadResult result = readRegularFile(Path, MaxBytes, Bytes, &why);
    Message = fileReadMessage(result, Path, MaxBytes, why);
    return result;
}

} // namespace vt
