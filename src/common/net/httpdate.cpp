/*
 * Turns the text of an HTTP date into a UTC QDateTime. ParseHttpDate() tells the three forms apart
 * by their word count and a few fixed marks, then hands the number, month and time words to utc()
 * through small helpers. These report bad input by value (0, -1 or an invalid QTime). The weekday
 * is not compared with the date.
 */
#include "common/net/httpdate.h"

#include <QList>

#include <algorithm>

namespace vt::net {

namespace {

int monthOf(QByteArrayView name)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name.compare(QByteArrayView(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Digits only, of the given count range; -1 otherwise.
int numberOf(QByteArrayView digits, qsizetype minCount, qsizetype maxCount)
{
    // Callers pass at most 4 as maxCount, so value can't overflow an int.
    if (digits.size() < minCount || digits.size() > maxCount)
        return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A part that isn't two digits becomes -1, which QTime rejects, so "08:4x:37" gives an invalid
// time.
QTime timeOf(QByteArrayView text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return {};
    return QTime(numberOf(text.sliced(0, 2), 2, 2), numberOf(text.sliced(3, 2), 2, 2),
                 numberOf(text.sliced(6, 2), 2, 2));
}

QDateTime utc(int year, int month, int day, QByteArrayView time)
{
    const QDate date(year, month, day);
    const QTime t = timeOf(time);
    if (!date.isValid() || !t.isValid() || month == 0)
        return {};
    return QDateTime(date, t, Qt::UTC);
}

} // namespace

QDateTime ParseHttpDate(QByteArrayView Text)
{
    // simplified() folds the double space asctime puts before a one-digit day; without it split()
    // would yield an extra empty word and the count of five would not match.
    const QByteArray text = Text.trimmed().toByteArray().simplified();
    const QList<QByteArray> words = text.split(' ');
    if (words.size() == 6 && words[0].endsWith(',') && words[5] == "GMT") {
        // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
        return utc(numberOf(words[3], 4, 4), monthOf(words[2]), numberOf(words[1], 1, 2), words[4]);
    }
    if (words.size() == 4 && words[0].endsWith(',') && words[3] == "GMT") {
        // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT; a two-digit year lies
        // within fifty years of now.
        const QList<QByteArray> dmy = words[1].split('-');
        if (dmy.size() != 3)
            return {};
        int year = numberOf(dmy[2], 2, 4);
        if (year >= 0 && dmy[2].size() == 2) {
            const int now = QDate::currentDate().year();
            // With 2025 as now, 94 becomes 2094, which is past 2075 and drops to 1994, while 30
            // stays 2030.
            year += now - now % 100;
            if (year > now + 50)
                year -= 100;
        }
        return utc(year, monthOf(dmy[1]), numberOf(dmy[0], 1, 2), words[2]);
    }
    if (words.size() == 5 && monthOf(words[1]) > 0) {
        // asctime: Sun Nov  6 08:49:37 1994
        return utc(numberOf(words[4], 4, 4), monthOf(words[1]), numberOf(words[2], 1, 2), words[3]);
    }
    return {};
}

} // namespace vt::net
