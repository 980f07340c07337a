#pragma once

#include "data/servicedatabase.h"

#include <QList>
#include <QString>
#include <functional>

namespace vt {

class TProjektDetails;
class TVTProjectData;
class TfrmSuchdiensteAuswahl;

// What the search-service page needs of the main window that docks it.
class IServicePageHost
{
public:
    virtual ~IServicePageHost() = default;

    // The current project; may be null before the main window has one.
    virtual TVTProjectData *CurrentProject() = 0;
    // Shows section 1..7 of the main window.
    virtual void ShowSection(int section) = 0;
    // Shows group 1..4 of the website-details page (section 1 is already
    // shown) and focuses its control of that object name.
    virtual void ShowDetailField(int group, const QString &controlName) = 0;
    // Status bar panel 1 (the count of listed services) or 2 (messages).
    virtual void SetStatusText(int panel, const QString &text) = 0;
    // The main window's description line (and the info window).
    virtual void SetWndDescription(const QString &text) = 0;
};

// The two roads of submission that start from the page. A member left empty
// (by a test that builds the page alone) leaves its command doing nothing.
struct SubmissionHandOver {
    // The automatic submission's start command for the page's ticked
    // services; it ends with the list state restored. The page shows step 2
    // while it runs.
    std::function<void(TfrmSuchdiensteAuswahl &page)> StartAutomatic;
    // The check of the website details before a submission: true when a
    // field is missing, after showing it through gotoField (the page's
    // GotoDetailField).
    std::function<bool(const TProjektDetails &details, bool strict, const std::function<void(int code)> &gotoField)>
        CheckDetails;
    // The Submission Assistant, modal, for the project and the services to
    // offer (in name order). It fills the project's status list (and
    // RunStatusReport) and returns true when it ran.
    std::function<bool(TVTProjectData &project, const QList<ServiceRecord> &services)> RunAssistant;
    // Writes the RTF status report of the project's status list.
    std::function<void(TVTProjectData &project)> WriteReport;
};

} // namespace vt
