#include "tools/dataset/DataSetBoxing.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetHall.h"
#include "tools/dataset/DataSetPanelParts.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <stdexcept>

#include <string>

namespace zqds {

namespace {

constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t NO_TEXTURE = dldfmt::CELL_NO_TEXTURE;

// Art places in the parts texture: {x, y, w, h}.
struct Rect {
    uint16_t x, y, w, h;
};
constexpr Rect HEALTH_ART{160, 0, 96, 12};
constexpr Rect MARK_UNLIT_ART{160, 16, 16, 16};
constexpr Rect MARK_LIT_ART{180, 16, 16, 16};
constexpr Rect MASH_ART{160, 36, 96, 10};
constexpr Rect PROMPT_ART{160, 50, 96, 20};
constexpr Rect VERSUS_ART{160, 74, 64, 30};
constexpr int32_t VERSUS_Y = 300;
// The clock's digit strip: 0 to 9, 20 pixels each, an upper and a lower row.
constexpr Rect DIGITS_ART{0, 204, 200, 52};
constexpr uint32_t DIGIT_W = 20;

// Cells.
constexpr uint32_t CELL_MARKS[4] = {102, 103, 104, 105};
constexpr uint32_t CELL_CLOCK[2] = {110, 111};
constexpr uint32_t CELL_MASH[2] = {155, 156};
constexpr uint32_t CELL_PROMPT = 157;
constexpr uint32_t CELL_VERSUS = BOXING_VERSUS_CELL;
constexpr uint32_t CELL_DIGITS = 169;
constexpr uint32_t CELL_HEALTH[2] = {190, 189};
constexpr uint32_t CELL_MARK_UNLIT = 259;
constexpr uint32_t CELL_MARK_LIT = 260;

// The boxing intro layer's anchors: cell and where it puts its slot's layer (screen pixels,
// below the event panel's plates and record along the top).
struct Anchor {
    uint32_t cell;
    int32_t x, y;
};
constexpr int32_t SCREEN_W = 1024;
constexpr int32_t EDGE = 24;
constexpr Anchor ANCHORS[] = {{0, EDGE, 124},
                              {1, SCREEN_W - EDGE - 40, 124},
                              {4, 0, 0},
                              {5, EDGE, 600},
                              {6, SCREEN_W - EDGE - 96, 600},
                              {7, EDGE, 630},
                              {8, SCREEN_W - EDGE - 96, 630}};
constexpr uint32_t INTRO_LAYER = 10;
constexpr int16_t LOOP_FRAMES = 60;
// Health bars 3.5 times their art's width along the top, the clock's digits doubled between
// them.
constexpr int32_t BAR_SCALE = 350;
constexpr int32_t BAR_W = HEALTH_ART.w * BAR_SCALE / 100;
constexpr int32_t BAR_Y = 84;
constexpr int32_t CLOCK_SCALE = 200;

using panel_parts::addKeys;
using panel_parts::at;
using panel_parts::layer;
using panel_parts::track;

// The count sheet: ten square pieces in five columns and two rows; a piece is shown at 2.5
// times its size, its centre above the screen's middle, over the ring between the boxers'
// heads (screen pixels).
constexpr uint32_t COUNT_PIECE = 96;
constexpr uint32_t COUNT_COLUMNS = 5;
constexpr uint32_t COUNT_SHEET_W = 512;
constexpr uint32_t COUNT_SHEET_H = 256;
constexpr int32_t COUNT_SCALE = 250;
constexpr int32_t COUNT_CENTRE_X = 512;
constexpr int32_t COUNT_CENTRE_Y = 280;
constexpr int16_t COUNT_FRAMES = 30;
constexpr uint32_t COUNT_RGB = 0xFFE040;

void cell(dldw::Layout& l, const uint32_t i, const uint32_t texture, const Rect& r) {
    l.cells.at(i) = {texture, r.x, r.y, r.w, r.h};
}

} // namespace

void addBoxingPanel(dldw::Layout& l, const uint32_t parts) {
    if (l.cells.size() < BOXING_PANEL_CELLS) {
        l.cells.resize(BOXING_PANEL_CELLS, dldw::Cell{NO_TEXTURE, 0, 0, 1, 1});
    }
    for (const uint32_t c : CELL_HEALTH) {
        cell(l, c, parts, HEALTH_ART);
    }
    for (const uint32_t c : CELL_MARKS) {
        cell(l, c, parts, MARK_UNLIT_ART);
    }
    cell(l, CELL_MARK_UNLIT, parts, MARK_UNLIT_ART);
    cell(l, CELL_MARK_LIT, parts, MARK_LIT_ART);
    for (const uint32_t c : CELL_MASH) {
        cell(l, c, parts, MASH_ART);
    }
    cell(l, CELL_PROMPT, parts, PROMPT_ART);
    cell(l, CELL_VERSUS, parts, VERSUS_ART);
    cell(l, CELL_DIGITS, parts, DIGITS_ART);
    // Cells 110 and 111 keep the panel's art: the ring's clock draws its digits in their place.

    // The intro of the boxing panel places the ring's layers while it loops.
    dldw::Layer& intro = l.layers.at(INTRO_LAYER);
    const int16_t introEnd = static_cast<int16_t>(intro.frames);
    for (const Anchor& a : ANCHORS) {
        intro.tracks.push_back(track(a.cell, introEnd, at(l, a.x, a.y)));
    }
    const int32_t origin = at(l, 0, 0);
    // 6: the clock between the health bars (player 1 left, player 2 right).
    {
        const int32_t wide = addKeys(l, dldfmt::KEY_SCALE, {{0, BAR_SCALE, 200}});
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, CLOCK_SCALE, CLOCK_SCALE}});
        const int32_t digit = static_cast<int32_t>(DIGIT_W) * CLOCK_SCALE / 100;
        dldw::Layer& clock = layer(l, 6, LOOP_FRAMES);
        clock.tracks.push_back(track(CELL_HEALTH[0], LOOP_FRAMES, at(l, EDGE, BAR_Y), wide));
        clock.tracks.push_back(
            track(CELL_HEALTH[1], LOOP_FRAMES, at(l, SCREEN_W - EDGE - BAR_W, BAR_Y), wide));
        clock.tracks.push_back(
            track(CELL_CLOCK[0], LOOP_FRAMES, at(l, SCREEN_W / 2 - digit, BAR_Y - 8), large));
        clock.tracks.push_back(
            track(CELL_CLOCK[1], LOOP_FRAMES, at(l, SCREEN_W / 2, BAR_Y - 8), large));
    }
    // 3 and 4: each player's two knock-down marks.
    for (uint32_t p = 0; p < 2; ++p) {
        dldw::Layer& marks = layer(l, 3 + p, LOOP_FRAMES);
        marks.tracks.push_back(track(CELL_MARKS[2 * p], LOOP_FRAMES, origin));
        marks.tracks.push_back(track(CELL_MARKS[2 * p + 1], LOOP_FRAMES, at(l, 22, 0)));
    }
    // 2: a mark's flash, large to its size.
    {
        const int32_t shrink = addKeys(l, dldfmt::KEY_SCALE, {{0, 300, 300}, {29, 100, 100}});
        layer(l, 2, 30).tracks.push_back(track(CELL_MARK_LIT, 30, at(l, 20, 20), shrink));
    }
    // 7 and 8: the mash gauges; 9: the prompt.
    {
        const int32_t wide = addKeys(l, dldfmt::KEY_SCALE, {{0, 100, 150}});
        for (uint32_t p = 0; p < 2; ++p) {
            layer(l, 7 + p, LOOP_FRAMES)
                .tracks.push_back(track(CELL_MASH[p], LOOP_FRAMES, origin, wide));
        }
        const int32_t blink = addKeys(l, dldfmt::KEY_ALPHA, {{0, 65535, 0}, {29, 16384, 0}});
        dldw::Track prompt = track(CELL_PROMPT, LOOP_FRAMES / 2, origin);
        prompt.keys[dldfmt::KEY_ALPHA] = blink;
        layer(l, 9, LOOP_FRAMES / 2).tracks.push_back(prompt);
    }
    // 54: "VS" between the two views, on the seam above the middle of the screen, where the
    // battle's verdict comes.
    layer(l, 54, LOOP_FRAMES)
        .tracks.push_back(
            track(CELL_VERSUS, LOOP_FRAMES, at(l, SCREEN_W / 2 - VERSUS_ART.w / 2, VERSUS_Y)));
}

