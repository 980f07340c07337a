/*
 * Runs one submission over many saved project files at once. The user picks a folder, its *.sit
 * files go into a list that can be trimmed, and a group box decides which services take part. The
 * list widget is the shared state: its item texts are the file paths, and the start handler loads
 * the projects from them. Starting then goes through checks, loading, job building and
 * confirmation before the jobs are handed to RunMultiSubmission.
 */
#include "submission/detailmulti.h"

#include "submission/submittogroup.h"

#include "common/format.h"
#include "common/messages.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/enginelist.h"
#include "submission/engine/requestbuilder.h"
#include "ui/languagefollow.h"
#include "ui/newwait.h"
#include "ui/selectdirectoryunit.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>

namespace vt {

tfrmdetailmulti::tfrmdetailmulti(QWidget *parent, const TMultiSubmissionContext &context)
    : QDialog(parent)
    , TfrmVT(this)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmdetailmulti"));
    lblQuellVerzeichnis = new QLabel(this);
    edQuellVerzeichnis = NewPickedPathEdit(this);
    btnChooseDir = new QPushButton(QStringLiteral("..."), this);
    btnChooseDir->setFixedWidth(30);
    // The path is chosen, not typed: the label's letter presses the button.
    lblQuellVerzeichnis->setBuddy(btnChooseDir);

    grpKenndaten = new QGroupBox(this);
    lstKenndaten = new QListWidget(grpKenndaten);
    // Several entries can be marked with Ctrl or Shift and removed in one go.
    lstKenndaten->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnLoeschen = new QPushButton(grpKenndaten);
    btnRefresh = new QPushButton(grpKenndaten);
    auto *files = new QGridLayout(grpKenndaten);
    files->addWidget(lstKenndaten, 0, 0, 3, 1);
    files->addWidget(btnLoeschen, 0, 1);
    files->addWidget(btnRefresh, 1, 1);

    grpAuswahl = new TSubmitToGroup(this);
    // The array index is the number btnStartenClick tests: 1 is the choice that needs a selection
    // file.
    rdGrpAuswahl[0] = grpAuswahl->Items[0];
    rdGrpAuswahl[1] = grpAuswahl->Items[1];
    edtAuswahldatei = grpAuswahl->FileEdit;
    // The usual choice stands chosen; the file choice needs a file first.
    rdGrpAuswahl[0]->setChecked(true);
    // Called directly and not through rdGrpAuswahlClick, which would refuse the choice because the
    // list is still empty here.
    grpAuswahl->EnableFileFor(0);

    btnStarten = new QPushButton(this);
    btnSchliessen = new QPushButton(this);
    btnHilfe = new QPushButton(this);
    auto *statusBar = new QStatusBar(this);
    // Despite its name this is the label inside the status bar; the stretch of 1 gives it the free
    // width.
    StatusBar = new QLabel(statusBar);
    statusBar->addWidget(StatusBar, 1);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblQuellVerzeichnis, 0, 0);
    layout->addWidget(edQuellVerzeichnis, 0, 1);
    layout->addWidget(btnChooseDir, 0, 2);
    layout->addWidget(grpKenndaten, 1, 0, 1, 3);
    layout->addWidget(grpAuswahl, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStarten);
    buttons->addWidget(btnSchliessen);
    buttons->addWidget(btnHilfe);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->addWidget(statusBar, 4, 0, 1, 3);
    resize(520, 460);

    connect(btnChooseDir, &QPushButton::clicked, this, &tfrmdetailmulti::btnChooseDirClick);
    connect(btnLoeschen, &QPushButton::clicked, this, &tfrmdetailmulti::aLoeschenExecute);
    connect(btnRefresh, &QPushButton::clicked, this, &tfrmdetailmulti::aRefreshExecute);
    connect(grpAuswahl, &TSubmitToGroup::itemClicked, this, &tfrmdetailmulti::rdGrpAuswahlClick);
    connect(btnStarten, &QPushButton::clicked, this, &tfrmdetailmulti::btnStartenClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ShowHelp(); });
    // ApplyLanguage uses nearly all the widgets made above, so this has to stay behind their
    // creation.
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmdetailmulti::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    lblQuellVerzeichnis->setText(m_st.text(QStringLiteral("Folder")));
    edQuellVerzeichnis->setPlaceholderText(m_st.text(QStringLiteral("FolderPlaceholder")));
    grpKenndaten->setTitle(m_st.text(QStringLiteral("Files")));
    btnLoeschen->setText(m_st.text(QStringLiteral("aLoeschen")));
    btnRefresh->setText(m_st.text(QStringLiteral("aRefresh")));
    grpAuswahl->ApplyTexts(m_st.text(QStringLiteral("SubmitTo")), m_st.text(QStringLiteral("Item0")),
                           m_st.text(QStringLiteral("Item1")), m_st.text(QStringLiteral("SelectionFile")),
                           m_st.text(QStringLiteral("Browse")));
    grpAuswahl->SetBrowseTexts(m_st.text(QStringLiteral("ST_26")), m_st.text(QStringLiteral("ST_27")));
    btnStarten->setText(m_st.text(QStringLiteral("Start")));
    btnSchliessen->setText(m_st.text(QStringLiteral("Close")));
    btnHilfe->setText(m_st.text(QStringLiteral("Help")));
    SetWndDescription(m_st.text(QStringLiteral("ST_28")));
}

