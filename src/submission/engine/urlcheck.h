#pragma once

#include <QString>

namespace vt {

// Whether the address answers: a HEAD request (a GET when the server refuses
// HEAD with 405 or 501) that gets a status from 200 to 399 within TimeOutSecs
// seconds. Redirects are not followed: a 301 counts as reachable. The UI
// thread keeps processing events while it waits.
bool IsURLReachable(const QString &URL, const QString &Proxy, const QString &ProxyPort, const QString &ProxyUsername,
                    const QString &ProxyPassword, unsigned TimeOutSecs);

} // namespace vt
