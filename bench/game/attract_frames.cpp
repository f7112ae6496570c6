// The running game's cost a frame: the attract loop from its first event demo through the
// ranking board that follows it, through the game's root and chapter path with the data set,
// 1024 x 768, fixed-step frames of 16 ms run one per turn of the message pump without waiting.
// The power-on chapters are skipped: the start-up chapter hands straight to the attract demo.
// Each frame's processor time is split by thread: the main thread's update (the frame's start
// to the end of its update lists: devices, the root's tasks, the demo and its event) and its
// draw submission (from there to the next pump turn: drawing, the driver's work on the main
// thread and presentation), our other threads (file worker, sound, input and the libraries'
// threads that are not the driver's), and the driver's rasteriser threads (llvmpipe), each
// thread's processor clock read at every frame's end (the other threads' share of a frame runs
// from the end of the frame before). What a cabinet with a graphics card
// would pay is our share, update and submission; the goal is set on its p99 (at most 2 ms a
// frame). The rasteriser's share is what this software driver adds. The software driver also
// does part of its work on the main thread (vertex processing, state setup, uploads), so the
// main thread's time is split further by sampling its program counter (CodeSampler): our code
// (the program: framework and game) against the driver's libraries and generated code. The
// goal's figure is the update with the submission's own-code part (the C library's and other
// shared code whose callers could not be told counts as ours). The program ends with the p50
// and p99 of each share, per phase (the event demo, the board), and the goal's lines: the whole
// main thread's update and submission, and update with our part of the submission.
#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/screens/CDemoLoop.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/CodeSampler.h"
#include "bench/support/FinishedFrame.h"
#include "bench/support/GameFrames.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t STEP_MS = 16;
// A run stops after this many frames of the demo chapter (48 s of play) if the board has not
// ended it before.
constexpr uint32_t MAX_FRAMES = 3000;
constexpr double OUR_SHARE_GOAL_MS = 2.0;
// The main thread's sampling period: a few samples in a frame's submission.
constexpr uint32_t SAMPLE_PERIOD_US = 250;
constexpr int32_t DEMO = chapterNumber(ChapterId::DEMO_LOOP);

enum class Phase { NONE, EVENT, BOARD };
constexpr size_t NR_PHASES = 2;
constexpr const char* PHASE_NAMES[NR_PHASES] = {"event demo", "ranking board"};

// One measured frame's processor time, milliseconds.
struct FrameCost {
    double update = 0.0;
    double submission = 0.0;
    // The submission's parts by the code sampled: ours (with the unattributed rest), the
    // driver's.
    double submissionOurs = 0.0;
    double submissionDriver = 0.0;
    // The update with the submission's own part: the goal's figure.
    double ourCode = 0.0;
    double ourThreads = 0.0;
    double rasteriser = 0.0;
};

// A thread's processor clock, by its id (any thread of the process).
double threadClockMs(const pid_t tid) {
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) {
        return 0.0;
    }
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool isRasteriser(const pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name.rfind("llvmpipe", 0) == 0;
}

// The process's other threads' processor time since the last call, by kind.
class ThreadClocks {
public:
    void sample(double& ours, double& rasteriser) {
        ours = 0.0;
        rasteriser = 0.0;
        const pid_t self = gettid();
        DIR* const dir = opendir("/proc/self/task");
        if (dir == nullptr) {
            return;
        }
        while (const dirent* const entry = readdir(dir)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid <= 0 || tid == self) {
                continue;
            }
            auto [it, added] = m_threads.try_emplace(tid);
            if (added) {
                it->second.rasteriser = isRasteriser(tid);
            }
            const double now = threadClockMs(tid);
            const double spent = std::max(0.0, now - it->second.last);
            it->second.last = now;
            (it->second.rasteriser ? rasteriser : ours) += spent;
        }
        closedir(dir);
    }

private:
    struct Thread {
        bool rasteriser = false;
        double last = 0.0;
    };
    std::map<pid_t, Thread> m_threads;
};

// Marks the end of the frame's update lists.
class UpdateStamp : public ZqTask {
public:
    explicit UpdateStamp(std::function<void()> stamp) : m_stamp(std::move(stamp)) {}
    uint32_t main1(float) override {
        m_stamp();
        return 0;
    }

private:
    std::function<void()> m_stamp;
};

struct Run {
    Phase phase = Phase::NONE;
    uint32_t demoFrames = 0;
    bool stampAdded = false;
    double frameStart = 0.0;
    double updateEnd = 0.0;
    bool inFrame = false;
    ThreadClocks threads;
    zqbench::CodeSampler sampler;
    bool sampling = false;
    std::vector<FrameCost> frames[NR_PHASES];
    std::unique_ptr<UpdateStamp> stamp;
};

