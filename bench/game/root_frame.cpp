// The game root's frame against a plain frame doing the same drawing, both at 1024 x 768 on
// the same device in one run. Root: the game's root task with the game's data, on the power-on
// path it runs today (the start-up chapter loads the resident bank, then the boot chapter
// checks the devices), measured while the boot chapter's finished screen waits (input, lamps,
// sound, background, fade and credit tasks run; the chapter clears the back buffer, as the
// operator screens draw there and not into the game's off-screen target, and writes the device
// lines "DAKT" and "LAMP" with their results in the operator's line font). Plain: one task that
// does that drawing itself: the back buffer cleared and the same lines written with the same
// font made from the same face.
// A first, untimed run of the root tells the results the boot screen shows on this machine.
// The last frames of the two are checked equal, pixel for pixel. A frame is timed from the
// frame-time hook (before the devices and tasks run) to the next turn of the message pump
// after it (drawing and presentation done). Runs are interleaved and repeated; the program
// ends with the ratio of the medians against the goal of 1.3.
#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/app/GameEntry.h"
#include "dorvanex/app/TaskRoot.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CSceneBoot.h"
#include "dorvanex/operator/CTestDisp.h"
#include "zq/gl/ZqGlFont.h"
#include "zq/gl/ZqGlSystem.h"
#include "zq/gl/ZqGlTexture.h"
#include "zq/platform/fs/readfile.h"
#include "zq/platform/gpu/gpu.h"
#include "zq/platform/os/os.h"
#include "zq/platform/window/window.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/GameFrames.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The face the data set's operator fonts are made from, and the fonts' make.
constexpr const char* FACE_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t FONT_BOLD = 0x2000;
constexpr int FONT_WIDTH = 7;
constexpr int FONT_HEIGHT = 19;
// The boot screen's lines: the labels, and where the dots and results stand.
constexpr int32_t LABEL_X = 85;
constexpr int32_t RESULT_X = 250;
constexpr int32_t IO_Y = 88;
constexpr int32_t LAMP_Y = 124;

// Frames of the boot chapter's wait before the measured ones (and, for the plain frame, of
// its run).
constexpr uint32_t WARM_UP_FRAMES = 30;
constexpr uint32_t MEASURED_FRAMES = 240;
constexpr double GOAL = 1.3;
constexpr uint32_t WIDTH = 1024;
constexpr uint32_t HEIGHT = 768;

namespace gpu = zqp::gpu;

using Clock = std::chrono::steady_clock;

struct Run {
    // The root: only frames of the boot chapter's wait count.
    bool root = false;
    uint32_t frame = 0;
    bool inFrame = false;
    bool counting = false;
    Clock::time_point start;
    std::vector<double> seconds;
    std::vector<uint8_t> lastFrame; // the presented picture of the last frame, BGRA rows
};

// The presented picture, read back from the device's front buffer.
std::vector<uint8_t> readFrontBuffer() {
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    std::shared_ptr<gpu::Surface> surface;
    gpu::LockedRect rect;
    if (device == nullptr ||
        device->createOffscreenPlainSurface(WIDTH, HEIGHT, gpu::Format::A8R8G8B8,
                                            gpu::Pool::SystemMem, surface) != gpu::Result::Ok ||
        device->getFrontBufferData(surface.get()) != gpu::Result::Ok ||
        surface->lockRect(rect, nullptr, 0) != gpu::Result::Ok) {
        return {};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (uint32_t y = 0; y < HEIGHT; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * WIDTH * 4,
                    static_cast<const uint8_t*>(rect.bits) + static_cast<size_t>(y) * rect.pitch,
                    static_cast<size_t>(WIDTH) * 4);
    }
    surface->unlockRect();
    return pixels;
}

// Whether the boot chapter's finished screen is waiting.
bool bootWaiting() {
    const CSequenceManager* const manager = CSequenceManager::getInstance();
    const CChapterBoot* const boot = dynamic_cast<const CChapterBoot*>(manager->getCurrentTask());
    return boot != nullptr && boot->getPhase() == CSequence::PHASE_RUN &&
           boot->getBootStep() == CChapterBoot::Step::WAIT;
}

void onFrameStart(uint32_t& timeTick, void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    // A steady, small step: the boot screen's one-second wait lasts 1,000 frames.
    timeTick = 1;
    run.counting = !run.root || bootWaiting();
    run.inFrame = true;
    run.start = Clock::now();
}

void onPump(void* const arg) {
    Run& run = *static_cast<Run*>(arg);
    // The framework clears the frame-time hook when it starts; put it back.
    ZqSystem::setTimeTickCallback(&onFrameStart, arg);
    if (!run.inFrame) {
        return;
    }
    run.inFrame = false;
    const double s = std::chrono::duration<double>(Clock::now() - run.start).count();
    if (!run.counting) {
        return;
    }
    if (++run.frame > WARM_UP_FRAMES) {
        run.seconds.push_back(s);
    }
    if (run.frame >= WARM_UP_FRAMES + MEASURED_FRAMES) {
        run.lastFrame = readFrontBuffer();
        ZqSystem::quit();
    }
}

// One line of the boot screen as the plain frame prints it.
struct BootLine {
    int32_t x;
    int32_t y;
    const char16_t* text;
    uint32_t colour;
};

