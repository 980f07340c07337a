/*
 * Runs the TsxPostIt engine against a loopback HTTP server and checks what it sends, what it
 * reports and which reply pages it leaves on disk. A test sets up server replies, attaches a
 * Recorder, calls Start with a list of jobs and waits until the completion signal has been
 * counted. The Recorder has to be attached before Start, since the first start signals arrive
 * before that call returns. Later tests cover the dated report folder, which needs no server, and
 * the progress box that a replaceable factory supplies.
 */
#include "submission/engine/postit.h"
#include "submission/engine/reportfolder.h"
#include "support/loopbackserver.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

// Builds a job that is sent as GET because its post data is the marker; a test that wants a POST
// overwrites that field with the body. The reply file is named after the job, so two jobs with the
// same name compete for one file name.
TEineEngine getJob(const QString &url, const QString &name, int nr)
{
    TEineEngine job;
    job.RequestURL = url;
    job.ServiceName = name;
    job.EngineNr = nr;
    job.PostData = QString::fromLatin1(kGetMarker);
    job.ReplyFileName = name + QStringLiteral(".html");
    job.ReplySubDir = QStringLiteral("My Site");
    job.SubmissionPageURL = QStringLiteral("http://submit.example.com/") + name;
    return job;
}

// Records every event of one engine in the order they arrive.
struct Recorder {
    QList<TWebResult> started;
    QList<TWebResult> completed;
    QList<int> threadCounts;
    QStringList order; // "start:<name>", "done:<name>", "cancel", "completed"
    int completions = 0;
    // Declared last, so it is destroyed first: the connections are gone before the lists that the
    // handlers write to.
    QObject context; // ends the connections with the recorder

    explicit Recorder(TsxPostIt &engine)
    {
        QObject::connect(&engine, &TsxPostIt::OnStartThread, &context, [this](const TWebResult &r) {
            started.append(r);
            order.append(QStringLiteral("start:") + r.Suchdienst);
        });
        QObject::connect(&engine, &TsxPostIt::OnPostComplete, &context, [this](const TWebResult &r) {
            completed.append(r);
            order.append(QStringLiteral("done:") + r.Suchdienst);
        });
        QObject::connect(&engine, &TsxPostIt::OnPostThreadsChange, &context, [this](int active, int) { threadCounts.append(active); });
        QObject::connect(&engine, &TsxPostIt::OnCancel, &context, [this] { order.append(QStringLiteral("cancel")); });
        QObject::connect(&engine, &TsxPostIt::OnCompleted, &context, [this] {
            ++completions;
            order.append(QStringLiteral("completed"));
        });
    }
    // `count` is the total since this recorder was made, so a second run under the same recorder
    // is awaited with 2. qWaitFor keeps the event loop running while it polls, which lets pending
    // events be delivered; false means the time ran out.
    bool waitForCompletion(int count = 1, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return completions >= count; }, ms);
    }
    // Returns the first entry with that name, so a test that uses it needs distinct job names. The
    // pointer refers into `completed` and must not be kept while further results can arrive. It is
    // null when the job left no entry.
    const TWebResult *result(const QString &name) const
    {
        for (const TWebResult &r : completed) {
            if (r.Suchdienst == name)
                return &r;
        }
        return nullptr;
    }
};

// Members are destroyed in reverse order, so the engine goes first, while its reply folder and the
// server still exist. Each test gets a fresh set, and a changed time-out or proxy does not carry
// over.
class PostItTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        engine.setStorageDirectory(replies.path());
        engine.TimeOut = 5;
    }
    LoopbackServer server;
    QTemporaryDir replies;
    TsxPostIt engine;
};

// An address on 127.0.0.1 where nothing listens any more.
QString closedPortUrl()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; its number has to be read before close.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/closed").arg(port);
}

} // namespace

