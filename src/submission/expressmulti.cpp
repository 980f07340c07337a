/*
 * Collects website addresses and one e-mail address, turns them into jobs for the chosen services
 * and hands these to a multi-submission run. The rows of lstURLs are the only store of the
 * addresses: loading a file replaces them, typing adds one, and deleting or the reachability check
 * takes some out. Nothing watches the list, so code that changes its rows calls ShowListSize to
 * renew the count in the status bar. Starting a run copies the rows, asks for the e-mail address,
 * finds the services, builds the jobs and sends them only after a confirmation.
 */
#include "submission/expressmulti.h"

#include "submission/submittogroup.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/regularfile.h"
#include "common/textcodec.h"
#include "data/datenmodul.h"
#include "data/projectdata.h"
#include "submission/engine/enginelist.h"
#include "submission/engine/requestbuilder.h"
#include "submission/engine/urlcheck.h"
#include "ui/languagefollow.h"
#include "ui/newwait.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>

namespace vt {

namespace {

// Passed anew for each address, so it does not limit the check of the whole list.
constexpr unsigned kCheckTimeOutSecs = 30;

// Drops the folder and quotes the file name, shortened to fit the status bar. Up to 15 characters
// stay whole; a longer name keeps 11 and gets three dots, so addresses-long.txt with its 18
// characters becomes "addresses-l...".
QString shortName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return QLatin1Char('"') + (name.size() > 15 ? name.left(11) + QStringLiteral("...") : name) + QLatin1Char('"');
}

} // namespace

