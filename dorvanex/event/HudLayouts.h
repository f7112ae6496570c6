// Look-ups the displays of this folder share: a layout or texture of the resource manager
// (the per-scene copy when bank 1 holds one, else the resident one), a cell read only after
// checking it against the layout's table, and the screen position a cell callback's matrix
// gives. Main thread only.
#pragma once

#include <cstdint>

class CDldFile;
class CScoreBase;
class ZqGlTexture;
class ZqMatrix;
struct CDldCell;
struct CDldCellInfo;

// Null when neither bank holds the row (or there is no resource manager).
CDldFile* findHudLayout(uint32_t row);
ZqGlTexture* findHudTexture(uint32_t row);
// False (out untouched) when the layout is null or has no such cell.
bool readHudCell(const CDldFile* file, uint32_t cell, CDldCell& out);
// The texture a cell names; null for a cell without one or a slot the layout lacks.
ZqGlTexture* getHudCellTexture(const CDldFile& file, const CDldCell& cell);

// Variants of a cell drawn by a callback in the element's place. Each draws nothing when the
// layout lacks a cell it names.
// Cell `source` shifted by whole cell sizes within its texture (the variants of an element
// stand beside or below its own art); nothing when the shift leaves the texture's range.
void drawHudCellShifted(const CDldFile& file, const CDldCellInfo& info, uint32_t source,
                        int32_t across, int32_t down);
// Sub-cell (column, row) of cell `source`, cut to the size of the element's own cell.
void drawHudCellPart(const CDldFile& file, const CDldCellInfo& info, uint32_t source,
                     uint32_t column, uint32_t row);
// Frame `frame` (the last one past the end) of cell `strip` cut across into `frames` frames.
void drawHudStripFrame(const CDldFile& file, const CDldCellInfo& info, uint32_t strip,
                       uint32_t frames, uint32_t frame);

// The translation and x scale a placement's matrix carries (row vectors).
struct HudPlace {
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
};
HudPlace getHudPlace(const ZqMatrix& matrix);
// A score shown in a cell callback's place: at the cell's translation, at its x scale times
// `scale`, with its alpha. Nothing for a null score.
void placeHudScore(CScoreBase* score, const CDldCellInfo& info, float scale = 1.0f);
