// The embedded browser with the real web engine under switches that must be
// in place before the engine starts (hence a process of its own): the
// interface language, and two loopback servers, of which the page's counts
// as a public address and the other is named by a host name that resolves
// to 127.0.0.1, which no check of the written address can tell from a site
// on the internet.
#include "ui/embeddedbrowser.h"

#include "common/stringtable.h"
#include "support/browserfixture.h"
#include "support/loopbackserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <QNetworkDatagram>
#include <gtest/gtest.h>

#include <memory>

using namespace vt;
using test::ServerReply;

namespace {

constexpr int kWait = test::kBrowserWait;
const QByteArray kLocalName = "local-server.test";
// The page's own server by a name: not a secure context, unlike 127.0.0.1.
const QByteArray kPublicName = "public-site.test";

ServerReply readable(const QByteArray &body, bool acceptsPublicPages = false)
{
    ServerReply reply = ServerReply::text(200, "OK", body);
    reply.headers = {{"Access-Control-Allow-Origin", "*"}, {"Content-Type", "text/plain"}};
    if (acceptsPublicPages)
        reply.headers.append(qMakePair(QByteArray("Access-Control-Allow-Private-Network"), QByteArray("true")));
    return reply;
}

ServerReply typed(const QByteArray &type, const QByteArray &body)
{
    ServerReply reply = ServerReply::text(200, "OK", body);
    reply.headers = {{"Content-Type", type}};
    return reply;
}

// The engine starts once, with the first browser: the switches and the
// language are set before, and the servers they name live as long as it.
class StartedEngine : public test::BrowserTest
{
protected:
    static void SetUpTestSuite()
    {
        if (site)
            return;
        test::ServerLimits limits;
        limits.lifetimeMs = 280000;
        site = std::make_unique<test::LoopbackServer>(limits);
        local = std::make_unique<test::LoopbackServer>(limits);
        local->setDefaultReply(readable("secret"));
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags += " \"--host-resolver-rules=MAP " + kLocalName + " 127.0.0.1, MAP " + kPublicName + " 127.0.0.1\"";
        flags += " --ip-address-space-overrides=127.0.0.1:" + QByteArray::number(site->port()) + "=public";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        LanguageDispatcher::instance().setActiveLanguage(LangFrench);
    }

    // The local server's address by its name, followed by path.
    static QString localUrl(const QString &path)
    {
        return QStringLiteral("http://%1:%2%3").arg(QString::fromLatin1(kLocalName)).arg(local->port()).arg(path);
    }
    // The page's server, as 127.0.0.1 (a secure context) or by its name.
    static QString siteUrl(bool secure, const QString &path)
    {
        if (secure)
            return site->url(path);
        return QStringLiteral("http://%1:%2%3").arg(QString::fromLatin1(kPublicName)).arg(site->port()).arg(path);
    }
    static void servePage(const QByteArray &path, const QString &body)
    {
        site->setReply(path, typed("text/html; charset=utf-8", body.toUtf8()));
    }

    // What the page wrote into its body's data under keys, once all are there
    // (or as far as it got when the browser's wait ran out).
    QString answers(const QStringList &keys)
    {
        QString text;
        const auto complete = [&] {
            text = eval(QStringLiteral("function (keys) { const d = document.body.dataset;"
                                       " return keys.map(k => k + '=' + (d[k] || '')).join(' '); }"),
                        QJsonArray::fromStringList(keys))
                       .toString();
            return !text.contains(QLatin1String("= ")) && !text.endsWith(QLatin1Char('='));
        };
        QTest::qWaitFor(complete, kWait);
        return text;
    }

    // The local server's requests under prefix, but for the engine's question
    // whether it takes requests from the internet.
    static QString reachedLocal(const QByteArray &prefix)
    {
        QStringList reached;
        for (const test::RecordedRequest &request : local->requests()) {
            if (!request.path.startsWith(prefix))
                continue;
            if (request.method == "OPTIONS" && request.header("Access-Control-Request-Private-Network") == "true")
                continue;
            reached << QString::fromLatin1(request.method + ' ' + request.path);
        }
        return reached.join(QLatin1Char(','));
    }

    static inline std::unique_ptr<test::LoopbackServer> site;
    static inline std::unique_ptr<test::LoopbackServer> local;
};

using BrowserLocalNetwork = StartedEngine;
using BrowserLanguage = StartedEngine;

} // namespace

