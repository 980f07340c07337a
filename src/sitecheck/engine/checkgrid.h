#pragma once

#include "sitecheck/engine/webfileinfo.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QRgb>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vt {

// The rows of a link or load-time check: the engine's list of URLs and what
// the tool's window shows. Each row carries the TWebFileInfo of its URL (owned
// by the engine) and shows it through CellText, so a row costs no texts of
// its own; rows are found by their URL through a key index, so any spelling
// of a file name keeps its own row.
class TCheckGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TCheckGrid(QObject *parent = nullptr);

    QStringList Headings;
    // What a column shows of a row's record (column 0 is the row's URL).
    using TCellText = std::function<QString(const TWebFileInfo &Info, int Column)>;
    // The link checker's columns: status, type, size (above 0), title, date
    // (when known), server.
    static QString LinkCheckCell(const TWebFileInfo &Info, int Column);
    void SetCellText(TCellText Text);

    void SetColumnCount(int Count);
    int ColumnCount() const { return m_columns; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    int AddRow(const QString &Url, TWebFileInfo *Info);
    void Clear();
    int RowOf(const QString &Url) const { return m_index.value(Url, -1); }
    QString Cell(int Row, int Column) const;
    // From then on the row shows its own texts, those of its record at
    // that moment with Text in Column.
    void SetCell(int Row, int Column, const QString &Text);
    // The row's record changed.
    void RowChanged(int Row);
    TWebFileInfo *Info(int Row) const;
    std::vector<const TWebFileInfo *> Infos() const;

    enum class SortKind { Text, Integer, LeadingNumber };
    // Ascending by the column; Integer reads the cell as a whole number,
    // LeadingNumber the number before its first space. Rows keep their order
    // among equals.
    void Sort(int Column, SortKind Kind);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString url;
        TWebFileInfo *info = nullptr;
        std::unique_ptr<QStringList> cells; // set by SetCell
    };
    QString cell(const Row &R, int Column) const;
    void reindex();
    std::vector<Row> m_rows;
    QHash<QString, int> m_index;
    int m_columns = 7;
    TCellText m_cellText = &LinkCheckCell;
};

// The text colour of a status: "ok" blue, "skip type" olive, "pending"
// silver, "skip external" navy, "aborted" purple, anything else red.
QRgb StatusColor(const QString &Status);

} // namespace vt
