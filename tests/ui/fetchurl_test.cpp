/*
 * Runs FetchURL against loopback servers and checks what it hands back: success, status, reason
 * and the body split into lines. FetchURL returns only when the request is over, so tests that
 * need its window start a timer first and look from within its event loop. Settings and language
 * are shared by the whole program; the fixture puts the settings back after each test, and tests
 * that switch the language end in English.
 */
#include "ui/fetchurl.h"

#include "common/globvars.h"
#include "common/stringtable.h"
#include "support/loopbackserver.h"
#include "support/screenshot.h"
#include "support/tempdataroot.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerReply;

namespace {

// The starting values match no expected result, so a field that FetchURL leaves unwritten shows
// up. The stale line checks that an old list is emptied even when the fetch fails.
struct Fetched {
    bool ok = false;
    int status = -1;
    QString reason = QStringLiteral("unset");
    QStringList lines{QStringLiteral("stale")};
};

Fetched fetch(const QString &url, const QString &user = {}, const QString &password = {}, bool hidden = true)
{
    Fetched f;
    f.ok = FetchURL(hidden, url, user, password, &f.lines, f.status, f.reason);
    return f;
}

// FetchURL hands out no pointer to its window, so it is looked for among the top-level widgets.
// Hidden ones are listed there too, which HiddenFetchShowsNoWindow relies on; the result is null
// while there is none.
TfrmFetchURL *fetchWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TfrmFetchURL *>(w))
            return window;
    }
    return nullptr;
}

// Calls check every 20 ms while FetchURL runs its event loop, until it returns true.
void whileFetching(QObject *owner, std::function<bool()> check)
{
    // The timer belongs to owner, so it goes with the test's local object even if check never
    // returned true.
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        if (check())
            timer->stop();
    });
    timer->start(20);
}

class FetchURLTest : public ::testing::Test
{
protected:
    // m_saved is initialised before this body runs, so it holds the settings as they were before
    // the time out is changed.
    FetchURLTest() { RegistryEintraege.IDTimeOut = 5; }
    ~FetchURLTest() override { RegistryEintraege = m_saved; }

    TRegistryEintraege m_saved = RegistryEintraege;
    test::TempDataRoot m_root;
    LoopbackServer m_server;
};

} // namespace

TEST_F(FetchURLTest, RepliesGiveStatusReasonAndTheBodyAsLines)
{
    const QStringList page{"first", "second", "", "fourth", "fifth"};
    // In the body of /ok, '\n' ends "second" and the '\r' after it ends an empty line, which gives
    // the empty third entry of page. The line end after "fifth" adds no entry, and an empty body
    // gives an empty list. The lone byte e9 must come out as é.
    const struct {
        const char *path;
        ServerReply reply;
        bool ok;
        int status;
        const char *reason;
        QStringList lines;
    } cases[] = {
        {"/ok", ServerReply::text(200, "OK", "first\r\nsecond\n\rfourth\r\nfifth\r\n"), true, 200, "OK", page},
        {"/missing", ServerReply::text(404, "Not Found", "<h1>Gone</h1>\n<p>here</p>"), false, 404, "Not Found",
         {"<h1>Gone</h1>", "<p>here</p>"}},
        {"/broken", ServerReply::text(500, "Internal Server Error", ""), false, 500, "Internal Server Error", {}},
        {"/latin", ServerReply::text(200, "OK", "caf\xe9\n"), true, 200, "OK", {QString::fromUtf8("caf\xc3\xa9")}},
        {"/moved", ServerReply::redirect(301, "/ok"), true, 200, "OK", page},
    };
    // All replies are in place before the first fetch, so /moved finds its target whatever the
    // order of the rows.
    for (const auto &c : cases)
        m_server.setReply(c.path, c.reply);
    for (const auto &c : cases) {
        const Fetched f = fetch(m_server.url(c.path));
        EXPECT_EQ(f.ok, c.ok) << c.path;
        EXPECT_EQ(f.status, c.status) << c.path;
        EXPECT_EQ(f.reason, c.reason) << c.path;
        EXPECT_EQ(f.lines, c.lines) << c.path;
    }
}

