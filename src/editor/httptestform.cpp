/*
 * Shows the test request of one service for editing, sends it and displays log and reply.
 * FormShow() fills the fields; Start, POST and GET then all go through send(), which reads the
 * fields as they stand at that moment. The window stays responsive during the transfer, so m_busy
 * bars a second one. Closing the window meanwhile only aborts the request and sets
 * m_closeWhenDone; the slot that began the transfer closes the window after send() has returned.
 */
#include "editor/httptestform.h"

#include "common/globvars.h"
#include "common/messages.h"
#include "common/textcodec.h"
#include "editor/engine/editordatabase.h"
#include "editor/engine/editorsettings.h"
#include "editor/engine/testsubmission.h"
#include "editor/shellopen.h"
#include "editor/vendrelhelp.h"
#include "ui/toolbarkeys.h"

#include <QAction>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace vt::editor {

THttpTestForm::THttpTestForm(TDatenmodul &database, QWidget *parent)
    : QDialog(parent)
    , m_db(database)
{
    setWindowTitle(QStringLiteral("Testübertragung"));
    setMinimumSize(565, 428);
    resize(820, 620);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    UrlEdit = new QLineEdit;
    UrlEdit->setToolTip(QStringLiteral("protocol://[user[:password]@]server[:port]/path"));
    DataEdit = new QLineEdit;
    ProxyEdit = new QLineEdit;
    PortEdit = new QLineEdit(QStringLiteral("80"));
    PortEdit->setMaximumWidth(70);
    RefererEdit = new QLineEdit;
    // A successful FormShow() replaces this text.
    AgentEdit = new QLineEdit(QStringLiteral("Mozilla/4.0 (compatible)"));
    form->addRow(QStringLiteral("&URL:"), UrlEdit);
    form->addRow(QStringLiteral("&Daten:"), DataEdit);
    auto *proxyRow = new QHBoxLayout;
    proxyRow->addWidget(ProxyEdit, 1);
    auto *portLabel = new QLabel(QStringLiteral("P&ort:"));
    portLabel->setBuddy(PortEdit);
    proxyRow->addWidget(portLabel);
    proxyRow->addWidget(PortEdit);
    auto *proxyLabel = new QLabel(QStringLiteral("Pro&xy:"));
    proxyLabel->setBuddy(ProxyEdit);
    form->addRow(proxyLabel, proxyRow);
    form->addRow(QStringLiteral("&Referer:"), RefererEdit);
    form->addRow(QStringLiteral("Ag&ent:"), AgentEdit);
    layout->addLayout(form);
    auto *tools = new QToolBar;
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    StartAction = tools->addAction(QStringLiteral("&Start"), this, &THttpTestForm::StartExecute);
    StartAction->setToolTip(QStringLiteral("Übertragung starten"));
    AbortAction = tools->addAction(QStringLiteral("&Abbrechen"), this, &THttpTestForm::AbortExecute);
    AbortAction->setToolTip(QStringLiteral("Übertragung abbrechen"));
    // Matches the idle state that setBusy(false) restores after each transfer.
    AbortAction->setEnabled(false);
    tools->addSeparator();
    PostAction = tools->addAction(QStringLiteral("&POST"), this, &THttpTestForm::PostExecute);
    PostAction->setToolTip(QStringLiteral("Mit POST übertragen"));
    GetAction = tools->addAction(QStringLiteral("&GET"), this, &THttpTestForm::GetExecute);
    GetAction->setToolTip(QStringLiteral("Mit GET übertragen"));
    MakeToolBarKeyboardReady(tools);
    layout->addWidget(tools);
    auto *splitter = new QSplitter(Qt::Vertical);
    LogMemo = new QPlainTextEdit;
    LogMemo->setReadOnly(true);
    LogMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ReplyMemo = new QPlainTextEdit;
    ReplyMemo->setReadOnly(true);
    splitter->addWidget(LogMemo);
    splitter->addWidget(ReplyMemo);
    layout->addWidget(splitter, 1);
    auto *status = new QHBoxLayout;
    Status0 = new QLabel;
    // A label otherwise guesses whether its text is HTML; a referrer containing tags has to appear
    // as typed.
    Status0->setTextFormat(Qt::PlainText);
    Status1 = new QLabel;
    Status1->setTextFormat(Qt::PlainText);
    status->addWidget(Status0, 1);
    status->addWidget(Status1, 1);
    layout->addLayout(status);
    InstallHelpKey(this, kHelpTestSubmission);
}

// Prepares the window for the service nr. When no request can be built, the fields keep their
// former contents and the result is false.
bool THttpTestForm::FormShow(int nr)
{
    LogMemo->clear();
    ReplyMemo->clear();
    setWindowTitle(QStringLiteral("Testübertragung"));
    const bool valid = BuildTestRequest(m_db, nr, EditorOpts, m_job);
    const int count = m_db.Count();
    Status1->setText(count == 1 ? QStringLiteral("Zu übertragen: 1 Suchmaschine")
                                : QStringLiteral("Zu übertragen: %1 Suchmaschinen").arg(count));
    if (!valid) {
        showError(QStringLiteral("Bitte geben Sie die Parameter an, die der Suchdienst erwartet. Fehler 919191"));
        return false;
    }
    setWindowTitle(QStringLiteral("Testübertragung an ") + m_job.ServiceName);
    DataEdit->setText(m_job.PostData);
    UrlEdit->setText(m_job.RequestURL);
    RefererEdit->setText(m_job.ReferrerIsURL ? m_job.RequestURL : m_job.SubmissionPageURL);
    AgentEdit->setText(QStringLiteral("Mozilla/4.0 (compatible; MSIE 4.01; Windows 98)"));
    // Kept apart from m_job, because send() may replace it by the file the reply really went to.
    m_replyFile = m_job.ReplyFileName;
    return true;
}

