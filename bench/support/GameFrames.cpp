/*
 * Runs the framework, with an empty root or the whole game, headless at a fixed step, with a frame
 * hook and a pump hook set for the length of the run; FrameClock pairs each frame's start with the
 * next pump to measure the frame's wall time. Also provides throwaway drive folders, a benchmark
 * runner with random interleaving on by default, and a quantile of samples.
 */
#include "bench/support/GameFrames.h"

#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/app/GameEntry.h"
#include "dorvanex/app/TaskRoot.h"
#include "zq/platform/os/os.h"
#include "zq/platform/window/window.h"
#include "zq/system/ZqSystem.h"
#include "zq/system/ZqSystem_test.h"
#include "zq/task/ZqTask.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zqbench {

void FrameClock::begin() {
    inFrame = true;
    start = std::chrono::steady_clock::now();
}

// Gives -1 when no frame was begun since the last end, so a pump outside a frame adds no sample.
double FrameClock::end() {
    if (!inFrame) {
        return -1.0;
    }
    inFrame = false;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each narrow character is widened by value, so the name is read as intended only for ASCII.
std::u16string instanceName(const char* const what) {
    const std::string s =
        std::string("dorvanexbench") + what + std::to_string(zqp::currentThreadId());
    return std::u16string(s.begin(), s.end());
}

namespace {

// An empty root that quits after its frames.
class BareRoot : public ZqTask {
public:
    explicit BareRoot(const uint32_t frames) : m_frames(frames) {}
    uint32_t main1(float) override {
        // For example, with 3 frames the first three calls pass and the fourth quits.
        if (++m_done > m_frames) {
            ZqSystem::quit();
        }
        return 0;
    }

private:
    const uint32_t m_frames;
    uint32_t m_done = 0;
};

struct BareRun {
    FrameClock clock;
    std::vector<double> frames;
};

void onBareFrameStart(uint32_t, void* const arg) {
    static_cast<BareRun*>(arg)->clock.begin();
}

void onBarePump(void* const arg) {
    BareRun& run = *static_cast<BareRun*>(arg);
    // A pump closes the open frame; a pump with none open records nothing.
    if (const double s = run.clock.end(); s >= 0.0) {
        run.frames.push_back(s);
    }
}

// Fixed-step frames with the hooks for the life of a run.
class FrameHooks {
public:
    // The hooks last as long as the object; the destructor undoes them in reverse order, back to
    // no step and no hooks.
    FrameHooks(const uint32_t stepMs, void (*frameHook)(uint32_t, void*), void (*pumpHook)(void*),
               void* const arg)
        : m_pump(pumpHook), m_arg(arg) {
        zqsystem::test::setFixedStep(stepMs);
        zqsystem::test::setFrameHook(frameHook, arg);
        zqp::addPumpHook(pumpHook, arg);
    }
    ~FrameHooks() {
        zqp::removePumpHook(m_pump, m_arg);
        zqsystem::test::setFrameHook(nullptr, nullptr);
        zqsystem::test::setFixedStep(0);
    }
    FrameHooks(const FrameHooks&) = delete;
    FrameHooks& operator=(const FrameHooks&) = delete;

private:
    void (*const m_pump)(void*);
    void* const m_arg;
};

} // namespace

int runFrames(ZqTask& root, const uint32_t stepMs, void (*const frameHook)(uint32_t, void*),
              void (*const pumpHook)(void*), void* const arg, const char* const what) {
    useHeadlessDrivers();
    const FrameHooks hooks(stepMs, frameHook, pumpHook, arg);
    const std::u16string name = instanceName(what);
    // Always 1024 x 768; a thrown unsigned gives -1.
    try {
        return ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, 1024, 768, u"bench", false,
                            &root, name.c_str());
    } catch (const unsigned) {
        return -1;
    }
}

bool runBareFrames(const uint32_t frames, const uint32_t stepMs, std::vector<double>& out) {
    BareRun run;
    BareRoot root(frames);
    const int status = runFrames(root, stepMs, &onBareFrameStart, &onBarePump, &run, "bare");
    out.insert(out.end(), run.frames.begin(), run.frames.end());
    // A run counts only when it returned 0 and at least one frame was timed.
    return status == 0 && !run.frames.empty();
}

int runGame(const uint32_t stepMs, const CSequenceManager::Factory factory,
            void (*const frameHook)(uint32_t, void*), void (*const pumpHook)(void*),
            void* const arg) {
    useHeadlessDrivers();
    const FrameHooks hooks(stepMs, frameHook, pumpHook, arg);
    // The game's static objects around the run, as the program's main makes them.
    const CGameStatics statics;
    CSequenceManager::getInstance()->setFactory(factory);
    const std::u16string name = instanceName("game");
    const int status =
        ::runGame(TaskRoot::getInstance(), chooseDataFolder(0, nullptr), name.c_str());
    TaskRoot::deleteInstance();
    return status;
}

ScratchDrives::ScratchDrives()
    : m_folder((std::filesystem::temp_directory_path() / "dorvanex-bench-XXXXXX").string()) {
    // mkdtemp fills in the XXXXXX in place; when it fails, the folder is cleared, so no variable
    // is set and the destructor removes nothing.
    if (mkdtemp(m_folder.data()) == nullptr) {
        m_folder.clear();
        return;
    }
    std::filesystem::create_directories(m_folder + "/e");
    std::filesystem::create_directories(m_folder + "/f");
    // Without overwriting, a variable already in the environment wins over the scratch folder.
    setenv("DORVANEX_DRIVE_E", (m_folder + "/e").c_str(), 0);
    setenv("DORVANEX_DRIVE_F", (m_folder + "/f").c_str(), 0);
}

ScratchDrives::~ScratchDrives() {
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

void useHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void runInterleaved(int argc, char** argv) {
    useHeadlessDrivers();
    // The default first, so that a flag on the command line wins.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // The flag's string must live until Initialize, which reads args and may change n.
    std::vector<char*> args = {argv[0], interleave.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Sorts a copy and takes index floor(q times size), clamped to the last element: for 10 values, q
// 0.5 picks index 5 and q 1 picks index 9. Empty input gives 0.
double quantile(std::vector<double> values, const double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(q * static_cast<double>(values.size())))];
}

} // namespace zqbench
