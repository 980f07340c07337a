/*
 * Sends one HTTP or HTTPS request through libcurl and collects the answer, or the first reason for
 * its failure, in a Response. perform() builds a Transfer, whose run() configures an easy handle,
 * drives it in a loop and lets finish() judge the result. Meanwhile libcurl calls the static
 * callbacks, which fill the same Response, report the stages and renew the idle clock. An
 * AbortToken can be set from another thread: it keeps a flag that the loop and callbacks test, and
 * a list of waiting transfers to wake. performInEventLoop() moves the work to a second thread.
 */
#include "common/net/http.h"

#include "common/textcodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vt::net {

// Held through a shared pointer. The mutex guards the waiting list only; the flag is atomic and is
// read without it.
struct AbortToken::State {
    std::atomic<bool> aborted{false};
    std::mutex mutex;
    std::vector<CURLM *> waiting; // transfers to wake up when aborted
};

AbortToken::AbortToken()
    : m_state(std::make_shared<State>())
{
}

void AbortToken::abort() const
{
    // The flag is set before the list is read, so a transfer that registers too late for the
    // wake-up finds the flag in its loop. Holding the lock during the wake-ups keeps the handles
    // valid, because a transfer must take the same lock to leave the list before it frees its
    // handle.
    m_state->aborted = true;
    std::lock_guard lock(m_state->mutex);
    for (CURLM *multi : m_state->waiting)
        curl_multi_wakeup(multi);
}

bool AbortToken::isAborted() const
{
    return m_state->aborted;
}

