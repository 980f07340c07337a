#include "sitecheck/engine/wigeturl.h"

#include "common/net/failuretext.h"
#include "common/safefile.h"

#include <QCoreApplication>
#include <QThread>

namespace vt {

TWIGetURL::TWIGetURL()
    : ApplicationName(QCoreApplication::applicationName())
{
}

TWIGetURL::TWIGetURL(const net::NetOptions &Options)
    : TWIGetURL()
{
    Proxy = Options.proxy;
    ConnectTimeoutMs = IdleTimeoutMs = Options.timeOutMs;
    TotalTimeoutMs = 5 * Options.timeOutMs;
}

void TWIGetURL::SetURL(const QString &Value)
{
    FURL = Value;
    FHost.clear();
    FPath.clear();
    FBaseURL.clear();
    QString rest = Value;
    for (const QString &scheme : {QStringLiteral("http://"), QStringLiteral("https://")}) {
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
            rest = rest.mid(scheme.size());
            break;
        }
    }
    if (rest.isEmpty())
        return;
    if (rest.endsWith(u'/'))
        rest.chop(1);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        FHost = FBaseURL = rest;
        return;
    }
    FHost = rest.left(slash);
    const QString r = rest.mid(slash + 1);
    const qsizetype last = r.lastIndexOf(u'/');
    FBaseURL = last < 0 ? FHost : FHost + u'/' + r.left(last);
    FPath = u'/' + r;
}

int TWIGetURL::Get()
{
    return get(nullptr);
}

int TWIGetURL::Get(const QString &FileName)
{
    AtomicSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Content.clear();
        ErrorCode = 0;
        ErrorFlag = 1;
        ErrorMessage = FailureReason = file.errorString();
        return 1;
    }
    const int result = get(&file);
    if (result != 0 || !file.commit()) {
        file.cancelWriting();
        if (result == 0) {
            ErrorFlag = 1;
            ErrorMessage = FailureReason = file.errorString();
            return 1;
        }
    }
    return result;
}

