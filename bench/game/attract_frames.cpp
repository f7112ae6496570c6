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
// from the end of the frame before). The framework (libzq.so) and the game reach the driver
// only through the device wrapper (zq/platform/gpu), so every call the wrapper makes into the
// driver is timed on every frame (DriverClock: the main thread's processor clock around each
// OpenGL call and the swap), and our share of a frame is exact: the update and the submission
// less the time inside the driver (and less the clock reads' own cost). The goal is set on its
// p99 (at most 2 ms a frame). The driver's time on the main thread is printed by the kind of
// work, so that what any driver would still cost the submitting thread (the uploads of vertex
// data and textures, each draw's validation and command recording, the swap) can be told from
// what this software driver adds there (its vertex processing and set-up inside each draw).
#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/screens/CDemoLoop.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/DriverClock.h"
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
constexpr int32_t DEMO = chapterNumber(ChapterId::DEMO_LOOP);

enum class Phase { NONE, EVENT, BOARD };
constexpr size_t NR_PHASES = 2;
constexpr const char* PHASE_NAMES[NR_PHASES] = {"event demo", "ranking board"};

// One measured frame's processor time, milliseconds.
struct FrameCost {
    double update = 0.0;
    double submission = 0.0;
    // The main thread's time inside the driver over the update and the submission, by kind.
    zqbench::DriverClock::Span driver;
    double driverTotal = 0.0;
    // The update and the submission less the driver's time: the goal's figure.
    double ourCode = 0.0;
    // Update and submission together.
    double mainThread = 0.0;
    double ourThreads = 0.0;
    double rasteriser = 0.0;
};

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
            const double now = zqbench::threadCpuMs(tid);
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
    bool hooked = false;
    // The driver's time in the update.
    zqbench::DriverClock::Span updateDriver;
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
    // The device is made by the first frame; the hooks stay for the process's later runs.
    if (!run.hooked) {
        zqbench::DriverClock::install();
        run.hooked = true;
    }
    zqbench::DriverClock::take();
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
    cost.mainThread = cost.update + cost.submission;
    cost.driver = zqbench::DriverClock::take();
    for (size_t k = 0; k < cost.driver.ms.size(); ++k) {
        cost.driver.ms[k] += run.updateDriver.ms[k];
    }
    for (size_t k = 0; k < cost.driver.calls.size(); ++k) {
        cost.driver.calls[k] += run.updateDriver.calls[k];
    }
    // The timing's own cost comes off both sides: its share inside the measured calls off the
    // driver's time, the rest off ours.
    const auto calls = static_cast<double>(cost.driver.totalCalls());
    cost.driverTotal =
        std::max(0.0, cost.driver.total() - calls * zqbench::DriverClock::insideCostMs());
    cost.ourCode = std::max(0.0, cost.mainThread - cost.driver.total() -
                                     calls * zqbench::DriverClock::outsideCostMs());
    run.threads.sample(cost.ourThreads, cost.rasteriser);
    if (run.phase != Phase::NONE) {
        run.frames[run.phase == Phase::EVENT ? 0 : 1].push_back(cost);
    }
}

std::vector<FrameCost> gFrames[NR_PHASES];

void BM_AttractFrame(benchmark::State& state) {
    Run run;
    gRun = &run;
    run.stamp = std::make_unique<UpdateStamp>([&run] {
        run.updateDriver = zqbench::DriverClock::take();
        run.updateEnd = zqbench::threadCpuMs();
    });
    const int status = zqbench::runGame(STEP_MS, &factory, &onFrameStart, &onPump, &run);
    gRun = nullptr;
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
        state.SetIterationTime((c.mainThread + c.ourThreads + c.rasteriser) / 1e3);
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
    std::printf("%-14s %7s %16s %16s %16s %16s %16s %16s %16s\n", "phase", "frames", "update",
                "submission", "update+subm.", "in the driver", "ours", "our threads", "rasteriser");
    for (size_t p = 0; p < NR_PHASES; ++p) {
        const std::vector<FrameCost>& f = gFrames[p];
        std::printf("%-14s %7zu %16s %16s %16s %16s %16s %16s %16s\n", PHASE_NAMES[p], f.size(),
                    both(f, &FrameCost::update).c_str(), both(f, &FrameCost::submission).c_str(),
                    both(f, &FrameCost::mainThread).c_str(),
                    both(f, &FrameCost::driverTotal).c_str(), both(f, &FrameCost::ourCode).c_str(),
                    both(f, &FrameCost::ourThreads).c_str(),
                    both(f, &FrameCost::rasteriser).c_str());
    }
    std::printf("\nthe main thread inside the driver by kind of work, ms a frame (mean; calls a "
                "frame)\n%-14s",
                "phase");
    for (const char* const name : zqbench::DriverClock::KIND_NAMES) {
        std::printf(" %10s", name);
    }
    std::printf(" %10s\n", "calls");
    for (size_t p = 0; p < NR_PHASES; ++p) {
        const std::vector<FrameCost>& f = gFrames[p];
        const double n = static_cast<double>(std::max<size_t>(f.size(), 1));
        std::printf("%-14s", PHASE_NAMES[p]);
        for (size_t k = 0; k < zqbench::DriverClock::NR_KINDS; ++k) {
            double sum = 0.0;
            for (const FrameCost& c : f) {
                sum += c.driver.driverMs(static_cast<zqbench::DriverClock::Kind>(k));
            }
            std::printf(" %10.3f", sum / n);
        }
        double calls = 0.0;
        for (const FrameCost& c : f) {
            calls += static_cast<double>(c.driver.totalCalls());
        }
        std::printf(" %10.0f\n", calls / n);
    }
    std::printf("the timing's own cost a hooked call: %.3f us inside the measured span (taken "
                "off the driver), %.3f us outside it (taken off ours)\n\n",
                zqbench::DriverClock::insideCostMs() * 1e3,
                zqbench::DriverClock::outsideCostMs() * 1e3);
    std::vector<FrameCost> all;
    for (size_t p = 0; p < NR_PHASES; ++p) {
        all.insert(all.end(), gFrames[p].begin(), gFrames[p].end());
        zqbench::printFigure(std::string(PHASE_NAMES[p]) + " update + submission p99, ms",
                             quantileOf(gFrames[p], &FrameCost::mainThread, 0.99),
                             zqbench::Goal::AT_MOST, OUR_SHARE_GOAL_MS);
        zqbench::printFigure(std::string(PHASE_NAMES[p]) + " ours (less the driver) p99, ms",
                             quantileOf(gFrames[p], &FrameCost::ourCode, 0.99),
                             zqbench::Goal::AT_MOST, OUR_SHARE_GOAL_MS);
    }
    zqbench::printFigure("attract update + submission p99, ms",
                         quantileOf(all, &FrameCost::mainThread, 0.99), zqbench::Goal::AT_MOST,
                         OUR_SHARE_GOAL_MS);
    zqbench::printFigure("attract ours (less the driver) p99, ms",
                         quantileOf(all, &FrameCost::ourCode, 0.99), zqbench::Goal::AT_MOST,
                         OUR_SHARE_GOAL_MS);
    return 0;
}

ZQ_BENCH_HOOK_PRESENT
