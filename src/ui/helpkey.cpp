/*
 * Answers F1 through an application-wide event filter. HelpKey waits until the key press reaches a
 * window, then looks for help there and in the windows above it. For each one showHelpOf tries a
 * usable Help button first and the WindowHelp child second. MarkHelpButton and SetWindowHelp leave
 * their data on the Qt objects themselves, so no separate list has to be kept up to date.
 */
#include "ui/helpkey.h"

#include "ui/applicationfilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>

namespace vt {

namespace {

constexpr const char *kHelpButton = "vtHelpButton";
constexpr const char *kWindowHelp = "vtWindowHelp";

// A window's help, kept as a child so that it goes with the window.
class WindowHelp : public QObject
{
public:
    WindowHelp(QWidget *window, std::function<void()> help)
        : QObject(window)
        , show(std::move(help))
    {
        setObjectName(QLatin1String(kWindowHelp));
    }
    std::function<void()> show;
};

WindowHelp *windowHelp(QWidget *window)
{
    // WindowHelp has no Q_OBJECT, so qobject_cast would not serve here. The search stops at direct
    // children, or a child dialog's help could be taken for this window's.
    return dynamic_cast<WindowHelp *>(
        window->findChild<QObject *>(QLatin1String(kWindowHelp), Qt::FindDirectChildrenOnly));
}

bool isHelpButton(QAbstractButton *button)
{
    if (button->property(kHelpButton).toBool())
        return true;
    auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
    return box && box->buttonRole(button) == QDialogButtonBox::HelpRole;
}

QAbstractButton *helpButtonOf(QWidget *window)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // findChildren also descends into dialogs parented to this window, whose buttons belong to
        // another window.
        if (button->window() == window && button->isVisible() && button->isEnabled() && isHelpButton(button))
            return button;
    }
    return nullptr;
}

bool showHelpOf(QWidget *window)
{
    if (QAbstractButton *help = helpButtonOf(window)) {
        help->click();
        return true;
    }
    if (auto *own = windowHelp(window)) {
        own->show();
        return true;
    }
    return false;
}

// A key press that no widget of the window took is offered to the window
// itself last; F1 is answered there.
class HelpKey : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *window = static_cast<QWidget *>(watched);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !window->isWindow())
            return false;
        // The parent may be a control inside the opener, so window() lifts it to the top level.
        for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            if (showHelpOf(w))
                return true;
        }
        return false;
    }
};

} // namespace

void AnswerF1WithHelp()
{
    InstallApplicationFilter<HelpKey>();
}

void MarkHelpButton(QAbstractButton *button)
{
    button->setProperty(kHelpButton, true);
}

void SetWindowHelp(QWidget *window, std::function<void()> help)
{
    // The lookup by name gives a single match, so an old help left in place could hide the new
    // one.
    delete windowHelp(window);
    new WindowHelp(window, std::move(help));
}

} // namespace vt
