/*
 * Exercises the HTTP client against servers on the loopback interface and compares both ends of
 * the exchange: the Response that perform() returns and the requests the server recorded. Most
 * tests script a ServerReply for a path, send a Request built by get() and walk a table of cases;
 * setting a new reply on the same path lets one server serve the whole table. Hooks add the abort
 * token, the body sink and the callbacks for stages, progress and headers. The proxy tests touch
 * process-wide state, namely environment variables and the registry settings, and have to clear or
 * restore it before they end.
 */
#include "common/globvars.h"
#include "common/net/failuretext.h"
#include "common/net/http.h"
#include "common/net/proxysettings.h"
#include "common/stringtable.h"
#include "support/loopbackserver.h"

#include <QBuffer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace vt::net;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

// Leaves every other field at its default, so a test shows just the settings it is about, and the
// defaults themselves get tested along the way.
Request get(const QString &url)
{
    Request request;
    request.url = url;
    return request;
}

// Builds the expected header value: user and password are joined by a colon and encoded as Base64,
// so "pu" and "pp" give "Basic cHU6cHA=". Takes bytes, so the caller decides the character
// encoding.
QByteArray basic(const QByteArray &user, const QByteArray &password)
{
    return "Basic " + (user + ':' + password).toBase64();
}

// Computes the checksum that a gzip trailer needs, bit by bit and without a table. The register
// starts with all bits set and is inverted at the end, so empty data gives 0.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // Without the cast, a char above 127 could be sign-extended and would flip the upper 24
        // bits of the register as well.
        crc ^= quint8(c);
        // The lowest bit decides whether the polynomial is mixed in: 0u - 1u is a mask of all
        // ones, 0u - 0u is zero, so no branch is needed.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Puts the lowest byte first whatever the machine's own byte order: 0x01020304 becomes 04 03 02
// 01.
QByteArray littleEndian(quint32 v)
{
    const char bytes[] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    return QByteArray(bytes, 4);
}

// The gzip form of data: qCompress gives a zlib stream behind a length; its
// deflate part goes between a gzip header and trailer.
QByteArray gzip(const QByteArray &data)
{
    const QByteArray zlib = qCompress(data, 9);
    // Cuts 4 bytes of length and 2 bytes of zlib header from the front and the 4-byte zlib
    // checksum from the end. From 30 bytes, the 20 that start at index 6 remain.
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    // The length 10 has to be given, because the header contains zero bytes and would otherwise
    // end at the first one. The trailer is the checksum and then the size, both of the
    // uncompressed data.
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10) + deflate + littleEndian(crc32(data))
        + littleEndian(quint32(data.size()));
}

} // namespace

TEST(Http, GetReturnsStatusHeadersAndBodyAndSendsTheRequestAsDescribed)
{
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    ServerReply reply = ServerReply::text(200, "Fine Thanks", "hello");
    reply.headers.emplaceBack("X-Test", "one");
    server.setReply("/page", reply);

    // The escaped blank has to reach the server as it was written. Decoding it or escaping it
    // again would change the recorded target.
    Request request = get(server.url("/page?a=1&b=%20"));
    request.userAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Win32)";
    request.referrer = "http://127.0.0.1/from";
    request.headers.emplaceBack("X-Extra", "yes");
    const Response response = perform(request);

    EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.reasonPhrase, "Fine Thanks");
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.contentLength, 5);
    // Header names are looked up without regard to case: the server sent "X-Test".
    EXPECT_EQ(response.header("x-test"), "one");
    EXPECT_TRUE(response.rawHeaders.startsWith("HTTP/1.1 200 Fine Thanks\r\n"));
    EXPECT_TRUE(response.requestHeaders.contains("X-Extra: yes"));

    ASSERT_EQ(server.requestCount(), 1);
    const auto seen = server.requests().first();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/page?a=1&b=%20");
    EXPECT_EQ(seen.version, "HTTP/1.1");
    EXPECT_EQ(seen.header("User-Agent"), request.userAgent);
    // The request field is spelled "referrer", the header on the wire "Referer", as the HTTP
    // standard has it.
    EXPECT_EQ(seen.header("Referer"), request.referrer);
    EXPECT_EQ(seen.header("X-Extra"), "yes");
    EXPECT_FALSE(seen.hasHeader("Authorization"));
    EXPECT_FALSE(seen.viaProxy);
}

