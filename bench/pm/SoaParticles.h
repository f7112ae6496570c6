// The particle benchmark's peer: a plain structure-of-arrays particle system doing the engine's
// per-particle work on the same emitter records. Each kind keeps one set of property arrays per
// draw group (blend mode, and shape for models), particles in birth order, the dead removed by
// a stable compaction after each step (or by moving the group's start when they lead it, as
// equal lives make them). Births use the engine's random generator and its birth rules
// (spawn shapes, keys, colours, texture frames, start direction and velocity) in the engine's
// order, so the same seed gives the same particles; the per-step update and the vertex writes
// are written out here over the arrays. Like the engine, a step blends a colour once for
// neighbours that share their keys and age (a burst). Not modelled, as the benchmark uses none of
// them: a texture table (every particle has list 0) and roots kept from birth.
#pragma once

#include "zq/u/pm/DxParticle_internal.h"
#include "zq/u/pm/ParticleMotion_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace soa {

using namespace ZquPm;

// pi / 180: multiplies the model records' degree values (angles, and angular velocities after
// randSpread) to give the radians kept in angles, angVel and, through them, angAcc.
constexpr float DEG = 0.017453292f;
using Phases = std::array<uint16_t, PHASE_COUNT>;

// The columns every kind has.
struct CommonColumns {
    // The emitter's EmitParam. When the particle dies, freeParticle lowers its particleCount
    // through this pointer.
    std::vector<EmitParam*> owner;
    // Copied from the EmitParam at birth. Null means positions and worlds are written as they
    // stand (see through and fillModelWorlds).
    std::vector<const ZqMatrix*> root;
    // Raised by dies before it is compared with life, so a particle with life 1 dies on its first
    // step.
    std::vector<uint16_t> age;
    std::vector<uint16_t> life;
    std::vector<Phases> phase;
    std::vector<ColourKeys> colour;
    std::vector<ThreeKey> alpha;
    std::vector<TextureFrame> frame;

    // Visits each column common to every kind. Each kind's each() starts here, so Group can
    // resize, shift and copy all columns together.
    template <class F> void eachCommon(F&& f) {
        f(owner);
        f(root);
        f(age);
        f(life);
        f(phase);
        f(colour);
        f(alpha);
        f(frame);
    }
};

// Columns of the rotating quads: position and velocity, an angle in degrees with its velocity and
// acceleration, and two size keys for the quad's two half extents.
struct RotColumns : CommonColumns {
    std::vector<uint32_t> motion;
    std::vector<ZqVector3> position, velocity, acceleration;
    std::vector<float> drag, angle, angVel, angAcc;
    std::vector<ThreeKey> size, size2;
    std::vector<Steering> steer;

    // Must name every column. Group relies on it for the resize, for the shift to the front and
    // for the copies in compact. A column left out would keep stale values in the slots that
    // particles move into.
    template <class F> void each(F&& f) {
        eachCommon(f);
        f(motion);
        f(position);
        f(velocity);
        f(acceleration);
        f(drag);
        f(angle);
        f(angVel);
        f(angAcc);
        f(size);
        f(size2);
        f(steer);
    }
};

// Columns of the line particles: head and tail points, moved as orientation and tailLeads choose,
// with a length key and a width key and a separate tail colour.
struct LineColumns : CommonColumns {
    std::vector<uint32_t> motion, orientation;
    std::vector<ZqVector3> head, tail, velocity, acceleration, direction;
    std::vector<float> drag;
    std::vector<uint8_t> tailLeads, ownTail, fadeTail;
    std::vector<ThreeKey> length, width;
    std::vector<Rgb> tailCurrent;
    std::vector<Steering> steer;

    // Same rule as RotColumns::each: every column must be visited, or compaction leaves it behind.
    template <class F> void each(F&& f) {
        eachCommon(f);
        f(motion);
        f(orientation);
        f(head);
        f(tail);
        f(velocity);
        f(acceleration);
        f(direction);
        f(drag);
        f(tailLeads);
        f(ownTail);
        f(fadeTail);
        f(length);
        f(width);
        f(tailCurrent);
        f(steer);
    }
};

// Columns of the model particles. shapeKey and shapeValid cache the inputs of scaleRot, so the
// matrix is only rebuilt when scale or angles change (see scaleRotOf).
struct ModelColumns : CommonColumns {
    std::vector<uint32_t> shape, triangles;
    std::vector<uint16_t> segments;
    std::vector<float> shapeParam, drag;
    std::vector<uint8_t> shapeFlag, shapeValid;
    std::vector<ZqMatrix> frameMatrix, world, scaleRot;
    std::vector<ZqVector3> position, velocity, acceleration, angles, angVel, angAcc;
    std::vector<std::array<ThreeKey, 3>> scale;
    std::vector<std::array<uint32_t, 6>> shapeKey;

