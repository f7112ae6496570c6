// Athletes: four characters of the generated data set (the figure, its face and a foil on
// "RightHand") updated and drawn each frame through CCharacter and the render queue, against
// driving the same models directly: the animation player's setRelativeTime, then
// ZqGlModel::drawMaterial for body, face plate and foil with the same matrices. Each iteration
// is a whole frame timed in the whole process's processor time (CLOCK_PROCESS_CPUTIME_ID), from
// an idle device through the submission until the device has finished it (glFinish), so the
// driver's rasteriser threads count on both sides; headless, repeated and interleaved; the
// closing line gives the ratio of the medians (goal: at most 1.3). Also printed, with no goal: one
// CCharacterRT frame as a multiple of drawing the same figure straight into the off-screen target,
// the cost of its own 1024 x 768 target.
#include "dorvanex/core/render/GameEffects.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CCharacterRT.h"
#include "dorvanex/scene/CRenderObj.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/platform/os/os.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"
#include "zq/zq.h"

#include "bench/support/FinishedFrame.h"
#include "bench/support/FrameBench.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Upper bound on the median of BM_Characters divided by the median of BM_DirectDraws; printFigure
// checks the ratio against it.
constexpr double GOAL = 1.3;
// Each timed frame advances animations by one 60 Hz frame, about 16.67 ms, on both sides.
constexpr float FRAME_MS = 1000.0f / 60.0f;
// The character ids to load. The index also sets the x position (-150, -50, 50, 150), and the
// first id is reused for the render-target figure.
constexpr int32_t CHARACTERS[4] = {5, 0, 3, 8};

// Everything the benchmarks share. It lives on runBench's stack and is reached only through gScene
// while runRepeated runs.
struct Scene {
    std::unique_ptr<CRenderObjPool> objects = std::make_unique<CRenderObjPool>();
    std::unique_ptr<CRenderSpritePool> sprites = std::make_unique<CRenderSpritePool>();
    std::unique_ptr<CRenderQueue> queue = std::make_unique<CRenderQueue>();
    std::vector<ZqGlShader*> effects;
    CBaseCamera camera;
    std::vector<std::unique_ptr<CCharacter>> athletes;
    // The CCharacterRT used only by BM_OwnTarget and BM_StraightIntoTarget; it is loaded with
    // CHARACTERS[0].
    std::unique_ptr<CCharacterRT> framed;
    // The peer's own players and matrices over the same models.
    std::vector<ZqGlAnimationPlayer*> players;
    // World matrices copied once after each athlete is placed, so the direct draws reuse fixed
    // matrices rather than asking the character each frame.
    std::vector<ZqMatrix> worlds;
};
// Set by runBench for the scene's lifetime and reset to null afterwards; the benchmarks
// dereference it unchecked.
Scene* gScene = nullptr;

void BM_Characters(benchmark::State& state) {
    Scene& s = *gScene;
    zqbench::timeFinishedFrames(state, [&s] {
        // Empties the queue before the athletes draw, so drawAll submits only this frame's
        // entries.
        s.queue->clear();
        for (const auto& a : s.athletes) {
            a->update(FRAME_MS);
            a->draw(FRAME_MS);
        }
        s.queue->drawAll(FRAME_MS);
        // Resets render states after the queue's draws, so they do not carry into the next
        // iteration or into the interleaved direct-draw benchmark.
        CRenderQueue::resetRenderStates();
    });
}

void BM_DirectDraws(benchmark::State& state) {
    Scene& s = *gScene;
    zqbench::timeFinishedFrames(state, [&s] {
        for (size_t i = 0; i < s.athletes.size(); ++i) {
            const CCharacter& a = *s.athletes[i];
            ZqGlAnimationPlayer* const player = s.players[i];
            // Advances the peer's own player by one frame, matching the athlete's update.
            player->setRelativeTime(FRAME_MS);
            const ZqMatrix& world = s.worlds[i];
            // The body takes its skinning matrices from the player and its placement from the
            // stored world matrix.
            a.getModel()->drawMaterial(nullptr, player->getMatrixArray(), &world, nullptr, 0, 0);
            const CCharacterFace& face = *a.getFace();
            // The face plate is placed by the player's bone matrix 12 composed with the world
            // matrix. The foil below uses bone matrix 9 the same way.
            const ZqMatrix faceWorld = player->getMatrix(12) * world;
            face.getModel(0)->drawMaterial(face.getModelTextures(0)->data(), nullptr, &faceWorld,
                                           nullptr, 0, 0);
            const CCharacterAccessory& foil = *a.getAccessory(0, CCharacter::LIST_0);
            const ZqMatrix foilWorld = player->getMatrix(9) * world;
            foil.getModel()->drawMaterial(nullptr, nullptr, &foilWorld, nullptr, 0, 0);
        }
    });
}

