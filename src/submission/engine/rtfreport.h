#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vt {

// Text for an RTF document: "\", "{" and "}" escaped, every character outside
// printable ASCII as "\uN?", and "#" and "^" as "\'23" and "\'5e" so that no
// inserted value can form a placeholder of the report template or split its
// list of values. Line breaks become "\line", tabs "\tab".
QString RtfEscape(const QString &text);

// One line of the report.
struct TReportLine {
    QString Suchdienst;
    int Fehlercode = 0;
    QString Fehlermeldung;
};

// What goes into the template besides the entries.
struct TReportData {
    QDateTime written;
    QString url;
    QString title;
    QList<TReportLine> entries;
};

// The template with its placeholders #D #U #T #E #F #O #X replaced by the
// escaped values (date, URL, title, successes, failures, the lines of the
// successful and of the failed entries), in the active interface language.
QString FillReportTemplate(const QString &templateText, const TReportData &data);

// Writes the report for data: reads the template (the configured one, or
// after a question the standard one; the standard template is
// "schablone.rtf" in the program folder, or "schablone_de.rtf" or
// "schablone_fr.rtf" in a German or French interface), fills it and
// saves it as "Report no. n.rtf" (smallest free n up to 5000, created
// exclusively) in the dated report folder below the report root. The path
// is remembered as the last report only once the file was written. Errors
// are shown through askUser. Returns the path, empty when nothing was written.
QString WriteReportFile(const TReportData &data);

class TVTProjectData;
// The report of the project's status list (the entries of the run just
// ended), its URL and title, written now.
QString WriteReport(const TVTProjectData &project);

} // namespace vt
