#include "ui/formmitinfofenster.h"

#include "common/globvars.h"
#include "ui/helpkey.h"
#include "ui/helptopic.h"
#include "ui/infofensterunit.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace vt {

namespace {

constexpr const char *kParked = "vtParked";

// Every window with a description, so that the info window can go back to
// the one that is active after a dialog closed.
QHash<QWidget *, TfrmVT *> &registry()
{
    // Never destroyed: windows may outlive static destruction order.
    static auto *windows = new QHash<QWidget *, TfrmVT *>;
    return *windows;
}

// The described window the user is now in: the active one, else the nearest
// visible one up the chain of parents of the window that went away.
TfrmVT *followedWindow(QWidget *gone)
{
    QWidget *active = QApplication::activeWindow();
    if (TfrmVT *vt = active && active->isVisible() ? registry().value(active) : nullptr)
        return vt;
    for (QWidget *w = gone ? gone->parentWidget() : nullptr; w; w = w->parentWidget()) {
        TfrmVT *vt = registry().value(w->window());
        if (vt && w->window()->isVisible())
            return vt;
    }
    // The window gone was deleted with its hiding (a dialog closed for good)
    // or no window is active yet: a described window still shown, the modal
    // one first, then one of the program's own (without a parent).
    TfrmVT *shown = nullptr;
    int rank = 0;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        QWidget *w = it.key();
        if (w == gone || !w->isVisible())
            continue;
        const int r = w->isModal() ? 3 : !w->parentWidget() ? 2 : 1;
        if (r > rank) {
            rank = r;
            shown = it.value();
        }
    }
    return shown;
}

} // namespace

class TfrmVT::Events : public QObject
{
public:
    Events(TfrmVT *owner, QWidget *window)
        : QObject(window)
        , m_owner(owner)
    {
        window->installEventFilter(this);
    }

    void detach() { m_owner = nullptr; }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!m_owner)
            return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            // A late activation of a window already hidden again says nothing.
            if (!m_owner->vtWindow()->isVisible())
                break;
            [[fallthrough]];
        case QEvent::Show:
            m_owner->pushDescription();
            if (TfrmInfoFenster *info = TfrmInfoFenster::instance(); info && info->property(kParked).toBool()) {
                info->setProperty(kParked, false);
                info->show();
            }
            m_owner->DockInfoWindow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            m_owner->DockInfoWindow();
            break;
        case QEvent::Hide: {
            // The info window follows the window the user is back in, once
            // the hiding is over; with none left it steps aside.
            TfrmInfoFenster *shown = TfrmInfoFenster::instance();
            if (!shown)
                break;
            QPointer<QWidget> gone = m_owner->vtWindow();
            QTimer::singleShot(0, shown, [gone] {
                TfrmInfoFenster *info = TfrmInfoFenster::instance();
                if (!info || (gone && gone->isVisible()))
                    return;
                if (TfrmVT *next = followedWindow(gone)) {
                    next->FollowedAgain();
                } else if (info->isVisible()) {
                    info->setProperty(kParked, true); // back with the next window shown
                    info->hide();
                }
            });
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    TfrmVT *m_owner;
};

TfrmVT::TfrmVT(QWidget *window)
    : m_window(window)
    , m_events(new Events(this, window))
{
    registry().insert(window, this);
    auto *help = new QShortcut(QKeySequence::HelpContents, window);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, m_events, [this] { ShowHelp(); });
    // The dialogs opened from this window without help of their own answer F1 with it.
    SetWindowHelp(window, [this] { ShowHelp(); });
}

TfrmVT::~TfrmVT()
{
    // The widget part is destroyed after this part; its events must no
    // longer reach it.
    m_events->detach();
    registry().remove(m_window);
}

void TfrmVT::FollowedAgain()
{
    pushDescription();
    DockInfoWindow();
}

QString TfrmVT::WndDescription() const
{
    return m_descriptionSet ? m_description : m_window->objectName();
}

void TfrmVT::SetWndDescription(const QString &description)
{
    m_description = description;
    m_descriptionSet = true;
    // A hidden window (one that follows a language switch, say) keeps its
    // text for when it is shown; the info window speaks of the visible one.
    if (m_window->isVisible())
        pushDescription();
}

void TfrmVT::pushDescription()
{
    // The internal name stands in for a missing description only in the
    // program; the user sees the window's caption instead.
    if (TfrmInfoFenster *info = TfrmInfoFenster::instance())
        info->SetText(m_descriptionSet ? m_description : m_window->windowTitle());
}

void TfrmVT::DockInfoWindow()
{
    TfrmInfoFenster *info = TfrmInfoFenster::instance();
    if (!info || !m_window->isVisible())
        return;
    // The frame as the desktop has it now (the widget learns of it later).
    const QWindow *handle = m_window->windowHandle();
    const QRect window = handle ? m_window->geometry().marginsAdded(handle->frameMargins()) : m_window->frameGeometry();
    const QSize size = info->frameGeometry().size();
    const QScreen *screen = m_window->screen();
    if (!screen || InfoWindowPos < 0 || InfoWindowPos > 3) {
        info->move(DockInfoPosition(InfoWindowPos, window, size, info->pos()));
        return;
    }
    const QRect area = screen->availableGeometry();
    // Beside the window on its side, else on the other side; kept whole on
    // the screen, and never over the window: its edges hold controls.
    const auto besideOn = [&](int position, const QRect &at) -> std::optional<QPoint> {
        QPoint place = DockInfoPosition(position, at, size, info->pos());
        if (place.x() < area.left() || place.x() + size.width() > area.right() + 1)
            return std::nullopt;
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
        return place;
    };
    std::optional<QPoint> place = besideOn(InfoWindowPos, window);
    if (!place)
        place = besideOn(InfoWindowPos ^ 1, window);
    // A window the desktop placed (the main window at its first start, say)
    // makes room where the screen holds both.
    if (!place && !m_window->testAttribute(Qt::WA_Moved) && !m_window->isMaximized() && !m_window->isFullScreen()
        && area.width() >= window.width() + size.width()) {
        const bool infoRight = InfoWindowPos == 1 || InfoWindowPos == 3;
        const int pairLeft = area.left() + (area.width() - window.width() - size.width()) / 2;
        QRect moved = window;
        moved.moveLeft(infoRight ? pairLeft : pairLeft + size.width());
        m_window->move(moved.topLeft());
        place = besideOn(InfoWindowPos, moved);
    }
    if (place)
        info->move(*place);
    info->SetRoomBeside(place.has_value());
}

void TfrmVT::ShowHelp() const
{
    ShowHelpTopic(m_helpContext);
}

} // namespace vt
