/*
 * Leads the user through a wizard that fetches a signed list of updates, offers the entries for
 * ticking, downloads the chosen files and installs them. BtnWeiterClick moves to the next page
 * through ShowUpdateStep, which does the work of that page before it returns, with nested event
 * loops keeping the window alive. The state passes from page to page in m_slots: FetchUpdateList
 * fills it, OutlineChanged keeps the ticks, DownloadUpdates notes the local files and
 * InstallUpdates installs those. m_busy, m_fetching, m_mayClose and m_closeAfterFetch together
 * decide whether the window may close. CheckForUpdates uses the same list fetch without going
 * through the pages.
 */
#include "shell/upmanagerunit.h"

#include "common/format.h"
#include "common/globvars.h"
#include "common/messages.h"
#include "common/net/failuretext.h"
#include "common/net/proxysettings.h"
#include "common/settingsstore.h"
#include "common/utils.h"
#include "data/datenmodul.h"
#include "shell/engine/updateinstall.h"
#include "ui/detailerklaerungunit.h"
#include "ui/languagefollow.h"
#include "ui/vturl.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace vt {

namespace {

constexpr int kHelpContext = 17;
constexpr int kHintUpdateManager = 8;
// Largest body accepted for the update list: 1 << 20 is 1,048,576 bytes.
constexpr int kListCap = 1 << 20;
// Mark puts the triangle before a step under way and the check mark before a finished one.
const QString kWorking = QStringLiteral("\u25B8");
const QString kDone = QStringLiteral("\u2714");

// Thousands separated by ",": "1,234,567".
QString FormatThousands(qint64 value)
{
    // The commas go in from the right: 1234567 becomes "1234,567" at i = 4 and "1,234,567" at i =
    // 1. The loop ends at i = 0, so "123" gets no leading comma. The sign is added last, so that
    // it does not count as a digit.
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Waits without freezing the window: the nested loop goes on delivering paints, clicks and close
// requests. Callers must expect slots to run during the wait, which is why the steps set m_busy
// first.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The download progress box: a label, a bar that only moves forward, the
// byte counts and Cancel.
class TWebDlProgress : public QDialog
{
public:
    // The string table is held by reference and must outlive the box. The abort token is held by
    // copy, so Cancel works only because copies of a token act on the same transfer.
    TWebDlProgress(QWidget *parent, const StringTable &global, const net::AbortToken &abort)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_global(global)
        , m_abort(abort)
    {
        setWindowTitle(global.text(QStringLiteral("ID_3")));
        setFixedSize(272, 123);
        lblDownloading = new QLabel(global.text(QStringLiteral("ID_1")), this);
        lblDownloading->setGeometry(2, 10, 268, 18);
        lblDownloading->setAlignment(Qt::AlignCenter);
        pbarProgress = new QProgressBar(this);
        pbarProgress->setGeometry(36, 40, 200, 14);
        pbarProgress->setRange(0, 100);
        pbarProgress->setTextVisible(false);
        lblProgress = new QLabel(this);
        lblProgress->setGeometry(2, 60, 268, 22);
        lblProgress->setAlignment(Qt::AlignCenter);
        btnCancel = new QPushButton(global.text(QStringLiteral("ID_4")), this);
        btnCancel->setGeometry(102, 94, 68, 22);
        // The flag lets progress() ignore counts that are still queued, and tells Download that
        // the user ended the transfer and not a network failure.
        connect(btnCancel, &QPushButton::clicked, this, [this] {
            cancelled = true;
            m_abort.abort();
        });
    }

    void progress(qint64 received, qint64 total)
    {
        if (cancelled)
            return;
        // A negative total, sent when the size is not known, is shown as 0.
        lblProgress->setText(Format(m_global.text(QStringLiteral("ID_2")), FormatThousands(received),
                                    FormatThousands(total < 0 ? 0 : total)));
        // Without a positive total the bar stays where it is, which also keeps the division from
        // meeting zero. Otherwise 512 of 2048 bytes gives 25, and a lower value that comes later
        // cannot pull the bar back.
        if (total > 0)
            pbarProgress->setValue(std::max(pbarProgress->value(), int(received * 100 / total)));
    }

    // Escape arrives here and counts as a press of Cancel. The box stays up until Download hides
    // it, after the transfer has really ended.
    void reject() override { btnCancel->click(); }

    QLabel *lblDownloading, *lblProgress;
    QProgressBar *pbarProgress;
    QPushButton *btnCancel;
    bool cancelled = false;

private:
    const StringTable &m_global;
    net::AbortToken m_abort;
};

// Every fetch has a total deadline besides the idle time-out, so that a
// server that sends a byte now and then cannot hold the wizard.
net::Request requestFor(const UpdateServer &server, const QString &url, qint64 size = 0)
{
    net::Request r;
    r.url = url;
    r.user = server.user;
    r.password = server.password;
    r.proxy = server.proxy;
    r.userAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Win32)";
    r.referrer = InstallationSettings.URLderWebsite.toUtf8();
    r.idleTimeoutMs = server.timeoutMs;
    // A connection gets at most 30 seconds, or less when the idle time-out is shorter.
    r.connectTimeoutMs = std::min(server.timeoutMs, 30000);
    // Time in milliseconds that the file may take at the slowest accepted speed: 1,000,000 bytes
    // at 2,000 bytes per second give 500,000 ms. The lower bound of 1 keeps a speed of zero from
    // dividing by zero.
    const qint64 transfer = size * 1000 / std::max(1, server.minBytesPerSecond);
    // With a time-out of 60,000 ms the example above ends at 560,000 ms; a request without a size
    // gets the plain time-out. The sum is formed in 64 bits and capped before the cast, because a
    // large file could exceed an int.
    r.totalTimeoutMs = int(std::min<qint64>(qint64(server.timeoutMs) + transfer, std::numeric_limits<int>::max()));
    // A redirect comes back as an ordinary reply: FetchUpdateList shows its target to the user,
    // and Download refuses it by its status.
    r.followRedirects = false;
    return r;
}

// A reply with an error status as "404 Not Found"; any other failure in the
// user's language.
QString failureText(const net::Response &response)
{
    if (!response.completed())
        return net::FailureText(response);
    return QStringLiteral("%1 %2").arg(response.statusCode).arg(response.reasonPhrase);
}

// An address a server sent, as the user is shown it: a server may send any
// length, and past a few lines nobody reads it.
QString shownAddress(const QByteArray &sent)
{
    constexpr qsizetype kShown = 200;
    QString address = QString::fromUtf8(sent).trimmed();
    if (address.size() <= kShown)
        return address;
    // One place is kept for the ellipsis, so a long address is cut to 199 characters plus one. If
    // the last one kept is the first half of a surrogate pair, it goes too, as half a pair is not
    // a valid character.
    qsizetype keep = kShown - 1;
    if (address.at(keep - 1).isHighSurrogate())
        --keep;
    return address.left(keep) + QChar(0x2026);
}

} // namespace

