// The embedded browser against a loopback server, with the real web engine.
#include "ui/embeddedbrowser.h"

#include "common/globvars.h"
#include "support/browserfixture.h"
#include "support/loopbackserver.h"

#include <QAuthenticator>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QNetworkProxy>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vt;
using test::ServerReply;
using End = TEmbeddedBrowser::WaitEnd;

namespace {

// Passed to Load and WaitForLoad where the outcome should come well before the time out; tests
// about timing out or about nothing happening give their own shorter figures.
constexpr int kWait = test::kBrowserWait;

// The assignment replaces the whole header list that text() may have made, so the reply carries
// just this content type. The charset is stated because pages are sent as UTF-8 bytes.
ServerReply html(const QByteArray &body, int status = 200, const QByteArray &reason = "OK")
{
    ServerReply reply = ServerReply::text(status, reason, body);
    reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    return reply;
}

// The server is built after the base class and destroyed before it. Each test starts with a server
// that has no replies set and no requests recorded.
class EmbeddedBrowserTest : public test::BrowserTest
{
protected:
    test::LoopbackServer server;
};

} // namespace

// Load waits for the end of the load and gives both how it ended and the HTTP status. An error
// page that arrives complete still counts as Failed, with its 404 or 500 kept, while a redirect
// counts as Loaded and leaves the browser at the address it led to.
TEST_F(EmbeddedBrowserTest, LoadsReportTheirHttpStatus)
{
    server.setReply("/ok", html("<p>fine</p>"));
    server.setReply("/missing", html("<p>gone</p>", 404, "Not Found"));
    server.setReply("/broken", html("<p>oops</p>", 500, "Internal Server Error"));
    server.setReply("/moved", ServerReply::redirect(302, server.url("/ok").toUtf8()));

    TEmbeddedBrowser::LoadResult r = browser->Load(QUrl(server.url("/ok")), kWait);
    EXPECT_EQ(r.end, End::Loaded);
    EXPECT_EQ(r.httpStatus, 200);
    r = browser->Load(QUrl(server.url("/missing")), kWait);
    EXPECT_EQ(r.end, End::Failed);
    EXPECT_EQ(r.httpStatus, 404);
    r = browser->Load(QUrl(server.url("/broken")), kWait);
    EXPECT_EQ(r.end, End::Failed);
    EXPECT_EQ(r.httpStatus, 500);
    r = browser->Load(QUrl(server.url("/moved")), kWait);
    EXPECT_EQ(r.end, End::Loaded);
    EXPECT_EQ(browser->Url(), QUrl(server.url("/ok")));
    // Nobody listens on the server's port once it has stopped.
    const QString gone = server.url("/ok");
    // The address has to be taken before the stop, since it carries the port that is about to fall
    // silent.
    server.stop();
    r = browser->Load(QUrl(gone), kWait);
    EXPECT_EQ(r.end, End::Failed);
}

TEST_F(EmbeddedBrowserTest, OnlyWebAddressesAreOpened)
{
    server.setReply("/start", html("<a id=l href='file:///etc/passwd'>x</a>"));
    ASSERT_TRUE(browser->Load(QUrl(server.url("/start")), kWait).loaded());
    // Navigate has to turn these down by itself, before any load begins. The last one has a web
    // scheme but no host, so a check of the scheme alone would let it through.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>",
                                "mailto:a@b.example", "ftp://127.0.0.1/", "about:blank", "http://"}) {
        EXPECT_FALSE(browser->Navigate(QUrl(QString::fromLatin1(address)))) << address;
    }
    // The page itself cannot leave the web either.
    const int serial = browser->LoadSerial();
    // The serial was read before either attempt, so a load started by one of them would be newer
    // than it and WaitForLoad would report it. Reading it afterwards could miss a quick one.
    eval(QStringLiteral("function () { location.href = 'data:text/html,<p>evil</p>'; return 1; }"));
    eval(QStringLiteral("function () { document.getElementById('l').click(); return 1; }"));
    // No load is expected here, so the wait normally runs its course and a longer one would only
    // slow the test. The check accepts whatever end is not Loaded.
    const TEmbeddedBrowser::LoadResult r = browser->WaitForLoad(serial, 1500);
    EXPECT_NE(r.end, End::Loaded);
    EXPECT_EQ(browser->Url(), QUrl(server.url("/start")));
    // Refusals keeps repeated entries, so the script and the link must have left one each. A plain
    // contains() would pass with only one of them refused.
    EXPECT_GE(browser->Refusals().count(QStringLiteral("navigation")), 2);
}

