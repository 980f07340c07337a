/*
 * Resolves the site checker's file paths, wraps report sections into whole HTML pages and gives
 * failed saves one common message. Both paths go through programFolder, and both failure routes
 * look the message text up at the moment it is needed.
 */
#include "sitecheck/checkini.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/savefailures.h"
#include "common/stringtable.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/toolentry.h"

#include <QDir>

namespace vt {

namespace {

QString programFolder()
{
    QString folder = GlobaleVariablen.ProgrammPfad;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // The slash is added just when absent, so callers append a bare name: "C:/app" and "C:/app/"
    // both give "C:/app/check.ini".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

namespace {

QString settingsMessage()
{
    return StringTable(QStringLiteral("sitechecker")).text(QStringLiteral("SettingsSaveError"));
}

} // namespace

bool SaveCheckIni(IniFile &Ini)
{
    return SaveSettingsFile(Ini, settingsMessage());
}

void TellSettingsFailure(const QString &Reason)
{
    TellNotStored(Reason, settingsMessage());
}

QString CheckIniPath()
{
    return programFolder() + QStringLiteral("check.ini");
}

QString LastReportPath()
{
    return programFolder() + QStringLiteral("LastReport.htm");
}

QByteArray StandaloneReport(const QString &Title, const QString &Body)
{
    // Title is escaped, but Body must already be HTML. Body is joined on after arg(), so a "%1"
    // inside it stays as it is.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n"
                          "<body>\n")
               .arg(HtmlEscape(Title))
               .toUtf8()
        + Body.toUtf8() + "\n</body>\n</html>\n";
}

std::function<void(const QString &Url)> &ValidatorOpener()
{
    static std::function<void(const QString &)> opener;
    return opener;
}

} // namespace vt
