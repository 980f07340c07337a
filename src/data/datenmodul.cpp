/*
 * Keeps one named connection to the search-service database and runs the reads and writes of its
 * tables through it. The mode, the flags and the user filter are condensed into one stored
 * condition, which the listing queries combine with the chosen order at each call. Changes are
 * announced by viewChanged or rowChanged, and aboutToClose goes out before the connection ends. A
 * failed write leaves its reason behind, and the message texts are built from that. The ticked
 * services can also be written to and restored from a block of numbered slots.
 */
#include "data/datenmodul.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/safefile.h"
#include "common/stringtable.h"
#include "data/projectdata.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <cerrno>
#include <sqlite3.h>

namespace vt {

// Neither the constructor nor the destructor touches this pointer, so it does not follow the life
// of the object by itself.
tdatenmodul *datenmodul = nullptr;

namespace {

QString text(const char *id)
{
    return StringTable(QStringLiteral("datenmodul")).text(QString::fromLatin1(id));
}

// Puts the value in place of the first "%s" or "%d" of a text.
QString fill(QString message, const QString &value)
{
    // Only the first placeholder is filled, and the inserted value is not searched again: "%s of
    // %d" with "a%s" becomes "a%s of %d".
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    const QRegularExpressionMatch match = placeholder.match(message);
    if (match.hasMatch())
        message.replace(match.capturedStart(), match.capturedLength(), value);
    return message;
}

// An empty part gives a blank line between paragraphs.
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

QString startupErrorText()
{
    return lines({text("DB_7"), QString(), text("DB_8"), text("DB_9"), text("DB_10"), text("DB_11"), QString(),
                  fill(text("DB_12"), QString::fromLatin1(kProgramName)), text("DB_13"), QString(), text("DB_14")});
}

// What is wrong with a database file that did not open, naming the file and
// what the user can do; "" where nothing better is known than that it failed
// (an unreadable file). `retry` words the advice for a user who can try
// again at once (a switch) rather than start the program again. `why` is the
// opener's own reason, already in the interface language where it is one
// the user is told (a file that is no regular file).
QString databaseProblemText(const QString &path, ServiceDatabaseProblem problem, const QString &objectName,
                            const QString &why, bool retry)
{
    const QString program = QString::fromLatin1(kProgramName);
    const QString file = QDir::toNativeSeparators(path);
    QString what;
    switch (problem) {
    case ServiceDatabaseProblem::NotRegular: what = why; break;
    case ServiceDatabaseProblem::Missing: what = fill(text("DB_22"), file); break;
    case ServiceDatabaseProblem::Empty: what = fill(text("DB_23"), file); break;
    case ServiceDatabaseProblem::NotDatabase: what = fill(text("DB_24"), file); break;
    case ServiceDatabaseProblem::WrongSchema: what = fill(text("DB_25"), file); break;
    case ServiceDatabaseProblem::NotTable: what = Format(text("DB_28"), file, objectName); break;
    // This text is complete in itself and returns at once, without the advice line that the other
    // problems get below.
    case ServiceDatabaseProblem::InUse: return Format(text(retry ? "DB_31" : "DB_29"), file, program);
    case ServiceDatabaseProblem::None:
    // The empty result is a signal: databaseFileErrorText answers it with the general start-up
    // text.
    case ServiceDatabaseProblem::Unavailable: return QString();
    }
    return lines({what, QString(), fill(text(problem == ServiceDatabaseProblem::Missing ? "DB_27" : "DB_26"), program)});
}

// At start the program ends after the message; only where nothing better is
// known does the general start-up text apply.
QString databaseFileErrorText(const QString &path, ServiceDatabaseProblem problem, const QString &objectName,
                              const QString &why)
{
    const QString what = databaseProblemText(path, problem, objectName, why, false);
    return what.isEmpty() ? startupErrorText() : lines({what, QString(), text("DB_14")});
}

// One row serves both sides of a refusal: openAt builds the trigger from the name and the number,
// and RefuseNewRecord shows the message with the same number. A new table needs its entry here
// only.
struct Refusal {
    tdatenmodul::Table table;
    const char *name;
    int number;
    const char *message;
};
constexpr Refusal kRefusals[] = {
    {tdatenmodul::Table::dba, "dba", 890001, "DB_15"},
    {tdatenmodul::Table::dbd, "dbd", 890002, "DB_16"},
    {tdatenmodul::Table::dbc, "dbc", 890003, "DB_17"},
};

// Why SQLite refused a statement, in the interface language. Asked right
// after the failure: the system's error number is that of the connection's
// last failed file operation.
QString databaseReason(const QSqlDatabase &db, const QSqlError &error)
{
    // The driver gives no code for a failed commit; the connection has it.
    bool coded = false;
    int code = error.nativeErrorCode().toInt(&coded);
    int systemError = 0;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands its handle out as a variant of a driver-specific type. The cast below is
    // valid only for "sqlite3*", so the type name is tested first.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData())) {
            systemError = sqlite3_system_errno(connection);
            if (!coded)
                code = sqlite3_errcode(connection);
        }
    }
    const char *id = "DbOther";
    // Extended result codes carry the basic code in their low byte: 778, a failed write, gives 778
    // & 0xff = 10, which is SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL: return SaveReasonText(ENOSPC);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // An empty answer means that the system error has no wording of its own; then the general
        // disk text is used.
        if (const QString known = SaveReasonText(systemError); !known.isEmpty())
            return known;
        id = "DbDiskError";
        break;
    case SQLITE_READONLY: id = "DbReadOnly"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: id = "DbLocked"; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: id = "DbDamaged"; break;
    default: break;
    }
    return fill(text(id), error.databaseText());
}

