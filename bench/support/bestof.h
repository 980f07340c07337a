#pragma once

#include <QElapsedTimer>

#include <algorithm>

namespace vt::bench {

// The shortest of several runs of f, in seconds: the figure least disturbed
// by whatever else the machine is doing.
template <typename F>
double BestOf(int runs, F &&f)
{
    double best = 1e9;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        f();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace vt::bench
