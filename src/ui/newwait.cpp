/*
 * Keeps one wait box on screen while a caller works in a loop, and reports through
 * WaitDialogAborted that the user wants to stop. ShowWaitDialog creates or reuses the box and
 * clears the flag, the SetWait routines update it and let events through, and HideWaitDialog
 * destroys it. The flag interrupts nothing by itself; the caller has to test it. Meanwhile the box
 * watches all application events, hides when a modal window appears and returns once the last of
 * them has gone.
 */
#include "ui/newwait.h"

#include "ui/languagefollow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

namespace vt {

bool WaitDialogAborted = false;

namespace {

// Becomes null by itself when the owner is destroyed and takes the box with it, so the next
// ShowWaitDialog creates a new one.
QPointer<TfrmWaitDialog> g_dialog;

constexpr int kClientWidth = 284;
constexpr int kClientHeight = 93;
constexpr int kBarHeight = 16;
constexpr int kAbortHeight = 25;

} // namespace

// 50 of 200 gives 5000 / 200 = 25. From 16777216 on both counts are scaled: 16777216 of 33554432
// becomes 131072 * 100 / 262144 = 50.
std::optional<int> WaitProgressPosition(int done, int total)
{
    // 32-bit arithmetic as the bar has always used: large counts are scaled
    // down by 128 first so that done * 100 cannot overflow.
    uint32_t d = uint32_t(done);
    uint32_t t = uint32_t(total);
    if (done < (1 << 24)) {
        d = d * 100u;
    } else {
        d = (d >> 7) * 100u;
        t >>= 7;
    }
    // Also reached when a large done meets a total below 128, which the shift turns into 0.
    if (t == 0)
        return std::nullopt;
    // Read back as signed, so a small negative done gives a negative position. Dividing in 64 bits
    // keeps INT32_MIN / -1 from overflowing.
    const int64_t position = int64_t(int32_t(d)) / int64_t(int32_t(t));
    return int(std::clamp<int64_t>(position, INT32_MIN, INT32_MAX));
}

TfrmWaitDialog::TfrmWaitDialog(QWidget *owner, int language)
    // A dialog of its owner: above the owner's window, never above other
    // programs' windows.
    : QDialog(owner ? owner->window() : QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_language(language)
{
    setObjectName(QStringLiteral("frmWaitDialog"));
    pnLabel = new QFrame(this);
    pnLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    WaitLabel = new QLabel(pnLabel);
    WaitLabel->setTextFormat(Qt::PlainText);
    WaitProgressBar = new QProgressBar(this);
    WaitProgressBar->setRange(0, 100);
    WaitProgressBar->setValue(0);
    WaitProgressBar->setTextVisible(false);
    WaitProgressBar->setFixedHeight(kBarHeight);
    pnlBut = new QFrame(this);
    pnlBut->setFixedHeight(36);
    btnAbbruch = new QPushButton(pnlBut);
    btnAbbruch->setFixedSize(75, kAbortHeight);
    auto *buttonRow = new QHBoxLayout(pnlBut);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(btnAbbruch);
    buttonRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnLabel, 1);
    layout->addWidget(WaitProgressBar);
    layout->addWidget(pnlBut);
    setFixedSize(kClientWidth, kClientHeight);

    connect(btnAbbruch, &QPushButton::clicked, this, [] { WaitDialogAborted = true; });
    FollowLanguage(this, [this] { ApplyLanguage(); });
    // Boxes come from every part of the program; their showing is seen
    // where all events pass.
    qApp->installEventFilter(this);
}

void TfrmWaitDialog::ApplyLanguage()
{
    btnAbbruch->setText(m_language ? m_st.text(QStringLiteral("btnAbbruch"), m_language)
                                   : m_st.text(QStringLiteral("btnAbbruch")));
}

// Only observes: every event goes on to the base class. A box leaves the list when it hides or,
// through destroyed, when it is deleted.
bool TfrmWaitDialog::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched != this && watched->isWidgetType()) {
        auto *box = static_cast<QWidget *>(watched);
        if (type == QEvent::Show && box->isWindow() && box->isModal()) {
            if (!m_boxes.contains(box)) {
                m_boxes.append(box);
                connect(box, &QObject::destroyed, this, &TfrmWaitDialog::boxGone, Qt::UniqueConnection);
            }
            // Only a box that was visible is marked, so boxGone does not show one that was hidden
            // for another reason.
            if (isVisible()) {
                m_steppedAside = true;
                hide();
            }
        } else if (type == QEvent::Hide && m_boxes.contains(box)) {
            m_boxes.removeAll(box);
            boxGone();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// While the box stands aside nothing is shown here; boxGone does it later.
void TfrmWaitDialog::Reveal()
{
    if (!m_steppedAside)
        show();
}

void TfrmWaitDialog::boxGone()
{
    // Deleted boxes have turned into null pointers by now.
    m_boxes.removeAll(nullptr);
    if (!m_boxes.isEmpty() || !m_steppedAside)
        return;
    m_steppedAside = false;
    show();
}

void TfrmWaitDialog::LayoutText(const QString &text)
{
    // The caller may just have changed the box's size or parts; without this the panel would still
    // report its old size.
    layout()->activate();
    const int pw = pnLabel->width();
    const int ph = pnLabel->height();
    // Wrapping left on from an earlier text would distort the one-line width measured below.
    WaitLabel->setWordWrap(false);
    WaitLabel->setText(text);
    const QSize natural = WaitLabel->sizeHint();
    if (natural.width() > pw - 10) {
        WaitLabel->setWordWrap(true);
        WaitLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        WaitLabel->setGeometry(pnLabel->contentsRect().adjusted(4, 0, -4, 0));
    } else {
        WaitLabel->setAlignment(Qt::AlignCenter);
        // In a panel 50 high, a line of 16 starts at (50 - 16) / 2 = 17; a text taller than the
        // panel starts at 0.
        const int h = natural.height();
        WaitLabel->setGeometry(5, h < ph ? (ph - h) / 2 : 0, pw - 10, h);
    }
}

// Does not call the base class, which would go through reject() and, as that leaves the box open,
// refuse to close.
void TfrmWaitDialog::closeEvent(QCloseEvent *event)
{
    WaitDialogAborted = true;
    event->accept();
}

void TfrmWaitDialog::reject()
{
    // Escape aborts where the box offers Abort; the box stays until its
    // caller hides it.
    if (!pnlBut->isHidden())
        WaitDialogAborted = true;
}

bool ShowWaitDialog(QWidget *owner, const QString &caption, const QString &text, bool showProgress, bool showAbort)
{
    try {
        if (!g_dialog)
            g_dialog = new TfrmWaitDialog(owner, TextLanguage::current());
        WaitDialogAborted = false;
        g_dialog->setWindowTitle(caption);
        // The height follows the parts shown, also when the box is reused.
        const int height = kClientHeight - (showProgress ? 0 : kBarHeight) - (showAbort ? 0 : kAbortHeight);
        // With a bar but no Abort button: 93 - 0 - 25 = 68.
        g_dialog->setFixedSize(kClientWidth, height);
        g_dialog->WaitProgressBar->setVisible(showProgress);
        g_dialog->pnlBut->setVisible(showAbort);
        g_dialog->LayoutText(text);
        g_dialog->Reveal();
        // Lets the box paint before the caller goes back to work.
        QCoreApplication::processEvents();
        return true;
    } catch (...) {
        return false;
    }
}

void SetWaitText(const QString &text)
{
    if (!WaitDialogAborted && g_dialog)
        g_dialog->LayoutText(text);
    // Clicks on Abort arrive here while the caller's loop is running.
    QCoreApplication::processEvents();
}

void SetWaitProgress(int done, int total)
{
    if (!WaitDialogAborted && g_dialog) {
        // Without a position the bar stays where it was; 300 of 200 gives 150 and is shown as 100.
        if (const std::optional<int> position = WaitProgressPosition(done, total))
            g_dialog->WaitProgressBar->setValue(std::clamp(*position, 0, 100));
    }
    QCoreApplication::processEvents();
}

bool HideWaitDialog()
{
    if (!g_dialog)
        return false;
    TfrmWaitDialog *dialog = g_dialog;
    // Cleared first, so that code run by the hiding or deletion finds no box. WaitDialogAborted
    // keeps its value for the caller.
    g_dialog = nullptr;
    dialog->hide();
    delete dialog;
    return true;
}

TfrmWaitDialog *WaitDialogInstance()
{
    return g_dialog;
}

} // namespace vt
