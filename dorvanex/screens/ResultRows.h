// The layers and cells of the screens after an event and of the attract loop's boards:
// continue, upload result, total result, game over, staff roll, thanks and the two ranking
// boards. The data set's writer places what the code picks by number at these cells; their
// manifest rows and archives (result_row, result_archive) are named in ManifestRows.h.
#pragma once

#include "dorvanex/scene/ManifestRows.h"

#include <cstdint>

namespace result_cells {
// Continue: cells 0-9 the digits 0-9 (a 5 x 2 grid on the sheet); the digit layer shows cell 0.
constexpr uint32_t CONTINUE_DIGITS = 0;
// Total result: cell ROW_ANCHOR + r marks row r on the frame's layers; digits 0-9 at
// DIGITS, the decimal point at POINT, the minus (the dashes of a value not reached) at MINUS
// and an empty glyph at BLANK, event e's name at EVENT_NAME + e, place p (0-9) at
// PLACE + p; the row's value is drawn from VALUE_X, its place at PLACE_X (pixels from the
// anchor).
constexpr uint32_t TOTAL_DIGITS = 0;
constexpr uint32_t TOTAL_POINT = 10;
constexpr uint32_t TOTAL_MINUS = 11;
constexpr uint32_t TOTAL_BLANK = 12;
constexpr uint32_t TOTAL_ROW_ANCHOR = 20;
constexpr uint32_t TOTAL_EVENT_NAME = 30;
constexpr uint32_t TOTAL_PLACE = 40;
constexpr float TOTAL_NAME_X = 8.0f;
constexpr float TOTAL_VALUE_X = 360.0f;
constexpr float TOTAL_PLACE_X = 650.0f;
constexpr float TOTAL_ROW_STEP = 52.0f;
constexpr float TOTAL_FIRST_ROW_Y = 150.0f;
// The boards: cell 10 gives a glyph's size and cell 35 the sheet's origin (the name wheel's
// arrangement, 8 glyphs to a row); cell ROW_ANCHOR + r marks row r on the overlay layer; the
// flag of character c at FLAG + c (10: the neutral flag); event e's title at EVENT_TITLE + e
// (a 5-wide grid on the sheet); the table labels at LABEL + 0 (all-time), + 1 (weekly),
// + 2 (monthly); the page's title anchor at TITLE_ANCHOR.
constexpr uint32_t BOARD_GLYPH_SIZE = 10;
constexpr uint32_t BOARD_GLYPH_ORIGIN = 35;
// The decimal point of the scores.
constexpr uint32_t BOARD_POINT = 36;
constexpr uint32_t BOARD_ROW_ANCHOR = 40;
constexpr uint32_t BOARD_FLAG = 50;
constexpr uint32_t BOARD_NEUTRAL_FLAG = BOARD_FLAG + 10;
constexpr uint32_t BOARD_EVENT_TITLE = 70;
constexpr uint32_t BOARD_LABEL = 80;
constexpr uint32_t BOARD_TITLE_ANCHOR = 85;
constexpr uint32_t BOARD_GLYPHS_PER_ROW = 8;
constexpr float BOARD_PLACE_X = 0.0f;
constexpr float BOARD_FLAG_X = 60.0f;
constexpr float BOARD_NAME_X = 150.0f;
constexpr float BOARD_SCORE_X = 560.0f;
constexpr float BOARD_ROW_STEP = 50.0f;
constexpr float BOARD_FIRST_ROW_Y = 170.0f;
constexpr float BOARD_ROW_X = 150.0f;
} // namespace result_cells
