#include "submission/multisubmission.h"

#include "common/messages.h"
#include "data/datenmodul.h"
#include "submission/engine/enginelist.h"
#include "submission/senddata.h"
#include "ui/newwait.h"

#include <QScopeGuard>

namespace vt {

void RunMultiSubmission(QWidget *owner, const TMultiSubmissionContext &context, const TEnginesZuSenden &jobs,
                        const QString &reminder, const QString &waitCaption, const QString &waitText)
{
    showInformation(reminder);
    bool started = false;
    if (context.RunSubmissionWindow) {
        started = context.RunSubmissionWindow(jobs, context.ProjectStatus);
    } else {
        tfrmsenddata window(owner, context.ProjectStatus);
        window.sxPostIt1->SaveReplyPages = false;
        window.Jobs = jobs;
        window.exec();
        started = window.Started();
    }
    if (!started)
        return;
    {
        ShowWaitDialog(owner, waitCaption, waitText, false, false);
        const auto hide = qScopeGuard([] { HideWaitDialog(); });
        if (context.Datenmodul)
            context.Datenmodul->LoadCurrentSelection();
    }
    if (context.ShowSection)
        context.ShowSection(5);
}

TEnginesArray EnginesForChoice(tdatenmodul &db, int choice, const QString &selectionFile, TStatusbericht &status)
{
    db.SaveCurrentSelection();
    return choice == 0 ? BuildMultiEngineList(db, false, true, status)
                       : BuildMultiEngineListFromFile(db, selectionFile, status);
}

} // namespace vt
