// The particle engine's fixed step and a frame's update and vertex fill against a plain
// structure-of-arrays particle system doing the same per-particle work on the same emitters
// (bench/pm/SoaParticles.h), in one run. 99 emitters of all kinds, spawn shapes and motion modes
// keep the three pools full (2,197 live particles); one step iteration is 600 steps. Before
// anything is timed, both run from the same random state and their particles and vertices are
// checked equal. The peer's frame writes the model matrices but builds no model meshes, a
// little less work than the engine's. The program prints the engine's time against the peer's,
// its CPU time per step against its goal (1 % of a 16.7 ms frame), and, for reference, its
// multiples of the old floors (integrating points, writing billboard vertices), which do less
// work and carry no goal.
#include "bench/pm/SoaParticles.h"
#include "bench/support/MedianReport.h"
#include "zq/u/pm/DxParticle_internal.h"
#include "zq/u/pm/ParticleManager_internal.h"
#include "zq/u/pm/ZquPm.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int STEPS = 600;
constexpr int POINTS = 2197;
constexpr int CHECK_STEPS = 1500;

std::vector<ZquPm::EMITDATA> records() {
    std::vector<ZquPm::EMITDATA> recs;
    for (uint32_t i = 0; i < 99; ++i) {
        ZquPm::EMITDATA e = ZquPm::EMITDATA::defaults();
        e.kind = i % 3;
        e.shape = i % 10;
        e.motion = i % 5;
        e.count = e.kind == 2 ? 7 : 17;
        e.particleLife = 60;
        e.size = ZqVector3(2.0f, 2.0f, 2.0f);
        e.direction = ZqVector3(0.0f, 0.05f, 0.0f);
        e.spreadH = 0.02f;
        e.spreadV = 0.02f;
        e.accelPlain = ZqVector3(0.0f, -0.001f, 0.0f);
        e.drag = 0.01f;
        e.alpha[0] = 0.0f;
        e.alpha[1] = 255.0f;
        e.psize[1] = 1.0f;
        e.size2[1] = 1.0f;
        e.phases[0] = e.phases[1] = 10;
        e.phases[6] = 20;
        e.angVel = 3.0f;
        e.blend = i % 2;
        e.modelShape = (i / 3) % 4;
        e.lineOrient = i % 6;
        e.steerInterval = 8;
        e.frameMode = 2;
        e.frameFirst = 0;
        e.frameLast = 3;
        e.frameSteps = 4;
        recs.push_back(e);
    }
    return recs;
}

void engine(benchmark::State& state) {
    auto pm = ParticleManager::create();
    const std::vector<ZquPm::EMITDATA> recs = records();
    ZquPm::EmitParam ep;
    for (const auto& r : recs) {
        pm->startEmitter(&r, &ep);
    }
    for (int i = 0; i < 60; ++i) {
        pm->update();
    }
    for (auto _ : state) {
        for (int i = 0; i < STEPS; ++i) {
            pm->update();
        }
    }
    state.counters["live"] = pm->rot().count() + pm->line().count() + pm->model().count();
}

