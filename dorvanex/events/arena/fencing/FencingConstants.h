// The fencing event's numbers: positions in centimetres along the piste (x, player 1 on the
// negative side), angles in radians, times in milliseconds. The world positions shared with
// the game statics stay in common/ArenaConstants.h and are named here by their use.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/events/arena/common/ArenaConstants.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

#include <cstdint>
#include <iterator>

namespace fencing {

constexpr uint32_t EVENT = 9;

// The director's states, in the order the bout runs through them: {state, the number it is
// logged with, its name (stored in the replay outcomes), its time limit in milliseconds of the
// director's frames (0: none; the introduction ends at its limit unless a button skips it, the
// end hands over at its limit)}. The director starts OUT and enters INIT on its first frame.
#define FENCING_DIRECTOR_STATES(ROW)                                                               \
    ROW(OUT, 0, u"OUT", 0.0f)                                                                      \
    ROW(INIT, 1, u"INIT", 0.0f)                                                                    \
    ROW(INIT_WAITING, 2, u"INIT_WAITING", 0.0f)                                                    \
    ROW(INTRODUCE, 3, u"INTRODUCE", 0.0f)                                                          \
    ROW(INTRODUCE_WAITING, 4, u"INTRODUCE_WAITING", INTRO_MS)                                      \
    ROW(SALUTE, 5, u"SALUTE", 0.0f)                                                                \
    ROW(SALUTE_WAITING, 6, u"SALUTE_WAITING", 0.0f)                                                \
    ROW(SALUTE_TO_BASE, 7, u"SALUTE_TO_BASE", 0.0f)                                                \
    ROW(START_WAITING, 8, u"START_WAITING", 0.0f)                                                  \
    ROW(READY, 9, u"READY", 0.0f)                                                                  \
    ROW(MAIN, 10, u"MAIN", 0.0f)                                                                   \
    ROW(GAME_OVER_WAITING, 11, u"GAME_OVER_WAITING", 0.0f)                                         \
    ROW(PART_END, 12, u"PART_END", 0.0f)                                                           \
    ROW(RESULT, 13, u"RESULT", 0.0f)                                                               \
    ROW(WIN_LOSE, 14, u"WIN_LOSE", 0.0f)                                                           \
    ROW(WIN_LOSE_WAITING, 15, u"WIN_LOSE_WAITING", 0.0f)                                           \
    ROW(END, 17, u"END", END_MS)
enum class State : int32_t { FENCING_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
// From the salute on: the fencers face each other on the piste.
constexpr bool isFromSalute(const State s) {
    using enum State;
    return isStateIn(s, SALUTE, SALUTE_WAITING, SALUTE_TO_BASE, START_WAITING, READY, MAIN,
                     GAME_OVER_WAITING, PART_END, RESULT, WIN_LOSE, WIN_LOSE_WAITING, END);
}
// From the salute to the result: the bout's camera follows the fencers.
constexpr bool isCameraFollowing(const State s) {
    using enum State;
    return isStateIn(s, SALUTE, SALUTE_WAITING, SALUTE_TO_BASE, START_WAITING, READY, MAIN,
                     GAME_OVER_WAITING, PART_END, RESULT);
}

// The fencers' marks and the turns they face each other with.
inline constexpr ZqVector3 START_POSITIONS[2] = {FENCER_POSITION_LEFT, FENCER_POSITION_RIGHT};
constexpr float START_TURNS[2] = {ZQ_PI / 2.0f, -ZQ_PI / 2.0f};
// The piste's ends (x) and the allowance past them before a fencer counts as off the piste.
constexpr float PISTE_LEFT = FENCING_LINE_ENDS[0].x;
constexpr float PISTE_RIGHT = FENCING_LINE_ENDS[1].x;
constexpr float OFF_PISTE_MARGIN = 5.0f;
// Half the body width of every character.
constexpr float HALF_WIDTH = 64.178f;

// Stepping: one step, the closest two fencers come after a step (closer to a fencer being hit
// or stunned), the push-back after a hit, a stun or a clash, and the extra distance a hit or
// stunned fencer counts in the judging.
constexpr float STEP = FENCING_STEP_LENGTH;
constexpr float MIN_DISTANCE = FENCING_MIN_DISTANCE;
constexpr float MIN_DISTANCE_HIT = 105.0f;
constexpr float PUSH_BACK = FENCING_STEP_X;
constexpr float JUDGE_BACK = 55.0f;
// A step's length in time is at least one frame, so a step animation without length still
// moves and ends.
constexpr float MIN_STEP_MS = 1000.0f / 60.0f;

// Judging: the touch distance, the clash distance, the clash and parry windows.
constexpr float TOUCH_DISTANCE = 198.0f;
constexpr float CLASH_DISTANCE = 270.0f;
constexpr float CLASH_WINDOW_MS = 40.0f;
constexpr float PARRY_WINDOW_MS = 183.33f;
// The computer fencer keeps this far from a standing opponent (closer to a hit or stunned one).
constexpr float AI_MIN_DISTANCE = 198.0f;
constexpr float AI_MIN_DISTANCE_HIT = 143.0f;
// The computer's counter window after the opponent's parry began.
constexpr float AI_COUNTER_FROM_MS = 16.67f;
constexpr float AI_COUNTER_TO_MS = 316.63f;

// The bout.
constexpr float BOUT_MS = 50000.0f;
constexpr int32_t WIN_POINTS = 5;
constexpr int32_t STUN_PRESSES = 12;
constexpr float INTRO_MS = 4000.0f;
constexpr float CROWD_FLASH_MS = 3000.0f;
inline constexpr ZqVector3 CROWD_FLASH_POSITION = FENCING_AMBIENT_EFFECT_POSITION;
constexpr uint32_t FADE_MS = 1000;
constexpr float MUSIC_FADE_MS = 1000.0f;
constexpr float SE_FADE_MS = 2000.0f;
constexpr float END_MS = 2000.0f;

// A fencer's states: {state, the number it is stored with, its name (stored in the replay
// outcomes), no time limit}. STEP_MINUS is toward -x: a retreat for player 1, an advance for
// player 2.
#define FENCING_FENCER_STATES(ROW)                                                                 \
    ROW(SALUTE_STANCE, 0, u"SALUTE_STANCE", 0.0f)                                                  \
    ROW(SALUTE, 1, u"SALUTE", 0.0f)                                                                \
    ROW(START, 2, u"START", 0.0f)                                                                  \
    ROW(EN_GARDE, 3, u"EN_GARDE", 0.0f)                                                            \
    ROW(STEP_MINUS, 4, u"STEP_MINUS", 0.0f)                                                        \
    ROW(STEP_PLUS, 5, u"STEP_PLUS", 0.0f)                                                          \
    ROW(ATTACK_WIND_UP, 6, u"ATTACK_WIND_UP", 0.0f)                                                \
    ROW(LUNGE, 7, u"LUNGE", 0.0f)                                                                  \
    ROW(ATTACK_RECOVERY, 8, u"ATTACK_RECOVERY", 0.0f)                                              \
    ROW(PARRY_START, 9, u"PARRY_START", 0.0f)                                                      \
    ROW(PARRY, 10, u"PARRY", 0.0f)                                                                 \
    ROW(HIT, 11, u"HIT", 0.0f)                                                                     \
    ROW(STUNNED, 12, u"STUNNED", 0.0f)                                                             \
    ROW(WIN, 13, u"WIN", 0.0f)                                                                     \
    ROW(LOSE, 14, u"LOSE", 0.0f)                                                                   \
    ROW(DRAW, 15, u"DRAW", 0.0f)                                                                   \
    ROW(NONE, 16, u"NONE", 0.0f)
enum class FencerState : int32_t { FENCING_FENCER_STATES(EVENT_STATE_ENUMERATOR) };
// An attack or a parry under way.
constexpr bool isAttackOrParry(const FencerState s) {
    using enum FencerState;
    return isStateIn(s, ATTACK_WIND_UP, LUNGE, ATTACK_RECOVERY, PARRY_START, PARRY);
}
inline constexpr auto FENCER_STATE_TABLE = EVENT_STATE_TABLE(FencerState, FENCING_FENCER_STATES);

// The director's state table, from its list above (INTRO_MS and END_MS are limits).
inline constexpr auto STATE_TABLE = EVENT_STATE_TABLE(State, FENCING_DIRECTOR_STATES);
constexpr float WIN_EFFECT_HEIGHT = 350.0f;
constexpr float FIRE_DROP = 4.0f;
constexpr uint32_t FIRE_FIRST_KIND = 3;
constexpr uint32_t FIRE_KINDS = 3;
// The second victory fire is turned half a turn (radians about the vertical axis).
constexpr float FIRE_TURN = ZQ_PI;

// The planar shadow on the piste, and back on the ground at release.
inline constexpr ZqVector4 SHADOW_LIGHT(0.1f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 SHADOW_POINT(0.0f, 151.0f, 0.0f);
inline constexpr ZqVector4 GROUND_SHADOW_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 GROUND_SHADOW_POINT(0.0f, 2.0f, 0.0f);
inline constexpr ZqVector3 UP(0.0f, 1.0f, 0.0f);

// Cameras, in the order they are made: the opening sweep, the two intro views, the salute
// and bout camera, the two result views, the developer camera.
constexpr int32_t CAMERA_SWEEP = 0;
constexpr int32_t CAMERA_INTRO_P1 = 1;
constexpr int32_t CAMERA_INTRO_P2 = 2;
constexpr int32_t CAMERA_BOUT = 3;
constexpr int32_t CAMERA_RESULT_P1 = 4;
constexpr int32_t CAMERA_RESULT_P2 = 5;
constexpr int32_t CAMERA_DEVELOPER = 6;
using manifest_row::fencing::CAMERA_SWEEP_ANIMATION;
inline constexpr ZqVector3 CAMERA_EYE = FENCING_CAMERA_EYE;
inline constexpr ZqVector3 CAMERA_TARGET = FENCING_CAMERA_TARGET;
constexpr float FOV = ZQ_PI / 4.0f;
constexpr float ASPECT = 1.33f;
constexpr float SPLIT_ASPECT = 0.66f;
constexpr float NEAR = 10.0f;
constexpr float FAR = 100000.0f;
// The follow camera: distance = half separation x this, within the two bounds.
constexpr float FOLLOW_FACTOR = 2.414f;
constexpr float FOLLOW_MIN = 500.0f;
constexpr float FOLLOW_MAX = 1000.0f;
// The intro views: eye offset from the fencer, the look-at height, the turn a frame.
constexpr float INTRO_SIDE = 450.0f;
constexpr float INTRO_RISE = 200.0f;
constexpr float INTRO_LOOK = 150.0f;
constexpr float INTRO_TURN = 0.00029088822f;
// The result views: beside the fencer, raised.
constexpr float RESULT_SIDE = 500.0f;
constexpr float RESULT_RISE = 100.0f;
// The keyboard key that flips the developer camera (read only under the developer switch).
constexpr uint32_t DEVELOPER_CAMERA_KEY = 0x18;

// Layout rows and their layers.
constexpr uint32_t LAYOUT_PANEL = manifest_row::HUD_LAYOUT;
constexpr uint32_t LAYOUT_GUIDE = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t LAYOUT_SIGNS = manifest_row::BANNER_LAYOUT;
constexpr uint32_t LAYOUT_MARKERS = manifest_row::MARKER_LAYOUT;
constexpr int32_t LAYER_MARKER_1P = 0;
constexpr int32_t LAYER_MARKER_2P = 1;
constexpr int32_t LAYER_INTRO = 12;
constexpr int32_t LAYER_CLOCK = 6;
constexpr int32_t LAYER_BANNER = 54;
constexpr int32_t LAYER_PROMPT_P1 = 6;
constexpr int32_t LAYER_PROMPT_P2 = 7;
constexpr int32_t LAYER_GUIDE_IN = 30;
constexpr int32_t LAYER_GUIDE_LOOP = 31;
constexpr int32_t LAYER_GUIDE_OUT = 32;
constexpr int32_t LAYER_DRAW = 11;
constexpr int32_t LAYER_YOU_LOSE = 28;
constexpr int32_t LAYER_GAME_SET = 29;
constexpr int32_t LAYER_SIGNS_START = 37;
constexpr int32_t LAYER_START = 41;
constexpr int32_t LAYER_TIME = 45;
constexpr int32_t LAYER_YOU_WIN = 68;
constexpr int32_t LAYER_P1_WINS = 71;
constexpr int32_t LAYER_P2_WINS = 72;
// The intro panel's anchor cell that places the clock panel.
constexpr uint32_t CELL_ANCHOR = 4;
// Cells of the clock panel.
constexpr uint32_t CELL_CLOCK_TENS = 110;
constexpr uint32_t CELL_CLOCK_UNITS = 111;
constexpr uint32_t CELL_DIGITS = 169;
constexpr uint32_t CELL_BAR_P1 = 189;
constexpr uint32_t CELL_BAR_P2 = 190;

// The event's own sounds (all ".adpcm.sound"); the ones it shares are common_sound's.
enum SOUND : int32_t {
    SOUND_COLLISION = 0,
    SOUND_HIT = 1,
    SOUND_MOVING = 2,
    SOUND_ROUND_INTRO = 3,
    SOUND_ATTACK = 4,
    SOUND_FAINT = 5,
    SOUND_BGM = 6,
    NR_SOUNDS = 7,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPFencingCollision.adpcm.sound", u"SPFencingHit.adpcm.sound",
    u"SPFencingMoving.adpcm.sound",    u"SPFencingRoundIntro.adpcm.sound",
    u"SPFencingAttack.adpcm.sound",    u"SPFencingFaint.adpcm.sound",
    u"SPFencingBGM.adpcm.sound",
};

// The manifest rows of the 13 sound effects requested with the event: its own, the shared ones
// it plays and, last, the boxing event's crowd.
inline constexpr const auto& SOUND_ROWS = manifest_row::fencing::SOUNDS;

// Scene rows: the touch lights of player 1 and 2, the stadium with the piste, the crowd and
// its two frames; the trail texture.
using manifest_row::fencing::CROWD_MODEL;
using manifest_row::fencing::CROWD_TEXTURES;
using manifest_row::fencing::LIGHT_MODELS;
using manifest_row::fencing::STADIUM_MODEL;
constexpr float CROWD_FRAME_MS = 500.0f;
using manifest_row::arena::TRAIL_TEXTURE;

// Effects of the fencers: the dizzy stars, the clash spark, the hit, the parry, the lunge.
constexpr int32_t EFFECT_DIZZY = 20;
constexpr int32_t EFFECT_FACE = 21;
constexpr int32_t EFFECT_HIT = 22;
constexpr int32_t EFFECT_PICK = 23;
constexpr int32_t EFFECT_SPEED = 24;
constexpr int32_t EFFECTS[5] = {EFFECT_DIZZY, EFFECT_FACE, EFFECT_HIT, EFFECT_PICK, EFFECT_SPEED};
constexpr float DIZZY_RISE = 40.0f;

// Actions of the character tables.
enum ACTION : int32_t {
    ACTION_HAPPY_2 = 2,
    ACTION_HAPPY_3 = 3,
    ACTION_DEPRESSED_1 = 4,
    ACTION_DEPRESSED_3 = 6,
    ACTION_SALUTE_BASE = 46,
    ACTION_SALUTE = 47,
    ACTION_START = 48,
    ACTION_BASE = 49,
    ACTION_MOVE_F = 50,
    ACTION_MOVE_B = 51,
    ACTION_ATTACK_1 = 52,
    ACTION_ATTACK_2 = 53,
    ACTION_ATTACK_3 = 54,
    ACTION_PICK_1 = 55,
    ACTION_PICK_2 = 56,
    ACTION_PICKED_BACK = 57,
    ACTION_ATTACKED = 58,
};
// The lunge's follow-through and the parry play at their frames over these many frames.
constexpr float ATTACK_3_FRAMES = 36.0f;
constexpr float PICK_2_FRAMES = 30.0f;
// The trail is fed during the parry past this frame.
constexpr float TRAIL_FROM_FRAME = 2.0f;

// Face sequences of the characters.
constexpr uint32_t FACE_NORMAL = 0;
constexpr uint32_t FACE_GUARD = 1;
constexpr uint32_t FACE_HAPPY = 2;
constexpr uint32_t FACE_HURT = 6;
constexpr uint32_t FACE_SAD = 7;

// The animation cues: at the frame of the action the sound (director's table, -1 none) and
// the effect (-1 none) at the bone moved toward the opponent and raised.
enum class CueWhen : uint8_t { ALWAYS, CLASH_P1_ONLY, NO_CLASH };
struct CueRow {
    int32_t action;
    int32_t frame;
    int32_t sound;
    int32_t effect;
    const char* bone;
    float toward;
    float rise;
    float turn;
    CueWhen when;
};
inline constexpr CueRow CUES[] = {
    {ACTION_MOVE_B, 10, SOUND_MOVING, -1, "Hips", 0.0f, 0.0f, 0.0f, CueWhen::ALWAYS},
    {ACTION_MOVE_F, 10, SOUND_MOVING, -1, "Hips", 0.0f, 0.0f, 0.0f, CueWhen::ALWAYS},
    {ACTION_ATTACK_2, 6, -1, EFFECT_FACE, "RightHand", 25.0f, 30.0f, ZQ_PI / 2.0f,
     CueWhen::CLASH_P1_ONLY},
    {ACTION_ATTACK_3, 1, -1, EFFECT_SPEED, "RightHand", 78.0f, 10.0f, -ZQ_PI / 2.0f,
     CueWhen::ALWAYS},
    {ACTION_ATTACKED, 2, -1, EFFECT_HIT, "Hips", 0.0f, 0.0f, ZQ_PI / 2.0f, CueWhen::NO_CLASH},
    {ACTION_PICKED_BACK, 10, -1, EFFECT_PICK, "RightHand", 50.0f, 0.0f, 0.0f, CueWhen::ALWAYS},
};

// The computer fencer by difficulty: attack chance (percent), move modulus, react, counter and
// escape chances (percent). Any other difficulty plays as 2.
struct AiRow {
    int32_t attack;
    int32_t moveModulus;
    int32_t react;
    int32_t counter;
    int32_t escape;
};
inline constexpr AiRow AI_ROWS[4] = {
    {65, 40, 5, 40, 5},
    {80, 20, 7, 65, 7},
    {85, 15, 12, 75, 12},
    {90, 10, 17, 85, 17},
};

} // namespace fencing
