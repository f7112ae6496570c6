// The 110 m hurdles' event numbers: the director's states, its timers (ms), the lamp patterns, the
// sound and music names, the layouts with the heads-up elements and the layers they play, the
// runners' marks in the stadium (centimetres, the race along +x) and the computer runners' pool.
// The race's geometry and pure rules are in HurdleRules.h. Plain data, shared by the director,
// its heads-up controller, the runners and the scene.
#pragma once

#include "dorvanex/events/track/hurdles/HurdleRules.h"

#include <cstdint>

namespace hurdles110 {

// The director's states; the race begins at INTRODUCTION, and INIT_CAMERA, FOUL_TWO and OVER
// wait for nothing.
enum class DirectorState : int32_t {
    OUT = 0,
    INIT = 1,
    INIT_CAMERA = 2,
    INTRODUCTION = 3,
    INTRODUCTION_CAMERA = 4,
    FADE = 5,
    READY_1 = 6,
    READY_1_WAITING = 7,
    READY_2 = 8,
    GO = 9,
    MAIN = 10,
    FOUL_ONE = 11,
    FOUL_TWO = 12,
    END = 13,
    END_WAITING = 14,
    RESULT = 15,
    WIN = 16,
    LOSE = 17,
    DRAW = 18,
    OVER = 19,
    TICKET = 20,
};
constexpr uint32_t NR_DIRECTOR_STATES = 21;

// Director timers (ms).
constexpr uint32_t FADE_MS = 1000;
constexpr float READY_MS = 3000.0f;
constexpr float GUN_MS = 2000.0f;
constexpr float RESULT_MS = 2000.0f;
constexpr float RESULT_RECORD_MS = 4000.0f;
constexpr float SE_FADE_INTRO_MS = 3000.0f;
constexpr float SE_FADE_RESULT_MS = 2000.0f;
constexpr float SE_FADE_END_MS = 200.0f;
constexpr float BGM_FADE_END_MS = 2000.0f;

// Runners moved along x for the introduction camera.
constexpr float INTRO_SHIFT = 25.0f;
// The win effect's height over the winner (cm).
constexpr float WIN_EFFECT_Y = 350.0f;
// Above this speed (m/s) the tap prompt no longer shows outside the jump window.
constexpr float RUNNER_MAX_TAP_SPEED = 10.0f;
// The jump window of the hurdle ratio: from 1 to below 3.
constexpr float JUMP_WINDOW_BEGIN = 1.0f;
constexpr float JUMP_WINDOW_END = 3.0f;
// The place word before anyone is passed: fourth of four.
constexpr int32_t PLACE_WORD_LAST = 4;

// The split screen's halves (pixels of the 1024 x 768 frame).
constexpr float HALF_WIDTH = 512.0f;
constexpr float SCREEN_HEIGHT = 768.0f;

// The lamp patterns of the players' button lamps.
enum class LampPattern : uint32_t {
    ALL_ON = 0,      // the player's three on
    MIDDLE_ONLY = 1, // the middle on, the outer off
    MIDDLE_OFF = 2,  // the middle off, the outer kept
    ALL_OFF = 3,     // both players' off
};
constexpr uint32_t MIDDLE_BUTTON = 1;

// Sounds and music.
constexpr const char16_t* SE_CHEER = u"SPCommonBackgroundCheer.adpcm.sound";
constexpr const char16_t* SE_CHEER_SMALL = u"SPCommonBackgroundcheerSmall.adpcm.sound";
constexpr const char16_t* SE_CHEER_BIG = u"SPCommonCheerBig.adpcm.sound";
constexpr const char16_t* SE_CURSOR_OK = u"SPCommonCursorOK.adpcm.sound";
constexpr const char16_t* SE_READY = u"SPHurdleReady.adpcm.sound";
constexpr const char16_t* SE_GUN = u"SPCommonStartGun.adpcm.sound";
constexpr const char16_t* SE_FOUL = u"SP100MFoul.adpcm.sound";
constexpr const char16_t* SE_HURDLE_DOWN = u"SPhurdlehundleDown.adpcm.sound";
constexpr const char16_t* SE_RESULT_IN = u"SPCommonFadeInResult.adpcm.sound";
constexpr const char16_t* SE_RESULT_IN_MULTI = u"SPCommonFadeInResultMulti.adpcm.sound";
constexpr const char16_t* SE_RESULT_OUT = u"SPCommonFadeOutResult.adpcm.sound";
constexpr const char16_t* SE_NEW_RECORD = u"SPCommonNewRecord.adpcm.sound";
constexpr const char16_t* SE_TICKET = u"SPCommonDeleteTicket.adpcm.sound";
constexpr const char16_t* SE_TICKET_MULTI = u"SPCommonDeleteTicketMulti.adpcm.sound";
constexpr const char16_t* SE_ADD_POWER = u"SPCommonAddPower.adpcm.sound";
constexpr const char16_t* SE_JUMP_PERFECT = u"SPhurdleJumpPerfect.adpcm.sound";
constexpr const char16_t* SE_JUMP_NG = u"SPhurdleJumpNG.adpcm.sound";
constexpr const char16_t* SE_SPEED_UP = u"SPhurdleSpeedUp.adpcm.sound";
constexpr const char16_t* SE_RUN_FAST = u"SP100MrunFast.adpcm.sound";
constexpr const char16_t* BGM_RACE = u"SPhurdleBGM.adpcm.sound";
constexpr const char16_t* BGM_WIN = u"SPCommonWinJingle.adpcm.sound";
constexpr const char16_t* BGM_LOSE = u"SPCommonFalseJingle.adpcm.sound";
// The clips' footfalls and the jump's sounds.
constexpr const char16_t* SE_BLOCKS = u"SP100MstartingBlocks.adpcm.sound";
constexpr const char16_t* SE_JUMP_START = u"SPhurdleJumpStart.adpcm.sound";
constexpr const char16_t* SE_JUMP_CRASH = u"SPhurdleJumpCrash.adpcm.sound";
constexpr const char16_t* SE_JUMP_LANDING = u"SPhurdleJumpLanding.adpcm.sound";
constexpr const char16_t* SE_STEP_LEFT_MAN = u"SPhurdleStepManL.adpcm.sound";
constexpr const char16_t* SE_STEP_LEFT_WOMAN = u"SPhurdleStepWomanL.adpcm.sound";
constexpr const char16_t* SE_STEP_RIGHT_MAN = u"SPhurdleStepManR.adpcm.sound";
constexpr const char16_t* SE_STEP_RIGHT_WOMAN = u"SPhurdleStepWomanR.adpcm.sound";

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
constexpr uint32_t TAP_SINGLE = 8; // PROMPT_1 and PROMPT_2; battle: player p's at TAP_P1 + p
constexpr uint32_t TAP_P1 = 6;
constexpr uint32_t JUMP_SINGLE = 45;
constexpr uint32_t JUMP_P1 = 43;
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

// The layout play modes (CDldLayer::play).
constexpr uint32_t PLAY_LOOP = 0;
constexpr uint32_t PLAY_ONCE = 1;
constexpr uint32_t PLAY_ONCE_HIDE = 2;

// The players' markers: their layers in the marker layout.
constexpr int32_t MARKER_LAYER_1P = 0;
constexpr int32_t MARKER_LAYER_2P = 1;

// The runners' marks: x by character, z by lane (single, battle); the turn to face +x.
constexpr float START_X[10] = {-6936.0f, -6936.0f, -6937.0f, -6952.0f, -6957.0f,
                               -6937.0f, -6957.0f, -6957.0f, -6952.0f, -6957.0f};
constexpr float MARK_Z_SINGLE[NR_ROWS] = {3920.0f, 3700.0f, 3810.0f, 4030.0f};
constexpr float MARK_Z_BATTLE[2] = {3810.0f, 3920.0f};
constexpr float RUNNER_TURN = 1.57075f;
// The hurdle row of each runner: single 2, 0, 1, 3; battle 1, 2.
constexpr uint32_t ROWS_SINGLE[NR_ROWS] = {2, 0, 1, 3};
constexpr uint32_t ROWS_BATTLE[2] = {1, 2};

// The computer runners' characters; the lane-3 runner draws once more on REDRAW_CHARACTER.
constexpr int32_t AI_CHARACTERS[] = {0, 1, 3, 5, 7, 6};
constexpr int32_t REDRAW_CHARACTER = 5;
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
