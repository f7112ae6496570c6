// The data set's text: a 5 x 7 bitmap font (capitals, lower case, digits and . ' - + / : ! ? < >)
// drawn at a whole-pixel scale with a dark outline so that it reads over any background, an
// RGBA canvas to draw it on, and the two tables the builder draws from: the captions of
// layout layers and cells, and the nation of each character (code and colours). Tests read
// texts back by matching glyph cells against this same font. Plain code; no device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

// Font metrics in font pixels: each glyph is 5 x 7 and advances 6.
constexpr uint32_t FONT_W = 5;
constexpr uint32_t FONT_H = 7;
constexpr uint32_t FONT_ADVANCE = 6;
constexpr uint32_t OUTLINE_RGB = 0x101010;

// The rows of a character's glyph (bit 4 the left column); false for a character the font
// lacks (the blank has an empty glyph and answers true).
bool getFontGlyph(char c, uint8_t (&rows)[FONT_H]);
// Every character the font draws, blank first.
const std::string& getFontCharacters();

// RGBA pixels (0xAARRGGBB), top row first; transparent at creation.
struct Canvas {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    Canvas(uint32_t w, uint32_t h, uint32_t fill = 0)
        : width(w), height(h), pixels(size_t{w} * h, fill) {}
    // Pixels outside the canvas are left alone.
    void put(int32_t x, int32_t y, uint32_t argb);
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
    // A horizontal ramp of two colours.
    void ramp(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fromRgb, uint32_t toRgb);
};

// Width and height in pixels of a text at a scale (the outline adds one pixel on each side).
uint32_t textWidth(const std::string& text, uint32_t scale);
uint32_t textHeight(uint32_t scale);
// Draws the text with its outline's top left at (x, y) (the ink starts one pixel in): each
// font pixel a scale x scale square of rgb, ringed by a one-pixel dark outline.
void drawText(Canvas& canvas, int32_t x, int32_t y, const std::string& text, uint32_t scale,
              uint32_t rgb);
// The same centred in a rectangle.
void drawTextCentred(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h,
                     const std::string& text, uint32_t scale, uint32_t rgb);
// One glyph's ink (its columns that have pixels) centred in a rectangle; for the narrow
// cells of the digit strips.
void drawGlyphFitted(Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, char c,
                     uint32_t scale, uint32_t rgb);

// The canvas as a PNG file.
std::vector<uint8_t> canvasPng(const Canvas& canvas);

// A caption: text drawn into a layout's texture and shown by one of its layers (isCell
// false) or cells. A layer with several captions shows them in turn, in table order.
struct Caption {
    uint32_t layoutRow;
    uint32_t index;
    bool isCell;
    const char* text;
    // Where a layer shows its caption's centre, in screen pixels (the 1024 x 768 screen's
    // middle unless the table or the placement rule of getCaptions says otherwise).
    int32_t centreX = 512;
    int32_t centreY = 384;
};
// The table's rows placed: a caption of one player ("P1 ..." or "P2 ...", not a verdict) in the
// middle of that player's quarter of the screen, which lies inside its half of either split
// (top and bottom, or side by side); a button prompt of single play low in the middle, under
// the announcements (1ST JUMP ...), which stay in the middle of the screen; the set, the start
// and the foul above the athletes at their marks or the board; the verdicts, GAME SET and the
// round calls above the athletes.
const std::vector<Caption>& getCaptions();
// A verdict (YOU WIN, YOU LOSE, P1 WINS, P2 WINS, DRAW): shown long enough to be read by a
// player who was watching the athlete.
bool isVerdictCaption(const Caption& caption);
// A call about the race or the bout that both players must read, whoever it names: a verdict or
// a foul (FOUL, P1 FOUL, P2 FOUL). In battle it stands in each half; it stands on a dark plate.
bool isSharedCall(const Caption& caption);
// A button prompt (TAP ..., JUMP!, ANGLE ..., SERVE!, PRESS ..., a button guide's MATCH ...
// and "0: RED" pages, of one player or not): shown until the player has done what it asks.
bool isButtonPrompt(const char* text);
// The (first) caption of a layout's layer, or null.
const char* findLayerCaption(uint32_t layoutRow, uint32_t layer);

// A character's nation: code and plate colours (ground, text).
struct Nation {
    const char* code;
    uint32_t ground;
    uint32_t text;
};
constexpr uint32_t NR_CHARACTERS = 10;
const Nation& getNation(uint32_t character);

} // namespace zqds
