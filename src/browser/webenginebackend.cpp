#include "ui/browserbackend.h"

#include <QAuthenticator>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

// The engine's own set-up of its graphics context, which it runs by itself
// only when loaded before the application object exists. It is exported by
// the engine's library though not declared in its public headers.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace {

using namespace vt;

RequestKind requestKind(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
        return RequestKind::Worker;
    case QWebEngineUrlRequestInfo::ResourceTypeWebSocket:
        return RequestKind::WebSocket;
    default:
        return RequestKind::Other;
    }
}

// Every request passes here before it is sent. Local files reach a page only
// as the resources its owner allows; a page can never read them as data
// (fetch, XMLHttpRequest) or open them. Any other request is put to the
// widget, which keeps pages from the local network. A redirect of a page or
// a frame is put here before it is followed; the engine follows that of a
// resource first and asks after, so its answer is held back but the request
// has gone out.
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    RequestGuard(QObject *parent, BrowserEvents *events) : QWebEngineUrlRequestInterceptor(parent), m_events(events) {}

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
            if (!m_events->AllowRequest(url, requestKind(info.resourceType()), info.initiator(), info.firstPartyUrl()))
                info.block(true);
            return;
        }
        bool resource = false;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            resource = true;
            break;
        default:
            break;
        }
        if (!m_events->AllowLocalFile(url, resource)) {
            info.block(true);
            m_events->Refuse(QStringLiteral("file"), url.toString());
        }
    }

private:
    BrowserEvents *m_events;
};

class LockedPage : public QWebEnginePage
{
public:
    LockedPage(QWebEngineProfile *profile, QObject *parent, BrowserEvents *events)
        : QWebEnginePage(profile, parent), m_events(events)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        NavigationStart start = NavigationStart::Page;
        switch (type) {
        case NavigationTypeTyped:
        case NavigationTypeBackForward:
        case NavigationTypeReload:
            start = NavigationStart::Program;
            break;
        case NavigationTypeRedirect:
            start = NavigationStart::Redirect;
            break;
        case NavigationTypeLinkClicked:
        case NavigationTypeFormSubmitted:
        case NavigationTypeOther:
            break;
        }
        return m_events->AcceptNavigation(url, start, isMainFrame);
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        m_events->Refuse(QStringLiteral("window"), QString());
        return nullptr;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        m_events->Refuse(QStringLiteral("files"), QString());
        return {};
    }
    void javaScriptAlert(const QUrl &, const QString &msg) override { m_events->PageMessage(msg); }
    bool javaScriptConfirm(const QUrl &, const QString &msg) override
    {
        m_events->PageMessage(msg);
        return false;
    }
    bool javaScriptPrompt(const QUrl &, const QString &msg, const QString &, QString *) override
    {
        m_events->PageMessage(msg);
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    BrowserEvents *m_events;
};

// Adds values to one of the engine's list switches ("--enable-features=")
// in its switches: the engine reads one such switch, so values already
// there stay in it.
void addToSwitchList(QByteArray &flags, const QByteArray &name, const QByteArray &values)
{
    const QByteArray key = "--" + name + '=';
    if (flags.contains(key))
        flags.replace(key, key + values + ',');
    else
        flags += (flags.isEmpty() ? "" : " ") + key + values;
}

// The engine's switches, which it reads from this variable once, when it
// starts; switches already there stay.
//
// The engine's own guard of the local network, decided on the address a
// name resolves to, where the widget sees only the address a page writes: a
// page reaches a more private network than its own (from the internet to the
// local network or this machine, from the local network to this machine) only
// when the server there answers the engine's question that it accepts such
// pages; frames, dedicated workers and redirects of resources included, not
// the page's own navigations. Shared workers are left out of the engine: they
// run apart from any page, and neither that guard nor the request guard sees
// their web sockets (a service worker cannot start here, since the request
// guard refuses its script).
//
// Peer connections (WebRTC) pass neither guard: their STUN, TURN and ICE
// traffic goes straight from the engine's sockets to any address a page
// names. No page this browser is for needs them; the engine is told to send
// no UDP of its own, and the pages lose the interfaces (see kNoPeerConnections).
//
// The engine's own pages (the error page) speak the interface language.
void SetEngineSwitches(const QString &language)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    addToSwitchList(flags, "enable-features",
                    "PrivateNetworkAccessRespectPreflightResults,BlockInsecurePrivateNetworkRequestsForNavigations");
    addToSwitchList(flags, "disable-blink-features", "SharedWorker");
    if (!flags.contains("--force-webrtc-ip-handling-policy="))
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    flags += " --lang=" + language.toLatin1();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

