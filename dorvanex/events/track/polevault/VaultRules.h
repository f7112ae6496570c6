// The pole vault's numbers and rules, as plain code the director, the vaulter and the tests
// share: the vaulter's speed range and run clock, the button patterns and phase frames, the
// height of a vault, the landing grade, the rivals' drawn heights and the standings' sort.
// No game state: every function takes what it needs. Heights are metres.
#pragma once

#include "dorvanex/events/track/polevault/VaultConstants.h"

#include <cstdint>

namespace vault {

// Run-up speeds (the base's units a second) and the speed at which the run clip plays at its
// own rate: 250 cm a cycle of 33 frames.
constexpr float MIN_SPEED = 30.0f / 7.0f;
constexpr float MAX_SPEED = 6.0f;
constexpr float CYCLE_SPEED = (1.25f + 1.25f) * 60.0f / 33.0f;
constexpr float TAP_ACCELERATION = 5.25f;
constexpr float DRAG = 0.035f;
constexpr float PROMPT_SHARE = 0.85f;
constexpr float SPEED_UP_ON = 5.0f;
constexpr float SPEED_UP_OFF = 4.8f;
constexpr int32_t TOP_SPEED_LEVEL = 7;
// The run ends (the plant starts) once more than this many steps are run.
constexpr int32_t PLANT_STEPS = 13;
constexpr int32_t STEPS_PER_CYCLE = 2;
// The plant clip's 68 frames in milliseconds: the plant term of the height.
constexpr float PLANT_CLIP_MS = 68.0f * 1000.0f / 60.0f;
constexpr float TARGET_BUTTON_SHARE = 2.3333333f;
constexpr float FLAWLESS_BONUS = 0.2f;
// Every draw within this of a value counts as that value (heights, totals).
constexpr float EPSILON = 0.009f;

// Buttons per phase before the top-speed extra one.
constexpr int32_t NEEDED[NR_PHASES] = {5, 7, 7};

// {phase}{row}{position}: the button (0, 1, 2) to press; phase 0 uses six positions.
constexpr int32_t PATTERNS[NR_PHASES][NR_PATTERN_ROWS][MAX_BUTTONS] = {
    {{2, 1, 0, 2, 0, 1, 0, 0}, {1, 2, 1, 0, 2, 0, 0, 0}, {0, 1, 2, 0, 1, 2, 0, 0}},
    {{2, 0, 1, 2, 1, 0, 1, 0}, {1, 2, 2, 1, 1, 0, 2, 0}, {0, 1, 2, 0, 1, 2, 0, 1}},
    {{2, 1, 0, 2, 0, 1, 0, 1}, {1, 2, 2, 0, 0, 1, 2, 1}, {0, 1, 2, 0, 1, 2, 2, 0}},
};

// The swing clips and the frame of each at which phase 0, 1, 2 begins; clip 35 by character.
constexpr int32_t FIRST_SWING = 33;
constexpr int32_t PHASE_FRAMES_33[NR_PHASES] = {14, 52, 118};
constexpr int32_t PHASE_FRAMES_34[NR_PHASES] = {14, 52, 117};
constexpr int32_t PHASE_FRAMES_35[NR_CHARACTERS][NR_PHASES] = {
    {14, 50, 112}, {14, 52, 113}, {14, 52, 103}, {14, 52, 103}, {14, 52, 103},
    {14, 52, 109}, {14, 52, 111}, {14, 52, 105}, {14, 52, 117}, {14, 52, 103},
};

// Rivals: {base height m} by character; the spread is 0.5 (difficulty 3 and up) or 0.3 for
// characters 0, 1, 5 and 7, 1.0 for the others.
constexpr float RIVAL_BASE[NR_CHARACTERS] = {9.0f, 9.0f, 8.0f, 7.0f, 7.0f,
                                             9.0f, 7.0f, 9.0f, 8.0f, 8.0f};

// Buttons of a phase at a speed level.
int32_t neededButtons(uint32_t phase, int32_t speedLevel);
// The phase frame of a swing clip (33 to 35) for a character; 0 outside the tables.
int32_t phaseFrame(int32_t swingClip, int32_t character, uint32_t phase);
// 0..7: the speed's eighth of the range.
int32_t speedLevel(float speed);
// Each phase's time limit in ms from the plant speed: (share of the range + 2) x 1000.
float phaseTimeMs(float plantSpeed);
// Truncates (h + 0.005) x 100 and divides by 100.
float cutToCentimetres(float height);
// The height of a vault that planted; misses per phase.
float vaultHeight(float plantSpeed, float plantTimeMs, int32_t speedLevel,
                  const int32_t (&misses)[NR_PHASES]);
// 0, 1 or 2 from the misses of the three phases.
int32_t landingGrade(int32_t speedLevel, int32_t totalMisses);
float rivalSpread(int32_t character, int32_t difficulty);
// A rival's height from a 32-bit draw.
float rivalHeight(int32_t character, int32_t difficulty, uint32_t draw);
// One of the three values other than `other`, from a 32-bit draw: never draws again.
int32_t otherOfThree(int32_t other, uint32_t draw);

// A standings row, in the form the rank board takes.
struct Standing {
    int32_t entrant = 0;
    int32_t character = 0;
    float total = 0.0f;
};
// Largest total first in four passes of "smallest to the end", where a row replaces the
// running smallest only when that exceeds it by more than EPSILON: of two equal totals the
// earlier row counts as the smaller, so a later row with the same total ranks first.
void sortStandings(Standing (&rows)[NR_ROWS]);

} // namespace vault