TEST(Http, EveryStatusCompletesWithItsReasonPhrase)
{
    // The double blank in the 418 phrase must survive, and 201 comes with no phrase at all. 399
    // and 400 sit on either side of the limit at which ok() turns false.
    const struct {
        int status;
        QByteArray reason;
    } cases[] = {
        {200, "OK"}, {404, "Not Found"}, {500, "Internal Server Error"}, {418, "I'm a  teapot"},
        {201, ""},   {399, "Odd"},       {400, "Bad Request"},
    };
    LoopbackServer server;
    for (const auto &c : cases) {
        server.setReply("/s", ServerReply::text(c.status, c.reason, "body " + c.reason));
        const Response response = perform(get(server.url("/s")));
        // An error status is still a complete exchange: for 404 completed() is true while ok() is
        // false.
        EXPECT_TRUE(response.completed()) << c.status;
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.reasonPhrase, QString::fromLatin1(c.reason)) << c.status;
        EXPECT_EQ(response.body, "body " + c.reason);
        EXPECT_EQ(response.ok(), c.status < 400) << c.status;
    }
}

TEST(Http, HeadReadsHeadersOnly)
{
    LoopbackServer server;
    server.setReply("/file", ServerReply::text(200, "OK", "0123456789"));
    Request request = get(server.url("/file"));
    request.method = Method::Head;
    const Response response = perform(request);
    EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
    // The length comes from the header alone. The client must not wait for the 10 bytes it
    // announces, because a reply to HEAD has no body.
    EXPECT_EQ(response.contentLength, 10);
    EXPECT_TRUE(response.body.isEmpty());
    // value(0) gives an empty record if nothing arrived, so the check fails instead of reading
    // past the end of the list.
    EXPECT_EQ(server.requests().value(0).method, "HEAD");
}

TEST(Http, PostBodyArrivesExactly)
{
    QByteArray binary;
    // Runs through all 256 byte values again and again, so zero bytes and line ends are included
    // and a body treated as text would arrive short or changed.
    for (int i = 0; i < 100000; ++i)
        binary.append(char(i % 256));
    const struct {
        QByteArray body;
        QByteArray contentType; // empty: the default
        QByteArray expectedType;
    } cases[] = {
        {"url=http%3A%2F%2Fa.example%2F&title=A+%26+B", {}, "application/x-www-form-urlencoded"},
        {binary, "application/octet-stream", "application/octet-stream"},
        {{}, {}, "application/x-www-form-urlencoded"},
    };
    LoopbackServer server;
    server.setReply("/submit", ServerReply::text(200, "OK", "thanks"));
    for (const auto &c : cases) {
        Request request = get(server.url("/submit"));
        request.method = Method::Post;
        request.body = c.body;
        // For an empty type the field is left untouched, which is how the default form type gets
        // tested, also for the post with an empty body.
        if (!c.contentType.isEmpty())
            request.contentType = c.contentType;
        const Response response = perform(request);
        EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
        EXPECT_EQ(response.body, "thanks");
    }
    const auto seen = server.requests();
    // Has to be fatal: the loop below uses one index for both the recorded requests and the cases.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, "POST");
        EXPECT_EQ(seen[i].body, cases[i].body) << i;
        EXPECT_EQ(seen[i].header("Content-Type"), cases[i].expectedType);
        // An HTTP client may announce a large body with "Expect: 100-continue" and hold it back
        // until the server agrees. The 100000-byte case shows that this is not done here.
        EXPECT_FALSE(seen[i].hasHeader("Expect"));
    }
}

