/*
 * Places three radio buttons and a date picker by hand in one row of a group box. RadioClick
 * handles the user's clicks and SetItemIndex the program's choice; both bring the checked button,
 * the enabled state of the picker and m_itemIndex into line, but a click alone emits selected.
 */
#include "ui/datebox.h"

#include <QDateEdit>
#include <QRadioButton>

namespace vt {

namespace {
constexpr int kGap = 2;
} // namespace

TDateBox::TDateBox(QWidget *parent)
    : QGroupBox(parent)
    , m_items{QStringLiteral("Nie"), QStringLiteral("Sofort"), QStringLiteral("Datum")}
{
    for (QRadioButton *&b : m_buttons) {
        b = new QRadioButton(this);
        // Unchecking all three must be possible.
        b->setAutoExclusive(false);
        b->resize(50, b->sizeHint().height());
        // clicked is not emitted by setChecked, so the handlers can check and uncheck buttons
        // without calling themselves again.
        connect(b, &QRadioButton::clicked, this, [this, b] { RadioClick(b); });
    }
    m_picker = new QDateEdit(QDate::currentDate(), this);
    m_picker->setCalendarPopup(true);
    m_picker->resize(80, m_picker->sizeHint().height());
    m_picker->setEnabled(false);
    connect(m_picker, &QDateEdit::dateChanged, this, [this] { emit dateChanged(m_picker); });
    UpdateCaptions();
    LayOut();
}

void TDateBox::LayOut()
{
    // With the starting width of 50 and the gap of 2 the buttons stand at 8, 60 and 112, and the
    // picker at 164.
    int left = 8;
    for (QRadioButton *b : m_buttons) {
        b->move(left, 16);
        left += b->width() + kGap;
    }
    m_picker->move(left, 13);
}

void TDateBox::SetItemIndex(int index)
{
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setChecked(i == index);
    m_picker->setEnabled(index == 2);
    m_itemIndex = index;
}

void TDateBox::SetItems(const QStringList &items)
{
    m_items = items;
    UpdateCaptions();
}

void TDateBox::UpdateCaptions()
{
    for (int i = 0; i < 3 && i < m_items.size(); ++i)
        m_buttons[i]->setText(m_items[i]);
}

int TDateBox::Button1Width() const
{
    return m_buttons[0]->width();
}

int TDateBox::Button2Width() const
{
    return m_buttons[1]->width();
}

int TDateBox::Button3Width() const
{
    return m_buttons[2]->width();
}

int TDateBox::DatePickerWidth() const
{
    return m_picker->width();
}

// index must be 0 to 2. A new width shifts everything to the right of the button, hence the new
// layout.
void TDateBox::SetButtonWidth(int index, int width)
{
    m_buttons[index]->resize(width, m_buttons[index]->height());
    LayOut();
}

void TDateBox::SetButton1Width(int width)
{
    SetButtonWidth(0, width);
}

void TDateBox::SetButton2Width(int width)
{
    SetButtonWidth(1, width);
}

void TDateBox::SetButton3Width(int width)
{
    SetButtonWidth(2, width);
}

void TDateBox::SetDatePickerWidth(int width)
{
    m_picker->resize(width, m_picker->height());
}

QDate TDateBox::Date() const
{
    return m_picker->date();
}

void TDateBox::SetDate(const QDate &date)
{
    m_picker->setDate(date);
}

// Clicking the checked button would uncheck it, as the buttons are not exclusive; the loop checks
// it again, so a click cannot end with no choice.
void TDateBox::RadioClick(QRadioButton *button)
{
    // The buttons are not exclusive by themselves; a click chooses one.
    for (QRadioButton *b : m_buttons)
        b->setChecked(b == button);
    m_picker->setEnabled(m_buttons[2]->isChecked());
    m_itemIndex = -1;
    for (int i = 0; i < 3; ++i)
        if (m_buttons[i]->isChecked())
            m_itemIndex = i;
    emit selected(button);
}

} // namespace vt
