#include "sitecheck/checkini.h"

#include "common/globvars.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "sitecheck/engine/reporter.h"
#include "sitecheck/toolentry.h"

#include <QDir>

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

int g_gathering = 0; // TCheckIniFailures alive
QString g_failure;   // the first failure's reason since the outermost began

} // namespace

TCheckIniFailures::TCheckIniFailures()
{
    ++g_gathering;
}

TCheckIniFailures::~TCheckIniFailures()
{
    if (--g_gathering > 0 || g_failure.isEmpty())
        return;
    const QString reason = std::exchange(g_failure, QString());
    showError(StringTable(QStringLiteral("sitechecker")).text(QStringLiteral("SettingsSaveError")).arg(reason));
}

bool SaveCheckIni(IniFile &Ini)
{
    QString error;
    if (Ini.save(&error))
        return true;
    const TCheckIniFailures one;
    if (g_failure.isEmpty())
        g_failure = error.isEmpty() ? Ini.path() : error;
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
