// An event's whole frame at 1024 x 768 on the same device, in one run, against two peers.
// Cases: the game's root running an event chapter through a replayed play: the stand-in event
// (single with fast taps, battle in split screen) and each of the ten events with the play its
// issue names (a table, EVENT_CASES). Peers: the framework's bare frame (an empty root task,
// the figure the goals are set against) and the fair peer, the stadium frame: the same root and
// chapter path with a director that draws the stand-in's stadium from the stand-in's moving
// camera, single and split, and nothing else (no athletes, heads-up panel, effects or rules).
// Frames run in the framework's fixed-step mode, one per turn of the message pump without
// waiting, and are timed from the frame hook (the frame's start, before devices and tasks) to
// the next pump turn (update, draw submission and presentation done). The update is timed from
// the frame's start to the end of the last update list (a stamp task at the lowest priority):
// the devices, the root's tasks and the event's update, an upper bound of the event's own.
// Runs are interleaved and repeated; the program ends with the p50 and p99 of each case's
// frame as multiples of the bare frame's median (goals 3 and 4), the same against the stadium
// frame's median (for reference; the ten events draw more than the stadium: their own venues,
// crowds and screens), and the update's p99 as a share of a 16.7 ms frame (goal 5 %), on the
// clock and, beside it, in the main thread's processor time (the clock also counts the time
// the driver's rasteriser threads take the main thread's core while they finish the frame
// before).
#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "tests/support/CStandInEvent.h"
#include "tests/support/CStandInScene.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetClay.h"
#include "tools/dataset/DataSetFencing.h"
#include "tools/dataset/DataSetHurdles.h"
#include "tools/dataset/DataSetJavelin.h"
#include "tools/dataset/DataSetLifting.h"
#include "tools/dataset/DataSetLongJump.h"
#include "tools/dataset/DataSetPingPang.h"
#include "tools/dataset/DataSetSprint.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/FinishedFrame.h"
#include "bench/support/GameFrames.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t STEP_MS = 16;
constexpr uint32_t BARE_FRAMES = 600;
// A run stops after this many measured frames (14.4 s of play), so that the long events cost
// no more than the short ones.
constexpr uint32_t MAX_FRAMES = 900;
// The stadium frame's run: as long as an event's.
constexpr uint32_t STADIUM_FRAMES = 900;
constexpr double P50_GOAL = 3.0;
constexpr double P99_GOAL = 4.0;
constexpr double UPDATE_SHARE_GOAL = 0.05;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

// ---- the plays ----

// A tap of button 0 every periodMs from 200 ms on, for 40 s.
std::string tapScript(const uint32_t seed, const uint32_t periodMs) {
    std::string script = "seed " + std::to_string(seed) + "\nframes 2500*16\nbuttons 0 1 2\n";
    for (uint32_t t = 200; t + periodMs < 40000; t += periodMs) {
        script +=
            "on " + std::to_string(t) + " 0\noff " + std::to_string(t + periodMs / 2) + " 0\n";
    }
    return script;
}