int nextConnectionNumber()
{
    // Qt keeps connections by name for the whole process, and adding a name a second time replaces
    // the first connection. The number gives each module a name of its own.
    static int number = 0;
    return ++number;
}

} // namespace

tdatenmodul::tdatenmodul(QObject *parent)
    : QObject(parent)
    , m_connection(QStringLiteral("tdatenmodul-%1").arg(nextConnectionNumber()))
{
}

tdatenmodul::~tdatenmodul()
{
    if (IsOpen())
        closeConnection();
}

// Opens the standard database at start. The technical reason goes to the log and a worded one to
// the user, and false tells the caller that there is no database to work with.
bool tdatenmodul::DataModuleCreate()
{
    QString error;
    QString objectName;
    ServiceDatabaseProblem problem = ServiceDatabaseProblem::None;
    if (!openAt(StandardDatabaseFolder(), &error, &problem, &objectName)) {
        qWarning("Search-service database: %s", qPrintable(error));
        showError(databaseFileErrorText(StandardDatabaseFolder() + QLatin1String(kServiceDatabaseFile), problem,
                                        objectName, error));
        return false;
    }
    // Also sends viewChanged, so views that are already connected load their rows now.
    UpdateFilter();
    return true;
}

// Opens the database of a folder and adds the triggers that refuse new rows. m_folder is set only
// when both have succeeded; on failure the connection is closed again.
bool tdatenmodul::openAt(const QString &folder, QString *error, ServiceDatabaseProblem *problem, QString *objectName)
{
    if (!OpenServiceDatabase(m_connection, folder, DatabaseAccess::Exclusive, error, problem, objectName))
        return false;
    // orvanta never adds rows; temporary triggers belong to this connection
    // only, so vendrel's connections may still insert.
    for (const Refusal &r : kRefusals) {
        // "%1" stands twice and takes the table name both times. For dba the trigger is named
        // refuse_dba, and an INSERT fails with error no. 890001 while the rows stay as they were.
        const QString trigger = QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE INSERT ON main.%1 "
                                               "BEGIN SELECT RAISE(ABORT, 'Non-critical error! Error no. %2'); END")
                                    .arg(QLatin1String(r.name))
                                    .arg(r.number);
        QSqlQuery query(database());
        if (!query.exec(trigger)) {
            if (error)
                *error = query.lastError().text();
            // The query must let go of the connection first, since Qt cannot remove a connection
            // cleanly while a query still uses it.
            query = QSqlQuery();
            CloseServiceDatabase(m_connection);
            return false;
        }
    }
    m_folder = folder;
    return true;
}

