// The long jump's run-up, take-off and jump rules as plain functions of the jumper's numbers,
// so that the jumper (CLJPlayer) and the tests share one statement of them. Distances on the
// runway are centimetres, the jump is computed in metres, speeds are metres per second, time is
// milliseconds and animation frames are 1/60 s. No state, no model.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace longjump {

constexpr uint32_t NR_ATTEMPTS = 2;
constexpr uint32_t NR_COMPETITORS = 4;
// One place of the standings: competitor number (0, 1 the players, 2 to 4 the rivals),
// character or rival id, best in metres.
struct Standing {
    int32_t competitor = 4;
    int32_t id = 10;
    float best = 0.0f;
};
using Standings = std::array<Standing, NR_COMPETITORS>;
// Each attempt's distances (m) by entry: 0 and 1 the players, 1 to 3 the rivals.
using Distances = std::array<std::array<float, NR_COMPETITORS>, NR_ATTEMPTS>;

constexpr float MS_PER_FRAME = 16.666666f;
// Speed range: one 250 cm stride in 33 frames (minimum) to one in 25 frames (maximum).
constexpr float STRIDE_CM = 250.0f;
constexpr float MIN_SPEED = 2.5f / (33.0f / 60.0f);
constexpr float MAX_SPEED = 2.5f / (25.0f / 60.0f);
constexpr float RUN_CYCLE_FRAMES = 33.0f;
constexpr float FAST_CYCLE_FRAMES = 25.0f;
// Acceleration (m/s²) in a frame with a run tap; otherwise -DRAG x speed².
constexpr float TAP_ACCELERATION = 6.0f;
constexpr float DRAG = 0.045f;
// The smoothed speed ratio moves SMOOTH_STEP of the way to SMOOTH_BASE + (1 - base) x ratio.
constexpr float SMOOTH_BASE = 0.3f;
constexpr float SMOOTH_STEP = 0.1f;
// The ready clip sets the ready flag at this frame; the run-up starts this far ahead (cm).
constexpr float READY_FRAME = 100.0f;
constexpr float RUN_UP_START_CM = 340.0f;
// The board: distance run beyond which the take-off begins (cm).
constexpr float BOARD_CM = 3750.0f;
// Take-off window: opens after frame 18, 54 frames long, closes at frame 72.
constexpr float WINDOW_OPEN_FRAME = 18.0f;
constexpr float WINDOW_FRAMES = 54.0f;
constexpr float WINDOW_CLOSE_FRAME = 72.0f;
// Centimetres covered in the take-off clip without a jump: 25 in the window, 25 after.
constexpr float WINDOW_CM = 25.0f;
// Moved forward when the take-off clip ends (cm).
constexpr float TAKE_OFF_END_CM = 225.0f;
// Take-off speed range (m/s), gravity (m/s²) and the take-off angle (33.5 degrees).
constexpr float MIN_TAKE_OFF_SPEED = 7.5f;
constexpr float MAX_TAKE_OFF_SPEED = 11.5f;
constexpr float GRAVITY = 9.8f;
constexpr float TAKE_OFF_ANGLE = 0.18611111f * 3.14f;
// Take-off clip rates: pressed or past the window, and inside it without a press.
constexpr float TAKE_OFF_FAST_RATE = 68.0f / 18.0f;
constexpr float WINDOW_RATE = 0.65f;
constexpr float WINDOW_RATE_GAIN = 0.4f;
// Flight: three times the clip's speed up to frame 50; the body moves between frames 50 and 95
// by the jump length less what the clip itself carries it (720 cm, see flightClipCarry);
// landing at frame 95.
constexpr float FLIGHT_FAST_RATE = 3.0f;
constexpr float FLIGHT_FAST_END_FRAME = 50.0f;
constexpr float LANDING_FRAME = 95.0f;
constexpr float FLIGHT_CLIP_CM = 720.0f;
// The clips' own carry of the hips. The run's clip is carried by the rule (one stride a cycle,
// RUN_CM_PER_FRAME a clip frame). The take-off clip slows from that pace before the window to
// an even one inside it, which its slow rate there plays as slow motion and the fast rate after
// a press at about the run's speed, a quarter quicker after the window. The flight clip leaves
// the board at FLIGHT_EARLY_CM_PER_FRAME (about the take-off's speed at three times the clip's
// rate) up to frame 50 and carries the rest of its 720 cm evenly to the landing.
constexpr float RUN_CM_PER_FRAME = STRIDE_CM / RUN_CYCLE_FRAMES;
constexpr float TAKE_OFF_LATE_PACE = 1.25f;
constexpr float FLIGHT_EARLY_CM_PER_FRAME = 3.3f;
// Landing marks below this count as a fall (cm).
constexpr float FALL_BELOW_CM = 200.0f;
// The speed-up effect: on above 5.5, off below 5.0 (m/s).
constexpr float SPEED_UP_ON = 5.5f;
constexpr float SPEED_UP_OFF = 5.0f;
constexpr float CM_PER_M = 100.0f;

// 0 at the minimum speed, 1 at the maximum.
inline float speedRatio(const float speed) {
    return (speed - MIN_SPEED) / (MAX_SPEED - MIN_SPEED);
}

inline float runAcceleration(const bool tap, const float speed) {
    return tap ? TAP_ACCELERATION : -DRAG * speed * speed;
}

inline float smoothRatio(const float s, const float ratio) {
    return s + (SMOOTH_BASE + (1.0f - SMOOTH_BASE) * ratio - s) * SMOOTH_STEP;
}

