#include "dorvanex/events/track/javelin/CJavelinSpear.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

#include <cmath>

using namespace javelin;

namespace {

constexpr float QUARTER_PI = ZQ_PI / 4.0f;
// The curve reaches parameter 2/3 at the apex time.
constexpr float APEX_PARAMETER = 2.0f / 3.0f;
// The release moves the spear by its reach of one frame at 60 frames a second, scaled to the
// frame's length.
constexpr float FRAME_60_MS = 1000.0f / 60.0f;

} // namespace

CJavelinSpear::CJavelinSpear(const int32_t character)
    : m_modelRow(manifest_row::javelin::SPEAR_MODELS[CPlayerBase::characterIndex(character)]) {
    setDrawEnable(false);
}

bool CJavelinSpear::requestResources() {
    const CResourceRequest list[] = {{m_modelRow, KIND_MODEL}, {0, KIND_NONE}};
    CResourceManager::getInstance()->requestList(list, CResourceManager::BANK_CHAPTER);
    return true;
}

bool CJavelinSpear::setup() {
    if (getModel() == nullptr && !load(m_modelRow)) {
        return false;
    }
    setShadowEnable(true);
    setDrawEnable(false);
    return true;
}

ZqVector3 CJavelinSpear::curve(const float s) const {
    const float a = (1.0f - s) * (1.0f - s);
    const float b = 2.0f * (1.0f - s) * s;
    const float c = s * s;
    return ZqVector3(a * m_p0.x + b * m_p1.x + c * m_p2.x, a * m_p0.y + b * m_p1.y + c * m_p2.y,
                     a * m_p0.z + b * m_p1.z + c * m_p2.z);
}

void CJavelinSpear::launch(const float power, const float angle, const ZqVector3& hand) {
    m_flight = Flight::RELEASE;
    m_time = 0.0f;
    m_passedApexTime = false;
    m_speed = power * SPEAR_FULL_SPEED;
    m_angle = angle;
    m_position = hand;
    m_p0 = ZqVector3(THROW_LINE_X, LAUNCH_HEIGHT, hand.z);
    m_apexTime = std::sin(angle) * m_speed / GRAVITY * 1000.0f;
    const float reach = m_speed * m_apexTime / 1000.0f;
    m_p1 = ZqVector3(m_p0.x + std::cos(angle) * reach, m_p0.y + std::sin(angle) * reach, m_p0.z);
    // The end point lies half the rise's run beyond the control point, on the ground.
    const float third = 1.0f / 3.0f;
    m_p2 = ZqVector3(m_p1.x + (m_p1.x - m_p0.x) * third / (1.0f - third), 0.0f, 0.0f);
    const float denominator = m_p0.y + m_p2.y - 2.0f * m_p1.y;
    const float apexS = denominator != 0.0f ? (m_p0.y - m_p1.y) / denominator : 0.0f;
    m_apex = curve(apexS);
    m_mid = curve(0.5f);
    setDrawEnable(true);
    place();
}

// The flight starts where the curve stands at the release time (the spear's first curve
// position), so that a shot aimed at the spear as it starts sees it there.
void CJavelinSpear::startFlight() {
    m_flight = Flight::FLYING;
    m_time = RELEASE_MS;
    followCurve();
    place();
}

void CJavelinSpear::followCurve() {
    float s = APEX_PARAMETER;
    if (m_apexTime > 0.0f) {
        float d = (m_apexTime - m_time) / m_apexTime;
        if (m_time > m_apexTime) {
            d = std::fabs(d);
            m_passedApexTime = true;
            s = APEX_PARAMETER * (1.0f + 2.0f * d);
        } else {
            s = APEX_PARAMETER * (1.0f - d);
        }
    } else {
        m_passedApexTime = true;
    }
    m_position = curve(s);
    const float dx = 2.0f * (1.0f - s) * (m_p1.x - m_p0.x) + 2.0f * s * (m_p2.x - m_p1.x);
    const float dy = 2.0f * (1.0f - s) * (m_p1.y - m_p0.y) + 2.0f * s * (m_p2.y - m_p1.y);
    m_angle = dx != 0.0f ? std::atan(dy / dx) : -ZQ_HALF_PI;
}

void CJavelinSpear::reset() {
    m_position = m_p0 = m_p1 = m_p2 = m_apex = m_mid = ZqVector3(0.0f, 0.0f, 0.0f);
    m_angle = 0.0f;
    m_passedApexTime = false;
    m_apexTime = m_speed = m_time = 0.0f;
    m_flight = Flight::LANDED;
    setDrawEnable(false);
}

ZqVector3 CJavelinSpear::getTip() const {
    return ZqVector3(m_position.x + std::cos(m_angle) * SPEAR_HALF_LENGTH,
                     m_position.y + std::sin(m_angle) * SPEAR_HALF_LENGTH, m_position.z);
}

ZqVector3 CJavelinSpear::getGrip() const {
    const float along = (SPEAR_LENGTH - SPEAR_GRIP_BACK) / 2.0f;
    return ZqVector3(m_position.x + std::cos(m_angle) * along,
                     m_position.y + std::sin(m_angle) * along - std::cos(m_angle) * 10.0f,
                     m_position.z);
}

void CJavelinSpear::update(const float dt) {
    switch (m_flight) {
    case Flight::RELEASE: {
        if (m_time < RELEASE_MS) {
            m_time += dt;
        }
        // Leaves the hand at 45 degrees and goes on, ever faster for its first 200 ms, out of
        // the stadium: a thrown spear never stands in the air. A fair throw's flight starts
        // from the line later; a fouled one never flies.
        const float away = m_time * m_speed / 1000.0f * dt / FRAME_60_MS;
        m_position = ZqVector3(m_position.x + std::cos(QUARTER_PI) * away,
                               m_position.y + std::sin(QUARTER_PI) * away, m_position.z);
        setRotXYZ(ZqVector3(0.0f, SPEAR_ROLL, QUARTER_PI));
        setTrans(m_position);
        break;
    }
    case Flight::FLYING: {
        m_time += dt;
        followCurve();
        const ZqVector3 tip = getTip();
        if (tip.y <= 0.0f) {
            m_position.y -= tip.y;
            m_flight = Flight::LANDED;
        }
        place();
        break;
    }
    case Flight::IN_HAND:
    case Flight::LANDED:
        break;
    }
}

void CJavelinSpear::place() {
    setRotXYZ(ZqVector3(0.0f, SPEAR_ROLL, m_angle));
    setTrans(m_position);
}
