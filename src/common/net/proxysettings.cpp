/*
 * Copies the stored proxy choice and time-out into plain values that a network run can keep.
 * netOptionsFromSettings() takes the proxy from netProxyFromSettings() and adds the time-out in
 * milliseconds.
 */
#include "common/net/proxysettings.h"

#include "common/globvars.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace vt::net {

Proxy netProxyFromSettings()
{
    const TRegistryEintraege &r = RegistryEintraege;
    Proxy proxy;
    if (r.IDProxyVorauswahl != 1)
        return proxy;
    QString host = r.IDGlobProxy.trimmed();
    if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        host.remove(0, 7);
    // A loop, so "proxy//" loses both slashes.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    proxy.host = host;
    bool isNumber = false;
    const int port = r.IDGlobProxyPort.trimmed().toInt(&isNumber);
    if (isNumber && port > 0 && port < 65536)
        proxy.port = port;
    proxy.user = r.IDGlobProxyUsername;
    proxy.password = r.IDGlobProxyKennwort;
    return proxy;
}

NetOptions netOptionsFromSettings()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // At least one second: a stored 0 gives 1000 ms, because 0 as Request::idleTimeoutMs would
    // mean no limit.
    return {netProxyFromSettings(), std::max(1, RegistryEintraege.IDTimeOut) * 1000};
}

} // namespace vt::net
