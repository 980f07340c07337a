/*
 * Runs a list of search queries on worker threads and reports progress and results in the thread
 * that owns the object. Workers draw job numbers from a shared counter, fetch and parse page after
 * page, and pass news on only through the worker signals, whose queued connections lead to the job
 * slots. Those slots store links and failures and count down the open jobs in the owner's thread.
 * Finished follows the last job, or comes from Stop() when that cuts a run short.
 */
#include "sitecheck/engine/queryrun.h"

#include "common/stringtable.h"
#include "sitecheck/engine/wigeturl.h"

namespace vt {

TQueryRun::TQueryRun(TEngines Engines, std::vector<TQueryJob> Jobs, int SearchMatches, unsigned LinkKinds,
                     QObject *parent)
    : QObject(parent), FEngines(std::move(Engines)), FJobs(std::move(Jobs)),
      FSearchMatches(std::clamp(SearchMatches, 1, 1000)), FLinkKinds(LinkKinds)
{
    // A job whose engine is unknown has nothing to ask.
    std::erase_if(FJobs, [this](const TQueryJob &j) { return j.Engine < 0 || j.Engine >= FEngines.Count(); });
    // Job numbers count the jobs left after the removal above, in the signals and in Results(), so
    // they differ from the caller's positions once a job was dropped.
    FDone.assign(FJobs.size(), false);
    FLinks.resize(FJobs.size());
    FFailures.resize(FJobs.size());
    connect(this, &TQueryRun::workerState, this, &TQueryRun::jobState, Qt::QueuedConnection);
    connect(this, &TQueryRun::workerBytes, this, &TQueryRun::jobBytes, Qt::QueuedConnection);
    connect(this, &TQueryRun::workerMatches, this, &TQueryRun::jobMatches, Qt::QueuedConnection);
    connect(this, &TQueryRun::workerEnded, this, &TQueryRun::jobEnded, Qt::QueuedConnection);
}

TQueryRun::~TQueryRun()
{
    // Workers use this object's members and must be gone before these are destroyed; destroying a
    // std::thread that is still joinable would also end the program.
    FStop = true;
    FAbort.abort();
    joinWorkers();
}

void TQueryRun::Start()
{
    if (FRunning || FStopped || !FWorkers.empty())
        return;
    FErrors = 0;
    FPending = int(FJobs.size());
    FLanguage = LanguageDispatcher::instance().activeLanguage();
    if (FJobs.empty()) {
        // Queued, so that Finished comes after Start() has returned, as it does in a run with
        // jobs.
        QMetaObject::invokeMethod(this, &TQueryRun::Finished, Qt::QueuedConnection);
        return;
    }
    FRunning = true;
    const int workers = std::min<int>(MaxParallel, int(FJobs.size()));
    for (int i = 0; i < workers; ++i)
        FWorkers.emplace_back([this] { work(); });
}

void TQueryRun::Stop()
{
    if (FStopped)
        return;
    // All three signals come before the join: FStopped makes the slots ignore calls still queued,
    // FStop ends the workers' loops, and the token reaches their fetchers.
    FStopped = true;
    FStop = true;
    FAbort.abort();
    joinWorkers();
    if (FRunning) {
        FRunning = false;
        FPending = 0;
        emit Finished();
    }
}

void TQueryRun::joinWorkers()
{
    for (std::thread &t : FWorkers)
        if (t.joinable())
            t.join();
    FWorkers.clear();
}

QString TQueryRun::FailureReason(int Job) const
{
    return Job >= 0 && Job < int(FFailures.size()) ? FFailures[Job] : QString();
}

std::vector<TQueryResult> TQueryRun::Results() const
{
    std::vector<TQueryResult> out;
    for (int i = 0; i < int(FJobs.size()); ++i)
        if (FDone[i])
            out.push_back({i, FEngines.Items[FJobs[i].Engine].Text, FJobs[i].Term, FLinks[i]});
    return out;
}

void TQueryRun::work()
{
    for (;;) {
        const int job = FNextJob.fetch_add(1);
        if (job >= int(FJobs.size()) || FStop)
            return;
        runJob(job);
    }
}

void TQueryRun::runJob(int Job)
{
    const TEngineInfo &engine = FEngines.Items[FJobs[Job].Engine];
    TQueryBuilder builder(engine, FJobs[Job].Term);
    TResultPageParser parser(engine, FSearchMatches, FLinkKinds);
    parser.OnMatch = [&](int count) { emit workerMatches(Job, count); };

    TWIGetURL fetcher(Net);
    fetcher.Abort = FAbort;
    fetcher.ApplicationName = UserAgent;
    fetcher.Language = FLanguage;
    // The options' time-out bounds each page as a whole too: a server that
    // drips a byte, a header line or an interim answer now and then would
    // otherwise hold the run for ever.
    fetcher.TotalTimeoutMs = Net.timeOutMs;
    qint64 earlier = 0;
    // Bytes are counted over all pages of the job: 3000 received after a first page of 12000 are
    // reported as 15000.
    fetcher.OnFileProgress = [&](qint64 received) {
        if (!FStop)
            emit workerBytes(Job, earlier + received);
    };
    fetcher.SetURL(builder.BuildFirstPageURL());

    while (!FStop) {
        const int failed = fetcher.Get();
        if (FStop)
            return;
        if (failed) {
            emit workerEnded(Job, fetcher.FailureReason.isEmpty() ? fetcher.ErrorMessage : fetcher.FailureReason, {});
            return;
        }
        earlier += fetcher.Content.size();
        emit workerState(Job, RowParsing);
        const bool more = parser.ParsePage(fetcher.Content, &FStop);
        // ParsePage() also returns false when stopped, so this test must come before the next one,
        // or a job cut short would be reported as completed.
        if (FStop)
            return;
        if (!more) {
            emit workerEnded(Job, QString(), parser.Links());
            return;
        }
        emit workerState(Job, RowActive);
        fetcher.SetURL(builder.BuildQueryURL());
    }
}

void TQueryRun::jobState(int Job, int State)
{
    if (!FStopped)
        emit RowStateChanged(Job, State);
}

void TQueryRun::jobBytes(int Job, qint64 Bytes)
{
    if (FStopped)
        return;
    emit RowBytesChanged(Job, Bytes);
    emit RowPulsed(Job);
}

void TQueryRun::jobMatches(int Job, int Count)
{
    if (!FStopped)
        emit RowMatchesChanged(Job, Count);
}

void TQueryRun::jobEnded(int Job, const QString &Failure, const QStringList &Links)
{
    if (FStopped)
        return;
    if (!Failure.isEmpty()) {
        ++FErrors;
        FFailures[Job] = Failure;
        emit RowStateChanged(Job, RowError);
    } else {
        emit RowStateChanged(Job, RowReporting);
        // The links are stored before RowCompleted goes out, so a slot called directly by that
        // signal already finds the job in Results().
        FDone[Job] = true;
        FLinks[Job] = Links;
        emit RowStateChanged(Job, RowCompleted);
    }
    emit RowPulsed(Job);
    if (--FPending <= 0) {
        FPending = 0;
        FRunning = false;
        // Every job has reported by now, so the workers are only leaving their loops and the join
        // is short.
        joinWorkers();
        emit Finished();
    }
}

} // namespace vt