bool isVersusArt(const uint32_t textureRow, const uint32_t x, const uint32_t y) {
    const auto left = static_cast<uint32_t>(VERSUS_ART.x);
    const auto top = static_cast<uint32_t>(VERSUS_ART.y);
    return textureRow == manifest_row::HUD_PARTS_1 && x >= left &&
           x < left + static_cast<uint32_t>(VERSUS_ART.w) && y >= top &&
           y < top + static_cast<uint32_t>(VERSUS_ART.h);
}

void drawBoxingParts(Canvas& c) {
    c.ramp(HEALTH_ART.x, HEALTH_ART.y, HEALTH_ART.w, HEALTH_ART.h, 0xFFE040, 0x30D040);
    c.fill(MARK_UNLIT_ART.x, MARK_UNLIT_ART.y, MARK_UNLIT_ART.w, MARK_UNLIT_ART.h,
           OPAQUE | 0x505050);
    c.fill(MARK_UNLIT_ART.x + 2, MARK_UNLIT_ART.y + 2, MARK_UNLIT_ART.w - 4, MARK_UNLIT_ART.h - 4,
           OPAQUE | 0x202020);
    c.fill(MARK_LIT_ART.x, MARK_LIT_ART.y, MARK_LIT_ART.w, MARK_LIT_ART.h, OPAQUE | 0xFFFFFF);
    c.fill(MARK_LIT_ART.x + 2, MARK_LIT_ART.y + 2, MARK_LIT_ART.w - 4, MARK_LIT_ART.h - 4,
           OPAQUE | 0xE02020);
    c.ramp(MASH_ART.x, MASH_ART.y, MASH_ART.w, MASH_ART.h, 0xFFFFFF, 0xFFB000);
    c.fill(PROMPT_ART.x, PROMPT_ART.y, PROMPT_ART.w, PROMPT_ART.h, OPAQUE | 0x802020);
    drawTextCentred(c, PROMPT_ART.x, PROMPT_ART.y, PROMPT_ART.w, PROMPT_ART.h, "MASH!", 2,
                    0xFFFFFF);
    drawTextCentred(c, VERSUS_ART.x, VERSUS_ART.y, VERSUS_ART.w, VERSUS_ART.h, "VS", 3, 0xFFE040);
    for (uint32_t row = 0; row < 2; ++row) {
        for (uint32_t d = 0; d < 10; ++d) {
            drawGlyphFitted(c, static_cast<int32_t>(DIGITS_ART.x + DIGIT_W * d),
                            static_cast<int32_t>(DIGITS_ART.y + row * (DIGITS_ART.h / 2)),
                            static_cast<int32_t>(DIGIT_W), DIGITS_ART.h / 2,
                            static_cast<char>('0' + d), 2, row == 0 ? 0xFFFFFF : 0xFFB000);
        }
    }
}

