// The arena events' result panel inside layout 42: the score-list layers (in, loop and out for
// single and battle play), the rank badge and the new-record banner, their element cells laid
// out as four table rows, and the source art the panel's drawing cuts from (row backgrounds,
// labels, column heads, the banner) on the layout's sheet texture. Free of the builder's own
// layout helper so that the result layout's maker calls it with one line.
#pragma once

#include "DataSetText.h"
#include "tools/dld/DldWriter.h"

namespace zqds {

// Cells the panel draws from (texture 1 of layout 42).
constexpr uint32_t PANEL_ROW_CELL = 48;    // a plain and a highlighted row, stacked
constexpr uint32_t PANEL_HEADS_CELL = 54;  // four columns by two rows; column 3 "R1" / "R2"
constexpr uint32_t PANEL_TOTAL_CELL = 56;  // three rows; row 1 "BEST", row 2 "TOTAL"
constexpr uint32_t PANEL_LABELS_CELL = 65; // ENTRANT_LABELS stacked
constexpr uint32_t PANEL_BANNER_CELL = 60; // "NEW RECORD"
constexpr uint32_t PANEL_MIN_CELLS = 66;
// Where the panel's first row stands, how wide it is and how far apart the rows are (pixels of
// the 1024 x 768 screen).
constexpr int32_t PANEL_W = 440;
constexpr int32_t PANEL_X = (1024 - PANEL_W) / 2;
constexpr int32_t PANEL_Y = 250;
constexpr int32_t PANEL_ROW_STEP = 60;

// Grows the layout to the panel's cells and writes the panel's cells and layers (9, 10, 12, 14,
// 15, 19, 20, 23, 24, 31) over whatever stood there.
void addArenaResultPanel(dldw::Layout& layout);
// Paints the panel's source art on the sheet texture (512 x 256; the free area right of the
// portraits).
void paintArenaResultPanel(Canvas& sheet);

} // namespace zqds
