#include "common/regularfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

FileReadResult readRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString *Error)
{
    Bytes.clear();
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
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(FileReadResult::Failed);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failed(FileReadResult::Failed);
    if (!S_ISREG(st.st_mode))
        return FileReadResult::NotRegular;
    if (st.st_size > MaxBytes)
        return FileReadResult::TooLarge;
    // The file may grow while it is read: never past the cap.
    Bytes.reserve(qsizetype(st.st_size));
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
