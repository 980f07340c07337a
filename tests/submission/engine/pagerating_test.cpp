/*
 * Pins down how RatePage scores a page's title, refresh delay, keywords and description, and how
 * the four scores form an overall band. Small helpers fill one input and leave the others empty,
 * so that each table exercises one scale. Title, keywords and description add up points for
 * length, capitals and repetitions, up to 20 each; the tables hold two of these steady and move
 * the third across the edges of its bands. Expected remarks are looked up by id, which keeps the
 * tests independent of their wording.
 */
#include "submission/engine/pagerating.h"

#include "common/format.h"
#include "common/stringtable.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The table is static, so it is built once, at the first call, and shared by the tests after that.
QString tx(const char *id)
{
    static const StringTable st(QStringLiteral("auswertung"));
    return st.text(QString::fromLatin1(id));
}

// RatePage takes title, refresh delay, keywords and description in that order; taking one element
// drops whatever the empty inputs score.
TRatedElement title(const QString &text)
{
    return RatePage(text, -1, QString(), QString()).Elements[RatedTitle];
}

TRatedElement keywords(const QString &text)
{
    return RatePage(QString(), -1, text, QString()).Elements[RatedKeywords];
}

TRatedElement description(const QString &text)
{
    return RatePage(QString(), -1, QString(), text).Elements[RatedDescription];
}

// Ten distinct lower-case words of which the last `repeated` repeat the first.
QString wordsWithRepeats(int repeated)
{
    // `repeated` must lie between 0 and 9: copies are written from index 9 downwards, and index 0
    // has to stay the word they repeat. For 2, juliet and india become alpha.
    QStringList words{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet"};
    for (int i = 0; i < repeated; ++i)
        words[9 - i] = QStringLiteral("ALPHA");
    // Lowering the case removes the capitals just written, so the capitals share stays at 0 and
    // only repetitions vary.
    return words.join(' ').toLower();
}

} // namespace

TEST(PageRatingMeasures, CapitalsAndRepeatedWords)
{
    EXPECT_EQ(CapitalsPercent(""), 0);
    EXPECT_EQ(CapitalsPercent("ABCDE"), 100);
    // One capital among nine letters is 11.1 percent, reported as 11.
    EXPECT_EQ(CapitalsPercent("Abcdefghi"), 11);
    // Umlauts do not count as capitals; if they did, three of five characters would give 60.
    EXPECT_EQ(CapitalsPercent(QString::fromUtf8("ÄÖÜab")), 0);

    // Words are compared without regard to case, and CR and LF split them although the separator
    // list passed below lacks both: "a,b.c a\r\nB" has five words, of which the second a and the B
    // are repeats. A quoted phrase is one word, so 'A B' repeats 'a b'.
    const struct {
        const char *text;
        int repetitions, words;
    } cases[] = {
        {"one two One", 1, 3},
        {"one two   ", 0, 2},
        {"a,b.c a\r\nB", 2, 5},
        {"'a b' 'A B' c", 1, 3},
        {"it's it's", 0, 1}, // an apostrophe opens a quote: one word
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        // Starting at -1 makes an output left unwritten fail even for the empty text, which
        // expects 0.
        int words = -1;
        EXPECT_EQ(SplitWords(c.text, " ,.", '\'', &words), c.repetitions) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
    }
}

TEST(PageRatingTitle, SpecialTitles)
{
    EXPECT_EQ(title("index.htm").Points, 0);
    EXPECT_EQ(title("index.htm").Comment, tx("ID_3"));
    // The match ignores letter case and surrounding blanks, and does not need the extension.
    EXPECT_EQ(title(" INDEX ").Comment, tx("ID_3"));
    EXPECT_EQ(title("").Comment, tx("ID_20"));
    EXPECT_EQ(title("").Status, tx("ID_21"));

    // Blanks and commas only: no words, but capitals and repetitions are still judged.
    const TRatedElement blank = title(" , ");
    // Length earns 0, capitals and repetitions 20 each, though the comment below carries no line
    // for repetitions.
    EXPECT_EQ(blank.Points, 40);
    EXPECT_EQ(blank.Comment, tx("ID_4") + "\n" + tx("ID_12"));
    EXPECT_EQ(blank.Status, tx("ID_21"));

    const TRatedElement good = title("Fresh Organic Vegetables Delivered Daily Bonn");
    EXPECT_EQ(good.Length, 45);
    EXPECT_EQ(good.Words, 6);
    // 45 characters fall in the 40 to 140 band (20), 6 capitals are 13 percent (20), and no word
    // repeats (20).
    EXPECT_EQ(good.Points, 60);
    EXPECT_EQ(good.Status, tx("ID_24"));
    EXPECT_EQ(good.Comment, tx("ID_8") + "\n" + tx("ID_12") + "\n" + tx("ID_16"));
}

