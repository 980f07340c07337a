#pragma once

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <initializer_list>

namespace vt {

// The designed column widths, each widened where its heading in the current
// language would otherwise be cut. Call after the headings are set.
inline void SetColumnWidths(QTableWidget *Table, std::initializer_list<int> Widths)
{
    int column = 0;
    for (const int width : Widths) {
        Table->setColumnWidth(column, std::max(width, Table->horizontalHeader()->sectionSizeHint(column)));
        ++column;
    }
}

// The width a table needs to show every column whole without scrolling: the
// columns, its frame, its row headings and room for a vertical scroll bar.
inline int WidthForAllColumns(const QTableWidget *Table)
{
    int width = 2 * Table->frameWidth() + Table->verticalScrollBar()->sizeHint().width();
    if (!Table->verticalHeader()->isHidden())
        width += Table->verticalHeader()->sizeHint().width();
    for (int c = 0; c < Table->columnCount(); ++c)
        width += Table->columnWidth(c);
    return width;
}

} // namespace vt
