// The view checks of the thrown spear: a spear a player can see is in the hand, flying, or
// lying where it landed, never standing still in the air; and it lands where the distance its
// thrower is given marks it on the field.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "zq/zq.h"

#include <cmath>
#include <cstdio>

namespace zqtest {

namespace {

// A mover whose place changed by less than this from one frame to the next stands still (cm).
constexpr float STILL_CM = 0.01f;
// Its tip at most this high lies on the ground (cm).
constexpr float GROUND_CM = 1.0f;
// The spear's tip comes down at most a frame's travel (about 60 cm at full power and 16 ms
// frames, twice that at 33 ms) beyond the curve's end, which is the measured distance.
constexpr float LANDING_CM = 150.0f;

std::string where(const float x, const float y, const float z) {
    char text[80];
    std::snprintf(text, sizeof text, "(%ld,%ld,%ld)", std::lround(x), std::lround(y),
                  std::lround(z));
    return text;
}

} // namespace

bool inAnyView(const ViewFrame& frame, const uint32_t views, const float x, const float y,
               const float z) {
    const CCameraManager* const cameras = CCameraManager::getInstance();
    for (uint32_t v = 0; v < views; ++v) {
        const CBaseCamera* const camera =
            v == 1 && frame.split ? cameras->getSubCamera() : cameras->getMainCamera();
        if (camera == nullptr || camera->getCamera() == nullptr) {
            continue;
        }
        const ZqVector4 clip = ZqVector4(x, y, z, 1.0f) * camera->getCamera()->getWorldProjMatrix();
        if (clip.w > 0.0f && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w) {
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
