/*
 * Runs a list of submission jobs from a modal window and shows the transfers in a fixed set of
 * panels. FormCreate passes the settings to sxPostIt1, and StartRun resets the display and starts
 * the jobs. From then on the signals of sxPostIt1 drive the window: a starting job claims a panel,
 * progress moves its bar, and completion records the result and frees the panel. Panels are found
 * by the service name in their label together with m_inUse. While m_running is set, the window
 * refuses to close and the start button cancels instead.
 */
#include "submission/senddata.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/net/proxysettings.h"
#include "data/projectdata.h"
#include "ui/languagefollow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vt {

namespace {

constexpr int kPanelWidth = 150;
constexpr int kPanelHeight = 50;
constexpr int kRowsPerColumn = 8;

// Copies a web result into a report entry. The website is not copied; sxPostIt1PostComplete works
// it into the service name when the run needs it.
TStatusberichtItem statusItem(const TWebResult &r)
{
    TStatusberichtItem item;
    item.Suchdienst = r.Suchdienst;
    item.Date = r.Date;
    item.Details.Fehlermeldung = r.Fehlermeldung;
    item.Details.Fehlercode = r.Fehlercode;
    item.Details.EngineNr = r.EngineNr;
    item.Details.URLAnmeldeseite = r.URLAnmeldeseite;
    item.Details.PfadAntwortSeite = r.PfadAntwortSeite;
    return item;
}

} // namespace

