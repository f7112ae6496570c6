// Layouts: plain coloured cells with the layers and cells the game addresses, and the
// countdown's rolling digits.
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dld/DldWriter.h"

#include <stdexcept>

namespace zqds {

namespace {

using namespace part;

// Layouts and how many layers and cells the game addresses in them.
struct LayoutShape {
    uint32_t row, layers, cells;
};
constexpr LayoutShape LAYOUT_SHAPES[] = {{manifest_row::COUNTDOWN_LAYOUT, 4, 5},
                                         {manifest_row::HUD_LAYOUT, 89, 226}};
constexpr LayoutShape DEFAULT_LAYOUT = {0, 32, 32};

// The countdown layout: layers 1 and 3 roll the previous digits out and the new ones in, at
// three times the digits' size in the screen's top right corner, clear of the event panel's
// plates and records along the top left and middle.
constexpr uint32_t ROLL_FRAMES = 10;
constexpr int32_t COUNTDOWN_SCALE = 300;
constexpr int32_t COUNTDOWN_X = 1024 - 24 - 2 * DIGIT_W * COUNTDOWN_SCALE / 100;
constexpr int32_t COUNTDOWN_Y = 16;
constexpr uint32_t MAX_LAYOUT_TEXTURES = 32;

// The layout's textures are the texture rows that follow it in its archive.
uint32_t texturesAfter(const uint32_t row) {
    const uint32_t archive = getResourceEntry(row).archive;
    const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
    uint32_t n = 0;
    while (n < MAX_LAYOUT_TEXTURES && row + 1 + n < end &&
           getResourceKindOfName(getResourceEntry(row + 1 + n).name) == KIND_TEXTURE) {
        ++n;
    }
    return n;
}

std::vector<uint8_t> buildLayout(const dldw::Layout& layout) {
    std::vector<uint8_t> image;
    std::string error;
    if (!dldw::build(layout, image, &error)) {
        throw std::runtime_error("layout: " + error);
    }
    return image;
}

// The countdown: cells 0..3 the four digit places (their size is the digit step), cell 4 the
// digit sheet; layer 1 moves the previous two digits up and out, layer 3 the new two in from
// below, over ROLL_FRAMES frames; layers 0 and 2 show a cell each.
std::vector<uint8_t> makeCountdownLayout() {
    dldw::Layout layout;
    layout.textures = 1;
    for (uint32_t c = 0; c < 4; ++c) {
        layout.cells.push_back({0, 0, 0, DIGIT_W, DIGIT_H});
    }
    layout.cells.push_back({0, 0, 0, 5 * DIGIT_W, 2 * DIGIT_H});
    // The digits leaving fade out and the arriving ones fade in: the layer is not clipped.
    const auto roll = [&layout](const uint16_t firstCell, const int32_t fromY, const int32_t toY,
                                const int32_t fromAlpha, const int32_t toAlpha) {
        dldw::Layer layer;
        layer.width = 2 * DIGIT_W;
        layer.height = DIGIT_H;
        layer.rate = 60;
        layer.frames = ROLL_FRAMES;
        for (uint16_t k = 0; k < 2; ++k) {
            dldw::Track track;
            track.index = static_cast<uint16_t>(firstCell + k);
            track.first = 0;
            track.end = static_cast<int16_t>(ROLL_FRAMES);
            const int32_t x = COUNTDOWN_X + k * DIGIT_W * COUNTDOWN_SCALE / 100;
            const int32_t y0 = COUNTDOWN_Y + fromY * COUNTDOWN_SCALE / 100;
            const int32_t y1 = COUNTDOWN_Y + toY * COUNTDOWN_SCALE / 100;
            layout.keyTracks.push_back(
                {dldfmt::KEY_POSITION,
                 {{0, x, y0}, {static_cast<int16_t>(ROLL_FRAMES - 1), x, y1}}});
            track.keys[dldfmt::KEY_POSITION] = static_cast<int32_t>(layout.keyTracks.size() - 1);
            layout.keyTracks.push_back(
                {dldfmt::KEY_SCALE, {{0, COUNTDOWN_SCALE, COUNTDOWN_SCALE}}});
            track.keys[dldfmt::KEY_SCALE] = static_cast<int32_t>(layout.keyTracks.size() - 1);
            layout.keyTracks.push_back(
                {dldfmt::KEY_ALPHA,
                 {{0, fromAlpha, 0}, {static_cast<int16_t>(ROLL_FRAMES - 1), toAlpha, 0}}});
            track.keys[dldfmt::KEY_ALPHA] = static_cast<int32_t>(layout.keyTracks.size() - 1);
            layer.tracks.push_back(track);
        }
        return layer;
    };
    const auto still = [](const uint16_t cell) {
        dldw::Layer layer;
        layer.width = DIGIT_W;
        layer.height = DIGIT_H;
        dldw::Track track;
        track.index = cell;
        layer.tracks.push_back(track);
        return layer;
    };
    layout.layers = {still(0), roll(0, 0, -DIGIT_H, 255, 0), still(2), roll(2, DIGIT_H, 0, 0, 255)};
    return buildLayout(layout);
}

} // namespace

std::vector<uint8_t> part::makeLayout(const uint32_t row) {
    if (row == manifest_row::COUNTDOWN_LAYOUT) {
        return makeCountdownLayout();
    }
    LayoutShape shape = DEFAULT_LAYOUT;
    for (const LayoutShape& s : LAYOUT_SHAPES) {
        if (s.row == row) {
            shape = s;
        }
    }
    dldw::Layout layout;
    layout.textures = texturesAfter(row);
    for (uint32_t c = 0; c < shape.cells; ++c) {
        dldw::Cell cell;
        cell.texture = layout.textures == 0 ? 0x80000000u : c % layout.textures;
        cell.width = SMALL_TEXTURE;
        cell.height = SMALL_TEXTURE;
        layout.cells.push_back(cell);
    }
    for (uint32_t l = 0; l < shape.layers; ++l) {
        dldw::Layer layer;
        layer.width = 64;
        layer.height = 64;
        layer.rate = 60;
        layer.frames = 2;
        dldw::Track track;
        track.index = static_cast<uint16_t>(l % shape.cells);
        track.first = 0;
        track.end = 2;
        layer.tracks.push_back(track);
        layout.layers.push_back(layer);
    }
    return buildLayout(layout);
}

} // namespace zqds