Run* gRun = nullptr;

std::unique_ptr<CSequence> factory(const int32_t number) {
    if (number == 0 || number == DEMO) {
        return SequenceFactory(number);
    }
    // The demo has handed over: the run is done.
    ZqSystem::quit();
    return nullptr;
}

Phase phaseOf(const CSequence* const task) {
    const CDemoLoop* const demo = dynamic_cast<const CDemoLoop*>(task);
    if (demo == nullptr || demo->getPhase() != CSequence::PHASE_RUN) {
        return Phase::NONE;
    }
    switch (demo->getState()) {
    case CDemoLoop::State::EVENT:
        return Phase::EVENT;
    case CDemoLoop::State::BOARD:
        return Phase::BOARD;
    default:
        return Phase::NONE;
    }
}

void onFrameStart(uint32_t, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (!run.stampAdded) {
        run.stampAdded = ZqTask::addTask(run.stamp.get(), ZqTask::NR_PRIORITIES - 1);
    }
    CSequenceManager* const manager = CSequenceManager::getInstance();
    const CSequence* const task = manager->getCurrentTask();
    const bool running = task != nullptr && task->getPhase() == CSequence::PHASE_RUN;
    if (manager->getCurrentSequence() == 0 && running) {
        manager->setNextSequence(DEMO);
        manager->applyNextSequence();
    }
    // The switch above replaces the current task.
    run.phase =
        manager->getCurrentSequence() == DEMO ? phaseOf(manager->getCurrentTask()) : Phase::NONE;
    if (manager->getCurrentSequence() == DEMO && ++run.demoFrames > MAX_FRAMES) {
        ZqSystem::quit();
    }
    // The driver is loaded by the first frame.
    if (!run.sampling) {
        run.sampling = run.sampler.start(SAMPLE_PERIOD_US);
    }
    run.sampler.take();
    run.inFrame = true;
    run.frameStart = zqbench::threadCpuMs();
    run.updateEnd = run.frameStart;
}

void onPump(void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (!run.inFrame) {
        return;
    }
    run.inFrame = false;
    const double end = zqbench::threadCpuMs();
    FrameCost cost;
    cost.update = run.updateEnd - run.frameStart;
    cost.submission = end - run.updateEnd;
    const auto parts = zqbench::CodeSampler::split(run.sampler.take(), cost.submission);
    cost.submissionOurs = parts[zqbench::CodeSampler::OURS] + parts[zqbench::CodeSampler::REST];
    cost.submissionDriver = parts[zqbench::CodeSampler::DRIVER];
    cost.ourCode = cost.update + cost.submissionOurs;
    run.threads.sample(cost.ourThreads, cost.rasteriser);
    if (run.phase != Phase::NONE) {
        run.frames[run.phase == Phase::EVENT ? 0 : 1].push_back(cost);
    }
}

std::vector<FrameCost> gFrames[NR_PHASES];
// The sampler's counts over the runs.
uint64_t gSamples = 0;
uint64_t gGenerated = 0;
uint64_t gUnresolved = 0;
uint64_t gAsleep = 0;

void BM_AttractFrame(benchmark::State& state) {
    Run run;
    gRun = &run;
    run.stamp = std::make_unique<UpdateStamp>([&run] {
        // The update's samples are dropped: the figure counts all of the update as ours.
        run.sampler.take();
        run.updateEnd = zqbench::threadCpuMs();
    });
    const int status = zqbench::runGame(STEP_MS, &factory, &onFrameStart, &onPump, &run);
    gRun = nullptr;
    gSamples += run.sampler.samples();
    gGenerated += run.sampler.generated();
    gUnresolved += run.sampler.unresolved();
    gAsleep += run.sampler.asleep();
    run.sampler.stop();
    if (!run.sampling) {
        state.SkipWithError("the main thread could not be sampled");
        return;
    }
    if (status != 0 || run.frames[0].empty() || run.frames[1].empty()) {
        state.SkipWithError("the run did not reach the board");
        return;
    }
    std::vector<FrameCost> all;
    for (size_t p = 0; p < NR_PHASES; ++p) {
        gFrames[p].insert(gFrames[p].end(), run.frames[p].begin(), run.frames[p].end());
        all.insert(all.end(), run.frames[p].begin(), run.frames[p].end());
    }
    // An iteration's time: one frame's processor time of the whole process.
    size_t i = 0;
    for (auto _ : state) {
        const FrameCost& c = all[i++ % all.size()];
        state.SetIterationTime((c.update + c.submission + c.ourThreads + c.rasteriser) / 1e3);
    }
}

