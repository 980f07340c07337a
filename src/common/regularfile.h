#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// What ReadRegularFile found.
enum class FileRead {
    Ok,
    Unreadable, // missing, no permission, or a read error
    NotRegular, // a folder, a device, a pipe or a socket (a link is followed first)
    TooLarge,   // more than the bytes allowed
};

struct RegularFileData {
    FileRead status = FileRead::Unreadable;
    QByteArray data;   // the whole file when status is Ok
    qint64 size = 0;   // for TooLarge: the file's size as far as it is known
    QString error;     // the system's reason for Unreadable
};

// Reads a regular file whole, up to maxBytes. A device such as /dev/zero,
// a named pipe or a socket is refused without reading, and a pipe is never
// waited for; a file that grows past maxBytes while it is read is refused
// too. The size the file claims is only a hint: no more than 64 KiB past
// maxBytes is ever read.
RegularFileData ReadRegularFile(const QString &path, qint64 maxBytes);

} // namespace vt
