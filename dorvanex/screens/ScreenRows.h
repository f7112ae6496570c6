// The cells and places of the front-end screens that the code and the data set's writer
// share; the screens' manifest rows and archives (screen_row, screen_archive) are named in
// ManifestRows.h.
#pragma once

#include "dorvanex/scene/ManifestRows.h"

#include <cstdint>

// Where the data set's screens put what the code places or picks by number.
namespace screen_cells {
// The character cards: slot i at (CARD_X + (i % 5) * CARD_STEP_X, CARD_Y + (i / 5) *
// CARD_STEP_Y); the cursor plates are drawn at their card's place.
constexpr int32_t CARD_X = 62;
constexpr int32_t CARD_Y = 70;
constexpr int32_t CARD_W = 160;
constexpr int32_t CARD_H = 190;
constexpr int32_t CARD_STEP_X = 184;
constexpr int32_t CARD_STEP_Y = 210;
constexpr int32_t CARDS_PER_ROW = 5;
// The event wheel: cells 0-4 are its five rows (the cursor's in the middle), cell 10 + e the
// name of event e, cell 20 + e the same marked as played.
constexpr uint32_t EVENT_WHEEL_ROWS = 5;
constexpr uint32_t EVENT_NAME_CELL = 10;
constexpr uint32_t EVENT_PLAYED_CELL = 20;
// Mode select: cell 20 + n reads player 2's battle credit with n credits (0, 1, 2 or more).
constexpr uint32_t MODE_CREDIT_CELL = 20;
} // namespace screen_cells
