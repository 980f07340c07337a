#include "ui/toolbarkeys.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace vt {

void MakeToolBarKeyboardReady(QToolBar *bar)
{
    for (QAction *action : bar->actions()) {
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        // A button takes an Alt letter only from an icon text set on purpose;
        // the one made from the text loses its "&".
        if (button && button->defaultAction() == action)
            action->setIconText(action->text());
    }
    MakeToolBarTabStops(bar);
}

void MakeToolBarTabStops(QToolBar *bar)
{
    for (QAction *action : bar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            button->setFocusPolicy(Qt::TabFocus);
    }
}

} // namespace vt
