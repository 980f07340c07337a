#include "common/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

FileReadResult openRegularFile(const QString &Path, qint64 MaxBytes, QFile &File, QString *Error)
{
    auto failed = [Error](FileReadResult Result) {
        if (Error)
            *Error = QString::fromLocal8Bit(std::strerror(errno));
        return Result;
    };
    // Not blocking: opening a FIFO would otherwise wait for a writer. The
    // kind is asked of the file opened, so a file swapped after a check
    // cannot slip through.
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const FileReadResult result = failed(FileReadResult::Failed);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > MaxBytes) {
        ::close(fd);
        return S_ISREG(st.st_mode) ? FileReadResult::TooLarge : FileReadResult::NotRegular;
    }
    if (!File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const FileReadResult result = failed(FileReadResult::Failed);
        ::close(fd);
        return result;
    }
    return FileReadResult::Ok;
}

FileReadResult readRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString *Error)
{
    Bytes.clear();
    QFile file;
    const FileReadResult opened = openRegularFile(Path, MaxBytes, file, Error);
    if (opened != FileReadResult::Ok)
        return opened;
    // The file may grow while it is read: never past the cap.
    Bytes.reserve(qsizetype(file.size()));
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        const QByteArray chunk = file.read(std::min(kChunk, MaxBytes + 1 - Bytes.size()));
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

} // namespace vt
