/*
 * Draws layout cells and name glyphs from a CDldFile. cellOf looks up a cell, falling back to an
 * empty one. rectAt and cellAt draw a rectangle at the track's matrix moved by a pixel offset.
 * glyphOf and glyphRect map a character to its rectangle on the glyph sheet.
 */
#include "dorvanex/screens/ResultDraw.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/dld/CDldTables.h"
#include "zq/zq.h"

namespace result_draw {

namespace {

constexpr uint32_t GLYPHS_PER_ROW = 8;
constexpr int32_t FIRST_DIGIT_GLYPH = 27;
constexpr int32_t OTHER_GLYPH = 26;

} // namespace

CDldCell cellOf(const CDldFile& file, const uint32_t cell) {
    if (cell >= file.getTables().getCellCount()) {
        CDldCell none;
        none.texture = dldfmt::CELL_NO_TEXTURE;
        return none;
    }
    return file.getTables().getCell(cell);
}

void rectAt(const CDldFile& file, const CDldCell& rect, const CDldCellInfo& info, const float dx,
            const float dy) {
    // Nothing is drawn without both the cell info and its matrix.
    if (info.info == nullptr || info.matrix == nullptr) {
        return;
    }
    // Works on a copy, so the track's matrix is unchanged; only x and y of the translation move,
    // and z is kept.
    ZqMatrix m = *info.matrix;
    ZqVector3 t;
    m.getTrans(t);
    m.setTrans(t.x + dx, t.y + dy, t.z);
    dldDrawCell(file, rect, *info.info, m, info.clip);
}

void cellAt(const CDldFile& file, const uint32_t cell, const CDldCellInfo& info, const float dx,
            const float dy) {
    rectAt(file, cellOf(file, cell), info, dx, dy);
}

int32_t glyphOf(const char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    // Lower case shares the upper-case glyphs.
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= '0' && c <= '9') {
        return FIRST_DIGIT_GLYPH + (c - '0');
    }
    return c == ' ' || c == 0 ? -1 : OTHER_GLYPH;
}

CDldCell glyphRect(const CDldFile& file, const uint32_t glyph, const uint32_t sizeCell,
                   const uint32_t originCell) {
    const CDldCell size = cellOf(file, sizeCell);
    CDldCell rect = cellOf(file, originCell);
    const uint32_t g = glyph;
    const uint32_t first = static_cast<uint32_t>(FIRST_DIGIT_GLYPH);
    // Example: 'C' is glyph 2, at column 2, row 0; '3' is glyph 30, at column 3, row (30 + 5) / 8
    // = 4; '9' is glyph 36, at column 1, row 5. The + 5 makes digit 0 start a fresh row at column
    // 0.
    const uint32_t column = g < first ? g % GLYPHS_PER_ROW : (g - first) % GLYPHS_PER_ROW;
    const uint32_t row = g < first ? g / GLYPHS_PER_ROW : (g + 5) / GLYPHS_PER_ROW;
    rect.x = static_cast<uint16_t>(rect.x + column * size.width);
    rect.y = static_cast<uint16_t>(rect.y + row * size.height);
    rect.width = size.width;
    rect.height = size.height;
    return rect;
}

} // namespace result_draw