    // Same rule as the other kinds: every column here, or compaction and the shift in append skip
    // it.
    template <class F> void each(F&& f) {
        eachCommon(f);
        f(shape);
        f(triangles);
        f(segments);
        f(shapeParam);
        f(drag);
        f(shapeFlag);
        f(shapeValid);
        f(frameMatrix);
        f(world);
        f(scaleRot);
        f(position);
        f(velocity);
        f(acceleration);
        f(angles);
        f(angVel);
        f(angAcc);
        f(scale);
        f(shapeKey);
    }
};

// One draw group: live particles at [begin, end) of arrays four times the kind's capacity.
template <class C> struct Group {
    C c;
    uint32_t begin = 0;
    uint32_t end = 0;
    // One flag per slot. dies writes it for every live slot in a step, and compact reads it in
    // that same step.
    std::vector<uint8_t> dead;

    // With capacity 1000 each column holds 4000 slots. At most 999 particles of a kind are live
    // (emit stops at CAPACITY - 1), so after a shift to the front at least 3001 slots are free
    // again.
    explicit Group(const uint32_t capacity) {
        c.each([capacity](auto& v) { v.resize(4 * capacity); });
        dead.resize(4 * capacity);
    }
    // The slot of a newborn at the end, moving the live range to the front when the arrays
    // are used up.
    uint32_t append() {
        // The end of the arrays has been reached. The live range is copied down to slot 0. The
        // copy is forward and the target starts at or before the source, so overlapping ranges
        // come out right.
        if (end == dead.size()) {
            const uint32_t b = begin;
            const uint32_t e = end;
            c.each([b, e](auto& v) { std::copy(v.begin() + b, v.begin() + e, v.begin()); });
            end = e - b;
            begin = 0;
        }
        return end++;
    }
    // Drops the particles the step marked dead (it marks every live one, dead or not), keeping
    // the order of the others.
    void compact() {
        // A run of dead particles at the front, as equal lives produce, is dropped by moving
        // begin, with no copying.
        uint32_t b = begin;
        while (b < end && dead[b] != 0) {
            ++b;
        }
        uint32_t w = b;
        // Stable compaction: w never passes i, and survivors keep their birth order, which the
        // fill functions reproduce.
        for (uint32_t i = b; i < end; ++i) {
            if (dead[i] == 0) {
                if (w != i) {
                    c.each([w, i](auto& v) { v[w] = v[i]; });
                }
                ++w;
            }
        }
        begin = b;
        end = w;
    }
};

// Builds a model's world matrix from scale, angles, position and frame. For shape 0 the y scale is
// 1 and z takes s[1]: keys 2, 3, 2 give sx 2, sy 1, sz 3. Other shapes use s[0], s[1] and s[2] in
// order.
inline void scaleRotOf(ModelColumns& m, const uint32_t i) {
    const uint32_t sh = m.shape[i];
    const std::array<ThreeKey, 3>& s = m.scale[i];
    const float sx = s[0].value;
    const float sy = sh == 0 ? 1.0f : s[1].value;
    const float sz = sh == 0 ? s[1].value : s[2].value;
    const ZqVector3& a = m.angles[i];
    // Bit patterns, so the cache hits only on exact equality. For example, 0.0 and -0.0 count as a
    // change.
    const std::array<uint32_t, 6> key = {
        std::bit_cast<uint32_t>(sx),  std::bit_cast<uint32_t>(sy),  std::bit_cast<uint32_t>(sz),
        std::bit_cast<uint32_t>(a.x), std::bit_cast<uint32_t>(a.y), std::bit_cast<uint32_t>(a.z)};
    // The rotation part of world is recomputed only on a cache miss. The translation row below is
    // rewritten on every call, because the position moves each step.
    if (m.shapeValid[i] == 0 || key != m.shapeKey[i]) {
        m.scaleRot[i] = scaleRotation(sx, sy, sz, a.x, a.y, a.z);
        m.shapeKey[i] = key;
        m.shapeValid[i] = 1;
        m.world[i].mul(m.scaleRot[i], m.frameMatrix[i]);
    }
    // The position with scaleRot's m[3][3] as w, multiplied through frameMatrix. This overwrites
    // the row that the mul above left in world.
    const float t[4] = {m.position[i].x, m.position[i].y, m.position[i].z, m.scaleRot[i].m[3][3]};
    const ZqMatrix& f = m.frameMatrix[i];
    for (int j = 0; j < 4; ++j) {
        m.world[i].m[3][j] =
            t[0] * f.m[0][j] + t[1] * f.m[1][j] + t[2] * f.m[2][j] + t[3] * f.m[3][j];
    }
}

// Only lowers a positive count, so counts that are already 0 or owners that are null are left
// alone.
inline void freeParticle(EmitParam* const owner) {
    if (owner != nullptr && owner->particleCount > 0) {
        --owner->particleCount;
    }
}