TEST(Http, RedirectsAreFollowedOnlyWhenAskedAndOnlyToHttp)
{
    LoopbackServer server;
    server.setReply("/old", ServerReply::redirect(302, "/new"));
    server.setReply("/new", ServerReply::text(200, "OK", "arrived"));
    // The redirect points back at this server's own port with the scheme changed to ftp.
    server.setReply("/toftp", ServerReply::redirect(302, server.url("/x").replace("http:", "ftp:").toUtf8()));

    // Without followRedirects the 302 itself is the result. It counts as ok, being below 400, and
    // its Location header and body stay readable.
    const Response kept = perform(get(server.url("/old")));
    EXPECT_TRUE(kept.ok());
    EXPECT_EQ(kept.statusCode, 302);
    EXPECT_EQ(kept.reasonPhrase, "Found");
    EXPECT_EQ(kept.header("Location"), "/new");
    EXPECT_EQ(kept.body, "moved");
    EXPECT_EQ(server.requestCount(), 1);

    Request follow = get(server.url("/old"));
    follow.followRedirects = true;
    const Response followed = perform(follow);
    EXPECT_EQ(followed.statusCode, 200);
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_TRUE(followed.effectiveUrl.endsWith("/new"));
    // One request from the first call plus two from this one, for /old and /new.
    EXPECT_EQ(server.requestCount(), 3);

    follow.url = server.url("/toftp");
    EXPECT_FALSE(perform(follow).completed());
    // Only /toftp itself was requested. The client gave up at the Location header, and the call
    // does not count as completed.
    EXPECT_EQ(server.requestCount(), 4);
}

TEST(Http, BodyIsCappedWhateverTheServerAnnounces)
{
    const QByteArray big(100000, 'x');
    ServerReply withLength = ServerReply::text(200, "OK", big);
    ServerReply withoutLength = withLength;
    // With no Content-Length the client cannot tell in advance that the body is too big and has to
    // count while it reads.
    withoutLength.contentLength = false;
    ServerReply dripped = withoutLength;
    // The cap of 10000 falls inside the third piece of 4000 bytes, so that piece has to be cut and
    // not kept or dropped as a whole.
    dripped.dripBytes = 4000;
    const struct {
        const char *name;
        ServerReply reply;
        qint64 cap;
        bool capped;
    } cases[] = {
        {"length", withLength, 10000, true},
        {"no length", withoutLength, 10000, true},
        {"dripped", dripped, 10000, true},
        {"exact", withLength, big.size(), false},
    };
    LoopbackServer server;
    for (const auto &c : cases) {
        server.setReply("/big", c.reply);
        Request request = get(server.url("/big"));
        request.maxBodyBytes = c.cap;
        const Response response = perform(request);
        EXPECT_EQ(response.capped(), c.capped) << c.name;
        EXPECT_EQ(response.statusCode, 200) << c.name;
        // The body is filled right up to the cap and not a byte further.
        EXPECT_EQ(response.body.size(), std::min<qint64>(c.cap, big.size())) << c.name;
    }
}

TEST(Http, AReplyOverItsCapIsReportedAsTooLargeInEveryLanguage)
{
    LoopbackServer server;
    server.setReply("/big", ServerReply::text(200, "OK", QByteArray(100000, 'x')));
    Request request = get(server.url("/big"));
    request.maxBodyBytes = 10000;
    const Response response = perform(request);
    ASSERT_TRUE(response.capped());
    const vt::StringTable table(QStringLiteral("net"));
    for (int language = 1; language <= 3; ++language) {
        const QString text = FailureText(response, language);
        // The sentence names the cap of 10000, not the size of the reply.
        EXPECT_EQ(text, table.text(QStringLiteral("TooLarge"), language).arg(10000)) << language;
        EXPECT_TRUE(text.contains(QStringLiteral("10000"))) << text.toStdString();
        // The status was 200 OK, so a text built from the status alone would tell the user that a
        // failed request went well.
        EXPECT_NE(text, table.text(QStringLiteral("StatusReason"), language).arg(QStringLiteral("200"), QStringLiteral("OK")));
    }
}