TEST_F(FetchURLTest, FailuresWithoutAReplyGiveStatusZeroAndTheirCause)
{
    RegistryEintraege.IDTimeOut = 1;
    ServerReply hang;
    hang.hang = true;
    m_server.setReply("/hang", hang);
    // Started only to get a port and then stopped, so that nobody answers at that address.
    LoopbackServer closed;
    const QString refused = closed.url("/x");
    closed.stop();

    // A status line that came before the failure is no reply either.
    ServerReply cut;
    // The header announces 1000 bytes of body, but only the 12 of "<html><head>" follow.
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<html><head>";
    m_server.setReply("/cut", cut);
    m_server.setReply("/loop", ServerReply::redirect(302, "/loop"));

    const StringTable st(QStringLiteral("net"));
    const struct {
        QString url;
        const char *cause;
        bool everyLanguage;
    } cases[] = {{m_server.url("/hang"), "TimedOut", false},
                 {refused, "Refused", true},
                 {QStringLiteral("ftp://127.0.0.1/x"), "BadUrl", false},
                 {m_server.url("/cut"), "Dropped", true},
                 {m_server.url("/loop"), "TooManyRedirects", true}};
    for (const auto &c : cases) {
        for (int language : {LangEnglish, LangGerman, LangFrench}) {
            LanguageDispatcher::instance().setActiveLanguage(language);
            const Fetched f = fetch(c.url);
            EXPECT_FALSE(f.ok) << c.url.toStdString();
            EXPECT_EQ(f.status, 0) << c.url.toStdString();
            QString expected = st.text(QString::fromLatin1(c.cause), language);
            // Only the text about redirects has a place for a number, and arg() on a text without
            // one would print a warning.
            if (expected.contains(QLatin1String("%1")))
                expected = expected.arg(10); // the redirects followed
            EXPECT_EQ(f.reason, expected) << c.url.toStdString();
            EXPECT_TRUE(f.lines.isEmpty()) << c.url.toStdString();
            if (!c.everyLanguage)
                break; // one language is enough for the slow cases
        }
    }
    // The last row runs through every language and leaves French active, which would carry over to
    // later tests.
    LanguageDispatcher::instance().setActiveLanguage(LangEnglish);
}

TEST_F(FetchURLTest, BasicAuthIsSentOnlyWithAUserName)
{
    ServerReply guarded = ServerReply::text(200, "OK", "welcome");
    guarded.authUser = "anna";
    guarded.authPassword = "secret";
    m_server.setReply("/guarded", guarded);

    // A password alone must not produce a header, so the server sees an anonymous request and
    // answers 401.
    const Fetched anonymous = fetch(m_server.url("/guarded"), {}, QStringLiteral("secret"));
    EXPECT_FALSE(anonymous.ok);
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.reason, "Unauthorized");

    const Fetched named = fetch(m_server.url("/guarded"), QStringLiteral("anna"), QStringLiteral("secret"));
    EXPECT_TRUE(named.ok);
    EXPECT_EQ(named.lines, QStringList{"welcome"});

    const auto seen = m_server.requests();
    // One request for each fetch: the named one carries its credentials at once and does not wait
    // for a 401 first. The size must hold before the entries are read.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0].hasHeader("Authorization"));
    EXPECT_EQ(seen[1].header("Authorization"), "Basic " + QByteArray("anna:secret").toBase64());
}