// Particles advance in step(), emitters start through start(), and the fill functions then read
// the groups in a fixed order: rot groups, then line groups, then model groups.
class System {
public:
    // Usable particles per kind (the engine's pools never hand out their index 0).
    static constexpr uint32_t CAPACITY[3] = {1000, 1000, 200};

    // Rotating and line particles get one group per blend value (0 to 2). Models get modelShape *
    // 3 + blend, so 4 shapes times 3 blends makes 12 groups.
    System() {
        for (int g = 0; g < 3; ++g) {
            rot.emplace_back(CAPACITY[0]);
            line.emplace_back(CAPACITY[1]);
        }
        for (int g = 0; g < 12; ++g) {
            model.emplace_back(CAPACITY[2]);
        }
    }

    // The record is copied, and its transform is computed once here. moves lets step skip the
    // emitter's own motion when velocity, acceleration, angular velocity and size change are all
    // zero.
    void start(const EMITDATA& rec, EmitParam& ep) {
        Emitter e;
        e.rec = rec;
        e.ep = &ep;
        e.rec.transform = emitterTransform(e.rec, scaleInfluence(e.rec, ep));
        const auto zero = [](const ZqVector3& v) {
            return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
        };
        e.moves = !zero(rec.velocity) || !zero(rec.acceleration) || !zero(rec.angularVelocity) ||
                  !zero(rec.sizeChange);
        ++ep.emitterCount;
        emitters.push_back(e);
    }

    // Particles are stepped before any emitting, so a newborn is first aged in the following step.
    void step() {
        stepRot();
        stepLine();
        stepModel();
        // Emitters in the engine's order: the last started first.
        for (size_t k = emitters.size(); k-- > 0;) {
            Emitter& e = emitters[k];
            EMITDATA& r = e.rec;
            const uint64_t a = e.age;
            if (a >= r.delay) {
                // A life of 0 never ends the emitter. With delay 10 and life 5 it emits at ages 10
                // to 14 and is removed at age 15.
                if (r.life != 0 && a >= static_cast<uint64_t>(r.delay) + r.life) {
                    if (e.ep->emitterCount > 0) {
                        --e.ep->emitterCount;
                    }
                    emitters.erase(emitters.begin() + static_cast<std::ptrdiff_t>(k));
                    continue;
                }
                // An interval of 0 behaves as 1. With delay 10 and interval 4, emission happens at
                // ages 10, 14, 18 and so on.
                const uint64_t interval = r.interval != 0 ? r.interval : 1;
                if ((a - r.delay) % interval == 0) {
                    emit(e);
                }
            }
            // The emitter moves after it emits, so each emission uses the position from before
            // this step's motion.
            if (e.moves) {
                r.position += r.velocity;
                r.position2 += r.velocity;
                r.velocity += r.acceleration;
                r.rotation += r.angularVelocity;
                r.size += r.sizeChange;
                r.transform = emitterTransform(r, scaleInfluence(r, *e.ep));
            }
            ++e.age;
        }
    }

    // Live particles of the kind: raised per birth in emit and lowered per death in dies.
    uint32_t count(const int kind) const { return m_count[kind]; }

    // Four vertices per rotating particle, in the engine's vertex layout and group order.
    uint32_t fillRot(DxParticle::RotVertex* out) const {
        uint32_t q = 0;
        for (const Group<RotColumns>& g : rot) {
            const RotColumns& c = g.c;
            for (uint32_t i = g.begin; i < g.end; ++i) {
                const ZqVector3 p = through(c.position[i], c.root[i]);
                float rect[4];
                DxParticle::frameRect(texListOf(c.owner[i]), c.frame[i].current, rect);
                const uint32_t col = argbOf(c.alpha[i].value, c.colour[i].current);
                const float hx = c.size[i].value * 0.5f;
                const float hy = c.size2[i].value * 0.5f;
                // Degrees to one of 256 table steps: 90 gives 64.0, which is step 64. A negative
                // angle such as -10 truncates to -10, and its low byte is 246.
                const uint32_t ab = lowByte(c.angle[i] * 0.7111111f);
                const float s = m_angles.s[ab];
                const float co = m_angles.c[ab];
                out[0] = {p.x, p.y, p.z, rect[2], rect[3], hx, hy, s, co, col};
                out[1] = {p.x, p.y, p.z, rect[0], rect[3], -hx, hy, s, co, col};
                out[2] = {p.x, p.y, p.z, rect[2], rect[1], hx, -hy, s, co, col};
                out[3] = {p.x, p.y, p.z, rect[0], rect[1], -hx, -hy, s, co, col};
                out += 4;
                ++q;
            }
        }
        return q;
    }

