#pragma once

#include <QString>

namespace vt {

// "check.ini" in the program folder: the site checker's stored options.
QString CheckIniPath();
// "LastReport.htm" in the program folder: the last single tool report.
QString LastReportPath();
// A complete UTF-8 HTML page around a report section.
QByteArray StandaloneReport(const QString &Title, const QString &Body);

} // namespace vt
