#include "sitecheck/engine/checkgrid.h"

#include <QColor>

#include <algorithm>

namespace vt {

TCheckGrid::TCheckGrid(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TCheckGrid::SetColumnCount(int Count)
{
    Count = std::max(1, Count);
    if (Count == m_columns)
        return;
    beginResetModel();
    m_columns = Count;
    for (Row &row : m_rows) {
        while (row.cells.size() < m_columns)
            row.cells.append(QString());
        row.cells = row.cells.mid(0, m_columns);
    }
    endResetModel();
}

int TCheckGrid::AddRow(const QString &Url, TWebFileInfo *Info)
{
    const int row = RowCount();
    beginInsertRows({}, row, row);
    Row r;
    r.cells.resize(m_columns);
    r.cells[0] = Url;
    r.info = Info;
    m_rows.push_back(std::move(r));
    m_index.insert(Url, row);
    endInsertRows();
    return row;
}

void TCheckGrid::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    endResetModel();
}

QString TCheckGrid::Cell(int Row, int Column) const
{
    if (Row < 0 || Row >= RowCount() || Column < 0 || Column >= m_columns)
        return {};
    return m_rows[Row].cells[Column];
}

void TCheckGrid::SetCell(int Row, int Column, const QString &Text)
{
    if (Row < 0 || Row >= RowCount() || Column < 0 || Column >= m_columns || m_rows[Row].cells[Column] == Text)
        return;
    m_rows[Row].cells[Column] = Text;
    if (Column == 0)
        reindex();
    const QModelIndex i = index(Row, Column);
    emit dataChanged(Column == 1 ? index(Row, 0) : i, Column == 1 ? index(Row, m_columns - 1) : i);
}

TWebFileInfo *TCheckGrid::Info(int Row) const
{
    return Row >= 0 && Row < RowCount() ? m_rows[Row].info : nullptr;
}

std::vector<const TWebFileInfo *> TCheckGrid::Infos() const
{
    std::vector<const TWebFileInfo *> infos;
    for (const Row &r : m_rows)
        if (r.info)
            infos.push_back(r.info);
    return infos;
}

void TCheckGrid::Sort(int Column, SortKind Kind)
{
    if (Column < 0 || Column >= m_columns)
        return;
    auto key = [&](const Row &r) -> double {
        const QString cell = r.cells[Column];
        return (Kind == SortKind::Integer ? cell : cell.section(u' ', 0, 0)).toDouble();
    };
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
        if (Kind == SortKind::Text)
            return a.cells[Column] < b.cells[Column];
        return key(a) < key(b);
    });
    reindex();
    endResetModel();
}

int TCheckGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int TCheckGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TCheckGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const Row &r = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return r.cells.value(index.column());
    if (role == Qt::ForegroundRole)
        return QColor(StatusColor(r.cells.value(1)));
    return {};
}

QVariant TCheckGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Headings.value(section);
    return {};
}

void TCheckGrid::reindex()
{
    m_index.clear();
    for (int i = RowCount() - 1; i >= 0; --i)
        m_index.insert(m_rows[i].cells[0], i);
}

QRgb StatusColor(const QString &Status)
{
    if (Status == u"ok")
        return qRgb(0, 0, 255);
    if (Status == u"skip type")
        return qRgb(128, 128, 0);
    if (Status == u"pending")
        return qRgb(192, 192, 192);
    if (Status == u"skip external")
        return qRgb(0, 0, 128);
    if (Status == u"aborted")
        return qRgb(128, 0, 128);
    return qRgb(255, 0, 0);
}

} // namespace vt