TEST_F(PostItTest, SendsGetAndPostJobsAndSavesEachReplyUnderItsOwnName)
{
    server.setReply("/get", ServerReply::text(200, "OK", "<html>get</html>"));
    server.setReply("/post", ServerReply::text(201, "Created", "<html>post</html>"));
    TEineEngine get = getJob(server.url("/get?url=http%3A%2F%2Fmy.example&x=a+b"), QStringLiteral("Alpha"), 7);
    // This job names its own URL as the referrer, while the POST job leaves the flag alone and
    // falls back to DefaultReferrer.
    get.ReferrerIsURL = true;
    TEineEngine post = getJob(server.url("/post"), QStringLiteral("Alpha"), 8); // same name: second file
    post.PostData = QStringLiteral("title=My+Site&lang=en");
    engine.DefaultReferrer = QStringLiteral("http://maker.example.com/");
    Recorder events(engine);

    engine.Start({get, post});
    ASSERT_TRUE(events.waitForCompletion());

    ASSERT_EQ(server.requestCount(), 2);
    // Both requests run at the same time and may arrive in either order, so each is recognised by
    // its path.
    for (const auto &seen : server.requests()) {
        EXPECT_EQ(seen.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.0; Win32)");
        if (seen.path == "/get") {
            EXPECT_EQ(seen.method, "GET");
            // The query must arrive exactly as written: %3A is not decoded and the plus sign is
            // not escaped again.
            EXPECT_EQ(seen.target, "/get?url=http%3A%2F%2Fmy.example&x=a+b");
            EXPECT_EQ(seen.header("Referer"), get.RequestURL.toUtf8());
        } else {
            EXPECT_EQ(seen.method, "POST");
            EXPECT_EQ(seen.body, "title=My+Site&lang=en");
            EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(seen.header("Referer"), "http://maker.example.com/");
        }
    }

    ASSERT_EQ(events.completed.size(), 2);
    QStringList files;
    for (const TWebResult &r : events.completed) {
        EXPECT_EQ(r.Suchdienst, QStringLiteral("Alpha"));
        EXPECT_EQ(r.URLAnmeldeseite, QStringLiteral("http://submit.example.com/Alpha"));
        EXPECT_TRUE(r.Date.isValid());
        QFile file(r.PfadAntwortSeite);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << r.PfadAntwortSeite.toStdString();
        // The engine number tells the two jobs apart, as they share a name. It also proves that
        // each entry points to its own reply and not to the other job's file.
        EXPECT_EQ(file.readAll(), r.EngineNr == 7 ? "<html>get</html>" : "<html>post</html>");
        EXPECT_EQ(r.Fehlercode, r.EngineNr == 7 ? 200 : 201);
        files.append(QFileInfo(r.PfadAntwortSeite).fileName());
    }
    // Which job finishes first, and so gets the plain name, is not fixed; sorting makes the
    // comparison independent of it.
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("Alpha.html"), QStringLiteral("Alpha_001.html")}));
    // The reply path is the storage directory, then the day, then the job's ReplySubDir.
    const QString folder = replies.path() + QLatin1Char('/') + DateStamp(QDate::currentDate()) + QStringLiteral("/My Site/");
    EXPECT_EQ(QFileInfo(events.completed.first().PfadAntwortSeite).path() + QLatin1Char('/'), folder);
    EXPECT_EQ(events.order.last(), QStringLiteral("completed"));
    EXPECT_EQ(events.completions, 1);
    EXPECT_EQ(engine.Results().size(), 2);
}

