#pragma once

class QDialog;
class QString;
class QWidget;

namespace vt {

// The way out of a dialog that holds what the user typed or chose (Escape,
// Cancel, the title bar), for its reject(): when something changed, the
// question asks whether to keep it (the dialog is accepted), to drop it (the
// dialog is rejected) or to stay; when nothing changed, the dialog is
// rejected without a word. A dialog that goes gives the focus back to the
// window that opened it.
void LeaveAskingAboutChanges(QDialog *dialog, bool changed, const QString &question);

// Once window has closed, the window that opened it is made the active one.
// Left to the desktop, a question box that closed just before the window
// leaves the focus with no window at all, or with another program's.
void ReturnFocusToOpener(QWidget *window);

} // namespace vt