TEST(PageRatingTitle, LengthBands)
{
    // One lower-case word: capitals and repetitions give 20 each.
    const struct {
        int length, points;
        const char *comment, *status;
    } cases[] = {
        {1, 50, "ID_5", "ID_23"},    {9, 50, "ID_5", "ID_23"},    {10, 58, "ID_6", "ID_24"},
        {20, 58, "ID_6", "ID_24"},   {21, 59, "ID_7", "ID_24"},   {39, 59, "ID_7", "ID_24"},
        {40, 60, "ID_8", "ID_24"},   {140, 60, "ID_8", "ID_24"},  {141, 58, "ID_9", "ID_24"},
        {180, 58, "ID_9", "ID_24"},  {181, 56, "ID_10", "ID_23"}, {220, 56, "ID_10", "ID_23"},
        {221, 50, "ID_11", "ID_23"},
    };
    for (const auto &c : cases) {
        const TRatedElement e = title(QString(c.length, 'x'));
        EXPECT_EQ(e.Points, c.points) << c.length;
        // The added line break forces a match of the whole first line, so a longer remark with the
        // same beginning fails.
        EXPECT_TRUE(e.Comment.startsWith(tx(c.comment) + "\n")) << c.length;
        EXPECT_EQ(e.Status, tx(c.status)) << c.length;
    }
}

TEST(PageRatingTitle, CapitalsAndRepetitionBands)
{
    // 100 characters, one word: 20 length points and 20 for repetitions.
    const struct {
        int capitals, points;
        const char *remark;
    } capitals[] = {{40, 60, "ID_12"}, {41, 55, "ID_13"}, {60, 55, "ID_13"},
                    {61, 50, "ID_14"}, {80, 50, "ID_14"}, {81, 40, "ID_15"}};
    for (const auto &c : capitals) {
        // With 100 characters in all, the number of capitals is also their percentage.
        const TRatedElement e = title(QString(c.capitals, 'A') + QString(100 - c.capitals, 'b'));
        EXPECT_EQ(e.Points, c.points) << c.capitals;
        // A title of one word gets no repetition line, which leaves the capitals remark at the
        // end.
        EXPECT_TRUE(e.Comment.endsWith(tx(c.remark))) << c.capitals;
    }
    // Mostly capitals in five words still earn 8 points.
    EXPECT_EQ(title("QWERTY ASDFGH ZXCVBN POIUYT LKJHGF").Points, 19 + 8 + 20);

    const struct {
        int repeated, points;
        const char *remark;
    } repeats[] = {{0, 20, "ID_16"}, {1, 18, "ID_17"}, {2, 16, "ID_18"}, {3, 14, "ID_18"}, {4, 0, "ID_19"}};
    for (const auto &c : repeats) {
        const TRatedElement e = title(wordsWithRepeats(c.repeated));
        // Swapping words keeps the title at 61 or 62 characters, inside the band worth 20.
        EXPECT_EQ(e.Points, 20 + 20 + c.points) << c.repeated;
        EXPECT_TRUE(e.Comment.endsWith("\n" + tx(c.remark))) << c.repeated;
    }
}

TEST(PageRatingMeta, LengthBandsOfKeywordsAndDescription)
{
    // One lower-case word: 20 points each for capitals and repetitions.
    const struct {
        int length, points;
        const char *keywordsId, *descriptionId, *status;
    } cases[] = {
        {1, 1, "ID_27", "ID_45", "ID_22"},    {10, 1, "ID_27", "ID_45", "ID_22"},
        {11, 3, "ID_27", "ID_45", "ID_22"},   {50, 9, "ID_27", "ID_45", "ID_22"},
        {51, 10, "ID_28", "ID_46", "ID_23"},  {150, 14, "ID_28", "ID_46", "ID_23"},
        {151, 15, "ID_29", "ID_47", "ID_23"}, {190, 16, "ID_29", "ID_47", "ID_23"},
        {200, 17, "ID_29", "ID_47", "ID_24"}, {201, 18, "ID_30", "ID_48", "ID_24"},
        {256, 20, "ID_30", "ID_48", "ID_24"}, {257, 19, "ID_31", "ID_49", "ID_24"},
        {300, 17, "ID_31", "ID_49", "ID_24"}, {301, 16, "ID_31", "ID_49", "ID_23"},
        {350, 14, "ID_31", "ID_49", "ID_23"}, {351, 13, "ID_32", "ID_50", "ID_23"},
        {450, 11, "ID_32", "ID_50", "ID_23"}, {451, 5, "ID_33", "ID_51", "ID_22"},
    };
    for (const auto &c : cases) {
        const QString text(c.length, 'k');
        const TRatedElement k = keywords(text);
        EXPECT_EQ(k.Points, c.points + 40) << c.length;
        // No line break is expected here, because a remark on the word count can follow on the
        // same line.
        EXPECT_TRUE(k.Comment.startsWith(Format(tx(c.keywordsId), c.length))) << c.length;
        EXPECT_EQ(k.Status, tx(c.status)) << c.length;
        const TRatedElement d = description(text);
        EXPECT_EQ(d.Points, c.points + 40) << c.length;
        EXPECT_TRUE(d.Comment.startsWith(Format(tx(c.descriptionId), c.length))) << c.length;
    }
    EXPECT_EQ(keywords("").Comment, tx("ID_26"));
    EXPECT_EQ(keywords("").Points, 0);
    EXPECT_EQ(description("").Comment, tx("ID_44"));
}