void tdatenmodul::closeConnection()
{
    // Sent while the connection still stands, so receivers can release queries such as the one
    // from ListedServicesQuery. After the next line those would be dead.
    emit aboutToClose();
    CloseServiceDatabase(m_connection);
    m_folder.clear();
}

bool tdatenmodul::CloseDatabase()
{
    if (IsOpen()) {
        // Must be saved before closeConnection clears m_folder; OpenDatabase uses it to return to
        // the same database.
        m_closedFolder = m_folder;
        closeConnection();
    }
    return true;
}

bool tdatenmodul::OpenDatabase()
{
    if (IsOpen())
        return true;
    QString error;
    // Without an earlier CloseDatabase there is no remembered folder, and the standard one is
    // taken.
    const bool opened = openAt(m_closedFolder.isEmpty() ? StandardDatabaseFolder() : m_closedFolder, &error);
    if (!opened)
        qWarning("Search-service database: %s", qPrintable(error));
    // Runs after a failure too, so that views are told about the new state in either case.
    UpdateFilter();
    return opened;
}

bool tdatenmodul::UsingUserDatabase() const
{
    return IsOpen() && m_folder == UserDatabaseFolder();
}

// Closes the current database before opening the other one, so there is a moment without any. The
// filter and the order are kept across the switch. The reason is worded for a user who can try
// again at once.
bool tdatenmodul::switchTo(const QString &folder, QString *reason)
{
    const QString previous = m_folder;
    if (IsOpen())
        closeConnection();
    QString error;
    QString objectName;
    ServiceDatabaseProblem problem = ServiceDatabaseProblem::None;
    const bool switched = openAt(folder, &error, &problem, &objectName);
    if (!switched) {
        qWarning("Search-service database: %s", qPrintable(error));
        if (reason)
            *reason = databaseProblemText(folder + QLatin1String(kServiceDatabaseFile), problem, objectName, error,
                                          true);
        // Goes back to the database that was open before. Should that fail too, the module stays
        // closed with an empty m_folder; the return value speaks of the wanted folder only.
        if (!previous.isEmpty())
            openAt(previous, nullptr);
    }
    // Sent after success and failure alike, because the connection was replaced in both cases.
    emit viewChanged();
    return switched;
}

bool tdatenmodul::UseStandardDatabase(QString *reason)
{
    return switchTo(StandardDatabaseFolder(), reason);
}

bool tdatenmodul::UseUserDatabase(QString *reason)
{
    return switchTo(UserDatabaseFolder(), reason);
}

void tdatenmodul::SetModeFilter(quint8 mode)
{
    m_mode = mode;
    UpdateFilter();
}

void tdatenmodul::SetFilterFlags(quint8 flags)
{
    m_flags = flags;
    UpdateFilter();
}

// Rebuilds the stored condition from the mode, the flags and the user filter. A mode other than
// the two named adds no condition, so automatic and manual services are both listed. A change to
// UserFilter has no effect on the list until this runs again.
void tdatenmodul::UpdateFilter()
{
    SqlCondition mode;
    if (m_mode == ModeAutomatic)
        mode.text = QStringLiteral("(NurManuell = 0)");
    else if (m_mode == ModeManual)
        mode.text = QStringLiteral("(NurManuell = 1)");
    const SqlCondition selection{(m_flags & FlagOnlySelected) ? QStringLiteral("(Ausgewaehlt = 1)") : QString(), {}};
    const SqlCondition user = (m_flags & FlagUserFilter) ? UserFilter.toSql() : SqlCondition();
    m_filter = SqlCondition::both(SqlCondition::both(mode, selection), user);
    emit viewChanged();
}

QStringList tdatenmodul::IndexNames()
{
    QStringList names;
    for (const ServiceIndexOrder &order : ServiceIndexOrders())
        names << QString::fromLatin1(order.name);
    return names;
}

