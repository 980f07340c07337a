/*
 * Holds one named database connection and turns the editor's requests into SQL on three tables:
 * dba for services, dbd for their fields, dbc for their categories. Open has to succeed first;
 * until then, and again after Close, reads come back empty and writes fail. Single writes mostly
 * go through run, which keeps the error text for LastReason, and writes of several statements wrap
 * run in inTransaction. Field and category texts are cut on reading, so WriteCategories, like
 * UpdateService for cut texts of dba, takes care not to store a cut text over the whole one.
 */
#include "editor/engine/editordatabase.h"

#include "editor/engine/germanreasons.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vt::editor {

namespace {

// Counts up for the life of the process, so each TDatenmodul has a connection name of its own:
// vendrel-1, vendrel-2 and so on. Qt finds connections by name.
int nextConnectionNumber()
{
    static int number = 0;
    return ++number;
}

// Text columns are NOT NULL: a null string is stored as an empty one.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// An empty optional becomes a null QVariant of type int, bound as SQL NULL, so a stored 0 stays
// distinct from no value.
QVariant optionalValue(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

// The column the quick search looks at for an order.
QString searchColumn(const QString &indexName)
{
    if (indexName.compare(QLatin1String("IdxName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Name");
    if (indexName.compare(QLatin1String("IdxBewertung"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Bewertung");
    if (indexName.compare(QLatin1String("IdxKategorie"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Kategorie");
    if (indexName.compare(QLatin1String("IdxLand"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Land");
    return QStringLiteral("Nr");
}

// The rows of one service from a table of its fields or categories: four
// columns, three numbers and a name, which is read cut (CutServiceText).
template <typename Row>
QList<Row> serviceRows(QSqlQuery query)
{
    // The query comes in already executed; one that was not run or failed gives an empty list. Row
    // is filled by position, so the selected columns and the members of Row must stand in the same
    // order.
    QList<Row> rows;
    while (query.next()) {
        QString name = query.value(3).toString();
        CutServiceText(&name);
        rows.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(), name});
    }
    return rows;
}

// Checks the length as well as the ellipsis U+2026 at the end, so a short text that merely ends in
// an ellipsis does not count as cut.
bool isCutText(const QString &text)
{
    return text.size() == kMaxServiceText + 1 && text.endsWith(QChar(0x2026));
}

} // namespace

TDatenmodul::TDatenmodul(QObject *parent)
    : QObject(parent)
    , m_connection(QStringLiteral("vendrel-%1").arg(nextConnectionNumber()))
{
}

TDatenmodul::~TDatenmodul()
{
    Close();
}

bool TDatenmodul::Open(const QString &folder, QString *error, ServiceDatabaseProblem *problem, QString *table)
{
    Close();
    QString why;
    if (!OpenServiceDatabase(m_connection, folder, DatabaseAccess::Shared, &why, problem, table)) {
        m_lastError = why;
        if (error)
            *error = why;
        return false;
    }
    m_open = true;
    m_file = folder + QLatin1String(kServiceDatabaseFile);
    // SQLite leaves foreign keys off by default and the setting belongs to the connection, so it
    // is made at each opening. Without it DeleteService would leave field and category rows
    // behind, so a failure here fails the whole Open.
    if (!run(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        if (error)
            *error = m_lastError;
        if (problem)
            *problem = ServiceDatabaseProblem::Unavailable;
        Close();
        return false;
    }
    return true;
}

QString TDatenmodul::LastReason() const
{
    return GermanDatabaseError(m_lastError, m_file);
}

void TDatenmodul::Close()
{
    if (!m_open)
        return;
    m_open = false;
    CloseServiceDatabase(m_connection);
}

QSqlDatabase TDatenmodul::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

// Values are bound by position, so they must come in the order of the question marks. True means
// that the statement ran, not that it touched a row: an UPDATE for an unknown Nr succeeds as well.
// While the module is closed the result is false and m_lastError keeps its earlier text.
bool TDatenmodul::run(const QString &statement, const QVariantList &values) const
{
    if (!m_open)
        return false;
    QSqlQuery query(database());
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    return false;
}

template<typename Work> bool TDatenmodul::inTransaction(Work work)
{
    QSqlDatabase db = database();
    // SQLite does not nest these transactions, so work must not call a method that itself uses
    // inTransaction.
    if (!m_open || !db.transaction()) {
        m_lastError = db.lastError().text();
        return false;
    }
    // The commit is tried only when work returns true. Otherwise, or when the commit fails,
    // everything is rolled back; the rollback leaves m_lastError alone, so the reason recorded by
    // run inside work survives.
    if (work() && db.commit())
        return true;
    db.rollback();
    return false;
}

bool TDatenmodul::SetIndexName(const QString &name)
{
    const ServiceIndexOrder *order = FindServiceIndexOrder(name);
    if (!order)
        return false;
    m_indexName = QString::fromLatin1(order->name);
    return true;
}

QList<ServiceRecord> TDatenmodul::Services() const
{
    QList<ServiceRecord> services;
    if (!m_open)
        return services;
    // The sort expression becomes part of the statement because SQL cannot bind column names; it
    // is taken from the shared list, not from the caller. Without a known index the order is by
    // Nr.
    const ServiceIndexOrder *order = FindServiceIndexOrder(m_indexName);
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba ORDER BY ")
                   + QLatin1String(order ? order->orderBy : "Nr"))) {
        while (query.next())
            services << ServiceRecord::fromRecord(query.record());
    }
    return services;
}

int TDatenmodul::Count() const
{
    QSqlQuery query(database());
    if (m_open && query.exec(QStringLiteral("SELECT COUNT(*) FROM dba")) && query.next())
        return query.value(0).toInt();
    return 0;
}

std::optional<ServiceRecord> TDatenmodul::Service(int nr) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT ") + DbaColumnList() + QStringLiteral(" FROM dba WHERE Nr = ?"));
    query.addBindValue(nr);
    if (query.exec() && query.next())
        return ServiceRecord::fromRecord(query.record());
    // Stands for a closed module, a failed query and an unknown Nr alike.
    return std::nullopt;
}

int TDatenmodul::FindIncremental(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    const QString column = searchColumn(m_indexName);
    const QList<ServiceRecord> services = Services();
    for (int i = 0; i < services.size(); ++i) {
        const ServiceRecord &s = services.at(i);
        QString key;
        if (column == QLatin1String("Name"))
            key = s.Name;
        else if (column == QLatin1String("Bewertung"))
            key = s.Bewertung ? QString::number(*s.Bewertung) : QString();
        else if (column == QLatin1String("Kategorie"))
            key = s.Kategorie;
        else if (column == QLatin1String("Land"))
            key = s.Land;
        else
            key = QString::number(s.Nr);
        // Numbers are compared as text from the left: with the services 3, 12 and 15 ordered by
        // Nr, the text "1" gives index 1 and "15" gives index 2.
        if (key.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int TDatenmodul::AddService(const QString &name)
{
    if (!m_open)
        return 0;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO dba (Name) VALUES (?)"));
    query.addBindValue(text(name));
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return 0;
    }
    emit servicesChanged();
    return query.lastInsertId().toInt();
}

bool TDatenmodul::UpdateService(const ServiceRecord &s)
{
    const QList<std::pair<const char *, QVariant>> columns = {
        {"Name", text(s.Name)}, {"URL", text(s.URL)}, {"ManuellURL", text(s.ManuellURL)},
        {"Action", text(s.Action)}, {"Land", text(s.Land)}, {"Kategorie", text(s.Kategorie)},
        {"Methode", text(s.Methode)}, {"Parameter1", text(s.Parameter1)}, {"Status", s.Status},
        {"NurManuell", int(s.NurManuell)}, {"Bewertung", optionalValue(s.Bewertung)},
        {"AufnahmeMin", optionalValue(s.AufnahmeMin)}, {"AufnahmeMax", optionalValue(s.AufnahmeMax)},
        {"KostetGeld", int(s.KostetGeld)}, {"Ausgewaehlt", int(s.Ausgewaehlt)}, {"Ref", int(s.Ref)},
        {"Bemerkung", text(s.Bemerkung)}, {"FormName", text(s.FormName)},
        {"FormNumber", optionalValue(s.FormNumber)},
    };
    QStringList assignments;
    QVariantList values;
    for (const auto &[column, value] : columns) {
        // A text read cut and left as it was shown keeps its stored value.
        const auto cut = s.CutTexts.constFind(QLatin1String(column));
        // Leaves out name and value together, so that question marks and bound values still match.
        // With only Name cut and unchanged, 18 of the 19 columns are written.
        if (cut != s.CutTexts.constEnd() && *cut == value.toString())
            continue;
        assignments << QLatin1String(column) + QStringLiteral(" = ?");
        values << value;
    }
    // Comes last because the WHERE clause holds the last question mark.
    values << s.Nr;
    const bool written = run(QStringLiteral("UPDATE dba SET ") + assignments.join(QStringLiteral(", "))
                                 + QStringLiteral(" WHERE Nr = ?"),
                             values);
    if (written)
        emit servicesChanged();
    return written;
}

bool TDatenmodul::SetSelected(int nr, bool selected)
{
    // Sends no servicesChanged, unlike UpdateService, so a caller that shows the list has to
    // update it itself.
    return run(QStringLiteral("UPDATE dba SET Ausgewaehlt = ? WHERE Nr = ?"), {int(selected), nr});
}

bool TDatenmodul::SetStatus(int nr, int status)
{
    return run(QStringLiteral("UPDATE dba SET Status = ? WHERE Nr = ?"), {status, nr});
}

bool TDatenmodul::DeleteService(int nr)
{
    const bool deleted = run(QStringLiteral("DELETE FROM dba WHERE Nr = ?"), {nr});
    if (deleted)
        emit servicesChanged();
    return deleted;
}

bool TDatenmodul::DeleteAll()
{
    // dbd and dbc are emptied by statements of their own, so rows that belong to no service go
    // too. The first failing statement skips the rest and rolls back those before it.
    const bool deleted = inTransaction([this] {
        return run(QStringLiteral("DELETE FROM dba")) && run(QStringLiteral("DELETE FROM dbd"))
            && run(QStringLiteral("DELETE FROM dbc"));
    });
    if (deleted)
        emit servicesChanged();
    return deleted;
}

QSqlQuery TDatenmodul::serviceRowsQuery(const QString &sql, int nr) const
{
    QSqlQuery query(database());
    // The query goes back unexecuted, and reading from it gives no rows.
    if (!m_open)
        return query;
    query.prepare(sql);
    query.addBindValue(nr);
    query.exec();
    return query;
}

QSqlQuery TDatenmodul::FieldRowsQuery(int nr) const
{
    return serviceRowsQuery(QStringLiteral("SELECT FelderID, EngineID, FeldNrInZembrat, ")
                                + ServiceColumn(QStringLiteral("FeldNameInEngine"))
                                + QStringLiteral(" FROM dbd WHERE EngineID = ? ORDER BY FelderID"),
                            nr);
}

QList<FieldRow> TDatenmodul::Fields(int nr) const
{
    return serviceRows<FieldRow>(FieldRowsQuery(nr));
}

bool TDatenmodul::ReplaceFields(int nr, const QList<FieldRow> &fields)
{
    // The rows are deleted and inserted anew. FelderID and EngineID inside the given rows are not
    // used; nr decides which service they belong to.
    return inTransaction([&] {
        if (!run(QStringLiteral("DELETE FROM dbd WHERE EngineID = ?"), {nr}))
            return false;
        for (const FieldRow &field : fields) {
            if (!run(QStringLiteral("INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine) VALUES (?, ?, ?)"),
                     {nr, field.FeldNrInZembrat, text(field.FeldNameInEngine)}))
                return false;
        }
        return true;
    });
}

bool TDatenmodul::DeleteFields(int nr)
{
    return run(QStringLiteral("DELETE FROM dbd WHERE EngineID = ?"), {nr});
}

QSqlQuery TDatenmodul::CategoryRowsQuery(int nr) const
{
    // The second sort key settles duplicates: among rows with the same category number the one
    // with the lowest KategorieID comes first, and CategoryValues and WriteCategories both go by
    // that first row.
    return serviceRowsQuery(QStringLiteral("SELECT KategorieID, EngineID, KategorieNRInZembrat, ")
                                + ServiceColumn(QStringLiteral("KategorieInEngine"))
                                + QStringLiteral(" FROM dbc WHERE EngineID = ? ORDER BY KategorieNRInZembrat, KategorieID"),
                            nr);
}

QList<CategoryRow> TDatenmodul::Categories(int nr) const
{
    return serviceRows<CategoryRow>(CategoryRowsQuery(nr));
}

QStringList TDatenmodul::CategoryValues(int nr) const
{
    QStringList values(kEditorCategoryCount);
    QList<bool> seen(kEditorCategoryCount, false);
    for (const CategoryRow &row : Categories(nr)) {
        const int index = row.KategorieNRInZembrat - 1;
        if (index < 0 || index >= kEditorCategoryCount || seen.at(index))
            continue;
        seen[index] = true;
        values[index] = row.KategorieInEngine;
    }
    return values;
}

bool TDatenmodul::WriteCategories(int nr, const QStringList &values)
{
    // A value that was read cut and comes back as it was read keeps its row,
    // and with it the whole stored value; so does one that comes back marked
    // as no longer offered by the form, which the user did not change either.
    QList<bool> seen(kEditorCategoryCount, false);
    QList<bool> kept(kEditorCategoryCount, false);
    QStringList keptRows;
    // Picks the same row for each number as CategoryValues does, so a value is compared with the
    // text the caller was given.
    for (const CategoryRow &row : Categories(nr)) {
        const int index = row.KategorieNRInZembrat - 1;
        if (index < 0 || index >= kEditorCategoryCount || seen.at(index))
            continue;
        seen[index] = true;
        const QString value = values.value(index);
        if (isCutText(row.KategorieInEngine)
            && (value == row.KategorieInEngine || value == QLatin1Char('#') + row.KategorieInEngine)) {
            kept[index] = true;
            keptRows << QString::number(row.KategorieID);
        }
    }
    return inTransaction([&] {
        // Duplicates and rows with numbers outside 1..146 are removed here as well. With nothing
        // kept the list is empty, and SQLite takes NOT IN () as true for every row, so all rows of
        // the service go.
        if (!run(QStringLiteral("DELETE FROM dbc WHERE EngineID = ? AND KategorieID NOT IN (%1)")
                     .arg(keptRows.join(QLatin1Char(','))),
                 {nr}))
            return false;
        for (int n = 1; n <= kEditorCategoryCount; ++n) {
            // With two rows kept, 144 are inserted, which again makes 146.
            if (kept.at(n - 1))
                continue;
            if (!run(QStringLiteral("INSERT INTO dbc (EngineID, KategorieNRInZembrat, KategorieInEngine) "
                                    "VALUES (?, ?, ?)"),
                     {nr, n, text(values.value(n - 1))}))
                return false;
        }
        return true;
    });
}

bool TDatenmodul::DeleteCategories(int nr)
{
    return run(QStringLiteral("DELETE FROM dbc WHERE EngineID = ?"), {nr});
}

bool TDatenmodul::StripCategoryText(int nr, const QString &text)
{
    if (text.isEmpty())
        return true;
    // Works on the whole stored text, not on the cut one. SQLite's replace minds the case and
    // takes out every occurrence: the text "#" turns "#a#b" into "ab".
    return run(QStringLiteral("UPDATE dbc SET KategorieInEngine = replace(KategorieInEngine, ?, '') WHERE EngineID = ?"),
               {text, nr});
}

} // namespace vt::editor
