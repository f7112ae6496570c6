// The 110 m hurdles' event numbers: the director's states, its timers (ms), the lamp patterns, the
// sound and music names, the layouts with the heads-up elements and the layers they play, the
// runners' marks in the stadium (centimetres, the race along +x) and the computer runners' pool.
// The race's geometry and pure rules are in HurdleRules.h. Plain data, shared by the director,
// its heads-up controller, the runners and the scene.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/events/track/common/RaceConstants.h"
#include "dorvanex/events/track/hurdles/HurdleRules.h"
#include "dorvanex/scene/ManifestRows.h"

#include <cstdint>

namespace hurdles110 {

// The director's states: {state, its number, its name (logged and stored in the golden files),
// no limit (the waits are the handlers' own: they end past their time, or on the board's own
// limit)}. The race begins at INTRODUCTION; OUT, INIT, INIT_CAMERA, FOUL_TWO and OVER are never
// entered.
#define HURDLES_DIRECTOR_STATES(ROW)                                                               \
    ROW(OUT, 0, u"GameOut", 0.0f)                                                                  \
    ROW(INIT, 1, u"GameInit", 0.0f)                                                                \
    ROW(INIT_CAMERA, 2, u"GameInitCameraAnmPlaying", 0.0f)                                         \
    ROW(INTRODUCTION, 3, u"GamePlayerIntroduction", 0.0f)                                          \
    ROW(INTRODUCTION_CAMERA, 4, u"GameIntroductionCamerAnmPlaying", 0.0f)                          \
    ROW(FADE, 5, u"GameFade", 0.0f)                                                                \
    ROW(READY_1, 6, u"GameReady1", 0.0f)                                                           \
    ROW(READY_1_WAITING, 7, u"GameReady1Waiting", 0.0f)                                            \
    ROW(READY_2, 8, u"GameReady2", 0.0f)                                                           \
    ROW(GO, 9, u"GameGo", 0.0f)                                                                    \
    ROW(MAIN, 10, u"GameMain", 0.0f)                                                               \
    ROW(FOUL_ONE, 11, u"eGamePlayerFoulOne", 0.0f)                                                 \
    ROW(FOUL_TWO, 12, u"eGamePlayerFoulTwo", 0.0f)                                                 \
    ROW(END, 13, u"GameEnd", 0.0f)                                                                 \
    ROW(END_WAITING, 14, u"GameEndWaiting", 0.0f)                                                  \
    ROW(RESULT, 15, u"GameResult", 0.0f)                                                           \
    ROW(WIN, 16, u"GameWin", 0.0f)                                                                 \
    ROW(LOSE, 17, u"GameLose", 0.0f)                                                               \
    ROW(DRAW, 18, u"GameDraw", 0.0f)                                                               \
    ROW(OVER, 19, u"GameOver", 0.0f)                                                               \
    ROW(TICKET, 20, u"GameTicket", 0.0f)
enum class DirectorState : int32_t { HURDLES_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
constexpr auto STATE_TABLE = EVENT_STATE_TABLE(DirectorState, HURDLES_DIRECTOR_STATES);

// The runner's states; the stored number is the state's value.
// {state, name, time limit}. No state has a limit: each waits on its clip, its run or the
// director.
#define HURDLES_RUNNER_STATES(ROW)                                                                 \
    ROW(CREATED, 0, u"CREATED", 0.0f)                                                              \
    ROW(RESET, 1, u"RESET", 0.0f)                                                                  \
    ROW(MARKS, 2, u"MARKS", 0.0f)                                                                  \
    ROW(SET, 3, u"SET", 0.0f)                                                                      \
    ROW(START, 4, u"START", 0.0f)                                                                  \
    ROW(RUN_OFF, 5, u"RUN_OFF", 0.0f)                                                              \
    ROW(RUN, 6, u"RUN", 0.0f)                                                                      \
    ROW(RUN_TOP, 7, u"RUN_TOP", 0.0f)                                                              \
    ROW(JUMP_COMMANDED, 8, u"JUMP_COMMANDED", 0.0f)                                                \
    ROW(JUMP, 9, u"JUMP", 0.0f)                                                                    \
    ROW(LEAN, 10, u"LEAN", 0.0f)                                                                   \
    ROW(FINISHED, 11, u"FINISHED", 0.0f)                                                           \
    ROW(POSE, 12, u"POSE", 0.0f)                                                                   \
    ROW(FALSE_START, 13, u"FALSE_START", 0.0f)                                                     \
    ROW(STOPPED, 14, u"STOPPED", 0.0f)                                                             \
    ROW(STANDING, 15, u"STANDING", 0.0f)
enum class RunnerState : int32_t { HURDLES_RUNNER_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto RUNNER_STATES = EVENT_STATE_TABLE(RunnerState, HURDLES_RUNNER_STATES);
// From the start to the line: the runner moves forward.
constexpr bool isOnTheRun(const RunnerState s) {
    using enum RunnerState;
    return isStateIn(s, START, RUN_OFF, RUN, RUN_TOP, JUMP_COMMANDED, JUMP, LEAN, FINISHED);
}

// Director timers (ms; the shared ones are track_race's): the set before the gun, the board
// with a new record.
constexpr float GUN_MS = 2000.0f;
constexpr float RESULT_RECORD_MS = 4000.0f;

// The hurdles' own states for the sprint races' shared handlers (the others by their shared
// names, RaceConstants.h).
constexpr RaceStates<DirectorState> RACE_STATES({.fade = DirectorState::FADE,
                                                 .gunWaiting = DirectorState::GO,
                                                 .boardIn = DirectorState::END_WAITING,
                                                 .board = DirectorState::RESULT});
// The result's states, in which each half of the split screen shows its own runner alone.
constexpr bool isResultState(const DirectorState state) {
    using enum DirectorState;
    return isStateIn(state, WIN, LOSE, DRAW, TICKET);
}
// The win effect's height over the winner (cm).
constexpr float WIN_EFFECT_Y = 350.0f;
// Above this speed (m/s) the tap prompt no longer shows outside the jump window.
constexpr float RUNNER_MAX_TAP_SPEED = 10.0f;
// The jump window of the hurdle ratio: from 1 to below 3.
constexpr float JUMP_WINDOW_BEGIN = 1.0f;
constexpr float JUMP_WINDOW_END = 3.0f;
// The place word before anyone is passed: fourth of four.
constexpr int32_t PLACE_WORD_LAST = 4;
// The computer runners whose passing counts for the place word: lanes 1 to this one.
constexpr uint32_t PLACE_WORD_LAST_LANE = 2;

// The split screen's halves (pixels of the 1024 x 768 frame).
constexpr float HALF_WIDTH = 512.0f;
constexpr float SCREEN_HEIGHT = 768.0f;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's; the
// jumps' and the steps' are the clips'.
enum SOUND : int32_t {
    SOUND_READY = 0,
    SOUND_HURDLE_DOWN = 1,
    SOUND_JUMP_PERFECT = 2,
    SOUND_JUMP_NG = 3,
    SOUND_SPEED_UP = 4,
    SOUND_BGM = 5,
    SOUND_JUMP_START = 6,
    SOUND_JUMP_CRASH = 7,
    SOUND_JUMP_LANDING = 8,
    SOUND_STEP_LEFT_MAN = 9,
    SOUND_STEP_LEFT_WOMAN = 10,
    SOUND_STEP_RIGHT_MAN = 11,
    SOUND_STEP_RIGHT_WOMAN = 12,
    NR_SOUNDS = 13,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPHurdleReady.adpcm.sound",       u"SPhurdlehundleDown.adpcm.sound",
    u"SPhurdleJumpPerfect.adpcm.sound", u"SPhurdleJumpNG.adpcm.sound",
    u"SPhurdleSpeedUp.adpcm.sound",     u"SPhurdleBGM.adpcm.sound",
    u"SPhurdleJumpStart.adpcm.sound",   u"SPhurdleJumpCrash.adpcm.sound",
    u"SPhurdleJumpLanding.adpcm.sound", u"SPhurdleStepManL.adpcm.sound",
    u"SPhurdleStepWomanL.adpcm.sound",  u"SPhurdleStepManR.adpcm.sound",
    u"SPhurdleStepWomanR.adpcm.sound",
};

// The four layouts by file; the elements name their file by index.
enum class LayoutFile : uint32_t { RESULT = 0, PANEL = 1, PROMPT = 2, CAPTION = 3 };
constexpr uint32_t NR_LAYOUT_FILES = 4;

// The heads-up elements.
namespace element {
constexpr uint32_t PANEL = 0;     // the race panel: its anchors place the clocks and times
constexpr uint32_t CAPTION = 1;   // the set, the gun, the fouls, the outcome
constexpr uint32_t CAPTION_2 = 2; // player 2's foul when both false-start
constexpr uint32_t SPLIT_BAR = 3; // battle: the bar between the halves
constexpr uint32_t PROMPT_1 = 4;  // the tap and jump prompts, player 1 then 2
constexpr uint32_t PROMPT_2 = 5;
constexpr uint32_t RESULT = 6;     // the result table
constexpr uint32_t RECORD = 7;     // the new-record mark
constexpr uint32_t PLACE_MARK = 8; // player 1's place mark over the table
constexpr uint32_t CLOCK_1 = 9;    // the running clocks, player 1 then 2
constexpr uint32_t CLOCK_2 = 10;
constexpr uint32_t TIMER_1 = 11; // the time plates, player 1 then 2
constexpr uint32_t TIMER_2 = 12;
constexpr uint32_t COUNT = 13;
} // namespace element

// The layers the director plays, by the element that plays them.
namespace layer {
constexpr uint32_t INTRO_SINGLE = 61; // PANEL
constexpr uint32_t INTRO_BATTLE = 81;
constexpr uint32_t PROMPT_IN = 30; // PROMPT_1 during the introduction: "PRESS A BUTTON"
constexpr uint32_t PROMPT_LOOP = 31;
constexpr uint32_t PROMPT_OUT = 32;
constexpr uint32_t CLOCK = 87; // CLOCK_1, CLOCK_2
constexpr uint32_t TIMER = 78; // TIMER_1, TIMER_2
constexpr uint32_t SPLIT_BAR = 54;
constexpr uint32_t SET = 33; // CAPTION
constexpr uint32_t GUN = 41;
constexpr uint32_t FOUL = 15;
constexpr uint32_t FOUL_P1 = 20; // CAPTION and CAPTION_2
constexpr uint32_t FOUL_P2 = 22;
constexpr uint32_t TAP_SINGLE = 8; // PROMPT_1 and PROMPT_2; battle: each player's own
constexpr uint32_t TAP_P1 = 6;
constexpr uint32_t TAP_P2 = 7;
constexpr uint32_t JUMP_SINGLE = 45;
constexpr uint32_t JUMP_P1 = 43;
constexpr uint32_t JUMP_P2 = 44;
constexpr uint32_t RESULT_IN = 16; // RESULT
constexpr uint32_t RESULT_IN_BATTLE = 17;
constexpr uint32_t RESULT_SHOW = 21;
constexpr uint32_t RESULT_SHOW_BATTLE = 22;
constexpr uint32_t RESULT_OUT = 25;
constexpr uint32_t RESULT_OUT_BATTLE = 26;
constexpr uint32_t RECORD_IN = 9; // RECORD
constexpr uint32_t RECORD_SHOW = 10;
constexpr uint32_t RECORD_OUT = 12;
constexpr uint32_t PLACE_MARK = 28; // PLACE_MARK
constexpr uint32_t WIN_SINGLE = 68; // CAPTION
constexpr uint32_t LOSE_SINGLE = 28;
constexpr uint32_t WIN_P1 = 71;
constexpr uint32_t WIN_P2 = 72;
constexpr uint32_t DRAW = 11;
} // namespace layer

constexpr uint32_t fileOf(const LayoutFile f) {
    return static_cast<uint32_t>(f);
}

// What the shared race heads-up plays, by element and layer.
constexpr RaceHudTable HUD_TABLE = {
    .event = EVENT,
    .layoutRows = manifest_row::hurdles::LAYOUT_ROWS,
    .listSize = element::COUNT,
    .panelFile = fileOf(LayoutFile::PANEL),
    .panel = element::PANEL,
    .caption = element::CAPTION,
    .prompts = {element::PROMPT_1, element::PROMPT_2},
    .result = element::RESULT,
    .record = element::RECORD,
    .placeMark = element::PLACE_MARK,
    .clocks = {element::CLOCK_1, element::CLOCK_2},
    .timers = {element::TIMER_1, element::TIMER_2},
    .splitBar = element::SPLIT_BAR,
    .introSingle = layer::INTRO_SINGLE,
    .introBattle = layer::INTRO_BATTLE,
    .promptIn = layer::PROMPT_IN,
    .promptLoop = layer::PROMPT_LOOP,
    .promptOut = layer::PROMPT_OUT,
    .clockLayer = layer::CLOCK,
    .timerLayer = layer::TIMER,
    .splitBarLayer = layer::SPLIT_BAR,
    .set = layer::SET,
    .setMode = SlotEnd::HIDE,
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
    .recordShowMode = SlotEnd::STOP,
    .recordOut = layer::RECORD_OUT,
    .recordOutMode = SlotEnd::STOP,
    .placeMarkLayer = layer::PLACE_MARK,
    .placeMarkMode = SlotEnd::LOOP,
    .winSingle = layer::WIN_SINGLE,
    .loseSingle = layer::LOSE_SINGLE,
    .winP1 = layer::WIN_P1,
    .winP2 = layer::WIN_P2,
    .draw = layer::DRAW,
    .timesUndrawnAtEnd = true,
};

// The runners' marks: x by character, z by lane (single, battle); the turn to face +x.
constexpr float START_X[10] = {-6936.0f, -6936.0f, -6937.0f, -6952.0f, -6957.0f,
                               -6937.0f, -6957.0f, -6957.0f, -6952.0f, -6957.0f};
constexpr float MARK_Z_SINGLE[NR_ROWS] = {3920.0f, 3700.0f, 3810.0f, 4030.0f};
constexpr float MARK_Z_BATTLE[2] = {3810.0f, 3920.0f};
constexpr float RUNNER_TURN = 1.57075f;
// The hurdle row of each runner: single 2, 0, 1, 3; battle 1, 2.
constexpr uint32_t ROWS_SINGLE[NR_ROWS] = {2, 0, 1, 3};
constexpr uint32_t ROWS_BATTLE[2] = {1, 2};

// The computer runners' characters (the lane-3 runner draws once more on
// track_runners::REDRAW_CHARACTER).
constexpr int32_t AI_CHARACTERS[] = {0, 1, 3, 5, 7, 6};
// The result poses (runner actions): a winner plays its pose, a loser the action 3 above it.
namespace pose {
constexpr int32_t DRAW = 1;
constexpr int32_t WIN_SINGLE = 2;
constexpr int32_t BATTLE = 3;
// Single mode's loser by place (1 to 4): the defeats of places 2 to 4.
constexpr int32_t defeatSingle(const int32_t place) {
    return place - 1;
}
} // namespace pose

// The characters whose introduction camera aims along the other path.
constexpr bool usesAimPathJ(const int32_t character) {
    return character == 3 || character == 8;
}
// The camera row the other aim path replaces, by its place in the request list.
constexpr uint32_t AIM_PATH_SLOT = 3;

} // namespace hurdles110