TEST(EmbeddedBrowserAddresses, LocalNetworkHosts)
{
    const struct {
        const char *host;
        bool local;
    } cases[] = {
        {"127.0.0.1", true}, {"127.255.255.254", true}, {"::1", true}, {"[::1]", true},
        {"10.1.2.3", true}, {"172.16.0.1", true}, {"172.31.255.255", true}, {"192.168.0.10", true},
        {"169.254.169.254", true}, {"fe80::1", true}, {"fd12:3456::1", true}, {"fc00::1", true},
        {"0.0.0.0", true}, {"::", true}, {"::ffff:127.0.0.1", true}, {"::ffff:c0a8:101", true},
        {"localhost", true}, {"LocalHost.", true}, {"printer.localhost", true},
        {"172.15.255.255", false}, {"172.32.0.1", false}, {"192.169.0.1", false}, {"8.8.8.8", false},
        {"2001:db8::1", false}, {"example.com", false}, {"localhost.example.com", false},
        {"mylocalhost", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TEmbeddedBrowser::IsLocalNetworkHost(QString::fromLatin1(c.host)), c.local) << c.host;
}

TEST_F(EmbeddedBrowserTest, APageReachesNoOtherLocalPort)
{
    // B holds what a page from A must not reach, and would let any page read it.
    test::LoopbackServer other;
    // The wildcard origin takes the engine's own cross-origin rule out of play. Without it the
    // page's fetch would fail anyway, and the test would prove nothing about the browser's guard.
    ServerReply secret = ServerReply::text(200, "OK", "secret");
    secret.headers = {{"Access-Control-Allow-Origin", "*"}, {"Content-Type", "text/plain"}};
    // As the default reply it answers whatever path is asked for, so a request that slips through
    // gets the secret and not a 404.
    other.setDefaultReply(secret);
    const QString b = other.url(QStringLiteral("/"));
    server.setReply("/own.txt", ServerReply::text(200, "OK", "mine"));
    // /there is for a resource the page asks for, /away for a load the program starts; the two
    // redirects are treated differently further down.
    server.setReply("/there", ServerReply::redirect(302, (b + "redirected").toUtf8()));
    server.setReply("/away", ServerReply::redirect(302, (b + "away").toUtf8()));
    // %1 is B's address with its closing slash, so '%1i.png' becomes a path on B, and %2 is B's
    // host and port for the ws address. The title turns into 'read secret' if B's answer gets
    // through and 'failed' if the fetch is rejected. The fetch of /own.txt is the counter-check:
    // it shows that the guard does not simply block everything local.
    server.setReply("/page",
                    html(QStringLiteral("<img src='%1i.png'><script src='%1s.js'></script><iframe src='%1f'></iframe>"
                                        "<link rel=stylesheet href='%1c.css'><a id=l href='%1nav'>x</a>"
                                        "<script>"
                                        "fetch('%1data').then(r => r.text()).then(t => document.title = 'read ' + t,"
                                        "  () => document.title = 'failed');"
                                        "fetch('/own.txt').then(r => r.text()).then(t => document.body.dataset.own = t);"
                                        "try { new WebSocket('ws://' + '%2/ws'); } catch (e) {}"
                                        "</script>")
                             .arg(b, QUrl(b).authority())
                             .toUtf8()));
    ASSERT_TRUE(browser->Load(QUrl(server.url("/page")), kWait).loaded());
    // Joins both outcomes with a bar. '|mine' means that the own file has come and the fetch from
    // B is still open, 'failed|mine' that both are settled.
    auto answer = [this] {
        return eval(QStringLiteral("function () { return document.title + '|' + (document.body.dataset.own || ''); }"))
            .toString();
    };
    // The fetches may settle after the load has ended, so each loop polls for up to 100 times 50
    // ms, first for the own file and then for a title. Running out of tries is no error here; the
    // comparison below then shows how far the page got.
    for (int i = 0; i < 100 && !answer().contains(QLatin1Char('|') + QStringLiteral("mine")); ++i)
        QTest::qWait(50);
    for (int i = 0; i < 100 && answer().startsWith(QLatin1Char('|')); ++i)
        QTest::qWait(50);
    // The page's own server still serves it; B's answer never arrives.
    EXPECT_EQ(answer().toStdString(), "failed|mine");

    // Leading the browser to B: a link, a script, a form and a refresh of
    // the page itself. Each is refused as the browser is about to go.
    const QString pageScript = QStringLiteral(
        "function (source) { var s = document.createElement('script');"
        " s.textContent = source; document.body.appendChild(s); return 1; }");
    const QString quotedB = QString::fromUtf8(QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    // Each road ends in a path of its own (nav, loc, form, refresh), so a request that did reach B
    // would name its road in the list compared below.
    const QString roads[] = {
        QStringLiteral("document.getElementById('l').click();"),
        QStringLiteral("location.href = %1 + 'loc';").arg(quotedB),
        QStringLiteral("var f = document.createElement('form'); f.method = 'post'; f.action = %1 + 'form';"
                       " var i = document.createElement('input'); i.name = 'url'; i.value = 'details'; f.appendChild(i);"
                       " document.body.appendChild(f); f.submit();")
            .arg(quotedB),
        QStringLiteral("var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                       " m.content = '0; url=' + %1 + 'refresh'; document.head.appendChild(m);")
            .arg(quotedB),
    };
    for (const QString &road : roads) {
        SCOPED_TRACE(road.toStdString());
        // Earlier refusals stay in the list, so only a rise in the count shows that this road was
        // refused.
        const qsizetype refused = browser->Refusals().count(QStringLiteral("local"));
        // The source goes into a script element so that it runs as the page's own code. Run
        // directly by eval it would be in the separate script world that
        // ScriptsRunApartFromThePagesScripts checks.
        eval(pageScript, road);
        // The navigation may be tried only after the script has returned, above all the refresh,
        // so the event loop has to run until the refusal shows up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser->Refusals().count(QStringLiteral("local")) > refused; },
                                    kWait));
    }
    EXPECT_EQ(browser->Url(), QUrl(server.url("/page")));
    EXPECT_TRUE(browser->LastLoad().loaded()); // the page stayed, as it was
    EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("local")));
    QStringList reached;
    for (const test::RecordedRequest &request : other.requests())
        reached << QString::fromLatin1(request.path);
    // Joined to one string so that a failure prints the paths that got through. This has to come
    // before the redirect of /there below, which does send a request to B.
    EXPECT_EQ(reached.join(QLatin1Char(' ')).toStdString(), "");

    // A resource its own server redirects there: the engine asks the guard
    // only once it has followed the redirect, so the request goes out, but
    // its answer never reaches the page.
    EXPECT_EQ(eval(QStringLiteral("function () { var x = new XMLHttpRequest();"
                                  " try { x.open('GET', '/there', false); x.send(); return 'read ' + x.responseText; }"
                                  " catch (e) { return 'failed'; } }"))
                  .toString(),
              QStringLiteral("failed"));
    // The program's own load goes anywhere, but a server's redirect of it
    // only to its own host and port.
    EXPECT_FALSE(browser->Load(QUrl(server.url("/away")), kWait).loaded());
    // The same port that was closed to the page is open to the program, because here B is the
    // address asked for and not one a server led to.
    EXPECT_TRUE(browser->Load(QUrl(b + QStringLiteral("own")), kWait).loaded());
    // B's record may by now hold the redirected request from above, so the checks look for two
    // particular paths and not for an empty list.
    reached.clear();
    for (const test::RecordedRequest &request : other.requests())
        reached << QString::fromLatin1(request.path);
    EXPECT_FALSE(reached.contains(QStringLiteral("/away"))) << reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("/own")));
}

