#include "sitecheck/engine/queryrun.h"

#include "sitecheck/engine/wigeturl.h"

namespace vt {

TQueryRun::TQueryRun(TEngines Engines, std::vector<TQueryJob> Jobs, int SearchMatches, unsigned LinkKinds,
                     QObject *parent)
    : QObject(parent), FEngines(std::move(Engines)), FJobs(std::move(Jobs)),
      FSearchMatches(std::clamp(SearchMatches, 1, 1000)), FLinkKinds(LinkKinds)
{
    // A job whose engine is unknown has nothing to ask.
    std::erase_if(FJobs, [this](const TQueryJob &j) { return j.Engine < 0 || j.Engine >= FEngines.Count(); });
    FDone.assign(FJobs.size(), false);
    FLinks.resize(FJobs.size());
    connect(this, &TQueryRun::workerState, this, &TQueryRun::jobState, Qt::QueuedConnection);
    connect(this, &TQueryRun::workerBytes, this, &TQueryRun::jobBytes, Qt::QueuedConnection);
    connect(this, &TQueryRun::workerMatches, this, &TQueryRun::jobMatches, Qt::QueuedConnection);
    connect(this, &TQueryRun::workerEnded, this, &TQueryRun::jobEnded, Qt::QueuedConnection);
}

TQueryRun::~TQueryRun()
{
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
    if (FJobs.empty()) {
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
    fetcher.TotalTimeoutMs = 0;
    qint64 earlier = 0;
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
            emit workerEnded(Job, true, {});
            return;
        }
        earlier += fetcher.Content.size();
        emit workerState(Job, RowParsing);
        const bool more = parser.ParsePage(fetcher.Content, &FStop);
        if (FStop)
            return;
        if (!more) {
            emit workerEnded(Job, false, parser.Links());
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

void TQueryRun::jobEnded(int Job, bool Failed, const QStringList &Links)
{
    if (FStopped)
        return;
    if (Failed) {
        ++FErrors;
        emit RowStateChanged(Job, RowError);
    } else {
        emit RowStateChanged(Job, RowReporting);
        FDone[Job] = true;
        FLinks[Job] = Links;
        emit RowStateChanged(Job, RowCompleted);
    }
    emit RowPulsed(Job);
    if (--FPending <= 0) {
        FPending = 0;
        FRunning = false;
        joinWorkers();
        emit Finished();
    }
}

} // namespace vt