QByteArray Response::header(const QByteArray &name) const
{
    // Searches from the end, so the last of several headers with the same name counts. An empty
    // result can mean a missing header or one with an empty value.
    for (auto it = headers.crbegin(); it != headers.crend(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it->second;
    }
    return {};
}

namespace {

using Clock = std::chrono::steady_clock;

void initCurlOnce()
{
    // curl_global_init() has to run before the first handle is made, and several threads may
    // arrive here together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class StatusLine { None, Valid, Invalid };

// "HTTP/1.1 404 Not Found" gives 404 and "Not Found". libcurl keeps the
// reason phrase to itself, so it is read from the raw status line. A line
// that begins like a status line but has no three-digit status from 100 on
// is Invalid: no server means it, and taking a part of it for the status
// would report an answer that never came.
StatusLine parseStatusLine(const QByteArray &line, int &code, QString &reason)
{
    if (!line.startsWith("HTTP/"))
        return StatusLine::None;
    // For "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, so the digits are the three
    // characters from 9 and the reason starts at 13. Without a second space the code runs to the
    // end and the reason is empty.
    const QByteArray text = line.trimmed();
    const qsizetype codeStart = text.indexOf(' ');
    if (codeStart < 0)
        return StatusLine::Invalid;
    qsizetype codeEnd = text.indexOf(' ', codeStart + 1);
    if (codeEnd < 0)
        codeEnd = text.size();
    const QByteArray digits = text.mid(codeStart + 1, codeEnd - codeStart - 1);
    // Since the first digit may not be 0, the accepted codes are 100 to 999.
    if (digits.size() != 3 || !std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; })
        || digits.at(0) == '0')
        return StatusLine::Invalid;
    code = digits.toInt();
    reason = codeEnd >= text.size() ? QString() : decodeText(text.mid(codeEnd + 1).trimmed());
    return StatusLine::Valid;
}

bool isHttpUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// Tells configure() whether the caller gave a header, so that its own default is not added as a
// second one.
bool hasHeader(const HeaderList &headers, const QByteArray &name)
{
    return std::any_of(headers.cbegin(), headers.cend(), [&](const auto &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

// One request on one easy handle, driven by its own multi handle so that an
// abort can wake the wait at once and the idle time-out can be measured here.
class Transfer
{
public:
    Transfer(const Request &request, const Hooks &hooks)
        : m_request(request), m_hooks(hooks)
    {
    }

    Response run();

private:
    curl_slist *configure(CURL *easy, const QByteArray &url);
    CURLcode drive(CURLM *multi);
    void finish(CURL *easy, CURLcode code);
    void watch(CURLM *multi, bool on);
    bool timeLeft(int limitMs, Clock::time_point since, int &waitMs);
    bool headersComplete();
    bool keep(const char *data, qint64 length);
    void fail(Failure failure, const QString &text, const QString &detail = {});
    void failProtocol(ProtocolCause cause, const QString &text, const QString &detail = {});
    void stage(Stage stage);
    void touch() { m_lastActivity = Clock::now(); }

    static size_t onHeaderLine(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onTransferInfo(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    static int onPrerequest(void *self, char *, char *, int, int);
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self);

    // References to the caller's objects: both must outlive the transfer, the request also because
    // libcurl reads its body in place.
    const Request &m_request;
    const Hooks &m_hooks;
    Response m_response;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    Clock::time_point m_start;
    // Renewed by header lines, body data, upload progress and the start of a request. It begins
    // with the transfer, so time spent connecting counts as idle too.
    Clock::time_point m_lastActivity;
    curl_off_t m_uploaded = 0;
    int m_redirects = 0;
    bool m_bodyBegun = false;
    // Stays false after an interim 1xx or a followed redirect, which lets finish() tell a whole
    // answer from one that broke off.
    bool m_finalHeadersEnded = false; // the headers of the answer the caller gets came whole
};

// Groups libcurl's codes into the causes that have a text of their own; anything else is Other.
static NetworkCause networkCauseOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetworkCause::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return NetworkCause::Refused;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return NetworkCause::Tls;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return NetworkCause::Dropped;
    case CURLE_TOO_MANY_REDIRECTS:
        return NetworkCause::TooManyRedirects;
    default:
        return NetworkCause::Other;
    }
}

void Transfer::fail(Failure failure, const QString &text, const QString &detail)
{
    if (m_response.failure != Failure::None)
        return; // the first cause is the one to report
    m_response.failure = failure;
    m_response.errorText = text;
    m_response.failureDetail = detail;
}

void Transfer::failProtocol(ProtocolCause cause, const QString &text, const QString &detail)
{
    // Tested here as well as in fail(), because otherwise a later protocol error would put its
    // cause on a failure that was already recorded.
    if (m_response.failure != Failure::None)
        return;
    fail(Failure::Protocol, text, detail);
    m_response.protocolCause = cause;
}

void Transfer::stage(Stage stage)
{
    if (m_hooks.onStage)
        m_hooks.onStage(stage);
}

Response Transfer::run()
{
    // An abort that came before the start costs no handle and no connection.
    if (m_hooks.abort.isAborted()) {
        fail(Failure::Aborted, QStringLiteral("Request aborted"));
        return m_response;
    }
    const QUrl url(m_request.url.trimmed(), QUrl::TolerantMode);
    if (!isHttpUrl(url)) {
        fail(Failure::BadUrl, QStringLiteral("Not an http or https address: %1").arg(m_request.url));
        return m_response;
    }
    initCurlOnce();
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    // One of the two may exist although the other failed, so the clean-up below tests each by
    // itself.
    if (!easy || !multi) {
        fail(Failure::Network, QStringLiteral("The HTTP library could not be initialised"));
    } else {
        curl_slist *headers = configure(easy, url.toEncoded());
        curl_multi_add_handle(multi, easy);
        // The transfer is in the token's list only while it can wait. It must be taken out before
        // the multi handle is cleaned up, or abort() could wake a freed handle.
        watch(multi, true);
        const CURLcode code = drive(multi);
        watch(multi, false);
        // finish() reads from the easy handle and so comes before the clean-up. The header list is
        // freed only after the handle has left the multi handle, since libcurl does not copy the
        // list.
        finish(easy, code);
        curl_multi_remove_handle(multi, easy);
        curl_slist_free_all(headers);
    }
    if (multi)
        curl_multi_cleanup(multi);
    if (easy)
        curl_easy_cleanup(easy);
    return m_response;
}

// Sets every option of the request and returns the header list, which the caller must free after
// the transfer. String options are copied by libcurl, so temporaries are fine for them; the POST
// body, the error buffer and the header list are not copied.
curl_slist *Transfer::configure(CURL *easy, const QByteArray &url)
{
    const Request &r = m_request;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     r.version == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(r.maxRedirects));
    if (r.connectTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(r.connectTimeoutMs));

    if (r.method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes; without it libcurl would measure the
        // body as a C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.constData());
    } else if (r.method == Method::Head) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    }
    if (!r.userAgent.isEmpty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, r.userAgent.constData());
    if (!r.referrer.isEmpty())
        curl_easy_setopt(easy, CURLOPT_REFERER, r.referrer.constData());
    if (!r.user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, r.user.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, r.password.toUtf8().constData());
    }

    // Always set, so that a proxy from the environment is never used.
    curl_easy_setopt(easy, CURLOPT_PROXY, r.proxy.host.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (!r.proxy.host.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(r.proxy.port));
        // Keeps the proxy's own answer to CONNECT away from onHeaderLine(), which would take its
        // status line for a response of the server.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!r.proxy.user.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, r.proxy.user.toUtf8().constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, r.proxy.password.toUtf8().constData());
        }
    }

    curl_slist *headers = nullptr;
    // A name followed by a semicolon is libcurl's notation for a header without a value; "Name:"
    // with nothing behind it makes libcurl leave the header out, which the "Expect:" and
    // "Accept-Encoding:" entries below rely on.
    for (const auto &[name, value] : r.headers) // an empty value is sent as "Name:", not dropped
        headers = curl_slist_append(headers, (value.isEmpty() ? name + ';' : name + ": " + value).constData());
    if (r.method == Method::Post && !hasHeader(r.headers, "Content-Type"))
        headers = curl_slist_append(headers, ("Content-Type: " + r.contentType).constData());
    if (!hasHeader(r.headers, "Expect")) // no "100-continue" round trip before a body
        headers = curl_slist_append(headers, "Expect:");
    // Decode whatever content encoding a server uses, asked for or not, so
    // that a compressed answer is never taken for the page; the request still
    // carries only the Accept-Encoding the caller gives.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (!hasHeader(r.headers, "Accept-Encoding"))
        headers = curl_slist_append(headers, "Accept-Encoding:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onTransferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    // The debug channel is the only place libcurl shows the request as sent.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    return headers;
}

