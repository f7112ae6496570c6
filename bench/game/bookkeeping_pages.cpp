// The operator's bookkeeping page paged through its 24 statistics screens over a year of a busy
// cabinet's data (filled through the store's own calls), against frames printing the same lines
// from ready strings with ZqGlFont::printf, both at 1024 x 768 on the same device in one run.
// Ours: the page as the operator menu opens it (a child task at its update priority) under a
// root that steps the game's input, player 1's next button replayed on and off so that every
// second frame changes the screen: the display rebuilt, the values filled from the store's
// queries, the screen drawn. Peer: a root that prints each screen's lines (the texts the
// display shows, its colours, its line and help fonts) after clearing the back buffer, one
// screen a frame. A frame is timed from the frame hook (before devices and tasks) to the next
// turn of the message pump (update, drawing and presentation done), in the framework's
// fixed-step mode; only our frames that changed the screen count. Runs are interleaved and
// repeated; the program ends with each screen's ratio of the medians against the goal of 2,
// and the longest screen change against 16 ms, on the clock and in the main thread's processor
// time.
#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CDataFileOps.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/CMemoryDataFileOps.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/operator/CSceneTestBookkeeping.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/scene/TestMenuFonts.h"
#include "tools/opdata/FilledStore.h"
#include "zq/gl/ZqGlFont.h"
#include "zq/gl/ZqGlSystem.h"
#include "zq/platform/fs/readfile.h"
#include "zq/platform/os/calendar.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/GameFrames.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr uint32_t STEP_MS = 16;
constexpr int32_t SCREENS = CSceneTestBookkeeping::NR_SCREENS;
// Each run pages through every screen this many times.
constexpr uint32_t LAPS = 5;
constexpr uint32_t CHANGES = LAPS * SCREENS;
constexpr int32_t YEAR_PARTS = 13;
constexpr int32_t PART_DAYS = 28;
constexpr int64_t DAY_SECONDS = 86400;
constexpr double GOAL = 2.0;
constexpr double LONGEST_CHANGE_MS = 16.0;
constexpr const char* FACE_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Where the display prints its help lines (the first at this place, one under the other).
constexpr int32_t HELP_X = 368;
constexpr int32_t HELP_Y = 650;
constexpr int32_t HELP_STEP = 20;

using Clock = std::chrono::steady_clock;

// A line as the display prints it.
struct Printed {
    std::u16string text;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t colour = TEST_WHITE;
    TestMenuFont font = TestMenuFont::LINE;
};

// Each screen's lines, taken from the page's display the first time it shows the screen.
std::array<std::vector<Printed>, SCREENS> gLines;
// Every timed frame per screen, over the repetitions: ours, the peer's.
std::array<std::vector<double>, SCREENS> gPages;
std::array<std::vector<double>, SCREENS> gPrints;

std::vector<uint8_t> gFace;
double gLongestThread = 0.0;

bool makeFonts() {
    const auto make = [] {
        return ZqGlFont::create(ZqGlFont::ATB_BOLD, 7, 19, gFace.data(),
                                static_cast<unsigned>(gFace.size()), u"Geneva");
    };
    setTestMenuFont(make());
    for (int n = 0; n < 3; ++n) {
        setTestMenuPromptFont(n, make());
    }
    setTestMenuHelpFont(make());
    setTestMenuStatusFont(make());
    return getTestMenuFont(TestMenuFont::LINE) != nullptr;
}

std::vector<Printed> linesOf(const CTestDisp& display) {
    std::vector<Printed> lines;
    for (int32_t i = 0; i < display.getCount(); ++i) {
        const CTestDisp::Item* const item = display.getItem(i);
        if (item->visible && item->color != TEST_CLEAR && !item->shown.empty()) {
            lines.push_back({item->shown, item->x, item->y, item->color});
        }
    }
    int32_t y = HELP_Y;
    for (const std::string& help : testdisp::test::helpSetTexts(display.getHelpSet())) {
        lines.push_back(
            {std::u16string(help.begin(), help.end()), HELP_X, y, TEST_WHITE, TestMenuFont::HELP});
        y += HELP_STEP;
    }
    return lines;
}

// Player 1's next button, on for one frame and off for one, from the first frame on.
std::string pagingScript() {
    std::string script =
        "seed 1\nframes " + std::to_string(CHANGES * 2 + 60) + "*16\n" + "buttons 0 1 2\n";
    for (uint32_t i = 0; i < CHANGES + 20; ++i) {
        const uint32_t t = STEP_MS * (2 * i + 2);
        script += "on " + std::to_string(t) + " 0\noff " + std::to_string(t + STEP_MS) + " 0\n";
    }
    return script;
}

// The calling thread's processor time in seconds.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
    bool inFrame = false;
    Clock::time_point start;
    double threadStart = 0.0;
    // The longest screen change in the main thread's processor time.
    double longestThread = 0.0;
    int32_t shown = -1;
    uint32_t changes = 0;
    std::array<std::vector<double>, SCREENS> frames;
};

