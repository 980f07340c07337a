/*
 * Builds a dialog that cuts a text into keywords at a chosen separator and previews them in
 * numbered read-only fields. Showing it runs FormShow, which loads the text into Memo1 and, unless
 * it is empty, starts with the comma. After that a click on a radio button, focus leaving
 * edtSonstiges and the ticks of Timer1 lead to the member SplitIntoKeywords, which refills both
 * Keywords and the preview from Memo1.
 */
#include "submission/trennzeichenunit.h"

#include "common/messages.h"
#include "ui/languagefollow.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

tfrmtrennzeichen::tfrmtrennzeichen(const QString &text, QWidget *parent)
    : TfrmVTDialogfeld(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("frmTrennzeichen"));
    SetHelpContext(140);
    resize(520, 470);

    m_lblMemo = new QLabel(pnlMain);
    Memo1 = new QPlainTextEdit(pnlMain);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(90);

    RadioGroup1 = new QGroupBox(pnlMain);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_group = new QButtonGroup(this);
    auto *radioRow = new QHBoxLayout(RadioGroup1);
    for (int i = 0; i < 4; ++i) {
        RadioButtons[i] = new QRadioButton(RadioGroup1);
        // The button id is the loop index and must match the Separator values, because
        // ChosenSeparator returns this id and SplitIntoKeywords uses it as an array index.
        m_group->addButton(RadioButtons[i], i);
        radioRow->addWidget(RadioButtons[i]);
    }
    edtSonstiges = new QLineEdit(RadioGroup1);
    edtSonstiges->setObjectName(QStringLiteral("edtSonstiges"));
    edtSonstiges->setEnabled(false);
    // QLineEdit has no signal for gaining focus, so the focus events are caught in eventFilter.
    edtSonstiges->installEventFilter(this);
    radioRow->addWidget(edtSonstiges);

    m_grpPreview = new QGroupBox(pnlMain);
    auto *preview = new QGridLayout(m_grpPreview);
    for (int i = 0; i < kKeywordCount; ++i) {
        Key[i] = new QLineEdit(m_grpPreview);
        Key[i]->setObjectName(QStringLiteral("Key%1").arg(i + 1));
        Key[i]->setReadOnly(true);
        // The grid fills column by column, five rows each, with a label and a field side by side:
        // i = 7 gives label "8." in row 2, column 2, and its field in column 3.
        preview->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), m_grpPreview), i % 5, (i / 5) * 2);
        preview->addWidget(Key[i], i % 5, (i / 5) * 2 + 1);
    }

    auto *layout = new QVBoxLayout(pnlMain);
    layout->addWidget(m_lblMemo);
    layout->addWidget(Memo1);
    layout->addWidget(RadioGroup1);
    layout->addWidget(m_grpPreview, 1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &tfrmtrennzeichen::Timer1Timer);
    // idClicked follows a click but not setChecked, which is why FormShow calls RadioGroup1Click
    // itself.
    connect(m_group, &QButtonGroup::idClicked, this, &tfrmtrennzeichen::RadioGroup1Click);
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmtrennzeichen::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    m_lblMemo->setText(m_st.text(QStringLiteral("lblMemo")));
    RadioGroup1->setTitle(m_st.text(QStringLiteral("RadioGroup1")));
    for (int i = 0; i < 4; ++i)
        RadioButtons[i]->setText(m_st.text(QStringLiteral("Sep%1").arg(i)));
    m_grpPreview->setTitle(m_st.text(QStringLiteral("grpPreview")));
    btnAbbruch->setText(m_st.text(QStringLiteral("btnAbbruch")));
}

void tfrmtrennzeichen::showEvent(QShowEvent *event)
{
    TfrmVTDialogfeld::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not reset the user's choice.
    if (!event->spontaneous())
        FormShow();
}

void tfrmtrennzeichen::FormShow()
{
    SetWndDescription(m_st.text(QStringLiteral("ST_2")));
    for (QLineEdit *edit : Key)
        edit->clear();
    Memo1->setPlainText(m_text.trimmed());
    if (!Memo1->toPlainText().isEmpty()) {
        RadioButtons[SepComma]->setChecked(true);
        RadioGroup1Click();
    } else {
        showInformation(m_st.text(QStringLiteral("ST_3")));
    }
}

int tfrmtrennzeichen::ChosenSeparator() const
{
    return m_group->checkedId();
}

void tfrmtrennzeichen::RadioGroup1Click()
{
    // With SepOther the preview keeps its old content until edtSonstiges gets focus and the timer
    // ticks, or until focus leaves the field.
    const bool other = ChosenSeparator() == SepOther;
    edtSonstiges->setEnabled(other);
    if (!other)
        SplitIntoKeywords();
}

bool tfrmtrennzeichen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSonstiges) {
        if (event->type() == QEvent::FocusIn)
            edtSonstigesEnter();
        else if (event->type() == QEvent::FocusOut)
            edtSonstigesExit();
    }
    return TfrmVTDialogfeld::eventFilter(watched, event);
}

void tfrmtrennzeichen::edtSonstigesEnter()
{
    Timer1->start();
}

void tfrmtrennzeichen::edtSonstigesExit()
{
    Timer1->stop();
    // Text typed since the last tick is not in the preview yet, so the split runs once more.
    if (ChosenSeparator() == SepOther)
        SplitIntoKeywords();
}

void tfrmtrennzeichen::Timer1Timer()
{
    // An empty text is reported once, not every half second.
    if (!Memo1->toPlainText().isEmpty())
        SplitIntoKeywords();
}

void tfrmtrennzeichen::SplitIntoKeywords()
{
    for (QLineEdit *edit : Key)
        edit->clear();
    // Cleared before the check for empty text, so that an early return leaves no keywords of an
    // earlier split.
    Keywords = {};
    const QString text = Memo1->toPlainText();
    if (text.isEmpty()) {
        showInformation(m_st.text(QStringLiteral("ST_1")));
        return;
    }
    static const QString fixed[] = {QStringLiteral(","), QStringLiteral(" "), QStringLiteral(".")};
    const int chosen = ChosenSeparator();
    // The order of fixed follows SepComma, SepSpace, SepDot: id 2 gives ".". SepOther and -1 (no
    // button checked) both take the text of edtSonstiges.
    const QString separator = chosen >= 0 && chosen < SepOther ? fixed[chosen] : edtSonstiges->text();
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    Keywords = vt::SplitIntoKeywords(text, separator);
    for (int i = 0; i < kKeywordCount; ++i)
        Key[i]->setText(Keywords[i]);
}

} // namespace vt