// The boot screen's lines while it waits, from the devices' results: a device's result in
// green or red beside its label; the dots after the IO result stand on the lamp's row until the
// lamp's result replaces them.
std::vector<BootLine> bootLines(const int32_t io, const int32_t lamp) {
    std::vector<BootLine> lines = {{LABEL_X, IO_Y, u"DAKT", TEST_WHITE},
                                   {LABEL_X, LAMP_Y, u"LAMP", TEST_WHITE}};
    const auto result = [&lines](const int32_t value, const int32_t y) {
        if (value == CSceneBoot::RESULT_OK) {
            lines.push_back({RESULT_X, y, u"OK", TEST_GREEN});
        } else if (value == CSceneBoot::RESULT_BAD) {
            lines.push_back({RESULT_X, y, u"BAD", TEST_RED});
        }
    };
    if (lamp == CSceneBoot::RESULT_NONE) {
        lines.push_back(
            {RESULT_X, io == CSceneBoot::RESULT_NONE ? IO_Y : LAMP_Y, u"...", TEST_WHITE});
    }
    result(io, IO_Y);
    result(lamp, LAMP_Y);
    return lines;
}

std::vector<BootLine> gBootLines;

// The plain frame: what the boot chapter's waiting screen draws, done directly.
class PlainFrame : public ZqTask {
public:
    uint32_t init() override {
        std::vector<uint8_t> face;
        std::string error;
        if (zqp::readWholeFile(FACE_FILE, 16u << 20, face, &error)) {
            m_pFont = ZqGlFont::create(FONT_BOLD, FONT_WIDTH, FONT_HEIGHT, face.data(),
                                       static_cast<unsigned>(face.size()), u"Geneva");
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        return 0;
    }
    void quit() override {
        if (m_pFont != nullptr) {
            m_pFont->release();
        }
    }
    uint32_t main1(float) override {
        addDrawTask(0, 0.0f);
        return 0;
    }
    void draw(float) override {
        if (m_pFont == nullptr) {
            return;
        }
        ZqGlSystem::setRenderTarget(nullptr);
        ZqGlSystem::clear(7, 0xFF000000u, 1.0f, 0);
        ZqGlFont::begin();
        for (const BootLine& line : gBootLines) {
            ZqGlFont::setColor(line.colour);
            m_pFont->printf(line.x, line.y, u"%s", line.text);
        }
        ZqGlFont::end();
    }

private:
    ZqGlFont* m_pFont = nullptr;
};

std::vector<double> gPlain;
std::vector<double> gRoot;
std::vector<uint8_t> gPlainPicture;
std::vector<uint8_t> gRootPicture;

// One run of a root (the game's when root is null); the status, 0 when it ended normally.
int runOnce(Run& run, ZqTask* const root, const char* const what) {
    run.root = root == nullptr;
    zqp::addPumpHook(&onPump, &run);
    const std::u16string name = zqbench::instanceName(what);
    int status = 0;
    if (root != nullptr) {
        status = ZqSystem::go(nullptr, 0xCA0000u, nullptr, 1024, 768, u"bench", false, root,
                              name.c_str());
    } else {
        // The game's static objects around the run, as the program's main makes them.
        const CGameStatics statics;
        status = runGame(TaskRoot::getInstance(), chooseDataFolder(0, nullptr), name.c_str());
        TaskRoot::deleteInstance();
    }
    zqp::removePumpHook(&onPump, &run);
    ZqSystem::setTimeTickCallback(nullptr, nullptr);
    return status;
}

void runFrames(benchmark::State& state, ZqTask* const root, const char* const what,
               std::vector<double>& all, std::vector<uint8_t>& picture) {
    Run run;
    if (runOnce(run, root, what) != 0 || run.seconds.empty()) {
        state.SkipWithError("the run did not complete");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        state.SetIterationTime(run.seconds[i++ % run.seconds.size()]);
    }
    all.insert(all.end(), run.seconds.begin(), run.seconds.end());
    picture = run.lastFrame;
}

void BM_PlainFrame(benchmark::State& state) {
    PlainFrame root;
    runFrames(state, &root, "plain", gPlain, gPlainPicture);
}

void BM_RootFrame(benchmark::State& state) {
    runFrames(state, nullptr, "root", gRoot, gRootPicture);
}

BENCHMARK(BM_PlainFrame)
    ->UseManualTime()
    ->Iterations(MEASURED_FRAMES)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RootFrame)
    ->UseManualTime()
    ->Iterations(MEASURED_FRAMES)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a video driver; the operator's drives in a scratch
    // folder.
    zqbench::useHeadlessDrivers();
    const zqbench::ScratchDrives drives;
    // The devices' results on this machine, from a first run of the root.
    {
        Run probe;
        if (runOnce(probe, nullptr, "probe") != 0 || probe.seconds.empty()) {
            std::fprintf(stderr, "the root did not reach the boot screen's wait\n");
            return 1;
        }
        gBootLines = bootLines(CChapterBoot::getIoResult(), CChapterBoot::getLampResult());
        std::printf("boot screen: DAKT %d, LAMP %d (0 none, 1 OK, 2 BAD)\n",
                    CChapterBoot::getIoResult(), CChapterBoot::getLampResult());
    }
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double plain = median(gPlain);
    const double root = median(gRoot);
    std::printf("\nroot frame %.1f us, plain frame %.1f us (medians of %zu and %zu frames)\n",
                root * 1e6, plain * 1e6, gRoot.size(), gPlain.size());
    if (!gRootPicture.empty() && gRootPicture != gPlainPicture) {
        size_t differ = 0;
        for (size_t i = 0; i < gRootPicture.size() && i < gPlainPicture.size(); i += 4) {
            differ += std::memcmp(&gRootPicture[i], &gPlainPicture[i], 4) != 0 ? 1 : 0;
        }
        std::fprintf(stderr, "the root's last frame and the plain frame's differ in %zu pixels\n",
                     differ);
        return 1;
    }
    if (gRootPicture.empty()) {
        std::printf("the presented frames could not be read back to compare\n");
    }
    zqbench::printFigure("root frame / plain frame", plain > 0 ? root / plain : 0,
                         zqbench::Goal::AT_MOST, GOAL);
    return 0;
}
