#pragma once

#include "submission/engine/submissionjobs.h"

#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListWidget;
class QWidget;

namespace vt {

class StringTable;
class tdatenmodul;
class TStatusbericht;

// What the two multiple-submission windows need from the main window.
struct TMultiSubmissionContext {
    tdatenmodul *Datenmodul = nullptr;
    TStatusbericht *ProjectStatus = nullptr; // the current project's status list; may be null
    std::function<void(int section)> ShowSection;
    // Runs the submission window (reply pages off) and says whether a run
    // was started; when not set, tfrmsenddata owned by the window.
    std::function<bool(const TEnginesZuSenden &jobs, TStatusbericht *status)> RunSubmissionWindow;
};

// The end of a multiple submission, once the user has confirmed it: the
// connection reminder, the submission window, and after a started run the
// ticks of "aktuell.suc" again and section 5. waitCaption and waitText label
// the wait box of the last step.
void RunMultiSubmission(QWidget *owner, const TMultiSubmissionContext &context, const TEnginesZuSenden &jobs,
                        const QString &reminder, const QString &waitCaption, const QString &waitText);

// The services a multiple submission goes to: the search engines that allow
// automatic submission (choice 0) or those of the selection file (choice 1,
// read under the wait box "Loading file, please wait ..."). The ticks as they
// are now are saved first, so that applying "aktuell.suc" afterwards gives
// them back. Skipped gets the services left out (see BuildMultiEngineList).
TEnginesArray EnginesForChoice(QWidget *owner, tdatenmodul &db, int choice, const QString &selectionFile,
                               TStatusbericht &status, QStringList *skipped = nullptr);

// The line naming the services left out, for the confirmation question;
// empty when none was.
QString SkippedServicesNote(const QStringList &skipped);

// BuildJobs under a wait box whose bar shows the jobs built.
TEnginesZuSenden BuildJobsShowingProgress(QWidget *owner, const TKenndatenDetails &details, bool useDetails,
                                          const TEnginesArray &engines);

// The read-only path field of both windows, filled by its "..." button only.
QLineEdit *NewPickedPathEdit(QWidget *parent);

// Deletes the selected entries of the list after asking (texts ST_3 to ST_6
// of the window's table); true when something was deleted.
bool DeleteSelectedListEntries(QListWidget *list, const StringTable &st);

} // namespace vt
