#pragma once

// Find and replace for the HTML text editor. Both work on the text itself,
// never on an upper-cased copy, so positions always fit the text.

#include <QString>

namespace vt {

struct TSearchOptions {
    bool MatchCase = false;
    bool WholeWord = false;
    bool Down = true;
};

// The first match at or after From (down), or the nearest one ending at or
// before From (up); -1 when there is none. With WholeWord a match counts only
// when the characters beside it are no letters or digits.
qsizetype FindInText(const QString &Text, const QString &What, qsizetype From, const TSearchOptions &Options);

// Every match from From on replaced in one pass; the search resumes after the
// inserted text, so a replacement that contains the search text still ends.
QString ReplaceAllInText(const QString &Text, const QString &What, const QString &With, qsizetype From,
                         const TSearchOptions &Options, int &Count);

} // namespace vt
