#include "sitecheck/checkini.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/toolentry.h"

#include <QDir>
#include <QStringList>

#include <utility>

namespace vt {

namespace {

QString programFolder()
{
    QString folder = GlobaleVariablen.ProgrammPfad;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

int g_gathering = 0;    // TCheckIniFailures alive
QStringList g_failures; // each store's reason since the outermost began, once

} // namespace

TCheckIniFailures::TCheckIniFailures()
{
    ++g_gathering;
}

TCheckIniFailures::~TCheckIniFailures()
{
    if (--g_gathering > 0 || g_failures.isEmpty())
        return;
    const QStringList reasons = std::exchange(g_failures, QStringList());
    showError(StringTable(QStringLiteral("sitechecker"))
                  .text(QStringLiteral("SettingsSaveError"))
                  .arg(reasons.join(QLatin1Char('\n'))));
}

void TellSettingsFailure(const QString &Reason)
{
    const TCheckIniFailures one;
    if (!g_failures.contains(Reason))
        g_failures << Reason;
}

bool SaveCheckIni(IniFile &Ini)
{
    QString error;
    if (Ini.save(&error))
        return true;
    TellSettingsFailure(error.isEmpty() ? Ini.path() : error);
    return false;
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
