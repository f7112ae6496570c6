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

// The layers of the shared background layout (its side panel 0 always loops layer SIDES; side
// panel 1 plays the screens' backgrounds through the background task) and the attract demo's
// prompts on it.
namespace background_layer {
constexpr uint32_t SIDES = 4;
constexpr uint32_t CHARACTER = 5;    // character select and name entry, looping
constexpr uint32_t CHARACTER_VS = 6; // a battle's characters chosen, once
constexpr uint32_t UPLOAD = 7;       // the ranking upload's question, looping
constexpr uint32_t UPLOAD_LEAVE = 8; // leaving the upload, once
constexpr uint32_t INSERT_COIN = 9;  // the attract demo's prompts, looping
constexpr uint32_t PRESS_START = 10;
constexpr uint32_t EVENT = 11;           // event select, looping
constexpr uint32_t MODE = 13;            // mode select, looping
constexpr uint32_t MODE_LEAVE = 14;      // leaving mode select, once (side panel 1's first layer)
constexpr uint32_t CONTINUE_LEAVE = 15;  // leaving the continue screen, once
constexpr uint32_t CHARACTER_LEAVE = 16; // leaving the name entry, once
constexpr uint32_t COUNT = 17;
} // namespace background_layer