TEST_F(EmbeddedBrowserTest, WindowsDownloadsAndPermissionsAreRefused)
{
    // The attachment header makes the engine treat the click on the link as a download instead of
    // showing the reply.
    ServerReply file = ServerReply::text(200, "OK", "MZ binary");
    file.headers = {{"Content-Type", "application/octet-stream"},
                    {"Content-Disposition", "attachment; filename=setup.exe"}};
    server.setReply("/setup.exe", file);
    server.setReply("/page", html("<script>window.open('/popup');"
                                  "navigator.geolocation.getCurrentPosition(function(){}, function(){});"
                                  "</script><a id=d href='/setup.exe'>get</a>"));
    ASSERT_TRUE(browser->Load(QUrl(server.url("/page")), kWait).loaded());
    // Pop-ups never open: the engine blocks them, and any window it would
    // still create is refused.
    EXPECT_TRUE(
        eval(QStringLiteral("function () { document.getElementById('d').click(); return window.open('/x') === null; }"))
            .toBool());
    // The download is reported some time after the click has returned, so this polls for up to 100
    // times 50 ms.
    for (int i = 0; i < 100 && !browser->Refusals().contains(QStringLiteral("download")); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("download")));
    EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("permission")));
    // The server's record is a second witness: a window that had opened after all would have asked
    // for /popup or /x.
    for (const test::RecordedRequest &request : server.requests())
        EXPECT_TRUE(request.path != "/popup" && request.path != "/x") << request.path.toStdString();
}

