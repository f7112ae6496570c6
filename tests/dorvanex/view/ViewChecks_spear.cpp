// The view checks of the thrown spear: a spear a player can see is in the hand, flying, or
// lying where it landed, never standing still in the air; it lands where the distance its
// thrower is given marks it on the field; and the shot of it lying there shows the field's
// marks around it.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "tools/dataset/DataSetJavelin.h"
#include "zq/zq.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zqtest {

namespace {

// A mover whose place changed by less than this from one frame to the next stands still (cm).
constexpr float STILL_CM = 0.01f;
// Its tip at most this high lies on the ground (cm).
constexpr float GROUND_CM = 1.0f;
// The spear's tip comes down at most a frame's travel (about 60 cm at full power and 16 ms
// frames, twice that at 33 ms) beyond the curve's end, which is the measured distance.
constexpr float LANDING_CM = 150.0f;
// The field's marks a landing shot must show lie this close to the spear (cm); the marks are
// sampled this far apart along their lines (cm).
constexpr float FIELD_NEAR_CM = 2000.0f;
constexpr float FIELD_STEP_CM = 50.0f;

// The field's marks, sampled once.
const std::vector<std::array<float, 3>>& fieldPoints() {
    static const std::vector<std::array<float, 3>> points = zqds::javelinFieldPoints(FIELD_STEP_CM);
    return points;
}

// Player v's view's camera as it stands; null without one.
const CBaseCamera* cameraOf(const ViewFrame& frame, const uint32_t v) {
    const CCameraManager* const cameras = CCameraManager::getInstance();
    const CBaseCamera* const camera =
        v == 1 && frame.split ? cameras->getSubCamera() : cameras->getMainCamera();
    return camera != nullptr && camera->getCamera() != nullptr ? camera : nullptr;
}

// Whether a world-to-clip matrix shows the world point (cm).
bool shows(const ZqMatrix& toClip, const float x, const float y, const float z) {
    const ZqVector4 clip = ZqVector4(x, y, z, 1.0f) * toClip;
    return clip.w > 0.0f && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w;
}

// Whether a landing shot shows some of the field's marks around the spear's tip.
bool showsField(const ViewMover& m) {
    ZqMatrix toClip;
    for (uint32_t i = 0; i < 16; ++i) {
        toClip.m[i / 4][i % 4] = m.shot[i];
    }
    for (const std::array<float, 3>& point : fieldPoints()) {
        if (std::hypot(point[0] - m.tipX, point[2] - m.tipZ) <= FIELD_NEAR_CM &&
            shows(toClip, point[0], point[1], point[2])) {
            return true;
        }
    }
    return false;
}

std::string where(const float x, const float y, const float z) {
    char text[80];
    std::snprintf(text, sizeof text, "(%ld,%ld,%ld)", std::lround(x), std::lround(y),
                  std::lround(z));
    return text;
}

} // namespace

bool inAnyView(const ViewFrame& frame, const uint32_t views, const float x, const float y,
               const float z) {
    for (uint32_t v = 0; v < views; ++v) {
        if (const CBaseCamera* const camera = cameraOf(frame, v);
            camera != nullptr && shows(camera->getCamera()->getWorldProjMatrix(), x, y, z)) {
            return true;
        }
    }
    return false;
}

void ViewChecks::recordSpears(const CGameDirector& director, ViewFrame& frame) const {
    const auto* const event = dynamic_cast<const CJavelinDirector*>(&director);
    if (event == nullptr) {
        return;
    }
    const uint32_t views = director.isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < event->getNrThrowers(); ++p) {
        const CJavelinPlayer* const thrower = event->getThrower(p);
        const CJavelinSpear* const spear = thrower != nullptr ? thrower->getSpear() : nullptr;
        if (spear == nullptr || !spear->getDrawEnable()) {
            continue;
        }
        ViewMover m;
        m.player = p;
        m.what = "spear";
        const ZqVector3& at = spear->getPosition();
        m.x = at.x;
        m.y = at.y;
        m.z = at.z;
        m.grounded = spear->hasLanded() && spear->getTip().y <= GROUND_CM;
        // Seen by any player's view: a spear hanging in the other half is seen too.
        m.seen = inAnyView(frame, views, at.x, at.y, at.z);
        // A fair throw lying where it landed, in the shot that follows it down, until the
        // results come.
        const javelin::ThrowState state = thrower->getState();
        m.landingShot =
            spear->hasLanded() && !thrower->isFoul() &&
            (state == javelin::ThrowState::FLIGHT || state == javelin::ThrowState::MEASURED) &&
            event->getState() == CJavelinDirector::State::IN_GAME;
        const CBaseCamera* const camera = cameraOf(frame, p);
        if (m.landingShot && camera != nullptr) {
            m.tipX = spear->getTip().x;
            m.tipZ = spear->getTip().z;
            const ZqMatrix& toClip = camera->getCamera()->getWorldProjMatrix();
            for (uint32_t i = 0; i < 16; ++i) {
                m.shot[i] = toClip.m[i / 4][i % 4];
            }
        } else {
            m.landingShot = false;
        }
        frame.movers.push_back(m);

        // A fair throw, once measured: its tip on the field against the distance it was given.
        const auto attempt = static_cast<uint32_t>(event->getAttempt());
        if (thrower->getState() == javelin::ThrowState::MEASURED && !thrower->isFoul() &&
            spear->hasLanded() && attempt < 2) {
            ViewMark mark;
            mark.player = p;
            mark.what = "spear";
            mark.landed = spear->getTip().x;
            mark.marked = javelin::THROW_LINE_X + thrower->getAttemptDistance(attempt) * 100.0f;
            frame.marks.push_back(mark);
        }
    }
}

void ViewChecks::checkMovers(const ViewFrame& frame) {
    const uint32_t f = frame.frame;
    // Each place is marked with the pass that wrote it: the movers of the frame before that are
    // gone now are forgotten.
    ++m_moverPass;
    for (const ViewMover& m : frame.movers) {
        const std::string key = std::to_string(m.player) + "|" + m.what;
        MoverPlace& before = m_moverAt[key];
        const bool still = before.pass != 0 && std::fabs(before.at[0] - m.x) < STILL_CM &&
                           std::fabs(before.at[1] - m.y) < STILL_CM &&
                           std::fabs(before.at[2] - m.z) < STILL_CM;
        before = {{m.x, m.y, m.z}, m_moverPass};
        if (still && m.seen && !m.grounded) {
            const std::string who = "player " + std::to_string(m.player + 1) + "'s " + m.what;
            note("still", who, f,
                 [&] { return who + " hangs still in the air at " + where(m.x, m.y, m.z); });
        }
        if (m.landingShot && !showsField(m)) {
            const std::string who = "player " + std::to_string(m.player + 1) + "'s " + m.what;
            note("field", who, f, [&] {
                return who + " lies at " + where(m.x, m.y, m.z) +
                       " in a shot that shows none of the field's marks";
            });
        }
    }
    std::erase_if(m_moverAt,
                  [this](const auto& place) { return place.second.pass != m_moverPass; });
    for (const ViewMark& mark : frame.marks) {
        if (std::fabs(mark.landed - mark.marked) > LANDING_CM) {
            const std::string who = "player " + std::to_string(mark.player + 1) + "'s " + mark.what;
            note("landing", who, f,
                 who + " came down at x " + std::to_string(std::lround(mark.landed)) +
                     ", its distance marks x " + std::to_string(std::lround(mark.marked)));
        }
    }
}

} // namespace zqtest
