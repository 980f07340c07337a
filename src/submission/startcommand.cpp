/*
 * Takes one automatic submission from the first check to the finished report in a single call, as
 * a chain of gates that each end it with their own result value. Project and settings are checked
 * before the database is touched. After that a scope guard undoes the changes to the list on every
 * return. The engine list becomes jobs, the jobs go to the submission window, and a run that was
 * started leads on to the report and the dating of services. Each wait box is paired with a guard
 * that closes it when its block ends.
 */
#include "submission/startcommand.h"

#include "submission/engine/submittedservices.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/stringtable.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/enginelist.h"
#include "submission/engine/postit.h"
#include "submission/engine/requestbuilder.h"
#include "submission/engine/rtfreport.h"
#include "submission/senddata.h"
#include "ui/newwait.h"

#include <QScopeGuard>

namespace vt {

namespace {

const QString kTwoLines = QStringLiteral("\n\n");

QString text(const char *id)
{
    return StringTable(QStringLiteral("autoanmeldung")).text(QString::fromLatin1(id));
}

// The context's callbacks are optional, and calling an empty std::function throws
// std::bad_function_call, hence the test.
void call(const std::function<void()> &f)
{
    if (f)
        f();
}

// Steps 1 to 4: the checks that need neither the database nor the details.
bool projectAndSettingsReady(const TAutoSubmissionContext &c)
{
    // A set URLFehler does not refuse by itself; only an answer other than Yes does.
    if (c.Project->URLFehler && askUser(MsgType::Confirmation, text("ST_69"), MsgYes | MsgNo, MsgYes) != MsgYes)
        return false;
    // Both ends are allowed: 1 and kMaxThreadLimit pass, while 0 or one more than the limit is
    // refused.
    const int threads = RegistryEintraege.IDGlobAnzThreads;
    if (threads < 1 || threads > TsxPostIt::kMaxThreadLimit) {
        showError(Format(text("ST_71"), threads));
        return false;
    }
    if (!c.Project->ProjektDetails.URL().contains(QStringLiteral("://"))) {
        showError(text("ST_72"));
        if (c.GotoDetailField)
            c.GotoDetailField(3);
        return false;
    }
    return true;
}

bool anyServiceTicked(const tdatenmodul &db)
{
    // The list is held in a local so that both iterators belong to the same container.
    const QList<ServiceRecord> services = db.AllServices();
    return std::any_of(services.cbegin(), services.cend(), [](const ServiceRecord &s) { return s.Ausgewaehlt; });
}

bool detailsComplete(const TAutoSubmissionContext &c)
{
    const bool quick = QuickSubmissionMode;
    // CheckDetails returns true when it has found a problem, so a false result means the details
    // are complete.
    if (!CheckDetails(c.Project->ProjektDetails, !quick, c.GotoDetailField))
        return true;
    showInformation(quick ? text("ST_74") + kTwoLines + text("ST_75") : text("ST_76") + kTwoLines + text("ST_77"));
    return false;
}

TEnginesZuSenden buildJobs(const TAutoSubmissionContext &c)
{
    TEnginesArray engines;
    {
        // The inner block closes this box before the progress box below is shown.
        ShowWaitDialog(c.MainWindow, text("ST_78"), text("ST_79"), false, false);
        const auto hide = qScopeGuard([] { HideWaitDialog(); });
        engines = BuildEngineList(*c.Datenmodul, c.Project->Status);
    }
    ShowWaitDialog(c.MainWindow, text("ST_28"), QString(), true, false);
    const auto hide = qScopeGuard([] { HideWaitDialog(); });
    return BuildJobs({&c.Project->ProjektDetails}, true, engines, [](int built, int pairs) { SetWaitProgress(built, pairs); });
}

bool runWindow(const TAutoSubmissionContext &c, const TEnginesZuSenden &jobs)
{
    if (c.RunSubmissionWindow)
        return c.RunSubmissionWindow(jobs, c.Project->Status);
    tfrmsenddata window(c.Page, &c.Project->Status);
    window.Jobs = jobs;
    window.exec();
    // Reports whether a run was started, not how the dialog was closed.
    return window.Started();
}

void afterRun(const TAutoSubmissionContext &c)
{
    {
        ShowWaitDialog(c.MainWindow, text("ST_86"), text("ST_87"), false, false);
        const auto hide = qScopeGuard([] { HideWaitDialog(); });
        WriteReport(*c.Project);
        c.Datenmodul->LoadCurrentSelection();
        // Runs after the saved selection has been loaded, so the marks are set on the restored
        // list, and before the refresh that displays both.
        MarkSubmittedServices(*c.Datenmodul, c.Project->Status, QDateTime::currentDateTime());
        call(c.RefreshSelectionControls);
    }
    if (c.ShowSection)
        c.ShowSection(5);
}

} // namespace

TAutoSubmissionResult SuchdiensteAutoAnmeldungStarten(const TAutoSubmissionContext &c)
{
    const auto stepOne = [&c] {
        if (c.SetStep)
            c.SetStep(1);
    };
    // The null tests come first because projectAndSettingsReady dereferences the project. No guard
    // exists yet, so step 1 is set by hand.
    if (!c.Project || !c.Datenmodul || !projectAndSettingsReady(c)) {
        stepOne();
        return TAutoSubmissionResult::Refused;
    }

    tdatenmodul &db = *c.Datenmodul;
    db.SaveCurrentSelection();
    const QString index = db.IndexName();
    const quint8 mode = db.ModeFilter();
    const quint8 flags = db.FilterFlags();
    const auto restore = qScopeGuard([&] {
        call(c.RefreshSelectionControls);
        db.SetIndexName(index);
        db.SetModeFilter(mode);
        db.SetFilterFlags(flags);
        stepOne();
    });

    if (!anyServiceTicked(db)) {
        showInformation(text("ST_73"));
        return TAutoSubmissionResult::Refused;
    }
    if (!detailsComplete(c))
        return TAutoSubmissionResult::Refused;

    // Cleared only after the checks have passed, so a refused start keeps the previous run's
    // results.
    c.Project->Status.Clear();
    const TEnginesZuSenden jobs = buildJobs(c);
    if (jobs.isEmpty()) {
        showWarning(text("ST_80"));
        ShowWaitDialog(c.MainWindow, text("ST_83"), text("ST_84"), false, false);
        // Locals are destroyed in reverse order, so this box closes before the restore guard runs.
        const auto hide = qScopeGuard([] { HideWaitDialog(); });
        db.LoadCurrentSelection();
        call(c.RefreshSelectionControls);
        return TAutoSubmissionResult::NoJobs;
    }
    const QString question = Format(text("ID_INFO"), int(jobs.size())) + kTwoLines + text("ST_85");
    if (askUser(MsgType::Information, question, MsgOk | MsgCancel, MsgOk) != MsgOk)
        return TAutoSubmissionResult::NotConfirmed;
    if (!runWindow(c, jobs))
        return TAutoSubmissionResult::NotStarted;
    afterRun(c);
    return TAutoSubmissionResult::Submitted;
}

} // namespace vt