bool tdatenmodul::SetIndexName(const QString &name)
{
    const ServiceIndexOrder *order = FindServiceIndexOrder(name);
    if (!order)
        return false;
    // Takes the spelling of the known order, not that of the caller. An unknown name has returned
    // above and left the order as it was.
    m_indexName = QString::fromLatin1(order->name);
    emit viewChanged();
    return true;
}

QString tdatenmodul::orderClause() const
{
    const ServiceIndexOrder *order = FindServiceIndexOrder(m_indexName);
    // An index name that matches no known order falls back to the service number, so the list has
    // a defined order in that case too.
    return QStringLiteral(" ORDER BY ") + QLatin1String(order ? order->orderBy : "Nr");
}

QString tdatenmodul::whereClause(const SqlCondition &condition) const
{
    // Adds only the text. The caller must bind the values of the same condition, in the order of
    // their "?" marks.
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.text;
}

QSqlDatabase tdatenmodul::database() const
{
    // The false keeps Qt from opening a closed connection behind the module's back.
    return QSqlDatabase::database(m_connection, false);
}

// Values are bound by position, so their order must match that of the "?" marks in the statement.
QSqlQuery tdatenmodul::prepare(const QString &statement, const QVariantList &values) const
{
    QSqlQuery query(database());
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query;
}

// Has to run before anything else uses the connection, or the codes read by databaseReason belong
// to another operation. A later success does not clear m_writeReason, so it has a meaning only
// right after a failed write.
void tdatenmodul::writeFailed(const QSqlError &error)
{
    qWarning("Search-service database: %s", qPrintable(error.text()));
    m_writeReason = databaseReason(database(), error);
}

// A statement that matches no row still counts as success; callers that need the row to exist look
// at rowsAffected.
bool tdatenmodul::execute(const QString &statement, const QVariantList &values, int *rowsAffected)
{
    QSqlQuery query = prepare(statement, values);
    if (!query.exec()) {
        writeFailed(query.lastError());
        return false;
    }
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

// Commits when work returns true and rolls back when it returns false. Work records its own
// failure through writeFailed; here only a failed start or commit is recorded.
template<typename Work>
bool tdatenmodul::inTransaction(Work work)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        writeFailed(db.lastError());
        return false;
    }
    if (work()) {
        if (db.commit())
            return true;
        // The reason is taken before the rollback, which would overwrite the connection's error
        // code.
        writeFailed(db.lastError());
    }
    db.rollback();
    return false;
}

// Hands out a live query that reads from the connection while a view steps through it. It must be
// released when aboutToClose arrives.
QSqlQuery tdatenmodul::ListedServicesQuery() const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba")
                                  + whereClause(m_filter) + orderClause(),
                              m_filter.values);
    // A database left unreadable by a failed write gives an inactive query;
    // views keep what they show.
    if (!query.exec())
        qWarning("Search-service database: %s", qPrintable(query.lastError().text()));
    return query;
}

// Narrows the current list to some kinds and copies the rows, so the result outlives the
// connection. A failed query gives an empty list, which looks the same as no match.
QList<ServiceRecord> tdatenmodul::ListedServices(quint8 kinds) const
{
    const SqlCondition condition = SqlCondition::both(m_filter, KindCondition(kinds));
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba")
                                  + whereClause(condition) + orderClause(),
                              condition.values);
    QList<ServiceRecord> services;
    if (query.exec()) {
        while (query.next())
            services << ServiceRecord::fromRecord(query.record());
    }
    return services;
}

QList<ServiceRecord> tdatenmodul::AllServices() const
{
    // Ignores the filter and the chosen order on purpose of its result: the whole table by number.
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba ORDER BY Nr"));
    QList<ServiceRecord> services;
    if (query.exec()) {
        while (query.next())
            services << ServiceRecord::fromRecord(query.record());
    }
    return services;
}

std::optional<ServiceRecord> tdatenmodul::Service(int nr) const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba WHERE Nr = ?"),
                              {nr});
    if (query.exec() && query.next())
        return ServiceRecord::fromRecord(query.record());
    return std::nullopt;
}

