/*
 * Holds the rows of a URL check as a Qt table model. Cell text is normally computed on demand from
 * a row's record, which the model points to without owning, so the records must outlive the rows.
 * SetCell switches a row to stored texts, and cell() hides that difference from display, sorting
 * and colouring. A hash from URL to row number serves RowOf and is rebuilt whenever rows are
 * sorted or a URL is edited.
 */
#include "sitecheck/engine/checkgrid.h"

#include <QColor>
#include <QLocale>

#include <algorithm>

namespace vt {

TCheckGrid::TCheckGrid(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QString TCheckGrid::LinkCheckCell(const TWebFileInfo &Info, int Column)
{
    switch (Column) {
    case 0: return Info.URL;
    case 1: return Info.Status;
    case 2: return Info.FileType;
    case 3: return Info.Size > 0 ? QString::number(Info.Size) : QString();
    case 4: return Info.Title;
    case 5: return Info.FileDate.isValid() ? QLocale().toString(Info.FileDate, QLocale::ShortFormat) : QString();
    case 6: return Info.Server;
    default: return {};
    }
}

void TCheckGrid::SetCellText(TCellText Text)
{
    beginResetModel();
    // An empty function falls back to the link checker's columns, so cell() can call m_cellText
    // without testing it.
    m_cellText = Text ? std::move(Text) : TCellText(&LinkCheckCell);
    endResetModel();
}

void TCheckGrid::SetColumnCount(int Count)
{
    Count = std::max(1, Count);
    if (Count == m_columns)
        return;
    beginResetModel();
    m_columns = Count;
    for (Row &row : m_rows) {
        if (!row.cells)
            continue;
        // Only rows with stored texts need fitting: growing from 7 to 9 columns appends two empty
        // texts, shrinking to 5 keeps the first five.
        while (row.cells->size() < m_columns)
            row.cells->append(QString());
        *row.cells = row.cells->mid(0, m_columns);
    }
    endResetModel();
}

int TCheckGrid::AddRow(const QString &Url, TWebFileInfo *Info)
{
    const int row = RowCount();
    beginInsertRows({}, row, row);
    Row r;
    r.url = Url;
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
    m_rows.shrink_to_fit();
    m_index.clear();
    endResetModel();
}

QString TCheckGrid::cell(const Row &R, int Column) const
{
    if (R.cells)
        return R.cells->value(Column);
    // The URL comes from the row itself, so a row without a record still shows it.
    if (Column == 0)
        return R.url;
    return R.info ? m_cellText(*R.info, Column) : QString();
}

QString TCheckGrid::Cell(int Row, int Column) const
{
    if (Row < 0 || Row >= RowCount() || Column < 0 || Column >= m_columns)
        return {};
    return cell(m_rows[Row], Column);
}

void TCheckGrid::SetCell(int Row, int Column, const QString &Text)
{
    // Text equal to what is shown leaves early, so such a call does not detach the row from its
    // record.
    if (Row < 0 || Row >= RowCount() || Column < 0 || Column >= m_columns || Cell(Row, Column) == Text)
        return;
    struct Row &r = m_rows[Row];
    if (!r.cells) {
        auto cells = std::make_unique<QStringList>();
        // cell() still reads the record here because r.cells is assigned only after the loop.
        for (int c = 0; c < m_columns; ++c)
            cells->append(cell(r, c));
        r.cells = std::move(cells);
    }
    (*r.cells)[Column] = Text;
    if (Column == 0) {
        r.url = Text;
        reindex();
    }
    const QModelIndex i = index(Row, Column);
    // Column 1 is the status, which colours the whole row, so a change there announces every
    // column.
    emit dataChanged(Column == 1 ? index(Row, 0) : i, Column == 1 ? index(Row, m_columns - 1) : i);
}

void TCheckGrid::RowChanged(int Row)
{
    if (Row >= 0 && Row < RowCount())
        emit dataChanged(index(Row, 0), index(Row, m_columns - 1));
}

TWebFileInfo *TCheckGrid::Info(int Row) const
{
    return Row >= 0 && Row < RowCount() ? m_rows[Row].info : nullptr;
}

std::vector<const TWebFileInfo *> TCheckGrid::Infos() const
{
    std::vector<const TWebFileInfo *> infos;
    infos.reserve(m_rows.size());
    // Rows without a record are left out, so positions here need not match row numbers.
    for (const Row &r : m_rows)
        if (r.info)
            infos.push_back(r.info);
    return infos;
}

void TCheckGrid::Sort(int Column, SortKind Kind)
{
    if (Column < 0 || Column >= m_columns)
        return;
    // Each row's text is made once, not at every comparison.
    std::vector<QString> texts(m_rows.size());
    std::vector<double> numbers(Kind == SortKind::Text ? 0 : m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        texts[i] = cell(m_rows[i], Column);
        // "2.2 s" gives 2.2 as LeadingNumber; text that is no number, an empty cell included,
        // gives 0.
        if (Kind != SortKind::Text)
            numbers[i] = (Kind == SortKind::Integer ? texts[i] : texts[i].section(u' ', 0, 0)).toDouble();
    }
    std::vector<size_t> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices keeps texts and numbers aligned with the unsorted rows until the rows are
    // moved into place.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return Kind == SortKind::Text ? texts[a] < texts[b] : numbers[a] < numbers[b];
    });
    beginResetModel();
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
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
        return cell(r, index.column());
    if (role == Qt::ForegroundRole)
        return QColor(StatusColor(cell(r, 1)));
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
    // QHash::insert replaces an existing entry, so walking backwards leaves the first of several
    // rows with one URL in the index.
    for (int i = RowCount() - 1; i >= 0; --i)
        m_index.insert(m_rows[i].url, i);
}

// The match is exact and case-sensitive: "OK" or an empty status comes out red.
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
