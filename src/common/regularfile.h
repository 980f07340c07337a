#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace vt {

enum class FileReadResult {
    Ok,
    Missing,    // no such file
    NotRegular, // a device, a FIFO, a folder, ... (after following links)
    TooLarge,   // more than the cap
    Failed,     // it could not be opened or read
};

// Opens a regular file of at most MaxBytes for reading, for readers that go
// through a file piece by piece. Anything else is refused without being read:
// a link to /dev/zero would never end, and a FIFO would wait for a writer.
// Error, when given, gets the system's text of a failure.
FileReadResult openRegularFile(const QString &Path, qint64 MaxBytes, QFile &File, QString *Error = nullptr);

// Reads a regular file whole, up to MaxBytes, with the same refusals.
FileReadResult readRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString *Error = nullptr);

} // namespace vt
