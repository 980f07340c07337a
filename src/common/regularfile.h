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

// Whether a symbolic link in Path's place is followed (to a regular file
// only) or refused as Failed.
enum class FileLinks { Follow, Refuse };

// Opens a regular file of at most MaxBytes for reading, for readers that go
// through a file piece by piece. Anything else is refused without being read:
// a link to /dev/zero would never end, and a FIFO would wait for a writer.
// Error, when given, gets the system's text of a failure.
FileReadResult openRegularFile(const QString &Path, qint64 MaxBytes, QFile &File, QString *Error = nullptr,
                               FileLinks Links = FileLinks::Follow);

// Reads a regular file whole, up to MaxBytes, with the same refusals.
FileReadResult readRegularFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString *Error = nullptr,
                               FileLinks Links = FileLinks::Follow);

// Why a read that did not give Ok failed, in the interface language, for a
// message that names the file itself. Why is the system's text of a failure.
QString fileReadReason(FileReadResult Result, qint64 MaxBytes, const QString &Why = {});
// What the user is told when a read of Path did not give Ok: the file named
// and the reason.
QString fileReadMessage(FileReadResult Result, const QString &Path, qint64 MaxBytes, const QString &Why = {});

// readRegularFile, with Message set as fileReadMessage says it whenever the
// result is not Ok.
FileReadResult readUserFile(const QString &Path, qint64 MaxBytes, QByteArray &Bytes, QString &Message);

} // namespace vt
