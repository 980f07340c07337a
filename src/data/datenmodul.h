#pragma once

#include "data/selectionblock.h"
#include "data/servicedatabase.h"
#include "data/servicefilter.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace vt {

class TSDAnmeldeStatus;

// orvanta's module over the search-service database (tables dba, dbc, dbd in
// one SQLite file). It opens the standard database at start and holds it
// exclusively, lists the services by list mode, filter flags and the user's
// filter, writes the three columns orvanta may change (Ausgewaehlt,
// ZuletztRegistriert, NurManuell) and never adds a row. Used from the UI
// thread only.
class tdatenmodul : public QObject
{
    Q_OBJECT
public:
    // List modes.
    enum : quint8 {
        ModeAll = 0,
        ModeAutomatic = 1, // services that allow automatic submission (NurManuell false)
        ModeManual = 2,    // services marked for manual submission
    };
    // Filter flags.
    enum : quint8 {
        FlagOnlySelected = 0x01, // only ticked services
        FlagUserFilter = 0x02,   // apply UserFilter
    };
    enum class Table { dba, dbc, dbd };
    enum class SelectionFileResult { Applied, NotFound, Invalid, Unreadable, ApplyFailed };

    explicit tdatenmodul(QObject *parent = nullptr);
    ~tdatenmodul() override;

    // Opens the standard database (StandardDatabaseFolder()) exclusively.
    // On failure shows the start-up error (the program then ends) and
    // returns false.
    bool DataModuleCreate();
    bool IsOpen() const { return !m_folder.isEmpty(); }
    // The folder of the open database ("" when closed).
    QString DatabaseFolder() const { return m_folder; }
    bool UsingUserDatabase() const;

    // For the update manager: close, replace the files, open again (the same
    // database as before).
    bool CloseDatabase();
    bool OpenDatabase();
    // Switch between the standard and the user database. On failure the
    // previous database is open again and the result is false. List mode and
    // filter flags stay, and *reason (when given) says what is wrong with the
    // file, naming it, or is "" when nothing more is known.
    bool UseStandardDatabase(QString *reason = nullptr);
    bool UseUserDatabase(QString *reason = nullptr);

    // The list state. Setting the mode or the flags applies the filter, which
    // takes the current UserFilter.
    void SetModeFilter(quint8 mode);
    void SetFilterFlags(quint8 flags);
    void UpdateFilter();
    quint8 ModeFilter() const { return m_mode; }
    quint8 FilterFlags() const { return m_flags; }
    // The condition the list applies now (for tests and callers that add
    // conditions of their own).
    const SqlCondition &CurrentFilter() const { return m_filter; }

    // The list order: "" (the order of the file), "FF$PRIMARY" (by Nr),
    // "IdxName", "IdxBewertung", "IdxKategorie", "IdxLand". Names compare
    // without regard to case; an unknown name is refused.
    static QStringList IndexNames();
    bool SetIndexName(const QString &name);
    QString IndexName() const { return m_indexName; }

    // The listed services, every column of dba in stored order, for a
    // QSqlQueryModel (model.setQuery(datenmodul.ListedServicesQuery())).
    // Models must drop their queries when aboutToClose() is emitted.
    QSqlQuery ListedServicesQuery() const;
    // The listed services, restricted further to the given kinds
    // (ServiceFilter kind bits; 0 = all kinds).
    QList<ServiceRecord> ListedServices(quint8 kinds = 0) const;
    // Every service in Nr order, whatever the list shows.
    QList<ServiceRecord> AllServices() const;
    std::optional<ServiceRecord> Service(int nr) const;
    // The row of a service as ListedServicesQuery gives it; empty when the
    // service is not in the table.
    QSqlRecord ServiceRow(int nr) const;
    // The service of that name (the first by Nr when several share it); the
    // name is compared as a bound value, exactly.
    std::optional<ServiceRecord> ServiceByName(const QString &name) const;
    int CountListed() const;
    // Listed services whose NurManuell is false.
    int CountAutomaticServices() const;
    // The category and form-field rows of a service, in table order.
    QList<CategoryRow> Categories(int nr) const;
    QList<FieldRow> Fields(int nr) const;

    // Single rows; false when the row does not exist or the write fails.
    // The callers that change ticks tell the user with ReportRefusedWrite.
    bool SetSelected(int nr, bool selected);
    bool SetSubmitDate(int nr, const QDateTime &date); // invalid date: never submitted
    bool SetNurManuell(int nr, bool manualOnly);
    // Dates the services of these numbers in one transaction; numbers with
    // no row are added to *missing. The number of services dated, or -1 when
    // a write failed and nothing was changed.
    int SetSubmitDates(const QList<int> &nrs, const QDateTime &date, QList<int> *missing = nullptr);