    // Four vertices per line particle, in the engine's vertex layout and group order.
    uint32_t fillLine(DxParticle::LineVertex* out) const {
        uint32_t q = 0;
        for (const Group<LineColumns>& g : line) {
            const LineColumns& c = g.c;
            for (uint32_t i = g.begin; i < g.end; ++i) {
                const ZqVector3 h = through(c.head[i], c.root[i]);
                const ZqVector3 t = through(c.tail[i], c.root[i]);
                float rect[4];
                DxParticle::frameRect(texListOf(c.owner[i]), c.frame[i].current, rect);
                const uint32_t ch = argbOf(c.alpha[i].value, c.colour[i].current);
                const uint32_t ct =
                    argbOf(c.fadeTail[i] != 0 ? 0.0f : c.alpha[i].value, c.tailCurrent[i]);
                // Half the width, with opposite signs on each side. d is the head-to-tail vector,
                // shared by all four vertices.
                const float w = c.width[i].value * 0.5f;
                const ZqVector3 d = h - t;
                out[0] = {h.x, h.y, h.z, rect[0], rect[1], d.x, d.y, d.z, w, ch};
                out[1] = {h.x, h.y, h.z, rect[2], rect[1], d.x, d.y, d.z, -w, ch};
                out[2] = {t.x, t.y, t.z, rect[0], rect[3], d.x, d.y, d.z, w, ct};
                out[3] = {t.x, t.y, t.z, rect[2], rect[3], d.x, d.y, d.z, -w, ct};
                out += 4;
                ++q;
            }
        }
        return q;
    }

    // The model particles' world matrices with their roots, in group order.
    uint32_t fillModelWorlds(ZqMatrix* out) const {
        uint32_t n = 0;
        for (const Group<ModelColumns>& g : model) {
            for (uint32_t i = g.begin; i < g.end; ++i) {
                const ZqMatrix* const r = g.c.root[i];
                if (r != nullptr) {
                    out[n].mul(g.c.world[i], *r);
                } else {
                    out[n] = g.c.world[i];
                }
                ++n;
            }
        }
        return n;
    }

    // Public, so a caller can walk the groups directly. Group order is the index that emit
    // computes from blend and shape.
    std::vector<Group<RotColumns>> rot;
    std::vector<Group<LineColumns>> line;
    std::vector<Group<ModelColumns>> model;

private:
    // rec is a private copy that step moves each frame. ep is borrowed and must outlive the
    // emitter.
    struct Emitter {
        uint32_t age = 0;
        EMITDATA rec;
        EmitParam* ep = nullptr;
        bool moves = false;
    };

    static const PMTEXTURE* texListOf(const EmitParam* const ep) {
        return ep != nullptr ? ep->texList : nullptr;
    }
    static ZqVector3 through(const ZqVector3& p, const ZqMatrix* const root) {
        return root != nullptr ? ZqVector3(p).rotTrans(*root) : p;
    }
    // The low byte of trunc(v) in single precision (0 for NaN and below -2^31).
    static uint32_t lowByte(const float v) {
        if (!(v > -2147483648.0f)) {
            return 0;
        }
        return v >= 2147483648.0f ? 0xFFu : static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
    }
    // Packs the colour as ARGB. Worked: alpha 128.9 with colour (255, 0, 16) gives 0x80FF0010.
    static uint32_t argbOf(const float alpha, const Rgb& c) {
        return lowByte(alpha) << 24 | static_cast<uint32_t>(c.r) << 16 |
               static_cast<uint32_t>(c.g) << 8 | c.b;
    }
    // Sine and cosine of the 256 angle steps (a turn from -pi).
    struct AngleTable {
        float s[256];
        float c[256];
        AngleTable() {
            for (int i = 0; i < 256; ++i) {
                const float a = static_cast<float>(i) * (2.0f * 3.14159265f / 256.0f) - 3.14159265f;
                s[i] = std::sin(a);
                c[i] = std::cos(a);
            }
        }
    };
    AngleTable m_angles;

    // Ages particle i of g; true when it dies: marked for the compaction, no longer counted.
    template <class C> bool dies(Group<C>& g, const uint32_t i, const int kind) {
        const uint16_t age = ++g.c.age[i];
        const bool d = age >= g.c.life[i];
        g.dead[i] = d ? 1 : 0;
        if (d) {
            freeParticle(g.c.owner[i]);
            --m_count[kind];
        }
        return d;
    }

