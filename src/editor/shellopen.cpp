#include "editor/shellopen.h"

#include "common/messages.h"
#include "common/stringtable.h"
#include "common/urlopener.h"

#include <QFileInfo>
#include <QUrl>

namespace vt::editor {

bool OpenWithShell(QWidget *, const QString &target)
{
    // One message of the editor's own, in its language, for every failure.
    const QString trimmed = target.trimmed();
    const QUrl url(trimmed);
    const bool isWebAddress = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!isWebAddress && !QFileInfo::exists(trimmed)) {
        showError(QStringLiteral("Datei %1 nicht gefunden ! ").arg(trimmed));
        return false;
    }
    const UrlOpener::Failure quiet = UrlOpener::Failure::Quiet;
    if (isWebAddress ? UrlOpener::instance().openUrl(trimmed, quiet)
                     : UrlOpener::instance().openLocalFile(trimmed, quiet))
        return true;
    // The file is there: what is missing is a program on this desktop. For a
    // web page that is a browser, and the user is told how to set one up.
    QString text = QStringLiteral("Kein Programm auf diesem Rechner kann %1 anzeigen.").arg(trimmed);
    const QString suffix = QFileInfo(trimmed).suffix().toLower();
    if (isWebAddress || suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        text += QStringLiteral("\n\n") + StringTable(QStringLiteral("urlopener")).text(QStringLiteral("BrowserAdvice"), LangGerman);
    showError(text);
    return false;
}

} // namespace vt::editor
