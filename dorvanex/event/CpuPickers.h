// The computer athletes' shared tables and pickers: the AI rows of the sprints and the duels,
// the opponents of the field events, the computer's distances, weights and clay totals, and the
// characters' sex. Every draw comes from the root generator (getGameRandom), as a fraction
// r = value / 2^32 where a fraction is used; the difficulty is the play state's; characters come
// from the one character draw (CharacterDraw). Constant tables in code; no lookup reads outside
// its table, and every picker returns even when the generator yields one value for ever. Main
// thread only.
#pragma once

#include "dorvanex/scene/CharacterRoster.h"

#include <cstdint>

namespace cpu {

constexpr uint32_t NR_AI_ROWS = 10;
// What the clay and lifting pickers give for a difficulty, slot or index they have no row for.
constexpr int32_t NO_SHOOT_TOTAL = -5;
constexpr int32_t NO_LIFT_WEIGHT = -20;

} // namespace cpu

// The AI rows, by level 0 to 9; 0.0 for a row outside 0 to 9. Their columns mean what each
// event makes of them.
float get100mAiTableValue0(int32_t row);
float get100mAiTableValue1(int32_t row);
float get100mAiTableValue2(int32_t row);
float get110mAiTableValue0(int32_t row);
float get110mAiTableValue1(int32_t row);
float get110mAiTableValue2(int32_t row);
// Shared by the boxing and fencing opponents; the row is the character.
float getDuelAiTableValue0(int32_t row);
float getDuelAiTableValue1(int32_t row);
float getDuelAiTableValue2(int32_t row);

// True for a male character; a character outside 0 to 9 is read as 0.
bool isMaleCharacter(int32_t character);

// The opponent of a single-mode duel: any character of the roster but the player's own, one draw
// of the shared character draw (CharacterDraw).
int32_t drawOpponent(int32_t own);
// Three distinct characters 0 to 9 other than the excluded one (player 1's), by a partial shuffle
// (CharacterDraw::Keep::Shuffle); only for a count of 3 (otherwise out is left alone).
void chooseCpuCharacters(int32_t* out, int32_t excluded, int32_t count);
// The three rivals of a field event from positions of the event's order of characters, by
// difficulty (taken as the nearest of 1 to 4; CharacterDraw::Keep::InPlace); only for a count
// of 3.
void pickVaultOpponents(int32_t* out, int32_t playerCharacter, int32_t count);
void pickLongJumpOpponents(int32_t* out, int32_t playerCharacter, int32_t count);
void pickJavelinOpponents(int32_t* out, int32_t playerCharacter, int32_t count);
// A rival's distance in metres for the attempt.
float pickLongJumpDistance(int32_t character);
float pickJavelinDistance(int32_t character);
// A computer lifter's weight in kilograms for competitor 0 to 2 and variant 0 or 1;
// NO_LIFT_WEIGHT for a difficulty, competitor or variant without a table value.
int32_t cpuLiftWeight(int32_t competitor, int32_t variant);
// A computer clay shooter's two-round total for slot 0 to 2; NO_SHOOT_TOTAL for a difficulty
// or slot without a base.
int32_t cpuShootTotal(int32_t slot);
