#include "DataSetResultPanel.h"

#include "DataSetHud.h"
#include "DataSetPanelParts.h"
#include "dorvanex/dld/CDldFormat.h"

#include <algorithm>

namespace zqds {
namespace {

constexpr uint32_t SHEET = 1;
constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t ROWS = 4;

// Source art on the sheet: {x, y} of each block; sizes below.
constexpr uint32_t ROW_X = 150, ROW_Y = 32, ROW_W = 360, ROW_H = 52;
constexpr uint32_t LABELS_X = 150, LABELS_Y = 140, LABEL_W = 48, LABEL_H = 20;
constexpr uint32_t HEADS_X = 200, HEADS_Y = 140, HEAD_W = 40, HEAD_H = 20;
constexpr uint32_t TOTAL_X = 362, TOTAL_Y = 140, TOTAL_W = 64, TOTAL_H = 20;
constexpr uint32_t BANNER_X = 150, BANNER_Y = 204, BANNER_W = 190, BANNER_H = 26;
constexpr uint32_t PORTRAIT = 48, PORTRAIT_Y = 32;
constexpr uint32_t RANK_Y = 232, RANK_W = 48, RANK_H = 24;
constexpr uint32_t BANNER_SCALE = 3;
constexpr uint32_t BANNER_RGB = 0xFFD700;
constexpr uint32_t ROW_RGB = 0x1C2A48, ROW_EDGE_RGB = 0x6080C0;
constexpr uint32_t HIGHLIGHT_RGB = 0x6A4A10, HIGHLIGHT_EDGE_RGB = 0xFFD040;

// Where each element of a row stands relative to the row's top left (screen pixels). The label
// stands over the rank number, so that the three figure columns get the row's width: each holds
// a figure of six glyphs with its unit at FIGURE_SCALE, and the two attempts' figures that some
// events draw at 0.72 of that stay legible.
enum class Scale { NONE, FIGURE, ROW };
struct Place {
    uint32_t firstId, idStep;
    int32_t x, y;
    Scale scale;
};
constexpr Place ROW_PLACES[] = {
    {8, 1, 2, 2, Scale::NONE},       // portrait
    {24, 1, 54, 4, Scale::NONE},     // label
    {32, 1, 54, 26, Scale::NONE},    // rank number
    {36, 2, 110, 2, Scale::NONE},    // "R1"
    {16, 2, 110, 24, Scale::FIGURE}, // round-1 figure
    {37, 2, 214, 2, Scale::NONE},    // "R2"
    {17, 2, 214, 24, Scale::FIGURE}, // round-2 figure
    {44, 1, 318, 2, Scale::NONE},    // "TOTAL"
    {12, 1, 318, 24, Scale::FIGURE}, // total figure
    {4, 1, 0, 0, Scale::ROW},        // row background: the layout player draws later tracks first
};
constexpr int32_t FIGURE_SCALE = 66; // per cent
// The row's art is ROW_W wide; the board stretches it across PANEL_W.
constexpr int32_t ROW_SCALE_X = PANEL_W * 100 / static_cast<int32_t>(ROW_W);
// The panel's in and out layers are as short as the layout's stand-in layers they are written
// over (2 frames): the events that wait on them keep their timing.
constexpr int32_t FADE_FRAMES = 2;
constexpr int32_t BANNER_AT_X = 417, BANNER_AT_Y = 180;

void setCell(dldw::Layout& l, const uint32_t i, const uint32_t x, const uint32_t y,
             const uint32_t w, const uint32_t h, const uint32_t texture = SHEET) {
    l.cells.at(i) = {texture, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                     static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
}

using panel_parts::addKeys;

// A panel track with an alpha key track.
dldw::Track track(const uint32_t cell, const int16_t frames, const int32_t position,
                  const int32_t scale, const int32_t alpha) {
    dldw::Track t = panel_parts::track(cell, frames, position, scale);
    t.keys[dldfmt::KEY_ALPHA] = alpha;
    return t;
}

// Layer `index` cleared and set to `frames` frames of the 640 x 480 frame.
dldw::Layer& resetLayer(dldw::Layout& l, const uint32_t index, const uint32_t frames) {
    l.layers.at(index) = dldw::Layer{};
    return panel_parts::layer(l, index, frames);
}

// A score-list layer of the given rows with one alpha track (or none).
void scoreLayer(dldw::Layout& l, const uint32_t index, const uint32_t rows, const int16_t frames,
                const int32_t alpha) {
    dldw::Layer& layer = resetLayer(l, index, static_cast<uint32_t>(frames));
    const int32_t shrink = addKeys(l, dldfmt::KEY_SCALE, {{0, FIGURE_SCALE, FIGURE_SCALE}});
    const int32_t stretch = addKeys(l, dldfmt::KEY_SCALE, {{0, ROW_SCALE_X, 100}});
    for (uint32_t k = 0; k < rows; ++k) {
        const int32_t top = PANEL_Y + PANEL_ROW_STEP * static_cast<int32_t>(k);
        for (const Place& p : ROW_PLACES) {
            const int32_t at = addKeys(l, dldfmt::KEY_POSITION, {{0, PANEL_X + p.x, top + p.y}});
            const int32_t scale = p.scale == Scale::FIGURE ? shrink
                                  : p.scale == Scale::ROW  ? stretch
                                                           : dldw::DEFAULT_KEYS;
            layer.tracks.push_back(track(p.firstId + p.idStep * k, frames, at, scale, alpha));
        }
    }
}

void bannerLayer(dldw::Layout& l, const uint32_t index, const int16_t frames, const int32_t alpha) {
    dldw::Layer& layer = resetLayer(l, index, static_cast<uint32_t>(frames));
    const int32_t at = addKeys(l, dldfmt::KEY_POSITION, {{0, BANNER_AT_X, BANNER_AT_Y}});
    layer.tracks.push_back(track(PANEL_BANNER_CELL, frames, at, dldw::DEFAULT_KEYS, alpha));
}

} // namespace

void addArenaResultPanel(dldw::Layout& l) {
    if (l.cells.size() < PANEL_MIN_CELLS) {
        l.cells.resize(PANEL_MIN_CELLS, dldw::Cell{dldfmt::CELL_NO_TEXTURE, 0, 0, 1, 1});
    }
    l.textures = std::max(l.textures, SHEET + 1);
    // The element cells: drawn as they stand they show the plain variant of their art.
    for (uint32_t k = 0; k < ROWS; ++k) {
        setCell(l, 4 + k, ROW_X, ROW_Y, ROW_W, ROW_H);
        setCell(l, 8 + k, 0, PORTRAIT_Y, PORTRAIT, PORTRAIT);
        setCell(l, 24 + k, LABELS_X, LABELS_Y + 2 * LABEL_H, LABEL_W, LABEL_H);
        setCell(l, 32 + k, 0, RANK_Y, RANK_W, RANK_H);
        setCell(l, 36 + 2 * k, HEADS_X + 3 * HEAD_W, HEADS_Y, HEAD_W, HEAD_H);
        setCell(l, 37 + 2 * k, HEADS_X + 3 * HEAD_W, HEADS_Y + HEAD_H, HEAD_W, HEAD_H);
        setCell(l, 44 + k, TOTAL_X, TOTAL_Y + 2 * TOTAL_H, TOTAL_W, TOTAL_H);
    }
    setCell(l, PANEL_ROW_CELL, ROW_X, ROW_Y, ROW_W, ROW_H);
    setCell(l, PANEL_HEADS_CELL, HEADS_X, HEADS_Y, 4 * HEAD_W, 2 * HEAD_H);
    setCell(l, PANEL_TOTAL_CELL, TOTAL_X, TOTAL_Y, TOTAL_W, 3 * TOTAL_H);
    setCell(l, PANEL_LABELS_CELL, LABELS_X, LABELS_Y, LABEL_W, 3 * LABEL_H);
    setCell(l, PANEL_BANNER_CELL, BANNER_X, BANNER_Y, BANNER_W, BANNER_H);

    const int32_t fadeIn = addKeys(l, dldfmt::KEY_ALPHA, {{0, 0, 0}, {FADE_FRAMES - 1, 255, 0}});
    const int32_t fadeOut = addKeys(l, dldfmt::KEY_ALPHA, {{0, 255, 0}, {FADE_FRAMES - 1, 0, 0}});
    const int32_t blink = addKeys(l, dldfmt::KEY_ALPHA, {{0, 255, 0}, {15, 96, 0}, {29, 255, 0}});
    // Score list: in, loop and out; single play shows four rows, battle two.
    scoreLayer(l, 14, ROWS, FADE_FRAMES, fadeIn);
    scoreLayer(l, 15, 2, FADE_FRAMES, fadeIn);
    scoreLayer(l, 19, ROWS, 2, dldw::DEFAULT_KEYS);
    scoreLayer(l, 20, 2, 2, dldw::DEFAULT_KEYS);
    scoreLayer(l, 23, ROWS, FADE_FRAMES, fadeOut);
    scoreLayer(l, 24, 2, FADE_FRAMES, fadeOut);
    // The rank badge: the rank strip's element at the layer's origin, which the event places.
    // It pops about its own centre, so that it stays clear of the figure beside it.
    {
        dldw::Layer& layer = resetLayer(l, 31, 30);
        constexpr int32_t POP = 130;
        const int32_t pop = addKeys(l, dldfmt::KEY_SCALE, {{0, POP, POP}, {10, 100, 100}});
        const int32_t dx = -static_cast<int32_t>(RANK_W) * (POP - 100) / 200;
        const int32_t dy = -static_cast<int32_t>(RANK_H) * (POP - 100) / 200;
        const int32_t origin = addKeys(l, dldfmt::KEY_POSITION, {{0, dx, dy}, {10, 0, 0}});
        layer.tracks.push_back(track(55, 30, origin, pop, dldw::DEFAULT_KEYS));
    }
    // The new-record banner: in, loop, out.
    bannerLayer(l, 9, FADE_FRAMES, fadeIn);
    bannerLayer(l, 10, 30, blink);
    // Some events hold the out layer on its last frame. The player shows a held layer at its last
    // frame's time in whole milliseconds, which falls within the frame before: the banner's out
    // ends with two frames at alpha 0.
    bannerLayer(l, 12, FADE_FRAMES + 1, fadeOut);
}

void paintArenaResultPanel(Canvas& c) {
    // Row backgrounds: plain above, highlighted below.
    const auto row = [&c](const uint32_t y, const uint32_t edge, const uint32_t ground) {
        c.fill(ROW_X, static_cast<int32_t>(y), ROW_W, ROW_H, OPAQUE | edge);
        c.fill(ROW_X + 2, static_cast<int32_t>(y + 2), ROW_W - 4, ROW_H - 4, OPAQUE | ground);
    };
    row(ROW_Y, ROW_EDGE_RGB, ROW_RGB);
    row(ROW_Y + ROW_H, HIGHLIGHT_EDGE_RGB, HIGHLIGHT_RGB);
    for (uint32_t i = 0; i < 3; ++i) {
        drawTextCentred(c, LABELS_X, static_cast<int32_t>(LABELS_Y + i * LABEL_H), LABEL_W, LABEL_H,
                        ENTRANT_LABELS[i], LABEL_SCALE, i == 0 ? BEST_LABEL_RGB : LABEL_RGB);
    }
    const char* const heads[2] = {"R1", "R2"};
    for (uint32_t i = 0; i < 2; ++i) {
        drawTextCentred(c, HEADS_X + 3 * HEAD_W, static_cast<int32_t>(HEADS_Y + i * HEAD_H), HEAD_W,
                        HEAD_H, heads[i], LABEL_SCALE, LABEL_RGB);
    }
    drawTextCentred(c, TOTAL_X, TOTAL_Y + 2 * TOTAL_H, TOTAL_W, TOTAL_H, "TOTAL", LABEL_SCALE,
                    LABEL_RGB);
    // The track events' best-of-two column.
    drawTextCentred(c, TOTAL_X, TOTAL_Y + TOTAL_H, TOTAL_W, TOTAL_H, "BEST", LABEL_SCALE,
                    LABEL_RGB);
    drawTextCentred(c, BANNER_X, BANNER_Y, BANNER_W, BANNER_H, "NEW RECORD", BANNER_SCALE,
                    BANNER_RGB);
}

} // namespace zqds
