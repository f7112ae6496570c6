// The sprints' pieces of the data set: the 100 m's attract demo's recorded input, timed from
// the race's own constants (the introduction skipped, the start after the gun, taps to the line,
// a press at the result), plain text for tools/btn's script reader; and the result board that
// the 100 m and the hurdles share in layout 42 (its layers, cells and medal art).
#pragma once

#include "DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <string>

namespace zqds {

// Milliseconds from the start of play (16 ms frames).
constexpr unsigned SPRINT_DEMO_SKIP_MS = 1000;
constexpr unsigned SPRINT_DEMO_LENGTH_MS = 60000;
// The first press after the set signal, and the taps' period (12 a second).
constexpr unsigned SPRINT_DEMO_START_AFTER_SET_MS = 2300;
constexpr unsigned SPRINT_DEMO_TAP_MS = 83;
constexpr unsigned SPRINT_DEMO_TAPS = 150;

// The demo script of event 0.
std::string makeSprintDemoScript();
// When the set signal comes in the demo: the skip, the fade out, the ready wait.
unsigned sprintDemoSetMs();

// The result board's cells (layout 42): the row plate, a plain row with its highlighted
// variant right below on the sheet texture, and the medal sheet, three columns by two rows on the
// glyph texture: gold, the plain gold of a shared or a rival's first place, silver; bronze, fourth.
constexpr uint32_t SPRINT_PLATE_CELL = 49;
constexpr uint32_t SPRINT_MEDALS_CELL = 51;
constexpr uint32_t SPRINT_MEDAL_W = 48;
constexpr uint32_t SPRINT_MEDAL_H = 32;
// Where the board's first row stands and how far apart the rows are (screen pixels).
constexpr int32_t SPRINT_BOARD_X = 332;
constexpr int32_t SPRINT_BOARD_Y = 250;
constexpr int32_t SPRINT_BOARD_STEP = 60;
// Where a row's parts stand relative to its plate's top left.
constexpr int32_t SPRINT_TIME_X = 160;
constexpr int32_t SPRINT_TIME_Y = 8;

// Writes the board's layers (in, shown and out, for four rows and for two; the medal) and cells
// over the stand-ins; after the arena panel, whose row art and labels the board shares.
void addSprintResultBoard(dldw::Layout& layout);
// Paints the medal sheet on layout 42's glyph texture (512 x 64, right of the digits).
void paintSprintMedals(Canvas& glyphs);

} // namespace zqds
