/*
 * Small text helpers plus two thin gateways, one to the embedded pictures and one to UrlOpener.
 * The text functions work on a single string and test its characters one at a time against sets
 * given as strings; the address checks judge only the form of the text and contact nothing. No
 * function keeps changing state between calls, so they can be used in any order.
 */
#include "common/utils.h"

#include "common/urlopener.h"

namespace vt {

bool IsDelimiter(const QString &delimiters, QChar c)
{
    // The delimiter text ends at its first zero character.
    for (const QChar d : delimiters) {
        if (d.isNull())
            return false;
        if (d == c)
            return true;
    }
    return false;
}

int CountWords(const QString &text, const QString &delimiters)
{
    int count = 0;
    qsizetype i = 0;
    // The text, like the delimiter set, ends at its first zero character.
    const qsizetype end = [&] {
        const qsizetype z = text.indexOf(QChar(0));
        return z < 0 ? text.size() : z;
    }();
    while (i < end) {
        while (i < end && IsDelimiter(delimiters, text.at(i)))
            ++i;
        // Trailing delimiters bring the loop here with i at the end, and then no word is counted:
        // "a, b, " with the delimiters ", " gives 2.
        if (i < end)
            ++count;
        while (i < end && !IsDelimiter(delimiters, text.at(i)))
            ++i;
    }
    return count;
}

bool CharInString(const QString &s, QChar c)
{
    return !s.isEmpty() && s.contains(c);
}

QString StripChars(const QString &source, const QString &chars)
{
    QString result;
    result.reserve(source.size());
    for (const QChar c : source)
        if (!CharInString(chars, c))
            result += c;
    return result;
}

namespace {
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

bool IsValidEmail(const QString &address)
{
    const QString a = address.trimmed();
    if (a.size() <= 6 || !a.contains(QLatin1Char('@')) || !a.contains(QLatin1Char('.')))
        return false;
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    const QString local = a.left(at);
    const QString domain = a.mid(at + 1);
    if (local.isEmpty() || !(isAsciiLetter(local.at(0)) || isAsciiDigit(local.at(0))))
        return false;
    for (const QChar c : local)
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_')))
            return false;
    if (domain.isEmpty() || !domain.contains(QLatin1Char('.')) || domain.startsWith(QLatin1Char('.')))
        return false;
    // A domain that ends in a digit or a dot is refused, a numeric address included.
    return isAsciiLetter(domain.back());
}

bool IsValidURL(const QString &url)
{
    const QString u = url.trimmed();
    if (u.size() <= 12 || !u.toLower().contains(QLatin1String("http")) || !u.contains(QLatin1String("://"))
        || !u.contains(QLatin1Char('.')))
        return false;
    // Characters such as "?", "=", "&" and "%" are not in the set, so an address with a query part
    // is refused.
    static const QString allowed = QStringLiteral("$+-./:_~\b");
    for (const QChar c : u)
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || allowed.contains(c)))
            return false;
    return true;
}

QString ReplacePlaceholders(const QString &text, const QString &codes, const QString &values)
{
    if (codes.isEmpty() || values.isEmpty())
        return text;
    const qsizetype n = codes.size() / 2;
    QString rest = values;
    QString result = text;
    for (qsizetype k = 0; k < n; ++k) {
        const QString code = codes.mid(2 * k, 2);
        QString value;
        // Each code but the last takes the text up to the next "^"; the last takes the whole rest,
        // carets included. "#D#U" with "1^2^3" puts "1" for #D and "2^3" for #U.
        if (k + 1 < n) {
            const qsizetype caret = rest.indexOf(QLatin1Char('^'));
            if (caret >= 0) {
                value = rest.left(caret);
                rest.remove(0, caret + 1);
            }
        } else {
            value = rest.startsWith(QLatin1Char('^')) ? rest.mid(1) : rest;
        }
        qsizetype pos = result.indexOf(code);
        while (pos >= 0) {
            result.replace(pos, code.size(), value);
            // The search goes on behind the inserted value; otherwise a value holding its own code
            // would loop forever. Codes that come later still replace what they find inside it.
            pos = result.indexOf(code, pos + value.size());
        }
    }
    return result;
}

QImage LoadJpegResource(const QString &name)
{
    // The pictures are our own drawings, kept as vector files where possible.
    for (const char *suffix : {"jpg", "png", "svg"}) {
        const QImage image(QStringLiteral(":/pictures/%1.%2").arg(name, QLatin1String(suffix)));
        if (!image.isNull())
            return image;
    }
    return {};
}

bool OpenURLInBrowser(const QString &url)
{
    // A refused address returns false without a message; a failed start is shown to the user by
    // UrlOpener.
    return UrlOpener::instance().openUrl(url);
}

} // namespace vt
