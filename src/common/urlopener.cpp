#include "common/urlopener.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/stringtable.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace vt {

namespace {

// A desktop that could not start the browser, the mail program or a viewer
// is named to the user; a silent failure looks like a dead menu item. Where
// a web browser was wanted, the user is told how to set one up.
bool launched(bool ok, UrlOpener::Failure failure, const QString &textId, const QString &what, bool web)
{
    if (!ok && failure == UrlOpener::Failure::Shown) {
        const StringTable st(QStringLiteral("urlopener"));
        QString text = Format(st.text(textId), what);
        if (web)
            text += QStringLiteral("\n\n") + st.text(QStringLiteral("BrowserAdvice"));
        showError(text);
    }
    return ok;
}

// The MIME type the desktop looks up a program for.
QString handlerType(const QUrl &url)
{
    if (url.isLocalFile())
        return QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    return QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
}

} // namespace

// The opener itself (xdg-open) starts whenever it is installed and reports a
// missing program only through its exit code, which nobody waits for; so the
// desktop is asked first.
bool UrlOpener::desktopHasHandler(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    // A browser named in the environment serves web addresses and pages.
    const bool web = !url.isLocalFile() ? url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive)
                                        : handlerType(url) == QLatin1String("text/html");
    if (web && !qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true; // nothing to ask: the opener may still know one
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), handlerType(url)});
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return true; // no answer is no proof that none is there
    }
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(url);
    return true;
#endif
}

bool UrlOpener::desktopLauncher(const QUrl &url)
{
    return desktopHasHandler(url) && QDesktopServices::openUrl(url);
}

UrlOpener &UrlOpener::instance()
{
    static UrlOpener opener;
    return opener;
}

UrlOpener::UrlOpener()
    : m_launcher(&UrlOpener::desktopLauncher)
{
}

bool UrlOpener::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool UrlOpener::isDocumentFile(const QString &path)
{
    static const QStringList kSuffixes = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("rtf"),
                                          QStringLiteral("txt"), QStringLiteral("pdf")};
    const QFileInfo info(path);
    return info.isFile() && kSuffixes.contains(info.suffix().toLower());
}

bool UrlOpener::openUrl(const QString &address, Failure failure)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    // fromUserInput turns a bare path into file:, which isAllowedUrl refuses.
    if (!isAllowedUrl(url))
        return false;
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    return launched(m_launcher(url), failure, mail ? QStringLiteral("MailFailed") : QStringLiteral("BrowserFailed"),
                    url.toDisplayString(), !mail);
}

bool UrlOpener::openLocalFile(const QString &path, Failure failure)
{
    if (!isDocumentFile(path))
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    return launched(m_launcher(url), failure, QStringLiteral("DocumentFailed"), QDir::toNativeSeparators(path),
                    handlerType(url) == QLatin1String("text/html"));
}

} // namespace vt
