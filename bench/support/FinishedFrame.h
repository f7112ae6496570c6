// Whole frames timed inside a frame's drawing: the drawing benchmarks time each iteration from
// an idle device (glFinish) through the submission to the device having finished it (glFinish
// again), in the whole process's processor time, so that the work the driver defers to its own
// threads counts on both sides and no iteration's commands pile up behind the next. Also the
// process's resident set over a run, which such frames keep flat.
// Depends on OpenGL (epoxy) and Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace zqbench {

// The process's processor time, milliseconds.
double processCpuMs();
// The calling thread's processor time, milliseconds.
double threadCpuMs();
// Any thread's of the process, by its id, milliseconds (0 when it has ended).
double threadCpuMs(int tid);

// Runs state's iterations of frame, each one whole frame as above; before each, clear (when
// given) clears the target the frame draws into. The iteration's time is manual time.
void timeFinishedFrames(benchmark::State& state, const std::function<void()>& frame,
                        const std::function<void()>& clear = {});

// The resident set of the process, mebibytes (0 when it cannot be read).
double residentMiB();

// The resident set before and after the timed runs: the closing line
// "resident set <a> MiB before, <b> MiB after the runs (peak <c> MiB)" and a figure of the
// growth against the goal (at most `goalMiB`). True when the growth is within it.
class ResidentWatch {
public:
    ResidentWatch();
    bool report(double goalMiB) const;

private:
    double m_before;
};

} // namespace zqbench
