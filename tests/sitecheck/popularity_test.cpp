/*
 * Runs the link popularity search against a loopback server and checks its progress calls, result
 * list and report section. Each test writes an engines.cfg into a fresh data root before it calls
 * PopularityEntry, because the search takes its engines from there. PopularityEntry is handed the
 * start address, an optional file list, callbacks for progress and end, and the widget that takes
 * the list. The results are then read through PopularityWindow and PopularityReport, which take no
 * run as argument and so answer for the latest one.
 */
#include "common/stringtable.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/popularity.h"
#include "support/loopbackserver.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;
using vt::test::TempDataRoot;

namespace {

// URL and URLNext lead to the same path, so a following page repeats the first one. The ASSERT
// leaves only this helper, not the test that called it.
void writeEngines(const TempDataRoot &root, const LoopbackServer &server)
{
    QByteArray text;
    for (const char *name : {"Good", "Broken", "Inactive"}) {
        text += QByteArray("[") + name + "]\r\nTitleBegin=<li n=*>\r\nStartNextMatches=1\r\n";
        // qstrcmp returns 0 for equal strings, so "Inactive" gets False and the two others get
        // True.
        text += QByteArray("Selected=") + (qstrcmp(name, "Inactive") ? "True" : "False") + "\r\n";
        text += "URL=" + server.url(QStringLiteral("/%1?q=$SEARCHTERM").arg(QLatin1String(name))).toUtf8() + "\r\n";
        text += "URLNext=" + server.url(QStringLiteral("/%1?q=$SEARCHTERM").arg(QLatin1String(name))).toUtf8() + "\r\n";
    }
    QFile f(root.filePath(QStringLiteral("engines.cfg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Popularity, CountsLinksPerUrlAndEngineAndReportsFailures)
{
    TempDataRoot root;
    LoopbackServer server;
    writeEngines(root, server);
    // Only "/Good" is given a reply here; the queries to "/Broken" are the ones expected to fail.
    server.setReply("/Good", ServerReply::text(200, "OK", "<li n=1> http://x.example/> <li n=2> http://y.example/>"));
    // The start address is also the first page of the list, yet three rows are expected below, so
    // it must not be searched twice.
    TFileList files;
    for (const char *page : {"http://site.example/", "http://site.example/a b.htm", "http://site.example/c.htm"})
        files.AddFile(QString::fromLatin1(page), {});
    QWidget tab;
    int lastPosition = -1, lastMaximum = -1;
    bool ended = false;
    PopularityEntry(QStringLiteral("http://site.example/"), &files, {},
                    [&](int position, int maximum, bool &) {
                        lastPosition = position;
                        lastMaximum = maximum;
                    },
                    [&] { ended = true; }, &tab);
    EXPECT_TRUE(ended);
    // Three pages times the two selected engines make six steps; a failed query counts as a step
    // as well.
    EXPECT_EQ(lastPosition, 6);
    EXPECT_EQ(lastMaximum, 6);
    // Two pages per query of the good engine (the second brings nothing new); no query of the inactive one.
    EXPECT_EQ(server.requestCount(), 6 + 3);
    TfrmLPReport *list = PopularityWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &tab);
    ASSERT_EQ(list->lvReport->rowCount(), 3);
    EXPECT_EQ(list->lvReport->item(1, 0)->text(), QStringLiteral("http://site.example/a b.htm"));
    // The reply holds two links, and the repeated second page must not raise the count to 4.
    EXPECT_EQ(list->lvReport->item(1, 2)->text(), QStringLiteral("2"));
    QStringList section;
    ASSERT_TRUE(PopularityReport(section));
    // The report counts failed queries, not engines: one broken engine asked for three pages gives
    // 3.
    EXPECT_TRUE(section.join(QString()).contains(QStringLiteral("Engines not responded: 3")));
    EXPECT_TRUE(section.join(QString()).contains(QStringLiteral("Total URLs searched: 3")));
}

TEST(Popularity, CancelInTheHubLeavesNoRows)
{
    TempDataRoot root;
    LoopbackServer server;
    writeEngines(root, server);
    ServerReply hang;
    hang.hang = true;
    server.setDefaultReply(hang);
    QWidget tab;
    // The progress callback clears go through its reference, which asks the run to stop; the
    // server would otherwise leave the queries hanging. Without a file list only the start address
    // is searched, hence the total of 1 below.
    PopularityEntry(QStringLiteral("http://site.example/"), nullptr, {}, [](int, int, bool &go) { go = false; }, {},
                    &tab);
    ASSERT_NE(PopularityWindow(), nullptr);
    EXPECT_EQ(PopularityWindow()->lvReport->rowCount(), 0);
    QStringList section;
    ASSERT_TRUE(PopularityReport(section));
    EXPECT_TRUE(section.join(QString()).contains(QStringLiteral("Total URLs searched: 1")));
}

TEST(Popularity, NoActiveEngineEndsAtOnceWithAnEmptyList)
{
    TempDataRoot root;
    LoopbackServer server;
    {
        // The inner block closes the file, so its text is on disk before the search reads it.
        QFile f(root.filePath(QStringLiteral("engines.cfg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Idle]\r\nSelected=False\r\nURL=" + server.url(QStringLiteral("/q?$SEARCHTERM")).toUtf8() + "\r\n");
    }
    QWidget tab;
    bool ended = false;
    PopularityEntry(QStringLiteral("http://site.example/"), nullptr, {}, {}, [&] { ended = true; }, &tab);
    EXPECT_TRUE(ended);
    EXPECT_EQ(server.requestCount(), 0);
    ASSERT_NE(PopularityWindow(), nullptr);
    QTableWidget *list = PopularityWindow()->lvReport;
    // The only row says why the list is empty, whole, in each language.
    tab.resize(600, 300);
    tab.show();
    for (const int language : {LangEnglish, LangGerman, LangFrench}) {
        LanguageDispatcher::instance().setActiveLanguage(language);
        // Lets the list take over the new language and lay itself out before anything is measured.
        QApplication::processEvents();
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->item(0, 0)->text(), StringTable(QStringLiteral("rankingmain")).text(QStringLiteral("PopulNoEngine")));
        // Rebuilds the option a view hands to its delegate. With wrapping on and the cell's own
        // rectangle, sizeHint gives the height the text needs at the present column width, and the
        // row must be at least that high.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        option.features |= QStyleOptionViewItem::WrapText;
        option.rect = list->visualRect(list->model()->index(0, 0));
        EXPECT_GE(list->rowHeight(0), list->itemDelegate()->sizeHint(option, list->model()->index(0, 0)).height())
            << "language " << language;
        // Every heading fits its column, "Matches found" included.
        for (int c = 0; c < list->columnCount(); ++c)
            EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)) << c;
        vt::test::saveScreenshot(&tab, QStringLiteral("popularity_no_engine_%1").arg(language));
    }
    // The dispatcher is shared by the whole process, and the English text expected below depends
    // on it as well.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    QStringList section;
    ASSERT_TRUE(PopularityReport(section));
    EXPECT_TRUE(section.join(QString()).contains(QStringLiteral("Total search engines used: 0")));
}
