#include "editor/engine/germanreasons.h"

#include <utility>

namespace vt::editor {

QString GermanDatabaseError(const QString &DatabaseError)
{
    // SQLite's own texts of the causes a user can act on.
    static const std::pair<const char *, const char *> causes[] = {
        {"database or disk is full", "auf dem Datenträger ist nicht mehr genug Platz"},
        {"readonly database", "die Datenbank kann nur gelesen werden"},
        {"database is locked", "die Datenbank wird gerade von einem anderen Programm benutzt"},
        {"database table is locked", "die Datenbank wird gerade von einem anderen Programm benutzt"},
        {"disk I/O error", "beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten"},
        {"database disk image is malformed", "die Datenbankdatei ist beschädigt"},
        {"unable to open database file", "die Datenbankdatei kann nicht geöffnet werden"},
        {"string or blob too big", "ein Text ist zu lang für die Datenbank"},
    };
    for (const auto &[english, german] : causes) {
        if (DatabaseError.contains(QLatin1String(english), Qt::CaseInsensitive))
            return QString::fromUtf8(german);
    }
    return QStringLiteral("Datenbankfehler: ") + DatabaseError;
}

} // namespace vt::editor
