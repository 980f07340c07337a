/*
 * Runs complete queries through TQueryRun against a loopback HTTP server, so that fetching,
 * parsing and signals are tested together. The helpers build numbered result pages and engines
 * whose URLs carry the engine name as first path segment, which lets replies and request counts be
 * told apart by engine and term. Signals are connected before Start so that no early change is
 * missed; the tests then turn the event loop, and read results and failure reasons once the run
 * has ended.
 */
#include "sitecheck/engine/queryrun.h"

#include "common/stringtable.h"

#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

QByteArray resultPage(int from, int to)
{
    QByteArray p = "<html><body><ol>";
    for (int i = from; i <= to; ++i)
        p += "<li n=" + QByteArray::number(i) + "><a href=\"http://site" + QByteArray::number(i)
            + ".example/page\">r</a></li>\n";
    return p + "</ol></body></html>";
}

TEngineInfo engineAt(const LoopbackServer &server, const QString &name, bool reset)
{
    TEngineInfo e;
    e.Text = name;
    e.URL = server.url(QStringLiteral("/%1/$SEARCHTERM/first").arg(name));
    // With a start factor of 1 and ten results a page, the second request ends in /10 and the
    // third in /20, so replies have to be set up under those paths.
    e.URLNext = server.url(QStringLiteral("/%1/$SEARCHTERM/$PERPAGE").arg(name));
    e.TitleBegin = QStringLiteral("<li n=*>");
    e.MatchesStart = QStringLiteral("<ol>");
    e.StartNextMatches = 1;
    e.ResetCounter = reset;
    return e;
}