// ProjectStatus may be null; results then go to RunStatusReport alone, if that is set.
tfrmsenddata::tfrmsenddata(QWidget *parent, TStatusbericht *ProjectStatus)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) // no close box
    , TfrmVT(this)
    , sxPostIt1(new TsxPostIt(this))
    , m_projectStatus(ProjectStatus)
{
    setObjectName(QStringLiteral("frmsenddata"));
    setModal(true);
    // The window shows the progress itself.
    sxPostIt1->UseEmbeddedPrgsDlg = false;
    sxPostIt1->ModalDialog = false;
    SetHelpContext(100);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    for (int i = 0; i < kPanels; ++i) {
        GroupBoxTh[i] = new QGroupBox(this);
        GroupBoxTh[i]->setObjectName(QStringLiteral("GroupBoxTh%1").arg(i + 1));
        GroupBoxTh[i]->setFixedSize(kPanelWidth, kPanelHeight);
        auto *box = new QVBoxLayout(GroupBoxTh[i]);
        box->setContentsMargins(4, 2, 4, 4);
        box->setSpacing(1);
        Label[i] = new QLabel(GroupBoxTh[i]);
        StatusProgBar[i] = new QProgressBar(GroupBoxTh[i]);
        StatusProgBar[i]->setTextVisible(false);
        StatusProgBar[i]->setFixedHeight(10);
        box->addWidget(Label[i]);
        box->addWidget(StatusProgBar[i]);
        // Fills the grid column by column: index 10 goes to row 2 of column 1.
        grid->addWidget(GroupBoxTh[i], i % kRowsPerColumn, i / kRowsPerColumn);
    }
    LabelErfolg = new QLabel(this);
    LabelFehler = new QLabel(this);
    auto *counters = new QHBoxLayout;
    counters->addWidget(LabelErfolg);
    counters->addWidget(LabelFehler);
    StartenButton = new QPushButton(this);
    SchliessenButton = new QPushButton(this);
    HilfeButton = new QPushButton(this);
    StartenButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {StartenButton, SchliessenButton, HilfeButton}) {
        b->setMinimumWidth(75);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // The thread counts on one line, the last message on a line of its own
    // across the whole window, so that a message such as a time-out shows
    // whole in every language; a longer one is elided with its whole text as
    // the tool tip.
    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    auto *messageBar = new QStatusBar(this);
    messageBar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new TElidedLabel(i == 2 ? messageBar : statusBar);
        if (i == 2) // the window has a fixed size, which a long message must not set
            StatusBar1[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        (i == 2 ? messageBar : statusBar)->addWidget(StatusBar1[i], i == 2 ? 1 : 0);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // not resizable
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(grid);
    layout->addLayout(counters);
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    layout->addWidget(messageBar);

    connect(StartenButton, &QPushButton::clicked, this, &tfrmsenddata::StartenButtonClick);
    connect(SchliessenButton, &QPushButton::clicked, this, &tfrmsenddata::SchliessenButtonClick);
    connect(HilfeButton, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(sxPostIt1, &TsxPostIt::OnStartThread, this, &tfrmsenddata::sxPostIt1StartThread);
    connect(sxPostIt1, &TsxPostIt::OnDataProgress, this, &tfrmsenddata::sxPostIt1DataProgress);
    connect(sxPostIt1, &TsxPostIt::OnPostComplete, this, &tfrmsenddata::sxPostIt1PostComplete);
    connect(sxPostIt1, &TsxPostIt::OnPostThreadsChange, this, &tfrmsenddata::sxPostIt1PostThreadsChange);
    connect(sxPostIt1, &TsxPostIt::OnCompleted, this, &tfrmsenddata::sxPostIt1Completed);

    // Must come before the language is applied, because the panel titles depend on
    // m_threadSetting.
    FormCreate();
    FollowLanguage(this, [this] { ApplyLanguage(); });
}

void tfrmsenddata::FormCreate()
{
    // Kept as read, even when out of range; FormShow checks it and blocks the start.
    m_threadSetting = RegistryEintraege.IDGlobAnzThreads;
    const QColor inactive = palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < kPanels; ++i) {
        QPalette colours = GroupBoxTh[i]->palette();
        // Panels beyond the thread setting look inactive: with a setting of 4, indexes 0 to 3 keep
        // the normal text colour.
        if (i >= m_threadSetting)
            colours.setColor(QPalette::WindowText, inactive);
        GroupBoxTh[i]->setPalette(colours);
    }

    const net::Proxy proxy = net::netProxyFromSettings();
    sxPostIt1->Proxy = proxy.host;
    sxPostIt1->ProxyPort = proxy.host.isEmpty() ? QStringLiteral("80") : QString::number(proxy.port);
    sxPostIt1->ProxyUsername = proxy.user;
    sxPostIt1->ProxyPassword = proxy.password;

    // Starting values. The settings below replace the directory type and the time-out in any case,
    // but the thread count only when it lies in the allowed range.
    sxPostIt1->setDirType(0);
    sxPostIt1->setMaxThreads(10);
    sxPostIt1->SaveReplyPages = true;
    sxPostIt1->TimeOut = 30;
    if (m_threadSetting >= 1 && m_threadSetting <= TsxPostIt::kMaxThreadLimit)
        sxPostIt1->setMaxThreads(m_threadSetting); // otherwise the window refuses to start
    sxPostIt1->TimeOut = RegistryEintraege.IDTimeOut;
    sxPostIt1->setStorageDirectory(RegistryEintraege.IDStammHTML);
    sxPostIt1->setDirType(RegistryEintraege.IDHTMLDirTyp);
}

void tfrmsenddata::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    for (int i = 0; i < kPanels; ++i) {
        // Uses the same limit as the colours in FormCreate, so a panel's title and its look agree.
        const char *id = i < m_threadSetting ? "ST_13" : "ST_12";
        GroupBoxTh[i]->setTitle(Format(m_st.text(QString::fromLatin1(id)), i + 1));
    }
    StartenButton->setText(m_st.text(m_running ? QStringLiteral("ST_2") : QStringLiteral("ST_1")));
    SchliessenButton->setText(m_st.text(QStringLiteral("Exit")));
    HilfeButton->setText(m_st.text(QStringLiteral("Help")));
    // Before the first start the status bar shows its initial texts. Later its panels hold figures
    // and messages from the run, which are left as they are; only the counters are written anew in
    // the new language.
    if (!m_started) {
        StatusBar1[0]->setText(m_st.text(QStringLiteral("Panel1")));
        StatusBar1[1]->setText(m_st.text(QStringLiteral("Panel2")));
        StatusBar1[2]->setText(m_st.text(QStringLiteral("Panel3")));
        fitThreadPanels();
    } else {
        ShowCounters();
    }
    SetWndDescription(m_st.text(QStringLiteral("ST_14")));
}

void tfrmsenddata::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events also come when the window is restored; the check of the settings is to run just
    // the first time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void tfrmsenddata::FormShow()
{
    SetWndDescription(m_st.text(QStringLiteral("ST_14")));
    // With a thread count outside the range the window still opens, but the run cannot be started
    // and the message names the rejected value.
    if (m_threadSetting < 1 || m_threadSetting > TsxPostIt::kMaxThreadLimit) {
        StartenButton->setEnabled(false);
        // Asked once the window stands, not from inside its showing.
        QTimer::singleShot(0, this, [this] { showError(Format(m_st.text(QStringLiteral("ST_15")), m_threadSetting)); });
    }
}

void tfrmsenddata::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore(); // no window closes under a running transfer
    else
        QDialog::closeEvent(event);
}

void tfrmsenddata::reject()
{
    // Escape reaches reject without passing through closeEvent, so the running state has to be
    // tested here as well.
    if (!m_running)
        QDialog::reject();
}

