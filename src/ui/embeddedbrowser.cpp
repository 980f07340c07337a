#include "ui/embeddedbrowser.h"

#include "common/globvars.h"
#include "common/net/proxysettings.h"

#include <QAuthenticator>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimer>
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
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace vt {

namespace {

// The proxy of the settings for every web engine request; the engine reads
// the application proxy for each new connection.
void applySettingsProxy()
{
    const net::Proxy proxy = net::netProxyFromSettings();
    if (proxy.host.isEmpty()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, quint16(proxy.port), proxy.user, proxy.password));
}

} // namespace

// Local files reach a page only as the resources of a local text it shows,
// from that text's folder and below; a page can never read them as data
// (fetch, XMLHttpRequest) or open them.
class TEmbeddedBrowser::FileGuard : public QWebEngineUrlRequestInterceptor
{
public:
    FileGuard(TEmbeddedBrowser *owner) : QWebEngineUrlRequestInterceptor(owner), m_owner(owner) {}
    QString Root; // canonical, ending in "/"; empty: no local file at all

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return;
        if (!Allowed(url, info.resourceType())) {
            info.block(true);
            m_owner->refuse(QStringLiteral("file"), url.toString());
        }
    }

private:
    bool Allowed(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type) const
    {
        switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            break;
        default:
            return false;
        }
        if (Root.isEmpty() || !url.host().isEmpty())
            return false;
        // Canonical: neither ".." nor a link leads out of the folder.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        return !path.isEmpty() && path.startsWith(Root);
    }

    TEmbeddedBrowser *m_owner;
};

struct TEmbeddedBrowser::Wait {
    QEventLoop loop;
    WaitEnd end = WaitEnd::TimedOut;
    bool ended = false;
    void finish(WaitEnd how)
    {
        if (ended)
            return;
        ended = true;
        end = how;
        loop.quit();
    }
};

class TEmbeddedBrowser::LockedPage : public QWebEnginePage
{
public:
    LockedPage(QWebEngineProfile *profile, TEmbeddedBrowser *owner)
        : QWebEnginePage(profile, owner)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame) {
            // Frames may show what the web shows, never local files.
            if (url.isLocalFile() || url.scheme() == QLatin1String("file")) {
                m_owner->refuse(QStringLiteral("navigation"), url.toString());
                return false;
            }
            return true;
        }
        // ShowText's own document arrives as a data address, once.
        if (m_owner->m_textNavigation && url.scheme() == QLatin1String("data")) {
            m_owner->m_textNavigation = false;
            return true;
        }
        if (!IsAllowedAddress(url)) {
            m_owner->refuse(QStringLiteral("navigation"), url.toString());
            emit m_owner->navigationRefused(url);
            return false;
        }
        m_owner->m_textNavigation = false;
        m_owner->m_pendingText.clear();
        // The page that comes has no folder of its own; the engine's local
        // content switches stay, since changing them now would refuse this
        // very navigation from a local text.
        m_owner->m_fileGuard->Root.clear();
        emit m_owner->navigationStarting(url);
        return true;
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        m_owner->refuse(QStringLiteral("window"), QString());
        return nullptr;
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        m_owner->refuse(QStringLiteral("files"), QString());
        return {};
    }
    void javaScriptAlert(const QUrl &, const QString &msg) override { emit m_owner->pageMessage(msg); }
    bool javaScriptConfirm(const QUrl &, const QString &msg) override
    {
        emit m_owner->pageMessage(msg);
        return false;
    }
    bool javaScriptPrompt(const QUrl &, const QString &msg, const QString &, QString *) override
    {
        emit m_owner->pageMessage(msg);
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    TEmbeddedBrowser *m_owner;
};

