// The arena events' world constants (fencing, boxing, weight lifting, clay shooting, table
// tennis) and the ranking screens' update limit. Positions in centimetres, angles in radians,
// times in milliseconds. Compile-time values; the derived ones are written after their
// sources and computed from them.
#pragma once

#include "zq/zq.h"

#include <cstdint>

// Fencing.
inline constexpr ZqVector3 FENCING_CAMERA_TARGET(0.0f, 300.0f, -400.0f);
// The fencers stand symmetric at x -210 and 210, at the camera target's depth of z -400.
inline constexpr ZqVector3 FENCER_POSITION_LEFT(-210.0f, 150.0f, -400.0f);
inline constexpr ZqVector3 FENCER_POSITION_RIGHT(210.0f, 150.0f, -400.0f);
inline constexpr ZqVector3 FENCING_CAMERA_EYE(0.0f, 300.0f, 164.33f);
inline constexpr ZqVector3 FENCING_AMBIENT_EFFECT_POSITION(0.0f, 330.0f, -2000.0f);
// 100 x 0.55 = 55, the same length as FENCING_STEP_X, _Y and _Z.
inline constexpr float FENCING_STEP_LENGTH = 100.0f * 0.55f;
inline constexpr float FENCING_STEP_X = 55.0f;
inline constexpr float FENCING_STEP_Y = 55.0f;
inline constexpr float FENCING_STEP_Z = 55.0f;
// 100 x 1.6 = 160.
inline constexpr float FENCING_MIN_DISTANCE = 100.0f * 1.6f;

// One row of three step lengths. The table below repeats the same 55-55-55 row in all ten entries,
// so every index gives the same steps.
struct FencingStep {
    float kind11;
    float kind12;
    float kind8;
};
inline constexpr FencingStep FENCING_STEP_ROW{FENCING_STEP_X, FENCING_STEP_Y, FENCING_STEP_Z};
inline constexpr FencingStep FENCING_STEP_TABLE[10] = {
    FENCING_STEP_ROW, FENCING_STEP_ROW, FENCING_STEP_ROW, FENCING_STEP_ROW, FENCING_STEP_ROW,
    FENCING_STEP_ROW, FENCING_STEP_ROW, FENCING_STEP_ROW, FENCING_STEP_ROW, FENCING_STEP_ROW,
};
// The ends lie 500 on each side of the centre along x: (-500, 20, -1100) and (500, 20, -1100).
inline constexpr ZqVector3 FENCING_LINE_CENTRE(0.0f, 20.0f, -1100.0f);
inline constexpr ZqVector3 FENCING_LINE_ENDS[2] = {
    ZqVector3(FENCING_LINE_CENTRE.x - 5.0f * 100.0f, FENCING_LINE_CENTRE.y, FENCING_LINE_CENTRE.z),
    ZqVector3(FENCING_LINE_CENTRE.x + 5.0f * 100.0f, FENCING_LINE_CENTRE.y, FENCING_LINE_CENTRE.z),
};

// Clay shooting. The clay code's time scale at start is 2.
inline constexpr int32_t CLAY_TIME_SCALE = 2;
// Ascending times in milliseconds before scaling.
inline constexpr int32_t CLAY_BASE_TIMES[24] = {
    1000, 1500, 1800, 2300, 2550, 2700, 4000, 4333, 4666, 5000, 5333, 5666,
    6000, 6333, 6666, 7000, 7250, 7500, 7750, 8000, 8250, 8500, 8750, 9000,
};
struct ClayTimeTable {
    int32_t entries[25];
};
// The immediately invoked lambda builds the table at compile time. Entry 0 stays 0 from the
// value-initialisation. Entries 1..24 are the base times scaled by 2, so entry 1 = 1000 x 2 = 2000
// and entry 24 = 9000 x 2 = 18000.
inline constexpr ClayTimeTable CLAY_TIME_TABLE = [] {
    ClayTimeTable table{};
    for (int i = 0; i < 24; ++i) {
        table.entries[i + 1] = CLAY_BASE_TIMES[i] * CLAY_TIME_SCALE;
    }
    return table;
}();
inline constexpr float CLAY_SCENE_TURN = 0.0034906585f;
// Eight corner points of a box: x from -2210 to -1660, y from 260 to 614, z at -1040 and 1040,
// with a high and a low point at each x-z corner.
inline constexpr ZqVector3 CLAY_AREA_SINGLE[8] = {
    ZqVector3(-2210.0f, 614.0f, -1040.0f), ZqVector3(-2210.0f, 260.0f, -1040.0f),
    ZqVector3(-1660.0f, 614.0f, -1040.0f), ZqVector3(-1660.0f, 260.0f, -1040.0f),
    ZqVector3(-2210.0f, 614.0f, 1040.0f),  ZqVector3(-2210.0f, 260.0f, 1040.0f),
    ZqVector3(-1660.0f, 614.0f, 1040.0f),  ZqVector3(-1660.0f, 260.0f, 1040.0f),
};
// The same box as the single area, but 500 wider on each side in z (z at -1540 and 1540).
inline constexpr ZqVector3 CLAY_AREA_BATTLE[8] = {
    ZqVector3(-2210.0f, 614.0f, -1540.0f), ZqVector3(-2210.0f, 260.0f, -1540.0f),
    ZqVector3(-1660.0f, 614.0f, -1540.0f), ZqVector3(-1660.0f, 260.0f, -1540.0f),
    ZqVector3(-2210.0f, 614.0f, 1540.0f),  ZqVector3(-2210.0f, 260.0f, 1540.0f),
    ZqVector3(-1660.0f, 614.0f, 1540.0f),  ZqVector3(-1660.0f, 260.0f, 1540.0f),
};
// The shooter stands at x -3010. The camera eyes below sit 400 further back in x, at -3410.
inline constexpr ZqVector3 SHOOTER_POSITION(-3010.0f, 4.0f, 0.0f);
inline constexpr ZqVector3 SHOOT_CAMERA_EYE(-3410.0f, 150.0f, 0.0f);
inline constexpr ZqVector3 SHOOT_CAMERA_EYE_LOW(-3410.0f, 108.0f, 0.0f);
// Each target lies 100 ahead of its eye in x and 22.5 above it, so both cameras look slightly
// upward. The low variant keeps the same offset from its lower eye at y 108.
inline constexpr ZqVector3 SHOOT_CAMERA_TARGET(SHOOT_CAMERA_EYE.x + 100.0f,
                                               SHOOT_CAMERA_EYE.y + 22.5f, SHOOT_CAMERA_EYE.z);
inline constexpr ZqVector3 SHOOT_CAMERA_TARGET_LOW(SHOOT_CAMERA_EYE_LOW.x + 100.0f,
                                                   SHOOT_CAMERA_EYE_LOW.y + 22.5f,
                                                   SHOOT_CAMERA_EYE_LOW.z);
inline constexpr ZqVector3 SHOOT_CAMERA_UP(0.0f, 1.0f, 0.0f);

// The limit the ranking screens' update compares against.
inline constexpr float RANKING_UPDATE_LIMIT = 11500.0f / 60.0f;
