/*
 * Runs a list of submission jobs on a limited number of worker threads, driven by events in the
 * thread that owns the object. Start hands the list to beginRun, which resets the run's state and
 * lets fillSlots create workers. A finished thread comes back through JobDone, which reports it,
 * refills the slot and asks finishRunIfOver whether the run has ended. Stop sets a flag and fires
 * the shared abort token, so a stopped run ends by the same path as a complete one.
 */
#include "submission/engine/postit.h"

#include "common/globvars.h"
#include "common/stringtable.h"
#include "submission/engine/webthread.h"

#include <QDir>
#include <QTimer>

namespace vt {

TsxPostIt::TsxPostIt(QObject *parent)
    : QObject(parent)
    , DefaultReferrer(InstallationSettings.URLderWebsite)
{
    setStorageDirectory(QString());
}

TsxPostIt::~TsxPostIt()
{
    // The token is fired before the first wait, so the transfers wind down together and not one
    // after another.
    m_abort.abort();
    for (TWebThread *worker : std::as_const(m_workers)) {
        disconnect(worker, nullptr, this, nullptr);
        worker->wait(); // aborted transfers end at once; workers never wait for this thread
        delete worker;
    }
    if (m_progress)
        m_progress->End(); // gives a disabled window back
}

void TsxPostIt::setStorageDirectory(const QString &folder)
{
    QString path = folder.isEmpty() ? QDir::currentPath() : QDir::fromNativeSeparators(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    m_storageDirectory = path;
}

void TsxPostIt::setDirType(int type)
{
    m_dirType = type == 0 || type == 1 ? type : -1;
}

void TsxPostIt::setMaxThreads(int count)
{
    if (count < 1 || count > kMaxThreadLimit)
        throw std::out_of_range(QStringLiteral("The property value should be in [1..%1]").arg(kMaxThreadLimit).toStdString());
    m_maxThreads = count;
}

void TsxPostIt::Start(const TEnginesZuSenden &Jobs)
{
    // A further Start before the stopped run has ended replaces the parked jobs: the latest list
    // wins.
    if (m_active && m_stopping) {
        m_pendingJobs = Jobs;
        m_pendingStart = true;
        return;
    }
    // m_pendingStart without m_active occurs while a stopped run raises OnCompleted; a handler
    // that calls Start then, with another start still parked, gets the exception.
    if (m_active || m_pendingStart)
        throw std::logic_error("Couldnot start, old jobs are still active! Use Stop method to interrupt.");
    beginRun(Jobs);
}

namespace {
PostItProgressFactory &progressFactory()
{
    // Built on first use, so a factory can be installed even during static initialisation.
    static PostItProgressFactory factory;
    return factory;
}
} // namespace

void SetPostItProgressFactory(PostItProgressFactory factory)
{
    progressFactory() = std::move(factory);
}

void TsxPostIt::beginRun(const TEnginesZuSenden &jobs)
{
    m_jobs = jobs;
    m_done = 0;
    if (UseEmbeddedPrgsDlg && progressFactory()) {
        if (!m_progress)
            m_progress = progressFactory()();
        // The factory may return null; JobDone then raises OnProgress instead.
        if (m_progress)
            m_progress->Begin(int(m_jobs.size()), ModalDialog);
    }
    m_next = 0;
    m_results.clear();
    m_stopping = false;
    // A stopped run has fired its token for good, so the new run needs a fresh one for its
    // workers.
    m_abort = net::AbortToken();
    m_active = true;
    if (m_jobs.isEmpty()) {
        // Nothing to wait for: the run is over, but the caller hears of it
        // only after Start has returned, as with any other run.
        QTimer::singleShot(0, this, [this] { finishRunIfOver(); });
        return;
    }
    fillSlots();
}

void TsxPostIt::fillSlots()
{
    if (!m_active || m_stopping)
        return;
    // Built anew on each call, so a proxy or timeout changed during a run reaches the workers
    // started afterwards.
    TPostSettings settings;
    bool portOk = false;
    const int port = ProxyPort.trimmed().toInt(&portOk);
    // "8080" is used as given; an empty text, "0" and "70000" all give port 80.
    settings.proxy = {Proxy.trimmed(), portOk && port > 0 && port < 65536 ? port : 80, ProxyUsername, ProxyPassword};
    settings.storageDirectory = m_storageDirectory;
    settings.fallbackDirectory = GlobaleVariablen.ProgrammPfad.isEmpty()
        ? QString()
        : GlobaleVariablen.ProgrammPfad + QStringLiteral("Reports/");
    settings.dirType = m_dirType;
    settings.saveReplyPages = SaveReplyPages;
    settings.timeOutSecs = qMax(0, TimeOut);
    settings.totalTimeOutSecs = settings.timeOutSecs * kTotalTimeOutFactor;
    settings.defaultReferrer = DefaultReferrer;
    settings.runDate = QDate::currentDate();
    const StringTable st(QStringLiteral("postit"));
    settings.timeOutText = st.text(QStringLiteral("TimeOut"));
    settings.folderErrorText = st.text(QStringLiteral("FolderError"));
    settings.fileErrorText = st.text(QStringLiteral("FileError"));
    settings.tooLargeText = st.text(QStringLiteral("ReplyTooLarge"));
    settings.notStoredText = st.text(QStringLiteral("ReplyNotStored"));
    settings.language = LanguageDispatcher::instance().activeLanguage();

    // A worker counts until JobDone removes it. With 25 jobs and 10 slots, ten start at once and
    // the others follow one by one. Lowering MaxThreads ends no worker; it only delays the next
    // start.
    while (m_next < m_jobs.size() && m_workers.size() < m_maxThreads) {
        auto *worker = new TWebThread(this, m_jobs.at(m_next++), settings, m_abort);
        m_workers.append(worker);
        // The queued connection moves JobDone into this object's thread, so m_workers and
        // m_results need no lock.
        connect(worker, &QThread::finished, this, [this, worker] { JobDone(worker); }, Qt::QueuedConnection);
        emit OnPostThreadsChange(int(m_workers.size()), m_maxThreads);
        worker->start();
    }
}

void TsxPostIt::workerStarted(const TWebResult &result)
{
    emit OnStartThread(result);
}

void TsxPostIt::workerData(const TWebResult &result, qint64 total, qint64 received)
{
    emit OnDataProgress(result, total, received);
}

void TsxPostIt::JobDone(TWebThread *worker)
{
    m_workers.removeOne(worker);
    emit OnPostThreadsChange(int(m_workers.size()), m_maxThreads);
    if (worker->HasResult()) {
        m_results.append(worker->Result());
        emit OnPostComplete(worker->Result());
    }
    bool canContinue = true;
    if (m_progress) {
        ++m_done;
        m_progress->Step(m_done, int(m_jobs.size()), worker->Job().ServiceName);
        canContinue = !m_progress->Cancelled();
    } else {
        emit OnProgress(worker->Job().EngineNr, int(m_jobs.size()), &canContinue);
    }
    // The worker has left m_workers, so nothing else would delete it; its Job and Result are read
    // before this point.
    worker->deleteLater();
    if (!canContinue)
        Stop();
    fillSlots();
    finishRunIfOver();
}

void TsxPostIt::finishRunIfOver()
{
    // After Stop, jobs not yet started no longer keep the run open, but running workers still do.
    if (!m_active || !m_workers.isEmpty() || (!m_stopping && m_next < m_jobs.size()))
        return;
    // Cleared before OnCompleted, so that a handler may call Start directly.
    m_active = false;
    if (m_progress) {
        m_progress->End();
        m_progress.reset();
    }
    emit OnCompleted();
    // A handler may have started and stopped another run during the signal; the parked jobs then
    // wait for that one.
    if (m_pendingStart && !m_active) {
        m_pendingStart = false;
        beginRun(std::exchange(m_pendingJobs, {}));
    }
}

void TsxPostIt::Stop()
{
    // Done even when the run is already stopping, so Stop also cancels a parked Start.
    m_pendingStart = false;
    m_pendingJobs.clear();
    if (!m_active || m_stopping)
        return;
    m_stopping = true;
    m_abort.abort();
    emit OnCancel();
    // Without workers no JobDone will come to end the run, for example when an empty list is
    // stopped.
    if (m_workers.isEmpty())
        QTimer::singleShot(0, this, [this] { finishRunIfOver(); });
}

} // namespace vt