void Transfer::watch(CURLM *multi, bool on)
{
    // Switching off needs an earlier switching on with the same handle, because erasing at end()
    // is undefined.
    AbortToken::State &state = *m_hooks.abort.m_state;
    std::lock_guard lock(state.mutex);
    if (on)
        state.waiting.push_back(multi);
    else
        state.waiting.erase(std::find(state.waiting.begin(), state.waiting.end(), multi));
}

// False when the limit has passed; otherwise shortens waitMs to what is left.
bool Transfer::timeLeft(int limitMs, Clock::time_point since, int &waitMs)
{
    // A limit of 0 or less means no limit. With a limit of 1000 ms, 900 ms spent and waitMs at
    // 250, waitMs becomes 100, so the next wait ends when the limit does.
    if (limitMs <= 0)
        return true;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    if (spent >= limitMs)
        return false;
    waitMs = std::min<int>(waitMs, int(limitMs - spent));
    return true;
}

CURLcode Transfer::drive(CURLM *multi)
{
    m_start = m_lastActivity = Clock::now();
    for (;;) {
        int running = 0;
        const CURLMcode status = curl_multi_perform(multi, &running);
        // The returned code only ends the transfer; the cause is already recorded and finish()
        // keeps it.
        if (status != CURLM_OK) {
            fail(Failure::Network, QString::fromUtf8(curl_multi_strerror(status)));
            return CURLE_FAILED_INIT;
        }
        // Tested before the abort flag and the time limits, so a transfer that has just ended is
        // not reported as aborted or late.
        if (running == 0)
            break;
        if (m_hooks.abort.isAborted()) {
            fail(Failure::Aborted, QStringLiteral("Request aborted"));
            return CURLE_ABORTED_BY_CALLBACK;
        }
        // The longest single wait is 250 ms; either limit can shorten it. Socket activity or a
        // wake-up from abort() ends the wait sooner.
        int waitMs = 250;
        if (!timeLeft(m_request.idleTimeoutMs, m_lastActivity, waitMs)) {
            fail(Failure::TimedOut, QStringLiteral("No data received for %1 ms").arg(m_request.idleTimeoutMs));
            return CURLE_OPERATION_TIMEDOUT;
        }
        if (!timeLeft(m_request.totalTimeoutMs, m_start, waitMs)) {
            fail(Failure::TimedOut, QStringLiteral("The request took longer than %1 ms").arg(m_request.totalTimeoutMs));
            return CURLE_OPERATION_TIMEDOUT;
        }
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
    int queued = 0;
    // curl_multi_perform() tells only that nothing runs any more; the transfer's own result comes
    // through the message queue. There is one easy handle, so the first finished message is the
    // right one.
    while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    return CURLE_OK;
}

void Transfer::finish(CURL *easy, CURLcode code)
{
    // Set for failures too, so the caller can see which address a redirect had reached. The string
    // belongs to the easy handle and is copied here.
    char *effectiveUrl = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl)
        m_response.effectiveUrl = QString::fromUtf8(effectiveUrl);
    if (m_response.failure != Failure::None)
        return; // a callback or the wait loop already knows why
    if (code == CURLE_OK) {
        // libcurl takes a connection that closes inside the headers, or
        // after an interim 1xx, for the end of the answer: no answer came.
        if (!m_finalHeadersEnded) {
            failProtocol(ProtocolCause::InvalidHttp, QStringLiteral("The server's answer broke off inside its headers"));
            return;
        }
        if (!m_bodyBegun)
            stage(Stage::BodyBegin);
        stage(Stage::BodyEnd);
        return;
    }
    // The error buffer holds libcurl's detailed message when there is one; otherwise the general
    // text for the code is used.
    const QString text = m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer)
                                          : QString::fromUtf8(curl_easy_strerror(code));
    // Once the request has gone out, what goes wrong is the server's answer,
    // whatever libcurl calls it.
    const bool sent = !m_response.requestHeaders.isEmpty();
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        fail(Failure::TimedOut, text);
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        fail(Failure::Aborted, QStringLiteral("Request aborted"));
        break;
    // The same code stands for two things: a scheme that libcurl will not use before anything was
    // sent, and afterwards an answer that does not begin as HTTP.
    case CURLE_UNSUPPORTED_PROTOCOL:
        if (sent)
            failProtocol(ProtocolCause::NotHttp, QStringLiteral("The server's answer is not HTTP (%1)").arg(text));
        else
            fail(Failure::BadUrl, text);
        break;
    case CURLE_URL_MALFORMAT:
        fail(Failure::BadUrl, text);
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        failProtocol(ProtocolCause::InvalidHttp, QStringLiteral("The server's answer is not valid HTTP (%1)").arg(text));
        break;
    case CURLE_OUT_OF_MEMORY:
        // libcurl refuses a header line over its limit this way.
        if (sent && m_response.bytesReceived == 0) {
            failProtocol(ProtocolCause::HeaderLineTooLong, QStringLiteral("A header line of the server's answer is too long"));
            break;
        }
        [[fallthrough]];
    default:
        fail(Failure::Network, text);
        // Can be set without a test, because finish() has already returned for any failure
        // recorded earlier.
        m_response.networkCause = networkCauseOf(code);
    }
}

