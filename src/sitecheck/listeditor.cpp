/*
 * Joins an input field, a list and a column of buttons, and keeps the buttons' enabled state in
 * step with both. Signals lead to private handlers that check the input or ask the user and then
 * change the list. The entries live in the list widget itself, so Items and SetItems read and
 * write it directly. The questions asked before deleting come from SetTexts, so a caller sets the
 * texts before the editor is used.
 */
#include "sitecheck/listeditor.h"

#include "common/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vt {

TListEditor::TListEditor(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    Label = new QLabel(this);
    Edit = new QLineEdit(this);
    Label->setBuddy(Edit);
    List = new QListWidget(this);
    btAdd = new QPushButton(this);
    btDelete = new QPushButton(this);
    btClear = new QPushButton(this);
    grid->addWidget(Label, 0, 0);
    grid->addWidget(Edit, 0, 1);
    grid->addWidget(btAdd, 0, 2);
    // The list covers rows 1 to 4 in two columns, which leaves the third column beside it for up
    // to four buttons.
    grid->addWidget(List, 1, 0, 4, 2);
    grid->addWidget(btDelete, 1, 2);
    grid->addWidget(btClear, 2, 2);
    grid->setRowStretch(4, 1);
    connect(btAdd, &QPushButton::clicked, this, &TListEditor::add);
    connect(Edit, &QLineEdit::returnPressed, this, &TListEditor::add);
    connect(btDelete, &QPushButton::clicked, this, &TListEditor::remove);
    connect(btClear, &QPushButton::clicked, this, &TListEditor::clear);
    connect(Edit, &QLineEdit::textChanged, this, &TListEditor::updateButtons);
    connect(List, &QListWidget::currentRowChanged, this, &TListEditor::updateButtons);
    updateButtons();
}

QStringList TListEditor::Items() const
{
    QStringList items;
    for (int i = 0; i < List->count(); ++i)
        items << List->item(i)->text();
    return items;
}

void TListEditor::SetItems(const QStringList &Items)
{
    List->clear();
    List->addItems(Items);
    updateButtons();
}

void TListEditor::SetTexts(const QString &Label_, const QString &Add, const QString &Delete, const QString &Clear,
                           const QString &AskDelete, const QString &AskClear)
{
    Label->setText(Label_);
    btAdd->setText(Add);
    btDelete->setText(Delete);
    btClear->setText(Clear);
    m_askDelete = AskDelete;
    m_askClear = AskClear;
}

void TListEditor::EnableOrdering(const QString &Up, const QString &Down)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    // The buttons are made and connected once. A later call, say after a language change, only
    // replaces their texts.
    if (!btUp) {
        btUp = new QPushButton(this);
        btDown = new QPushButton(this);
        grid->addWidget(btUp, 3, 2);
        grid->addWidget(btDown, 4, 2, Qt::AlignTop);
        connect(btUp, &QPushButton::clicked, this, [this] { move(-1); });
        connect(btDown, &QPushButton::clicked, this, [this] { move(1); });
        List->setDragDropMode(QAbstractItemView::InternalMove);
    }
    btUp->setText(Up);
    btDown->setText(Down);
    updateButtons();
}

void TListEditor::add()
{
    const QString text = Edit->text().trimmed();
    // Accept is optional. When it refuses, the text stays in the field so that it can be
    // corrected.
    if (text.isEmpty() || (Accept && !Accept(text)))
        return;
    List->addItem(text);
    Edit->clear();
    updateButtons();
}

void TListEditor::remove()
{
    const int row = List->currentRow();
    if (row < 0 || askUser(MsgType::Confirmation, m_askDelete, MsgYes | MsgNo, MsgNo) != MsgYes)
        return;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete List->takeItem(row);
    updateButtons();
}

void TListEditor::clear()
{
    if (List->count() == 0 || askUser(MsgType::Confirmation, m_askClear, MsgYes | MsgNo, MsgNo) != MsgYes)
        return;
    List->clear();
    updateButtons();
}

void TListEditor::move(int By)
{
    const int row = List->currentRow();
    const int to = row + By;
    if (row < 0 || to < 0 || to >= List->count())
        return;
    // The item is taken out before insertItem runs, so the target row counts in the shortened
    // list: in a, b, c, moving b by 1 leaves a, c and inserts at 2, giving a, c, b.
    List->insertItem(to, List->takeItem(row));
    List->setCurrentRow(to);
}

void TListEditor::updateButtons()
{
    btAdd->setEnabled(!Edit->text().trimmed().isEmpty());
    const bool selected = List->currentRow() >= 0 && List->count() > 0;
    btDelete->setEnabled(selected);
    // Up and Down exist only after EnableOrdering.
    if (btUp) {
        btUp->setEnabled(selected);
        btDown->setEnabled(selected);
    }
}

} // namespace vt
