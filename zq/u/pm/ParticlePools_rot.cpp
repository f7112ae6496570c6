// Rotating particles: birth and per-step update.
#include "zq/u/pm/ParticleMotion_internal.h"
#include "zq/u/pm/ParticlePool_internal.h"

ZQPM_BEGIN

using namespace ZquPm;

template class ParticlePool<RotParticle>;

namespace ZquPm {

// Start angle, angular velocity and acceleration of a rotating particle (degrees).
void birthRotation(const EMITDATA& r, float& angle, float& vel, float& acc) {
    // The angle is drawn only when both randomAngle and angleStep are nonzero, and the draw is
    // snapped down to a multiple of angleStep by integer division. For example, a draw of 137 with
    // step 45 gives 137 / 45 * 45 = 135. The draw goes through uint32_t, so it lies in 0..359.
    if (r.randomAngle != 0 && r.angleStep != 0) {
        const uint32_t a = static_cast<uint32_t>(randNext()) % 360u;
        angle = static_cast<float>(a / r.angleStep * r.angleStep);
    } else {
        angle = static_cast<float>(r.angle);
    }
    // Velocity is drawn before acceleration. Both come after any angle draw, and keeping this
    // order keeps the generator sequence for every later particle.
    vel = r.randomAngVel != 0 ? randSpread(r.angVel) : r.angVel;
    acc = r.randomAngAcc != 0 ? randSpread(r.angAcc) : r.angAcc;
}

} // namespace ZquPm

void RotParticleManager::emit(const uint16_t index, const EmitContext& cx) {
    RotParticle& p = at(index);
    const EMITDATA& r = cx.rec;
    // Every later birth call reads the shared generator in this order. Reordering these calls
    // changes which draws each value receives.
    birthCommon(p, ownRoot(index), cx);
    p.colour.birth(r, cx.ep.tint);
    // Alpha is passed 1.0f where both sizes take cx.f, so the effect scale influence never reaches
    // alpha.
    p.alpha.birth(r.alpha, variationFactor(r.alphaVariation), 1.0f, true, p.phase[PHASE_ALPHA_IN],
                  p.phase[PHASE_ALPHA_OUT]);
    p.size.birth(r.psize, variationFactor(r.sizeVariation), cx.f, false, p.phase[PHASE_SIZE_IN],
                 p.phase[PHASE_SIZE_OUT]);
    p.size2.birth(r.size2, variationFactor(r.size2Variation), cx.f, false, p.phase[PHASE_SIZE2_IN],
                  p.phase[PHASE_SIZE2_OUT]);
    birthRotation(r, p.angle, p.angVel, p.angAcc);
    p.frame.birth(r);

    ZqVector3 pos;
    ZqVector3 centre;
    placeSpawn(cx, pos, centre);
    const ZqVector3 u = randUnitVector();
    // f lies in [0, 0.9999], so d ranges from direction itself up to nearly the full spread along
    // u. spreadH scales the X and Z parts of u, and spreadV scales the Y part.
    const float f = randFraction(10000);
    const ZqVector3 d =
        r.direction + ZqVector3(r.spreadH * u.x, r.spreadV * u.y, r.spreadH * u.z) * f;
    p.motion = r.motion;
    p.position = pos;
    Steering& st = m_steer[index];
    // The steering slot is indexed like the particle, and a freed index is reused. Resetting it
    // here keeps a new particle from inheriting the steering state of the particle that held the
    // slot before.
    st = Steering();
    p.velocity = startVelocity(cx, directionPart(cx, d, pos, centre, true, &st));
    p.acceleration = startAcceleration(cx);
    p.drag = r.drag;
}

void RotParticleManager::update() {
    ColourMemo memo;
    walk([this, &memo](const uint16_t i) {
        RotParticle& p = at(i);
        ++p.age;
        // Age is incremented before the test, so a particle is freed on the step its age reaches
        // life, and it does not move on that step.
        if (p.age >= p.life) {
            free(i);
            return;
        }
        // Worked on in locals and stored once (see the line particles' step).
        const ZqVector3 pos = p.position + p.velocity;
        ZqVector3 v = p.velocity;
        steerStep(p.motion, pos, v, p.acceleration, p.drag, m_steer[i], p.age);
        p.position = pos;
        p.velocity = v;
        // Angular velocity is updated before the angle, so the acceleration counts on the very
        // step it applies. wrapDegrees keeps the stored angle bounded.
        p.angVel += p.angAcc;
        p.angle = wrapDegrees(p.angle + p.angVel);
        p.colour.setCurrent(memo.packedAt(p.colour, p.age, p.life, p.phase[PHASE_COLOUR_MIDDLE]));
        p.alpha.step(p.age, p.life, p.phase[PHASE_ALPHA_IN], p.phase[PHASE_ALPHA_OUT]);
        p.size.step(p.age, p.life, p.phase[PHASE_SIZE_IN], p.phase[PHASE_SIZE_OUT]);
        p.size2.step(p.age, p.life, p.phase[PHASE_SIZE2_IN], p.phase[PHASE_SIZE2_OUT]);
        p.frame.step(p.age);
    });
}

ZQPM_END
