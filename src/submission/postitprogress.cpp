/*
 * Shows the progress of a submission run in a small dialog that the engine obtains through a
 * factory. Begin resets and shows the box, Step updates the service name and the count, and End
 * hides it. Cancelling sets a flag that the caller reads through Cancelled(); nothing here
 * interrupts the run itself. The counts are also stored as properties of the bar, so that a
 * language change can format them again.
 */
#include "submission/postitprogress.h"

#include "common/format.h"
#include "ui/languagefollow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vt {

TfrmPostItProgress::TfrmPostItProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPostItProgress"));
    auto *grid = new QGridLayout(this);
    m_lastCaption = new QLabel(this);
    lblLastName = new QLabel(this);
    lblLastName->setMinimumWidth(220);
    m_progressCaption = new QLabel(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    btnCancel = new QPushButton(this);
    grid->addWidget(m_lastCaption, 0, 0);
    grid->addWidget(lblLastName, 0, 1);
    grid->addWidget(m_progressCaption, 1, 0);
    grid->addWidget(ProgressBar, 1, 1);
    grid->addWidget(btnCancel, 2, 1, Qt::AlignRight);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPostItProgress::reject);
    FollowLanguage(this, [this] { ApplyLanguage(); });
    showCount(0, 0);
}

TfrmPostItProgress::~TfrmPostItProgress()
{
    // Covers destruction without End, which would leave the window disabled. The QPointer is null
    // if that window is already gone.
    if (m_disabled)
        m_disabled->setEnabled(true);
}

void TfrmPostItProgress::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    m_lastCaption->setText(m_st.text(QStringLiteral("lblLast")));
    m_progressCaption->setText(m_st.text(QStringLiteral("lblProgress")));
    btnCancel->setText(m_st.text(QStringLiteral("btnCancel")));
    showCount(ProgressBar->property("done").toInt(), ProgressBar->property("total").toInt());
}

void TfrmPostItProgress::showCount(int done, int total)
{
    ProgressBar->setProperty("done", done);
    ProgressBar->setProperty("total", total);
    // Truncated percentage: 2 of 3 gives 200 / 3 = 66. The test avoids dividing by zero.
    ProgressBar->setValue(total > 0 ? done * 100 / total : 0);
    ProgressBar->setFormat(Format(m_st.text(QStringLiteral("Count")), done, total));
}

void TfrmPostItProgress::Begin(int total, bool disableActiveWindow)
{
    m_cancelled = false;
    lblLastName->clear();
    showCount(0, total);
    if (disableActiveWindow) {
        QWidget *active = QApplication::activeWindow();
        if (active && active != this) {
            m_disabled = active;
            active->setEnabled(false);
        }
    }
    show();
}

void TfrmPostItProgress::Step(int done, int total, const QString &lastService)
{
    lblLastName->setText(lastService);
    showCount(done, total);
}

void TfrmPostItProgress::End()
{
    if (m_disabled)
        m_disabled->setEnabled(true);
    // Forgotten here so the destructor does not enable a window that other code has disabled
    // since.
    m_disabled = nullptr;
    hide();
}

void TfrmPostItProgress::reject()
{
    // Closing the box stops the run; the engine ends it after the next job.
    m_cancelled = true;
    // The window Begin disabled stays disabled until End or the destructor.
    hide();
}

void InstallPostItProgressDialog()
{
    SetPostItProgressFactory([]() -> std::unique_ptr<IPostItProgress> { return std::make_unique<TfrmPostItProgress>(); });
}

} // namespace vt
