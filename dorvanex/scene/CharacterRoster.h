// The roster: ten athletes, numbered 0 to 9 in every table that is kept per character (models,
// faces, actions, portraits, results).
#pragma once

#include <cstdint>

constexpr uint32_t NR_CHARACTERS = 10;
// Every character of the roster, in order: the pool of a draw that may give any of them.
inline constexpr int32_t ALL_CHARACTERS[NR_CHARACTERS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
