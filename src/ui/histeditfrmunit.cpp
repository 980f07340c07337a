/*
 * Lets the user edit a list of strings that the caller owns and pick one entry. The constructor
 * copies m_history into list rows, the buttons work on the rows alone, and done() writes them
 * back, so the referenced list must outlive the dialog. Each row holds its caption twice, as text
 * and as the last accepted caption. Code that sets captions blocks the list's signals, so that
 * itemEdited answers the user's edits and not the program's own.
 */
#include "ui/histeditfrmunit.h"

#include "common/messages.h"
#include "ui/helpkey.h"
#include "ui/helptopic.h"
#include "ui/skin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {
// The caption a row had before its latest edit.
constexpr int kAcceptedCaption = Qt::UserRole;
// Passed to ShowHelpTopic, which opens 96.htm, or index.htm when that page does not exist.
constexpr int kHelpContext = 96;
} // namespace

THistEditForm::THistEditForm(QStringList &history, int maximum, int language, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_history(history)
    , m_maximum(maximum)
    , m_language(language)
{
    setObjectName(QStringLiteral("HistEditForm"));
    setMinimumSize(205, 200);
    resize(256, 301);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    const auto tool = [&](const char *name, const char *glyph) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(QIcon(skin::Glyph(QLatin1String(glyph))));
        bar->addWidget(b);
        return b;
    };
    sbtnAdd = tool("sbtnAdd", "add");
    sbtnRemove = tool("sbtnRemove", "remove");
    sbtnModify = tool("sbtnModify", "modify");
    sbtnMoveUp = tool("sbtnMoveUp", "up");
    sbtnMoveDown = tool("sbtnMoveDown", "down");
    sbtnSelect = tool("sbtnSelect", "select");
    sbtnClear = tool("sbtnClear", "clear");
    sbtnHelp = tool("sbtnHelp", "help");
    bar->addStretch();

    HistListView = new QListWidget(this);
    HistListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double click is left out as an edit trigger because it selects the entry and closes the
    // dialog.
    HistListView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    StatusBar = new QLabel(this);
    StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(HistListView, 1);
    layout->addWidget(StatusBar);

    connect(sbtnAdd, &QToolButton::clicked, this, &THistEditForm::sbtnAddClick);
    connect(sbtnRemove, &QToolButton::clicked, this, &THistEditForm::sbtnRemoveClick);
    connect(sbtnModify, &QToolButton::clicked, this, &THistEditForm::sbtnModifyClick);
    connect(sbtnMoveUp, &QToolButton::clicked, this, &THistEditForm::sbtnMoveUpClick);
    connect(sbtnMoveDown, &QToolButton::clicked, this, &THistEditForm::sbtnMoveDownClick);
    connect(sbtnSelect, &QToolButton::clicked, this, &THistEditForm::sbtnSelectClick);
    connect(sbtnClear, &QToolButton::clicked, this, &THistEditForm::sbtnClearClick);
    connect(sbtnHelp, &QToolButton::clicked, this, [] { ShowHelpTopic(kHelpContext); });
    MarkHelpButton(sbtnHelp);
    connect(HistListView, &QListWidget::itemSelectionChanged, this, &THistEditForm::selectionChanged);
    connect(HistListView, &QListWidget::itemDoubleClicked, this, &THistEditForm::sbtnSelectClick);
    connect(HistListView, &QListWidget::itemChanged, this, &THistEditForm::itemEdited);

    for (const QString &entry : m_history)
        addRow(entry);
    // No selection signal has come yet, so the buttons that need a row are switched off here.
    selectionChanged();
    SetLanguage(language);
}

void THistEditForm::SetLanguage(int language)
{
    m_language = language;
    const auto t = [this](const char *id) { return m_st.text(QLatin1String(id), m_language); };
    setWindowTitle(t("txtTitle"));
    sbtnAdd->setToolTip(t("txtAdd"));
    sbtnRemove->setToolTip(t("txtRemove"));
    sbtnModify->setToolTip(t("txtModify"));
    sbtnMoveUp->setToolTip(t("txtMoveUp"));
    sbtnMoveDown->setToolTip(t("txtMoveDown"));
    sbtnSelect->setToolTip(t("txtSelect"));
    sbtnClear->setToolTip(t("txtClear"));
    sbtnHelp->setToolTip(t("txtHelp"));
    updateStatus();
}

QListWidgetItem *THistEditForm::addRow(const QString &caption)
{
    auto *item = new QListWidgetItem(caption);
    // List items are not editable by default, and editItem needs the flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(kAcceptedCaption, caption);
    const QSignalBlocker block(HistListView);
    HistListView->addItem(item);
    return item;
}

void THistEditForm::updateStatus()
{
    const int n = HistListView->count();
    StatusBar->setText(m_st.text(QStringLiteral("txtItems"), m_language) + QStringLiteral(": ") + QString::number(n)
                       + QStringLiteral(" / ") + QString::number(m_maximum));
    QFont f = StatusBar->font();
    // The maximum is shown, not enforced: with a maximum of 20, 21 rows turn the line bold and
    // nothing is cut off.
    f.setBold(n > m_maximum);
    StatusBar->setFont(f);
}