// The press is taken strictly after the opening frame.
inline bool isWindowFrame(const float frame) {
    return frame > WINDOW_OPEN_FRAME;
}

// Timing 0..1 across the window.
inline float timing(const float frame) {
    return std::clamp((frame - WINDOW_OPEN_FRAME) / WINDOW_FRAMES, 0.0f, 1.0f);
}

// Without a press: past the window, or the timing overtook the smoothed ratio (a slower runner's
// window closes earlier, at frame 18 + 54 s).
inline bool isLate(const float frame, const float s, const float t) {
    return frame > WINDOW_CLOSE_FRAME || s < t;
}

// Jump in metres from the speed held at the board and the timing of the press.
inline float jumpMetres(const float speed, const float t) {
    const float ve = MIN_SPEED + (speed - MIN_SPEED) * t;
    const float v = MIN_TAKE_OFF_SPEED + (ve - MIN_SPEED) / (MAX_SPEED - MIN_SPEED) *
                                             (MAX_TAKE_OFF_SPEED - MIN_TAKE_OFF_SPEED);
    const float sa = std::sin(TAKE_OFF_ANGLE);
    return v * v / GRAVITY * std::sin(2.0f * TAKE_OFF_ANGLE) / (1.0f + sa * sa);
}

// Where the jump ends, in centimetres from the board: the press position in the window costs up
// to 25 cm.
inline float landingMark(const float progress, const float jumpCm) {
    return progress + TAKE_OFF_END_CM - STRIDE_CM + jumpCm;
}

// Centimetres covered in the take-off clip at frame without a press; total: the clip's frames.
inline float takeOffProgress(const float frame, const float total) {
    if (frame <= WINDOW_CLOSE_FRAME) {
        return std::clamp((frame - WINDOW_OPEN_FRAME) / WINDOW_FRAMES, 0.0f, 1.0f) * WINDOW_CM;
    }
    const float after = std::min(frame, total) - WINDOW_CLOSE_FRAME;
    return WINDOW_CM + after / (total - WINDOW_CLOSE_FRAME) * WINDOW_CM;
}

// Run clip rate: 1.0 at the minimum speed, 1.32 at the maximum.
inline float runRate(const float ratio) {
    return RUN_CYCLE_FRAMES / (RUN_CYCLE_FRAMES - ratio * (RUN_CYCLE_FRAMES - FAST_CYCLE_FRAMES));
}

inline float takeOffRate(const float frame, const bool pressed, const float ratio) {
    if (pressed || frame > WINDOW_CLOSE_FRAME) {
        return TAKE_OFF_FAST_RATE;
    }
    return frame > WINDOW_OPEN_FRAME ? WINDOW_RATE * (1.0f + WINDOW_RATE_GAIN * ratio) : 1.0f;
}

// The take-off clip's carry (cm) at a frame; last: its last frame, where it has carried
// TAKE_OFF_END_CM.
inline float takeOffClipCarry(const float frame, const float last) {
    const float run = RUN_CM_PER_FRAME;
    const float open = WINDOW_OPEN_FRAME;
    const float pace =
        (TAKE_OFF_END_CM - open * run / 2.0f) /
        (open / 2.0f + WINDOW_FRAMES + (last - WINDOW_CLOSE_FRAME) * TAKE_OFF_LATE_PACE);
    const float f = std::clamp(frame, 0.0f, last);
    const float before = open * (run + pace) / 2.0f;
    if (f <= open) {
        return run * f + (pace - run) * f * f / (2.0f * open);
    }
    if (f <= WINDOW_CLOSE_FRAME) {
        return before + pace * (f - open);
    }
    return before + pace * WINDOW_FRAMES + pace * TAKE_OFF_LATE_PACE * (f - WINDOW_CLOSE_FRAME);
}

// The flight clip's carry (cm) at a frame: FLIGHT_CLIP_CM from the landing on.
inline float flightClipCarry(const float frame) {
    const float early = FLIGHT_EARLY_CM_PER_FRAME * FLIGHT_FAST_END_FRAME;
    const float f = std::clamp(frame, 0.0f, LANDING_FRAME);
    if (f <= FLIGHT_FAST_END_FRAME) {
        return FLIGHT_EARLY_CM_PER_FRAME * f;
    }
    return early + (FLIGHT_CLIP_CM - early) * (f - FLIGHT_FAST_END_FRAME) /
                       (LANDING_FRAME - FLIGHT_FAST_END_FRAME);
}

// The share of the flight's forward movement done by a flight clip frame: none up to frame 50,
// all of it from the landing frame on.
inline float flightShare(const float frame) {
    return std::clamp((frame - FLIGHT_FAST_END_FRAME) / (LANDING_FRAME - FLIGHT_FAST_END_FRAME),
                      0.0f, 1.0f);
}

// How far the jumper itself has moved in flight by that frame. With the clip's own carry
// (flightClipCarry) the body goes forward all through the flight of any jump that flies (its
// mark, at most 25 cm short of the jump, is FALL_BELOW_CM or more) and has covered the whole
// jump at the landing.
inline float flightTravel(const float frame, const float jumpCm) {
    return (jumpCm - FLIGHT_CLIP_CM) * flightShare(frame);
}

inline float flightRate(const float frame) {
    return frame <= FLIGHT_FAST_END_FRAME ? FLIGHT_FAST_RATE : 1.0f;
}

// The speed-up effect with hysteresis: whether it is on after this frame.
inline bool speedUpShown(const bool shown, const float speed) {
    return shown ? speed >= SPEED_UP_OFF : speed > SPEED_UP_ON;
}

} // namespace longjump
