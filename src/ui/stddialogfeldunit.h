#pragma once

#include "common/stringtable.h"
#include "ui/formmitinfofenster.h"

#include <QDialog>
#include <vector>

class QFrame;
class QPushButton;

namespace vt {

// The base dialog: a main panel for the content (pnlMain) above a button
// panel (pnlButtons) with OK, Cancel and Help, whose visible buttons are
// centred side by side whenever the dialog is shown or resized.
//
// A derived dialog builds its content into pnlMain (give it a layout), may
// hide the standard buttons or add its own QPushButtons as children of
// pnlButtons (75 x 23 at top 6; the dynamic property "Tag" with a greater
// value than the first button's moves a button to the front), sets the help
// topic with SetHelpContext, and follows the language:
//   tfrmfoo::tfrmfoo(QWidget *parent) : TfrmVTDialogfeld(parent)
//   {
//       ... build into pnlMain ...
//       FollowLanguage(this, [this] { ApplyLanguage(); });
//   }
// OK accepts, Cancel rejects, Help opens the help topic.
class TfrmVTDialogfeld : public QDialog, public TfrmVT
{
    Q_OBJECT
public:
    explicit TfrmVTDialogfeld(QWidget *parent = nullptr);

    // Lays out the visible buttons of pnlButtons; call it after adding or
    // hiding buttons while the dialog is shown.
    void ArrangeButtons();

    QFrame *pnlMain = nullptr;
    QFrame *pnlButtons = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAbbruch = nullptr;
    QPushButton *btnHilfe = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Also puts the focus into the content when it would be on a button.
    void showEvent(QShowEvent *event) override;

private:
    void FocusContent();
    QWidget *CheckedChoice(QWidget *First) const;

    StringTable m_stBase{QStringLiteral("vtdialogfeld")};
};

// Left positions of the buttons of a button panel of width dialogWidth, one per
// button in the order given (each button's width and Tag). A button whose Tag
// exceeds the Tag of the first button collected so far moves to the front; the
// middle button (or the middle pair, 10 pixels apart) is centred and the rest
// follow 10 pixels apart.
struct ArrangedButton {
    int width;
    int tag;
};
std::vector<int> ArrangeButtonLefts(const std::vector<ArrangedButton> &buttons, int dialogWidth);

} // namespace vt
