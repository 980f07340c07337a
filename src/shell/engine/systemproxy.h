#pragma once

#include <QHash>
#include <QString>

namespace vt {

// The HTTP proxy the desktop is set up with, for the options dialog's
// "Use system settings" button.
struct TSystemProxy {
    enum Status {
        Found,         // host (and perhaps port, user, password) are set
        NotConfigured, // no source names an HTTP proxy
        ReadFailed,    // a source answered, but not with a usable value
        Unopenable,    // a source exists but could not be opened or started
        NoSettings,    // the desktop has no proxy settings to read at all
    };
    Status status = NotConfigured;
    QString host; // as given: a leading "www." names another host and stays
    QString port; // decimal 1..65535, or empty
    QString user;
    QString password;
};

// Where the proxy is looked for, in this order: the variables http_proxy and
// HTTP_PROXY, GNOME's settings through the gsettings program (run with an
// argument list and a time limit), KDE's kioslaverc. Tests fill it with their
// own environment, program and file.
struct TSystemProxySources {
    QHash<QString, QString> environment;
    // The gsettings program; empty skips GNOME.
    QString gsettingsProgram;
    // KDE's file; empty or missing skips KDE.
    QString kioslavercPath;
    int timeoutMs = 3000;

    // The sources of this process: its environment, gsettings found on its
    // PATH, and kioslaverc below XDG_CONFIG_HOME (or ~/.config).
    static TSystemProxySources fromProcess();
    // The same for an environment given as variables (PATH and HOME taken
    // from it).
    static TSystemProxySources fromEnvironment(const QHash<QString, QString> &environment);
};

TSystemProxy ReadSystemProxy(const TSystemProxySources &sources);

// One proxy value as the sources write it: "host", "host:port",
// "http://[user[:password]@]host[:port][/]", KDE's "http://host port", or a
// per-protocol list "http=host:port;https=host:port" of which only the http
// entry counts. Anything that names no HTTP proxy (an empty value, a list
// without http entry, another scheme such as socks5) is NotConfigured.
TSystemProxy ParseProxyValue(const QString &value);

// The trimmed output of a helper program, or nothing when it holds control
// characters (a reply that is not a plain value is never used).
bool CleanProgramOutput(const QByteArray &output, QString *value);

} // namespace vt