    void stepRot() {
        // One memo per kind per step, shared by all of the kind's groups. A neighbour with the
        // same keys and age reuses the blended colour instead of blending again.
        ColourMemo memo;
        for (Group<RotColumns>& g : rot) {
            RotColumns& c = g.c;
            for (uint32_t i = g.begin; i < g.end; ++i) {
                if (dies(g, i, 0)) {
                    continue;
                }
                const uint16_t age = c.age[i];
                const uint16_t life = c.life[i];
                const Phases& ph = c.phase[i];
                // The position advances with the velocity from before steerStep changes it. Only
                // then is the new velocity stored.
                const ZqVector3 pos = c.position[i] + c.velocity[i];
                ZqVector3 v = c.velocity[i];
                steerStep(c.motion[i], pos, v, c.acceleration[i], c.drag[i], c.steer[i], age);
                c.position[i] = pos;
                c.velocity[i] = v;
                c.angVel[i] += c.angAcc[i];
                c.angle[i] = wrapDegrees(c.angle[i] + c.angVel[i]);
                c.colour[i].setCurrent(
                    memo.packedAt(c.colour[i], age, life, ph[PHASE_COLOUR_MIDDLE]));
                c.alpha[i].step(age, life, ph[PHASE_ALPHA_IN], ph[PHASE_ALPHA_OUT]);
                c.size[i].step(age, life, ph[PHASE_SIZE_IN], ph[PHASE_SIZE_OUT]);
                c.size2[i].step(age, life, ph[PHASE_SIZE2_IN], ph[PHASE_SIZE2_OUT]);
                c.frame[i].step(age);
            }
            g.compact();
        }
    }

    void stepLine() {
        ColourMemo memo;
        for (Group<LineColumns>& g : line) {
            LineColumns& c = g.c;
            for (uint32_t i = g.begin; i < g.end; ++i) {
                if (dies(g, i, 1)) {
                    continue;
                }
                const uint16_t age = c.age[i];
                const uint16_t life = c.life[i];
                const Phases& ph = c.phase[i];
                // Length follows the SIZE2 phases and width follows the SIZE phases, the same
                // pairing that birthLine uses.
                c.length[i].step(age, life, ph[PHASE_SIZE2_IN], ph[PHASE_SIZE2_OUT]);
                c.colour[i].setCurrent(
                    memo.packedAt(c.colour[i], age, life, ph[PHASE_COLOUR_MIDDLE]));
                // Without its own tail colour, the tail takes the head's colour every step.
                if (c.ownTail[i] == 0) {
                    c.tailCurrent[i] = c.colour[i].current;
                }
                c.alpha[i].step(age, life, ph[PHASE_ALPHA_IN], ph[PHASE_ALPHA_OUT]);
                c.width[i].step(age, life, ph[PHASE_SIZE_IN], ph[PHASE_SIZE_OUT]);
                c.frame[i].step(age);

                ZqVector3 head = c.head[i];
                ZqVector3 tail = c.tail[i];
                ZqVector3 v = c.velocity[i];
                steerStep(c.motion[i], head, v, c.acceleration[i], c.drag[i], c.steer[i], age);
                const float l = c.length[i].value;
                const bool lead = c.tailLeads[i] != 0;
                const ZqVector3& dir = c.direction[i];
                // Orientation 0 points along the velocity. 1 keeps the previous head-to-tail
                // direction. 2 and 3 hang the tail from a head that stays put, along the birth
                // direction. 4 and 5 move along the fixed direction. Any other value shifts both
                // ends by the velocity.
                switch (c.orientation[i]) {
                case 0: {
                    const ZqVector3 n = ZqVector3().normalize(v);
                    if (!lead) {
                        head += v;
                        tail = head - n * l;
                    } else {
                        tail += v;
                        head = tail + n * l;
                    }
                    break;
                }
                case 1:
                    if (!lead) {
                        head += v;
                        tail = head + ZqVector3().normalize(tail - head) * l;
                    } else {
                        // The old tail is kept here because the new head direction is measured
                        // from it, with the velocity added.
                        const ZqVector3 oldTail = tail;
                        tail = oldTail + v;
                        head = tail + ZqVector3().normalize(head - oldTail + v) * l;
                    }
                    break;
                case 2:
                case 3:
                    tail = head + dir * l;
                    break;
                case 4:
                case 5:
                    if (!lead) {
                        head += v;
                        tail = head + dir * l;
                    } else {
                        tail += v;
                        head = tail + dir * l;
                    }
                    break;
                default:
                    head += v;
                    tail += v;
                    break;
                }
                c.head[i] = head;
                c.tail[i] = tail;
                c.velocity[i] = v;
            }
            g.compact();
        }
    }

