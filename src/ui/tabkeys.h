#pragma once

class QAbstractItemView;
class QPlainTextEdit;

namespace vt {

// Tab and Shift+Tab move on from the grid to the next control, its arrows
// move between its cells; Ctrl+Tab and Ctrl+Shift+Tab, which an item view
// otherwise keeps, move on too.
void KeepTabOutOfGrid(QAbstractItemView *grid);

// Tab and Shift+Tab move on from a box of lines, and so do Ctrl+Tab and
// Ctrl+Shift+Tab, which it would otherwise type: none of its lines ever
// holds a tab typed into it.
void KeepTabOutOfText(QPlainTextEdit *edit);

} // namespace vt
