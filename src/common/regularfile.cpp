#include "common/regularfile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

RegularFileData failed(FileRead status, qint64 size = 0)
{
    RegularFileData result;
    result.status = status;
    result.size = size;
    if (status == FileRead::Unreadable)
        result.error = QString::fromLocal8Bit(std::strerror(errno));
    return result;
}

} // namespace

RegularFileData ReadRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Looked at before opening: opening a device may already do something.
    if (::stat(name.constData(), &info) != 0)
        return failed(FileRead::Unreadable);
    if (!S_ISREG(info.st_mode))
        return failed(FileRead::NotRegular);
    if (info.st_size > maxBytes)
        return failed(FileRead::TooLarge, info.st_size);
    // Not blocking: a pipe put in the file's place meanwhile opens at once,
    // and is refused below.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failed(FileRead::Unreadable);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0)
        return failed(FileRead::Unreadable);
    if (!S_ISREG(info.st_mode))
        return failed(FileRead::NotRegular);
    if (info.st_size > maxBytes)
        return failed(FileRead::TooLarge, info.st_size);

    RegularFileData result;
    result.data.resize(qsizetype(info.st_size));
    qint64 have = 0;
    for (;;) {
        if (have == result.data.size()) {
            // Longer than it said (a file still growing, or one of the
            // system's own whose size is 0): read on, one byte past the limit
            // at most.
            if (have > maxBytes)
                return failed(FileRead::TooLarge, have);
            result.data.resize(qsizetype(std::min(maxBytes + 1, std::max<qint64>(have * 2, have + 65536))));
        }
        const ssize_t n = ::read(fd, result.data.data() + have, size_t(result.data.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(FileRead::Unreadable);
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxBytes)
        return failed(FileRead::TooLarge, have);
    result.data.truncate(qsizetype(have));
    result.status = FileRead::Ok;
    result.size = have;
    return result;
}

} // namespace vt
