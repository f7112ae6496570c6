// The weight-lifting event's numbers: the director's and the lifters' states, positions in
// centimetres, weights in kilograms, times in milliseconds, frames of the lifters' animations at
// their own rate, gauges 0 to 100. The director, the lifters, the heads-up and the
// scene read them from here; tuning tables name their columns. The manifest rows the event
// loads are in scene/ManifestRows.h (manifest_row::lifting).
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

#include <cstdint>
#include <iterator>

namespace lifting {

constexpr uint32_t EVENT = 7;

// The director's states that are entered (0, 1 and 16 are never): {state, its stored number,
// name (stored in the golden files), time limit in ms from the timing below (0: none; the judge
// waits JUDGE_RECORD_MS instead after a new record)}.
#define LIFTING_DIRECTOR_STATES(ROW)                                                               \
    ROW(INTRODUCTION, 2, u"INTRODUCTION", 0.0f)                                                    \
    ROW(INTRODUCTION_END, 3, u"INTRODUCTION_END", 0.0f)                                            \
    ROW(ATTEMPT_FADE, 4, u"ATTEMPT_FADE", 0.0f)                                                    \
    ROW(RANK_BOARD, 5, u"RANK_BOARD", 0.0f)                                                        \
    ROW(CHOICE_START, 6, u"CHOICE_START", 0.0f)                                                    \
    ROW(CHOICE, 7, u"CHOICE", 0.0f)                                                                \
    ROW(START_SIGNAL, 8, u"START_SIGNAL", 0.0f)                                                    \
    ROW(LIFT, 9, u"LIFT", 0.0f)                                                                    \
    ROW(LIFT_RESULT, 10, u"LIFT_RESULT", RESULT_WAIT_MS)                                           \
    ROW(RESULT_SHOWN, 11, u"RESULT_SHOWN", 0.0f)                                                   \
    ROW(JUDGE, 12, u"JUDGE", JUDGE_MS)                                                             \
    ROW(WON, 13, u"WON", 0.0f)                                                                     \
    ROW(LOST, 14, u"LOST", 0.0f)                                                                   \
    ROW(DRAW, 15, u"DRAW", 0.0f)                                                                   \
    ROW(TICKET, 17, u"TICKET", 0.0f)
enum class DirectorState : int32_t { LIFTING_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };

// Timing of the director (ms; the director's state clock runs in milliseconds too).
constexpr uint32_t FADE_MS = 1000;
constexpr float RESULT_WAIT_MS = 1000.0f;
constexpr float JUDGE_MS = 2000.0f;
constexpr float JUDGE_RECORD_MS = 4000.0f;
constexpr float MUSIC_FADE_MS = 2000.0f;
constexpr float SE_FADE_MS = 2000.0f;
constexpr float RELEASE_SE_FADE_MS = 200.0f;
constexpr float START_SIGNAL_FRAME = 240.0f;
constexpr float RANK_BOARD_MS = 5000.0f;
constexpr uint32_t RANK_BOARD = 2;

// The director's state table, from its list above.
inline constexpr auto DIRECTOR_STATES = EVENT_STATE_TABLE(DirectorState, LIFTING_DIRECTOR_STATES);

// A lifter's lift machine: {state, its stored number, name (stored in the golden files), no
// limit (the lifter times nothing by state)}.
#define LIFTING_LIFT_STATES(ROW)                                                                   \
    ROW(NONE, 0, u"NONE", 0.0f)                                                                    \
    ROW(BASE, 1, u"BASE", 0.0f)                                                                    \
    ROW(TWO_STEP, 2, u"TWO_STEP", 0.0f)                                                            \
    ROW(PREPARE, 3, u"PREPARE", 0.0f)                                                              \
    ROW(INTRODUCE, 4, u"INTRODUCE", 0.0f)                                                          \
    ROW(UP_LOOP, 5, u"UP_LOOP", 0.0f)                                                              \
    ROW(UP_END, 6, u"UP_END", 0.0f)                                                                \
    ROW(UP_FAIL, 7, u"UP_FAIL", 0.0f)                                                              \
    ROW(STAND_UP_LOOP, 8, u"STAND_UP_LOOP", 0.0f)                                                  \
    ROW(STAND_UP_END, 9, u"STAND_UP_END", 0.0f)                                                    \
    ROW(STAND_UP_FAIL, 10, u"STAND_UP_FAIL", 0.0f)                                                 \
    ROW(STAND, 11, u"STAND", 0.0f)                                                                 \
    ROW(STAND_TO_LEFT, 12, u"STAND_TO_LEFT", 0.0f)                                                 \
    ROW(LEFT_TO_STAND, 13, u"LEFT_TO_STAND", 0.0f)                                                 \
    ROW(LEFT_FAIL, 14, u"LEFT_FAIL", 0.0f)                                                         \
    ROW(STAND_TO_RIGHT, 15, u"STAND_TO_RIGHT", 0.0f)                                               \
    ROW(RIGHT_TO_STAND, 16, u"RIGHT_TO_STAND", 0.0f)                                               \
    ROW(RIGHT_FAIL, 17, u"RIGHT_FAIL", 0.0f)                                                       \
    ROW(BAR_BELL_DOWN, 18, u"BAR_BELL_DOWN", 0.0f)                                                 \
    ROW(SALUTE, 19, u"SALUTE", 0.0f)                                                               \
    ROW(LIFTING_END, 20, u"LIFTING_END", 0.0f)                                                     \
    ROW(WIN, 21, u"WIN", 0.0f)                                                                     \
    ROW(LOSE, 22, u"LOSE", 0.0f)
enum class LiftState : int32_t { LIFTING_LIFT_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto LIFT_STATES = EVENT_STATE_TABLE(LiftState, LIFTING_LIFT_STATES);
constexpr uint32_t NR_LIFT_STATES = std::size(LIFT_STATES);

// Where the lifters stand: waiting at the side, on the platform, and for the result.
inline constexpr ZqVector3 DEBUG_CAMERA_POSITION(0.0f, 205.0f, -400.0f);
inline constexpr ZqVector3 RESULT_POSITION(550.0f, 115.0f, -50.0f);
inline constexpr ZqVector3 PLATFORM_POSITION(0.0f, 115.0f, 0.0f);
inline constexpr ZqVector3 WAIT_POSITION(-600.0f, 115.0f, -150.0f);
inline constexpr ZqVector3 WAIT_FACING(-1.0f, 0.0f, 0.0f);

// Weights and the choice.
constexpr int32_t MIN_WEIGHT = 150;
constexpr int32_t MAX_WEIGHT = 250;
constexpr int32_t WEIGHT_STEP = 5;
constexpr int32_t RESET_STEP = 100;
constexpr float REPEAT_MS = 100.0f;
constexpr int32_t CHOICE_SECONDS = 10;
// In battle the choice's counter moves from the screen's top right corner, where player 2's
// plate stands, to the top of the divider, under the ticket rows (screen pixels).
inline constexpr ZqVector2 BATTLE_COUNTER_OFFSET(-453.0f, 44.0f);
// Plate stacks: one sub-model per 10 kg from 150 (1) to 250 (11), 0 the bar.
constexpr uint32_t NR_PLATE_FLAGS = 12;
constexpr int32_t PLATE_STEP = 10;

// Mashing: a press sets a gauge rising at PRESS_SPEED a second; between presses the speed
// sinks by (gauge + 100) x k / 100 a frame, k from SINK_LIGHT at 150 kg to SINK_HEAVY at 250.
constexpr float PRESS_SPEED = 25.0f;
constexpr float SINK_LIGHT = -0.4f;
constexpr float SINK_HEAVY = -1.2f;
constexpr float GAUGE_MAX = 100.0f;
constexpr float GAUGE_FULL = 0.98f * GAUGE_MAX;
constexpr float MASH_LIMIT_MS = 6000.0f;
// Balance: presses push by BALANCE_PUSH or reverse a slow drift at full speed; the drift
// factor runs from DRIFT_LIGHT at 150 kg to twice that at 250.
constexpr float BALANCE_SPEED = 10.0f;
constexpr float BALANCE_PUSH = 4.0f;
constexpr float DRIFT_LIGHT = 1.5f;
constexpr float BALANCE_LIMIT = 15.0f;
constexpr float BALANCE_HOLD_MS = 5000.0f;
// A lost balance plays the rest of the sway this many times faster: the lifter staggers at
// once, and the side fail that follows lets go of the bar within 2 s of the loss from anywhere
// in the sway (at most the rest of its clip and two more, then the fail up to its release).
constexpr float LOST_SWAY_RATE = 4.0f;
// After a completed or failed phase the loop leaves at its animation's end or after this.
constexpr float PHASE_END_MS = 1000.0f;
// The share of the pull's and the rise's clips that their gauges run through (empty to full);
// the rest holds the stage's end, played on once the phase is done.
constexpr float GAUGE_CLIP_SHARE = 0.4f;

// The dropped barbell: the animation frames at which each fail lets it go, the rise of the
// up-fail, and its fall to the platform.
constexpr float RELEASE_UP_FAIL = 68.0f;
constexpr float RELEASE_STAND_UP_FAIL = 10.0f;
constexpr float RELEASE_SIDE_FAIL = 30.0f;
constexpr float RELEASE_BAR_DOWN = 42.0f;
constexpr float RISE_LAST_FRAME = 73.0f;
constexpr float RISE_PER_FRAME = 0.3f;
constexpr float FALL_FROM_FRAME = 88.0f;
constexpr float LAND_HEIGHT = 145.0f;
constexpr float FALL_SPEED = 3.0f;
constexpr float FALL_GAIN = 10.0f;
constexpr float FALL_ACCELERATION = 5.0f;
constexpr float FALL_SCALE = 100.0f;

// The strain effect at the head, lowered and turned to face the camera.
constexpr int32_t EFFECT_STRAIN = 42;
constexpr float STRAIN_DROP = 10.0f;
// The fires beside the winner: kinds 3 to 5, 100 either side along x, lowered by 4.
constexpr float FIRE_SPREAD = 100.0f;
constexpr float FIRE_DROP = 4.0f;
constexpr uint32_t FIRE_FIRST_KIND = 3;
constexpr uint32_t FIRE_KINDS = 3;
constexpr float WIN_EFFECT_HEIGHT = 350.0f;

// Actions.
constexpr int32_t ACTION_INTRODUCE = 1;
constexpr int32_t ACTION_BASE = 79;
constexpr int32_t ACTION_WIN_FIRST = 1;
constexpr int32_t ACTION_LOSE_FIRST = 4;

// Faces of the character's face sequences.
constexpr uint32_t FACE_NORMAL = 0;
constexpr uint32_t FACE_HAPPY = 2;
constexpr uint32_t FACE_STRAIN_LOW = 3;
constexpr uint32_t FACE_STRAIN_MID = 4;
constexpr uint32_t FACE_STRAIN_HIGH = 5;
constexpr uint32_t FACE_SAD = 7;

// Computer competitors: weights by difficulty 1 to 4, variant and competitor (cpuLiftWeight
// reads them); the competitor variant is 0 or 1.
constexpr uint32_t NR_VARIANTS = 2;
constexpr uint32_t NR_RECORDS = 4;
constexpr uint32_t NR_ATTEMPTS = 2;
constexpr float TIE_MARGIN = 0.09f;

// The planar shadow on the stage, and back on the ground at release.
inline constexpr ZqVector4 SHADOW_LIGHT(0.1f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 SHADOW_POINT(0.0f, 115.0f, 0.0f);
inline constexpr ZqVector4 GROUND_SHADOW_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 GROUND_SHADOW_POINT(0.0f, 2.0f, 0.0f);
inline constexpr ZqVector3 UP(0.0f, 1.0f, 0.0f);

// Layers of the heads-up's slots (slot numbers in CWLHud.h; CWLHud alone plays them); the
// markers' layers are of the markers layout (the arena base makes the markers).
constexpr int32_t LAYER_MARKER_1P = 0;
constexpr int32_t LAYER_MARKER_2P = 1;
constexpr int32_t LAYER_FRAME = 64;
constexpr int32_t LAYER_FRAME_BATTLE = 84;
constexpr int32_t LAYER_INTRO_IN = 30;
constexpr int32_t LAYER_INTRO_LOOP = 31;
constexpr int32_t LAYER_INTRO_OUT = 32;
// The battle introduction's mark on the divider between the halves: the event panel's layer
// the duels share.
constexpr int32_t LAYER_BATTLE_DIVIDER = 54;
constexpr int32_t LAYER_FIRST_TRY = 2;
constexpr int32_t LAYER_SECOND_TRY = 5;
constexpr int32_t LAYER_CHOICE_CAPTION = 50;
constexpr int32_t LAYER_WEIGHT = 49;
constexpr int32_t LAYER_HEAVIER = 31;
constexpr int32_t LAYER_LIGHTER = 30;
constexpr int32_t LAYER_HEAVIER_PRESSED = 29;
constexpr int32_t LAYER_LIGHTER_PRESSED = 28;
constexpr int32_t LAYER_MAX_MARKER = 46;
constexpr int32_t LAYER_MIN_MARKER = 51;
constexpr int32_t LAYER_START = 41;
constexpr int32_t LAYER_LIFT = 32;
constexpr int32_t LAYER_LIFT_BATTLE = 33;
constexpr int32_t LAYER_PRESS = 42;
constexpr int32_t LAYER_PRESS_BATTLE = 43;
constexpr int32_t LAYER_PRESS_MARK = 52;
constexpr int32_t LAYER_PRESS_MARK_BATTLE = 53;
constexpr int32_t LAYER_FIRST_SIDE = 34;
constexpr int32_t LAYER_FIRST_SIDE_BATTLE = 35;
constexpr int32_t LAYER_SECOND_SIDE = 38;
constexpr int32_t LAYER_SECOND_SIDE_BATTLE = 39;
constexpr int32_t LAYER_SIDE_MARK = 47;
constexpr int32_t LAYER_SIDE_MARK_BATTLE = 48;
constexpr int32_t LAYER_TIME_GAUGE = 79;
constexpr int32_t LAYER_TIME_BLINK = 87;
constexpr int32_t LAYER_WAITING_IN = 48;
constexpr int32_t LAYER_WAITING_LOOP = 53;
constexpr int32_t LAYER_WAITING_ONE = 58;
constexpr int32_t LAYER_NEW_RECORD_IN = 9;
constexpr int32_t LAYER_NEW_RECORD_LOOP = 10;
constexpr int32_t LAYER_NEW_RECORD_OUT = 12;
constexpr int32_t LAYER_RESULT_IN = 14;
constexpr int32_t LAYER_RESULT_IN_BATTLE = 15;
constexpr int32_t LAYER_RESULT_LOOP = 19;
constexpr int32_t LAYER_RESULT_LOOP_BATTLE = 20;
constexpr int32_t LAYER_RESULT_OUT = 23;
constexpr int32_t LAYER_RESULT_OUT_BATTLE = 24;
constexpr int32_t LAYER_RANK = 31;
constexpr int32_t LAYER_YOU_WIN = 68;
constexpr int32_t LAYER_P1_WINS = 71;
constexpr int32_t LAYER_YOU_LOSE = 28;
constexpr int32_t LAYER_P2_WINS = 72;
constexpr int32_t LAYER_DRAW = 11;
// Cameras by index (CWLCamera; their animations are manifest rows of single and battle mode).
constexpr uint32_t NR_CAMERA_INDICES = 8;
static_assert(std::size(manifest_row::lifting::CAMERAS_SINGLE) == NR_CAMERA_INDICES);
constexpr int32_t CAMERA_OPENING = 1;
constexpr int32_t CAMERA_INTRODUCTION = 2;
constexpr int32_t CAMERA_ANNOUNCE = 3;
constexpr int32_t CAMERA_CHOSEN = 4;
constexpr int32_t CAMERA_LIFT = 5;
constexpr int32_t CAMERA_BALANCE = 6;
constexpr int32_t CAMERA_RESULT = 7;
constexpr int32_t CAMERA_RESET = 8;
constexpr float ASPECT = 1.3333f;
constexpr float SPLIT_ASPECT = 0.6667f;
constexpr float FOV = 1.0471667f;
constexpr float NEAR = 10.0f;
constexpr float FAR = 100000.0f;

// The venue's crowd: two textures in turn.
constexpr float CROWD_FRAME_MS = 500.0f;

// The gauge fractions of the lift display: the mash gauge's top part starts at
// GAUGE_UPPER, the balance bars scale by BALANCE_BAR and BALANCE_SHARE.
constexpr float GAUGE_UPPER = 0.5f + 0.3869801163673401f;
constexpr float BALANCE_BAR = 2.696f;
constexpr float BALANCE_SHARE = 0.30470163f;
constexpr float NEEDLE_PER_UNIT = 0.08726647f / 15.0f;
inline constexpr ZqVector2 NEEDLE_CENTRE(350.0f, 100.0f);
inline constexpr ZqVector2 NEEDLE_CENTRE_BATTLE(193.0f, 55.0f);
constexpr float TIME_GAUGE_CLIMB = 0.015f;
constexpr float TIME_BLINK_ABOVE = 0.09f;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's.
enum SOUND : int32_t {
    SOUND_FIRST_TRY = 0,
    SOUND_SECOND_TRY = 1,
    SOUND_BGM = 2,
    SOUND_ADD_PIECE = 3,
    SOUND_LIFT_LOSE = 4,
    SOUND_LIFT_SUCCESS = 5,
    SOUND_DOWN = 6,
    NR_SOUNDS = 7,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPLiftingFirstTry.adpcm.sound",    u"SPLiftingSecondTry.adpcm.sound",
    u"SPLiftingBGM.adpcm.sound",         u"SPLiftingAddBarbellPiece.adpcm.sound",
    u"SPLiftingLiftingLose.adpcm.sound", u"SPLiftingLiftingSuccess.adpcm.sound",
    u"SPLiftingDown.adpcm.sound",
};
constexpr uint32_t SE_GROUP = 1;

} // namespace lifting
