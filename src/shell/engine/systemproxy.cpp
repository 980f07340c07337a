/*
 * Finds the HTTP proxy by asking the environment variables, then gsettings, then KDE's file, and
 * stops at the first one that names a host. Every source hands its raw text to ParseProxyValue, so
 * all spellings are judged by the same rules. The desktop sources share one problem variable that
 * keeps the first failure, and this becomes the status when no proxy is found. Asking gsettings
 * blocks the caller, with a time limit for each wait.
 */
#include "shell/engine/systemproxy.h"

#include "common/inifile.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

namespace vt {

namespace {

// Other_Control covers line breaks and tabs as well, so a value of several lines is refused.
bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The entry "http=..." of a per-protocol list, or nothing.
QString httpEntryOfList(const QString &list)
{
    const QStringList entries = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // An entry such as "=host:80" has no protocol name and is passed over; "HTTP = host:80"
        // matches, because the name is trimmed and compared without case.
        if (eq > 0 && entry.left(eq).trimmed().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed();
    }
    return {};
}

bool isList(const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    const qsizetype scheme = value.indexOf(QLatin1String("://"));
    return eq >= 0 && (scheme < 0 || eq < scheme);
}

// gsettings prints strings in single quotes; numbers come without them and pass unchanged.
QString unquoted(QString value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The first problem met while asking the sources.
void noteProblem(TSystemProxy::Status *problem, TSystemProxy::Status status)
{
    // A later failure does not replace an earlier one: if gsettings cannot start and KDE's file
    // cannot be read either, the status tells of gsettings.
    if (*problem == TSystemProxy::NotConfigured)
        *problem = status;
}

// Runs the program with the arguments; nothing when it cannot start
// (*problem Unopenable), runs past the time limit, fails or answers with
// control characters (*problem ReadFailed).
std::optional<QString> runHelper(const TSystemProxySources &sources, const QStringList &arguments,
                                 TSystemProxy::Status *problem)
{
    QProcess process;
    QProcessEnvironment environment;
    // The helper gets just the variables of the sources, not those of this process, so a caller's
    // own environment decides what it sees.
    for (auto it = sources.environment.cbegin(); it != sources.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(sources.gsettingsProgram, arguments, QIODevice::ReadOnly);
    // The limit applies to starting and to finishing separately, so one call may wait up to twice
    // timeoutMs, plus the second granted after a kill.
    if (!process.waitForStarted(sources.timeoutMs)) {
        noteProblem(problem, TSystemProxy::Unopenable);
        return std::nullopt;
    }
    QString value;
    if (!process.waitForFinished(sources.timeoutMs)) {
        process.kill();
        // Gives the killed program a moment to end before the QProcess object is destroyed.
        process.waitForFinished(1000);
    } else if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               && CleanProgramOutput(process.readAllStandardOutput(), &value)) {
        return value;
    }
    noteProblem(problem, TSystemProxy::ReadFailed);
    return std::nullopt;
}

std::optional<QString> gsettingsValue(const TSystemProxySources &sources, const QString &schema, const QString &key,
                                      TSystemProxy::Status *problem)
{
    const auto value = runHelper(sources, {QStringLiteral("get"), schema, key}, problem);
    if (!value)
        return std::nullopt;
    return unquoted(*value);
}

// GNOME: only a manual set-up names a proxy. *problem when gsettings could
// not be asked.
TSystemProxy fromGnome(const TSystemProxySources &sources, TSystemProxy::Status *problem)
{
    // The mode is asked first, since host and port may still hold old values while the proxy is
    // switched off.
    const auto mode =
        gsettingsValue(sources, QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"), problem);
    if (!mode)
        return {};
    if (*mode != QLatin1String("manual"))
        return {};
    const QString schema = QStringLiteral("org.gnome.system.proxy.http");
    const auto host = gsettingsValue(sources, schema, QStringLiteral("host"), problem);
    const auto port = gsettingsValue(sources, schema, QStringLiteral("port"), problem);
    // An empty host is an answer and goes on to the parser; only a failed call ends here, with the
    // problem already noted.
    if (!host || !port)
        return {};
    TSystemProxy proxy = ParseProxyValue(*host);
    const QString portNumber = port->section(QLatin1Char(' '), -1); // "uint32 8080" or "8080"
    bool ok = false;
    const int number = portNumber.toInt(&ok);
    // A port written in the host value wins over the separate key. Port 0 or one out of range
    // leaves the port empty but keeps the host, so the result is still Found.
    if (proxy.status == TSystemProxy::Found && proxy.port.isEmpty() && ok && number > 0 && number < 65536)
        proxy.port = QString::number(number);
    return proxy;
}

// KDE: ProxyType 1 is the manual set-up; the others leave the choice to a
// script, to detection or to the variables read before.
TSystemProxy fromKde(const TSystemProxySources &sources, TSystemProxy::Status *problem)
{
    // A missing file is no problem, just a desktop without this source; only a file that exists
    // but does not load is noted.
    if (sources.kioslavercPath.isEmpty() || !QFileInfo::exists(sources.kioslavercPath))
        return {};
    IniFile ini(sources.kioslavercPath);
    if (!ini.load()) {
        noteProblem(problem, TSystemProxy::Unopenable);
        return {};
    }
    const QString section = QStringLiteral("Proxy Settings");
    // A missing ProxyType reads as 0 and so counts as not manual.
    if (ini.readInteger(section, QStringLiteral("ProxyType"), 0) != 1)
        return {};
    return ParseProxyValue(ini.readString(section, QStringLiteral("httpProxy")));
}

} // namespace

bool CleanProgramOutput(const QByteArray &output, QString *value)
{
    // Trimming comes first, so the line break that ends a program's output does not count as a
    // control character; one inside the value does. On failure *value is left as it was.
    const QString text = QString::fromUtf8(output).trimmed();
    if (hasControlCharacters(text))
        return false;
    *value = text;
    return true;
}

TSystemProxy ParseProxyValue(const QString &raw)
{
    TSystemProxy none;
    QString value = raw.trimmed();
    if (value.isEmpty() || hasControlCharacters(value))
        return none;
    if (isList(value)) {
        value = httpEntryOfList(value);
        if (value.isEmpty())
            return none;
    }
    // KDE writes "http://host port".
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    QString separatePort;
    if (blank > 0) {
        separatePort = value.mid(blank + 1).trimmed();
        value = value.left(blank);
    }
    const qsizetype schemeEnd = value.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const QString scheme = value.left(schemeEnd).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return none;
    } else {
        // Without a scheme, "proxy:8080" would be read as scheme "proxy" with path "8080"; the
        // prefix makes it a host and a port.
        value.prepend(QLatin1String("http://"));
    }
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return none;
    TSystemProxy proxy;
    proxy.status = TSystemProxy::Found;
    proxy.host = url.host(QUrl::FullyDecoded);
    // A port inside the address comes first; the one after the blank is used only when the address
    // has none.
    if (url.port() > 0)
        proxy.port = QString::number(url.port());
    else if (!separatePort.isEmpty()) {
        bool ok = false;
        const int number = separatePort.toInt(&ok);
        if (ok && number > 0 && number < 65536)
            proxy.port = QString::number(number);
    }
    // Names and passwords are percent-encoded in an address, so "a%40b" is handed out as "a@b".
    proxy.user = url.userName(QUrl::FullyDecoded);
    proxy.password = url.password(QUrl::FullyDecoded);
    return proxy;
}

TSystemProxy ReadSystemProxy(const TSystemProxySources &sources)
{
    for (const char *name : {"http_proxy", "HTTP_PROXY"}) {
        // The lower-case variable is asked first. A value that names no HTTP proxy does not end
        // the search; the next source is tried.
        const TSystemProxy proxy = ParseProxyValue(sources.environment.value(QLatin1String(name)));
        if (proxy.status == TSystemProxy::Found)
            return proxy;
    }
    TSystemProxy::Status problem = TSystemProxy::NotConfigured;
    if (!sources.gsettingsProgram.isEmpty()) {
        const TSystemProxy proxy = fromGnome(sources, &problem);
        if (proxy.status == TSystemProxy::Found)
            return proxy;
    }
    const TSystemProxy proxy = fromKde(sources, &problem);
    if (proxy.status == TSystemProxy::Found)
        return proxy;
    TSystemProxy result;
    result.status = problem;
    // A problem can only come from a source that counts here, so NoSettings replaces plain
    // NotConfigured and hides no failure. A variable that is set but unusable also counts as a
    // setting.
    const bool anySettings = !sources.environment.value(QStringLiteral("http_proxy")).isEmpty()
                             || !sources.environment.value(QStringLiteral("HTTP_PROXY")).isEmpty()
                             || !sources.gsettingsProgram.isEmpty()
                             || (!sources.kioslavercPath.isEmpty() && QFileInfo::exists(sources.kioslavercPath));
    if (!anySettings)
        result.status = TSystemProxy::NoSettings;
    return result;
}

TSystemProxySources TSystemProxySources::fromEnvironment(const QHash<QString, QString> &environment)
{
    TSystemProxySources sources;
    sources.environment = environment;
    const QStringList path = environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // With an empty list findExecutable would search the PATH of the process instead of the given
    // environment, so the program name stays empty and GNOME is skipped.
    if (!path.isEmpty())
        sources.gsettingsProgram = QStandardPaths::findExecutable(QStringLiteral("gsettings"), path);
    QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    // HOME is used only when XDG_CONFIG_HOME is unset or empty; with neither, the path stays empty
    // and KDE is skipped.
    if (config.isEmpty() && !environment.value(QStringLiteral("HOME")).isEmpty())
        config = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
    if (!config.isEmpty())
        sources.kioslavercPath = QDir(config).filePath(QStringLiteral("kioslaverc"));
    return sources;
}

TSystemProxySources TSystemProxySources::fromProcess()
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> environment;
    const QStringList keys = system.keys();
    for (const QString &key : keys)
        environment.insert(key, system.value(key));
    return fromEnvironment(environment);
}

} // namespace vt
