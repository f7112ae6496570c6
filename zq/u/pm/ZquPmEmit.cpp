/*
 * Builds emitter transforms as scaling, then rotations about Y, X and Z, then translation. A
 * cached variant rebuilds the scale and rotation part only when its inputs change. The file
 * samples spawn points over the record's shapes and places the spawn point and emitter centre into
 * effect space. It also forms start velocity and acceleration from the record and the running
 * effect. Every random value comes from the shared generator, so the order of draws within each
 * function fixes the particle sequence.
 */
#include "zq/u/pm/ZquPmEmit_internal.h"

#include <cmath>
#include <cstring>

ZQPM_BEGIN

namespace ZquPm {

namespace {

constexpr float DEG = 0.017453292f;

// u01 lies in [0, 0.9999] and s11 in [-0.9999, 0.9999]. ang lies in [-3.1414, 3.1414] radians,
// close to a full turn.
float u01() {
    return randFraction(10000);
}
float s11() {
    return randSignedFraction(10000);
}
float ang() {
    return randSignedFraction(31415);
}

} // namespace

ZqMatrix scaleRotation(const float sx, const float sy, const float sz, const float ax,
                       const float ay, const float az) {
    ZqMatrix m;
    m.setScale(sx, sy, sz);
    ZqMatrix r;
    // Rotations are multiplied on in the order Y, X, Z. Swapping them changes the orientation of
    // any record with two or more nonzero angles.
    m.mul(r.setRotY(ay));
    m.mul(r.setRotX(ax));
    m.mul(r.setRotZ(az));
    return m;
}

ZqMatrix emitterTransform(const EMITDATA& rec, const float f) {
    // Half the size is used as the scale. For example, size.x = 4 with f = 1.5 scales X by 3.
    // Angles are stored in degrees and converted here.
    ZqMatrix m = scaleRotation(rec.size.x * f * 0.5f, rec.size.y * f * 0.5f, rec.size.z * f * 0.5f,
                               rec.rotation.x * DEG, rec.rotation.y * DEG, rec.rotation.z * DEG);
    m.setTrans(rec.position.x * f, rec.position.y * f, rec.position.z * f);
    return m;
}

ZqMatrix emitterTransform(const EMITDATA& rec, const float f, TransformCache& cache) {
    const float key[6] = {rec.size.x * f * 0.5f, rec.size.y * f * 0.5f, rec.size.z * f * 0.5f,
                          rec.rotation.x,        rec.rotation.y,        rec.rotation.z};
    // The key is compared bit for bit, so any change to the scaled size or the raw angles rebuilds
    // the matrix. Translation is set on the copy afterwards, so moving the emitter never
    // invalidates the cache.
    if (!cache.valid || std::memcmp(key, cache.key, sizeof(key)) != 0) {
        cache.scaleRot = scaleRotation(key[0], key[1], key[2], rec.rotation.x * DEG,
                                       rec.rotation.y * DEG, rec.rotation.z * DEG);
        std::memcpy(cache.key, key, sizeof(key));
        cache.valid = true;
    }
    ZqMatrix m = cache.scaleRot;
    m.setTrans(rec.position.x * f, rec.position.y * f, rec.position.z * f);
    return m;
}

ZqVector3 spawnPoint(const EMITDATA& rec) {
    ZqVector3 p(0.0f, 0.0f, 0.0f);
    switch (rec.shape) {
    case 1: {
        const float u = u01();
        // Shape 1 interpolates between the two positions without the transform. u = 0 gives
        // position2, and u near 1 gives position.
        return rec.position * u + rec.position2 * (1.0f - u);
    }
    case 2: {
        const float t = ang();
        // The square root of a uniform radius spreads points evenly by area over the unit disc in
        // the XZ plane. Shape 3 uses radius 1, giving the rim only.
        const float r = std::sqrt(u01());
        p.set(std::sin(t) * r, 0.0f, std::cos(t) * r);
        break;
    }
    case 3: {
        const float t = ang();
        p.set(std::sin(t), 0.0f, std::cos(t));
        break;
    }
    case 4: {
        const float a = s11();
        const float b = s11();
        p.set(a, 0.0f, b);
        break;
    }
    case 5: {
        const float a = s11();
        const float b = s11();
        const float c = s11();
        p.set(a, b, c);
        break;
    }
    case 6: {
        // Shape 6 draws the radius before the angle, unlike shape 2. Keeping each case's draw
        // order keeps existing sequences.
        const float r = std::sqrt(u01());
        const float t = ang();
        const float s = s11();
        p.set(std::sin(t) * r, s, std::cos(t) * r);
        break;
    }
    case 7: {
        const float t = ang();
        const float s = s11();
        p.set(std::sin(t), s, std::cos(t));
        break;
    }
    case 8: {
        // The cube root of a uniform value spreads points evenly through the unit ball. Shape 9
        // omits it, so its points lie on the sphere surface.
        const float c = std::pow(u01(), 0.33333334f);
        const float s = s11();
        const float t = ang();
        const float q = std::sqrt(1.0f - s * s);
        p.set(std::sin(t) * q * c, s * c, std::cos(t) * q * c);
        break;
    }
    case 9: {
        const float s = s11();
        const float t = ang();
        const float q = std::sqrt(1.0f - s * s);
        p.set(std::sin(t) * q, s, std::cos(t) * q);
        break;
    }
    default:
        // Unknown shapes draw nothing and return the record position untransformed.
        return rec.position;
    }
    return p.rotTrans(rec.transform);
}

void placeSpawn(const EmitContext& cx, ZqVector3& p, ZqVector3& b) {
    p = spawnPoint(cx.rec);
    // Only the centre is multiplied by f. p comes from spawnPoint unchanged.
    b = cx.rec.position * cx.f;
    if (cx.rec.local != 0) {
        return;
    }
    if (!isMoving(cx.ep)) {
        p += cx.ep.position;
        b += cx.ep.position;
    } else {
        // rotTrans is called here for its effect on the vector, so p and b are transformed in
        // place.
        p.rotTrans(cx.ep.transform);
        b.rotTrans(cx.ep.transform);
    }
}

ZqVector3 startVelocity(const EmitContext& cx, const ZqVector3& part) {
    // For example, effectVelocityPct = 50 adds half the effect velocity, and a negative percentage
    // adds it reversed.
    const float pct = static_cast<float>(cx.rec.effectVelocityPct) * 0.01f;
    return part + cx.ep.velocity * pct + cx.ep.motion2 * cx.rec.motion2Weight;
}

ZqVector3 startAcceleration(const EmitContext& cx) {
    ZqVector3 a1 = cx.rec.accelFrame;
    if (isMoving(cx.ep)) {
        // Only the frame part turns with a moving effect. accelPlain is always added unrotated.
        a1.rotTrans(cx.ep.transform);
    }
    return a1 + cx.rec.accelPlain;
}

ZqVector3 axisSpread(const EMITDATA& rec) {
    // x and z share spreadH. Drawing z first keeps the sequence that the callers' values depend
    // on.
    const float z = randSpread(rec.spreadH);
    const float y = randSpread(rec.spreadV);
    const float x = randSpread(rec.spreadH);
    return ZqVector3(x, y, z);
}

} // namespace ZquPm

ZQPM_END