TEmbeddedBrowser::TEmbeddedBrowser(QWidget *parent)
    : QWidget(parent)
    , m_profile(new QWebEngineProfile(this)) // no storage name: off the record
    , m_fileGuard(new FileGuard(this))
{
    m_profile->setUrlRequestInterceptor(m_fileGuard);
    applySettingsProxy();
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
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest *download) {
        download->cancel();
        refuse(QStringLiteral("download"), download->url().toString());
    });

    m_page = new LockedPage(m_profile, this);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                refuse(QStringLiteral("permission"), origin.toString());
            });
    connect(m_page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.reject();
        refuse(QStringLiteral("fullscreen"), QString());
    });
    connect(m_page, &QWebEnginePage::fileSystemAccessRequested, this,
            [this](QWebEngineFileSystemAccessRequest request) {
                request.reject();
                refuse(QStringLiteral("filesystem"), QString());
            });
    connect(m_page, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [this](QWebEngineRegisterProtocolHandlerRequest request) {
                request.reject();
                refuse(QStringLiteral("protocolhandler"), request.scheme());
            });
    connect(m_page, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError &error) {
        QWebEngineCertificateError e = error;
        e.rejectCertificate();
        refuse(QStringLiteral("certificate"), error.url().toString());
    });
    connect(m_page, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &url, QAuthenticator *auth) {
        // No credentials are sent on a page's behalf.
        *auth = QAuthenticator();
        refuse(QStringLiteral("authentication"), url.toString());
    });
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *auth, const QString &proxyHost) {
                if (!AnswerProxyAuthentication(proxyHost, auth))
                    refuse(QStringLiteral("proxyauthentication"), proxyHost);
            });
    connect(m_page, &QWebEnginePage::urlChanged, this, &TEmbeddedBrowser::urlChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, &TEmbeddedBrowser::loadProgress);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        const bool statusDomain = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
        loadingChanged(int(info.status()), statusDomain ? info.errorCode() : 0, info.isErrorPage(),
                       info.errorString());
    });
}

TEmbeddedBrowser::~TEmbeddedBrowser()
{
    endWaits(WaitEnd::Aborted);
    // The page must go before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
}

bool TEmbeddedBrowser::AnswerProxyAuthentication(const QString &proxyHost, QAuthenticator *auth)
{
    const net::Proxy proxy = net::netProxyFromSettings();
    if (proxy.host.isEmpty() || proxy.user.isEmpty() || proxyHost.compare(proxy.host, Qt::CaseInsensitive) != 0) {
        *auth = QAuthenticator(); // a null authenticator cancels the request
        return false;
    }
    auth->setUser(proxy.user);
    auth->setPassword(proxy.password);
    return true;
}

bool TEmbeddedBrowser::IsAllowedAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString TEmbeddedBrowser::ScriptCallText(const QString &function, const QJsonValue &argument)
{
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("a"), argument}}).toJson(QJsonDocument::Compact);
    const QString text = QString::fromUtf8(json);
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e || c == QLatin1Char('<') || c == QLatin1Char('>'))
            escaped += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    // Characters outside the strings are ASCII already, so escaping every
    // character keeps the JSON as it was; only what is inside strings changes.
    return QStringLiteral("(%1)((%2).a)").arg(function, escaped);
}

bool TEmbeddedBrowser::Navigate(const QUrl &url)
{
    if (!IsAllowedAddress(url)) {
        refuse(QStringLiteral("navigation"), url.toString());
        emit navigationRefused(url);
        return false;
    }
    applySettingsProxy();
    m_pendingText.clear();
    SetLocalRoot(QString());
    m_page->load(url);
    return true;
}

bool TEmbeddedBrowser::ShowText(const QString &html, const QUrl &baseUrl)
{
    if (!IsAllowedAddress(baseUrl) && !baseUrl.isLocalFile()) {
        refuse(QStringLiteral("navigation"), baseUrl.toString());
        emit navigationRefused(baseUrl);
        return false;
    }
    applySettingsProxy();
    SetLocalRoot(baseUrl.isLocalFile() ? QFileInfo(baseUrl.toLocalFile()).absolutePath() : QString());
    m_textNavigation = true;
    // A document address above about 2 MB is refused by the engine: a long
    // text goes into an empty document of that base instead.
    constexpr qsizetype kAddressLimit = 1500 * 1024;
    if (html.toUtf8().size() * 3 < kAddressLimit) {
        m_pendingText.clear();
        m_page->setHtml(html, baseUrl);
    } else {
        m_pendingText = html;
        m_page->setHtml(QString(), baseUrl);
    }
    return true;
}

QString TEmbeddedBrowser::LocalRoot() const
{
    return m_fileGuard->Root;
}

void TEmbeddedBrowser::SetLocalRoot(const QString &folder)
{
    const QString canonical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    m_fileGuard->Root = canonical.isEmpty() ? QString() : canonical.endsWith(u'/') ? canonical : canonical + u'/';
    // The engine's own check would block even the folder's pictures; the
    // guard above decides instead.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !m_fileGuard->Root.isEmpty());
    // A local text may show web pictures and lead to web pages like any page.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !m_fileGuard->Root.isEmpty());
}