// Ours: the game's input stepped each frame, the page a child task.
class PagesRoot : public ZqTask {
public:
    uint32_t init() override {
        createGameVertexDeclarations();
        makeFonts();
        btnfmt::Recording recording;
        std::vector<uint8_t> image;
        CPlayerInput* const input = CInputManager::getInstance()->getPlayerInput(0);
        if (btnw::parse(pagingScript(), recording) && btnw::build(recording, image) &&
            input != nullptr && input->getRecorder().loadFromMemory(image.data(), image.size())) {
            input->startReplay(false);
        }
        addChildTask(&m_page, CTMScene::UPDATE_PRIORITY);
        return 0;
    }
    void quit() override {
        CInputManager::deleteInstance();
        releaseTestMenuFonts();
        releaseGameVertexDeclarations();
    }
    uint32_t main1(const float timeTick) override {
        CInputManager::getInstance()->update(timeTick);
        return 0;
    }
    const CSceneTestBookkeeping& page() const { return m_page; }

private:
    CSceneTestBookkeeping m_page;
};

// The peer: one screen's lines a frame, from ready strings.
class PrintRoot : public ZqTask {
public:
    uint32_t init() override {
        makeFonts();
        return 0;
    }
    void quit() override { releaseTestMenuFonts(); }
    uint32_t main1(float) override {
        addDrawTask(0, 0.0f);
        return 0;
    }
    void draw(float) override {
        ZqGlSystem::setRenderTarget(nullptr);
        ZqGlSystem::clear(1u | 2u, 0xFF000000u, 1.0f, 0);
        ZqGlFont::begin();
        for (const Printed& p : gLines[static_cast<size_t>(m_screen)]) {
            ZqGlFont::setColor(p.colour);
            getTestMenuFont(p.font)->printf(p.x, p.y, u"%s", p.text.c_str());
        }
        ZqGlFont::end();
    }
    int32_t screen() const { return m_screen; }
    // The next screen, after each frame.
    void next() { m_screen = (m_screen + 1) % SCREENS; }

private:
    int32_t m_screen = 0;
};

PagesRoot* gPagesRoot = nullptr;
PrintRoot* gPrintRoot = nullptr;

void onFrameStart(uint32_t, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    run.inFrame = true;
    run.start = Clock::now();
    run.threadStart = threadSeconds();
}

double sinceStart(const Run& run) {
    return std::chrono::duration<double>(Clock::now() - run.start).count();
}

void onPagesPump(void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (!run.inFrame || gPagesRoot == nullptr) {
        return;
    }
    run.inFrame = false;
    const double seconds = sinceStart(run);
    const CSceneTestBookkeeping& page = gPagesRoot->page();
    const CTestDisp* const display = page.getDisplay();
    if (!page.isStatisticsShown() || display == nullptr) {
        return;
    }
    const int32_t screen = page.getScreen();
    // The first screen comes with the page's set-up (which also saves the store): only the
    // changes count.
    if (run.shown >= 0 && screen != run.shown) {
        run.frames[static_cast<size_t>(screen)].push_back(seconds);
        run.longestThread = std::max(run.longestThread, threadSeconds() - run.threadStart);
        if (gLines[static_cast<size_t>(screen)].empty()) {
            gLines[static_cast<size_t>(screen)] = linesOf(*display);
        }
        if (++run.changes >= CHANGES) {
            ZqSystem::quit();
        }
    }
    run.shown = screen;
}

void onPrintPump(void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    if (!run.inFrame || gPrintRoot == nullptr) {
        return;
    }
    run.inFrame = false;
    run.frames[static_cast<size_t>(gPrintRoot->screen())].push_back(sinceStart(run));
    gPrintRoot->next();
    if (++run.changes >= CHANGES) {
        ZqSystem::quit();
    }
}

bool runOnce(Run& run, ZqTask& root, void (*pump)(void*), const char* what) {
    const int status = zqbench::runFrames(root, STEP_MS, &onFrameStart, pump, &run, what);
    return status == 0 && run.changes >= CHANGES;
}

void report(benchmark::State& state, const Run& run,
            std::array<std::vector<double>, SCREENS>& into) {
    std::vector<double> all;
    for (size_t s = 0; s < run.frames.size(); ++s) {
        into[s].insert(into[s].end(), run.frames[s].begin(), run.frames[s].end());
        all.insert(all.end(), run.frames[s].begin(), run.frames[s].end());
    }
    size_t i = 0;
    for (auto _ : state) {
        state.SetIterationTime(all[i++ % all.size()]);
    }
}