void THistEditForm::selectionChanged()
{
    const bool any = !HistListView->selectedItems().isEmpty();
    for (QToolButton *b : {sbtnRemove, sbtnModify, sbtnMoveUp, sbtnMoveDown, sbtnSelect})
        b->setEnabled(any);
}

// Runs when the row's text has already changed. The comparison is exact, so "Foo" and "foo" may
// both stand. With rows "a" and "b", changing "b" to "a" finds the other row and puts back the
// accepted "b".
void THistEditForm::itemEdited(QListWidgetItem *item)
{
    const QString caption = item->text();
    for (int i = 0; i < HistListView->count(); ++i) {
        QListWidgetItem *other = HistListView->item(i);
        if (other != item && other->text() == caption) {
            {
                const QSignalBlocker block(HistListView);
                item->setText(item->data(kAcceptedCaption).toString());
            }
            showInformation(m_st.text(QStringLiteral("txtDuplicateitem"), m_language));
            return;
        }
    }
    // setData raises itemChanged as an edit does, and would call this method again.
    const QSignalBlocker block(HistListView);
    item->setData(kAcceptedCaption, caption);
}

void THistEditForm::sbtnAddClick()
{
    // Blank rows go first, so that the new one is the only blank. Counting down keeps the
    // remaining indexes valid, and takeItem gives up ownership, hence the delete.
    for (int i = HistListView->count() - 1; i >= 0; --i)
        if (HistListView->item(i)->text().trimmed().isEmpty())
            delete HistListView->takeItem(i);
    QListWidgetItem *item = addRow(QString());
    HistListView->setCurrentItem(item);
    HistListView->editItem(item);
    updateStatus();
}

void THistEditForm::sbtnRemoveClick()
{
    // Deleting an item also takes it out of the list widget.
    qDeleteAll(HistListView->selectedItems());
    updateStatus();
}

QListWidgetItem *THistEditForm::selectedRow() const
{
    const QList<QListWidgetItem *> selected = HistListView->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // The current row can be unselected, after a Ctrl click for example.
    return selected.contains(HistListView->currentItem()) ? HistListView->currentItem() : selected.first();
}

void THistEditForm::sbtnModifyClick()
{
    if (QListWidgetItem *item = selectedRow())
        HistListView->editItem(item);
}

// Exchanges the contents and leaves the items in place. The signals stay blocked because after the
// first setText both rows hold the same caption, which itemEdited would report as a duplicate.
void THistEditForm::swapRows(int a, int b)
{
    const QSignalBlocker block(HistListView);
    QListWidgetItem *x = HistListView->item(a);
    QListWidgetItem *y = HistListView->item(b);
    const QString text = x->text();
    x->setText(y->text());
    y->setText(text);
    // The accepted captions must move along, or a later rejected edit would restore the
    // neighbour's caption.
    x->setData(kAcceptedCaption, x->text());
    y->setData(kAcceptedCaption, y->text());
    // The selection travels with the caption.
    const bool xs = x->isSelected();
    x->setSelected(y->isSelected());
    y->setSelected(xs);
}

// A selected row moves past its neighbour only when that neighbour is not
// selected, so a block of selected rows stops at the first or last row.
void THistEditForm::moveSelection(int direction)
{
    const int n = HistListView->count();
    for (int k = 0; k < n; ++k) {
        // The walk starts at the end the rows move towards. Moving B and C up in A B C gives B A
        // C, then B C A; started from the bottom, C would be held back by B and the block would
        // split.
        const int i = direction < 0 ? k : n - 1 - k;
        const int j = i + direction;
        if (j < 0 || j >= n)
            continue;
        if (HistListView->item(i)->isSelected() && !HistListView->item(j)->isSelected())
            swapRows(i, j);
    }
    // swapRows kept the list silent, so the buttons are refreshed here.
    selectionChanged();
}

void THistEditForm::sbtnMoveUpClick()
{
    moveSelection(-1);
}

void THistEditForm::sbtnMoveDownClick()
{
    moveSelection(1);
}

void THistEditForm::sbtnClearClick()
{
    if (askUser(MsgType::Confirmation, m_st.text(QStringLiteral("txtClearHistory"), m_language), MsgYes | MsgNo)
        != MsgYes)
        return;
    // m_history keeps its entries until done() runs.
    HistListView->clear();
    updateStatus();
}

void THistEditForm::sbtnSelectClick()
{
    QListWidgetItem *item = selectedRow();
    if (!item)
        return;
    // Set before accept(), which runs done() and closes the dialog.
    m_chosen = item->text();
    accept();
}

// accept() and reject() both end here, so the rows are written back whatever the result. Blank
// rows are dropped; other captions keep their outer spaces, since trimmed() serves just the test.
void THistEditForm::done(int result)
{
    m_history.clear();
    for (int i = 0; i < HistListView->count(); ++i) {
        const QString caption = HistListView->item(i)->text();
        if (!caption.trimmed().isEmpty())
            m_history << caption;
    }
    QDialog::done(result);
}

} // namespace vt