UpdateServer UpdateServerFromSettings()
{
    UpdateServer s;
    s.listUrl = InstallationSettings.UpdateListeURL;
    // A base address from the settings wins; without one it is derived from the address of the
    // list.
    s.baseUrl = InstallationSettings.UpdateBaseURL.isEmpty() ? DefaultUpdateBaseUrl(s.listUrl)
                                                             : InstallationSettings.UpdateBaseURL;
    s.user = InstallationSettings.UpdateUser;
    s.password = InstallationSettings.UpdatePassword;
    s.publicKey = InstallationSettings.UpdatePublicKey;
    s.proxy = net::netProxyFromSettings();
    // The setting is in seconds, so 30 becomes 30,000 ms. Zero or a negative value counts as one
    // second.
    s.timeoutMs = std::max(1, RegistryEintraege.IDTimeOut) * 1000;
    return s;
}

// Builds all seven pages at once; moving on only switches between them. The server data are copied
// from the settings here, so later changes to the settings do not reach a wizard that already
// exists.
tfrmupmanager::tfrmupmanager(tdatenmodul *database, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , TfrmVT(this)
    , m_database(database)
    , m_server(UpdateServerFromSettings())
{
    setObjectName(QStringLiteral("frmUPManager"));
    SetHelpContext(kHelpContext);
    // Small enough for an 800 x 600 screen with its frame and task bar.
    setFixedSize(596, 359);
    // The closing slash is needed, because InstallProgram appends the name of the upgrader
    // directly.
    ProgramFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Kept as a replaceable function. The process is started detached because it has to outlive
    // this program, which ends after a program update.
    StartUpgrader = [](const QString &program, const QStringList &arguments, const QString &folder) {
        return QProcess::startDetached(program, arguments, folder);
    };

    auto *outer = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setPixmap(QPixmap::fromImage(LoadJpegResource(QStringLiteral("JPEG_UPMANAGER"))).scaled(140, 170, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_title = new QLabel(this);
    QFont big = m_title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_title->setFont(big);
    m_title->setWordWrap(true);
    m_title->setFixedWidth(140);
    m_subTitle = new QLabel(this);
    m_subTitle->setWordWrap(true);
    m_subTitle->setFixedWidth(140);
    side->addWidget(m_picture);
    side->addWidget(m_title);
    side->addWidget(m_subTitle);
    side->addStretch(1);
    outer->addLayout(side);

    auto *right = new QVBoxLayout;
    m_pages = new QStackedWidget(this);
    right->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnWeiter = new QPushButton(this);
    BtnWeiter->setObjectName(QStringLiteral("BtnWeiter"));
    BtnWeiter->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnWeiter);
    buttons->addWidget(BtnCancel);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    // Page 1
    QWidget *p1 = makePage(1, {QStringLiteral("P1_Title"), QStringLiteral("P1_Line1"), QStringLiteral("P1_Line2"),
                               QStringLiteral("P1_Line3"), QStringLiteral("P1_Engines")});
    auto *link = new TVTURL(p1);
    link->setObjectName(QStringLiteral("P1_Link"));
    link->SetURL(InstallationSettings.EnginesDownloadPage);
    // makePage closes each layout with a stretch. Inserting at count() - 1 puts a widget above
    // that stretch, so the content stays at the top; addWidget would put it below.
    static_cast<QVBoxLayout *>(p1->layout())->insertWidget(p1->layout()->count() - 1, link);

    // Page 2 and 4: three step lines each.
    auto stepLines = [this](QWidget *page, std::array<StepLine, 3> &lines, const QStringList &ids) {
        auto *layout = static_cast<QVBoxLayout *>(page->layout());
        for (int i = 0; i < 3; ++i) {
            auto *row = new QHBoxLayout;
            lines[size_t(i)].mark = new QLabel(page);
            lines[size_t(i)].mark->setFixedWidth(18);
            lines[size_t(i)].text = new QLabel(page);
            lines[size_t(i)].text->setObjectName(ids.at(i));
            // The object name doubles as the id of the text: ApplyLanguage looks up every label in
            // m_texts by its name. A label added to the list needs a name that exists in the
            // string table.
            m_texts << lines[size_t(i)].text;
            row->addWidget(lines[size_t(i)].mark);
            row->addWidget(lines[size_t(i)].text, 1);
            layout->insertLayout(layout->count() - 1, row);
        }
    };
    QWidget *p2 = makePage(2, {QStringLiteral("P2_Title")});
    // The order of the ids is the order of the indexes used later: RunCheck marks 0, 1 and 2 as
    // connect, look and disconnect, and DownloadUpdates does the same with its own three lines.
    stepLines(p2, m_checkSteps, {QStringLiteral("Step_Connect"), QStringLiteral("Step_Look"), QStringLiteral("Step_Disconnect")});
    LabelOK1 = new QLabel(p2);
    LabelOK1->setObjectName(QStringLiteral("LabelOK1"));
    m_texts << LabelOK1;
    auto *p2wait = new QLabel(p2);
    p2wait->setObjectName(QStringLiteral("P2_Wait"));
    m_texts << p2wait;
    static_cast<QVBoxLayout *>(p2->layout())->insertWidget(p2->layout()->count() - 1, p2wait);
    static_cast<QVBoxLayout *>(p2->layout())->insertWidget(p2->layout()->count() - 1, LabelOK1);

    QWidget *p3 = makePage(3, {QStringLiteral("P3_Title"), QStringLiteral("P3_Line1")});
    OvcOutline1 = new QTreeWidget(p3);
    OvcOutline1->setObjectName(QStringLiteral("OvcOutline1"));
    OvcOutline1->setHeaderHidden(true);
    auto *details = new QLabel(p3);
    details->setObjectName(QStringLiteral("P3_Details"));
    m_texts << details;
    Memo1 = new QPlainTextEdit(p3);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(60);
    auto *l3 = static_cast<QVBoxLayout *>(p3->layout());
    l3->insertWidget(l3->count() - 1, OvcOutline1, 1);
    l3->insertWidget(l3->count() - 1, details);
    l3->insertWidget(l3->count() - 1, Memo1);
    connect(OvcOutline1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { OutlineChanged(item); });
    connect(OvcOutline1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        Memo1->clear();
        // Items carry their slot number plus one, so 0 is free for rows that stand for no slot,
        // and such rows leave the details empty. The item is null when the tree loses its current
        // row.
        const int slot = item ? item->data(0, Qt::UserRole).toInt() : 0;
        if (slot >= 1 && slot <= SlotCount)
            Memo1->setPlainText(m_slots[size_t(slot - 1)].Details);
    });

    QWidget *p4 = makePage(4, {QStringLiteral("P4_Title")});
    stepLines(p4, m_downloadSteps, {QStringLiteral("Step_Connect"), QStringLiteral("Step_Transfer"), QStringLiteral("Step_Disconnect")});
    LabelOK2 = new QLabel(p4);
    LabelOK2->setObjectName(QStringLiteral("LabelOK2"));
    LabelFehler = new QLabel(p4);
    LabelFehler->setObjectName(QStringLiteral("LabelFehler"));
    m_texts << LabelOK2 << LabelFehler;
    auto *l4 = static_cast<QVBoxLayout *>(p4->layout());
    l4->insertWidget(l4->count() - 1, LabelOK2);
    l4->insertWidget(l4->count() - 1, LabelFehler);

    QWidget *p5 = makePage(5, {QStringLiteral("P5_Title")});
    auto *l5 = static_cast<QVBoxLayout *>(p5->layout());
    auto *row5 = new QHBoxLayout;
    m_installStep.mark = new QLabel(p5);
    m_installStep.mark->setFixedWidth(18);
    m_installStep.text = new QLabel(p5);
    m_installStep.text->setObjectName(QStringLiteral("Step_Install"));
    m_texts << m_installStep.text;
    row5->addWidget(m_installStep.mark);
    row5->addWidget(m_installStep.text, 1);
    l5->insertLayout(l5->count() - 1, row5);
    auto *p5wait = new QLabel(p5);
    p5wait->setObjectName(QStringLiteral("P5_Wait"));
    LabelOK3 = new QLabel(p5);
    LabelOK3->setObjectName(QStringLiteral("LabelOK3"));
    m_texts << p5wait << LabelOK3;
    l5->insertWidget(l5->count() - 1, p5wait);
    l5->insertWidget(l5->count() - 1, LabelOK3);

    QWidget *p6 = makePage(6, {QStringLiteral("P6_Title"), QStringLiteral("P6_Line1")});
    MemoInstalliert = new QPlainTextEdit(p6);
    MemoInstalliert->setReadOnly(true);
    auto *l6 = static_cast<QVBoxLayout *>(p6->layout());
    l6->insertWidget(l6->count() - 1, MemoInstalliert, 1);
    auto *p6line2 = new QLabel(p6);
    p6line2->setObjectName(QStringLiteral("P6_Line2"));
    m_texts << p6line2;
    l6->insertWidget(l6->count() - 1, p6line2);

    QWidget *p7 = makePage(7, {QStringLiteral("P7_Title")});
    auto *l7 = static_cast<QVBoxLayout *>(p7->layout());
    // The order of the three boxes is the order of the arguments of ShowErrorPage.
    for (auto &memo : MemoFehler) {
        memo = new QPlainTextEdit(p7);
        memo->setReadOnly(true);
        l7->insertWidget(l7->count() - 1, memo, 1);
    }

    // Texts wrap within the fixed window in every language.
    for (QLabel *label : std::as_const(m_texts))
        label->setWordWrap(true);

    connect(BtnWeiter, &QPushButton::clicked, this, &tfrmupmanager::BtnWeiterClick);
    connect(BtnCancel, &QPushButton::clicked, this, &tfrmupmanager::reject);
    // Registered after all pages exist, because ApplyLanguage reaches into the labels, the buttons
    // and the tree.
    FollowLanguage(this, [this] { ApplyLanguage(); });

    // An upgrader left by an earlier program update is no longer needed.
    QFile::remove(GlobaleVariablen.ProgrammPfad + QStringLiteral("Updates/program/orvanta"));
}

// Pages must be made in ascending order: ShowUpdateStep finds page n at index n - 1 of the stack,
// while the number given here only goes into the object name. The first text id becomes the bold
// title.
QWidget *tfrmupmanager::makePage(int page, const QStringList &textIds)
{
    auto *w = new QWidget(m_pages);
    w->setObjectName(QStringLiteral("PN%1").arg(page));
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *heading = new QLabel(w);
    heading->setObjectName(QStringLiteral("Heading"));
    heading->setStyleSheet(QStringLiteral("color: gray;"));
    // Each page has a label of this name, so a single text serves as the heading of them all.
    m_texts << heading;
    layout->addWidget(heading);
    for (qsizetype i = 0; i < textIds.size(); ++i) {
        auto *label = new QLabel(w);
        label->setObjectName(textIds.at(i));
        label->setWordWrap(true);
        if (i == 0) {
            QFont f = label->font();
            f.setBold(true);
            f.setPointSizeF(f.pointSizeF() * 1.2);
            label->setFont(f);
        }
        m_texts << label;
        layout->addWidget(label);
    }
    layout->addStretch(1);
    m_pages->addWidget(w);
    return w;
}

void tfrmupmanager::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("Caption")));
    m_title->setText(m_st.text(QStringLiteral("lblTitle")));
    m_subTitle->setText(m_st.text(QStringLiteral("lblSubTitle")));
    for (QLabel *label : std::as_const(m_texts))
        label->setText(m_st.text(label->objectName()));
    if (auto *link = findChild<TVTURL *>(QStringLiteral("P1_Link")))
        link->SetCaption(m_st.text(QStringLiteral("P1_Link")));
    BtnCancel->setText(m_st.text(QStringLiteral("BtnCancel")));
    // The caption of BtnWeiter depends on the mode, so the current mode is set again to fetch it
    // in the new language.
    SetWizardButtons(m_mode);
    RelabelOutline();
    // A wizard that is not on screen leaves the description alone; showEvent sets it when the
    // window appears.
    if (isVisible())
        SetWndDescription(m_st.text(QStringLiteral("ST_69")));
}

