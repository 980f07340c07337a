#pragma once

#include "common/net/http.h"

namespace vt::net {

// The proxy the user chose in the settings: with IDProxyVorauswahl 1 the host
// IDGlobProxy (a leading "http://" and a trailing "/" are dropped), the port
// IDGlobProxyPort (80 when empty or not a port), IDGlobProxyUsername and
// IDGlobProxyKennwort; otherwise a direct connection.
Proxy netProxyFromSettings();

} // namespace vt::net
