#include "support/loopbackserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace vt::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSliceMs = 20;             // how often waits look at the client and the stop flag
constexpr qsizetype kMaxHead = 64 * 1024;
// A larger Content-Length is cut to this, so a request cannot make the server collect more.
constexpr qint64 kMaxBody = 64 * 1024 * 1024;

int msSince(Clock::time_point start)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    default: return "Redirect";
    }
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits "GET /p?q HTTP/1.1" or "GET http://host:1/p?q HTTP/1.1".
void parseRequestLine(const QByteArray &line, RecordedRequest &request)
{
    const QList<QByteArray> parts = line.split(' ');
    // value() gives an empty array for a part that is not there, so a malformed line leaves fields
    // empty instead of reading past the list.
    request.method = parts.value(0);
    request.target = parts.value(1);
    request.version = parts.value(2);
    QByteArray path = request.target;
    const qsizetype scheme = path.indexOf("://");
    if (scheme > 0 && !path.startsWith('/')) {
        request.viaProxy = true;
        const qsizetype slash = path.indexOf('/', scheme + 3);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    const qsizetype query = path.indexOf('?');
    request.path = query < 0 ? path : path.left(query);
}

} // namespace

ServerReply ServerReply::text(int status, const QByteArray &reason, const QByteArray &body)
{
    ServerReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.body = body;
    reply.headers.emplaceBack("Content-Type", QByteArray("text/plain; charset=utf-8"));
    return reply;
}

ServerReply ServerReply::redirect(int status, const QByteArray &location)
{
    ServerReply reply = text(status, reasonOf(status), "moved");
    reply.headers.emplaceBack("Location", location);
    return reply;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        // With repeated headers the first one wins.
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(), [&](const auto &h) { return sameName(h.first, name); });
}

LoopbackServer::LoopbackServer(const ServerLimits &limits)
    : m_limits(limits)
    , m_defaultReply(ServerReply::text(404, "Not Found", "not found"))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below reads back which one it gave.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 256) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(m_listener);
        // Tells stop() that there is nothing to shut down or close.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, since the loop uses the listener at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

QString LoopbackServer::url(const QString &path) const
{
    const QString slash = path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    // Slash and path go in with one arg call, so a "%20" in the path is not taken for a
    // placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2%3").arg(m_port).arg(slash, path);
}

void LoopbackServer::setReply(const QByteArray &path, const ServerReply &reply)
{
    // Connection threads look replies up under the same lock. Each takes its own copy when its
    // request is registered, so a change affects later requests only.
    std::lock_guard lock(m_mutex);
    m_replies.insert(path, reply);
}

void LoopbackServer::setDefaultReply(const ServerReply &reply)
{
    std::lock_guard lock(m_mutex);
    m_defaultReply = reply;
}

QList<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LoopbackServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

int LoopbackServer::openRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

int LoopbackServer::maxOpenRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_maxOpen;
}

bool LoopbackServer::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Every registered request notifies m_changed, after which the count is tested again; a count
    // already reached returns true without waiting.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

void LoopbackServer::stop()
{
    // The order matters: the flag is set before the loop is woken, and the listener is closed only
    // after the join, so the loop never polls a closed or reused descriptor. The accept thread
    // joins the connection threads before it ends, so none is left when this returns. A second
    // call finds nothing to join or close.
    m_stopping = true;
    m_changed.notify_all();
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR); // wakes the accept loop's poll
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void LoopbackServer::acceptLoop()
{
    const auto started = Clock::now();
    while (!m_stopping) {
        // Ends the server by itself after its lifetime, even if nobody calls stop().
        if (msSince(started) >= m_limits.lifetimeMs) {
            m_stopping = true;
            m_changed.notify_all();
            break;
        }
        // The 50 ms limit lets the loop check the flag and the lifetime and join finished threads
        // even when no client comes.
        pollfd listener{m_listener, POLLIN, 0};
        ::poll(&listener, 1, 50);
        reapConnections(false);
        if (!(listener.revents & POLLIN))
            continue;
        // Non-blocking, so reads and writes on the connection return at once and their loops can
        // watch m_stopping.
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0)
            continue;
        // Over a limit the client is cut off without an answer, and nothing is recorded.
        if (int(m_connections.size()) >= m_limits.maxConnections || requestCount() >= m_limits.maxRequests) {
            ::close(socket);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        // The Connection stays at its address when the unique_ptr moves into the list, so the
        // thread may keep this pointer.
        Connection *c = connection.get();
        c->thread = std::thread([this, socket, c] {
            serve(socket);
            ::close(socket);
            // Set as the thread's last act, so joining a connection marked done hardly waits.
            c->done = true;
        });
        m_connections.push_back(std::move(connection));
    }
    // The loop ends only with m_stopping set, which makes the remaining threads give up their
    // waits; this joins them all.
    reapConnections(true);
}

