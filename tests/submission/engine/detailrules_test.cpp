/*
 * Checks the rules for the values a user enters about a site: title, web address, e-mail,
 * category, typed characters and keywords, and also the title found in a page and the site type
 * names in each language. The rule functions are called directly with their input, so no fixture
 * is needed and the tests can run in any order. Most of them walk a table or list of inputs and
 * stream the input into the failure message, so a failing row can be told from its neighbours.
 */
#include "submission/engine/detailrules.h"

#include "common/stringtable.h"

#include <gtest/gtest.h>

using namespace vt;

// The warnings are compared as a whole vector, so their order counts too: "Great!! *Deals*" must
// give RepeatedExclamation before SpecialCharacters. A single "!" as in "Wow!" gives neither.
TEST(DetailRules, TitleWarnings)
{
    using W = TitleWarning;
    const struct {
        const char *title;
        std::vector<W> warnings;
    } cases[] = {
        {"My shop", {}},
        {"ABCD", {}},                                       // capitals need five characters
        {"ABCDE", {W::Capitals}},
        {"Abcdefghi", {}},                                  // 11 %
        {"Great!! *Deals*", {W::RepeatedExclamation, W::SpecialCharacters}},
        {"Fast -- cheap", {W::SpecialCharacters}},
        {"a/b", {W::SpecialCharacters}},
        {"Wow!", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckTitle(c.title), c.warnings) << c.title;
}

TEST(DetailRules, URLAndEmail)
{
    const struct {
        const char *url;
        URLProblem problem;
    } urls[] = {
        {"", URLProblem::Ok},
        {"http://www.example.com/", URLProblem::Ok},
        {"HTTPS://WWW.EXAMPLE.COM/", URLProblem::Ok},
        {"www.example.com", URLProblem::NotHttp},
        {"ftp://example.com/", URLProblem::NotHttp},
        {"http://www.Dravik.de/", URLProblem::MakerName},
        {"http://veltrane.example.com/", URLProblem::ProductName},
        {"http://x", URLProblem::Invalid},
        {"http://www.exa mple.com/", URLProblem::Invalid},
    };
    for (const auto &c : urls)
        EXPECT_EQ(CheckURL(c.url), c.problem) << c.url;

    const struct {
        const char *address;
        EmailProblem problem;
    } emails[] = {
        {"", EmailProblem::Ok},
        {"anna@example.com", EmailProblem::Ok},
        {"anna.example.com", EmailProblem::Invalid},
        {"info@DRAVIK.com", EmailProblem::MakerName},
        {"sales@veltrane.com", EmailProblem::ProductName},
    };
    for (const auto &c : emails)
        EXPECT_EQ(CheckEmail(c.address), c.problem) << c.address;
}

TEST(DetailRules, CategoriesAndTypedCharacters)
{
    // The offered numbers have gaps, so a plain range test would not do: 18 and 20 are offered but
    // 19 is not, and 110 is offered but 111 is not. 146 is accepted and 147 refused.
    for (int n : {1, 18, 20, 110, 146})
        EXPECT_TRUE(IsOfferedCategory(n)) << n;
    for (int n : {-1, 0, 19, 29, 111, 131, 147})
        EXPECT_FALSE(IsOfferedCategory(n)) << n;

    // The backspace "\b" has to pass here and in the e-mail list, as it arrives as a typed
    // character too. Failures print the character code because some of these characters cannot be
    // seen.
    for (QChar c : QStringLiteral("aZ09$+-./:_~\b"))
        EXPECT_TRUE(URLCharAllowed(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("?=@ &%\t\xe4"))
        EXPECT_FALSE(URLCharAllowed(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ09-.@_\b"))
        EXPECT_TRUE(EmailCharAllowed(c)) << int(c.unicode());
    // "+", ":", "/" and "~" are fine in a web address but not in an e-mail address; "@" is the
    // other way round.
    for (QChar c : QStringLiteral("+:/~ \xe4"))
        EXPECT_FALSE(EmailCharAllowed(c)) << int(c.unicode());
}

TEST(DetailRules, SplitIntoKeywords)
{
    // Cuts the empty entries off the end before comparing, so these checks say nothing about how
    // many follow the last keyword. Empty entries in the middle stay, as "a,,b" shows.
    auto split = [](const QString &text, const QString &separator) {
        const auto r = SplitIntoKeywords(text, separator);
        QStringList list(r.begin(), r.end());
        while (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    };
    // Holds "1" to "21", which is more than the 15 keywords that are kept, so the check on it
    // shows 16 to 21 being dropped.
    QStringList twenty;
    for (int i = 1; i <= 21; ++i)
        twenty << QString::number(i);

    EXPECT_EQ(split("cars, boats ,planes", ","), (QStringList{"cars", "boats", "planes"}));
    EXPECT_EQ(split("a,,b", ","), (QStringList{"a", "", "b"}));
    EXPECT_EQ(split(twenty.join(','), ","), twenty.mid(0, 15));
    EXPECT_EQ(split("one two.three", " "), (QStringList{"one", "two.three"}));
    EXPECT_EQ(split("a.b.", "."), (QStringList{"a", "b"}));
    // A separator may have several characters: with ";;" the single ";" stays inside the first
    // keyword. The empty separator below gives the whole text as one trimmed keyword.
    EXPECT_EQ(split("a; b;;c", ";;"), (QStringList{"a; b", "c"}));
    EXPECT_EQ(split("  whole text ", ""), QStringList{"whole text"});
}

TEST(DetailRules, PageTitle)
{
    // The title is trimmed and its entities are decoded. Of two titles the later one counts, a
    // longer tag name such as "titlebar" does not match, and an unclosed title runs to the end of
    // the text.
    const struct {
        const char *html;
        const char *title;
    } cases[] = {
        {"<html><head><TITLE>My Page</TITLE></head>", "My Page"},
        {"<title lang=\"en\">\r\n  Fish &amp; Chips\r\n</title>", "Fish & Chips"},
        {"<title>First</title><svg><title>Second</title></svg>", "Second"},
        {"<titlebar>x</titlebar>", ""},
        {"<title>Unclosed", "Unclosed"},
        {"no title here", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractPageTitle(c.html), c.title) << c.html;
}

TEST(DetailRules, SiteTypesKeepTheirMeaningAcrossLanguages)
{
    EXPECT_EQ(SiteTypeNames(LangEnglish)[1], "Commercial");
    EXPECT_EQ(SiteTypeNames(LangGerman)[1], "Kommerziell");
    EXPECT_EQ(SiteTypeNames(LangFrench)[1], "Commerce");

    // Shown sorted in each language, as the chooser lists them.
    EXPECT_EQ(SiteTypeDisplayOrder(LangEnglish), (std::vector<int>{0, 1, 2, 3, 4}));
    // The position in the list is the row shown and the value is the site type. In German row 1
    // shows type 3, and type 1, "Kommerziell", stands in row 2.
    EXPECT_EQ(SiteTypeDisplayOrder(LangGerman), (std::vector<int>{0, 3, 1, 4, 2}));
    EXPECT_EQ(SiteTypeDisplayOrder(LangFrench), (std::vector<int>{1, 0, 2, 4, 3}));
}
