// Loading a chapter's bank with the resource manager: every row of the generated archives 2
// (common layouts and their textures), 21 (stadium models and textures), 30 (camera
// animations), 31 and 32 (scene objects) and 33 (one character's model, animations, textures
// and face), stepped as the game does once a frame, against two peers that read the same
// members through ZqArcFile (opens, then every member started and polled, sleeping a
// millisecond while it waits):
// - the floor reads only: it creates no resources from the bytes, which the bank load does
//   (textures decoded, given their mip chains and uploaded, models and animations built);
// - the fair peer creates each member as soon as its bytes are there with the creators the
//   manager's loaders call, textures decoded on the file worker as the manager has them (the
//   same work, without steps, queue or frame budget).
// Headless device, wall-clock time, repeated and interleaved; the program ends with the
// ratios of the medians against the goal of 1.3 and the longest single loadStep call, on the
// clock and in the main thread's processor time, against its 16 ms budget. The process's first
// load pays one-time work (the driver's and the allocator's first use of every path) that no
// later chapter start sees: its longest step is printed apart, for reference, and the budget is
// checked over every later load.
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/file/ZqArcFile.h"
#include "zq/file/ZqFile.h"
#include "zq/memory/ZqMemAlloc.h"
#include "zq/platform/os/os.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"
#include "zq/zq.h"

#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t ARCHIVES[] = {2, 21, 30, 31, 32, 33};
constexpr double GOAL = 1.3;
constexpr double STEP_BUDGET_MS = 16.0;
constexpr uint32_t MIP_CHAIN = 0xFFFFFFFFu;

using Clock = std::chrono::steady_clock;

std::vector<CResourceManager::Pair> bankList() {
    std::vector<CResourceManager::Pair> pairs;
    for (const uint32_t archive : ARCHIVES) {
        const uint32_t first = getArchiveFirstRow(archive);
        for (uint32_t row = first; row < first + getArchiveRowCount(archive); ++row) {
            pairs.push_back(
                {static_cast<int32_t>(row), getResourceKindOfName(getResourceEntry(row).name)});
        }
    }
    pairs.push_back({0, 0});
    return pairs;
}

// The longest loadStep call seen after the process's first load, in milliseconds on the clock
// and of the main thread's
// processor time (the clock also counts the time other processes take the core), and how many
// calls there were.
double g_longestStepMs = 0.0;
double g_longestStepCpuMs = 0.0;
uint64_t g_steps = 0;
// Each load's longest step on the clock: their median is what a typical chapter start sees.
std::vector<double> g_loadLongestMs;
// The first load's longest step, on the clock and of processor time (-1: not seen yet).
double g_firstLoadLongestMs = -1.0;
double g_firstLoadLongestCpuMs = -1.0;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_BankLoad(benchmark::State& state) {
    const std::vector<CResourceManager::Pair> pairs = bankList();
    for (auto _ : state) {
        CResourceManager manager;
        manager.requestList(pairs.data(), CResourceManager::BANK_CHAPTER);
        double loadLongest = 0.0;
        double loadLongestCpu = 0.0;
        for (;;) {
            const Clock::time_point t0 = Clock::now();
            const double cpu0 = threadCpuMs();
            const bool done = manager.loadStep(CResourceManager::BANK_CHAPTER);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            loadLongest = std::max(loadLongest, ms);
            loadLongestCpu = std::max(loadLongestCpu, threadCpuMs() - cpu0);
            ++g_steps;
            if (done) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (g_firstLoadLongestMs < 0.0) {
            g_firstLoadLongestMs = loadLongest;
            g_firstLoadLongestCpuMs = loadLongestCpu;
        } else {
            g_longestStepMs = std::max(g_longestStepMs, loadLongest);
            g_longestStepCpuMs = std::max(g_longestStepCpuMs, loadLongestCpu);
            g_loadLongestMs.push_back(loadLongest);
        }
        if (!manager.getFailed(CResourceManager::BANK_CHAPTER).empty()) {
            state.SkipWithError("a row failed to load");
            return;
        }
        manager.releaseBank(CResourceManager::BANK_CHAPTER);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pairs.size() - 1));
}

