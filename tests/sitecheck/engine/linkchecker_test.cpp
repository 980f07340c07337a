/*
 * Runs the link checker, the load-time checker, the site crawler and their report builders against
 * a scripted HTTP server on the loopback address or against temporary local files. A test first
 * scripts the server's replies, then calls Start, which returns once the check is over, and reads
 * the result from the grid: one row per address, with the status in column 1 and the details in
 * the row's TWebFileInfo. Where something has to happen during a check, a timer or a signal
 * handler does it from the event loop that runs inside Start. The report, sorting and date tests
 * need no server and feed hand-made rows or strings to the functions.
 */
#include "common/stringtable.h"
#include "sitecheck/engine/checkreport.h"
#include "sitecheck/engine/linkchecker.h"
#include "common/globvars.h"
#include "common/net/httpdate.h"
#include "support/generatedsite.h"
#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerLimits;
using vt::test::ServerReply;
using vt::test::RecordedRequest;

namespace {

// The assignment to headers replaces whatever text() put there, so the reply carries one
// Content-Type and nothing else. Tests that need more headers append them to the returned reply.
ServerReply html(const QByteArray &body, const QByteArray &type = "text/html")
{
    ServerReply reply = ServerReply::text(200, "OK", body);
    reply.headers = {{"Content-Type", type}};
    return reply;
}

// Couples an engine with the grid it reports to. The engine keeps working with the grid's address,
// so grid is declared first: it is built before the engine and destroyed after it.
struct Checked {
    TCheckGrid grid;
    TsxLinkChecker engine;
    Checked() { engine.SetReportGrid(&grid); }

    QString status(const QString &url) const { return grid.Cell(grid.RowOf(url), 1); }
    // Tests assert that the pointer is not null before reading through it, since an address that
    // was not found has no row (RowOf gives -1).
    const TWebFileInfo *info(const QString &url) const { return grid.Info(grid.RowOf(url)); }
};

// A small site: two pages that link to each other and to the same targets.
void serveSite(LoopbackServer &server)
{
    // Two near misses for the test of what is internal: a host name that merely begins with the
    // server's address, and the same host on another port. Comparing addresses by their first
    // characters would take the first one for internal.
    const QByteArray external = "<a href=\"http://127.0.0.1.evil.invalid/x\">e</a>"
                                "<a href=\"http://127.0.0.1:1/other\">port</a>";
    // No reply is set for b.html and missing.html, so they get the server's default answer, which
    // the checks see as "not found". The fragments, the mailto: address and the file named mailto
    // each exercise a link rule of their own.
    server.setReply("/", html("<html><head><title>Home &amp; more</title></head><body>"
                              "<a href=\"a.html\">a</a><a href=\"b.html#part\">b</a><a href=\"#top\">top</a>"
                              "<a href=\"mailto:x@y\">m</a><a href=\"dir\">d</a><img src=\"logo.gif\">"
                              "<a href=\"missing.html\">gone</a><a href=\"moved.html\">moved</a>"
                              "<a href=\"mailto\">relative file named mailto</a>"
                              + external + "</body></html>"));
    // Repeats the links to mailto:x@y and missing.html from the start page, so that both are
    // linked from two pages. The td is left open and the content type carries a charset; neither
    // may keep the links from being read.
    server.setReply("/a.html", html("<title>A</title><a href=\"/\">home</a><a href=\"mailto:x@y\">m</a>"
                                    "<table><tr><td background=\"bg.png\">cell</table>"
                                    "<a href=\"missing.html\">gone</a><a href=\"err.html\">500</a>",
                                    "text/html; charset=iso-8859-1"));
    server.setReply("/dir/", html("<title>Dir</title>"));
    server.setReply("/logo.gif", ServerReply::text(200, "OK", QByteArray(1234, 'g')));
    server.setReply("/bg.png", ServerReply::text(200, "OK", "png"));
    server.setReply("/mailto", html("a page"));
    // /dir and /moved.html both redirect to /dir/, which gives that row two different sources.
    server.setReply("/dir", ServerReply::redirect(301, "/dir/"));
    server.setReply("/moved.html", ServerReply::redirect(302, "/dir/"));
    server.setReply("/err.html", ServerReply::text(500, "Internal Server Error", "x"));
}

// Runs stop from the event loop once the server has seen count requests.
void stopWhen(LoopbackServer &server, int count, std::function<void()> stop)
{
    // Allocated on the heap because it has to outlive this function: it fires later, while Start
    // runs its event loop. The server is captured by reference and must live until the count is
    // reached.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &server, count, stop] {
        if (server.requestCount() < count)
            return;
        // Stopped before stop() is called, so that a stop which processes events itself cannot be
        // entered a second time. The timer is inside its own signal here, hence deleteLater
        // instead of delete.
        timer->stop();
        timer->deleteLater();
        stop();
    });
    timer->start();
}

// The sanitizers keep memory of their own beside every allocation.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
// GCC announces AddressSanitizer with the macro tested above; Clang answers through __has_feature,
// which also knows MemorySanitizer.
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(memory_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// This process's data memory (heap and private writable mappings), in bytes.
rlim_t dataBytes()
{
    // Linux lists the figure in a line such as "VmData:  1234 kB". Cutting the seven characters of
    // the label, trimming and taking the first word gives 1234, times 1024 makes 1263616 bytes.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmData:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toLongLong()) * 1024;
    // With 0 as the result the caller's limit shrinks to its bare allowance, without the memory
    // the process already holds.
    return 0;
}

// Sets the address alone; flags and limits keep the defaults of TCrawlOptions until a test changes
// them.
TCrawlOptions crawlOptions(const QString &url)
{
    TCrawlOptions options;
    options.Url = url;
    return options;
}

} // namespace

