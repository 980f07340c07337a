/*
 * Expands a pattern in one left-to-right pass, spending one value per conversion letter.
 */
#include "common/format.h"

namespace vt {

QString formatText(const QString &pattern, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A % that ends the pattern stays as text.
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Skip flags, width and precision up to the conversion letter.
        qsizetype j = i + 1;
        while (j < pattern.size() && (pattern.at(j).isDigit() || QStringLiteral("-+ .#*:").contains(pattern.at(j))))
            ++j;
        if (j < pattern.size() && QStringLiteral("sdufxegpmn").contains(pattern.at(j).toLower())) {
            // For "%5.2f", i moves to the f; value() gives an empty string once the values run
            // out.
            out += values.value(next++);
            i = j;
        } else {
            // i stays put, so what follows the % is scanned normally.
            out += c;
        }
    }
    return out;
}

} // namespace vt
