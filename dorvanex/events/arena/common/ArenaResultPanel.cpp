/*
 * Draws layout 42's score list and rank badge from the layout player's cell callback. Each element
 * id maps to a row and a part. Each part is cut from a strip cell (row backgrounds, portraits,
 * labels, rank digits, column heads, total) by column and row. drawCellPart and drawRank compute a
 * sub-rectangle of a strip and draw its texture. drawScoreListElement picks the part and sub-cell
 * for each id, reads the Panel for what each row shows, and writes player 1's rank-number position
 * back into the Panel.
 */
#include "dorvanex/events/arena/common/ArenaResultPanel.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/scene/CharacterRoster.h"

namespace arena_panel {
namespace {

// Cell ids in the layout file: the strips the parts are cut from.
constexpr uint32_t CELL_ROW = 48;
constexpr uint32_t CELL_PORTRAITS = 52;
constexpr uint32_t CELL_HEADS = 54;
constexpr uint32_t CELL_RANKS = 55;
constexpr uint32_t CELL_TOTAL = 56;
constexpr uint32_t CELL_LABELS = 65;
constexpr uint32_t RANK_COLUMNS = 5;
constexpr uint32_t PORTRAIT_COLUMNS = 3;

void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// Cuts the rank strip into five equal columns and clamps any column above 4 to the last. A missing
// texture or a zero width or height draws nothing.
void drawRank(const CDldFile& file, const CDldCellInfo& info, const uint32_t column) {
    CDldCell strip;
    if (!readHudCell(&file, CELL_RANKS, strip)) {
        return;
    }
    const auto width = static_cast<uint16_t>(strip.width / RANK_COLUMNS);
    ZqGlTexture* const texture = getHudCellTexture(file, strip);
    if (texture == nullptr || width == 0 || strip.height == 0) {
        return;
    }
    const uint32_t c = column < RANK_COLUMNS ? column : RANK_COLUMNS - 1;
    const CDldRect rect{static_cast<uint16_t>(strip.x + c * width), strip.y, width, strip.height};
    dldDrawTexture(texture, rect, *info.info, *info.matrix, info.clip);
}

} // namespace

// Negative ranks count as first. For example, rank 0 gives 0 (1 with the alternative flag), rank 2
// gives 3, and rank 5 gives 4.
uint32_t rankGlyph(const int32_t rank, const bool alternative) {
    if (rank <= 0) {
        return alternative ? 1 : 0;
    }
    return rank < 4 ? static_cast<uint32_t>(rank) + 1 : RANK_COLUMNS - 1;
}

// The sub-cell starts at (from.x + column x width, from.y + row x height), with width and height
// taken from the size cell only. A 64 x 32 size with column 2 and row 1 starts 128 right and 32
// down.
void drawCellPart(const CDldFile& file, const uint32_t source, const uint32_t sizeCell,
                  const uint32_t column, const uint32_t row, const CDldCellInfo& info) {
    CDldCell from;
    CDldCell size;
    if (!readHudCell(&file, source, from) || !readHudCell(&file, sizeCell, size) ||
        size.width == 0 || size.height == 0) {
        return;
    }
    ZqGlTexture* const texture = getHudCellTexture(file, from);
    if (texture == nullptr) {
        return;
    }
    const CDldRect rect{static_cast<uint16_t>(from.x + column * size.width),
                        static_cast<uint16_t>(from.y + row * size.height), size.width, size.height};
    dldDrawTexture(texture, rect, *info.info, *info.matrix, info.clip);
}

// Ids outside 4..47 are drawn as the layout has them.
void drawScoreListElement(const CDldFile& file, const CDldCellInfo& info, Panel& panel) {
    const uint32_t id = info.cell;
    if (id < 4 || id > 47) {
        drawDefault(file, info);
        return;
    }
    // The row the element belongs to.
    uint32_t k = 0;
    // Ids 16..23 and 36..43 come in pairs per row, so 21 gives (21 - 16) / 2 = 2. Ids 28..31 are
    // drawn as they stand. The rest cycle every four ids, so 13 gives (13 - 4) % 4 = 1.
    if (id >= 16 && id <= 23) {
        k = (id - 16) / 2;
    } else if (id >= 36 && id <= 43) {
        k = (id - 36) / 2;
    } else if (id >= 28 && id <= 31) {
        drawDefault(file, info);
        return;
    } else {
        k = (id - 4) % 4;
    }
    // Rows past nrRows draw nothing, which hides the unused rows.
    if (k >= panel.nrRows || k >= NR_ROWS) {
        return;
    }
    Row& row = panel.rows[k];
    // Ids 4..7 are the row background, taken from the strip's second row when the row is
    // highlighted.
    if (id <= 7) {
        drawCellPart(file, CELL_ROW, 4, 0, row.highlighted ? 1 : 0, info);
    } else if (id <= 11) {
        if (row.character >= 0 && static_cast<uint32_t>(row.character) < NR_CHARACTERS) {
            const auto c = static_cast<uint32_t>(row.character);
            drawCellPart(file, CELL_PORTRAITS, 8, c % PORTRAIT_COLUMNS, c / PORTRAIT_COLUMNS, info);
        }
    } else if (id <= 23) {
        // Ids 12..15 place the total (group 2). Ids 16..23 alternate between round 1 and round 2
        // by parity, so 17 gives group 1. The figures are only placed here; they are not drawn.
        const uint32_t group = id <= 15 ? 2 : (id - 16) % 2;
        if (panel.figuresShown) {
            placeHudScore(row.figures[group], info);
        }
    } else if (id <= 27) {
        // Ids 24..27 are the label. Values above LABEL_CPU fall back to it.
        drawCellPart(file, CELL_LABELS, 24, 0, row.label <= LABEL_CPU ? row.label : LABEL_CPU,
                     info);
    } else if (id <= 35) {
        // Ids 32..35 are the rank numbers. Player 1's row records its screen position even when
        // the badge then hides its own number.
        if (row.isPlayer1) {
            const HudPlace place = getHudPlace(*info.matrix);
            panel.rankMarkX = place.x;
            panel.rankMarkY = place.y;
            panel.rankMarkKnown = true;
            if (panel.rankBadgeShown) {
                return;
            }
        }
        drawRank(file, info, row.rankColumn);
    } else if (id <= 43) {
        // Ids 36..43 are the column heads: column 3 of the strip, with the row chosen by parity.
        drawCellPart(file, CELL_HEADS, 36, 3, (id - 36) % 2, info);
    } else {
        // Ids 44..47 use the total cell's third row.
        drawCellPart(file, CELL_TOTAL, 44, 0, 2, info);
    }
}

// Only element 55 gets the given glyph column; every other element is drawn as the layout has it.
void drawRankBadgeElement(const CDldFile& file, const CDldCellInfo& info, const uint32_t column) {
    if (info.cell == RANK_BADGE) {
        drawRank(file, info, column);
        return;
    }
    drawDefault(file, info);
}

} // namespace arena_panel
