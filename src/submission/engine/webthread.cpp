#include "submission/engine/webthread.h"

#include "common/format.h"
#include "common/net/failuretext.h"
#include "common/safefile.h"
#include "submission/engine/postit.h"
#include "submission/engine/reportfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vt {

namespace {

constexpr auto kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Win32)";
constexpr qint64 kMaxSavedReply = 16 * 1024 * 1024;
constexpr qint64 kMaxUnsavedReply = 1024 * 1024; // only its status matters
constexpr int kMaxNameAttempts = 100000;

// name.html, name_001.html, name_002.html, ...
QString numberedName(const QString &name, int n)
{
    if (n == 0)
        return name;
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size());
    return base + QLatin1Char('_') + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + suffix;
}

} // namespace

TWebThread::TWebThread(TsxPostIt *owner, const TEineEngine &job, const TPostSettings &settings,
                       const net::AbortToken &abort)
    : m_owner(owner), m_job(job), m_settings(settings), m_abort(abort)
{
}

// Reserves the reply file's name by creating it exclusively under the first
// free name, so that two workers with the same service name never write into
// one file. When the run's folder cannot be made the reply goes to the
// fallback folder; when no file can be created at all, note says why and the
// request is still sent.
bool TWebThread::openReplyFile(QFile &file, QString &note)
{
    QString folder;
    QString failedPath;
    if (!GetReportFolder(m_settings.storageDirectory, m_settings.dirType, m_job.ReplySubDir, m_settings.runDate,
                         folder, &failedPath)) {
        note = Format(m_settings.folderErrorText, failedPath.isEmpty() ? m_settings.storageDirectory : failedPath);
        folder = m_settings.fallbackDirectory;
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
    }
    const QString name = SafeFileComponent(m_job.ReplyFileName, QStringLiteral("Unbenannt.html"));
    for (int n = 0; n < kMaxNameAttempts; ++n) {
        file.setFileName(folder + numberedName(name, n));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            note.clear();
            return true;
        }
        if (!file.exists())
            break; // not taken, so it cannot be created at all
    }
    note = Format(m_settings.fileErrorText, folder + name);
    return false;
}

void TWebThread::run()
{
    m_result.Suchdienst = m_job.ServiceName;
    m_result.EngineNr = m_job.EngineNr;
    m_result.URLAnmeldeseite = m_job.SubmissionPageURL;
    m_result.Website = m_job.Website;
    QMetaObject::invokeMethod(m_owner, [owner = m_owner, r = m_result] { owner->workerStarted(r); },
                              Qt::QueuedConnection);
    if (m_abort.isAborted())
        return;

    QFile reserved;
    QString note;
    std::unique_ptr<AtomicSaveFile> replyFile;
    if (m_settings.saveReplyPages && openReplyFile(reserved, note)) {
        reserved.close();
        m_result.PfadAntwortSeite = reserved.fileName();
        if (m_abort.isAborted()) { // stopped before anything was sent: no result, no file
            reserved.remove();
            return;
        }
        // The page is written beside its name and takes it only when every
        // byte is on disk, so a failed write leaves no partial page.
        replyFile = std::make_unique<AtomicSaveFile>(reserved.fileName());
        if (!replyFile->open(QIODevice::WriteOnly)) {
            note = Format(m_settings.notStoredText, replyFile->errorString());
            replyFile.reset();
            reserved.remove();
            m_result.PfadAntwortSeite.clear();
        }
    }
    if (!send(replyFile.get()) && replyFile) {
        replyFile->cancelWriting();
        reserved.remove();
        m_result.PfadAntwortSeite.clear();
    } else if (replyFile && !replyFile->commit()) {
        note = Format(m_settings.notStoredText, replyFile->errorString());
        reserved.remove();
        m_result.PfadAntwortSeite.clear();
    }
    // A reply that could not be kept loses no request; the entry says so.
    if (!note.isEmpty())
        m_result.Fehlermeldung = m_result.Fehlermeldung.isEmpty() ? note : m_result.Fehlermeldung + QLatin1String(" - ") + note;
}

bool TWebThread::send(AtomicSaveFile *replyFile)
{
    net::Request request;
    request.url = m_job.RequestURL;
    request.userAgent = kUserAgent;
    request.proxy = m_settings.proxy;
    request.referrer = (m_job.ReferrerIsURL ? m_job.RequestURL : m_settings.defaultReferrer).toUtf8();
    if (!m_job.isGet()) {
        request.method = net::Method::Post;
        request.body = m_job.PostData.toUtf8();
    }
    request.connectTimeoutMs = m_settings.timeOutSecs * 1000;
    request.idleTimeoutMs = m_settings.timeOutSecs * 1000;
    request.totalTimeoutMs = m_settings.totalTimeOutSecs * 1000;
    request.maxBodyBytes = replyFile ? kMaxSavedReply : kMaxUnsavedReply;

    net::Hooks hooks;
    hooks.abort = m_abort;
    hooks.sink = replyFile;
    hooks.onProgress = [this](qint64 received, qint64 total) {
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, r = m_result, received, total] { owner->workerData(r, total, received); },
            Qt::QueuedConnection);
    };
    const net::Response response = net::perform(request, hooks);

    m_result.Date = QDateTime::currentDateTime();
    m_hasResult = true;
    // A reply page that could not be stored does not unsend the request: the
    // service's answer is the result, and the entry says the page is missing.
    const bool unstored = response.failure == net::Failure::Sink && response.statusCode >= 200;
    if (response.completed() || unstored) {
        // A status of 400 and above is an error carrying the reason phrase,
        // the form that entries of status reports have always had.
        const bool refused = response.statusCode >= 400;
        m_result.Fehlercode = refused ? -1 : response.statusCode;
        m_result.Fehlermeldung = response.reasonPhrase.isEmpty() && refused
            ? QStringLiteral("HTTP %1").arg(response.statusCode)
            : response.reasonPhrase;
        if (unstored) {
            const QString note = Format(m_settings.notStoredText, response.failureDetail);
            m_result.Fehlermeldung = m_result.Fehlermeldung.isEmpty() ? note : m_result.Fehlermeldung + QLatin1String(" - ") + note;
        }
        return !unstored;
    }
    m_result.Fehlercode = -1;
    switch (response.failure) {
    case net::Failure::TimedOut:
        m_result.Fehlermeldung = m_settings.timeOutText;
        break;
    case net::Failure::Capped:
        m_result.Fehlermeldung = Format(m_settings.tooLargeText, QString::number(request.maxBodyBytes));
        break;
    default:
        // The user reads this in the window, the status list and the report.
        m_result.Fehlermeldung = net::FailureText(response, m_settings.language);
    }
    // A cut or unreadable answer is not the page: no file stands for it.
    // What arrived before a time-out or a dropped connection is kept.
    const bool unusable = response.failure == net::Failure::Capped || response.failure == net::Failure::Protocol
                          || response.failure == net::Failure::Sink;
    return !unusable && (response.statusCode != 0 || response.bytesReceived != 0);
}

} // namespace vt
