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
#include <algorithm>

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
    return nullptr;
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
            m_owner->DockInfoWindow();
            if (TfrmInfoFenster *info = TfrmInfoFenster::instance(); info && info->property(kParked).toBool()) {
                info->setProperty(kParked, false);
                info->show();
            }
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
    QPoint place = DockInfoPosition(InfoWindowPos, m_window->frameGeometry(), info->frameGeometry().size(),
                                    info->pos());
    // Beside a window that fills the screen the info window would be cut
    // off; it stays whole on the window's screen instead.
    if (const QScreen *screen = m_window->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = info->frameGeometry().size();
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    info->move(place);
}

void TfrmVT::ShowHelp() const
{
    ShowHelpTopic(m_helpContext);
}

} // namespace vt