QSqlRecord tdatenmodul::ServiceRow(int nr) const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba WHERE Nr = ?"),
                              {nr});
    // An empty record stands for both a missing service and a failed query.
    return query.exec() && query.next() ? query.record() : QSqlRecord();
}

std::optional<ServiceRecord> tdatenmodul::ServiceByName(const QString &name) const
{
    // Names may occur more than once; the service with the lowest number is taken.
    QSqlQuery query = prepare(QStringLiteral("SELECT ") + DbaColumnList()
                                  + QStringLiteral(" FROM dba WHERE Name = ? ORDER BY Nr LIMIT 1"),
                              {name});
    if (query.exec() && query.next())
        return ServiceRecord::fromRecord(query.record());
    return std::nullopt;
}

int tdatenmodul::CountListed() const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT COUNT(*) FROM dba") + whereClause(m_filter), m_filter.values);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

int tdatenmodul::CountAutomaticServices() const
{
    // The condition is added to the filter and does not replace it: with the list set to manual
    // services the two exclude each other and the count is 0.
    const SqlCondition condition = SqlCondition::both(m_filter, {QStringLiteral("(NurManuell = 0)"), {}});
    QSqlQuery query = prepare(QStringLiteral("SELECT COUNT(*) FROM dba") + whereClause(condition), condition.values);
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

QList<CategoryRow> tdatenmodul::Categories(int nr) const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT KategorieID, EngineID, KategorieNRInZembrat, ")
                                  + ServiceColumn(QStringLiteral("KategorieInEngine"))
                                  + QStringLiteral(" FROM dbc WHERE EngineID = ? ORDER BY KategorieID"),
                              {nr});
    QList<CategoryRow> rows;
    if (query.exec()) {
        while (query.next()) {
            // The columns are read by position, so the SELECT list above and these indexes have to
            // change together.
            rows << CategoryRow{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                                query.value(3).toString()};
            CutServiceText(&rows.last().KategorieInEngine);
        }
    }
    return rows;
}

QList<FieldRow> tdatenmodul::Fields(int nr) const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT FelderID, EngineID, FeldNrInZembrat, ")
                                  + ServiceColumn(QStringLiteral("FeldNameInEngine"))
                                  + QStringLiteral(" FROM dbd WHERE EngineID = ? ORDER BY FelderID"),
                              {nr});
    QList<FieldRow> rows;
    if (query.exec()) {
        while (query.next()) {
            rows << FieldRow{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                             query.value(3).toString()};
            CutServiceText(&rows.last().FeldNameInEngine);
        }
    }
    return rows;
}

// True only when the service exists and was written. SQLite counts the rows an UPDATE matches, so
// ticking a service that is already ticked succeeds as well.
bool tdatenmodul::SetSelected(int nr, bool selected)
{
    int rows = 0;
    const bool ok = execute(QStringLiteral("UPDATE dba SET Ausgewaehlt = ? WHERE Nr = ?"), {selected ? 1 : 0, nr}, &rows);
    if (ok && rows > 0)
        rowWritten(nr, QStringLiteral("Ausgewaehlt"));
    return ok && rows > 0;
}

bool tdatenmodul::SetSubmitDate(int nr, const QDateTime &date)
{
    int rows = 0;
    const bool ok = execute(QStringLiteral("UPDATE dba SET ZuletztRegistriert = ? WHERE Nr = ?"), {ToDbDate(date), nr},
                            &rows);
    if (ok && rows > 0)
        rowWritten(nr, QStringLiteral("ZuletztRegistriert"));
    return ok && rows > 0;
}

// Looks for the column name in the text of the condition and of the order. With the filter
// "(Ausgewaehlt = 1)" an unticked service must leave the list, so viewChanged is sent; without the
// column in either text, rowChanged refreshes the one row.
void tdatenmodul::rowWritten(int nr, const QString &column)
{
    // Only a change that can move the row in or out of the list, or within
    // it, needs the list queried again.
    if (m_filter.text.contains(column) || orderClause().contains(column))
        emit viewChanged();
    else
        emit rowChanged(nr);
}