TEST(PageRatingMeta, FewWordsInALongText)
{
    const QString three = QString(200, 'a') + " " + QString(200, 'b') + " " + QString(98, 'c');
    ASSERT_EQ(three.size(), 500);
    const TRatedElement k = keywords(three);
    // 500 characters lie in the top length band, worth 5.
    EXPECT_EQ(k.Points, 5 + 20 + 20);
    EXPECT_EQ(k.Comment,
              Format(tx("ID_33"), 500) + " " + Format(tx("ID_34"), 3) + "\n" + tx("ID_36") + "\n" + tx("ID_16"));

    QStringList seven;
    for (int i = 0; i < 7; ++i)
        seven << QString(70, QChar('a' + i));
    // Seven words of 70 characters and six blanks make 496.
    const TRatedElement d = description(seven.join(' '));
    EXPECT_TRUE(d.Comment.startsWith(Format(tx("ID_51"), 496) + " " + Format(tx("ID_53"), 7) + "\n"));
}

TEST(PageRatingMeta, DescriptionIsOneStepMoreLenientOnRepetitions)
{
    const struct {
        int repeated, keywordPoints;
        const char *keywordId;
        int descriptionPoints;
        const char *descriptionId;
    } cases[] = {
        {0, 20, "ID_16", 20, "ID_57"}, {1, 18, "ID_40", 20, "ID_57"}, {2, 16, "ID_41", 18, "ID_58"},
        {3, 14, "ID_41", 16, "ID_59"}, {4, 0, "ID_42", 14, "ID_59"},  {5, 0, "ID_42", 0, "ID_60"},
    };
    // Four repeats leave the keywords at 10 + 20 + 0 = 30, while the description still gets 10 +
    // 20 + 14 = 44.
    for (const auto &c : cases) {
        const QString text = wordsWithRepeats(c.repeated); // 10 words, 51 to 70 characters, no capitals
        const TRatedElement k = keywords(text);
        EXPECT_EQ(k.Points, 10 + 20 + c.keywordPoints) << c.repeated;
        EXPECT_TRUE(k.Comment.endsWith("\n" + Format(tx(c.keywordId), c.repeated))) << c.repeated;
        const TRatedElement d = description(text);
        EXPECT_EQ(d.Points, 10 + 20 + c.descriptionPoints) << c.repeated;
        EXPECT_TRUE(d.Comment.endsWith("\n" + Format(tx(c.descriptionId), c.repeated))) << c.repeated;
    }
}

TEST(PageRatingTotal, RefreshAndOverallBands)
{
    // A delay of 9 costs all 60 points and 10 costs none; -1 also earns 60 but has its own remark.
    const struct {
        int delay, points;
        const char *comment, *status;
    } refresh[] = {{-1, 60, "ID_70", "ID_71"}, {0, 0, "ID_61", "ID_21"}, {9, 0, "ID_61", "ID_21"},
                   {10, 60, "ID_62", "ID_24"}};
    for (const auto &c : refresh) {
        const TRatedElement e = RatePage("", c.delay, "", "").Elements[RatedRefresh];
        EXPECT_EQ(e.Points, c.points) << c.delay;
        EXPECT_EQ(e.Comment, tx(c.comment)) << c.delay;
        EXPECT_EQ(e.Status, tx(c.status)) << c.delay;
    }

    const QString goodTitle = "Fresh Organic Vegetables Delivered Daily Bonn";
    const QString goodText = QString(250, 'k');
    TPageRating best = RatePage(goodTitle, -1, goodText, goodText);
    EXPECT_EQ(best.Total(), 240);
    EXPECT_EQ(best.OverallBand(), TPageRating::BandGreen);
    EXPECT_EQ(best.OverallText(), Format(tx("ID_65"), "100.00", "%"));
    const TPageRating refreshed = RatePage(goodTitle, 5, goodText, goodText);
    // The delay of 5 takes away the 60 refresh points of 240, and that alone turns green to red.
    EXPECT_EQ(refreshed.Total(), 180);
    EXPECT_EQ(refreshed.OverallBand(), TPageRating::BandRed);

    const struct {
        int total;
        TPageRating::Band band;
        const char *percentage;
    } bands[] = {{220, TPageRating::BandRed, "91.67"}, {221, TPageRating::BandYellow, "92.08"},
                 {230, TPageRating::BandYellow, "95.83"}, {231, TPageRating::BandGreen, "96.25"}};
    for (const auto &c : bands) {
        // Total and band are worked out from the elements when asked, so changing one is enough.
        // For 220 the title gets 60 - (240 - 220) = 40 points, and 220 of 240 is 91.67 percent.
        best.Elements[RatedTitle].Points = 60 - (240 - c.total);
        EXPECT_EQ(best.OverallBand(), c.band) << c.total;
        EXPECT_EQ(best.Percentage(), c.percentage) << c.total;
    }
    // A single element is measured against 60 points, so 45 is 75 percent.
    EXPECT_EQ(RatingPercentText(45), "75.00%");
}
