/*
 * Converts bytes to text and back. decodeText chooses the encoding: a byte-order mark decides
 * first, then a strict UTF-8 check, and what fails that is read as Windows-1252, where every byte
 * has a meaning. Both directions of Windows-1252 share the table kHigh.
 */
#include "common/textcodec.h"

#include <QStringDecoder>

#include <array>

namespace vt {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes, which map to
// the C1 control of the same value (as the platform's converter does).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte of the sequence, so one cut off by the end of
        // the input is refused before it is read.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC starts with 0x2, grows to 0x82 and ends
            // as 0x20AC, the euro sign.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of following bytes. C0 80 decodes to 0, below the 0x80
        // that a two-byte form must reach, and is refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0)
            out += QChar(kHigh[c - 0x80]);
        else
            out += QChar(char16_t(c));
    }
    return out;
}

// 0 means that there is no such byte. ASCII and the C1 controls also give 0, so a caller has to
// deal with them itself.
unsigned char windows1252Byte(char16_t u)
{
    if (u >= 0xA0 && u <= 0xFF)
        return static_cast<unsigned char>(u);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            // The second condition takes U+0081 back to byte 0x81, so text from fromWindows1252
            // returns to the same bytes. A character with no match becomes '?', and one beyond
            // U+FFFF becomes two, as it is two units in a QString.
            if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i)) {
                mapped = char(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

QString decodeText(const QByteArray &bytes)
{
    // Editors on Windows save "Unicode" text as UTF-16 with a byte-order mark.
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    // Tested first, because FF and FE are ordinary letters in Windows-1252 and the text would
    // otherwise be read as such.
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    const QByteArrayView b = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // Accented Windows-1252 text rarely passes this check: E9 followed by a space lacks its
    // continuation bytes. Plain ASCII passes and reads the same either way.
    if (isValidUtf8(b))
        return QString::fromUtf8(b);
    return fromWindows1252(b);
}

} // namespace vt
