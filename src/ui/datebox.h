#pragma once

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

namespace vt {

// A group box with the choices never / immediately / on a date, and a date
// picker that is enabled only for the third choice.
class TDateBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TDateBox(QWidget *parent = nullptr);

    // 0 never, 1 immediately, 2 date, -1 none chosen. Any other value is
    // kept too and leaves every choice unchecked.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);

    // Captions of the three choices; missing items leave their caption.
    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items);
    void UpdateCaptions();

    int Button1Width() const;
    int Button2Width() const;
    int Button3Width() const;
    int DatePickerWidth() const;
    void SetButton1Width(int width);
    void SetButton2Width(int width);
    void SetButton3Width(int width);
    void SetDatePickerWidth(int width);

    QDate Date() const;
    void SetDate(const QDate &date);

    QRadioButton *Button(int index) const { return m_buttons[index]; }
    QDateEdit *DatePicker() const { return m_picker; }

signals:
    // A choice was clicked (ItemIndex is already updated).
    void selected(QRadioButton *button);
    void dateChanged(QDateEdit *picker);

private:
    void RadioClick(QRadioButton *button);
    void SetButtonWidth(int index, int width);
    void LayOut();

    QStringList m_items;
    int m_itemIndex = -1;
    QRadioButton *m_buttons[3];
    QDateEdit *m_picker;
};

} // namespace vt
