// The boxing event's part of the shared event panel layout (row 50) and its art: the ring
// layers (clock digits and health bars, knock-down marks and their flash, mash gauges and
// prompts, "VS") and the anchor cells of the boxing intro layer that place them. The cells and
// layers are those the boxing director's ring layouts ask for; their art is drawn into the
// free corners of the panel parts texture. Plain data for the builder.
#pragma once

#include <cstdint>

namespace dldw {
struct Layout;
}

namespace zqds {

struct Canvas;

// The boxing cells and layers added to layout 50; the cells grow the table to 261.
constexpr uint32_t BOXING_PANEL_CELLS = 261;
// Layers of layout 50 the ring uses, cells it reads.
constexpr uint32_t BOXING_PANEL_LAYERS[] = {2, 3, 4, 6, 7, 8, 9, 10, 54};
constexpr uint32_t BOXING_PANEL_CELL_IDS[] = {0,   1,   4,   5,   6,   7,   8,   102, 103, 104,
                                              105, 110, 111, 155, 156, 169, 189, 190, 259, 260};

// Adds the ring's cells and layers to the panel layout; partsTexture is the layout's texture
// slot of the parts art.
void addBoxingPanel(dldw::Layout& layout, uint32_t partsTexture);
// Draws the ring's art into the 256 x 256 parts texture (x >= 160 above y = 200, and the strip
// below y = 204).
void drawBoxingParts(Canvas& canvas);

} // namespace zqds