TEST(Http, RefusesEverythingButHttpAndHttpsBeforeConnecting)
{
    LoopbackServer server;
    const QString port = QString::number(server.port());
    const QString urls[] = {
        "ftp://127.0.0.1:" + port + "/x", "file:///etc/hosts", "gopher://127.0.0.1:" + port + "/",
        "127.0.0.1:" + port + "/x",       "http://",           "",
        "javascript:alert(1)",            "http:///path",
    };
    for (const QString &url : urls) {
        const Response response = perform(get(url));
        EXPECT_EQ(response.failure, Failure::BadUrl) << url.toStdString();
        EXPECT_FALSE(response.errorText.isEmpty());
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(Http, NetworkFailuresKeepWhatArrived)
{
    LoopbackServer server;
    ServerReply dropped = ServerReply::text(200, "OK", QByteArray(100, 'y'));
    dropped.dropAfter = 120; // the head and a little of the body
    server.setReply("/drop", dropped);
    // The status line came through before the connection broke, so status and phrase are kept next
    // to the failure, and a status of 200 alone does not mean success.
    const Response cut = perform(get(server.url("/drop")));
    EXPECT_EQ(cut.failure, Failure::Network);
    EXPECT_EQ(cut.statusCode, 200);
    EXPECT_EQ(cut.reasonPhrase, "OK");

    // Taken while the server still runs, so the URL names a port that was in use and is closed by
    // the time of the request.
    const QString refusedUrl = server.url("/x");
    server.stop();
    const Response refused = perform(get(refusedUrl));
    EXPECT_EQ(refused.failure, Failure::Network);
    // Zero means that no status line was ever read.
    EXPECT_EQ(refused.statusCode, 0);
    EXPECT_TRUE(refused.reasonPhrase.isEmpty());
    EXPECT_FALSE(refused.errorText.isEmpty());
}

TEST(Http, IdleTimeOutIsReArmedByData)
{
    // The server takes the request and sends nothing back, so only the client's own limits can end
    // the call.
    ServerReply hang;
    hang.hang = true;
    ServerReply drip = ServerReply::text(200, "OK", "abcdefgh");
    drip.dripBytes = 1;
    // Eight single bytes, 150 ms apart, take more than a second in all, yet no gap comes near the
    // idle limit of 600 ms. The reply passes under that limit although it lasts longer, and fails
    // once a total of 500 ms is set. A total of 0 sets no limit.
    drip.dripIntervalMs = 150;
    const struct {
        const char *name;
        ServerReply reply;
        int idleMs;
        int totalMs;
        Failure failure;
    } cases[] = {
        {"hang, idle", hang, 300, 0, Failure::TimedOut},
        {"hang, total", hang, 0, 300, Failure::TimedOut},
        {"drip slower than the idle limit in all", drip, 600, 0, Failure::None},
        {"drip, total", drip, 600, 500, Failure::TimedOut},
    };
    LoopbackServer server;
    for (const auto &c : cases) {
        server.setReply("/t", c.reply);
        Request request = get(server.url("/t"));
        request.idleTimeoutMs = c.idleMs;
        request.totalTimeoutMs = c.totalMs;
        const Response response = perform(request);
        EXPECT_EQ(response.failure, c.failure) << c.name << ": " << response.errorText.toStdString();
    }
}

TEST(Http, OneTokenAbortsEveryRunningRequestFromAnotherThread)
{
    LoopbackServer server;
    ServerReply hang;
    hang.hang = true;
    server.setReply("/hang", hang);
    AbortToken token;
    // Sized before the threads start, so the elements do not move while each worker writes to its
    // own.
    std::vector<Response> responses(4);
    std::vector<std::thread> workers;
    for (auto &response : responses) {
        workers.emplace_back([&] {
            Hooks hooks;
            // Copies of a token share one state, which is why a single abort() on the original
            // ends all four requests.
            hooks.abort = token;
            response = perform(get(server.url("/hang")), hooks);
        });
    }
    // Without this wait the abort could come before some requests were sent, and the test would
    // not show that running ones are stopped.
    ASSERT_TRUE(server.waitForRequests(4));
    token.abort();
    // The responses may be read only after the join, since the workers write them until then.
    for (auto &worker : workers)
        worker.join();
    for (const auto &response : responses)
        EXPECT_TRUE(response.aborted()) << response.errorText.toStdString();

    // An aborted token refuses further requests without connecting.
    Hooks hooks;
    hooks.abort = token;
    EXPECT_TRUE(perform(get(server.url("/hang")), hooks).aborted());
    // Still the four from the workers: the fifth call never reached the server.
    EXPECT_EQ(server.requestCount(), 4);
}

TEST(Http, ConcurrentRequestsAreServedAtOnce)
{
    LoopbackServer server;
    ServerReply gated = ServerReply::text(200, "OK", "together");
    // If the client sent its requests one after another, the first would wait for seven others
    // that never come.
    gated.gate = 8; // answers only once all eight are open
    server.setReply("/g", gated);
    std::vector<Response> responses(8);
    std::vector<std::thread> workers;
    for (auto &response : responses)
        workers.emplace_back([&] { response = perform(get(server.url("/g"))); });
    for (auto &worker : workers)
        worker.join();
    for (const auto &response : responses)
        EXPECT_EQ(response.body, "together");
    EXPECT_EQ(server.maxOpenRequests(), 8);
}

TEST(Http, HooksSeeTheStagesProgressAndSink)
{
    LoopbackServer server;
    ServerReply reply = ServerReply::text(200, "OK", QByteArray(5000, 'z'));
    // Five pieces make the client report body data more than once.
    reply.dripBytes = 1000;
    server.setReply("/p", reply);

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QList<Stage> stages;
    qint64 lastReceived = 0, lastTotal = 0;
    Hooks hooks;
    hooks.sink = &sink;
    // Repeated reports of the same stage are folded into one entry, so the expected list does not
    // depend on how many pieces the body arrived in.
    hooks.onStage = [&](Stage s) {
        if (stages.isEmpty() || stages.last() != s)
            stages.append(s);
    };
    hooks.onProgress = [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
    };
    const Response response = perform(get(server.url("/p")), hooks);
    EXPECT_TRUE(response.ok());
    // With a sink the body goes there and is not kept in the response as well. bytesReceived still
    // counts it.
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_EQ(sink.data(), reply.body);
    EXPECT_EQ(response.bytesReceived, 5000);
    EXPECT_EQ(lastReceived, 5000);
    EXPECT_EQ(lastTotal, 5000);
    const QList<Stage> expected = {Stage::Connected, Stage::RequestBegin, Stage::RequestEnd, Stage::HeaderBegin,
                                   Stage::HeaderEnd, Stage::BodyBegin,    Stage::BodyData,   Stage::BodyEnd};
    EXPECT_EQ(stages, expected);

    QBuffer closed; // not open: writing fails
    // Starts from empty hooks, so the callbacks from the first request do not run again and alter
    // the recorded values.
    hooks = {};
    hooks.sink = &closed;
    EXPECT_EQ(perform(get(server.url("/p")), hooks).failure, Failure::Sink);

    hooks = {};
    // Returning false stops the request once the headers are in. 404 is not below 300, so the call
    // ends as Declined, with the status kept and the body never stored.
    hooks.onHeaders = [](const Response &r) { return r.statusCode < 300; };
    server.setReply("/missing", ServerReply::text(404, "Not Found", "no"));
    const Response declined = perform(get(server.url("/missing")), hooks);
    EXPECT_EQ(declined.failure, Failure::Declined);
    EXPECT_EQ(declined.statusCode, 404);
    EXPECT_TRUE(declined.body.isEmpty());
}

TEST(Http, BasicAuthIsSentOnlyWithAUser)
{
    LoopbackServer server;
    ServerReply guarded = ServerReply::text(200, "OK", "secret");
    guarded.authUser = "upmanager";
    // The umlaut is given as its two UTF-8 bytes, and the password contains a colon. Only the
    // first colon separates user and password, so the second one must pass through unchanged.
    guarded.authPassword = "p\xc3\xa4ss:word";
    server.setReply("/guarded", guarded);

    Request request = get(server.url("/guarded"));
    // No user is set yet, so the 401 is handed back as a normal answer, and the record below shows
    // that no credentials were sent.
    const Response anonymous = perform(request);
    EXPECT_EQ(anonymous.statusCode, 401);
    EXPECT_EQ(anonymous.reasonPhrase, "Unauthorized");

    request.user = "upmanager";
    request.password = QString::fromUtf8("p\xc3\xa4ss:word");
    const Response authorised = perform(request);
    EXPECT_EQ(authorised.statusCode, 200);
    EXPECT_EQ(authorised.body, "secret");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0].hasHeader("Authorization"));
    EXPECT_EQ(seen[1].header("Authorization"), basic("upmanager", "p\xc3\xa4ss:word"));
}

