/*
 * Shows a small floating panel with a text and hides it for message boxes or for lack of room
 * beside a window. One instance is held in g_instance, from Create until it is destroyed. An
 * application-wide event filter notices message boxes opening and closing, while SetRoomBeside
 * reports the room. Separate flags for the two reasons remember that the code itself hid the
 * panel, and it is shown again only if the setting IDInfoFenster is still on.
 */
#include "ui/infofensterunit.h"

#include "common/globvars.h"
#include "ui/grafikbutton.h"
#include "ui/grafikpanel.h"
#include "ui/languagefollow.h"
#include "ui/skin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>

namespace vt {

namespace {
TfrmInfoFenster *g_instance = nullptr;
const QColor kBodyColor(0x8b, 0xcf, 0xfe);
const QColor kFrameColor(0x1f, 0x5f, 0xa8);
} // namespace

QPoint DockInfoPosition(int position, const QRect &window, const QSize &info, const QPoint &current)
{
    // For a window at 300,100 sized 800 x 600 and an info of 193 x 223, position 0 gives 107,100
    // and position 3 gives 1100,477. The width is added because QRect::right() would be one pixel
    // short.
    const int l = window.left(), t = window.top(), w = window.width(), h = window.height();
    switch (position) {
    case 0: return QPoint(l - info.width(), t);
    case 1: return QPoint(l + w, t);
    case 2: return QPoint(l - info.width(), t + h - info.height());
    case 3: return QPoint(l + w, t + h - info.height());
    default: return current;
    }
}

TfrmInfoFenster *TfrmInfoFenster::instance()
{
    return g_instance;
}

TfrmInfoFenster *TfrmInfoFenster::Create()
{
    if (!g_instance)
        g_instance = new TfrmInfoFenster;
    return g_instance;
}

void TfrmInfoFenster::Release()
{
    // The destructor clears g_instance, so a second call deletes null, which does nothing, and
    // Create can build a new window.
    delete g_instance;
}

TfrmInfoFenster::TfrmInfoFenster()
    // A tool window of the program: above the program's own windows, never
    // above other programs'.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInfoFenster"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(193, 223);

    GP = new TGrafikPanel(this);
    // Takes its size from the fixed size set above, so the order matters.
    GP->setGeometry(rect());
    GP->SetColor(kBodyColor);
    GP->SetPictures(skin::PanelPictures(kFrameColor));

    LB_Text = new QLabel(GP);
    LB_Text->setGeometry(11, 28, 172, 189);
    LB_Text->setWordWrap(true);
    LB_Text->setTextFormat(Qt::PlainText);
    LB_Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = LB_Text->font();
    bold.setBold(true);
    LB_Text->setFont(bold);

    GB = new TGrafikButton(GP);
    GB->setGeometry(167, 3, 24, 24);
    GB->SetPictures(skin::CloseButtonPictures(GB->size(), kFrameColor));
    connect(GB, &TGrafikButton::clicked, this, &QWidget::close);

    LB_Text->setText(m_st.text(QStringLiteral("LB_Text")));
    FollowLanguage(this, [this] { ApplyLanguage(); });
    // Message boxes come from every part of the program; their showing is
    // seen where all events pass.
    qApp->installEventFilter(this);
}

TfrmInfoFenster::~TfrmInfoFenster()
{
    qApp->removeEventFilter(this);
    g_instance = nullptr;
}

bool TfrmInfoFenster::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && box->isWindow()) {
            if (type == QEvent::Show) {
                if (!m_messageBoxes.contains(box)) {
                    m_messageBoxes.append(box);
                    connect(box, &QObject::destroyed, this, &TfrmInfoFenster::messageBoxGone, Qt::UniqueConnection);
                }
                // A second box finds the window hidden already and changes nothing. If the window
                // was not visible before the first box, the flag stays unset, and closing the box
                // does not bring it up.
                if (isVisible()) {
                    m_steppedAside = true;
                    hide();
                }
            } else {
                m_messageBoxes.removeAll(box);
                messageBoxGone();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmInfoFenster::messageBoxGone()
{
    // Entries of boxes that were destroyed have become null by now. The window waits until the
    // last box is gone.
    m_messageBoxes.removeAll(nullptr);
    if (!m_messageBoxes.isEmpty() || !m_steppedAside)
        return;
    m_steppedAside = false;
    if (m_noRoom) {
        // The reason for being hidden passes from the box to the lack of room, so showing it is
        // now up to SetRoomBeside.
        m_asideForRoom = true;
        return;
    }
    // Unless the user closed it meanwhile.
    if (RegistryEintraege.IDInfoFenster)
        show();
}

void TfrmInfoFenster::SetRoomBeside(bool room)
{
    m_noRoom = !room;
    if (!room) {
        if (isVisible()) {
            m_asideForRoom = true;
            hide();
        }
        return;
    }
    if (!m_asideForRoom)
        return;
    m_asideForRoom = false;
    if (m_messageBoxes.isEmpty() && !m_steppedAside && RegistryEintraege.IDInfoFenster)
        show();
}

void TfrmInfoFenster::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    // The welcome text follows the language until a window replaces it.
    for (int lang = LangEnglish; lang <= LangFrench; ++lang)
        if (LB_Text->text() == m_st.text(QStringLiteral("LB_Text"), lang))
            LB_Text->setText(m_st.text(QStringLiteral("LB_Text")));
}

void TfrmInfoFenster::SetText(const QString &text)
{
    LB_Text->setText(text);
}

QString TfrmInfoFenster::Text() const
{
    return LB_Text->text();
}

// Reached by closing, as with the button, but not by hide(), so stepping aside leaves the setting
// on.
void TfrmInfoFenster::closeEvent(QCloseEvent *event)
{
    // Takes effect in "vt.ini" with the next save of the settings.
    RegistryEintraege.IDInfoFenster = false;
    event->accept();
}

} // namespace vt
