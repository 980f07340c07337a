/*
 * Shows the jobs of a query run as grid rows and turns a button press or the end of the run into
 * the dialog's result. The constructor builds a row for each job and then connects the run's
 * signals, which keep bytes, matches, state and activity mark up to date. A row number is the
 * job's index in the run, and it also indexes m_states and m_marks. Nothing here halts the run:
 * the caller has to act on the accepted or rejected result.
 */
#include "sitecheck/rankprogress.h"

#include "sitecheck/engine/queryrun.h"
#include "sitecheck/headingwidths.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vt {

QString TfrmProgressRanker::StateName(int State) const
{
    // The state number is the index, so this order must follow the numbering of the states: 0
    // gives StateActive, 4 gives StateReporting. Any other number gives an empty text.
    static const char *ids[] = {"StateActive", "StateCompleted", "StateError", "StateParsing", "StateReporting"};
    return State >= 0 && State < 5 ? m_st.text(QString::fromLatin1(ids[State])) : QString();
}

TfrmProgressRanker::TfrmProgressRanker(TQueryRun *Run, const QString &TermHeading, QWidget *parent)
    : QDialog(parent), m_run(Run)
{
    setObjectName(QStringLiteral("TfrmProgressRanker"));
    setWindowTitle(m_st.text(QStringLiteral("ProgressCaption")));
    auto *layout = new QVBoxLayout(this);
    sgProgress = new QTableWidget(int(Run->Jobs().size()), 6, this);
    sgProgress->setObjectName(QStringLiteral("sgProgress"));
    sgProgress->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgProgress->setHorizontalHeaderLabels({m_st.text(QStringLiteral("ColService")), TermHeading,
                                           m_st.text(QStringLiteral("ColBytes")), m_st.text(QStringLiteral("ColMatches")),
                                           m_st.text(QStringLiteral("ColStatus")), QString()});
    sgProgress->verticalHeader()->hide();
    SetColumnWidths(sgProgress, {130, 171, 95, 95, 78, 16});
    // The status column holds every state of the language whole.
    int states = 0;
    for (int state = 0; state < 5; ++state)
        states = std::max(states, sgProgress->fontMetrics().horizontalAdvance(StateName(state)) + 12);
    // The column is widened but not narrowed. A widest state of 90 pixels needs 102 with its
    // margin; one of 50 needs 62, and a column already wider than that stays as it is.
    sgProgress->setColumnWidth(4, std::max(sgProgress->columnWidth(4), states));
    sgProgress->setIconSize(QSize(12, 12));
    // Both vectors need their full size before the loop, because setState ignores rows outside
    // m_states and showMark reads m_marks without a check.
    m_states.assign(Run->Jobs().size(), RowActive);
    m_marks.assign(Run->Jobs().size(), false);
    for (int r = 0; r < int(Run->Jobs().size()); ++r) {
        const TQueryJob &job = Run->Jobs()[r];
        setCell(r, 0, Run->Engines().Items[job.Engine].Text);
        setCell(r, 1, job.Term);
        setCell(r, 2, QStringLiteral("0"));
        setCell(r, 3, QStringLiteral("0"));
        // Follows the byte and match cells because setState colours just the cells it finds.
        setState(r, RowActive);
        showMark(r);
        QFont bold = sgProgress->font();
        bold.setBold(true);
        sgProgress->item(r, 0)->setFont(bold);
        sgProgress->item(r, 1)->setFont(bold);
    }
    layout->addWidget(sgProgress, 1);
    auto *buttons = new QHBoxLayout;
    btStop = new QPushButton(m_st.text(QStringLiteral("btStop")), this);
    btStop->setDefault(true);
    btCancel = new QPushButton(m_st.text(QStringLiteral("btCancel")), this);
    buttons->addStretch();
    buttons->addWidget(btStop);
    buttons->addWidget(btCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btStop, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is the receiver of these connections, so Qt drops them when it is destroyed and a
    // run that lives longer does not call into it.
    connect(Run, &TQueryRun::RowStateChanged, this, &TfrmProgressRanker::setState);
    connect(Run, &TQueryRun::RowBytesChanged, this,
            [this](int r, qint64 bytes) { setCell(r, 2, QString::number(bytes)); });
    connect(Run, &TQueryRun::RowMatchesChanged, this, [this](int r, int n) { setCell(r, 3, QString::number(n)); });
    connect(Run, &TQueryRun::RowPulsed, this, &TfrmProgressRanker::PulseRow);
    connect(Run, &TQueryRun::Finished, this, &TfrmProgressRanker::FinishRun);
    // Every column shows at the first size, the activity mark included.
    const QMargins margins = layout->contentsMargins();
    resize(std::max(620, WidthForAllColumns(sgProgress) + margins.left() + margins.right()), 300);
}

// Changes an existing item in place, which keeps its font, colour and hint; a new item would lose
// them. The table owns the items it is given.
void TfrmProgressRanker::setCell(int Row, int Column, const QString &Text)
{
    if (QTableWidgetItem *item = sgProgress->item(Row, Column))
        item->setText(Text);
    else
        sgProgress->setItem(Row, Column, new QTableWidgetItem(Text));
}

void TfrmProgressRanker::setState(int Row, int State)
{
    if (Row < 0 || Row >= int(m_states.size()))
        return;
    m_states[Row] = State;
    setCell(Row, 4, StateName(State));
    // The cell exists by now because setCell has just made or changed it. Leaving the error state
    // clears the hint, and m_run turns null if the run is destroyed before the dialog.
    sgProgress->item(Row, 4)->setToolTip(State == RowError && m_run ? m_run->FailureReason(Row) : QString());
    const QColor colour = State == RowActive ? QColor(Qt::blue) : State == RowError ? QColor(Qt::red) : palette().text().color();
    for (int c = 2; c < 5; ++c)
        if (QTableWidgetItem *item = sgProgress->item(Row, c))
            item->setForeground(colour);
}

bool TfrmProgressRanker::RowMark(int Row) const
{
    return Row >= 0 && Row < int(m_marks.size()) && m_marks[Row];
}

// A completed row rests; any other row blinks with each sign of life.
void TfrmProgressRanker::PulseRow(int Row)
{
    if (Row < 0 || Row >= int(m_marks.size()))
        return;
    // An active row goes from off to on to off with successive pulses. A mark that is still on
    // when the row completes goes off with the next pulse.
    m_marks[Row] = m_states[Row] != RowCompleted && !m_marks[Row];
    showMark(Row);
}

void TfrmProgressRanker::showMark(int Row)
{
    QTableWidgetItem *item = sgProgress->item(Row, 5);
    if (!item) {
        item = new QTableWidgetItem;
        sgProgress->setItem(Row, 5, item);
    }
    item->setIcon(QIcon(m_marks[Row] ? QStringLiteral(":/pictures/PROGRESS_ACTIVE.svg")
                                      : QStringLiteral(":/pictures/PROGRESS_IDLE.svg")));
}

void TfrmProgressRanker::FinishRun()
{
    btStop->setText(m_st.text(QStringLiteral("btOK")));
    // A hidden dialog has nothing to close, so it just takes the result that accept would have
    // given.
    if (isVisible())
        accept();
    else
        setResult(QDialog::Accepted);
}

} // namespace vt
