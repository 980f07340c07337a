#pragma once

#include "sitecheck/toolentry.h"

#include <QWidget>

class QTableWidget;

namespace vt {

// The popularity checker's result list: per URL and engine the number of
// result links that came back. The hub docks it into its "Link Popularity" tab.
class TfrmLPReport : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLPReport(QWidget *parent = nullptr);
    QTableWidget *lvReport;
    // With no active engine the list holds one row that says so.
    void ShowNoEngineNote(bool Show);

private:
    void showNote();
    bool m_noEngineNote = false;
};

// The tool's entry for the site checker hub: one query per active engine of
// "engines.cfg" and per URL of the site.
void PopularityEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                     const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent);
// The tool's section of the combined report; false before its first run.
bool PopularityReport(QStringList &List);
TfrmLPReport *PopularityWindow();

} // namespace vt
