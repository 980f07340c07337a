#include "ui/embeddedbrowser.h"

#include "common/globvars.h"
#include "common/net/proxysettings.h"
#include "common/stringtable.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLibrary>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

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

// The interface language as the web engine names it.
QString engineLanguage()
{
    switch (LanguageDispatcher::instance().activeLanguage()) {
    case LangGerman:
        return QStringLiteral("de");
    case LangFrench:
        return QStringLiteral("fr");
    default:
        return QStringLiteral("en-US");
    }
}

// The web engine's module, loaded once with the first browser: beside the
// program in a build tree's "lib/veltrane", or where the tests name it.
CreateBrowserBackendFunction browserFactory(QString *error)
{
    static CreateBrowserBackendFunction factory = nullptr;
    static QString why;
    static bool tried = false;
    if (!tried) {
        tried = true;
        QStringList folders;
        const QString named = qEnvironmentVariable("VT_BROWSER_MODULE_DIR");
        if (!named.isEmpty())
            folders << named;
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/veltrane");
        for (const QString &folder : std::as_const(folders)) {
            const QString path = QDir(folder).absoluteFilePath(QStringLiteral("libvt_browser.so"));
            if (!QFileInfo::exists(path))
                continue;
            QLibrary module(path);
            factory = reinterpret_cast<CreateBrowserBackendFunction>(module.resolve(kCreateBrowserBackendSymbol));
            why = module.errorString();
            break;
        }
        if (!factory && why.isEmpty())
            why = QStringLiteral("libvt_browser.so not found in %1").arg(folders.join(QStringLiteral(", ")));
    }
    if (!factory && error)
        *error = why;
    return factory;
}

} // namespace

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

TEmbeddedBrowser::TEmbeddedBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString error;
    if (const CreateBrowserBackendFunction create = browserFactory(&error)) {
        applySettingsProxy();
        m_engine = create(this, this, engineLanguage());
        m_engine->View()->setParent(this);
        layout->addWidget(m_engine->View());
    } else {
        qWarning("Embedded browser: %s", qPrintable(error));
        auto *missing = new QLabel(error, this);
        missing->setWordWrap(true);
        layout->addWidget(missing);
    }
}

TEmbeddedBrowser::~TEmbeddedBrowser()
{
    endWaits(WaitEnd::Aborted);
    delete m_engine;
}

bool TEmbeddedBrowser::AcceptNavigation(const QUrl &url, NavigationStart start, bool isMainFrame)
{
    if (!isMainFrame) {
        // Frames may show what the web shows, never local files; a frame's
        // request to the local network is held back like any other.
        if (url.isLocalFile() || url.scheme() == QLatin1String("file")) {
            refuse(QStringLiteral("navigation"), url.toString());
            return false;
        }
        return true;
    }
    // Refused here, the page that leads away stays; the request guard would
    // leave an error page in its place.
    if (start == NavigationStart::Page && !mayReach(Url(), url)) {
        m_refusedUrl = url;
        emit navigationRefused(url);
        return false;
    }
    // A server may redirect a navigation only to its own host and port
    // within the local network; judged here, before the redirect is followed.
    if (start == NavigationStart::Redirect && !mayReach(m_navigating, url)) {
        m_refusedUrl = url;
        emit navigationRefused(url);
        return false;
    }
    // ShowText's own document arrives as a data address, once.
    if (m_textNavigation && url.scheme() == QLatin1String("data")) {
        m_textNavigation = false;
        return true;
    }
    if (!IsAllowedAddress(url)) {
        m_refusedUrl = url;
        refuse(QStringLiteral("navigation"), url.toString());
        emit navigationRefused(url);
        return false;
    }
    m_textNavigation = false;
    m_navigating = url;
    m_pendingText.clear();
    // The page that comes has no folder of its own; the engine's local
    // content switches stay, since changing them now would refuse this very
    // navigation from a local text.
    m_localRoot.clear();
    emit navigationStarting(url);
    return true;
}

namespace {

// The scheme a request's origin is compared by: a web socket belongs to
// the server of its page.
QString originScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ws"))
        return QStringLiteral("http");
    if (scheme == QLatin1String("wss"))
        return QStringLiteral("https");
    return scheme;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = originScheme(a);
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return !a.host().isEmpty() && scheme == originScheme(b) && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort) == b.port(defaultPort);
}

} // namespace

bool TEmbeddedBrowser::AllowRequest(const QUrl &url, RequestKind kind, const QUrl &initiator, const QUrl &firstParty)
{
    // A load of the program's own has no initiator: the address it asked for
    // reaches what it likes, and a redirect from there only its own server.
    const QUrl from = initiator.isEmpty() ? firstParty : initiator;
    switch (kind) {
    case RequestKind::Worker:
        // A shared or service worker outlives its page and makes requests of
        // its own that the engine's guard does not judge; the pages this
        // browser is for need none.
        refuse(QStringLiteral("worker"), url.toString());
        return false;
    case RequestKind::WebSocket:
        // The engine's guard does not judge sockets either, and no check of
        // the written address knows where a name leads: a socket goes only
        // to its page's own server.
        if (sameOrigin(from, url))
            return true;
        refuse(QStringLiteral("websocket"), url.toString());
        return false;
    case RequestKind::Other:
        break;
    }
    return mayReach(from, url);
}

bool TEmbeddedBrowser::mayReach(const QUrl &from, const QUrl &to)
{
    if (!IsLocalNetworkHost(to.host()) || sameOrigin(from, to))
        return true;
    refuse(QStringLiteral("local"), to.toString());
    return false;
}

