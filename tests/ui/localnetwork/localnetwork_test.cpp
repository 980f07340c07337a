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
#include <QTest>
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

    // What the page wrote into its body's data under keys, once all are there.
    QString answers(const QStringList &keys)
    {
        QString text;
        for (int i = 0; i < 200; ++i) {
            text = eval(QStringLiteral("function (keys) { const d = document.body.dataset;"
                                       " return keys.map(k => k + '=' + (d[k] || '')).join(' '); }"),
                        QJsonArray::fromStringList(keys))
                       .toString();
            if (!text.contains(QLatin1String("= ")) && !text.endsWith(QLatin1Char('=')))
                break;
            QTest::qWait(50);
        }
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
        for (int i = 0; i < 200 && ownArrived() == before; ++i)
            QTest::qWait(50);
        EXPECT_EQ(ownArrived(), before + 1);
        EXPECT_EQ(reachedLocal("/ws/").toStdString(), "");
        EXPECT_TRUE(browser->Refusals().contains(QStringLiteral("websocket")));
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
