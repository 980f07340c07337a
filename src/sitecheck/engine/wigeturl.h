#pragma once

#include "common/net/http.h"
#include "common/net/proxysettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace vt {

// How the fetcher reaches the network: the preconfigured and the proxy kinds
// go through Proxy (the program's proxy setting when the options were handed
// in), the direct kinds never use a proxy.
enum class TOpenOptions {
    ooPreconfig,
    ooPreConfigInternetAccess,
    ooDirect,
    ooLocalInternetAccess,
    ooGatewayInternetAccess,
    ooProxy,
    ooCernProxyInternetAccess,
};

// Request flags. ouReload, ouDontCache and ouNoCacheWrite ask every cache on
// the way for a fresh copy; ouNoAutoRedirect makes a redirect the result.
// Certificates are verified whatever the set says, and the remaining members
// have no counterpart in the HTTP layer.
enum TOpenURLOptionStyle {
    ouReload,
    ouRawData,
    ouExistingConnect,
    ouAsync,
    ouPassive,
    ouNoCacheWrite,
    ouDontCache,
    ouMakePersistent,
    ouOffline,
    ouSecure,
    ouKeepConnection,
    ouNoAutoRedirect,
    ouNoReadPrefetch,
    ouIgnoreCertCNInvalid,
    ouIgnoreCertDateInvalid,
    ouIgnoreRedirectToHTTPS,
    ouIgnoreRedirectToHTTP,
};
using TOpenURLOptions = quint32; // bit n: TOpenURLOptionStyle n
constexpr TOpenURLOptions OpenURLOption(TOpenURLOptionStyle Style) { return TOpenURLOptions(1u) << Style; }

// The notifications of one request, in the order they come.
enum TInternetStatus {
    isConnectedToServer = 21, // Information: the host
    isSendingRequest = 30,
    isRequestSent = 31,
    isReceivingResponse = 40,
    isResponseReceived = 41,
    isRequestComplete = 100,
};

// Fetches one page with a plain GET through the program's HTTP layer, into
// memory or into a file. One instance serves one thread; every event is raised
// in the thread that calls Get(). The whole URL goes to the HTTP layer, so an
// explicit port or https is fetched as written; Host, Path and BaseURL are
// only the parts the callers show or combine links with.
class TWIGetURL
{
public:
    TWIGetURL(); // direct, with the default time-outs
    // The program's proxy and time-out, copied by the caller where the
    // settings live (net::netOptionsFromSettings in the UI thread).
    explicit TWIGetURL(const net::NetOptions &Options);

    QString ApplicationName;   // user agent
    quint32 BufferSize = 16384;
    TOpenOptions OpenOptions = TOpenOptions::ooPreconfig;
    TOpenURLOptions OpenURLOptions = OpenURLOption(ouReload) | OpenURLOption(ouDontCache);
    int MaxRedirects = 10;     // redirects followed before the request fails
    net::Proxy Proxy;          // empty host: direct
    net::AbortToken Abort;     // shared with whoever may stop the request
    // The time-out for the connection and for silence (the program's, when
    // the options were handed in); the whole request may take five times as long.
    int ConnectTimeoutMs = 60000;
    int IdleTimeoutMs = 60000;
    int TotalTimeoutMs = 300000;
    qint64 MaxBodyBytes = 16 * 1024 * 1024; // a longer body fails with "Retrieval Interrupted"
    // The language of FailureReason (1 English, 2 German, 3 French), taken
    // by the owner where the settings live.
    int Language = 1;

    std::function<void()> OnIdle;
    // After the status code is known; clearing RetrieveDoc stops before the body.
    std::function<void(int StatusCode, bool &RetrieveDoc)> OnHeaderReceived;
    std::function<void(qint64 ByteReceived)> OnFileProgress;
    std::function<void(int Status, const QString &Information)> OnStatus;

    QString URL() const { return FURL; }
    void SetURL(const QString &Value);
    QString Host() const { return FHost; }
    QString Path() const { return FPath; }
    QString BaseURL() const { return FBaseURL; }

    // 0 on success; otherwise ErrorCode, ErrorFlag and ErrorMessage say why,
    // and FailureReason says it to the user.
    int Get();
    // The body goes to FileName, which is replaced only when the whole body
    // arrived: a failed download leaves no half file.
    int Get(const QString &FileName);

    QByteArray Content;
    int ErrorCode = 0;
    int ErrorFlag = 0;
    QString ErrorMessage;
    QString FailureReason; // in Language: the time-out, the connection, the status, ...
    QByteArray ResponseHeaders;
    QByteArray RequestHeaders;
    QString ContentType;
    QString EffectiveURL; // where the page came from after redirects
    qint64 BytesReceived = 0;

private:
    int get(QIODevice *sink);
    QString FURL, FHost, FPath, FBaseURL;
};

// The reason phrase of a standard HTTP status code; empty for others.
QString StandardReasonPhrase(int StatusCode);

// The error numbers that result files keep for a request that did not
// complete (files of earlier versions hold them too).
int NetFailureCode(const net::Response &Response);

} // namespace vt
