#include "tools/dataset/ClipMotion.h"

#include "tools/dataset/DataSetFigure.h"

#include <cmath>

namespace zqds::figure {

namespace {

// A key pose at a fraction of the clip (0 its first frame, 1 its last).
struct Key {
    float at;
    float lift;
    std::vector<Turn> turns;
    float forward = 0.0f;
};

// One side's leg and arm; `left` picks the bones.
std::vector<Turn> leg(const bool left, const float up, const float knee, const float foot) {
    return {{left ? LEFT_UP_LEG : RIGHT_UP_LEG, up, 0, 0},
            {left ? LEFT_LEG : RIGHT_LEG, knee, 0, 0},
            {left ? LEFT_FOOT : RIGHT_FOOT, foot, 0, 0}};
}
std::vector<Turn> arm(const bool left, const float x, const float foreX) {
    return {{left ? LEFT_ARM : RIGHT_ARM, x, 0, 0},
            {left ? LEFT_FORE_ARM : RIGHT_FORE_ARM, foreX, 0, 0}};
}

std::vector<Turn> trunk(const float spine, const float chest, const float head) {
    return {{SPINE, spine, 0, 0}, {CHEST, chest, 0, 0}, {HEAD, head, 0, 0}};
}

// A stride: `left` leg reaching forward on the ground, the other pushing off behind, arms
// swinging against the legs.
std::vector<Turn> stride(const bool left) {
    return join(join(join(leg(left, -38, 15, -5), leg(!left, 30, 65, 25)),
                     join(arm(left, 45, -60), arm(!left, -50, -95))),
                trunk(12, 0, -8));
}
// Passing: the `left` leg under the body, the other folded on its way forward.
std::vector<Turn> passing(const bool left) {
    return join(join(join(leg(left, 5, 20, 0), leg(!left, -25, 115, 10)),
                     join(arm(left, 5, -80), arm(!left, -5, -80))),
                trunk(12, 0, -8));
}

// The keys of the cheer and the defeat fall on the frames of the 90-frame common clips.
constexpr float AT_90 = 1.0f / 89.0f;

// The long jump's take-off: the take-off foot reaching forward onto the board, the hips low,
// the free leg folded behind, the arm on its side forward; then off the board, the free knee
// driven up and the arms with it. The flight's keys fall on the frames of its 120-frame clip,
// the landing at frame 95.
const std::vector<Turn> TAKE_OFF_PLANT =
    join(join(join(leg(true, -35, 5, -10), leg(false, 5, 110, 20)), trunk(0, 0, -5)),
         join(arm(false, -60, -60), arm(true, 40, -40)));
const std::vector<Turn> TAKE_OFF_DRIVE =
    join(join(join(leg(true, 35, 10, 40), leg(false, -80, 100, 10)), trunk(0, 0, -10)),
         join(arm(false, -150, -20), arm(true, -40, -30)));
const std::vector<Turn> SAND_LANDING =
    join(join(legs(-40, 60, -20), trunk(15, 0, -5)), arms(-40, 5, -20, 0));
constexpr float AT_120 = 1.0f / 119.0f;

const std::vector<Turn> BREATH_IN = join(trunk(-2, -3, 2), arms(0, 3, 0, 2));
// The start's set position: hips high, the left foot in front, hands on the ground.
const std::vector<Turn> SET =
    join(join(join(leg(true, -95, 100, -10), leg(false, -45, 120, 30)), trunk(45, 15, -35)),
         arms(-70, 4, 0, 0));
// The set: hips raised over the hands, legs straighter, weight forward.
const std::vector<Turn> SET_RAISED =
    join(join(join(leg(true, -75, 70, -15), leg(false, -30, 80, 20)), trunk(55, 15, -40)),
         arms(-80, 4, 0, 0));
const std::vector<Turn> HALF_SET =
    join(join(legs(-40, 55, -12), trunk(20, 5, -10)), arms(-30, 4, -10, 0));
const std::vector<Turn> ARMS_UP = arms(0, 165, 0, 5);
const std::vector<Turn> GUARD =
    join(join(arms(-50, 10, -115, 0), legs(-15, 25, -10)), trunk(10, 0, -8));
// A gun at the shoulder, side-on: the hips and legs face +z, the spine and chest turn an eighth
// to the left and both arms, raised a little above the shoulders, swing the other eighth in, so
// that they and the gun along the right forearm point along +x and a little up (a shooter's aim
// at yaw 0). Seen from behind, down the range, the shooter shows its back and the gun rising
// beside its head, and turns with the aim; a quarter turn of the chest would square the
// shoulders to the range and hide the gun in front of the body.
const std::vector<Turn> AIMING = join(legs(-6, 10, -4), {{SPINE, 0, 20, 0},
                                                         {CHEST, 0, 25, 0},
                                                         {RIGHT_ARM, -98, 45, 0},
                                                         {RIGHT_FORE_ARM, -4, 0, 0},
                                                         {LEFT_ARM, -96, 45, -12},
                                                         {LEFT_FORE_ARM, -8, 0, 0}});
// Sitting on the canvas after a knock-down: thighs along the floor, knees up a little, the
// trunk leaning back onto the hands behind it, the head dropped.
const std::vector<Turn> SITTING =
    join(join(legs(-80, 40, 0), trunk(-25, -5, 15)), arms(35, 15, -20, 0));
const std::vector<Turn> HANGING = join(
    {{SPINE, 8, 0, 0}, {CHEST, 6, 0, 0}, {NECK, 25, 0, 0}, {HEAD, 20, 0, 0}}, arms(-8, 2, -5, 0));

// The weight lifter's stations of one lift, the figure facing +z. Arms at z = 0 keep the bar
// level across the hands; "forward" moves the hips back over the planted feet in the crouches.
// The arms are given against the trunk's lean, so that they hang straight down from it.
struct LiftStation {
    float lift;
    float forward;
    std::vector<Turn> turns;
};
// Arms hanging straight down under a trunk leaning `lean` degrees, the bar in both hands.
std::vector<Turn> hangingArms(const float lean) {
    return arms(-lean, 0, 0, 0);
}
// The bar racked on the shoulders: elbows forward and up, forearms folded back to them.
std::vector<Turn> rackArms(const float lean) {
    return arms(-60 - lean, 0, -130, 0);
}
// The arms locked straight up, the bar over the head.
const std::vector<Turn> OVERHEAD_ARMS = arms(-178, 0, 0, 0);
// The crouch at the bar on the platform, hips low and back, head up.
const LiftStation CROUCH{-46, -12,
                         join(join(legs(-85, 130, -45), trunk(40, 15, -35)), hangingArms(55))};
// The bar at the knees, the back still flat.
const LiftStation AT_KNEES{-14, -19,
                           join(join(legs(-45, 60, -15), trunk(35, 15, -30)), hangingArms(50))};
// Standing, the bar at the hips.
const LiftStation AT_HIPS{0, 0, join(trunk(-3, 0, 0), hangingArms(-3))};
// Up on the toes, the bar pulled up the chest.
const LiftStation HIGH_PULL{4, 0,
                            join(join(legs(5, 0, 30), trunk(-8, -4, 0)), arms(-10, 0, -130, 0))};
// The catch: a deep squat, trunk upright, the bar racked.
const LiftStation RACK_SQUAT{-50, -24,
                             join(join(legs(-95, 120, -25), trunk(10, 0, -10)), rackArms(10))};
const LiftStation RACK_HALF{-22, -15, join(join(legs(-55, 75, -20), trunk(8, 0, -5)), rackArms(8))};
const LiftStation RACK_STAND{0, 0, rackArms(0)};
const LiftStation RACK_DIP{-10, -4, join(legs(-25, 35, -10), rackArms(0))};
// The drive: the legs straight, the bar passing the face.
const LiftStation DRIVE{3, 0, join(legs(0, 0, 15), arms(-130, 0, -40, 0))};
const LiftStation OVERHEAD{0, 0, join(trunk(0, 0, 5), OVERHEAD_ARMS)};
// Overhead and swaying: the trunk tipped `side` degrees about the facing axis (negative: to
// the lifter's left), the knees giving a little.
LiftStation overheadLean(const float side) {
    return {-2, 0,
            join(join(legs(-10, 15, -5), {{SPINE, 0, 0, side * 0.6f}, {CHEST, 0, 0, side * 0.4f}}),
                 OVERHEAD_ARMS)};
}
// Bent over the dropped bar, hands on the thighs.
const LiftStation BEATEN{-12, -6,
                         join(join(legs(-30, 40, -10), trunk(35, 10, -15)), arms(-45, 5, -10, 0))};
// Sitting back on the platform after the bar went forward.
const LiftStation SAT_BACK{
    -50, -30, join(join(legs(-85, 110, -20), trunk(-15, -5, 10)), arms(25, 15, -20, 0))};
const LiftStation UPRIGHT{0, 0, {}};

Key at(const float fraction, const LiftStation& s) {
    return {fraction, s.lift, s.turns, s.forward};
}

std::vector<Key> keysOf(const ClipPose pose) {
    switch (pose) {
    case ClipPose::STAND:
        return {{0.0f, 0, {}}, {0.5f, 0.6f, BREATH_IN}, {1.0f, 0, {}}};
    case ClipPose::RUN:
        return {{0.0f, -3, stride(true)},
                {0.25f, 2, passing(true)},
                {0.5f, -3, stride(false)},
                {0.75f, 2, passing(false)},
                {1.0f, -3, stride(true)}};
    case ClipPose::READY:
        return {{0.0f, 0, {}}, {0.4f, -12, HALF_SET}, {0.8f, -40, SET}, {1.0f, -40, SET}};
    case ClipPose::RUN_START:
        // The ready crouch (as READY) down to the set at 0.8 of the clip, then out of it into
        // the first strides, ending where the run cycle begins.
        return {{0.0f, 0, {}},
                {0.4f, -12, HALF_SET},
                {0.8f, -40, SET},
                {0.85f, 2, passing(true)},
                {0.9f, -3, stride(false)},
                {0.95f, 2, passing(false)},
                {1.0f, -3, stride(true)}};
    case ClipPose::STAND_UP:
        return {{0.0f, -40, SET}, {0.5f, -12, HALF_SET}, {1.0f, 0, {}}};
    case ClipPose::SET:
        return {{0.0f, -40, SET}, {0.6f, -30, SET_RAISED}, {1.0f, -30, SET_RAISED}};
    case ClipPose::JUMP:
        return {
            {0.0f, 0, {}},
            {0.2f, -15, join(join(legs(-45, 70, -25), trunk(20, 0, -5)), arms(40, 5, -20, 0))},
            {0.45f, 20, join(join(legs(5, 5, 30), trunk(-5, 0, 0)), arms(-160, 5, 0, 0))},
            {0.7f, 25, join(join(legs(-70, 80, 0), trunk(15, 0, 0)), arms(-90, 5, -20, 0))},
            {1.0f, -12, join(join(legs(-40, 60, -20), trunk(15, 0, -5)), arms(-40, 5, -20, 0))}};
    case ClipPose::TAKE_OFF:
        // The run's last two strides (their legs planted by ClipGait), the take-off foot
        // coming down at the clip's end.
        return {{0.0f, -3, stride(true)},
                {0.22f, 2, passing(true)},
                {0.43f, -3, stride(false)},
                {0.7f, 2, passing(false)},
                {1.0f, -20, TAKE_OFF_PLANT}};
    case ClipPose::FLIGHT:
        // Off the board (the take-off foot planted by ClipGait to about frame 26), the hang
        // with the arms up, the legs brought forward, into the sand at frame 95.
        return {
            {0.0f, -20, TAKE_OFF_PLANT},
            {26 * AT_120, -11, TAKE_OFF_DRIVE},
            {54 * AT_120, 20, join(join(legs(5, 5, 30), trunk(-5, 0, 0)), arms(-160, 5, 0, 0))},
            {83 * AT_120, 25, join(join(legs(-70, 80, 0), trunk(15, 0, 0)), arms(-90, 5, -20, 0))},
            {95 * AT_120, -12, SAND_LANDING},
            {1.0f, -12, SAND_LANDING}};
    case ClipPose::HURDLE:
        // Take-off, the hips highest over the bar at a third of the clip, the trail leg
        // coming through, back into the stride.
        return {{0.0f, -3, stride(true)},
                {0.15f, -8, join(join(legs(-30, 40, -15), trunk(25, 0, -5)), arms(40, 5, -20, 0))},
                {0.35f, 35,
                 join(join(join(leg(true, -88, 5, 0), leg(false, 15, 105, 20)), trunk(40, 0, -15)),
                      join(arm(false, -85, -10), arm(true, 35, -70)))},
                {0.6f, 20,
                 join(join(join(leg(true, -35, 10, 0), leg(false, -55, 95, 10)), trunk(20, 0, -8)),
                      join(arm(false, -20, -40), arm(true, 10, -60)))},
                {1.0f, -3, stride(false)}};
    case ClipPose::STUMBLE:
        // Tripped by the hurdle (the lead leg catches it at about 0.4): the trunk pitches
        // forward, the arms fly out to catch the balance and the runner is upright again in its
        // stride as the run takes over. The legs step under it (ClipGait).
        return {
            {0.0f, -3, stride(true)},
            {0.25f, -6, join(trunk(25, 5, -12), join(arm(true, -60, -40), arm(false, 30, -50)))},
            {0.45f, -12, join(trunk(50, 15, -30), arms(-85, 40, -20, 0))},
            {0.65f, -14, join(trunk(45, 15, -25), arms(-35, 65, -45, 0))},
            {0.85f, -8, join(trunk(25, 5, -12), join(arm(true, 25, -70), arm(false, -45, -85)))},
            {1.0f, -3, stride(true)}};
    case ClipPose::VAULT:
        // Up the pole and over the bar, 180 frames: the take-off at the first button phase
        // (frame 14), hanging on the bending pole by the second (52), upright on it by the
        // third (about 110), over the bar 5.6 m up and 2 m on at frame 140, then falling.
        return {{0.0f, 0, join(legs(-20, 30, -10), arms(-120, 5, -20, 0))},
                {0.08f, 15, join(join(leg(true, -70, 60, 0), leg(false, 10, 20, 20)), ARMS_UP), 20},
                {0.29f, 140, join(join(legs(-80, 40, 0), trunk(-10, 0, 0)), ARMS_UP), 70},
                {0.6f, 440, join(join(legs(-120, 20, 0), trunk(-20, 0, 10)), ARMS_UP), 150},
                {0.78f, 560, join(join(legs(-60, 50, 0), trunk(35, 10, -10)), arms(-90, 20, 0, 0)),
                 200},
                {0.92f, 430, join(legs(-30, 40, 0), arms(-140, 20, 0, 0)), 240},
                {1.0f, 330, join(legs(-20, 30, 0), arms(-150, 20, 0, 0)), 250}};
    case ClipPose::VAULT_LAND:
        // From the end of the vault down onto the mat, 60 frames.
        return {
            {0.0f, 330, join(legs(-20, 30, 0), arms(-150, 20, 0, 0)), 250},
            {0.35f, 40, join(join(legs(-60, 70, 0), trunk(30, 5, -10)), arms(-60, 10, -10, 0)),
             250},
            {0.7f, 20, join(join(legs(-70, 80, 0), trunk(45, 10, -20)), arms(-70, 8, 0, 0)), 250},
            {1.0f, 20, join(join(legs(-70, 80, 0), trunk(45, 10, -20)), arms(-70, 8, 0, 0)), 250}};
    case ClipPose::THROW:
        return {{0.0f, 0, {}},
                {0.3f, -5,
                 join(join({{RIGHT_ARM, 50, 0, -40},
                            {RIGHT_FORE_ARM, -30, 0, 0},
                            {CHEST, 0, 30, 0},
                            {SPINE, -10, 0, 0}},
                           arm(true, -60, -20)),
                      join(leg(true, -20, 5, 0), leg(false, 10, 25, 10)))},
                {0.6f, 0,
                 join(join({{RIGHT_ARM, -160, 0, -10},
                            {RIGHT_FORE_ARM, -10, 0, 0},
                            {CHEST, 0, -25, 0},
                            {SPINE, 25, 0, 0}},
                           arm(true, 20, -30)),
                      join(leg(true, -25, 10, 0), leg(false, 20, 30, 20)))},
                {1.0f, -3,
                 join(join({{RIGHT_ARM, -60, 0, -10},
                            {RIGHT_FORE_ARM, -20, 0, 0},
                            {CHEST, 0, -15, 0},
                            {SPINE, 20, 0, 0}},
                           arm(true, 15, -20)),
                      leg(false, 15, 20, 10))}};
    case ClipPose::LIFT_READY:
        return {at(0.0f, UPRIGHT), at(0.4f, AT_KNEES), at(0.8f, CROUCH), at(1.0f, CROUCH)};
    // The pull and the rise reach their stage's end at 0.4 of the clip, as far as the gauges
    // take them; the rest holds it, played once the phase is done.
    case ClipPose::LIFT_PULL:
        return {at(0.0f, CROUCH), at(0.2f, AT_KNEES), at(0.4f, AT_HIPS), at(1.0f, AT_HIPS)};
    case ClipPose::LIFT_CLEAN:
        return {at(0.0f, AT_HIPS), at(0.3f, HIGH_PULL), at(0.5f, RACK_SQUAT), at(1.0f, RACK_SQUAT)};
    case ClipPose::LIFT_RISE:
        return {at(0.0f, RACK_SQUAT), at(0.2f, RACK_HALF), at(0.4f, RACK_STAND),
                at(1.0f, RACK_STAND)};
    case ClipPose::LIFT_JERK:
        return {at(0.0f, RACK_STAND), at(0.25f, RACK_DIP), at(0.45f, DRIVE), at(0.6f, OVERHEAD),
                at(1.0f, OVERHEAD)};
    case ClipPose::LIFT_HOLD:
        return {at(0.0f, OVERHEAD), at(0.3f, overheadLean(-3)), at(0.7f, overheadLean(3)),
                at(1.0f, OVERHEAD)};
    case ClipPose::LIFT_TO_LEFT:
        return {at(0.0f, OVERHEAD), at(0.6f, overheadLean(-12)), at(1.0f, overheadLean(-10))};
    case ClipPose::LIFT_FROM_LEFT:
        return {at(0.0f, overheadLean(-10)), at(0.5f, overheadLean(2)), at(1.0f, OVERHEAD)};
    case ClipPose::LIFT_TO_RIGHT:
        return {at(0.0f, OVERHEAD), at(0.6f, overheadLean(12)), at(1.0f, overheadLean(10))};
    case ClipPose::LIFT_FROM_RIGHT:
        return {at(0.0f, overheadLean(10)), at(0.5f, overheadLean(-2)), at(1.0f, OVERHEAD)};
    case ClipPose::LIFT_PULL_FAIL:
        // Straining in the crouch until the hands open at frame 68 of 140, then up, beaten.
        return {at(0.0f, CROUCH), at(0.25f, {-43, -12, CROUCH.turns}), at(0.48f, CROUCH),
                at(0.75f, BEATEN), at(1.0f, {0, 0, HANGING})};
    case ClipPose::LIFT_RISE_FAIL:
        // The bar tips forward off the shoulders (let go at frame 10), the lifter sits back.
        return {
            at(0.0f, RACK_SQUAT),
            at(0.1f, {-50, -24,
                      join(join(legs(-95, 120, -25), trunk(20, 0, -10)), arms(-95, 0, -10, 0))}),
            at(0.5f, SAT_BACK), at(1.0f, SAT_BACK)};
    case ClipPose::LIFT_LEFT_FAIL:
    case ClipPose::LIFT_RIGHT_FAIL: {
        // The bar comes down in front to the hips by frame 30, where it is let go.
        const float side = pose == ClipPose::LIFT_LEFT_FAIL ? -10.0f : 10.0f;
        return {at(0.0f, overheadLean(side)),
                at(0.15f, {-6, 0, join(legs(-15, 20, -5), arms(-100, 0, -10, 0))}),
                at(0.3f, AT_HIPS), at(0.6f, BEATEN), at(1.0f, BEATEN)};
    }
    case ClipPose::LIFT_PUT_DOWN:
        // Down to the shoulders, to the hips by frame 42 where it is let go, then upright.
        return {at(0.0f, OVERHEAD), at(0.2f, RACK_STAND), at(0.42f, AT_HIPS), at(0.6f, UPRIGHT),
                at(1.0f, UPRIGHT)};
    case ClipPose::SWING:
        return {
            {0.0f, -4,
             join(legs(-12, 20, -8),
                  {{CHEST, 0, 20, 0}, {RIGHT_ARM, 20, 0, -20}, {RIGHT_FORE_ARM, -40, 0, 0}})},
            {0.35f, -6,
             join(legs(-15, 25, -10),
                  {{CHEST, 0, 40, 0}, {RIGHT_ARM, 40, 0, -60}, {RIGHT_FORE_ARM, -20, 0, 0}})},
            {0.6f, -4,
             join(leg(true, -25, 15, -5),
                  {{CHEST, 0, -30, 0}, {RIGHT_ARM, -85, 0, -30}, {RIGHT_FORE_ARM, -15, 0, 0}})},
            {1.0f, -2,
             join(legs(-10, 15, -5),
                  {{CHEST, 0, -45, 0}, {RIGHT_ARM, -100, 0, 10}, {RIGHT_FORE_ARM, -30, 0, 0}})}};
    case ClipPose::PUNCH:
        return {{0.0f, -5, GUARD},
                {0.4f, -6,
                 join(GUARD,
                      {{RIGHT_ARM, -40, 0, 0}, {RIGHT_FORE_ARM, 110, 0, 0}, {CHEST, 0, -25, 0}})},
                {0.7f, -5, GUARD},
                {1.0f, -5, GUARD}};
    case ClipPose::FALL:
        return {
            {0.0f, 0, {}},
            {0.3f, -10, join(join(legs(-20, 30, -10), trunk(30, 5, -10)), arms(-60, 10, -10, 0))},
            {0.7f, -45, join(join(legs(0, 90, 40), trunk(60, 10, -30)), arms(-70, 8, 0, 0))},
            {1.0f, -45, join(join(legs(0, 90, 40), trunk(60, 10, -30)), arms(-70, 8, 0, 0))}};
    // The knock-down staggers 1.5 m back before the boxer sits: the fight camera, close behind
    // the other boxer, looks over its shoulder at head height and shows a boxer sitting nearer
    // below the picture's edge. Getting up carries it forward to where it stood.
    case ClipPose::KNOCKED_DOWN:
        return {{0.0f, 0, {}},
                {0.3f, -10, join(join(legs(-15, 25, -5), trunk(-15, 0, 10)), arms(20, 25, -30, 0)),
                 -50},
                {0.65f, -75, join(join(legs(-70, 50, 0), trunk(-30, -5, 10)), arms(40, 15, -20, 0)),
                 -135},
                {1.0f, -80, SITTING, -150}};
    case ClipPose::GET_UP:
        return {{0.0f, -80, SITTING, -150},
                {0.5f, -40,
                 join(join(legs(-60, 90, -10), trunk(30, 5, -10)), arms(-40, 10, -20, 0)), -60},
                {1.0f, 0, {}}};
    case ClipPose::CHEER:
        return {{0.0f, 0, {}},
                {20 * AT_90, -8, join(legs(-20, 35, -15), arms(0, 30, 0, 20))},
                {35 * AT_90, 14, join(legs(0, 5, 20), ARMS_UP)},
                {50 * AT_90, -4, join(legs(-10, 18, -8), ARMS_UP)},
                {65 * AT_90, 0, ARMS_UP},
                {1.0f, 0, ARMS_UP}};
    case ClipPose::DEJECT:
        return {{0.0f, 0, {}}, {60 * AT_90, 0, HANGING}, {1.0f, 0, HANGING}};
    case ClipPose::AIM:
        return {
            {0.0f, -3, AIMING}, {0.5f, -4, join(AIMING, {{SPINE, 3, 0, 0}})}, {1.0f, -3, AIMING}};
    case ClipPose::RECOIL:
        return {{0.0f, -3, AIMING},
                // The kick: shoulders and muzzle thrown up a little, back by the end.
                {0.15f, -2,
                 join(AIMING, {{SPINE, -6, 0, 0}, {RIGHT_ARM, -6, 0, 0}, {LEFT_ARM, -6, 0, 0}})},
                {0.6f, -3, AIMING},
                {1.0f, -3, AIMING}};
    }
    return {{0.0f, 0, {}}};
}

} // namespace

std::vector<Turn> join(std::vector<Turn> a, const std::vector<Turn>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Turn> arms(const float x, const float z, const float foreX, const float foreZ) {
    return {{LEFT_ARM, x, 0, z},
            {RIGHT_ARM, x, 0, -z},
            {LEFT_FORE_ARM, foreX, 0, foreZ},
            {RIGHT_FORE_ARM, foreX, 0, -foreZ}};
}

std::vector<Turn> legs(const float up, const float knee, const float foot) {
    return {{LEFT_UP_LEG, up, 0, 0}, {RIGHT_UP_LEG, up, 0, 0}, {LEFT_LEG, knee, 0, 0},
            {RIGHT_LEG, knee, 0, 0}, {LEFT_FOOT, foot, 0, 0},  {RIGHT_FOOT, foot, 0, 0}};
}

Motion poseMotion(const ClipPose pose, const uint32_t frames, const bool looped) {
    const uint32_t length = frames < 2 ? 2 : frames;
    Motion m;
    m.frames = static_cast<int16_t>(length);
    m.loop = looped ? 1 : 0;
    for (Key& k : keysOf(pose)) {
        const auto frame =
            static_cast<uint16_t>(std::lround(k.at * static_cast<float>(length - 1)));
        // Keys closer than a frame apart on a short clip: the first one stands.
        if (!m.poses.empty() && frame <= m.poses.back().frame) {
            continue;
        }
        m.poses.push_back({frame, k.lift, std::move(k.turns), k.forward});
    }
    return m;
}

} // namespace zqds::figure
