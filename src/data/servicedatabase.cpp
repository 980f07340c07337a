/*
 * Opens and closes the SQLite service database and turns rows of its table dba into ServiceRecord
 * values. Opening goes in stages, first the file itself, then the tables and their columns, then
 * the lock if exclusive access is wanted, and the first fault ends it with a kind and a text.
 * DbaColumnList gives the select list whose column names ServiceRecord::fromRecord looks up, and
 * both apply the same length limit to texts. Connections are known to QtSql by name: a failed open
 * removes the name again, a successful one leaves it registered until CloseServiceDatabase.
 */
#include "data/servicedatabase.h"

#include "common/globvars.h"
#include "common/regularfile.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <limits>

namespace vt {

namespace {

// Whole seconds without a time zone: milliseconds and the zone of a date are not stored.
const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// Serves both the schema check and the select list, so a name added here becomes a required
// column: a database without it no longer opens and reports WrongSchema.
const QStringList &dbaColumns()
{
    static const QStringList columns = {
        QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("URL"), QStringLiteral("ManuellURL"),
        QStringLiteral("Action"), QStringLiteral("Land"), QStringLiteral("Kategorie"), QStringLiteral("Methode"),
        QStringLiteral("Parameter1"), QStringLiteral("GeprueftAm"), QStringLiteral("IntFirmen"),
        QStringLiteral("Status"), QStringLiteral("NurManuell"), QStringLiteral("Bewertung"),
        QStringLiteral("AufnahmeMin"), QStringLiteral("AufnahmeMax"), QStringLiteral("KostetGeld"),
        QStringLiteral("AkzeptiertTypen"), QStringLiteral("AkzTypenSonstiges"), QStringLiteral("AkzeptiertLaender"),
        QStringLiteral("Ausgewaehlt"), QStringLiteral("ZuletztRegistriert"), QStringLiteral("CodeFuerFlagge"),
        QStringLiteral("Ref"), QStringLiteral("Bemerkung"), QStringLiteral("BemerkungEN"),
        QStringLiteral("BemerkungFR"), QStringLiteral("VStatus"), QStringLiteral("FormName"),
        QStringLiteral("FormNumber"), QStringLiteral("CRC"), QStringLiteral("Strafen"), QStringLiteral("Wartung"),
    };
    return columns;
}

const QStringList kDbcColumns = {QStringLiteral("KategorieID"), QStringLiteral("EngineID"),
                                 QStringLiteral("KategorieNRInZembrat"), QStringLiteral("KategorieInEngine")};
const QStringList kDbdColumns = {QStringLiteral("FelderID"), QStringLiteral("EngineID"),
                                 QStringLiteral("FeldNrInZembrat"), QStringLiteral("FeldNameInEngine")};

// Keeps a database NULL apart from a stored 0. Text that is no number still becomes 0.
std::optional<int> optionalInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// What a failed read of the file says about it: a file another program holds
// locked is not at fault, a damaged one is.
ServiceDatabaseProblem problemOf(const QString &why)
{
    // Only the message text is examined, so these patterns must match SQLite's English wording,
    // here "database is locked".
    if (why.contains(QLatin1String("is locked")))
        return ServiceDatabaseProblem::InUse;
    // SQLite says "file is not a database" for a wrong header and "database disk image is
    // malformed" for damaged pages.
    if (why.contains(QLatin1String("not a database")) || why.contains(QLatin1String("malformed")))
        return ServiceDatabaseProblem::NotDatabase;
    return ServiceDatabaseProblem::Unavailable;
}

// Checks that a table is one and holds the columns (it may hold more, which
// are ignored). On failure *why says what is wrong and *kind what kind of
// fault it is.
bool checkTable(const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *why,
                ServiceDatabaseProblem *kind)
{
    // The table is one of the program's own names, never outside text.
    QSqlQuery type(db);
    // NOCASE because SQLite itself ignores the case of table names; a table created as "DBA" is
    // accepted.
    if (!type.exec(QStringLiteral("SELECT type FROM sqlite_master WHERE name = '%1' COLLATE NOCASE").arg(table))) {
        *why = type.lastError().text();
        *kind = problemOf(*why);
        return false;
    }
    // A view of that name would list its columns like a table, and fail
    // only at the first write.
    if (type.next() && type.value(0).toString() != QLatin1String("table")) {
        *why = QStringLiteral("%1 is a %2, not a table").arg(table, type.value(0).toString());
        *kind = ServiceDatabaseProblem::NotTable;
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        *why = query.lastError().text();
        *kind = problemOf(*why);
        return false;
    }
    // Field 1 of a table_info row is the column name. Both sides are compared in lower case, as
    // SQLite ignores case in column names.
    QStringList present;
    while (query.next())
        present << query.value(1).toString().toLower();
    // Collects all the absent columns instead of stopping at the first, for a message such as
    // "missing dba.CRC, dba.Wartung".
    QStringList missing;
    for (const QString &column : columns) {
        if (!present.contains(column.toLower()))
            missing << table + QLatin1Char('.') + column;
    }
    if (missing.isEmpty())
        return true;
    *why = QStringLiteral("missing %1").arg(missing.join(QStringLiteral(", ")));
    *kind = ServiceDatabaseProblem::WrongSchema;
    return false;
}

bool exec(const QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

// ProgrammPfad has to end with a separator, since the folder is appended directly. The result ends
// with one too, which OpenServiceDatabase relies on when it adds the file name.
QString StandardDatabaseFolder()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("DATEN/");
}

QString UserDatabaseFolder()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("DATEN/CUSTOM/");
}

// An invalid date becomes a null of string type, which is stored as NULL and read back by
// FromDbDate as an invalid date.
QVariant ToDbDate(const QDateTime &date)
{
    if (!date.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return date.toString(kDateFormat);
}

// Tries the ISO form, then a blank between date and time, then a date alone, which becomes the
// start of that day in local time. Text that fits none of them gives an invalid date, the same as
// NULL.
QDateTime FromDbDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate).startOfDay();
    return date;
}