void tfrmdetailmulti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_28")));
}

void tfrmdetailmulti::keyPressEvent(QKeyEvent *event)
{
    // Delete acts on entries only while the list has the focus. Other keys must reach QDialog,
    // which handles Escape and Enter.
    if (event->key() == Qt::Key_Delete && lstKenndaten->hasFocus())
        aLoeschenExecute();
    else
        QDialog::keyPressEvent(event);
}

// Returns true only if at least one file was listed. An invalid folder leaves the old list as it
// was, since the check comes before the clearing; a valid folder without matches empties it.
bool tfrmdetailmulti::FillProjectList(const QString &folder)
{
    // QDir takes an empty path as the current directory, which exists, so the empty string needs
    // its own test below.
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        showError(Format(m_st.text(QStringLiteral("ST_2")), folder));
        return false;
    }
    lstKenndaten->clear();
    // Only the folder itself is read, not its subfolders; the order is by name, ignoring case.
    const QStringList files = dir.entryList({QStringLiteral("*.sit")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files)
        lstKenndaten->addItem(dir.filePath(file));
    // Written before the test for an empty result, so the status line shows 0 as well when the
    // error follows.
    StatusBar->setText(Format(m_st.text(QStringLiteral("ST_8")), lstKenndaten->count()));
    if (files.isEmpty()) {
        showError(Format(m_st.text(QStringLiteral("ST_1")), folder));
        return false;
    }
    return true;
}

void tfrmdetailmulti::btnChooseDirClick()
{
    tfrmselectdirectory chooser(this);
    if (chooser.exec() != QDialog::Accepted || chooser.SelectedFolder.isEmpty())
        return;
    QString folder = chooser.SelectedFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The field keeps the folder even if no file is found in it, so a refresh can try again once
    // files have been added.
    edQuellVerzeichnis->setText(folder);
    edQuellVerzeichnis->setToolTip(folder);
    FillProjectList(folder);
}

void tfrmdetailmulti::aRefreshExecute()
{
    if (edQuellVerzeichnis->text().isEmpty()) {
        showError(m_st.text(QStringLiteral("ST_9")));
        return;
    }
    // The folder is read afresh: entries taken out of the list come back if their files are still
    // there.
    FillProjectList(edQuellVerzeichnis->text());
}

void tfrmdetailmulti::aLoeschenExecute()
{
    if (DeleteSelectedListEntries(lstKenndaten, m_st))
        StatusBar->setText(Format(m_st.text(QStringLiteral("ST_7")), lstKenndaten->count()));
}

void tfrmdetailmulti::rdGrpAuswahlClick(int item)
{
    if (lstKenndaten->count() == 0) {
        // Without files the click is taken back, so the user has to choose again after filling the
        // list.
        grpAuswahl->ClearChoice();
        showError(m_st.text(QStringLiteral("ST_9")));
        return;
    }
    grpAuswahl->EnableFileFor(item);
}

int tfrmdetailmulti::SelectedItem() const
{
    return grpAuswahl->SelectedItem();
}