// At the end of a response's headers: decides whether its body is the one the
// caller gets (not an interim 1xx, not a redirect about to be followed).
bool Transfer::headersComplete()
{
    const int code = m_response.statusCode;
    // An interim answer such as 100 is passed over; the next status line clears its headers.
    if (code < 200)
        return true;
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    // With a maximum of 5, the first five redirects raise the count from 1 to 5 and are passed
    // over. A sixth counts as the final answer here, and libcurl then ends with
    // CURLE_TOO_MANY_REDIRECTS.
    if (m_request.followRedirects && redirect && !m_response.header("Location").isEmpty()
        && m_redirects < m_request.maxRedirects) {
        m_response.redirects = ++m_redirects;
        return true;
    }
    // The hook sees the complete headers before any of the body is kept. Its refusal makes
    // onHeaderLine() return 0, which stops libcurl; finish() then keeps Declined instead of
    // libcurl's write error.
    if (m_hooks.onHeaders && !m_hooks.onHeaders(m_response)) {
        fail(Failure::Declined, QStringLiteral("Reply refused after its headers"));
        return false;
    }
    m_finalHeadersEnded = true;
    m_bodyBegun = true;
    stage(Stage::BodyBegin);
    return true;
}

// libcurl passes one complete header line at a time, with its line end but without a terminating
// zero. Returning the full length continues the transfer; the 0 returned after a failure stops it.
size_t Transfer::onHeaderLine(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    const size_t length = size * count;
    t->touch();
    if (t->m_hooks.abort.isAborted()) {
        t->fail(Failure::Aborted, QStringLiteral("Request aborted"));
        return 0;
    }
    const QByteArray line(data, qsizetype(length));
    Response &r = t->m_response;
    int code = 0;
    QString reason;
    const StatusLine status = parseStatusLine(line, code, reason);
    if (status == StatusLine::Invalid) {
        // At most 80 bytes are quoted, read as Latin-1 so that any byte gives a character.
        const QString start = QString::fromLatin1(line.left(80).trimmed());
        t->failProtocol(ProtocolCause::NoStatusLine,
                        QStringLiteral("The server's answer has no valid status line: %1").arg(start), start);
        return 0;
    }
    if (status == StatusLine::Valid) { // a new response: forget the previous one's headers
        r.statusCode = code;
        r.reasonPhrase = reason;
        r.headers.clear();
        r.rawHeaders = line;
        r.contentLength = -1;
        t->stage(Stage::HeaderBegin);
        return length;
    }
    // Tested before the line is added: with a limit of 100 and 90 bytes held, a line of 10 is
    // accepted and one of 12 is not. The count starts again with each response, as the status line
    // replaces rawHeaders.
    if (r.rawHeaders.size() + line.size() > t->m_request.maxHeaderBytes) {
        const QString limit = QString::number(t->m_request.maxHeaderBytes);
        t->failProtocol(ProtocolCause::HeadersTooLong,
                        QStringLiteral("The headers of the server's answer are longer than %1 bytes").arg(limit), limit);
        return 0;
    }
    r.rawHeaders += line;
    const QByteArray text = line.trimmed();
    // The blank line closes the headers, and headersComplete() decides whether to go on.
    if (text.isEmpty()) {
        t->stage(Stage::HeaderEnd);
        return t->headersComplete() ? length : 0;
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !r.headers.isEmpty()) {
        r.headers.last().second += ' ' + text; // a folded continuation line
        return length;
    }
    const qsizetype colon = text.indexOf(':');
    // A line without a colon, or with nothing before it, stays in rawHeaders but gives no entry in
    // the list.
    if (colon > 0) {
        const QByteArray name = text.left(colon).trimmed();
        const QByteArray value = text.mid(colon + 1).trimmed();
        r.headers.emplaceBack(name, value);
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool isNumber = false;
            const qint64 announced = value.toLongLong(&isNumber);
            // A length that is not a number or is negative is treated as unknown, -1, the same as
            // a missing one.
            r.contentLength = isNumber && announced >= 0 ? announced : -1;
        }
    }
    return length;
}

