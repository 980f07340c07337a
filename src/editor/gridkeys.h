#pragma once

class QAbstractItemView;

namespace vt::editor {

// Tab and Shift+Tab move on from the grid to the next control, its arrows
// move between its cells; Ctrl+Tab and Ctrl+Shift+Tab, which an item view
// otherwise keeps, move on too.
void KeepTabOutOfGrid(QAbstractItemView *grid);

} // namespace vt::editor
