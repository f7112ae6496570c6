// The 100 m's numbers: the director's states, the race's timers, lamp patterns and sounds, the
// heads-up elements and the layers they play, the runners' actions, effects and speed model, the
// computer runners' table, and the stadium's lanes and positions (centimetres, the race along +x,
// times in ms). The manifest rows the event asks for are in scene/ManifestRows.h. Plain data,
// shared by the director, its heads-up controller, the runners and the scene.
#pragma once

#include <cstdint>

namespace sprint100m {

constexpr uint32_t EVENT = 0;
constexpr uint32_t NR_LANES = 4;

// The director's states; the race begins at INTRODUCTION, and OUT, INIT, INIT_CAMERA and RETURN
// wait for nothing.
enum class DirectorState : int32_t {
    OUT = 0,
    INIT = 1,
    INIT_CAMERA = 2,
    INTRODUCTION = 3,
    INTRODUCTION_CAMERA = 4,
    INTRODUCTION_FADE = 5,
    READY_1 = 6,
    READY_1_WAITING = 7,
    READY_2 = 8,
    READY_2_WAITING = 9,
    GO = 10,
    MAIN = 11,
    FOUL = 12,
    END = 13,
    END_WAITING = 14,
    RESULT = 15,
    RESULT_WAITING = 16,
    WIN_LOSE = 17,
    WIN_LOSE_WAITING = 18,
    PUBLISH = 19,
    RETURN = 20,
    TICKET = 21,
};
constexpr uint32_t NR_DIRECTOR_STATES = 22;

// Director timers (ms).
constexpr float CAMERA_HOLD_MS = 1000.0f;
constexpr float READY_MS = 3000.0f;
constexpr float SET_MS = 2000.0f;
constexpr float RESULT_MS = 2000.0f;
constexpr uint32_t FADE_MS = 1000;
constexpr float SE_FADE_INTRO = 3000.0f;
constexpr float SE_FADE_RESULT = 2000.0f;
constexpr float SE_FADE_END = 200.0f;
constexpr float BGM_FADE_END = 2000.0f;
constexpr float BGM_FADE_RELEASE = 1000.0f;
// Runners moved along x for the introduction camera.
constexpr float INTRO_SHIFT = 25.0f;

// The runners' states; the stored number is the state's value (12 is none).
enum class RunnerState : int32_t {
    POSE = 0,
    AT_BLOCKS = 1,
    INTRO = 2,
    ON_MARKS = 3,
    SET = 4,
    STEP_1 = 5,
    STEP_2 = 6,
    FALSE_START = 7,
    DIP = 8,
    SLOW_DOWN = 9,
    ROOT_FOLLOW = 10,
    STOPPED = 11,
    GEAR_1 = 13,
    GEAR_2 = 14,
    GEAR_3 = 15,
    GEAR_2_TO_3 = 16,
    GEAR_3_TO_2 = 17,
    WIN = 18,
    DEFEAT = 19,
};
// The face a runner shows in the first gear (the second and third follow).
constexpr uint32_t FACE_GEAR_1 = 3;

// The lamp patterns of the players' button lamps.
enum class LampPattern : uint32_t {
    ALL_OFF = 1,
    OUTER_ON = 2, // the tap buttons
    MIDDLE_ON = 3,
};
constexpr uint32_t MIDDLE_BUTTON = 1;

// Sounds.
constexpr const char16_t* SE_CURSOR_OK = u"SPCommonCursorOK.adpcm.sound";
constexpr const char16_t* SE_CHEER = u"SPCommonBackgroundCheer.adpcm.sound";
constexpr const char16_t* SE_CHEER_SMALL = u"SPCommonBackgroundcheerSmall.adpcm.sound";
constexpr const char16_t* SE_CHEER_BIG = u"SPCommonCheerBig.adpcm.sound";
constexpr const char16_t* SE_READY = u"SP100MReady.adpcm.sound";
constexpr const char16_t* SE_GUN = u"SPCommonStartGun.adpcm.sound";
constexpr const char16_t* SE_FOUL = u"SP100MFoul.adpcm.sound";
constexpr const char16_t* SE_RESULT_IN = u"SPCommonFadeInResult.adpcm.sound";
constexpr const char16_t* SE_RESULT_IN_MULTI = u"SPCommonFadeInResultMulti.adpcm.sound";
constexpr const char16_t* SE_RESULT_OUT = u"SPCommonFadeOutResult.adpcm.sound";
constexpr const char16_t* SE_NEW_RECORD = u"SPCommonNewRecord.adpcm.sound";
constexpr const char16_t* SE_TICKET = u"SPCommonDeleteTicket.adpcm.sound";
constexpr const char16_t* SE_TICKET_MULTI = u"SPCommonDeleteTicketMulti.adpcm.sound";
constexpr const char16_t* SE_ADD_POWER = u"SPCommonAddPower.adpcm.sound";
constexpr const char16_t* SE_SPEED_UP = u"SP100MSpeedUp.adpcm.sound";
constexpr const char16_t* SE_RUN_FAST = u"SP100MrunFast.adpcm.sound";
constexpr const char16_t* BGM_RACE = u"SP100MBGM.adpcm.sound";
constexpr const char16_t* BGM_WIN = u"SPCommonWinJingle.adpcm.sound";
constexpr const char16_t* BGM_LOSE = u"SPCommonFalseJingle.adpcm.sound";
// The clips' footfalls.
constexpr const char16_t* SE_BLOCKS = u"SP100MstartingBlocks.adpcm.sound";
constexpr const char16_t* SE_STEP_LEFT_MAN = u"SP100MStepManL.adpcm.sound";
constexpr const char16_t* SE_STEP_LEFT_WOMAN = u"SP100MStepWomanL.adpcm.sound";
constexpr const char16_t* SE_STEP_RIGHT_MAN = u"SP100MStepManR.adpcm.sound";
constexpr const char16_t* SE_STEP_RIGHT_WOMAN = u"SP100MStepWomanR.adpcm.sound";

// The heads-up elements; their layouts by file number 0 to 4 are manifest_row::sprint100m's
// LAYOUT_ROWS.
namespace element {
constexpr uint32_t PANEL = 0;    // the race panel: its frames place the clocks and times
constexpr uint32_t CAPTION = 1;  // the set, the gun, the fouls, the outcome
constexpr uint32_t PROMPT_1 = 2; // the introduction's and the race's prompts, player 1 then 2
constexpr uint32_t PROMPT_2 = 3;
constexpr uint32_t PANEL_INTRO = 4; // the panel's introduction, played for its timing only
constexpr uint32_t RESULT = 5;      // the result board
constexpr uint32_t MEDAL = 6;       // player 1's medal over the board
constexpr uint32_t RECORD = 7;      // the new-record mark
constexpr uint32_t CLOCK_1 = 8;     // the running clocks, player 1 then 2
constexpr uint32_t CLOCK_2 = 9;
constexpr uint32_t TIMER_1 = 10; // the time plates, player 1 then 2
constexpr uint32_t TIMER_2 = 11;
constexpr uint32_t SPLIT_BAR = 12;
constexpr uint32_t COUNT = 13;
} // namespace element
constexpr uint32_t NR_ELEMENTS = element::COUNT;
// A time display's place from its name plate's anchor.
constexpr float TIMER_OFFSET_X = 65.0f;
constexpr float TIMER_OFFSET_Y = 22.0f;
constexpr int32_t MARKER_LAYER_1P = 0;
constexpr int32_t MARKER_LAYER_2P = 1;

// Layers the director plays, by the element that plays them.
namespace layer {
constexpr uint32_t INTRO_SINGLE = 61; // element 0 and 4
constexpr uint32_t INTRO_BATTLE = 80;
// Element 2's prompts are layers of the 100 m's own in the shared button layout, whose
// introduction and tap layers (30 to 32, 8) carry other events' prompts.
constexpr uint32_t PROMPT_IN = 51; // element 2: "PRESS A BUTTON" during the introduction
constexpr uint32_t PROMPT_LOOP = 52;
constexpr uint32_t PROMPT_OUT = 53;
constexpr uint32_t MARKS = 54;       // element 2: "ON YOUR MARKS" until the set
constexpr uint32_t TIMER_FRAME = 87; // elements 8 and 9
constexpr uint32_t TIMER_RUN = 78;   // elements 10 and 11
constexpr uint32_t SPLIT_BAR = 55;   // element 12
constexpr uint32_t SET = 33;         // element 1
constexpr uint32_t GUN = 41;
constexpr uint32_t FOUL = 15;
constexpr uint32_t FOUL_P1 = 19;
constexpr uint32_t FOUL_P2 = 21;
constexpr uint32_t TAP_SINGLE = 55; // element 2 (and 3) during the race: "TAP 0 AND 2"
constexpr uint32_t TAP_P1 = 9;
constexpr uint32_t TAP_P2 = 2;
constexpr uint32_t RESULT_IN = 16; // element 5
constexpr uint32_t RESULT_IN_BATTLE = 17;
constexpr uint32_t RESULT_SHOW = 21;
constexpr uint32_t RESULT_SHOW_BATTLE = 22;
constexpr uint32_t RESULT_OUT = 25;
constexpr uint32_t RESULT_OUT_BATTLE = 26;
constexpr uint32_t RECORD_IN = 9; // element 7
constexpr uint32_t RECORD_SHOW = 10;
constexpr uint32_t RECORD_OUT = 12;
constexpr uint32_t MEDAL = 28;      // element 6
constexpr uint32_t WIN_SINGLE = 68; // element 1
constexpr uint32_t LOSE_SINGLE = 28;
constexpr uint32_t WIN_P1 = 69;
constexpr uint32_t DRAW = 11;
constexpr uint32_t WIN_P2 = 70;
} // namespace layer

// The layout play modes (CDldLayer::play).
constexpr uint32_t PLAY_LOOP = 0;
constexpr uint32_t PLAY_ONCE = 1;
constexpr uint32_t PLAY_ONCE_HIDE = 2;

// Runner actions (the re-keyed action numbers).
namespace action {
constexpr int32_t STAND = 0;
constexpr int32_t INTRO = 1;
constexpr int32_t WIN = 2;
constexpr int32_t WIN_RECORD = 3;
constexpr int32_t DEFEAT_1 = 4;
constexpr int32_t DEFEAT_2 = 5;
constexpr int32_t DEFEAT_3 = 6;
constexpr int32_t MARKS = 7;
constexpr int32_t SET = 8;
constexpr int32_t STEP_1 = 9;
constexpr int32_t POSE = 10;
constexpr int32_t STEP_2_GOOD = 11;
constexpr int32_t STEP_2_NORMAL = 12;
constexpr int32_t DIP = 13;
constexpr int32_t SLOW_DOWN = 14;
constexpr int32_t ROOT_FOLLOW = 15;
constexpr int32_t STOPPED_SLOW = 16;
constexpr int32_t STOPPED_FOLLOW = 17;
constexpr int32_t GEAR_1 = 18;
constexpr int32_t GEAR_2 = 19;
constexpr int32_t GEAR_3 = 20;
constexpr int32_t GEAR_2_TO_3 = 21;
constexpr int32_t GEAR_3_TO_2 = 22;
constexpr int32_t FOUL = 23;
} // namespace action

// Runner effects.
namespace effect {
constexpr int32_t CROWD_FLASH = 4;
constexpr int32_t CROWD_FLASH_END = 3;
constexpr int32_t SET = 11;
constexpr int32_t GEAR = 12;
constexpr int32_t GEAR_3 = 13;
constexpr int32_t GEAR_3_FAST = 14;
constexpr int32_t PENALTY = 16;
} // namespace effect

// Speed model: m/s, frames at 60 a second.
constexpr float TAP_ACCELERATION = 9.1f;
constexpr float DRAG = 0.025f;
constexpr float CYCLE_METRES = 4.0f;
constexpr float CYCLE_UNITS = 400.0f;
constexpr float FRAMES_PER_SECOND = 60.0f;
// Frames added to the slowest gear clip and taken from the fastest for the speed limits.
constexpr float LIMIT_FRAMES = 4.0f;
// Gear thresholds on v = clip frames / playback rate.
constexpr float V_GEAR_2_UP = 36.0f;
constexpr float V_GEAR_2_DOWN = 37.0f;
constexpr float V_GEAR_3_UP = 26.0f;
constexpr float V_GEAR_3_DOWN = 30.0f;
constexpr float HIGH_SPEED_ON = 1.15f;
constexpr float HIGH_SPEED_OFF = 0.95f;
// The race in steps: the dip at 46, the line at 50.
constexpr int32_t DIP_STEPS = 46;
constexpr int32_t LINE_STEPS = 50;
// The first start step ends here.
constexpr float START_STEP_END_X = -5732.0f;

// Human start (ms after the set).
constexpr float FALSE_START_MS = 1800.0f;
constexpr float GUN_MS = 2000.0f;
constexpr float FORCED_START_MS = 6000.0f;
constexpr float PENALTY_MS = 3000.0f;

// Computer runners: {taps a second, reaction %, start kind} by level 0 to 11.
struct AiRow {
    float tapsPerSecond;
    float reaction;
    float startKind;
};
constexpr uint32_t NR_AI_LEVELS = 12;
constexpr AiRow AI_TABLE[NR_AI_LEVELS] = {
    {16.0f, 40.0f, 0.0f}, {14.5f, 50.0f, 100.0f}, {13.5f, 75.0f, 0.0f}, {11.2f, 35.0f, 100.0f},
    {11.2f, 80.0f, 0.0f}, {9.5f, 40.0f, 100.0f},  {8.5f, 40.0f, 0.0f},  {8.0f, 70.0f, 100.0f},
    {8.0f, 50.0f, 0.0f},  {7.0f, 32.0f, 100.0f},  {7.0f, 50.0f, 0.0f},  {6.0f, 32.0f, 100.0f},
};
constexpr float GOOD_START_KIND = 50.0f;
// Catch-up of the strongest computer runner: behind player 1 by more than this (units).
constexpr float CATCH_UP_GAP = 200.0f;
constexpr float CATCH_UP_FACTOR = 0.25f;
constexpr int32_t CATCH_UP_FRAMES = 5;
constexpr float CATCH_UP_FACTOR_EASY = 0.2f;
constexpr int32_t CATCH_UP_FRAMES_EASY = 20;
// The character a lane-3 runner draws once more.
constexpr int32_t REDRAW_CHARACTER = 5;

// The stadium: lane z by mode, block z, runner and block x by character.
constexpr float LANE_Z_SINGLE[NR_LANES] = {3925.0f, 3710.0f, 3820.0f, 4030.0f};
constexpr float LANE_Z_BATTLE[2] = {3820.0f, 3925.0f};
constexpr float BLOCK_Z_SINGLE[NR_LANES] = {3925.0f, 3705.0f, 3815.0f, 4035.0f};
constexpr float BLOCK_Z_BATTLE[2] = {3815.0f, 3925.0f};
constexpr float RUNNER_X[10] = {-5831.0f, -5831.0f, -5832.0f, -5847.0f, -5852.0f,
                                -5832.0f, -5852.0f, -5852.0f, -5847.0f, -5852.0f};
constexpr float BLOCK_X[10] = {-5869.0f, -5869.0f, -5872.0f, -5885.0f, -5888.0f,
                               -5872.0f, -5888.0f, -5888.0f, -5885.0f, -5888.0f};
constexpr float TURN_Y = 1.5707f;

} // namespace sprint100m
