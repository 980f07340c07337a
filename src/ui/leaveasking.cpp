/*
 * Ends a dialog by the user's answer about changed values, then hands activation back to its
 * opener.
 */
#include "ui/leaveasking.h"

#include "common/messages.h"

#include <QDialog>

namespace vt {

void LeaveAskingAboutChanges(QDialog *dialog, bool changed, const QString &question)
{
    switch (changed ? askAboutTypedValues(question) : TypedValuesChoice::Discard) {
    case TypedValuesChoice::Keep: dialog->accept(); break;
    // Names the base class because a dialog's own reject() calls this function and would otherwise
    // recurse.
    case TypedValuesChoice::Discard: dialog->QDialog::reject(); break;
    case TypedValuesChoice::Stay: return;
    }
    ReturnFocusToOpener(dialog);
}

void ReturnFocusToOpener(QWidget *window)
{
    QWidget *opener = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A window still on screen keeps the focus.
    if (!window->isVisible() && opener && opener->isVisible())
        opener->activateWindow();
}

} // namespace vt
