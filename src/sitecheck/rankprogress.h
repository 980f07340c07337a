#pragma once

#include "common/stringtable.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTableWidget;

namespace vt {

class TQueryRun;

// The progress grid of a query run: a row per job with its bytes, matches
// and state (a failed row tells why in its hint). "&Stop" closes it with OK (the results so far are reported),
// "&Cancel" with Cancel (nothing is); it closes with OK by itself when the
// run has finished.
class TfrmProgressRanker : public QDialog
{
    Q_OBJECT
public:
    TfrmProgressRanker(TQueryRun *Run, const QString &TermHeading, QWidget *parent = nullptr);

    QTableWidget *sgProgress;
    QPushButton *btStop, *btCancel;

    QString StateName(int State) const;
    // The activity mark of a row: true while its "active" picture shows.
    bool RowMark(int Row) const;
    void PulseRow(int Row);

private:
    void setCell(int Row, int Column, const QString &Text);
    void setState(int Row, int State);
    void FinishRun();
    StringTable m_st{QStringLiteral("rankingmain")};
    QPointer<TQueryRun> m_run;
    void showMark(int Row);
    std::vector<int> m_states;
    std::vector<bool> m_marks;
};

} // namespace vt