TEST_F(EmbeddedBrowserTest, ArgumentsArriveAsTheyWereWhateverTheyHold)
{
    server.setReply("/p", html("<p>x</p>"));
    ASSERT_TRUE(browser->Load(QUrl(server.url("/p")), kWait).loaded());
    // Gathers what could break out of a script text: both quotes, a backslash, the end of a script
    // element, a comment start, the line separators U+2028 and U+2029, template pieces, control
    // characters, and characters outside ASCII and outside the basic plane.
    const QString hostile = QString::fromUtf8("a\"b'c\\d</script><!-- \u2028\u2029 é€😀 ${x} `t` \n\t\r") + QChar(0x7f);
    // The length is sent back as well, because JavaScript and QString both count UTF-16 units. The
    // emoji is two units on either side, so a lost or doubled unit shows even where the text looks
    // the same.
    const QVariant back = eval(QStringLiteral("function (a) { return a.v + '|' + a.v.length; }"),
                               QJsonObject{{QStringLiteral("v"), hostile}});
    EXPECT_EQ(back.toString(), hostile + QStringLiteral("|%1").arg(hostile.size()));
    const QString text = TEmbeddedBrowser::ScriptCallText(QStringLiteral("f"), hostile);
    // The call text must be printable ASCII throughout and hold no '<'. Everything else has to
    // travel as an escape, so no encoding or HTML parsing on the way can change it.
    for (QChar c : text)
        EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('<')) << text.toStdString();
}

TEST_F(EmbeddedBrowserTest, ScriptsRunApartFromThePagesScripts)
{
    // The page sets a global and replaces JSON.parse. Scripts of the program must see neither: the
    // global is undefined to them, and parsing '"ok"' gives ok and not forged.
    server.setReply("/p", html("<script>window.secret = 42; JSON.parse = function () { return 'forged'; };"
                               "</script>"));
    ASSERT_TRUE(browser->Load(QUrl(server.url("/p")), kWait).loaded());
    EXPECT_EQ(eval(QStringLiteral("function () { return typeof window.secret; }")).toString(),
              QStringLiteral("undefined"));
    EXPECT_EQ(eval(QStringLiteral("function (a) { return JSON.parse('\"' + a + '\"'); }"), QStringLiteral("ok"))
                  .toString(),
              QStringLiteral("ok"));
}

TEST_F(EmbeddedBrowserTest, AHangingServerEndsAtTheTimeOutOrStopAndTheLoopRuns)
{
    ServerReply hang;
    hang.hang = true;
    server.setReply("/hang", hang);
    // The ticks prove that Load keeps the event loop running while it waits. At 20 ms there is
    // room for about 35 in the 700 ms, and asking for more than 5 leaves slack for a busy machine.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    TEmbeddedBrowser::LoadResult r = browser->Load(QUrl(server.url("/hang")), 700);
    EXPECT_EQ(r.end, End::TimedOut);
    EXPECT_GT(ticks, 5);

    // The timer is set before Load, which does not return until the wait ends, and it fires inside
    // that wait. The end must then be Stopped and not TimedOut.
    QTimer::singleShot(200, browser.get(), [this] { browser->Stop(); });
    r = browser->Load(QUrl(server.url("/hang")), kWait);
    EXPECT_EQ(r.end, End::Stopped);

    // The browser going away ends the wait too.
    QTimer::singleShot(200, browser.get(), [this] { browser.reset(); });
    // The browser is destroyed while its own Load is still on the stack. Load must therefore touch
    // no member after its wait and return its result from local data; the plain pointer is not
    // used again after the call.
    TEmbeddedBrowser *raw = browser.get();
    r = raw->Load(QUrl(server.url("/hang")), kWait);
    EXPECT_EQ(r.end, End::Aborted);
    EXPECT_FALSE(browser);
}

