/*
 * Scores a page's title, keywords, description and refresh delay with up to 60 points each and
 * puts a remark and a status text beside each score. RatePage starts the four ratings; the
 * keywords and the description share rateMeta and differ only in their MetaScheme. The three texts
 * earn up to 20 points each for length, for few capitals and for few repeated words, and the
 * remarks are joined line by line in that order. TPageRating adds up the points and derives the
 * percentage and the overall band from the sum.
 */
#include "submission/engine/pagerating.h"

#include "common/format.h"
#include "common/stringtable.h"
#include "common/utils.h"

#include <QLocale>
#include <QSet>

#include <climits>

namespace vt {

namespace {

constexpr int kMaxPoints = 60;
const QString kWordDelimiters = QStringLiteral(" ,");
// Here the full stop separates too, so "shop. shop" counts as a repetition.
const QString kRepeatSeparators = QStringLiteral(" ,.");
constexpr QChar kQuote = QLatin1Char('\'');

const StringTable &table()
{
    // Created on the first call and shared by all later lookups.
    static const StringTable st(QStringLiteral("auswertung"));
    return st;
}

QString tx(const char *id)
{
    return table().text(QString::fromLatin1(id));
}

void appendRemark(QString &comment, const QString &remark)
{
    if (!comment.isEmpty())
        comment += QLatin1Char('\n');
    comment += remark;
}

QString statusFor(int points)
{
    // 40 points still get the lowest status, 41 to 49 the second, 50 to 56 the third, and 57 or
    // more the best.
    if (points < 41)
        return tx("ID_21");
    if (points < 50)
        return tx("ID_22");
    if (points < 57)
        return tx("ID_23");
    return tx("ID_24");
}

// The texts that differ between title, keywords and description.
struct ElementTexts {
    const char *capitals[4];
};

// Capitals: up to 20 points, less the more of the text is in capitals.
int rateCapitals(const QString &text, int words, const ElementTexts &texts, QString &comment)
{
    // The percentage is a whole number rounded down, so a share of 60.9 counts as 60 and still
    // earns 15 points.
    const int c = CapitalsPercent(text);
    if (c < 41) {
        appendRemark(comment, tx(texts.capitals[0]));
        return 20;
    }
    if (c <= 60) {
        appendRemark(comment, tx(texts.capitals[1]));
        return 15;
    }
    if (c <= 80) {
        appendRemark(comment, tx(texts.capitals[2]));
        return 10;
    }
    appendRemark(comment, tx(texts.capitals[3]));
    // Above 80 percent, a text of more than four words keeps 8 points; a shorter one gets none.
    return words > 4 ? 8 : 0;
}

// Share of words that are not repetitions; 1 for a text without words.
double uniqueShare(const QString &text, int *repetitions)
{
    int words = 0;
    *repetitions = SplitWords(text, kRepeatSeparators, kQuote, &words);
    // For "red blue red blue" there are 4 words and 2 repetitions, so the share is 0.5. The test
    // avoids dividing by zero when the text holds separators only.
    return words > 0 ? double(words - *repetitions) / words : 1.0;
}

TRatedElement rateTitle(const QString &title)
{
    TRatedElement e;
    e.Label = tx("ID_2");
    e.Text = title;
    e.Length = int(title.size());
    e.Words = CountWords(title, kWordDelimiters);
    const QString upper = title.trimmed().toUpper();
    // A title that is just the name of an index page scores nothing, so this must come before the
    // length and capitals ratings.
    if (upper == QLatin1String("INDEX") || upper == QLatin1String("INDEX.HTML") || upper == QLatin1String("INDEX.HTM")) {
        e.Comment = tx("ID_3");
        e.Status = statusFor(0);
        return e;
    }
    if (e.Length == 0) {
        e.Comment = tx("ID_20");
        e.Status = statusFor(0);
        return e;
    }
    const int L = e.Length;
    // A non-empty title in which no word is found gets no length points, but still goes through
    // the two ratings below.
    if (e.Words == 0) {
        e.Comment = tx("ID_4");
    } else {
        static const struct {
            int upTo, points;
            const char *id;
        } bands[] = {{9, 10, "ID_5"}, {20, 18, "ID_6"}, {39, 19, "ID_7"}, {140, 20, "ID_8"},
                     {180, 18, "ID_9"}, {220, 16, "ID_10"}, {INT_MAX, 10, "ID_11"}};
        // The first band whose limit is not below L wins: 25 characters fall under 39 and earn 19
        // points. The INT_MAX row catches every longer title.
        for (const auto &band : bands) {
            if (L <= band.upTo) {
                e.Points = band.points;
                e.Comment = tx(band.id);
                break;
            }
        }
    }
    e.Points += rateCapitals(title, e.Words, {{"ID_12", "ID_13", "ID_14", "ID_15"}}, e.Comment);
    // One or two words get the full 20 points without a remark.
    if (e.Words <= 2) {
        e.Points += 20;
    } else {
        int repetitions = 0;
        const double r = uniqueShare(title, &repetitions);
        // Remarks and points have different cuts: shares of 0.75 and 0.65 both get ID_18, but 16
        // and 14 points. The comparisons are strict, so one repetition in five words, exactly 0.8,
        // earns 16 points and not 18.
        const char *id = r > 0.9 ? "ID_16" : r > 0.8 ? "ID_17" : r > 0.6 ? "ID_18" : "ID_19";
        e.Points += r > 0.9 ? 20 : r > 0.8 ? 18 : r > 0.7 ? 16 : r > 0.6 ? 14 : 0;
        appendRemark(e.Comment, tx(id));
    }
    e.Status = statusFor(e.Points);
    return e;
}

// Keywords and description share one scheme; the description is judged one
// step more leniently on repetitions.
struct MetaScheme {
    const char *label;
    const char *missing;
    const char *lengthIds[8]; // the eight bands of the length table
    const char *fewWords;     // 451 characters and more, under 5 words
    const char *someWords;    // ... 5 to 9 words
    ElementTexts capitals;
    double steps[4];          // the repetition thresholds
    const char *repeatIds[4]; // remarks for the top step, the next, the two after, none
};

const MetaScheme kKeywordsScheme = {"ID_25", "ID_26",
                                    {"ID_27", "ID_28", "ID_29", "ID_30", "ID_31", "ID_31", "ID_32", "ID_33"},
                                    "ID_34", "ID_35", {{"ID_36", "ID_37", "ID_38", "ID_39"}},
                                    {0.9, 0.8, 0.7, 0.6}, {"ID_16", "ID_40", "ID_41", "ID_42"}};
const MetaScheme kDescriptionScheme = {"ID_43", "ID_44",
                                       {"ID_45", "ID_46", "ID_47", "ID_48", "ID_49", "ID_49", "ID_50", "ID_51"},
                                       "ID_52", "ID_53", {{"ID_54", "ID_55", "ST_18", "ID_39"}},
                                       {0.8, 0.7, 0.6, 0.5}, {"ID_57", "ID_58", "ID_59", "ID_60"}};

// Points and band (index into lengthIds) of a keywords or description length.
std::pair<int, int> lengthPoints(int L)
{
    // The rows must stay in ascending order of upTo, as the first fit is taken. Points rise to 20
    // at 241 to 256 characters and fall again after that; 165 characters give 15 points and band
    // 2.
    static const struct {
        int upTo, points, band;
    } table[] = {
        {10, 1, 0},    {20, 3, 0},    {30, 5, 0},    {40, 7, 0},    {50, 9, 0},    {70, 10, 1},
        {90, 11, 1},   {110, 12, 1},  {130, 13, 1},  {150, 14, 1},  {170, 15, 2},  {190, 16, 2},
        {200, 17, 2},  {220, 18, 3},  {240, 19, 3},  {256, 20, 3},  {270, 19, 4},  {280, 18, 4},
        {300, 17, 4},  {320, 16, 5},  {330, 15, 5},  {350, 14, 5},  {380, 13, 6},  {420, 12, 6},
        {450, 11, 6},  {INT_MAX, 5, 7},
    };
    for (const auto &row : table)
        if (L <= row.upTo)
            return {row.points, row.band};
    return {0, 0};
}

TRatedElement rateMeta(const QString &text, const MetaScheme &scheme)
{
    TRatedElement e;
    e.Label = tx(scheme.label);
    e.Text = text;
    e.Length = int(text.size());
    e.Words = CountWords(text, kWordDelimiters);
    if (e.Length == 0) {
        e.Comment = tx(scheme.missing);
        e.Status = statusFor(0);
        return e;
    }
    const int L = e.Length;
    if (e.Words == 0) {
        e.Comment = tx(scheme.missing);
    } else {
        const auto [points, band] = lengthPoints(L);
        e.Points = points;
        e.Comment = Format(tx(scheme.lengthIds[band]), L);
        // Band 7 starts at 451 characters; so long a text with fewer than ten words gets a second
        // sentence naming the word count.
        if (band == 7 && e.Words < 10)
            e.Comment += QLatin1Char(' ') + Format(tx(e.Words < 5 ? scheme.fewWords : scheme.someWords), e.Words);
    }
    e.Points += rateCapitals(text, e.Words, scheme.capitals, e.Comment);
    if (e.Words <= 2) {
        e.Points += 20;
    } else {
        int d = 0;
        const double r = uniqueShare(text, &d);
        // The step is an index into points and remark. A share of 0.75 is step 2 with 16 points
        // for keywords, but step 1 with 18 points for a description.
        const int step = r > scheme.steps[0] ? 0 : r > scheme.steps[1] ? 1 : r > scheme.steps[2] ? 2 : r > scheme.steps[3] ? 3 : 4;
        static const int points[] = {20, 18, 16, 14, 0};
        // Steps 2 and 3 share one remark though their points differ; step 4 earns nothing and
        // takes the last remark.
        static const int remark[] = {0, 1, 2, 2, 3};
        e.Points += points[step];
        appendRemark(e.Comment, Format(tx(scheme.repeatIds[remark[step]]), d));
    }
    e.Status = statusFor(e.Points);
    return e;
}

TRatedElement rateRefresh(int delay)
{
    TRatedElement e;
    e.Label = tx("ID_69");
    // A negative delay means no refresh, as GetRefreshDelay reports it. It earns full points like
    // a delay of 10 or more, but has its own status text, which is why statusFor is not used here.
    if (delay < 0) {
        e.Comment = tx("ID_70");
        e.Status = tx("ID_71");
        e.Points = kMaxPoints;
    } else if (delay < 10) {
        e.Comment = tx("ID_61");
        e.Status = tx("ID_21");
    } else {
        e.Comment = tx("ID_62");
        e.Status = tx("ID_24");
        e.Points = kMaxPoints;
    }
    return e;
}

} // namespace

int CapitalsPercent(const QString &text)
{
    if (text.isEmpty())
        return 0;
    qsizetype capitals = 0;
    // Only A to Z count as capitals, while the share is taken of all characters, blanks and digits
    // included: "ABC def" gives 300 / 7, so 42.
    for (const QChar c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            ++capitals;
    return int(capitals * 100 / text.size());
}

int SplitWords(const QString &text, const QString &separators, QChar quote, int *words)
{
    // Line breaks are treated as blanks, so they separate words whenever the blank is among the
    // separators. The quote itself never separates.
    auto isSeparator = [&](QChar c) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
        return c != quote && separators.contains(c);
    };
    QSet<QString> seen;
    int count = 0;
    int repetitions = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isSeparator(text.at(i)))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        bool quoted = false;
        // Inside quotes separators don't end the word, so "'new york' hotel" is two words. A quote
        // that is never closed runs to the end of the text.
        while (i < n && (quoted || !isSeparator(text.at(i)))) {
            if (text.at(i) == quote)
                quoted = !quoted;
            ++i;
        }
        ++count;
        // Upper case makes the comparison ignore case: "Foo, foo bar" has 3 words and 1
        // repetition. Quotes stay part of the word.
        const QString word = text.mid(start, i - start).toUpper();
        if (seen.contains(word))
            ++repetitions;
        else
            seen.insert(word);
    }
    if (words)
        *words = count;
    return repetitions;
}

