#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace vt {

// The rules the website-details page applies while the user types and when
// a field is left. They judge texts only; the page asks the questions.

// What the title rule warns about, in the order the warnings are given.
enum class TitleWarning { RepeatedExclamation, SpecialCharacters, Capitals };
std::vector<TitleWarning> CheckTitle(const QString &title);

// The first URL rule that fails; Ok for an empty text.
enum class URLProblem { Ok, NotHttp, MakerName, ProductName, Invalid };
URLProblem CheckURL(const QString &url);

// The e-mail rule; Ok for an empty text.
enum class EmailProblem { Ok, Invalid, MakerName, ProductName };
EmailProblem CheckEmail(const QString &address);

// True for a number the category chooser offers (1..146 without the four
// gaps of the category list).
bool IsOfferedCategory(int number);

// The characters that may be typed into the URL field and the e-mail fields
// (backspace included).
bool URLCharAllowed(QChar c);
bool EmailCharAllowed(QChar c);

// Splits clipboard text into at most fifteen keywords at separator: each
// part trimmed, empty parts (two separators in a row) counted, the rest
// after the fifteenth dropped. An empty separator gives the whole text.
inline constexpr int kKeywordCount = 15;
std::array<QString, kKeywordCount> SplitIntoKeywords(const QString &text, const QString &separator);

// The title of an HTML text: the text of the last "<TITLE" tag up to its ">"
// ... "</TITLE" (case-insensitive), without the closing tag.
QString ExtractPageTitle(const QString &html);

// What the rating of a fetched home page reads from it: the title, the
// refresh delay (-1 for none) and the texts of the keywords and description
// META tags. Reading the META tags tells the user about missing, empty and
// repeated tags.
struct TPageHead {
    QString Title;
    int RefreshDelay = -1;
    QString Keywords;
    QString Description;
};
TPageHead ReadPageHead(const QStringList &lines);

// Site types. A project stores the position in the canonical list (the
// English order), so it means the same type in every interface language;
// only the display is sorted in the active language.
inline constexpr int kSiteTypeCount = 5;
// The names of the canonical list in an interface language (1..3).
QStringList SiteTypeNames(int language);
// Canonical positions in the order the chooser shows them for language.
std::vector<int> SiteTypeDisplayOrder(int language);

} // namespace vt
