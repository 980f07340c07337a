#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

enum class FileReadResult {
    Ok,
    Missing,    // no such file
    NotRegular, // a device, a FIFO, a folder, ... (after following links)
    TooLarge,   // more than the cap
    Failed,     // it could not be opened or read
};

// Reads a regular file whole, up to MaxBytes. Anything else is refused
// without being read: a link to /dev/zero would never end, and a FIFO would
// wait for a writer. Error, when given, gets the system's text of a failure.
FileReadResult readRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString *Error = nullptr);

} // namespace vt