tfrmexpressmulti::tfrmexpressmulti(QWidget *parent, const TMultiSubmissionContext &context)
    : QDialog(parent)
    , TfrmVT(this)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmexpressmulti"));
    lblTextdatei = new QLabel(this);
    edTextdatei = NewPickedPathEdit(this);
    btnTextdateiauswahl = new QPushButton(QStringLiteral("..."), this);
    btnTextdateiauswahl->setFixedWidth(30);
    // The path is chosen, not typed: the label's letter presses the button.
    lblTextdatei->setBuddy(btnTextdateiauswahl);

    grpWebsites = new QGroupBox(this);
    lstURLs = new QListWidget(grpWebsites);
    lstURLs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnNeu = new QPushButton(grpWebsites);
    btnLoeschen = new QPushButton(grpWebsites);
    btnPruefen = new QPushButton(grpWebsites);
    auto *websites = new QGridLayout(grpWebsites);
    websites->addWidget(lstURLs, 0, 0, 4, 1);
    websites->addWidget(btnNeu, 0, 1);
    websites->addWidget(btnLoeschen, 1, 1);
    websites->addWidget(btnPruefen, 2, 1);

    grpAuswahl = new TSubmitToGroup(this);
    // These members only point to widgets that the group has made; they are not a second set.
    rdGrpAuswahl[0] = grpAuswahl->Items[0];
    rdGrpAuswahl[1] = grpAuswahl->Items[1];
    edtAuswahldatei = grpAuswahl->FileEdit;
    btnAuswahldateiAuswaehlen = grpAuswahl->BrowseButton;
    // The usual choice stands chosen; the file choice needs a file first.
    rdGrpAuswahl[0]->setChecked(true);
    // The itemClicked signal is not connected yet at this point, so the file field is set to match
    // item 0 by hand.
    grpAuswahl->EnableFileFor(0);

    btnAnmeldungStarten = new QPushButton(this);
    btnSchliessen = new QPushButton(this);
    btnHilfe = new QPushButton(this);
    auto *statusBar = new QStatusBar(this);
    // The reference to the pointer lets the loop fill the StatusBar members themselves. The first
    // panel shows the size of the list, the second the progress of the check.
    for (QLabel *&panel : StatusBar) {
        panel = new QLabel(statusBar);
        statusBar->addWidget(panel, 1);
    }

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblTextdatei, 0, 0);
    layout->addWidget(edTextdatei, 0, 1);
    layout->addWidget(btnTextdateiauswahl, 0, 2);
    layout->addWidget(grpWebsites, 1, 0, 1, 3);
    layout->addWidget(grpAuswahl, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAnmeldungStarten);
    buttons->addWidget(btnSchliessen);
    buttons->addWidget(btnHilfe);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->addWidget(statusBar, 4, 0, 1, 3);
    resize(520, 460);

    connect(btnTextdateiauswahl, &QPushButton::clicked, this, &tfrmexpressmulti::btnTextdateiauswahlClick);
    connect(btnNeu, &QPushButton::clicked, this, &tfrmexpressmulti::aNeuExecute);
    connect(btnLoeschen, &QPushButton::clicked, this, &tfrmexpressmulti::aLoeschenExecute);
    connect(btnPruefen, &QPushButton::clicked, this, &tfrmexpressmulti::aPruefenExecute);
    connect(grpAuswahl, &TSubmitToGroup::itemClicked, this, &tfrmexpressmulti::rdGrpAuswahlClick);
    connect(btnAnmeldungStarten, &QPushButton::clicked, this, &tfrmexpressmulti::btnAnmeldungStartenClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHilfe, &QPushButton::clicked, this, [this] { ShowHelp(); });
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmexpressmulti::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    lblTextdatei->setText(m_st.text(QStringLiteral("TextFile")));
    edTextdatei->setPlaceholderText(m_st.text(QStringLiteral("FilePlaceholder")));
    // The field is never narrower than its hint in the language shown: the
    // line edit's own room around a text, with the hint as the text.
    const QFontMetrics metrics = edTextdatei->fontMetrics();
    // A line edit's size hint has room for 17 letters x plus its frame and margins. With a hint of
    // 142 pixels and an x of 7, 142 - 119 leaves 23 for the surroundings; a placeholder of 180
    // pixels then gives a minimum of 23 + 180 + 1 = 204.
    edTextdatei->setMinimumWidth(edTextdatei->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17
                                 + metrics.horizontalAdvance(edTextdatei->placeholderText()) + 1);
    grpWebsites->setTitle(m_st.text(QStringLiteral("Websites")));
    btnNeu->setText(m_st.text(QStringLiteral("aNeu")));
    btnLoeschen->setText(m_st.text(QStringLiteral("aLoeschen")));
    btnPruefen->setText(m_st.text(QStringLiteral("aPruefen")));
    grpAuswahl->ApplyTexts(m_st.text(QStringLiteral("SubmitTo")), m_st.text(QStringLiteral("Item0")),
                           m_st.text(QStringLiteral("Item1")), m_st.text(QStringLiteral("SelectionFile")),
                           m_st.text(QStringLiteral("Browse")));
    grpAuswahl->SetBrowseTexts(m_st.text(QStringLiteral("ST_33")), m_st.text(QStringLiteral("ST_34")));
    btnAnmeldungStarten->setText(m_st.text(QStringLiteral("Start")));
    btnSchliessen->setText(m_st.text(QStringLiteral("Close")));
    btnHilfe->setText(m_st.text(QStringLiteral("Help")));
    SetWndDescription(m_st.text(QStringLiteral("ST_35")));
    // The count is a sentence in the interface language, so it is built again with the other
    // texts.
    ShowListSize();
}

void tfrmexpressmulti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetWndDescription(m_st.text(QStringLiteral("ST_35")));
}

void tfrmexpressmulti::keyPressEvent(QKeyEvent *event)
{
    // Delete removes rows only while the list has the focus. Other keys go on to QDialog, which
    // needs them for Escape and Enter.
    if (event->key() == Qt::Key_Delete && lstURLs->hasFocus())
        aLoeschenExecute();
    else
        QDialog::keyPressEvent(event);
}

// Copies the addresses in row order, repeated ones included, so the result no longer depends on
// the widget.
QStringList tfrmexpressmulti::Urls() const
{
    QStringList urls;
    for (int i = 0; i < lstURLs->count(); ++i)
        urls << lstURLs->item(i)->text();
    return urls;
}

// A filled path field is the sign that a file was loaded. The number is that of the rows now in
// the list, so addresses typed in or deleted after loading are counted correctly under the file's
// name.
void tfrmexpressmulti::ShowListSize()
{
    // Before a file is loaded the count is of the URLs typed in.
    StatusBar[0]->setText(edTextdatei->text().isEmpty()
                              ? Format(m_st.text(QStringLiteral("UrlCount")), lstURLs->count())
                              : Format(m_st.text(QStringLiteral("ST_32")), shortName(edTextdatei->text()), lstURLs->count()));
}

