#pragma once

// The seam between the embedded browser widget and the web engine. The
// engine is large and sets up a graphics context when it is loaded, so it
// lives in a module of its own ("libvt_browser.so") that is loaded when the
// first browser is made, not when the program starts. Only this header is
// shared: the module links nothing of ours, and no state of ours is copied.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

class QAuthenticator;

namespace vt {

enum class PageLoad { Started, Stopped, Succeeded, Failed };

// Who started a navigation: the program or its user (an address loaded,
// back, forward, reload), the page (a link, a form, a script), or a server
// that redirected a request.
enum class NavigationStart { Program, Page, Redirect };

// What a request is for, as far as the guard of the local network is
// concerned: the main script of a shared or service worker, a web socket's
// opening handshake, or anything else (documents, their resources and reads).
enum class RequestKind { Other, Worker, WebSocket };

// What the engine reports to the widget that owns it; every decision about
// what a page may do is taken there.
class BrowserEvents
{
public:
    virtual ~BrowserEvents() = default;
    // A navigation of the page or of a frame; false refuses it.
    virtual bool AcceptNavigation(const QUrl &url, NavigationStart start, bool isMainFrame) = 0;
    // Any request but one for a local file, before it is sent. initiator:
    // the origin of the document that made it (for a web socket, the
    // document's address), empty for a load of the program's own; firstParty: the address of the top-level page (for a
    // top-level load, the address that was asked for, which differs from url
    // once a server has redirected it). False blocks it.
    virtual bool AllowRequest(const QUrl &url, RequestKind kind, const QUrl &initiator, const QUrl &firstParty) = 0;
    // A request for a local file; resource: a picture, style sheet, script,
    // font or media file (anything else is never allowed).
    virtual bool AllowLocalFile(const QUrl &url, bool resource) = 0;
    virtual void Refuse(const QString &what, const QString &detail) = 0;
    virtual void PageMessage(const QString &text) = 0;
    virtual void PageUrlChanged(const QUrl &url) = 0;
    virtual void PageLoadProgress(int percent) = 0;
    // A top-level load of url started or ended.
    virtual void PageLoadingChanged(const QUrl &url, PageLoad status, int httpStatus, bool errorPage,
                                    const QString &error) = 0;
    // The credentials for a proxy that asks for them; false when this proxy
    // gets none (the request is then cancelled).
    virtual bool ProxyCredentials(const QString &proxyHost, QAuthenticator *auth) = 0;
};

// One locked-down page with its view and off-the-record profile.
class BrowserBackend
{
public:
    virtual ~BrowserBackend() = default;
    virtual QWidget *View() = 0;
    virtual void Load(const QUrl &url) = 0;
    virtual void SetHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual QUrl Url() const = 0;
    virtual void Stop() = 0;
    // Runs the source in the application world; done gets its result.
    virtual void RunScript(const QString &source, std::function<void(const QVariant &)> done) = 0;
    // Whether a local text may load files and web resources at all.
    virtual void AllowLocalContent(bool allow) = 0;
    virtual double ZoomFactor() const = 0;
};

// The module's one entry point: a backend whose view is a child of parent.
// language: the interface language as a BCP 47 tag ("en-US", "de", "fr"),
// which the page's requests ask for; the engine's own pages (its error page)
// speak the language given when the first backend starts the engine.
using CreateBrowserBackendFunction = BrowserBackend *(*)(QWidget *parent, BrowserEvents *events,
                                                          const QString &language);
inline constexpr const char *kCreateBrowserBackendSymbol = "vt_create_browser_backend_3";

} // namespace vt