// Dates several services as one unit: a failed statement undoes the earlier ones and gives -1.
// Otherwise the result counts the rows written. A number without a service is no failure; it is
// collected for the caller.
int tdatenmodul::SetSubmitDates(const QList<int> &nrs, const QDateTime &date, QList<int> *missing)
{
    QList<int> absent;
    int dated = 0;
    const bool committed = inTransaction([&] {
        QSqlQuery query = prepare(QStringLiteral("UPDATE dba SET ZuletztRegistriert = ? WHERE Nr = ?"));
        for (int nr : nrs) {
            // The statement is prepared once and bound again by position for each number.
            query.bindValue(0, ToDbDate(date));
            query.bindValue(1, nr);
            if (!query.exec()) {
                writeFailed(query.lastError());
                return false;
            }
            if (query.numRowsAffected() > 0)
                ++dated;
            else
                absent << nr;
        }
        return true;
    });
    emit viewChanged();
    if (!committed)
        return -1;
    // Added to what the list already holds, and not touched after a rollback.
    if (missing)
        *missing << absent;
    return dated;
}

bool tdatenmodul::SetNurManuell(int nr, bool manualOnly)
{
    int rows = 0;
    const bool ok = execute(QStringLiteral("UPDATE dba SET NurManuell = ? WHERE Nr = ?"), {manualOnly ? 1 : 0, nr},
                            &rows);
    if (ok && rows > 0)
        rowWritten(nr, QStringLiteral("NurManuell"));
    return ok && rows > 0;
}

// Runs one statement over many rows in a transaction. The closing UpdateFilter sends a single
// viewChanged for the whole change, after a failure too.
bool tdatenmodul::bulkUpdate(const QString &statement, const QVariantList &values)
{
    const quint8 mode = m_mode;
    const quint8 flags = m_flags;
    const bool ok = inTransaction([&] { return execute(statement, values); });
    m_mode = mode;
    m_flags = flags;
    UpdateFilter();
    return ok;
}

bool tdatenmodul::ClearAllSubmitDates()
{
    return bulkUpdate(QStringLiteral("UPDATE dba SET ZuletztRegistriert = NULL WHERE ZuletztRegistriert IS NOT NULL"));
}

bool tdatenmodul::SetAllSubmitDates(const QDateTime &date)
{
    // Reaches the whole table, including services that the filter hides.
    return bulkUpdate(QStringLiteral("UPDATE dba SET ZuletztRegistriert = ?"), {ToDbDate(date)});
}

bool tdatenmodul::ResetSubmitDates()
{
    return ClearAllSubmitDates();
}

bool tdatenmodul::SelectAllServices()
{
    return bulkUpdate(QStringLiteral("UPDATE dba SET Ausgewaehlt = 1 WHERE Ausgewaehlt <> 1"));
}

bool tdatenmodul::DeselectAllServices()
{
    return bulkUpdate(QStringLiteral("UPDATE dba SET Ausgewaehlt = 0 WHERE Ausgewaehlt <> 0"));
}

// Ticks the automatic search engines among the listed services and unticks the other listed ones.
// Services outside the filter keep their ticks, unlike with SelectAllServices and
// DeselectAllServices.
bool tdatenmodul::SelectSpiderServices()
{
    QVariantList values{QString::fromLatin1(kKindSearchEngine)};
    // The "?" of the CASE stands before those of the WHERE part, so the kind must be the first
    // value.
    values += m_filter.values;
    return bulkUpdate(QStringLiteral("UPDATE dba SET Ausgewaehlt = "
                                     "CASE WHEN Kategorie = ? AND NurManuell = 0 THEN 1 ELSE 0 END")
                          + whereClause(m_filter),
                      values);
}

