#include "tools/dataset/ClipTable.h"

#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/hurdles/HurdleRules.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <map>

namespace zqds {

namespace {

constexpr uint32_t NR_CHARACTERS = 10;

// The frame of a standing start's clip (ClipPose::RUN_START) where its strides begin.
constexpr uint16_t runStartFrom(const uint32_t frames) {
    return static_cast<uint16_t>(frames * 4 / 5);
}

// {action, clip name, frames at 60 a second, looped, motion}. The common actions as the
// characters have them (0 base, 60 frames, looped; 1 to 6 once, 90 frames); every event action
// a default by the words of its name until its event sets it: base and idle 60 frames looped,
// run and step 32 (two strides), ready and start 60, stand-up 45, jumps 40, throws 50, lifts 60,
// swings and punches 30, falls and fails 60, goals, wins and salutes 90.
constexpr ClipRow CLIPS[NR_CLIP_ACTIONS] = {
    {0, "Commonbase", 60, true, ClipPose::STAND},
    {1, "Commonhappy01", 90, false, ClipPose::CHEER},
    {2, "Commonhappy02", 90, false, ClipPose::CHEER},
    {3, "Commonhappy03", 90, false, ClipPose::CHEER},
    {4, "Commondepressed01", 90, false, ClipPose::DEJECT},
    {5, "Commondepressed02", 90, false, ClipPose::DEJECT},
    {6, "Commondepressed03", 90, false, ClipPose::DEJECT},
    // The 100 m's clips, at the lengths its run depends on: the gears 36, 30 and 24 frames
    // give speed limits of 6 and 12 m/s; the changes between gears 12 frames, once. Every run
    // clip after the first step moves the runner one cycle of two strides, whatever its rate:
    // its feet are planted for it. The second step's clips are the hurdles' run-off too, which
    // moves its runner a hurdle stride over them.
    {7, "100Ready1", 200, false, ClipPose::READY},
    {8, "100StandUp", 30, false, ClipPose::SET},
    {9, "100mOneStep", 20, false, ClipPose::RUN},
    {10, "100mbase", 60, true, ClipPose::STAND},
    {11, "100mTwoStepFast", 40, false, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0,
     sprint100m::CYCLE_UNITS},
    {12, "100mTwoStepNormal", 30, false, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0,
     sprint100m::CYCLE_UNITS},
    {13, "100End", 48, false, ClipPose::RUN},
    {14, "100End2", 124, false, ClipPose::RUN},
    {15, "100End2_slow", 92, false, ClipPose::RUN},
    {16, "100mgoal_b01", 60, true, ClipPose::STAND},
    {17, "100mgoal_c01", 60, true, ClipPose::STAND},
    {18, "100mrun01", 36, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, sprint100m::CYCLE_UNITS},
    {19, "100mrun02", 30, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, sprint100m::CYCLE_UNITS},
    {20, "100mrun03", 24, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, sprint100m::CYCLE_UNITS},
    {21, "100mrun02to03", 12, false, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0,
     sprint100m::CYCLE_UNITS},
    {22, "100mrun03to02", 12, false, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0,
     sprint100m::CYCLE_UNITS},
    {23, "100mfoul", 60, false, ClipPose::FALL},
    // The 110 m's clips at the lengths its run rates are made for: 300 units a run clip (41
    // frames at the minimum speed, 25 at the top), the jumps 45 and 30, the failed jump 45.
    // Each run, clearance and crash clip moves the runner one hurdle stride, its feet planted
    // for it: the crash stumbles on through the hurdle in short steps rather than falling.
    {24, "110mrun01", 41, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, hurdles110::STRIDE},
    {25, "110mrun02", 25, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, hurdles110::STRIDE},
    {26, "110mjump01", 45, false, ClipPose::HURDLE, 0.0f, 0.0f, 0.0f, 0, 0, hurdles110::STRIDE},
    {27, "110mjump02", 30, false, ClipPose::HURDLE, 0.0f, 0.0f, 0.0f, 0, 0, hurdles110::STRIDE},
    {28, "110mjumpfail", 45, false, ClipPose::STUMBLE, 0.0f, 0.0f, 0.0f, 0, 0, hurdles110::STRIDE},
    {29, "Vaultbase", 60, true, ClipPose::STAND},
    // The vaulter's start: its strides carry it the 425 cm its rule moves it as the run begins.
    {30, "Vmstart", 330, false, ClipPose::RUN_START, 0.0f, 0.0f, vault::RUN_START_STEP_CM,
     runStartFrom(330), 329},
    {31, "Vmrun01", 33, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, vault::RUN_CYCLE_CM},
    {32, "Vmrun02", 68, false, ClipPose::RUN},
    {33, "Vaultcycle01", 180, false, ClipPose::VAULT},
    {34, "Vaultcycle01_2", 180, false, ClipPose::VAULT},
    {35, "Vaultcycle01_3", 180, false, ClipPose::VAULT},
    {36, "Vaultcycle03", 90, false, ClipPose::FALL},
    {37, "Vaultfall01", 60, false, ClipPose::VAULT_LAND},
    {38, "Vaultfall02", 60, false, ClipPose::VAULT_LAND},
    {39, "Vaultfall03", 60, false, ClipPose::VAULT_LAND},
    // The long jump: ready flag past frame 100 of 210, the clip's strides from frame 168
    // carrying the jumper the 340 cm its rule moves it at the clip's end; a 250 cm stride in 33
    // frames, the feet planted for it; take-off window 18 to 72 with the after-window movement
    // to frame 90, the clip carrying the jumper towards the board the 225 cm its rule moves it
    // at the end (takeOffClipCarry); flight landing at frame 95, the clip carrying the jumper
    // the 720 cm its rule leaves to it from the board on (flightClipCarry).
    {40, "Jumpstart", 210, false, ClipPose::RUN_START, 0.0f, 0.0f, longjump::RUN_UP_START_CM,
     runStartFrom(210), 209},
    {41, "Jumprun", 33, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, longjump::STRIDE_CM},
    {42, "Jumptakeoff", 90, false, ClipPose::TAKE_OFF, 0.0f, 0.0f, longjump::TAKE_OFF_END_CM, 0,
     89},
    {43, "Jumpairtoland", 120, false, ClipPose::FLIGHT, 0.0f, 0.0f, longjump::FLIGHT_CLIP_CM, 0,
     static_cast<uint16_t>(longjump::LANDING_FRAME)},
    {44, "Jumptakefail", 60, false, ClipPose::FALL},
    {45, "Jumpnotake", 60, false, ClipPose::FALL},
    // Fencing: a step of 20 frames (a third of a second, its sound cue at frame 10), the
    // lunge's wind-up and thrust (cue at frame 6) short, its follow-through played over 36
    // frames, the parry's start (the trail from frame 3) and its sweep, the stun (cue at 10)
    // and the hit (cue at 2).
    {46, "FencingSaluteBase", 60, true, ClipPose::STAND},
    {47, "FencingSalute", 60, false, ClipPose::CHEER},
    {48, "FencingStart", 60, false, ClipPose::READY},
    {49, "FencingBase", 60, true, ClipPose::STAND},
    {50, "FencingMovef", 20, false, ClipPose::RUN},
    {51, "FencingMoveb", 20, false, ClipPose::RUN},
    {52, "FencingAttack01", 12, false, ClipPose::READY},
    {53, "FencingAttack02", 12, false, ClipPose::PUNCH},
    {54, "FencingAttack03", 36, false, ClipPose::PUNCH},
    {55, "FencingPick01", 12, false, ClipPose::SWING},
    {56, "FencingPick02", 30, false, ClipPose::SWING},
    {57, "FencingPickedBack", 60, false, ClipPose::FALL},
    {58, "FencingAttacked", 30, false, ClipPose::DEJECT},
    {59, "Boxingbase", 60, true, ClipPose::STAND},
    {60, "Boxingfrightright", 40, false, ClipPose::PUNCH},
    {61, "Boxingfrightleft", 30, false, ClipPose::PUNCH},
    {62, "Boxingfrightup", 50, false, ClipPose::THROW},
    {63, "BoxingfrightdefenseStart", 30, false, ClipPose::PUNCH},
    {64, "BoxingfrightdefenseLoop", 30, true, ClipPose::PUNCH},
    {65, "BoxingfrightdefenseEnd", 30, false, ClipPose::STAND},
    {66, "Boxinghit01", 30, false, ClipPose::DEJECT},
    {67, "Boxinghit02", 30, false, ClipPose::DEJECT},
    {68, "Boxinghit03", 30, false, ClipPose::DEJECT},
    // The knock-down: the boxer staggers back and sits on the canvas far enough off that the
    // fight camera keeps it in view through the count; it gets up from there.
    {69, "Boxingdown", 60, false, ClipPose::KNOCKED_DOWN},
    {70, "Boxingup", 45, false, ClipPose::GET_UP},
    // The boxers' walk-in (player 2 walks left, player 1 right, both turned to 0) carries them
    // from their corners to where the fight camera frames them: player 1 from (-190, 177) to
    // (-48, 78), seen from behind at the left, player 2 from (190, -177) to (30, 0), facing
    // the camera right of centre, 110 apart on the diagonal along which they face each other.
    {71, "Boxingmoveleft", 60, false, ClipPose::RUN, -160.0f, 177.0f},
    {72, "Boxingmoveright", 60, false, ClipPose::RUN, 142.0f, -99.0f},
    {73, "JavelinBase", 60, true, ClipPose::STAND},
    // The thrower sets off: the clip carries it the 500 cm its rule moves it as the run begins.
    {74, "JavelinStart", 60, false, ClipPose::RUN, 0.0f, 0.0f, javelin::RUN_UP_AHEAD, 0, 59},
    {75, "JavelinRun", 32, true, ClipPose::RUN, 0.0f, 0.0f, 0.0f, 0, 0, javelin::STEP_CM},
    {76, "JavelinToThrow", 66, false, ClipPose::THROW},
    {77, "JavelinThrow", 91, false, ClipPose::THROW},
    {78, "JavelinThrowSuccess01", 60, false, ClipPose::THROW},
    // The weight lifting: every clip at least 100 frames; the preparation held at frame 240 by
    // the start signal, in the crouch at the bar; the fails let the barbell go at 68 (rising to
    // 73, falling from 88), 10, 30 and 42, and last long enough for it to land. The two loops
    // are held at the frame of the gauges over their first 40 frames, the bar low while they
    // are empty; their last 60 hold the stage's end after the phase is done.
    {79, "LiftingBase", 100, true, ClipPose::STAND},
    {80, "LiftingTwoStep", 100, false, ClipPose::RUN},
    {81, "LiftingPrepare", 300, false, ClipPose::LIFT_READY},
    {82, "LiftingUpLoop", 100, true, ClipPose::LIFT_PULL},
    {83, "LiftingUpEnd", 100, false, ClipPose::LIFT_CLEAN},
    {84, "LiftingUpFail", 140, false, ClipPose::LIFT_PULL_FAIL},
    {85, "LiftingStandUpLoop", 100, true, ClipPose::LIFT_RISE},
    {86, "LiftingStandUpEnd", 100, false, ClipPose::LIFT_JERK},
    {87, "LiftingStandUpFail", 100, false, ClipPose::LIFT_RISE_FAIL},
    {88, "LiftingStand", 100, false, ClipPose::LIFT_HOLD},
    {89, "LiftingStandToLeft", 100, false, ClipPose::LIFT_TO_LEFT},
    {90, "LiftingLeftToStand", 100, false, ClipPose::LIFT_FROM_LEFT},
    {91, "LiftingLeftFail", 100, false, ClipPose::LIFT_LEFT_FAIL},
    {92, "LiftingStandToRight", 100, false, ClipPose::LIFT_TO_RIGHT},
    {93, "LiftingRightToStand", 100, false, ClipPose::LIFT_FROM_RIGHT},
    {94, "LiftingRightFail", 100, false, ClipPose::LIFT_RIGHT_FAIL},
    {95, "LiftingBarBellDown", 100, false, ClipPose::LIFT_PUT_DOWN},
    {96, "LiftingSalute", 100, false, ClipPose::CHEER},
    // Clay shooting: the ready stance loops; the shot (20 frames) ends before the next
    // target is in view, and the shooter returns to the stance at its end.
    {97, "ShootingBase", 60, true, ClipPose::AIM},
    {98, "ShootingShoot", 20, false, ClipPose::RECOIL},
    {99, "PingpangBase", 60, true, ClipPose::STAND},
    {100, "PingpangServe001", 60, false, ClipPose::READY},
    {101, "PingpangServe002", 60, false, ClipPose::READY},
    {102, "PingpangServe003", 60, false, ClipPose::READY},
    {103, "PingpangSpike", 30, false, ClipPose::SWING},
    {104, "PingpangForehand", 30, false, ClipPose::SWING},
    {105, "PingpangBackhand", 30, false, ClipPose::SWING},
    {106, "PingpangMoveLeft", 32, true, ClipPose::RUN},
    {107, "PingpangMoveRight", 32, true, ClipPose::RUN},
    {108, "PingpangStandbyToServe001", 60, false, ClipPose::READY},
};

// The shortest clip (a change between run gears) and the longest (the ready crouch).
constexpr uint32_t MIN_FRAMES = 12;
constexpr uint32_t MAX_FRAMES = 330;

static_assert([] {
    for (int32_t a = 0; a < NR_CLIP_ACTIONS; ++a) {
        if (CLIPS[a].action != a || CLIPS[a].frames < MIN_FRAMES || CLIPS[a].frames > MAX_FRAMES) {
            return false;
        }
    }
    return true;
}());

// Manifest animation row -> the action that plays it, over every character.
const std::map<uint32_t, int32_t>& actionsByRow() {
    static const std::map<uint32_t, int32_t> rows = [] {
        std::map<uint32_t, int32_t> m;
        for (int32_t c = 0; c < static_cast<int32_t>(NR_CHARACTERS); ++c) {
            for (int32_t a = 0; a < NR_CLIP_ACTIONS; ++a) {
                const int32_t row = getActionAnimation(c, a);
                if (row >= 0) {
                    m.emplace(static_cast<uint32_t>(row), a);
                }
            }
        }
        return m;
    }();
    return rows;
}

} // namespace

const ClipRow* findClip(const int32_t action) {
    return action >= 0 && action < NR_CLIP_ACTIONS ? &CLIPS[action] : nullptr;
}

int32_t findActionOfAnimationRow(const uint32_t row) {
    const auto& rows = actionsByRow();
    const auto it = rows.find(row);
    return it != rows.end() ? it->second : -1;
}

} // namespace zqds