void THttpTestForm::RunFor(int nr)
{
    FormShow(nr);
    exec();
}

void THttpTestForm::StartExecute()
{
    if (m_busy)
        return;
    // Tells send() to skip its question. It is reset right after the transfer, so that a later
    // click on POST or GET is asked about again.
    m_fromStart = true;
    // The data field decides the method: if it holds just the marker, blanks around it aside, the
    // request goes out as GET, otherwise as POST. Editing the field can thus change the method.
    const bool get = DataEdit->text().trimmed() == QLatin1String(kGetMarker);
    const bool replySaved = send(!get);
    m_fromStart = false;
    // Only a reply of this run is shown, never one an earlier run left.
    if (!closeIfAsked() && replySaved)
        OpenWithShell(this, m_replyFile);
}

// To be called after send() has returned, when reject() no longer finds a transfer running. True
// tells StartExecute() not to open the reply any more.
bool THttpTestForm::closeIfAsked()
{
    if (!m_closeWhenDone)
        return false;
    // Cleared first, or the next transfer in this window would close it again.
    m_closeWhenDone = false;
    reject();
    return true;
}

void THttpTestForm::PostExecute()
{
    send(true);
    closeIfAsked();
}

void THttpTestForm::GetExecute()
{
    send(false);
    closeIfAsked();
}

// Runs while send() still waits for the answer. It takes effect only if the token's copy in the
// request's hooks shares its state with m_abort.
void THttpTestForm::AbortExecute()
{
    m_abort.abort();
}

void THttpTestForm::setBusy(bool busy)
{
    m_busy = busy;
    StartAction->setEnabled(!busy);
    PostAction->setEnabled(!busy);
    GetAction->setEnabled(!busy);
    AbortAction->setEnabled(busy);
}

// Carries out one transfer and returns whether it saved a reply, which is not the same as success.
// A complete 404 page is saved although the request failed: the reply field stays empty, but the
// result is true and StartExecute() opens the page.
bool THttpTestForm::send(bool post)
{
    if (m_busy)
        return false;
    if (!m_fromStart) {
        const QString question =
            post ? QStringLiteral("Die Übertragung sollte immer über die Schaltfläche START gestartet werden. Vorgang "
                                  "trotzdem starten")
                 : QStringLiteral("Die Übertragung sollte immer über die Schaltfläche START (Schaltfläche ganz links) "
                                  "gestartet werden. Vorgang trotzdem starten");
        if (askUser(MsgType::Confirmation, question, MsgYes | MsgNo, MsgNo) != MsgYes)
            return false;
    }
    // No service has supplied a file yet, so the default reply file is used.
    if (m_replyFile.isEmpty())
        m_replyFile = TestReplyFilePath(QString());
    LogMemo->clear();
    ReplyMemo->clear();
    setBusy(true);
    // Each transfer needs a fresh token, as the last one may have been aborted.
    m_abort = net::AbortToken();
    TestSend request;
    request.Post = post;
    request.Url = UrlEdit->text();
    request.Data = DataEdit->text();
    request.Referrer = RefererEdit->text();
    request.Agent = AgentEdit->text();
    request.Proxy = ProxyEdit->text();
    request.ProxyPort = PortEdit->text();
    request.ReplyFile = m_replyFile;
    // The setting counts in seconds and is raised to at least 1: 30 gives 30000 ms, 0 gives 1000
    // ms.
    request.TimeoutMs = std::max(1, RegistryEintraege.IDTimeOut) * 1000;
    Status0->setText(request.Referrer);
    net::Hooks hooks;
    hooks.abort = m_abort;
    const TestOutcome outcome =
        SendTestRequest(request, hooks, [this](const QString &line) { LogMemo->appendPlainText(line); });
    LogMemo->appendPlainText(QStringLiteral("RequestDone Error = %1").arg(outcome.Succeeded ? 0 : 1));
    // The reply may have gone to the fallback file. Taking over its path lets the text below and
    // StartExecute() name the file that was written.
    if (outcome.ReplySaved)
        m_replyFile = outcome.ReplyFile;
    setBusy(false);
    if (!outcome.Redirect.isEmpty())
        showInformation(QStringLiteral("Redirection! to :") + outcome.Redirect);
    if (!outcome.Succeeded || !outcome.ReplySaved)
        return outcome.ReplySaved;
    const QByteArray type = outcome.Response.header("Content-Type");
    // A reply without a content type is shown as text. For image/png with 2048 bytes only the
    // type, the file and "Size=2048" appear.
    if (!type.isEmpty() && !type.startsWith("text/"))
        ReplyMemo->setPlainText(QStringLiteral("Content type is %1\nDocument stored in '%2' Size=%3")
                                    .arg(QString::fromLatin1(type), m_replyFile)
                                    .arg(outcome.Response.body.size()));
    else
        ReplyMemo->setPlainText(decodeText(outcome.Response.body));
    return true;
}

// Escape and the title bar's close button come here too. During a transfer the first call returns
// without closing; closeIfAsked() calls again once m_busy is cleared, and that call reaches
// QDialog::reject().
void THttpTestForm::reject()
{
    if (m_busy) { // the running request ends first; the window closes once it has
        m_closeWhenDone = true;
        m_abort.abort();
        return;
    }
    QDialog::reject();
}

} // namespace vt::editor
