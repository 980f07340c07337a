#pragma once

// An HTTP/1.1 server for tests on 127.0.0.1 (port chosen by the system). It
// answers on threads of its own, one per connection, so a test may block
// while it serves. Replies are scripted per path; every request is recorded.
// It also accepts requests in absolute form ("GET http://host/path"), as a
// proxy receives them, and answers those from the same script without
// contacting anyone, so a test can tell whether a client used it as a proxy.
// It is bounded in connections, requests and lifetime, so a broken test
// cannot keep it running.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vt::test {

struct ServerReply {
    int status = 200;
    QByteArray reason = "OK"; // sent as given; may be empty
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool contentLength = true; // false: no Content-Length, the body ends when the connection closes
    int delayMs = 0;           // pause before answering
    bool hang = false;         // never answer; hold the connection until the client leaves or the server stops
    int dripBytes = 0;         // > 0: send the body in pieces of this size ...
    int dripIntervalMs = 0;    // ... with this pause before each piece
    qint64 dropAfter = -1;     // >= 0: close the connection after this many bytes of the reply
    int gate = 0;              // > 0: answer once this many requests are open at once (or after gateTimeoutMs)
    QByteArray raw;            // non-empty: sent as the whole answer instead of a composed one (dripped as the body is)
    bool endlessHeaders = false; // after the status line, header lines without end until the client leaves
    QByteArray authUser;       // non-empty: Basic authentication required, else 401
    QByteArray authPassword;

    static ServerReply text(int status, const QByteArray &reason, const QByteArray &body);
    static ServerReply redirect(int status, const QByteArray &location);
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // as on the request line
    QByteArray path;    // the target's path, without query (also for absolute targets)
    QByteArray version; // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool viaProxy = false; // the target was in absolute form

    // The value of the first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct ServerLimits {
    int maxRequests = 5000;
    int maxConnections = 128;  // further connections are closed at once
    int lifetimeMs = 120000;   // then the server stops serving and drops every connection
    int readTimeoutMs = 10000; // to receive a complete request
    int gateTimeoutMs = 10000;
};

class LoopbackServer
{
public:
    explicit LoopbackServer(const ServerLimits &limits = ServerLimits());
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString &path = QStringLiteral("/")) const;

    // Replies for a path (without query). Unscripted paths get the default
    // reply, 404 "Not Found" unless set.
    void setReply(const QByteArray &path, const ServerReply &reply);
    void setDefaultReply(const ServerReply &reply);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    int openRequests() const;
    // The most requests that were open (received, not yet fully answered) at once.
    int maxOpenRequests() const;
    // Blocks until at least count requests have arrived; false after timeoutMs.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    // Stops serving: hanging and waiting replies end, connections close.
    // Called by the destructor.
    void stop();

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    class OpenRequest;
    void serve(int socket);
    bool readRequest(int socket, RecordedRequest &request) const;
    void reapConnections(bool all);
    bool clientGone(int socket) const;
    bool pause(int socket, int ms) const;
    bool sendAll(int socket, const QByteArray &data, qint64 &budget) const;

    ServerLimits m_limits;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::list<std::unique_ptr<Connection>> m_connections; // accept thread only

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QHash<QByteArray, ServerReply> m_replies;
    ServerReply m_defaultReply;
    QList<RecordedRequest> m_requests;
    int m_open = 0;
    int m_maxOpen = 0;
    std::vector<int *> m_gateWatchers; // peaks of open requests seen by gated replies
};

} // namespace vt::test