// Starting at a folder address makes the engine read every internal page for links, so the rows
// come from the start page, from a.html and from redirects.
TEST(LinkChecker, ChecksAFolderRootAndEveryInternalPage)
{
    LoopbackServer server;
    serveSite(server);
    Checked c;
    QStringList added;
    QObject::connect(&c.engine, &TsxLinkChecker::URLAdded, [&](const QString &url) { added << url; });
    c.engine.Start(server.url("/"));
    // Start has to come back with no request left running; the grid would still be changing under
    // the expectations below otherwise.
    ASSERT_EQ(c.engine.RunningCount(), 0);

    const QString root = server.url("/");
    EXPECT_EQ(c.status(root), "ok");
    ASSERT_NE(c.info(root), nullptr);
    EXPECT_EQ(c.info(root)->Title, "Home & more");
    EXPECT_EQ(c.status(server.url("/a.html")), "ok");
    // The fragment is cut off before the row is made, so b.html#part has no row and its document
    // has one.
    EXPECT_EQ(c.grid.RowOf(server.url("/b.html#part")), -1);
    EXPECT_EQ(c.status(server.url("/b.html")), "not found"); // the document of a link with a fragment
    EXPECT_EQ(c.status(server.url("/dir/")), "ok");
    EXPECT_EQ(c.status(server.url("/logo.gif")), "ok");
    ASSERT_NE(c.info(server.url("/logo.gif")), nullptr);
    EXPECT_EQ(c.info(server.url("/logo.gif"))->Size, 1234);
    // Links of a page served with a charset are followed too.
    EXPECT_EQ(c.status(server.url("/bg.png")), "ok"); // from a <td> closed implicitly
    // The status text is in lower case although the server sent "Internal Server Error"; the
    // number is kept separately in ErrorCode.
    EXPECT_EQ(c.status(server.url("/err.html")), "internal server error");
    ASSERT_NE(c.info(server.url("/err.html")), nullptr);
    EXPECT_EQ(c.info(server.url("/err.html"))->ErrorCode, 500);

    // One row per URL, counting every link to it.
    const TWebFileInfo *missing = c.info(server.url("/missing.html"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->Status, "not found");
    // One link from the start page and one from a.html. LinksFrom names the start page first
    // because a.html is known only after that page has been read.
    EXPECT_EQ(missing->LinksIn, 2);
    EXPECT_EQ(missing->LinksFrom, QStringList({root, server.url("/a.html")}));
    EXPECT_EQ(c.status("mailto:x@y"), "skip type");
    ASSERT_NE(c.info("mailto:x@y"), nullptr);
    // A skipped address is not fetched, yet its links are counted like those of any other row.
    EXPECT_EQ(c.info("mailto:x@y")->LinksIn, 2);
    // A relative link whose name starts like a skipped scheme is an ordinary link.
    EXPECT_EQ(c.status(server.url("/mailto")), "ok");

    // Internal means the same scheme, host and port.
    EXPECT_EQ(c.status("http://127.0.0.1.evil.invalid/x"), "skip external");
    EXPECT_EQ(c.status("http://127.0.0.1:1/other"), "skip external");

    // A redirect is a result of its own and its target is checked.
    const TWebFileInfo *moved = c.info(server.url("/moved.html"));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->Redirected);
    ASSERT_NE(c.info(server.url("/dir/")), nullptr);
    QStringList toDir = c.info(server.url("/dir/"))->LinksFrom.toStringList();
    // The two redirects run side by side and may be answered in either order, so the sources are
    // sorted before the comparison.
    toDir.sort();
    EXPECT_EQ(toDir, QStringList({server.url("/dir"), server.url("/moved.html")}));

    EXPECT_EQ(added.first(), root);
    EXPECT_TRUE(added.contains(server.url("/a.html")));
    // URLAdded announces addresses that will be checked; the skipped mailto: row appears in the
    // grid without it.
    EXPECT_FALSE(added.contains("mailto:x@y"));
    for (const RecordedRequest &r : server.requests())
        EXPECT_NE(r.path, "/b.html#part");
}

// A start address that names a page limits the reading to that page. Its links are checked, among
// them "/", but "/" is not searched in turn, or the redirect from /dir would have brought in a row
// for /dir/.
TEST(LinkChecker, AStartPageIsTheOnlyPageRead)
{
    LoopbackServer server;
    serveSite(server);
    Checked c;
    c.engine.Start(server.url("/a.html"));
    EXPECT_EQ(c.status(server.url("/a.html")), "ok");
    EXPECT_EQ(c.status(server.url("/")), "ok"); // checked ...
    EXPECT_EQ(c.grid.RowOf(server.url("/dir/")), -1); // ... but not read for links
}