// Returns the usable projects as copies owned by the caller. Files that cannot be loaded or fail
// the check go into failures; a file without exactly one project is reported at once and is not
// added there. With 5 files, one unreadable and one holding two projects, the list gets 3 entries
// and failures one line.
std::vector<std::unique_ptr<TProjektDetails>> tfrmdetailmulti::BuildProjectDetailsList(QString &failures) const
{
    std::vector<std::unique_ptr<TProjektDetails>> list;
    failures.clear();
    for (int i = 0; i < lstKenndaten->count(); ++i) {
        const QString file = lstKenndaten->item(i)->text();
        TVTProjectContainer container;
        container.FileName = file;
        if (!QFileInfo(file).isFile() || !container.Load()) {
            // Prepending puts the last failing file on top. Each name ends in a line break, which
            // btnStartenClick counts on when it builds its question.
            failures.prepend(file + QLatin1Char('\n'));
            continue;
        }
        if (container.Count() != 1) {
            showError(Format(m_st.text(QStringLiteral("Xx1901")), file));
            continue;
        }
        // The field is not shown: it belongs to a file, not to the open project.
        const TProjektDetails &details = container.GetItem(0).ProjektDetails;
        if (CheckDetails(details, true, {})) {
            failures.prepend(file + QLatin1Char('\n'));
            continue;
        }
        // The container ends with this pass of the loop, so the details must be copied to outlive
        // it.
        list.push_back(std::make_unique<TProjektDetails>(details));
    }
    return list;
}

void tfrmdetailmulti::btnStartenClick()
{
    if (lstKenndaten->count() == 0) {
        showError(m_st.text(QStringLiteral("ST_9")));
        return;
    }
    const int item = SelectedItem();
    if (item < 0) {
        showError(m_st.text(QStringLiteral("ST_16")));
        return;
    }
    // Only a missing file is "not found"; the reader names what else is wrong.
    if (item == 1 && !QFileInfo::exists(edtAuswahldatei->text())) {
        showError(m_st.text(QStringLiteral("ST_15")));
        return;
    }
    if (!m_context.Datenmodul)
        return;
    tdatenmodul &db = *m_context.Datenmodul;
    // Stands in when the context has no project status, so the reference below is always valid;
    // whatever is written to it is dropped on return.
    TStatusbericht scratch;
    TStatusbericht &status = m_context.ProjectStatus ? *m_context.ProjectStatus : scratch;

    // Declared outside the block because the questions and the job building after it still need
    // them.
    QString failures;
    std::vector<std::unique_ptr<TProjektDetails>> details;
    TEnginesArray engines;
    QStringList skipped;
    {
        ShowWaitDialog(this, m_st.text(QStringLiteral("ST_11")), m_st.text(QStringLiteral("ST_12")), false, false);
        setEnabled(false);
        // Runs however the block is left, so the window is usable again and the wait dialog gone
        // before the first question appears.
        const auto restore = qScopeGuard([this] {
            setEnabled(true);
            HideWaitDialog();
        });
        details = BuildProjectDetailsList(failures);
        engines = EnginesForChoice(this, db, item, edtAuswahldatei->text(), status, &skipped);
    }
    if (!failures.isEmpty()) {
        const QString question = m_st.text(QStringLiteral("ST_17")) + QStringLiteral("\n\n") + failures
            + QLatin1Char('\n') + m_st.text(QStringLiteral("ST_18"));
        // Yes goes on with the remaining files; any other answer ends the start and leaves the
        // list unchanged.
        if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgYes) != MsgYes)
            return;
    }
    if (details.empty()) {
        // Nothing to send because of the files, not of the services.
        showInformation(m_st.text(QStringLiteral("NoUsableFile")));
        return;
    }
    // Holds plain pointers only. The objects stay owned by details, which must live until
    // RunMultiSubmission has returned.
    TKenndatenDetails detailsList;
    for (const auto &d : details)
        detailsList.push_back(d.get());
    const TEnginesZuSenden jobs = BuildJobsShowingProgress(this, detailsList, true, engines);
    if (jobs.isEmpty()) {
        showInformation(m_st.text(QStringLiteral("ST_19")));
        return;
    }
    const int sets = int(details.size());
    const int listed = lstKenndaten->count();
    // The shorter text is used when every listed file is usable. Otherwise the number left out is
    // given too, counting failed files and those without exactly one project: 10 listed and 8
    // usable gives 2.
    QString question = sets == listed
        ? Format(m_st.text(QStringLiteral("ST_22")), sets, int(engines.size()), int(jobs.size()))
        : Format(m_st.text(QStringLiteral("ST_21")), sets, int(engines.size()), listed - sets, int(jobs.size()));
    if (!skipped.isEmpty())
        question += QStringLiteral("\n\n") + SkippedServicesNote(skipped);
    // The last chance to stop before the run. The dialog is not closed afterwards, so another run
    // can be started from it.
    if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgYes) != MsgYes)
        return;
    RunMultiSubmission(this, m_context, jobs, m_st.text(QStringLiteral("ST_23")), m_st.text(QStringLiteral("ST_24")),
                       m_st.text(QStringLiteral("ST_25")));
}

} // namespace vt
