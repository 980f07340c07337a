#pragma once

#include <QHash>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>

namespace vt {

class tdatenmodul;

// The listed services of the database module, every column of dba in stored
// order, for the service grid. It queries again whenever the module's list
// changes, reads a single row again when only that row was written (a tick),
// and drops its query when the database closes. The tick, rating,
// date and flag columns are shown as a check state, a rating picture, a
// local date and a flag with the country's name.
class TServiceListModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit TServiceListModel(tdatenmodul *module, QObject *parent = nullptr);

    // The column of a field of dba, -1 while there is no query.
    int FieldColumn(const QString &field) const;
    // The service number of a row, 0 outside the list.
    int NrAt(int row) const;
    // The row of a service, -1 when it is not listed. Rows are fetched only
    // up to the service's; rows already fetched are found without a search.
    int RowOfNr(int nr);
    // The values of a row as they are now in the database.
    QSqlRecord Row(int row) const;

    // Queries the list again now.
    void Refresh();
    // While deferred, changes of the list are collected and shown by one
    // query when deferring ends (bulk work that changes many rows).
    void SetDeferred(bool deferred);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The list was queried again (the grid restores its current row).
    void refreshed();

private:
    void ListChanged();
    void RowWritten(int nr);
    void Forget();
    int FetchedRowOfNr(int nr);
    QVariant Raw(const QModelIndex &index) const;

    tdatenmodul *m_module;
    QStringList m_fields; // the field of each column of the current query
    bool m_deferred = false;
    bool m_pending = false;
    QHash<int, int> m_rowOfNr; // the rows fetched so far, by service number
    int m_indexedRows = 0;
    QHash<int, QSqlRecord> m_written; // rows read again since the query, by number
};

} // namespace vt
