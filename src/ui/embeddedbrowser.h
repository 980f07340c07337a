#pragma once

#include "ui/browserbackend.h"

#include <QJsonValue>
#include <QList>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace vt {

// The program's one embedded web browser (the Submission Assistant, the
// validator preview). Outside pages are untrusted, so it is locked down:
// an off-the-record profile of its own, the proxy of the settings, top-level
// navigation to http and https only, downloads, permission requests, file
// choosers, full-screen, protocol handlers and new windows refused, page
// dialogs (alert, confirm, prompt) answered without showing anything, and
// certificate errors rejected. A page reaches no address of the local
// network (loopback, link-local, private, unspecified, "localhost") but its
// own scheme, host and port, neither by its resources nor by leading the
// browser there; what the program or its user opens is not held back. Names
// are judged as written: one that resolves to such an address is not known
// here. No shared or service worker starts, and a page's web sockets go only
// to its own server. Pages are asked for in the interface language; the
// engine's own pages (its error page) speak the one in force when the first
// browser started the engine. Its owner drives the page with one fixed
// script run in the application world, whose argument goes in as JSON; every
// wait ends at its time-out, at Stop, or when the browser goes away, and the
// event loop keeps running meanwhile.
//
// The web engine itself is loaded with the first browser (see
// ui/browserbackend.h); when it cannot be loaded the widget shows why, and
// every load fails.
class TEmbeddedBrowser : public QWidget, private BrowserEvents
{
    Q_OBJECT
public:
    // What a wait for a page ended with.
    enum class WaitEnd { Loaded, Failed, TimedOut, Stopped, Aborted };
    struct LoadResult {
        WaitEnd end = WaitEnd::Failed;
        int httpStatus = 0; // 0 when no reply came
        QString error;
        bool loaded() const { return end == WaitEnd::Loaded; }
    };

    explicit TEmbeddedBrowser(QWidget *parent = nullptr);
    ~TEmbeddedBrowser() override;

    // http and https only.
    static bool IsAllowedAddress(const QUrl &url);
    // A host of the local network: "localhost" and its subdomains, or an
    // address that is loopback (127.0.0.0/8, ::1), link-local (169.254/16,
    // fe80::/10), private (10/8, 172.16/12, 192.168/16, fc00::/7, the old
    // fec0::/10) or unspecified (0.0.0.0/8, ::), also written as an IPv4
    // address inside IPv6. Any other name is not: what it resolves to is
    // not known here.
    static bool IsLocalNetworkHost(const QString &host);
    // The text run for a call of function with argument: the function's
    // source applied to the argument written as JSON, with every character
    // outside printable ASCII escaped, so no value can end the literal.
    static QString ScriptCallText(const QString &function, const QJsonValue &argument);
    // Answers a proxy's request for credentials: the user name and password
    // of the settings go only to the proxy the settings name (its host
    // compared without regard to case), and only when they hold a user name.
    // Any other proxy gets none and the request is cancelled. True when the
    // credentials were given.
    static bool AnswerProxyAuthentication(const QString &proxyHost, QAuthenticator *auth);

    // Starts loading the address; false (and navigationRefused) for an
    // address that is not allowed.
    bool Navigate(const QUrl &url);
    // Shows a text the program holds (an editor's unsaved document) as if it
    // had come from baseUrl, so its relative links resolve there. baseUrl is
    // a web address or a local file; for a local file, the page may load
    // images, style sheets, scripts, fonts and media from that file's folder
    // and below, and nothing else of the local disk. The load ends like any
    // other (loadEnded, WaitForLoad). False for any other base.
    bool ShowText(const QString &html, const QUrl &baseUrl);
    // The local folder the shown text may load its resources from; empty
    // when none (every page but a local text).
    QString LocalRoot() const;
    QUrl Url() const;
    bool IsLoading() const { return m_loading; }
    // The number of top-level loads started so far; a wait names the serial
    // before the load it waits for.
    int LoadSerial() const { return m_loadSerial; }
    // Waits until a load started after afterSerial has ended. Loaded only
    // when the page came with a status below 400.
    LoadResult WaitForLoad(int afterSerial, int timeoutMs);
    // Navigate and wait.
    LoadResult Load(const QUrl &url, int timeoutMs);
    // Calls function (see ScriptCallText) in the page, in the application
    // world; false when no result came before the time-out or the wait was
    // stopped. *result holds what the function returned.
    bool CallScript(const QString &function, const QJsonValue &argument, QVariant *result, int timeoutMs);
    // Stops loading and ends every wait as Stopped.
    void Stop();
    bool IsWaiting() const { return !m_waits.isEmpty(); }
    // The result of the last top-level load that ended.
    LoadResult LastLoad() const { return m_lastLoad; }

    // Whether the web engine could be loaded.
    bool HasEngine() const { return m_engine != nullptr; }
    // Where a point of this widget lies in the page's CSS pixels.
    QPoint PagePoint(const QPoint &widgetPoint) const;

    // For tests: whatever the browser refused, as "window", "download",
    // "permission", "certificate", "navigation" and so on.
    const QStringList &Refusals() const { return m_refusals; }

signals:
    // A top-level navigation to url goes ahead (for a history of addresses).
    void navigationStarting(const QUrl &url);
    void navigationRefused(const QUrl &url);
    void urlChanged(const QUrl &url);
    void loadProgress(int percent);
    void loadStarted();
    void loadEnded(const LoadResult &result);
    // Something the page asked for was refused; what names it.
    void refused(const QString &what, const QString &detail);
    // A text the page wanted to show in a dialog.
    void pageMessage(const QString &text);

private:
    struct Wait;
    bool AcceptNavigation(const QUrl &url, NavigationStart start, bool isMainFrame) override;
    bool AllowRequest(const QUrl &url, RequestKind kind, const QUrl &initiator, const QUrl &firstParty) override;
    // Whether a document from `from` may reach `to`.
    bool mayReach(const QUrl &from, const QUrl &to);
    bool AllowLocalFile(const QUrl &url, bool resource) override;
    void Refuse(const QString &what, const QString &detail) override { refuse(what, detail); }
    void PageMessage(const QString &text) override { emit pageMessage(text); }
    void PageUrlChanged(const QUrl &url) override { emit urlChanged(url); }
    void PageLoadProgress(int percent) override { emit loadProgress(percent); }
    void PageLoadingChanged(const QUrl &url, PageLoad status, int httpStatus, bool errorPage,
                            const QString &error) override;
    bool ProxyCredentials(const QString &proxyHost, QAuthenticator *auth) override;
    void refuse(const QString &what, const QString &detail);
    void endWaits(WaitEnd end);
    void SetLocalRoot(const QString &folder);

    BrowserBackend *m_engine = nullptr;
    // Local files a shown text may load: canonical, ending in "/"; empty: none.
    QString m_localRoot;
    // The last top-level navigation refused, and whether the engine's load
    // of it (started and at once ended) is under way: it is no load of ours.
    QUrl m_refusedUrl;
    QUrl m_navigating; // the address the main frame's navigation has reached, redirects included
    bool m_inRefusedLoad = false;
    // Set by ShowText until its own document's navigation has gone ahead.
    bool m_textNavigation = false;
    // A text too long for a document address, written into the page once
    // its empty document has loaded.
    QString m_pendingText;
    bool m_loading = false;
    int m_loadSerial = 0;
    int m_endedSerial = 0;
    LoadResult m_lastLoad;
    QList<Wait *> m_waits;
    QStringList m_refusals;
};

} // namespace vt
