// The events' own art: the player markers (layout 54 with texture 55: layer 0 "1P" in red,
// layer 1 "2P" in blue, each drawn for the marker's 150 x 200 render target) and the loading
// banners (layout 62: layers 1 to 10 show textures 63 to 72, each naming its event where the
// background shows the banner).
#include "tools/dataset/DataSetEventArt.h"

#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <stdexcept>

namespace zqds {

namespace {

constexpr uint32_t NR_EVENTS = 10;
constexpr uint32_t OPAQUE = 0xFF000000u;

// A marker: what the 150 x 200 target holds, side by side in the sheet.
constexpr uint16_t MARKER_W = 150;
constexpr uint16_t MARKER_H = 200;
constexpr uint32_t MARKER_SHEET_W = 512;
constexpr uint32_t MARKER_SHEET_H = 256;
constexpr uint32_t MARKER_SCALE = 9;
struct Marker {
    const char* text;
    uint32_t rgb;
};
constexpr Marker MARKERS[2] = {{"1P", 0xE02020}, {"2P", 0x2050E0}};

// A banner: 512 x 128, where the background places its layer (top centre of the screen).
constexpr uint16_t BANNER_W = 512;
constexpr uint16_t BANNER_H = 128;
constexpr int32_t BANNER_X = 256;
constexpr int32_t BANNER_Y = 48;
constexpr uint32_t BANNER_RGB = 0x182848;
constexpr uint32_t BANNER_MAX_SCALE = 8;
constexpr uint32_t LOADING_SCALE = 2;
constexpr uint32_t BANNER_LAYERS = 12;

std::vector<uint8_t> build(const dldw::Layout& layout) {
    std::vector<uint8_t> image;
    std::string error;
    if (!dldw::build(layout, image, &error)) {
        throw std::runtime_error("event art layout: " + error);
    }
    return image;
}

dldw::Layer still(const uint16_t cell, const uint16_t w, const uint16_t h, const int32_t keys) {
    dldw::Layer layer;
    layer.width = w;
    layer.height = h;
    layer.rate = 60;
    layer.frames = 2;
    dldw::Track track;
    track.index = cell;
    track.first = 0;
    track.end = 2;
    track.keys[dldfmt::KEY_POSITION] = keys;
    layer.tracks.push_back(track);
    return layer;
}

std::vector<uint8_t> makeMarkerLayout() {
    dldw::Layout layout;
    layout.textures = 1;
    for (uint16_t m = 0; m < 2; ++m) {
        layout.cells.push_back({0, static_cast<uint16_t>(m * MARKER_W), 0, MARKER_W, MARKER_H});
        layout.layers.push_back(still(m, MARKER_W, MARKER_H, dldw::DEFAULT_KEYS));
    }
    return build(layout);
}

// Each marker: a plate in the player's colour with its label, and a point below towards the
// head; the rest stays transparent.
std::vector<uint8_t> makeMarkerArt() {
    Canvas c(MARKER_SHEET_W, MARKER_SHEET_H);
    for (uint32_t m = 0; m < 2; ++m) {
        const int32_t x0 = static_cast<int32_t>(m * MARKER_W);
        const uint32_t colour = OPAQUE | MARKERS[m].rgb;
        c.fill(x0 + 5, 5, MARKER_W - 10, 120, OPAQUE | 0xFFFFFF);
        c.fill(x0 + 9, 9, MARKER_W - 18, 112, colour);
        drawTextCentred(c, x0 + 9, 9, MARKER_W - 18, 112, MARKERS[m].text, MARKER_SCALE, 0xFFFFFF);
        for (int32_t row = 0; row < 60; ++row) {
            const int32_t half = 30 - row / 2;
            c.fill(x0 + MARKER_W / 2 - half, 125 + row, 2 * half, 1, colour);
        }
    }
    return canvasPng(c);
}

dldw::Layer empty() {
    dldw::Layer layer;
    layer.width = 64;
    layer.height = 64;
    return layer;
}

std::vector<uint8_t> makeBannerLayout() {
    dldw::Layout layout;
    layout.textures = NR_EVENTS;
    layout.keyTracks.push_back({dldfmt::KEY_POSITION, {{0, BANNER_X, BANNER_Y}}});
    // Layer 0 and 11 show nothing; layer 1 + e names event e.
    layout.cells.push_back({dldfmt::CELL_NO_TEXTURE, 0, 0, 1, 1});
    layout.layers.push_back(empty());
    for (uint32_t e = 0; e < NR_EVENTS; ++e) {
        layout.cells.push_back({e, 0, 0, BANNER_W, BANNER_H});
        layout.layers.push_back(still(static_cast<uint16_t>(e + 1), BANNER_W, BANNER_H, 0));
    }
    while (layout.layers.size() < BANNER_LAYERS) {
        layout.layers.push_back(empty());
    }
    return build(layout);
}

std::vector<uint8_t> makeBannerArt(const uint32_t event) {
    Canvas c(BANNER_W, BANNER_H);
    c.fill(0, 0, BANNER_W, BANNER_H, OPAQUE | 0xFFFFFF);
    c.fill(3, 3, BANNER_W - 6, BANNER_H - 6, OPAQUE | BANNER_RGB);
    const std::string title = EVENT_TITLES[event];
    uint32_t scale = BANNER_MAX_SCALE;
    while (scale > 1 && textWidth(title, scale) > BANNER_W - 24u) {
        --scale;
    }
    drawTextCentred(c, 0, 8, BANNER_W, BANNER_H - 40, title, scale, WHITE_RGB);
    drawTextCentred(c, 0, BANNER_H - 36, BANNER_W, 28, "NOW LOADING", LOADING_SCALE,
                    BEST_LABEL_RGB);
    return canvasPng(c);
}

} // namespace

bool isEventArtRow(const uint32_t row) {
    return row == manifest_row::MARKER_LAYOUT || row == manifest_row::art::MARKER_ART ||
           row == manifest_row::LOADING_LAYOUT ||
           (row >= manifest_row::art::FIRST_BANNER_ART &&
            row < manifest_row::art::FIRST_BANNER_ART + NR_EVENTS);
}

std::vector<uint8_t> makeEventArtMember(const uint32_t row) {
    if (row == manifest_row::MARKER_LAYOUT) {
        return makeMarkerLayout();
    }
    if (row == manifest_row::art::MARKER_ART) {
        return makeMarkerArt();
    }
    if (row == manifest_row::LOADING_LAYOUT) {
        return makeBannerLayout();
    }
    return makeBannerArt(row - manifest_row::art::FIRST_BANNER_ART);
}

} // namespace zqds
