// The boxing event's part of the shared event panel layout (row 50) and its art: the ring
// layers (clock digits and health bars, knock-down marks and their flash, mash gauges and
// prompts, "VS") and the anchor cells of the boxing intro layer that place them. The cells and
// layers are those the boxing director's ring layouts ask for; their art is drawn into the
// free corners of the panel parts texture. Plain data for the builder.
#pragma once

#include "tools/dataset/DataSetLongJump.h"

#include <cstdint>
#include <string>
#include <vector>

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

// The "VS" cell, which the clay shooting's battle intro shows as well.
constexpr uint32_t BOXING_VERSUS_CELL = 158;
// The "VS" art holds this pixel of the panel parts' texture of this manifest row.
bool isVersusArt(uint32_t textureRow, uint32_t x, uint32_t y);
// Adds the ring's cells and layers to the panel layout; partsTexture is the layout's texture
// slot of the parts art.
void addBoxingPanel(dldw::Layout& layout, uint32_t partsTexture);
// Draws the ring's art into the 256 x 256 parts texture (x >= 160 above y = 200, and the strip
// below y = 204).
void drawBoxingParts(Canvas& canvas);

// The referee's count on the banner layout (row 73): its layer 7 shows one element, whose cell is
// the count sheet (the numbers 1 to 10 in five columns and two rows, in the layout's texture
// slot sheetTexture), where the event draws the piece of the count reached: large at the centre
// of the screen, over the boxers.
constexpr uint32_t BOXING_COUNT_LAYER = 7;
void addBoxingCount(dldw::Layout& layout, uint32_t sheetTexture);
// The count sheet's picture (a PNG file), the banner layout's second texture.
std::vector<uint8_t> makeBoxingCountSheet();

// A script (tools/btn) of a boxer on player input in 16 ms frames: a button to skip the
// introduction at 300 ms, then from 2 s buttons 2 and 0 tapped in turn every periodMs (left and
// right punches, and the mash while down), every uppercutEvery-th tap the uppercut instead (0:
// never), and the guard held with both from 6 s to 7 s when guard is set.
std::string boxingScript(uint32_t seed, uint32_t seconds, uint32_t periodMs, uint32_t uppercutEvery,
                         bool guard);
// The boxing demo's recording: two minutes of that boxer.
std::vector<uint8_t> makeBoxingDemoRecording();

// The boxing hall (row 241: the ring, 600 across between its corner posts, its canvas at
// y = 100 (where the boxers stand) on a platform from the floor, three ropes a side, the posts with
// red, blue and white corner pads, the ringside mat, and the hall's floor, stands and walls) and
// the crowd on its stands (261, which the weight lifting hall uses too), as stage quads; empty for
// other rows.
std::vector<StageQuad> makeBoxingStage(uint32_t row);
// The plain colour of a boxing texture row (the hall's surfaces, the gloves); false for any
// other row.
bool findBoxingColour(uint32_t row, uint8_t& r, uint8_t& g, uint8_t& b);
// The crowd frame (0 arms down, 1 arms up) a boxing texture row shows; -1 for other rows.
int32_t boxingCrowdFrame(uint32_t row);

} // namespace zqds