void BM_BookkeepingPage(benchmark::State& state) {
    Run run;
    PagesRoot root;
    gPagesRoot = &root;
    const bool ok = runOnce(run, root, &onPagesPump, "pages");
    gPagesRoot = nullptr;
    if (!ok) {
        state.SkipWithError("the page did not page through its screens");
        return;
    }
    gLongestThread = std::max(gLongestThread, run.longestThread);
    report(state, run, gPages);
}

void BM_PrintfLines(benchmark::State& state) {
    if (std::any_of(gLines.begin(), gLines.end(), [](const auto& l) { return l.empty(); })) {
        state.SkipWithError("the page's lines were not taken yet");
        return;
    }
    Run run;
    PrintRoot root;
    gPrintRoot = &root;
    const bool ok = runOnce(run, root, &onPrintPump, "printf");
    gPrintRoot = nullptr;
    if (!ok) {
        state.SkipWithError("the run did not complete");
        return;
    }
    report(state, run, gPrints);
}

// The bookkeeping store in memory with a year of plays (52 weeks), and the statistics switched
// on. The year is filled four weeks at a time, each on a fresh in-memory disk: the disk keeps
// a durable copy of a file at every append, so that the clock log of a whole year would cost
// time quadratic in its length.
bool fillStore(CMemoryDataFileOps& disk) {
    setDataFileOps(&disk);
    if (CGameSettings::create() != 0 || bookkeepingCreate() == 0) {
        return false;
    }
    CGameSettings::getInstance()->setValue(GameSetting::BOOKKEEPING, 1);
    bookkeepingLoad();
    bookkeepingClearAll();
    const int64_t now = zqp::calendarSeconds();
    for (int64_t part = YEAR_PARTS - 1; part >= 0; --part) {
        CMemoryDataFileOps scratch;
        setDataFileOps(&scratch);
        opdata_fill::fillBookkeeping(now - part * PART_DAYS * DAY_SECONDS, PART_DAYS);
    }
    setDataFileOps(&disk);
    return bookkeepingSave() == 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!zqp::readWholeFile(FACE_FILE, 16u << 20, gFace, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    CMemoryDataFileOps disk;
    if (!fillStore(disk)) {
        std::fprintf(stderr, "the bookkeeping store could not be filled\n");
        return 1;
    }
    // The page runs first once, so that the peer has every screen's lines.
    Run warmUp;
    {
        PagesRoot root;
        gPagesRoot = &root;
        const bool ok = runOnce(warmUp, root, &onPagesPump, "warm");
        gPagesRoot = nullptr;
        if (!ok) {
            std::fprintf(stderr, "the page did not page through its screens\n");
            return 1;
        }
    }
    benchmark::RegisterBenchmark("BM_BookkeepingPage", &BM_BookkeepingPage)
        ->UseManualTime()
        ->Iterations(CHANGES)
        ->Repetitions(5)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PrintfLines", &BM_PrintfLines)
        ->UseManualTime()
        ->Iterations(CHANGES)
        ->Repetitions(5)
        ->Unit(benchmark::kMicrosecond);
    zqbench::runInterleaved(argc, argv);

    double longest = 0.0;
    double worst = 0.0;
    int32_t worstScreen = 0;
    std::printf("\nscreen  page p50 us  printf p50 us  ratio\n");
    for (int32_t s = 0; s < SCREENS; ++s) {
        const double ours = zqbench::quantile(gPages[static_cast<size_t>(s)], 0.5);
        const double peer = zqbench::quantile(gPrints[static_cast<size_t>(s)], 0.5);
        const double ratio = peer > 0 ? ours / peer : 0;
        std::printf("%6d  %11.1f  %13.1f  %5.2f\n", s, ours * 1e6, peer * 1e6, ratio);
        if (ratio > worst) {
            worst = ratio;
            worstScreen = s;
        }
        for (const double f : gPages[static_cast<size_t>(s)]) {
            longest = std::max(longest, f);
        }
    }
    bool met = true;
    for (int32_t s = 0; s < SCREENS; ++s) {
        const double ours = zqbench::quantile(gPages[static_cast<size_t>(s)], 0.5);
        const double peer = zqbench::quantile(gPrints[static_cast<size_t>(s)], 0.5);
        met = zqbench::printFigure("bookkeeping screen " + std::to_string(s) + " / printf",
                                   peer > 0 ? ours / peer : 0, zqbench::Goal::AT_MOST, GOAL) &&
              met;
    }
    std::printf("worst screen %d: %.2f\n", worstScreen, worst);
    zqbench::printFigure("longest screen change, ms", longest * 1e3, zqbench::Goal::AT_MOST,
                         LONGEST_CHANGE_MS);
    // The same in the main thread's processor time: the clock also counts the time the thread
    // waited for a core on a loaded machine.
    zqbench::printFigure("longest screen change, main thread's ms", gLongestThread * 1e3,
                         zqbench::Goal::AT_MOST, LONGEST_CHANGE_MS);
    bookkeepingDestroy();
    CGameSettings::release();
    setDataFileOps(nullptr);
    return 0;
}
