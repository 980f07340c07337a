/*
 * Checks searching and replacing in plain text. Both functions take a start position and options,
 * and a search gives the index of the match or -1. Replacing also reports its count through the
 * last argument.
 */
#include "sitecheck/engine/textsearch.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(TextSearch, FindDownUpAndWholeWords)
{
    TSearchOptions word;
    word.WholeWord = true;
    // In "abab ab" the matches at 0 and 2 touch other letters, so the first whole word is at 5.
    EXPECT_EQ(FindInText(QStringLiteral("abab ab"), QStringLiteral("ab"), 0, word), 5);
    EXPECT_EQ(FindInText(QStringLiteral("xab"), QStringLiteral("ab"), 0, word), -1);
    TSearchOptions up;
    up.Down = false;
    const QString t = QStringLiteral("one two one");
    const qsizetype second = FindInText(t, QStringLiteral("one"), t.size(), up);
    EXPECT_EQ(second, 8);
    // Searching upwards, a match must begin before the given position. Passing the last hit, 8,
    // back in therefore moves on to 0.
    EXPECT_EQ(FindInText(t, QStringLiteral("one"), second, up), 0);
    EXPECT_EQ(FindInText(t, QStringLiteral("one"), 0, up), -1);
    // Case-insensitive on the text itself: "ß" upper-cases to two letters,
    // which must not shift the position found after it.
    EXPECT_EQ(FindInText(QStringLiteral("straße Tag tag"), QStringLiteral("TAG"), 0, {}), 7);
    TSearchOptions exact;
    exact.MatchCase = true;
    EXPECT_EQ(FindInText(QStringLiteral("straße Tag tag"), QStringLiteral("tag"), 0, exact), 11);
    EXPECT_EQ(FindInText(QStringLiteral("abc"), QString(), 0, {}), -1);
}

TEST(TextSearch, ReplaceAllEndsAndCounts)
{
    int n = 0;
    EXPECT_EQ(ReplaceAllInText(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("b"), 0, {}, n),
              QStringLiteral("bbb"));
    EXPECT_EQ(n, 3);
    // A replacement containing the search text is not searched again.
    EXPECT_EQ(ReplaceAllInText(QStringLiteral("a-A"), QStringLiteral("a"), QStringLiteral("aa"), 0, {}, n),
              QStringLiteral("aa-aa"));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ReplaceAllInText(QStringLiteral("xyz"), QStringLiteral("q"), QStringLiteral("r"), 0, {}, n),
              QStringLiteral("xyz"));
    EXPECT_EQ(n, 0);
    // Starting at 1 leaves the "a" at 0 alone, yet the result still includes the text before the
    // start.
    EXPECT_EQ(ReplaceAllInText(QStringLiteral("a a"), QStringLiteral("a"), QStringLiteral("b"), 1, {}, n),
              QStringLiteral("a b"));
    EXPECT_EQ(n, 1);
}
