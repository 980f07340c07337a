/*
 * Judges whether an address answers by the status code alone, sending copies of one prepared
 * request that differ only in their method.
 */
#include "submission/engine/urlcheck.h"

#include "common/net/http.h"

namespace vt {

namespace {

int statusOf(net::Method method, const net::Request &base)
{
    net::Request request = base;
    request.method = method;
    net::Hooks hooks;
    // Returning false ends the transfer after the headers, so a GET does not fetch the page. That
    // ending is reported as Declined, which is why it counts as an answer below.
    hooks.onHeaders = [](const net::Response &) { return false; }; // the status is enough
    const net::Response response = net::performInEventLoop(request, hooks);
    const bool answered = response.completed() || response.failure == net::Failure::Declined;
    return answered ? response.statusCode : 0;
}

} // namespace

bool IsURLReachable(const QString &URL, const QString &Proxy, const QString &ProxyPort, const QString &ProxyUsername,
                    const QString &ProxyPassword, unsigned TimeOutSecs)
{
    net::Request request;
    request.url = URL;
    bool portOk = false;
    const int port = ProxyPort.trimmed().toInt(&portOk);
    // A port that is not a number from 1 to 65535 becomes 80.
    request.proxy = {Proxy.trimmed(), portOk && port > 0 && port < 65536 ? port : 80, ProxyUsername, ProxyPassword};
    request.userAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Win32)";
    // The cap comes before the multiplication, so the product is at most 3600000 and fits an int.
    const int limitMs = int(qMin(TimeOutSecs, 3600u) * 1000);
    request.connectTimeoutMs = limitMs;
    request.totalTimeoutMs = limitMs;
    request.idleTimeoutMs = limitMs;

    int status = statusOf(net::Method::Head, request);
    if (status == 405 || status == 501)
        status = statusOf(net::Method::Get, request);
    // A request without an answer has status 0 and so fails here.
    return status >= 200 && status < 400;
}

} // namespace vt
