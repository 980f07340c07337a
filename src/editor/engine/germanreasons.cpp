#include "editor/engine/germanreasons.h"

#include "common/stringtable.h"

#include <QFileInfo>
#include <sys/resource.h>
#include <utility>

namespace vt::editor {

namespace {

// SQLite calls a write past the process's file-size limit (a shell's
// "ulimit -f", a service manager's limit) only a "disk I/O error"; the limit
// shows in the sizes of the database's files, the journal's included.
bool atFileSizeLimit(const QString &databaseFile)
{
    rlimit limit {};
    if (databaseFile.isEmpty() || ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    constexpr qint64 kWriteOfSomePages = 64 * 1024;
    for (const char *suffix : {"", "-journal", "-wal"}) {
        const QFileInfo file(databaseFile + QLatin1String(suffix));
        if (file.exists() && file.size() + kWriteOfSomePages > qint64(limit.rlim_cur))
            return true;
    }
    return false;
}

} // namespace

QString GermanDatabaseError(const QString &DatabaseError, const QString &DatabaseFile)
{
    if (DatabaseError.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive) && atFileSizeLimit(DatabaseFile))
        return StringTable(QStringLiteral("global")).text(QStringLiteral("SaveFileTooBig"), LangGerman);
    // SQLite's own texts of the causes a user can act on.
    static const char *const kHeldByAnother =
        "die Datenbank wird gerade von einem anderen Programm benutzt: von Veltrane! (orvanta), solange es mit der "
        "benutzerdefinierten Datenbank arbeitet, oder von einem zweiten Start des Editors. Beenden Sie das andere "
        "Programm und versuchen Sie es erneut";
    static const std::pair<const char *, const char *> causes[] = {
        {"database or disk is full", "auf dem Datenträger ist nicht mehr genug Platz"},
        {"readonly database", "die Datenbank kann nur gelesen werden"},
        {"database is locked", kHeldByAnother},
        {"database table is locked", kHeldByAnother},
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
