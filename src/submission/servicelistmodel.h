#pragma once

#include <QSqlQueryModel>
#include <QStringList>

namespace vt {

class tdatenmodul;

// The listed services of the database module, every column of dba in stored
// order, for the service grid. It queries again whenever the module's list
// changes and drops its query when the database closes. The tick, rating,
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
    // The row of a service (reading the whole list), -1 when it is not listed.
    int RowOfNr(int nr);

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

    tdatenmodul *m_module;
    QStringList m_fields; // the field of each column of the current query
    bool m_deferred = false;
    bool m_pending = false;
};

} // namespace vt