bool tdatenmodul::ReadSubmitDates(TSDAnmeldeStatus &status, QString *why) const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT Nr, ") + ServiceColumn(QStringLiteral("Name"))
                              + QStringLiteral(", ZuletztRegistriert FROM dba ORDER BY Nr"));
    // Rows are gathered here first, so a reading that breaks off half-way adds nothing to status.
    TSDAnmeldeStatus read;
    if (query.exec()) {
        while (query.next()) {
            TSDAnmeldeStatusItem &item = read.Add();
            item.Number = query.value(0).toInt();
            item.Text = query.value(1).toString();
            CutServiceText(&item.Text);
            item.Date = FromDbDate(query.value(2));
        }
    }
    // Covers a query that did not start as well as one that failed between two rows, where next()
    // just returns false as it does at the end.
    if (query.lastError().isValid()) {
        qWarning("Search-service database: %s", qPrintable(query.lastError().text()));
        if (why)
            *why = Format(text("DB_33"), DatabaseFile(), databaseReason(database(), query.lastError()));
        return false;
    }
    // Appended behind the items that status already holds.
    for (int i = 0; i < read.Count(); ++i)
        status.Add(read.GetItem(i));
    return true;
}

// Unlike in SetSubmitDates, one failed row does not undo the others: the work returns true
// regardless, the remaining dates are committed, and only the result reports the failure. Items
// numbered 0 are skipped, and a number without a service passes unnoticed.
bool tdatenmodul::WriteSubmitDates(const TSDAnmeldeStatus &status)
{
    bool failed = false;
    const bool committed = inTransaction([&] {
        for (int i = 0; i < status.Count(); ++i) {
            const TSDAnmeldeStatusItem &item = status.GetItem(i);
            if (item.Number != 0
                && !execute(QStringLiteral("UPDATE dba SET ZuletztRegistriert = ? WHERE Nr = ?"),
                            {ToDbDate(item.Date), item.Number}))
                failed = true;
        }
        return true;
    });
    emit viewChanged();
    return committed && !failed;
}

// Fills the slots with the services in the order of their numbers, whatever the filter shows.
SelectionBlock tdatenmodul::CurrentSelectionBlock(int *unrecorded) const
{
    SelectionBlock block;
    int lost = 0;
    QSqlQuery query = prepare(QStringLiteral("SELECT Nr, Ausgewaehlt FROM dba ORDER BY Nr"));
    if (query.exec()) {
        for (int row = 0; query.next(); ++row) {
            if (row < SelectionBlock::kSlotCount)
                block.setSlot(row, query.value(0).toInt(), query.value(1).toBool());
            else if (query.value(1).toBool())
                ++lost;
        }
    }
    if (unrecorded)
        *unrecorded = lost;
    return block;
}

// Sets the ticks that the block records; services without a slot keep theirs. A failed statement
// does not stop the rest. Missing services bring a warning but still count as success, while
// failures are shown here, so callers need no message of their own.
bool tdatenmodul::ApplySelectionBlock(const SelectionBlock &block)
{
    bool missing = false;
    bool failed = false;
    const bool committed = inTransaction([&] {
        for (int i = 0; i < SelectionBlock::kSlotCount; ++i) {
            const SelectionBlock::Slot &slot = block.slot(i);
            // A number of 0 marks a slot that is not in use.
            if (slot.Nr == 0)
                continue;
            int rows = 0;
            // Values other than 1 in the slot count as not ticked.
            if (!execute(QStringLiteral("UPDATE dba SET Ausgewaehlt = ? WHERE Nr = ?"),
                         {slot.Ausgewaehlt == 1 ? 1 : 0, slot.Nr}, &rows))
                failed = true;
            else if (rows == 0)
                missing = true;
        }
        return true;
    });
    // A failed commit has undone the whole block, even when each statement went through.
    failed = failed || !committed;
    emit viewChanged();
    if (missing)
        showWarning(lines({text("DB_1"), QString(), text("DB_2"), text("DB_3"), text("DB_4"), QString(), text("DB_5")}));
    if (failed)
        showError(WriteFailureText());
    return !failed;
}

bool tdatenmodul::SaveSelectionFile(const QString &path, QString *error)
{
    int unrecorded = 0;
    const QByteArray bytes = CurrentSelectionBlock(&unrecorded).toBytes();
    // A write error goes back to the caller through error, while ticks that found no slot are
    // reported here.
    const bool saved = WriteFileAtomically(path, bytes, error);
    if (unrecorded > 0)
        showWarning(fill(text("DB_20"), QString::number(unrecorded)));
    return saved;
}

