#include "common/urlopener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace vt {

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
    return m_launcher(url);
}

bool UrlOpener::openLocalFile(const QString &path)
{
    if (!isDocumentFile(path))
        return false;
    return m_launcher(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace vt