TEST_F(PostItTest, EntriesForRefusedRedirectedHangingAndUnreachableServices)
{
    server.setReply("/missing", ServerReply::text(404, "Not Found", "no"));
    server.setReply("/moved", ServerReply::redirect(302, server.url("/elsewhere").toUtf8()));
    ServerReply hang;
    hang.hang = true;
    server.setReply("/hang", hang);
    ServerReply drip = ServerReply::text(200, "OK", "abcdef");
    drip.dripBytes = 2;
    drip.dripIntervalMs = 600; // 1.8 s in all, but never 1 s without data
    server.setReply("/drip", drip);
    // One second is less than the 1.8 s the dripping reply takes but more than its 0.6 s gaps. The
    // test thus shows that the time-out measures silence, not the length of the request.
    engine.TimeOut = 1;
    // With saving off, even the successful reply must have an empty path in its entry.
    engine.SaveReplyPages = false;
    Recorder events(engine);

    engine.Start({getJob(server.url("/missing"), QStringLiteral("Missing"), 1),
                  getJob(server.url("/moved"), QStringLiteral("Moved"), 2),
                  getJob(server.url("/hang"), QStringLiteral("Hang"), 3),
                  getJob(server.url("/drip"), QStringLiteral("Drip"), 4),
                  getJob(closedPortUrl(), QStringLiteral("Closed"), 5)});
    ASSERT_TRUE(events.waitForCompletion());

    struct Expected {
        const char *name;
        int code;
        const char *message; // empty: any non-empty text
    };
    // A refused page (404) becomes -1 with the server's reason text, while a redirect keeps its
    // code 302 and is not followed. The hanging and the closed service have no status line, so
    // their texts come from the engine.
    for (const Expected &e : {Expected{"Missing", -1, "Not Found"}, Expected{"Moved", 302, "Found"},
                              Expected{"Hang", -1, "Time out expired"}, Expected{"Drip", 200, "OK"},
                              Expected{"Closed", -1, "The server refused the connection."}}) {
        const TWebResult *r = events.result(QString::fromLatin1(e.name));
        ASSERT_NE(r, nullptr) << e.name;
        EXPECT_EQ(r->Fehlercode, e.code) << e.name;
        if (*e.message) {
            EXPECT_EQ(r->Fehlermeldung, QString::fromLatin1(e.message)) << e.name;
        } else {
            EXPECT_FALSE(r->Fehlermeldung.isEmpty()) << e.name;
        }
        EXPECT_TRUE(r->PfadAntwortSeite.isEmpty()) << e.name;
    }
    EXPECT_EQ(events.completions, 1);
}

TEST_F(PostItTest, HostileServersEndAsFailuresAndNoPageIsSavedForThem)
{
    // 17 MiB is over the engine's size limit, so the job must fail although the status is 200.
    ServerReply huge = ServerReply::text(200, "OK", QByteArray(17 * 1024 * 1024, 'h'));
    ServerReply garbage;
    garbage.raw = "garbage, not HTTP\r\n\r\n";
    ServerReply status;
    // A status code of two digits is enough for the answer not to count as HTTP.
    status.raw = "HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\nok";
    ServerReply endless;
    endless.endlessHeaders = true;
    // qCompress puts a four-byte length in front of the zlib stream. HTTP's deflate coding is the
    // bare zlib stream, so those four bytes are cut off.
    ServerReply deflated = ServerReply::text(200, "OK", qCompress(QByteArray("<html>page</html>")).mid(4));
    deflated.headers.emplaceBack("Content-Encoding", "deflate");
    server.setReply("/huge", huge);
    server.setReply("/garbage", garbage);
    server.setReply("/status", status);
    server.setReply("/endless", endless);
    server.setReply("/deflated", deflated);
    Recorder events(engine);

    engine.Start({getJob(server.url("/huge"), QStringLiteral("Huge"), 1),
                  getJob(server.url("/garbage"), QStringLiteral("Garbage"), 2),
                  getJob(server.url("/status"), QStringLiteral("Status"), 3),
                  getJob(server.url("/endless"), QStringLiteral("Endless"), 4),
                  getJob(server.url("/deflated"), QStringLiteral("Deflated"), 5)});
    ASSERT_TRUE(events.waitForCompletion(1, 30000));

    const TWebResult *tooLarge = events.result(QStringLiteral("Huge"));
    ASSERT_NE(tooLarge, nullptr);
    EXPECT_EQ(tooLarge->Fehlercode, -1);
    // Only the beginning is compared, as more text may follow it.
    EXPECT_TRUE(tooLarge->Fehlermeldung.startsWith(QLatin1String("Reply too large"))) << tooLarge->Fehlermeldung.toStdString();
    const struct {
        const char *name, *message;
    } invalid[] = {
        {"Garbage", "The server's answer is not HTTP."},
        {"Status", "The server's answer is not HTTP."},
        {"Endless", "The headers of the server's answer are longer than 65536 bytes."},
    };
    for (const auto &c : invalid) {
        const TWebResult *r = events.result(QString::fromLatin1(c.name));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->Fehlercode, -1) << c.name;
        EXPECT_EQ(r->Fehlermeldung.toStdString(), c.message) << c.name;
    }
    // The loop above has checked that three of these entries exist, and the huge one was checked
    // before it, so the pointers can be used directly.
    for (const char *name : {"Huge", "Garbage", "Status", "Endless"})
        EXPECT_TRUE(events.result(QString::fromLatin1(name))->PfadAntwortSeite.isEmpty()) << name;
    const TWebResult *page = events.result(QStringLiteral("Deflated"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Fehlercode, 200);
    QFile saved(page->PfadAntwortSeite);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The page is stored unpacked, not in the coding it travelled in.
    EXPECT_EQ(saved.readAll(), "<html>page</html>");
    // Only the one page is left in the reply folder.
    EXPECT_EQ(QDir(QFileInfo(page->PfadAntwortSeite).path()).entryList(QDir::Files).size(), 1);
}