    void stepModel() {
        ColourMemo memo;
        for (Group<ModelColumns>& g : model) {
            ModelColumns& c = g.c;
            for (uint32_t i = g.begin; i < g.end; ++i) {
                if (dies(g, i, 2)) {
                    // A dying model gives back its triangles. The count stops at 0 rather than
                    // wrapping.
                    m_triangles = m_triangles >= c.triangles[i] ? m_triangles - c.triangles[i] : 0;
                    continue;
                }
                const uint16_t age = c.age[i];
                const uint16_t life = c.life[i];
                const Phases& ph = c.phase[i];
                c.position[i] += c.velocity[i];
                // Worked: drag 0.1 scales the velocity by 0.9. A drag of 1.5 gives a negative
                // factor, which is clamped to 0, so the velocity becomes 0.
                if (c.drag[i] != 0.0f) {
                    const float k = 1.0f - c.drag[i];
                    c.velocity[i] *= k > 0.0f ? k : 0.0f;
                }
                c.velocity[i] += c.acceleration[i];
                c.angles[i] += c.angVel[i];
                c.angVel[i] += c.angAcc[i];
                std::array<ThreeKey, 3>& s = c.scale[i];
                // s[0] and s[2] share the SIZE phases and s[1] follows SIZE2, matching their
                // birth.
                s[0].step(age, life, ph[PHASE_SIZE_IN], ph[PHASE_SIZE_OUT]);
                s[2].step(age, life, ph[PHASE_SIZE_IN], ph[PHASE_SIZE_OUT]);
                s[1].step(age, life, ph[PHASE_SIZE2_IN], ph[PHASE_SIZE2_OUT]);
                scaleRotOf(c, i);
                c.colour[i].setCurrent(
                    memo.packedAt(c.colour[i], age, life, ph[PHASE_COLOUR_MIDDLE]));
                ThreeKey& al = c.alpha[i];
                const int change = al.step(age, life, ph[PHASE_ALPHA_IN], ph[PHASE_ALPHA_OUT]);
                // Alpha is clamped only on the side it moved toward: falling stops at 0, rising
                // stops at 255.
                if (change < 0 && al.value < 0.0f) {
                    al.value = 0.0f;
                } else if (change > 0 && al.value > 255.0f) {
                    al.value = 255.0f;
                }
                c.frame[i].step(age);
            }
            g.compact();
        }
    }

    // Fields every kind sets the same way. The colour keys take the emitter's tint.
    template <class C> static void birthCommon(C& c, const uint32_t i, const EmitContext& cx) {
        c.owner[i] = &cx.ep;
        c.root[i] = cx.ep.root;
        c.age[i] = 0;
        c.life[i] = cx.life;
        for (int p = 0; p < PHASE_COUNT; ++p) {
            c.phase[i][p] = cx.phase[p];
        }
        c.colour[i].birth(cx.rec, cx.ep.tint);
    }

    void emit(Emitter& e) {
        const EMITDATA& r = e.rec;
        // Kinds above 2 have no columns and are ignored.
        if (r.kind > 2) {
            return;
        }
        EmitParam& ep = *e.ep;
        const uint16_t base = static_cast<uint16_t>(r.particleLife);
        const uint32_t usable = CAPACITY[r.kind] - 1;
        // A full pool returns before any draw only when there is no life variation. With a
        // variation, the loop still draws variationFactor before the full check inside it.
        if (m_count[r.kind] >= usable && r.lifeVariation == 0) {
            return;
        }
        // Worked: a model with shape 2 and blend 1 goes to group 7.
        const uint32_t group = r.kind == 2 ? r.modelShape * 3 + r.blend : r.blend;
        const bool groupOk = r.blend <= 2 && (r.kind != 2 || r.modelShape <= 3);
        if (base == 0) {
            return;
        }
        // Worked: a record count of 5000 for a rotating emitter is cut to 2000 tries.
        const uint32_t tries = std::min(r.count, 2 * CAPACITY[r.kind]);
        const float f = scaleInfluence(r, ep);
        for (uint32_t n = 0; n < tries; ++n) {
            uint16_t life = base;
            if (r.lifeVariation != 0) {
                const float k = variationFactor(r.lifeVariation);
                if (!(k > 0.0f)) {
                    continue;
                }
                // Worked: base 60 with factor 0.5 gives life 30. A factor small enough to truncate
                // life to 0 skips the birth at the check below.
                life = static_cast<uint16_t>(truncI32(static_cast<double>(base) * k));
            }
            if (life == 0) {
                continue;
            }
            if (!groupOk || m_count[r.kind] >= usable) {
                return;
            }
            ++m_count[r.kind];
            ++ep.particleCount;
            EmitContext cx{r, ep, f, life, {}};
            // Phases are scaled by the same ratio as life. Phase 20 with life 30 of base 60
            // becomes 10.
            const float k = static_cast<float>(life) / static_cast<float>(base);
            for (int p = 0; p < PHASE_COUNT; ++p) {
                cx.phase[p] = r.lifeVariation == 0
                                  ? static_cast<uint16_t>(r.phases[p])
                                  : static_cast<uint16_t>(truncI32(
                                        static_cast<double>(r.phases[p]) * static_cast<double>(k)));
            }
            switch (r.kind) {
            case 0:
                birthRot(rot[group], cx);
                break;
            case 1:
                birthLine(line[group], cx);
                break;
            default:
                birthModel(model[group], cx);
                break;
            }
        }
    }