void BM_OwnTarget(benchmark::State& state) {
    Scene& s = *gScene;
    // Enabled once, outside the timed frames.
    s.framed->setRenderTargetEnable(true);
    zqbench::timeFinishedFrames(state, [&s] {
        s.queue->clear();
        s.framed->update(FRAME_MS);
        s.framed->draw(FRAME_MS);
        s.queue->drawAll(FRAME_MS);
        CRenderQueue::resetRenderStates();
    });
}

void BM_StraightIntoTarget(benchmark::State& state) {
    Scene& s = *gScene;
    zqbench::timeFinishedFrames(state, [&s] {
        s.framed->update(FRAME_MS);
        // The qualified call skips virtual dispatch, so CCharacter's own drawImmediate draws
        // straight into the target without the queue.
        s.framed->CCharacter::drawImmediate(FRAME_MS);
    });
}

// Loads four resources per character into the chapter bank. It polls loadStep at most 60000 times
// with a 1 ms sleep, so it gives up after at least about a minute. It returns true only if loading
// finished with no failed entries.
bool loadBank() {
    std::vector<CResourceManager::Pair> list;
    for (const int32_t c : CHARACTERS) {
        list.push_back({getCharacterModelResource(0, c), KIND_MODEL});
        list.push_back({getCharacterFace(c), KIND_FACE});
        list.push_back({getActionAnimation(c, 0), KIND_ANIMATION});
        list.push_back({getCharacterResource(0, c), KIND_MODEL});
    }
    // The zero pair ends the list, since requestList is given only a pointer.
    list.push_back({0, 0});
    CResourceManager* const rm = CResourceManager::getInstance();
    rm->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    for (int i = 0; i < 60000; ++i) {
        if (rm->loadStep(CResourceManager::BANK_CHAPTER)) {
            return rm->getFailed(CResourceManager::BANK_CHAPTER).empty();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool buildScene(Scene& s) {
    for (const int32_t c : CHARACTERS) {
        // Writes archives for each character's model and accessory rows into the working
        // directory, which runBench has set to a temporary folder. This must happen before
        // loadBank reads them.
        for (const int32_t row : {getCharacterModelResource(0, c), getCharacterResource(0, c)}) {
            std::string error;
            if (!zqds::writeArchive(".", getResourceEntry(static_cast<uint32_t>(row)).archive,
                                    zqds::Inputs{}, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return false;
            }
        }
    }
    if (!loadBank() || !createOffscreenTargets() || !createGameVertexDeclarations()) {
        return false;
    }
    // The effects are kept so teardown can release them; a null result is skipped there.
    for (const GAME_EFFECT e : {GAME_EFFECT_GOURAUD, GAME_EFFECT_PHONG, GAME_EFFECT_VERTEX_BLEND}) {
        s.effects.push_back(createGameEffect(e));
    }
    // About 45 degrees of field of view, with a 4:3 aspect that matches the 1024 x 768 surface.
    s.camera.setPerspectiveFov(0.785f, 4.0f / 3.0f, 10.0f, 10000.0f);
    s.camera.lookAt(ZqVector3(0.0f, 150.0f, 600.0f), ZqVector3(0.0f, 95.0f, 0.0f),
                    ZqVector3(0.0f, 1.0f, 0.0f));
    s.camera.update(FRAME_MS);
    ZqGlCamera::setCurrent(s.camera.getCamera());
    CResourceManager* const rm = CResourceManager::getInstance();
    for (size_t i = 0; i < 4; ++i) {
        const int32_t c = CHARACTERS[i];
        ZqGlAnimation* const base = rm->getAnimation(getActionAnimation(c, 0), 1);
        auto a = std::make_unique<CCharacter>(getCharacterModelResource(0, c));
        if (!a->load(base, c) ||
            !a->addAccessory(getCharacterResource(0, c), CCharacter::NO_ANIMATION, 0) ||
            !a->attachAccessory(0, "RightHand", 0)) {
            return false;
        }
        // With a spacing of 100, i = 0..3 gives x = -150, -50, 50, 150, which places the four
        // figures side by side.
        a->setTransXYZ(-150.0f + 100.0f * static_cast<float>(i), 0.0f, 0.0f);
        a->setExpression(0, true);
        s.worlds.push_back(a->getMatrix());
        // The peer's player runs the same base animation from time 0, with the same bone scaling
        // enabled.
        s.players.push_back(ZqGlAnimationPlayer::create(base, 0.0f));
        s.players.back()->setBoneScaleEnable(true);
        s.players.back()->setLoopMode(1);
        s.athletes.push_back(std::move(a));
    }
    s.framed = std::make_unique<CCharacterRT>(getCharacterModelResource(0, CHARACTERS[0]));
    // Setup succeeds only if the framed figure loads and owns a render target.
    return s.framed->load(rm->getAnimation(getActionAnimation(CHARACTERS[0], 0), 1),
                          CHARACTERS[0]) &&
           s.framed->getRenderTarget() != nullptr;
}

// The benchmark's body, inside the framework's first frame.
bool runBench(int argc, char** argv) {
    bool ok = false;
    const std::filesystem::path home = std::filesystem::current_path();
    // Uses a per-process temporary folder so the archives written to "." never land in the
    // caller's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dorvanexbenchchars" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    {
        Scene scene;
        gScene = &scene;
        if (buildScene(scene)) {
            zqbench::MedianReporter reporter(false);
            ok = zqbench::runRepeated(argc, argv, reporter);
            const double ours = reporter.time("BM_Characters");
            const double peer = reporter.time("BM_DirectDraws");
            std::printf("four athletes updated and drawn %.1f us, the same draws direct "
                        "%.1f us per whole frame (process processor time)\n",
                        ours, peer);
            // printFigure runs before the && so the figure is printed even when the runs failed;
            // both results must hold for ok.
            ok = zqbench::printFigure("athletes against direct draws",
                                      peer > 0.0 ? ours / peer : 0.0, zqbench::Goal::AT_MOST,
                                      GOAL) &&
                 ok;
            const double own = reporter.time("BM_OwnTarget");
            const double straight = reporter.time("BM_StraightIntoTarget");
            // Printed only when both render-target benchmarks produced a time.
            if (own > 0.0 && straight > 0.0) {
                std::printf("own-target figure %.1f us, straight into the target %.1f us: "
                            "%.2fx (no goal)\n",
                            own, straight, own / straight);
            }
        } else {
            std::fprintf(stderr, "the athletes could not be set up\n");
        }
        // Teardown also runs when setup failed. Players, athletes, the framed figure and the
        // queue's entries go before the resource manager is deleted.
        for (ZqGlAnimationPlayer* const p : scene.players) {
            p->release();
        }
        scene.athletes.clear();
        scene.framed.reset();
        scene.queue->clear();
        CResourceManager::deleteInstance();
        for (ZqGlShader* const e : scene.effects) {
            if (e != nullptr) {
                e->release();
            }
        }
        releaseGameVertexDeclarations();
        releaseOffscreenTargets();
        // Cleared before the scene goes out of scope, so no benchmark can reach a destroyed scene.
        gScene = nullptr;
    }
    // The old working directory is restored before the temporary folder is removed.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
    return ok;
}

// With manual time, the framework reports the per-iteration times that timeFinishedFrames sets,
// not its own wall clock.
BENCHMARK(BM_Characters)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectDraws)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnTarget)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StraightIntoTarget)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Everything runs inside the framework's first frame on a 1024 x 768 surface; any failure
    // gives exit code 1.
    const bool ok = zqbench::runInFirstFrame("dorvanexbenchchars", 1024, 768,
                                             [&] { return runBench(argc, argv); });
    return ok ? 0 : 1;
}
