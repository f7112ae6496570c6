// The roster: ten athletes, numbered 0 to 9 in every table that is kept per character (models,
// faces, actions, portraits, results).
#pragma once

#include <cstdint>

constexpr uint32_t NR_CHARACTERS = 10;