QUrl TEmbeddedBrowser::Url() const
{
    return m_page->url();
}

QWebEnginePage *TEmbeddedBrowser::Page() const
{
    return m_page;
}

QPoint TEmbeddedBrowser::PagePoint(const QPoint &widgetPoint) const
{
    const QPoint inView = m_view->mapFrom(this, widgetPoint);
    const qreal zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
    return QPoint(int(inView.x() / zoom), int(inView.y() / zoom));
}

TEmbeddedBrowser::LoadResult TEmbeddedBrowser::WaitForLoad(int afterSerial, int timeoutMs)
{
    if (m_endedSerial > afterSerial && !m_loading)
        return m_lastLoad;
    Wait wait;
    m_waits.append(&wait);
    QPointer<TEmbeddedBrowser> self(this);
    const auto ended = connect(this, &TEmbeddedBrowser::loadEnded, this, [this, &wait, afterSerial] {
        if (m_endedSerial > afterSerial)
            wait.finish(WaitEnd::Loaded);
    });
    QTimer::singleShot(qMax(0, timeoutMs), &wait.loop, [&wait] { wait.finish(WaitEnd::TimedOut); });
    wait.loop.exec();
    if (!self)
        return {WaitEnd::Aborted, 0, QString()};
    disconnect(ended);
    m_waits.removeOne(&wait);
    if (wait.end != WaitEnd::Loaded)
        return {wait.end, 0, QString()};
    return m_lastLoad;
}

TEmbeddedBrowser::LoadResult TEmbeddedBrowser::Load(const QUrl &url, int timeoutMs)
{
    const int serial = m_loadSerial;
    if (!Navigate(url))
        return {WaitEnd::Failed, 0, QStringLiteral("refused")};
    return WaitForLoad(serial, timeoutMs);
}

bool TEmbeddedBrowser::CallScript(const QString &function, const QJsonValue &argument, QVariant *result,
                                  int timeoutMs)
{
    Wait wait;
    m_waits.append(&wait);
    QPointer<TEmbeddedBrowser> self(this);
    // The callback may come after this call has returned; it must not touch
    // the wait then.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    auto waiting = std::make_shared<Wait *>(&wait);
    m_page->runJavaScript(ScriptCallText(function, argument), QWebEngineScript::ApplicationWorld,
                          [answer, waiting](const QVariant &value) {
                              answer->first = true;
                              answer->second = value;
                              if (*waiting)
                                  (*waiting)->finish(WaitEnd::Loaded);
                          });
    if (!answer->first) {
        QTimer::singleShot(qMax(0, timeoutMs), &wait.loop, [&wait] { wait.finish(WaitEnd::TimedOut); });
        wait.loop.exec();
    }
    *waiting = nullptr;
    if (!self)
        return false;
    m_waits.removeOne(&wait);
    if (!answer->first)
        return false;
    if (result)
        *result = answer->second;
    return true;
}

void TEmbeddedBrowser::Stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
    endWaits(WaitEnd::Stopped);
}

void TEmbeddedBrowser::endWaits(WaitEnd end)
{
    for (Wait *wait : std::as_const(m_waits))
        wait->finish(end);
}

void TEmbeddedBrowser::refuse(const QString &what, const QString &detail)
{
    m_refusals << what;
    emit refused(what, detail);
}

void TEmbeddedBrowser::loadingChanged(int status, int httpStatus, bool errorPage, const QString &error)
{
    switch (QWebEngineLoadingInfo::LoadStatus(status)) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        ++m_loadSerial;
        m_loading = true;
        emit loadStarted();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_lastLoad = {httpStatus >= 400 || errorPage ? WaitEnd::Failed : WaitEnd::Loaded,
                      httpStatus > 0 ? httpStatus : 200, error};
        if (!m_pendingText.isEmpty()) {
            // Written as data through the application world: nothing of the
            // text is ever read as script source of ours.
            m_page->runJavaScript(ScriptCallText(QStringLiteral("function(t){document.open();document.write(t);"
                                                                "document.close();return true;}"),
                                                 std::exchange(m_pendingText, QString())),
                                  QWebEngineScript::ApplicationWorld);
        }
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_lastLoad = {WaitEnd::Stopped, httpStatus, error};
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_lastLoad = {WaitEnd::Failed, httpStatus, error};
        break;
    }
    m_loading = false;
    m_endedSerial = m_loadSerial;
    emit loadEnded(m_lastLoad);
}

} // namespace vt
