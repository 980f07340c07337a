#pragma once

// The program's one HTTP client, over libcurl. Every part of the program that
// speaks HTTP goes through perform() (from a worker thread) or
// performInEventLoop() (from the UI thread, which keeps processing events).
//
// Only http and https addresses are accepted; anything else is refused before
// a connection is made. A body sent with a content encoding (gzip, deflate, ...)
// is decoded, also when not asked for, and maxBodyBytes counts decoded bytes. TLS certificates are verified. No environment proxy is
// ever used: the proxy is exactly what the request names ("" = direct).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace vt::net {

enum class Method { Get, Post, Head };
enum class HttpVersion { Http11, Http10 };

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// An HTTP proxy. An empty host means a direct connection.
struct Proxy {
    QString host;
    int port = 80;
    QString user; // empty: no proxy authentication
    QString password;
};

struct Request {
    Method method = Method::Get;
    QString url;
    HeaderList headers;          // extra request headers, sent as given
    QByteArray body;             // POST body, sent unchanged
    QByteArray contentType = "application/x-www-form-urlencoded"; // of a POST body
    QString user;                // non-empty: Basic authentication with password
    QString password;
    Proxy proxy;
    QByteArray userAgent;        // empty: no User-Agent header
    QByteArray referrer;         // empty: no Referer header
    HttpVersion version = HttpVersion::Http11;
    bool followRedirects = false; // off: a 302 is the result, with its Location header
    int maxRedirects = 10;
    int connectTimeoutMs = 30000; // to establish the connection (name lookup included)
    int idleTimeoutMs = 60000;    // longest time without data in either direction; 0 = none
    int totalTimeoutMs = 0;       // longest time for the whole request; 0 = none
    qint64 maxBodyBytes = 16 * 1024 * 1024; // more is not read; the result is marked capped
    qint64 maxHeaderBytes = 64 * 1024;      // status line and headers of one response; more is a protocol error
};

// Why a request did not complete. A reply with any status code, 404 and 500
// included, is a completed request (Failure::None).
enum class Failure {
    None,
    BadUrl,    // not a valid http or https address: nothing was sent
    Aborted,   // AbortToken::abort()
    TimedOut,  // connect, idle or total time-out
    Capped,    // the body was longer than maxBodyBytes; the first maxBodyBytes are kept
    Declined,  // Hooks::onHeaders returned false
    Sink,      // the body could not be written to Hooks::sink
    Network,   // name lookup, connection refused or dropped, TLS
    Protocol,  // the server's answer is no valid HTTP: not a status line, an impossible
               // status, headers over maxHeaderBytes, an undecodable content encoding
};

// What a Network failure came from, so that messages can name it in the
// user's language.
enum class NetworkCause { Other, HostNotFound, Refused, Tls, Dropped, TooManyRedirects };

// What a Protocol failure came from, likewise.
enum class ProtocolCause {
    Other,
    NotHttp,           // an answer of another protocol
    InvalidHttp,       // HTTP that breaks its rules, or an undecodable content encoding
    HeaderLineTooLong, // one header line over libcurl's limit
    NoStatusLine,      // failureDetail: the start of the line the server sent
    HeadersTooLong,    // failureDetail: the limit in bytes (maxHeaderBytes)
};

struct Response {
    int statusCode = 0;      // of the last response; 0 when none arrived
    QString reasonPhrase;    // from the status line, as the server sent it
    HeaderList headers;      // of the last response, in order
    QByteArray rawHeaders;   // status line and header lines of the last response, CRLF-ended
    QByteArray requestHeaders; // the last request's headers as sent
    QByteArray body;         // empty when a sink was given
    qint64 bytesReceived = 0; // body bytes kept (in body or written to the sink)
    qint64 contentLength = -1; // as announced; -1 when not announced
    QString effectiveUrl;    // differs from the request's URL after redirects
    int redirects = 0;       // redirects followed
    Failure failure = Failure::None;
    QString errorText;       // empty when failure is None; English, for logs (FailureText is for users)
    NetworkCause networkCause = NetworkCause::Other;    // for failure Network
    ProtocolCause protocolCause = ProtocolCause::Other; // for failure Protocol
    QString failureDetail;   // what the failure's text names: see ProtocolCause; for Sink the sink's errorString()

    bool completed() const { return failure == Failure::None; }
    // Completed with a status below 400.
    bool ok() const { return completed() && statusCode > 0 && statusCode < 400; }
    bool aborted() const { return failure == Failure::Aborted; }
    bool timedOut() const { return failure == Failure::TimedOut; }
    bool capped() const { return failure == Failure::Capped; }
    // The value of the last header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// A shared abort switch. Copies share one state, so one token can abort any
// number of requests, from any thread, at once: a waiting transfer is woken
// up immediately. Once aborted it stays aborted; use a fresh token per run.
class AbortToken
{
public:
    AbortToken();
    void abort() const;
    bool isAborted() const;

private:
    friend class Transfer;
    struct State;
    std::shared_ptr<State> m_state;
};

// The stages of one request, in the order they occur. With redirects
// followed, Connected to HeaderEnd repeat for each request.
enum class Stage {
    Connected,    // connection (and TLS) established
    RequestBegin, // the request is about to be sent
    RequestEnd,   // its headers have been sent
    HeaderBegin,  // a status line arrived
    HeaderEnd,    // that response's headers are complete
    BodyBegin,    // the final response's body follows (also when it is empty)
    BodyData,     // a block of the body arrived
    BodyEnd,      // the request completed
};

// Everything here runs in the thread that carries out the transfer: the
// calling thread for perform(), a worker thread for performInEventLoop().
// Hand anything that touches widgets to the UI thread with a queued call.
struct Hooks {
    AbortToken abort;
    QIODevice *sink = nullptr; // open for writing: receives the body instead of Response::body
    std::function<void(Stage)> onStage;
    // After every block of the body: bytes so far and the announced length
    // (-1 when unknown).
    std::function<void(qint64 received, qint64 total)> onProgress;
    // Called with the final response's status and headers before its body is
    // read; return false to end the request there (Failure::Declined).
    std::function<bool(const Response &)> onHeaders;
    // The headers of each request (a redirect's too) once they went out,
    // while the answer may still be awaited.
    std::function<void(const QByteArray &headers)> onRequestSent;
};

// Carries out the request in the calling thread and returns when it has
// completed, failed, timed out or been aborted. Never throws.
Response perform(const Request &request, const Hooks &hooks = {});

// The same, for the UI thread: the transfer runs on a worker thread while the
// calling thread runs a local event loop, so windows stay responsive and
// handlers (a Cancel button, timers) run meanwhile; callers must expect that
// re-entry. The sink must not be touched until the call returns.
Response performInEventLoop(const Request &request, const Hooks &hooks = {});

} // namespace vt::net