void tfrmupmanager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Coming back from a minimise is no new start.
    if (event->spontaneous())
        return;
    SetWndDescription(m_st.text(QStringLiteral("ST_69")));
    // Each real show starts over at page 1, with closing subject to a question again and the
    // result of an earlier check dropped.
    m_mayClose = false;
    m_updatesFound = false;
    ShowUpdateStep(1);
    // Put off to the next turn of the event loop, so that the hint comes up over a wizard that is
    // already shown.
    QTimer::singleShot(0, this, [this] { ShowHintOnce(kHintUpdateManager, this); });
}

// ModeNext enables both buttons, ModeExit leaves only BtnWeiter with its closing caption, and
// ModeBusy disables both. During a transfer fetch() enables Cancel on top of the mode.
void tfrmupmanager::SetWizardButtons(ButtonMode mode)
{
    m_mode = mode;
    BtnWeiter->setText(m_st.text(mode == ModeExit ? QStringLiteral("ST_3") : QStringLiteral("ST_2")));
    BtnWeiter->setEnabled(mode != ModeBusy);
    BtnCancel->setEnabled(mode == ModeNext);
}

// Starting a step locks the buttons; finishing one only changes the sign. The caller therefore has
// to set a mode itself after its last step, or the buttons stay locked.
void tfrmupmanager::Mark(StepLine &line, bool done)
{
    line.mark->setText(done ? kDone : kWorking);
    if (!done) {
        SetWizardButtons(ModeBusy);
        // Painted at once, since the work that follows may block. The half second lets the user
        // see a step that would otherwise flash by; a hidden wizard does not wait.
        repaint();
        pause(isVisible() ? 500 : 0);
    }
}