// Runs the event loop until the run finishes; false after the time limit.
bool waitFinished(TQueryRun &run, int ms = 10000)
{
    // For a run that has already ended, Finished would not come again and the loop would wait out
    // the whole limit.
    if (!run.IsRunning())
        return true;
    QEventLoop loop;
    QObject::connect(&run, &TQueryRun::Finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a shot still pending when the run finishes first
    // is dropped along with the loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return !run.IsRunning();
}

int countOf(const LoopbackServer &server, const QByteArray &prefix)
{
    int n = 0;
    for (const auto &r : server.requests())
        n += r.path.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

TEST(QueryRun, FetchesExactlyThePagesNeededAndKeepsTermsApart)
{
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    for (const char *term : {"/count/kw/", "/count/KW/"}) {
        server.setReply(QByteArray(term) + "first", ServerReply::text(200, "OK", resultPage(1, 10)));
        server.setReply(QByteArray(term) + "10", ServerReply::text(200, "OK", resultPage(11, 20)));
        server.setReply(QByteArray(term) + "20", ServerReply::text(200, "OK", resultPage(21, 30)));
    }
    server.setReply("/reset/kw/first", ServerReply::text(200, "OK", resultPage(1, 10)));
    // Four results are less than a full page, which ends this job at two requests and 10 + 4 = 14
    // links.
    server.setReply("/reset/kw/10", ServerReply::text(200, "OK", resultPage(1, 4)));

    TEngines engines;
    engines.Items = {engineAt(server, QStringLiteral("count"), false), engineAt(server, QStringLiteral("reset"), true),
                     engineAt(server, QStringLiteral("broken"), false)};
    // A job is an engine index and a term. The terms kw and KW must stay separate jobs, and no
    // reply is set up for the engine named broken, whose job has to fail.
    TQueryRun run(engines, {{0, QStringLiteral("kw")}, {0, QStringLiteral("KW")}, {1, QStringLiteral("kw")},
                            {2, QStringLiteral("kw")}},
                  25, AllLinkKinds);
    std::vector<int> finalStates(4, -1);
    QObject::connect(&run, &TQueryRun::RowStateChanged, [&](int job, int state) { finalStates[job] = state; });
    run.Start();
    ASSERT_TRUE(waitFinished(run));

    EXPECT_EQ(run.QueryErrorCount(), 1);
    EXPECT_EQ(finalStates, (std::vector<int>{RowCompleted, RowCompleted, RowCompleted, RowError}));
    // 25 results at 10 a page: three pages, never a fourth.
    EXPECT_EQ(countOf(server, "/count/kw/"), 3);
    EXPECT_EQ(countOf(server, "/count/KW/"), 3);
    EXPECT_EQ(countOf(server, "/reset/kw/"), 2);
    const auto results = run.Results();
    // The failed job has no entry, so a position in the results is not in general a job number.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Term, QStringLiteral("kw"));
    EXPECT_EQ(results[1].Term, QStringLiteral("KW"));
    EXPECT_EQ(results[0].Links.size(), 25);
    EXPECT_EQ(results[0].Links[6], QStringLiteral("http://site7.example/page"));
    EXPECT_EQ(results[2].EngineName, QStringLiteral("reset"));
    EXPECT_EQ(results[2].Links.size(), 14);
}

TEST(QueryRun, StopEndsHangingFetchesWithinASecond)
{
    LoopbackServer server;
    ServerReply hang;
    hang.hang = true;
    server.setReply("/hang/kw/first", hang);
    server.setReply("/count/kw/first", ServerReply::text(200, "OK", resultPage(1, 3)));
    server.setReply("/count/kw/10", ServerReply::text(200, "OK", resultPage(1, 3))); // nothing new: done
    TEngines engines;
    engines.Items = {engineAt(server, QStringLiteral("hang"), false), engineAt(server, QStringLiteral("count"), false)};
    TQueryRun run(engines, {{0, QStringLiteral("kw")}, {1, QStringLiteral("kw")}}, 30, AllLinkKinds);
    bool countDone = false;
    QObject::connect(&run, &TQueryRun::RowStateChanged, [&](int job, int state) {
        countDone = countDone || (job == 1 && state == RowCompleted);
    });
    run.Start();
    QElapsedTimer waited;
    waited.start();
    while (!countDone && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(countDone);
    // Two requests come from the count engine and one is the hanging fetch. Without this wait,
    // Stop could run before that fetch had reached the server, and the time measured would prove
    // nothing.
    ASSERT_TRUE(server.waitForRequests(3));

    QElapsedTimer stopping;
    stopping.start();
    run.Stop();
    EXPECT_LT(stopping.elapsed(), 1000);
    // No event loop runs between Stop and this check, so Stop itself has to end the run before it
    // returns.
    EXPECT_FALSE(run.IsRunning());
    const auto results = run.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].EngineName, QStringLiteral("count"));
    EXPECT_EQ(results[0].Links.size(), 3);
}

TEST(QueryRun, NeverMoreThanSixteenQueriesAtOnce)
{
    LoopbackServer server;
    ServerReply slow = ServerReply::text(200, "OK", resultPage(1, 2));
    // The delay makes requests overlap; with instant replies the peak could stay low even without
    // a limit.
    slow.delayMs = 100;
    server.setDefaultReply(slow);
    TEngines engines;
    engines.Items = {engineAt(server, QStringLiteral("slow"), false)};
    std::vector<TQueryJob> jobs;
    for (int i = 0; i < 40; ++i)
        jobs.push_back({0, QStringLiteral("t%1").arg(i)});
    TQueryRun run(engines, jobs, 30, AllLinkKinds);
    run.Start();
    ASSERT_TRUE(waitFinished(run));
    // Each job reads its page, then one more that brings nothing new.
    EXPECT_EQ(server.requestCount(), 80);
    EXPECT_LE(server.maxOpenRequests(), TQueryRun::MaxParallel);
    // The lower bound fails a run that fetches one page after the other, which would meet the
    // upper bound too.
    EXPECT_GE(server.maxOpenRequests(), 2);
    EXPECT_EQ(run.Results().size(), 40u);
}

TEST(QueryRun, TermsGoOutInOneCharsetAndMatchesAreCountedPerResult)
{
    LoopbackServer server;
    server.setReply("/enc", ServerReply::text(200, "OK", resultPage(1, 3)));
    server.setReply("/enc/next", ServerReply::text(200, "OK", resultPage(1, 3))); // nothing new: done
    TEngineInfo e;
    e.Text = QStringLiteral("enc");
    e.URL = server.url(QStringLiteral("/enc?q=$SEARCHTERM"));
    e.URLNext = server.url(QStringLiteral("/enc/next?q=$SEARCHTERM&n=$PERPAGE"));
    e.TitleBegin = QStringLiteral("<li n=*>");
    e.MatchesStart = QStringLiteral("<ol>");
    TEngines engines;
    engines.Items = {e};
    TQueryRun run(engines, {{0, QStringLiteral(" \u00FC \u00E9 ")}}, 30, AllLinkKinds);
    QList<int> counts;
    QObject::connect(&run, &TQueryRun::RowMatchesChanged, [&](int, int count) { counts << count; });
    run.Start();
    ASSERT_TRUE(waitFinished(run));

    QList<QByteArray> targets;
    for (const auto &r : server.requests())
        targets << r.target;
    // The outer blanks are trimmed and both URLs carry the same single-byte encoding. The engine
    // leaves StartNextMatches at its default, which gives n=0 for the second page.
    EXPECT_EQ(targets, (QList<QByteArray>{"/enc?q=%FC+%E9", "/enc/next?q=%FC+%E9&n=0"}));
    // The count is reported once per new result; the second page repeats 1 to 3 and so adds no
    // signal.
    EXPECT_EQ(counts, (QList<int>{1, 2, 3}));
}

TEST(QueryRun, ARunWithoutJobsFinishesAtOnceWithoutResults)
{
    TQueryRun run(TEngines(), {{0, QStringLiteral("kw")}}, 30, AllLinkKinds); // no engine: nothing to ask
    bool finished = false;
    QObject::connect(&run, &TQueryRun::Finished, [&] { finished = true; });
    run.Start();
    // One round of events is allowed for Finished to arrive, in case it is not emitted inside
    // Start.
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished);
    EXPECT_EQ(run.QueryThreadCount(), 0);
    EXPECT_TRUE(run.Results().empty());
}

