#include "bench/support/FinishedFrame.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace zqbench {

namespace {

double clockMs(const clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A "Vm...:   <n> kB" line of /proc/self/status, mebibytes.
double statusMiB(const char* const key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, length, key) == 0) {
            return std::stod(line.substr(length)) / 1024.0;
        }
    }
    return 0.0;
}

} // namespace

double processCpuMs() {
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuMs() {
    return clockMs(CLOCK_THREAD_CPUTIME_ID);
}

double threadCpuMs(const int tid) {
    // The kernel's clock id of a thread's processor time: its id, complemented, shifted by
    // three, with the per-thread scheduler clock bits.
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) {
        return 0.0;
    }
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void timeFinishedFrames(benchmark::State& state, const std::function<void()>& frame,
                        const std::function<void()>& clear) {
    for (auto _ : state) {
        if (clear) {
            clear();
        }
        glFinish();
        const double start = processCpuMs();
        frame();
        glFinish();
        state.SetIterationTime((processCpuMs() - start) / 1e3);
    }
}

double residentMiB() {
    return statusMiB("VmRSS:");
}

ResidentWatch::ResidentWatch() : m_before(residentMiB()) {}

bool ResidentWatch::report(const double goalMiB) const {
    const double after = residentMiB();
    std::printf("resident set %.0f MiB before, %.0f MiB after the runs (peak %.0f MiB)\n", m_before,
                after, statusMiB("VmHWM:"));
    // The growth as a figure against its goal; a run that shrank still prints as measured.
    const double growth = after - m_before;
    std::printf("%-48s %7.0f  goal <= %.0f  %s\n", "resident set growth over the runs, MiB", growth,
                goalMiB, growth <= goalMiB ? "met" : "missed");
    return growth <= goalMiB;
}

} // namespace zqbench
