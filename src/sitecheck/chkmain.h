#pragma once

#include "sitecheck/checkwindow.h"
#include "sitecheck/engine/filelist.h"
#include "sitecheck/toolentry.h"

namespace vt {

// The Link Checker tool: one grid row per URL of a check, coloured by result.
class TfrmCheckMain : public TCheckWindow
{
    Q_OBJECT
public:
    explicit TfrmCheckMain(QWidget *parent = nullptr);

    // Starts a check at Url and returns when it has ended.
    void StartCheck(const QString &Url);
    // The filled "CHKREPORT" template.
    bool ReportToStrings(QStringList &List);

    // The hub's pages, filled while a check runs; the hub owns them.
    TFileListRef FileList;
    TToolProgressEvent OnProgress;

protected:
    void ApplyLanguage() override;

private:
    void urlInfo(const TWebFileInfo &Info);
};

// The hub's entry of the link checker and its report section.
void LinkCheckerEntry(const QString &Root, TFileList *FileList, const TToolStartEvent &OnStart,
                      const TToolProgressEvent &OnProgress, const TToolEndEvent &OnEnd, QWidget *ReportParent);
bool ChkReportToStrings(QStringList &List);
// The window of the entry, when it was created.
TfrmCheckMain *LinkCheckerWindow();

// Puts a tool window into the hub's tab sheet, filling it.
void DockToolWindow(QWidget *Window, QWidget *ReportParent);

} // namespace vt
