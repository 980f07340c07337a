#include "editor/engine/germanreasons.h"

#include "common/stringtable.h"

#include <utility>

namespace vt::editor {

namespace {

const StringTable &writerTexts()
{
    static const StringTable table(QStringLiteral("global"));
    return table;
}

} // namespace

QString GermanSaveError(const QString &WriterError)
{
    const StringTable &table = writerTexts();
    const int languages[] = {LangEnglish, LangGerman, LangFrench};
    // "<file>: <reason>", the reason in the interface language.
    for (const char *id : {"SaveNoSpace", "SaveFileTooBig", "SaveNoPermission", "SaveReadOnly", "SaveNoFolder"}) {
        const QString key = QLatin1String(id);
        for (int language : languages) {
            const QString reason = QStringLiteral(": ") + table.text(key, language);
            if (WriterError.endsWith(reason))
                return WriterError.chopped(reason.size()) + QStringLiteral(": ") + table.text(key, LangGerman);
        }
    }
    // "<file> is not a regular file ...", one sentence around the file.
    const QString notRegular = QStringLiteral("SaveNotRegular");
    const QString german = table.text(notRegular, LangGerman);
    for (int language : languages) {
        const QString sentence = table.text(notRegular, language);
        const qsizetype mark = sentence.indexOf(QLatin1String("%s"));
        if (mark < 0)
            continue;
        const QString before = sentence.left(mark);
        const QString after = sentence.mid(mark + 2);
        if (WriterError.size() > before.size() + after.size() && WriterError.startsWith(before)
            && WriterError.endsWith(after)) {
            const QString file = WriterError.mid(before.size(), WriterError.size() - before.size() - after.size());
            const qsizetype germanMark = german.indexOf(QLatin1String("%s"));
            return german.left(germanMark) + file + german.mid(germanMark + 2);
        }
    }
    return WriterError;
}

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