// The skilled vaulter's recording, which the vault's tests settle and keep.
std::string vaultScript() {
    std::ifstream in(std::string(ZQ_SOURCE_DIR) +
                     "/tests/data/dorvanex/events/polevault_skilled_script.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The strong lifter of the weight lifting's tests: both pulls and the balance, both attempts.
std::string lifterScript(const uint32_t seed) {
    return zqds::liftingScript(seed, 180,
                               {{12500, 2, 20000, 33500, 64, 34300, 40000, 150, true},
                                {56600, 1, 63500, 77000, 64, 78250, 84000, 150, true}});
}

struct EventCase {
    const char* name;
    // -1: the stand-in event on the first event chapter.
    int32_t event;
    int32_t mode;
    std::function<std::string()> scripts[2];
};

// The plays the events' issues name: the data set's demo plays for the track events (the
// fast tapper, the fast hurdler, the good jumper, the strong thrower), the vault's skilled
// recording, and for the arena events their tests' winning players.
const std::vector<EventCase>& eventCases() {
    static const std::vector<EventCase> cases = [] {
        const auto sprint = [] { return zqds::makeSprintDemoScript(); };
        const auto hurdles = [] { return zqds::makeHurdlesDemoScript(); };
        const auto jump = [] { return zqds::makeLongJumpDemoScript(); };
        const auto javelin = [] { return zqds::makeJavelinDemoScript(); };
        std::vector<EventCase> c;
        c.push_back({"stand-in single", -1, 0, {[] { return tapScript(11, 50); }, {}}});
        c.push_back({"stand-in battle",
                     -1,
                     1,
                     {[] { return tapScript(11, 50); }, [] { return tapScript(12, 400); }}});
        c.push_back({"100 m single", 0, 0, {sprint, {}}});
        c.push_back({"100 m battle", 0, 1, {sprint, sprint}});
        c.push_back({"hurdles single", 1, 0, {hurdles, {}}});
        c.push_back({"hurdles battle", 1, 1, {hurdles, hurdles}});
        c.push_back({"long jump single", 2, 0, {jump, {}}});
        c.push_back({"long jump battle", 2, 1, {jump, jump}});
        c.push_back({"javelin single", 3, 0, {javelin, {}}});
        c.push_back({"javelin battle", 3, 1, {javelin, javelin}});
        c.push_back({"pole vault single", 6, 0, {vaultScript, {}}});
        c.push_back({"pole vault battle", 6, 1, {vaultScript, vaultScript}});
        c.push_back({"boxing single",
                     4,
                     0,
                     {[] { return zqds::boxingScript(41, 90, 100, 4, false); }, {}}});
        c.push_back({"table tennis battle",
                     8,
                     1,
                     {[] { return zqds::pingPangScript(60, 150, 6000, false); },
                      [] { return zqds::pingPangScript(61, 150, 6000, true); }}});
        c.push_back({"clay single", 5, 0, {[] { return zqds::makeClayDemoScript(); }, {}}});
        c.push_back({"fencing single",
                     9,
                     0,
                     {[] { return zqds::fencingScript(41, 90, 8000, 300, "0001"); }, {}}});
        c.push_back({"weightlifting battle",
                     7,
                     1,
                     {[] { return lifterScript(70); }, [] { return lifterScript(71); }}});
        return c;
    }();
    return cases;
}

// ---- the stadium frame ----

// The stand-in's lanes, and its camera beside the runner it follows.
constexpr float START_X = -5850.0f;
constexpr float LANE_Z[2] = {3820.0f, 3925.0f};
constexpr float CAMERA_SIDE = -900.0f;
constexpr float CAMERA_HEIGHT = 180.0f;
constexpr float LOOK_HEIGHT = 100.0f;
// The camera moves at a sprinter's 9 m/s, in centimetres per millisecond.
constexpr float CAMERA_SPEED = 0.9f;

// The stadium drawn through the director's frame as the stand-in draws it, without the event.
class StadiumFrame : public CGameDirector {
public:
    StadiumFrame() : CGameDirector(0) {}

    bool createObjects() override {
        if (getScene() == nullptr) {
            setScene(std::make_unique<CStandInScene>());
        }
        return CGameDirector::createObjects();
    }

    bool onStart() override {
        CCameraManager* const cameras = CCameraManager::getInstance();
        for (uint32_t v = 0; v < (isBattle() ? 2u : 1u); ++v) {
            if (CBaseCamera* const camera = cameras->createCamera(CCameraManager::KIND_BASE);
                camera != nullptr) {
                camera->setPerspectiveFov(1.0472f, isBattle() ? 2.66f : 1.33f, 10.0f, 100000.0f);
            }
        }
        setCamera(0);
        if (isBattle()) {
            cameras->setSubCamera(1);
            setSplitScreen(true);
        }
        return true;
    }

    void updateGame(const float dt) override {
        m_x += CAMERA_SPEED * dt;
        CCameraManager* const cameras = CCameraManager::getInstance();
        CBaseCamera* const views[2] = {cameras->getMainCamera(), cameras->getSubCamera()};
        for (uint32_t v = 0; v < (isBattle() ? 2u : 1u); ++v) {
            if (views[v] != nullptr) {
                views[v]->lookAt(ZqVector3(m_x, CAMERA_HEIGHT, LANE_Z[v] + CAMERA_SIDE),
                                 ZqVector3(m_x, LOOK_HEIGHT, LANE_Z[v]),
                                 ZqVector3(0.0f, 1.0f, 0.0f));
            }
        }
    }

private:
    float m_x = START_X;
};

// ---- the runs ----

// What a run plays: an event case, or the stadium frame in a mode.
struct Play {
    const EventCase* event = nullptr;
    int32_t mode = 0;
    uint32_t maxFrames = MAX_FRAMES;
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
    Play play;
    int32_t chapter = FIRST_EVENT_CHAPTER;
    zqbench::FrameClock clock;
    bool measuring = false;
    bool stampAdded = false;
    double startCpuMs = 0.0;
    std::vector<double> frames;
    std::vector<double> updates;
    // The update in the main thread's processor time, seconds.
    std::vector<double> updatesCpu;
    std::unique_ptr<UpdateStamp> stamp;
};

Run* gRun = nullptr;

void armPlayer(const uint32_t player, const std::string& script) {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    CPlayerInput* const input = CInputManager::getInstance()->getPlayerInput(player);
    if (btnw::parse(script, recording) && btnw::build(recording, image) && input != nullptr &&
        input->getRecorder().loadFromMemory(image.data(), image.size())) {
        input->armReplay(player == 0);
    } else {
        std::fprintf(stderr, "the recording of player %u did not load\n", player + 1);
    }
}

std::unique_ptr<CSequence> factory(const int32_t number) {
    if (number == 0) {
        return SequenceFactory(number);
    }
    if (number == gRun->chapter) {
        const Play& play = gRun->play;
        CGameWork& work = CGameWork::getInstance();
        work.setDemo(false);
        work.resetSession();
        work.setMode(play.mode);
        work.setCharacter(0, 5);
        work.setCharacter(1, 0);
        work.setDifficulty(2);
        if (play.event == nullptr) {
            return std::make_unique<StadiumFrame>();
        }
        std::unique_ptr<CSequence> chapter =
            play.event->event < 0 ? std::make_unique<CStandInEvent>(0) : SequenceFactory(number);
        for (uint32_t p = 0; p < (play.mode == 1 ? 2u : 1u); ++p) {
            if (play.event->scripts[p]) {
                armPlayer(p, play.event->scripts[p]());
            }
        }
        return chapter;
    }
    // The event has handed over: the run is done.
    ZqSystem::quit();
    return nullptr;
}

void onFrameStart(uint32_t, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (!run.stampAdded) {
        run.stampAdded = ZqTask::addTask(run.stamp.get(), ZqTask::NR_PRIORITIES - 1);
    }
    run.clock.begin();
    run.startCpuMs = zqbench::threadCpuMs();
    CSequenceManager* const manager = CSequenceManager::getInstance();
    const CSequence* const task = manager->getCurrentTask();
    const bool running = task != nullptr && task->getPhase() == CSequence::PHASE_RUN;
    if (manager->getCurrentSequence() == 0 && running) {
        manager->setNextSequence(run.chapter);
        manager->applyNextSequence();
    }
    run.measuring = manager->getCurrentSequence() == run.chapter && running;
    if (run.frames.size() >= run.play.maxFrames) {
        ZqSystem::quit();
    }
}

void onPump(void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (const double seconds = run.clock.end(); seconds >= 0.0 && run.measuring) {
        run.frames.push_back(seconds);
    }
}

bool runOnce(Run& run) {
    gRun = &run;
    run.stamp = std::make_unique<UpdateStamp>([&run] {
        if (run.measuring) {
            run.updates.push_back(
                std::chrono::duration<double>(Clock::now() - run.clock.start).count());
            run.updatesCpu.push_back((zqbench::threadCpuMs() - run.startCpuMs) / 1e3);
        }
    });
    if (run.play.event != nullptr && run.play.event->event >= 0) {
        run.chapter = chapterNumber(EVENT_ROWS[run.play.event->event].chapter);
    }
    const int status = zqbench::runGame(STEP_MS, &factory, &onFrameStart, &onPump, &run);
    gRun = nullptr;
    return status == 0 && !run.frames.empty();
}

void report(benchmark::State& state, const std::vector<double>& frames) {
    size_t i = 0;
    for (auto _ : state) {
        state.SetIterationTime(frames[i++ % frames.size()]);
    }
}

// Every measured frame and update of a case, over its repetitions.
struct Samples {
    std::vector<double> frames;
    std::vector<double> updates;
    std::vector<double> updatesCpu;
};

Samples gBare;
Samples gStadium[2];
std::vector<Samples> gEvents;

void runInto(benchmark::State& state, Run& run, Samples& into) {
    if (!runOnce(run)) {
        state.SkipWithError("the run did not complete");
        return;
    }
    into.frames.insert(into.frames.end(), run.frames.begin(), run.frames.end());
    into.updates.insert(into.updates.end(), run.updates.begin(), run.updates.end());
    into.updatesCpu.insert(into.updatesCpu.end(), run.updatesCpu.begin(), run.updatesCpu.end());
    report(state, run.frames);
}

void BM_BareFrame(benchmark::State& state) {
    std::vector<double> frames;
    if (!zqbench::runBareFrames(BARE_FRAMES, STEP_MS, frames)) {
        state.SkipWithError("the run did not complete");
        return;
    }
    gBare.frames.insert(gBare.frames.end(), frames.begin(), frames.end());
    report(state, frames);
}

void BM_StadiumFrame(benchmark::State& state) {
    Run run;
    run.play.mode = static_cast<int32_t>(state.range(0));
    run.play.maxFrames = STADIUM_FRAMES;
    runInto(state, run, gStadium[run.play.mode]);
}

void BM_EventFrame(benchmark::State& state, const size_t index) {
    Run run;
    run.play.event = &eventCases()[index];
    run.play.mode = run.play.event->mode;
    runInto(state, run, gEvents[index]);
}

void registerAll() {
    benchmark::RegisterBenchmark("BM_BareFrame", &BM_BareFrame)
        ->UseManualTime()
        ->Iterations(BARE_FRAMES)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_StadiumFrame", &BM_StadiumFrame)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Iterations(600)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    const std::vector<EventCase>& cases = eventCases();
    gEvents.resize(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string name = std::string("BM_EventFrame/") + cases[i].name;
        std::replace(name.begin(), name.end(), ' ', '_');
        benchmark::RegisterBenchmark(name.c_str(), &BM_EventFrame, i)
            ->UseManualTime()
            ->Iterations(600)
            ->Repetitions(3)
            ->Unit(benchmark::kMicrosecond);
    }
}

void printFigures(const std::string& name, const Samples& s, const double bare,
                  const double stadium) {
    const double p50 = zqbench::quantile(s.frames, 0.5);
    const double p99 = zqbench::quantile(s.frames, 0.99);
    const double update = zqbench::quantile(s.updates, 0.99);
    const double updateCpu = zqbench::quantile(s.updatesCpu, 0.99);
    std::printf("\n%s: frame p50 %.1f us, p99 %.1f us; update p99 %.1f us on the clock, %.1f us "
                "of the main thread's processor time (p50 %.1f us, %.1f us)\n",
                name.c_str(), p50 * 1e6, p99 * 1e6, update * 1e6, updateCpu * 1e6,
                zqbench::quantile(s.updates, 0.5) * 1e6,
                zqbench::quantile(s.updatesCpu, 0.5) * 1e6);
    zqbench::printFigure(name + " p50 / bare", bare > 0 ? p50 / bare : 0, zqbench::Goal::AT_MOST,
                         P50_GOAL);
    zqbench::printFigure(name + " p99 / bare", bare > 0 ? p99 / bare : 0, zqbench::Goal::AT_MOST,
                         P99_GOAL);
    zqbench::printFigure(name + " p50 / stadium", stadium > 0 ? p50 / stadium : 0,
                         zqbench::Goal::AT_MOST, P50_GOAL);
    zqbench::printFigure(name + " p99 / stadium", stadium > 0 ? p99 / stadium : 0,
                         zqbench::Goal::AT_MOST, P99_GOAL);
    zqbench::printFigure(name + " update p99 / 16.7 ms", update / FRAME_SECONDS,
                         zqbench::Goal::AT_MOST, UPDATE_SHARE_GOAL);
    zqbench::printFigure(name + " update p99 CPU / 16.7 ms", updateCpu / FRAME_SECONDS,
                         zqbench::Goal::AT_MOST, UPDATE_SHARE_GOAL);
}

} // namespace

int main(int argc, char** argv) {
    const zqbench::ScratchDrives drives;
    registerAll();
    zqbench::runInterleaved(argc, argv);
    const double bare = zqbench::quantile(gBare.frames, 0.5);
    const double stadium[2] = {zqbench::quantile(gStadium[0].frames, 0.5),
                               zqbench::quantile(gStadium[1].frames, 0.5)};
    std::printf("\nbare frame p50 %.1f us; stadium frame p50 %.1f us single, %.1f us split\n",
                bare * 1e6, stadium[0] * 1e6, stadium[1] * 1e6);
    for (int32_t mode = 0; mode < 2; ++mode) {
        zqbench::printFigure(std::string("stadium ") + (mode == 0 ? "single" : "split") +
                                 " p50 / bare",
                             bare > 0 ? stadium[mode] / bare : 0, zqbench::Goal::AT_MOST, P50_GOAL);
    }
    const std::vector<EventCase>& cases = eventCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!gEvents[i].frames.empty()) {
            printFigures(cases[i].name, gEvents[i], bare, stadium[cases[i].mode]);
        }
    }
    return 0;
}
