/*
 * Fetches one page over HTTP while the caller waits, optionally with a small progress window on
 * screen. FetchURL builds the request from its arguments and the settings, gives the transfer the
 * window's abort token and a stage callback, and stays in an event loop until the response is
 * back. Stages are queued from the transfer's thread to the window, which turns them into bar
 * positions. The response is then sorted into status, reason, lines and error text.
 */
#include "ui/fetchurl.h"

#include "common/net/failuretext.h"

#include "common/globvars.h"
#include "common/net/proxysettings.h"
#include "common/textcodec.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace vt {

namespace {

// Pages fetched here are read for their head (meta tags, a reachability
// check); more than this is never needed and is not read.
constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
constexpr int kDefaultTimeOutSeconds = 60;
constexpr auto kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Win32)";

// The positions rise with the course of a request, on the bar's range of 0 to 100; they mark
// stages, not bytes received. A value outside the enumerators gives 0.
int barPosition(net::Stage stage)
{
    switch (stage) {
    case net::Stage::Connected: return 20;
    case net::Stage::RequestBegin: return 30;
    case net::Stage::RequestEnd: return 40;
    case net::Stage::HeaderBegin: return 50;
    case net::Stage::HeaderEnd: return 60;
    case net::Stage::BodyBegin: return 70;
    case net::Stage::BodyData: return 80;
    case net::Stage::BodyEnd: return 100;
    }
    return 0;
}

// Lines as a string list reads them: split at CR LF, LF or CR; a final line
// break does not start another line.
QStringList splitLines(const QString &text)
{
    // CR LF stands first in the pattern so that the pair counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // "a\r\nb\n" splits into "a", "b" and "", and the last is dropped. Only one is: "a\n\n" keeps
    // an empty second line. Empty text splits into one empty string and so ends as no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void centreOnOwner(QWidget *window)
{
    // The size must be settled before the move, which subtracts half of it.
    window->adjustSize();
    QRect area;
    if (const QWidget *owner = QApplication::activeWindow())
        area = owner->frameGeometry();
    else if (const QScreen *screen = window->screen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

net::Request fetchRequest(const QString &URL, const QString &UserName, const QString &Password)
{
    net::Request request;
    request.url = URL;
    // A password without a user name is ignored.
    if (!UserName.isEmpty()) {
        request.user = UserName;
        request.password = Password;
    }
    request.proxy = net::netProxyFromSettings();
    request.userAgent = kUserAgent;
    request.followRedirects = true;
    // A setting of zero or less means the default. With 60 seconds, connecting and idling may each
    // take 60000 ms and the whole transfer 300000 ms.
    const int seconds = RegistryEintraege.IDTimeOut > 0 ? RegistryEintraege.IDTimeOut : kDefaultTimeOutSeconds;
    request.connectTimeoutMs = seconds * 1000;
    request.idleTimeoutMs = seconds * 1000;
    request.totalTimeoutMs = seconds * 5000; // a server that drips forever still ends
    request.maxBodyBytes = kMaxBodyBytes;
    return request;
}

} // namespace

TfrmFetchURL::TfrmFetchURL(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmFetchURL"));
    setMinimumSize(216, 80);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Button1 = new QPushButton(this);
    // Otherwise Enter would press the button in a dialog, and so cancel the request.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TfrmFetchURL::Button1Click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);

    ApplyLanguage();
    // The fetch keeps the event loop running, so the language can change while the window is open.
    connect(&LanguageDispatcher::instance(), &LanguageDispatcher::languageChanged, this,
            &TfrmFetchURL::ApplyLanguage);
}

void TfrmFetchURL::ApplyLanguage()
{
    setWindowTitle(m_st.text(QStringLiteral("frmFetchURL")));
    Label1->setText(m_st.text(QStringLiteral("Label1")));
    Button1->setText(m_st.text(QStringLiteral("Button1")));
}

void TfrmFetchURL::StageReached(net::Stage stage)
{
    ProgressBar1->setValue(barPosition(stage));
}

void TfrmFetchURL::Button1Click()
{
    // Nothing is closed here: FetchURL returns once the transfer has ended, and its local window
    // goes with it.
    m_abort.abort();
}

// QDialog also sends a close request here. The base method is not called, as it would hide the
// window while the request is still running.
void TfrmFetchURL::reject()
{
    Button1Click();
}

bool FetchURL(bool Hidden, const QString &URL, const QString &UserName, const QString &Password,
              QStringList *Lines, int &StatusCode, QString &ReasonPhrase, QString *ErrorText, bool *Cancelled)
{
    TfrmFetchURL window;
    if (!Hidden) {
        centreOnOwner(&window);
        window.show();
    }
    net::Hooks hooks;
    hooks.abort = window.abortToken();
    // The stages arrive on the transfer's thread; the bar is moved in ours.
    hooks.onStage = [&window](net::Stage stage) {
        // The stage is captured by value because the call runs later. With the window as context,
        // calls still queued when it is destroyed are dropped.
        QMetaObject::invokeMethod(&window, [&window, stage] { window.StageReached(stage); }, Qt::QueuedConnection);
    };
    const net::Response response = net::performInEventLoop(fetchRequest(URL, UserName, Password), hooks);

    // A capped page is still the page; any other failure leaves no reply,
    // whatever status line came before it broke off.
    const bool replied = (response.completed() || response.capped()) && response.statusCode > 0;
    StatusCode = replied ? response.statusCode : 0;
    ReasonPhrase = replied ? response.reasonPhrase : net::FailureText(response);
    if (ErrorText)
        *ErrorText = response.completed() ? QString() : net::FailureText(response);
    if (Cancelled)
        *Cancelled = response.failure == net::Failure::Aborted;
    if (Lines)
        *Lines = replied ? splitLines(decodeText(response.body)) : QStringList();
    // A 404 that arrives whole returns false, yet its status, reason and lines are filled in and
    // ErrorText is empty.
    return replied && response.statusCode < 400;
}

} // namespace vt