void tfrmupmanager::BtnWeiterClick()
{
    // Pages 6 and 7 have no successor, and ModeExit ends the wizard earlier, for example on page 3
    // when there is nothing to install.
    if (m_mode == ModeExit || m_page >= 6) {
        m_mayClose = true;
        done(QDialog::Accepted);
        return;
    }
    ShowUpdateStep(m_page + 1);
}

// The work of a page runs inside this call, and a failure in it calls ShowUpdateStep again for
// page 7. After a step returns, m_page may therefore differ from the page that was asked for.
void tfrmupmanager::ShowUpdateStep(int page)
{
    m_page = page;
    m_pages->setCurrentIndex(page - 1);
    for (auto *steps : {&m_checkSteps, &m_downloadSteps})
        for (StepLine &line : *steps)
            line.mark->clear();
    m_installStep.mark->clear();
    for (QLabel *label : {LabelOK1, LabelOK2, LabelFehler, LabelOK3})
        label->hide();
    switch (page) {
    case 1:
        SetWizardButtons(ModeNext);
        break;
    case 2:
        RunCheck();
        break;
    case 3:
        // RunCheck has left ModeNext in force, which is right when there is something to tick.
        // Without updates the wizard ends on this page.
        FillOutline();
        if (!m_updatesFound)
            SetWizardButtons(ModeExit);
        break;
    case 4:
        DownloadUpdates();
        break;
    case 5:
        InstallUpdates();
        break;
    case 6:
        // One message for the whole run, however many parts failed; the summary below it holds the
        // result of each part.
        if (m_installError)
            showError(m_st.text(QStringLiteral("ST_1")));
        MemoInstalliert->setPlainText(m_summary);
        SetWizardButtons(ModeExit);
        m_mayClose = true;
        break;
    default:
        SetWizardButtons(ModeExit);
        break;
    }
}

void tfrmupmanager::ShowErrorPage(const QString &a, const QString &b, const QString &c)
{
    // Nothing is left to lose once an error page is up, so closing it asks no question.
    m_mayClose = true;
    MemoFehler[0]->setPlainText(a);
    MemoFehler[1]->setPlainText(b);
    MemoFehler[2]->setPlainText(c);
    ShowUpdateStep(7);
}

// Runs only the list check, for a caller that wants to know whether to offer the wizard. A failed
// fetch and a list without news both return false, and the error text is dropped.
bool tfrmupmanager::CheckForUpdates()
{
    // The fetch runs an event loop in which the window can be destroyed. The QPointer then turns
    // null and the filter is not removed from a dead object.
    QPointer<QWidget> owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner)
        owner->installEventFilter(this);
    QString error;
    m_slots = {};
    m_updatesFound = false;
    // FetchUpdateList sets m_updatesFound, so it has to stand on the left of the &&.
    const bool found = FetchUpdateList(error) && m_updatesFound;
    if (owner)
        owner->removeEventFilter(this);
    return found;
}

// A minimise also hides the window but arrives as a spontaneous event, so it does not stop the
// check. The event is only observed and goes on to QDialog.
bool tfrmupmanager::eventFilter(QObject *watched, QEvent *event)
{
    // The window the check runs for was closed: the program is ending.
    if (event->type() == QEvent::Hide && !event->spontaneous() && parentWidget() && watched == parentWidget()->window()
        && !parentWidget()->window()->isVisible())
        Abort();
    return QDialog::eventFilter(watched, event);
}

// The token ends the transfer that is running; the flag makes fetch() refuse those still to come.
// Both are needed, because a check makes two requests, and an abort during the list must also stop
// the signature.
void tfrmupmanager::Abort()
{
    m_aborted = true;
    m_abort.abort();
}

// All requests of the wizard go through here. The call returns only when the transfer is over, but
// clicks and close requests are handled meanwhile, so the state can have changed on return.
net::Response tfrmupmanager::fetch(net::Request request, net::Hooks hooks)
{
    if (m_aborted) {
        net::Response refused;
        refused.failure = net::Failure::Aborted;
        refused.errorText = QStringLiteral("aborted");
        return refused;
    }
    // Kept so that Abort reaches this very transfer.
    m_abort = hooks.abort;
    m_fetching = true;
    // Mark has locked Cancel for the step. It is opened just for the transfer, the part of a step
    // that can be broken off, and put back afterwards.
    const bool cancelWasEnabled = BtnCancel->isEnabled();
    BtnCancel->setEnabled(true);
    net::Response response = net::performInEventLoop(request, hooks);
    BtnCancel->setEnabled(cancelWasEnabled);
    m_fetching = false;
    return response;
}

