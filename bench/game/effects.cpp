// Effects at the data set's heaviest effect load: before the runs, every effect of the data set
// is played alone, looping, and the one that keeps the most particles alive sets the load: as
// many looping instances of it on each player side as keep 950 particles alive on both sides
// (the peer runs both sides on one framework engine, whose pools hold 1,000 each).
// Updated and drawn each frame through the effect manager's sets and the two effect systems
// (side 0 on the framework's engine, side 1 on the game's own build), against the same
// instances of both sides made on the framework engine alone and stepped and drawn through its
// manager: the fair peer draws inside the render states each system sets and puts back around
// its draw; the bare engine (no states, no records) is printed as a floor. The counters give the
// framework engine's live emitters and particles after a run. One run on one device (headless,
// 640 x 480), inside a frame's drawing, from the data set's effect archives; repeated and
// interleaved, the main thread's processor time. It prints the ratio of the medians against the
// goal of 1.15, and side 1's engine time over side 0's on the same instances against 0.9 to 1.1.
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/platform/os/os.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"
#include "zq/u/pm/ParticleManager_internal.h"
#include "zq/u/pm/ZquPmManager.h"

#include "bench/support/FrameBench.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double GOAL = 1.15;
constexpr double SIDE_LOW = 0.9;
constexpr double SIDE_HIGH = 1.1;
constexpr float FRAME_MS = 1000.0f / 60.0f;
// Effect id and how many instances of it one side plays. The load is set by a survey of the
// data set's effects before the runs (heaviestLoad).
struct Load {
    int32_t id;
    uint32_t count;
};
std::vector<Load> gLoad;
// Frames an effect runs in the survey before its live particles are counted (3 s).
constexpr uint32_t SURVEY_FRAMES = 180;
// The particles the load may keep alive on both sides together: the peer runs both sides on the
// framework engine, whose pools hold 1,000 particles each, so the load stays under them (a peer
// whose births were refused would do less work).
constexpr uint32_t LOAD_PARTICLES = 950;

ZqVector3 place(const uint32_t i) {
    return ZqVector3(-2000.0f + 300.0f * static_cast<float>(i), 800.0f, 5600.0f);
}

void playSide(const uint32_t side) {
    uint32_t n = 0;
    for (const Load& l : gLoad) {
        for (uint32_t k = 0; k < l.count; ++k) {
            CEffectManager::getInstance()->play(side, l.id, place(n++), true);
        }
    }
}

void stopAll() {
    CEffectManager::getInstance()->stopAll();
    CPmEffectSystem::getInstance()->update(0.0f);
    CP2EffectSystem::getInstance()->update(0.0f);
}

void frame(const bool side0, const bool side1) {
    if (side0) {
        CPmEffectSystem::getInstance()->update(FRAME_MS);
        CPmEffectSystem::getInstance()->draw();
    }
    if (side1) {
        CP2EffectSystem::getInstance()->update(FRAME_MS);
        CP2EffectSystem::getInstance()->draw();
    }
}

// The framework engine's live particles (its rotating, line and model particles).
uint32_t liveParticles() {
    const auto* const pm = ZquPmManager::getParticleManager();
    return pm != nullptr ? pm->rot().count() + pm->line().count() + pm->model().count() : 0;
}

// The framework engine's live emitters and particles after a run (both systems' side 0 and the
// peer run on it).
void liveCounters(benchmark::State& state) {
    const auto* const pm = ZquPmManager::getParticleManager();
    if (pm != nullptr) {
        state.counters["emitters"] = pm->emitterCount();
        state.counters["particles"] = liveParticles();
    }
}

// The survey: every effect of the data set played alone, looping, on side 0 (the framework
// engine) for SURVEY_FRAMES frames, its live particles counted; the heaviest one sets the load,
// as many instances of it on each side as LOAD_PARTICLES holds. Prints the heaviest effects.
void heaviestLoad() {
    std::vector<std::pair<uint32_t, int32_t>> counts;
    for (int32_t id = 0; id < NR_EFFECT_IDS; ++id) {
        CEffectManager::getInstance()->play(0, id, place(0), true);
        for (uint32_t f = 0; f < SURVEY_FRAMES; ++f) {
            CPmEffectSystem::getInstance()->update(FRAME_MS);
        }
        counts.emplace_back(liveParticles(), id);
        stopAll();
    }
    std::sort(counts.rbegin(), counts.rend());
    std::printf("live particles of one looping instance after %u frames, the heaviest effects:",
                SURVEY_FRAMES);
    for (size_t i = 0; i < counts.size() && i < 8; ++i) {
        std::printf(" %d: %u%s", counts[i].second, counts[i].first,
                    i + 1 < counts.size() && i < 7 ? "," : "\n");
    }
    const uint32_t each = std::max<uint32_t>(counts.front().first, 1);
    gLoad = {{counts.front().second, std::max<uint32_t>(LOAD_PARTICLES / (2 * each), 1)}};
}

void BM_EffectManager(benchmark::State& state) {
    playSide(0);
    playSide(1);
    for (auto _ : state) {
        frame(true, true);
    }
    liveCounters(state);
    stopAll();
}

