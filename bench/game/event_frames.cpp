// An event's whole frame against the framework's bare frame, at 1024 x 768 on the same device
// in one run. Event: the game's root running an event chapter through a replayed race (the
// stand-in event, single mode with fast taps, and battle mode in split screen), its frames
// timed while the event runs. Bare: an empty root task. Frames run in the framework's
// fixed-step mode, one per turn of the message pump without waiting, and are timed from the
// frame hook (the frame's start, before devices and tasks) to the next pump turn (update, draw
// submission and presentation done); the replay's recorder keeps the frame-time hook. The
// event's update alone is timed inside the director. Runs are interleaved and repeated; the
// program ends with the p50 and p99 of the event frame as multiples of the bare frame's median
// (goals 3 and 4) and the update's p99 as a share of a 16.7 ms frame (goal 5 %). Each event
// adds its chapter as a case.
#include "dorvanex/core/app/CGameStatics.h"
#include "dorvanex/core/app/ChapterTable.h"
#include "dorvanex/core/app/GameEntry.h"
#include "dorvanex/core/app/TaskRoot.h"
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/event/CStandInEvent.h"
#include "zq/platform/os/os.h"
#include "zq/platform/window/window.h"
#include "zq/system/ZqSystem.h"
#include "zq/system/ZqSystem_test.h"
#include "zq/task/ZqTask.h"

#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t STEP_MS = 16;
constexpr uint32_t BARE_FRAMES = 600;
constexpr double P50_GOAL = 3.0;
constexpr double P99_GOAL = 4.0;
constexpr double UPDATE_SHARE_GOAL = 0.05;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

// A tap every 50 ms (the fast-tap replay), and every 400 ms for player 2 in battle mode.
std::string tapScript(const uint32_t seed, const uint32_t periodMs) {
    std::string script = "seed " + std::to_string(seed) + "\nframes 2500*16\nbuttons 0 1 2\n";
    for (uint32_t t = 200; t + periodMs < 40000; t += periodMs) {
        script +=
            "on " + std::to_string(t) + " 0\noff " + std::to_string(t + periodMs / 2) + " 0\n";
    }
    return script;
}

struct Run {
    bool battle = false;
    bool inFrame = false;
    bool measuring = false;
    Clock::time_point start;
    std::vector<double> frames;
    std::vector<double> updates;
};

Run* gRun = nullptr;

