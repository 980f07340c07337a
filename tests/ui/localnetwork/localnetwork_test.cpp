// A page from the internet against the embedded browser's guard of the local
// network, with the real web engine and two loopback servers: the page's
// server counts as a public address, and the page names the other by a host
// name that resolves to 127.0.0.1, which no check of the written address can
// tell from a site on the internet. Both are the test's own engine switches,
// which must be in place before the engine starts: hence a process of its own.
#include "ui/embeddedbrowser.h"

#include "support/loopbackserver.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vt;
using test::ServerReply;

namespace {

constexpr int kWait = 15000;
const QByteArray kLocalName = "local-server.test";

ServerReply readable(const QByteArray &body, bool acceptsPublicPages = false)
{
    ServerReply reply = ServerReply::text(200, "OK", body);
    reply.headers = {{"Access-Control-Allow-Origin", "*"}, {"Content-Type", "text/plain"}};
    if (acceptsPublicPages)
        reply.headers.append(qMakePair(QByteArray("Access-Control-Allow-Private-Network"), QByteArray("true")));
    return reply;
}

} // namespace

TEST(BrowserLocalNetwork, APublicPageReachesNoLocalServerByName)
{
    test::LoopbackServer site;  // "on the internet"
    test::LoopbackServer local; // on this machine, named by kLocalName
    local.setDefaultReply(readable("secret"));
    // A server that says it takes requests from the internet gets them: the
    // name does lead there.
    local.setReply("/open", readable("open", true));
    const QString b = QStringLiteral("http://%1:%2/").arg(QString::fromLatin1(kLocalName)).arg(local.port());
    site.setReply("/own.txt", ServerReply::text(200, "OK", "mine"));
    site.setReply("/there", ServerReply::redirect(302, (b + QStringLiteral("redirected")).toUtf8()));
    ServerReply page = ServerReply::text(
        200, "OK",
        QStringLiteral("<img src='%1i.png'><script src='%1s.js'></script><iframe src='%1f'></iframe>"
                       "<link rel=stylesheet href='%1c.css'><img src='/there'>"
                       "<script>"
                       "const seen = (key, p) => p.then(r => r.text()).then(t => document.body.dataset[key] = t,"
                       "  () => document.body.dataset[key] = 'failed');"
                       "seen('data', fetch('%1data'));"
                       "seen('open', fetch('%1open'));"
                       "seen('own', fetch('/own.txt'));"
                       "seen('redirected', fetch('/there'));"
                       "</script>")
            .arg(b)
            .toUtf8());
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    site.setReply("/page", page);

    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " \"--host-resolver-rules=MAP " + kLocalName + " 127.0.0.1\"";
    flags += " --ip-address-space-overrides=127.0.0.1:" + QByteArray::number(site.port()) + "=public";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    TEmbeddedBrowser browser;
    browser.resize(800, 600);
    browser.show();
    ASSERT_TRUE(browser.Load(QUrl(site.url(QStringLiteral("/page"))), kWait).loaded());
    const auto answers = [&] {
        QVariant result;
        EXPECT_TRUE(browser.CallScript(QStringLiteral("function () { const d = document.body.dataset;"
                                                      " return [d.data, d.open, d.own, d.redirected].join(' '); }"),
                                       QJsonValue(), &result, kWait));
        return result.toString();
    };
    for (int i = 0; i < 200 && answers().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 4; ++i)
        QTest::qWait(50);
    EXPECT_EQ(answers().toStdString(), "failed open mine failed");

    // The server was asked (the engine's question whether it takes such
    // pages) but got no request of the page's, except the one it accepts.
    QStringList reached;
    for (const test::RecordedRequest &request : local.requests()) {
        if (request.method == "OPTIONS" && request.header("Access-Control-Request-Private-Network") == "true")
            continue;
        reached << QString::fromLatin1(request.method + ' ' + request.path);
    }
    EXPECT_EQ(reached.join(QLatin1Char(',')).toStdString(), "GET /open");
}
