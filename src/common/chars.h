#pragma once

#include <QString>

namespace vt {

// The value of a hexadecimal digit, or -1 for any other character.
constexpr int HexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// A control character could end or split a command line on the wire.
inline bool HasControlCharacter(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// True when the text could name one entry of a folder and nothing else: no
// path separator of either kind and no control character.
inline bool IsSingleName(const QString &text)
{
    return !text.contains(u'/') && !text.contains(u'\\') && !HasControlCharacter(text);
}

} // namespace vt