TEST(Http, ProxyIsUsedExactlyWhenNamed)
{
    LoopbackServer target, proxy;
    target.setReply("/page", ServerReply::text(200, "OK", "direct"));
    proxy.setReply("/page", ServerReply::text(200, "OK", "proxied"));
    // A proxy from the environment must never be used.
    const QByteArray proxyAddress = proxy.url().toUtf8();
    // Both spellings are set, so neither can slip through. The replies differ, "direct" and
    // "proxied", which shows the route each request took.
    qputenv("http_proxy", proxyAddress);
    qputenv("HTTP_PROXY", proxyAddress);

    Request request = get(target.url("/page"));
    EXPECT_EQ(perform(request).body, "direct");

    request.proxy = {QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("pu"), QStringLiteral("pp")};
    EXPECT_EQ(perform(request).body, "proxied");
    // Cleared before the fatal check below, which could leave the test early and pass the
    // variables on to later ones.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");

    EXPECT_EQ(target.requestCount(), 1);
    ASSERT_EQ(proxy.requestCount(), 1);
    const auto seen = proxy.requests().first();
    EXPECT_TRUE(seen.viaProxy);
    // A proxy is sent the whole URL as the target, where a server reached directly gets only the
    // path.
    EXPECT_EQ(seen.target, target.url("/page").toUtf8());
    EXPECT_EQ(seen.header("Proxy-Authorization"), basic("pu", "pp"));
}