TEST_F(EmbeddedBrowserTest, AShownTextTakesOnlyItsOwnFolderPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("site")));
    // Five pixels wide, so naturalWidth tells the outcomes apart: 5 for a picture that loaded, 0
    // for one that was refused. The same image is saved inside and outside the folder, so only the
    // place differs.
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("site/in.png"))));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("out.png"))));
    const QUrl base = QUrl::fromLocalFile(dir.filePath(QStringLiteral("site/page.htm")));
    // The page never exists on disk: the text is the program's.
    const int serial = browser->LoadSerial();
    ASSERT_TRUE(browser->ShowText(QStringLiteral("<p id=t>held</p><img id=in src='in.png'><img id=out src='../out.png'>"),
                                  base));
    ASSERT_TRUE(browser->WaitForLoad(serial, kWait).loaded());
    EXPECT_EQ(browser->Url(), base);
    EXPECT_EQ(eval(QStringLiteral("function () { return document.getElementById('t').textContent + ' ' +"
                                  " document.getElementById('in').naturalWidth + ' ' +"
                                  " document.getElementById('out').naturalWidth; }"))
                  .toString(),
              QStringLiteral("held 5 0"));
    // Read as data, not even a file of its own folder is given.
    EXPECT_EQ(eval(QStringLiteral("function () { var x = new XMLHttpRequest();"
                                  " try { x.open('GET', 'in.png', false); x.send(); return 'read'; }"
                                  " catch (e) { return 'refused'; } }"))
                  .toString(),
              QStringLiteral("refused"));
    EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("file")));

    // A web base: relative links go to that server; no local file is reachable.
    server.setReply("/pic.png", ServerReply::text(200, "OK", "x"));
    // A fresh serial is needed, as the one from the first text would already be satisfied by that
    // load.
    const int webSerial = browser->LoadSerial();
    ASSERT_TRUE(browser->ShowText(QStringLiteral("<img src='pic.png'><img src='%1'>")
                                      .arg(QUrl::fromLocalFile(dir.filePath(QStringLiteral("site/in.png"))).toString()),
                                  QUrl(server.url("/dir/page.htm"))));
    ASSERT_TRUE(browser->WaitForLoad(webSerial, kWait).loaded());
    // With a web base there must be no folder from which local files are still given, even though
    // the text before this one had a file base.
    EXPECT_TRUE(browser->LocalRoot().isEmpty());
    EXPECT_TRUE(server.waitForRequests(1, kWait));
    // pic.png is resolved against /dir/page.htm. Being the first request, it also shows that the
    // page itself was not fetched from the server.
    EXPECT_EQ(server.requests().value(0).path, QByteArray("/dir/pic.png"));
    EXPECT_FALSE(browser->ShowText(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("ftp://127.0.0.1/x.htm"))));
}

TEST_F(EmbeddedBrowserTest, ALongShownTextArrivesWhole)
{
    // Longer than any document address the engine takes.
    const QString text = QStringLiteral("<html><body><p id=t>") + QString(3 * 1024 * 1024, QLatin1Char('a')) +
                         QStringLiteral("</p><p id=e>\u00e9nd</p></body></html>");
    const int serial = browser->LoadSerial();
    ASSERT_TRUE(browser->ShowText(text, QUrl(server.url("/big.htm"))));
    ASSERT_TRUE(browser->WaitForLoad(serial, kWait).loaded());
    // The paragraph may appear only after the load has ended, and the script gives 0 until it
    // does. The first length other than 0 ends the loop, so the text must then be there in full,
    // not in part.
    QVariant length;
    for (int i = 0; i < 100 && length.toInt() == 0; ++i) {
        QTest::qWait(50);
        length = eval(QStringLiteral("function () { var p = document.getElementById('t'); return p ? p.textContent.length : 0; }"));
    }
    EXPECT_EQ(length.toInt(), 3 * 1024 * 1024);
    // The accented letter stands behind the three million others, so it shows both that the end
    // arrived and that its encoding held.
    EXPECT_EQ(eval(QStringLiteral("function () { return document.getElementById('e').textContent; }")).toString(),
              QStringLiteral("\u00e9nd"));
    EXPECT_EQ(eval(QStringLiteral("function () { return document.baseURI; }")).toString(), server.url("/big.htm"));
}

