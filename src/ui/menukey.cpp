#include "ui/menukey.h"

#include "ui/applicationfilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace vt {

namespace {

class ShiftF10Menu : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        // An open menu keeps its keys; the key press goes to the control
        // with the focus first, which is where the request belongs.
        auto *control = static_cast<QWidget *>(watched);
        if (QApplication::activePopupWidget() || !control->isEnabled())
            return false;
        const QPoint at = control->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at), key->modifiers());
        QApplication::sendEvent(control, &request);
        return request.isAccepted();
    }
};

} // namespace

void OpenContextMenusWithShiftF10()
{
    InstallApplicationFilter<ShiftF10Menu>();
}

} // namespace vt
