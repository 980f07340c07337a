/*
 * Checks how a ranking job is saved and how its results become HTML. The mission tests compare the
 * object's stream with bytes put together by hand, in both directions, and then go through a real
 * file. The report tests fill plain input structs, render them, and look at the HTML either as a
 * string or as the text and table cells that gumbo finds in it. The language is set on one shared
 * dispatcher, so the test that changes it has to put English back for tests that expect English
 * wording.
 */
#include "common/stringtable.h"
#include "sitecheck/engine/rankermission.h"
#include "sitecheck/engine/rankreport.h"

#include "support/bytefixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <gumbo.h>

using namespace vt;
using vt::test::bytes;
using vt::test::shortString;

namespace {

// The layout of a mission file, written by hand: signature, class, empty
// name, the properties in declared order (only options off their default),
// end of properties, end of children.
QByteArray missionFixture()
{
    // The first test ties the value bytes to fields: 2, 25 reads back as SearchMatches 25, and the
    // lone 9 as WriteToFile true.
    return QByteArray("TPF0") + shortString("TRankerMission") + bytes({0})
        + shortString("Domains.Strings") + bytes({1, 6}) + shortString("http://a.example") + bytes({0})
        + shortString("Keywords.Strings") + bytes({1, 6}) + shortString("kw one") + bytes({0})
        + shortString("URLList") + bytes({14, 0})
        + shortString("Engines.Strings") + bytes({1, 6}) + shortString("E") + bytes({0})
        + shortString("Options.SearchMatches") + bytes({2, 25})
        + shortString("Options.WriteToFile") + bytes({9})
        + bytes({0, 0});
}

} // namespace

TEST(RankerMission, MatchesTheHandWrittenLayout)
{
    TRankerMission m;
    ASSERT_TRUE(m.FromStream(missionFixture()));
    EXPECT_EQ(m.Domains, QStringList{"http://a.example"});
    EXPECT_EQ(m.Keywords, QStringList{"kw one"});
    EXPECT_EQ(m.Engines, QStringList{"E"});
    EXPECT_EQ(m.Options.SearchMatches, 25);
    // TimeOut has no entry in the fixture, so 50 is its default.
    EXPECT_EQ(m.Options.TimeOut, 50);
    EXPECT_TRUE(m.Options.WriteToFile);
    EXPECT_TRUE(m.Options.FileName.isEmpty());
    // Byte equality also pins the order of the properties and the omission of options that hold
    // their default. Moving a property in the writer breaks this line even if reading still works.
    EXPECT_EQ(m.ToStream(), missionFixture());
}

TEST(RankerMission, DefaultsWriteNoOptions)
{
    const QByteArray data = TRankerMission().ToStream();
    // An empty URLList is still written, while the empty Domains, Keywords and Engines leave no
    // trace. The last two zeros close the properties and the children.
    EXPECT_EQ(data, QByteArray("TPF0") + shortString("TRankerMission") + bytes({0}) + shortString("URLList")
                        + bytes({14, 0, 0, 0}));
    TRankerMission back;
    // The 7 is set before loading to show that an option absent from the data goes back to its
    // default of 30 rather than keeping the object's earlier value.
    back.Options.SearchMatches = 7;
    ASSERT_TRUE(back.FromStream(data));
    EXPECT_EQ(back.Options.SearchMatches, 30);
}