    // Bulk updates, each in one transaction that is rolled back on failure;
    // the list mode and filter flags are those from before.
    bool ClearAllSubmitDates();
    bool SetAllSubmitDates(const QDateTime &date);
    bool ResetSubmitDates(); // for a new project
    bool SelectAllServices();
    bool DeselectAllServices();
    // In the listed services: ticks the search engines that allow automatic
    // submission and unticks all others.
    bool SelectSpiderServices();

    // The last submission of every service, into a project (Text, Number,
    // Date), and back from a project into the table in one transaction.
    // Items of services no longer in the table are skipped; false when a
    // write failed. A read that fails adds nothing and *why (when given)
    // names the database and the reason.
    bool ReadSubmitDates(TSDAnmeldeStatus &status, QString *why = nullptr) const;
    bool WriteSubmitDates(const TSDAnmeldeStatus &status);

    // Selection files. A block records the first 700 services in Nr order;
    // *unrecorded gets the number of ticked services beyond them.
    SelectionBlock CurrentSelectionBlock(int *unrecorded = nullptr) const;
    // Ticks and unticks the services the slots name. Unknown numbers show one
    // warning; a failed write shows an error and makes the result false.
    bool ApplySelectionBlock(const SelectionBlock &block);
    // Writes the current selection (atomically); warns when ticked services
    // did not fit into the file. False when the file cannot be written;
    // *error (when given) then names the file and the writer's reason.
    bool SaveSelectionFile(const QString &path, QString *error = nullptr);
    // "aktuell.suc" in the program folder.
    static QString CurrentSelectionPath();
    // Writes the current selection to "aktuell.suc" so that
    // LoadCurrentSelection can restore it. When the file cannot be written
    // the user is told why, the selection is kept in memory for
    // LoadCurrentSelection instead, and the result is false.
    bool SaveCurrentSelection();
    // Reads a selection file and applies it; shows only what
    // ApplySelectionBlock shows. For Unreadable, *why (when given) names the
    // file and the reason.
    SelectionFileResult LoadSelectionFile(const QString &path, QString *why = nullptr);
    // Applies the selection the last SaveCurrentSelection saved: "aktuell.suc",
    // or the one kept in memory when that save failed. Reports a missing or
    // broken file.
    void LoadCurrentSelection();

    // Shows the refusal of a new row of the table ("Non-critical error! Error
    // no. 890001" for dba, 890002 dbd, 890003 dbc). The database connection
    // refuses inserts into the three tables with the same number.
    static int RefusalNumber(Table table);
    // The database file, as the user reads it.
    QString DatabaseFile() const;
    // That the database could not be written, naming it and the reason of
    // the last failed write in the interface language.
    QString WriteFailureText() const;
    // Tells the user that the database refused a change of the ticks, and
    // why.
    void ReportRefusedWrite() const;
    void RefuseNewRecord(Table table) const;

    // The connection, for models and queries of the pages.
    QSqlDatabase database() const;

signals:
    // What the list shows has changed: mode, flags, filter, order, rows, or
    // the database. Views query again.
    void viewChanged();
    // One row was written without changing which rows are listed or their
    // order: views read that row again.
    void rowChanged(int nr);
    // The database is about to close: views drop their queries now.
    void aboutToClose();

private:
    bool openAt(const QString &folder, QString *error, ServiceDatabaseProblem *problem = nullptr,
                QString *objectName = nullptr);
    void closeConnection();
    bool switchTo(const QString &folder, QString *reason);
    QSqlQuery prepare(const QString &statement, const QVariantList &values = {}) const;
    void rowWritten(int nr, const QString &column);
    void writeFailed(const QSqlError &error);
    bool execute(const QString &statement, const QVariantList &values = {}, int *rowsAffected = nullptr);
    template<typename Work> bool inTransaction(Work work);
    bool bulkUpdate(const QString &statement, const QVariantList &values = {});
    QString orderClause() const;
    QString whereClause(const SqlCondition &condition) const;

    QString m_connection;
    QString m_folder;
    QString m_closedFolder; // what OpenDatabase opens again
    quint8 m_mode = ModeAll;
    quint8 m_flags = 0;
    SqlCondition m_filter;
    QString m_indexName;
    // Why the last write failed, in the interface language.
    QString m_writeReason;
    // The current selection whose save to "aktuell.suc" failed.
    std::optional<SelectionBlock> m_unsavedSelection;
};

// The program's database module; set by the program at start.
extern tdatenmodul *datenmodul;

} // namespace vt
