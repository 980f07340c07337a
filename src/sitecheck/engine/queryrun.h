#pragma once

// One run of a query tool: a job per engine and term, each asking its engine
// page by page until it has enough result links. At most MaxParallel jobs
// fetch at once, whatever the number of jobs. Progress and results reach the
// owner's thread by queued signals; no worker ever waits for that thread, so
// Stop() can end the run at once, even while engines hang.

#include "common/net/http.h"
#include "common/net/proxysettings.h"
#include "sitecheck/engine/queryengines.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vt {

// The states a job's progress row shows.
enum TRowState { RowActive = 0, RowCompleted = 1, RowError = 2, RowParsing = 3, RowReporting = 4 };

struct TQueryJob {
    int Engine = -1; // index into the run's engines
    QString Term;
};

// The result links of one job that ended by itself, kept as a list: terms
// that differ in case, terms holding "]" and links of any text stay apart.
struct TQueryResult {
    int Job = -1;
    QString EngineName;
    QString Term;
    QStringList Links;
};

class TQueryRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxParallel = 16;

    TQueryRun(TEngines Engines, std::vector<TQueryJob> Jobs, int SearchMatches, unsigned LinkKinds,
              QObject *parent = nullptr);
    ~TQueryRun() override;

    // The proxy, and the time-out after which a page fails: a silent one, and
    // one that takes longer as a whole (a server that drips its answer). The
    // owner copies the program's options here (net::netOptionsFromSettings)
    // when the run starts; the workers read only this copy.
    net::NetOptions Net;
    QString UserAgent = QStringLiteral("Veltrane");

    const TEngines &Engines() const { return FEngines; }
    const std::vector<TQueryJob> &Jobs() const { return FJobs; }

    // In the owner's thread: the reasons of failed jobs follow the interface
    // language as it is now.
    void Start();
    // Aborts every fetch in progress and starts no further job; only jobs that
    // ended before keep their results. Returns once every worker has left.
    void Stop();
    bool IsRunning() const { return FRunning; }

    // Changed only in the owner's thread.
    int QueryThreadCount() const { return FPending; }
    int QueryErrorCount() const { return FErrors; }
    // The results of the jobs that completed, in job order.
    std::vector<TQueryResult> Results() const;
    // Why a job failed, in the interface language; empty for any other job.
    // Set before its row turns to RowError.
    QString FailureReason(int Job) const;

signals:
    void RowStateChanged(int Job, int State);
    void RowBytesChanged(int Job, qint64 Bytes);
    void RowMatchesChanged(int Job, int Count);
    void RowPulsed(int Job);
    void Finished();

private slots:
    void jobState(int Job, int State);
    void jobBytes(int Job, qint64 Bytes);
    void jobMatches(int Job, int Count);
    void jobEnded(int Job, const QString &Failure, const QStringList &Links);

signals:
    void workerState(int Job, int State);
    void workerBytes(int Job, qint64 Bytes);
    void workerMatches(int Job, int Count);
    // An empty failure: the job ended with its links.
    void workerEnded(int Job, const QString &Failure, const QStringList &Links);

private:
    void work();
    void runJob(int Job);
    void joinWorkers();

    TEngines FEngines;
    std::vector<TQueryJob> FJobs;
    int FSearchMatches;
    unsigned FLinkKinds;

    std::vector<std::thread> FWorkers;
    std::atomic<int> FNextJob{0};
    std::atomic<bool> FStop{false};
    net::AbortToken FAbort;

    bool FRunning = false;
    bool FStopped = false;
    int FPending = 0;
    int FErrors = 0;
    std::vector<bool> FDone;
    std::vector<QStringList> FLinks;
    std::vector<QString> FFailures;
    int FLanguage = 1;
};

} // namespace vt
