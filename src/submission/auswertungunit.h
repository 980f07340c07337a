#pragma once

#include "common/stringtable.h"
#include "submission/engine/pagerating.h"
#include "ui/stddialogfeldunit.h"

class QLabel;
class QTextEdit;
class QTreeWidget;

namespace vt {

// The page rating: how the title, META keywords, META description and
// refresh of a home page fare with search services, out of 240 points.
// The caller sets the four inputs and shows the window modally.
class tfrmauswertung : public TfrmVTDialogfeld
{
    Q_OBJECT
public:
    explicit tfrmauswertung(QWidget *parent = nullptr);

    QString PageTitle;
    int RefreshDelay = -1;
    QString PageKeywords;
    QString PageDescription;

    // Rates the inputs and fills the report and the overall assessment.
    void FormShow();
    // Shows the details of the selected row.
    void StatusReportClick();

    const TPageRating &Rating() const { return m_rating; }

    QTreeWidget *StatusReport;
    QTextEdit *Details;
    QLabel *lblStatus;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyLanguage();

    StringTable m_st{QStringLiteral("auswertung")};
    TPageRating m_rating;
};

} // namespace vt
