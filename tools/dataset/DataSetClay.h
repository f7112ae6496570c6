// The clay-shooting event's part of the event panel layout (row 50) and its art: the aim mark
// (a ring with a cross on layer 59), the hit counter (layer 60: the tens and units digits from
// the clock's digit strip, under a "HITS" label) and the anchors of
// the event's intro layers (65 single, 85 battle) that place the hit counters; and the event's
// attract demo recording. Plain data for the builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dldw {
struct Layout;
}

namespace zqds {

struct Canvas;

constexpr uint32_t CLAY_PANEL_CELLS = 264;
constexpr uint32_t CLAY_AIM_CELL = 262;
constexpr uint32_t CLAY_HITS_LABEL_CELL = 261;

// Adds the clay cells and layers to the panel layout (after the boxing ones); partsTexture is
// the layout's texture slot of the parts art.
void addClayPanel(dldw::Layout& layout, uint32_t partsTexture);
// Draws the aim mark and the label into the 256 x 256 parts texture (x 64 to 160, y 24 to 118).
void drawClayParts(Canvas& canvas);

// The attract demo's script (tools/btn): two minutes of 16 ms frames; a button at 480 ms skips
// the introduction, then each target of both rounds gets the button of its colour (difficulty
// 2's colour table) at the frame the play shows it, every seventh one the wrong button.
std::string makeClayDemoScript();

// The range (row 271: grass, the stand's deck, the trap houses, the far fence and the stand
// behind it), its crowd (274: rows of figures on that stand) and its sky (279: a cylinder round
// the range with a lid), and their textures; empty for other rows.
std::vector<uint8_t> makeClayStageModel(uint32_t row);
std::vector<uint8_t> makeClayStageTexture(uint32_t row);
// The crowd's frame (0 arms down, 1 arms up) of a texture row, -1 for other rows.
int32_t clayCrowdFrame(uint32_t row);

} // namespace zqds
