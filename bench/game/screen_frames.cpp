// Two front-end screens' whole frames at 1024 x 768 on the same device, in one run, against the
// framework's bare frame (an empty root task: draws nothing), the peer their goals are set
// against. Cases, each through the game's root and chapter path with the data set:
// - the character select in single play with the name wheel turning: the card is chosen, then
//   a held button keeps the wheel moving (key repeat) while the frames are measured;
// - the attract loop's ranking board while a page shows (ten rows of place, flag, name and
//   score, the prompt layer over the background: "INSERT COIN", as no credit is in; the
//   press-start prompt is a layer of the same kind); the demo's event never loads, so the
//   board plays alone.
// The bare frame draws none of their pictures, so each case also has a fair peer, the replayed
// screen: the same root and chapter path, the same resources loaded, and each frame the very
// triangles the screen queued in one of its measured frames put back into the layout queues
// (same textures, states and order), with none of the screen's logic or layouts. The layout
// task then draws them and the background as for the screen itself.
// Frames run in the framework's fixed-step mode, one per turn of the message pump, timed from
// the frame hook (before devices and tasks) to the next pump turn (update, drawing and
// presentation done). Runs are interleaved and repeated; the program ends with each case's
// median frame as a multiple of the bare frame's (goal 1.6), and of its replayed screen's.
#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/screens/CDemoLoop.h"
#include "dorvanex/screens/CRankingBoard.h"
#include "dorvanex/screens/CSelectCharacter.h"
#include "dorvanex/screens/CSelectName.h"
#include "zq/system/ZqSystem.h"

#include "bench/support/GameFrames.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t STEP_MS = 16;
constexpr uint32_t BARE_FRAMES = 600;
// Measured frames of a screen run: 9.6 s, inside the name entry's 30 s limit (the board shows
// two pages of 5.6 s, the flip between them not measured).
constexpr uint32_t SCREEN_FRAMES = 600;
// The replayed screen takes its triangles from this measured frame of the screen.
constexpr uint32_t CAPTURE_FRAME = 30;
constexpr double GOAL = 1.6;
constexpr int32_t CHARACTER = chapterNumber(ChapterId::SELECT_CHARACTER);
constexpr int32_t DEMO = chapterNumber(ChapterId::DEMO_LOOP);

enum class Screen { CHARACTER_SELECT, BOARD };
constexpr const char* SCREEN_NAMES[] = {"character select", "attract board"};

// Player 1 chooses the card as soon as the cursor takes keys (120 ms after the choosing
// starts), then holds the wheel's next button for the rest of the run: key repeat turns the
// wheel whenever it rests.
constexpr char WHEEL_SCRIPT[] = "seed 1\nframes 2500*16\nbuttons 0 1 2\n"
                                "on 300 1\noff 400 1\non 600 0\n";

// The demo's event, which never loads: the demo then plays its board alone.
class NoEvent : public CSequence {
public:
    bool create() override { return true; }
    bool load() override { return true; }
    bool isLoadFinished() override { return giveUpLoading(0); }
    bool start() override { return true; }
    bool update(float) override { return false; }
    void render(float) override {}
};

std::unique_ptr<CSequence> noEvent(int32_t) {
    return std::make_unique<NoEvent>();
}

// One queued slot of the layout queues, at its priority.
struct Queued {
    uint32_t priority = 0;
    CDldQuadSlot slot;
};

// The chapter the case runs, around the screen itself: it drives the screen, and in a replay,
// once the screen's triangles of one frame are taken, draws only those from then on.
class Chapter : public CSequence {
public:
    Chapter(std::unique_ptr<CSequence> screen, const bool replay)
        : m_pScreen(std::move(screen)), m_replay(replay) {}