bool tfrmupmanager::RunCheck()
{
    m_busy = true;
    Mark(m_checkSteps[0], false);
    Mark(m_checkSteps[0], true);
    Mark(m_checkSteps[1], false);
    QString error;
    // Cleared before the fetch, so that a failed check leaves no entries from an earlier one to
    // download.
    m_slots = {};
    const bool ok = FetchUpdateList(error);
    m_busy = false;
    // The user agreed to close while the transfer ran, and mayClose left the closing to this
    // place. The base class is called directly, because the reject of this class would go through
    // mayClose again.
    if (m_closeAfterFetch) {
        m_mayClose = true;
        QDialog::reject();
        return false;
    }
    // Without an address no server was asked, so the hint to the website is left out and the
    // middle box stays empty.
    if (!ok && m_server.listUrl.trimmed().isEmpty()) {
        ShowErrorPage(error, QString(), m_st.text(QStringLiteral("ST_7")));
        return false;
    }
    if (!ok) {
        ShowErrorPage(Format(m_st.text(QStringLiteral("ST_5")), error),
                      Format(m_st.text(QStringLiteral("ST_6")), InstallationSettings.URLderWebsite),
                      m_st.text(QStringLiteral("ST_7")));
        return false;
    }
    Mark(m_checkSteps[1], true);
    Mark(m_checkSteps[2], false);
    Mark(m_checkSteps[2], true);
    SetWizardButtons(ModeNext);
    LabelOK1->show();
    return true;
}

// Works in a fixed order: fetch the list, fetch its signature, verify, split into lines, evaluate.
// m_slots is written only at the very end, so each early return leaves it as the caller prepared
// it. Returns true also when the list holds nothing new; m_updatesFound tells the two apart.
bool tfrmupmanager::FetchUpdateList(QString &error)
{
    error.clear();
    m_updatesFound = false;
    const QString settingsFile = QDir::toNativeSeparators(SettingsFilePath());
    if (m_server.listUrl.trimmed().isEmpty()) {
        error = Format(m_st.text(QStringLiteral("ST_13")), settingsFile);
        return false;
    }
    net::Request request = requestFor(m_server, m_server.listUrl.trimmed());
    request.maxBodyBytes = kListCap;
    const net::Response list = fetch(request);
    if (!list.completed() || list.statusCode >= 400) {
        error = m_st.text(QStringLiteral("ST_16")) + failureText(list);
        return false;
    }
    // Errors from 400 up are dealt with above, so this takes the rest. A 301 with a Location names
    // the new address and the settings file to change; a 204, or a 301 without Location, is
    // reported as a list that was not sent.
    if (list.statusCode != 200) {
        // Redirects are not followed for the list: the address to set is named.
        const QByteArray location = list.header("Location");
        error = list.statusCode >= 300 && list.statusCode < 400 && !location.isEmpty()
                    ? Format(m_st.text(QStringLiteral("ListMoved")), failureText(list),
                             shownAddress(location), settingsFile)
                    : Format(m_st.text(QStringLiteral("ListNotSent")), failureText(list));
        return false;
    }
    // The list counts only with a valid signature of its exact bytes.
    request.url = m_server.listUrl.trimmed() + QStringLiteral(".sig");
    // The second request differs from the first only in its address and this smaller limit.
    request.maxBodyBytes = 4096;
    const net::Response signature = fetch(request);
    // An empty text is what lets the list through, so every way to fail has to put a reason in
    // here.
    QString why;
    if (!signature.completed() || signature.statusCode != 200)
        why = failureText(signature);
    else
        VerifyUpdateListSignature(list.body, signature.body, m_server.publicKey, &why);
    if (!why.isEmpty()) {
        error = Format(m_st.text(QStringLiteral("NoSignature")), why);
        return false;
    }

    // Split only after the signature was checked, since that covers the raw bytes. Latin-1 maps
    // each byte to one character, so no byte can fail to decode.
    QStringList lines = QString::fromLatin1(list.body).split(QLatin1Char('\n'));
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty rest. The rest is dropped here and the
    // carriage returns in the loop below, so lines may end either way.
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast(); // the line end of the last line
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    InstalledVersions installed;
    installed.setup = AktuelleVersionInfo.VersionGS;
    installed.database = AktuelleVersionInfo.VersionSD;
    installed.help = AktuelleVersionInfo.VersionOH;
    installed.documentation = AktuelleVersionInfo.VersionDK;
    installed.program = AktuelleVersionInfo.ProgrammVersion;
    installed.distributor = AktuelleVersionInfo.VertriebsKennung;
    installed.knownDistributors = InstallationSettings.Vertriebskennungen;
    installed.languageWord = AktuelleVersionInfo.ProgrammSprache;
    const UpdateListResult result = EvaluateUpdateList(lines, installed);
    // A bad date is reported but does not reject the list; result.ok decides that on its own.
    if (result.badDate)
        showError(Format(m_st.text(QStringLiteral("ST_17")), QStringLiteral("xc880011")));
    if (!result.ok) {
        const QString code = result.errorCode == QLatin1String("xc881")
                                 ? Format(m_st.text(QStringLiteral("ST_23")), result.errorPart + QStringLiteral(" xc881"))
                                 : m_st.text(QStringLiteral("ST_24")) + result.errorPart + QLatin1Char(' ') + result.errorCode;
        error += (error.isEmpty() ? QString() : QStringLiteral("  ")) + code;
        return false;
    }
    m_slots = result.items;
    m_updatesFound = result.updatesFound;
    return true;
}