void LoopbackServer::reapConnections(bool all)
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // With all set this waits for threads still running. The join must come before the erase,
        // because destroying a joinable std::thread ends the program.
        if (all || (*it)->done) {
            (*it)->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

bool LoopbackServer::clientGone(int socket) const
{
    pollfd p{socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    // POLLRDHUP also comes when the client closes only its sending side, so such a client counts
    // as gone.
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
        return true;
    char scratch[512];
    // Anything the client sends after its request is read and dropped here; a result of 0 means it
    // closed the connection.
    const ssize_t n = ::recv(socket, scratch, sizeof scratch, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Waits ms; false when the server stops or the client leaves meanwhile.
bool LoopbackServer::pause(int socket, int ms) const
{
    const auto start = Clock::now();
    for (;;) {
        // Checked before the time, so even a wait of 0 ms reports a client that has left. A 50 ms
        // wait sleeps in steps of about 20, 20 and 10 ms.
        if (m_stopping || clientGone(socket))
            return false;
        const int left = ms - msSince(start);
        if (left <= 0)
            return true;
        ::poll(nullptr, 0, std::min(left, kSliceMs));
    }
}

// Sends data, at most budget bytes when budget >= 0 (it is reduced).
bool LoopbackServer::sendAll(int socket, const QByteArray &data, qint64 &budget) const
{
    qsizetype sent = 0;
    // With a budget of 10 and 25 bytes of data, 10 go out, the budget drops to 0 and the result is
    // false, which makes callers stop. A negative budget means no limit and stays unchanged.
    const qsizetype total = budget < 0 ? data.size() : std::min<qsizetype>(data.size(), budget);
    while (sent < total) {
        if (m_stopping)
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = ::send(socket, data.constData() + sent, size_t(total - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The send buffer is full: wait for room, but only one slice, then look at m_stopping
            // again.
            pollfd p{socket, POLLOUT, 0};
            ::poll(&p, 1, kSliceMs);
        } else {
            return false;
        }
    }
    if (budget >= 0)
        budget -= total;
    return total == data.size();
}

bool LoopbackServer::readRequest(int socket, RecordedRequest &request) const
{
    QByteArray buffer;
    const auto started = Clock::now();
    // Appends one chunk to buffer; false on a stop, a time-out, an error or the client's end. The
    // time counts from the start of the whole request, so a client sending byte by byte cannot
    // stretch it.
    auto receive = [&]() {
        while (!m_stopping && msSince(started) < m_limits.readTimeoutMs) {
            pollfd p{socket, POLLIN, 0};
            if (::poll(&p, 1, kSliceMs) <= 0)
                continue;
            char chunk[16384];
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer.append(chunk, n);
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return false;
        }
        return false;
    };
    qsizetype headEnd;
    while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0) {
        // The size is tested only while the blank line that ends the head is still missing.
        if (buffer.size() > kMaxHead || !receive())
            return false;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    parseRequestLine(lines.value(0).trimmed(), request);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon or without a name before it are skipped; trimmed() also takes off
        // the carriage return that splitting at the line feed leaves.
        if (colon > 0)
            request.headers.emplaceBack(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    qint64 noBudget = -1;
    // Such a client may hold its body back until it gets this interim answer. It is sent without a
    // budget, so it does not count towards dropAfter.
    if (request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n", noBudget);
    // A missing or non-numeric length reads as 0 and a negative one is raised to 0: no body is
    // awaited.
    const qint64 bodyLength = std::clamp<qint64>(request.header("Content-Length").toLongLong(), 0, kMaxBody);
    buffer.remove(0, headEnd + 4);
    while (buffer.size() < bodyLength) {
        if (!receive())
            return false;
    }
    request.body = buffer.left(bodyLength);
    return true;
}

// Counts a request as open from its arrival until it has been answered, and
// tracks for a gated reply the most requests open at once while it waits.
class LoopbackServer::OpenRequest
{
public:
    OpenRequest(LoopbackServer &server, const RecordedRequest &request)
        : m_server(server)
    {
        {
            // Recording, counting, choosing the reply and registering the peak happen under one
            // lock, so no other request can arrive in between and be missed by the gate.
            std::lock_guard lock(server.m_mutex);
            server.m_requests.append(request);
            server.m_maxOpen = std::max(server.m_maxOpen, ++server.m_open);
            // With a gate of 3 the first request starts at peak 1, the second raises it to 2 and
            // starts at 2, and the third brings all to 3. A peak never falls, so a gate once
            // reached stays open even if another request has finished.
            for (int *peak : server.m_gateWatchers)
                *peak = std::max(*peak, server.m_open);
            m_reply = server.m_replies.value(request.path, server.m_defaultReply);
            m_peak = server.m_open;
            server.m_gateWatchers.push_back(&m_peak);
        }
        server.m_changed.notify_all();
    }
    // Covers the paths on which serve returns before it has answered.
    ~OpenRequest() { release(); }
    // A request stops counting as open just before its last bytes go out:
    // once they arrive the client may start its next request, possibly before
    // this thread is scheduled again.
    void release()
    {
        // serve usually releases early and the destructor calls again; the count must drop only
        // once.
        if (m_released)
            return;
        m_released = true;
        {
            std::lock_guard lock(m_server.m_mutex);
            --m_server.m_open;
            auto &watchers = m_server.m_gateWatchers;
            // The list holds a pointer into this object, so it must go before the object does.
            watchers.erase(std::find(watchers.begin(), watchers.end(), &m_peak));
        }
        m_server.m_changed.notify_all();
    }
    const ServerReply &reply() const { return m_reply; }

    // False when the client left while waiting.
    bool waitForGate(int socket) const
    {
        const auto started = Clock::now();
        std::unique_lock lock(m_server.m_mutex);
        // A time-out or a stop also ends the wait with true: only a client that left gives up the
        // answer here.
        while (m_peak < m_reply.gate && !m_server.m_stopping
               && msSince(started) < m_server.m_limits.gateTimeoutMs) {
            m_server.m_changed.wait_for(lock, std::chrono::milliseconds(kSliceMs));
            // The socket is looked at without the lock, so other requests can register meanwhile
            // and open the gate.
            lock.unlock();
            const bool gone = m_server.clientGone(socket);
            lock.lock();
            if (gone)
                return false;
        }
        return true;
    }

private:
    LoopbackServer &m_server;
    ServerReply m_reply;
    // Written by other connection threads through m_gateWatchers, so it is read and changed only
    // under the server's mutex.
    int m_peak = 0;
    bool m_released = false;
};

void LoopbackServer::serve(int socket)
{
    RecordedRequest request;
    // A request that never arrives whole is neither recorded nor answered.
    if (!readRequest(socket, request))
        return;
    OpenRequest open(*this, request);
    ServerReply reply = open.reply();
    if (!reply.authUser.isEmpty()
        && request.header("Authorization") != "Basic " + (reply.authUser + ':' + reply.authPassword).toBase64()) {
        // Replaces the whole scripted reply, its delays and body included, not just the status.
        reply = ServerReply::text(401, "Unauthorized", "authorization required");
        reply.headers.emplaceBack("WWW-Authenticate", QByteArray("Basic realm=\"loopback\""));
    }

    // Hold the answer as scripted.
    if (reply.gate > 0 && !open.waitForGate(socket))
        return;
    if (reply.delayMs > 0 && !pause(socket, reply.delayMs))
        return;
    // Never answers: only a stop or the client's leaving ends this loop.
    while (reply.hang) {
        if (!pause(socket, 1000))
            return;
    }

    // One budget for the whole answer, so head and body together are cut after dropAfter bytes.
    qint64 budget = reply.dropAfter;
    auto drip = [&](const QByteArray &data) {
        if (reply.dripBytes <= 0) {
            open.release();
            sendAll(socket, data, budget);
            return;
        }
        for (qsizetype at = 0; at < data.size(); at += reply.dripBytes) {
            // For 10 bytes in pieces of 4 the pieces start at 0, 4 and 8; at 8 the sum 12 reaches
            // the end, so the request is released before this last piece.
            if (at + reply.dripBytes >= data.size())
                open.release();
            if (!pause(socket, reply.dripIntervalMs) || !sendAll(socket, data.mid(at, reply.dripBytes), budget))
                return;
        }
    };
    // Raw bytes replace the status line, headers and body alike.
    if (!reply.raw.isEmpty()) {
        drip(reply.raw);
        return;
    }
    if (reply.endlessHeaders) {
        if (!sendAll(socket, "HTTP/1.1 200 OK\r\n", budget))
            return;
        const QByteArray line = "X-Filler: " + QByteArray(70, 'f') + "\r\n";
        for (int n = 0; sendAll(socket, line, budget); ++n) {
            // Looking at the client after every line would cost a poll each time; every 64 lines,
            // of 82 bytes each, is once in 5248 bytes.
            if (n % 64 == 63 && clientGone(socket))
                return;
        }
        return;
    }

    // Answer.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    bool lengthGiven = false;
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        // A scripted Content-Length takes the place of the computed one, so a reply can announce a
        // length that differs from its body.
        lengthGiven = lengthGiven || sameName(name, "Content-Length");
    }
    if (reply.contentLength && !lengthGiven)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Each connection carries one request, since the socket is closed once serve returns.
    head += "Connection: close\r\n\r\n";
    // HEAD still gets the headers of the full answer, with the body's length; 204 and 304 have no
    // body in HTTP.
    const bool withBody = request.method != "HEAD" && reply.status != 204 && reply.status != 304;

    // Without a body the head holds the last bytes, so the release comes before it.
    if (!withBody)
        open.release();
    if (!sendAll(socket, head, budget) || !withBody)
        return;
    drip(reply.body);
}

} // namespace vt::test
