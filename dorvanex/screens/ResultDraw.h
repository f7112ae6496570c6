// Drawing inside a layout cell callback of the result screens and the boards: a cell or a
// part of a layout texture moved from the place the holding track gives, and names from the
// name wheel's glyph sheet (the scores draw through CRankingScore.h). Main thread, inside a
// layer's draw.
#pragma once

#include <cstdint>

class CDldFile;
struct CDldCell;
struct CDldCellInfo;

namespace result_draw {

// The cell with its top-left moved by (dx, dy) pixels from where the track puts it.
void cellAt(const CDldFile& file, uint32_t cell, const CDldCellInfo& info, float dx, float dy);
void rectAt(const CDldFile& file, const CDldCell& rect, const CDldCellInfo& info, float dx,
            float dy);
// The cell's rectangle (an empty one, no texture, past the table).
CDldCell cellOf(const CDldFile& file, uint32_t cell);

// The name wheel's glyph of a character: A-Z 0..25, digits 27..36, any other 26; -1 for a
// space or a terminator (nothing drawn, the place kept).
int32_t glyphOf(char c);
// The glyph's rectangle on the sheet: size from sizeCell, origin from originCell, 8 glyphs to a
// row (letters row by row, the digits from the fifth row on).
CDldCell glyphRect(const CDldFile& file, uint32_t glyph, uint32_t sizeCell, uint32_t originCell);

} // namespace result_draw