BENCHMARK(BM_AttractFrame)
    ->UseManualTime()
    ->Iterations(1000)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

double quantileOf(const std::vector<FrameCost>& frames, double FrameCost::*field, const double q) {
    std::vector<double> v;
    v.reserve(frames.size());
    for (const FrameCost& c : frames) {
        v.push_back(c.*field);
    }
    return zqbench::quantile(v, q);
}

} // namespace

int main(int argc, char** argv) {
    const zqbench::ScratchDrives drives;
    zqbench::runInterleaved(argc, argv);
    const auto both = [](const std::vector<FrameCost>& f, double FrameCost::*field) {
        return std::to_string(quantileOf(f, field, 0.5)).substr(0, 6) + " / " +
               std::to_string(quantileOf(f, field, 0.99)).substr(0, 6);
    };
    std::printf("\nprocessor time a frame, ms (p50 / p99)\n");
    std::printf("%-14s %7s %16s %16s %16s %16s %16s\n", "phase", "frames", "update", "submission",
                "update+subm.", "our threads", "rasteriser");
    std::vector<FrameCost> all;
    std::vector<FrameCost> allMain;
    for (size_t p = 0; p < NR_PHASES; ++p) {
        std::vector<FrameCost> main = gFrames[p];
        for (FrameCost& c : main) {
            c.update += c.submission;
        }
        std::printf("%-14s %7zu %16s %16s %16s %16s %16s\n", PHASE_NAMES[p], gFrames[p].size(),
                    both(gFrames[p], &FrameCost::update).c_str(),
                    both(gFrames[p], &FrameCost::submission).c_str(),
                    both(main, &FrameCost::update).c_str(),
                    both(gFrames[p], &FrameCost::ourThreads).c_str(),
                    both(gFrames[p], &FrameCost::rasteriser).c_str());
        all.insert(all.end(), gFrames[p].begin(), gFrames[p].end());
        allMain.insert(allMain.end(), main.begin(), main.end());
    }
    std::printf("\nthe submission by the code sampled on the main thread, ms (p50 / p99)\n");
    std::printf("%-14s %16s %16s %16s\n", "phase", "ours", "driver", "update+ours");
    for (size_t p = 0; p < NR_PHASES; ++p) {
        std::printf("%-14s %16s %16s %16s\n", PHASE_NAMES[p],
                    both(gFrames[p], &FrameCost::submissionOurs).c_str(),
                    both(gFrames[p], &FrameCost::submissionDriver).c_str(),
                    both(gFrames[p], &FrameCost::ourCode).c_str());
    }
    const double total = static_cast<double>(std::max<uint64_t>(gSamples, 1));
    std::printf(
        "samples of the running main thread %llu (every %u us of the clock; %llu more found "
        "it asleep): %.1f %% in the driver's generated code, %.1f %% unattributed "
        "(counted as ours)\n",
        static_cast<unsigned long long>(gSamples), SAMPLE_PERIOD_US,
        static_cast<unsigned long long>(gAsleep), 100.0 * static_cast<double>(gGenerated) / total,
        100.0 * static_cast<double>(gUnresolved) / total);
    std::printf("\n");
    for (size_t p = 0; p < NR_PHASES; ++p) {
        std::vector<FrameCost> main = gFrames[p];
        for (FrameCost& c : main) {
            c.update += c.submission;
        }
        zqbench::printFigure(std::string(PHASE_NAMES[p]) + " update + submission p99, ms",
                             quantileOf(main, &FrameCost::update, 0.99), zqbench::Goal::AT_MOST,
                             OUR_SHARE_GOAL_MS);
        zqbench::printFigure(std::string(PHASE_NAMES[p]) + " update + our submission p99, ms",
                             quantileOf(gFrames[p], &FrameCost::ourCode, 0.99),
                             zqbench::Goal::AT_MOST, OUR_SHARE_GOAL_MS);
    }
    zqbench::printFigure("attract update + submission p99, ms",
                         quantileOf(allMain, &FrameCost::update, 0.99), zqbench::Goal::AT_MOST,
                         OUR_SHARE_GOAL_MS);
    zqbench::printFigure("attract update + our submission p99, ms",
                         quantileOf(all, &FrameCost::ourCode, 0.99), zqbench::Goal::AT_MOST,
                         OUR_SHARE_GOAL_MS);
    return 0;
}
