// The clay-shooting event's constants: the director's and the shooters' states, the launch
// schedule and points (shared with the game's statics in ArenaConstants.h), the colour tables,
// the target speeds, the shooters' tables, the cameras, the sounds, the layouts' layers and
// elements and the timings. The manifest rows the event loads are in scene/ManifestRows.h
// (manifest_row::clay). Plain data, shared by the director, its HUD, shooters and targets.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/events/arena/common/ArenaConstants.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

#include <cstdint>

namespace clay {

constexpr uint32_t EVENT = eventNumber(EventId::SHOOTING);

// The score list shows after a second; it waits two (or a button).
constexpr float SCORE_LIST_DELAY_MS = 1000.0f;
constexpr float SCORE_WAIT_MS = 2000.0f;
// The director's states: {state, its number (stored and logged), the name the logs and the
// golden files carry, its time limit in milliseconds of the director's frames (0: none)}. 0 to
// 2, 12 and 21 are never entered. A state that acts (PLAYER_INTRODUCE, START, ...) lasts one
// frame, or until what it waits for is there: its action is the entry of the waiting state
// after it.
#define CLAY_DIRECTOR_STATES(ROW)                                                                  \
    ROW(OUT, 0, u"eGameOut", 0.0f)                                                                 \
    ROW(INIT, 1, u"eGameInit", 0.0f)                                                               \
    ROW(INIT_WAITING, 2, u"eGameInitWaiting", 0.0f)                                                \
    ROW(PLAYER_INTRODUCE, 3, u"eGamePlayerIntroduce", 0.0f)                                        \
    ROW(PLAYER_INTRODUCE_WAITING, 4, u"eGamePlayerIntroduceWaiting", 0.0f)                         \
    ROW(CPU_SCORE, 5, u"eGameCpuScore", 0.0f)                                                      \
    ROW(CPU_SCORE_WAITING, 6, u"eGameCpuScoreWaiting", 0.0f)                                       \
    ROW(PART_NR, 7, u"eGamePartNr", 0.0f)                                                          \
    ROW(PART_NR_WAITING, 8, u"GamePartNrWaiting", 0.0f)                                            \
    ROW(START, 9, u"eGameStart", 0.0f)                                                             \
    ROW(START_WAITING, 10, u"eGameStartWaiting", 0.0f)                                             \
    ROW(MAIN, 11, u"eGameMain", 0.0f)                                                              \
    ROW(MAIN_TO_SCORE_WAITING, 12, u"eGameMainToScoreWaiting", 0.0f)                               \
    ROW(SCORE_LIST, 13, u"eGameScoreList", SCORE_LIST_DELAY_MS)                                    \
    ROW(SCORE_LIST_WAITING, 14, u"eGameScoreListWaiting", SCORE_WAIT_MS)                           \
    ROW(PART_JUDGE, 15, u"eGamePartJudge", 0.0f)                                                   \
    ROW(PART_JUDGE_WAITING, 16, u"eGamePartJudgeWaiting", 0.0f)                                    \
    ROW(WIN_LOSE_ANM, 17, u"eGameWinLoseAnm", 0.0f)                                                \
    ROW(WIN_LOSE_ANM_WAITING, 18, u"eGameWinLoseAnmWaiting", 0.0f)                                 \
    ROW(WIN_LOSE_AEP_WAITING, 19, u"eGameWinLoseAepWaiting", 0.0f)                                 \
    ROW(RETURN_WAITING, 20, u"eGameReturnWaiting", 0.0f)                                           \
    ROW(RETURN, 21, u"eGameReturn", 0.0f)                                                          \
    ROW(STATE_NR, 22, u"eGameStateNr", 0.0f)
enum class DirectorState : int32_t { CLAY_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto DIRECTOR_STATES = EVENT_STATE_TABLE(DirectorState, CLAY_DIRECTOR_STATES);

// A shooter's poses: {state, its number, its name, no limit (a pose lasts as long as its
// animation)}.
#define CLAY_SHOOTER_STATES(ROW)                                                                   \
    ROW(READY, 0, u"READY", 0.0f)                                                                  \
    ROW(SHOOTING, 1, u"SHOOTING", 0.0f)                                                            \
    ROW(WIN, 2, u"WIN", 0.0f)                                                                      \
    ROW(LOSE, 3, u"LOSE", 0.0f)                                                                    \
    ROW(DRAW, 4, u"DRAW", 0.0f)                                                                    \
    ROW(NONE, 5, u"NONE", 0.0f)
enum class ShooterState : int32_t { CLAY_SHOOTER_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto SHOOTER_STATES = EVENT_STATE_TABLE(ShooterState, CLAY_SHOOTER_STATES);
// A target's life: {state, its number, its name, no limit (a target moves on by the round's
// clock, its path and the shots)}: made, waiting for its launch time, flying, broken by a shot,
// missed (still flying to the end of its path), done.
#define CLAY_TARGET_STATES(ROW)                                                                    \
    ROW(MADE, 0, u"MADE", 0.0f)                                                                    \
    ROW(WAITING, 1, u"WAITING", 0.0f)                                                              \
    ROW(FLYING, 2, u"FLYING", 0.0f)                                                                \
    ROW(BROKEN, 3, u"BROKEN", 0.0f)                                                                \
    ROW(MISSED, 4, u"MISSED", 0.0f)                                                                \
    ROW(DONE, 5, u"DONE", 0.0f)
enum class TargetState : int32_t { CLAY_TARGET_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto TARGET_STATES = EVENT_STATE_TABLE(TargetState, CLAY_TARGET_STATES);

// The shooter turns a quarter turn to face the result camera.
constexpr float TURN_TO_CAMERA = ZQ_HALF_PI;
static_assert(TURN_TO_CAMERA == 1.57079633f);
// The sky spins 0.2 degrees a second (in radians a second).
constexpr float SKY_SPIN = 0.2f * ZQ_PI / 180.0f;
constexpr float CROWD_FRAME_MS = 500.0f;
constexpr uint32_t NR_TARGETS = 25;
constexpr uint32_t NR_LAUNCH_POINTS = 8;
constexpr uint32_t NR_ROUNDS = 2;
constexpr uint32_t NR_ROWS = 4;

// Target colours: 0 blue, 1 yellow, 2 red.
constexpr int32_t BLUE = 0, YELLOW = 1, RED = 2;
constexpr int32_t NR_COLOURS = 3;
constexpr const char* COLOUR_NAMES[NR_COLOURS] = {"Blue", "Yellow", "Red"};
// Break effects by colour; the shot at the muzzle.
constexpr int32_t BREAK_EFFECTS[NR_COLOURS] = {39, 40, 41};
constexpr int32_t EFFECT_SHOT = 37;
constexpr int32_t EFFECTS[] = {37, 38, 39, 40, 41};

// Colour tables by table (difficulty - 1 in single mode, 1 in battle), row (round), target.
constexpr int8_t COLOUR_TABLES[4][2][NR_TARGETS] = {
    {{0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 1, 0, 2, 1, 0, 2, 1, 0, 1, 0, 2, 1, 0, 2, 1},
     {1, 0, 2, 1, 0, 2, 1, 0, 2, 2, 1, 0, 2, 1, 0, 2, 1, 0, 0, 1, 2, 0, 1, 2, 0}},
    {{0, 1, 2, 1, 2, 0, 2, 0, 1, 2, 0, 1, 1, 2, 0, 0, 1, 2, 2, 1, 0, 0, 1, 2, 1},
     {1, 2, 0, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 0, 1, 1, 2, 0, 2, 0, 1, 1, 2, 0, 1}},
    {{0, 1, 2, 0, 2, 1, 1, 0, 2, 1, 2, 0, 2, 1, 0, 2, 0, 1, 0, 1, 2, 0, 2, 1, 2},
     {0, 1, 2, 1, 0, 2, 1, 2, 1, 1, 0, 2, 2, 1, 0, 2, 0, 1, 2, 0, 2, 0, 1, 2, 0}},
    {{2, 1, 0, 1, 2, 0, 1, 2, 2, 1, 2, 0, 0, 1, 0, 2, 0, 2, 0, 1, 2, 0, 2, 1, 2},
     {0, 1, 1, 2, 0, 2, 1, 2, 1, 1, 0, 1, 2, 1, 0, 0, 1, 0, 2, 0, 1, 2, 1, 2, 0}},
};

// Speeds, distance per frame.
constexpr float BASE_SPEED = 16.6667f;
constexpr float BASE_SPEED_HARDEST = 20.0f;
constexpr float MAX_SPEED = 30.0f;
constexpr float HIT_FACTOR = 1.5f;
constexpr float MISS_FACTOR = 0.5f;
constexpr int32_t HIT_STREAK_NEEDED = 5; // more than this many hits in a row

// Launch time of target i, milliseconds of the round's main timer.
constexpr int32_t launchTime(const uint32_t i) {
    return i < NR_TARGETS ? CLAY_TIME_TABLE.entries[i] : 0;
}

// Shooters by character: muzzle distance and height, standing height offset.
constexpr float MUZZLE_DISTANCE[10] = {60, 60, 65, 75, 70, 65, 70, 65, 75, 65};
constexpr float MUZZLE_HEIGHT[10] = {8, 8, 10, 17, 17, 10, 17, 10, 17, 10};
constexpr float SHOOTER_HEIGHT[10] = {20, 20, 0, -20, -10, 0, -10, 0, -20, 0};
constexpr uint32_t GUN_COLUMN = 5;
constexpr const char* GUN_BONE = "RightHand";
// Actions.
constexpr int32_t ACTION_READY = 97;
constexpr int32_t ACTION_SHOT = 98;
constexpr int32_t ACTION_WIN = 2;
constexpr int32_t ACTION_WIN_RECORD = 3;
constexpr int32_t ACTION_LOSE_FIRST = 4; // 4, 5, 6 by the number of computers above
constexpr int32_t ACTION_DRAW = 4;

// Planar shadows: during the event and the default put back at release.
inline constexpr ZqVector4 SHADOW_LIGHT(0.0f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 SHADOW_POINT(0.0f, 5.0f, 0.0f);
inline constexpr ZqVector4 DEFAULT_SHADOW_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 DEFAULT_SHADOW_POINT(0.0f, 2.0f, 0.0f);
inline constexpr ZqVector3 UP(0.0f, 1.0f, 0.0f);

// Cameras: the numbers the cameras get in creation order (their animations are manifest rows).
constexpr int32_t CAM_OPENING = 0, CAM_INTRO = 1, CAM_GAME = 2, CAM_RESULT = 3;
constexpr float GAME_FOV = 45.0f, GAME_FOV_BATTLE = 30.0f;
constexpr float ASPECT = 1.33f, ASPECT_BATTLE = 2.66f;
constexpr float CAMERA_NEAR = 10.0f, CAMERA_FAR = 100000.0f;
inline constexpr ZqVector3 RESULT_EYE_OFFSET(380.0f, 133.0f, 0.0f);
inline constexpr ZqVector3 RESULT_AT_OFFSET(0.0f, 88.0f, 0.0f);
constexpr float RESULT_FOV = 60.0f;

// Effects of the result: the win effect's height, the fireworks beside the winner.
constexpr float WIN_EFFECT_HEIGHT = 350.0f;
constexpr float FIRE_SIDE = 80.0f;
constexpr float FIRE_DROP = 4.0f;
constexpr uint32_t FIRE_FIRST_KIND = 3;
constexpr uint32_t FIRE_KINDS = 3;

// Timings, milliseconds.
constexpr float FADE_MS = 500.0f;
constexpr float SCORE_WAIT_RECORD_MS = 4000.0f;
constexpr float SE_STOP_MS = 200.0f;
constexpr float END_SE_STOP_MS = 2000.0f;
constexpr float BGM_FADE_MS = 2000.0f;
constexpr float RANK_BOARD_LIMIT_MS = 3000.0f;
constexpr uint32_t RANK_BOARD = 3;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's; the
// rounds' calls follow each other.
enum SOUND : int32_t {
    SOUND_HIT = 0,
    SOUND_SHOT = 1,
    SOUND_FLY = 2,
    SOUND_ROUND_1 = 3,
    SOUND_ROUND_2 = 4,
    SOUND_BGM = 5,
    NR_SOUNDS = 6,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPShootingHit.adpcm.sound",    u"SPShootingShooting.adpcm.sound",
    u"SPShootingFly.adpcm.sound",    u"SPShootingRound1.adpcm.sound",
    u"SPShootingRound2.adpcm.sound", u"SPShootingBGM.adpcm.sound",
};

// The four layouts the layers come from, by file: the button guides, the round titles, the
// gauge (the shared event panel's) and the result list (the shared one).
constexpr uint32_t NR_LAYOUTS = 4;
constexpr uint32_t FILE_BUTTONS = 0, FILE_READY = 1, FILE_GAUGE = 2, FILE_RESULT = 3;
constexpr uint32_t LAYOUTS[NR_LAYOUTS] = {manifest_row::PROMPT_LAYOUT, manifest_row::BANNER_LAYOUT,
                                          manifest_row::HUD_LAYOUT, manifest_row::RESULT_LAYOUT};
// The button guide's layers are layers of the range's own in the shared button layout, whose
// introduction layers (30 to 32) carry other events' prompts: "MATCH COLOURS", then the button
// of each colour in turn, then "MATCH COLOURS" again.
constexpr uint32_t GUIDE_IN = 56, GUIDE_LOOP = 57, GUIDE_OUT = 58;
// The nine lists: {layout file, start layer, priority}.
struct LayerRow {
    uint32_t file, layer, priority;
};
constexpr uint32_t NR_LISTS = 9;
constexpr LayerRow LAYER_ROWS[NR_LISTS] = {
    {FILE_BUTTONS, GUIDE_IN, 19}, {FILE_READY, 41, 20}, {FILE_GAUGE, 0, 19},
    {FILE_GAUGE, 0, 19},          {FILE_RESULT, 0, 20}, {FILE_RESULT, 0, 20},
    {FILE_RESULT, 0, 20},         {FILE_GAUGE, 0, 19},  {FILE_GAUGE, 0, 19},
};
constexpr uint32_t LIST_GUIDE = 0, LIST_TITLE = 1, LIST_GAUGE = 2, LIST_VERSUS = 3, LIST_SCORES = 4,
                   LIST_BADGE = 5, LIST_RECORD = 6, LIST_HITS_1 = 7, LIST_HITS_2 = 8;
// Layers by list.
constexpr uint32_t TITLE_ROUNDS[NR_ROUNDS] = {34, 35};
constexpr uint32_t TITLE_START = 41, TITLE_WIN = 68, TITLE_LOSE = 28, TITLE_P1_WINS = 69,
                   TITLE_P2_WINS = 70, TITLE_DRAW = 11;
constexpr uint32_t GAUGE_SINGLE = 65, GAUGE_BATTLE = 85, VERSUS = 55, HIT_COUNTER = 60;
// The score list's layers: the battle's list has its own beside each of the single list's.
struct ScoreLayer {
    uint32_t single;
    uint32_t battle;
};
constexpr ScoreLayer SCORES_IN{14, 15}, SCORES_LOOP{19, 20}, SCORES_OUT{23, 24};
constexpr uint32_t BADGE = 31;
constexpr uint32_t RECORD_IN = 9, RECORD_LOOP = 10, RECORD_OUT = 12;
// Elements the layers' drawing looks for.
constexpr uint32_t GAUGE_PLACE_1 = 78, GAUGE_PLACE_2 = 79;
constexpr uint32_t HITS_TENS = 112, HITS_UNITS = 113, HITS_DIGITS = 169;
constexpr float HIT_DIGIT_WIDTH = 20.0f;

// The aim mark: layer 59 of the gauge layout on three billboards.
constexpr uint32_t AIM_LAYER = 59;
constexpr float AIM_SIZE = 80.0f;
constexpr uint32_t AIM_TARGET_SIZE = 224;
constexpr int32_t AIM_TARGET_FORMAT = 21;

// The best-value display (the shared digit texture).
constexpr float BEST_X = 860.0f, BEST_Y = 85.0f;

} // namespace clay
