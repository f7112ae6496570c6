// Idle frames: the framework's main loop running a fixed number of frames with nothing to do
// but clear and present, against a minimal SDL2 + OpenGL loop that does the same drawing and
// sleeps until its next 9 ms frame. Both run headless on the same driver; the figure is the
// process's processor time per frame (render threads included) after a short warm-up, and
// the spread of the intervals between frame starts. Repetitions run interleaved; the closing
// lines give medians and our processor time per frame as a ratio of the peer's (goal: at
// most 1.20).
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/FinishedFrame.h"
#include "bench/support/MedianReport.h"
#include <SDL.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Frames left out of the figures: they run before FrameMeter::frame takes the warm readings.
constexpr uint32_t WARM_UP_FRAMES = 20;
// Frames measured after the warm-up; every per-frame counter divides by this.
constexpr uint32_t FRAMES = 220;
constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// Wall-clock milliseconds from the steady clock, used for frame start stamps; only differences
// between readings matter.
double wallMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Where the processor time goes: the frame loop's thread, the driver's rasteriser threads
// (llvmpipe), and every other thread (the framework's input, sound, file and board threads,
// SDL's), each thread's clock read at the warm-up's end and at the run's end. Threads that
// ended between the two readings count in neither.
struct ThreadSplit {
    // Each thread's processor milliseconds at the warm-up's end, keyed by thread id.
    std::map<pid_t, double> atWarm;
    double main = 0.0;
    double rasteriser = 0.0;
    double other = 0.0;

    // Lists the process's thread ids from /proc; the "." and ".." entries parse as 0 and are
    // skipped. An unreadable directory gives no threads, and every share stays 0.
    static std::vector<pid_t> threads() {
        std::vector<pid_t> out;
        DIR* const dir = opendir("/proc/self/task");
        if (dir == nullptr) {
            return out;
        }
        while (const dirent* const entry = readdir(dir)) {
            const auto tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid > 0) {
                out.push_back(tid);
            }
        }
        closedir(dir);
        return out;
    }
    // A thread counts as a rasteriser when its name, read from /proc, begins with llvmpipe.
    static bool isRasteriser(const pid_t tid) {
        std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name.rfind("llvmpipe", 0) == 0;
    }
    void warm() {
        for (const pid_t tid : threads()) {
            atWarm[tid] = zqbench::threadCpuMs(tid);
        }
    }
    // Must run on the frame loop's thread, since the caller's own id from gettid is what counts as
    // main. A thread started after warm has no entry and counts from 0, so all of its time falls
    // in the run.
    void end() {
        const pid_t self = gettid();
        for (const pid_t tid : threads()) {
            const auto it = atWarm.find(tid);
            const double spent =
                zqbench::threadCpuMs(tid) - (it != atWarm.end() ? it->second : 0.0);
            (tid == self ? main : isRasteriser(tid) ? rasteriser : other) += spent;
        }
    }
};

// Measures the frames after the warm-up: processor time, and the interval between starts.
struct FrameMeter {
    std::vector<double> starts;
    double cpuAtWarm = 0.0;
    double cpuAtEnd = 0.0;
    ThreadSplit split;

    // Called at the start of every frame; false once enough frames have run.
    bool frame() {
        // When the 21st frame starts (20 stamps already taken) the processor clocks are read, so
        // the 20 warm-up frames fall before them.
        if (starts.size() == WARM_UP_FRAMES) {
            split.warm();
            cpuAtWarm = zqbench::processCpuMs();
        }
        starts.push_back(wallMs());
        // The run ends at the 241st start, so stamps 20 to 240 bound exactly the 220 measured
        // frames, and the processor time is read at that same point. Returning false stops the
        // loop before this frame does any work.
        if (starts.size() == WARM_UP_FRAMES + FRAMES + 1) {
            cpuAtEnd = zqbench::processCpuMs();
            split.end();
            return false;
        }
        return true;
    }