    bool create() override { return m_pScreen->create(); }
    bool load() override { return m_pScreen->load(); }
    bool isLoadFinished() override { return m_pScreen->isLoadFinished(); }
    bool start() override { return m_pScreen->start(); }
    bool update(const float timeTick) override {
        return isReplaying() ? false : m_pScreen->update(timeTick);
    }
    void render(const float timeTick) override {
        if (isReplaying()) {
            requeue();
            return;
        }
        uint32_t before[CDldQueues::NR_QUEUES] = {};
        for (uint32_t p = 0; p < CDldQueues::NR_QUEUES; ++p) {
            before[p] = CDldQueues::getCount(p);
        }
        m_pScreen->render(timeTick);
        if (m_capture) {
            m_capture = false;
            for (uint32_t p = 0; p < CDldQueues::NR_QUEUES; ++p) {
                for (uint32_t i = before[p]; i < CDldQueues::getCount(p); ++i) {
                    m_queued.push_back({p, CDldQueues::getSlot(p, i)});
                }
            }
        }
    }
    void release() override { m_pScreen->release(); }

    CSequence* screen() const { return m_pScreen.get(); }
    // Takes the triangles the screen queues in its next drawing.
    void capture() { m_capture = true; }
    bool isReplaying() const { return m_replay && !m_queued.empty(); }

private:
    // The slots back as the polygons they were made from: a slot holds the fan (0, i, i + 1)
    // of its polygon's points, which queuePolygon makes again.
    void requeue() const {
        const uint32_t priority = dldGetCurrentPriority();
        for (const Queued& q : m_queued) {
            CDldVertex points[CDldQuadSlot::MAX_VERTICES] = {};
            const uint32_t triangles = q.slot.count / 3;
            if (triangles == 0) {
                continue;
            }
            points[0] = q.slot.vertices[0];
            points[1] = q.slot.vertices[1];
            for (uint32_t t = 0; t < triangles; ++t) {
                points[t + 2] = q.slot.vertices[3 * t + 2];
            }
            dldSetCurrentPriority(q.priority);
            CDldQueues::queuePolygon(q.slot.texture, q.slot.blend, q.slot.filter, points,
                                     triangles + 2);
        }
        dldSetCurrentPriority(priority);
    }

    std::unique_ptr<CSequence> m_pScreen;
    const bool m_replay;
    bool m_capture = false;
    std::vector<Queued> m_queued;
};

struct Run {
    Screen screen = Screen::CHARACTER_SELECT;
    // The fair peer: the screen's triangles replayed.
    bool replay = false;
    uint32_t measuredScreenFrames = 0;
    zqbench::FrameClock clock;
    bool measuring = false;
    bool replayStarted = false;
    std::vector<double> frames;
};

Run* gRun = nullptr;

int32_t chapterOf(const Screen screen) {
    return screen == Screen::CHARACTER_SELECT ? CHARACTER : DEMO;
}

std::unique_ptr<CSequence> factory(const int32_t number) {
    if (number == 0) {
        return SequenceFactory(number);
    }
    if (gRun != nullptr && number == chapterOf(gRun->screen)) {
        CGameWork& work = CGameWork::getInstance();
        work.setDemo(false);
        work.resetSession();
        work.setMode(0);
        std::unique_ptr<CSequence> screen = gRun->screen == Screen::BOARD
                                                ? std::make_unique<CDemoLoop>(&noEvent)
                                                : SequenceFactory(number);
        return std::make_unique<Chapter>(std::move(screen), gRun->replay);
    }
    // The screen has handed over: the run is done.
    ZqSystem::quit();
    return nullptr;
}

void startWheelReplay() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    CPlayerInput* const input = CInputManager::getInstance()->getPlayerInput(0);
    if (btnw::parse(WHEEL_SCRIPT, recording) && btnw::build(recording, image) && input != nullptr &&
        input->getRecorder().loadFromMemory(image.data(), image.size())) {
        input->startReplay(false);
    } else {
        std::fprintf(stderr, "the wheel's recording did not load\n");
    }
}

// Whether the screen is where the case measures it, starting the input it needs on the way.
bool atMeasuredState(Run& run, CSequence* const task) {
    if (run.screen == Screen::BOARD) {
        const CDemoLoop* const demo = dynamic_cast<const CDemoLoop*>(task);
        const CRankingBase* const board = demo != nullptr ? demo->getBoard() : nullptr;
        return demo != nullptr && demo->getState() == CDemoLoop::State::BOARD && board != nullptr &&
               board->getState() == CRankingBase::State::PAGE;
    }
    const CSelectCharacter* const select = dynamic_cast<const CSelectCharacter*>(task);
    if (select == nullptr) {
        return false;
    }
    if (!run.replayStarted && select->getState() == CSelectCharacter::State::CHOOSING) {
        run.replayStarted = true;
        startWheelReplay();
    }
    const CSelectName* const name = select->getNameEntry();
    return select->getState() == CSelectCharacter::State::NAME_ENTRY && name != nullptr &&
           name->getState() != CSelectName::State::INTRO &&
           name->getState() != CSelectName::State::START;
}