void addBoxingCount(dldw::Layout& l, const uint32_t sheet) {
    // A cell of its own, so that no other layer shows the sheet.
    const auto sheetCell = static_cast<uint32_t>(l.cells.size());
    l.cells.push_back({sheet, 0, 0, static_cast<uint16_t>(COUNT_COLUMNS * COUNT_PIECE),
                       static_cast<uint16_t>(2 * COUNT_PIECE)});
    const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, COUNT_SCALE, COUNT_SCALE}});
    const int32_t half = static_cast<int32_t>(COUNT_PIECE) * COUNT_SCALE / 200;
    l.layers.at(BOXING_COUNT_LAYER) = dldw::Layer{};
    layer(l, BOXING_COUNT_LAYER, COUNT_FRAMES)
        .tracks.push_back(track(sheetCell, COUNT_FRAMES,
                                at(l, COUNT_CENTRE_X - half, COUNT_CENTRE_Y - half), large));
}

std::vector<uint8_t> makeBoxingCountSheet() {
    Canvas c(COUNT_SHEET_W, COUNT_SHEET_H);
    // The largest font scale at which "10" fits a piece with a margin.
    uint32_t scale = 1;
    while (textWidth("10", scale + 1) + 8 <= COUNT_PIECE &&
           textHeight(scale + 1) + 8 <= COUNT_PIECE) {
        ++scale;
    }
    for (uint32_t n = 1; n <= 2 * COUNT_COLUMNS; ++n) {
        const uint32_t i = n - 1;
        drawTextCentred(c, static_cast<int32_t>(i % COUNT_COLUMNS * COUNT_PIECE),
                        static_cast<int32_t>(i / COUNT_COLUMNS * COUNT_PIECE),
                        static_cast<int32_t>(COUNT_PIECE), static_cast<int32_t>(COUNT_PIECE),
                        std::to_string(n), scale, COUNT_RGB);
    }
    return canvasPng(c);
}

