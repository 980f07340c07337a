#pragma once

#include "common/net/http.h"

namespace vt::net {

// The proxy the user chose in the settings: with IDProxyVorauswahl 1 the host
// IDGlobProxy (a leading "http://" and a trailing "/" are dropped), the port
// IDGlobProxyPort (80 when empty or not a port), IDGlobProxyUsername and
// IDGlobProxyKennwort; otherwise a direct connection.
Proxy netProxyFromSettings();

// What a run over the network takes from the settings. The settings record
// belongs to the UI thread: a run copies these there when it starts and hands
// the copy to its workers, which never read the record themselves.
struct NetOptions {
    Proxy proxy;           // empty host: direct
    int timeOutMs = 60000; // for the connection and for silence
};
// Only in the thread that owns the settings (the application's thread).
NetOptions netOptionsFromSettings();

} // namespace vt::net
