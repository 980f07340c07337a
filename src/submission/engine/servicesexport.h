#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vt {

class tdatenmodul;

// The names of the listed services in name order; only the ticked ones with
// onlySelected. The list's order is restored afterwards.
QStringList ServicesToExport(tdatenmodul &module, bool onlySelected);

// The export page: an HTML 4.0 page in UTF-8 (declared in its head) whose
// preformatted body holds one numbered line per name ("1) name"), names and
// title escaped. Lines end with CR LF.
QByteArray ServicesExportHtml(const QStringList &names, const QString &title);

// Writes the page atomically; false with *error set when it cannot be
// written (the previous file then stays).
bool WriteServicesExport(const QString &path, const QByteArray &page, QString *error);

} // namespace vt
