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

const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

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

std::optional<int> optionalInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// Checks that a table holds the columns (it may hold more, which are
// ignored); false with *why set when it cannot be read or lacks one.
bool hasColumns(const QSqlDatabase &db, const QString &table, const QStringList &columns, QString *why)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        *why = query.lastError().text();
        return false;
    }
    QStringList present;
    while (query.next())
        present << query.value(1).toString().toLower();
    QStringList missing;
    for (const QString &column : columns) {
        if (!present.contains(column.toLower()))
            missing << table + QLatin1Char('.') + column;
    }
    if (missing.isEmpty())
        return true;
    *why = QStringLiteral("missing %1").arg(missing.join(QStringLiteral(", ")));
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

QString StandardDatabaseFolder()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("DATEN/");
}

QString UserDatabaseFolder()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("DATEN/CUSTOM/");
}

QVariant ToDbDate(const QDateTime &date)
{
    if (!date.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return date.toString(kDateFormat);
}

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

QString DbaColumnList()
{
    return dbaColumns().join(QStringLiteral(", "));
}

ServiceRecord ServiceRecord::fromRecord(const QSqlRecord &r)
{
    auto v = [&r](const char *column) { return r.value(QLatin1String(column)); };
    ServiceRecord s;
    s.Nr = v("Nr").toInt();
    s.Name = v("Name").toString();
    s.URL = v("URL").toString();
    s.ManuellURL = v("ManuellURL").toString();
    s.Action = v("Action").toString();
    s.Land = v("Land").toString();
    s.Kategorie = v("Kategorie").toString();
    s.Methode = v("Methode").toString();
    s.Parameter1 = v("Parameter1").toString();
    s.GeprueftAm = FromDbDate(v("GeprueftAm"));
    s.IntFirmen = v("IntFirmen").toBool();
    s.Status = v("Status").toInt();
    s.NurManuell = v("NurManuell").toBool();
    s.Bewertung = optionalInt(v("Bewertung"));
    s.AufnahmeMin = optionalInt(v("AufnahmeMin"));
    s.AufnahmeMax = optionalInt(v("AufnahmeMax"));
    s.KostetGeld = v("KostetGeld").toBool();
    s.AkzeptiertTypen = optionalInt(v("AkzeptiertTypen"));
    s.AkzTypenSonstiges = v("AkzTypenSonstiges").toString();
    s.AkzeptiertLaender = v("AkzeptiertLaender").toString();
    s.Ausgewaehlt = v("Ausgewaehlt").toBool();
    s.ZuletztRegistriert = FromDbDate(v("ZuletztRegistriert"));
    s.CodeFuerFlagge = optionalInt(v("CodeFuerFlagge"));
    s.Ref = v("Ref").toBool();
    s.Bemerkung = v("Bemerkung").toString();
    s.BemerkungEN = v("BemerkungEN").toString();
    s.BemerkungFR = v("BemerkungFR").toString();
    s.VStatus = optionalInt(v("VStatus"));
    s.FormName = v("FormName").toString();
    s.FormNumber = optionalInt(v("FormNumber"));
    s.CRC = optionalInt(v("CRC"));
    s.Strafen = optionalInt(v("Strafen"));
    s.Wartung = v("Wartung").toString();
    return s;
}

const QList<ServiceIndexOrder> &ServiceIndexOrders()
{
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

const ServiceIndexOrder *FindServiceIndexOrder(const QString &name)
{
    for (const ServiceIndexOrder &order : ServiceIndexOrders()) {
        if (name.compare(QLatin1String(order.name), Qt::CaseInsensitive) == 0)
            return &order;
    }
    return nullptr;
}

bool OpenServiceDatabase(const QString &connectionName, const QString &folder, DatabaseAccess access,
                         QString *error, ServiceDatabaseProblem *problem)
{
    QString why;
    ServiceDatabaseProblem kind = ServiceDatabaseProblem::None;
    const QString path = folder + QLatin1String(kServiceDatabaseFile);
    // The header is read before SQLite sees the file: SQLite would take an
    // empty file for a new database and write one into it, and would wait
    // forever on a FIFO. SQLite reads pages as it needs them: no cap here.
    {
        QFile file;
        const FileReadResult opened = openRegularFile(path, std::numeric_limits<qint64>::max(), file, &why);
        if (opened == FileReadResult::Missing) {
            kind = ServiceDatabaseProblem::Missing;
            why = QStringLiteral("%1 does not exist").arg(path);
        } else if (opened == FileReadResult::NotRegular) {
            kind = ServiceDatabaseProblem::NotDatabase;
            why = fileReadMessage(opened, path, 0);
        } else if (opened != FileReadResult::Ok) {
            kind = ServiceDatabaseProblem::Unavailable;
            why = path + QStringLiteral(": ") + why;
        } else if (file.size() == 0) {
            kind = ServiceDatabaseProblem::Empty;
            why = QStringLiteral("%1 is empty").arg(path);
        } else if (file.read(16) != QByteArray("SQLite format 3", 16)) {
            kind = ServiceDatabaseProblem::NotDatabase;
            why = QStringLiteral("%1 is not an SQLite database").arg(path);
        }
    }
    if (kind == ServiceDatabaseProblem::None) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // "mode=rw": a missing file is an error, never a new empty database.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            kind = ServiceDatabaseProblem::Unavailable;
            why = db.lastError().text();
        } else if (!hasColumns(db, QStringLiteral("dba"), dbaColumns(), &why)
                   || !hasColumns(db, QStringLiteral("dbc"), kDbcColumns, &why)
                   || !hasColumns(db, QStringLiteral("dbd"), kDbdColumns, &why)) {
            // A damaged file fails here, on its first read; a file another
            // program holds locked is not at fault.
            if (why.startsWith(QLatin1String("missing ")))
                kind = ServiceDatabaseProblem::WrongSchema;
            else if (why.contains(QLatin1String("not a database")) || why.contains(QLatin1String("malformed")))
                kind = ServiceDatabaseProblem::NotDatabase;
            else
                kind = ServiceDatabaseProblem::Unavailable;
        } else if (access == DatabaseAccess::Exclusive) {
            // In exclusive locking mode SQLite keeps every lock it takes until
            // the connection closes; an empty exclusive transaction takes the
            // write lock at once. The operating system drops the lock when
            // the process ends, so a crash leaves nothing stale behind.
            if (!exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), &why)
                || !exec(db, QStringLiteral("BEGIN EXCLUSIVE"), &why) || !exec(db, QStringLiteral("COMMIT"), &why))
                kind = ServiceDatabaseProblem::Unavailable;
        }
        if (kind == ServiceDatabaseProblem::None)
            return true;
        why = path + QStringLiteral(": ") + why;
        db.close();
    }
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
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace vt
