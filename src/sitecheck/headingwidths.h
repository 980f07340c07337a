#pragma once

#include <QHeaderView>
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

} // namespace vt
