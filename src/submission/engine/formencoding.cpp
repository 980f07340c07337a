/*
 * Encodes form text byte by byte, so one character can become several escapes.
 */
#include "submission/engine/formencoding.h"

namespace vt {

QString FormEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString result;
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Unsigned, because bytes from 0x80 on could be negative as char and spoil the index into
        // hex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '*' || b == '-'
            || b == '.' || b == '_') {
            result += QLatin1Char(char(b));
        } else if (b == ' ') {
            result += QLatin1Char('+');
        } else {
            // "ä" is C3 A4 in UTF-8 and becomes "%C3%A4".
            result += QLatin1Char('%');
            result += QLatin1Char(hex[b >> 4]);
            result += QLatin1Char(hex[b & 0xF]);
        }
    }
    return result;
}

} // namespace vt