TEST(Http, EventLoopVariantKeepsTheCallingThreadServing)
{
    LoopbackServer server;
    ServerReply slow = ServerReply::text(200, "OK", "late");
    slow.delayMs = 300;
    server.setReply("/slow", slow);
    ServerReply hang;
    hang.hang = true;
    server.setReply("/hang", hang);

    int ticks = 0;
    QTimer ticker;
    // The timer can fire only if this thread's event loop runs during the call. With 300 ms of
    // delay and a tick every 10 ms there is plenty of room, and a single tick is enough, so a slow
    // machine does not fail the test.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const Response response = performInEventLoop(get(server.url("/slow")));
    EXPECT_EQ(response.body, "late");
    EXPECT_GT(ticks, 0);

    // A handler running during the call (a Cancel button) aborts it.
    Hooks hooks;
    // The lambda holds a copy of the token, which shares its state with the one in hooks. It runs
    // in this same thread, from inside the call it aborts.
    QTimer::singleShot(100, [token = hooks.abort] { token.abort(); });
    EXPECT_TRUE(performInEventLoop(get(server.url("/hang")), hooks).aborted());
}

TEST(NetProxyFromSettings, FollowsTheProxyChoice)
{
    // The settings are global, so they are copied here and put back at the end for the tests that
    // follow.
    const vt::TRegistryEintraege saved = vt::RegistryEintraege;
    const struct {
        int choice;
        const char *host, *port;
        Proxy expected;
    } cases[] = {
        {1, "http://proxy.example.com/", "8080", {"proxy.example.com", 8080, "u", "p"}},
        {1, "HTTP://proxy", "", {"proxy", 80, "u", "p"}},
        {1, " proxy ", "99999", {"proxy", 80, "u", "p"}},
        {0, "proxy", "8080", {}},
        {2, "proxy", "8080", {}},
    };
    for (const auto &c : cases) {
        vt::RegistryEintraege.IDProxyVorauswahl = c.choice;
        vt::RegistryEintraege.IDGlobProxy = QString::fromLatin1(c.host);
        vt::RegistryEintraege.IDGlobProxyPort = QString::fromLatin1(c.port);
        vt::RegistryEintraege.IDGlobProxyUsername = QStringLiteral("u");
        vt::RegistryEintraege.IDGlobProxyKennwort = QStringLiteral("p");
        const Proxy proxy = netProxyFromSettings();
        EXPECT_EQ(proxy.host, c.expected.host) << c.host;
        EXPECT_EQ(proxy.port, c.expected.port) << c.host;
        EXPECT_EQ(proxy.user, c.expected.user) << c.host;
        EXPECT_EQ(proxy.password, c.expected.password) << c.host;
    }
    vt::RegistryEintraege = saved;
}

