/*
 * Lets the keyboard leave widgets that would keep Tab for themselves. The widget's own setting
 * releases plain Tab, and an event filter turns Ctrl+Tab into that plain key; the filter relies on
 * the setting being made.
 */
#include "ui/tabkeys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace vt {

namespace {

// Ctrl+Tab and Ctrl+Shift+Tab go to the widget as the plain keys, which it
// hands on to the window's focus chain.
class LeaveOnControlTab : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !(key->modifiers() & Qt::ControlModifier))
            return false;
        // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift counts as backwards
        // too.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        // Without Control, this event passes the same filter untouched, so sending it cannot loop.
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

} // namespace

void KeepTabOutOfGrid(QAbstractItemView *grid)
{
    grid->setTabKeyNavigation(false);
    // The grid owns the filter, which is deleted along with it.
    grid->installEventFilter(new LeaveOnControlTab(grid));
}

void KeepTabOutOfText(QPlainTextEdit *edit)
{
    edit->setTabChangesFocus(true);
    edit->installEventFilter(new LeaveOnControlTab(edit));
}

} // namespace vt