void tfrmexpressmulti::LoadTextFile(const QString &fileName)
{
    // Far above any list of addresses; the file is held whole.
    constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    QByteArray bytes;
    QString refusal;
    // The field and the list are changed only after a successful read; a refused file leaves the
    // former list in place.
    if (readUserFile(fileName, kMaxBytes, bytes, refusal) != FileReadResult::Ok) {
        showError(refusal);
        return;
    }
    edTextdatei->setText(fileName);
    lstURLs->clear();
    // Accepts the line endings of Windows, old Mac and Unix files, even mixed in one file. Blank
    // lines are dropped and the others trimmed, so an empty line followed by "  abc  " gives the
    // single row "abc". Repeated lines stay.
    for (const QString &line : decodeText(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!line.trimmed().isEmpty())
            lstURLs->addItem(line.trimmed());
    }
    ShowListSize();
}

void tfrmexpressmulti::btnTextdateiauswahlClick()
{
    const QString file = QFileDialog::getOpenFileName(this, m_st.text(QStringLiteral("ST_30")), QString(),
                                                      m_st.text(QStringLiteral("ST_31")));
    if (!file.isEmpty())
        LoadTextFile(file);
}

void tfrmexpressmulti::aNeuExecute()
{
    bool ok = false;
    const QString url = QInputDialog::getText(this, m_st.text(QStringLiteral("ST_40")), m_st.text(QStringLiteral("ST_41")),
                                              QLineEdit::Normal, QStringLiteral("http://www."), &ok);
    // Cancel adds no row; the returned text alone would not tell it apart from an emptied field.
    if (!ok)
        return;
    lstURLs->addItem(url.trimmed());
    ShowListSize();
}

void tfrmexpressmulti::aLoeschenExecute()
{
    // Serves both the button and the Delete key. The count is renewed only when the call reports a
    // deletion.
    if (DeleteSelectedListEntries(lstURLs, m_st))
        ShowListSize();
}

void tfrmexpressmulti::aPruefenExecute()
{
    const int total = lstURLs->count();
    if (total == 0) {
        showError(m_st.text(QStringLiteral("ST_24")));
        return;
    }
    ShowWaitDialog(this, m_st.text(QStringLiteral("ST_25")), m_st.text(QStringLiteral("ST_26")), true, true);
    setEnabled(false);
    // Runs on every way out below, the returns after an abort included, so the window cannot stay
    // disabled.
    const auto restore = qScopeGuard([this] {
        setEnabled(true);
        HideWaitDialog();
    });
    // Goes from the last row to the first, because taking out a row moves up those behind it. With
    // three rows the order is 2, 1, 0 while checked counts 1, 2, 3; if row 1 goes, row 0 still has
    // its number and none is skipped.
    for (int row = total - 1, checked = 1; row >= 0; --row, ++checked) {
        SetWaitText(Format(m_st.text(QStringLiteral("ST_27")), checked, total));
        StatusBar[1]->setText(Format(m_st.text(QStringLiteral("ST_28")), checked, total));
        SetWaitProgress(checked, total);
        // Looked at before the request as well as after it, so that an abort does not have to wait
        // for one more address.
        if (WaitDialogAborted)
            return; // no summary after an abort
        // takeItem only detaches the row and hands over its ownership, hence the delete.
        if (!IsURLReachable(lstURLs->item(row)->text(), {}, {}, {}, {}, kCheckTimeOutSecs))
            delete lstURLs->takeItem(row);
        if (WaitDialogAborted)
            return;
    }
    ShowListSize();
    const int left = lstURLs->count();
    // With 10 addresses before and 7 after the check, the three numbers are 10, 7 and 3.
    showInformation(Format(m_st.text(QStringLiteral("ST_29")), total, left, total - left));
}

void tfrmexpressmulti::rdGrpAuswahlClick(int item)
{
    // URLs typed in count as well as those of a file.
    if (lstURLs->count() == 0 && !QFileInfo::exists(edTextdatei->text())) {
        grpAuswahl->ClearChoice();
        showError(m_st.text(QStringLiteral("ST_1")));
        return;
    }
    grpAuswahl->EnableFileFor(item);
}

int tfrmexpressmulti::SelectedItem() const
{
    return grpAuswahl->SelectedItem();
}

