#pragma once

#include <QDate>
#include <QString>

namespace vt {

// Name without any of the nine characters \ / : * ? " < > |.
QString StripInvalidFileChars(const QString &name);

// One component of a path made from outside text (a service name, a website
// title): the nine characters above and control characters removed; an empty
// result, "." or ".." gives fallback; a result longer than 200 bytes in UTF-8
// is cut, keeping its extension.
QString SafeFileComponent(const QString &name, const QString &fallback);

// The date as yyyymmdd.
QString DateStamp(const QDate &date);

// The folder for reply pages or reports below Root, built and created:
// DirType 0 gives Root/yyyymmdd/Name/, DirType 1 Root/Name/yyyymmdd/. Name is
// made one safe component; a blank Name gives "Unbenannt". Date is the day of
// the run (taken once per run by the caller, so that a run over midnight
// keeps one folder). On success Folder ends with "/". False (and Folder
// empty) when Root is empty, DirType is neither 0 nor 1, or a folder cannot
// be created; *FailedPath then names the folder that could not be made and
// *FailedErrno gives the system's reason (0 where none is known).
bool GetReportFolder(const QString &Root, int DirType, const QString &Name, const QDate &Date, QString &Folder,
                     QString *FailedPath = nullptr, int *FailedErrno = nullptr);

} // namespace vt
