// The test submission: built by orvanta's request builder with test values,
// sent to a server of the test, its reply saved under one safe name.
#include "editor/engine/editordatabase.h"
#include "editor/engine/testsubmission.h"
#include "support/loopbackserver.h"
#include "support/servicedbfixture.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vt;
using namespace vt::editor;

namespace {

// Each test starts from a new data folder, local server and database holding one service, so the
// records, replies and requests of one test never reach another.
class TestSubmission : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::makeServiceDatabase(UserDatabaseFolder(), QString());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on an
        // open database and a filled service.
        ASSERT_TRUE(db.Open(UserDatabaseFolder()));
        // The slash, colon and quotes are there for the reply's file name: without them this name
        // becomes "DirName x", to which ".html" is added.
        nr = db.AddService(QStringLiteral("Dir/Name: \"x\""));
        // s is a copy; its changes reach the database with UpdateService.
        ServiceRecord s = *db.Service(nr);
        s.Action = server.url(QStringLiteral("/add"));
        s.ManuellURL = server.url(QStringLiteral("/submit.html"));
        s.Methode = QStringLiteral("G");
        s.Parameter1 = QStringLiteral("sid=7");
        ASSERT_TRUE(db.UpdateService(s));
        // The order of the fields is their order in the request: title, mail, blank, cat. Number
        // 47 has no test value, yet its name is still sent, as "blank=".
        ASSERT_TRUE(db.ReplaceFields(nr, {{0, 0, 1, QStringLiteral("title;60")}, {0, 0, 13, QStringLiteral("mail;")},
                                          {0, 0, 47, QStringLiteral("blank;")}, {0, 0, 7, QStringLiteral("cat;")}}));
        QStringList categories(kEditorCategoryCount);
        // The service's own value for the first category is what "cat" carries in both expected
        // requests.
        categories[0] = QStringLiteral("general");
        ASSERT_TRUE(db.WriteCategories(nr, categories));
    }
    // Members are destroyed in reverse order, so the database goes before the folder that holds
    // its files.
    test::TempDataRoot root;
    test::LoopbackServer server;
    TDatenmodul db;
    int nr = 0;
    EditorOptions options;
};

} // namespace

TEST_F(TestSubmission, BuildsTheRequestOrvantaWouldSendWithTestValues)
{
    TEineEngine job;
    ASSERT_TRUE(BuildTestRequest(db, nr, options, job));
    EXPECT_TRUE(job.isGet());
    // The fixed parameter "sid=7" comes first, then the fields. Values are form-encoded: a space
    // becomes "+", "!" becomes "%21" and "@" becomes "%40".
    EXPECT_EQ(job.RequestURL, server.url(QStringLiteral("/add"))
                                  + QStringLiteral("?sid=7&title=TEST+pls+ignore%21+Thank+you&mail=test%40example.com"
                                                   "&blank=&cat=general"));
    EXPECT_EQ(job.SubmissionPageURL, server.url(QStringLiteral("/submit.html")));
    // The reply goes to one safe name in the program's folder.
    EXPECT_EQ(job.ReplyFileName, TestReplyFolder() + QStringLiteral("DirName x.html"));
    // Nothing usable is left of "..", so the default name steps in and the path stays inside the
    // reply folder.
    EXPECT_EQ(TestReplyFilePath(QStringLiteral("..")), TestReplyFolder() + QStringLiteral("HttpTst.htm"));
    EXPECT_EQ(TestValueForField(2, {}, options), options.TestWebsite);
    EXPECT_EQ(TestValueForField(10, {}, options), QStringLiteral("Mr."));
    EXPECT_EQ(TestValueForField(48, {}, options), QString());

    ServiceRecord s = *db.Service(nr);
    // The same service by POST: the pairs move from the address to the body. job is used again, so
    // this also shows that a second build leaves no query from the first.
    s.Methode = QStringLiteral("P");
    s.Parameter1.clear();
    ASSERT_TRUE(db.UpdateService(s));
    ASSERT_TRUE(BuildTestRequest(db, nr, options, job));
    EXPECT_EQ(job.RequestURL, server.url(QStringLiteral("/add")));
    EXPECT_EQ(job.PostData,
              QStringLiteral("title=TEST+pls+ignore%21+Thank+you&mail=test%40example.com&blank=&cat=general"));

    ASSERT_TRUE(db.DeleteFields(nr));
    EXPECT_FALSE(BuildTestRequest(db, nr, options, job)); // nothing mapped
    EXPECT_FALSE(db.Service(nr)->Ausgewaehlt);            // the tick is orvanta's
}

