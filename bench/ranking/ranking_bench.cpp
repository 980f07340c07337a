/*
 * Times the result page parser alone on large pages held in memory, then whole query runs against
 * a local server with delayed replies. The first reports throughput by page size. The second
 * drives a Qt event loop until the run signals its end, and sets an ideal time beside the measured
 * one.
 */
#include "sitecheck/engine/queryrun.h"
#include "support/loopbackserver.h"

#include <QEventLoop>

#include <benchmark/benchmark.h>

using namespace vt;

namespace {

// A result page of about Bytes bytes whose numbered results run through it,
// with filler between them that holds none of the markers.
QByteArray bigPage(qsizetype Bytes)
{
    QByteArray page = "<html><ol>";
    const QByteArray filler(400, 'x');
    // The size is tested before each append, so the page overshoots by up to one entry.
    for (int i = 1; page.size() < Bytes; ++i)
        page += "<li n=" + QByteArray::number(i) + "><a href=\"http://site" + QByteArray::number(i) + ".example/\">t</a>"
            + filler + "\n";
    return page;
}

void BM_ParseResultPage(benchmark::State &state)
{
    const QByteArray page = bigPage(state.range(0) << 20);
    TEngineInfo engine;
    engine.TitleBegin = QStringLiteral("<li n=*>");
    engine.MatchesStart = QStringLiteral("<ol>");
    for (auto _ : state) {
        // A fresh parser each round keeps matches from piling up. At over 400 bytes an entry, 16
        // MB hold fewer than 42,000 results, far below this limit.
        TResultPageParser parser(engine, 1000000);
        parser.ParsePage(page);
        benchmark::DoNotOptimize(parser.MatchCount());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ParseResultPage)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// 200 jobs of three pages each against a server that answers after 100 ms.
// Ideal at the cap: ceil(200 / 16) * 3 * 100 ms = 3.9 s.
void BM_QueryRunAtTheCap(benchmark::State &state)
{
    test::ServerLimits limits;
    limits.maxRequests = 100000;
    test::LoopbackServer server(limits);
    QByteArray p1 = "<ol>", p2 = "<ol>", p3 = "<ol>";
    for (int i = 1; i <= 10; ++i) {
        // Numbering runs on across the pages: 1 to 10, 11 to 20, 21 to 30.
        p1 += "<li n=" + QByteArray::number(i) + "> http://a.example/>";
        p2 += "<li n=" + QByteArray::number(i + 10) + "> http://a.example/>";
        p3 += "<li n=" + QByteArray::number(i + 20) + "> http://a.example/>";
    }
    auto reply = [](const QByteArray &body) {
        test::ServerReply r = test::ServerReply::text(200, "OK", body);
        r.delayMs = 100;
        return r;
    };
    server.setReply("/q", reply(p1));
    server.setReply("/q/10", reply(p2));
    server.setReply("/q/20", reply(p3));
    TEngines engines;
    TEngineInfo &e = engines.Add();
    e.Text = QStringLiteral("Bench");
    e.URL = server.url(QStringLiteral("/q")) + QStringLiteral("?t=$SEARCHTERM");
    e.URLNext = server.url(QStringLiteral("/q/$PERPAGE")) + QStringLiteral("?t=$SEARCHTERM");
    e.TitleBegin = QStringLiteral("<li n=*>");
    e.StartNextMatches = 1;
    std::vector<TQueryJob> jobs;
    for (int i = 0; i < 200; ++i)
        jobs.push_back({0, QStringLiteral("t%1").arg(i)});
    for (auto _ : state) {
        TQueryRun run(engines, jobs, 30, AllLinkKinds);
        QEventLoop loop;
        // Connected before Start; exec then holds the timed loop until Finished arrives.
        QObject::connect(&run, &TQueryRun::Finished, &loop, &QEventLoop::quit);
        run.Start();
        loop.exec();
    }
    // Fixed by hand: changing the job count, pages or delay means recalculating it.
    state.counters["ideal_s"] = 3.9;
}
// Wall time, because the run mostly waits on replies, which CPU time would hide.
BENCHMARK(BM_QueryRunAtTheCap)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