// The stand-in event with its update timed.
class TimedEvent : public CStandInEvent {
public:
    TimedEvent() : CStandInEvent(0) {}
    bool update(const float dt) override {
        const Clock::time_point t0 = Clock::now();
        const bool gone = CStandInEvent::update(dt);
        if (!gone && gRun != nullptr && gRun->measuring) {
            gRun->updates.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        return gone;
    }
};

void armPlayer(const uint32_t player, const std::string& script) {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    CPlayerInput* const input = CInputManager::getInstance()->getPlayerInput(player);
    if (btnw::parse(script, recording) && btnw::build(recording, image) && input != nullptr &&
        input->getRecorder().loadFromMemory(image.data(), image.size())) {
        input->armReplay(player == 0);
    }
}

std::unique_ptr<CSequence> factory(const int32_t number) {
    if (number == 0) {
        return SequenceFactory(number);
    }
    if (number == FIRST_EVENT_CHAPTER) {
        CGameWork& work = CGameWork::getInstance();
        work.resetSession();
        work.setMode(gRun->battle ? 1 : 0);
        auto event = std::make_unique<TimedEvent>();
        armPlayer(0, tapScript(11, 50));
        if (gRun->battle) {
            armPlayer(1, tapScript(12, 400));
        }
        return event;
    }
    // The event has handed over: the run is done.
    ZqSystem::quit();
    return nullptr;
}

void onFrameStart(uint32_t, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    run.inFrame = true;
    run.start = Clock::now();
    CSequenceManager* const manager = CSequenceManager::getInstance();
    const CSequence* const task = manager->getCurrentTask();
    const bool running = task != nullptr && task->getPhase() == CSequence::PHASE_RUN;
    if (manager->getCurrentSequence() == 0 && running) {
        manager->setNextSequence(FIRST_EVENT_CHAPTER);
        manager->applyNextSequence();
    }
    run.measuring = manager->getCurrentSequence() == FIRST_EVENT_CHAPTER && running;
}

void onPump(void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (!run.inFrame) {
        return;
    }
    run.inFrame = false;
    if (run.measuring) {
        run.frames.push_back(std::chrono::duration<double>(Clock::now() - run.start).count());
    }
}

// The bare frame: an empty root that quits after its frames.
class BareRoot : public ZqTask {
public:
    uint32_t main1(float) override {
        if (++m_frames > BARE_FRAMES) {
            ZqSystem::quit();
        }
        return 0;
    }

private:
    uint32_t m_frames = 0;
};

void onBareFrameStart(uint32_t, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    run.inFrame = true;
    run.measuring = true;
    run.start = Clock::now();
}

std::u16string instanceName(const char* what) {
    const std::string s =
        std::string("dorvanexbench") + what + std::to_string(zqp::currentThreadId());
    return std::u16string(s.begin(), s.end());
}

std::vector<double> gBare;
std::vector<double> gEvent[2];
std::vector<double> gUpdate[2];

bool runOnce(Run& run, const bool bare) {
    gRun = &run;
    zqsystem::test::setFixedStep(STEP_MS);
    zqsystem::test::setFrameHook(bare ? &onBareFrameStart : &onFrameStart, &run);
    zqp::addPumpHook(&onPump, &run);
    int status = 0;
    if (bare) {
        BareRoot root;
        const std::u16string name = instanceName("bare");
        status = ZqSystem::go(nullptr, 0xCA0000u, nullptr, 1024, 768, u"bench", false, &root,
                              name.c_str());
    } else {
        // The game's static objects around the run, as the program's main makes them.
        const CGameStatics statics;
        CSequenceManager::getInstance()->setFactory(&factory);
        const std::u16string name = instanceName("event");
        status = runGame(TaskRoot::getInstance(), chooseDataFolder(0, nullptr), name.c_str());
        TaskRoot::deleteInstance();
    }
    zqp::removePumpHook(&onPump, &run);
    zqsystem::test::setFrameHook(nullptr, nullptr);
    zqsystem::test::setFixedStep(0);
    gRun = nullptr;
    return status == 0 && !run.frames.empty();
}

void report(benchmark::State& state, const std::vector<double>& frames) {
    size_t i = 0;
    for (auto _ : state) {
        state.SetIterationTime(frames[i++ % frames.size()]);
    }
}

void BM_BareFrame(benchmark::State& state) {
    Run run;
    if (!runOnce(run, true)) {
        state.SkipWithError("the bare run did not complete");
        return;
    }
    gBare.insert(gBare.end(), run.frames.begin(), run.frames.end());
    report(state, run.frames);
}

void BM_EventFrame(benchmark::State& state) {
    const bool battle = state.range(0) != 0;
    Run run;
    run.battle = battle;
    if (!runOnce(run, false)) {
        state.SkipWithError("the event run did not complete");
        return;
    }
    gEvent[battle].insert(gEvent[battle].end(), run.frames.begin(), run.frames.end());
    gUpdate[battle].insert(gUpdate[battle].end(), run.updates.begin(), run.updates.end());
    report(state, run.frames);
}

BENCHMARK(BM_BareFrame)
    ->UseManualTime()
    ->Iterations(BARE_FRAMES)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(600)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

double quantile(std::vector<double> v, const double q) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The operator's drives in a scratch folder, unless the caller chose them.
    std::string drives =
        (std::filesystem::temp_directory_path() / "dorvanex-bench-XXXXXX").string();
    if (mkdtemp(drives.data()) != nullptr) {
        std::filesystem::create_directories(drives + "/e");
        std::filesystem::create_directories(drives + "/f");
        setenv("DORVANEX_DRIVE_E", (drives + "/e").c_str(), 0);
        setenv("DORVANEX_DRIVE_F", (drives + "/f").c_str(), 0);
    }
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double bare = quantile(gBare, 0.5);
    bool ok = bare > 0.0;
    const char* const names[2] = {"stand-in single", "stand-in battle"};
    for (int b = 0; b < 2; ++b) {
        const double p50 = quantile(gEvent[b], 0.5);
        const double p99 = quantile(gEvent[b], 0.99);
        std::printf(
            "\n%s: frame p50 %.1f us, p99 %.1f us; bare frame %.1f us; update p99 %.1f us\n",
            names[b], p50 * 1e6, p99 * 1e6, bare * 1e6, quantile(gUpdate[b], 0.99) * 1e6);
        ok = zqbench::printFigure(std::string(names[b]) + " p50 / bare", bare > 0 ? p50 / bare : 0,
                                  zqbench::Goal::AT_MOST, P50_GOAL) &&
             ok;
        ok = zqbench::printFigure(std::string(names[b]) + " p99 / bare", bare > 0 ? p99 / bare : 0,
                                  zqbench::Goal::AT_MOST, P99_GOAL) &&
             ok;
        ok = zqbench::printFigure(std::string(names[b]) + " update p99 / 16.7 ms",
                                  quantile(gUpdate[b], 0.99) / FRAME_SECONDS,
                                  zqbench::Goal::AT_MOST, UPDATE_SHARE_GOAL) &&
             ok;
    }
    std::error_code ec;
    std::filesystem::remove_all(drives, ec);
    (void)ok;
    return 0;
}