TEST_F(TestSubmission, SendsAndKeepsTheReply)
{
    server.setReply("/add", test::ServerReply::text(200, "OK", "<html>Thanks</html>"));
    server.setReply("/moved", test::ServerReply::redirect(302, "http://127.0.0.1:1/elsewhere"));
    server.setReply("/broken", test::ServerReply::text(500, "Internal Server Error", "oops"));
    // Post keeps its default here, and the server must see a POST.
    TestSend send;
    send.Url = server.url(QStringLiteral("/add"));
    // The blanks at both ends are cut off, but "%C3%A4" must arrive as it stands; encoding it
    // again would give "%25C3%25A4".
    send.Data = QStringLiteral("  a=1&b=%C3%A4  ");
    send.Referrer = QStringLiteral("http://127.0.0.1/page");
    send.Agent = QStringLiteral("Mozilla/4.0 (compatible)");
    send.ReplyFile = TestReplyFilePath(QStringLiteral("Svc"));
    QStringList streamed;
    TestOutcome outcome = SendTestRequest(send, {}, [&streamed](const QString &line) { streamed << line; });
    ASSERT_TRUE(outcome.Response.completed());
    EXPECT_EQ(streamed, outcome.Log); // line by line, in order, before the call returns
    // Fatal, because at(0) below needs a recorded request.
    ASSERT_EQ(server.requests().size(), 1);
    const test::RecordedRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.body, QByteArray("a=1&b=%C3%A4"));
    EXPECT_EQ(request.header("Referer"), QByteArray("http://127.0.0.1/page"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(outcome.ReplySaved);
    QFile reply(send.ReplyFile);
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    EXPECT_EQ(reply.readAll(), QByteArray("<html>Thanks</html>"));
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("StatusCode = 200")));
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("Not using proxy")));
    // The log shows the request as it went out, not one rebuilt from the edits.
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("cmd> POST /add HTTP/1.1")));
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("cmd> Referer: http://127.0.0.1/page")));
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("Document = ") + send.ReplyFile));
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("text/plain; charset=utf-8 => ") + send.ReplyFile));

    // The other settings stay from the first send, Data included; the method and the address
    // change.
    send.Post = false;
    send.Url = server.url(QStringLiteral("/moved"));
    outcome = SendTestRequest(send);
    // The target is reported in the outcome, and the last request the server saw is still the GET.
    EXPECT_EQ(outcome.Redirect, QStringLiteral("http://127.0.0.1:1/elsewhere"));
    EXPECT_EQ(server.requests().last().method, QByteArray("GET"));

    // An HTTP error is a failure; its page is still kept. A reply file that
    // cannot be written gives way to "HttpTst.htm".
    send.Url = server.url(QStringLiteral("/broken"));
    send.ReplyFile = root.filePath(QStringLiteral("in-the-way"));
    // A folder now stands where the reply file should go, so opening that path for writing fails.
    QDir().mkpath(send.ReplyFile);
    outcome = SendTestRequest(send);
    EXPECT_FALSE(outcome.Succeeded);
    const QStringList failed = {QStringLiteral("GET Failed !"), QStringLiteral("StatusCode   = 500"),
                                QStringLiteral("ReasonPhrase = Internal Server Error")};
    // The reason closes the log, so its last three lines are compared; the whole log is printed on
    // a mismatch.
    EXPECT_EQ(outcome.Log.mid(outcome.Log.size() - 3), failed) << outcome.Log.join('\n').toStdString();
    // contains() compares whole lines: the form with one space belongs to a success, the padded
    // one above to a failure.
    EXPECT_FALSE(outcome.Log.contains(QStringLiteral("StatusCode = 500")));
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("Using default file name: HttpTst.htm")));
    EXPECT_TRUE(outcome.ReplySaved);
    // The outcome names the file really written, which here differs from the one asked for.
    EXPECT_EQ(outcome.ReplyFile, TestReplyFolder() + QStringLiteral("HttpTst.htm"));
    QFile fallback(outcome.ReplyFile);
    ASSERT_TRUE(fallback.open(QIODevice::ReadOnly));
    EXPECT_EQ(fallback.readAll(), QByteArray("oops"));

    // An address that is not HTTP ends in the same failure line, and no reply is saved.
    send.Url = QStringLiteral("file:///etc/passwd");
    outcome = SendTestRequest(send);
    EXPECT_FALSE(outcome.ReplySaved);
    EXPECT_TRUE(outcome.Log.contains(QStringLiteral("GET Failed !")));
}

