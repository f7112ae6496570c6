// arena_cells: the small cell helpers the arena events' slot callbacks share.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CDldFile;
struct CDldCellInfo;

namespace arena_cells {

// True when the layout player handed the cell a matrix and draw information.
bool isDrawable(const CDldCellInfo& info);
// Draws the cell as the layout has it; nothing without a file or when not drawable.
void drawAsIs(const CDldFile* file, const CDldCellInfo& info);
// The matrix moved by dx pixels along its x axis.
ZqMatrix shiftedX(const ZqMatrix& m, float dx);
// Draws piece `piece` of `pieces` side by side of cell `cell` at the element's place.
void drawPiece(const CDldFile* file, const CDldCellInfo& info, uint32_t cell, uint32_t piece,
               uint32_t pieces);

} // namespace arena_cells
