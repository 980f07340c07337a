/*
 * Judges and takes apart the texts of the website-details page: title, addresses, typed
 * characters, pasted keywords and fetched HTML. The checks return findings and leave the texts
 * unchanged. ReadPageHead combines the title search here with the refresh and META readers from
 * elsewhere. The site-type functions keep stored positions independent of the language by sorting
 * only a list of indexes.
 */
#include "submission/engine/detailrules.h"

#include "common/stringtable.h"
#include "common/utils.h"
#include "submission/engine/metatagdaten.h"
#include "submission/engine/pagerating.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace vt {

namespace {

// The program's own maker and product: their addresses are never submitted.
const QString kMakerName = QStringLiteral("DRAVIK");
// Both names must be in capitals, because they are searched case-sensitively in upper-cased text.
const QString kProductName = QStringLiteral("VELTRANE");

// Limited to ASCII on purpose of the filters below: QChar's own letter test would also accept
// accented letters.
bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QLocale localeOf(int language)
{
    switch (language) {
    case LangGerman: return QLocale(QLocale::German, QLocale::Germany);
    case LangFrench: return QLocale(QLocale::French, QLocale::France);
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

} // namespace

std::vector<TitleWarning> CheckTitle(const QString &title)
{
    // The tests are independent, so one title can give all three warnings: "BUY!! #1" gives each
    // of them if its capitals exceed the limit.
    std::vector<TitleWarning> warnings;
    if (title.contains(QLatin1String("!!")))
        warnings.push_back(TitleWarning::RepeatedExclamation);
    // A single hyphen is accepted; only a double one counts as special.
    static const char *const special[] = {"*", "/", "#", "--", "<", ">"};
    if (std::any_of(std::begin(special), std::end(special),
                    [&title](const char *s) { return title.contains(QLatin1String(s)); }))
        warnings.push_back(TitleWarning::SpecialCharacters);
    // Titles under five characters are exempt, so a short abbreviation in capitals passes. Exactly
    // 40 percent is still accepted.
    if (title.size() >= 5 && CapitalsPercent(title) > 40)
        warnings.push_back(TitleWarning::Capitals);
    return warnings;
}

URLProblem CheckURL(const QString &url)
{
    if (url.isEmpty())
        return URLProblem::Ok;
    const QString upper = url.toUpper();
    // The prefix also lets https through. The name checks come before the validity check, so a
    // malformed address containing a reserved name is reported for the name; CheckEmail does it
    // the other way round.
    if (!upper.startsWith(QLatin1String("HTTP")))
        return URLProblem::NotHttp;
    if (upper.contains(kMakerName))
        return URLProblem::MakerName;
    if (upper.contains(kProductName))
        return URLProblem::ProductName;
    return IsValidURL(url) ? URLProblem::Ok : URLProblem::Invalid;
}

EmailProblem CheckEmail(const QString &address)
{
    if (address.isEmpty())
        return EmailProblem::Ok;
    if (!IsValidEmail(address))
        return EmailProblem::Invalid;
    const QString upper = address.toUpper();
    if (upper.contains(kMakerName))
        return EmailProblem::MakerName;
    if (upper.contains(kProductName))
        return EmailProblem::ProductName;
    return EmailProblem::Ok;
}

bool IsOfferedCategory(int number)
{
    return number >= 1 && number <= 146 && number != 19 && number != 29 && number != 111 && number != 131;
}

bool URLCharAllowed(QChar c)
{
    return c == QLatin1Char('\b') || isAsciiLetterOrDigit(c) || QStringLiteral("$+-./:_~").contains(c);
}

bool EmailCharAllowed(QChar c)
{
    return c == QLatin1Char('\b') || isAsciiLetterOrDigit(c) || QStringLiteral("-.@_").contains(c);
}

std::array<QString, kKeywordCount> SplitIntoKeywords(const QString &text, const QString &separator)
{
    std::array<QString, kKeywordCount> results;
    QString rest = text;
    int count = 0;
    // An empty separator is found at position 0 every time and removes nothing, so the loop would
    // fill all the places with empty texts and lose the input.
    if (!separator.isEmpty()) {
        for (qsizetype at = rest.indexOf(separator); at >= 0 && count < kKeywordCount; at = rest.indexOf(separator)) {
            results[count++] = rest.left(at).trimmed();
            rest.remove(0, at + separator.size());
        }
    }
    // Text after the last separator is a keyword too: "a,,b" gives "a", "" and "b". After fifteen
    // separators no place is left and the rest is dropped.
    if (count < kKeywordCount)
        results[count] = rest.trimmed();
    return results;
}

QString ExtractPageTitle(const QString &html)
{
    QString title;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = html.indexOf(QLatin1String("<TITLE"), from, Qt::CaseInsensitive);
        if (open < 0)
            break;
        // Skips the six characters of "<TITLE", so a rejected tag is not found again.
        from = open + 6;
        // "<TITLEX" is another tag; the title tag ends here or has attributes.
        if (from < html.size() && html.at(from) != QLatin1Char('>') && !html.at(from).isSpace())
            continue;
        const qsizetype start = html.indexOf(QLatin1Char('>'), from);
        if (start < 0)
            break;
        // Without a closing tag the title ends at the next "<", or at the end of the text if there
        // is none.
        qsizetype end = html.indexOf(QLatin1String("</TITLE"), start + 1, Qt::CaseInsensitive);
        if (end < 0)
            end = html.indexOf(QLatin1Char('<'), start + 1);
        // In "<title>A</title>", start is 6 and end is 8, so one character from position 7 is
        // taken. Line breaks and runs of spaces become single spaces.
        title = DecodeMetaEntities(html.mid(start + 1, end < 0 ? -1 : end - start - 1)).simplified();
        // Continuing behind this title lets a later one replace it; the end of the text stops the
        // loop.
        from = end < 0 ? html.size() : end;
    }
    return title;
}

TPageHead ReadPageHead(const QStringList &lines)
{
    // The joined text lets a title or refresh tag span several lines.
    const QString text = lines.join(QLatin1Char('\n'));
    TLastInfo meta;
    meta.ParseLines(lines);
    TPageHead head;
    head.Title = ExtractPageTitle(text);
    head.RefreshDelay = GetRefreshDelay(text);
    head.Keywords = meta.Keywords.join(QLatin1Char('\n'));
    head.Description = meta.Description.join(QLatin1Char('\n'));
    return head;
}

QStringList SiteTypeNames(int language)
{
    static const StringTable table(QStringLiteral("kenndaten"));
    QStringList names;
    for (int i = 0; i < kSiteTypeCount; ++i)
        names << table.text(QStringLiteral("webtype%1").arg(i), language);
    return names;
}

std::vector<int> SiteTypeDisplayOrder(int language)
{
    const QStringList names = SiteTypeNames(language);
    QCollator collator(localeOf(language));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> order(kSiteTypeCount);
    for (int i = 0; i < kSiteTypeCount; ++i)
        order[i] = i;
    // Types with equal names keep their canonical order. The result maps a row to a type: if
    // order[0] is 3, the first row shows type 3, and 3 is the position to store.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(names[a], names[b]) < 0; });
    return order;
}

} // namespace vt
