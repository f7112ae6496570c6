// The render queue's frame: 20 skinned characters of 10 submodels with 40-bone palettes (two
// submodels of each blended), planar shadows under 4 of them and 40 world sprites, queued
// through CSPModel::draw and CSPSpriteBase::draw and drawn by CRenderQueue::drawAll (240 model
// pieces and 40 sprites, within the pools). The peer issues the same submodel and sprite draws
// directly through ZqGlModel::draw and drawSpriteQuad in the queue's final order, setting the
// same states inline: what is left is the cost of queueing, culling, sorting and the pools.
// Both run in one process on one device (headless, 1024 x 768, the game's off-screen target),
// inside a frame's drawing; their pictures are checked equal before anything is timed. The
// figure is the whole process's processor time from the first call until the device has
// finished (glFinish before and after), so that work the driver defers to its own threads
// counts on both sides alike. Repetitions run interleaved; the program prints the ratio of the
// medians (goal: at most 1.25) and the longest drawAll of the run.
#include "dorvanex/core/render/GameEffects.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CRenderObj.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CSPModel.h"
#include "dorvanex/scene/CSPSprite.h"
#include "tools/model/ZqModelWriter.h"
#include "zq/platform/gpu/gpu.h"
#include "zq/zq.h"

#include "bench/support/FrameBench.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double GOAL = 1.25;
constexpr int CHARACTERS = 20;
constexpr int SUBMODELS = 10;
constexpr int BLENDED = 2;
constexpr int BONES = 40;
constexpr int SHADOWED = 4;
constexpr int SPRITES = 40;
constexpr uint16_t WIDTH = 1024;
constexpr uint16_t HEIGHT = 768;

using Material = ZqGlModel::Material;

