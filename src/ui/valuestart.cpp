#include "ui/valuestart.h"

#include "ui/applicationfilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>

namespace vt {

namespace {

// Every line edit is looked at just before it is drawn: one the user is not in
// shows its value from the start. Windows fill their fields with signals
// blocked, and setting even the same text again moves the cursor to the end,
// so drawing is the one place that sees every value the program put in.
class ValueStart : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // A spin box keeps its own cursor for stepping its sections; a value
        // offered selected (drawn before its window takes the focus) stays
        // selected, so that typing replaces it.
        if (edit && edit->cursorPosition() != 0 && !edit->hasFocus() && !edit->hasSelectedText()
            && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->setCursorPosition(0);
        return false;
    }
};

} // namespace

void ShowStartOfProgramValues()
{
    InstallApplicationFilter<ValueStart>();
}

} // namespace vt
