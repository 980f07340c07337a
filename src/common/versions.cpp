/*
 * Reads dotted version texts in two independent ways: as one weighted number, and as four full
 * integers that are compared part by part. Unreadable text raises no message; it shows as 0, false
 * or the lowest rank.
 */
#include "common/versions.h"

#include <QStringList>

namespace vt {

int VersionToNumber(const QString &version)
{
    QString text = version.trimmed();
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    if (digits.isEmpty())
        return 0;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    // "3..1" leaves an empty part, which does not convert.
    text += QLatin1Char('.');
    int dot = text.indexOf(QLatin1Char('.'));
    bool ok = false;
    const qlonglong a = text.left(dot).toLongLong(&ok);
    // The limit keeps the result within int: 20000.9.9.9 gives 2000211000.
    if (!ok || a > 20000)
        return 0;
    text.remove(0, dot + 1);
    int parts[3] = {0, 0, 0};
    for (int &part : parts) {
        dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0)
            break;
        if (text.isEmpty() || !text.at(0).isDigit() || dot == 0)
            return 0;
        part = text.at(0).digitValue();
        text.remove(0, dot + 1);
    }
    // "3.1" has the parts 1, 0, 0 and gives 400000 + 20000 + 1000 + 100 = 421100.
    return int((a + 1) * 100000 + (parts[0] + 1) * 10000 + (parts[1] + 1) * 1000 + (parts[2] + 1) * 100);
}

bool ParseVersion(const QString &text, std::array<quint32, 4> &out)
{
    out = {0, 0, 0, 0};
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (p.isEmpty() || p.size() > 10)
            return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        bool ok = false;
        const qulonglong v = p.toULongLong(&ok);
        if (!ok || v > 0x7fffffffULL)
            return false;
        out[size_t(i)] = quint32(v);
    }
    return true;
}

int CompareVersions(const QString &a, const QString &b)
{
    std::array<quint32, 4> x{}, y{};
    const bool okA = ParseVersion(a, x);
    const bool okB = ParseVersion(b, y);
    // One unreadable text gives -1 or 1, two give 0.
    if (!okA || !okB)
        return int(okA) - int(okB);
    // Arrays compare from the first element on, as numbers, so "1.10" is higher than "1.9".
    return x < y ? -1 : (x == y ? 0 : 1);
}

} // namespace vt
