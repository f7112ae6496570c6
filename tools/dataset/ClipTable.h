// The builder's clip table: one row per action number (0 to 108, the numbers the manifest's
// lookups use) with the clip's length, whether it loops and the motion it shows, which the
// builder writes on the athletes' skeleton. The builder finds the action of an animation row
// by inverting the lookups over every character. Each event sets the rows of its own actions
// (the frame counts its logic depends on); the others keep a default chosen by the words of
// the clip's name. Plain data.
#pragma once

#include <cstdint>

namespace zqds {

// The motion a clip shows on the skeleton.
enum class ClipPose : uint32_t {
    STAND,     // base and idle
    RUN,       // running and stepping: two strides
    READY,     // ready, start, crouch
    RUN_START, // the ready crouch, then out of the set into the first strides from 0.8 on
    STAND_UP,  // rising from the crouch
    SET,       // a sprint start's set: from the marks the hips rise, and the crouch is held
    JUMP,      // jump, take-off, flight
    TAKE_OFF,  // the long jump's last strides, the take-off foot landing on the board at the end
    FLIGHT,    // the long jump's flight: off the board, through the air, into the sand at 95
    HURDLE,    // over a hurdle: the lead leg straight ahead, the trail leg folded
    STUMBLE,   // tripped by a hurdle: pitched forward, arms flung out, catching itself in steps
    THROW,
    // The weight lifting: one lift from the floor to overhead, cut into its clips. The pull and
    // the rise are held at the frame of the lifter's gauges, so they run from the bar low to
    // the end of their stage; only the jerk and the balance clips hold the bar overhead, and
    // the failed lifts never raise it.
    LIFT_READY,      // up to the bar and down into the crouch, gripping it on the platform
    LIFT_PULL,       // the crouch (bar on the platform) to standing with the bar at the hips
    LIFT_CLEAN,      // the bar pulled up the body and caught on the shoulders in a squat
    LIFT_RISE,       // up from the squat with the bar on the shoulders
    LIFT_JERK,       // a dip, then the bar driven overhead with the arms locked
    LIFT_HOLD,       // the bar held overhead, swaying a little
    LIFT_TO_LEFT,    // overhead, leaning to the lifter's left
    LIFT_FROM_LEFT,  // and back upright
    LIFT_TO_RIGHT,   // overhead, leaning to the lifter's right
    LIFT_FROM_RIGHT, // and back upright
    LIFT_PULL_FAIL,  // straining in the crouch, letting go of the bar, standing up beaten
    LIFT_RISE_FAIL,  // the bar tipped forward off the shoulders, sitting back out of the squat
    LIFT_LEFT_FAIL,  // from the left lean the bar comes down in front and is dropped
    LIFT_RIGHT_FAIL, // the same from the right lean
    LIFT_PUT_DOWN,   // the bar lowered from overhead to the hips and let go
    SWING,           // racket, foil, gun
    PUNCH,
    FALL,         // fall, fail, foul, down
    CHEER,        // goal, happy, win, salute
    DEJECT,       // the defeats
    AIM,          // a gun shouldered and held still
    RECOIL,       // the shot: the gun kicks back and returns
    VAULT,        // up the pole and over the bar
    VAULT_LAND,   // from over the bar down onto the mat
    KNOCKED_DOWN, // a boxer falling back to sit on the canvas, leaning on its hands
    GET_UP,       // from sitting on the canvas back to its feet
};

struct ClipRow {
    int32_t action;
    const char* name;
    uint32_t frames;
    bool looped;
    ClipPose pose;
    // The hips' travel over the clip (cm, the model's x and z), for the walks that carry an
    // athlete to its place.
    float travelX = 0.0f;
    float travelZ = 0.0f;
    // A carry of the hips forward (cm, the way the figure faces, at every figure's size)
    // evenly from frame carryFrom to carryTo, held after: the long jump's flight carries the
    // jumper what its rule leaves to the clip.
    float carry = 0.0f;
    uint16_t carryFrom = 0;
    uint16_t carryTo = 0;
    // A running clip whose strides the rule carries (cm a cycle): its feet are planted on the
    // ground for that travel (0: the pose's keys as they stand).
    float stride = 0.0f;
};

constexpr int32_t NR_CLIP_ACTIONS = 109;

// The row of an action; null outside 0 to 108.
const ClipRow* findClip(int32_t action);
// The action a manifest animation row plays for some character; -1 when none does.
int32_t findActionOfAnimationRow(uint32_t row);

} // namespace zqds
