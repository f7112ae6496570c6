// The data set's score and panel art: the digit texture (row 163), the result layout 42 with
// its glyph and unit strips and the shared portrait sheet and rank strip, the event panel
// layout 50, the record board layout 58 and the offline banner layout 60, with their
// textures. All text is drawn with the data set's font (DataSetText.h). The builder asks
// here first for these rows; tests use the constants to know what the art holds.
#pragma once

#include <cstdint>
#include <vector>

namespace zqds {

struct Caption;

// Font scales and ink colours of the digit strips.
constexpr uint32_t DIGIT_TEXTURE_SCALE = 3; // row 163, 18 x 32 cells
constexpr uint32_t RESULT_GLYPH_SCALE = 4;  // layout 42, 24 x 36 cells
constexpr uint32_t BOARD_GLYPH_SCALE = 3;   // layout 58, 20 x 30 cells
constexpr uint32_t LABEL_SCALE = 2;         // units, plates, "BEST", the banner
constexpr uint32_t WHITE_RGB = 0xFFFFFF;
constexpr uint32_t AMBER_RGB = 0xFFB000;
constexpr uint32_t LABEL_RGB = 0xFFFFFF;
constexpr uint32_t BEST_LABEL_RGB = 0xFFE040;

// The unit labels of layout 42's unit strip by unit index.
constexpr const char* UNIT_LABELS[6] = {"KG", "M", "SEC", "M", "", "HITS"};
// Who a board's row is, on every board (the result panels and the record board): player 1,
// player 2 (battle), a computer.
constexpr const char* ENTRANT_LABELS[3] = {"1P", "2P", "CPU"};
// The intro titles of layout 50 by event.
constexpr const char* EVENT_TITLES[10] = {
    "100M",          "110M HURDLES", "LONG JUMP",      "JAVELIN",      "BOXING",
    "CLAY SHOOTING", "POLE VAULT",   "WEIGHT LIFTING", "TABLE TENNIS", "FENCING"};

// Whether the builder takes this row from here, and its bytes (a layout image or a PNG).
bool isHudRow(uint32_t row);
std::vector<uint8_t> makeHudMember(uint32_t row);

// The label of an event's panel parts that the event panel's texture of this manifest row shows
// at this pixel; null for another row or a pixel outside every label.
const char* findPanelText(uint32_t textureRow, uint32_t x, uint32_t y);
// The event title the panel's texture of this manifest row shows at this pixel; null for
// another row or a pixel outside every title.
const char* findPanelTitle(uint32_t textureRow, uint32_t x, uint32_t y);

// The caption whose art holds this pixel of a captioned layout's atlas (its first texture);
// null for a layout without captions or a pixel outside every caption.
const Caption* findCaptionInAtlas(uint32_t layoutRow, uint32_t x, uint32_t y);
// The font scale a caption's layer shows it at (its atlas row is drawn at 4; a call shown
// larger, such as the knock-out, more).
uint32_t getCaptionShownScale(const Caption& caption);

} // namespace zqds
