#pragma once

#include "common/stringtable.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vt {

// The wait box: one modeless box with a text, an optional progress bar and
// an optional Abort button. It stays above its owner's window, not above
// other programs, and steps aside while a modal box (a message said during
// the wait) is shown, coming back when the last one has gone. It is driven
// only through the routines below. Typical use:
//   ShowWaitDialog(this, caption, text, true, true);
//   for (...) {                     // each step:
//       SetWaitText(...); SetWaitProgress(done, total);
//       if (WaitDialogAborted) break;
//   }
//   HideWaitDialog();               // always, also on errors
// The routines process pending events, so other handlers may run inside them.
class TfrmWaitDialog : public QDialog
{
    Q_OBJECT
public:
    // language: the language of its texts; 0 follows the interface language.
    explicit TfrmWaitDialog(QWidget *owner, int language = 0);

    // Fits the text into the text panel: centred on one line when it fits,
    // else wrapped and left-aligned over the whole panel.
    void LayoutText(const QString &text);
    // Shows the box, unless it stands aside for a box shown now.
    void Reveal();

    QFrame *pnLabel;
    QLabel *WaitLabel;
    QProgressBar *WaitProgressBar;
    QFrame *pnlBut;
    QPushButton *btnAbbruch;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyLanguage();
    void boxGone();

    StringTable m_st{QStringLiteral("waitdialog")};
    int m_language = 0;
    QList<QPointer<QWidget>> m_boxes; // modal boxes shown now
    bool m_steppedAside = false;
};

// Set by the Abort button and by closing the box; cleared by ShowWaitDialog.
extern bool WaitDialogAborted;

// Shows the box (creating it with owner as its parent when none is shown,
// else reusing it). Its own texts are in the language of the caller's
// TextLanguage when one lives (a window that speaks one language only), else
// in the interface language. False when it could not be shown; callers go on
// without.
bool ShowWaitDialog(QWidget *owner, const QString &caption, const QString &text, bool showProgress, bool showAbort);
// Unless aborted, sets the text of a shown box; processes events in any case.
void SetWaitText(const QString &text);
// Unless aborted, moves the bar of a shown box; processes events in any case.
void SetWaitProgress(int done, int total);
// Closes and frees the box; false when none was shown.
bool HideWaitDialog();
// The shown box, or nullptr.
TfrmWaitDialog *WaitDialogInstance();

// The bar position (percent) for done of total, computed so that the product
// stays within 32 bits; no value when total (after scaling) is 0. The result
// is not clamped to 0..100.
std::optional<int> WaitProgressPosition(int done, int total);

} // namespace vt
