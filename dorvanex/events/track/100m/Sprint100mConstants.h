// The 100 m's numbers: the director's states, the race's timers, lamp patterns and sounds, the
// heads-up elements and the layers they play, the runners' actions, effects and speed model, the
// computer runners' table, and the stadium's lanes and positions (centimetres, the race along +x,
// times in ms). The manifest rows the event asks for are in scene/ManifestRows.h. Plain data,
// shared by the director, its heads-up controller, the runners and the scene.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/events/track/common/RaceConstants.h"
#include "dorvanex/scene/ManifestRows.h"

#include <cstdint>
#include <optional>

namespace sprint100m {

constexpr uint32_t EVENT = 0;
constexpr uint32_t NR_LANES = 4;

// Director timers (ms): the shared ones (track_race's; these two the data set's timings read),
// the introduction camera's hold after its path ended, the set before the gun, the music's fade
// at the release.
using track_race::FADE_MS;
using track_race::READY_MS;
constexpr float CAMERA_HOLD_MS = 1000.0f;
constexpr float SET_MS = 2000.0f;
constexpr float BGM_FADE_RELEASE_MS = 1000.0f;

// The director's states: {state, its number, its name (logged and stored in the golden files),
// its time limit (ms, the director's frame time; 0: none)}. The race begins at INTRODUCTION, and
// OUT, INIT, INIT_CAMERA and RETURN wait for nothing.
#define SPRINT100M_DIRECTOR_STATES(ROW)                                                            \
    ROW(OUT, 0, u"GameOut", 0.0f)                                                                  \
    ROW(INIT, 1, u"GameInit", 0.0f)                                                                \
    ROW(INIT_CAMERA, 2, u"GameInitCameraAnmPlaying", 0.0f)                                         \
    ROW(INTRODUCTION, 3, u"GamePlayerIntroduction", 0.0f)                                          \
    ROW(INTRODUCTION_CAMERA, 4, u"GameIntroductionCamerAnmPlaying", 0.0f)                          \
    ROW(INTRODUCTION_FADE, 5, u"GameIntroductFadeOutWaiting", 0.0f)                                \
    ROW(READY_1, 6, u"GameReady1", 0.0f)                                                           \
    ROW(READY_1_WAITING, 7, u"GameReady1Waiting", track_race::READY_MS)                            \
    ROW(READY_2, 8, u"GameReady2", 0.0f)                                                           \
    ROW(READY_2_WAITING, 9, u"GameReady2Waiting", SET_MS)                                          \
    ROW(GO, 10, u"GameGo", 0.0f)                                                                   \
    ROW(MAIN, 11, u"GameMain", 0.0f)                                                               \
    ROW(FOUL, 12, u"eGamePlayerFoul", 0.0f)                                                        \
    ROW(END, 13, u"GameEnd", 0.0f)                                                                 \
    ROW(END_WAITING, 14, u"GameEndWaiting", 0.0f)                                                  \
    ROW(RESULT, 15, u"GameResult", 0.0f)                                                           \
    ROW(RESULT_WAITING, 16, u"GameResultWaiting", track_race::RESULT_MS)                           \
    ROW(WIN_LOSE, 17, u"GameResultWinLoseAnm", 0.0f)                                               \
    ROW(WIN_LOSE_WAITING, 18, u"GameResultWinLoseAnmWaiting", 0.0f)                                \
    ROW(PUBLISH, 19, u"GamePublishResult", 0.0f)                                                   \
    ROW(RETURN, 20, u"GameReturn", 0.0f)                                                           \
    ROW(TICKET, 21, u"GameTicket", 0.0f)
enum class DirectorState : int32_t { SPRINT100M_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
constexpr auto STATE_TABLE = EVENT_STATE_TABLE(DirectorState, SPRINT100M_DIRECTOR_STATES);
// The 100 m's own states for the sprint races' shared handlers (the others by their shared
// names, RaceConstants.h).
constexpr RaceStates<DirectorState> RACE_STATES({.fade = DirectorState::INTRODUCTION_FADE,
                                                 .gunWaiting = DirectorState::READY_2_WAITING,
                                                 .boardIn = DirectorState::RESULT,
                                                 .board = DirectorState::RESULT_WAITING});

// The runners' states; the stored number is the state's value (12 is none).
// {state, name, time limit}. No state has a limit: each waits on its clip, its run or the
// director.
#define SPRINT100M_RUNNER_STATES(ROW)                                                              \
    ROW(POSE, 0, u"POSE", 0.0f)                                                                    \
    ROW(AT_BLOCKS, 1, u"AT_BLOCKS", 0.0f)                                                          \
    ROW(INTRO, 2, u"INTRO", 0.0f)                                                                  \
    ROW(ON_MARKS, 3, u"ON_MARKS", 0.0f)                                                            \
    ROW(SET, 4, u"SET", 0.0f)                                                                      \
    ROW(STEP_1, 5, u"STEP_1", 0.0f)                                                                \
    ROW(STEP_2, 6, u"STEP_2", 0.0f)                                                                \
    ROW(FALSE_START, 7, u"FALSE_START", 0.0f)                                                      \
    ROW(DIP, 8, u"DIP", 0.0f)                                                                      \
    ROW(SLOW_DOWN, 9, u"SLOW_DOWN", 0.0f)                                                          \
    ROW(ROOT_FOLLOW, 10, u"ROOT_FOLLOW", 0.0f)                                                     \
    ROW(STOPPED, 11, u"STOPPED", 0.0f)                                                             \
    ROW(GEAR_1, 13, u"GEAR_1", 0.0f)                                                               \
    ROW(GEAR_2, 14, u"GEAR_2", 0.0f)                                                               \
    ROW(GEAR_3, 15, u"GEAR_3", 0.0f)                                                               \
    ROW(GEAR_2_TO_3, 16, u"GEAR_2_TO_3", 0.0f)                                                     \
    ROW(GEAR_3_TO_2, 17, u"GEAR_3_TO_2", 0.0f)                                                     \
    ROW(WIN, 18, u"WIN", 0.0f)                                                                     \
    ROW(DEFEAT, 19, u"DEFEAT", 0.0f)
enum class RunnerState : int32_t { SPRINT100M_RUNNER_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto RUNNER_STATES = EVENT_STATE_TABLE(RunnerState, SPRINT100M_RUNNER_STATES);
// A player's runner's start while it is SET: {phase, number, name, time limit (none: each waits
// on the press, the gun or the runner's state)}. RESET until the runner is set, then the set
// pose (BEGIN), the wait for the gun, and an early press that holds until the gun.
#define SPRINT100M_START_PHASES(ROW)                                                               \
    ROW(BEGIN, 0, u"BEGIN", 0.0f)                                                                  \
    ROW(WAIT_GUN, 2, u"WAIT_GUN", 0.0f)                                                            \
    ROW(EARLY_VALID, 3, u"EARLY_VALID", 0.0f)                                                      \
    ROW(RESET, 4, u"RESET", 0.0f)
enum class StartPhase : int32_t { SPRINT100M_START_PHASES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto START_PHASES = EVENT_STATE_TABLE(StartPhase, SPRINT100M_START_PHASES);
// The face a runner shows in the first gear (the second and third follow).
constexpr uint32_t FACE_GEAR_1 = 3;
// The face a runner shows in a gear; none outside the three gears.
constexpr std::optional<uint32_t> gearFace(const RunnerState s) {
    switch (s) {
    case RunnerState::GEAR_1:
        return FACE_GEAR_1;
    case RunnerState::GEAR_2:
        return FACE_GEAR_1 + 1;
    case RunnerState::GEAR_3:
        return FACE_GEAR_1 + 2;
    default:
        return std::nullopt;
    }
}

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's; the
// steps are the clips' footfalls.
enum SOUND : int32_t {
    SOUND_READY = 0,
    SOUND_BGM = 1,
    SOUND_STEP_LEFT_MAN = 2,
    SOUND_STEP_LEFT_WOMAN = 3,
    SOUND_STEP_RIGHT_MAN = 4,
    SOUND_STEP_RIGHT_WOMAN = 5,
    NR_SOUNDS = 6,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SP100MReady.adpcm.sound",      u"SP100MBGM.adpcm.sound",      u"SP100MStepManL.adpcm.sound",
    u"SP100MStepWomanL.adpcm.sound", u"SP100MStepManR.adpcm.sound", u"SP100MStepWomanR.adpcm.sound",
};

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
// The element list's size (one more than the elements).
constexpr uint32_t NR_LIST_ELEMENTS = 14;
// The layouts by file: the race panel's and the result board's.
constexpr uint32_t PANEL_FILE = 2;
constexpr uint32_t RESULT_FILE = 3;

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

// What the shared race heads-up plays, by element and layer.
constexpr RaceHudTable HUD_TABLE = {
    .event = EVENT,
    .layoutRows = manifest_row::sprint100m::LAYOUT_ROWS,
    .listSize = NR_LIST_ELEMENTS,
    .panelFile = PANEL_FILE,
    .panel = element::PANEL,
    .caption = element::CAPTION,
    .prompts = {element::PROMPT_1, element::PROMPT_2},
    .result = element::RESULT,
    .record = element::RECORD,
    .placeMark = element::MEDAL,
    .clocks = {element::CLOCK_1, element::CLOCK_2},
    .timers = {element::TIMER_1, element::TIMER_2},
    .splitBar = element::SPLIT_BAR,
    .introSingle = layer::INTRO_SINGLE,
    .introBattle = layer::INTRO_BATTLE,
    .promptIn = layer::PROMPT_IN,
    .promptLoop = layer::PROMPT_LOOP,
    .promptOut = layer::PROMPT_OUT,
    .clockLayer = layer::TIMER_FRAME,
    .timerLayer = layer::TIMER_RUN,
    .splitBarLayer = layer::SPLIT_BAR,
    .set = layer::SET,
    .setMode = SlotEnd::STOP,
    .gun = layer::GUN,
    .foul = layer::FOUL,
    .fouls = {layer::FOUL_P1, layer::FOUL_P2},
    .resultIn = layer::RESULT_IN,
    .resultInBattle = layer::RESULT_IN_BATTLE,
    .resultShow = layer::RESULT_SHOW,
    .resultShowBattle = layer::RESULT_SHOW_BATTLE,
    .resultOut = layer::RESULT_OUT,
    .resultOutBattle = layer::RESULT_OUT_BATTLE,
    .recordIn = layer::RECORD_IN,
    .recordShow = layer::RECORD_SHOW,
    .recordShowMode = SlotEnd::LOOP,
    .recordOut = layer::RECORD_OUT,
    .recordOutMode = SlotEnd::HIDE,
    .placeMarkLayer = layer::MEDAL,
    .placeMarkMode = SlotEnd::HIDE,
    .winSingle = layer::WIN_SINGLE,
    .loseSingle = layer::LOSE_SINGLE,
    .winP1 = layer::WIN_P1,
    .winP2 = layer::WIN_P2,
    .draw = layer::DRAW,
    .timesUndrawnAtEnd = false,
};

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