QString RatingPercentText(int points)
{
    // The default locale follows the interface language, so French and
    // German get their decimal comma.
    return QLocale().toString(points * 100.0 / kMaxPoints, 'f', 2) + QLatin1Char('%');
}

int TPageRating::Total() const
{
    int total = 0;
    for (const TRatedElement &e : Elements)
        total += e.Points;
    return total;
}

QString TPageRating::Percentage() const
{
    // Relative to the most that all elements can reach together; the percent sign is left to the
    // caller.
    return QLocale().toString(Total() * 100.0 / (kMaxPoints * RatedCount), 'f', 2);
}

TPageRating::Band TPageRating::OverallBand() const
{
    const int total = Total();
    // 220 is still red, 221 to 230 yellow, and 231 or more green.
    return total < 221 ? BandRed : total <= 230 ? BandYellow : BandGreen;
}

QString TPageRating::OverallText() const
{
    static const char *const ids[] = {"ID_63", "ID_64", "ID_65"};
    // The band is the index into ids, so their order must follow the enum. The percent sign is
    // passed on its own because Percentage() has none, unlike RatingPercentText.
    return Format(tx(ids[OverallBand()]), Percentage(), QStringLiteral("%"));
}

TPageRating RatePage(const QString &title, int refreshDelay, const QString &keywords, const QString &description)
{
    TPageRating rating;
    rating.RefreshDelay = refreshDelay;
    rating.Elements[RatedTitle] = rateTitle(title);
    rating.Elements[RatedKeywords] = rateMeta(keywords, kKeywordsScheme);
    rating.Elements[RatedDescription] = rateMeta(description, kDescriptionScheme);
    rating.Elements[RatedRefresh] = rateRefresh(refreshDelay);
    return rating;
}

} // namespace vt
