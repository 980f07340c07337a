/*
 * Makes a grid give up the Tab key: the view's own Tab navigation is switched off, and an event
 * filter replaces Ctrl+Tab by the plain key.
 */
#include "editor/gridkeys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace vt::editor {

namespace {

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
        // The plain key, which the grid hands on to the window's focus chain.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        // Without Ctrl, the resent key passes this same filter untouched; keeping the modifier
        // would make it loop.
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

} // namespace

void KeepTabOutOfGrid(QAbstractItemView *grid)
{
    grid->setTabKeyNavigation(false);
    // The grid is the filter's parent and deletes it.
    grid->installEventFilter(new LeaveOnControlTab(grid));
}

} // namespace vt::editor
