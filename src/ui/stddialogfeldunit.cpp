/*
 * Provides the frame that dialogs share: a content panel above a row of buttons, with the buttons
 * placed by hand and not by a layout. Showing and resizing both lead to ArrangeButtons, which
 * collects the buttons that are not hidden and lets ArrangeButtonLefts work out their positions.
 * After a show that the program itself caused, FocusContent moves the focus from the button row
 * into the content. Derived dialogs that override these event handlers must call them here, or the
 * buttons stay stacked at the left edge.
 */
#include "ui/stddialogfeldunit.h"

#include "ui/languagefollow.h"

#include <QFrame>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vt {

std::vector<int> ArrangeButtonLefts(const std::vector<ArrangedButton> &buttons, int dialogWidth)
{
    // Indexes into buttons in their order on the panel.
    std::vector<size_t> order;
    // Each button is compared only with the one now in front, so this is no full sort: tags 0, 0,
    // 1 give the order 2, 0, 1, while tags 5, 1, 3 keep theirs. Equal tags never move a button.
    for (size_t i = 0; i < buttons.size(); ++i) {
        order.push_back(i);
        if (order.size() > 1 && buttons[i].tag > buttons[order.front()].tag) {
            order.pop_back();
            order.insert(order.begin(), i);
        }
    }
    std::vector<int> lefts(buttons.size(), 0);
    const int n = int(order.size());
    if (n == 0)
        return lefts;
    // k is a place on the panel, not an index into buttons; order translates between the two.
    const auto width = [&](int k) { return buttons[order[k]].width; };
    std::vector<int> pos(n);
    int leftOfMiddle, rightOfMiddle;
    if (n % 2 == 1) {
        const int mid = n / 2;
        // Three buttons of 75 in a width of 447: the middle one is at (447 - 75) / 2 = 186, its
        // neighbours at 101 and 271.
        pos[mid] = (dialogWidth - width(mid)) / 2;
        leftOfMiddle = mid - 1;
        rightOfMiddle = mid + 1;
    } else {
        const int m = n / 2;
        // Two buttons of 75 in a width of 447: half is 223, so they start at 143 and 228 with 10
        // pixels between them. Neither loop below runs then.
        pos[m - 1] = dialogWidth / 2 - 5 - width(m - 1);
        pos[m] = dialogWidth / 2 + 5;
        leftOfMiddle = m - 2;
        rightOfMiddle = m + 1;
    }
    for (int k = leftOfMiddle; k >= 0; --k)
        pos[k] = pos[k + 1] - width(k) - 10;
    for (int k = rightOfMiddle; k < n; ++k)
        pos[k] = pos[k - 1] + width(k - 1) + 10;
    // Back from panel order to the caller's order, so that lefts[i] belongs to buttons[i].
    for (int k = 0; k < n; ++k)
        lefts[order[k]] = pos[k];
    return lefts;
}

TfrmVTDialogfeld::TfrmVTDialogfeld(QWidget *parent)
    : QDialog(parent)
    , TfrmVT(this)
{
    setObjectName(QStringLiteral("frmVTDialogfeld"));
    resize(447, 419);

    auto *layout = new QVBoxLayout(this);
    // With no margins the button panel is as wide as the dialog, which ArrangeButtons relies on
    // when it centres by the dialog's width.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pnlButtons->setFixedHeight(33);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(pnlButtons);

    const auto makeButton = [this](const char *name) {
        auto *b = new QPushButton(pnlButtons);
        b->setObjectName(QLatin1String(name));
        // The left position of 0 is provisional; ArrangeButtons changes it later and keeps the top
        // of 6.
        b->setGeometry(0, 6, 75, 23);
        return b;
    };
    btnOK = makeButton("btnOK");
    btnAbbruch = makeButton("btnAbbruch");
    btnHilfe = makeButton("btnHilfe");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ShowHelp(); });

    FollowLanguage(this, [this] {
        btnOK->setText(m_stBase.text(QStringLiteral("btnOK")));
        btnAbbruch->setText(m_stBase.text(QStringLiteral("btnAbbruch")));
        btnHilfe->setText(m_stBase.text(QStringLiteral("btnHilfe")));
    });
}

void TfrmVTDialogfeld::ArrangeButtons()
{
    if (pnlButtons->isHidden())
        return;
    // Filled in step with items, so one index serves both and the resulting positions.
    std::vector<QPushButton *> buttons;
    std::vector<ArrangedButton> items;
    for (QObject *child : pnlButtons->children()) {
        auto *b = qobject_cast<QPushButton *>(child);
        if (!b || b->isHidden())
            continue;
        buttons.push_back(b);
        // A button without the "Tag" property counts as 0, since an invalid QVariant converts to
        // 0.
        items.push_back({b->width(), b->property("Tag").toInt()});
    }
    const std::vector<int> lefts = ArrangeButtonLefts(items, width());
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->move(lefts[i], buttons[i]->y());
}

void TfrmVTDialogfeld::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ArrangeButtons();
}

void TfrmVTDialogfeld::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ArrangeButtons();
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the user's focus is then left where it was.
    if (!event->spontaneous())
        FocusContent();
}

// Of a set of choices, the one that is chosen takes the focus: the arrow
// keys then move the choice itself, and Enter takes the one shown.
QWidget *TfrmVTDialogfeld::CheckedChoice(QWidget *First) const
{
    auto *radio = qobject_cast<QRadioButton *>(First);
    if (!radio || radio->isChecked() || !radio->parentWidget())
        return First;
    // Without a button group, the radio buttons that exclude each other are those with the same
    // parent, so the direct children are searched.
    const QList<QAbstractButton *> peers = radio->group()
        ? radio->group()->buttons()
        : radio->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    for (QAbstractButton *peer : peers) {
        // A disabled or hidden button could not take the focus, so First is used instead.
        if (qobject_cast<QRadioButton *>(peer) && peer->isChecked() && peer->isEnabled() && peer->isVisibleTo(this))
            return peer;
    }
    return First;
}

void TfrmVTDialogfeld::FocusContent()
{
    // The buttons are made before the content, so they come first in the
    // focus chain: without this a dialog would open on OK (or on Cancel while
    // OK is greyed out), a typed value would go nowhere and Enter would press
    // that button.
    QWidget *focus = focusWidget();
    // Focus that a derived dialog has already put into its content is kept.
    if (focus && !pnlButtons->isAncestorOf(focus))
        return;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        // The chain is a ring that leads back to the dialog, which ends the walk; if nothing fits,
        // the focus stays as it is. isVisibleTo also works before the dialog is on screen.
        if (pnlMain->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            // With the Tab reason a line edit selects its text, so typing replaces it.
            CheckedChoice(w)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace vt