bool TEmbeddedBrowser::IsLocalNetworkHost(const QString &host)
{
    QString name = host.toLower();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also ::ffff:a.b.c.d
    if (isV4) {
        const quint32 a = v4 >> 24, b = (v4 >> 16) & 0xff;
        return a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && (b & 0xf0) == 16)
               || (a == 192 && b == 168);
    }
    return address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast() || address.isSiteLocal()
           || address == QHostAddress(QHostAddress::AnyIPv6);
}

// Local files reach a page only as the resources of a local text it shows,
// from that text's folder and below.
bool TEmbeddedBrowser::AllowLocalFile(const QUrl &url, bool resource)
{
    if (!resource || m_localRoot.isEmpty() || !url.host().isEmpty())
        return false;
    // Canonical: neither ".." nor a link leads out of the folder.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && path.startsWith(m_localRoot);
}

bool TEmbeddedBrowser::ProxyCredentials(const QString &proxyHost, QAuthenticator *auth)
{
    return AnswerProxyAuthentication(proxyHost, auth);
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
    if (!m_engine)
        return false;
    applySettingsProxy();
    m_pendingText.clear();
    SetLocalRoot(QString());
    m_engine->Load(url);
    return true;
}

bool TEmbeddedBrowser::ShowText(const QString &html, const QUrl &baseUrl)
{
    if (!IsAllowedAddress(baseUrl) && !baseUrl.isLocalFile()) {
        refuse(QStringLiteral("navigation"), baseUrl.toString());
        emit navigationRefused(baseUrl);
        return false;
    }
    if (!m_engine)
        return false;
    applySettingsProxy();
    SetLocalRoot(baseUrl.isLocalFile() ? QFileInfo(baseUrl.toLocalFile()).absolutePath() : QString());
    m_textNavigation = true;
    // A document address above about 2 MB is refused by the engine: a long
    // text goes into an empty document of that base instead.
    constexpr qsizetype kAddressLimit = 1500 * 1024;
    if (html.toUtf8().size() * 3 < kAddressLimit) {
        m_pendingText.clear();
        m_engine->SetHtml(html, baseUrl);
    } else {
        m_pendingText = html;
        m_engine->SetHtml(QString(), baseUrl);
    }
    return true;
}

QString TEmbeddedBrowser::LocalRoot() const
{
    return m_localRoot;
}

void TEmbeddedBrowser::SetLocalRoot(const QString &folder)
{
    const QString canonical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    m_localRoot = canonical.isEmpty() ? QString() : canonical.endsWith(u'/') ? canonical : canonical + u'/';
    // The engine's own check would block even the folder's pictures; the
    // guard decides instead. A local text may show web pictures and lead to
    // web pages like any page.
    if (m_engine)
        m_engine->AllowLocalContent(!m_localRoot.isEmpty());
}

QUrl TEmbeddedBrowser::Url() const
{
    return m_engine ? m_engine->Url() : QUrl();
}

QPoint TEmbeddedBrowser::PagePoint(const QPoint &widgetPoint) const
{
    if (!m_engine)
        return widgetPoint;
    const QPoint inView = m_engine->View()->mapFrom(this, widgetPoint);
    const qreal zoom = m_engine->ZoomFactor() > 0 ? m_engine->ZoomFactor() : 1.0;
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
    if (!m_engine)
        return false;
    Wait wait;
    m_waits.append(&wait);
    QPointer<TEmbeddedBrowser> self(this);
    // The callback may come after this call has returned; it must not touch
    // the wait then.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    auto waiting = std::make_shared<Wait *>(&wait);
    m_engine->RunScript(ScriptCallText(function, argument), [answer, waiting](const QVariant &value) {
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
    if (m_engine)
        m_engine->Stop();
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

void TEmbeddedBrowser::PageLoadingChanged(const QUrl &url, PageLoad status, int httpStatus, bool errorPage,
                                          const QString &error)
{
    // A refused navigation still makes the engine start a load and stop it;
    // the page that stayed is what counts.
    if (status == PageLoad::Started) {
        m_inRefusedLoad = !m_refusedUrl.isEmpty() && url == m_refusedUrl;
        m_refusedUrl.clear();
        if (m_inRefusedLoad)
            return;
    } else if (std::exchange(m_inRefusedLoad, false)) {
        return;
    }
    switch (status) {
    case PageLoad::Started:
        ++m_loadSerial;
        m_loading = true;
        emit loadStarted();
        return;
    case PageLoad::Succeeded:
        m_lastLoad = {httpStatus >= 400 || errorPage ? WaitEnd::Failed : WaitEnd::Loaded,
                      httpStatus > 0 ? httpStatus : 200, error};
        if (!m_pendingText.isEmpty()) {
            // Written as data through the application world: nothing of the
            // text is ever read as script source of ours.
            m_engine->RunScript(ScriptCallText(QStringLiteral("function(t){document.open();document.write(t);"
                                                              "document.close();return true;}"),
                                               std::exchange(m_pendingText, QString())),
                                {});
        }
        break;
    case PageLoad::Stopped:
        m_lastLoad = {WaitEnd::Stopped, httpStatus, error};
        break;
    case PageLoad::Failed:
        m_lastLoad = {WaitEnd::Failed, httpStatus, error};
        break;
    }
    m_loading = false;
    m_endedSerial = m_loadSerial;
    emit loadEnded(m_lastLoad);
}

} // namespace vt