// A reply that never ends, or breaks off, is a failure with its reason in
// German; its status line is no result and nothing of it is kept.
TEST(TestSubmissionReplies, AnEndlessOrBrokenReplyFailsWithItsReason)
{
    test::TempDataRoot root;
    test::LoopbackServer server;
    // Each answer takes 6 s, one piece every 200 ms: far beyond the deadline.
    const auto dripped = [](const QByteArray &raw, int pieceBytes) {
        test::ServerReply reply;
        reply.raw = raw;
        reply.dripBytes = pieceBytes;
        reply.dripIntervalMs = 200;
        return reply;
    };
    // 30 bytes, one every 200 ms, make the 6 s; the status line and headers are complete long
    // before.
    test::ServerReply body = test::ServerReply::text(200, "OK", QByteArray(30, 'x'));
    body.dripBytes = 1;
    body.dripIntervalMs = 200;
    const QByteArray headerLine = "X-Filler: more\r\n";
    // A 102 is an interim answer that may be repeated before the final one, which never comes
    // here.
    const QByteArray interim = "HTTP/1.1 102 Processing\r\n\r\n";
    test::ServerReply broken = test::ServerReply::text(200, "OK", QByteArray(100000, 'x'));
    // The connection drops after 100 bytes, far short of the 100000 of the body.
    broken.dropAfter = 100;
    server.setReply("/body", body);
    // No blank line ends these headers, so the reply never gets as far as a body.
    server.setReply("/headers", dripped("HTTP/1.1 200 OK\r\n" + headerLine.repeated(30), int(headerLine.size())));
    server.setReply("/interim", dripped(interim.repeated(30), int(interim.size())));
    server.setReply("/broken", broken);
    struct Case {
        const char *path;
        QString reason;
    };
    const QString late = QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    const Case cases[] = {{"/body", late},
                          {"/headers", late},
                          {"/interim", late},
                          {"/broken", QStringLiteral("Die Verbindung wurde unterbrochen.")}};
    for (const Case &c : cases) {
        TestSend send;
        send.Post = false;
        send.Url = server.url(QLatin1String(c.path));
        send.ReplyFile = TestReplyFilePath(QStringLiteral("Endless"));
        // Data arrive every 200 ms, so a limit restarted by each piece would never run out at 1000
        // ms; the limit has to cover the whole exchange.
        send.TimeoutMs = 1000;
        const TestOutcome outcome = SendTestRequest(send);
        EXPECT_FALSE(outcome.Succeeded) << c.path;
        EXPECT_FALSE(outcome.ReplySaved) << c.path;
        // All cases share this file name, so a file left by one would fail the later ones too.
        EXPECT_FALSE(QFileInfo::exists(send.ReplyFile)) << c.path;
        // The status is 0 even for "/body", whose 200 had already arrived.
        const QString failed = QStringLiteral("GET Failed !\nStatusCode   = 0\nReasonPhrase = ") + c.reason;
        EXPECT_EQ(outcome.Log.mid(outcome.Log.size() - 3).join(QLatin1Char('\n')).toStdString(), failed.toStdString());
    }
}
