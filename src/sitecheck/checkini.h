#pragma once

#include "common/savefailures.h"

#include <QString>

namespace vt {

class IniFile;

// "check.ini" in the program folder: the site checker's stored options.
QString CheckIniPath();
// Writes the site checker's store. A failure is told to the user with the
// writer's reason, in the interface language: at once, or, while a
// TCheckIniFailures lives, once when the last of them ends.
bool SaveCheckIni(IniFile &Ini);
// Tells the failed save of another of the site checker's files (the
// engines file) the same way, Reason naming the file and the writer's
// reason: in one message with the store's own during an action.
void TellSettingsFailure(const QString &Reason);
// "LastReport.htm" in the program folder: the last single tool report.
QString LastReportPath();
// A complete UTF-8 HTML page around a report section.
QByteArray StandaloneReport(const QString &Title, const QString &Body);

// Gathers the failed saves of the store during one action of the user (a
// run, closing the hub, the options' OK) into one message.
using TCheckIniFailures = TSaveFailures;

} // namespace vt