    void report(benchmark::State& state) const {
        std::vector<double> intervals;
        // Intervals run from stamp 21 on, each against the stamp before it, giving 220 intervals
        // for a full run; a run that stopped during the warm-up gives none.
        for (size_t i = WARM_UP_FRAMES + 1; i < starts.size(); ++i) {
            intervals.push_back(starts[i] - starts[i - 1]);
        }
        if (intervals.empty()) {
            state.SkipWithError("no frames ran");
            return;
        }
        double mean = 0.0;
        for (const double v : intervals) {
            mean += v;
        }
        mean /= static_cast<double>(intervals.size());
        double var = 0.0;
        for (const double v : intervals) {
            var += (v - mean) * (v - mean);
        }
        // The standard deviation below divides by the count, not by the count less one.
        const auto [lo, hi] = std::minmax_element(intervals.begin(), intervals.end());
        // Manual time in seconds: the wall span of the measured frames, so 220 frames at 9 ms give
        // 1.98.
        state.SetIterationTime((starts.back() - starts[WARM_UP_FRAMES]) / 1e3);
        // Counters are averages per measured frame; 440 ms of process time over 220 frames is 2
        // ms.
        state.counters["cpu_ms_per_frame"] = (cpuAtEnd - cpuAtWarm) / FRAMES;
        state.counters["main_ms_per_frame"] = split.main / FRAMES;
        state.counters["rasteriser_ms_per_frame"] = split.rasteriser / FRAMES;
        state.counters["other_ms_per_frame"] = split.other / FRAMES;
        state.counters["interval_ms"] = mean;
        state.counters["interval_sd_ms"] = std::sqrt(var / static_cast<double>(intervals.size()));
        state.counters["interval_min_ms"] = *lo;
        state.counters["interval_max_ms"] = *hi;
    }
};

// The framework's root task: its per-frame call stamps the frame and asks the framework to quit
// once the meter has all its frames.
class IdleRoot : public ZqTask {
public:
    FrameMeter meter;
    uint32_t main1(float) override {
        if (!meter.frame()) {
            ZqSystem::quit();
        }
        return 0;
    }
};

void framework(benchmark::State& state) {
    for (auto _ : state) {
        IdleRoot root;
        // The instance name carries the process id, so runs in separate processes use different
        // names.
        const std::string name = "zq bench idle " + std::to_string(getpid());
        const std::u16string mutex(name.begin(), name.end());
        try {
            ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, WIDTH, HEIGHT, u"zq idle",
                         false, &root, mutex.c_str());
        } catch (const unsigned code) {
            state.SkipWithError(("the framework failed with code " + std::to_string(code)).c_str());
            return;
        }
        // Reached once go returns, after the quit asked for by the root has ended the loop.
        root.meter.report(state);
    }
}

// The peer: what a program needs at the least to show frames at the same pace with the
// framework's device model, which draws into a frame buffer of the game's size (colour, depth
// and stencil) and blits it upside down into the window when it presents.
void minimalLoop(benchmark::State& state) {
    using GlClearColor = void (*)(float, float, float, float);
    using GlClear = void (*)(unsigned);
    using GlGen = void (*)(int, unsigned*);
    using GlBind = void (*)(unsigned, unsigned);
    using GlStorage = void (*)(unsigned, unsigned, int, int);
    using GlAttach = void (*)(unsigned, unsigned, unsigned, unsigned);
    using GlBlit = void (*)(int, int, int, int, int, int, int, int, unsigned, unsigned);
    // OpenGL enum values, declared here because the peer loads its few functions through SDL and
    // includes no GL header.
    constexpr unsigned GL_COLOR_BUFFER_BIT = 0x4000;
    constexpr unsigned GL_DEPTH_BUFFER_BIT = 0x0100;
    constexpr unsigned GL_STENCIL_BUFFER_BIT = 0x0400;
    constexpr unsigned GL_FRAMEBUFFER = 0x8D40;
    constexpr unsigned GL_READ_FRAMEBUFFER = 0x8CA8;
    constexpr unsigned GL_DRAW_FRAMEBUFFER = 0x8CA9;
    constexpr unsigned GL_RENDERBUFFER = 0x8D41;
    constexpr unsigned GL_RGBA8 = 0x8058;
    constexpr unsigned GL_DEPTH24_STENCIL8 = 0x88F0;
    constexpr unsigned GL_COLOR_ATTACHMENT0 = 0x8CE0;
    constexpr unsigned GL_DEPTH_STENCIL_ATTACHMENT = 0x821A;
    constexpr unsigned GL_NEAREST = 0x2600;
    for (auto _ : state) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_Window* const window =
            SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH,
                             HEIGHT, SDL_WINDOW_OPENGL);
        SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
        if (context == nullptr) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        // Presentation does not wait for a display refresh, so the frame pace comes only from the
        // sleep below.
        SDL_GL_SetSwapInterval(0);
        const auto gl = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        const auto clearColor = reinterpret_cast<GlClearColor>(gl("glClearColor"));
        const auto clear = reinterpret_cast<GlClear>(gl("glClear"));
        const auto genFramebuffers = reinterpret_cast<GlGen>(gl("glGenFramebuffers"));
        const auto bindFramebuffer = reinterpret_cast<GlBind>(gl("glBindFramebuffer"));
        const auto genRenderbuffers = reinterpret_cast<GlGen>(gl("glGenRenderbuffers"));
        const auto bindRenderbuffer = reinterpret_cast<GlBind>(gl("glBindRenderbuffer"));
        const auto storage = reinterpret_cast<GlStorage>(gl("glRenderbufferStorage"));
        const auto attach = reinterpret_cast<GlAttach>(gl("glFramebufferRenderbuffer"));
        const auto blit = reinterpret_cast<GlBlit>(gl("glBlitFramebuffer"));
        // An offscreen framebuffer of the game's size, with a colour buffer and a combined
        // depth-stencil buffer.
        unsigned fbo = 0;
        unsigned buffers[2] = {};
        genFramebuffers(1, &fbo);
        genRenderbuffers(2, buffers);
        bindFramebuffer(GL_FRAMEBUFFER, fbo);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        storage(GL_RENDERBUFFER, GL_RGBA8, WIDTH, HEIGHT);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        storage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, WIDTH, HEIGHT);
        attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        FrameMeter meter;
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        // Each pass drains and discards pending events, clears the offscreen buffer, blits it to
        // the window, swaps, then sleeps.
        while (meter.frame()) {
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) {
            }
            bindFramebuffer(GL_FRAMEBUFFER, fbo);
            clearColor(0.0f, 0.0f, 0.0f, 1.0f);
            clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            bindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Destination rows are given from HEIGHT down to 0, so the copy is flipped vertically.
            blit(0, 0, WIDTH, HEIGHT, 0, HEIGHT, WIDTH, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            SDL_GL_SwapWindow(window);
            // Each deadline is 9 ms after the previous deadline, not after the wake-up, so a late
            // frame does not push later ones back. With tv_nsec at 995,000,000 the sum of
            // 1,004,000,000 carries into 4,000,000 and one more second.
            next.tv_nsec += 9000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            // Sleeps to an absolute deadline; an interrupted sleep returns nonzero and is retried
            // toward the same deadline.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
            }
        }
        // Torn down at the end of each iteration, so every repetition sets up video afresh.
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        meter.report(state);
    }
}

