#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// Text files of the program come from an era of Windows-1252. They are read as
// UTF-8 when their bytes are valid UTF-8 (a BOM is dropped) and as
// Windows-1252 otherwise.
QString decodeText(const QByteArray &bytes);

QString fromWindows1252(const QByteArray &bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray toWindows1252(const QString &text);

bool isValidUtf8(const QByteArray &bytes);

} // namespace vt