TEST(Http, HostileServersEndWithTheRightFailureWithinTheLimits)
{
    ServerReply garbage;
    garbage.raw = "SSH-2.0-OpenSSH_9.2\r\n\r\n";
    ServerReply binary;
    // The length is passed because the data starts with a zero byte, which would otherwise make
    // the reply empty.
    binary.raw = QByteArray("\x00\x01\x02\xff\xfe garbage\r\n\r\n", 18);
    ServerReply longStatus;
    longStatus.raw = "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n";
    ServerReply wordStatus;
    wordStatus.raw = "HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n";
    ServerReply zeroStatus;
    zeroStatus.raw = "HTTP/1.1 042 Odd\r\nContent-Length: 0\r\n\r\n";
    ServerReply endless;
    endless.endlessHeaders = true;
    ServerReply longLine;
    longLine.raw = "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(300000, 'a') + "\r\n\r\nbody";
    // Plain text under a gzip header: the exchange itself is in order and only the decoding can
    // fail.
    ServerReply badGzip = ServerReply::text(200, "OK", "this is not gzip at all");
    badGzip.headers.emplaceBack("Content-Encoding", "gzip");
    ServerReply cutHeaders;
    cutHeaders.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Cut: y";
    ServerReply interimOnly;
    // An interim answer promises a final one. Here the connection ends without it, which counts as
    // a network failure and not as a malformed reply.
    interimOnly.raw = "HTTP/1.1 100 Continue\r\n\r\n";
    // One hundred bytes at 100 ms each would take about 10 seconds. The gaps never reach the idle
    // limit, so only the total limit can end this reply.
    ServerReply slowDrip = ServerReply::text(200, "OK", QByteArray(100, 'd'));
    slowDrip.dripBytes = 1;
    slowDrip.dripIntervalMs = 100;
    // What the user reads, here in German: the layer's own reasons too.
    const struct {
        const char *name;
        ServerReply reply;
        Failure failure;
        const char *german;
    } cases[] = {
        {"not HTTP", garbage, Failure::Protocol, "Die Antwort des Servers ist kein HTTP."},
        {"binary", binary, Failure::Protocol, "Die Antwort des Servers ist kein HTTP."},
        {"four-digit status", longStatus, Failure::Protocol, "Die Antwort des Servers ist kein HTTP."},
        {"status no number", wordStatus, Failure::Protocol, "Die Antwort des Servers ist kein HTTP."},
        {"status below 100", zeroStatus, Failure::Protocol, "Die Antwort des Servers ist kein HTTP."},
        {"endless headers", endless, Failure::Protocol, "Die Kopfzeilen der Antwort des Servers sind länger als 65536 Bytes."},
        {"header line over the limit", longLine, Failure::Protocol, "Eine Kopfzeile der Antwort des Servers ist zu lang."},
        {"broken gzip", badGzip, Failure::Protocol, "Die Antwort des Servers ist kein gültiges HTTP."},
        {"closed inside the headers", cutHeaders, Failure::Protocol, "Die Antwort des Servers ist kein gültiges HTTP."},
        {"closed after an interim answer", interimOnly, Failure::Network, "Die Verbindung wurde unterbrochen."},
        {"drip past the total limit", slowDrip, Failure::TimedOut, "Der Server hat nicht rechtzeitig geantwortet."},
    };
    LoopbackServer server;
    for (const auto &c : cases) {
        server.setReply("/h", c.reply);
        Request request = get(server.url("/h"));
        // The total limit is the shorter of the two, so it also bounds a server that keeps sending
        // without end.
        request.idleTimeoutMs = 2000;
        request.totalTimeoutMs = 1500;
        const auto started = std::chrono::steady_clock::now();
        const Response response = perform(request);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(response.failure, c.failure) << c.name << ": " << response.errorText.toStdString();
        // A reply that breaks a limit or cannot be decoded should not be explained to the user as
        // a lack of memory.
        EXPECT_FALSE(response.errorText.contains(QLatin1String("memory"), Qt::CaseInsensitive)) << c.name;
        // The language is passed in, so the German text does not depend on the active interface
        // language.
        EXPECT_EQ(FailureText(response, vt::LangGerman).toStdString(), c.german) << c.name;
        // Far above the 1.5 second limit, to leave room for a slow machine while still catching a
        // call that does not stop.
        EXPECT_LT(took, std::chrono::seconds(10)) << c.name;
    }
}