// What the fair peer made of one member, released after the run.
struct Made {
    std::vector<ZqGlModel*> models;
    std::vector<ZqGlTexture*> textures;
    std::vector<ZqGlAnimation*> animations;
    std::vector<ZqGlTextureAnimation*> textureAnimations;
    std::vector<ZqGlCameraAnimation*> cameraAnimations;
    std::vector<std::unique_ptr<CCharacterFace>> faces;
    std::vector<std::unique_ptr<CPmEffectSet>> effectSets;
    std::vector<CDldFile*> layouts;

    // The creator the manager's loader of that kind calls, with the same arguments; false when
    // it refuses the bytes.
    bool create(const uint32_t row, const void* const data, const uint32_t size,
                std::unique_ptr<ZqFile::Decoded> decoded) {
        const CResourceEntry& entry = getResourceEntry(row);
        constexpr float RATE = 60.0f;
        switch (getResourceKindOfName(entry.name)) {
        case KIND_MODEL:
            return keep(models, ZqGlModel::create(0, entry.name, data, size));
        case KIND_TEXTURE:
            return keep(textures,
                        ZqGlTexture::create(entry.name, data, size, MIP_CHAIN, std::move(decoded)));
        case KIND_ANIMATION:
            return keep(animations, ZqGlAnimation::create(entry.name, data, size, RATE));
        case KIND_TEXTURE_ANIMATION:
            return keep(textureAnimations,
                        ZqGlTextureAnimation::create(entry.name, data, size, RATE));
        case KIND_CAMERA_ANIMATION:
            return keep(cameraAnimations,
                        ZqGlCameraAnimation::create(entry.name, data, size, RATE));
        case KIND_FACE:
            faces.push_back(std::make_unique<CCharacterFace>());
            return faces.back()->load(entry.name, data, size);
        case KIND_EFFECT_SET:
            effectSets.push_back(std::make_unique<CPmEffectSet>(CPmEffectSet::ENGINE_FRAMEWORK));
            return effectSets.back()->load(data, size);
        case KIND_LAYOUT:
            return keep(layouts, CDldFile::create(data, size));
        default:
            return true;
        }
    }

    void release() {
        effectSets.clear();
        for (CDldFile*& layout : layouts) {
            dldRelease(layout);
        }
        faces.clear();
        for (auto* const a : cameraAnimations) {
            a->release();
        }
        for (auto* const a : textureAnimations) {
            a->release();
        }
        for (auto* const a : animations) {
            a->release();
        }
        for (auto* const t : textures) {
            t->release();
        }
        for (auto* const m : models) {
            m->release();
        }
        *this = Made{};
    }

private:
    template <class T> static bool keep(std::vector<T*>& list, T* const made) {
        if (made == nullptr) {
            return false;
        }
        list.push_back(made);
        return true;
    }
};