double cpuMs(const clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A character 200 high: a chain of 40 bones and 10 tubes of 8 x 12 vertices side by side,
// each skinned over the whole chain; the last two tubes use the half-transparent material.
zq_model_writer::Model character() {
    namespace zmw = zq_model_writer;
    zmw::Model m;
    for (int b = 0; b < BONES; ++b) {
        zmw::Bone bone;
        bone.name = "bone" + std::to_string(b);
        bone.parent = b - 1;
        bone.bind = zmw::Matrix::translation(0.0f, 5.0f * static_cast<float>(b), 0.0f);
        m.bones.push_back(bone);
    }
    const uint8_t effect = getGameEffectId(GAME_EFFECT_VERTEX_BLEND);
    zmw::Material solid;
    solid.name = "skin";
    solid.shader = effect;
    zmw::Material glass = solid;
    glass.name = "glass";
    glass.diffuse[3] = 0.5f;
    glass.blend = 20506.0f; // add, source alpha, inverse source alpha
    glass.depth = 50.0f;    // less-or-equal, no depth writes
    m.materials = {solid, glass};
    constexpr int RINGS = 12;
    constexpr int SIDES = 8;
    for (int s = 0; s < SUBMODELS; ++s) {
        zmw::Submodel sub;
        sub.material = s >= SUBMODELS - BLENDED ? 1 : 0;
        sub.skinned = true;
        sub.blendWeights = 1;
        sub.normals = true;
        sub.uvs = false;
        sub.colours = true;
        for (int b = 0; b < BONES; ++b) {
            sub.palette.push_back(static_cast<uint16_t>(b));
        }
        for (int r = 0; r < RINGS; ++r) {
            for (int k = 0; k < SIDES; ++k) {
                zmw::Vertex v;
                const float a = 6.2831853f * static_cast<float>(k) / SIDES;
                v.position[0] = 10.0f * std::cos(a) + 25.0f * static_cast<float>(s);
                v.position[1] = 200.0f * static_cast<float>(r) / RINGS;
                v.position[2] = 10.0f * std::sin(a);
                v.normal[0] = std::cos(a);
                v.normal[1] = 0.0f;
                v.normal[2] = std::sin(a);
                v.blendIndices[0] = static_cast<uint8_t>(r * BONES / RINGS);
                v.blendIndices[1] =
                    static_cast<uint8_t>(std::min(BONES - 1, r * BONES / RINGS + 1));
                v.blendWeights[0] = 0.7f;
                v.colour = s >= SUBMODELS - BLENDED ? 0x8040C0F0u : 0xFFC08060u;
                sub.vertices.push_back(v);
            }
        }
        for (int r = 0; r + 1 < RINGS; ++r) {
            for (int k = 0; k < SIDES; ++k) {
                const auto a = static_cast<uint16_t>(r * SIDES + k);
                const auto b = static_cast<uint16_t>(r * SIDES + (k + 1) % SIDES);
                sub.indices.insert(sub.indices.end(), {a, static_cast<uint16_t>(a + SIDES), b, b,
                                                       static_cast<uint16_t>(a + SIDES),
                                                       static_cast<uint16_t>(b + SIDES)});
            }
        }
        m.submodels.push_back(std::move(sub));
    }
    return m;
}

// One draw of the peer, in the queue's final order.
struct PeerDraw {
    enum Kind { PIECE, SPRITE, SHADOW } kind = PIECE;
    ZqGlModel* model = nullptr;
    uint32_t submodel = 0;
    const ZqMatrix* world = nullptr;
    const CSPSpriteBase* sprite = nullptr;
    bool transparent = false;
};

struct Scene {
    ZqGlShader* effect = nullptr;
    ZqGlModel* model = nullptr;
    std::unique_ptr<CRenderObjPool> objects;
    std::unique_ptr<CRenderSpritePool> sprites;
    std::unique_ptr<CRenderQueue> queue;
    CBaseCamera camera;
    std::vector<ZqMatrix> bones;
    std::vector<std::unique_ptr<CSPModel>> characters;
    std::vector<std::unique_ptr<CSPSprite3D>> quads;
    // The flattened worlds of the shadowed characters, as CSPModel keeps them.
    std::vector<ZqMatrix> shadowWorlds;
    std::vector<PeerDraw> peer;
    // The longest drawAll of the run, on the clock and in the main thread's processor time.
    double longestDrawAllMs = 0.0;
    double longestDrawAllCpuMs = 0.0;
};
Scene* gScene = nullptr;

// The queue's frame: last frame's pieces back to the pools, this frame's queued and drawn.
void queueFrame(Scene& s) {
    s.queue->clear();
    for (const auto& c : s.characters) {
        c->draw(0.0f, s.bones.data(), nullptr, 0);
    }
    for (const auto& q : s.quads) {
        q->draw();
    }
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    s.queue->drawAll(0.0f);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    s.longestDrawAllMs = std::max(s.longestDrawAllMs, took.count());
    s.longestDrawAllCpuMs =
        std::max(s.longestDrawAllCpuMs, cpuMs(CLOCK_THREAD_CPUTIME_ID) - startCpu);
}

// The states CRenderObj sets for a loaded material (no "not given" values), in the same order.
void pieceStates(const Material& m, const bool transparent) {
    ZqGlState* const state = ZqGlState::getCurrent();
    if (ZqGlShader* const shader = ZqGlShader::getShader(m.shader); shader != nullptr) {
        shader->setTechnique(m.technique);
    }
    state->setAmbient(ZqVector4(m.ambient.x, m.ambient.y, m.ambient.z, 0.0f));
    state->setDiffuse(m.diffuse);
    state->setSpecular(m.specular);
    state->setShininess(m.shininess);
    state->setCullMode(static_cast<ZqGlState::CULLMODE>(m.cullMode));
    state->setAlphaTestEnable(false);
    state->setZWriteEnable(m.depthWrite != 0);
    state->setZFunc(static_cast<ZqGlState::CMPFUNC>(m.depthFunc));
    if (m.blendOp == Material::OFF) {
        state->setAlphaBlendEnable(false);
    } else {
        state->setAlphaBlendEnable(true);
        state->setBlendOp(static_cast<ZqGlState::BLENDOP>(m.blendOp));
    }
    state->setSrcBlend(static_cast<ZqGlState::BLEND>(m.srcBlend));
    state->setDestBlend(static_cast<ZqGlState::BLEND>(m.dstBlend));
    // The queued characters draw at alpha 1: the transparent states keep the material's
    // colour with that alpha.
    if (transparent) {
        state->setDiffuse(ZqVector4(m.diffuse.x, m.diffuse.y, m.diffuse.z, 1.0f));
        state->setAlphaBlendEnable(true);
        state->setBlendOp(ZqGlState::BLENDOP_ADD);
        state->setSrcBlend(ZqGlState::BLEND_SRCALPHA);
        state->setDestBlend(ZqGlState::BLEND_INVSRCALPHA);
    }
}

// The stencil, blend and colour states the queue sets around its shadow list.
void shadowStates(ZqGlState& state, const bool on) {
    if (!on) {
        state.setStencilEnable(false);
        state.setZWriteEnable(true);
        state.setAmbient(0.0f, 0.0f, 0.0f, 1.0f);
        state.setDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
        state.setSpecular(0.5f, 0.5f, 0.5f, 1.0f);
        state.setShininess(1.0f);
        return;
    }
    state.setStencilEnable(true);
    state.setStencilFunc(ZqGlState::CMPFUNC_EQUAL);
    state.setStencilRef(0);
    state.setStencilMask(0xFFFFFFFFu);
    state.setStencilWriteMask(0xFFFFFFFFu);
    state.setStencilFail(ZqGlState::STENCILOP_KEEP);
    state.setStencilZFail(ZqGlState::STENCILOP_KEEP);
    state.setStencilPass(ZqGlState::STENCILOP_INCR);
    state.setAlphaBlendEnable(true);
    state.setBlendOp(ZqGlState::BLENDOP_ADD);
    state.setSrcBlend(ZqGlState::BLEND_SRCALPHA);
    state.setDestBlend(ZqGlState::BLEND_INVSRCALPHA);
    state.setCullMode(ZqGlState::CULLMODE_NONE);
    state.setAlphaTestEnable(false);
    state.setAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    state.setDiffuse(0.0f, 0.0f, 0.0f, CRenderQueue::SHADOW_ALPHA);
    state.setSpecular(0.0f, 0.0f, 0.0f, 1.0f);
    state.setShininess(0.0f);
    state.setZWriteEnable(false);
    state.setZFunc(ZqGlState::CMPFUNC_LESSEQUAL);
    ZqGlShader::getShader(getGameEffectId(GAME_EFFECT_VERTEX_BLEND))
        ->setTechnique(CRenderQueue::SHADOW_TECHNIQUE);
}

// Begins the current effect's technique and first pass, calls draw, and ends them.
template <class F> void inPass(const F& draw) {
    ZqGlShader* const shader = ZqGlShader::getCurrent();
    if (shader->beginTechnique() != 0) {
        if (shader->beginPass(0)) {
            draw();
            shader->endPass();
        }
        shader->endTechnique();
    }
}

// The peer's frame: the same draws and states without the queue.
void peerFrame(Scene& s) {
    ZqGlState& state = *ZqGlState::getCurrent();
    zqp::gpu::Device& device = *ZqGlSystem::getD3dDevice();
    const ZqMatrix* const bones = s.bones.data();
    state.resetAllStates();
    size_t i = 0;
    for (; i < s.peer.size() && s.peer[i].kind != PeerDraw::SHADOW; ++i) {
        const PeerDraw& d = s.peer[i];
        if (d.kind == PeerDraw::SPRITE) {
            std::shared_ptr<zqp::gpu::VertexDeclaration> saved;
            device.getVertexDeclaration(saved);
            setSpriteRenderState(d.sprite->getKind(), d.sprite->getBlendMode(),
                                 d.sprite->getZWrite(), d.sprite->getTexture());
            inPass([&] { drawSpriteQuad(d.sprite->getVertices()); });
            device.setVertexDeclaration(saved.get());
            continue;
        }
        pieceStates(*d.model->getSubmodelMaterial(d.submodel), d.transparent);
        inPass([&] { d.model->draw(d.submodel, nullptr, bones, d.world, nullptr, 0); });
    }
    if (i < s.peer.size()) {
        shadowStates(state, true);
        inPass([&] {
            for (; i < s.peer.size(); ++i) {
                s.peer[i].model->draw(s.peer[i].submodel, nullptr, bones, s.peer[i].world, nullptr,
                                      0);
            }
        });
        shadowStates(state, false);
    }
    state.resetAllStates();
}

// The queue's order of one frame: opaque pieces near to far, then transparent pieces and
// sprites far to near (equal keys in queueing order), then the shadows as queued. The keys
// are the render objects' own.
void buildPeerOrder(Scene& s) {
    struct Keyed {
        float key;
        PeerDraw draw;
    };
    std::vector<Keyed> opaque;
    std::vector<Keyed> transparent;
    std::vector<PeerDraw> shadows;
    const auto sortKey = [](const CRenderBase& o) {
        const float k = o.getSortKey();
        return std::isnan(k) ? 0.0f : k;
    };
    for (size_t c = 0; c < s.characters.size(); ++c) {
        const CSPModel& character = *s.characters[c];
        for (uint32_t sub = 0; sub < SUBMODELS; ++sub) {
            const CRenderObj piece(s.model, sub, &character.getWorldMatrix(), nullptr,
                                   s.bones.data(), nullptr, 0, 1.0f);
            const PeerDraw d{
                PeerDraw::PIECE,      s.model, sub, &character.getWorldMatrix(), nullptr,
                piece.isTransparent()};
            (d.transparent ? transparent : opaque).push_back({sortKey(piece), d});
        }
        if (c < SHADOWED) {
            for (uint32_t sub = 0; sub < SUBMODELS; ++sub) {
                shadows.push_back({PeerDraw::SHADOW, s.model, sub, &s.shadowWorlds[c], nullptr});
            }
        }
    }
    for (const auto& q : s.quads) {
        const CRenderSprite piece(q.get());
        transparent.push_back({sortKey(piece), {PeerDraw::SPRITE, nullptr, 0, nullptr, q.get()}});
    }
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    for (const auto* list : {&opaque, &transparent}) {
        for (const Keyed& k : *list) {
            s.peer.push_back(k.draw);
        }
    }
    s.peer.insert(s.peer.end(), shadows.begin(), shadows.end());
}

bool buildScene(Scene& s) {
    if (!createOffscreenTargets() || !createGameVertexDeclarations()) {
        return false;
    }
    s.effect = createGameEffect(GAME_EFFECT_VERTEX_BLEND);
    const std::vector<uint8_t> bytes = zq_model_writer::write(character());
    s.model = ZqGlModel::create(0, u"benchcharacter", bytes.data(),
                                static_cast<unsigned int>(bytes.size()));
    if (s.effect == nullptr || s.model == nullptr) {
        return false;
    }
    setOffscreenTargetSelector(0);
    ZqGlLight::getDefaultLight()->setDir(ZqVector3(0.3f, -0.6f, -1.0f));
    ZqGlLight::setAmbient(ZqVector4(0.35f, 0.35f, 0.35f, 1.0f));
    s.objects = std::make_unique<CRenderObjPool>();
    s.sprites = std::make_unique<CRenderSpritePool>();
    s.queue = std::make_unique<CRenderQueue>();
    s.camera.setPerspectiveFov(0.7853982f, 4.0f / 3.0f, 10.0f, 10000.0f);
    s.camera.lookAt(ZqVector3(100.0f, 700.0f, 1800.0f), ZqVector3(100.0f, 100.0f, 0.0f),
                    ZqVector3(0.0f, 1.0f, 0.0f));
    s.camera.update(0.0f);
    ZqGlCamera::setCurrent(s.camera.getCamera());
    // Each bone bent a little about z from its bind place.
    for (int b = 0; b < BONES; ++b) {
        ZqMatrix m;
        m.setRotZ(0.004f * static_cast<float>(b));
        m.setTrans(0.0f, 5.0f * static_cast<float>(b), 0.0f);
        s.bones.push_back(m);
    }
    for (int c = 0; c < CHARACTERS; ++c) {
        auto character = std::make_unique<CSPModel>(CSPModel::GROUP_CHARACTER);
        character->setModel(s.model, nullptr, 0);
        character->setTransXYZ(-600.0f + 300.0f * static_cast<float>(c % 5), 0.0f,
                               -450.0f + 300.0f * static_cast<float>(c / 5));
        character->setShadowEnable(c < SHADOWED);
        s.characters.push_back(std::move(character));
    }
    for (int i = 0; i < SPRITES; ++i) {
        auto quad = std::make_unique<CSPSprite3D>(nullptr, 60.0f, 60.0f, 0.0f, 0.0f, -1.0f, -1.0f);
        quad->setColor32(0x80F0E040u + static_cast<uint32_t>(i) * 0x00000403u);
        quad->getWorldMatrix().setTrans(-650.0f + 160.0f * static_cast<float>(i % 10),
                                        240.0f + 20.0f * static_cast<float>(i % 3),
                                        -500.0f + 280.0f * static_cast<float>(i / 10));
        s.quads.push_back(std::move(quad));
    }
    // One frame queued: the models' worlds and the sprites' vertices are made.
    clearRenderTarget();
    queueFrame(s);
    for (int c = 0; c < SHADOWED; ++c) {
        s.shadowWorlds.push_back(s.characters[c]->getWorldMatrix() * s.queue->getShadowMatrix());
    }
    buildPeerOrder(s);
    return true;
}

void releaseScene(Scene& s) {
    s.queue->clear();
    s.queue.reset();
    s.sprites.reset();
    s.objects.reset();
    s.quads.clear();
    s.characters.clear();
    if (s.model != nullptr) {
        s.model->release();
    }
    if (s.effect != nullptr) {
        s.effect->release();
    }
    ZqGlCamera::setCurrent(ZqGlCamera::getDefaultCamera());
    releaseGameVertexDeclarations();
    releaseOffscreenTargets();
}

// The picture of one frame, read back from the current target through the device.
std::vector<uint32_t> framePixels(Scene& s, void (*frame)(Scene&)) {
    namespace gpu = zqp::gpu;
    clearRenderTarget();
    frame(s);
    gpu::Device& device = *ZqGlSystem::getD3dDevice();
    std::shared_ptr<gpu::Surface> target;
    std::shared_ptr<gpu::Surface> copy;
    gpu::SurfaceDesc desc;
    gpu::LockedRect locked;
    if (device.getRenderTarget(0, target) != gpu::Result::Ok ||
        target->getDesc(desc) != gpu::Result::Ok ||
        device.createOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                           gpu::Pool::SystemMem, copy) != gpu::Result::Ok ||
        device.getRenderTargetData(target.get(), copy.get()) != gpu::Result::Ok ||
        copy->lockRect(locked, nullptr, gpu::lock::READONLY) != gpu::Result::Ok) {
        return {};
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y) {
        std::memcpy(&pixels[static_cast<size_t>(y) * desc.width],
                    static_cast<const uint8_t*>(locked.bits) +
                        static_cast<size_t>(y) * locked.pitch,
                    desc.width * 4u);
    }
    copy->unlockRect();
    return pixels;
}

