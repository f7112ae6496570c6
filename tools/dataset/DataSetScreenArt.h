// The front-end screens' drawing kit for the data set: a layout with one atlas texture whose
// cells a shelf packer places, texts and boxes drawn on it, layers that show, slide or stretch
// cells over the 1024 x 768 screen. Used by the screens' writers (DataSetScreens,
// DataSetResults).
#pragma once

#include "dorvanex/dld/CDldFormat.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace zqds::screen_art {

inline constexpr uint32_t OPAQUE = 0xFF000000u;
inline constexpr uint32_t NO_TEXTURE = 0x80000000u;
inline constexpr int32_t SCREEN_W = 1024;
inline constexpr int32_t SCREEN_H = 768;
// Frames of a layer that plays once, of a loop, and of a wheel move.
inline constexpr uint32_t ONCE_FRAMES = 24;
inline constexpr uint32_t LOOP_FRAMES = 60;
inline constexpr uint32_t MOVE_FRAMES = 6;
inline constexpr uint32_t GOLD_RGB = 0xFFD040;
inline constexpr uint32_t GREY_RGB = 0x808080;
// The continue screen's ground, which the shared background holds while the next screen loads.
inline constexpr uint32_t CONTINUE_GROUND_FROM = 0x301010;
inline constexpr uint32_t CONTINUE_GROUND_TO = 0x100818;

// A layout and its atlas being drawn: cells come from a shelf packer over the atlas.
class ScreenArt {
public:
    ScreenArt(const uint32_t atlasW, const uint32_t atlasH, const uint32_t fixedCells)
        : m_canvas(atlasW, atlasH) {
        m_layout.textures = 1;
        m_layout.cells.assign(fixedCells, dldw::Cell{NO_TEXTURE, 0, 0, 1, 1});
    }
    Canvas& canvas() { return m_canvas; }

