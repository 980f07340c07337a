#pragma once

#include "common/net/http.h"
#include "submission/engine/submissionjobs.h"
#include "submission/engine/webresult.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vt {

class TWebThread;

// The small progress box a run may show by itself ("Processing URL list...").
// The engine has no windows: the program installs a factory for the real box
// (SetPostItProgressFactory); without one no box is shown.
class IPostItProgress
{
public:
    virtual ~IPostItProgress() = default;
    // Shows "0 of total"; with disableActiveWindow the window that is active
    // now is disabled until End.
    virtual void Begin(int total, bool disableActiveWindow) = 0;
    virtual void Step(int done, int total, const QString &lastService) = 0;
    // The user closed the box: the run is to stop.
    virtual bool Cancelled() const = 0;
    // Enables the remembered window again and closes the box.
    virtual void End() = 0;
};
using PostItProgressFactory = std::function<std::unique_ptr<IPostItProgress>()>;
void SetPostItProgressFactory(PostItProgressFactory factory);

// Sends submission jobs over HTTP, each on a worker thread of its own, at
// most MaxThreads at once. Lives in the UI thread: Start, Stop and every
// signal run there. Start starts the first workers and returns; a slot is
// refilled as soon as its worker has ended, so the UI thread never waits.
// One run: Start -> OnStartThread, OnDataProgress, OnPostComplete per job ->
// OnCompleted exactly once, after the last job has ended.
class TsxPostIt : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxThreadLimit = 24;

    explicit TsxPostIt(QObject *parent = nullptr);
    ~TsxPostIt() override; // aborts and ends every worker

    // The proxy for every request; an empty host means a direct connection.
    QString Proxy;
    QString ProxyPort;
    QString ProxyUsername;
    QString ProxyPassword; // in memory only
    bool SaveReplyPages = true;
    int TimeOut = 60; // seconds without data after which a request ends; 0 = never
    // A request also ends after this many times TimeOut in all, so servers
    // that send a byte now and then cannot hold every worker for ever.
    static constexpr int kTotalTimeOutFactor = 4;
    // Sent as referrer by jobs that do not send their own address.
    QString DefaultReferrer;
    // Show the engine's own progress box during a run (when the program
    // installed one); with ModalDialog the active window is disabled meanwhile.
    // OnProgress is raised only while no such box is shown.
    bool UseEmbeddedPrgsDlg = true;
    bool ModalDialog = false;

    const QString &StorageDirectory() const { return m_storageDirectory; }
    // Root of the reply folders; an empty value takes the current folder.
    void setStorageDirectory(const QString &folder);
    int DirType() const { return m_dirType; }
    // 0 date then name, 1 name then date; any other value is kept as -1.
    void setDirType(int type);
    int MaxThreads() const { return m_maxThreads; }
    // Throws std::out_of_range outside 1..24; the old value stays.
    void setMaxThreads(int count);

    // Begins a run with a copy of the jobs. Throws std::logic_error while a
    // run that was not stopped is still going. After Stop, a new run waits
    // until every stopped worker has ended (the stopped run completes first),
    // so each run reports only its own results.
    void Start(const TEnginesZuSenden &Jobs);
    // Starts no further job and aborts every running request at once; the
    // running workers still report their results, then OnCompleted follows.
    void Stop();
    // A run is going (or waiting for the end of a stopped one).
    bool Running() const { return m_active || m_pendingStart; }
    // The results of the current (or last) run, in the order the jobs ended.
    const QList<TWebResult> &Results() const { return m_results; }

signals:
    void OnStartThread(const vt::TWebResult &WebResult);
    // TotalLen: the reply's announced length (-1 when none), Len: bytes so far.
    void OnDataProgress(const vt::TWebResult &WebResult, qint64 TotalLen, qint64 Len);
    void OnPostComplete(const vt::TWebResult &WebResult);
    void OnPostThreadsChange(int ActiveCount, int Total);
    // After each ended job: its EngineNr and the number of jobs. A handler
    // that sets *CanContinue to false stops the run.
    void OnProgress(int CompletedJob, int TotalJobs, bool *CanContinue);
    void OnCancel();
    void OnCompleted();

private:
    friend class TWebThread;
    void workerStarted(const TWebResult &result);
    void workerData(const TWebResult &result, qint64 total, qint64 received);

    void beginRun(const TEnginesZuSenden &jobs);
    void fillSlots();
    void JobDone(TWebThread *worker);
    void finishRunIfOver();

    QString m_storageDirectory;
    int m_dirType = 0;
    int m_maxThreads = 10;

    TEnginesZuSenden m_jobs;
    qsizetype m_next = 0;
    QList<TWebThread *> m_workers;
    QList<TWebResult> m_results;
    net::AbortToken m_abort;
    bool m_active = false;
    bool m_stopping = false;
    bool m_pendingStart = false;
    TEnginesZuSenden m_pendingJobs;
    std::unique_ptr<IPostItProgress> m_progress;
    int m_done = 0;
};

} // namespace vt