void tfrmupmanager::FillOutline()
{
    // Ticking the new rows would otherwise fire itemChanged and run OutlineChanged on a half-built
    // tree. With the signals off, the Selected flags and the details of the first row have to be
    // set by hand below.
    const QSignalBlocker block(OvcOutline1);
    OvcOutline1->clear();
    if (!m_updatesFound) {
        auto *none = new QTreeWidgetItem(OvcOutline1, {m_st.text(QStringLiteral("ST_25"))});
        none->setData(0, Qt::UserRole, 0);
        OvcOutline1->setRootIsDecorated(false);
        // Nothing was found, so the wizard closes without a question.
        m_mayClose = true;
        return;
    }
    OvcOutline1->setRootIsDecorated(true);
    auto *root = new QTreeWidgetItem(OvcOutline1, {m_st.text(QStringLiteral("ST_26"))});
    root->setData(0, Qt::UserRole, 0);
    auto add = [&](int slot) {
        tupdateinfofelder &s = m_slots[size_t(slot)];
        auto *child = new QTreeWidgetItem(root, {s.DateText + QStringLiteral(": ") + s.Title});
        // Stored plus one, as the handlers expect: setup, slot 0, is kept as 1.
        child->setData(0, Qt::UserRole, slot + 1);
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
        child->setCheckState(0, Qt::Checked);
        s.Selected = true;
    };
    // A setup on offer is listed alone, and the single parts appear only when there is none.
    if (!m_slots[SlotSetup].NotAvailable) {
        add(SlotSetup);
    } else {
        for (int slot = SlotDatabase; slot < SlotCount; ++slot)
            if (!m_slots[size_t(slot)].NotAvailable)
                add(slot);
    }
    root->setExpanded(true);
    // Counts on m_updatesFound meaning that at least one slot is available; with no row under the
    // root, child(0) would be null.
    OvcOutline1->setCurrentItem(root->child(0));
    Memo1->setPlainText(m_slots[size_t(root->child(0)->data(0, Qt::UserRole).toInt() - 1)].Details);
}

// Only the root's text depends on the language; the user's ticks stay.
void tfrmupmanager::RelabelOutline()
{
    // The tree is empty until page 3 has been reached, and a language change can come earlier.
    if (OvcOutline1->topLevelItemCount() == 0)
        return;
    const QSignalBlocker block(OvcOutline1);
    OvcOutline1->topLevelItem(0)->setText(0, m_st.text(m_updatesFound ? QStringLiteral("ST_26") : QStringLiteral("ST_25")));
}

void tfrmupmanager::OutlineChanged(QTreeWidgetItem *item)
{
    const int slot = item->data(0, Qt::UserRole).toInt();
    // The root and the row shown when nothing was found carry 0 and have no slot to update.
    if (slot < 1 || slot > SlotCount)
        return;
    // itemChanged also fires for changes other than a tick, so the state is read afresh from the
    // item instead of being toggled.
    m_slots[size_t(slot - 1)].Selected = item->checkState(0) == Qt::Checked;
    // Once the last tick is gone there is nothing to download, and the button offers to leave.
    // Ticking a row again brings Next back.
    const bool any = std::any_of(m_slots.begin(), m_slots.end(), [](const tupdateinfofelder &s) { return s.Selected; });
    SetWizardButtons(any ? ModeNext : ModeExit);
}

// Fetches the ticked slots one after another and stops at the first failure. A failure ends in
// ModeExit, so page 5 is not reached and files that did arrive are not installed.
void tfrmupmanager::DownloadUpdates()
{
    const QString folder = GlobaleVariablen.ProgrammPfad + QStringLiteral("Updates/");
    m_busy = true;
    Mark(m_downloadSteps[0], false);
    Mark(m_downloadSteps[0], true);
    Mark(m_downloadSteps[1], false);
    bool failed = false;
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        failed = true;
        m_mayClose = true;
        showError(Format(m_st.text(QStringLiteral("ST_10")), 0, QDir::toNativeSeparators(folder)));
    }
    for (int slot = 0; slot < SlotCount && !failed; ++slot) {
        tupdateinfofelder &s = m_slots[size_t(slot)];
        if (!s.Selected)
            continue;
        s.LocalFile = folder + SlotDownloadName(slot);
        QString lastError;
        int lastCode = 0;
        bool cancelled = false;
        if (Download(s, s.LocalFile, lastError, lastCode, cancelled))
            continue;
        // InstallUpdates takes a slot with a local file for a finished download, so the path must
        // not outlive a failure.
        s.LocalFile.clear();
        failed = true;
        m_mayClose = true;
        // A stop by the user gets a plain notice without a code, and other failures an error
        // message with one.
        if (cancelled)
            showInformation(Format(m_st.text(QStringLiteral("ST_8")), lastError) + QStringLiteral("\n\n")
                            + m_st.text(QStringLiteral("ST_7")));
        else
            showError(Format(m_st.text(QStringLiteral("ST_10")), lastCode, lastError) + QStringLiteral("\n\n")
                      + m_st.text(QStringLiteral("ST_11")) + QStringLiteral("\n\n") + m_st.text(QStringLiteral("ST_7")));
    }
    m_busy = false;
    if (m_closeAfterFetch) {
        m_mayClose = true;
        QDialog::reject();
        return;
    }
    // The signs show that the steps are over, not that they went well; the labels below tell the
    // result. The mode is set after them, because starting the last step locks the buttons again.
    Mark(m_downloadSteps[1], true);
    Mark(m_downloadSteps[2], false);
    Mark(m_downloadSteps[2], true);
    if (failed) {
        SetWizardButtons(ModeExit);
        LabelFehler->show();
    } else {
        SetWizardButtons(ModeNext);
        LabelOK2->show();
    }
}