    // The calls that draw from the generator, such as randNext, randSpread, randUnitVector and
    // randFraction, must keep this order. Moving one changes every later particle for the same
    // seed.
    static void birthRot(Group<RotColumns>& g, const EmitContext& cx) {
        RotColumns& c = g.c;
        const uint32_t i = g.append();
        const EMITDATA& r = cx.rec;
        birthCommon(c, i, cx);
        const Phases& ph = c.phase[i];
        c.alpha[i].birth(r.alpha, variationFactor(r.alphaVariation), 1.0f, true, ph[PHASE_ALPHA_IN],
                         ph[PHASE_ALPHA_OUT]);
        c.size[i].birth(r.psize, variationFactor(r.sizeVariation), cx.f, false, ph[PHASE_SIZE_IN],
                        ph[PHASE_SIZE_OUT]);
        c.size2[i].birth(r.size2, variationFactor(r.size2Variation), cx.f, false,
                         ph[PHASE_SIZE2_IN], ph[PHASE_SIZE2_OUT]);
        if (r.randomAngle != 0 && r.angleStep != 0) {
            // A random angle from 0 to 359 is snapped down to a multiple of angleStep: 250 with
            // step 45 gives 225.
            const uint32_t a = static_cast<uint32_t>(randNext()) % 360u;
            c.angle[i] = static_cast<float>(a / r.angleStep * r.angleStep);
        } else {
            c.angle[i] = static_cast<float>(r.angle);
        }
        c.angVel[i] = r.randomAngVel != 0 ? randSpread(r.angVel) : r.angVel;
        c.angAcc[i] = r.randomAngAcc != 0 ? randSpread(r.angAcc) : r.angAcc;
        c.frame[i].birth(r);

        ZqVector3 pos;
        ZqVector3 centre;
        placeSpawn(cx, pos, centre);
        const ZqVector3 u = randUnitVector();
        const float fr = randFraction(10000);
        // The record's direction, spread by a random unit vector scaled per axis and by a random
        // fraction.
        const ZqVector3 d =
            r.direction + ZqVector3(r.spreadH * u.x, r.spreadV * u.y, r.spreadH * u.z) * fr;
        c.motion[i] = r.motion;
        c.position[i] = pos;
        c.steer[i] = Steering();
        c.velocity[i] = startVelocity(cx, directionPart(cx, d, pos, centre, true, &c.steer[i]));
        c.acceleration[i] = startAcceleration(cx);
        c.drag[i] = r.drag;
    }

    static void birthLine(Group<LineColumns>& g, const EmitContext& cx) {
        LineColumns& c = g.c;
        const uint32_t i = g.append();
        const EMITDATA& r = cx.rec;
        birthCommon(c, i, cx);
        const Phases& ph = c.phase[i];
        c.ownTail[i] = r.lineOwnTail;
        c.fadeTail[i] = r.lineFadeTail;
        // Without its own tail, the tail starts with the head's start colour. Otherwise it uses
        // colourTail, tinted when tintPct is set.
        c.tailCurrent[i] = r.lineOwnTail == 0 ? c.colour[i].start
                           : r.tintPct != 0   ? tintColour(r.colourTail, cx.ep.tint, r.tintPct)
                                              : r.colourTail;
        c.alpha[i].birth(r.alpha, variationFactor(r.alphaVariation), 1.0f, true, ph[PHASE_ALPHA_IN],
                         ph[PHASE_ALPHA_OUT]);
        c.width[i].birth(r.psize, variationFactor(r.sizeVariation), cx.f, false, ph[PHASE_SIZE_IN],
                         ph[PHASE_SIZE_OUT]);
        c.frame[i].birth(r);

        ZqVector3 pos;
        ZqVector3 centre;
        placeSpawn(cx, pos, centre);
        c.head[i] = pos;
        c.tail[i] = pos;
        const ZqVector3 d = r.direction + axisSpread(r);
        c.motion[i] = r.motion;
        c.steer[i] = Steering();
        c.velocity[i] = startVelocity(cx, directionPart(cx, d, pos, centre, true, &c.steer[i]));
        c.acceleration[i] = startAcceleration(cx);
        c.drag[i] = r.drag;

        c.orientation[i] = r.lineOrient;
        c.tailLeads[i] = r.lineTailLeads;
        // Length keys come from size2. Orientations 2 and 3 replace the middle key with the
        // distance from the spawn point to their target.
        float keys[3] = {r.size2[0], r.size2[1], r.size2[2]};
        ZqVector3 dir(0.0f, 1.0f, 0.0f);
        switch (r.lineOrient) {
        case 2:
            dir = r.position2 - pos;
            keys[1] = dir.length();
            break;
        case 3:
            dir = cx.ep.look - pos;
            keys[1] = dir.length();
            break;
        case 4:
            dir = cx.ep.fixedDirection;
            break;
        case 5:
            dir = cx.ep.motion2;
            break;
        default:
            break;
        }
        // Orientations 0, 1 and any other value keep the default up direction before normalizing.
        c.direction[i].normalize(dir);
        c.length[i].birth(keys, variationFactor(r.size2Variation), 1.0f, false, ph[PHASE_SIZE2_IN],
                          ph[PHASE_SIZE2_OUT]);
    }

