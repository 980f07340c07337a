/*
 * Follows the way from an engine definition to a list of links, using text and pages built in
 * memory. TEngines loads the definitions, TQueryBuilder turns one entry and a search term into
 * page URLs, and TResultPageParser reads the links out of the answers. The builder steps a page
 * counter and the parser a result number from call to call, so the order of calls matters and a
 * new scenario needs a fresh object.
 */
#include "sitecheck/engine/queryengines.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vt;

TEST(QueryTerms, EncodeTermKeepsEachCharacterEncodedOnce)
{
    // The term is trimmed, inner blanks become plus signs, and Windows-1252 bytes are
    // percent-encoded, so the euro sign gives %80. The trailing no-break space survives as %A0;
    // trimming by Unicode white space would lose it. Encoding the dollar sign as %24 keeps a term
    // that spells out a placeholder from being taken for one.
    const struct { QString in, out; } cases[] = {
        {QStringLiteral(" a b&c "), QStringLiteral("a+b%26c")},
        {QStringLiteral("100%"), QStringLiteral("100%25")},
        {QString(QChar(252)), QStringLiteral("%FC")},
        {QStringLiteral("\u00FC \u00E9"), QStringLiteral("%FC+%E9")},
        {QStringLiteral("\u20AC\u00A0"), QStringLiteral("%80%A0")},
        {QStringLiteral("a$SEARCHTERM"), QStringLiteral("a%24SEARCHTERM")},
        {QStringLiteral("x\r\ny"), QStringLiteral("x%0D%0Ay")},
        // A character outside Windows-1252 sends the whole term as UTF-8.
        {QStringLiteral("\u00E9\u4E2D"), QStringLiteral("%C3%A9%E4%B8%AD")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodeTerm(c.in), c.out) << c.in.toStdString();
}

TEST(QueryTerms, UrlDecodeCopiesAStrayPercent)
{
    EXPECT_EQ(URLDecode("a%20b+c"), QByteArray("a b c"));
    EXPECT_EQ(URLDecode("100%"), QByteArray("100%"));
    EXPECT_EQ(URLDecode("%zz%4"), QByteArray("%zz%4"));
    EXPECT_EQ(URLDecode("%41%4a"), QByteArray("AJ"));
}

TEST(QueryBuilder, PerPageFollowsTheFactorRules)
{
    // The page value is a factor times ResultsPerPage, here the default 10. A start of 0.5 gives
    // 5, but the next factor is 1 and not 1.5, so the values run 5, 10, 20 rather than 5, 15, 25.
    const struct { double start; QStringList pages; } cases[] = {
        {1, {"10", "20", "30"}}, {0, {"0", "10", "20"}}, {0.5, {"5", "10", "20"}}};
    for (const auto &c : cases) {
        TEngineInfo e;
        e.URL = QStringLiteral("http://h/?q=$SEARCHTERM&n=$PERPAGE");
        e.URLNext = QStringLiteral("http://h/?q=$SEARCHTERM&n=$PERPAGE&$LANG");
        e.Params = QStringList{QStringLiteral("LANG=en")};
        e.StartNextMatches = c.start;
        TQueryBuilder b(e, QStringLiteral("a b"));
        EXPECT_EQ(b.BuildFirstPageURL(), QStringLiteral("http://h/?q=a+b&n=$PERPAGE"));
        for (const QString &n : c.pages)
            EXPECT_EQ(b.BuildQueryURL(), QStringLiteral("http://h/?q=a+b&n=%1&en").arg(n));
    }
}

TEST(QueryBuilder, ParamNamedPerPageFillsTheFirstPageOnly)
{
    TEngineInfo e;
    e.URL = e.URLNext = QStringLiteral("http://h/$PERPAGE");
    e.Params = QStringList{QStringLiteral("PERPAGE=7")};
    e.StartNextMatches = 1;
    TQueryBuilder b(e, QStringLiteral("x"));
    EXPECT_EQ(b.BuildFirstPageURL(), QStringLiteral("http://h/7"));
    // On following pages the counter fills the placeholder ahead of the parameter: 1 times 10
    // gives 10, not 7.
    EXPECT_EQ(b.BuildQueryURL(), QStringLiteral("http://h/10"));
}

TEST(EnginesFile, ReadsByThePlatformRules)
{
    const QByteArray text = "; comment\r\n"
                            "[Alpha]\r\n"
                            " URL =  http://a/$SEARCHTERM  \r\n"
                            "ResetCounter=tRuE\r\n"
                            "StartNextMatches=1.5\r\n"
                            "ResultsPerPage=500\r\n"
                            "Params=\"a b=1\",c=2 d=3,\"q\"\"x=\"\r\n"
                            "Unknown=1\r\n"
                            "[ALPHA]\r\nURL=http://second/\r\n"
                            "[Beta]\r\nSelected=maybe\r\nResetCounter=True\r\nResultsPerPage=zero\r\n"
                            "[Gamma]\r\nSelected=True\r\n";
    TEngines engines;
    ASSERT_TRUE(engines.LoadFromText(text));
    // Four section headers give three entries, because ALPHA repeats Alpha when case is ignored.
    // The first section wins, so its URL stays.
    ASSERT_EQ(engines.Count(), 3);
    const TEngineInfo &a = engines.Items[0];
    EXPECT_EQ(a.URL, QStringLiteral("http://a/$SEARCHTERM"));
    EXPECT_TRUE(a.ResetCounter);
    EXPECT_EQ(a.StartNextMatches, 1.5);
    EXPECT_EQ(a.ResultsPerPage, 100);
    // Outside quotes both commas and blanks separate items, so c=2 d=3 is two parameters. Inside
    // quotes a blank is kept and a doubled quote stands for one.
    EXPECT_EQ(a.Params, (QStringList{"a b=1", "c=2", "d=3", "q\"x="}));
    // An invalid Boolean keeps its default and reading goes on.
    EXPECT_FALSE(engines.Items[1].Selected);
    EXPECT_TRUE(engines.Items[1].ResetCounter);
    EXPECT_EQ(engines.Items[1].ResultsPerPage, 10);
    EXPECT_TRUE(engines.Items[2].Selected);
    EXPECT_EQ(engines.IndexOfText(QStringLiteral("gamma")), 2);
}

TEST(EnginesFile, CommaTextSplitsAtBlanksAndControlCharacters)
{
    EXPECT_EQ(CommaTextSplit(QStringLiteral("a,")), (QStringList{"a", ""}));
    EXPECT_EQ(CommaTextSplit(QStringLiteral("\"\"")), QStringList{QString()});
    // The explicit length carries the NUL into the string; without it the conversion would end
    // after the first letter.
    EXPECT_EQ(CommaTextSplit(QString::fromUtf16(u"a\u0000b", 3)), (QStringList{"a", "b"}));
    // The cap holds with a trailing comma too.
    EXPECT_EQ(CommaTextSplit(QStringLiteral("a,b,"), 2), (QStringList{"a", "b"}));
    EXPECT_EQ(CommaTextJoin({QStringLiteral("a b"), QStringLiteral("c")}), QStringLiteral("\"a b\",c"));
}

TEST(EnginesFile, WithoutSectionsTheListStays)
{
    TEngines engines;
    // This entry would reveal a load that clears the list before it has found a section.
    engines.Add().Text = QStringLiteral("Kept");
    EXPECT_FALSE(engines.LoadFromText("URL=http://x/\r\n"));
    ASSERT_EQ(engines.Count(), 1);
    EXPECT_EQ(engines.Items[0].Text, QStringLiteral("Kept"));
}

TEST(EnginesFile, RoundTripsInAnyLocale)
{
    const QLocale old;
    // German writes a decimal comma, so a conversion that follows the locale would save 1,5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TEngines engines;
    TEngineInfo &e = engines.Add();
    e.Text = QStringLiteral("One");
    e.StartNextMatches = 1.5;
    e.Params = QStringList{QString(), QStringLiteral("x,y"), QStringLiteral("p=q")};
    e.Selected = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("engines.cfg"));
    // Passing false leaves the selection out of the file, so the loaded entry falls back to
    // unselected although e is selected.
    ASSERT_TRUE(engines.SaveToFile(path, false));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("StartNextMatches=1.5\r\n"));
    EXPECT_FALSE(saved.contains("Selected"));
    TEngines back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Items[0].StartNextMatches, 1.5);
    EXPECT_EQ(back.Items[0].Params, e.Params);
    EXPECT_FALSE(back.Items[0].Selected);
    QLocale::setDefault(old);
    QString error;
    EXPECT_FALSE(back.LoadFromFile(dir.filePath(QStringLiteral("missing.cfg")), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {
// The asterisk stands for the running result number: the parser looks for n=1, then n=2 and so on.
// With reset set, the numbering starts at 1 again on each page.
TEngineInfo pageEngine(bool reset)
{
    TEngineInfo e;
    e.TitleBegin = QStringLiteral("<li n=*>");
    e.MatchesStart = QStringLiteral("<ol>");
    e.ResetCounter = reset;
    return e;
}

QByteArray page(int from, int to)
{
    QByteArray p = "<html><ol>";
    for (int i = from; i <= to; ++i)
        p += "<li n=" + QByteArray::number(i) + "><a href=\"http://site" + QByteArray::number(i) + ".example/\">t</a>\n";
    return p;
}
} // namespace

TEST(ResultPage, ReadsNumberedLinksPageAfterPage)
{
    const TEngineInfo e = pageEngine(false);
    TResultPageParser p(e, 30);
    EXPECT_TRUE(p.ParsePage(page(1, 10)));
    EXPECT_TRUE(p.ParsePage(page(11, 20)));
    // Numbering continues from the earlier pages, so this one starts at marker 21. It offers 35 as
    // its last, but the limit of 30 ends the reading and the answer is that no further page is
    // wanted.
    EXPECT_FALSE(p.ParsePage(page(21, 35))); // stops right after the 30th
    ASSERT_EQ(p.MatchCount(), 30);
    EXPECT_EQ(p.Links().first(), QStringLiteral("http://site1.example/"));
    EXPECT_EQ(p.Links().last(), QStringLiteral("http://site30.example/"));
    // A page that repeats the numbers already read adds nothing and ends.
    TResultPageParser q(e, 30);
    EXPECT_TRUE(q.ParsePage(page(1, 10)));
    EXPECT_FALSE(q.ParsePage(page(1, 10)));
    EXPECT_EQ(q.MatchCount(), 10);
}

TEST(ResultPage, ResetCounterAsksForMoreOnlyAfterAFullPage)
{
    const TEngineInfo e = pageEngine(true);
    TResultPageParser p(e, 100);
    EXPECT_TRUE(p.ParsePage(page(1, 10)));
    // Seven results are less than the default ten a page, so this page is the last; its links
    // still count, 10 + 7 = 17.
    EXPECT_FALSE(p.ParsePage(page(1, 7)));
    EXPECT_EQ(p.MatchCount(), 17);
    TResultPageParser none(e, 100);
    EXPECT_FALSE(none.ParsePage(page(2, 5))); // no marker for 1
    EXPECT_EQ(none.MatchCount(), 0);
}

TEST(ResultPage, LinkKindsAndDecoding)
{
    TEngineInfo e = pageEngine(false);
    // A link runs up to a quote or closing angle bracket, not to a blank, so the first one
    // swallows a second address. Escapes and the plus are decoded, and the control characters 0x01
    // and 0x1d drop out.
    const QByteArray p = "<ol> <li n=1> ftp://f.example/ x http://a.example/a%20b+c\">"
                         "<li n=2> mailto:m@example.org>"
                         "<li n=3> http://c.example/\x01\x1d[x]=y>";
    TResultPageParser all(e, 30);
    all.ParsePage(p);
    EXPECT_EQ(all.Links(), (QStringList{"ftp://f.example/ x http://a.example/a b c", "mailto:m@example.org",
                                        "http://c.example/[x]=y"}));
    // The analyzer looks only for the kinds its domains name.
    TResultPageParser ranker(e, 30, LinkKindsOfDomains(QStringLiteral("http://a.example,mailto:x")));
    // These domains name http and mailto but not ftp, so in result 1 the search passes over the
    // ftp address.
    ranker.ParsePage(p);
    EXPECT_EQ(ranker.Links().first(), QStringLiteral("http://a.example/a b c"));
    TResultPageParser bare(e, 30, LinkKindsOfDomains(QStringLiteral("www.a.example")));
    bare.ParsePage(p);
    // A domain without a scheme leaves one empty entry in the list, though the page has three
    // markers.
    EXPECT_EQ(bare.Links(), QStringList{QString()});
}

// The results begin right after the start marker, not one character later:
// an engine whose first result follows the marker directly keeps it.
TEST(ResultPage, ResultsBeginRightAfterTheStartMarker)
{
    const TEngineInfo e = pageEngine(false);
    TResultPageParser tight(e, 30);
    tight.ParsePage("<ol><li n=1>http://first.example/>");
    EXPECT_EQ(tight.Links(), QStringList{"http://first.example/"});
    // Without the marker the whole page is read.
    TResultPageParser absent(e, 30);
    absent.ParsePage("<li n=1>http://a.example/>");
    EXPECT_EQ(absent.Links(), QStringList{"http://a.example/"});
}