// A text of exactly kMaxServiceText characters stays whole. A longer one ends up one character
// over the limit, because the ellipsis is added after the cut.
bool CutServiceText(QString *text)
{
    if (text->size() <= kMaxServiceText)
        return false;
    text->truncate(kMaxServiceText);
    text->append(QChar(0x2026));
    return true;
}

// Numbers and NULL pass through the ELSE branch unchanged. The alias gives the expression the
// plain column name again, without which fromRecord could not find it. The name goes into the SQL
// unquoted, so it must be one of the program's own.
QString ServiceColumn(const QString &column)
{
    // typeof() does not load the value; substr() keeps one character more
    // than is shown, so that CutServiceText can tell a cut text.
    return QStringLiteral("CASE WHEN typeof(%1) IN ('text', 'blob') THEN substr(%1, 1, %2) ELSE %1 END AS %1")
        .arg(column)
        .arg(kMaxServiceText + 1);
}

QString DbaColumnList()
{
    // Nr is selected as it is; the other columns, numeric ones included, go through ServiceColumn.
    QStringList list;
    for (const QString &column : dbaColumns())
        list << (column == QLatin1String("Nr") ? column : ServiceColumn(column));
    return list.join(QStringLiteral(", "));
}

ServiceRecord ServiceRecord::fromRecord(const QSqlRecord &r)
{
    ServiceRecord s;
    // Values are found by name, so the order of the select list does not matter. A column absent
    // from the row gives an invalid QVariant, which ends as 0, false, an empty text or nullopt.
    auto v = [&r](const char *column) { return r.value(QLatin1String(column)); };
    // A shortened text is also entered in CutTexts under its column name, so the record shows
    // which of its texts are incomplete.
    auto t = [&r, &s](const char *column) {
        QString value = r.value(QLatin1String(column)).toString();
        if (CutServiceText(&value))
            s.CutTexts.insert(QLatin1String(column), value);
        return value;
    };
    s.Nr = v("Nr").toInt();
    s.Name = t("Name");
    s.URL = t("URL");
    s.ManuellURL = t("ManuellURL");
    s.Action = t("Action");
    s.Land = t("Land");
    s.Kategorie = t("Kategorie");
    s.Methode = t("Methode");
    s.Parameter1 = t("Parameter1");
    s.GeprueftAm = FromDbDate(v("GeprueftAm"));
    s.IntFirmen = v("IntFirmen").toBool();
    s.Status = v("Status").toInt();
    s.NurManuell = v("NurManuell").toBool();
    // The optional fields keep NULL distinct from 0, whereas a NULL in Status above simply reads
    // as 0.
    s.Bewertung = optionalInt(v("Bewertung"));
    s.AufnahmeMin = optionalInt(v("AufnahmeMin"));
    s.AufnahmeMax = optionalInt(v("AufnahmeMax"));
    s.KostetGeld = v("KostetGeld").toBool();
    s.AkzeptiertTypen = optionalInt(v("AkzeptiertTypen"));
    s.AkzTypenSonstiges = t("AkzTypenSonstiges");
    s.AkzeptiertLaender = t("AkzeptiertLaender");
    s.Ausgewaehlt = v("Ausgewaehlt").toBool();
    s.ZuletztRegistriert = FromDbDate(v("ZuletztRegistriert"));
    s.CodeFuerFlagge = optionalInt(v("CodeFuerFlagge"));
    s.Ref = v("Ref").toBool();
    s.Bemerkung = t("Bemerkung");
    s.BemerkungEN = t("BemerkungEN");
    s.BemerkungFR = t("BemerkungFR");
    s.VStatus = optionalInt(v("VStatus"));
    s.FormName = t("FormName");
    s.FormNumber = optionalInt(v("FormNumber"));
    s.CRC = optionalInt(v("CRC"));
    s.Strafen = optionalInt(v("Strafen"));
    s.Wartung = t("Wartung");
    return s;
}

