// The javelin's numbers: director and thrower states with their names and time limits, the
// sound and music names, the lamps, the world constants of the throw (centimetres, metres per
// second, milliseconds, radians) and the asset rows the event asks for. Plain data, shared by
// the director, the thrower, the spear, the heads-up controller and the cameras.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/play/EventId.h"
#include "zq/zq.h"

#include <cstdint>

namespace javelin {

constexpr uint32_t EVENT = eventNumber(EventId::JAVELIN);

// The director's states: {state, its stored number, name (logged, and stored in the golden
// outcomes), time limit}. The director's timer counts milliseconds of the event's frames; a
// state times out once its time has passed its limit (0: none). SCENE_INTRODUCTION and
// HOW_TO_PLAY are never entered, TICKET deletes the ticket, BEFORE_START waits for the event to
// start.
#define JAVELIN_DIRECTOR_STATES(ROW)                                                               \
    ROW(SCENE_INTRODUCTION, 0, u"E_DIRECTOR_STATE_SCENE_INTRODUCTION", 0.0f)                       \
    ROW(HOW_TO_PLAY, 1, u"E_DIRECTOR_STATE_HOW_TO_PLAY", 0.0f)                                     \
    ROW(PLAYER_INTRODUCTION, 2, u"E_DIRECTOR_STATE_PLAYER_INTRODUCTION", 6000.0f)                  \
    ROW(RANK_SHOW, 3, u"E_DIRECTOR_STATE_RANK_SHOW", 500.0f)                                       \
    ROW(CHANCE_NUM_SHOW, 4, u"E_DIRECTOR_STATE_CHANCE_NUM_SHOW", 1500.0f)                          \
    ROW(GAME_START, 5, u"E_GAME_STATE_START", 50000.0f)                                            \
    ROW(IN_GAME, 6, u"E_DIRECTOR_IN_GAME", 50000.0f)                                               \
    ROW(RESULT_DISPLAY, 7, u"E_DIRECTOR_STATE_RESULT_DISPLAY", 7000.0f)                            \
    ROW(TURN_TO_SECOND_TIME, 8, u"E_GAME_STATE_TURN_TO_SECOND_TIME", 5000.0f)                      \
    ROW(END_ANIME, 9, u"E_GAME_STATE_END_ANIME", 3000.0f)                                          \
    ROW(END_AEP, 10, u"E_GAME_STATE_END_AEP", 5000.0f)                                             \
    ROW(TICKET, 11, u"E_GAME_STATE_NR", 5000.0f)                                                   \
    ROW(BEFORE_START, 13, u"", 0.0f)
enum class DirectorState : int32_t { JAVELIN_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
constexpr auto DIRECTOR_STATES = EVENT_STATE_TABLE(DirectorState, JAVELIN_DIRECTOR_STATES);
// GAME_START hands over to the run after 70 frames.
constexpr float START_SIGNAL_MS = 1166.6666f;
constexpr uint32_t INTRO_FADE_MS = 1000;
constexpr uint32_t RANK_FADE_IN_MS = 500;
constexpr uint32_t TURN_FADE_MS = 1000;
// Result holds (ms) and music fades.
constexpr float RESULT_HOLD_MS = 2000.0f;
constexpr float RESULT_HOLD_RECORD_MS = 4000.0f;
constexpr float MUSIC_FADE_MS = 2000.0f;
constexpr float MUSIC_FADE_RECORD_MS = 4000.0f;
constexpr float SE_STOP_MS = 2000.0f;
constexpr float FIREWORK_FADE_MS = 1500.0f;
constexpr float RELEASE_BGM_FADE_MS = 1500.0f;
// Two distances closer than this (metres) are equal in the standings.
constexpr float TIE_METRES = 0.009f;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's; the
// last is the music.
enum SOUND : int32_t {
    SOUND_RUN_MAN_L = 0,
    SOUND_RUN_MAN_R = 1,
    SOUND_RUN_WOMAN_L = 2,
    SOUND_RUN_WOMAN_R = 3,
    SOUND_SPEED_UP = 4,
    SOUND_ANGLE = 5,
    SOUND_CONFIRM = 6,
    SOUND_THROW = 7,
    SOUND_IN_SKY = 8,
    SOUND_LANDS = 9,
    SOUND_FIRST_TRY = 10,
    SOUND_SECOND_TRY = 11,
    SOUND_FOUL = 12,
    SOUND_BGM = 13,
    NR_SOUNDS = 14,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPJavelinRunManL.adpcm.sound",   u"SPJavelinRunManR.adpcm.sound",
    u"SPJavelinRunWomanL.adpcm.sound", u"SPJavelinRunWomanR.adpcm.sound",
    u"SPJavelinSpeedUp.adpcm.sound",   u"SPJavelinAngle.adpcm.sound",
    u"SPJavelinConfirm.adpcm.sound",   u"SPJavelinThrowSuccess.adpcm.sound",
    u"SPJavelinInSky.adpcm.sound",     u"SPJavelinLands.adpcm.sound",
    u"SPJavelinFirstTry.adpcm.sound",  u"SPJavelinSecondTry.adpcm.sound",
    u"SPJavelinFoul.adpcm.sound",      u"SPJavelinBGM.adpcm.sound",
};

// The buttons (and their lamps): the outer two run, the middle one throws.
constexpr uint32_t BUTTON_LEFT = 0;
constexpr uint32_t BUTTON_MIDDLE = 1;
constexpr uint32_t BUTTON_RIGHT = 2;
constexpr uint32_t NR_BUTTONS = 3;
// No button this frame.
constexpr int32_t NO_BUTTON = 5;

// The thrower's states: {state, its number, name, time limit}. The thrower's timer counts
// milliseconds of the event's frames; no state has a limit (each waits on its action, the spear
// or the heads-up). RESET after a reset, until the director sets WAIT.
#define JAVELIN_THROW_STATES(ROW)                                                                  \
    ROW(WAIT, 0, u"WAIT", 0.0f)                                                                    \
    ROW(INTRODUCTION, 1, u"INTRODUCTION", 0.0f)                                                    \
    ROW(READY, 2, u"READY", 0.0f)                                                                  \
    ROW(RUN_UP, 3, u"RUN_UP", 0.0f)                                                                \
    ROW(TO_THROW, 4, u"TO_THROW", 0.0f)                                                            \
    ROW(THROW, 5, u"THROW", 0.0f)                                                                  \
    ROW(FOLLOW_THROUGH, 6, u"FOLLOW_THROUGH", 0.0f)                                                \
    ROW(FLIGHT, 7, u"FLIGHT", 0.0f)                                                                \
    ROW(MEASURED, 8, u"MEASURED", 0.0f)                                                            \
    ROW(END, 9, u"END", 0.0f)                                                                      \
    ROW(RESET, 10, u"RESET", 0.0f)
enum class ThrowState : int32_t { JAVELIN_THROW_STATES(EVENT_STATE_ENUMERATOR) };
constexpr auto THROW_STATES = EVENT_STATE_TABLE(ThrowState, JAVELIN_THROW_STATES);

// Actions (the character's action table).
constexpr int32_t ACTION_BASE = 73;
constexpr int32_t ACTION_START = 74;
constexpr int32_t ACTION_RUN = 75;
constexpr int32_t ACTION_TO_THROW = 76;
constexpr int32_t ACTION_THROW = 77;
constexpr int32_t ACTION_FOLLOW = 78;
constexpr int32_t ACTION_INTRODUCTION = 1;
// The result poses: won, won with a record, places 1, 2 and 3.
constexpr int32_t ACTION_WIN = 2;
constexpr int32_t ACTION_WIN_RECORD = 3;
constexpr int32_t ACTION_PLACE_1 = 4;
constexpr int32_t ACTION_PLACE_3 = 6;
constexpr uint32_t FACE_WIN = 2;
constexpr uint32_t FACE_LOSE = 7;

// World (cm): the throwing line, the run direction +x, the start x per character.
constexpr float THROW_LINE_X = -4850.0f;
constexpr float START_X[10] = {-7835.0f, -7835.0f, -7800.0f, -7820.0f, -7800.0f,
                               -7810.0f, -7825.0f, -7810.0f, -7800.0f, -7800.0f};
constexpr float RUN_YAW = ZQ_HALF_PI;
constexpr float RUN_UP_AHEAD = 500.0f;
// Run-up speeds (m/s): the cycle speed plays the 32-frame run at rate 1.
constexpr float MIN_SPEED = 2.5f * 60.0f / 35.0f;
constexpr float MAX_SPEED = 2.5f * 60.0f / 25.0f;
constexpr float CYCLE_SPEED = 2.5f * 60.0f / 32.0f;
constexpr float TAP_ACCELERATION = 6.0f;
constexpr float DRAG = 0.038f;
// The tap prompt comes back below this share of the speed range.
constexpr float PROMPT_SHARE = 0.85f;
constexpr float SPEED_EFFECT_ON = 5.0f;
constexpr float SPEED_EFFECT_OFF = 4.8f;
constexpr int32_t RUN_STEPS = 13;
constexpr float POWER_MIN = 40.0f;
constexpr float POWER_MAX = 100.0f;
// The angle gauge sweeps pi/2 in this time; past FOUL_ANGLE the throw fouls.
constexpr float SWEEP_MS = 84.0f / 60.0f * 1000.0f;
constexpr float FOUL_ANGLE = ZQ_HALF_PI + 0.009f;
constexpr float ANGLE_MIN = 0.17453294f;
constexpr float ANGLE_MAX = 1.3962635f;
constexpr float THROW_RATE = 91.0f / 45.0f;
constexpr float TO_THROW_RATE = 33.0f / 66.0f;
constexpr float LAUNCH_FRAME = 88.0f;
constexpr float FOUL_CREEP_CM = 2.0f;
constexpr float FOUL_CREEP_FRAMES = 30.0f;
constexpr float FLIGHT_DELAY_MS = 500.0f;
constexpr float FOUL_DELAY_MS = 1000.0f;
constexpr float STEP_CM = 1.25f * 2.0f * 100.0f;
// Throw effects by level, and none.
constexpr int32_t EFFECT_LEVELS[5] = {13, 25, 26, 27, 28};
constexpr int32_t EFFECT_NONE = 5;
constexpr float EFFECT_RELEASE_CM = 6000.0f;
constexpr float EFFECT_BIG_CM = 8000.0f;
constexpr float EFFECT_HUGE_CM = 9000.0f;

// The spear's flight (cm, cm/s, ms).
constexpr float SPEAR_LENGTH = 215.0f;
constexpr float SPEAR_HALF_LENGTH = SPEAR_LENGTH / 2.0f;
constexpr float SPEAR_GRIP_BACK = 80.0f;
constexpr float SPEAR_FULL_SPEED = 3616.0f;
constexpr float GRAVITY = 980.0f;
constexpr float LAUNCH_HEIGHT = 160.0f;
constexpr float RELEASE_MS = 200.0f;
constexpr float SPEAR_ROLL = 1.6144296f;

// The release angle from the gauge angle: 10..80 degrees become 20..70.
constexpr float releaseAngle(const float gauge) {
    return (gauge - ANGLE_MIN) / 7.0f * 5.0f + 0.34906587f;
}

// Stadium emitters and fireworks.
constexpr uint32_t NR_EMITTERS = 10;
constexpr float EMITTER_PERIOD_MS = 1000.0f;
constexpr int32_t EFFECT_EMITTER_MAIN = 3;
constexpr int32_t EFFECT_EMITTER = 4;
constexpr uint32_t NR_FIREWORKS = 5;
constexpr float FIREWORK_X = -5800.0f;
constexpr float FIREWORK_Y = 460.0f;
constexpr float FIREWORK_Z0 = -900.0f;
constexpr float FIREWORK_DZ = 600.0f;
constexpr float FIREWORK_GAP_MS = 500.0f;
// The win effect: 50 cm past the throwing line, 250 cm high.
constexpr float WIN_EFFECT_X = THROW_LINE_X + 50.0f;
constexpr float WIN_EFFECT_Y = 250.0f;

// The split screen's marker layers.
constexpr int32_t MARKER_LAYER_1P = 0;
constexpr int32_t MARKER_LAYER_2P = 1;

// Cells the heads-up callbacks act on. Layout 50: the root panel's six anchors (angle, to-throw
// and power gauge of player 1 then 2) and the power gauge's three parts, each a pair of
// elements: the lower part fills across up to GAUGE_LOWER, the curved middle up to GAUGE_UPPER,
// the upper part from there to full. Layout 42: the result table's rows (place mark, portrait,
// score anchors, entrant, row frame, heads) and the source cells they cut from.
namespace hud_cell {
constexpr uint32_t ANCHOR_FIRST = 15, NR_ANCHORS = 6;
constexpr uint32_t LOWER[2] = {185, 206}, MIDDLE[2] = {200, 269}, UPPER[2] = {180, 201};
constexpr float GAUGE_LOWER = 0.4f, GAUGE_UPPER = 0.6f, EDGE_SWITCH = 0.491f;
constexpr uint32_t ROW = 4, PORTRAIT = 8, SCORE = 12, ENTRANT = 24, FRAME = 32, HEADS = 36;
constexpr uint32_t BEST_LABEL = 44, ROWS_END = 48;
constexpr uint32_t PORTRAITS = 52, STRIP = 55, LABELS_SOURCE = 56, ENTRANTS = 65;
constexpr uint32_t PORTRAIT_COLUMNS = 3, STRIP_FRAMES = 5, ENTRANT_CPU = 2, BEST_LABEL_ROW = 1;
// The two throws' figures' size, of the size their cells give (the best takes its cell's).
constexpr float ATTEMPT_SCALE = 0.72f;
} // namespace hud_cell

} // namespace javelin
