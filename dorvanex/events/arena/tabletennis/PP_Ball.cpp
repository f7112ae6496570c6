/*
 * Shows and moves the table tennis ball. update steps the flight while it is active, feeds its
 * position to the colour trail, turns the model by the flight's velocity, and places the model at
 * the flight's position. draw casts the ball's shadow on the surface under it, restores the floor
 * height for the shadows that follow, then queues the trail. setup replaces the flight with one
 * whose radius is the loaded model's height.
 */
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"

#include "dorvanex/events/arena/common/ArenaMath.h"
#include "dorvanex/events/arena/common/CColorTrack.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "zq/zq.h"

#include <cmath>

using namespace pingpang;

namespace {

using manifest_row::tabletennis::BALL_MODEL;
using manifest_row::tabletennis::BALL_TEXTURE;
// The shared counter starts again once it passes this.
constexpr uint32_t SAMPLE_COUNTER_WRAP = 1000;
// The floor plane the other shadows fall on.
constexpr float FLOOR_SHADOW_HEIGHT = 5.0f;
// Spin: turns per frame by speed over 180 x time scale, clamped.
constexpr float SPIN_SPEED = 180.0f;
// A horizontal speed below this on both x and z counts as still, and the ball turns only on its
// vertical speed.
constexpr float STILL = 0.00001f;
// The fixed yaw added on each update when the ball moves sideways.
constexpr float YAW = 0.03f;

// A sign of 0 gives the positive magnitude.
float signed_(const float magnitude, const float sign) {
    return sign < 0.0f ? -magnitude : magnitude;
}

} // namespace

PP_Ball::PP_Ball(CPingPangFlightHost* const host, const CColorTrackOwner* const trailOwner,
                 const int32_t difficulty)
    : m_pHost(host), m_pFlight(std::make_unique<CPingPangFlight>(difficulty, DEFAULT_RADIUS)),
      m_pTrail(std::make_unique<CPPColorTrack>(trailOwner)) {}

PP_Ball::~PP_Ball() = default;

bool PP_Ball::requestResources() {
    const CResourceRequest list[] = {{BALL_MODEL, KIND_MODEL},
                                     {BALL_TEXTURE, KIND_TEXTURE},
                                     {manifest_row::arena::TRAIL_TEXTURE, KIND_TEXTURE},
                                     {0, KIND_NONE}};
    CResourceManager::getInstance()->requestList(list, CResourceManager::BANK_CHAPTER);
    return true;
}

bool PP_Ball::setup() {
    const CResourceManager* const resources = CResourceManager::getInstance();
    m_pTrail->setTexture(
        resources->getTexture(manifest_row::arena::TRAIL_TEXTURE, CResourceManager::BANK_CHAPTER));
    // The model is loaded only when none is present yet.
    if (getModel() == nullptr && !load(BALL_MODEL)) {
        return false;
    }
    setShadowEnable(true);
    // The ball's height above its centre at its drawn scale is its radius for every contact.
    const float top = getModel()->getBoundingBox().getMaxY() * SCALE;
    if (std::isfinite(top) && top > 0.0f) {
        // This builds a new flight that keeps only the old flight's limit, so any position set
        // before setup is replaced by the new flight's.
        m_pFlight = std::make_unique<CPingPangFlight>(m_pFlight->getLimit(), top);
    }
    place();
    return true;
}

void PP_Ball::setTrailView(const int32_t view) {
    m_pTrail->setView(view);
}

void PP_Ball::setTrailVisible(const bool on) {
    m_pFlight->setTrailVisible(on);
    m_pTrail->setActive(on);
}

void PP_Ball::setPosition(const ZqVector3& p) {
    m_pFlight->setPosition(p);
    place();
}

void PP_Ball::resetOrientation() {
    m_spin = ZqMatrix::UNIT;
    place();
}

void PP_Ball::update(const float dt) {
    CPingPangFlight& f = *m_pFlight;
    if (f.isActive()) {
        f.step(dt, *m_pHost);
        if (f.isTrailVisible()) {
            // The counter is shared by all balls and increments after it is read. Calls 0, 2, 4 …
            // sample. At the wrap both call 1000 and the next call 0 sample.
            const uint32_t call = m_sampleCounter++;
            if (m_sampleCounter > SAMPLE_COUNTER_WRAP) {
                m_sampleCounter = 0;
            }
            if (call % 2 == 0) {
                m_pTrail->addSample(f.getPosition());
            }
        } else {
            m_pTrail->clearSamples();
        }
        spin();
    }
    // The trail follows the flight's view of it; an inactive trail shrinks from its new end.
    m_pTrail->setActive(f.isTrailVisible());
    // While the flight is inactive or the trail is hidden, one sample is removed per update.
    if (!f.isActive() || !f.isTrailVisible()) {
        m_pTrail->removeSample();
    }
    place();
}

// The rotations accumulate in m_spin until resetOrientation.
void PP_Ball::spin() {
    const ZqVector3& v = m_pFlight->getVelocity();
    const float scale = m_pFlight->getTimeScale();
    if (std::fabs(v.x) < STILL && std::fabs(v.z) < STILL) {
        // Example for a straight fall: v = (0, −360, 0) at scale 1 gives 2, clamped to 0.5, halved
        // to 0.25, and made negative. That applies rotZ(0.25) and rotX(0.25).
        const float a =
            signed_(0.5f * clampFloat(std::fabs(v.y) / SPIN_SPEED * scale, 0.1f, 0.5f), v.y);
        m_spin.rotZ(-a);
        m_spin.rotX(-a);
        return;
    }
    const float a =
        signed_(0.7f * clampFloat(std::fabs(v.x) / SPIN_SPEED * scale, 0.2f, 0.7f), v.x);
    const float b = signed_(clampFloat(std::fabs(v.z) / SPIN_SPEED * scale, 0.15f, 0.3f), v.z);
    m_spin.rotZ(-a);
    m_spin.rotX(-b);
    m_spin.rotY(v.x * v.z <= 0.0f ? -YAW : YAW);
}

void PP_Ball::place() {
    // The scale is applied to a copy, so m_spin stays unscaled and repeated turns do not compound
    // it.
    ZqMatrix m = m_spin;
    m._11 *= SCALE;
    m._12 *= SCALE;
    m._13 *= SCALE;
    m._21 *= SCALE;
    m._22 *= SCALE;
    m._23 *= SCALE;
    m._31 *= SCALE;
    m._32 *= SCALE;
    m._33 *= SCALE;
    m.setTrans(m_pFlight->getPosition());
    setMatrix(m);
}

void PP_Ball::draw(const float dt) {
    CRenderQueue* const queue = CRenderQueue::getInstance();
    if (queue != nullptr) {
        // The shadow is cast on the flight's surface height for the ball itself.
        queue->calcShadowMatrix(SHADOW_LIGHT, ZqVector3(0.0f, m_pFlight->shadowHeight(), 0.0f), UP,
                                true);
    }
    CKeyItem::draw(dt);
    if (queue != nullptr) {
        // The floor height is restored for the other items' shadows. Without a render queue, the
        // ball still draws but no shadow matrix is set.
        queue->calcShadowMatrix(SHADOW_LIGHT, ZqVector3(0.0f, FLOOR_SHADOW_HEIGHT, 0.0f), UP, true);
    }
    queueColorTrack(m_pTrail.get());
}
