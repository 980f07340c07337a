#pragma once

#include "common/stringtable.h"
#include "submission/engine/detailrules.h"
#include "ui/stddialogfeldunit.h"

#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTimer;

namespace vt {

// Splits text from the clipboard into up to fifteen keywords at a separator
// the user chooses, with a preview of the result.
class tfrmtrennzeichen : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    enum Separator { SepComma, SepSpace, SepDot, SepOther };

    explicit tfrmtrennzeichen(const QString &text, QWidget *parent = nullptr);

    // The result after OK (empty entries included).
    std::array<QString, kKeywordCount> Keywords;

    void FormShow();
    void RadioGroup1Click();
    void edtSonstigesEnter();
    void edtSonstigesExit();
    void Timer1Timer();
    void SplitIntoKeywords();

    QPlainTextEdit *Memo1;
    QGroupBox *RadioGroup1;
    std::array<QRadioButton *, 4> RadioButtons{};
    QLineEdit *edtSonstiges;
    std::array<QLineEdit *, kKeywordCount> Key{};
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyLanguage();
    int ChosenSeparator() const;

    StringTable m_st{QStringLiteral("trennzeichen")};
    QString m_text;
    QButtonGroup *m_group;
    QLabel *m_lblMemo;
    QGroupBox *m_grpPreview;
};

} // namespace vt