void tfrmsenddata::SchliessenButtonClick()
{
    if (!m_running)
        accept();
}

void tfrmsenddata::StartenButtonClick()
{
    // One button serves both purposes, and its caption follows m_running.
    if (m_running)
        AskCancel();
    else
        StartRun();
}

void tfrmsenddata::StartRun()
{
    m_started = true;
    for (int i = 0; i < kPanels; ++i) {
        // Progress signals may have left a range counted in bytes or kilobytes, so the bar goes
        // back to 0 to 100.
        StatusProgBar[i]->setRange(0, 100);
        StatusProgBar[i]->setValue(0);
        SetBarColour(i, QColor());
        // A stopped run can leave panels marked as busy, which would keep new jobs from claiming
        // them.
        m_inUse[i] = false;
    }
    const TEnginesZuSenden jobs = Jobs;
    // When there is a thread for each job, the panels are handed out here in job order: 5 jobs
    // with 10 threads take the first 5 panels. With 20 jobs they are claimed as threads start.
    // sxPostIt1StartThread tests the same condition on Jobs, so the list must not change during a
    // run, or a job could get two panels or none.
    if (sxPostIt1->MaxThreads() >= jobs.size()) {
        for (int i = 0; i < jobs.size() && i < kPanels; ++i) {
            m_inUse[i] = true;
            Label[i]->setText(jobs.at(i).ServiceName);
        }
    }
    m_successes = 0;
    m_failures = 0;
    ShowCounters();
    // Set before Start, so that a signal raised from inside that call would already find the run
    // marked as running.
    m_running = true;
    StartenButton->setText(m_st.text(QStringLiteral("ST_2")));
    SchliessenButton->setEnabled(false);
    try {
        sxPostIt1->Start(jobs);
    } catch (const std::exception &error) {
        // Takes back the running state, so that the window can be closed or the start tried again.
        m_running = false;
        StartenButton->setText(m_st.text(QStringLiteral("ST_1")));
        SchliessenButton->setEnabled(true);
        showError(QString::fromStdString(error.what()));
    }
}

void tfrmsenddata::AskCancel()
{
    const QString question = m_st.text(QStringLiteral("ST_3")) + QStringLiteral("\n\n") + m_st.text(QStringLiteral("ST_4"))
        + QStringLiteral("\n\n") + m_st.text(QStringLiteral("ST_5"));
    // The run may end while the question is open, so m_running is read again after the answer.
    // Without that, a finished run would be stopped and its button caption overwritten. No is the
    // default answer.
    if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgNo) != MsgYes || !m_running)
        return;
    sxPostIt1->Stop();
    // The window counts as idle as soon as Stop returns: it can be closed, and the start button,
    // still enabled, begins a new run.
    m_running = false;
    StartenButton->setText(m_st.text(QStringLiteral("ST_6")));
    SchliessenButton->setEnabled(true);
}

void tfrmsenddata::ShowCounters()
{
    LabelErfolg->setText(Format(m_st.text(QStringLiteral("ST_8")), m_successes));
    LabelFehler->setText(Format(m_st.text(QStringLiteral("ST_9")), m_failures));
}

int tfrmsenddata::PanelOf(const QString &service) const
{
    // Finds a panel by the name it shows. If index 1 has finished a service and index 4 is running
    // the same one, the result is 4; an idle match is used only when no busy panel bears the name.
    // Returns -1 when none matches, which callers must check before indexing.
    int first = -1;
    for (int i = 0; i < kPanels; ++i) {
        if (Label[i]->text() != service)
            continue;
        if (m_inUse[i])
            return i; // the panel that runs it now, when several bear the name
        if (first < 0)
            first = i;
    }
    return first;
}

void tfrmsenddata::SetBarColour(int panel, const QColor &colour)
{
    QPalette colours = StatusProgBar[panel]->palette();
    // An invalid colour, as from QColor(), stands for the window's normal highlight, so callers
    // can clear the blue or red of an earlier result.
    colours.setColor(QPalette::Highlight, colour.isValid() ? colour : palette().color(QPalette::Highlight));
    StatusProgBar[panel]->setPalette(colours);
}

void tfrmsenddata::sxPostIt1StartThread(const TWebResult &WebResult)
{
    if (sxPostIt1->MaxThreads() >= Jobs.size())
        return; // every job got its panel at the start
    // Takes the first free panel within the thread setting. If none is free, the job runs without
    // claiming one.
    for (int i = 0; i < kPanels && i < m_threadSetting; ++i) {
        if (m_inUse[i])
            continue;
        m_inUse[i] = true;
        Label[i]->setText(WebResult.Suchdienst);
        SetBarColour(i, QColor());
        StatusProgBar[i]->setRange(0, 100);
        StatusProgBar[i]->setValue(0);
        return;
    }
}

