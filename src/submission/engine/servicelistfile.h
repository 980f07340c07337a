#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vt {

// The service list files of the Submission Assistant: plain text, one
// service name per line. They are read as UTF-8 when the bytes are valid
// UTF-8 and as Windows-1252 otherwise; lines are trimmed and blank lines
// skipped. Names are only ever compared with the database through bound
// values.
QStringList ParseServiceList(const QByteArray &bytes);

// Reads a list file. False when the file cannot be read or is larger than
// a list file can sensibly be (kMaxServiceListBytes); *names is then left
// as it was, and *why (when given) says the reason.
inline constexpr qint64 kMaxServiceListBytes = 4 * 1024 * 1024;
bool ReadServiceListFile(const QString &path, QStringList *names, QString *why = nullptr);

// Replaces the file with the names, one per line (UTF-8, "\n"), atomically:
// false when it cannot be written, and the previous file stays; *error (when
// given) then names the file and the writer's reason.
bool WriteServiceListFile(const QString &path, const QStringList &names, QString *error = nullptr);

} // namespace vt