// One timed frame: processor time from the first call until the device has finished.
void timed(benchmark::State& state, void (*frame)(Scene&)) {
    Scene& s = *gScene;
    for (auto _ : state) {
        clearRenderTarget();
        glFinish();
        const double start = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        frame(s);
        glFinish();
        state.SetIterationTime((cpuMs(CLOCK_PROCESS_CPUTIME_ID) - start) / 1e3);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(s.peer.size()));
}

void BM_Queue(benchmark::State& state) {
    timed(state, queueFrame);
}

void BM_Peer(benchmark::State& state) {
    timed(state, peerFrame);
}

// The pictures of both sides checked equal, then the interleaved runs and the figures.
bool compare(Scene& s, const int argc, char** const argv) {
    const std::vector<uint32_t> ours = framePixels(s, queueFrame);
    const std::vector<uint32_t> peer = framePixels(s, peerFrame);
    if (ours.empty() || ours.size() != peer.size()) {
        std::fprintf(stderr, "the pictures could not be read\n");
        return false;
    }
    const auto differ = static_cast<size_t>(
        std::count_if(ours.begin(), ours.end(),
                      [&, i = size_t{0}](const uint32_t p) mutable { return p != peer[i++]; }));
    const auto covered = static_cast<size_t>(
        std::count_if(ours.begin(), ours.end(), [&](const uint32_t p) { return p != ours[0]; }));
    std::printf("%zu draws a frame (%u pieces, %u sprites queued); %zu pixels covered\n",
                s.peer.size(), s.objects->getNrUsed(), s.sprites->getNrUsed(), covered);
    if (differ != 0 || s.queue->getDropped() != 0) {
        std::fprintf(stderr, "the queue's and the peer's pictures differ in %zu pixels\n", differ);
        return false;
    }
    s.longestDrawAllMs = 0.0;
    s.longestDrawAllCpuMs = 0.0;
    zqbench::MedianReporter reporter(false);
    const bool ok = zqbench::runRepeated(argc, argv, reporter);
    const double queue = reporter.time("BM_Queue");
    const double direct = reporter.time("BM_Peer");
    if (queue > 0.0 && direct > 0.0) {
        std::printf("frame CPU until finished: queue %.3f ms, direct %.3f ms; longest drawAll "
                    "%.3f ms (%.3f ms of the main thread's processor time)\n",
                    queue, direct, s.longestDrawAllMs, s.longestDrawAllCpuMs);
    }
    zqbench::printFigure("render queue / direct draws", direct > 0.0 ? queue / direct : 0.0,
                         zqbench::Goal::AT_MOST, GOAL);
    return ok;
}

BENCHMARK(BM_Queue)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const bool ok = zqbench::runInFirstFrame("dorvanexbenchqueue", WIDTH, HEIGHT, [&] {
        Scene scene;
        gScene = &scene;
        bool done = false;
        if (buildScene(scene)) {
            done = compare(scene, argc, argv);
        } else {
            std::fprintf(stderr, "the scene could not be made\n");
        }
        releaseScene(scene);
        gScene = nullptr;
        return done;
    });
    return ok ? 0 : 1;
}