// Covers names that are easily damaged between link, address and file: a plus sign, a percent
// sign, a space and a non-ASCII letter.
TEST(LinkChecker, ReadsLocalFilesWithAnyCharacterInTheirNames)
{
    QTemporaryDir dir;
    const QString names[] = {QStringLiteral("a+b.html"), QStringLiteral("50%.html"), QStringLiteral("über uns.htm")};
    QByteArray page = "<title>Local</title>";
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>");
        // The plus sign is exempt from the encoding and stands as it is in the link, so a reader
        // that turned it into a space would miss the file. The others become 50%25.html and
        // %C3%BCber%20uns.htm.
        page += "<a href=\"" + QUrl::toPercentEncoding(name, "+") + "\">x</a>";
    }
    page += "<a href=\"nothere.html\">y</a><a href=\"http://127.0.0.1:1/\">z</a>";
    QFile index(dir.filePath("index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(page);
    // Closing writes out the buffered text; before that the engine could find an empty page. The
    // linked files are closed when f leaves its scope in the loop.
    index.close();

    Checked c;
    c.engine.CheckFile(dir.filePath("index.html"));
    ASSERT_TRUE(c.engine.LocalMode());
    EXPECT_EQ(c.grid.Info(0)->Title, "Local");
    // The start page, the three files, the missing file and the external address.
    EXPECT_EQ(c.grid.RowCount(), 6);
    // Counts from row 1 on, because row 0 is the start page, and expects the three oddly named
    // files and nothing else to be ok.
    int ok = 0;
    for (int row = 1; row < c.grid.RowCount(); ++row)
        ok += c.grid.Cell(row, 1) == u"ok";
    EXPECT_EQ(ok, 3);
    // A missing local file has its own wording, unlike the "not found" of an HTTP 404.
    EXPECT_EQ(c.status(QUrl::fromLocalFile(dir.filePath("nothere.html")).toString()), "File not found");
    EXPECT_EQ(c.status("http://127.0.0.1:1/"), "skip external");
}

// The start page is answered at once and every page it links to hangs, so Start could otherwise
// return only by way of time-outs.
TEST(LinkChecker, StopEndsAHangingCheckAtOnceAndTheEngineRunsAgain)
{
    LoopbackServer server;
    QByteArray links;
    for (int i = 0; i < 20; ++i)
        links += "<a href=\"hang" + QByteArray::number(i) + ".html\">x</a>";
    server.setReply("/", html(links));
    ServerReply hang;
    hang.hang = true;
    server.setDefaultReply(hang);

    Checked c;
    c.engine.MaxThreadCount = 4;
    // Five requests are the start page plus the four that fill the thread limit, so the stop comes
    // while all slots are taken and at least sixteen links still wait.
    stopWhen(server, 5, [&] { c.engine.StopAll(); });
    QElapsedTimer timer;
    timer.start();
    c.engine.Start(server.url("/"));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(c.engine.RunningCount(), 0);
    // Rows that were being fetched and rows still waiting must both end as aborted; first and last
    // link stand for the two ends of the queue.
    EXPECT_EQ(c.status(server.url("/hang0.html")), "aborted");
    EXPECT_EQ(c.status(server.url("/hang19.html")), "aborted");
    EXPECT_LE(server.maxOpenRequests(), 5);

    // The hub's Cancel reaches the engine through the shared abort.
    stopWhen(server, server.requestCount() + 3, [] { AbortLinkChecks(); });
    // The server's counter runs on from the first check, which is why the new trigger is set
    // relative to it: the start page and two hanging pages of this run.
    c.engine.Start(server.url("/"));
    EXPECT_EQ(c.engine.RunningCount(), 0);

    // With a default reply that answers, a third run on the same engine shows that neither kind of
    // abort leaves anything behind that would end a later check.
    server.setDefaultReply(html("done"));
    c.engine.Start(server.url("/"));
    EXPECT_EQ(c.status(server.url("/hang7.html")), "ok");
}

// Measures the limit from both ends: the server counts the requests open at once, the engine
// reports its own count by signal.
TEST(LinkChecker, NeverOpensMoreRequestsThanItsThreadCount)
{
    LoopbackServer server;
    QByteArray links;
    for (int i = 0; i < 40; ++i)
        links += "<a href=\"p" + QByteArray::number(i) + ".html\">x</a>";
    server.setReply("/", html(links));
    ServerReply slow = html("<p>");
    // The delay makes requests overlap. Answers that came back at once might never bring the count
    // up to the limit.
    slow.delayMs = 20;
    server.setDefaultReply(slow);
    Checked c;
    c.engine.MaxThreadCount = 3;
    int most = 0;
    QObject::connect(&c.engine, &TsxLinkChecker::ThreadCountChange, [&](int n) { most = std::max(most, n); });
    c.engine.Start(server.url("/"));
    // The start page and its forty links.
    EXPECT_EQ(c.grid.RowCount(), 41);
    EXPECT_LE(server.maxOpenRequests(), 3);
    // An exact match, because staying below the limit is not enough: an engine that fetched one
    // page at a time would pass the check on the server's side.
    EXPECT_EQ(most, 3);
}

TEST(LinkChecker, RecheckFetchesTheRowAgain)
{
    LoopbackServer server;
    server.setReply("/", html("<a href=\"x.html\">x</a>"));
    Checked c;
    c.engine.Start(server.url("/"));
    const int row = c.grid.RowOf(server.url("/x.html"));
    EXPECT_EQ(c.grid.Cell(row, 1), "not found");
    // The row failed with the first reply; the page is put in place afterwards, so an "ok" can
    // only come from a new fetch.
    server.setReply("/x.html", html("fixed"));
    ASSERT_TRUE(c.engine.Recheck(row));
    // Unlike Start, Recheck returns while the fetch is still to come and leaves the row pending
    // until the answer is in.
    EXPECT_EQ(c.grid.Cell(row, 1), "pending");
    QElapsedTimer timer;
    timer.start();
    // The answer arrives through the event loop, so events have to be processed here. The ten
    // seconds turn a fetch that does not finish into a failed expectation instead of an endless
    // loop.
    while (c.grid.Cell(row, 1) == u"pending" && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(c.grid.Cell(row, 1), "ok");
}

// The root itself is 0. A file directly in the root and a folder address both count 1, and a file
// inside that folder counts 2.
TEST(LinkChecker, LinkDepthCountsFolders)
{
    EXPECT_EQ(LinkDepth("http://h/", "http://h/"), 0);
    EXPECT_EQ(LinkDepth("http://h/", "http://h/a.html"), 1);
    EXPECT_EQ(LinkDepth("http://h/", "http://h/dir/a.html"), 2);
    EXPECT_EQ(LinkDepth("http://h/", "http://h/dir/"), 1);
}

TEST(LoadTimeChecker, ComputesTimesPerSpeed)
{
    EXPECT_EQ(LoadTimeText(14400, "14400"), "8.0 s");
    EXPECT_EQ(LoadTimeText(28800, "33600"), "6.9 s");
    EXPECT_EQ(LoadTimeText(100, "fast"), "wrong speed");
    // Zero parses as a number but would be a division by zero, so it gets the same text as a word.
    // A size of 0 gives an empty text.
    EXPECT_EQ(LoadTimeText(100, "0"), "wrong speed");
    EXPECT_EQ(LoadTimeText(0, "14400"), "");
}

// For a page address the checker follows images and backgrounds and leaves ordinary links out; for
// a site address it follows everything. Start decides this anew each time from the address.
TEST(LoadTimeChecker, ADocumentIsCheckedWithItsEmbeddedObjectsOnly)
{
    LoopbackServer server;
    server.setReply("/page.html", html("<img src=\"i1.gif\"><img src=\"i2.gif\"><a href=\"other.html\">o</a>"
                                       "<body background=\"bg.gif\">"));
    server.setReply("/i1.gif", ServerReply::text(200, "OK", QByteArray(1000, 'a')));
    server.setReply("/i2.gif", ServerReply::text(200, "OK", QByteArray(3000, 'b')));
    TCheckGrid grid;
    TsxLoadTimeChecker engine;
    engine.SetReportGrid(&grid);
    engine.SetCheckSpeeds({"14400", "x"});
    // Five fixed columns and one for each speed, so the speeds sit in columns 5 and 6. A speed
    // that is not a number still gets its column, headed with the text as entered.
    ASSERT_EQ(grid.ColumnCount(), 7);
    EXPECT_EQ(grid.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "x");
    engine.Start(server.url("/page.html?v=.html"));
    EXPECT_TRUE(engine.EmbeddedOnly);
    EXPECT_EQ(grid.RowOf(server.url("/other.html")), -1);
    const int i2 = grid.RowOf(server.url("/i2.gif"));
    EXPECT_EQ(grid.Cell(i2, 3), "3000");
    // 3000 * 8 / 14400 = 1.667, rounded to one decimal.
    EXPECT_EQ(grid.Cell(i2, 5), "1.7 s");
    // The unusable speed shows in its own column and leaves the time beside it intact.
    EXPECT_EQ(grid.Cell(i2, 6), "wrong speed");
    EXPECT_EQ(grid.Cell(grid.RowOf(server.url("/bg.gif")), 5), ""); // broken: no time

    // A site address is checked with all its links; ".htm" elsewhere in the URL does not count.
    server.setReply("/site.htm/", html("<a href=\"other.html\">o</a>"));
    // The same engine is used again: EmbeddedOnly was true after the first run and has to be
    // cleared by this Start.
    engine.Start(server.url("/site.htm/"));
    EXPECT_FALSE(engine.EmbeddedOnly);
    EXPECT_GE(grid.RowOf(server.url("/site.htm/other.html")), 0);
}

// The small site has eight addresses in all, reached through two levels of pages, one of them
// external, one an image and one with a query. Each block below narrows that set in a different
// way.
TEST(CrawlSite, CollectsUrlsUpToTheLimitAndByTheFlags)
{
    LoopbackServer server;
    server.setReply("/", html("<a href=\"a.html\">a</a><a href=\"b.gif\">b</a><a href=\"sub/\">s</a>"
                              "<a href=\"http://127.0.0.1:1/x.html\">e</a><a href=\"c.htm?q=1\">c</a>"));
    server.setReply("/a.html", html("<a href=\"d.html\">d</a>"));
    server.setReply("/sub/", html("<a href=\"deep/e.html\">e</a>"));

    int calls = 0;
    QStringList all = CrawlSite(crawlOptions(server.url("/")), [&](int count, bool &) { calls = count; });
    // The callback receives the running number of addresses found, so its last value has to equal
    // the length of the list.
    EXPECT_EQ(calls, all.size());
    EXPECT_TRUE(all.contains(server.url("/sub/deep/e.html")));
    EXPECT_TRUE(all.contains("http://127.0.0.1:1/x.html"));

    TCrawlOptions options = crawlOptions(server.url("/"));
    // The two bits are tested together: the image, the address with a query and the external page
    // drop out, while the folder without a file name stays.
    options.Flags = 1 | 2;
    const QStringList filtered = CrawlSite(options, nullptr);
    EXPECT_FALSE(filtered.contains(server.url("/b.gif")));
    EXPECT_FALSE(filtered.contains(server.url("/c.htm?q=1")));
    EXPECT_FALSE(filtered.contains("http://127.0.0.1:1/x.html"));
    EXPECT_TRUE(filtered.contains(server.url("/sub/")));

    // Starts from fresh options, so that the flags do not thin out the list the limits are applied
    // to.
    options = crawlOptions(server.url("/"));
    options.MaxPages = 3;
    EXPECT_EQ(CrawlSite(options, nullptr).size(), 3);
    options.MaxPages = 100;
    // The page lies two folders below the start address, beyond a depth of 1. The page limit of
    // 100 is far above the site's size and cannot be what keeps it out.
    options.MaxDepth = 1;
    EXPECT_FALSE(CrawlSite(options, nullptr).contains(server.url("/sub/deep/e.html")));
    options.MaxDepth = 100;
    // Setting abort ends the crawl but keeps what was found: the callback asks for it at the
    // second address, and two come back.
    const QStringList aborted = CrawlSite(options, [](int count, bool &abort) { abort = count == 2; });
    EXPECT_EQ(aborted.size(), 2);
}

// Ten rows make each row ten percent. The values are chosen to contain markup and quotes, since
// they come from checked pages and end up in the report's HTML.
TEST(LinkReport, CountsClassesWithPercentagesAndEscapesValues)
{
    std::vector<TWebFileInfo> rows(10);
    for (TWebFileInfo &r : rows) {
        r.Status = QStringLiteral("ok");
        r.ErrorCode = 200;
    }
    // A redirected row keeps the status ok and is counted on its own, not as broken.
    rows[0].Redirected = true;
    rows[1].Status = QStringLiteral("not found");
    rows[1].ErrorCode = 404;
    rows[1].URL = QStringLiteral("http://h/<script>.html");
    rows[1].LinksFrom = QStringList{"http://h/\"from\""};
    rows[2].Status = QStringLiteral("pending"); // still pending at report time: broken
    rows[2].ErrorCode = 0;
    for (int i = 3; i < 6; ++i)
        rows[i].Status = QStringLiteral("skip type");
    rows[6].URL = QStringLiteral("javascript:alert(1)");
    // Pointers into rows, which must not grow after this point, or they would dangle.
    std::vector<const TWebFileInfo *> infos;
    for (const TWebFileInfo &r : rows)
        infos.push_back(&r);

    const TLinkStatistic s = CountRows(infos);
    EXPECT_EQ(s.Redirected, 1);
    // The 404 in row 1 and the pending row 2.
    EXPECT_EQ(s.Broken, 2);
    EXPECT_EQ(s.Skipped, 3);
    const StringTable texts(QStringLiteral("linkchecker"));
    const QString stat = LinkReportTag("STATISTIC", infos, {}, texts);
    EXPECT_TRUE(stat.contains("<b>1</b>&nbsp;-&nbsp;<i>(10%)</i>"));
    EXPECT_TRUE(stat.contains("<b>2</b>&nbsp;-&nbsp;<i>(20%)</i>"));
    EXPECT_TRUE(stat.contains("<b>3</b>&nbsp;-&nbsp;<i>(30%)</i>"));
    // One broken row among three: 33.3 percent, shown without decimals.
    EXPECT_TRUE(LinkReportTag("STATISTIC", {infos[1], infos[7], infos[8]}, {}, texts).contains("(33%)"));

    const QString broken = LinkReportTag("BROKENLINKS", infos, {}, texts);
    EXPECT_FALSE(broken.contains("<script>"));
    EXPECT_TRUE(broken.contains("&lt;script&gt;"));
    // The linking page is listed after a tab, with its quotes escaped so that they could not end
    // an attribute around them.
    EXPECT_TRUE(broken.contains("\thttp://h/&quot;from&quot;"));
    EXPECT_TRUE(broken.contains("Error code: 404."));
    // A section without entries gives a sentence in place of an empty list.
    EXPECT_EQ(LinkReportTag("FTP_GOPHER", infos, {}, texts), "<i>No FTP or GOPHER links found.</i>");
    EXPECT_EQ(LinkReportTag("ROOTURL", infos, "http://h/?a=<b>", texts), "http://h/?a=&lt;b&gt;");
}

// Fills a grid by hand the way the load-time checker lays it out, with the speed in column 5, so
// that the table can be tested without a fetch.
TEST(LoadTimeReport, TheTableLeavesOutBrokenRowsAndTheStatusColumn)
{
    TCheckGrid grid;
    grid.SetColumnCount(6);
    grid.Headings = QStringList{"Address", "Status", "Type", "Size", "Title", "14400"};
    TWebFileInfo a, b, c;
    grid.AddRow("http://h/page.html", &a);
    grid.AddRow("http://h/i1.gif", &b);
    grid.AddRow("http://h/gone.gif", &c);
    // Holds columns 1 to 5; the address in column 0 was set by AddRow, hence the col - 1 in the
    // loop below.
    const char *cells[3][5] = {{"ok", "text/html", "4000", "P", "2.2 s"},
                               {"ok", "image/gif", "1000", "", "0.6 s"},
                               {"not found", "", "", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int col = 1; col < 6; ++col)
            grid.SetCell(r, col, cells[r][col - 1]);
    const QString table = LoadTimeTable(grid, StringTable(QStringLiteral("loadtime")));
    EXPECT_FALSE(table.contains("gone.gif"));
    EXPECT_FALSE(table.contains("Status"));
    // The column total, 2.2 + 0.6, made from the texts of the cells.
    EXPECT_TRUE(table.contains("<b>2.8 s</b>"));
    // The broken row is left out, so at most two of these four are rows of the grid.
    EXPECT_EQ(table.count("<tr>"), 4);
    // Compared with a tolerance of a few units in the last place, because 2.2 + 0.6 is not exactly
    // 2.8 in binary. The broken row's empty cell adds nothing.
    EXPECT_DOUBLE_EQ(LoadTimeColumnTotal(grid, 5), 2.8);
}

TEST(LinkChecker, SizesComeFromTheBytesWithoutALengthAndQueriesKeepTheirPath)
{
    LoopbackServer server;
    server.setReply("/", html("<a href=\"data.bin\">d</a><a href=\"find?dir=x\">q</a><a href=\"big.html\">b</a>"));
    ServerReply unannounced = ServerReply::text(200, "OK", QByteArray(70000, 'x'));
    // Without an announced length the size has to be the number of bytes that really arrived.
    unannounced.contentLength = false;
    server.setReply("/data.bin", unannounced);
    server.setReply("/find", html("found"));
    // One megabyte above the 16 MB up to which a page's text is read.
    server.setReply("/big.html", html(QByteArray(17 * 1024 * 1024, 'b')));
    Checked c;
    c.engine.Start(server.url("/"));
    ASSERT_NE(c.info(server.url("/data.bin")), nullptr);
    EXPECT_EQ(c.info(server.url("/data.bin"))->Size, 70000);
    EXPECT_EQ(c.status(server.url("/find?dir=x")), "ok");
    // A page longer than the cap is checked but its text is not read.
    EXPECT_EQ(c.status(server.url("/big.html")), "Error");
    ASSERT_NE(c.info(server.url("/big.html")), nullptr);
    EXPECT_TRUE(c.info(server.url("/big.html"))->PageText.isEmpty());
}

// The same cells are sorted by different rules, and the rows have to stay whole: address, cells
// and info pointer move together.
TEST(CheckGrid, SortsAsTextOrByNumber)
{
    TCheckGrid grid;
    TWebFileInfo infos[3];
    const char *sizes[3] = {"20", "100", "3"};
    const char *times[3] = {"10.5 s", "2.0 s", "wrong speed"};
    for (int i = 0; i < 3; ++i) {
        grid.AddRow(QStringLiteral("u%1").arg(i), &infos[i]);
        grid.SetCell(i, 3, sizes[i]);
        grid.SetCell(i, 5, times[i]);
    }
    // Character by character "100" comes before "20" and "20" before "3", which is why sizes need
    // the integer order of the next sort.
    grid.Sort(3, TCheckGrid::SortKind::Text); // "100" before "20"
    EXPECT_EQ(grid.Cell(0, 3), "100");
    grid.Sort(3, TCheckGrid::SortKind::Integer);
    EXPECT_EQ(grid.Cell(0, 3), "3");
    EXPECT_EQ(grid.Cell(2, 3), "100");
    // The order is now u2, u0, u1 with sizes 3, 20, 100. An index left as it was before the sort
    // would still give row 1.
    EXPECT_EQ(grid.RowOf("u1"), 2); // the key index follows the rows
    EXPECT_EQ(grid.Info(2), &infos[1]);
    // Reads the number at the start of the cell, so 10.5 s follows 2.0 s; as text it would come
    // first. A cell without a number must not land behind it.
    grid.Sort(5, TCheckGrid::SortKind::LeadingNumber);
    EXPECT_EQ(grid.Cell(2, 5), "10.5 s");
}

// The link rules that decide what a real site's check reports: a fragment
// is dropped and the document checked, an address is fetched as written, a
// redirect's target is checked on its own row, and tags broken over lines
// are read.
TEST(LinkChecker, FragmentsExtensionlessAddressesRedirectTargetsAndLineBreaks)
{
    LoopbackServer server;
    // The tags are broken by a line feed, by a carriage return with a line feed, and by a tab;
    // each must separate tag name and attribute just as a space does.
    server.setReply("/", html("<a href=\"gone.html#top\">g</a><a href=\"#top\">t</a>"
                              "<a href=\"go/r1\">r</a><a href=\"go/dead\">d</a>"
                              "<A\nHREF=\"lf.html\"\n>x</A\n><img\r\nsrc=\"crlf.gif\"><a\thref=\"tab.html\">t</a>"
                              "<a href=\"page.html?q=1#x\">q</a>"));
    server.setReply("/go/r1", ServerReply::redirect(302, "/target.html"));
    server.setReply("/go/dead", ServerReply::redirect(302, "/nothere.html"));
    for (const char *path : {"/target.html", "/lf.html", "/crlf.gif", "/tab.html", "/page.html"})
        server.setReply(path, html("ok"));
    Checked c;
    c.engine.Start(server.url("/"));

    EXPECT_EQ(c.status(server.url("/gone.html")), "not found");
    EXPECT_EQ(c.grid.RowOf(server.url("/#top")), -1);
    EXPECT_EQ(c.status(server.url("/page.html?q=1")), "ok");
    // Fetched as written: "/go/r1/" would be a different, missing address.
    ASSERT_NE(c.info(server.url("/go/r1")), nullptr);
    EXPECT_TRUE(c.info(server.url("/go/r1"))->Redirected);
    // An added slash would show up here as a second row and below as a second request.
    EXPECT_EQ(c.grid.RowOf(server.url("/go/r1/")), -1);
    EXPECT_EQ(c.status(server.url("/target.html")), "ok");
    // The redirect itself worked, so the failure belongs to the row of the target, with the
    // redirecting address as its source.
    const TWebFileInfo *dead = c.info(server.url("/nothere.html"));
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->Status, "not found");
    EXPECT_EQ(dead->LinksFrom, QStringList{server.url("/go/dead")});
    for (const char *path : {"/lf.html", "/crlf.gif", "/tab.html"})
        EXPECT_EQ(c.status(server.url(path)), "ok") << path;
    for (const RecordedRequest &r : server.requests())
        EXPECT_FALSE(r.path.endsWith("r1/")) << r.target.constData();
}

// A start URL without an extension still names a folder for the rules that
// need one: its pages are read, but it is fetched without a "/".
TEST(LinkChecker, AnExtensionlessStartIsAFolderForTheRulesOnly)
{
    LoopbackServer server;
    // The link resolves against the address as fetched: from /site it leads to /site/a.html, from
    // /site/ it would lead to /site/site/a.html.
    server.setReply("/site", html("<a href=\"site/a.html\">a</a>"));
    server.setReply("/site/a.html", html("<a href=\"b.html\">b</a>"));
    server.setReply("/site/b.html", html("end"));
    Checked c;
    c.engine.Start(server.url("/site"));
    // RootURL has the slash that the folder rules need, while the first request on the server,
    // checked last, went out without it.
    EXPECT_EQ(c.engine.RootURL(), server.url("/site/"));
    EXPECT_FALSE(c.engine.StartPageOnly());
    EXPECT_EQ(c.status(server.url("/site/b.html")), "ok"); // a.html was read
    EXPECT_EQ(server.requests().first().target, "/site");
}

// A web page must not learn which local files exist: its file:// links are
// never looked up, even with external links checked. A check that starts
// at a local file still reads local files.
TEST(LinkChecker, AWebPageNeverReadsTheLocalDisk)
{
    QTemporaryDir dir;
    QFile secret(dir.filePath("secret.html"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // The file exists and has content, so a lookup would leave traces in Available, Size or
    // FileDate.
    secret.write("<a href=\"other.html\">o</a>");
    secret.close();
    const QString fileUrl = QUrl::fromLocalFile(secret.fileName()).toString();

    LoopbackServer server;
    server.setReply("/", html("<a href=\"" + fileUrl.toUtf8() + "\">f</a>"));
    Checked c;
    // With external links off the row could be skipped for that reason alone; switched on, the
    // refusal has to come from the rule about local files.
    c.engine.CheckExternalLinks = true;
    c.engine.Start(server.url("/"));
    const TWebFileInfo *probe = c.info(fileUrl);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Status, "skip external");
    EXPECT_FALSE(probe->Available);
    EXPECT_EQ(probe->Size, 0);
    EXPECT_FALSE(probe->FileDate.isValid());
    // Nor on a recheck of that row.
    const int row = c.grid.RowOf(fileUrl);
    // Recheck may decline the row or accept it. If it accepts, the result must be awaited first,
    // since a pending row would prove nothing.
    if (c.engine.Recheck(row)) {
        QElapsedTimer timer;
        timer.start();
        while (c.grid.Cell(row, 1) == u"pending" && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked for again instead of using probe, so that the expectations hold for whatever info the
    // row has after the recheck.
    ASSERT_NE(c.info(fileUrl), nullptr);
    EXPECT_FALSE(c.info(fileUrl)->Available);
    EXPECT_EQ(c.info(fileUrl)->Size, 0);

    // A second engine with its own grid: the same file is read when it is itself the start
    // address.
    Checked local;
    local.engine.Start(fileUrl);
    EXPECT_EQ(local.status(fileUrl), "ok");
    ASSERT_NE(local.info(fileUrl), nullptr);
    EXPECT_GT(local.info(fileUrl)->Size, 0);
}

TEST(LinkChecker, WebPagesGetTheirLastModifiedDate)
{
    LoopbackServer server;
    ServerReply dated = html("<a href=\"old.html\">o</a>");
    // Appended to the Content-Type that html() set, which must stay for the page to be read for
    // links.
    dated.headers.emplaceBack("Last-Modified", "Thu, 17 Dec 2026 11:58:29 GMT");
    server.setReply("/", dated);
    ServerReply old = html("old");
    // The older form with a full weekday and a two-digit year; 94 has to come out as 1994.
    old.headers.emplaceBack("Last-Modified", "Sunday, 06-Nov-94 08:49:37 GMT");
    server.setReply("/old.html", old);
    Checked c;
    c.engine.Start(server.url("/"));
    ASSERT_NE(c.info(server.url("/")), nullptr);
    EXPECT_EQ(c.info(server.url("/"))->FileDate, QDateTime(QDate(2026, 12, 17), QTime(11, 58, 29), Qt::UTC));
    ASSERT_NE(c.info(server.url("/old.html")), nullptr);
    EXPECT_EQ(c.info(server.url("/old.html"))->FileDate, QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC));
    // In the link checker's grid column 5 shows the date, where the load-time checker has its
    // first speed.
    EXPECT_FALSE(c.grid.Cell(c.grid.RowOf(server.url("/")), 5).isEmpty());
}

TEST(HttpDate, ReadsTheThreeFormsAndNothingElse)
{
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    // The last text shows that case and surrounding blanks do not matter.
    for (const char *text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "  sun, 06 nov 1994 08:49:37 GMT "})
        EXPECT_EQ(net::ParseHttpDate(text), expected) << text;
    // Each text breaks one rule: nothing to read, no date at all, a zone other than GMT, a day the
    // month lacks, an hour over 23, a one-digit hour, a missing year and a missing time. All must
    // give an invalid date, not a guessed one.
    for (const char *text : {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 31 Feb 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 8:49:37 GMT",
                             "Sun Nov  6 08:49:37", "Sunday, 06-Nov-94 GMT"})
        EXPECT_FALSE(net::ParseHttpDate(text).isValid()) << text;
}

// The program's proxy setting and time-out reach every request of a check.
TEST(LinkChecker, GoesThroughTheProgramsProxyWithItsTimeOut)
{
    // The settings are global to the program, so a copy is kept and put back for the tests that
    // follow.
    const TRegistryEintraege saved = RegistryEintraege;
    LoopbackServer proxy;
    proxy.setReply("/", html("<a href=\"a.html\">a</a><a href=\"slow.html\">s</a>"));
    proxy.setReply("/a.html", html("a"));
    ServerReply hang;
    hang.hang = true;
    proxy.setReply("/slow.html", hang);
    RegistryEintraege.IDProxyVorauswahl = 1;
    RegistryEintraege.IDGlobProxy = QStringLiteral("127.0.0.1");
    RegistryEintraege.IDGlobProxyPort = QString::number(proxy.port());
    // A small value, so that the hanging page ends by time-out without holding up the test.
    RegistryEintraege.IDTimeOut = 1;

    Checked c;
    // Nothing listens on port 1: only the proxy can answer.
    c.engine.Start(QStringLiteral("http://127.0.0.1:1/"));
    // Restored straight after the check and before the first assertion, because a failing ASSERT
    // leaves the function and would pass the proxy on to later tests.
    RegistryEintraege = saved;
    EXPECT_EQ(c.status("http://127.0.0.1:1/a.html"), "ok");
    EXPECT_EQ(c.status("http://127.0.0.1:1/slow.html"), "time-out expired");
    // The start page and its two links. Fewer requests would mean that something did not come
    // through the proxy, and the loop below could pass on an empty list.
    ASSERT_GE(proxy.requestCount(), 3);
    for (const RecordedRequest &r : proxy.requests())
        EXPECT_TRUE(r.viaProxy) << r.target.constData();
}

// A status line is no answer: whatever broke the headers off, or an answer
// that never got past its interim 1xx, is a broken row with its reason, and
// so is a body that broke off.
TEST(LinkChecker, AnAnswerThatBrokeOffIsABrokenRowWithItsReason)
{
    LoopbackServer server;
    auto raw = [](const QByteArray &bytes, int dripBytes = 0) {
        ServerReply reply;
        reply.raw = bytes;
        reply.dripBytes = dripBytes;
        // With dripBytes set the bytes go out in portions 100 ms apart, so the connection is never
        // idle for long although the answer does not end in time.
        reply.dripIntervalMs = dripBytes > 0 ? 100 : 0;
        return reply;
    };
    // The lines are short, but together the fillers make 85890 bytes, so this case tests the limit
    // on the headers as a whole where /longline tests a single line.
    QByteArray manyHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    for (int i = 0; i < 1000; ++i)
        manyHeaders += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(70, 'f') + "\r\n";
    // About 12900 bytes, sent 12 at a time every 100 ms, would take some 107 seconds. The total
    // time-out of 1.5 seconds has to end it.
    QByteArray slowHeaders = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 1000; ++i)
        slowHeaders += "X-Slow: " + QByteArray::number(i) + "\r\n";
    // Announces 5000 bytes and delivers the 18 of a complete title element before the connection
    // closes.
    const QByteArray cut = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n<title>cut</title>";
    const struct {
        const char *path;
        ServerReply reply;
        // Null where the wording is left open; such a row must still be broken and must not be ok.
        const char *status;
    } cases[] = {
        {"/longline", raw("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(300 * 1024, 'l') + "\r\n\r\nbody"),
         "invalid server response"},
        {"/manyheaders", raw(manyHeaders + "\r\n<title>x</title>"), "invalid server response"},
        {"/endlessheaders", raw(slowHeaders, 12), "time-out expired"},
        {"/processing", raw(QByteArray("HTTP/1.1 102 Processing\r\n\r\n").repeated(1000), 28), "time-out expired"},
        {"/continue", raw("HTTP/1.1 100 Continue\r\n\r\n"), nullptr},
        // The connection closes inside the headers.
        {"/statusonly", raw("HTTP/1.1 200 OK\r\n"), "invalid server response"},
        {"/cutheaders", raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Cut: y"), "invalid server response"},
        {"/cut.html", raw(cut), "Error"},
        {"/cut.gif", raw("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "10\r\n0123456789abcdef\r\n"),
         "Error"},
    };
    QByteArray links;
    for (const auto &c : cases) {
        server.setReply(c.path, c.reply);
        links += "<a href=\"" + QByteArray(c.path).mid(1) + "\">x</a>";
    }
    server.setReply("/", html(links));

    Checked c;
    // Makes the engine use the time-outs set here instead of the program's settings.
    c.engine.NetFromSettings = false;
    // Connect and idle limits lie well above the total limit, so the dripping answers can only be
    // ended by the total one.
    c.engine.ConnectTimeoutMs = c.engine.IdleTimeoutMs = 5000;
    c.engine.TotalTimeoutMs = 1500;
    c.engine.Start(server.url("/"));
    for (const auto &e : cases) {
        const TWebFileInfo *info = c.info(server.url(QString::fromLatin1(e.path)));
        ASSERT_NE(info, nullptr) << e.path;
        EXPECT_NE(info->Status.toStdString(), "ok") << e.path;
        if (e.status) {
            EXPECT_EQ(info->Status.toStdString(), e.status) << e.path;
        }
        if (info->Status == u"invalid server response")
            EXPECT_EQ(info->ErrorCode, 12152) << e.path;
        // An interim 1xx code must not be kept as the final result of the request.
        EXPECT_FALSE(info->ErrorCode >= 100 && info->ErrorCode < 200) << e.path << " " << info->ErrorCode;
        // These rows did get a 200, so they are recognised by their error text; the class Broken
        // is asked of the others.
        if (info->Status == u"Error") // the page's text could not be read
            EXPECT_EQ(info->ErrorText, "Retrieval Interrupted") << e.path;
        else
            EXPECT_EQ(ClassifyRow(*info), TRowClass::Broken) << e.path;
        // Two of the answers, /cut.html and /manyheaders, contain a whole title element, and even
        // that must not reach the row.
        EXPECT_TRUE(info->Title.isEmpty()) << e.path;
    }
}

TEST(LinkChecker, RefusesAddressesLongerThan8KiB)
{
    LoopbackServer server;
    // 9005 characters, above the limit of 8192 before the server's own address is added.
    const QByteArray longName = QByteArray(9000, 'x') + ".html";
    server.setReply("/", html("<a href=\"" + longName + "\">l</a><a href=\"ok.html\">o</a>"));
    server.setReply("/ok.html", html("ok"));
    Checked c;
    c.engine.Start(server.url("/"));
    const TWebFileInfo *refused = c.info(server.url("/" + QString::fromLatin1(longName)));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->Status, "invalid URL");
    EXPECT_EQ(ClassifyRow(*refused), TRowClass::Broken);
    // The start page and ok.html: the long address was refused before anything was sent, and the
    // check went on after it.
    EXPECT_EQ(server.requestCount(), 2);
}

// Page bodies are read for their links and not kept with the rows.
TEST(LinkChecker, RowsDoNotKeepPageText)
{
    LoopbackServer server;
    // The blanks make the body large enough to matter if each row kept its own.
    server.setReply("/", html("<a href=\"a.html\">a</a>" + QByteArray(100000, ' ')));
    server.setReply("/a.html", html("a"));
    Checked c;
    int texts = 0;
    QObject::connect(&c.engine, &TsxLinkChecker::URLInfo, [&](const TWebFileInfo &info) {
        texts += !info.PageText.isEmpty();
    });
    c.engine.Start(server.url("/"));
    EXPECT_EQ(texts, 2); // handed to whoever listens ...
    for (int row = 0; row < c.grid.RowCount(); ++row)
        EXPECT_TRUE(c.grid.Info(row)->PageText.isEmpty()); // ... and not kept
}

// A generated site with every feature above: the check must find exactly the
// links the site is known to break.
TEST(LinkChecker, ReportsTheKnownBrokenSetOfAGeneratedSite)
{
    LoopbackServer server;
    const vt::test::GeneratedSite site = vt::test::ServeGeneratedSite(server, 150);
    // With nothing broken in the site the comparison below would also pass for a check that finds
    // nothing.
    ASSERT_FALSE(site.broken.isEmpty());
    Checked c;
    c.engine.MaxThreadCount = 8;
    c.engine.Start(site.root);
    QSet<QString> broken;
    for (int row = 0; row < c.grid.RowCount(); ++row)
        if (ClassifyRow(*c.grid.Info(row)) == TRowClass::Broken)
            broken << c.grid.Cell(row, 0);
    // A set has no fixed order, so both sides are sorted and joined. A failure then shows the
    // addresses one per line.
    auto listed = [](const QSet<QString> &urls) {
        QStringList list = urls.values();
        list.sort();
        return list.join(u'\n').toStdString();
    };
    EXPECT_EQ(listed(broken), listed(site.broken));
    // Every generated page must have a row, broken or not. Multiples of five have addresses
    // without an extension: 10 is doc/10, 7 is p/7.html.
    for (int i = 1; i < 150; ++i)
        EXPECT_GE(c.grid.RowOf(site.root + (i % 5 == 0 ? QStringLiteral("doc/%1") : QStringLiteral("p/%1.html")).arg(i)), 0) << i;
    for (int i : {7, 57, 107}) // reached only through a tag broken by a line feed
        EXPECT_GE(c.grid.RowOf(site.root + QStringLiteral("lf/%1.html").arg(i)), 0) << i;
}

// Links and title, read as the parser goes, are those of a walk over the
// finished tree: elements closed by others or never closed count, and the
// title is the text of the first title up to the end tag that closes it.
TEST(CollectLinks, ReadsEveryElementAndTheFirstTitle)
{
    // The inputs leave tags open, nest a title in a title or end inside a tag. A link that is only
    // a fragment yields nothing, others lose their fragment, and a tag cut off by the end of the
    // text, as in the second case, does not count.
    struct Case {
        const char *html;
        QStringList links;
        const char *title; // nullptr: none found
    };
    const Case cases[] = {
        {"<p><a href=a.html>x<div><A HREF='b.html#f'>y<table background=t.gif><td background=c.gif>"
         "<img src=i.gif lowsrc=l.gif><a href=#top>",
         {"a.html", "b.html", "t.gif", "c.gif", "i.gif", "l.gif"}, nullptr},
        {"<ul><li><a href=1>one<li><a href=2>two</ul><a href=3", {"1", "2"}, nullptr},
        {"<title>A<b>B</b>C</title>D<title>E</title>", {}, "ABC"},
        {"<title>A<title>B</title>C</title>D", {}, "ABC"},
        {"<b><title>A &amp; B</b>C<b>D<title>E", {}, "A & B"},
        {"<title></title><title>x</title>", {}, ""},
        {"<title>open to the end<a href=in.html>", {"in.html"}, "open to the end"},
    };
    for (const Case &c : cases) {
        QStringList links;
        // CollectLinks leaves the variable alone when there is no title. The preset text tells
        // that case from an empty title, which sets it to "".
        QString title = QStringLiteral("unchanged");
        CollectLinks(c.html, kAllLinkTags, nullptr, links, title);
        EXPECT_EQ(links, c.links) << c.html;
        EXPECT_EQ(title, c.title ? QString::fromUtf8(c.title) : QStringLiteral("unchanged")) << c.html;
    }
}

// 16 MB of elements that are never closed, just under the fetch cap, are
// read within a small multiple of their size: a child process that may take
// 256 MB more than it holds reads them whole.
TEST(CollectLinks, APageOfUnclosedElementsCostsAFewTimesItsSize)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' memory would be counted";
    // Seven elements, none closed, with exactly one link among them, so the number of links tells
    // how many copies were read.
    const QByteArray unit = "<b><i><font><table><tr><td><a href=x>";
    QByteArray page;
    // Reserved in full, so that appending does not leave larger buffers behind that would count
    // towards the child's starting figure.
    page.reserve(16 << 20);
    while (page.size() + unit.size() < (16 << 20))
        page += unit;
    // The limit is set in a child because a lowered hard limit cannot be raised again, and because
    // running out of memory there must not end the whole test program.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A crash in the child is an expected way to fail and should not write a core file of this
        // size.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // What the child holds now, the page included, plus 256 MB, which is sixteen times the
        // page.
        const rlim_t bytes = dataBytes() + (rlim_t(256) << 20);
        const rlimit data{bytes, bytes};
        ::setrlimit(RLIMIT_DATA, &data);
        // Set before the attempt and replaced only when CollectLinks returns, so an exception
        // leaves it at 2. The child then ends with _exit, which skips the cleanup and the test
        // output that belong to the parent.
        int code = 2; // out of memory (or any other throw)
        try {
            QStringList links;
            QString title;
            CollectLinks(page, kAllLinkTags, nullptr, links, title);
            // The page holds 453438 copies of 37 bytes and must give as many links; a reader that
            // gave up early would stay within the memory but return 1.
            code = links.size() == page.size() / unit.size() ? 0 : 1;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Both parts are needed: a child killed by a signal has no exit code, and one that exited may
    // still report 1 or 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