TEST_F(PostItTest, DrippingServersCannotHoldEveryWorker)
{
    ServerReply drip = ServerReply::text(200, "OK", QByteArray(200, 'd'));
    drip.dripBytes = 1;
    drip.dripIntervalMs = 250; // never idle for the 1 s time-out, 50 s in all
    // Paths without a reply of their own get the default, so each numbered drip path drips and
    // just "/last" answers at once.
    server.setDefaultReply(drip);
    server.setReply("/last", ServerReply::text(200, "OK", "x"));
    engine.TimeOut = 1;
    engine.SaveReplyPages = false;
    engine.setMaxThreads(TsxPostIt::kMaxThreadLimit);
    Recorder events(engine);
    TEnginesZuSenden jobs;
    // These jobs take every worker there can be. "Last" is one more than fits and can start only
    // after a dripping request has been ended.
    for (int i = 0; i < TsxPostIt::kMaxThreadLimit; ++i)
        jobs.append(getJob(server.url(QStringLiteral("/drip%1").arg(i)), QStringLiteral("D%1").arg(i), i));
    jobs.append(getJob(server.url("/last"), QStringLiteral("Last"), 99));

    engine.Start(jobs);
    // Each dripping request ends after four times the time-out; then the
    // last job gets a worker.
    ASSERT_TRUE(events.waitForCompletion(1, 20000));
    ASSERT_EQ(events.completed.size(), jobs.size());
    for (const TWebResult &r : events.completed) {
        if (r.Suchdienst == QLatin1String("Last")) {
            EXPECT_EQ(r.Fehlercode, 200);
        } else {
            EXPECT_EQ(r.Fehlercode, -1) << r.Suchdienst.toStdString();
            EXPECT_EQ(r.Fehlermeldung, QStringLiteral("Time out expired"));
        }
    }
}

TEST_F(PostItTest, NeverRunsMoreThanMaxThreadsAndRefillsEachSlot)
{
    // Server and recorder are made anew for each limit, which starts their counts at zero, while
    // the engine is reused and so also has to cope with a second run.
    for (const int maxThreads : {1, 3}) {
        LoopbackServer gated;
        ServerReply reply = ServerReply::text(200, "OK", "x");
        reply.gate = maxThreads; // answers only once this many are open: more would show
        // The delay keeps requests open long enough for a surplus one to overlap with them and be
        // counted.
        reply.delayMs = 20;
        gated.setDefaultReply(reply);
        engine.setMaxThreads(maxThreads);
        engine.SaveReplyPages = false;
        Recorder events(engine);
        TEnginesZuSenden jobs;
        for (int i = 0; i < 9; ++i)
            jobs.append(getJob(gated.url(QStringLiteral("/s%1").arg(i)), QStringLiteral("S%1").arg(i), i));

        engine.Start(jobs);
        ASSERT_TRUE(events.waitForCompletion(1, 20000));

        EXPECT_EQ(gated.requestCount(), 9);
        // Equality checks both directions: a higher number means the limit was broken, a lower one
        // that slots stayed empty. This is the server's view; the thread counts below are the
        // engine's own.
        EXPECT_EQ(gated.maxOpenRequests(), maxThreads);
        EXPECT_EQ(events.completed.size(), 9);
        EXPECT_EQ(*std::max_element(events.threadCounts.begin(), events.threadCounts.end()), maxThreads);
        EXPECT_EQ(events.threadCounts.last(), 0);
        EXPECT_EQ(events.completions, 1);
    }
}

