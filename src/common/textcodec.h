#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// Text files of the program come from an era of Windows-1252. They are read as
// UTF-16 (little or big endian) when they start with its byte-order mark, as
// UTF-8 when their bytes are valid UTF-8 (a mark is dropped) and as
// Windows-1252 otherwise.
QString decodeText(const QByteArray &bytes);

QString fromWindows1252(QByteArrayView bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray toWindows1252(const QString &text);
// The Windows-1252 byte (0x80..0xFF) of a character above ASCII; 0 when the
// code page has none (the five unassigned bytes included).
unsigned char windows1252Byte(char16_t u);

bool isValidUtf8(QByteArrayView bytes);

} // namespace vt
