// The long jump's numbers: director and jumper states (the director's with their names and
// time limits), heads-up slots and layers, the buttons,
// cameras, sounds, the runway's placement and the crowd's flash points. Plain data, shared by
// the director, the jumper, the heads-up display, the cameras and the data-set builder; the
// manifest rows are in scene/ManifestRows.h.
#pragma once

#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/event/EventStateRows.h"
#include "zq/zq.h"

#include <cstdint>

namespace longjump {

// The director's states: {state, the number the log shows, name in the log and the golden
// files, time limit in ms from the timers below (0: none)}. The rank board, the result's wait
// and the tickets have names of their own.
#define LONGJUMP_DIRECTOR_STATES(ROW)                                                              \
    ROW(INTRODUCTION, 3, u"GamePlayerIntroduction", 0.0f)                                          \
    ROW(INTRODUCTION_CAMERA, 4, u"GameIntroductionCamerAnmPlaying", 0.0f)                          \
    ROW(FADE, 5, u"GameFade", 0.0f)                                                                \
    ROW(RANK_BOARD, 6, u"GameRankBoard", 0.0f)                                                     \
    ROW(GO, 7, u"GameGo", 0.0f)                                                                    \
    ROW(MAIN, 8, u"GameMain", 0.0f)                                                                \
    ROW(END_WAITING, 9, u"GameEndWaiting", END_WAIT_MS)                                            \
    ROW(RESULT, 10, u"GameResult", 0.0f)                                                           \
    ROW(RESULT_WAIT, 11, u"GameResultWaiting", RESULT_WAIT_MS)                                     \
    ROW(WIN, 12, u"GameWin", 0.0f)                                                                 \
    ROW(LOSE, 13, u"GameLose", 0.0f)                                                               \
    ROW(DRAW, 14, u"GameDrawGameOver", 0.0f)                                                       \
    ROW(TICKETS, 16, u"GameTickets", 0.0f)
enum class DirectorState : int32_t { LONGJUMP_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };

// The jumper's states; the values are the numbers the director and the log use.
// {state, name, time limit}. No state has a limit: each waits on its action or the director.
#define LONGJUMP_JUMPER_STATES(ROW)                                                                \
    ROW(IDLE, 0, u"IDLE", 0.0f)                                                                    \
    ROW(INTRODUCTION, 1, u"INTRODUCTION", 0.0f)                                                    \
    ROW(READY, 2, u"READY", 0.0f)                                                                  \
    ROW(RUN_UP, 3, u"RUN_UP", 0.0f)                                                                \
    ROW(TAKE_OFF, 4, u"TAKE_OFF", 0.0f)                                                            \
    ROW(FLIGHT, 5, u"FLIGHT", 0.0f)                                                                \
    ROW(FALL, 6, u"FALL", 0.0f)                                                                    \
    ROW(RUN_THROUGH, 7, u"RUN_THROUGH", 0.0f)                                                      \
    ROW(FINISHED, 8, u"FINISHED", 0.0f)                                                            \
    ROW(POSE_ENDED, 9, u"POSE_ENDED", 0.0f)                                                        \
    ROW(WIN_POSE, 10, u"WIN_POSE", 0.0f)                                                           \
    ROW(LOSE_POSE, 11, u"LOSE_POSE", 0.0f)
enum class JumperState : int32_t { LONGJUMP_JUMPER_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto JUMPER_STATES = EVENT_STATE_TABLE(JumperState, LONGJUMP_JUMPER_STATES);

// Heads-up slots (CLJHud) and the layers each state plays on them.
enum Slot : uint32_t {
    SLOT_GAUGE = 0,
    SLOT_READY_1 = 1,
    SLOT_READY_2 = 2,
    SLOT_ATTEMPT = 3,
    SLOT_SPEED_BAR_1 = 4,
    SLOT_SPEED_BAR_2 = 5,
    SLOT_PROMPT_1 = 6,
    SLOT_PROMPT_2 = 7,
    SLOT_RESULT = 8,
    SLOT_RECORD = 9,
    SLOT_BADGE = 10,
};
namespace layer {
constexpr uint32_t INTRO_PROMPT = 30, INTRO_PROMPT_LOOP = 31, INTRO_PROMPT_OUT = 32;
constexpr uint32_t GAUGE_SINGLE = 63, GAUGE_BATTLE = 83, ATTEMPT_BATTLE = 55;
constexpr uint32_t FIRST_TRY = 1, SECOND_TRY = 4, GO = 41, FOUL = 15;
// Battle's banners over a player's half: his foul, his jump done and then his wait for the other
// (looping), his result.
constexpr PlayerLayers BATTLE_FOUL{19, 21}, BATTLE_DONE{50, 47}, BATTLE_WAIT{55, 52};
constexpr PlayerLayers BATTLE_RESULT{60, 57};
constexpr uint32_t RESULT_SINGLE = 14, RESULT_BATTLE = 15;
constexpr uint32_t RESULT_LOOP_SINGLE = 19, RESULT_LOOP_BATTLE = 20;
constexpr uint32_t RESULT_OUT_SINGLE = 23, RESULT_OUT_BATTLE = 24;
constexpr uint32_t RECORD_IN = 9, RECORD_LOOP = 10, RECORD_OUT = 12, BADGE = 31;
constexpr uint32_t WIN_SINGLE = 68, WIN_BATTLE = 69, LOSE_SINGLE = 28, LOSE_BATTLE = 70;
constexpr uint32_t DRAW = 11;
constexpr uint32_t TAP_SINGLE = 8, JUMP_SINGLE = 45;
constexpr PlayerLayers TAP_BATTLE{9, 2}, JUMP_BATTLE{46, 42};
constexpr uint32_t BAR_RUN = 27, BAR_TAKE_OFF = 26, BAR_WINDOW = 25;
} // namespace layer
// Cells the slots' callbacks act on. Layout 50: the intro's anchors of the two speed bars, the
// attempt mark, the bar's fill cells (the last one the fill level's line). Layout 42: the result
// board's rows (highlight, portrait, best, first and second attempts, entrant icon, place, best
// label), the source cells they cut from, and the badge's strip.
namespace cell {
constexpr uint32_t BAR_ANCHOR_1 = 29, BAR_ANCHOR_2 = 30, ATTEMPT_MARK = 181;
constexpr uint32_t BAR_FIRST = 157, BAR_LINE = 160, BAR_LINE_HEIGHT = 5;
constexpr uint32_t ROW = 4, PORTRAIT = 8, BEST = 12, ATTEMPTS = 16, ENTRANT = 24, PLACE = 32;
constexpr uint32_t HEADS = 36, BEST_LABEL = 44, ROWS_END = 48;
constexpr uint32_t PORTRAITS = 52, STRIP = 55, LABELS_SOURCE = 56, ENTRANTS = 65;
constexpr uint32_t PORTRAIT_COLUMNS = 3, STRIP_FRAMES = 5, ENTRANT_CPU = 2, BEST_LABEL_ROW = 1;
// The attempts' figures, of the size their cells give (the bests keep it).
constexpr float ATTEMPT_SCALE = 0.72f;
} // namespace cell

// The buttons (and their lamps): the outer two run, the middle one jumps.
constexpr uint32_t BUTTON_RUN_A = 0, BUTTON_JUMP = 1, BUTTON_RUN_B = 2;

// Cameras by their place in the camera manager's list; entries 2 to 8 are one camera each in
// single mode, two (one per player) in battle mode.
constexpr uint32_t CAMERA_AIM = 9;
constexpr uint32_t CAMERA_RESULT = 10, CAMERA_RESULT_BATTLE = 18;
constexpr uint32_t ENTRY_INTRO = 2, ENTRY_RUN_UP = 3, ENTRY_MISSED = 5, ENTRY_LONG = 6,
                   ENTRY_SHORT = 7;
constexpr float DEBUG_CAMERA[3] = {-2065.5f, 115.0f, -5090.0f};
constexpr float ASPECT_FULL = 4.0f / 3.0f;
constexpr float ASPECT_HALF = 8.0f / 3.0f;
constexpr float AIM_SPEED_DIVISOR = 3.33f;
constexpr float RESULT_FOV = 1.0472f, RESULT_ASPECT = 1.33f, RESULT_ASPECT_HALF = 2.66f;
constexpr float RESULT_NEAR = 10.0f, RESULT_FAR = 100000.0f;
constexpr float RESULT_EYE[3] = {300.0f, 133.0f, 0.0f};
constexpr float RESULT_AT_HEIGHT = 88.0f;
// Flight cameras: long past 800 cm, short between 1 and 500 cm; the main camera plays at 2.3
// behind a long jump, 2.0 in a fall or run-through.
constexpr float LONG_JUMP_CM = 800.0f, SHORT_JUMP_MIN_CM = 1.0f, SHORT_JUMP_MAX_CM = 500.0f;
constexpr float CAMERA_SPEED_LONG = 2.3f, CAMERA_SPEED_MISSED = 2.0f;

// Runway start, run direction and the characters' start offsets (x, cm).
constexpr float RUNWAY_START[3] = {2650.0f, 4.0f, -4500.0f};
constexpr float JUMPER_TURN = -ZQ_HALF_PI;
constexpr float START_OFFSETS[10] = {-12.0f, 11.0f,  -15.0f, 3.0f, -17.5f,
                                     -20.0f, -19.5f, -20.0f, 6.0f, -20.0f};
// The landing mark lies this far ahead of the landed jumper, then shifted.
constexpr float LANDING_MARK_AHEAD = 750.0f;
constexpr float LANDING_MARK_SHIFT[3] = {-20.0f, 0.0f, 5.0f};
// The take-off board, this far beyond the point of the run-up where the take-off begins (3750
// cm run): there a jump's landing mark stands its result beyond the board. The landed jumper
// is 225 - 720 + the jump on from that point (the flight clip carries the other 720), its mark
// 750 + 20 ahead of it, and the result is the jump + 225 - 250 on from the board: 300.
constexpr float BOARD_BEYOND_TAKE_OFF_CM = 300.0f;
constexpr float FOOTPRINT_DROP = 8.0f;

// Timers (ms). The director's state timer runs in ms of the event's frame.
constexpr float RANK_BOARD_MS = 3000.0f;
constexpr uint32_t FADE_MS = 1000;
constexpr float END_WAIT_MS = 1000.0f;
// The result's wait, and after a new record; a button ends either.
constexpr float RESULT_WAIT_MS = 2000.0f;
constexpr float RECORD_WAIT_MS = 4000.0f;
constexpr float FINAL_MUSIC_FADE_MS = 1000.0f;
constexpr float EXIT_MUSIC_FADE_MS = 200.0f;
constexpr float CROWD_FLASH_MS = 2000.0f;
constexpr float CELEBRATION_STEP_MS = 500.0f;
constexpr float SPEED_PROMPT_OFF = 5.5f;

// The director's state table, from its list above.
constexpr auto DIRECTOR_STATES = EVENT_STATE_TABLE(DirectorState, LONGJUMP_DIRECTOR_STATES);

// Celebration: five bursts at x, y and z = 400 i + CELEBRATION_Z.
constexpr float CELEBRATION_X = -3600.0f, CELEBRATION_Y = 460.0f, CELEBRATION_Z = -4300.0f;
constexpr float CELEBRATION_STEP_Z = 400.0f;
constexpr uint32_t NR_BURSTS = 5, NR_FIRE_KINDS = 3;
constexpr float WINNER_EFFECT_HEIGHT = 350.0f;

// The split-screen markers' layers (1P, 2P).
constexpr int32_t MARKER_LAYER_1P = 0, MARKER_LAYER_2P = 1;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's.
enum SOUND : int32_t {
    SOUND_BGM = 0,
    SOUND_FIRST_TRY = 1,
    SOUND_SECOND_TRY = 2,
    SOUND_RUN_MAN_R = 3,
    SOUND_RUN_MAN_L = 4,
    SOUND_JUMP_FOOT = 5,
    SOUND_ANGLE = 6,
    SOUND_JUMP_SUCCESS = 7,
    SOUND_JUMP_LANDS = 8,
    NR_SOUNDS = 9,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPLongJumpBGM.adpcm.sound",       u"SPLongJumpFirstTry.adpcm.sound",
    u"SPLongJumpSecondTry.adpcm.sound", u"SPLongJumprunManR.adpcm.sound",
    u"SPLongJumprunManL.adpcm.sound",   u"SPLongJumpJumpFoot.adpcm.sound",
    u"SPLongJumpAngle.adpcm.sound",     u"SPLongJumpJumpSuccess.adpcm.sound",
    u"SPLongJumpJumplands.adpcm.sound",
};

// Crowd flashes: {x, y, z, effect id}, played every CROWD_FLASH_MS up to the result wait.
struct FlashPoint {
    float x, y, z;
    int32_t effect;
};
constexpr FlashPoint FLASH_POINTS[] = {
    {-4560, 551, 5900, 4},  {-4560, 1500, 5900, 4},  {4500, 551, 5900, 4},  {4500, 1500, 5900, 4},
    {-4560, 551, -5900, 4}, {-4560, 1500, -5900, 4}, {4500, 551, -5900, 4}, {4500, 1500, -5900, 4},
    {-8572, 551, 3200, 3},  {-8572, 1500, 3200, 3},  {8324, 551, 3000, 4},  {8324, 1500, 3000, 4},
    {8905, 551, -2668, 4},  {8905, 1500, -2668, 4}};

} // namespace longjump