TEST(EmbeddedBrowserProxy, TheSettingsProxyIsTheApplicationProxy)
{
    // The settings are one global object, so tests that change it keep a copy and put it back for
    // those that follow.
    const TRegistryEintraege saved = RegistryEintraege;
    RegistryEintraege.IDProxyVorauswahl = 1;
    // The setting is written as an address with scheme and closing slash, while the proxy must get
    // the bare host name.
    RegistryEintraege.IDGlobProxy = QStringLiteral("http://127.0.0.1/");
    RegistryEintraege.IDGlobProxyPort = QStringLiteral("3128");
    RegistryEintraege.IDGlobProxyUsername = QStringLiteral("user");
    {
        TEmbeddedBrowser browser;
        const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
        EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(proxy.hostName(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(proxy.port(), 3128);
        EXPECT_EQ(proxy.user(), QStringLiteral("user"));
    }
    RegistryEintraege = saved;
    // Creating a browser sets the proxy for the whole application. A second one under the restored
    // settings must take the first one's proxy away again, which relies on those settings choosing
    // none.
    TEmbeddedBrowser direct;
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
}

TEST(EmbeddedBrowserProxy, ThePasswordGoesOnlyToTheConfiguredProxy)
{
    const TRegistryEintraege saved = RegistryEintraege;
    RegistryEintraege.IDProxyVorauswahl = 1;
    // The capitals, the scheme and the slash must not matter in the comparison, but the host has
    // to match as a whole: proxy.example.com.evil.example only begins with it.
    RegistryEintraege.IDGlobProxy = QStringLiteral("http://Proxy.Example.com/");
    RegistryEintraege.IDGlobProxyPort = QStringLiteral("3128");
    RegistryEintraege.IDGlobProxyUsername = QStringLiteral("user");
    RegistryEintraege.IDGlobProxyKennwort = QStringLiteral("secret");
    const struct {
        const char *asking;
        bool given;
    } cases[] = {{"proxy.example.com", true}, {"PROXY.EXAMPLE.COM", true}, {"evil.example.com", false},
                 {"proxy.example.com.evil.example", false}, {"", false}};
    for (const auto &c : cases) {
        QAuthenticator auth;
        // A user name set beforehand makes the authenticator non-null, so the isNull check below
        // shows that a refusal empties it and does not merely leave it alone.
        auth.setUser(QStringLiteral("left over"));
        EXPECT_EQ(TEmbeddedBrowser::AnswerProxyAuthentication(QString::fromLatin1(c.asking), &auth), c.given)
            << c.asking;
        EXPECT_EQ(auth.password(), c.given ? QStringLiteral("secret") : QString()) << c.asking;
        EXPECT_EQ(auth.isNull(), !c.given) << c.asking;
    }
    // No proxy in use: nobody gets anything.
    RegistryEintraege.IDProxyVorauswahl = 0;
    QAuthenticator auth;
    EXPECT_FALSE(TEmbeddedBrowser::AnswerProxyAuthentication(QStringLiteral("proxy.example.com"), &auth));
    RegistryEintraege = saved;
}

TEST(EmbeddedBrowserProxy, TheConfiguredProxyGetsItsCredentialsFromTheWebEngine)
{
    // The test's server is the proxy; the page's own host is never looked up.
    test::LoopbackServer proxy;
    // The proxy answers each request with this challenge, even one with the right password. The
    // load can therefore not succeed, and its result is left unchecked.
    ServerReply challenge = ServerReply::text(407, "Proxy Authentication Required", "no");
    challenge.headers = {{"Proxy-Authenticate", "Basic realm=\"test\""}};
    proxy.setDefaultReply(challenge);
    const QUrl address(proxy.url("/"));
    const TRegistryEintraege saved = RegistryEintraege;
    RegistryEintraege.IDProxyVorauswahl = 1;
    RegistryEintraege.IDGlobProxy = address.host();
    RegistryEintraege.IDGlobProxyPort = QString::number(address.port());
    RegistryEintraege.IDGlobProxyUsername = QStringLiteral("user");
    RegistryEintraege.IDGlobProxyKennwort = QStringLiteral("secret");
    {
        TEmbeddedBrowser browser;
        browser.Load(QUrl(QStringLiteral("http://www.example.com/")), kWait);
    }
    RegistryEintraege = saved;
    // The credentials may come only after a first request was challenged, so the whole record is
    // searched and not just its first entry.
    bool sent = false;
    for (const test::RecordedRequest &request : proxy.requests())
        sent = sent || request.header("Proxy-Authorization") == "Basic " + QByteArray("user:secret").toBase64();
    EXPECT_TRUE(sent);
}
