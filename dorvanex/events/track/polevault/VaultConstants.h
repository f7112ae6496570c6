// The pole vault's numbers: director and vaulter states, the time limits (ms), the sound and
// music names, the layout elements with their layers, the cameras of the event's list and the
// counts the rules and the display share. Plain data, shared by the director, the vaulters,
// the heads-up display and the cameras; the manifest rows are in scene/ManifestRows.h.
#pragma once

#include "dorvanex/event/EventStateRows.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CharacterRoster.h"

#include <cstdint>

namespace vault {

constexpr uint32_t EVENT = static_cast<uint32_t>(EventId::POLE_VAULT);
constexpr uint32_t NR_PHASES = 3;
// The swing's button sequences in turn (each its phase's index); CLEARED once the third has
// closed and the vaulter goes on over the bar to the landing.
enum class SwingPhase : uint32_t { FIRST = 0, SECOND = 1, THIRD = 2, CLEARED = 3 };
static_assert(static_cast<uint32_t>(SwingPhase::CLEARED) == NR_PHASES);
constexpr uint32_t NR_PATTERN_ROWS = 3;
constexpr uint32_t MAX_BUTTONS = 8;
constexpr uint32_t NR_RIVALS = 3;
// The vaulters' sides (0 player 1, 1 player 2) and each one's vaults (0 the first, 1 the second).
constexpr uint32_t NR_SIDES = 2;
constexpr uint32_t NR_VAULTS = 2;
constexpr uint32_t NR_ROWS = 4;
constexpr uint32_t NO_BUTTON = 3;
// The vaulter's move forward as its run-up begins (cm); its ready clip carries it there.
constexpr float RUN_START_STEP_CM = 425.0f;
// The run-up moves the vaulter this far each cycle of its run clip (cm), whatever its rate.
constexpr float RUN_CYCLE_CM = 1.25f * 2.0f * 100.0f;

// The director's states: {state, its number, its logged name, the time (ms, the director's
// frame time) after which it times out into the next (0: the state's own rule ends it)}. 0 and 1
// are never entered, NR deletes the ticket; NONE, before the first frame, has no name.
#define VAULT_DIRECTOR_STATES(ROW)                                                                 \
    ROW(SCENE_INTRODUCTION, 0, u"E_GAME_STATE_SCENE_INTRODUCTION", 4666.7f)                        \
    ROW(HOW_TO_PLAY, 1, u"E_DIRECTOR_STATE_HOW_TO_PLAY", 4000.0f)                                  \
    ROW(PLAYER_INTRODUCTION, 2, u"E_GAME_STATE_PLAYER_INTRODUCTION", 7000.0f)                      \
    ROW(PLAYER_CLOSE_UP, 3, u"E_GAME_STATE_PLAYER_CLOSE_UP", 3000.0f)                              \
    ROW(START, 4, u"E_GAME_STATE_START", 50000.0f)                                                 \
    ROW(IN_GAME, 5, u"E_GAME_STATE_IN_GAME", 50000.0f)                                             \
    ROW(RESULT_DISPLAY, 6, u"E_GAME_STATE_RESULT_DISPLAY", 0.0f)                                   \
    ROW(TURN_TO_SECOND_TIME, 7, u"E_GAME_STATE_TURN_TO_SECOND_TIME", 5000.0f)                      \
    ROW(END_ANIME, 8, u"E_GAME_STATE_END_ANIME", 3000.0f)                                          \
    ROW(END_AEP, 9, u"E_GAME_STATE_END_AEP", 0.0f)                                                 \
    ROW(NR, 10, u"E_GAME_STATE_NR", 0.0f)                                                          \
    ROW(NONE, 12, nullptr, 0.0f)
enum class DirectorState : int32_t { VAULT_DIRECTOR_STATES(EVENT_STATE_ENUMERATOR) };
constexpr auto DIRECTOR_STATES = EVENT_STATE_TABLE(DirectorState, VAULT_DIRECTOR_STATES);

// The vaulter's states.
// {state, name, time limit}. No state has a limit: the vaulter times its vault on its clip clock.
#define VAULT_VAULTER_STATES(ROW)                                                                  \
    ROW(CLOSE_UP, 0, u"CLOSE_UP", 0.0f)                                                            \
    ROW(INTRODUCTION, 1, u"INTRODUCTION", 0.0f)                                                    \
    ROW(READY, 2, u"READY", 0.0f)                                                                  \
    ROW(RUN_UP, 3, u"RUN_UP", 0.0f)                                                                \
    ROW(PLANT, 4, u"PLANT", 0.0f)                                                                  \
    ROW(SWING, 5, u"SWING", 0.0f)                                                                  \
    ROW(SEQUENCE, 6, u"SEQUENCE", 0.0f)                                                            \
    ROW(FAILED_PLANT, 7, u"FAILED_PLANT", 0.0f)                                                    \
    ROW(LANDING, 8, u"LANDING", 0.0f)                                                              \
    ROW(FINISHED, 9, u"FINISHED", 0.0f)                                                            \
    ROW(END_POSE, 10, u"END_POSE", 0.0f)                                                           \
    ROW(NONE, 11, u"NONE", 0.0f)
enum class VaulterState : int32_t { VAULT_VAULTER_STATES(EVENT_STATE_ENUMERATOR) };
inline constexpr auto VAULTER_STATES = EVENT_STATE_TABLE(VaulterState, VAULT_VAULTER_STATES);

// Timers (ms): the battle's wait banner, the fades, the close-up and the result holds, the
// music and sound fades.
constexpr float WAIT_BANNER_MS = 500.0f;
constexpr uint32_t INTRO_FADE_MS = 1000;
constexpr uint32_t CLOSE_UP_FADE_MS = 500;
constexpr uint32_t TURN_FADE_MS = 1000;
constexpr float BATTLE_CLOSE_UP_MS = 500.0f;
constexpr float RESULT_HOLD_MS = 2000.0f;
constexpr float RECORD_HOLD_MS = 4000.0f;
constexpr float RANK_BOARD_MS = 3000.0f;
constexpr float BGM_RESULT_FADE_MS = 2000.0f;
constexpr float BGM_STOP_MS = 1500.0f;
constexpr float SE_STOP_MS = 2000.0f;

// The event's own sounds by index (all ".adpcm.sound"); the ones it shares are common_sound's; the
// step sounds are left, right pairs, the last is the music.
enum SOUND : int32_t {
    SOUND_ENTRY_POSE = 0,
    SOUND_STEP_MAN_L = 1,
    SOUND_STEP_WOMAN_L = 3,
    SOUND_SPEED_UP = 5,
    SOUND_ACTION_SUCCESS = 6,
    SOUND_PLANT = 7,
    SOUND_JUMP = 8,
    SOUND_PUSH = 9,
    SOUND_RIGHT = 10,
    SOUND_WRONG = 11,
    SOUND_TIME_OUT = 12,
    SOUND_LANDS = 13,
    SOUND_LANDS_FAIL = 14,
    SOUND_FIRST_TRY = 15,
    SOUND_SECOND_TRY = 16,
    SOUND_BGM = 17,
    NR_SOUNDS = 18,
};
inline constexpr const char16_t* SOUNDS[NR_SOUNDS] = {
    u"SPvaultEntryPose.adpcm.sound",     u"SPvaultStepManL.adpcm.sound",
    u"SPvaultStepManR.adpcm.sound",      u"SPvaultStepWomanL.adpcm.sound",
    u"SPvaultStepWomanR.adpcm.sound",    u"SPvaultSpeedUp.adpcm.sound",
    u"SPvaultactionSuccess.adpcm.sound", u"SPvaultjumpSuccess.adpcm.sound",
    u"SPvaultjump.adpcm.sound",          u"SPvaultpushVault.adpcm.sound",
    u"SPvaultjumpSuccess.adpcm.sound",   u"SPvaultactionFail.adpcm.sound",
    u"SPvaulttimeOut.adpcm.sound",       u"SPvaultlandsSuccess.adpcm.sound",
    u"SPvaultlandsFail.adpcm.sound",     u"SPVaultFirstTry.adpcm.sound",
    u"SPVaultSecondTry.adpcm.sound",     u"SPvaultBGM.adpcm.sound",
};

// The buttons (and their lamps): the run taps the outer two, the middle one plants.
constexpr uint32_t BUTTON_LEFT = 0;
constexpr uint32_t BUTTON_MIDDLE = 1;
constexpr uint32_t BUTTON_RIGHT = 2;
constexpr uint32_t NR_BUTTONS = 3;

// The heads-up display's elements (CVaultHud); those of player 2 follow player 1's.
enum Element : uint32_t {
    E_PLATE_1 = 0,
    E_PLATE_2 = 1,
    E_VAULT_BANNER = 2,
    // A vaulter's time panel: its end cell, its bar and its front cell.
    E_PANEL_1 = 6,
    E_PANEL_BAR_1 = 7,
    E_PANEL_FRONT_1 = 8,
    E_PANEL_2 = 9,
    E_PANEL_BAR_2 = 10,
    E_PANEL_FRONT_2 = 11,
    // A vaulter's "finished" banner: coming in, holding, going out.
    E_FINISHED_1 = 12,
    E_FINISHED_HOLD_1 = 13,
    E_FINISHED_OUT_1 = 14,
    E_FINISHED_2 = 15,
    E_FINISHED_HOLD_2 = 16,
    E_FINISHED_OUT_2 = 17,
    E_RESULT_IN = 18,
    E_RESULT_HOLD = 19,
    E_RESULT_OUT = 20,
    E_NEW_RECORD = 21,
    E_END_WIN = 22,
    E_END_LOSE = 23,
    E_END_DRAW = 24,
    // A vaulter's prompts: its speed, its plant.
    E_PROMPT_1 = 25,
    E_PLANT_PROMPT_1 = 26,
    E_PROMPT_2 = 27,
    E_PLANT_PROMPT_2 = 28,
    E_INTRO_IN = 29,
    E_INTRO_HOLD = 30,
    E_INTRO_OUT = 31,
    E_DIVIDER = 32,
    // The button marks, each vaulter's MAX_BUTTONS in turn, then the result's rank rows.
    E_FIRST_MARK = 33,
    E_FIRST_RANK_ROW = 49,
    NR_ELEMENTS = 53,
};
// The prompts a vaulter shows over its run-up and its plant.
enum class Prompt : uint32_t { SPEED = 0, PLANT = 1 };
// Where a mark of the button sequence stands (its value is the mark's layer).
enum class Mark : int32_t { SHOWN = 2, RIGHT = 1, WRONG = 4, TIME_OUT = 3 };
// Layers the banner element switches to: the second vault's number, the start signal.
constexpr uint32_t LAYER_SECOND_VAULT = 4;
constexpr uint32_t LAYER_START_SIGNAL = 41;

// Camera animations of the event's list (CVaultCamera): 1 to 8 fixed, 9 to 11 the swing
// views by character; on the split screen each half plays its own copy.
constexpr int32_t CAMERA_INTRODUCTION = 2;
constexpr int32_t CAMERA_FAILED_PLANT = 3;
constexpr int32_t CAMERA_LANDING = 4;
constexpr int32_t CAMERA_FALL = 5;
constexpr int32_t CAMERA_FALL_SHORT = 6;
constexpr int32_t CAMERA_CLOSE_UP = 7;
constexpr int32_t CAMERA_DEFAULT = 8;
constexpr int32_t CAMERA_FIRST_CHARACTER = 9;
// The swing view of a swing clip (33 to 35) is camera clip - 24.
constexpr int32_t CAMERA_OF_SWING_CLIP = 24;

// The planar shadow's height (cm), and while a vaulter is on the pole.
constexpr float SHADOW_LOW = 4.0f;
constexpr float SHADOW_RAISED = 49.0f;

} // namespace vault
