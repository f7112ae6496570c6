#include "tools/dataset/CameraPaths.h"

#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/track/common/RaceConstants.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/anim/ZqAnimWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace zqds {

namespace {

struct Vec {
    float x, y, z;
};

Vec operator+(const Vec a, const Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(const Vec a, const Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(const Vec a, const float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec cross(const Vec a, const Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec normalize(const Vec a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0.0f ? a * (1.0f / l) : a;
}
Vec lerp(const Vec a, const Vec b, const float t) {
    return a + (b - a) * t;
}
bool contains(const std::u16string& s, const char16_t* part) {
    return s.find(part) != std::u16string::npos;
}

constexpr float NEAR = 10.0f;
constexpr float FAR = 100000.0f;
constexpr float ASPECT = 4.0f / 3.0f;
constexpr int16_t FRAMES_DEFAULT = 180; // 3 s at 60 frames a second
constexpr int16_t FRAMES_INTRO = 240;
constexpr uint16_t KEY_STEP = 10;

// Where each event's stage lies (archive of camera paths -> centre of its stage, cm).
struct Stage {
    uint32_t archive;
    Vec centre;
};
constexpr Stage STAGES[] = {
    {30, {-850.0f, 100.0f, 3870.0f}},  // 100 m: the middle of the course
    {65, {-850.0f, 100.0f, 3870.0f}},  // 110 m hurdles: the same straight
    {66, {300.0f, 150.0f, 0.0f}},      // pole vault: between runway and bar
    {67, {-2100.0f, 50.0f, -4500.0f}}, // long jump: the pit
    {68, {0.0f, 120.0f, 0.0f}},        // fencing: the piste
    {69, {0.0f, 130.0f, 0.0f}},        // boxing: the ring
    {70, {0.0f, 90.0f, 0.0f}},         // table tennis: the table
    {manifest_archive::CAMERA_JAVELIN,
     {-5600.25f, 130.0f, -100.0f}}, // javelin: the runway before the throwing line
    {72, {0.0f, 110.0f, 0.0f}},     // weight lifting: the platform
    {73, {0.0f, 150.0f, 0.0f}},     // clay shooting: the stand
};

// The course of the 100 m.
constexpr Vec START_LINE{-5850.0f, 100.0f, 3870.0f};
constexpr float FINISH_X = 4150.0f;
constexpr float LANE_FIRST_Z = 3710.0f;
constexpr float LANE_LAST_Z = 4030.0f;
// The side shots stand beside the lanes here.
constexpr float SIDE_Z = 5200.0f;

// The rows of the 100 m by their position in its camera archive.
enum : uint32_t {
    ROW_INIT = 0,
    ROW_VIEWER = 1,
    ROW_READY = 2,
    ROW_AIM_FIRST = 3,
    ROW_AIM_LAST = 5,
    ROW_RESULT = 6,
};

// A path of eye and target positions over time t in 0..1.
struct Shot {
    int16_t frames = FRAMES_DEFAULT;
    uint8_t loop = 0;
    float fov = 40.0f;
    Vec (*eye)(float t, const Vec& centre, float seed) = nullptr;
    Vec (*target)(float t, const Vec& centre, float seed) = nullptr;
    Vec centre{0.0f, 0.0f, 0.0f};
    float seed = 0.0f;
    // Frames between keys: a path that jumps with its athlete keys every frame.
    uint16_t keyStep = KEY_STEP;
};

// The camera's placement (rows side, up, back) as a quaternion in the framework's
// row-vector convention.
void lookQuat(const Vec eye, const Vec target, float q[4]) {
    const Vec back = normalize(eye - target);
    const Vec side = normalize(cross(Vec{0.0f, 1.0f, 0.0f}, back));
    const Vec up = cross(back, side);
    const float m[3][3] = {{side.x, side.y, side.z}, {up.x, up.y, up.z}, {back.x, back.y, back.z}};
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q[3] = 0.25f / s;
        q[0] = (m[1][2] - m[2][1]) * s;
        q[1] = (m[2][0] - m[0][2]) * s;
        q[2] = (m[0][1] - m[1][0]) * s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        q[3] = (m[1][2] - m[2][1]) / s;
        q[0] = 0.25f * s;
        q[1] = (m[1][0] + m[0][1]) / s;
        q[2] = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        q[3] = (m[2][0] - m[0][2]) / s;
        q[0] = (m[1][0] + m[0][1]) / s;
        q[1] = 0.25f * s;
        q[2] = (m[2][1] + m[1][2]) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        q[3] = (m[0][1] - m[1][0]) / s;
        q[0] = (m[2][0] + m[0][2]) / s;
        q[1] = (m[2][1] + m[1][2]) / s;
        q[2] = 0.25f * s;
    }
}

std::vector<uint8_t> write(const Shot& shot) {
    zq_anim_writer::CameraAnimation a;
    a.frameCount = shot.frames;
    a.loopMode = shot.loop;
    a.fps = 60;
    const auto last = static_cast<uint16_t>(shot.frames - 1);
    for (uint16_t f = 0;; f = static_cast<uint16_t>(f + shot.keyStep)) {
        const uint16_t frame = f < last ? f : last;
        const float t = static_cast<float>(frame) / static_cast<float>(last);
        const Vec eye = shot.eye(t, shot.centre, shot.seed);
        const Vec target = shot.target(t, shot.centre, shot.seed);
        float q[4];
        lookQuat(eye, target, q);
        a.tracks[0].frames.push_back(frame);
        a.tracks[0].values.insert(a.tracks[0].values.end(), {q[0], q[1], q[2], q[3]});
        a.tracks[1].frames.push_back(frame);
        a.tracks[1].values.insert(a.tracks[1].values.end(), {eye.x, eye.y, eye.z, 1.0f});
        if (frame == last) {
            break;
        }
    }
    const float single[4] = {shot.fov, NEAR, FAR, ASPECT};
    for (int k = 2; k < 6; ++k) {
        a.tracks[k].frames = {0};
        a.tracks[k].values = {single[k - 2]};
    }
    return zq_anim_writer::write(a);
}

// ---- the 100 m ------------------------------------------------------------------------
// From high above the stands down to the start line, looking at it throughout.
Vec initEye(const float t, const Vec&, float) {
    return lerp(START_LINE + Vec{1500.0f, 2900.0f, 6000.0f},
                START_LINE + Vec{300.0f, 150.0f, 1500.0f}, t);
}
Vec initTarget(float, const Vec&, float) {
    return START_LINE;
}
// Along the four runners at the blocks, at eye height.
Vec viewerEye(float, const Vec&, float) {
    return Vec{START_LINE.x + 700.0f, 160.0f, 3300.0f};
}
Vec viewerTarget(const float t, const Vec&, float) {
    return Vec{START_LINE.x, 100.0f, LANE_FIRST_Z + (LANE_LAST_Z - LANE_FIRST_Z) * t};
}
// A low, slow push-in on the blocks from in front.
Vec readyEye(const float t, const Vec&, float) {
    return lerp(START_LINE + Vec{800.0f, -40.0f, 300.0f}, START_LINE + Vec{350.0f, -50.0f, 150.0f},
                t);
}
Vec readyTarget(float, const Vec&, float) {
    return START_LINE + Vec{0.0f, -60.0f, 0.0f};
}
// Side shots beside the lanes, looking across them a little downward and turned a little.
// The race cameras keep only the path's direction and re-centre it on the runner they follow.
// Single play's (seed 0) stands 30 degrees back towards the start, looking ahead across the
// lanes at the runner: from straight beside them, the outer lane's runner, crouched at the marks
// and set 105 nearer the camera, stands in line with player 1's runner. Low, so that the stands
// and the sky stay in view.
constexpr float SIDE_Y = 180.0f;
constexpr float SIDE_Y_SINGLE = 300.0f;
constexpr float SIDE_AHEAD = 250.0f;
constexpr float SIDE_AHEAD_SINGLE = 770.0f;
Vec sideEye(const float t, const Vec&, const float seed) {
    return Vec{START_LINE.x + 1500.0f + 2500.0f * seed + 1000.0f * t,
               seed < 0.5f ? SIDE_Y_SINGLE : SIDE_Y, SIDE_Z};
}
Vec sideTarget(const float t, const Vec& centre, const float seed) {
    const Vec eye = sideEye(t, centre, seed);
    return Vec{eye.x + (seed < 0.5f ? SIDE_AHEAD_SINGLE : SIDE_AHEAD), 100.0f, 3870.0f};
}
// The finish line: the result view.
Vec resultEye(const float t, const Vec&, float) {
    return Vec{FINISH_X + 600.0f - 200.0f * t, 300.0f, 3870.0f + 1400.0f};
}
Vec resultTarget(float, const Vec&, float) {
    return Vec{FINISH_X, 100.0f, 3870.0f};
}

// ---- the long jump ----------------------------------------------------------------------
// The runway at z -4500: the jumper stands at x 2650 through the try announcement (about 60
// frames) and the 210-frame ready clip, whose strides from frame 168 carry it 340 cm on, and
// runs 3750 cm towards -x to its take-off, 3 m short of the board; the pit lies beyond. The
// run-up camera plays at the jumper's clip rate, so the 33-frame run cycle is one 250 cm stride
// of the path; the take-off clip (90 frames) carries the jumper 225 cm into the board, and past
// it the flight clip's frames: it follows a middle jump (the 5 to 8 m that no flight camera
// takes), held over the flight's first 50 frames and 650 cm on by its landing at frame 95.
constexpr float LJ_Z = -4500.0f;
constexpr float LJ_START_X = 2650.0f;
constexpr float LJ_RUN_START_X = LJ_START_X - 340.0f;
constexpr float LJ_TAKE_OFF_X = LJ_RUN_START_X - 3750.0f;
constexpr float LJ_READY_FRAMES = 60.0f + 210.0f;
constexpr float LJ_READY_STRIDES_FRAMES = 210.0f - 168.0f;
constexpr float LJ_STRIDE_CM = 250.0f, LJ_STRIDE_FRAMES = 33.0f;
constexpr int16_t LJ_RUN_UP_FRAMES = 1000;
constexpr float LJ_RUN_UP_CM = 3750.0f, LJ_TAKE_OFF_FRAMES = 90.0f;
constexpr float LJ_TAKE_OFF_END_CM = 225.0f, LJ_MIDDLE_JUMP_CM = 650.0f;
constexpr float LJ_FLIGHT_MOVE_FROM = 50.0f, LJ_FLIGHT_MOVE_FRAMES = 45.0f;
constexpr int16_t LJ_FLIGHT_FRAMES = 240;

// The rows of the long jump by their position in its camera archive.
enum : uint32_t {
    LJ_INTRO = 1,
    LJ_RUN_UP = 2,
    LJ_MISSED = 6,
    LJ_LONG = 7,
    LJ_SHORT = 8,
    LJ_RUN_UP_J = 10,
    LJ_MISSED_J = 11,
    LJ_LONG_J = 12,
    LJ_SHORT_J = 13,
};

// Where the jumper is at this point of the run-up path (t over LJ_RUN_UP_FRAMES).
float ljRunUpX(const float t) {
    const float frame = t * static_cast<float>(LJ_RUN_UP_FRAMES - 1);
    if (frame < LJ_READY_FRAMES) {
        const float strides =
            (frame - (LJ_READY_FRAMES - LJ_READY_STRIDES_FRAMES)) / LJ_READY_STRIDES_FRAMES;
        return LJ_START_X - (LJ_START_X - LJ_RUN_START_X) * std::clamp(strides, 0.0f, 1.0f);
    }
    const float run = (frame - LJ_READY_FRAMES) / LJ_STRIDE_FRAMES * LJ_STRIDE_CM;
    if (run < LJ_RUN_UP_CM) {
        return LJ_RUN_START_X - run;
    }
    const float takeOff = (run - LJ_RUN_UP_CM) / LJ_STRIDE_CM * LJ_STRIDE_FRAMES;
    const float into = std::clamp(takeOff / LJ_TAKE_OFF_FRAMES, 0.0f, 1.0f);
    const float flight = takeOff - LJ_TAKE_OFF_FRAMES;
    const float move =
        std::clamp((flight - LJ_FLIGHT_MOVE_FROM) / LJ_FLIGHT_MOVE_FRAMES, 0.0f, 1.0f);
    return LJ_TAKE_OFF_X - LJ_TAKE_OFF_END_CM * into - LJ_MIDDLE_JUMP_CM * move;
}
// The introduction: a turn around the jumper at the start, from in front to its infield side.
Vec ljIntroEye(const float t, const Vec&, float) {
    const float a = 0.35f + 1.05f * t;
    return Vec{LJ_START_X - 450.0f * std::cos(a), 150.0f, LJ_Z + 450.0f * std::sin(a)};
}
Vec ljIntroTarget(float, const Vec&, float) {
    return Vec{LJ_START_X, 110.0f, LJ_Z};
}
// The run-up from the infield side, level with the jumper and a little ahead of it.
Vec ljRunUpEye(const float t, const Vec&, float) {
    return Vec{ljRunUpX(t) - 250.0f, 190.0f, LJ_Z + 1100.0f};
}
Vec ljRunUpTarget(const float t, const Vec&, float) {
    return Vec{ljRunUpX(t) - 60.0f, 90.0f, LJ_Z};
}
// The flights: from well beside the pit, following the jump from the take-off along the sand.
// The missed jump's shot (seed: how far it follows) holds near the take-off. The long and the
// short jump's follow the jumper's flight as their paths play it: the long one at 2.3 times,
// so that the flight clip's still start (its first 50 frames at three times) ends at 0.16 of
// the path and its landing (frame 95) comes at 0.6, to a long jump's 9 m; the short one at
// the clip's own pace, its frames 50 to 95 at 0.21 to 0.4 of the path, to 4.5 m.
Vec ljFlightEye(const float t, const Vec&, const float reach) {
    return Vec{LJ_TAKE_OFF_X - 100.0f - 0.8f * reach * t, 260.0f, LJ_Z + 1300.0f};
}
Vec ljFlightTarget(const float t, const Vec&, const float reach) {
    const float u = t < 0.5f ? 2.0f * t : 1.0f;
    return Vec{LJ_TAKE_OFF_X - 200.0f - reach * u, 60.0f, LJ_Z};
}
float ljFollowX(const float t, const float from, const float to, const float jump) {
    const float u = std::clamp((t - from) / (to - from), 0.0f, 1.0f);
    return LJ_TAKE_OFF_X - LJ_TAKE_OFF_END_CM - jump * u;
}
Vec ljLongEye(const float t, const Vec&, float) {
    return Vec{ljFollowX(t, 0.16f, 0.6f, 900.0f) + 100.0f, 260.0f, LJ_Z + 1300.0f};
}
Vec ljLongTarget(const float t, const Vec&, float) {
    return Vec{ljFollowX(t, 0.16f, 0.6f, 900.0f), 60.0f, LJ_Z};
}
Vec ljShortEye(const float t, const Vec&, float) {
    return Vec{ljFollowX(t, 0.21f, 0.4f, 450.0f) + 100.0f, 260.0f, LJ_Z + 1300.0f};
}
Vec ljShortTarget(const float t, const Vec&, float) {
    return Vec{ljFollowX(t, 0.21f, 0.4f, 450.0f), 60.0f, LJ_Z};
}

// ---- the pole vault -----------------------------------------------------------------------
// The runway runs along +x at z 0: the vaulter stands at x -1572.7 through the close-up and
// the 330-frame ready clip, whose strides from frame 264 carry it 425 on, and runs to the plant box
// at x 600; the uprights stand at x 805 with the bar 5.2 m up, the mat beyond to x 2100. The run-up
// camera plays at 1.17 times the vaulter's run rate (0.92 in battle), so one 250 cm stride of 33
// frames is 33 x 1.17 frames of the path: the path keeps pace with the vaulter at any speed.
constexpr float PV_START_X = -1572.7f;
constexpr float PV_RUN_START_X = PV_START_X + 425.0f;
constexpr float PV_BOX_X = 600.0f;
constexpr float PV_READY_FRAMES = 330.0f;
constexpr float PV_READY_STRIDES_FROM = 264.0f;
constexpr float PV_STRIDE_CM = 250.0f, PV_STRIDE_FRAMES = 33.0f;
constexpr float PV_RATE_SINGLE = 1.17f, PV_RATE_BATTLE = 0.92f;
constexpr float PV_PLANT_FRAMES = 150.0f;

// The rows of the pole vault by their position in its camera archive.
enum : uint32_t {
    PV_PLAYER_INTRO = 1,
    PV_PLAYER_INTRO_VS = 2,
    PV_WHOLE = 3,
    PV_WHOLE_VS_FIRST = 4,
    PV_WHOLE_VS_LAST = 5,
    PV_SWING_FIRST = 6,
    PV_SWING_LAST = 32,
    PV_FAILED_PLANT = 33,
    PV_LANDING_FIRST = 34,
    PV_LANDING_LAST = 38,
};

int16_t pvWholeFrames(const float rate) {
    const float run = (PV_BOX_X - PV_RUN_START_X) / (PV_STRIDE_CM / (PV_STRIDE_FRAMES * rate));
    return static_cast<int16_t>(PV_READY_FRAMES + run + PV_PLANT_FRAMES);
}
// Where the vaulter is at this point of the run-up path; rate is the path's rate over the run.
float pvRunUpX(const float t, const float rate) {
    const float frame = t * static_cast<float>(pvWholeFrames(rate) - 1);
    if (frame < PV_READY_FRAMES) {
        const float strides =
            (frame - PV_READY_STRIDES_FROM) / (PV_READY_FRAMES - PV_READY_STRIDES_FROM);
        return PV_START_X + (PV_RUN_START_X - PV_START_X) * std::clamp(strides, 0.0f, 1.0f);
    }
    const float x =
        PV_RUN_START_X + (frame - PV_READY_FRAMES) * PV_STRIDE_CM / (PV_STRIDE_FRAMES * rate);
    return x < PV_BOX_X ? x : PV_BOX_X;
}
// The introduction: a turn around the vaulter at the start, from in front to its side; seed
// is the distance (further for the narrow halves of battle).
Vec pvIntroEye(const float t, const Vec&, const float distance) {
    const float a = 0.4f + 1.0f * t;
    return Vec{PV_START_X + distance * std::cos(a), 160.0f, distance * std::sin(a)};
}
Vec pvIntroTarget(float, const Vec&, float) {
    return Vec{PV_START_X, 110.0f, 0.0f};
}
// The run-up from beside the runway, level with the vaulter and looking a little ahead; seed
// is the path's rate, negative for battle's narrower halves, seen from further off.
Vec pvRunUpEye(const float t, const Vec&, const float seed) {
    const float rate = seed < 0.0f ? -seed : seed;
    return Vec{pvRunUpX(t, rate) - 200.0f, 200.0f, seed < 0.0f ? 1000.0f : 750.0f};
}
Vec pvRunUpTarget(const float t, const Vec&, const float seed) {
    return Vec{pvRunUpX(t, seed < 0.0f ? -seed : seed) + 120.0f, 110.0f, 0.0f};
}
// The swing from the side: the box, the uprights with the bar and the front of the mat; seed
// is the distance.
Vec pvSwingEye(const float t, const Vec&, const float distance) {
    return lerp(Vec{650.0f, 420.0f, distance}, Vec{780.0f, 460.0f, distance - 100.0f}, t);
}
Vec pvSwingTarget(float, const Vec&, float) {
    return Vec{820.0f, 420.0f, 0.0f};
}
// The failed plant at the box.
Vec pvFailEye(const float t, const Vec&, const float distance) {
    return lerp(Vec{250.0f, 220.0f, distance}, Vec{350.0f, 200.0f, distance - 100.0f}, t);
}
Vec pvFailTarget(float, const Vec&, float) {
    return Vec{650.0f, 110.0f, 0.0f};
}
// The landing on the mat beside the uprights.
Vec pvLandEye(const float t, const Vec&, const float distance) {
    return lerp(Vec{700.0f, 320.0f, distance}, Vec{800.0f, 260.0f, distance - 150.0f}, t);
}
Vec pvLandTarget(float, const Vec&, float) {
    return Vec{950.0f, 100.0f, 0.0f};
}

Shot vaultShot(const uint32_t index, const std::u16string& name, const Shot& fallback) {
    const bool battle = contains(name, u"VS");
    const float distance = battle ? 1600.0f : 1200.0f;
    if (index == PV_PLAYER_INTRO || index == PV_PLAYER_INTRO_VS) {
        return Shot{
            FRAMES_INTRO, 0, 40.0f, pvIntroEye, pvIntroTarget, {}, battle ? 650.0f : 450.0f};
    }
    // The vaulter steps 425 cm on as the run starts: the run-up paths key every frame.
    if (index == PV_WHOLE) {
        return Shot{pvWholeFrames(PV_RATE_SINGLE),
                    0,
                    40.0f,
                    pvRunUpEye,
                    pvRunUpTarget,
                    {},
                    PV_RATE_SINGLE,
                    1};
    }
    if (index >= PV_WHOLE_VS_FIRST && index <= PV_WHOLE_VS_LAST) {
        return Shot{pvWholeFrames(PV_RATE_BATTLE),
                    0,
                    40.0f,
                    pvRunUpEye,
                    pvRunUpTarget,
                    {},
                    -PV_RATE_BATTLE,
                    1};
    }
    if (index >= PV_SWING_FIRST && index <= PV_SWING_LAST) {
        return Shot{FRAMES_DEFAULT, 0, 40.0f, pvSwingEye, pvSwingTarget, {}, distance};
    }
    if (index == PV_FAILED_PLANT) {
        return Shot{FRAMES_DEFAULT, 0, 40.0f, pvFailEye, pvFailTarget, {}, distance - 300.0f};
    }
    if (index >= PV_LANDING_FIRST && index <= PV_LANDING_LAST) {
        return Shot{FRAMES_DEFAULT, 0, 40.0f, pvLandEye, pvLandTarget, {}, distance};
    }
    return fallback;
}

// ---- the javelin --------------------------------------------------------------------------
// The runway runs along +x at z 0. The thrower stands at its start mark through the attempt's
// announcements (the camera is held at its first frame), stands and sets off for two 60-frame
// clips at the path's rate 1, the second carrying it 500 cm on, then runs 14 strides of 125 cm,
// while the thrower
// plays the run-up camera at its speed over a divisor: at any speed the path moves the same
// distance per path frame as the thrower does, 100 cm/m x 150 / (60 x (35 - 10.5)) in single
// play (9.5 in battle). The to-throw clip (250 cm over 66 frames) plays at the path rate 0.5
// (battle 19.5 / 66), the throw (250 cm) at 0.8, then the path holds at the release point. The
// start clip carries the thrower the 500 cm on that its run begins with: the path keys every
// frame to go with it.
namespace jav = javelin;
constexpr float JV_START_X = (jav::START_X[0] + jav::START_X[9]) / 2.0f;
constexpr float JV_READY_FRAMES = 60.0f + 60.0f;
constexpr float JV_START_CLIP_FROM = 60.0f;
constexpr float JV_RUN_CM = 7.0f * jav::STEP_CM;
constexpr float JV_TO_THROW_CLIP = 66.0f;
constexpr float JV_THROW_PATH_FRAMES = 55.0f;
constexpr int16_t JV_WHOLE_FRAMES = 900;

// The path's centimetres per path frame in the run-up; battle's divisor differs.
constexpr float jvRunCmPerFrame(const bool battle) {
    return 100.0f * 2.5f * 60.0f / (60.0f * (35.0f - (battle ? 9.5f : 10.5f)));
}
constexpr float jvToThrowRate(const bool battle) {
    return battle ? (33.0f - 13.5f) / JV_TO_THROW_CLIP : 33.0f / JV_TO_THROW_CLIP;
}

// Where the thrower is at this point of the run-up path; seed < 0 is battle's path.
float jvRunUpX(const float t, const bool battle) {
    const float frame = t * static_cast<float>(JV_WHOLE_FRAMES - 1);
    if (frame < JV_READY_FRAMES) {
        const float start = (frame - JV_START_CLIP_FROM) / (JV_READY_FRAMES - JV_START_CLIP_FROM);
        return JV_START_X + jav::RUN_UP_AHEAD * std::clamp(start, 0.0f, 1.0f);
    }
    const float runFrames = JV_RUN_CM / jvRunCmPerFrame(battle);
    const float runStart = JV_START_X + jav::RUN_UP_AHEAD;
    if (frame < JV_READY_FRAMES + runFrames) {
        return runStart + (frame - JV_READY_FRAMES) * jvRunCmPerFrame(battle);
    }
    const float toThrowFrames = JV_TO_THROW_CLIP * jvToThrowRate(battle);
    const float atThrow = runStart + JV_RUN_CM;
    const float intoToThrow = frame - JV_READY_FRAMES - runFrames;
    if (intoToThrow < toThrowFrames) {
        return atThrow + intoToThrow / toThrowFrames * jav::STEP_CM;
    }
    const float intoThrow = std::min(intoToThrow - toThrowFrames, JV_THROW_PATH_FRAMES);
    return atThrow + jav::STEP_CM + intoThrow / JV_THROW_PATH_FRAMES * jav::STEP_CM;
}
// From beside the runway, level with the thrower and a little ahead of it; seed is the
// distance, negative for battle's narrow halves.
Vec jvRunUpEye(const float t, const Vec&, const float seed) {
    const bool battle = seed < 0.0f;
    return Vec{jvRunUpX(t, battle) - 100.0f, 170.0f, battle ? -seed : seed};
}
Vec jvRunUpTarget(const float t, const Vec&, const float seed) {
    return Vec{jvRunUpX(t, seed < 0.0f) + 150.0f, 110.0f, 0.0f};
}
// The introduction: a turn around the thrower at the start mark, from in front to its side.
Vec jvIntroEye(const float t, const Vec&, float) {
    const float a = 0.4f + 1.0f * t;
    return Vec{JV_START_X + 520.0f * std::cos(a), 160.0f, 520.0f * std::sin(a)};
}
Vec jvIntroTarget(float, const Vec&, float) {
    return Vec{JV_START_X, 110.0f, 0.0f};
}
// The end: a slow push towards the thrower's pose at the throwing line, from in front.
Vec jvEndEye(const float t, const Vec&, float) {
    return lerp(Vec{jav::THROW_LINE_X + 480.0f, 160.0f, 260.0f},
                Vec{jav::THROW_LINE_X + 380.0f, 145.0f, 200.0f}, t);
}
Vec jvEndTarget(float, const Vec&, float) {
    return Vec{jav::THROW_LINE_X, 110.0f, 0.0f};
}

// The rows of the javelin by their position in its camera archive.
enum : uint32_t {
    JV_PLAYER_INTRO = 1,
    JV_WHOLE = 2,
    JV_WHOLE_VS = 3,
    JV_END = 6,
};

Shot javelinShot(const uint32_t index, const Shot& fallback) {
    switch (index) {
    case JV_PLAYER_INTRO:
        return Shot{FRAMES_INTRO, 0, 40.0f, jvIntroEye, jvIntroTarget};
    case JV_WHOLE:
        return Shot{JV_WHOLE_FRAMES, 0, 40.0f, jvRunUpEye, jvRunUpTarget, {}, 900.0f, 1};
    case JV_WHOLE_VS:
        return Shot{JV_WHOLE_FRAMES, 0, 40.0f, jvRunUpEye, jvRunUpTarget, {}, -1400.0f, 1};
    case JV_END:
        return Shot{FRAMES_DEFAULT, 0, 40.0f, jvEndEye, jvEndTarget};
    default:
        return fallback;
    }
}

// Where the lifter poses after the last lift (its feet on the stage beside the platform).
constexpr Vec LIFT_RESULT{lifting::RESULT_POSITION.x, lifting::RESULT_POSITION.y,
                          lifting::RESULT_POSITION.z};

// ---- weight lifting's introduction ----------------------------------------------------------
// The lifters wait beside the platform, facing +z, through the introduction: a slow turn from
// in front and a little to the platform's side towards the front, the whole figure in the
// picture, low enough that the marker over its head stays under the title; seed is the distance
// (further for battle's narrow halves, each of which shows its own lifter on the same spot). As
// long as the other shots, so that the introduction keeps its time.
constexpr Vec LIFT_WAIT{lifting::WAIT_POSITION.x, lifting::WAIT_POSITION.y,
                        lifting::WAIT_POSITION.z};
Vec liftIntroEye(const float t, const Vec&, const float distance) {
    const float a = 0.6f - 0.45f * t;
    return LIFT_WAIT + Vec{distance * std::sin(a), 120.0f - 15.0f * t, distance * std::cos(a)};
}
Vec liftIntroTarget(float, const Vec&, float) {
    return LIFT_WAIT + Vec{0.0f, 140.0f, 0.0f};
}

// ---- the hurdles' introduction -----------------------------------------------------------
// The runners stand at their marks, moved a little forward, facing +x across the lanes: player
// 1's (lane 3920) and in battle player 2's (3810), with the computer runners beside player 1 in
// single play. A slow turn in front of them from the inner lanes' side (never straight along
// the straight: the paths keep their axis out of the x-y plane), looking between the battle's two
// runners: each whole and tall under the title, with its marker clear below it. As long as the
// shot it replaces, so that the introduction keeps its time.
constexpr Vec HURDLES_MARKS{hurdles110::START_X[0] + track_race::INTRO_SHIFT, 0.0f,
                            (hurdles110::MARK_Z_BATTLE[0] + hurdles110::MARK_Z_BATTLE[1]) / 2.0f};
constexpr float HURDLES_INTRO_DISTANCE = 520.0f;
Vec hurdlesIntroEye(const float t, const Vec&, float) {
    const float a = -0.55f + 0.3f * t;
    return HURDLES_MARKS +
           Vec{HURDLES_INTRO_DISTANCE * std::cos(a), 150.0f, HURDLES_INTRO_DISTANCE * std::sin(a)};
}
Vec hurdlesIntroTarget(float, const Vec&, float) {
    return HURDLES_MARKS + Vec{0.0f, 150.0f, 0.0f};
}

// ---- shots in a line: table tennis and weight lifting -------------------------------------
// Each row moves its eye in a line and keeps its target: {row, frames, fov, eye from, eye to,
// target}.
// Table tennis: the table lies along x at the origin, its top at 80; player 1 plays from
// x -325, player 2 from 325, and after the game each poses 50 further out.
// Weight lifting: the lifter stands on the platform at (0, 115, 0) facing +z, the bar over its
// head about 230 higher at the top of the lift; the lift and the balance are seen from in front
// and a little to the side, lifter and bar over half the picture's height and above the
// gauges along its bottom (battle's narrow halves from further off, so that the bar's ends
// stay in).
struct TableShot {
    uint32_t row;
    int16_t frames;
    float fov;
    Vec eyeFrom, eyeTo, target;
};
constexpr TableShot TABLE_SHOTS[] = {
    // 5, the reset: the overview from the side, nearly still.
    {1286, 120, 40.0f, {0.0f, 380.0f, 820.0f}, {60.0f, 360.0f, 800.0f}, {0.0f, 80.0f, 0.0f}},
    // 0, the overview: a pan along the side of the table.
    {1287, 180, 40.0f, {-420.0f, 460.0f, 900.0f}, {420.0f, 460.0f, 900.0f}, {0.0f, 80.0f, 0.0f}},
    // 2 and 1, the introduction: each player from in front and beside the table.
    {1288, 240, 35.0f, {120.0f, 170.0f, 260.0f}, {160.0f, 160.0f, 200.0f}, {325.0f, 120.0f, 0.0f}},
    {1289,
     240,
     35.0f,
     {-120.0f, 170.0f, 260.0f},
     {-160.0f, 160.0f, 200.0f},
     {-325.0f, 120.0f, 0.0f}},
    // 4 and 3, the result: a slow push towards each player's pose, the camera at the height of
    // the head and looking nearly level, so that the head stays below the verdict over it.
    {1290, 180, 35.0f, {180.0f, 200.0f, 420.0f}, {260.0f, 190.0f, 300.0f}, {375.0f, 150.0f, 0.0f}},
    {1291,
     180,
     35.0f,
     {-180.0f, 200.0f, 420.0f},
     {-260.0f, 190.0f, 300.0f},
     {-375.0f, 150.0f, 0.0f}},
    // 6 and 7, battle play: behind each player and a little to its side, over the table, far
    // enough back that the narrow half holds a ball coming wide on either side to the player.
    {1292, 180, 50.0f, {-900.0f, 300.0f, 220.0f}, {-870.0f, 290.0f, 210.0f}, {0.0f, 80.0f, 0.0f}},
    {1293, 180, 50.0f, {900.0f, 300.0f, -220.0f}, {870.0f, 290.0f, -210.0f}, {0.0f, 80.0f, 0.0f}},
    // Lifting 5 and 6, single: the lift start, then a slow push in over the balance.
    {1305, 180, 40.0f, {140.0f, 245.0f, 620.0f}, {120.0f, 242.0f, 600.0f}, {0.0f, 195.0f, 0.0f}},
    {1306, 180, 40.0f, {120.0f, 242.0f, 600.0f}, {90.0f, 238.0f, 570.0f}, {0.0f, 195.0f, 0.0f}},
    // The same in battle.
    {1311, 180, 40.0f, {160.0f, 245.0f, 700.0f}, {140.0f, 242.0f, 680.0f}, {0.0f, 195.0f, 0.0f}},
    {1312, 180, 40.0f, {140.0f, 242.0f, 680.0f}, {110.0f, 238.0f, 650.0f}, {0.0f, 195.0f, 0.0f}},
    // Lifting 7, the result (both modes): a slow push towards the lifter's pose where it stands
    // beside the platform, from in front and a little to its side, the whole figure in the
    // middle of the picture (battle's narrow halves as well).
    {static_cast<uint32_t>(manifest_row::lifting::CAMERAS_SINGLE[lifting::CAMERA_RESULT - 1]),
     180,
     40.0f,
     {LIFT_RESULT.x + 110.0f, LIFT_RESULT.y + 150.0f, LIFT_RESULT.z + 620.0f},
     {LIFT_RESULT.x + 80.0f, LIFT_RESULT.y + 135.0f, LIFT_RESULT.z + 540.0f},
     {LIFT_RESULT.x, LIFT_RESULT.y + 90.0f, LIFT_RESULT.z}},
};
Vec tableEye(const float t, const Vec&, const float shot) {
    const TableShot& s = TABLE_SHOTS[static_cast<size_t>(shot)];
    return lerp(s.eyeFrom, s.eyeTo, t);
}
Vec tableTarget(float, const Vec&, const float shot) {
    return TABLE_SHOTS[static_cast<size_t>(shot)].target;
}

// ---- clay shooting ------------------------------------------------------------------------
// The shooters stand on the deck at (-3010, 4, 0) facing +x, down the range. The introduction
// turns round the shooter from in front to its side, so that the shooter stands before the deck
// and the far stand or the sky; seed is the distance (further for battle's wide, low halves).
constexpr float CLAY_SHOOTER_X = -3010.0f;
Vec clayIntroEye(const float t, const Vec&, const float distance) {
    const float a = 0.35f + 0.95f * t;
    return Vec{CLAY_SHOOTER_X + distance * std::cos(a), 175.0f, distance * std::sin(a)};
}
Vec clayIntroTarget(float, const Vec&, float) {
    return Vec{CLAY_SHOOTER_X, 115.0f, 0.0f};
}

// ---- boxing ---------------------------------------------------------------------------------
// The boxers wait in their corners, player 1 at (-190, 100, 177) facing (1, 0, -1) and player 2
// at (190, 100, -177) facing (-1, 0, 1), through the introduction and the result's poses; the
// winner's two fires stand 70 to either side of it across that line. Each boxer's shot looks at
// it from in front, along the line, so that the boxer fills its narrow half with the fires
// beside it rather than before it; seed is the player (0 or 1).
Vec boxerAt(const float player) {
    return player < 0.5f ? Vec{-190.0f, 100.0f, 177.0f} : Vec{190.0f, 100.0f, -177.0f};
}
Vec boxerFront(const float player, const float turn) {
    const float a = (player < 0.5f ? -0.7853982f : 0.7853982f * 3.0f) + turn;
    return Vec{std::cos(a), 0.0f, std::sin(a)};
}
// The introduction: a slow turn in front of the boxer.
Vec boxIntroEye(const float t, const Vec&, const float player) {
    return boxerAt(player) + boxerFront(player, -0.45f + 0.8f * t) * 380.0f +
           Vec{0.0f, 140.0f, 0.0f};
}
Vec boxIntroTarget(float, const Vec&, const float player) {
    return boxerAt(player) + Vec{0.0f, 105.0f, 0.0f};
}
// The celebration: a slow push towards the boxer's pose from the middle of the ring. The
// other boxer stands 519 along the line in its own corner, behind this camera, so that it never
// comes between the camera and the boxer, whoever won.
Vec boxPoseEye(const float t, const Vec&, const float player) {
    return boxerAt(player) + boxerFront(player, 0.15f - 0.15f * t) * (420.0f - 40.0f * t) +
           Vec{0.0f, 175.0f, 0.0f};
}
Vec boxPoseTarget(float, const Vec&, const float player) {
    return boxerAt(player) + Vec{0.0f, 125.0f, 0.0f};
}

// ---- every other row: a sweep around the stage -------------------------------------------
Vec sweepEye(const float t, const Vec& centre, const float seed) {
    const float radius = 900.0f + 60.0f * seed;
    const float a = (seed - 4.0f) * 0.1f + (t - 0.5f) * 0.9f;
    return centre + Vec{radius * std::sin(a), 200.0f + 30.0f * seed, radius * std::cos(a)};
}
Vec sweepTarget(float, const Vec& centre, float) {
    return centre;
}

} // namespace

std::vector<uint8_t> makeCameraPath(const uint32_t row) {
    const CResourceEntry& entry = getResourceEntry(row);
    if (getResourceKindOfName(entry.name) != KIND_CAMERA_ANIMATION) {
        return {};
    }
    const uint32_t index = row - getArchiveFirstRow(entry.archive);
    Shot shot;
    shot.eye = sweepEye;
    shot.target = sweepTarget;
    for (const Stage& s : STAGES) {
        if (s.archive == entry.archive) {
            shot.centre = s.centre;
        }
    }
    shot.seed = static_cast<float>(index % 9);
    const std::u16string name(entry.name);
    if (contains(name, u"Intro")) {
        shot.frames = FRAMES_INTRO;
    }
    if (contains(name, u"demo_loop")) {
        shot.loop = 1;
    }
    if (entry.archive == manifest_archive::CAMERA_100M) {
        switch (index) {
        case ROW_INIT:
            shot = Shot{120, 0, 45.0f, initEye, initTarget};
            break;
        case ROW_VIEWER:
            shot = Shot{240, 0, 40.0f, viewerEye, viewerTarget};
            break;
        case ROW_READY:
            shot = Shot{180, 0, 35.0f, readyEye, readyTarget};
            break;
        case ROW_RESULT:
            shot = Shot{180, 0, 40.0f, resultEye, resultTarget};
            break;
        default:
            if (index >= ROW_AIM_FIRST && index <= ROW_AIM_LAST) {
                shot = Shot{120,
                            0,
                            35.0f,
                            sideEye,
                            sideTarget,
                            {},
                            static_cast<float>(index - ROW_AIM_FIRST)};
            }
            break;
        }
    }
    if (entry.archive == manifest_archive::CAMERA_LONG_JUMP) {
        switch (index) {
        case LJ_INTRO:
            shot = Shot{FRAMES_INTRO, 0, 40.0f, ljIntroEye, ljIntroTarget};
            break;
        case LJ_RUN_UP:
        case LJ_RUN_UP_J:
            shot = Shot{LJ_RUN_UP_FRAMES, 0, 40.0f, ljRunUpEye, ljRunUpTarget};
            break;
        case LJ_MISSED:
        case LJ_MISSED_J:
            shot = Shot{LJ_FLIGHT_FRAMES, 0, 40.0f, ljFlightEye, ljFlightTarget, {}, 100.0f};
            break;
        case LJ_LONG:
        case LJ_LONG_J:
            shot = Shot{LJ_FLIGHT_FRAMES, 0, 40.0f, ljLongEye, ljLongTarget};
            break;
        case LJ_SHORT:
        case LJ_SHORT_J:
            shot = Shot{LJ_FLIGHT_FRAMES, 0, 40.0f, ljShortEye, ljShortTarget};
            break;
        default:
            break;
        }
    }
    if (entry.archive == manifest_archive::CAMERA_POLE_VAULT) {
        shot = vaultShot(index, name, shot);
    }
    if (static_cast<int32_t>(row) == manifest_row::clay::CAMERA_INTRO ||
        static_cast<int32_t>(row) == manifest_row::clay::CAMERA_INTRO_J) {
        shot = Shot{FRAMES_INTRO, 0, 40.0f, clayIntroEye, clayIntroTarget, {}, 380.0f};
    }
    if (static_cast<int32_t>(row) == manifest_row::clay::CAMERA_INTRO_BATTLE) {
        shot = Shot{FRAMES_INTRO, 0, 40.0f, clayIntroEye, clayIntroTarget, {}, 480.0f};
    }
    if (entry.archive == manifest_archive::CAMERA_JAVELIN) {
        shot = javelinShot(index, shot);
    }
    for (const bool battle : {false, true}) {
        const int32_t* const rows =
            battle ? manifest_row::lifting::CAMERAS_BATTLE : manifest_row::lifting::CAMERAS_SINGLE;
        if (static_cast<int32_t>(row) == rows[lifting::CAMERA_INTRODUCTION - 1]) {
            shot = Shot{FRAMES_DEFAULT,          0, 40.0f, liftIntroEye, liftIntroTarget, {},
                        battle ? 560.0f : 480.0f};
        }
    }
    if (row == manifest_row::hurdles::CAMERA_PAN) {
        shot = Shot{FRAMES_DEFAULT, 0, 40.0f, hurdlesIntroEye, hurdlesIntroTarget};
    }
    if (contains(name, u"SPCameraboxing031p") || contains(name, u"SPCameraboxing032p")) {
        shot = Shot{FRAMES_INTRO,
                    0,
                    40.0f,
                    boxIntroEye,
                    boxIntroTarget,
                    {},
                    contains(name, u"031p") ? 0.0f : 1.0f};
    }
    if (contains(name, u"SPCameraboxing03a") || contains(name, u"SPCameraboxing03b")) {
        shot = Shot{FRAMES_DEFAULT,
                    0,
                    40.0f,
                    boxPoseEye,
                    boxPoseTarget,
                    {},
                    contains(name, u"03a") ? 0.0f : 1.0f};
    }
    for (size_t i = 0; i < std::size(TABLE_SHOTS); ++i) {
        if (const TableShot& t = TABLE_SHOTS[i]; t.row == row) {
            shot = Shot{t.frames, 0, t.fov, tableEye, tableTarget, {}, static_cast<float>(i)};
        }
    }
    return write(shot);
}

} // namespace zqds