std::string boxingScript(const uint32_t seed, const uint32_t seconds, const uint32_t periodMs,
                         const uint32_t uppercutEvery, const bool guard) {
    const uint32_t end = seconds * 1000;
    std::string script = "seed " + std::to_string(seed) + "\nframes " + std::to_string(end / 16) +
                         "*16\nbuttons 0 1 2\non 300 1\noff 350 1\n";
    constexpr uint32_t GUARD_FROM = 6000;
    constexpr uint32_t GUARD_TO = 7000;
    uint32_t tap = 0;
    for (uint32_t t = 2000; t + periodMs < end; t += periodMs, ++tap) {
        if (guard && t + periodMs > GUARD_FROM && t < GUARD_TO) {
            continue;
        }
        const bool upper = uppercutEvery != 0 && tap % uppercutEvery == uppercutEvery - 1;
        const std::string b = upper ? "1" : (tap % 2 == 0 ? "2" : "0");
        script += "on " + std::to_string(t) + " " + b + "\noff " +
                  std::to_string(t + periodMs / 2) + " " + b + "\n";
    }
    if (guard && GUARD_TO < end) {
        script +=
            "on " + std::to_string(GUARD_FROM) + " 0 2\noff " + std::to_string(GUARD_TO) + " 0 2\n";
    }
    return script;
}

std::vector<uint8_t> makeBoxingDemoRecording() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(boxingScript(1004, 120, 100, 8, true), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("boxing demo recording: " + error);
    }
    return image;
}