bool Transfer::keep(const char *data, qint64 length)
{
    if (m_hooks.sink) {
        // A short write counts as a failure just like an error, since the rest would be missing
        // from the stored reply.
        if (m_hooks.sink->write(data, length) != length) {
            const QString why = m_hooks.sink->errorString();
            fail(Failure::Sink, QStringLiteral("The reply could not be written: %1").arg(why), why);
            return false;
        }
    } else {
        // One allocation for an announced length instead of repeated growth;
        // a false announcement costs no more than the cap.
        if (m_response.body.isEmpty() && m_response.contentLength > 0)
            m_response.body.reserve(std::min(m_response.contentLength, m_request.maxBodyBytes));
        m_response.body.append(data, length);
    }
    m_response.bytesReceived += length;
    return true;
}

size_t Transfer::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<Transfer *>(self);
    const qint64 length = qint64(size * count);
    t->touch();
    if (t->m_hooks.abort.isAborted()) {
        t->fail(Failure::Aborted, QStringLiteral("Request aborted"));
        return 0;
    }
    if (!t->m_bodyBegun) {
        t->m_bodyBegun = true;
        t->stage(Stage::BodyBegin);
    }
    // With a cap of 1000, 900 bytes received and a piece of 300, room is 100: those 100 are kept
    // and the transfer then fails as Capped. A reply that ends exactly at the cap passes.
    const qint64 room = std::max<qint64>(t->m_request.maxBodyBytes - t->m_response.bytesReceived, 0);
    const qint64 taken = std::min(length, room);
    if (taken > 0 && !t->keep(data, taken))
        return 0;
    if (taken < length) {
        t->fail(Failure::Capped, QStringLiteral("The reply is longer than %1 bytes").arg(t->m_request.maxBodyBytes));
        return 0;
    }
    t->stage(Stage::BodyData);
    // The first number counts decoded bytes and the second is the announced length, or -1 when
    // unknown; for a compressed reply the first can therefore exceed the second.
    if (t->m_hooks.onProgress)
        t->m_hooks.onProgress(t->m_response.bytesReceived, t->m_response.contentLength);
    return size_t(length);
}

