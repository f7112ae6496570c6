// Line particles: birth and per-step update.
#include "zq/u/pm/ParticleMotion_internal.h"
#include "zq/u/pm/ParticlePool_internal.h"

ZQPM_BEGIN

using namespace ZquPm;

// Emits the pool's template members for LineParticle; their definitions sit in
// ParticlePool_internal.h.
template class ParticlePool<LineParticle>;

void LineParticleManager::emit(const uint16_t index, const EmitContext& cx) {
    LineParticle& p = at(index);
    const EMITDATA& r = cx.rec;
    birthCommon(p, ownRoot(index), cx);
    p.colour.birth(r, cx.ep.tint);
    p.ownTail = r.lineOwnTail;
    p.fadeTail = r.lineFadeTail;
    p.tailFixed = p.colour.start;
    // The tail colour is the body's start colour unless the line has its own tail colour, tinted
    // by tintPct when that is non-zero.
    if (r.lineOwnTail != 0) {
        p.tailFixed =
            r.tintPct != 0 ? tintColour(r.colourTail, cx.ep.tint, r.tintPct) : r.colourTail;
    }
    p.tailCurrent = p.tailFixed;
    p.alpha.birth(r.alpha, variationFactor(r.alphaVariation), 1.0f, true, p.phase[PHASE_ALPHA_IN],
                  p.phase[PHASE_ALPHA_OUT]);
    p.width.birth(r.psize, variationFactor(r.sizeVariation), cx.f, false, p.phase[PHASE_SIZE_IN],
                  p.phase[PHASE_SIZE_OUT]);
    p.frame.birth(r);

    ZqVector3 pos;
    ZqVector3 centre;
    placeSpawn(cx, pos, centre);
    p.head = pos;
    p.tail = pos;
    const ZqVector3 d = r.direction + axisSpread(r);
    p.motion = r.motion;
    Steering& st = m_steer[index];
    // Cleared because the index may have held another particle; directionPart fills it only in
    // modes 3 and 4.
    st = Steering();
    p.velocity = startVelocity(cx, directionPart(cx, d, pos, centre, true, &st));
    p.acceleration = startAcceleration(cx);
    p.drag = r.drag;

    p.orientation = r.lineOrient;
    p.tailLeads = r.lineTailLeads;
    float keys[3] = {r.size2[0], r.size2[1], r.size2[2]};
    ZqVector3 dir(0.0f, 1.0f, 0.0f);
    // Orientations 2 and 3 aim at position2 or the look point and put that distance in the middle
    // length key; 4 and 5 take a direction from the effect; others point up the y axis.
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
    p.direction.normalize(dir);
    p.length.birth(keys, variationFactor(r.size2Variation), 1.0f, false, p.phase[PHASE_SIZE2_IN],
                   p.phase[PHASE_SIZE2_OUT]);
}

void LineParticleManager::update() {
    ColourMemo memo;
    walk([this, &memo](const uint16_t i) {
        LineParticle& p = at(i);
        ++p.age;
        // Age rises first: a life of 3 is freed on its third step, a life of 0 or 1 on its first.
        if (p.age >= p.life) {
            free(i);
            return;
        }
        p.length.step(p.age, p.life, p.phase[PHASE_SIZE2_IN], p.phase[PHASE_SIZE2_OUT]);
        const uint32_t c = memo.packedAt(p.colour, p.age, p.life, p.phase[PHASE_COLOUR_MIDDLE]);
        p.colour.setCurrent(c);
        // Without its own tail colour the tail follows the body colour each step.
        if (p.ownTail == 0) {
            ColourKeys::unpack(c, p.tailCurrent);
        }
        p.alpha.step(p.age, p.life, p.phase[PHASE_ALPHA_IN], p.phase[PHASE_ALPHA_OUT]);
        p.width.step(p.age, p.life, p.phase[PHASE_SIZE_IN], p.phase[PHASE_SIZE_OUT]);
        p.frame.step(p.age);

        // Worked on in locals and stored once: reading back a vector just stored field by
        // field stalls the step.
        ZqVector3 head = p.head;
        ZqVector3 tail = p.tail;
        ZqVector3 v = p.velocity;
        // Steering changes v before the move, so the line moves with this step's velocity.
        steerStep(p.motion, head, v, p.acceleration, p.drag, m_steer[i], p.age);
        const float l = p.length.value;
        const bool lead = p.tailLeads != 0;
        switch (p.orientation) {
        case 0: {
            const ZqVector3 n = ZqVector3().normalize(v);
            if (!lead) {
                head += v;
                // Head (0,0,0), v (0,2,0) and length 3 give head (0,2,0) and tail (0,-1,0).
                tail = head - n * l;
            } else {
                tail += v;
                head = tail + n * l;
            }
            break;
        }
        case 1:
            // Without a leading tail, the head moves by v and the tail is pulled to length l along
            // the line back to its old place.
            if (!lead) {
                head += v;
                tail = head + ZqVector3().normalize(tail - head) * l;
            } else {
                const ZqVector3 oldTail = tail;
                tail = oldTail + v;
                head = tail + ZqVector3().normalize(head - oldTail + v) * l;
            }
            break;
        case 2:
        case 3:
            // The head is not moved by v here; the tail is laid l along the birth direction.
            tail = head + p.direction * l;
            break;
        case 4:
        case 5:
            // The leading end moves by v and the other hangs l along the birth direction.
            if (!lead) {
                head += v;
                tail = head + p.direction * l;
            } else {
                tail += v;
                head = tail + p.direction * l;
            }
            break;
        default:
            head += v;
            tail += v;
            break;
        }
        p.head = head;
        p.tail = tail;
        p.velocity = v;
    });
}

ZQPM_END