void floorLoop(benchmark::State& state) {
    struct P {
        float p[3];
        float v[3];
        float a[3];
    };
    std::vector<P> pts(POINTS);
    for (int i = 0; i < POINTS; ++i) {
        pts[i] = P{{0.0f, 0.0f, 0.0f}, {0.01f * i, 0.02f, 0.0f}, {0.0f, -0.001f, 0.0f}};
    }
    for (auto _ : state) {
        for (int s = 0; s < STEPS; ++s) {
            for (P& q : pts) {
                for (int k = 0; k < 3; ++k) {
                    q.p[k] += q.v[k];
                    q.v[k] += q.a[k];
                }
            }
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(pts.data());
}

// One frame of the renderer's CPU side: a step, the batch build and the vertex fill of the
// rotating and line collections (models build their meshes in the batch build).
void frame(benchmark::State& state) {
    auto pm = ParticleManager::create();
    auto dx = DxParticle::create();
    const std::vector<ZquPm::EMITDATA> recs = records();
    ZquPm::EmitParam ep;
    for (const auto& r : recs) {
        pm->startEmitter(&r, &ep);
    }
    for (int i = 0; i < 60; ++i) {
        pm->update();
    }
    std::vector<DxParticle::RotVertex> rv(4 * DxParticle::MAX_RECORDS);
    std::vector<DxParticle::LineVertex> lv(4 * DxParticle::MAX_RECORDS);
    for (auto _ : state) {
        dx->clear();
        pm->update();
        dx->build(*pm);
        benchmark::DoNotOptimize(dx->fillRot(rv.data()) + dx->fillLine(lv.data()));
    }
}

// The floor of a frame: as many billboard vertices written plainly (position, corner, colour).
void floorBillboards(benchmark::State& state) {
    std::vector<DxParticle::RotVertex> out(4 * POINTS);
    std::vector<float> pos(3 * POINTS, 1.0f);
    for (auto _ : state) {
        for (int i = 0; i < POINTS; ++i) {
            for (int v = 0; v < 4; ++v) {
                const float sx = (v & 1) != 0 ? -0.5f : 0.5f;
                const float sy = (v & 2) != 0 ? -0.5f : 0.5f;
                out[4 * i + v] = DxParticle::RotVertex{
                    pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], sx + 0.5f,  sy + 0.5f, sx,
                    sy,         0.0f,           1.0f,           0xFFFFFFFFu};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void startPeer(soa::System& sys, const std::vector<ZquPm::EMITDATA>& recs, ZquPm::EmitParam& ep) {
    for (const auto& r : recs) {
        sys.start(r, ep);
    }
    for (int i = 0; i < 60; ++i) {
        sys.step();
    }
}

void peerSteps(benchmark::State& state) {
    ZquPm::EmitParam ep;
    soa::System sys;
    startPeer(sys, records(), ep);
    for (auto _ : state) {
        for (int i = 0; i < STEPS; ++i) {
            sys.step();
        }
    }
    state.counters["live"] = sys.count(0) + sys.count(1) + sys.count(2);
}

// The peer's frame: a step, then the rotating and line vertices and the model world matrices.
void peerFrame(benchmark::State& state) {
    ZquPm::EmitParam ep;
    soa::System sys;
    startPeer(sys, records(), ep);
    std::vector<DxParticle::RotVertex> rv(4 * DxParticle::MAX_RECORDS);
    std::vector<DxParticle::LineVertex> lv(4 * DxParticle::MAX_RECORDS);
    std::vector<ZqMatrix> mw(DxParticle::MAX_MODELS);
    for (auto _ : state) {
        sys.step();
        benchmark::DoNotOptimize(sys.fillRot(rv.data()) + sys.fillLine(lv.data()) +
                                 sys.fillModelWorlds(mw.data()));
    }
}

// Equality of the engine's and the peer's output, float by float within a tolerance; the
// first difference is printed.
class Checker {
public:
    bool same(const char* what, const float* a, const float* b, const size_t n) {
        for (size_t k = 0; k < n; ++k) {
            const float tol = 1e-4f * std::fmax(1.0f, std::fabs(a[k]));
            if (!(std::fabs(a[k] - b[k]) <= tol) && !(a[k] == b[k])) {
                std::fprintf(stderr, "particle peer differs: %s[%zu] %.9g vs %.9g\n", what, k,
                             static_cast<double>(a[k]), static_cast<double>(b[k]));
                ok = false;
                return false;
            }
        }
        return true;
    }
    bool same(const char* what, const uint32_t a, const uint32_t b) {
        if (a != b) {
            std::fprintf(stderr, "particle peer differs: %s %u vs %u\n", what, a, b);
            ok = false;
        }
        return a == b;
    }
    bool ok = true;
};

bool sameVec(Checker& ck, const char* what, const ZqVector3& a, const ZqVector3& b) {
    const float x[3] = {a.x, a.y, a.z};
    const float y[3] = {b.x, b.y, b.z};
    return ck.same(what, x, y, 3);
}

uint32_t packed(const ZquPm::Rgb& c) {
    return c.r | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}

// The engine and the peer from the same random state through 1,500 steps (the peer's arrays
// are used up and moved back several times): every particle's state in draw order, then the
// frame's vertices and model matrices.
bool checkPeer() {
    const std::vector<ZquPm::EMITDATA> recs = records();
    const ZquPm::RandState seed = ZquPm::randState();
    auto pm = ParticleManager::create();
    ZquPm::EmitParam ep;
    for (const auto& r : recs) {
        pm->startEmitter(&r, &ep);
    }
    for (int i = 0; i < CHECK_STEPS; ++i) {
        pm->update();
    }
    ZquPm::setRandState(seed);
    ZquPm::EmitParam peerEp;
    soa::System sys;
    for (const auto& r : recs) {
        sys.start(r, peerEp);
    }
    for (int i = 0; i < CHECK_STEPS; ++i) {
        sys.step();
    }
    // One step more each from the same state, the peer's reached last: the frame below.
    const ZquPm::RandState last = ZquPm::randState();
    pm->update();
    const uint32_t engineDraws = ZquPm::randState().counter;
    ZquPm::setRandState(last);
    sys.step();
    Checker ck;
    ck.same("random draws", engineDraws, ZquPm::randState().counter);
    ck.same("live rotating", pm->rot().count(), sys.count(0));
    ck.same("live line", pm->line().count(), sys.count(1));
    ck.same("live model", pm->model().count(), sys.count(2));
    ck.same("effect particles", ep.particleCount, peerEp.particleCount);
    // Each kind's particles in the engine's draw-list order against the peer's group order.
    const auto walk = [&ck](const auto& pool, const auto& groups, const char* kind,
                            const auto& compare) {
        size_t g = 0;
        uint32_t j = groups.empty() ? 0 : groups[0].begin;
        for (uint32_t l = pool.nextList(0); l < pool.listCount(); l = pool.nextList(l + 1)) {
            for (uint16_t i = pool.listHead(l); i != 0 && ck.ok; i = pool.drawNext(i)) {
                while (g < groups.size() && j >= groups[g].end) {
                    if (++g < groups.size()) {
                        j = groups[g].begin;
                    }
                }
                if (g == groups.size()) {
                    ck.same(kind, 1, 0);
                    return;
                }
                compare(pool.at(i), groups[g].c, j);
                ++j;
            }
        }
    };
    walk(pm->rot(), sys.rot, "rotating particles",
         [&ck](const RotParticle& p, const soa::RotColumns& c, const uint32_t j) {
             sameVec(ck, "rotating position", p.position, c.position[j]);
             sameVec(ck, "rotating velocity", p.velocity, c.velocity[j]);
             const float a[5] = {p.angle, p.alpha.value, p.size.value, p.size2.value,
                                 static_cast<float>(p.frame.current)};
             const float b[5] = {c.angle[j], c.alpha[j].value, c.size[j].value, c.size2[j].value,
                                 static_cast<float>(c.frame[j].current)};
             ck.same("rotating angle, alpha, sizes, frame", a, b, 5);
             ck.same("rotating colour", packed(p.colour.current), packed(c.colour[j].current));
             ck.same("rotating age", p.age, c.age[j]);
         });
    walk(pm->line(), sys.line, "line particles",
         [&ck](const LineParticle& p, const soa::LineColumns& c, const uint32_t j) {
             sameVec(ck, "line head", p.head, c.head[j]);
             sameVec(ck, "line tail", p.tail, c.tail[j]);
             sameVec(ck, "line velocity", p.velocity, c.velocity[j]);
             const float a[4] = {p.length.value, p.alpha.value, p.width.value,
                                 static_cast<float>(p.frame.current)};
             const float b[4] = {c.length[j].value, c.alpha[j].value, c.width[j].value,
                                 static_cast<float>(c.frame[j].current)};
             ck.same("line length, alpha, width, frame", a, b, 4);
             ck.same("line colour", packed(p.colour.current), packed(c.colour[j].current));
             ck.same("line tail colour", packed(p.tailCurrent), packed(c.tailCurrent[j]));
         });
    walk(pm->model(), sys.model, "model particles",
         [&ck](const ModelParticle& p, const soa::ModelColumns& c, const uint32_t j) {
             ck.same("model world", &p.world.m[0][0], &c.world[j].m[0][0], 16);
             ck.same("model alpha", &p.alpha.value, &c.alpha[j].value, 1);
             ck.same("model colour", packed(p.colour.current), packed(c.colour[j].current));
         });

    // One frame's output: the vertices of both quad kinds and the model entries' matrices.
    auto dx = DxParticle::create();
    dx->build(*pm);
    std::vector<DxParticle::RotVertex> rv(4 * DxParticle::MAX_RECORDS);
    std::vector<DxParticle::RotVertex> prv(4 * DxParticle::MAX_RECORDS);
    std::vector<DxParticle::LineVertex> lv(4 * DxParticle::MAX_RECORDS);
    std::vector<DxParticle::LineVertex> plv(4 * DxParticle::MAX_RECORDS);
    std::vector<ZqMatrix> mw(DxParticle::MAX_MODELS);
    const uint32_t nr = dx->fillRot(rv.data());
    const uint32_t nl = dx->fillLine(lv.data());
    ck.same("rotating quads", nr, sys.fillRot(prv.data()));
    ck.same("line quads", nl, sys.fillLine(plv.data()));
    ck.same("model entries", dx->model().count, sys.fillModelWorlds(mw.data()));
    // Vertices as floats, their colours compared exactly.
    const auto vertices = [&ck](const char* what, const auto& a, const auto& b, const uint32_t n) {
        for (uint32_t k = 0; k < 4 * n && ck.ok; ++k) {
            ck.same(what, &a[k].x, &b[k].x, 9);
            ck.same(what, a[k].argb, b[k].argb);
        }
    };
    if (ck.ok) {
        vertices("rotating vertex", rv, prv, nr);
        vertices("line vertex", lv, plv, nl);
        for (uint32_t k = 0; k < dx->model().count && ck.ok; ++k) {
            ck.same("model entry world", &dx->model().records[k].world.m[0][0], &mw[k].m[0][0], 16);
        }
    }
    return ck.ok;
}

} // namespace

int main(int argc, char** argv) {
    if (!checkPeer()) {
        std::fprintf(stderr, "the structure-of-arrays peer does not match the engine\n");
        return 1;
    }
    std::printf("structure-of-arrays peer checked equal to the engine (particles, vertices, "
                "model matrices after %d steps)\n",
                CHECK_STEPS + 1);
    benchmark::RegisterBenchmark("particles/600-steps", engine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("soa/600-steps", peerSteps)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("soa/frame-update-fill", peerFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/integrate-points", floorLoop)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("particles/frame-update-fill", frame)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/write-billboards", floorBillboards)
        ->Unit(benchmark::kMicrosecond);
    zqbench::MedianReporter reporter(false);
    if (!zqbench::runRepeated(argc, argv, reporter)) {
        return 1;
    }
    const double e = reporter.time("particles/600-steps");
    const double f = reporter.time("floor/integrate-points");
    const double fr = reporter.time("particles/frame-update-fill");
    const double fb = reporter.time("floor/write-billboards");
    const double ps = reporter.time("soa/600-steps");
    const double pf = reporter.time("soa/frame-update-fill");
    const double perStep = e / STEPS * 1000.0;
    std::printf("\nparticle step %.1f us CPU (peer %.1f us); frame update + fill %.1f us (peer "
                "%.1f us)\nreference, floors doing less work: step %.1f x the integration "
                "floor, frame %.2f x the billboard floor\n",
                perStep, ps / STEPS * 1000.0, fr, pf, f > 0 ? e / f : 0.0, fb > 0 ? fr / fb : 0.0);
    zqbench::printFigure("particle step / structure-of-arrays peer", ps > 0 ? e / ps : 0.0,
                         zqbench::Goal::AT_MOST, 1.5);
    zqbench::printFigure("frame update + fill / structure-of-arrays peer", pf > 0 ? fr / pf : 0.0,
                         zqbench::Goal::AT_MOST, 1.5);
    zqbench::printFigure("particle step, % of a 16.7 ms frame", perStep / 16700.0 * 100.0,
                         zqbench::Goal::AT_MOST, 1.0);
    return 0;
}