int Transfer::onTransferInfo(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto *t = static_cast<Transfer *>(self);
    if (uploaded != t->m_uploaded) { // sending a body counts as activity too
        t->m_uploaded = uploaded;
        t->touch();
    }
    // A value other than 0 stops libcurl with CURLE_ABORTED_BY_CALLBACK, which finish() reports as
    // Aborted.
    return t->m_hooks.abort.isAborted() ? 1 : 0;
}

// Called when the connection stands and the request is about to go out, and again for each request
// that follows a redirect.
int Transfer::onPrerequest(void *self, char *, char *, int, int)
{
    auto *t = static_cast<Transfer *>(self);
    t->touch();
    t->stage(Stage::Connected);
    t->stage(Stage::RequestBegin);
    return CURL_PREREQFUNC_OK;
}

int Transfer::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    auto *t = static_cast<Transfer *>(self);
    // The request headers of a later request replace these, so after redirects the last ones
    // remain. finish() also takes a non-empty value as the sign that a request was sent.
    t->m_response.requestHeaders = QByteArray(data, qsizetype(size));
    if (t->m_hooks.onRequestSent)
        t->m_hooks.onRequestSent(t->m_response.requestHeaders);
    t->stage(Stage::RequestEnd);
    return 0;
}

Response perform(const Request &request, const Hooks &hooks)
{
    return Transfer(request, hooks).run();
}

Response performInEventLoop(const Request &request, const Hooks &hooks)
{
    if (!QCoreApplication::instance())
        return perform(request, hooks);
    Response response;
    QEventLoop loop;
    std::thread worker([&] {
        // The hooks are called on this worker thread, not on the thread of the caller.
        response = perform(request, hooks);
        // Queued, so that the loop still ends when the worker is done before exec() starts.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker writes response and refers to loop, so both must wait for its end.
    worker.join();
    return response;
}

} // namespace vt::net
