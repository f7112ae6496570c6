// The cell helpers the arena events' slot callbacks share.
#include "dorvanex/events/arena/common/ArenaCells.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/HudLayouts.h"

namespace arena_cells {

// The draw helpers below dereference both pointers, so each of them checks this first.
bool isDrawable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

void drawAsIs(const CDldFile* const file, const CDldCellInfo& info) {
    if (file != nullptr && isDrawable(info)) {
        dldDrawCellById(*file, info.cell, *info.info, *info.matrix, info.clip);
    }
}

// Adds dx times the matrix's x-axis row to its translation, so the shift follows the element's
// rotation and scale. With _11 = 2, a dx of 10 moves the element 20 units.
ZqMatrix shiftedX(const ZqMatrix& m, const float dx) {
    ZqMatrix out = m;
    out._41 += dx * m._11;
    out._42 += dx * m._12;
    return out;
}

// Integer division splits the strip into equal pieces. A 100-wide strip in 3 pieces gives width
// 33, and piece 2 starts at x + 66. A pieces value of 0 returns before the division.
void drawPiece(const CDldFile* const file, const CDldCellInfo& info, const uint32_t cell,
               const uint32_t piece, const uint32_t pieces) {
    CDldCell strip;
    if (file == nullptr || pieces == 0 || !isDrawable(info) || !readHudCell(file, cell, strip)) {
        return;
    }
    const auto width = static_cast<uint16_t>(strip.width / pieces);
    strip.x = static_cast<uint16_t>(strip.x + width * piece);
    strip.width = width;
    dldDrawCell(*file, strip, *info.info, *info.matrix, info.clip);
}

} // namespace arena_cells