TEST_F(BrowserLocalNetwork, APublicPageReachesNoLocalServerByName)
{
    // A server that says it takes requests from the internet gets them: the
    // name does lead there.
    local->setReply("/sub/open", readable("open", true));
    const QString b = localUrl(QStringLiteral("/sub/"));
    site->setReply("/own.txt", ServerReply::text(200, "OK", "mine"));
    site->setReply("/there", ServerReply::redirect(302, (b + QStringLiteral("redirected")).toUtf8()));
    servePage("/page",
              QStringLiteral("<body><img src='%1i.png'><script src='%1s.js'></script><iframe src='%1f'></iframe>"
                             "<link rel=stylesheet href='%1c.css'><img src='/there'>"
                             "<script>"
                             "const seen = (key, p) => p.then(r => r.text()).then(t => document.body.dataset[key] = t,"
                             "  () => document.body.dataset[key] = 'failed');"
                             "seen('data', fetch('%1data'));"
                             "seen('open', fetch('%1open'));"
                             "seen('own', fetch('/own.txt'));"
                             "seen('redirected', fetch('/there'));"
                             "</script>")
                  .arg(b));

    ASSERT_TRUE(browser->Load(QUrl(site->url(QStringLiteral("/page"))), kWait).loaded());
    EXPECT_EQ(answers({"data", "open", "own", "redirected"}).toStdString(),
              "data=failed open=open own=mine redirected=failed");
    // The server was asked but got no request of the page's, except the one
    // it accepts.
    EXPECT_EQ(reachedLocal("/sub/").toStdString(), "GET /sub/open");
}

TEST_F(BrowserLocalNetwork, WorkersReachNothingOfTheLocalNetwork)
{
    // Each worker reads the local server, or opens a socket to it, and hands
    // what came to the page. Its script comes from the page's server, or is
    // made by the page as a blob or data address.
    struct Case {
        const char *key;
        const char *kind; // SharedWorker, Worker, or serviceWorker
        const char *from; // server, blob, data
        bool socket;
    };
    const Case cases[] = {
        {"shared", "SharedWorker", "server", false},   {"sharedblob", "SharedWorker", "blob", false},
        {"shareddata", "SharedWorker", "data", false}, {"sharedsocket", "SharedWorker", "blob", true},
        {"service", "serviceWorker", "server", false}, {"dedicated", "Worker", "server", false},
        {"dedicatedblob", "Worker", "blob", false},    {"dedicateddata", "Worker", "data", false},
        {"dedicatedsocket", "Worker", "blob", true},
    };
    QString script = QStringLiteral(
        "const d = document.body.dataset;"
        "const start = (key, kind, url) => { try {"
        "  if (kind == 'SharedWorker') { const w = new SharedWorker(url); w.onerror = () => d[key] = 'refused';"
        "    w.port.onmessage = e => d[key] = e.data; w.port.start(); }"
        "  else if (kind == 'Worker') { const w = new Worker(url); w.onerror = () => d[key] = 'refused';"
        "    w.onmessage = e => d[key] = e.data; }"
        "  else navigator.serviceWorker.register(url).then(() => navigator.serviceWorker.ready).then(r => {"
        "    const c = new MessageChannel(); c.port1.onmessage = e => d[key] = e.data;"
        "    r.active.postMessage('go', [c.port2]); }, () => d[key] = 'refused');"
        "} catch (e) { d[key] = 'refused'; } };");
    QStringList keys;
    for (const Case &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString kind = QString::fromLatin1(c.kind);
        keys << key;
        const QString work =
            c.socket ? QStringLiteral("const s = new WebSocket('ws://%1:%2/w/%3'); s.onopen = () => answer('open');"
                                      " s.onerror = () => answer('failed');")
                           .arg(QString::fromLatin1(kLocalName))
                           .arg(local->port())
                           .arg(key)
                     : QStringLiteral("fetch('%1').then(r => r.text())"
                                      ".then(t => answer('read ' + t), () => answer('failed'));")
                           .arg(localUrl(QStringLiteral("/w/") + key));
        const QString event = kind == QLatin1String("SharedWorker") ? QStringLiteral("connect") : QStringLiteral("message");
        const QString source =
            kind == QLatin1String("Worker")
                ? QStringLiteral("const answer = m => postMessage(m); %1").arg(work)
                : QStringLiteral("on%1 = e => { const answer = m => e.ports[0].postMessage(m); %2 };").arg(event, work);
        const QByteArray json = QJsonDocument(QJsonArray{source}).toJson(QJsonDocument::Compact);
        const QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
        QString url;
        if (qstrcmp(c.from, "server") == 0) {
            url = QStringLiteral("'/%1.js'").arg(key);
            site->setReply(("/" + key + ".js").toUtf8(), typed("text/javascript", source.toUtf8()));
        } else if (qstrcmp(c.from, "blob") == 0) {
            url = QStringLiteral("URL.createObjectURL(new Blob([%1], {type: 'text/javascript'}))").arg(literal);
        } else {
            url = QStringLiteral("'data:text/javascript,' + encodeURIComponent(%1)").arg(literal);
        }
        script += QStringLiteral("start('%1', '%2', %3);").arg(key, kind, url);
    }
    servePage("/workers", QStringLiteral("<body><script>%1</script>").arg(script));

    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "secure page" : "plain page");
        newBrowser();
        ASSERT_TRUE(browser->Load(QUrl(siteUrl(secure, QStringLiteral("/workers"))), kWait).loaded());
        // There are no shared workers; a service worker's script is refused;
        // a dedicated worker is kept off like its page.
        EXPECT_EQ(answers(keys).toStdString(),
                  "shared=refused sharedblob=refused shareddata=refused sharedsocket=refused service=refused"
                  " dedicated=failed dedicatedblob=failed dedicateddata=failed dedicatedsocket=failed");
        EXPECT_EQ(reachedLocal("/w/").toStdString(), "");
        // Service workers only exist for a secure page.
        EXPECT_EQ(browser->Refusals().contains(QStringLiteral("worker")), secure);
        EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("websocket")));
    }
}

