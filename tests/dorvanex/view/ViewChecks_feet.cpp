// The feet check of ViewChecks: an athlete's foot that bears it stays where it came down, a
// running athlete's feet come down, and a jumper leaves the ground travelling. A clip whose hips
// the rule or the clip's own carry moves at another pace than its legs stride shows the body
// gliding over sliding feet, or stalling while the legs run on; a take-off that rises on the spot
// before it travels shows the jumper standing on air. Read from the skeleton in the world, so
// that the rule's moves of the body count with the clip's.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/scene/CCharacter.h"
#include "zq/zq.h"

#include <cmath>
#include <string>

namespace zqtest {

namespace {

// A foot is on the ground while its ankle's joint is at most this high over the ground under
// the athlete (cm): a standing figure's ankle is 8 cm up.
constexpr float FOOT_DOWN_CM = 11.0f;
// How far a foot on the ground may drift from where it came down (cm).
constexpr float FOOT_SLIDE_CM = 6.0f;
// A running athlete's feet are off the ground at most this many frames together (a stride's
// flight at the slowest run is about 9).
constexpr uint32_t MAX_AIRBORNE_FRAMES = 15;
// A jumper's hips go on at least this far each frame (cm, along the ground) over its first
// frames off the ground.
constexpr float LEAVE_MIN_CM = 2.0f;
constexpr uint32_t LEAVE_FRAMES = 12;

const char* const FOOT_BONES[2] = {"LeftFoot", "RightFoot"};
const char* const FOOT_NAMES[2] = {"left", "right"};

std::string whose(const uint32_t player) {
    return "player " + std::to_string(player + 1) + "'s";
}

} // namespace

void recordFeet(const CPlayerBase& athlete, ViewAthlete& a) {
    const CCharacter* const model = athlete.getModel();
    if (model == nullptr || model->searchBone(FOOT_BONES[0]) < 0 ||
        model->searchBone(FOOT_BONES[1]) < 0) {
        return;
    }
    a.hasFeet = true;
    for (uint32_t side = 0; side < 2; ++side) {
        const ZqVector3 foot = athlete.getBonePosition(FOOT_BONES[side]);
        a.feet[side][0] = foot.x;
        a.feet[side][1] = foot.y;
        a.feet[side][2] = foot.z;
    }
    a.clip = athlete.getCurrentAnimation();
    const ZqVector3 hips = athlete.getBonePosition("Hips");
    a.feetHips[0] = hips.x;
    a.feetHips[1] = hips.z;
    a.groundY = athlete.getModelPosition().y;
}

void ViewChecks::checkFeet(const ViewFrame& frame) {
    for (const ViewAthlete& a : frame.athletes) {
        FeetState& s = m_feet[a.player];
        const bool planted = a.hasFeet && (a.running || m_rules.plantedStates.count(a.state) != 0);
        const bool striding = a.hasFeet && (a.running || m_rules.strideStates.count(a.state) != 0);
        const bool leaving = a.hasFeet && m_rules.leaveStates.count(a.state) != 0;
        // A run in a state that also shows the athlete off its feet (a hurdler's crash, or a
        // clearance from just before its landing) takes over from the run where the rule's
        // take-off falls in the stride, or from the flight: its feet are checked from its own
        // first footfall on.
        const bool takesOver = a.running && !s.running;
        s.running = a.running;
        bool anyDown = false;
        for (uint32_t side = 0; side < 2; ++side) {
            FootPlant& p = s.plants[side];
            const bool down = a.hasFeet && a.feet[side][1] - a.groundY <= FOOT_DOWN_CM;
            anyDown = anyDown || down;
            if (!planted || !down) {
                p.down = false;
                continue;
            }
            if (!p.down || takesOver) {
                p = {true, a.feet[side][0], a.feet[side][2]};
                continue;
            }
            const float dx = a.feet[side][0] - p.x;
            const float dz = a.feet[side][2] - p.z;
            const float slid = std::sqrt(dx * dx + dz * dz);
            if (slid > FOOT_SLIDE_CM) {
                const std::string who = whose(a.player) + " " + FOOT_NAMES[side] + " foot";
                note("feet", who, frame.frame,
                     who + " slid " + std::to_string(std::lround(slid)) +
                         " cm on the ground (state " + a.state + ")");
            }
        }
        // A run whose feet never come down hovers over the ground.
        s.airborne = striding && !anyDown ? s.airborne + 1 : 0;
        if (s.airborne > MAX_AIRBORNE_FRAMES) {
            const std::string who = whose(a.player) + " runner";
            note("feet", who + " off the ground", frame.frame,
                 who + " has no foot on the ground for " + std::to_string(MAX_AIRBORNE_FRAMES) +
                     " frames (state " + a.state + ")");
        }
        // The first frames of a jump: the hips go on along the ground.
        if (leaving && s.leaving < LEAVE_FRAMES && s.hadHips) {
            const float dx = a.feetHips[0] - s.hips[0];
            const float dz = a.feetHips[1] - s.hips[1];
            const float moved = std::sqrt(dx * dx + dz * dz);
            if (moved < LEAVE_MIN_CM) {
                const std::string who = whose(a.player) + " jumper";
                note("feet", who + " at its take-off", frame.frame,
                     who + " moved " + std::to_string(std::lround(moved)) +
                         " cm in a frame off the ground (state " + a.state + ")");
            }
        }
        s.leaving = leaving ? s.leaving + 1 : 0;
        s.hadHips = a.hasFeet;
        s.hips[0] = a.feetHips[0];
        s.hips[1] = a.feetHips[1];
    }
}

} // namespace zqtest