const QList<ServiceIndexOrder> &ServiceIndexOrders()
{
    // Each sort order ends in Nr, so rows with the same name, category or country come in a
    // definite sequence. NOCASE folds ASCII letters only, so umlauts in upper and lower case sort
    // apart.
    static const QList<ServiceIndexOrder> orders = {
        {"", "Nr", "Nr"},
        {"FF$PRIMARY", "Nr", "Nr"},
        {"IdxName", "Name", "Name COLLATE NOCASE, Nr"},
        {"IdxBewertung", "Bewertung", "Bewertung, Nr"},
        {"IdxKategorie", "Kategorie", "Kategorie, Nr"},
        {"IdxLand", "Land", "Land, Nr"},
    };
    return orders;
}

// Case is ignored, so "idxname" finds IdxName. The pointer leads into the static list and stays
// valid; an unknown name gives null, which the caller has to handle.
const ServiceIndexOrder *FindServiceIndexOrder(const QString &name)
{
    for (const ServiceIndexOrder &order : ServiceIndexOrders()) {
        if (name.compare(QLatin1String(order.name), Qt::CaseInsensitive) == 0)
            return &order;
    }
    return nullptr;
}

// On success the connection stays open under connectionName and the three output pointers are left
// untouched. The name should not be in use yet: addDatabase replaces a connection of the same
// name, and a failure removes it.
bool OpenServiceDatabase(const QString &connectionName, const QString &folder, DatabaseAccess access,
                         QString *error, ServiceDatabaseProblem *problem, QString *objectName)
{
    QString why;
    ServiceDatabaseProblem kind = ServiceDatabaseProblem::None;
    const QString path = folder + QLatin1String(kServiceDatabaseFile);
    // The header is read before SQLite sees the file: SQLite would take an
    // empty file for a new database and write one into it, and would wait
    // forever on a FIFO. SQLite reads pages as it needs them: no cap here.
    {
        // The inner block closes this handle before SQLite opens the same file.
        QFile file;
        const FileReadResult opened = openRegularFile(path, std::numeric_limits<qint64>::max(), file, &why);
        if (opened == FileReadResult::Missing) {
            kind = ServiceDatabaseProblem::Missing;
            why = QStringLiteral("%1 does not exist").arg(path);
        } else if (opened == FileReadResult::NotRegular) {
            kind = ServiceDatabaseProblem::NotRegular;
            why = fileReadMessage(opened, path, 0);
        } else if (opened != FileReadResult::Ok) {
            kind = ServiceDatabaseProblem::Unavailable;
            why = path + QStringLiteral(": ") + why;
        } else if (file.size() == 0) {
            kind = ServiceDatabaseProblem::Empty;
            why = QStringLiteral("%1 is empty").arg(path);
        } else if (file.read(16) != QByteArray("SQLite format 3", 16)) {
            // The header is 15 characters and a closing zero byte, hence the explicit length of
            // 16. A file shorter than that fails the comparison as well.
            kind = ServiceDatabaseProblem::NotDatabase;
            why = QStringLiteral("%1 is not an SQLite database").arg(path);
        }
    }
    if (kind == ServiceDatabaseProblem::None) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // "mode=rw": a missing file is an error, never a new empty database.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        // Without the URI option "?mode=rw" would count as part of the file name. The full
        // encoding above keeps a "?" or "#" in the folder's path from being read as URL syntax. A
        // lock held by another program is waited for up to 2000 ms before a statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            kind = ServiceDatabaseProblem::Unavailable;
            why = db.lastError().text();
        } else {
            // A damaged file fails here, on its first read.
            const struct {
                const char *name;
                const QStringList &columns;
            } tables[] = {{"dba", dbaColumns()}, {"dbc", kDbcColumns}, {"dbd", kDbdColumns}};
            for (const auto &t : tables) {
                if (!checkTable(db, QLatin1String(t.name), t.columns, &why, &kind)) {
                    // The table's name is handed out for NotTable only; for other kinds
                    // *objectName keeps its old value.
                    if (kind == ServiceDatabaseProblem::NotTable && objectName)
                        *objectName = QLatin1String(t.name);
                    break;
                }
            }
        }
        if (kind == ServiceDatabaseProblem::None && access == DatabaseAccess::Exclusive) {
            // In exclusive locking mode SQLite keeps every lock it takes until
            // the connection closes; an empty exclusive transaction takes the
            // write lock at once. The operating system drops the lock when
            // the process ends, so a crash leaves nothing stale behind.
            if (!exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), &why)
                || !exec(db, QStringLiteral("BEGIN EXCLUSIVE"), &why) || !exec(db, QStringLiteral("COMMIT"), &why))
                kind = problemOf(why);
        }
        // Leaving the block drops only this handle; QtSql's registry keeps the connection open.
        if (kind == ServiceDatabaseProblem::None)
            return true;
        why = path + QStringLiteral(": ") + why;
        db.close();
    }
    // Has to come after the block above, because QtSql expects no QSqlDatabase handle to be left
    // when a connection is removed. After a failed file check nothing was registered here, and
    // removing an unknown name does nothing.
    QSqlDatabase::removeDatabase(connectionName);
    if (error)
        *error = why;
    if (problem)
        *problem = kind;
    return false;
}

void CloseServiceDatabase(const QString &connectionName)
{
    {
        // The false keeps QtSql from opening a closed connection just to close it again. An
        // unknown name gives an invalid handle and is skipped. The block ends the handle's life
        // before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace vt
