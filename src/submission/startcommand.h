#pragma once

#include "submission/engine/submissionjobs.h"

#include <functional>

class QWidget;

namespace vt {

class tdatenmodul;
class TStatusbericht;
class TVTProjectData;

// What the automatic submission needs from the program around it: the
// current project, the database module, the windows that own its dialogs,
// and the search-service page's and the main window's operations.
struct TAutoSubmissionContext {
    TVTProjectData *Project = nullptr;
    tdatenmodul *Datenmodul = nullptr;
    QWidget *Page = nullptr;       // owner of the submission window
    QWidget *MainWindow = nullptr; // owner of the wait boxes

    // Shows a field of the website details (the details form's field code).
    std::function<void(int code)> GotoDetailField;
    // Refreshes the page's Selection and Filter boxes and its count.
    std::function<void()> RefreshSelectionControls;
    // Marks the page's step button (1 choose, 2 submit).
    std::function<void(int step)> SetStep;
    // TfrmHauptFormular::ShowSection.
    std::function<void(int section)> ShowSection;
    // Runs the submission window modally for the jobs (results into status)
    // and says whether a run was started; when not set, tfrmsenddata owned
    // by Page.
    std::function<bool(const TEnginesZuSenden &jobs, TStatusbericht &status)> RunSubmissionWindow;
};

// How a submission command ended.
enum class TAutoSubmissionResult {
    Refused,      // a check failed (URL test, threads, URL, no service ticked, details)
    NoJobs,       // no ticked service could take an automatic submission
    NotConfirmed, // the user cancelled before the window
    NotStarted,   // the window was closed without Start
    Submitted,    // a run took place: report written, services dated, section 5 shown
};

// The start command of the automatic submission (the search-service page's
// "&Submit", step button 2 in list mode 1, and the One-Minute Assistant with
// QuickSubmissionMode set): checks the project and the settings, saves the
// ticks to "aktuell.suc", builds one job per usable ticked service, asks for
// confirmation, runs the submission window, then writes the RTF report,
// applies "aktuell.suc" again, dates the submitted services and shows
// section 5. Whatever happens, the list's mode, flags and order are restored
// and step 1 is shown. Runs in the UI thread.
TAutoSubmissionResult SuchdiensteAutoAnmeldungStarten(const TAutoSubmissionContext &context);

} // namespace vt