    // A free rectangle of the atlas as a cell (appended, or at the fixed index).
    uint32_t area(const uint32_t w, const uint32_t h, const int32_t at = -1) {
        if (m_x + w > m_canvas.width) {
            m_x = 0;
            m_y += m_rowH + 2;
            m_rowH = 0;
        }
        if (m_y + h > std::min(m_limitY, m_canvas.height)) {
            throw std::runtime_error("screen atlas full");
        }
        const dldw::Cell cell{0, static_cast<uint16_t>(m_x), static_cast<uint16_t>(m_y),
                              static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
        m_x += w + 2;
        m_rowH = std::max(m_rowH, h);
        if (at >= 0) {
            m_layout.cells.at(static_cast<size_t>(at)) = cell;
            return static_cast<uint32_t>(at);
        }
        m_layout.cells.push_back(cell);
        return static_cast<uint32_t>(m_layout.cells.size() - 1);
    }
    const dldw::Cell& cell(const uint32_t i) const { return m_layout.cells.at(i); }
    void setCell(const uint32_t i, const dldw::Cell& c) { m_layout.cells.at(i) = c; }
    // Keeps the atlas above y free (the event select's side panels).
    void limitY(const uint32_t y) { m_limitY = y; }

    // A text on a ground box (ground 0: none), padded.
    uint32_t text(const std::string& t, const uint32_t scale, const uint32_t rgb,
                  const uint32_t ground = 0, const int32_t at = -1, const uint32_t minW = 0) {
        const uint32_t w = std::max(textWidth(t, scale) + 16, minW);
        const uint32_t h = textHeight(scale) + 12;
        const uint32_t c = area(w, h, at);
        const dldw::Cell& r = cell(c);
        if (ground != 0) {
            m_canvas.fill(r.x, r.y, r.width, r.height, ground);
        }
        drawTextCentred(m_canvas, r.x, r.y, r.width, r.height, t, scale, rgb);
        return c;
    }
    uint32_t box(const uint32_t w, const uint32_t h, const uint32_t argb, const int32_t at = -1) {
        const uint32_t c = area(w, h, at);
        m_canvas.fill(cell(c).x, cell(c).y, w, h, argb);
        return c;
    }
    // A frame of the given border width, clear inside.
    uint32_t outline(const uint32_t w, const uint32_t h, const uint32_t border, const uint32_t argb,
                     const int32_t at = -1) {
        const uint32_t c = area(w, h, at);
        const int32_t x = cell(c).x, y = cell(c).y;
        const int32_t iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
        const int32_t b = static_cast<int32_t>(border);
        m_canvas.fill(x, y, iw, b, argb);
        m_canvas.fill(x, y + ih - b, iw, b, argb);
        m_canvas.fill(x, y, b, ih, argb);
        m_canvas.fill(x + iw - b, y, b, ih, argb);
        return c;
    }

    dldw::Layer& layer(const uint32_t i, const uint32_t frames) {
        if (m_layout.layers.size() <= i) {
            m_layout.layers.resize(i + 1, emptyLayer());
        }
        dldw::Layer& l = m_layout.layers[i];
        l = emptyLayer();
        l.frames = frames;
        return l;
    }
    // The cell at (x, y) on the layer for its frames [first, end) (end 0: all of them).
    void place(const uint32_t layerIndex, const uint32_t c, const int32_t x, const int32_t y,
               const int16_t first = 0, int16_t end = 0) {
        dldw::Layer& l = m_layout.layers.at(layerIndex);
        dldw::Track t;
        t.index = static_cast<uint16_t>(c);
        t.first = first;
        t.end = end != 0 ? end : static_cast<int16_t>(l.frames);
        t.keys[dldfmt::KEY_POSITION] = keys(dldfmt::KEY_POSITION, {{0, x, y}});
        l.tracks.push_back(t);
    }
    // The cell moving from one place to another over the layer's frames.
    void slide(const uint32_t layerIndex, const uint32_t c, const int32_t x0, const int32_t y0,
               const int32_t x1, const int32_t y1) {
        dldw::Layer& l = m_layout.layers.at(layerIndex);
        dldw::Track t;
        t.index = static_cast<uint16_t>(c);
        t.end = static_cast<int16_t>(l.frames);
        t.keys[dldfmt::KEY_POSITION] =
            keys(dldfmt::KEY_POSITION, {{0, x0, y0}, {static_cast<int16_t>(l.frames - 1), x1, y1}});
        l.tracks.push_back(t);
    }
    // A cell scaled (percent) at the origin: the backgrounds.
    void stretch(const uint32_t layerIndex, const uint32_t c, const int32_t sx, const int32_t sy) {
        stretchAt(layerIndex, c, 0, 0, sx, sy);
    }
    // A cell scaled (percent) with its top left at (x, y).
    void stretchAt(const uint32_t layerIndex, const uint32_t c, const int32_t x, const int32_t y,
                   const int32_t sx, const int32_t sy) {
        dldw::Layer& l = m_layout.layers.at(layerIndex);
        dldw::Track t;
        t.index = static_cast<uint16_t>(c);
        t.end = static_cast<int16_t>(l.frames);
        t.keys[dldfmt::KEY_POSITION] = keys(dldfmt::KEY_POSITION, {{0, x, y}});
        t.keys[dldfmt::KEY_SCALE] = keys(dldfmt::KEY_SCALE, {{0, sx, sy}});
        l.tracks.push_back(t);
    }
    // Every layer up to count exists (the others show nothing for one frame).
    void reserveLayers(const uint32_t count) {
        if (m_layout.layers.size() < count) {
            m_layout.layers.resize(count, emptyLayer());
        }
    }
    std::vector<uint8_t> layoutImage() const {
        std::vector<uint8_t> image;
        std::string error;
        if (!dldw::build(m_layout, image, &error)) {
            throw std::runtime_error("screen layout: " + error);
        }
        return image;
    }
    std::vector<uint8_t> atlasImage() const { return canvasPng(m_canvas); }

private:
    static dldw::Layer emptyLayer() {
        dldw::Layer l;
        l.width = SCREEN_W;
        l.height = SCREEN_H;
        l.rate = 60;
        l.frames = 1;
        return l;
    }
    int32_t keys(const uint32_t kind, const std::vector<dldw::Key>& k) {
        m_layout.keyTracks.push_back({kind, k});
        return static_cast<int32_t>(m_layout.keyTracks.size() - 1);
    }

    Canvas m_canvas;
    dldw::Layout m_layout;
    uint32_t m_x = 0, m_y = 0, m_rowH = 0;
    uint32_t m_limitY = 1u << 30;
};

inline int32_t centred(const ScreenArt& art, const uint32_t c) {
    return (SCREEN_W - static_cast<int32_t>(art.cell(c).width)) / 2;
}

// A 64 x 64 cell of a ramp between two colours, for a ground.
inline uint32_t rampCell(ScreenArt& art, const uint32_t from, const uint32_t to) {
    const uint32_t c = art.area(64, 64);
    art.canvas().ramp(art.cell(c).x, art.cell(c).y, 64, 64, from, to);
    return c;
}

// A ground cell stretched over the whole screen on a layer.
inline void ground(ScreenArt& art, const uint32_t layerIndex, const uint32_t ramp) {
    art.stretch(layerIndex, ramp, 1600, 1200);
}

// A dark blue ramp stretched over the screen.
inline void addBackground(ScreenArt& art, const uint32_t layerIndex, const uint32_t from,
                          const uint32_t to) {
    const uint32_t c = rampCell(art, from, to);
    art.layer(layerIndex, LOOP_FRAMES);
    ground(art, layerIndex, c);
}

} // namespace zqds::screen_art
