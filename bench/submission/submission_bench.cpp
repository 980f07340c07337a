// Benchmarks of the submission engine against a loopback server.
//   Run/700 jobs: every reply comes after 200 ms, 24 workers. Counters:
//     ideal_s     ceil(jobs / threads) x 0.2 s, the best any engine can do
//     vs_ideal    wall time / ideal (the target is at most 1.1)
//     max_open    the most requests the server saw at once (at most 24)
//   StopWith24Hanging: 24 requests the server never answers; the time from
//     Stop to OnCompleted (the target is under 1 s).
#include "submission/engine/postit.h"
#include "support/loopbackserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vt;
using vt::test::LoopbackServer;
using vt::test::ServerLimits;
using vt::test::ServerReply;

namespace {

TEnginesZuSenden makeJobs(const LoopbackServer &server, int count)
{
    TEnginesZuSenden jobs;
    for (int i = 0; i < count; ++i) {
        TEineEngine job;
        job.RequestURL = server.url(QStringLiteral("/submit?nr=%1").arg(i));
        job.ServiceName = QStringLiteral("Service %1").arg(i);
        job.EngineNr = i;
        job.PostData = QString::fromLatin1(kGetMarker);
        jobs.append(job);
    }
    return jobs;
}

ServerLimits benchLimits()
{
    ServerLimits limits;
    limits.maxRequests = 100000;
    limits.lifetimeMs = 600000;
    return limits;
}

void Run(benchmark::State &state)
{
    const int jobCount = int(state.range(0));
    const int threads = int(state.range(1));
    double seconds = 0;
    int maxOpen = 0;
    for (auto _ : state) {
        LoopbackServer server(benchLimits());
        ServerReply reply = ServerReply::text(200, "OK", "<html>thanks</html>");
        reply.delayMs = 200;
        server.setDefaultReply(reply);
        TsxPostIt engine;
        engine.SaveReplyPages = false;
        engine.setMaxThreads(threads);
        QEventLoop loop;
        QObject::connect(&engine, &TsxPostIt::OnCompleted, &loop, &QEventLoop::quit);
        const TEnginesZuSenden jobs = makeJobs(server, jobCount);

        QElapsedTimer timer;
        timer.start();
        engine.Start(jobs);
        loop.exec();
        seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        maxOpen = server.maxOpenRequests();
        if (engine.Results().size() != jobCount)
            state.SkipWithError("not every job reported a result");
    }
    const double ideal = std::ceil(double(jobCount) / threads) * 0.2;
    state.counters["ideal_s"] = ideal;
    state.counters["vs_ideal"] = seconds / ideal;
    state.counters["max_open"] = maxOpen;
}
BENCHMARK(Run)->Args({700, 24})->Args({100, 10})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void StopWith24Hanging(benchmark::State &state)
{
    for (auto _ : state) {
        LoopbackServer server(benchLimits());
        ServerReply hang;
        hang.hang = true;
        server.setDefaultReply(hang);
        TsxPostIt engine;
        engine.SaveReplyPages = false;
        engine.setMaxThreads(24);
        QEventLoop loop;
        QObject::connect(&engine, &TsxPostIt::OnCompleted, &loop, &QEventLoop::quit);
        engine.Start(makeJobs(server, 48));
        while (server.openRequests() < 24)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        QElapsedTimer timer;
        timer.start();
        engine.Stop();
        loop.exec();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["results"] = double(engine.Results().size());
    }
}
BENCHMARK(StopWith24Hanging)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