// Returns true only with the verified file under its final name. On failure lastCode is 1900 for a
// reply with an unwanted status, 1902 for a file that does not match the list and 1901 for other
// errors; it stays 0 when the user cancelled.
bool tfrmupmanager::Download(tupdateinfofelder &slot, const QString &localFile, QString &lastError, int &lastCode,
                             bool &cancelled)
{
    lastError.clear();
    lastCode = 0;
    cancelled = false;
    // An empty address means that the path from the list was refused, with the reason already in
    // lastError.
    const QString url = UpdateFileUrl(m_server.baseUrl, slot.FilePath, &lastError);
    if (url.isEmpty()) {
        lastCode = 1901;
        return false;
    }
    // The download goes to "*.part" and takes the final name only once its
    // size and checksum match; nothing is left behind otherwise.
    const QString part = localFile + QStringLiteral(".part");
    QFile sink(part);
    if (!sink.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        lastError = sink.errorString();
        lastCode = 1901;
        return false;
    }
    net::Hooks hooks;
    hooks.sink = &sink;
    // The box takes its token from the same hooks that go to fetch(), so its Cancel button ends
    // this transfer.
    TWebDlProgress progress(this, m_global, hooks.abort);
    QPointer<TWebDlProgress> box(&progress);
    // The count is queued to the application object, so the box is touched only in the main
    // thread, wherever the hook is called. The box lives on this stack and may be gone when the
    // call is delivered, hence the QPointer.
    hooks.onProgress = [box](qint64 received, qint64 total) {
        QMetaObject::invokeMethod(
            qApp, [box, received, total] { if (box) box->progress(received, total); }, Qt::QueuedConnection);
    };
    net::Request request = requestFor(m_server, url, slot.Size);
    // The list states the size, so a body that runs past it is cut off instead of filling the
    // disk.
    request.maxBodyBytes = slot.Size;
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    const net::Response response = fetch(request, hooks);
    // Delivers what is still queued, so that a late click on Cancel counts before the flag is
    // read.
    QCoreApplication::processEvents();
    cancelled = progress.cancelled;
    progress.hide();
    // Closing writes out buffered bytes; the check below opens the file again and must find all of
    // it.
    sink.close();

    bool ok = false;
    // Cancel wins even over a transfer that has just finished. The made-up reply only serves to
    // get the usual text for an aborted transfer.
    if (cancelled) {
        net::Response aborted;
        aborted.failure = net::Failure::Aborted;
        lastError = net::FailureText(aborted);
    } else if (!response.completed()) {
        lastError = net::FailureText(response);
        lastCode = 1901;
    } else if (response.statusCode > 200) {
        // With redirects off, a 302 ends here just as a 404 does, and so does a partial reply with
        // 206.
        lastError = QStringLiteral("%1 %2").arg(response.statusCode).arg(response.reasonPhrase);
        lastCode = 1900;
    } else {
        QFile check(part);
        // Size and checksum come from the list whose signature was checked, which ties the file to
        // that list.
        ok = check.open(QIODevice::ReadOnly) && VerifyOpenFile(check.handle(), slot.Size, slot.Sha256, &lastError);
        if (!ok)
            lastCode = 1902;
    }
    if (!ok) {
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite, so an older download of the same name has to go first.
    QFile::remove(localFile);
    if (!QFile::rename(part, localFile)) {
        QFile::remove(part);
        lastError = QDir::toNativeSeparators(localFile);
        lastCode = 1901;
        return false;
    }
    return true;
}

// Entries are separated by a blank line. One failed part sets m_installError for the whole run,
// and a later success does not clear it.
void tfrmupmanager::AddSummary(const QString &text, bool failed)
{
    if (!m_summary.isEmpty())
        m_summary += QStringLiteral("\n\n");
    m_summary += text;
    if (failed)
        m_installError = true;
}

void tfrmupmanager::InstallUpdates()
{
    m_busy = true;
    Mark(m_installStep, false);
    m_summary.clear();
    m_installError = false;
    using Installer = void (tfrmupmanager::*)(tupdateinfofelder &);
    // Indexed by slot number, so the order must match the slots: setup, database, help,
    // documentation, program.
    const Installer installers[SlotCount] = {&tfrmupmanager::InstallSetup, &tfrmupmanager::InstallDatabase,
                                             &tfrmupmanager::InstallHelp, &tfrmupmanager::InstallDocumentation,
                                             &tfrmupmanager::InstallProgram};
    // InstallProgram can close the wizard from inside the loop; the test for visibility then stops
    // it.
    for (int slot = 0; slot < SlotCount && isVisible(); ++slot) {
        tupdateinfofelder &s = m_slots[size_t(slot)];
        // Slots that were not ticked, or not downloaded, have no local file and are passed over.
        if (!s.LocalFile.isEmpty() && QFileInfo::exists(s.LocalFile))
            (this->*installers[slot])(s);
    }
    m_busy = false;
    if (m_page != 5)
        return; // an installer ended the wizard or showed the error page
    Mark(m_installStep, true);
    LabelOK3->show();
    SetWizardButtons(ModeNext);
    // Clears the lowest bit and keeps the others, so flags of 5 become 4.
    if (m_database)
        m_database->SetFilterFlags(m_database->FilterFlags() & ~quint8(1));
}

void tfrmupmanager::InstallSetup(tupdateinfofelder &slot)
{
    // A downloaded setup program is never started by us.
    showInformation(m_st.text(QStringLiteral("ST_28")) + QStringLiteral("\n\n") + QDir::toNativeSeparators(slot.LocalFile));
    // The path is repeated in the summary, so the user still has it once the message is closed.
    AddSummary(slot.Title + QStringLiteral(": ") + m_st.text(QStringLiteral("ST_28")) + QDir::toNativeSeparators(slot.LocalFile), false);
}

// Describes the change of version and how to save it, for the archive installers to use. The
// callback keeps a reference to the setting and the pointer to the error text, so both must live
// as long as the commit; the version is copied.
InstallCommit tfrmupmanager::CommitFor(QString &setting, const char *key, const tupdateinfofelder &slot,
                                       QString *versionError)
{
    InstallCommit commit;
    commit.version.key = QString::fromLatin1(key);
    commit.version.before = setting;
    commit.version.after = slot.Version;
    commit.saveVersion = [this, &setting, version = slot.Version, versionError] {
        return SaveVersion(setting, version, versionError);
    };
    return commit;
}

void tfrmupmanager::InstallDatabase(tupdateinfofelder &slot)
{
    // The file cannot be replaced while it is in use. If closing fails, nothing has been touched
    // and the part is left out.
    if (m_database && !m_database->CloseDatabase()) {
        showError(m_st.text(QStringLiteral("DB_CLOSE_ERROR")));
        return;
    }
    QString error, versionError;
    InstallCommit commit = CommitFor(RegistryEintraege.IDVerSD, "IDVerSD", slot, &versionError);
    // The replaced database stays until the new one has opened, and comes
    // back (with its version) when it does not.
    commit.check = [this](QString *why) {
        // Without a database object there is nothing to open, and the new file counts as good.
        if (!m_database || m_database->OpenDatabase())
            return true;
        *why = m_st.text(QStringLiteral("DB_OPEN_ERROR"));
        return false;
    };
    if (InstallDatabaseArchive({slot.LocalFile, slot.Size, slot.Sha256}, UpdateFolders{GlobaleVariablen.ProgrammPfad},
                               commit, &error)) {
        // The running program reports the new version only after files and settings are both in
        // place.
        AktuelleVersionInfo.VersionSD = slot.Version;
        AddSummary(m_st.text(QStringLiteral("ST_49")), false);
    } else {
        // The old file may be back under a database opened on the new one.
        if (m_database)
            m_database->CloseDatabase();
        // When saving the version was what failed, its own text says more than the general error.
        AddSummary(m_st.text(QStringLiteral("ST_51")) + QStringLiteral(" (") + (versionError.isEmpty() ? error : versionError)
                       + QStringLiteral(")\n")
                       + Format(m_st.text(QStringLiteral("ST_52")), QString::fromLatin1(kProgramName),
                                QDir::toNativeSeparators(slot.LocalFile), QString::fromLatin1(kProgramName)),
                   true);
    }
    // Runs on both paths, since a failed installation has just closed the database and the program
    // needs it open again.
    if (m_database && !m_database->OpenDatabase())
        showError(m_st.text(QStringLiteral("DB_OPEN_ERROR")));
}

// Writes the version of an installed part with the settings, once its files
// are in place; on failure the record keeps the previous version.
bool tfrmupmanager::SaveVersion(QString &setting, const QString &version, QString *error)
{
    // SaveSettings takes no value, so the new version has to be in the settings before the call.
    // If writing fails, the old one is put back, and memory and file agree again.
    const QString before = setting;
    setting = version;
    QString why;
    if (SaveSettings(&why))
        return true;
    setting = before;
    if (error)
        *error = Format(m_st.text(QStringLiteral("VersionNotSaved")), why);
    return false;
}

// Same course as for the database, but with no file to close first and no check callback, so the
// commit from CommitFor is passed on unchanged.
void tfrmupmanager::InstallHelp(tupdateinfofelder &slot)
{
    QString error, versionError;
    if (InstallHelpArchive({slot.LocalFile, slot.Size, slot.Sha256}, UpdateFolders{GlobaleVariablen.ProgrammPfad},
                           CommitFor(RegistryEintraege.IDVerOH, "IDVerOH", slot, &versionError), &error)) {
        AktuelleVersionInfo.VersionOH = slot.Version;
        AddSummary(m_st.text(QStringLiteral("ST_39")), false);
    } else {
        AddSummary(m_st.text(QStringLiteral("ST_41")) + QStringLiteral(" (") + (versionError.isEmpty() ? error : versionError)
                       + QStringLiteral(")\n")
                       + Format(m_st.text(QStringLiteral("ST_34")), QString::fromLatin1(kProgramName),
                                QDir::toNativeSeparators(slot.LocalFile), QString::fromLatin1(kProgramName)),
                   true);
    }
}

// Goes step by step like InstallHelp, with its own setting and texts; a change to the error
// handling there usually belongs here too.
void tfrmupmanager::InstallDocumentation(tupdateinfofelder &slot)
{
    QString error, versionError;
    if (InstallDocumentationArchive({slot.LocalFile, slot.Size, slot.Sha256}, UpdateFolders{GlobaleVariablen.ProgrammPfad},
                                    CommitFor(RegistryEintraege.IDVerDK, "IDVerDK", slot, &versionError), &error)) {
        AktuelleVersionInfo.VersionDK = slot.Version;
        AddSummary(m_st.text(QStringLiteral("ST_59")), false);
    } else {
        AddSummary(m_st.text(QStringLiteral("ST_61")) + QStringLiteral(" (") + (versionError.isEmpty() ? error : versionError)
                       + QStringLiteral(")\n")
                       + Format(m_st.text(QStringLiteral("ST_34")), QString::fromLatin1(kProgramName),
                                QDir::toNativeSeparators(slot.LocalFile), QString::fromLatin1(kProgramName)),
                   true);
    }
}

void tfrmupmanager::InstallProgram(tupdateinfofelder &slot)
{
    // Only a portable copy, whose data root is its own folder, replaces its
    // program file; an installed one is updated through the system's packages.
    const QString programFolder = ProgramFolder;
    const QString upgrader = programFolder + QStringLiteral("upgrader");
    // The folders are compared as QDir objects, so a closing slash makes no difference. A copy
    // that cannot replace itself gets a note in the summary, not an error.
    if (QDir(programFolder) != QDir(GlobaleVariablen.ProgrammPfad) || !QFileInfo(upgrader).isExecutable()) {
        AddSummary(m_st.text(QStringLiteral("NotPortable")), false);
        return;
    }
    QString staged, error;
    // This only prepares the new program file; the upgrader takes over from there.
    if (!StageProgramArchive({slot.LocalFile, slot.Size, slot.Sha256}, UpdateFolders{GlobaleVariablen.ProgrammPfad}, &staged,
                             &error)) {
        ShowErrorPage(m_st.text(QStringLiteral("ST_33")) + QStringLiteral(" (") + error + QLatin1Char(')'),
                      Format(m_st.text(QStringLiteral("ST_34")), QString::fromLatin1(kProgramName),
                             QDir::toNativeSeparators(slot.LocalFile), QString::fromLatin1(kProgramName)),
                      Format(m_st.text(QStringLiteral("ST_35")), QString::fromLatin1(kProgramName)));
        return;
    }
    AktuelleVersionInfo.ProgrammVersion = slot.Version;
    showInformation(Format(m_st.text(QStringLiteral("ST_32")), QString::fromLatin1(kProgramName)));
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The upgrader gets the staged file relative to the program folder, which is also its working
    // folder: /opt/x/Updates/new is passed as Updates/new. The order of the arguments is part of
    // the agreement with the upgrader.
    if (!StartUpgrader(upgrader, {name, QDir(programFolder).relativeFilePath(staged), name}, programFolder)) {
        ShowErrorPage(m_st.text(QStringLiteral("ST_33")), QString(), QString());
        return;
    }
    // The flags are set before done(), because the caller may read them as soon as the wizard
    // returns.
    m_mayClose = true;
    UpdateRequiresExit = true;
    CloseWithoutAsking = true;
    done(QDialog::Accepted);
}

// Refuses outright while a step other than a transfer runs, since that cannot be broken off
// halfway. An idle wizard with m_mayClose closes at once; otherwise the user is asked.
bool tfrmupmanager::mayClose()
{
    if (m_busy && !m_fetching)
        return false;
    if (m_mayClose && !m_busy)
        return true;
    if (askUser(MsgType::Confirmation, m_st.text(QStringLiteral("ST_70")), MsgYes | MsgNo) != MsgYes)
        return false;
    if (!m_busy)
        return true;
    // The transfer ends at once; the wizard closes when its caller is back.
    m_closeAfterFetch = true;
    Abort();
    return false;
}

void tfrmupmanager::closeEvent(QCloseEvent *event)
{
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

// Cancel and Escape both end here. The flag is set so that a close event following the answer does
// not ask a second time.
void tfrmupmanager::reject()
{
    if (mayClose()) {
        m_mayClose = true;
        QDialog::reject();
    }
}

} // namespace vt