// Keeps each repetition's counters for the closing medians and ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only per-repetition rows that did not fail; Google Benchmark's aggregate rows are
    // skipped so they do not count as samples.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) {
                continue;
            }
            for (const auto& [name, counter] : r.counters) {
                // Values are grouped by benchmark name, then by counter name.
                m_values[r.run_name.function_name][name].push_back(counter.value);
            }
        }
    }
    void printRatios() const {
        std::printf("\nmedians of the repetitions (ms):\n");
        for (const char* const run : {"idle/framework", "idle/sdl2+gl-sleeping"}) {
            std::printf("  %-22s cpu/frame %6.3f  interval %6.3f  sd %6.3f  min %6.3f  "
                        "max %6.3f\n",
                        run, median(run, "cpu_ms_per_frame"), median(run, "interval_ms"),
                        median(run, "interval_sd_ms"), median(run, "interval_min_ms"),
                        median(run, "interval_max_ms"));
            std::printf("  %-22s by thread: frame loop %6.3f  rasteriser %6.3f  other threads "
                        "%6.3f\n",
                        "", median(run, "main_ms_per_frame"),
                        median(run, "rasteriser_ms_per_frame"), median(run, "other_ms_per_frame"));
        }
        // The ratio of the two medians, or 0 when the peer's median is 0 or missing.
        const double peer = median("idle/sdl2+gl-sleeping", "cpu_ms_per_frame");
        zqbench::printFigure("idle frame cpu / SDL2 + GL loop",
                             peer > 0.0 ? median("idle/framework", "cpu_ms_per_frame") / peer : 0,
                             zqbench::Goal::AT_MOST, 1.2);
    }

private:
    // Median of one counter over the kept repetitions, or 0 when the run or counter has none; 1,
    // 2, 3, 4 give 2.5.
    double median(const std::string& run, const std::string& counter) const {
        const auto r = m_values.find(run);
        if (r == m_values.end()) {
            return 0.0;
        }
        const auto c = r->second.find(counter);
        if (c == r->second.end() || c->second.empty()) {
            return 0.0;
        }
        std::vector<double> v = c->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }
    std::map<std::string, std::map<std::string, std::vector<double>>> m_values;
};

} // namespace

int main(int argc, char** argv) {
    // Headless unless told otherwise, and repeated with the runs interleaved.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<char*> args(argv, argv + argc);
    // Mutable char arrays because argv takes char*; static so they outlive Initialize's use of
    // args.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Inserted right after the program name, so flags on the caller's command line, parsed later,
    // override them.
    args.insert(args.begin() + 1, {repetitions, interleave});
    int count = static_cast<int>(args.size());
    // One iteration per repetition, each a whole run of warm-up and measured frames, timed by the
    // meter through UseManualTime.
    benchmark::RegisterBenchmark("idle/framework", framework)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("idle/sdl2+gl-sleeping", minimalLoop)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, args.data());
    // Any argument Google Benchmark did not consume ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every repetition has run, once the reporter has collected all of them.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