namespace boxing_hall {

// The hall's rows, and its colours by texture row.
using namespace manifest_row::art::boxing_hall;
constexpr RowColour COLOURS[] = {
    {TEX_MAT, 40, 60, 120},      {TEX_WHITE, 240, 240, 240},  {TEX_METAL, 150, 155, 165},
    {TEX_FLOOR, 110, 80, 55},    {TEX_WALL, 35, 40, 60},      {TEX_STANDS, 70, 70, 85},
    {TEX_APRON, 30, 50, 160},    {TEX_CANVAS, 200, 210, 225}, {TEX_LEATHER, 200, 30, 30},
    {TEX_GLOVES_1, 210, 30, 30}, {TEX_GLOVES_2, 40, 70, 200},
};

// The ring: its canvas out to +-CANVAS at RING_Y, where the boxers stand, on a platform down to
// the hall's floor at y = 0; the posts at +-POST; ropes at three heights above the canvas; the
// ringside mat out to +-MAT.
constexpr float RING_Y = 100.0f;
constexpr float POST = 300.0f;
constexpr float CANVAS = 340.0f;
constexpr float POST_HALF = 6.0f;
constexpr float POST_TOP = 140.0f;
constexpr float PAD_HALF = 9.0f;
constexpr float ROPES[3] = {45.0f, 85.0f, 125.0f};
constexpr float ROPE_HALF = 2.5f;
constexpr float MAT = 700.0f;

std::vector<StageQuad> ringHall() {
    using hall::V;
    std::vector<StageQuad> q;
    hall::addHall(q, TEX_FLOOR, TEX_STANDS, TEX_WALL, 0.0f);
    q.push_back(hall::flat(TEX_MAT, -MAT, -MAT, MAT, MAT, 1.0f, 6.0f));
    q.push_back(hall::flat(TEX_CANVAS, -CANVAS, -CANVAS, CANVAS, CANVAS, RING_Y, 4.0f));
    // The platform's skirt on its four sides.
    for (uint32_t k = 0; k < 4; ++k) {
        const StageQuad skirt{TEX_APRON,
                              V{-CANVAS, 0.0f, CANVAS},
                              V{CANVAS, 0.0f, CANVAS},
                              V{CANVAS, RING_Y, CANVAS},
                              V{-CANVAS, RING_Y, CANVAS},
                              6.0f,
                              1.0f};
        q.push_back(hall::turned(skirt, k));
    }
    // The posts and their pads: the red corner at (-x, +z), the blue one opposite, the
    // neutral ones white.
    const float corners[4][2] = {{-POST, POST}, {POST, -POST}, {POST, POST}, {-POST, -POST}};
    const uint32_t pads[4] = {TEX_LEATHER, TEX_APRON, TEX_WHITE, TEX_WHITE};
    for (uint32_t i = 0; i < 4; ++i) {
        const float x = corners[i][0];
        const float z = corners[i][1];
        hall::box(q, TEX_METAL, x - POST_HALF, RING_Y, z - POST_HALF, x + POST_HALF,
                  RING_Y + POST_TOP, z + POST_HALF);
        hall::box(q, pads[i], x - PAD_HALF, RING_Y + ROPES[0] - 10.0f, z - PAD_HALF, x + PAD_HALF,
                  RING_Y + ROPES[2] + 10.0f, z + PAD_HALF);
    }
    // The ropes: a band seen from the side and one seen from above, on each side.
    for (const float rope : ROPES) {
        const float h = RING_Y + rope;
        for (uint32_t k = 0; k < 4; ++k) {
            const StageQuad side{TEX_WHITE,
                                 V{-POST, h - ROPE_HALF, POST},
                                 V{POST, h - ROPE_HALF, POST},
                                 V{POST, h + ROPE_HALF, POST},
                                 V{-POST, h + ROPE_HALF, POST},
                                 1.0f,
                                 1.0f};
            const StageQuad top{TEX_WHITE,
                                V{-POST, h + ROPE_HALF, POST + ROPE_HALF},
                                V{POST, h + ROPE_HALF, POST + ROPE_HALF},
                                V{POST, h + ROPE_HALF, POST - ROPE_HALF},
                                V{-POST, h + ROPE_HALF, POST - ROPE_HALF},
                                1.0f,
                                1.0f};
            q.push_back(hall::turned(side, k));
            q.push_back(hall::turned(top, k));
        }
    }
    return q;
}

} // namespace boxing_hall

std::vector<StageQuad> makeBoxingStage(const uint32_t row) {
    if (row == boxing_hall::HALL) {
        return boxing_hall::ringHall();
    }
    return row == boxing_hall::CROWD ? hall::crowd(boxing_hall::TEX_PEOPLE_1)
                                     : std::vector<StageQuad>();
}

bool findBoxingColour(const uint32_t row, uint8_t& r, uint8_t& g, uint8_t& b) {
    return findRowColour(boxing_hall::COLOURS, row, r, g, b);
}

int32_t boxingCrowdFrame(const uint32_t row) {
    return row == boxing_hall::TEX_PEOPLE_1 ? 0 : row == boxing_hall::TEX_PEOPLE_2 ? 1 : -1;
}

} // namespace zqds
