#pragma once

class QDialog;
class QString;

namespace vt {

// The way out of a dialog that holds what the user typed or chose (Escape,
// Cancel, the title bar), for its reject(): when something changed, the
// question asks whether to keep it (the dialog is accepted), to drop it (the
// dialog is rejected) or to stay; when nothing changed, the dialog is
// rejected without a word.
void LeaveAskingAboutChanges(QDialog *dialog, bool changed, const QString &question);

} // namespace vt
