#pragma once

#include "common/globvars.h"
#include "common/stringtable.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace vt {

class TVTURL;

// One numbered hint: its texts in the hint dialog's string table, its help
// topic, its class (0 hint, 1 tip, 2 warning; the options dialog groups the
// switches by it) and the settings switch that keeps it on.
struct THinweis {
    const char *captionId;
    const char *bodyId;
    int helpContext;
    int hintClass;
    bool TRegistryEintraege::*setting;
};

inline constexpr int kHintKindCount = 17;
// Kinds 1..17 (16 and 17 hold no hint); any other kind gives an empty row.
const THinweis &Hinweis(int kind);
// The settings switch of a kind, or nullptr for a kind without one.
bool *HintSwitch(int kind);

// Whether hint kind n (index n - 1) was shown in this run of the program.
extern std::array<bool, kHintKindCount> HintShownThisRun;

// Shows hint kind modally when its settings switch is on and it has not been
// shown in this run, and marks it shown. This is how every window shows a
// hint. Returns whether the hint was shown.
bool ShowHintOnce(int kind, QWidget *parent = nullptr);

// The hint dialog: the text of one hint, a link to its help topic and a box
// that switches the hint off for good.
class tfrmdetailerklaerung : public QDialog
{
    Q_OBJECT
public:
    explicit tfrmdetailerklaerung(QWidget *parent = nullptr);

    // 1..17, set before showing.
    int HintKind = 1;

    void OvcURL1Click();
    void chkBoxNichtmehrZeigenClick();

    QPlainTextEdit *Memo1;
    TVTURL *OvcURL1;
    QCheckBox *chkBoxNichtmehrZeigen;
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ApplyLanguage();

    StringTable m_st{QStringLiteral("detailerklaerung")};
};

} // namespace vt