int TWIGetURL::get(QIODevice *sink)
{
    Content.clear();
    ErrorCode = 0;
    ErrorFlag = 0;
    ErrorMessage.clear();
    FailureReason.clear();
    ResponseHeaders.clear();
    RequestHeaders.clear();
    ContentType.clear();
    EffectiveURL.clear();
    BytesReceived = 0;

    net::Request request;
    request.url = FURL;
    request.userAgent = ApplicationName.toUtf8();
    const bool direct = OpenOptions == TOpenOptions::ooDirect || OpenOptions == TOpenOptions::ooLocalInternetAccess;
    if (!direct)
        request.proxy = Proxy;
    request.followRedirects = !(OpenURLOptions & OpenURLOption(ouNoAutoRedirect));
    request.maxRedirects = std::max(0, MaxRedirects);
    request.version = net::HttpVersion::Http10;
    request.connectTimeoutMs = ConnectTimeoutMs;
    request.idleTimeoutMs = IdleTimeoutMs;
    request.totalTimeoutMs = TotalTimeoutMs;
    request.maxBodyBytes = MaxBodyBytes;
    if (OpenURLOptions & (OpenURLOption(ouReload) | OpenURLOption(ouDontCache) | OpenURLOption(ouNoCacheWrite)))
        request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};

    bool denied = false;
    net::Hooks hooks;
    hooks.abort = Abort;
    hooks.sink = sink;
    hooks.onHeaders = [&](const net::Response &r) {
        if (r.statusCode < 200 || r.statusCode >= 300)
            return false;
        bool retrieve = true;
        if (OnHeaderReceived)
            OnHeaderReceived(r.statusCode, retrieve);
        denied = !retrieve;
        return retrieve;
    };
    hooks.onStage = [&](net::Stage stage) {
        if (!OnStatus)
            return;
        switch (stage) {
        case net::Stage::Connected: OnStatus(isConnectedToServer, FHost); break;
        case net::Stage::RequestBegin: OnStatus(isSendingRequest, QString()); break;
        case net::Stage::RequestEnd: OnStatus(isRequestSent, QString()); break;
        case net::Stage::HeaderBegin: OnStatus(isReceivingResponse, QString()); break;
        case net::Stage::HeaderEnd: OnStatus(isResponseReceived, QString()); break;
        case net::Stage::BodyEnd: OnStatus(isRequestComplete, QString()); break;
        default: break;
        }
    };
    hooks.onProgress = [&](qint64 received, qint64) {
        if (OnFileProgress)
            OnFileProgress(received);
        if (OnIdle)
            OnIdle();
        if (!sink)
            QThread::yieldCurrentThread();
    };
    const net::Response r = net::perform(request, hooks);
    ResponseHeaders = r.rawHeaders;
    RequestHeaders = r.requestHeaders;
    ContentType = QString::fromLatin1(r.header("Content-Type"));
    EffectiveURL = r.effectiveUrl;
    BytesReceived = r.bytesReceived;
    if (r.failure != net::Failure::None || r.statusCode < 200 || r.statusCode >= 300)
        FailureReason = net::FailureText(r, Language);

    if (r.statusCode != 0 && (r.statusCode < 200 || r.statusCode >= 300)) {
        ErrorCode = r.statusCode;
        ErrorMessage = r.reasonPhrase.isEmpty() ? StandardReasonPhrase(r.statusCode) : r.reasonPhrase;
        ErrorFlag = 1;
        return 1;
    }
    if (denied) {
        ErrorCode = r.statusCode;
        ErrorMessage = FailureReason = QStringLiteral("Retrieval Denied");
        return 1;
    }
    switch (r.failure) {
    case net::Failure::None:
        if (!sink)
            Content = r.body;
        return 0;
    case net::Failure::Capped:
    case net::Failure::Sink:
    case net::Failure::Aborted:
        ErrorCode = r.statusCode;
        ErrorFlag = 1;
        ErrorMessage = QStringLiteral("Retrieval Interrupted");
        return 1;
    default:
        ErrorCode = NetFailureCode(r);
        ErrorFlag = 1;
        ErrorMessage = r.statusCode == 0 ? QStringLiteral("Unable to Open Internet Connection")
                                         : QStringLiteral("Retrieval Interrupted");
        return 1;
    }
}

QString StandardReasonPhrase(int StatusCode)
{
    switch (StatusCode) {
    case 100: return QStringLiteral("Continue");
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 202: return QStringLiteral("Accepted");
    case 204: return QStringLiteral("No Content");
    case 206: return QStringLiteral("Partial Content");
    case 300: return QStringLiteral("Multiple Choices");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 303: return QStringLiteral("See Other");
    case 304: return QStringLiteral("Not Modified");
    case 307: return QStringLiteral("Temporary Redirect");
    case 308: return QStringLiteral("Permanent Redirect");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 405: return QStringLiteral("Method Not Allowed");
    case 406: return QStringLiteral("Not Acceptable");
    case 407: return QStringLiteral("Proxy Authentication Required");
    case 408: return QStringLiteral("Request Timeout");
    case 409: return QStringLiteral("Conflict");
    case 410: return QStringLiteral("Gone");
    case 411: return QStringLiteral("Length Required");
    case 413: return QStringLiteral("Payload Too Large");
    case 414: return QStringLiteral("URI Too Long");
    case 415: return QStringLiteral("Unsupported Media Type");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 501: return QStringLiteral("Not Implemented");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    case 505: return QStringLiteral("HTTP Version Not Supported");
    default: return {};
    }
}

int NetFailureCode(const net::Response &Response)
{
    switch (Response.failure) {
    case net::Failure::None: return 0;
    case net::Failure::TimedOut: return 12002;
    case net::Failure::BadUrl: return 12005;
    case net::Failure::Aborted: return 12017;
    case net::Failure::Network:
        if (Response.errorText.contains(QStringLiteral("resolve"), Qt::CaseInsensitive))
            return 12007;
        return Response.statusCode == 0 ? 12029 : 12152;
    default: return 12152;
    }
}

} // namespace vt