void tfrmsenddata::sxPostIt1DataProgress(const TWebResult &WebResult, qint64 TotalLen, qint64 Len)
{
    const int panel = PanelOf(WebResult.Suchdienst);
    // With an unknown total length there is nothing to measure against, so the bar stays as it is.
    if (TotalLen <= 0 || panel < 0)
        return;
    // The bar counts in kilobytes when the reply is too long for its range.
    const int scale = TotalLen > std::numeric_limits<int>::max() ? 1024 : 1;
    // QProgressBar takes int values. A reply of 3221225472 bytes exceeds that, so range and value
    // are divided by 1024 and the maximum becomes 3145728.
    StatusProgBar[panel]->setRange(0, int(TotalLen / scale));
    // Capped at the total, because QProgressBar ignores a value outside its range and the bar
    // would stand still.
    StatusProgBar[panel]->setValue(int(qMin(Len, TotalLen) / scale));
    SetBarColour(panel, QColor());
}

void tfrmsenddata::sxPostIt1PostComplete(const TWebResult &WebResult)
{
    TStatusberichtItem item = statusItem(WebResult);
    // A run for several websites names the website of each entry.
    if (!WebResult.Website.isEmpty() && std::any_of(Jobs.cbegin(), Jobs.cend(), [&](const TEineEngine &job) {
            // True once a job has another website than this result. If all jobs share one website,
            // the service name stays plain; with two websites in the list, each entry gets its own
            // website added.
            return job.Website != WebResult.Website;
        }))
        item.Suchdienst = Format(m_st.text(QStringLiteral("ServiceOfWebsite")), WebResult.Suchdienst, WebResult.Website);
    // The two reports are independent of each other, and each may be null.
    if (m_projectStatus)
        m_projectStatus->Add(item);
    if (RunStatusReport)
        RunStatusReport->Add(item);
    const bool success = IsSuccessCode(WebResult.Fehlercode);
    // Exactly one counter rises per result, so their sum is the number of results so far;
    // sxPostIt1Completed uses it as the total.
    ++(success ? m_successes : m_failures);
    ShowCounters();
    StatusBar1[2]->setText(Format(m_st.text(QStringLiteral("ST_7")), WebResult.Fehlermeldung));

    // Looked up while the panel is still marked as busy, since PanelOf prefers busy panels. The
    // report and the counters are already updated, so a job without a panel is counted too.
    const int panel = PanelOf(WebResult.Suchdienst);
    if (panel < 0)
        return;
    SetBarColour(panel, success ? QColor(Qt::blue) : QColor(Qt::red));
    // Fills the bar for failures too, and where no total length was ever reported; the colour
    // tells the outcome.
    StatusProgBar[panel]->setValue(StatusProgBar[panel]->maximum());
    // Frees the panel for the next job. Its name and colour stay visible until another job claims
    // it.
    m_inUse[panel] = false;
}

void tfrmsenddata::sxPostIt1PostThreadsChange(int ActiveCount, int Total)
{
    StatusBar1[0]->setText(Format(m_st.text(QStringLiteral("ST_10")), ActiveCount));
    StatusBar1[1]->setText(Format(m_st.text(QStringLiteral("ST_11")), Total));
    // The new texts may be wider or narrower than the last ones, so the widths are measured again.
    fitThreadPanels();
}

void tfrmsenddata::fitThreadPanels()
{
    // The thread panels are short and shown whole; the last message gives way.
    for (int i = 0; i < 2; ++i) {
        // Cleared first, so that the earlier least width cannot carry over into the size hint read
        // next.
        StatusBar1[i]->setLeastWidth(0);
        StatusBar1[i]->setLeastWidth(StatusBar1[i]->sizeHint().width());
    }
}

void tfrmsenddata::sxPostIt1Completed()
{
    if (sxPostIt1->Running())
        return; // a stopped run has ended and the next one begins now
    // State and buttons are settled before the closing message, so the window is already idle
    // while that message is open.
    m_running = false;
    StartenButton->setText(m_st.text(QStringLiteral("ST_16")));
    // After a completed run the start button stays off; no method here enables it again.
    // AskCancel, by contrast, leaves it usable after a stop.
    StartenButton->setEnabled(false);
    SchliessenButton->setEnabled(true);
    // A run with failures is no plain success: it says how many went through.
    if (m_failures == 0)
        showInformation(m_st.text(QStringLiteral("ST_17")));
    else
        showWarning(Format(m_st.text(QStringLiteral("ST_18")), m_successes, m_successes + m_failures));
}

} // namespace vt
