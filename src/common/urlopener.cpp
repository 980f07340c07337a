#include "common/urlopener.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/stringtable.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace vt {

namespace {

// A desktop that could not start the browser, the mail program or a viewer
// is named to the user; a silent failure looks like a dead menu item.
bool launched(bool ok, const QString &textId, const QString &what)
{
    if (!ok)
        showError(Format(StringTable(QStringLiteral("urlopener")).text(textId), what));
    return ok;
}

} // namespace

UrlOpener &UrlOpener::instance()
{
    static UrlOpener opener;
    return opener;
}

UrlOpener::UrlOpener()
    : m_launcher([](const QUrl &url) { return QDesktopServices::openUrl(url); })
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

bool UrlOpener::openUrl(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    // fromUserInput turns a bare path into file:, which isAllowedUrl refuses.
    if (!isAllowedUrl(url))
        return false;
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    return launched(m_launcher(url), mail ? QStringLiteral("MailFailed") : QStringLiteral("BrowserFailed"),
                    url.toDisplayString());
}

bool UrlOpener::openLocalFile(const QString &path)
{
    if (!isDocumentFile(path))
        return false;
    return launched(m_launcher(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())),
                    QStringLiteral("DocumentFailed"), QDir::toNativeSeparators(path));
}

} // namespace vt
