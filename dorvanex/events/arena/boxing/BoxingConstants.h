// The boxing event's numbers: positions in centimetres, angles in radians, times in
// milliseconds, frames of the boxers' animations at their own rate. The director, the boxers,
// the ring layouts and the scene read them from here; tuning tables name their columns.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

#include <cstdint>
#include <iterator>

namespace boxing {

constexpr uint32_t EVENT = 4;

// The director's states, in the order the bout runs through them: {state, the number it is
// logged with, its name (stored in the replay outcomes), its time limit in milliseconds of the
// director's frames (0: none; the introduction ends at its limit unless a button skips it)}.
// The numbers the director skips are states it has no use for.
#define BOXING_DIRECTOR_STATES(ROW)                                                                \
    ROW(INTRO_SETUP, 1, u"INTRO_SETUP", 0.0f)                                                      \
    ROW(SPLIT_INTRO, 6, u"SPLIT_INTRO", 0.0f)                                                      \
    ROW(INTRODUCTION, 7, u"INTRODUCTION", INTRO_MS)                                                \
    ROW(WALK_IN, 8, u"WALK_IN", 0.0f)                                                              \
    ROW(BOUT_SETUP, 9, u"BOUT_SETUP", 0.0f)                                                        \
    ROW(BELL, 10, u"BELL", 0.0f)                                                                   \
    ROW(READY, 11, u"READY", 0.0f)                                                                 \
    ROW(FIGHT, 12, u"FIGHT", 0.0f)                                                                 \
    ROW(VERDICT_SHOWN, 13, u"VERDICT_SHOWN", 0.0f)                                                 \
    ROW(VERDICT_HELD, 14, u"VERDICT_HELD", 0.0f)                                                   \
    ROW(COVERED, 15, u"COVERED", 0.0f)                                                             \
    ROW(POSES, 16, u"POSES", 0.0f)                                                                 \
    ROW(CELEBRATION, 17, u"CELEBRATION", 0.0f)                                                     \
    ROW(POSES_PLAY, 18, u"POSES_PLAY", 0.0f)                                                       \
    ROW(RESULT, 19, u"RESULT", 0.0f)                                                               \
    ROW(HAND_OVER, 21, u"HAND_OVER", 0.0f)
enum class State : int32_t { BOXING_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
// Before the bout is set up: the players' markers show.
constexpr bool isBeforeBout(const State s) {
    using enum State;
    return isStateIn(s, INTRO_SETUP, SPLIT_INTRO, INTRODUCTION, WALK_IN);
}
// From the ready call on: the bell has rung for the boxers.
constexpr bool isBellRung(const State s) {
    using enum State;
    return isStateIn(s, READY, FIGHT, VERDICT_SHOWN, VERDICT_HELD, COVERED, POSES, CELEBRATION,
                     POSES_PLAY, RESULT, HAND_OVER);
}
// From the introduction to the result: the crowd's flashes go off.
constexpr bool isCrowdFlashing(const State s) {
    using enum State;
    return isStateIn(s, SPLIT_INTRO, INTRODUCTION, WALK_IN, BOUT_SETUP, BELL, READY, FIGHT,
                     VERDICT_SHOWN, VERDICT_HELD, COVERED, POSES, CELEBRATION, POSES_PLAY, RESULT);
}

// Boxer start marks and the turns they face the ring with.
inline constexpr ZqVector3 BOXER_POSITIONS[2] = {ZqVector3(-190.0f, 100.0f, 177.0f),
                                                 ZqVector3(190.0f, 100.0f, -177.0f)};
constexpr float BOXER_TURNS[2] = {-5.0f * ZQ_PI / 4.0f, -ZQ_PI / 4.0f};
constexpr float RING_HEIGHT = 100.0f;

// The bout.
constexpr float BOUT_MS = 50000.0f;
constexpr float INTRO_MS = 4000.0f;
constexpr float CROWD_FLASH_MS = 2000.0f;
inline constexpr ZqVector3 CROWD_FLASH_POSITION(0.0f, 250.0f, -1800.0f);
inline constexpr ZqVector3 WIN_EFFECT_POSITION(0.0f, 350.0f, -50.0f);
// The fires beside the winner, lowered by FIRE_DROP.
inline constexpr ZqVector3 FIRE_OFFSET(50.0f, 0.0f, 50.0f);
constexpr float FIRE_DROP = 4.0f;
constexpr uint32_t FIRE_FIRST_KIND = 3;
constexpr uint32_t FIRE_KINDS = 3;
// Health within this of the other's is a draw on points.
constexpr float POINTS_DRAW_MARGIN = 0.001f;
// A winner with at least this much health takes the perfect-win pose.
constexpr float PERFECT_HEALTH = 0.99f;
// At or below this much health the boxer shows the hurt face.
constexpr float HURT_HEALTH = 0.2f;
constexpr float VERDICT_FADE_MS = 2000.0f;
constexpr uint32_t FADE_IN_MS = 1000;
constexpr float MUSIC_FADE_MS = 1000.0f;
constexpr float SE_FADE_MS = 200.0f;

// A boxer's states: {state, the number it is stored with, its name (stored in the replay
// outcomes), no time limit}.
#define BOXING_BOXER_STATES(ROW)                                                                   \
    ROW(IDLE, 0, u"IDLE", 0.0f)                                                                    \
    ROW(RIGHT, 1, u"RIGHT", 0.0f)                                                                  \
    ROW(LEFT, 2, u"LEFT", 0.0f)                                                                    \
    ROW(UPPERCUT, 3, u"UPPERCUT", 0.0f)                                                            \
    ROW(GUARD_UP, 4, u"GUARD_UP", 0.0f)                                                            \
    ROW(GUARD_HOLD, 5, u"GUARD_HOLD", 0.0f)                                                        \
    ROW(GUARD_DOWN, 6, u"GUARD_DOWN", 0.0f)                                                        \
    ROW(HIT_BY_LEFT, 7, u"HIT_BY_LEFT", 0.0f)                                                      \
    ROW(HIT_BY_RIGHT, 8, u"HIT_BY_RIGHT", 0.0f)                                                    \
    ROW(HIT_BY_UPPERCUT, 9, u"HIT_BY_UPPERCUT", 0.0f)                                              \
    ROW(DOWN, 10, u"DOWN", 0.0f)                                                                   \
    ROW(GET_UP, 11, u"GET_UP", 0.0f)                                                               \
    ROW(WALK_LEFT, 12, u"WALK_LEFT", 0.0f)                                                         \
    ROW(WALK_RIGHT, 13, u"WALK_RIGHT", 0.0f)                                                       \
    ROW(WIN, 14, u"WIN", 0.0f)                                                                     \
    ROW(LOSE, 15, u"LOSE", 0.0f)                                                                   \
    ROW(DRAW, 16, u"DRAW", 0.0f)                                                                   \
    ROW(PERFECT_WIN, 17, u"PERFECT_WIN", 0.0f)                                                     \
    ROW(NONE, 18, u"NONE", 0.0f)
enum class BoxerState : int32_t { BOXING_BOXER_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto BOXER_STATE_TABLE = EVENT_STATE_TABLE(BoxerState, BOXING_BOXER_STATES);

// The director's state table, from its list above (INTRO_MS is its limit).
inline constexpr auto STATE_TABLE = EVENT_STATE_TABLE(State, BOXING_DIRECTOR_STATES);

// The planar shadow on the ring floor, and back on the ground at release.
inline constexpr ZqVector4 SHADOW_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 SHADOW_POINT(0.0f, 101.0f, 0.0f);
inline constexpr ZqVector3 GROUND_SHADOW_POINT(0.0f, 2.0f, 0.0f);
inline constexpr ZqVector3 UP(0.0f, 1.0f, 0.0f);

// Cameras: seven camera animations (manifest rows) and the fixed fight camera after them.
using manifest_row::boxing::CAMERA_ANIMATIONS;
constexpr uint32_t NR_CAMERA_ANIMATIONS = std::size(CAMERA_ANIMATIONS);
constexpr int32_t CAMERA_RESET = 6;
constexpr int32_t CAMERA_WALK_IN = 1;
constexpr int32_t CAMERA_RESULT = 2;
constexpr int32_t CAMERA_RESULT_SUB = 3;
constexpr int32_t CAMERA_INTRO_P1 = 4;
constexpr int32_t CAMERA_INTRO_P2 = 5;
constexpr int32_t CAMERA_FIGHT = 7;
inline constexpr ZqVector3 FIGHT_EYE(-30.3f, 262.0f, 208.2f);
inline constexpr ZqVector3 FIGHT_AT(-11.0f, 252.0f, 78.7f);
constexpr float FOV = 0.7853982f;
constexpr float ASPECT = 1.33f;
constexpr float SPLIT_ASPECT = 0.665f;
constexpr float NEAR = 10.0f;
constexpr float FAR = 100000.0f;
constexpr float DOLLY_DISTANCE = 450.0f;

// Layout rows of the resident bank and their layers.
constexpr uint32_t LAYOUT_BUTTON_GUIDE = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t LAYOUT_GAUGES = manifest_row::HUD_LAYOUT;
constexpr uint32_t LAYOUT_BANNERS = manifest_row::BANNER_LAYOUT;
constexpr uint32_t LAYOUT_MARKERS = manifest_row::MARKER_LAYOUT;
constexpr int32_t LAYER_GUIDE_IN = 30;
constexpr int32_t LAYER_GUIDE_LOOP = 31;
constexpr int32_t LAYER_GUIDE_OUT = 32;
constexpr int32_t LAYER_ANCHORS = 10;
constexpr int32_t LAYER_CLOCK = 6;
constexpr int32_t LAYER_MARKS_P1 = 3;
constexpr int32_t LAYER_MARKS_P2 = 4;
constexpr int32_t LAYER_MASH_P1 = 7;
constexpr int32_t LAYER_MASH_P2 = 8;
constexpr int32_t LAYER_PROMPT = 9;
constexpr int32_t LAYER_MARK_FLASH = 2;
constexpr int32_t LAYER_VERSUS = 54;
constexpr int32_t LAYER_COUNT = 7;
constexpr int32_t LAYER_DRAW = 11;
constexpr int32_t LAYER_KO = 23;
constexpr int32_t LAYER_YOU_LOSE = 28;
constexpr int32_t LAYER_GAME_SET = 29;
constexpr int32_t LAYER_ROUND = 34;
constexpr int32_t LAYER_START = 41;
constexpr int32_t LAYER_YOU_WIN = 68;
constexpr int32_t LAYER_P1_WINS = 71;
constexpr int32_t LAYER_P2_WINS = 72;
constexpr int32_t LAYER_MARKER_1P = 0;
constexpr int32_t LAYER_MARKER_2P = 1;
// The ring layouts' slots.
constexpr uint32_t SLOT_GUIDE = 0;
constexpr uint32_t SLOT_ANCHORS = 1;
constexpr uint32_t SLOT_BANNER = 2;
constexpr uint32_t SLOT_MASH_1 = 3;
constexpr uint32_t SLOT_MASH_2 = 4;
constexpr uint32_t SLOT_VERSUS = 5;
constexpr uint32_t SLOT_SILENT = 6;
constexpr uint32_t SLOT_MARKS_1 = 7;
constexpr uint32_t SLOT_MARKS_2 = 8;
constexpr uint32_t SLOT_MARK_FLASH_1 = 9;
constexpr uint32_t SLOT_MARK_FLASH_2 = 10;
constexpr uint32_t SLOT_CLOCK = 11;
constexpr uint32_t SLOT_PROMPT_1 = 12;
constexpr uint32_t SLOT_PROMPT_2 = 13;

// Cells of layout 50.
constexpr uint32_t CELL_CLOCK_TENS = 110;
constexpr uint32_t CELL_CLOCK_UNITS = 111;
constexpr uint32_t CELL_DIGITS = 169;
constexpr float DIGIT_WIDTH = 20.0f;
constexpr uint32_t CELL_HEALTH_P1 = 190;
constexpr uint32_t CELL_HEALTH_P2 = 189;
constexpr uint32_t CELL_MARKS[4] = {102, 103, 104, 105};
constexpr uint32_t CELL_MARK_UNLIT = 259;
constexpr uint32_t CELL_MARK_LIT = 260;
constexpr uint32_t CELL_MASH[2] = {155, 156};
// The count number: cell n - 1 of a grid of five columns and two rows.
constexpr uint32_t COUNT_COLUMNS = 5;
constexpr int32_t COUNT_CELLS = 10;
// Knock-down marks are placed this far up and left of their stored point.
constexpr float MARK_SHIFT = -20.0f;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's.
enum SOUND : int32_t {
    SOUND_BGM = 0,
    SOUND_DOWN = 1,
    SOUND_DOWN_OVER = 2,
    SOUND_END = 3,
    SOUND_GUARDED = 4,
    SOUND_HIT_RIGHT = 5,
    SOUND_HIT_LEFT = 6,
    SOUND_HIT_UP = 7,
    SOUND_PUNCH = 8,
    SOUND_NUMBER_0 = 9,
    NR_SOUNDS = 20,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPBoxingBGM.adpcm.sound",
    u"SPBoxingDown.adpcm.sound",
    u"SPBoxingDownOver.adpcm.sound",
    u"SPBoxingEnd.adpcm.sound",
    u"SPBoxingFightedDefince.adpcm.sound",
    u"SPBoxingFightedRignt.adpcm.sound",
    u"SPBoxingFightedLight.adpcm.sound",
    u"SPBoxingFightedUp.adpcm.sound",
    u"SPBoxingFighting.adpcm.sound",
    u"SPBoxingNumber0.adpcm.sound",
    u"SPBoxingNumber1.adpcm.sound",
    u"SPBoxingNumber2.adpcm.sound",
    u"SPBoxingNumber3.adpcm.sound",
    u"SPBoxingNumber4.adpcm.sound",
    u"SPBoxingNumber5.adpcm.sound",
    u"SPBoxingNumber6.adpcm.sound",
    u"SPBoxingNumber7.adpcm.sound",
    u"SPBoxingNumber8.adpcm.sound",
    u"SPBoxingNumber9.adpcm.sound",
    u"SPBoxingNumber10.adpcm.sound",
};

// Scene rows: the arena, the crowd and its two frames.
using manifest_row::boxing::ARENA_MODEL;
using manifest_row::boxing::CROWD_MODEL;
using manifest_row::boxing::CROWD_TEXTURES;
constexpr float CROWD_FRAME_MS = 500.0f;
// Glove textures: player 1 red, player 2 blue.
using manifest_row::boxing::GLOVE_TEXTURES;

// Effects: a hit spark, the uppercut's swing, the guard's block, the punch's swing (never
// played).
constexpr int32_t EFFECT_HIT = 29;
constexpr int32_t EFFECT_UPPERCUT = 30;
constexpr int32_t EFFECT_GUARD = 31;
constexpr int32_t EFFECT_SWING = 32;
constexpr int32_t EFFECTS[4] = {EFFECT_HIT, EFFECT_UPPERCUT, EFFECT_GUARD, EFFECT_SWING};
// The guard's block effect is turned this much about the vertical axis.
constexpr float GUARD_EFFECT_TURN = -1.0996f;
// The hit spark sits this far from the right hand to the left, raised by HIT_RAISE.
constexpr float HIT_BETWEEN_HANDS = 0.3f;
constexpr float HIT_RAISE = 20.0f;

// Actions of the character tables.
enum ACTION : int32_t {
    ACTION_HAPPY_2 = 2,
    ACTION_HAPPY_3 = 3,
    ACTION_DEPRESSED_2 = 5,
    ACTION_DEPRESSED_3 = 6,
    ACTION_BASE = 59,
    ACTION_RIGHT = 60,
    ACTION_LEFT = 61,
    ACTION_UPPERCUT = 62,
    ACTION_GUARD_START = 63,
    ACTION_GUARD_LOOP = 64,
    ACTION_GUARD_END = 65,
    ACTION_HIT_1 = 66,
    ACTION_HIT_2 = 67,
    ACTION_HIT_3 = 68,
    ACTION_DOWN = 69,
    ACTION_UP = 70,
    ACTION_MOVE_LEFT = 71,
    ACTION_MOVE_RIGHT = 72,
};

// Punches by kind (action - 60): the frame the glove lands on, the damage, and the damage
// through a guard.
struct PunchRow {
    int32_t hitFrame;
    float damage;
    float guardedDamage;
};
inline constexpr PunchRow PUNCHES[3] = {{32, 0.1f, 0.05f}, {22, 0.05f, 0.0f}, {44, 0.3f, 0.15f}};
// A punch lands while the animation frame is within this of its hit frame.
constexpr int32_t HIT_WINDOW = 3;
// Health at or below this after a hit is none: the boxer goes down.
constexpr float DOWN_HEALTH = 0.01f;

// Getting up, by knock-downs (1-based): presses needed and the health given back. The third
// knock-down is a knock-out.
struct GetUpRow {
    int32_t presses;
    float bonus;
};
inline constexpr GetUpRow GET_UP[2] = {{60, 0.5f}, {100, 0.25f}};
constexpr int32_t KNOCK_OUT_DOWNS = 3;
constexpr float COUNT_OUT_MS = 9900.0f;
// While watched, a downed boxer gains bonus / DOWN_HEAL_PARTS every DOWN_HEAL_MS.
constexpr float DOWN_HEAL_MS = 1000.0f;
constexpr float DOWN_HEAL_PARTS = 40.0f;
// The fall sound plays on these frames of the fall, before the count begins.
constexpr int32_t FALL_SOUND_FIRST = 30;
constexpr int32_t FALL_SOUND_LAST = 31;
constexpr float COUNT_NOT_BEGUN_MS = 1.0f;

// The action cues: at the cue point (an animation frame, or a number of updates) the sound
// (director's table, -1 none) and the effect (-1 none) play.
struct CueRow {
    int32_t action;
    int32_t point;
    int32_t sound;
    int32_t effect;
    bool countsUpdates;
};
inline constexpr CueRow CUES[8] = {
    {ACTION_RIGHT, 26, SOUND_PUNCH, EFFECT_SWING, false},
    {ACTION_LEFT, 18, SOUND_PUNCH, EFFECT_SWING, false},
    {ACTION_UPPERCUT, 44, SOUND_PUNCH, EFFECT_UPPERCUT, false},
    {ACTION_HIT_1, 6, SOUND_HIT_LEFT, EFFECT_HIT, false},
    {ACTION_HIT_2, 6, SOUND_HIT_RIGHT, EFFECT_HIT, false},
    {ACTION_HIT_3, 10, SOUND_HIT_UP, EFFECT_HIT, false},
    {ACTION_GUARD_START, 30, SOUND_GUARDED, -1, true},
    {ACTION_GUARD_LOOP, 30, SOUND_GUARDED, -1, true},
};
// How much later a guard's cue fires for the punch kind it meets.
constexpr int32_t GUARD_CUE_DELAY[3] = {6, 0, 25};

// The human decision: a pending action is carried out on this many updates.
constexpr int32_t DECISION_FRAMES = 8;

// The computer boxer.
constexpr float AI_P_DEFAULT = 0.03f;
struct AiLevel {
    int32_t difficulty;
    float p;
};
inline constexpr AiLevel AI_LEVELS[3] = {{1, 0.01f}, {3, 0.05f}, {4, 0.07f}};
constexpr uint32_t AI_MOVE_RANGE = 50;
constexpr int32_t AI_GUARD_RANGE = 80;
constexpr int32_t AI_GUARD_MIN = 30;
constexpr int32_t AI_GUARD_AFTER_HIT = 11;
constexpr float AI_STAY_FIRST = 0.8f;
constexpr float AI_STAY_LATER = 0.6f;
constexpr float AI_OUT_TARGET = 10000.0f;
constexpr float AI_OUT_STEP = 100.0f;
constexpr float AI_UP_TARGET = 9500.0f;
constexpr float AI_UP_STEP = 5.0f;
constexpr uint32_t AI_PROFILES = 5;

} // namespace boxing