TEST_F(FetchURLTest, ProxyOfTheSettingsOnlyWhenChosen)
{
    LoopbackServer proxy;
    // Both servers know the same path with different texts, so the line that comes back tells
    // which of them answered.
    m_server.setReply("/page", ServerReply::text(200, "OK", "direct"));
    proxy.setReply("/page", ServerReply::text(200, "OK", "proxied"));
    RegistryEintraege.IDGlobProxy = QStringLiteral("http://127.0.0.1");
    RegistryEintraege.IDGlobProxyPort = QString::number(proxy.port());
    RegistryEintraege.IDGlobProxyUsername = QStringLiteral("pu");
    RegistryEintraege.IDGlobProxyKennwort = QStringLiteral("pp");

    RegistryEintraege.IDProxyVorauswahl = 0;
    EXPECT_EQ(fetch(m_server.url("/page")).lines, QStringList{"direct"});
    RegistryEintraege.IDProxyVorauswahl = 1;
    EXPECT_EQ(fetch(m_server.url("/page")).lines, QStringList{"proxied"});

    EXPECT_EQ(m_server.requestCount(), 1);
    ASSERT_EQ(proxy.requestCount(), 1);
    const auto seen = proxy.requests().first();
    EXPECT_TRUE(seen.viaProxy);
    // A proxy is sent the full address as its target, not just the path. Its single request
    // already holds the credentials, so no challenge came before it.
    EXPECT_EQ(seen.target, m_server.url("/page").toUtf8());
    EXPECT_EQ(seen.header("Proxy-Authorization"), "Basic " + QByteArray("pu:pp").toBase64());
}

TEST_F(FetchURLTest, WindowFollowsTheRequestAndCancelAbortsIt)
{
    ServerReply hang;
    hang.hang = true;
    m_server.setReply("/hang", hang);
    QObject owner;
    bool sawWindow = false;
    // Must be set up before fetch, which blocks. Returning false lets the timer try again until
    // the request has reached the server and the bar has caught up.
    whileFetching(&owner, [&] {
        TfrmFetchURL *window = fetchWindow();
        // Sent and waiting for the reply: the bar stands at the end of the request.
        if (!window || m_server.requestCount() < 1 || window->ProgressBar1->value() != 40)
            return false;
        sawWindow = window->isVisible();
        EXPECT_EQ(window->windowTitle(), "Retrieve data");
        test::saveScreenshot(window, QStringLiteral("fetchurl"));
        // The server never replies, so this click is what ends the call ahead of the time out.
        window->Button1->click();
        return true;
    });
    const Fetched f = fetch(m_server.url("/hang"), {}, {}, false);
    EXPECT_TRUE(sawWindow);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(fetchWindow(), nullptr); // freed when the call ends
}

TEST_F(FetchURLTest, HiddenFetchShowsNoWindow)
{
    ServerReply hang;
    hang.hang = true;
    m_server.setReply("/hang", hang);
    QObject owner;
    // Starts as true so that the test fails if the check never gets to look at the window.
    bool visible = true;
    whileFetching(&owner, [&] {
        TfrmFetchURL *window = fetchWindow();
        if (!window || m_server.requestCount() < 1)
            return false;
        visible = window->isVisible();
        // The button works on the hidden window as well, which saves waiting for the time out.
        window->Button1->click();
        return true;
    });
    EXPECT_FALSE(fetch(m_server.url("/hang")).ok);
    EXPECT_FALSE(visible);
}

TEST(FetchURLWindow, FollowsTheLanguage)
{
    // One window lives through all the switches, so its texts must change in place and not only
    // when it is created. English comes last, for the screenshot and for the tests that follow.
    TfrmFetchURL window;
    const struct {
        int language;
        const char *title, *label, *button;
    } cases[] = {
        {LangGerman, "Daten abrufen", "Bitte warten. Die Daten werden abgerufen", "&Abbrechen"},
        {LangFrench, "Récupération des données", "Veuillez patienter. Les données sont en cours de récupération",
         "&Annuler"},
        {LangEnglish, "Retrieve data", "Please wait. The data is being retrieved", "&Cancel"},
    };
    for (const auto &c : cases) {
        LanguageDispatcher::instance().setActiveLanguage(c.language);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window.Label1->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(window.Button1->text(), QString::fromUtf8(c.button));
    }
    window.show();
    test::saveScreenshot(&window, QStringLiteral("fetchurl_en"));
}
