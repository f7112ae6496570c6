// The manifest rows and archives of the front-end screens: each screen's layout and the
// archive whose rows are its resource list, and the two pictures of the warning screen.
#pragma once

#include <cstdint>

namespace screen_row {
constexpr uint32_t TITLE_LAYOUT = 81;
constexpr uint32_t MODE_LAYOUT = 90;
constexpr uint32_t CHARACTER_LAYOUT = 103;
constexpr uint32_t EVENT_LAYOUT = 117;
constexpr uint32_t NAME_LAYOUT = 148;
constexpr uint32_t MAKER_TEXTURE = 164;
constexpr uint32_t WARNING_TEXTURE = 166;
} // namespace screen_row

namespace screen_archive {
constexpr uint32_t TITLE = 5;
constexpr uint32_t SELECT_MODE = 6;
constexpr uint32_t SELECT_CHARACTER = 8;
constexpr uint32_t SELECT_GAME = 9;
constexpr uint32_t EDIT_NAME = 15;
} // namespace screen_archive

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
