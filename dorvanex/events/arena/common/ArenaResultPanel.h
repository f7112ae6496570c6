// The arena events' result panel of layout 42: the score list's rows (background, portrait,
// label, rank number, column heads, figures) and the rank badge, drawn element by element from
// the layout player's cell callback. An event describes its rows (in ranking order) and hands
// each drawn element here; elements the panel does not own are drawn as the layout has them.
// Main thread only.
#pragma once

#include <cstdint>

class CDldFile;
class CResultScore;
struct CDldCellInfo;

namespace arena_panel {

constexpr uint32_t NR_ROWS = 4;
constexpr uint32_t NR_GROUPS = 3; // round 1 (first attempt), round 2 (second attempt), total
// Labels of cell 65 by row: player 1, player 2 (battle), a computer.
constexpr uint32_t LABEL_PLAYER_1 = 0;
constexpr uint32_t LABEL_PLAYER_2 = 1;
constexpr uint32_t LABEL_CPU = 2;
// Elements of the panel.
constexpr uint32_t RANK_BADGE = 55;

// The glyph column of cell 55's strip of five for a rank 0..3: 0 for first (1 with the
// alternative flag), rank + 1 otherwise; ranks out of range take the last column.
uint32_t rankGlyph(int32_t rank, bool alternative);

struct Row {
    int32_t character = -1; // 0..9; others draw no portrait
    uint32_t label = LABEL_CPU;
    bool highlighted = false; // the row background's second variant
    bool isPlayer1 = false;   // its rank number's position is reported
    uint32_t rankColumn = 0;  // glyph column of the rank number
    CResultScore* figures[NR_GROUPS] = {};
};

struct Panel {
    Row rows[NR_ROWS];
    uint32_t nrRows = NR_ROWS;
    bool figuresShown = false;
    // Written when player 1's rank number is drawn: its screen position.
    float rankMarkX = 0.0f;
    float rankMarkY = 0.0f;
    bool rankMarkKnown = false;
    // While the rank badge stands on player 1's rank number, the row leaves its own number out.
    bool rankBadgeShown = false;
};

// Draws one element of the score list (ids 4 to 47): rows past nrRows draw nothing, figures
// are placed at the element with its scale and alpha (and drawn by their owner). Other ids
// are drawn as the layout has them.
void drawScoreListElement(const CDldFile& file, const CDldCellInfo& info, Panel& panel);
// Draws the rank badge (element 55) with the glyph column given; others as the layout has them.
void drawRankBadgeElement(const CDldFile& file, const CDldCellInfo& info, uint32_t column);
// Draws sub-cell (column, row) of a source cell, cut to the size of another cell; nothing
// when either cell is missing or the sub-cell has no size.
void drawCellPart(const CDldFile& file, uint32_t source, uint32_t sizeCell, uint32_t column,
                  uint32_t row, const CDldCellInfo& info);

} // namespace arena_panel
