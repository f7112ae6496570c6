// Drawing inside a layout cell callback of the result screens and the boards: a cell or a
// part of a layout texture moved from the place the holding track gives, numbers from digit
// cells, and names from the name wheel's glyph sheet. Main thread, inside a layer's draw.
#pragma once

#include <cstdint>
#include <string>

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

// A result as shown: whole digits, a point and two decimals ("10.52"); never longer than
// eight characters (larger values show "99999.99").
std::string formatValue(float value);

// Draws digits 0-9 from cells firstDigit + d and the point from pointCell, left to right from
// (dx, dy); returns the width drawn.
float numberAt(const CDldFile& file, const std::string& text, uint32_t firstDigit,
               uint32_t pointCell, const CDldCellInfo& info, float dx, float dy);

// The name wheel's glyph of a character: A-Z 0..25, digits 27..36, any other 26; -1 for a
// space or a terminator (nothing drawn, the place kept).
int32_t glyphOf(char c);
// The glyph's rectangle on the sheet: size from sizeCell, origin from originCell, 8 glyphs to a
// row (letters row by row, the digits from the fifth row on).
CDldCell glyphRect(const CDldFile& file, uint32_t glyph, uint32_t sizeCell, uint32_t originCell);

} // namespace result_draw
