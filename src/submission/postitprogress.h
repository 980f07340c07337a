#pragma once

#include "common/stringtable.h"
#include "submission/engine/postit.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vt {

// The submission engine's own small progress box: the last processed service
// and "done of total" on a bar; Cancel (or closing it) stops the run.
class TfrmPostItProgress : public QDialog, public IPostItProgress
{
    Q_OBJECT
public:
    explicit TfrmPostItProgress(QWidget *parent = nullptr);
    ~TfrmPostItProgress() override;

    void Begin(int total, bool disableActiveWindow) override;
    void Step(int done, int total, const QString &lastService) override;
    bool Cancelled() const override { return m_cancelled; }
    void End() override;

    QLabel *lblLastName;
    QProgressBar *ProgressBar;
    QPushButton *btnCancel;

protected:
    void reject() override;

private:
    void ApplyLanguage();
    void showCount(int done, int total);

    StringTable m_st{QStringLiteral("postitprogress")};
    QLabel *m_lastCaption, *m_progressCaption;
    QPointer<QWidget> m_disabled;
    bool m_cancelled = false;
};

// Lets the submission engine show this box (called once at start-up).
void InstallPostItProgressDialog();

} // namespace vt
