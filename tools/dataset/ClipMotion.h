// Key poses of the athletes' clips on the humanoid skeleton: the types the clip writer keys,
// and the motion each ClipPose of the clip table shows, keyed over a clip of any length so that
// an event can set its clip's frame count without touching the motion. Private to
// tools/dataset; plain data.
#pragma once

#include "tools/dataset/ClipTable.h"

#include <cstdint>
#include <vector>

namespace zqds::figure {

// One bone's turn in degrees about x, y and z (applied in that order). On the figure (facing
// +z) a negative x swings a limb forward and a positive x bends a knee or the trunk forward; a
// positive z raises the left arm sideways, a negative z the right.
struct Turn {
    uint16_t bone;
    float x, y, z;
};
// A key pose: its frame, how far the hips sink or rise (cm, before the figure's size) and the
// bones it turns; bones it does not name stand as bound.
struct Pose {
    uint16_t frame;
    float lift;
    std::vector<Turn> turns;
    // How far the hips have moved forward (the way the figure faces), like lift in
    // centimetres of the standard figure.
    float forward = 0.0f;
};
struct Motion {
    int16_t frames;
    uint8_t loop;
    std::vector<Pose> poses;
    // How far the hips travel over the clip, in the model's x and z (cm), reached at the last
    // pose; 0 for a clip danced on the spot.
    float travelX = 0.0f;
    float travelZ = 0.0f;
    // The hips' carry forward from frame carryFrom to carryTo (ClipRow).
    float carry = 0.0f;
    uint16_t carryFrom = 0;
    uint16_t carryTo = 0;
    // Where the carry stands at each frame (cm, at every figure's size), for a motion keyed on
    // every frame whose carry is not even (ClipGait); empty: the even carry above.
    std::vector<float> carried = {};
};

// Both arms mirrored (left takes z, right -z), both legs alike, and two lists as one.
std::vector<Turn> arms(float x, float z, float foreX, float foreZ);
std::vector<Turn> legs(float up, float knee, float foot);
std::vector<Turn> join(std::vector<Turn> a, const std::vector<Turn>& b);

// The motion of a pose over `frames` frames (at least 2): keys from frame 0 to frames - 1, the
// looping ones (stand, run) ending where they began.
Motion poseMotion(ClipPose pose, uint32_t frames, bool looped);

} // namespace zqds::figure