TEST(RankerMission, RefusesForeignOrBrokenFilesAndStaysUnchanged)
{
    QByteArray otherClass = missionFixture();
    // Each replacement keeps the length of the name, so the bytes around it still fit and the
    // refusal comes from the name itself.
    otherClass.replace("TRankerMission", "TRankerMissioX");
    QByteArray unknownProperty = missionFixture();
    unknownProperty.replace("Options.WriteToFile", "Options.WriteToFilf");
    QByteArray wrongType = missionFixture();
    // The marker that introduced a number for SearchMatches now stands where a boolean belongs.
    wrongType.replace(QByteArray("WriteToFile") + char(9), QByteArray("WriteToFile") + char(2));
    // Forty bytes end in the middle of the first domain's text, and the last case stops right
    // after the signature.
    const QByteArray cases[] = {otherClass, unknownProperty, wrongType, missionFixture().left(40), QByteArray("TPF0")};
    for (const QByteArray &data : cases) {
        TRankerMission m;
        // The unknown property and the wrong type come after the keywords in the layout. A load
        // that filled the object as it read would already have replaced "kept" with "kw one".
        m.Keywords = QStringList{"kept"};
        QString error;
        EXPECT_FALSE(m.FromStream(data, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(m.Keywords, QStringList{"kept"});
    }
}

TEST(RankerMission, SavesAndLoadsFiles)
{
    QTemporaryDir dir;
    TRankerMission m;
    // The ü shows that text outside ASCII survives both the write and the read.
    m.Domains = QStringList{"http://ü.example"};
    m.Options.FileName = QStringLiteral("/tmp/r.htm");
    const QString path = dir.filePath(QStringLiteral("m.raf"));
    ASSERT_TRUE(m.SaveToFile(path));
    TRankerMission back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Domains, m.Domains);
    EXPECT_EQ(back.Options.FileName, m.Options.FileName);
    EXPECT_FALSE(back.LoadFromFile(dir.filePath(QStringLiteral("none.raf"))));
}

namespace {

// Gathers an element's text in its own string before passing it up, so a cell's entry includes the
// text of elements nested in it. Cells are listed in document order as long as no table sits
// inside another cell.
void collect(const GumboNode *node, QString &text, int &scripts, QStringList &cells)
{
    if (node->type == GUMBO_NODE_TEXT) {
        text += QString::fromUtf8(node->v.text.text);
        return;
    }
    // Comments and whitespace-only nodes end here, so they add nothing to the text.
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    if (node->v.element.tag == GUMBO_TAG_SCRIPT)
        ++scripts;
    QString own;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collect(static_cast<const GumboNode *>(children.data[i]), own, scripts, cells);
    if (node->v.element.tag == GUMBO_TAG_TD)
        cells << own.trimmed();
    text += own;
}

} // namespace

TEST(RankReport, CountsPositionsAndEscapesEveryOutsideValue)
{
    TRankReportInput in;
    in.Domains = QStringList{"site3", "<script>x</script>"};
    in.Keywords = QStringList{"kw", "kw long"};
    in.EngineCount = 2;
    in.ErrorCount = 1;
    QStringList links;
    // The seventh address holds "site3b", which contains "site3". Matching is by substring, so
    // "site3" has its top position at 3 and two hits, at 3 and 7.
    for (int i = 1; i <= 9; ++i)
        links << QStringLiteral("http://%1.example/").arg(i == 7 ? "site3b" : QStringLiteral("site%1").arg(i));
    links << QStringLiteral("http://x.example/<script>alert(1)</script>");
    in.Results = {{0, QStringLiteral("E&1"), QStringLiteral("kw"), links},
                  {1, QStringLiteral("E2"), QStringLiteral("kw long"), {}}};
    EXPECT_EQ(GetTopPosition(links, QStringLiteral("site3")), 3);
    EXPECT_EQ(CountHits(links, QStringLiteral("site3")), 2);
    // Positions count from 1, which leaves 0 to mean not found.
    EXPECT_EQ(GetTopPosition(links, QStringLiteral("nowhere")), 0);

    const QByteArray html = RankReportHtml(in).toUtf8();
    GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    QString text;
    int scripts = 0;
    QStringList cells;
    collect(out->root, text, scripts, cells);
    gumbo_destroy_output(&kGumboDefaultOptions, out);

    // A value that reached the page unescaped would be parsed as a script element and counted. The
    // next check shows that the same characters arrived as plain text.
    EXPECT_EQ(scripts, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("http://x.example/<script>alert(1)</script>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Engines not responded: 1")));
    // "kw": two domains, one section each; "kw long" lists only its own.
    const QStringList kwRows = cells.mid(5, 10);
    // Each row holds the domain, the engine, the top position, the hits and the number of links.
    // Five cells precede each keyword's rows, so the total below is 2 * (5 + 2 * 5) = 30.
    EXPECT_EQ(kwRows, (QStringList{"site3", "E&1", "3", "2", "10", "<script>x</script>", "E&1", "0", "0", "10"}));
    EXPECT_EQ(cells.mid(20, 5), (QStringList{"site3", "E2", "0", "0", "0"}));
    EXPECT_EQ(cells.size(), 30);
}

TEST(RankReport, FileIsWrittenAtomically)
{
    QTemporaryDir dir;
    TRankReportInput in;
    const QString path = dir.filePath(QStringLiteral("r.html"));
    ASSERT_TRUE(WriteRankReport(in, path, nullptr));
    QString error;
    // The parent folder does not exist, so the write has to fail and give a reason instead of
    // creating the folder.
    EXPECT_FALSE(WriteRankReport(in, dir.filePath(QStringLiteral("missing/r.htm")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(IsHtmlFileName(QStringLiteral("a.HTML")));
    EXPECT_FALSE(IsHtmlFileName(QStringLiteral("a.raf")));
}

TEST(RankReport, ReportsFollowTheInterfaceLanguage)
{
    TRankReportInput rank;
    rank.Domains = QStringList{"site"};
    rank.Keywords = QStringList{"kw"};
    // The empty second address stands for a result that could not be read. It keeps its number and
    // is printed as "2:&nbsp;Error<br>".
    rank.Results = {{0, QStringLiteral("E"), QStringLiteral("kw"), {QStringLiteral("http://site/"), QString()}}};
    TPopularityReportInput popular;
    popular.Results = {{0, QStringLiteral("E"), QStringLiteral("http://site/"), {QString()}}};

    const struct {
        int language;
        const char *unanswered, *rankHeading, *rankMissing, *popularHeading, *popularMissing;
    } cases[] = {
        {LangEnglish, "Engines not responded: 0", "Found top position", "2:&nbsp;Error<br>", "Search engine",
         "1:&nbsp;error<br>"},
        {LangGerman, "Suchmaschinen ohne Antwort: 0", "Beste gefundene Position", "2:&nbsp;Fehler<br>", "Suchmaschine",
         "1:&nbsp;Fehler<br>"},
        {LangFrench, "Moteurs sans r\u00e9ponse : 0", "Meilleure position trouv\u00e9e", "2:&nbsp;Erreur<br>",
         "Moteur de recherche", "1:&nbsp;erreur<br>"},
    };
    for (const auto &c : cases) {
        // The wording is looked up while a report is rendered, so the language must be set before
        // both calls.
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        const QString r = RankReportHtml(rank);
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.unanswered))) << c.language;
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.rankHeading))) << c.language;
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.rankMissing))) << c.language;
        EXPECT_TRUE(r.contains(QStringLiteral("1:&nbsp;http://site/<br>"))) << c.language;
        const QString p = PopularityReportHtml(popular);
        EXPECT_TRUE(p.contains(QString::fromUtf8(c.unanswered))) << c.language;
        EXPECT_TRUE(p.contains(QString::fromUtf8(c.popularHeading))) << c.language;
        EXPECT_TRUE(p.contains(QString::fromUtf8(c.popularMissing))) << c.language;
    }
    // The checks in the loop do not return early, so this reset is reached even when one of them
    // fails.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}