TEST_F(PostItTest, ThreeJobsStartAtOnceAndTheCountFallsBack)
{
    server.setDefaultReply(ServerReply::text(200, "OK", "x"));
    Recorder events(engine);
    engine.Start({getJob(server.url("/a"), QStringLiteral("A"), 1), getJob(server.url("/b"), QStringLiteral("B"), 2),
                  getJob(server.url("/c"), QStringLiteral("C"), 3)});
    // Three jobs fit under the default limit of 10, so none has to wait for a slot.
    EXPECT_EQ(events.threadCounts, (QList<int>{1, 2, 3})); // all three before Start returns
    ASSERT_TRUE(events.waitForCompletion());
    // With no job left to refill a slot, each finished request lowers the count by one, down to 0.
    EXPECT_EQ(events.threadCounts, (QList<int>{1, 2, 3, 2, 1, 0}));
    EXPECT_EQ(events.started.size(), 3);
}

TEST_F(PostItTest, StopAbortsEveryRunningRequestAndANewStartWaitsForTheStoppedRun)
{
    ServerReply hang;
    hang.hang = true;
    server.setReply("/hang", hang);
    server.setReply("/ok", ServerReply::text(200, "OK", "x"));
    // Longer than the test waits, so the hanging requests can end through Stop but not through the
    // time-out.
    engine.TimeOut = 60;
    engine.setMaxThreads(4);
    Recorder events(engine);
    TEnginesZuSenden hanging;
    for (int i = 0; i < 6; ++i)
        hanging.append(getJob(server.url("/hang"), QStringLiteral("H%1").arg(i), i));

    engine.Start(hanging);
    // Once four requests have reached the server, the four workers are busy and two jobs are still
    // queued.
    ASSERT_TRUE(server.waitForRequests(4));
    // A second Start is refused while a run is active; after Stop the same call is accepted and
    // held back until the old run has completed.
    EXPECT_THROW(engine.Start(hanging), std::logic_error);
    engine.Stop();
    // The cancel signal arrives before Stop returns, as no event loop has run in between.
    EXPECT_EQ(events.order.last(), QStringLiteral("cancel"));
    engine.Start({getJob(server.url("/ok"), QStringLiteral("Next"), 99)}); // waits for the stopped run
    ASSERT_TRUE(events.waitForCompletion(2));

    // The stopped run: its four running jobs end with an entry, the two never
    // started have none; then it completes, and only then the next run begins.
    const qsizetype firstCompleted = events.order.indexOf(QStringLiteral("completed"));
    // The stopped run gives four starts, one cancel, four ends and its completion, ten entries
    // with the last at index 9. The next run adds three, so the list has 13 entries and 13 - 4 =
    // 9.
    ASSERT_EQ(firstCompleted, events.order.size() - 4);
    EXPECT_EQ(events.order.mid(firstCompleted + 1),
              (QStringList{QStringLiteral("start:Next"), QStringLiteral("done:Next"), QStringLiteral("completed")}));
    // Four aborted jobs and "Next"; the two jobs that stayed queued leave no entry.
    ASSERT_EQ(events.completed.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(events.completed.at(i).Fehlercode, -1);
    // Results holds the latest run alone, while the recorder has gathered both.
    EXPECT_EQ(engine.Results().size(), 1);
    EXPECT_EQ(engine.Results().first().Suchdienst, QStringLiteral("Next"));
    EXPECT_EQ(server.requestCount(), 5);
}

TEST_F(PostItTest, RefusesThreadCountsOutOfRange)
{
    EXPECT_THROW(engine.setMaxThreads(0), std::out_of_range);
    EXPECT_THROW(engine.setMaxThreads(25), std::out_of_range);
    // A refused value leaves the earlier setting, here the default, in place.
    EXPECT_EQ(engine.MaxThreads(), 10);
}

// A reply folder that cannot be made loses no request: the reply goes to the
// data root's report folder, or, when that fails too, is not kept and the
// entry says why.
TEST_F(PostItTest, AFailedReplyFolderStillSendsTheRequest)
{
    server.setDefaultReply(ServerReply::text(200, "OK", "<html>thanks</html>"));
    QFile blocker(replies.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // No folder can be created beneath a plain file, so making the dated folder fails.
    engine.setStorageDirectory(blocker.fileName()); // a file where the root should be

    // Gives the data root a temporary place, so that the fallback writes its Reports folder there.
    test::TempDataRoot root;
    Recorder events(engine);
    engine.Start({getJob(server.url("/x"), QStringLiteral("X"), 1)});
    ASSERT_TRUE(events.waitForCompletion());
    ASSERT_EQ(events.completed.size(), 1);
    EXPECT_EQ(events.completed.first().Fehlercode, 200);
    // The fallback puts the page directly into Reports, without the day and site folders used
    // under the storage directory.
    EXPECT_EQ(events.completed.first().PfadAntwortSeite, root.filePath("Reports/X.html"));
    QFile saved(root.filePath("Reports/X.html"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "<html>thanks</html>");

    // The fallback blocked as well.
    QFile(root.filePath("Reports/X.html")).remove();
    QDir(root.path()).rmdir(QStringLiteral("Reports"));
    QFile reportsBlocker(root.filePath("Reports"));
    ASSERT_TRUE(reportsBlocker.open(QIODevice::WriteOnly));
    engine.Start({getJob(server.url("/y"), QStringLiteral("Y"), 2)});
    ASSERT_TRUE(events.waitForCompletion(2));
    ASSERT_EQ(events.completed.size(), 2);
    // The request itself succeeded, so the code stays 200; the lost page shows in the empty path
    // and in the message, which names the storage directory.
    EXPECT_EQ(events.completed.last().Fehlercode, 200);
    EXPECT_TRUE(events.completed.last().PfadAntwortSeite.isEmpty());
    EXPECT_TRUE(events.completed.last().Fehlermeldung.contains(blocker.fileName()));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(PostItTest, SendsThroughTheProxy)
{
    server.setDefaultReply(ServerReply::text(200, "OK", "x"));
    // The loopback server plays the proxy. The service's host name needs no lookup on this side,
    // because the connection goes to the proxy.
    engine.Proxy = QStringLiteral("127.0.0.1");
    engine.ProxyPort = QString::number(server.port());
    Recorder events(engine);
    engine.Start({getJob(QStringLiteral("http://service.example.com/add?u=1"), QStringLiteral("Far"), 1)});
    ASSERT_TRUE(events.waitForCompletion());
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requests().first().viaProxy);
    // A proxy is sent the absolute URL as request target, where a direct request carries just path
    // and query.
    EXPECT_EQ(server.requests().first().target, "http://service.example.com/add?u=1");
    EXPECT_EQ(events.completed.first().Fehlercode, 200);
}

TEST(ReportFolder, BuildsTheDatedFolderInEitherOrder)
{
    QTemporaryDir root;
    const QDate day(2024, 12, 14);
    struct Case {
        int dirType;
        QString name;
        QString expected; // below the root; empty: refused
    };
    // Type 0 puts the day first, type 1 the name, and other types such as 2 are refused. Colon,
    // slash and question mark are dropped from the name, so "a/../../b?" becomes the single folder
    // "a....b". A name that is blank or ".." is replaced by "Unbenannt", which keeps the folder
    // below the root.
    const QList<Case> cases = {
        {0, QStringLiteral("My Site: Shop"), QStringLiteral("20241214/My Site Shop/")},
        {1, QStringLiteral("My Site: Shop"), QStringLiteral("My Site Shop/20241214/")},
        {0, QStringLiteral("  "), QStringLiteral("20241214/Unbenannt/")},
        {0, QStringLiteral(".."), QStringLiteral("20241214/Unbenannt/")},
        {0, QStringLiteral("a/../../b?"), QStringLiteral("20241214/a....b/")},
        {2, QStringLiteral("Site"), QString()},
    };
    for (const Case &c : cases) {
        QString folder;
        const bool ok = GetReportFolder(root.path(), c.dirType, c.name, day, folder);
        EXPECT_EQ(ok, !c.expected.isEmpty()) << c.name.toStdString();
        if (!ok)
            continue;
        EXPECT_EQ(folder, root.path() + QLatin1Char('/') + c.expected) << c.name.toStdString();
        // The call does not just compose the path, it also creates the folder.
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    QString folder;
    // Without a root there is nothing to build on, and the call reports failure.
    EXPECT_FALSE(GetReportFolder(QString(), 0, QStringLiteral("Site"), day, folder));
}

namespace {

// Stands in for the program's progress box and records what it is told.
struct FakeProgress : IPostItProgress {
    QStringList *log;
    int cancelAfter; // steps after which the user closes the box; 0 = never
    int steps = 0;
    FakeProgress(QStringList *l, int cancel) : log(l), cancelAfter(cancel) {}
    void Begin(int total, bool modal) override { log->append(QStringLiteral("begin %1 %2").arg(total).arg(modal)); }
    void Step(int done, int total, const QString &last) override
    {
        ++steps;
        log->append(QStringLiteral("%1 of %2 %3").arg(done).arg(total).arg(last));
    }
    // With cancelAfter 1 the answer turns true as soon as the first Step has been logged, and
    // stays true.
    bool Cancelled() const override { return cancelAfter > 0 && steps >= cancelAfter; }
    void End() override { log->append(QStringLiteral("end")); }
};

} // namespace

TEST_F(PostItTest, TheEngineOwnProgressBoxCountsAndItsCancelStopsTheRun)
{
    QStringList log;
    int cancelAfter = 0;
    // The lambda captures by reference, so a later change to cancelAfter applies to the next box
    // made.
    SetPostItProgressFactory([&] { return std::make_unique<FakeProgress>(&log, cancelAfter); });
    server.setDefaultReply(ServerReply::text(200, "OK", "x"));
    int progressEvents = 0;
    QObject::connect(&engine, &TsxPostIt::OnProgress, &engine, [&](int, int, bool *) { ++progressEvents; });
    // One worker fixes the order of A and B in the log. It also makes the cancel test meaningful:
    // with two workers B would already be running when the box is closed.
    engine.setMaxThreads(1);
    engine.ModalDialog = true;
    {
        // The inner block ends this recorder and its connections before the next run, so each run
        // counts its completions from zero.
        Recorder events(engine);
        engine.Start({getJob(server.url("/a"), QStringLiteral("A"), 1), getJob(server.url("/b"), QStringLiteral("B"), 2)});
        ASSERT_TRUE(events.waitForCompletion());
    }
    // "begin 2 1" stands for two jobs and a modal box, the flag being written as 1.
    EXPECT_EQ(log, (QStringList{QStringLiteral("begin 2 1"), QStringLiteral("1 of 2 A"), QStringLiteral("2 of 2 B"),
                                QStringLiteral("end")}));
    EXPECT_EQ(progressEvents, 0); // the box takes the place of OnProgress

    // Closing the box after the first job stops the run: the second job never starts.
    log.clear();
    cancelAfter = 1;
    {
        Recorder events(engine);
        engine.Start({getJob(server.url("/a"), QStringLiteral("A"), 1), getJob(server.url("/b"), QStringLiteral("B"), 2)});
        ASSERT_TRUE(events.waitForCompletion());
        EXPECT_EQ(events.started.size(), 1);
    }
    // A cancelled run must close its box too.
    EXPECT_EQ(log.last(), QStringLiteral("end"));

    // Switched off, no box is made and OnProgress reports each job.
    log.clear();
    engine.UseEmbeddedPrgsDlg = false;
    {
        Recorder events(engine);
        engine.Start({getJob(server.url("/a"), QStringLiteral("A"), 1)});
        ASSERT_TRUE(events.waitForCompletion());
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(progressEvents, 1);
    // The factory is set through a free function, not on the engine, and the lambda refers to
    // locals of this test. It has to be replaced before they go out of scope, or a later run could
    // call it.
    SetPostItProgressFactory({});
}
