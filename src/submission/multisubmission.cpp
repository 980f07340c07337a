/*
 * Turns a choice of services into a list of engines, the engines into jobs, and the jobs into a
 * run of the submission window. EnginesForChoice saves the current selection and
 * RunMultiSubmission loads it again after a started run, so they have to be called in that order.
 * The slow steps show the shared wait box, which a scope guard takes down however the step is
 * left. The remaining functions are small helpers for the notes, path fields and lists of the
 * calling windows.
 */
#include "submission/multisubmission.h"

#include "common/format.h"
#include "common/messages.h"
#include "data/datenmodul.h"
#include "common/stringtable.h"
#include "submission/engine/enginelist.h"
#include "submission/engine/requestbuilder.h"
#include "submission/senddata.h"
#include "ui/newwait.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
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
    // A window closed without a start leaves the selection unloaded and the section unchanged.
    if (!started)
        return;
    {
        // The inner block makes the guard hide the wait box before ShowSection runs; without it
        // the box would stay up over the new section.
        ShowWaitDialog(owner, waitCaption, waitText, false, false);
        const auto hide = qScopeGuard([] { HideWaitDialog(); });
        if (context.Datenmodul)
            context.Datenmodul->LoadCurrentSelection();
    }
    if (context.ShowSection)
        context.ShowSection(5);
}

TEnginesArray EnginesForChoice(QWidget *owner, tdatenmodul &db, int choice, const QString &selectionFile,
                               TStatusbericht &status, QStringList *skipped)
{
    db.SaveCurrentSelection();
    if (choice == 0)
        return BuildMultiEngineList(db, false, true, status, skipped);
    // Under the caller's wait box when one is shown, else under its own.
    const StringTable st(QStringLiteral("autoanmeldung"));
    // Must be read before ShowWaitDialog, because afterwards a box exists in either case. A box
    // that the caller opened only gets a new text and stays up on return.
    const bool own = !WaitDialogInstance();
    if (own)
        ShowWaitDialog(owner, st.text(QStringLiteral("ST_90")), st.text(QStringLiteral("ST_91")), false, false);
    else
        SetWaitText(st.text(QStringLiteral("ST_91")));
    const auto hide = qScopeGuard([own] {
        if (own)
            HideWaitDialog();
    });
    return BuildMultiEngineListFromFile(db, selectionFile, status, skipped);
}

QString SkippedServicesNote(const QStringList &skipped)
{
    if (skipped.isEmpty())
        return {};
    constexpr int kNamesShown = 10;
    const StringTable st(QStringLiteral("multisubmission"));
    // With 13 services the first ten are joined by commas, "More" is given 3, and "Skipped" gets
    // the full 13 with the names. With ten or fewer, "More" is not used.
    QString names = skipped.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (skipped.size() > kNamesShown)
        names += Format(st.text(QStringLiteral("More")), int(skipped.size() - kNamesShown));
    return Format(st.text(QStringLiteral("Skipped")), int(skipped.size()), names);
}

TEnginesZuSenden BuildJobsShowingProgress(QWidget *owner, const TKenndatenDetails &details, bool useDetails,
                                          const TEnginesArray &engines)
{
    ShowWaitDialog(owner, StringTable(QStringLiteral("autoanmeldung")).text(QStringLiteral("ST_28")), QString(), true,
                   false);
    const auto hide = qScopeGuard([] { HideWaitDialog(); });
    // The callback moves the bar of the box opened above, so that box has to exist before
    // BuildJobs starts.
    return BuildJobs(details, useDetails, engines, [](int built, int pairs) { SetWaitProgress(built, pairs); });
}

QLineEdit *NewPickedPathEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // It must not look like a field to type in.
    edit->setReadOnly(true);
    // Read-only alone would still let the field take the keyboard focus.
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    edit->setPalette(p);
    return edit;
}

bool DeleteSelectedListEntries(QListWidget *list, const StringTable &st)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    // An empty list has no selection either, so this test comes first to give it its own message.
    if (list->count() == 0) {
        showError(st.text(QStringLiteral("ST_6")));
        return false;
    }
    if (selected.isEmpty()) {
        showError(st.text(QStringLiteral("ST_5")));
        return false;
    }
    const QString question = selected.size() == 1 ? Format(st.text(QStringLiteral("ST_4")), selected.first()->text())
                                                  : Format(st.text(QStringLiteral("ST_3")), int(selected.size()));
    if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgNo) != MsgYes)
        return false;
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    qDeleteAll(selected);
    return true;
}

} // namespace vt