    void birthModel(Group<ModelColumns>& g, const EmitContext& cx) {
        ModelColumns& c = g.c;
        const uint32_t i = g.append();
        const EMITDATA& r = cx.rec;
        birthCommon(c, i, cx);
        const Phases& ph = c.phase[i];
        c.shape[i] = r.modelShape;
        c.segments[i] = static_cast<uint16_t>(r.modelSegments);
        c.shapeParam[i] = r.modelParam;
        c.shapeFlag[i] = r.modelFlag;
        const uint32_t sh = r.modelShape;
        // Worked: shape 0 gives 2 triangles and shape 1 gives 4. Shape 2 with 8 segments gives 16.
        // Any other shape gives its segment count.
        c.triangles[i] = sh == 0 ? 2 : sh == 1 ? 4 : sh == 2 ? 2u * c.segments[i] : c.segments[i];
        m_triangles += c.triangles[i];
        c.alpha[i].birth(r.alpha, variationFactor(r.alphaVariation), 1.0f, true, ph[PHASE_ALPHA_IN],
                         ph[PHASE_ALPHA_OUT]);
        std::array<ThreeKey, 3>& s = c.scale[i];
        s[0].birth(r.psize, variationFactor(r.sizeVariation), cx.f, false, ph[PHASE_SIZE_IN],
                   ph[PHASE_SIZE_OUT]);
        // The z scale starts equal to x and then steps with the same phases.
        s[2] = s[0];
        s[1].birth(r.size2, variationFactor(r.size2Variation), cx.f, false, ph[PHASE_SIZE2_IN],
                   ph[PHASE_SIZE2_OUT]);
        float angle[3];
        float vel[3];
        for (int a = 0; a < 3; ++a) {
            // A random angle is snapped down to multiples of the truncated step: 100 with step 30
            // gives 90. A fixed angle is the truncated record value.
            const int32_t stp = truncI32(r.modelAngle[a]);
            if (r.modelRandomAngle[a] != 0) {
                int32_t deg = static_cast<int32_t>(static_cast<uint32_t>(randNext()) % 360u);
                if (r.modelAngle[a] >= 1.0f && stp >= 1) {
                    deg = deg / stp * stp;
                }
                angle[a] = static_cast<float>(deg);
            } else {
                angle[a] = static_cast<float>(stp);
            }
        }
        for (int a = 0; a < 3; ++a) {
            const float v = r.modelAngVel[a];
            // A random angular velocity below 0.01 in size becomes 0 without drawing.
            vel[a] =
                r.modelRandomAngVel[a] == 0 ? v : (std::fabs(v) < 0.01f ? 0.0f : randSpread(v));
        }
        c.angles[i].set(angle[0] * DEG, angle[1] * DEG, angle[2] * DEG);
        c.angVel[i].set(vel[0] * DEG, vel[1] * DEG, vel[2] * DEG);
        // Angular acceleration is a per-axis multiple of the angular velocity already in radians.
        c.angAcc[i].set(r.modelAngAcc[0] * c.angVel[i].x, r.modelAngAcc[1] * c.angVel[i].y,
                        r.modelAngAcc[2] * c.angVel[i].z);
        c.frame[i].birth(r);

        const ZqVector3 pos = spawnPoint(r);
        const ZqVector3 centre = r.position * cx.f;
        // Local models start from identity. Others carry the emitter's transform.
        c.frameMatrix[i] = r.local != 0 ? ZqMatrix(1.0f) : cx.ep.transform;
        const ZqVector3 d = r.direction + axisSpread(r);
        ZqVector3 part;
        // Motion 0 uses the spread direction as it is. 5 and 6 use the record's direction alone,
        // although axisSpread was already called above.
        switch (r.motion) {
        case 0:
            part = d;
            break;
        case 5:
        case 6:
            part = r.direction;
            break;
        default:
            part = directionPart(cx, d, pos, centre, false, nullptr);
            break;
        }
        c.position[i] = pos;
        c.velocity[i] = startVelocity(cx, part);
        c.acceleration[i] = r.accelFrame;
        // The plain acceleration is rotated by the inverse of the emitter's rotation, with its
        // translation cleared. It is added only when its y part exceeds 0.001 in size.
        if (std::fabs(r.accelPlain.y) > 0.001f) {
            ZqMatrix inv = cx.ep.transform;
            inv.setTrans(0.0f, 0.0f, 0.0f);
            inv.inverse();
            c.acceleration[i] += ZqVector3(r.accelPlain).rot(inv);
        }
        c.drag[i] = r.drag;
        // Forces scaleRotOf to build scaleRot and world on this first call.
        c.shapeValid[i] = 0;
        scaleRotOf(c, i);
    }

    // In start order. step walks them from the last to the first.
    std::vector<Emitter> emitters;
    uint32_t m_count[3] = {};
    // Live model triangles: added per birth and removed, never below 0, per death.
    uint32_t m_triangles = 0;
};

} // namespace soa
