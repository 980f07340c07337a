#include "common/regularfile.h"

#include <QFile>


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
    // As much as the file claims, then whatever follows (a file still
    // growing, or one of the system's own that claims 0), in pieces, until
    // the limit is passed.
    result.data.resize(qsizetype(info.st_size));
    qint64 have = 0;
    char more[65536];
    for (;;) {
        const bool claimed = have < result.data.size();
        char *into = claimed ? result.data.data() + have : more;
        const qint64 room = claimed ? result.data.size() - have : qint64(sizeof more);
        const ssize_t n = ::read(fd, into, size_t(room));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(FileRead::Unreadable);
        if (n == 0)
            break;
        if (!claimed)
            result.data.append(more, n);
        have += n;
        if (have > maxBytes)
            return failed(FileRead::TooLarge, have);
    }
    result.data.truncate(qsizetype(have));
    result.status = FileRead::Ok;
    result.size = have;
    return result;
}

} // namespace vt
