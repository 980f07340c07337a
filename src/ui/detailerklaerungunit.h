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

// The "do not show this hint anymore" box of hint kind: its switch follows
// the box, and the settings are saved at once.
void SetHintNotShownAnymore(int kind, bool notAnymore);

// Whether hint kind is to be shown now: its settings switch is on and it has
// not been shown in this run. A hint that is due counts as shown from here on.
bool TakeHintOnce(int kind);

// Shows hint kind modally when it is due (TakeHintOnce). This is how a window
// shows a hint that the user does not meet while typing. Returns whether the
// hint was shown.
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
