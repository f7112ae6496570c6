#include "tools/dataset/ClipGait.h"

#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "tools/dataset/DataSetFigure.h"
#include "zq/math/ZqNumeric.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace zqds::figure {

namespace {

constexpr float DEGREES = 180.0f / ZQ_PI;

// Where a foot is at some frames: planted on the ground at `at` (cm along the run, the hips'
// ground position's axis) from `from` to `to`, or free, where the clip's keyed pose has it at
// `from`. Between two of them (not both free) it swings, lifted `rise` on its way to the
// second; between two free ones and outside all of them it follows the keyed pose.
struct Anchor {
    float from;
    float to;
    bool planted;
    float at = 0.0f;
    float rise = 0.0f;
};

struct Gait {
    // The hips' ground position (what the rule moves the body and what the clip carries) and
    // the clip's own share of it, by frame; the hips' sink or rise in world cm (null: keyed).
    std::function<float(float)> ground;
    std::function<float(float)> carried;
    std::function<float(float)> lift;
    std::array<std::vector<Anchor>, 2> feet; // left, right
    // A stride cycle's keyed pose repeats after `frames` frames rather than frames - 1: the clip
    // loops, or the next clip of the run takes over where it ends; its legs are keyed up to
    // frame `frames`.
    bool looped = false;
};

// The keyed pose at a frame, between the motion's poses: each bone's turn and the lift.
struct Keyed {
    float lift = 0.0f;
    std::map<uint16_t, std::array<float, 3>> turns;
};

std::map<uint16_t, std::array<float, 3>> turnsOf(const Pose& p) {
    std::map<uint16_t, std::array<float, 3>> t;
    for (const Turn& turn : p.turns) {
        auto& e = t[turn.bone];
        e[0] += turn.x;
        e[1] += turn.y;
        e[2] += turn.z;
    }
    return t;
}

Keyed keyedAt(const Motion& m, const float frame) {
    const auto next = std::find_if(m.poses.begin(), m.poses.end(),
                                   [frame](const Pose& p) { return p.frame >= frame; });
    const Pose& b = next == m.poses.end() ? m.poses.back() : *next;
    const Pose& a = next == m.poses.begin() || next == m.poses.end() ? b : *(next - 1);
    const float t = b.frame > a.frame ? (frame - static_cast<float>(a.frame)) /
                                            static_cast<float>(b.frame - a.frame)
                                      : 0.0f;
    Keyed k;
    k.lift = a.lift + (b.lift - a.lift) * t;
    const auto ta = turnsOf(a);
    const auto tb = turnsOf(b);
    for (const auto* from : {&ta, &tb}) {
        for (const auto& [bone, e] : *from) {
            const auto ia = ta.find(bone);
            const auto ib = tb.find(bone);
            const std::array<float, 3> zero = {0.0f, 0.0f, 0.0f};
            const auto& ea = ia != ta.end() ? ia->second : zero;
            const auto& eb = ib != tb.end() ? ib->second : zero;
            k.turns[bone] = {ea[0] + (eb[0] - ea[0]) * t, ea[1] + (eb[1] - ea[1]) * t,
                             ea[2] + (eb[2] - ea[2]) * t};
        }
    }
    return k;
}

float smooth(const float u) {
    const float c = std::clamp(u, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

// A value eased between keys {frame, value}, held before the first and after the last.
float eased(const std::vector<std::pair<float, float>>& keys, const float frame) {
    if (frame <= keys.front().first) {
        return keys.front().second;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (frame <= keys[i].first) {
            const auto& [f0, v0] = keys[i - 1];
            const auto& [f1, v1] = keys[i];
            return v0 + (v1 - v0) * smooth((frame - f0) / (f1 - f0));
        }
    }
    return keys.back().second;
}

// The first frame (to a hundredth) at which a rising function reaches a value.
float frameAt(const std::function<float(float)>& f, const float value, float lo, float hi) {
    while (hi - lo > 0.01f) {
        const float mid = (lo + hi) / 2.0f;
        (f(mid) < value ? lo : hi) = mid;
    }
    return hi;
}

// A leg of the figure: its joints' heights at rest and its two lengths.
struct Leg {
    float hip;
    float ankle;
    float thigh;
    float shin;
};

// Thigh, knee and foot turns (degrees) for a leg's angles.
struct LegTurns {
    float up;
    float knee;
    float foot;
};

// The thigh and knee turns that put the ankle at dz forward and dy up from the hip joint, the
// knee bending forward; out of reach the leg stretches towards it.
LegTurns reach(const Leg& leg, const float dz, const float dy) {
    const float most = leg.thigh + leg.shin - 0.01f;
    const float least = std::fabs(leg.thigh - leg.shin) + 0.01f;
    const float d = std::clamp(std::sqrt(dz * dz + dy * dy), least, most);
    // From straight down, negative forward (the figure's turns about x).
    const float line = std::atan2(-dz, -dy);
    const float atHip = std::acos(
        std::clamp((leg.thigh * leg.thigh + d * d - leg.shin * leg.shin) / (2.0f * leg.thigh * d),
                   -1.0f, 1.0f));
    const float inner = std::acos(std::clamp((leg.thigh * leg.thigh + leg.shin * leg.shin - d * d) /
                                                 (2.0f * leg.thigh * leg.shin),
                                             -1.0f, 1.0f));
    return {(line - atHip) * DEGREES, (ZQ_PI - inner) * DEGREES, 0.0f};
}

// Where a leg's turns put the ankle from the hip joint: {forward, up}.
std::array<float, 2> ankleOf(const Leg& leg, const float up, const float knee) {
    const float a = up / DEGREES;
    const float b = (up + knee) / DEGREES;
    return {-(leg.thigh * std::sin(a) + leg.shin * std::sin(b)),
            -(leg.thigh * std::cos(a) + leg.shin * std::cos(b))};
}

constexpr uint16_t UP_LEG[2] = {LEFT_UP_LEG, RIGHT_UP_LEG};
constexpr uint16_t LOWER_LEG[2] = {LEFT_LEG, RIGHT_LEG};
constexpr uint16_t FOOT[2] = {LEFT_FOOT, RIGHT_FOOT};
// The toes pointed down at the middle of a swing (degrees from flat).
constexpr float SWING_TOES = 30.0f;

// The run's stride: the foot comes down this far before the hips and leaves this far behind
// them, lifted this high on its way forward; the hips bob about their lowest at mid-stance.
constexpr float RUN_LEAD_CM = 25.0f;
constexpr float RUN_TRAIL_CM = 30.0f;
constexpr float RUN_RISE_CM = 35.0f;
constexpr float RUN_LIFT_CM = -7.0f;
constexpr float RUN_BOB_CM = 3.0f;

float runLift(const float frame, const float stance, const float step) {
    return RUN_LIFT_CM - RUN_BOB_CM * std::cos(2.0f * ZQ_PI * (frame - stance / 2.0f) / step);
}

// A clip that moves the runner one stride cycle, looped or chained to the next run clip: the
// rule carries the hips evenly over its frames, a step takes half of them and a foot bears the
// body for `stance` frames of a step.
struct Cycle {
    float frames;
    float pace;
    float step;
    float stance;
};

Gait cycleGait(const ClipRow& row, Cycle& c) {
    c.frames = static_cast<float>(row.frames);
    c.pace = row.stride / c.frames;
    c.step = c.frames / 2.0f;
    c.stance = (RUN_LEAD_CM + RUN_TRAIL_CM) / c.pace;
    Gait g;
    g.looped = true;
    g.ground = [pace = c.pace](const float f) { return pace * f; };
    g.carried = [](float) { return 0.0f; };
    return g;
}

// The run: left foot down at frame 0, right at half the cycle.
Gait runGait(const ClipRow& row) {
    Cycle c{};
    Gait g = cycleGait(row, c);
    g.lift = [c](const float f) { return runLift(f, c.stance, c.step); };
    for (int k = -1; k <= 1; ++k) {
        for (uint32_t side = 0; side < 2; ++side) {
            const float from = static_cast<float>(k) * c.frames + static_cast<float>(side) * c.step;
            const float at =
                static_cast<float>(k) * row.stride + static_cast<float>(side) * row.stride / 2.0f;
            g.feet[side].push_back({from, from + c.stance, true, at + RUN_LEAD_CM, RUN_RISE_CM});
        }
    }
    return g;
}

// Where the right foot left the ground before a clip that begins as the run does (the left
// foot coming down at frame 0) and sets the right down at `down`: the same share of its swing
// done at frame 0 as in the run.
float rightLeftAt(const float step, const float stance, const float down) {
    const float share = (step - stance) / (step + step - stance);
    return -share * down / (1.0f - share);
}

// A hurdle cleared in one stride of the run: off the left foot, down where the run puts it at
// frame 0, over the hurdle at the clip's middle (the rule's take-off point is half a stride
// short of it) onto the right foot, and the left foot down at the clip's end where the run's
// next cycle takes over. The hips rise over the bar; both feet pass above it.
constexpr float CLEAR_LAND_SHARE = 0.75f; // of the stride, where the lead foot comes down
constexpr float CLEAR_LAND_LEAD_CM = 15.0f;
constexpr float CLEAR_LEAD_RISE_CM = 130.0f;
constexpr float CLEAR_TRAIL_RISE_CM = 125.0f;
constexpr float CLEAR_TOP_LIFT_CM = 40.0f;

Gait hurdleGait(const ClipRow& row) {
    Cycle c{};
    Gait g = cycleGait(row, c);
    const float leftUp = c.stance;
    const float landAt = row.stride * CLEAR_LAND_SHARE + CLEAR_LAND_LEAD_CM;
    const float rightDown = (landAt - CLEAR_LAND_LEAD_CM) / c.pace;
    const float rightUp = (landAt + RUN_TRAIL_CM) / c.pace;
    const float rightBefore = rightLeftAt(c.step, c.stance, rightDown);
    g.feet[0] = {
        {0.0f, leftUp, true, RUN_LEAD_CM, RUN_RISE_CM},
        {c.frames, c.frames + c.stance, true, row.stride + RUN_LEAD_CM, CLEAR_TRAIL_RISE_CM}};
    g.feet[1] = {
        {rightBefore - c.stance, rightBefore, true, RUN_LEAD_CM - row.stride / 2.0f, RUN_RISE_CM},
        {rightDown, rightUp, true, landAt, CLEAR_LEAD_RISE_CM},
        {c.frames + c.step, c.frames + c.step + c.stance, true, row.stride * 1.5f + RUN_LEAD_CM,
         RUN_RISE_CM}};
    const std::vector<std::pair<float, float>> lifts = {
        {0.0f, runLift(0.0f, c.stance, c.step)},
        {leftUp, RUN_LIFT_CM},
        {c.step, RUN_LIFT_CM + CLEAR_TOP_LIFT_CM},
        {rightDown, RUN_LIFT_CM - RUN_BOB_CM},
        {rightUp, RUN_LIFT_CM},
        {c.frames, runLift(c.frames, c.stance, c.step)}};
    g.lift = [lifts](const float f) { return eased(lifts, f); };
    return g;
}

// A foot's swing from `from` (cm) to `to`, where it comes down at frame `down`, that passes
// `through` at frame `at` `height` over the ground: the frame it leaves `from` and the swing's
// rise: a clip that takes over from the run, or that the run takes over from, swings the free
// leg through where the run has it at that frame.
struct SwingStart {
    float up;
    float rise;
};
SwingStart swingThrough(const float from, const float to, const float down, const float at,
                        const float through, const float height) {
    const float share = (through - from) / (to - from);
    float lo = 0.0f;
    float hi = 1.0f;
    while (hi - lo > 1e-5f) {
        const float mid = (lo + hi) / 2.0f;
        (smooth(mid) < share ? lo : hi) = mid;
    }
    const float u = (lo + hi) / 2.0f;
    return {(at - u * down) / (1.0f - u), height / std::sin(ZQ_PI * u)};
}

// The run's free (right) leg at the cycle's frame 0, as runGait swings it: where it is (cm
// from the cycle's start) and how high.
struct FreeLeg {
    float at;
    float height;
};
FreeLeg runFreeLeg(const float stride) {
    const float from = RUN_LEAD_CM - stride / 2.0f;
    const float u =
        (stride / 2.0f - RUN_LEAD_CM - RUN_TRAIL_CM) / (stride - RUN_LEAD_CM - RUN_TRAIL_CM);
    return {from + smooth(u) * stride, RUN_RISE_CM * std::sin(ZQ_PI * u)};
}

// The crash: the runner meets the hurdle off the run's left foot (down at frame 0) and
// stumbles on through it in short steps, right, left, right, hips low, onto the left foot at the
// clip's end where the run's next cycle takes over; every foot stays where it comes down while
// the rule carries the body its stride. Footfalls are set by where the hips are (cm on): a
// foot comes down STUMBLE_LEAD_CM ahead of them.
constexpr float STUMBLE_LEAD_CM = 25.0f;
constexpr float STUMBLE_TRAIL_CM = 30.0f;
constexpr float STUMBLE_RISE_CM = 25.0f;
constexpr float STUMBLE_STEPS_CM[3] = {90.0f, 135.0f, 200.0f}; // right, left, right

Gait stumbleGait(const ClipRow& row) {
    Cycle c{};
    Gait g = cycleGait(row, c);
    const float stride = row.stride;
    const auto frameOf = [pace = c.pace](const float hips) { return hips / pace; };
    const auto downAt = [&](const float at) { return frameOf(at - STUMBLE_LEAD_CM); };
    const auto upAt = [&](const float at) { return frameOf(at + STUMBLE_TRAIL_CM); };
    const FreeLeg free = runFreeLeg(stride);
    // The right foot swings on from where the run has it at frame 0 to its first short step.
    const float right0 = STUMBLE_STEPS_CM[0];
    const SwingStart entry = swingThrough(RUN_LEAD_CM - stride / 2.0f, right0, downAt(right0), 0.0f,
                                          free.at, free.height);
    // Its last step leaves the ground so that at the clip's end it swings where the run's
    // next cycle has it at its frame 0, towards the run's next right footfall.
    const float right1 = STUMBLE_STEPS_CM[2];
    const float nextRight = stride * 1.5f + RUN_LEAD_CM;
    const float nextDown = frameOf(stride * 1.5f);
    const SwingStart exit =
        swingThrough(right1, nextRight, nextDown, c.frames, stride + free.at, free.height);
    const float left1 = STUMBLE_STEPS_CM[1];
    g.feet[0] = {{0.0f, upAt(RUN_LEAD_CM), true, RUN_LEAD_CM, RUN_RISE_CM},
                 {downAt(left1), upAt(left1), true, left1, STUMBLE_RISE_CM},
                 {c.frames, c.frames + c.stance, true, stride + RUN_LEAD_CM, RUN_RISE_CM}};
    g.feet[1] = {{entry.up - c.stance, entry.up, true, RUN_LEAD_CM - stride / 2.0f, RUN_RISE_CM},
                 {downAt(right0), upAt(right0), true, right0, entry.rise},
                 {downAt(right1), exit.up, true, right1, STUMBLE_RISE_CM},
                 {nextDown, nextDown + c.stance, true, nextRight, exit.rise}};
    // The hips sink as the runner pitches over the hurdle and rise again into the run.
    const float level = runLift(0.0f, c.stance, c.step);
    const std::vector<std::pair<float, float>> lifts = {{0.0f, level},
                                                        {c.frames * 0.3f, RUN_LIFT_CM - 4.0f},
                                                        {c.frames * 0.55f, RUN_LIFT_CM - 10.0f},
                                                        {c.frames * 0.8f, RUN_LIFT_CM - 6.0f},
                                                        {c.frames, level}};
    g.lift = [lifts](const float f) { return eased(lifts, f); };
    return g;
}

// The long jump's last strides: from the run's left foot down at frame 0, short steps through
// the take-off window (right, left, right), where the rule moves the body at a walk and the clip
// plays it in slow motion, so that a foot bears the body at almost every frame of it; and the
// left foot coming down at the clip's last frame TAKE_OFF_REACH_CM before the hips, where the
// jump is measured from (the board after a press at the window's end). The hips sink over the
// last stride to reach it.
constexpr float TAKE_OFF_REACH_CM =
    longjump::STRIDE_CM - longjump::TAKE_OFF_END_CM + longjump::WINDOW_CM;
constexpr float WINDOW_STEP_CM = 50.0f;
constexpr float WINDOW_LEAD_CM = 20.0f;
constexpr float WINDOW_TRAIL_CM = 20.0f;
constexpr uint32_t WINDOW_STEPS = 3;
constexpr float TAKE_OFF_RISE_CM = 30.0f;
constexpr float FREE_LEG_RISE_CM = 25.0f;

Gait takeOffGait(const ClipRow& row) {
    using namespace longjump;
    const float last = static_cast<float>(row.frames - 1);
    // The rule's window movement goes on until a press; the planted feet are set halfway
    // between a press at once and none, so that either way they slide at most a few
    // centimetres over a step in the window.
    const auto rule = [](const float f) {
        return WINDOW_CM / 2.0f * std::clamp((f - WINDOW_OPEN_FRAME) / WINDOW_FRAMES, 0.0f, 1.0f);
    };
    Gait g;
    g.carried = [last](const float f) { return takeOffClipCarry(f, last); };
    g.ground = [rule, last](const float f) { return rule(f) + takeOffClipCarry(f, last); };
    // The run's strides as the clip begins.
    const float pace = RUN_CM_PER_FRAME;
    const float step = RUN_CYCLE_FRAMES / 2.0f;
    const float stance = (RUN_LEAD_CM + RUN_TRAIL_CM) / pace;
    const float leftUp = frameAt(g.ground, RUN_LEAD_CM + RUN_TRAIL_CM, 0.0f, last);
    g.feet[0] = {{0.0f, leftUp, true, RUN_LEAD_CM, RUN_RISE_CM}};
    std::vector<std::pair<float, float>> lifts = {{0.0f, runLift(0.0f, stance, step)},
                                                  {leftUp / 2.0f, RUN_LIFT_CM - RUN_BOB_CM},
                                                  {leftUp, runLift(leftUp, stance, step)}};
    float lastUp = leftUp;
    for (uint32_t k = 1; k <= WINDOW_STEPS; ++k) {
        const float at = RUN_LEAD_CM + WINDOW_STEP_CM * static_cast<float>(k);
        const float down = frameAt(g.ground, at - WINDOW_LEAD_CM, 0.0f, last);
        const float up = frameAt(g.ground, at + WINDOW_TRAIL_CM, 0.0f, last);
        if (k == 1) {
            g.feet[1].push_back({rightLeftAt(step, stance, down) - stance,
                                 rightLeftAt(step, stance, down), true,
                                 STRIDE_CM / 2.0f + RUN_LEAD_CM - STRIDE_CM, RUN_RISE_CM});
        }
        g.feet[k % 2 == 1 ? 1 : 0].push_back({down, up, true, at, RUN_RISE_CM});
        lifts.push_back({(lastUp + down) / 2.0f, -8.0f});
        lifts.push_back({(down + up) / 2.0f, -12.0f});
        lastUp = up;
    }
    g.feet[0].push_back({last, last, true, g.ground(last) + TAKE_OFF_REACH_CM, TAKE_OFF_RISE_CM});
    g.feet[1].push_back({last, last, false, 0.0f, FREE_LEG_RISE_CM});
    lifts.push_back({lastUp, -10.0f});
    lifts.push_back({(lastUp + last) / 2.0f, -12.0f});
    lifts.push_back({last, -21.0f});
    g.lift = [lifts](const float f) { return eased(lifts, f); };
    return g;
}

// The flight: the take-off foot stays on the board while the hips pass over it, leaving it
// FLIGHT_TRAIL_CM behind them; the legs fly as keyed; both feet come down in the sand at the
// landing frame where the landing pose puts them and stay there.
constexpr float FLIGHT_TRAIL_CM = 36.0f;
constexpr float OFF_BOARD_FRAMES = 14.0f;
constexpr float OFF_BOARD_RISE_CM = 15.0f;
// The feet reach forward over the sand and come down onto it from above.
constexpr float SAND_RISE_CM = 20.0f;
// The keyed tuck before the landing (ClipMotion's flight keys at 0.7 of the clip).
constexpr float TUCK_FRAME = 83.0f;

Gait flightGait(const ClipRow& row, const Motion& keyed, const Leg& leg, const float size) {
    using namespace longjump;
    const float last = static_cast<float>(row.frames - 1);
    Gait g;
    g.carried = [](const float f) { return flightClipCarry(f); };
    // The rule's share moves only from frame 50, with no foot on the ground.
    g.ground = g.carried;
    const float up = frameAt(g.ground, TAKE_OFF_REACH_CM + FLIGHT_TRAIL_CM, 0.0f, last);
    // Where the landing pose has the feet.
    const Keyed landed = keyedAt(keyed, LANDING_FRAME);
    const float landAt = g.ground(LANDING_FRAME) + ankleOf(leg, landed.turns.at(LEFT_UP_LEG)[0],
                                                           landed.turns.at(LEFT_LEG)[0])[0];
    g.feet[0] = {{0.0f, up, true, TAKE_OFF_REACH_CM, 0.0f},
                 {up + OFF_BOARD_FRAMES, up + OFF_BOARD_FRAMES, false, 0.0f, OFF_BOARD_RISE_CM},
                 {TUCK_FRAME, TUCK_FRAME, false},
                 {LANDING_FRAME, last, true, landAt, SAND_RISE_CM}};
    g.feet[1] = {{0.0f, 0.0f, false},
                 {TUCK_FRAME, TUCK_FRAME, false},
                 {LANDING_FRAME, last, true, landAt, SAND_RISE_CM}};
    const std::vector<std::pair<float, float>> lifts = {
        {0.0f, -21.0f}, {up / 2.0f, -24.0f}, {up, -11.0f}};
    g.lift = [lifts, up, keyed, size](const float f) {
        return f <= up ? eased(lifts, f) : keyedAt(keyed, f).lift * size;
    };
    return g;
}

// Where an anchor has the foot on the ground's axis and above the ground, and the foot's own
// turn from flat, at the anchor's frame `f`.
struct Place {
    float z;
    float y;
    float foot;
};
Place placeOf(const Anchor& a, const float f, const Gait& g, const Motion& keyed, const Leg& leg,
              const uint32_t side, const float size) {
    if (a.planted) {
        return {a.at, leg.ankle, 0.0f};
    }
    const float frame =
        g.looped ? f * static_cast<float>(keyed.frames - 1) / static_cast<float>(keyed.frames) : f;
    const Keyed k = keyedAt(keyed, frame);
    const float up = k.turns.count(UP_LEG[side]) != 0 ? k.turns.at(UP_LEG[side])[0] : 0.0f;
    const float knee = k.turns.count(LOWER_LEG[side]) != 0 ? k.turns.at(LOWER_LEG[side])[0] : 0.0f;
    const float foot = k.turns.count(FOOT[side]) != 0 ? k.turns.at(FOOT[side])[0] : 0.0f;
    const float lift = g.lift ? g.lift(f) : k.lift * size;
    const auto ankle = ankleOf(leg, up, knee);
    return {g.ground(f) + ankle[0], leg.hip + lift + ankle[1], up + knee + foot};
}

Motion walk(const ClipRow& row, const Gait& g, const Motion& keyed, const Leg& leg,
            const float size) {
    Motion m;
    m.frames = keyed.frames;
    m.loop = keyed.loop;
    // A stride cycle is also keyed at its end, where the next cycle (the loop's or the next
    // clip's) takes over: without it the clip would hold its last key for that frame while the
    // rule carries the body on, and drag the foot coming down.
    const uint32_t keys = g.looped ? row.frames + 1 : row.frames;
    for (uint32_t f = 0; f < keys; ++f) {
        const float frame = static_cast<float>(f);
        const float keyFrame =
            g.looped ? frame * static_cast<float>(row.frames - 1) / static_cast<float>(row.frames)
                     : frame;
        Keyed k = keyedAt(keyed, keyFrame);
        const float lift = g.lift(frame);
        const float hipY = leg.hip + lift;
        const float ground = g.ground(frame);
        for (uint32_t side = 0; side < 2; ++side) {
            const std::vector<Anchor>& anchors = g.feet[side];
            const Anchor* on = nullptr;
            const Anchor* before = nullptr;
            const Anchor* after = nullptr;
            for (const Anchor& a : anchors) {
                if (a.from <= frame && frame <= a.to) {
                    on = &a;
                } else if (a.to < frame) {
                    before = &a;
                } else if (after == nullptr) {
                    after = &a;
                }
            }
            Place at{};
            if (on != nullptr && on->planted) {
                at = {on->at, leg.ankle, 0.0f};
            } else if (on == nullptr && before != nullptr && after != nullptr &&
                       (before->planted || after->planted)) {
                const Place a = placeOf(*before, before->to, g, keyed, leg, side, size);
                const Place b = placeOf(*after, after->from, g, keyed, leg, side, size);
                const float u = (frame - before->to) / (after->from - before->to);
                const float s = smooth(u);
                const float bump = std::sin(ZQ_PI * u);
                at = {a.z + (b.z - a.z) * s, a.y + (b.y - a.y) * s + after->rise * bump,
                      a.foot + (b.foot - a.foot) * s + SWING_TOES * bump};
            } else {
                continue; // as keyed
            }
            LegTurns t = reach(leg, at.z - ground, at.y - hipY);
            t.foot = at.foot - t.up - t.knee;
            k.turns[UP_LEG[side]] = {t.up, 0.0f, 0.0f};
            k.turns[LOWER_LEG[side]] = {t.knee, 0.0f, 0.0f};
            k.turns[FOOT[side]] = {t.foot, 0.0f, 0.0f};
        }
        Pose p;
        p.frame = static_cast<uint16_t>(f);
        p.lift = lift / size;
        for (const auto& [bone, e] : k.turns) {
            p.turns.push_back({bone, e[0], e[1], e[2]});
        }
        m.poses.push_back(std::move(p));
        m.carried.push_back(g.carried(frame));
    }
    m.carry = row.carry;
    m.carryFrom = row.carryFrom;
    m.carryTo = row.carryTo;
    return m;
}

} // namespace

bool hasGait(const ClipRow& row) {
    return ((row.pose == ClipPose::RUN || row.pose == ClipPose::HURDLE ||
             row.pose == ClipPose::STUMBLE) &&
            row.stride > 0.0f) ||
           row.pose == ClipPose::TAKE_OFF || row.pose == ClipPose::FLIGHT;
}

Motion gaitMotion(const ClipRow& row, const bool female) {
    const Motion keyed = poseMotion(row.pose, row.frames, row.looped);
    const float size = sizeOf(female);
    const Leg leg{joint(LEFT_UP_LEG, female).y, joint(LEFT_FOOT, female).y,
                  joint(LEFT_UP_LEG, female).y - joint(LEFT_LEG, female).y,
                  joint(LEFT_LEG, female).y - joint(LEFT_FOOT, female).y};
    switch (row.pose) {
    case ClipPose::RUN:
        return walk(row, runGait(row), keyed, leg, size);
    case ClipPose::HURDLE:
        return walk(row, hurdleGait(row), keyed, leg, size);
    case ClipPose::STUMBLE:
        return walk(row, stumbleGait(row), keyed, leg, size);
    case ClipPose::TAKE_OFF:
        return walk(row, takeOffGait(row), keyed, leg, size);
    case ClipPose::FLIGHT:
        return walk(row, flightGait(row, keyed, leg, size), keyed, leg, size);
    default:
        return keyed;
    }
}

} // namespace zqds::figure
