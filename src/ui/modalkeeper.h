#pragma once

class QWidget;

namespace vt {

// The first web view put into a window that is already shown makes Qt create
// the window's native window anew, for the view's kind of surface. The new
// one is shown past the bookkeeping of modal windows: a window that was modal
// over another ends up blocked behind it, and no window of the program takes
// input any more. Once this is called, whenever the native window of Window
// is made anew while it is shown modal, Window is shown again once the change
// is done: modal, at its place and active, with the focus where it was.
void KeepModalityWhenRecreated(QWidget *Window);

} // namespace vt