// Both sides' instances on the framework engine, stepped and drawn through its manager; with
// states, its draw is wrapped in the render states each effect system sets (the fair peer),
// without, it is the bare engine (a floor: no states, no records).
void runFrameworkEngine(benchmark::State& state, const bool withStates) {
    std::vector<ZquPmEffect*> made;
    for (int side = 0; side < 2; ++side) {
        uint32_t n = 0;
        for (const Load& l : gLoad) {
            const CPmEffectSet* const set = CResourceManager::getInstance()->getEffectSet(
                getEffectResource(l.id), CResourceManager::BANK_CHAPTER);
            CPmEffectSet::ArchiveContents c;
            CPmEffectSet::readArchive(set->getData(), set->getSize(), c);
            for (uint32_t k = 0; k < l.count; ++k) {
                ZquPmEffect* const fx =
                    ZquPmEffect::create(c.description.data(), c.description.size(), false);
                fx->setPos(place(n++));
                fx->setLoop(true);
                made.push_back(fx);
            }
        }
    }
    ZquPmManager* const manager = ZquPmManager::getManager();
    for (auto _ : state) {
        manager->update(FRAME_MS);
        if (withStates) {
            drawInEffectStates([](void* const m) { static_cast<ZquPmManager*>(m)->draw(); },
                               manager);
        } else {
            manager->draw();
        }
    }
    liveCounters(state);
    for (ZquPmEffect* const fx : made) {
        if (ZquPmManager::getEffect(fx->getHandle()) != nullptr) {
            fx->release();
        }
    }
}

void BM_FrameworkEngine(benchmark::State& state) {
    runFrameworkEngine(state, false);
}

void BM_FrameworkEngineStates(benchmark::State& state) {
    runFrameworkEngine(state, true);
}

void BM_Side0(benchmark::State& state) {
    playSide(0);
    for (auto _ : state) {
        frame(true, false);
    }
    stopAll();
}

void BM_Side1(benchmark::State& state) {
    playSide(1);
    for (auto _ : state) {
        frame(false, true);
    }
    stopAll();
}

// The data set's archives holding every effect row, written into the working folder.
bool writeEffectArchives() {
    std::string error;
    std::vector<uint32_t> archives;
    for (int32_t id = 0; id < NR_EFFECT_IDS; ++id) {
        const uint32_t a = getResourceEntry(static_cast<uint32_t>(getEffectResource(id))).archive;
        if (std::find(archives.begin(), archives.end(), a) == archives.end()) {
            archives.push_back(a);
        }
    }
    for (const uint32_t a : archives) {
        if (!zqds::writeArchive(".", a, zqds::Inputs{}, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    return true;
}

bool loadEffects() {
    std::vector<CResourceRequest> list;
    for (int32_t id = 0; id < NR_EFFECT_IDS; ++id) {
        list.push_back({getEffectResource(id), KIND_EFFECT_SET});
    }
    list.push_back({-1, KIND_NONE});
    CResourceManager* const rm = CResourceManager::getInstance();
    rm->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (rm->loadStep(CResourceManager::BANK_CHAPTER)) {
            return rm->getFailed(CResourceManager::BANK_CHAPTER).empty();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// The benchmark's body, inside the framework's first frame.
bool runBench(int argc, char** argv) {
    bool ok = false;
    if (!CPmEffectSystem::getInstance()->create() || !CP2EffectSystem::getInstance()->create() ||
        !loadEffects()) {
        std::fprintf(stderr, "bench_effects: the effects could not be made\n");
        return false;
    }
    heaviestLoad();
    std::printf("load: effect %d, %u looping instances on each side\n", gLoad.front().id,
                gLoad.front().count);
    zqbench::MedianReporter reporter(false);
    ok = zqbench::runRepeated(argc, argv, reporter);
    const double ours = reporter.time("BM_EffectManager");
    const double floor = reporter.time("BM_FrameworkEngine");
    const double peer = reporter.time("BM_FrameworkEngineStates");
    const double side0 = reporter.time("BM_Side0");
    const double side1 = reporter.time("BM_Side1");
    std::printf("effect manager and both systems %.1f us, framework engine with the systems' "
                "render states %.1f us, bare %.1f us per frame; side 1 %.1f us, side 0 %.1f us\n",
                ours, peer, floor, side1, side0);
    zqbench::printFigure("effects against the framework engine with states (fair)",
                         peer > 0.0 ? ours / peer : 0.0, zqbench::Goal::AT_MOST, GOAL);
    std::printf("effects against the bare framework engine (floor, for reference)  %.2f\n",
                floor > 0.0 ? ours / floor : 0.0);
    const double sides = side0 > 0.0 ? side1 / side0 : 0.0;
    std::printf("side 1 over side 0  %.2f  goal %.1f to %.1f  %s\n", sides, SIDE_LOW, SIDE_HIGH,
                sides >= SIDE_LOW && sides <= SIDE_HIGH ? "met" : "missed");
    CEffectManager::deleteInstance();
    CResourceManager::deleteInstance();
    CP2EffectSystem::deleteInstance();
    CPmEffectSystem::deleteInstance();
    return ok;
}

BENCHMARK(BM_EffectManager)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameworkEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameworkEngineStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Side0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Side1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The archives go to a scratch folder that is the working folder of the run.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zqbencheffects" + std::to_string(zqp::currentThreadId()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    int status = 1;
    if (writeEffectArchives()) {
        const bool ok = zqbench::runInFirstFrame("dorvanexbencheffects", 640, 480,
                                                 [&] { return runBench(argc, argv); });
        status = ok ? 0 : 1;
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return status;
}