QString tdatenmodul::CurrentSelectionPath()
{
    return GlobaleVariablen.ProgrammPfad + QStringLiteral("aktuell.suc");
}

// Applying "aktuell.suc" again leaves services beyond the 700th as they are,
// so nothing is lost here and nothing needs a warning.
bool tdatenmodul::SaveCurrentSelection()
{
    // Taken once, so that the block kept after a failed write is the very one that should have
    // reached the file.
    const SelectionBlock block = CurrentSelectionBlock();
    QString why;
    if (WriteFileAtomically(CurrentSelectionPath(), block.toBytes(), &why)) {
        // From here on the file holds the newest selection again, and LoadCurrentSelection may
        // read it.
        m_unsavedSelection.reset();
        return true;
    }
    // The file still holds an older selection: restoring that one would
    // change the user's ticks.
    m_unsavedSelection = block;
    showError(fill(text("SelectionNotSaved"), why));
    return false;
}

// Reads the bytes, decodes them and applies the block; the result names the step that failed.
// After ApplyFailed the user has already seen a message, the other failures are left to the
// caller.
tdatenmodul::SelectionFileResult tdatenmodul::LoadSelectionFile(const QString &path, QString *why)
{
    QByteArray bytes;
    switch (ReadSelectionBytes(path, bytes, why)) {
    case SelectionFileStatus::Read:
        break;
    case SelectionFileStatus::NotFound:
        return SelectionFileResult::NotFound;
    case SelectionFileStatus::Invalid:
        return SelectionFileResult::Invalid;
    case SelectionFileStatus::Unreadable:
        return SelectionFileResult::Unreadable;
    }
    const auto block = SelectionBlock::fromBytes(bytes);
    if (!block)
        return SelectionFileResult::Invalid;
    return ApplySelectionBlock(*block) ? SelectionFileResult::Applied : SelectionFileResult::ApplyFailed;
}

void tdatenmodul::LoadCurrentSelection()
{
    QString why;
    // A selection kept in memory goes before the file, which is older in that case. Applying it
    // does not discard it; that happens with the next successful save.
    const SelectionFileResult result = m_unsavedSelection
        ? (ApplySelectionBlock(*m_unsavedSelection) ? SelectionFileResult::Applied : SelectionFileResult::ApplyFailed)
        : LoadSelectionFile(CurrentSelectionPath(), &why);
    switch (result) {
    case SelectionFileResult::Applied:
        break;
    case SelectionFileResult::NotFound:
        showWarning(text("DB_18"));
        break;
    case SelectionFileResult::Invalid:
        showError(fill(text("DB_21"), CurrentSelectionPath()));
        break;
    case SelectionFileResult::Unreadable:
        showError(why);
        break;
    case SelectionFileResult::ApplyFailed:
        break; // ApplySelectionBlock has said why
    }
}

int tdatenmodul::RefusalNumber(Table table)
{
    for (const Refusal &r : kRefusals) {
        if (r.table == table)
            return r.number;
    }
    // Stands for a table that has no refusal entry.
    return 0;
}

QString tdatenmodul::DatabaseFile() const
{
    // While the database is closed m_folder is empty and just the file name remains, so messages
    // are best built while it is open.
    return QDir::toNativeSeparators(m_folder + QLatin1String(kServiceDatabaseFile));
}

QString tdatenmodul::WriteFailureText() const
{
    // Uses the reason of the last failed write, so it has to be called before another write fails.
    return Format(text("DB_32"), DatabaseFile(), m_writeReason);
}

void tdatenmodul::ReportRefusedWrite() const
{
    showError(Format(text("DB_30"), DatabaseFile(), m_writeReason));
}

void tdatenmodul::RefuseNewRecord(Table table) const
{
    for (const Refusal &r : kRefusals) {
        if (r.table == table)
            showError(fill(text(r.message), QString::number(r.number)));
    }
}

} // namespace vt