void onFrameStart(uint32_t, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    run.clock.begin();
    CSequenceManager* const manager = CSequenceManager::getInstance();
    CSequence* const task = manager->getCurrentTask();
    const bool running = task != nullptr && task->getPhase() == CSequence::PHASE_RUN;
    const int32_t chapter = chapterOf(run.screen);
    if (manager->getCurrentSequence() == 0 && running) {
        manager->setNextSequence(chapter);
        manager->applyNextSequence();
        // The start-up chapter is gone; the screen starts loading.
        run.measuring = false;
        return;
    }
    Chapter* const current = manager->getCurrentSequence() == chapter && running
                                 ? dynamic_cast<Chapter*>(task)
                                 : nullptr;
    if (current != nullptr && current->isReplaying()) {
        run.measuring = true;
    } else {
        run.measuring = current != nullptr && atMeasuredState(run, current->screen());
        if (run.measuring && run.replay) {
            // The screen runs as in its own case until its frame is taken.
            run.measuring = false;
            if (++run.measuredScreenFrames == CAPTURE_FRAME) {
                current->capture();
            }
        }
    }
    if (run.frames.size() >= SCREEN_FRAMES) {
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
    const int status = zqbench::runGame(STEP_MS, &factory, &onFrameStart, &onPump, &run);
    gRun = nullptr;
    return status == 0 && !run.frames.empty();
}

std::vector<double> gBare;
// Per screen: the screen's frames, and its replay's.
std::vector<double> gScreen[2][2];

void report(benchmark::State& state, const std::vector<double>& frames) {
    size_t i = 0;
    for (auto _ : state) {
        state.SetIterationTime(frames[i++ % frames.size()]);
    }
}

void BM_BareFrame(benchmark::State& state) {
    std::vector<double> frames;
    if (!zqbench::runBareFrames(BARE_FRAMES, STEP_MS, frames)) {
        state.SkipWithError("the run did not complete");
        return;
    }
    gBare.insert(gBare.end(), frames.begin(), frames.end());
    report(state, frames);
}

// range(0): the screen; range(1): 1 for its replay.
void BM_ScreenFrame(benchmark::State& state) {
    Run run;
    run.screen = static_cast<Screen>(state.range(0));
    run.replay = state.range(1) != 0;
    if (!runOnce(run)) {
        state.SkipWithError("the run did not complete");
        return;
    }
    std::vector<double>& into = gScreen[state.range(0)][state.range(1)];
    into.insert(into.end(), run.frames.begin(), run.frames.end());
    report(state, run.frames);
}

BENCHMARK(BM_BareFrame)
    ->UseManualTime()
    ->Iterations(BARE_FRAMES)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(SCREEN_FRAMES)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const zqbench::ScratchDrives drives;
    zqbench::runInterleaved(argc, argv);
    const double bare = zqbench::quantile(gBare, 0.5);
    std::printf("\nbare frame p50 %.1f us\n", bare * 1e6);
    for (size_t s = 0; s < 2; ++s) {
        const double moving = zqbench::quantile(gScreen[s][0], 0.5);
        const double replay = zqbench::quantile(gScreen[s][1], 0.5);
        std::printf("%s frame p50 %.1f us, replayed %.1f us\n", SCREEN_NAMES[s], moving * 1e6,
                    replay * 1e6);
        zqbench::printFigure(std::string(SCREEN_NAMES[s]) + " / bare frame",
                             bare > 0 ? moving / bare : 0, zqbench::Goal::AT_MOST, GOAL);
        zqbench::printFigure(std::string(SCREEN_NAMES[s]) + " / replayed screen (fair peer)",
                             replay > 0 ? moving / replay : 0, zqbench::Goal::AT_MOST, GOAL);
    }
    return 0;
}