// A server that drips its answer (a byte of the page, a header line or an
// interim "102 Processing" now and then, never silent for long) holds a query
// only for the options' time-out: then the job is an error with its reason,
// in the interface language, whatever status line came first.
TEST(QueryRun, ADrippingServerEndsTheQueryAtTheTimeOutAsAnError)
{
    LoopbackServer server;
    // At one byte every 200 ms the added blanks alone would take over five hours, so the test
    // depends on the query being cut off.
    ServerReply body = ServerReply::text(200, "OK", resultPage(1, 3) + QByteArray(100000, ' '));
    body.dripBytes = 1;
    body.dripIntervalMs = 200;
    server.setReply("/body/kw/first", body);
    ServerReply headers;
    headers.raw = "HTTP/1.1 200 OK\r\n" + QByteArray("X-Filler: f\r\n").repeated(1000);
    // 13 bytes is the length of one filler line, so the thousand lines would last about 200
    // seconds.
    headers.dripBytes = 13;
    headers.dripIntervalMs = 200;
    server.setReply("/headers/kw/first", headers);
    ServerReply interim;
    interim.raw = QByteArray("HTTP/1.1 102 Processing\r\n\r\n").repeated(1000);
    // 27 bytes is exactly one interim response, so each step delivers a complete one.
    interim.dripBytes = 27;
    interim.dripIntervalMs = 200;
    server.setReply("/interim/kw/first", interim);
    TEngines engines;
    for (const char *name : {"body", "headers", "interim"})
        engines.Items.push_back(engineAt(server, QLatin1String(name), false));
    TQueryRun run(engines, {{0, QStringLiteral("kw")}, {1, QStringLiteral("kw")}, {2, QStringLiteral("kw")}}, 30,
                  AllLinkKinds);
    // The pauses of 200 ms are well below this limit, so a time-out that restarted with incoming
    // data would not fire.
    run.Net.timeOutMs = 1000;
    LanguageDispatcher::instance().setActiveLanguage(LangGerman);
    std::vector<int> finalStates(3, -1);
    QObject::connect(&run, &TQueryRun::RowStateChanged, [&](int job, int state) { finalStates[job] = state; });
    run.Start();
    // The language changes back while the queries are still under way. The reasons are expected in
    // German below, so they must use the language that was active at Start, not the one at the
    // time of failure.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
    ASSERT_TRUE(waitFinished(run, 15000)) << "a dripping server held the run";
    EXPECT_EQ(run.QueryErrorCount(), 3);
    EXPECT_EQ(finalStates, (std::vector<int>{RowError, RowError, RowError}));
    EXPECT_TRUE(run.Results().empty());
    const QString timedOut = StringTable(QStringLiteral("net")).text(QStringLiteral("TimedOut"), LangGerman);
    for (int job = 0; job < 3; ++job)
        EXPECT_EQ(run.FailureReason(job), timedOut) << job;
}
