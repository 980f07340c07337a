#include "ui/formmitinfofenster.h"

#include "common/globvars.h"
#include "ui/helptopic.h"
#include "ui/infofensterunit.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace vt {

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
        case QEvent::Show:
        case QEvent::WindowActivate:
            m_owner->pushDescription();
            m_owner->DockInfoWindow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            m_owner->DockInfoWindow();
            break;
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
    auto *help = new QShortcut(QKeySequence::HelpContents, window);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, m_events, [this] { ShowHelp(); });
}

TfrmVT::~TfrmVT()
{
    // The widget part is destroyed after this part; its events must no
    // longer reach it.
    m_events->detach();
}

QString TfrmVT::WndDescription() const
{
    return m_descriptionSet ? m_description : m_window->objectName();
}

void TfrmVT::SetWndDescription(const QString &description)
{
    m_description = description;
    m_descriptionSet = true;
    pushDescription();
}

void TfrmVT::pushDescription()
{
    if (TfrmInfoFenster *info = TfrmInfoFenster::instance())
        info->SetText(WndDescription());
}

void TfrmVT::DockInfoWindow()
{
    TfrmInfoFenster *info = TfrmInfoFenster::instance();
    if (!info || !m_window->isVisible())
        return;
    info->move(DockInfoPosition(InfoWindowPos, m_window->frameGeometry(), info->frameGeometry().size(),
                                info->pos()));
}

void TfrmVT::ShowHelp() const
{
    ShowHelpTopic(m_helpContext);
}

} // namespace vt