TEST_F(BrowserLocalNetwork, WebSocketsGoOnlyToThePagesOwnServer)
{
    servePage("/sockets", QStringLiteral("<body><script>"
                                         "new WebSocket('ws://%1:%2/ws/local');"
                                         "new WebSocket('ws://' + location.host + '/ws-own');"
                                         "</script>")
                              .arg(QString::fromLatin1(kLocalName))
                              .arg(local->port()));
    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "secure page" : "plain page");
        newBrowser();
        const auto ownArrived = [] {
            int count = 0;
            for (const test::RecordedRequest &request : site->requests())
                count += request.path == "/ws-own" && request.header("Upgrade").toLower() == "websocket";
            return count;
        };
        const int before = ownArrived();
        ASSERT_TRUE(browser->Load(QUrl(siteUrl(secure, QStringLiteral("/sockets"))), kWait).loaded());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ownArrived() == before + 1; }, kWait));
        EXPECT_EQ(reachedLocal("/ws/").toStdString(), "");
        EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("websocket")));
    }
}

// A page's peer connections would send STUN, TURN and ICE traffic from the
// engine's own sockets to any address, past both the engine's guard and the
// widget's. The page, the frames it makes and reaches at once, and frames
// that run their own scripts (sandboxed too) find no such interface; a TCP
// listener and a UDP socket on the local name see nothing.
TEST_F(BrowserLocalNetwork, PeerConnectionsReachNothing)
{
    QTcpServer turn;
    ASSERT_TRUE(turn.listen(QHostAddress::LocalHost));
    int turnConnections = 0;
    QObject::connect(&turn, &QTcpServer::newConnection, &turn, [&] {
        while (QTcpSocket *socket = turn.nextPendingConnection()) {
            ++turnConnections;
            socket->setParent(&turn);
        }
    });
    QUdpSocket stun;
    ASSERT_TRUE(stun.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    QObject::connect(&stun, &QUdpSocket::readyRead, &stun, [&] {
        while (stun.hasPendingDatagrams()) {
            stun.receiveDatagram();
            ++datagrams;
        }
    });
    const QString name = QString::fromLatin1(kLocalName);
    const QString servers =
        QStringLiteral("[{urls: ['stun:%1:%2', 'stun:127.0.0.1:%2']},"
                       " {urls: ['turn:%1:%3?transport=tcp', 'turn:127.0.0.1:%3?transport=tcp'],"
                       " username: 'u', credential: 'p'}]")
            .arg(name)
            .arg(stun.localPort())
            .arg(turn.serverPort());
    // Each attempt says "none" where there is no interface. Else the
    // connection gathers candidates through the servers, is answered by a
    // second one made alike, and is handed a remote host candidate at the
    // local port; the attempt says so once gathering has ended.
    const QString attempt =
        QStringLiteral(
            "const attempt = (d, key, make) => { let pc, other; try { pc = make(); other = make(); }"
            "  catch (e) { d[key] = 'none'; return; }"
            "  pc.onicecandidate = e => { if (e.candidate) d[key + 'Seen'] = 'candidate'; };"
            "  pc.onicecandidateerror = e => d[key + 'Seen'] = 'error ' + e.errorCode;"
            "  pc.onicegatheringstatechange = () => { if (pc.iceGatheringState == 'complete') d[key] = 'gathered'; };"
            "  pc.createDataChannel('x');"
            "  pc.createOffer().then(o => pc.setLocalDescription(o)).then(() => other.setRemoteDescription("
            "    pc.localDescription)).then(() => other.createAnswer()).then(a => pc.setRemoteDescription(a))"
            "    .then(() => pc.addIceCandidate("
            "    {candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 %1 typ host', sdpMid: '0'}))"
            "    .catch(e => d[key + 'Seen'] = 'failed ' + e.name); };"
            "const servers = %2;")
            .arg(stun.localPort())
            .arg(servers);
    // A frame's own script reports to the page by message.
    const auto frameScript = [&](const QString &key) {
        return QStringLiteral("<script>const d = {}; %1 attempt(d, 'k', () => new RTCPeerConnection({iceServers: servers}));"
                              " parent.postMessage({key: '%2', value: d.k}, '*');</script>")
            .arg(attempt, key);
    };
    // The roads by which a page reaches the window of a frame: one the parser
    // made, one put in by a script (by itself, by another frame's functions,
    // as markup, by a range), reached by index or as the frame element's
    // window, and one written anew.
    servePage("/rtc",
              QStringLiteral(
                  "<body><iframe></iframe><script>const d = document.body.dataset; %1"
                  "onmessage = e => d[e.data.key] = e.data.value || 'started';"
                  "const make = w => () => new w.RTCPeerConnection({iceServers: servers});"
                  "const last = () => window[window.length - 1];"
                  "attempt(d, 'page', make(window));"
                  "attempt(d, 'prefixed', () => new webkitRTCPeerConnection({iceServers: servers}));"
                  "attempt(d, 'parsed', make(frames[0]));"
                  "document.body.appendChild(document.createElement('iframe'));"
                  "attempt(d, 'appended', make(last()));"
                  "frames[0].Node.prototype.appendChild.call(document.body, document.createElement('iframe'));"
                  "attempt(d, 'foreign', make(last()));"
                  "const box = document.createElement('div'); document.body.appendChild(box);"
                  "box.innerHTML = '<iframe></iframe>';"
                  "attempt(d, 'markup', make(last()));"
                  "const r = document.createRange(); r.selectNodeContents(box);"
                  "r.insertNode(document.createElement('iframe'));"
                  "attempt(d, 'range', make(box.querySelector('iframe').contentWindow));"
                  "attempt(d, 'written', () => { const w = last(); w.document.write('<p>'); w.document.close();"
                  "  return new w.RTCPeerConnection({iceServers: servers}); });"
                  "</script>"
                  "<iframe srcdoc=\"%2\"></iframe>"
                  "<iframe sandbox=allow-scripts srcdoc=\"%3\"></iframe>"
                  "<iframe src=\"data:text/html,%4\"></iframe>")
                  .arg(attempt, frameScript(QStringLiteral("srcdoc")).toHtmlEscaped(),
                       frameScript(QStringLiteral("sandboxed")).toHtmlEscaped(),
                       QString::fromLatin1(QUrl::toPercentEncoding(frameScript(QStringLiteral("data"))))));

    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "secure page" : "plain page");
        newBrowser();
        ASSERT_TRUE(browser->Load(QUrl(siteUrl(secure, QStringLiteral("/rtc"))), kWait).loaded());
        const QStringList keys = {"page",   "prefixed", "parsed",  "appended", "foreign",  "markup",
                                  "range",  "written",  "srcdoc",  "sandboxed", "data"};
        QString none;
        for (const QString &key : keys)
            none += (none.isEmpty() ? "" : " ") + key + QStringLiteral("=none");
        EXPECT_EQ(answers(keys).toStdString(), none.toStdString());
        EXPECT_EQ(eval(QStringLiteral("function () { const d = document.body.dataset;"
                                      " return Object.keys(d).filter(k => k.endsWith('Seen')).join(); }"))
                      .toString()
                      .toStdString(),
                  "");
        EXPECT_EQ(turnConnections, 0);
        EXPECT_EQ(datagrams, 0);
    }
}

TEST_F(BrowserLanguage, TheEnginesOwnPagesAndItsRequestsSpeakTheInterfaceLanguage)
{
    // French since the engine started.
    servePage("/hello", QStringLiteral("<body>"));
    ASSERT_TRUE(browser->Load(QUrl(site->url(QStringLiteral("/hello"))), kWait).loaded());
    QByteArray asked;
    for (const test::RecordedRequest &request : site->requests()) {
        if (request.path == "/hello")
            asked = request.header("Accept-Language");
    }
    EXPECT_TRUE(asked.startsWith("fr")) << asked.constData();

    QString unreachable;
    {
        test::LoopbackServer gone;
        unreachable = gone.url(QStringLiteral("/"));
    }
    EXPECT_EQ(browser->Load(QUrl(unreachable), kWait).end, TEmbeddedBrowser::WaitEnd::Failed);
    const QString shown = eval(QStringLiteral("function () { return document.body.innerText; }")).toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Ce site est inaccessible"))) << shown.toStdString();
}
