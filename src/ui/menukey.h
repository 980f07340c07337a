#pragma once

namespace vt {

// Shift+F10 opens the context menu of the control that has the focus, as the
// Menu key does: the control gets the same keyboard context-menu request, at
// its current item or text cursor, and passes it on to its parents when it
// has no menu of its own. A key that no control answers with a menu goes on
// as a key. Applies to every window of the application from now on; install
// once, after the application object is made.
void OpenContextMenusWithShiftF10();

} // namespace vt