// Run in every frame's page world as its document is made, before any script
// of the page: the peer-connection interfaces are taken away, so a page can
// neither open one nor tell an open port from a closed one. The engine does
// not run this in the empty document a new frame starts with, which the
// page reaches at once; so every road by which a script puts a frame into a
// document, or reaches a frame's window, clears the frames it can reach
// (and guards their own roads) before the page gets them back, and frames
// the parser makes are cleared before the next script of the page runs.
const char kNoPeerConnections[] = R"JS((function () {
  'use strict';
  const protectedWindows = new WeakSet();
  let root = window;
  try {
    if (window.top.document)
      root = window.top;
  } catch (e) {
    // Under a page of another origin: this frame's own tree is all there is.
  }
  const protectFrames = () => {
    const walk = w => {
      let count = 0;
      try { count = w.length; } catch (e) { return; }
      for (let i = 0; i < count; i++) {
        let child = null;
        try { child = w[i]; } catch (e) { continue; }
        if (child) {
          protect(child);
          walk(child);
        }
      }
    };
    walk(root);
  };
  const wrapMethod = (proto, name) => {
    const d = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== 'function')
      return;
    const f = d.value;
    d.value = { [name](...args) { try { return f.apply(this, args); } finally { protectFrames(); } } }[name];
    Object.defineProperty(proto, name, d);
  };
  const wrapSetter = (proto, name) => {
    const d = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!d || !d.set)
      return;
    const set = d.set;
    d.set = function (value) { try { set.call(this, value); } finally { protectFrames(); } };
    Object.defineProperty(proto, name, d);
  };
  const wrapGetter = (proto, name) => {
    const d = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!d || !d.get)
      return;
    const get = d.get;
    d.get = function () { protectFrames(); return get.call(this); };
    Object.defineProperty(proto, name, d);
  };
  const protect = w => {
    try {
      if (protectedWindows.has(w))
        return;
      const names = Object.getOwnPropertyNames(w); // throws for another origin, which clears itself
      protectedWindows.add(w);
      for (const name of names) {
        try {
          if (/^(webkit)?RTC/.test(name))
            delete w[name];
        } catch (e) {
          // Not to be deleted: nothing of the kind is.
        }
      }
      const p = type => w[type] && w[type].prototype;
      for (const name of ['appendChild', 'insertBefore', 'replaceChild'])
        wrapMethod(p('Node'), name);
      for (const name of ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren',
                          'insertAdjacentElement', 'insertAdjacentHTML'])
        wrapMethod(p('Element'), name);
      for (const type of ['CharacterData', 'DocumentType'])
        for (const name of ['before', 'after', 'replaceWith'])
          wrapMethod(p(type), name);
      for (const name of ['append', 'prepend', 'replaceChildren', 'write', 'writeln', 'execCommand'])
        wrapMethod(p('Document'), name);
      for (const name of ['insertNode', 'surroundContents'])
        wrapMethod(p('Range'), name);
      wrapSetter(p('Element'), 'innerHTML');
      wrapSetter(p('Element'), 'outerHTML');
      wrapSetter(p('ShadowRoot'), 'innerHTML');
      for (const type of ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement']) {
        wrapGetter(p(type), 'contentWindow');
        wrapGetter(p(type), 'contentDocument');
        wrapMethod(p(type), 'getSVGDocument');
      }
      new w.MutationObserver(protectFrames).observe(w.document, { childList: true, subtree: true });
    } catch (e) {
      // A window of another origin: the engine clears its documents itself.
    }
  };
  protect(window);
  protectFrames();
})();)JS";

PageLoad pageLoad(QWebEngineLoadingInfo::LoadStatus status)
{
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus: return PageLoad::Started;
    case QWebEngineLoadingInfo::LoadStoppedStatus: return PageLoad::Stopped;
    case QWebEngineLoadingInfo::LoadSucceededStatus: return PageLoad::Succeeded;
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
    }
    return PageLoad::Failed;
}

class WebEngineBackend : public BrowserBackend
{
public:
    WebEngineBackend(QWidget *parent, BrowserEvents *events, const QString &language)
        : m_profile(new QWebEngineProfile(parent)) // no storage name: off the record
    {
        // Pages in the interface language where their server has it, else in English.
        const bool english = language.startsWith(QLatin1String("en"));
        m_profile->setHttpAcceptLanguage(english ? language : language + QStringLiteral(",en"));
        m_profile->setUrlRequestInterceptor(new RequestGuard(m_profile, events));
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineSettings *s = m_profile->settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile, [events](QWebEngineDownloadRequest *download) {
            download->cancel();
            events->Refuse(QStringLiteral("download"), download->url().toString());
        });