// Makes one object per address in the order given, each with the same e-mail address, and sets no
// other field. The caller owns the objects.
std::vector<std::unique_ptr<TProjektDetails>> tfrmexpressmulti::BuildUrlDetailsList(const QStringList &urls,
                                                                                    const QString &email)
{
    std::vector<std::unique_ptr<TProjektDetails>> list;
    for (const QString &url : urls) {
        auto details = std::make_unique<TProjektDetails>();
        details->setURL(url);
        details->setGeneralEmail(email);
        list.push_back(std::move(details));
    }
    return list;
}

// Checks the input first and does the longer work afterwards. Each early return leaves the list
// and the choice as they are, so the user can correct one thing and start again.
void tfrmexpressmulti::btnAnmeldungStartenClick()
{
    if (lstURLs->count() == 0) {
        showError(m_st.text(QStringLiteral("ST_1")));
        return;
    }
    bool ok = false;
    const QString preset = m_st.text(QStringLiteral("ST_9"));
    const QString email = QInputDialog::getText(this, m_st.text(QStringLiteral("ST_10")), m_st.text(QStringLiteral("ST_11")),
                                                QLineEdit::Normal, preset, &ok).trimmed();
    // Tested before the text, so that Cancel ends quietly while OK without an address gets a
    // message.
    if (!ok)
        return;
    // The preset is only a sample text; leaving it unchanged counts as entering nothing.
    if (email.isEmpty() || email == preset) {
        showInformation(m_st.text(QStringLiteral("ST_13")));
        return;
    }
    const int item = SelectedItem();
    // A negative item means that neither choice is set, as after rdGrpAuswahlClick has cleared
    // them.
    if (item < 0) {
        showError(m_st.text(QStringLiteral("ST_17")));
        return;
    }
    // Only a missing file is "not found"; the reader names what else is wrong.
    if (item == 1 && !QFileInfo::exists(edtAuswahldatei->text())) {
        showError(m_st.text(QStringLiteral("ST_16")));
        return;
    }
    if (!m_context.Datenmodul)
        return;
    tdatenmodul &db = *m_context.Datenmodul;
    TStatusbericht scratch;
    // A context without a project status gets a temporary one, because EnginesForChoice takes a
    // reference. Whatever is recorded in it ends with this call.
    TStatusbericht &status = m_context.ProjectStatus ? *m_context.ProjectStatus : scratch;

    const QStringList urls = Urls();
    // Owns the objects that detailsList only points to, so it must outlive the building of the
    // jobs.
    const auto details = BuildUrlDetailsList(urls, email);
    TKenndatenDetails detailsList;
    for (const auto &d : details)
        detailsList.push_back(d.get());
    TEnginesArray engines;
    QStringList skipped;
    {
        ShowWaitDialog(this, m_st.text(QStringLiteral("ST_14")), m_st.text(QStringLiteral("ST_15")), false, false);
        setEnabled(false);
        // The inner block ends the wait dialog and enables the window before the jobs are built
        // and the question is asked. That is why engines and skipped are declared outside it.
        const auto restore = qScopeGuard([this] {
            setEnabled(true);
            HideWaitDialog();
        });
        engines = EnginesForChoice(this, db, item, edtAuswahldatei->text(), status, &skipped);
    }
    const TEnginesZuSenden jobs = BuildJobsShowingProgress(this, detailsList, false, engines);
    if (jobs.isEmpty()) {
        showInformation(m_st.text(QStringLiteral("ST_18")));
        return;
    }
    // Three addresses and 12 jobs give 3, 4 and 12 in the question. The division drops a
    // remainder, so 11 jobs would show 3 per address beside the exact total. qMax keeps the
    // divisor from being zero.
    const int documents = int(urls.size());
    QString question = Format(m_st.text(QStringLiteral("ST_20")), documents, int(jobs.size()) / qMax(1, documents),
                              int(jobs.size()));
    // Added to the question itself, so the user knows of the skipped services before agreeing.
    if (!skipped.isEmpty())
        question += QStringLiteral("\n\n") + SkippedServicesNote(skipped);
    if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgYes) != MsgYes)
        return;
    // The jobs are handed over only here, after a Yes.
    RunMultiSubmission(this, m_context, jobs, m_st.text(QStringLiteral("ST_21")), m_st.text(QStringLiteral("ST_22")),
                       m_st.text(QStringLiteral("ST_23")));
}

} // namespace vt
