#include "editor/shellopen.h"

#include "common/messages.h"
#include "common/urlopener.h"

#include <QFileInfo>
#include <QUrl>

namespace vt::editor {

bool OpenWithShell(QWidget *, const QString &target)
{
    const QString trimmed = target.trimmed();
    const QUrl url(trimmed);
    const bool isWebAddress = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (isWebAddress) {
        if (UrlOpener::instance().openUrl(trimmed))
            return true;
        showError(QStringLiteral("Zugriff auf %1 nicht möglich! ").arg(trimmed));
        return false;
    }
    if (!QFileInfo::exists(trimmed)) {
        showError(QStringLiteral("Datei %1 nicht gefunden ! ").arg(trimmed));
        return false;
    }
    if (UrlOpener::instance().openLocalFile(trimmed))
        return true;
    showError(QStringLiteral("There is no application associated with the given filename (%1) extension.").arg(trimmed));
    return false;
}

} // namespace vt::editor
