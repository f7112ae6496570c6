// The table tennis event's world constants: the director's and the athletes' states with their
// names, the table, its net and the barriers, the athletes' lanes, the ball's targets and launch
// aims, gravity, and the event's numbers (event, chapter, actions, buttons, layouts). Plain
// data.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

#include <cstdint>
#include <iterator>

namespace pingpang {

inline constexpr uint32_t EVENT = eventNumber(EventId::TABLE_TENNIS);

// The director's timer runs in milliseconds (the frame's dt): the introduction ends by itself,
// the round call stays up at least its time.
inline constexpr float INTRO_MS = 4000.0f;
inline constexpr float ROUND_CALL_MS = 1300.0f;
// The director's states: {state, the number stored and logged, name (stored in the golden
// files), time limit in ms (0: none)}; 2..5, 13 and 19 are never entered.
#define PINGPANG_DIRECTOR_STATES(ROW)                                                              \
    ROW(OUT, 0, u"ePPOut", 0.0f)                                                                   \
    ROW(INIT, 1, u"ePPInit", 0.0f)                                                                 \
    ROW(INTRO_START, 6, u"ePPIntroStart", 0.0f)                                                    \
    ROW(INTRO, 7, u"ePPIntro", INTRO_MS)                                                           \
    ROW(ROUND_CALL, 8, u"ePPRoundCall", 0.0f)                                                      \
    ROW(ROUND_CALL_WAITING, 9, u"ePPRoundCallWaiting", ROUND_CALL_MS)                              \
    ROW(START_WAITING, 10, u"ePPStartWaiting", 0.0f)                                               \
    ROW(MAIN, 11, u"ePPMain", 0.0f)                                                                \
    ROW(GAME_END, 12, u"ePPGameEnd", 0.0f)                                                         \
    ROW(TO_RESULT, 14, u"ePPToResult", 0.0f)                                                       \
    ROW(WIN_LOSE_SETUP, 15, u"ePPWinLoseSetup", 0.0f)                                              \
    ROW(WIN_LOSE_FADE_WAITING, 16, u"ePPWinLoseFadeWaiting", 0.0f)                                 \
    ROW(WIN_LOSE_ANM, 17, u"ePPWinLoseAnm", 0.0f)                                                  \
    ROW(RESULT_LAYER, 18, u"ePPResultLayer", 0.0f)                                                 \
    ROW(RETURN, 20, u"ePPReturn", 0.0f)
enum class DirectorState : int32_t { PINGPANG_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
// Before the round call: the players' markers show.
constexpr bool isBeforeRoundCall(const DirectorState s) {
    using enum DirectorState;
    return isStateIn(s, OUT, INIT, INTRO_START, INTRO);
}
// From the round call to the end of the rally: player 1 stands in the single camera's way.
constexpr bool isRally(const DirectorState s) {
    using enum DirectorState;
    return isStateIn(s, ROUND_CALL, ROUND_CALL_WAITING, START_WAITING, MAIN);
}
// From the start call on: a standing athlete looks set.
constexpr bool isPlayOn(const DirectorState s) {
    using enum DirectorState;
    return isStateIn(s, START_WAITING, MAIN, GAME_END, TO_RESULT, WIN_LOSE_SETUP,
                     WIN_LOSE_FADE_WAITING, WIN_LOSE_ANM, RESULT_LAYER, RETURN);
}
// From the introduction to the result: the crowd's flashes go off.
constexpr bool isCrowdFlashing(const DirectorState s) {
    using enum DirectorState;
    return isStateIn(s, INTRO_START, INTRO, ROUND_CALL, ROUND_CALL_WAITING, START_WAITING, MAIN,
                     GAME_END, TO_RESULT, WIN_LOSE_SETUP, WIN_LOSE_FADE_WAITING, WIN_LOSE_ANM,
                     RESULT_LAYER);
}
inline constexpr auto DIRECTOR_STATES = EVENT_STATE_TABLE(DirectorState, PINGPANG_DIRECTOR_STATES);

// The athlete's states: {state, the number the athlete logs, name
// (stored in the golden files), no time limit (the states end with their animations)}. Each
// starts its animation; NONE starts none and is where a game's set-up begins.
#define PINGPANG_ATHLETE_STATES(ROW)                                                               \
    ROW(STAND, 0, u"STAND", 0.0f)                                                                  \
    ROW(TO_SERVE, 1, u"TO_SERVE", 0.0f)                                                            \
    ROW(TOSS, 2, u"TOSS", 0.0f)                                                                    \
    ROW(SERVE_STROKE, 3, u"SERVE_STROKE", 0.0f)                                                    \
    ROW(SMASH, 4, u"SMASH", 0.0f)                                                                  \
    ROW(FOREHAND, 5, u"FOREHAND", 0.0f)                                                            \
    ROW(BACKHAND, 6, u"BACKHAND", 0.0f)                                                            \
    ROW(MOVE_LEFT, 7, u"MOVE_LEFT", 0.0f)                                                          \
    ROW(MOVE_RIGHT, 8, u"MOVE_RIGHT", 0.0f)                                                        \
    ROW(SERVE_STANCE, 9, u"SERVE_STANCE", 0.0f)                                                    \
    ROW(WIN, 10, u"WIN", 0.0f)                                                                     \
    ROW(LOSE, 11, u"LOSE", 0.0f)                                                                   \
    ROW(LOSE_BADLY, 12, u"LOSE_BADLY", 0.0f)                                                       \
    ROW(PERFECT_WIN, 13, u"PERFECT_WIN", 0.0f)                                                     \
    ROW(NONE, 14, u"NONE", 0.0f)
enum class AthleteState : int32_t { PINGPANG_ATHLETE_STATES(EVENT_STATE_ENUMERATOR) };
// The strokes: the serve's and the rally's.
constexpr bool isStroke(const AthleteState s) {
    using enum AthleteState;
    return isStateIn(s, SERVE_STROKE, SMASH, FOREHAND, BACKHAND);
}
inline constexpr auto ATHLETE_STATES = EVENT_STATE_TABLE(AthleteState, PINGPANG_ATHLETE_STATES);

// The ball's flight states; each value is the number the flight stores (1 is never entered).
// Columns: state, name, time limit (none; the flight's states end with what the ball touches).
#define PINGPANG_BALL_STATES(ROW)                                                                  \
    ROW(HELD, 0, u"HELD", 0.0f)                                                                    \
    ROW(TOSSED, 2, u"TOSSED", 0.0f)                                                                \
    ROW(SERVED, 3, u"SERVED", 0.0f)                                                                \
    ROW(CROSSING, 4, u"CROSSING", 0.0f)                                                            \
    ROW(SERVE_INCOMING, 5, u"SERVE_INCOMING", 0.0f)                                                \
    ROW(RETURNED, 6, u"RETURNED", 0.0f)                                                            \
    ROW(INCOMING, 7, u"INCOMING", 0.0f)                                                            \
    ROW(NET_REBOUND, 8, u"NET_REBOUND", 0.0f)                                                      \
    ROW(BODY_REBOUND, 9, u"BODY_REBOUND", 0.0f)                                                    \
    ROW(RALLY_OVER, 10, u"RALLY_OVER", 0.0f)                                                       \
    ROW(POINT, 11, u"POINT", 0.0f)
enum class BallState : int32_t { PINGPANG_BALL_STATES(EVENT_STATE_ENUMERATOR) };
// From the toss until it comes at a player: the ball travels towards one side.
constexpr bool isTravelling(const BallState s) {
    using enum BallState;
    return isStateIn(s, TOSSED, SERVED, CROSSING, SERVE_INCOMING, RETURNED, INCOMING);
}
inline constexpr auto BALL_STATES = EVENT_STATE_TABLE(BallState, PINGPANG_BALL_STATES);

// Each player's three buttons: a lane up, the serve and the swing, a lane down.
inline constexpr uint32_t BUTTON_UP = 0;
inline constexpr uint32_t BUTTON_MIDDLE = 1;
inline constexpr uint32_t BUTTON_DOWN = 2;

// The table top: x -205..205 (net plane x = 0, player 1's half at negative x), z -110..110,
// surface at height 80; the net band 80..100.
inline constexpr float TABLE_HALF_LENGTH = 205.0f;
inline constexpr float TABLE_HALF_WIDTH = 110.0f;
inline constexpr float TABLE_HEIGHT = 80.0f;
inline constexpr float NET_TOP = 100.0f;
inline constexpr ZqVector3 TABLE_CORNERS[4] = {
    ZqVector3(205.0f, 80.0f, 110.0f), ZqVector3(205.0f, 80.0f, -110.0f),
    ZqVector3(-205.0f, 80.0f, -110.0f), ZqVector3(-205.0f, 80.0f, 110.0f)};
inline constexpr float BARRIER_X = 680.0f;

// Gravity in units per second squared (velocities are units per second before time scaling).
inline constexpr float GRAVITY = 9.8f;

// The athletes stand at x = -325 (player 1) and 325 (player 2).
inline constexpr float LANE_X = 325.0f;
inline constexpr int32_t NR_LANES = 3;
// A ball lane of 4 is none.
inline constexpr uint8_t NO_LANE = 4;

// Launch aims.
inline constexpr float TOSS_HEIGHT = 120.0f;
inline constexpr float SERVE_AIM_X = 102.5f;   // 0.25 x the table length, server's half
inline constexpr float CROSSING_AIM_X = 61.5f; // 0.15 x the table length, receiver's half
inline constexpr float CROSSING_APEX = 35.0f;
inline constexpr float RETURN_AIM_X = 92.25f;   // 0.45 x the half length
inline constexpr float NET_SHOT_HEIGHT = 90.0f; // a shot into the net aims at x = 0
inline constexpr float LOB_HEIGHT = 140.0f;
inline constexpr float TARGET_HEIGHT = 124.0f;
inline constexpr float RECEIVER_RISE = 12.0f;
// Fall heights below this are taken as this, so that no flight time is 0.
inline constexpr float MIN_FALL_HEIGHT = 1.0f;
inline constexpr float TARGET_Z[4] = {-82.5f, -27.5f, 27.5f, 82.5f};
inline constexpr float OUT_SHOT_X = 10.0f;
inline constexpr float OUT_SHOT_Z = 130.0f;

// Shot types: 0..3 placements, 4 an error (becomes 6 into the net or 7 out), 5 a lob, 8 a smash,
// 9 no contact; 3 marks a pending serve as the rally phase.
inline constexpr int32_t SHOT_ERROR = 4;
inline constexpr int32_t SHOT_LOB = 5;
inline constexpr int32_t SHOT_NET = 6;
inline constexpr int32_t SHOT_OUT = 7;
inline constexpr int32_t SHOT_SMASH = 8;
inline constexpr int32_t SHOT_MISS = 9;
inline constexpr int32_t SHOT_NONE = 10;
inline constexpr int32_t RALLY_SERVE = 3;

// Timing of a human's stroke: the inner and outer bounds of the ball's |x| and the upper ends
// of the fraction bands of types 0..5.
inline constexpr float TIMING_A = 123.0f; // 0.6 x 205
inline constexpr float TIMING_B = 313.0f; // 205 + 0.9 x (325 - 205)
inline constexpr float TIMING_BANDS[6] = {0.15f, 0.3f, 0.5f, 0.65f, 0.72f, 1.0f};

inline constexpr int32_t POINTS_TO_WIN = 5;
inline constexpr int32_t RALLIES_PER_GAME = 10;
// The games of a match, played in turn.
inline constexpr uint8_t NR_GAMES = 3;

// The ball's time scale at the serve: (difficulty - 1) + this, one more in battle mode; each
// return adds a share of the base, a smash more.
inline constexpr float TIME_SCALE_BASE = 4.1f;
inline constexpr float SERVE_QUALITY_SCALE = 0.5f;
inline constexpr float RETURN_SCALE_SHARE = 0.05f;
inline constexpr float SMASH_EXTRA_SCALE = 4.0f;

// Serve timing (stopwatch milliseconds): the computer serves, the prompt shows, every server
// still in its stance serves by itself.
inline constexpr uint32_t COMPUTER_SERVE_MS = 500;
inline constexpr uint32_t SERVE_PROMPT_MS = 1500;
inline constexpr uint32_t AUTO_SERVE_MS = 4500;
inline constexpr uint32_t POINT_PAUSE_MS = 500;
// The ball leaves the hand at this frame of the toss; the stroke reads the serve from this
// frame of the serve stroke; the toss is lost below the table, the stroke starts by itself
// below STROKE_HEIGHT.
inline constexpr float TOSS_RELEASE_FRAME = 16.0f;
inline constexpr float SERVE_READ_FRAME = 14.0f;
inline constexpr float STROKE_HEIGHT = 180.0f;
// Hit windows (animation frames) of the smash and of the two other strokes, and the frame from
// which a new swing may start.
inline constexpr float SMASH_WINDOW_FIRST = 17.0f;
inline constexpr float SMASH_WINDOW_LAST = 20.0f;
inline constexpr float STROKE_WINDOW_FIRST = 10.0f;
inline constexpr float STROKE_WINDOW_LAST = 13.0f;
inline constexpr float RESWING_FRAME = 11.0f;
// Contact: a net shot is lifted to this height; the target moves along its line to |x| = 265;
// the trail hides once the ball is past the athletes' lane by 60.
inline constexpr float NET_SHOT_LIFT = 110.0f;
inline constexpr float TARGET_PUSH_X = 265.0f;
inline constexpr float TRAIL_HIDE_X = 385.0f;
inline constexpr float LANE_SLIDE_MS = 50.0f;
// The athletes step back this far from their middle lane points for the poses.
inline constexpr float POSE_STEP_BACK = 50.0f;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's; 0 is
// the music.
enum SOUND : int32_t {
    SOUND_BGM = 0,
    SOUND_TO_TABLE = 1,
    SOUND_TO_RACKET = 2,
    SOUND_TO_FLOOR = 3,
    SOUND_ROUND_INTRO = 4,
    NR_SOUNDS = 5,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPPingpongBGM.adpcm.sound",        u"SPPingpongToTable.adpcm.sound",
    u"SPPingpongToRacket.adpcm.sound",   u"SPPingpongToFloor.adpcm.sound",
    u"SPPingpongRoundIntro.adpcm.sound",
};
inline constexpr float MUSIC_FADE_MS = 1000.0f;
inline constexpr float SE_FADE_MS = 200.0f;
inline constexpr uint32_t FADE_MS = 1000;

// Effects: the floor and table touches, the racket hit and the smash.
inline constexpr int32_t EFFECT_FLOOR = 33;
inline constexpr int32_t EFFECT_TABLE = 34;
inline constexpr int32_t EFFECT_HIT = 35;
inline constexpr int32_t EFFECT_SMASH = 36;
inline constexpr int32_t EFFECTS[5] = {0, EFFECT_FLOOR, EFFECT_TABLE, EFFECT_HIT, EFFECT_SMASH};
inline constexpr float CROWD_FLASH_MS = 1000.0f;
// The stage: the stadium with its table, the crowd and its two shades, each shown 500 ms.
using manifest_row::tabletennis::CROWD_MODEL;
using manifest_row::tabletennis::CROWD_TEXTURES;
using manifest_row::tabletennis::STADIUM_MODEL;
inline constexpr float CROWD_FRAME_MS = 500.0f;
inline constexpr ZqVector3 FLASH_POSITIONS[3] = {ZqVector3(2350.0f, 180.0f, 0.0f),
                                                 ZqVector3(2350.0f, 180.0f, 1000.0f),
                                                 ZqVector3(2350.0f, 180.0f, -1000.0f)};
// Player 1's alpha in its own view during the rally.
inline constexpr float SEE_THROUGH_ALPHA = 0.4f;
// The flashes' turn (Euler angles, radians) towards the table.
inline constexpr ZqVector3 FLASH_TURN(0.0f, -ZQ_HALF_PI, 0.0f);
inline constexpr ZqVector3 WIN_EFFECT_POSITION(0.0f, 350.0f, 80.0f);
// Fire bursts beside the winner.
inline constexpr ZqVector3 FIRE_OFFSET(0.0f, 0.0f, 120.0f);
inline constexpr uint32_t FIRE_FIRST_KIND = 0;
inline constexpr uint32_t FIRE_KINDS = 3;

// Cameras: eight camera animations (manifest rows, cameras 0..7) and the fixed play camera.
using manifest_row::tabletennis::CAMERA_ANIMATIONS;
inline constexpr uint32_t NR_CAMERA_ANIMATIONS = std::size(CAMERA_ANIMATIONS);
inline constexpr int32_t CAMERA_INTRO_P1 = 1;
inline constexpr int32_t CAMERA_INTRO_P2 = 2;
inline constexpr int32_t CAMERA_RESULT = 3;
inline constexpr int32_t CAMERA_RESULT_SUB = 4;
inline constexpr int32_t CAMERA_RESET = 5;
inline constexpr int32_t CAMERA_BATTLE_P1 = 6;
inline constexpr int32_t CAMERA_BATTLE_P2 = 7;
inline constexpr int32_t CAMERA_PLAY = 8;
inline constexpr ZqVector3 PLAY_EYE(-550.0f, 250.0f, 0.0f);
inline constexpr ZqVector3 PLAY_AT(0.0f, 80.0f, 0.0f);
inline constexpr ZqVector3 UP(0.0f, 1.0f, 0.0f);
inline constexpr float FOV = 0.7853982f;
inline constexpr float ASPECT = 1.33f;
inline constexpr float SPLIT_ASPECT = 0.665f;
inline constexpr float NEAR = 10.0f;
inline constexpr float FAR = 100000.0f;
// The light before player 1's half (or the full screen), and during the introduction.
inline constexpr ZqVector3 LIGHT_PLAY(-1.0f, 1.0f, 0.0f);
inline constexpr ZqVector3 LIGHT_INTRO(1.0f, 1.0f, 0.0f);
// The planar shadow on the floor, and back on the ground at release.
inline constexpr ZqVector4 SHADOW_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
inline constexpr ZqVector3 SHADOW_POINT(0.0f, 5.0f, 0.0f);
inline constexpr ZqVector3 GROUND_SHADOW_POINT(0.0f, 2.0f, 0.0f);

// Layouts: the markers' layout and layers, and the layers the slots play.
inline constexpr uint32_t LAYOUT_MARKERS = manifest_row::MARKER_LAYOUT;
inline constexpr int32_t LAYER_MARKER_1P = 0;
inline constexpr int32_t LAYER_MARKER_2P = 1;
// Layout rows: the button guide and the event panel are resident, the banners the chapter's.
inline constexpr uint32_t LAYOUT_BUTTONS = manifest_row::PROMPT_LAYOUT;
inline constexpr uint32_t LAYOUT_GAUGES = manifest_row::HUD_LAYOUT;
inline constexpr uint32_t LAYOUT_BANNERS = manifest_row::BANNER_LAYOUT;
inline constexpr uint32_t SLOT_PROMPT = 0;
inline constexpr uint32_t SLOT_FOLLOWER = 1;
inline constexpr uint32_t SLOT_BANNER = 2;
inline constexpr uint32_t SLOT_VERSUS = 3;
inline constexpr uint32_t SLOT_PANEL = 4;
inline constexpr uint32_t SLOT_TIME = 5;
inline constexpr uint32_t SLOT_SCORE = 6;
inline constexpr int32_t LAYER_INTRO_1 = 30;
inline constexpr int32_t LAYER_INTRO_2 = 31;
inline constexpr int32_t LAYER_INTRO_OUT = 32;
inline constexpr int32_t LAYER_SERVE = 50;
inline constexpr int32_t LAYER_VERSUS = 54;
inline constexpr int32_t LAYER_PANEL = 56;
inline constexpr int32_t LAYER_SCORE = 57;
inline constexpr int32_t LAYER_TIME = 58;
inline constexpr int32_t LAYER_ROUND = 6;
// The banner slot's starting layer, shown only once a banner plays.
inline constexpr int32_t LAYER_BANNER_FIRST = 34;
inline constexpr int32_t LAYER_GAME_SET = 29;
inline constexpr int32_t LAYER_START = 41;
inline constexpr int32_t LAYER_YOU_WIN = 68;
inline constexpr int32_t LAYER_YOU_LOSE = 28;
inline constexpr int32_t LAYER_P1_WINS = 71;
inline constexpr int32_t LAYER_P2_WINS = 72;
inline constexpr uint32_t PRIORITY_VERSUS_INTRO = 18;
inline constexpr uint32_t PRIORITY_VERSUS = 20;

} // namespace pingpang