// Reads every member of the bank's archives; with `create`, each is made as it arrives.
void readArchives(benchmark::State& state, const bool create) {
    const std::vector<CResourceManager::Pair> pairs = bankList();
    for (auto _ : state) {
        struct Open {
            std::unique_ptr<ZqFile::Io> io;
            std::unique_ptr<ZqArcFile> arc;
            uint32_t id = 0;
        };
        struct Read {
            ZqArcFile* arc;
            uint32_t id;
            uint32_t row;
            uint32_t size;
        };
        std::vector<Open> opens;
        for (const uint32_t archive : ARCHIVES) {
            char16_t path[260] = {};
            getArchivePath(archive, path, 260);
            Open o;
            o.io = std::make_unique<ZqFile::Io>();
            o.arc = std::make_unique<ZqArcFile>(o.io.get());
            o.id = o.arc->ropenStart(path);
            opens.push_back(std::move(o));
        }
        std::vector<Read> reads;
        for (size_t i = 0; i < opens.size(); ++i) {
            bool ok = false;
            while (!opens[i].arc->isRopenFinished(opens[i].id, &ok)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!ok) {
                state.SkipWithError("an archive did not open");
                return;
            }
            const uint32_t first = getArchiveFirstRow(ARCHIVES[i]);
            for (uint32_t row = first; row < first + getArchiveRowCount(ARCHIVES[i]); ++row) {
                const char16_t* const name = getResourceEntry(row).name;
                uint32_t nr = 0;
                opens[i].arc->searchFileNr(name, &nr);
                const uint32_t size = opens[i].arc->getFileSize(nr);
                // Textures are decoded on the file worker, as the manager has them.
                const uint32_t id =
                    create && getResourceKindOfName(name) == KIND_TEXTURE
                        ? opens[i].arc->loadStart(name, size, size,
                                                  [](const void* const d, const uint32_t n) {
                                                      return ZqGlTexture::decode(d, n, MIP_CHAIN);
                                                  })
                        : opens[i].arc->loadStart(name, size, size);
                reads.push_back({opens[i].arc.get(), id, row, size});
            }
        }
        Made made;
        bool refused = false;
        for (const Read& r : reads) {
            void* data = nullptr;
            std::unique_ptr<ZqFile::Decoded> decoded;
            while (!r.arc->isLoadFinished(r.id, &data, nullptr, &decoded)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (data == nullptr) {
                state.SkipWithError("a member did not load");
                return;
            }
            benchmark::DoNotOptimize(data);
            if (create && !made.create(r.row, data, r.size, std::move(decoded))) {
                refused = true;
            }
            ZqMemAlloc::deallocate(data);
        }
        made.release();
        for (Open& o : opens) {
            o.arc->close();
        }
        if (refused) {
            state.SkipWithError("a member was refused");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pairs.size() - 1));
}

void BM_ArcFileOnly(benchmark::State& state) {
    readArchives(state, false);
}

void BM_ArcFileAndCreate(benchmark::State& state) {
    readArchives(state, true);
}

class BenchRoot : public ZqTask {
public:
    int argc = 0;
    char** argv = nullptr;
    bool ok = false;
    uint32_t main1(float) override {
        addDrawTask(0, 0.0f);
        return 0;
    }
    void draw(float) override {
        if (m_done) {
            ZqSystem::quit();
            return;
        }
        m_done = true;
        zqbench::MedianReporter reporter(true);
        ok = zqbench::runRepeated(argc, argv, reporter);
        const double ours = reporter.time("BM_BankLoad");
        const double floor = reporter.time("BM_ArcFileOnly");
        const double fair = reporter.time("BM_ArcFileAndCreate");
        std::printf("\nbank load %.2f ms, ZqArcFile reads alone %.2f ms, reads and creation "
                    "%.2f ms; longest loadStep %.2f ms (%.2f ms of processor time) over %llu "
                    "calls; in the process's first load %.2f ms (%.2f ms), for reference\n",
                    ours, floor, fair, g_longestStepMs, g_longestStepCpuMs,
                    static_cast<unsigned long long>(g_steps), g_firstLoadLongestMs,
                    g_firstLoadLongestCpuMs);
        zqbench::printFigure("bank load / reads and creation (fair)", fair > 0 ? ours / fair : 0,
                             zqbench::Goal::AT_MOST, GOAL);
        zqbench::printFigure("bank load / ZqArcFile reads alone (floor)",
                             floor > 0 ? ours / floor : 0, zqbench::Goal::AT_MOST, GOAL);
        zqbench::printFigure("longest loadStep after the first load, ms", g_longestStepMs,
                             zqbench::Goal::AT_MOST, STEP_BUDGET_MS);
        zqbench::printFigure("longest loadStep after the first load, processor ms",
                             g_longestStepCpuMs, zqbench::Goal::AT_MOST, STEP_BUDGET_MS);
        std::vector<double> longest = g_loadLongestMs;
        const double median = longest.empty() ? 0.0 : [&longest] {
            std::nth_element(longest.begin(), longest.begin() + longest.size() / 2, longest.end());
            return longest[longest.size() / 2];
        }();
        zqbench::printFigure("a load's longest loadStep, median over loads, ms", median,
                             zqbench::Goal::AT_MOST, STEP_BUDGET_MS);
    }

private:
    bool m_done = false;
};

BENCHMARK(BM_BankLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArcFileOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArcFileAndCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The generated archives in a folder of their own, which is the working folder.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zq-bench-bank-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    zqds::Inputs inputs;
    for (const uint32_t archive : ARCHIVES) {
        std::string error;
        if (!zqds::writeArchive(data.string(), archive, inputs, error)) {
            std::fprintf(stderr, "cannot write archive %u: %s\n", archive, error.c_str());
            return 1;
        }
    }
    std::filesystem::current_path(data);
    BenchRoot root;
    root.argc = argc;
    root.argv = argv;
    const std::string name = "dorvanexbenchbank" + std::to_string(zqp::currentThreadId());
    const std::u16string wide(name.begin(), name.end());
    ZqSystem::go(nullptr, 0xCA0000u, nullptr, 640, 480, u"bench", false, &root, wide.c_str());
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(data);
    return root.ok ? 0 : 1;
}
