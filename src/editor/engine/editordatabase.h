#pragma once

#include "data/servicedatabase.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <optional>

namespace vt::editor {

// The number of program categories a service maps (rows of dbc).
inline constexpr int kEditorCategoryCount = 146;

// vendrel's module over the user search-service database (DATEN/CUSTOM/).
// Unlike orvanta's module it adds, changes and deletes rows; deleting a
// service deletes its field and category rows (foreign keys are on). Every
// value is bound and the sort order comes from the shared index list. Writes
// of several rows run in one transaction: on failure nothing changes.
class TDatenmodul : public QObject
{
    Q_OBJECT
public:
    explicit TDatenmodul(QObject *parent = nullptr);
    ~TDatenmodul() override;

    // Opens folder/services.db (never creates it); false with *error set, and
    // what is wrong with the file in *problem (the table at fault in *table).
    bool Open(const QString &folder, QString *error = nullptr, ServiceDatabaseProblem *problem = nullptr,
              QString *table = nullptr);
    void Close();
    bool IsOpen() const { return m_open; }
    QString LastError() const { return m_lastError; }
    // Why the last change failed, in German, for vendrel's messages.
    QString LastReason() const;

    // The list order, one of ServiceIndexOrders(); an unknown name is refused.
    bool SetIndexName(const QString &name);
    QString IndexName() const { return m_indexName; }

    // The services in the current order.
    QList<ServiceRecord> Services() const;
    int Count() const;
    std::optional<ServiceRecord> Service(int nr) const;
    // The position (0-based) of the first service in the current order whose
    // sort column begins with text, compared without regard to case; -1 none.
    int FindIncremental(const QString &text) const;

    // A new service with that name; its Nr, or 0 on failure.
    int AddService(const QString &name);
    // Writes every column the editor changes from the record (found by Nr).
    bool UpdateService(const ServiceRecord &service);
    bool SetSelected(int nr, bool selected);
    bool SetStatus(int nr, int status);
    bool DeleteService(int nr);
    // Empties dba, dbd and dbc in one transaction.
    bool DeleteAll();

    // Field and category texts are read cut (CutServiceText).
    QList<FieldRow> Fields(int nr) const;
    // The executed queries that Fields and Categories read: their texts hold
    // no more than one character beyond what is shown, however long the
    // stored value is.
    QSqlQuery FieldRowsQuery(int nr) const;
    QSqlQuery CategoryRowsQuery(int nr) const;
    // The service's field rows become exactly these (name and number of each).
    bool ReplaceFields(int nr, const QList<FieldRow> &fields);
    bool DeleteFields(int nr);

    // The category rows in category-number order.
    QList<CategoryRow> Categories(int nr) const;
    // The values of categories 1..146 (index 0 = category 1); "" where there
    // is no row. Rows with numbers outside 1..146 are ignored; of duplicates
    // the first in table order counts.
    QStringList CategoryValues(int nr) const;
    // The service's category rows become exactly 146, row n holding values[n-1];
    // a value read cut that comes back unchanged, or only marked with "#" as
    // no longer offered, keeps its whole stored text.
    bool WriteCategories(int nr, const QStringList &values);
    bool DeleteCategories(int nr);
    // Removes every occurrence of text from the service's category values;
    // an empty text changes nothing.
    bool StripCategoryText(int nr, const QString &text);

    QSqlDatabase database() const;

signals:
    // Rows of dba were added, changed or deleted.
    void servicesChanged();

private:
    bool run(const QString &statement, const QVariantList &values = {}) const;
    QSqlQuery serviceRowsQuery(const QString &sql, int nr) const;
    template<typename Work> bool inTransaction(Work work);

    QString m_connection;
    QString m_file;
    bool m_open = false;
    QString m_indexName;
    mutable QString m_lastError;
};

} // namespace vt::editor
