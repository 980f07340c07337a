/*
 * Finds a text in either direction, optionally as a whole word, and replaces matches through the
 * same search. Positions are indexes into the text as passed in, which is never changed.
 */
#include "sitecheck/engine/textsearch.h"

#include <algorithm>

namespace vt {

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool WholeWordAt(const QString &Text, qsizetype At, qsizetype Length)
{
    // The text's start and end count as word boundaries, and are tested first so that no index
    // falls outside.
    return (At == 0 || !IsWordChar(Text[At - 1])) && (At + Length >= Text.size() || !IsWordChar(Text[At + Length]));
}

} // namespace

qsizetype FindInText(const QString &Text, const QString &What, qsizetype From, const TSearchOptions &Options)
{
    if (What.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    From = std::clamp<qsizetype>(From, 0, Text.size());
    if (Options.Down) {
        for (qsizetype at = Text.indexOf(What, From, cs); at >= 0; at = Text.indexOf(What, at + 1, cs))
            if (!Options.WholeWord || WholeWordAt(Text, at, What.size()))
                return at;
        return -1;
    }
    // Upwards: the match must end at or before From.
    qsizetype start = From - What.size();
    // A negative start must not reach lastIndexOf, which would count it from the end: a rejected
    // match at 0 gives -1 and ends the search.
    while (start >= 0) {
        const qsizetype at = Text.lastIndexOf(What, start, cs);
        if (at < 0)
            return -1;
        if (!Options.WholeWord || WholeWordAt(Text, at, What.size()))
            return at;
        start = at - 1;
    }
    return -1;
}

QString ReplaceAllInText(const QString &Text, const QString &What, const QString &With, qsizetype From,
                         const TSearchOptions &Options, int &Count)
{
    Count = 0;
    if (What.isEmpty())
        return Text;
    TSearchOptions down = Options;
    down.Down = true;
    QString out;
    out.reserve(Text.size());
    qsizetype copied = 0;
    // Replacing "a" by "bb" in "cac" adds "c" and "bb", sets copied to 2, and the tail "c" follows
    // after the loop.
    for (qsizetype at = FindInText(Text, What, From, down); at >= 0;
         at = FindInText(Text, What, at + What.size(), down)) {
        out += QStringView(Text).mid(copied, at - copied);
        out += With;
        copied = at + What.size();
        ++Count;
    }
    out += QStringView(Text).mid(copied);
    return out;
}

} // namespace vt