TEST(Http, CompressedRepliesAreDecodedWithinTheCap)
{
    const QByteArray page = "<html><body>" + QByteArray(5000, 'p') + "</body></html>";
    ServerReply gz = ServerReply::text(200, "OK", gzip(page));
    gz.headers.emplaceBack("Content-Encoding", "gzip");
    // Dropping qCompress's 4-byte length leaves a complete zlib stream, which is what HTTP means
    // by "deflate".
    ServerReply deflate = ServerReply::text(200, "OK", qCompress(page).mid(4));
    deflate.headers.emplaceBack("Content-Encoding", "deflate");
    // 20 MiB of zeros shrink to far less than the cap of 100000 set below. A cap that counted the
    // bytes on the wire would never be reached, so it has to count the decoded ones.
    ServerReply bomb = ServerReply::text(200, "OK", gzip(QByteArray(20 * 1024 * 1024, '\0')));
    bomb.headers.emplaceBack("Content-Encoding", "gzip");
    LoopbackServer server;
    server.setReply("/gz", gz);
    server.setReply("/deflate", deflate);
    server.setReply("/bomb", bomb);

    for (const char *path : {"/gz", "/deflate"}) {
        const Response response = perform(get(server.url(QString::fromLatin1(path))));
        EXPECT_TRUE(response.completed()) << path << response.errorText.toStdString();
        EXPECT_EQ(response.body, page) << path;
    }
    Request request = get(server.url("/bomb"));
    request.maxBodyBytes = 100000;
    const Response bombed = perform(request);
    // Decoding stops at the cap, and the body holds exactly that many decoded bytes.
    EXPECT_TRUE(bombed.capped());
    EXPECT_EQ(bombed.body.size(), 100000);
    // Nothing asks for compression unless the caller does.
    for (const auto &r : server.requests())
        EXPECT_FALSE(r.hasHeader("Accept-Encoding"));
}