        QWebEngineScript noPeers;
        noPeers.setName(QStringLiteral("vt-no-peer-connections"));
        noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
        noPeers.setWorldId(QWebEngineScript::MainWorld);
        noPeers.setRunsOnSubFrames(true);
        noPeers.setSourceCode(QString::fromLatin1(kNoPeerConnections));
        m_profile->scripts()->insert(noPeers);

        m_page = new LockedPage(m_profile, parent, events);
        m_view = new QWebEngineView(parent);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);

        QWebEnginePage *page = m_page;
        QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                         [page, events](const QUrl &origin, QWebEnginePage::Feature feature) {
                             page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                             events->Refuse(QStringLiteral("permission"), origin.toString());
                         });
        QObject::connect(page, &QWebEnginePage::fullScreenRequested, page, [events](QWebEngineFullScreenRequest request) {
            request.reject();
            events->Refuse(QStringLiteral("fullscreen"), QString());
        });
        QObject::connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
                         [events](QWebEngineFileSystemAccessRequest request) {
                             request.reject();
                             events->Refuse(QStringLiteral("filesystem"), QString());
                         });
        QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                         [events](QWebEngineRegisterProtocolHandlerRequest request) {
                             request.reject();
                             events->Refuse(QStringLiteral("protocolhandler"), request.scheme());
                         });
        QObject::connect(page, &QWebEnginePage::certificateError, page, [events](const QWebEngineCertificateError &error) {
            QWebEngineCertificateError e = error;
            e.rejectCertificate();
            events->Refuse(QStringLiteral("certificate"), error.url().toString());
        });
        QObject::connect(page, &QWebEnginePage::authenticationRequired, page, [events](const QUrl &url, QAuthenticator *auth) {
            // No credentials are sent on a page's behalf.
            *auth = QAuthenticator();
            events->Refuse(QStringLiteral("authentication"), url.toString());
        });
        QObject::connect(page, &QWebEnginePage::proxyAuthenticationRequired, page,
                         [events](const QUrl &, QAuthenticator *auth, const QString &proxyHost) {
                             if (!events->ProxyCredentials(proxyHost, auth))
                                 events->Refuse(QStringLiteral("proxyauthentication"), proxyHost);
                         });
        QObject::connect(page, &QWebEnginePage::urlChanged, page, [events](const QUrl &url) { events->PageUrlChanged(url); });
        QObject::connect(page, &QWebEnginePage::loadProgress, page, [events](int percent) { events->PageLoadProgress(percent); });
        QObject::connect(page, &QWebEnginePage::loadingChanged, page, [events](const QWebEngineLoadingInfo &info) {
            const bool statusDomain = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
            events->PageLoadingChanged(info.url(), pageLoad(info.status()), statusDomain ? info.errorCode() : 0,
                                       info.isErrorPage(), info.errorString());
        });
    }

    ~WebEngineBackend() override
    {
        // The page must go before its profile.
        delete m_view;
        delete m_page;
        delete m_profile;
    }

    QWidget *View() override { return m_view; }
    void Load(const QUrl &url) override { m_page->load(url); }
    void SetHtml(const QString &html, const QUrl &baseUrl) override { m_page->setHtml(html, baseUrl); }
    QUrl Url() const override { return m_page->url(); }
    void Stop() override { m_page->triggerAction(QWebEnginePage::Stop); }
    void RunScript(const QString &source, std::function<void(const QVariant &)> done) override
    {
        if (done)
            m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld, std::move(done));
        else
            m_page->runJavaScript(source, QWebEngineScript::ApplicationWorld);
    }
    void AllowLocalContent(bool allow) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, allow);
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, allow);
    }
    double ZoomFactor() const override { return m_page->zoomFactor(); }

private:
    QWebEngineProfile *m_profile;
    QWebEnginePage *m_page;
    QWebEngineView *m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT vt::BrowserBackend *vt_create_browser_backend_3(QWidget *parent, vt::BrowserEvents *events,
                                                                         const QString &language)
{
    static const bool initialized = [&language] {
        SetEngineSwitches(language);
        QtWebEngineCore::initialize();
        return true;
    }();
    Q_UNUSED(initialized);
    return new WebEngineBackend(parent, events, language);
}
