#include "DataSetTrackPanels.h"

#include "DataSetHud.h"
#include "DataSetPanelParts.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "zq/math/ZqNumeric.h"

#include <algorithm>
#include <cmath>

namespace zqds {
// A named namespace: the builder's files are compiled several to a unit.
namespace track_panels {

using panel_parts::addKeys;
using panel_parts::at;
using panel_parts::layer;
using panel_parts::track;

constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t NO_TEXTURE = dldfmt::CELL_NO_TEXTURE;

// Art places on the panel's parts texture: {x, y, w, h}.
struct Rect {
    uint16_t x, y, w, h;
};
// The long jump's speed bar: the fill is the panel gauge's bar (cell 225's art); the level line
// is the bottom of a cell as tall as the bar, which the event moves up to the fill level.
constexpr Rect BAR_ART{24, 0, 16, 100};
constexpr Rect LEVEL_ART{44, 20, 16, 100};
constexpr uint16_t LEVEL_LINE_H = 5;
// The javelin's power gauge: a lower bar, a quarter ring, an upper bar, each as fill, shine
// and empty back; the angle dial and its needle.
constexpr uint16_t THICK = 12, RING = 24, LOWER_W = 64, UPPER_H = 48;
constexpr Rect LOWER_FILL{140, 106, LOWER_W, THICK};
constexpr Rect LOWER_SHINE{140, 120, LOWER_W, THICK};
constexpr Rect LOWER_BACK{140, 134, LOWER_W, THICK};
constexpr Rect MIDDLE_FILL{206, 106, RING, RING};
constexpr Rect MIDDLE_SHINE{232, 106, RING, RING};
constexpr Rect MIDDLE_BACK{206, 132, RING, RING};
constexpr Rect UPPER_FILL{140, 148, THICK, UPPER_H};
constexpr Rect UPPER_SHINE{154, 148, THICK, UPPER_H};
constexpr Rect UPPER_BACK{168, 148, THICK, UPPER_H};
constexpr uint16_t DIAL_R = 40;
constexpr Rect DIAL_ART{182, 158, DIAL_R, DIAL_R};
constexpr Rect NEEDLE_ART{236, 134, 4, DIAL_R};
constexpr uint32_t FILL_FROM_RGB = 0xF0C020, FILL_TO_RGB = 0xFF3020, SHINE_RGB = 0xFFF0C0;
constexpr uint32_t BACK_RGB = 0x303848, DIAL_RGB = 0x203050, NEEDLE_RGB = 0xFFE040;
constexpr uint32_t LEVEL_RGB = 0xFFFFFF;

// Free cells of layout 50 for what the callbacks draw as the layout has them.
constexpr uint32_t CELL_BAR = 159;
constexpr uint32_t CELL_GAUGE_FRAME = 224, CELL_MAX = 110;
constexpr uint32_t CELL_LOWER_BACK = 176, CELL_MIDDLE_BACK = 177, CELL_UPPER_BACK = 178;
constexpr uint32_t CELL_DIAL = 170, CELL_NEEDLE = 171;
constexpr uint32_t MIN_CELLS = 270;

// Long jump: the intro layers that place the bars, {layer, anchor, x, y}; the bars' layers.
struct Anchor {
    uint32_t layer, cell;
    int32_t x, y;
};
// At the right edge, clear of the jumper whom the cameras keep near the middle.
constexpr Anchor BAR_ANCHORS[] = {
    {longjump::layer::GAUGE_SINGLE, longjump::cell::BAR_ANCHOR_1, 960, 300},
    {longjump::layer::GAUGE_BATTLE, longjump::cell::BAR_ANCHOR_1, 960, 120},
    {longjump::layer::GAUGE_BATTLE, longjump::cell::BAR_ANCHOR_2, 960, 504}};
constexpr int16_t BAR_FRAMES = 30, INTRO_FRAMES = 30;
constexpr int32_t BAR_SCALE = 150;

// Javelin: root layers, the anchors' places by player (angle, to-throw, power).
constexpr uint32_t ROOT_SINGLE = 62, ROOT_BATTLE = 82;
constexpr uint32_t GAUGE_ANGLE = 20, GAUGE_TO_THROW = 21, GAUGE_POWER = 22;
// The battle splits the screen side by side: each player's gauges stand low in its own half,
// where single play has them.
constexpr int32_t DIAL_AT_SINGLE[2] = {64, 700};
constexpr int32_t GAUGE_AT_SINGLE[2] = {48, 556};
constexpr int32_t HALF_W = 512;
constexpr int32_t DIAL_AT[2][2] = {{DIAL_AT_SINGLE[0], DIAL_AT_SINGLE[1]},
                                   {HALF_W + DIAL_AT_SINGLE[0], DIAL_AT_SINGLE[1]}};
constexpr int32_t GAUGE_AT[2][2] = {{GAUGE_AT_SINGLE[0], GAUGE_AT_SINGLE[1]},
                                    {HALF_W + GAUGE_AT_SINGLE[0], GAUGE_AT_SINGLE[1]}};
constexpr int32_t GAUGE_SCALE = 200;
constexpr int16_t POWER_FRAMES = 60, TO_THROW_FRAMES = 30;
// The angle sweeps a quarter turn in 1400 ms; the layer plays at 60 / 91 of its rate.
constexpr int16_t ANGLE_FRAMES = 56;

void cell(dldw::Layout& l, const uint32_t i, const uint32_t texture, const Rect& r) {
    l.cells.at(i) = {texture, r.x, r.y, r.w, r.h};
}

dldw::Track withKeys(dldw::Track t, const int32_t rotation, const int32_t pivot,
                     const int32_t alpha = dldw::DEFAULT_KEYS) {
    t.keys[dldfmt::KEY_ROTATION] = rotation;
    t.keys[dldfmt::KEY_PIVOT] = pivot;
    t.keys[dldfmt::KEY_ALPHA] = alpha;
    return t;
}

void addLongJump(dldw::Layout& l, const uint32_t parts) {
    using namespace longjump;
    cell(l, CELL_BAR, parts, BAR_ART);
    cell(l, cell::BAR_LINE, parts, LEVEL_ART);
    for (const Anchor& a : BAR_ANCHORS) {
        dldw::Layer& intro = l.layers.at(a.layer);
        intro.frames = std::max<uint32_t>(intro.frames, INTRO_FRAMES);
        intro.tracks.push_back(track(a.cell, INTRO_FRAMES, at(l, a.x, a.y)));
    }
    const int32_t big = addKeys(l, dldfmt::KEY_SCALE, {{0, BAR_SCALE, BAR_SCALE}});
    const int32_t blink = addKeys(l, dldfmt::KEY_ALPHA, {{0, 255, 0}, {14, 64, 0}, {29, 255, 0}});
    const int32_t edge = -2 * BAR_SCALE / 100;
    for (const uint32_t index : {layer::BAR_RUN, layer::BAR_TAKE_OFF, layer::BAR_WINDOW}) {
        dldw::Layer& bar = layer(l, index, BAR_FRAMES);
        // The layout player draws later tracks first: the frame goes last.
        bar.tracks.push_back(track(cell::BAR_LINE, BAR_FRAMES, at(l, 0, 0), big));
        bar.tracks.push_back(track(CELL_BAR, BAR_FRAMES, at(l, 0, 0), big));
        if (index == layer::BAR_WINDOW) {
            dldw::Track max = track(CELL_MAX, BAR_FRAMES, at(l, -6, -30), big);
            max.keys[dldfmt::KEY_ALPHA] = blink;
            bar.tracks.push_back(max);
        }
        bar.tracks.push_back(track(CELL_GAUGE_FRAME, BAR_FRAMES, at(l, edge, edge), big));
    }
}

// The power gauge's tracks on a layer: lower bar along the bottom, the ring at its right end
// turning upwards, the upper bar above the ring turned half round, so that filling its cell
// from the top fills it upwards on the screen; each part's fill, shine and back.
void addGaugeTracks(dldw::Layout& l, dldw::Layer& g, const int16_t frames) {
    using namespace javelin::hud_cell;
    const int32_t s = GAUGE_SCALE;
    const int32_t scale = addKeys(l, dldfmt::KEY_SCALE, {{0, s, s}});
    const int32_t half = addKeys(l, dldfmt::KEY_ROTATION, {{0, 180, 0}});
    const int32_t lowerY = (UPPER_H + RING - THICK) * s / 100;
    const int32_t ringX = LOWER_W * s / 100;
    const int32_t ringY = UPPER_H * s / 100;
    const int32_t upperX = (LOWER_W + RING) * s / 100;
    const auto part = [&](const uint32_t c, const int32_t x, const int32_t y, const bool turned) {
        dldw::Track t = track(c, frames, at(l, x, y), scale);
        if (turned) {
            t = withKeys(t, half, dldw::DEFAULT_KEYS);
        }
        g.tracks.push_back(t);
    };
    for (const uint32_t i : {1u, 0u}) {
        part(UPPER[i], upperX, ringY, true);
        part(MIDDLE[i], ringX, ringY, false);
        part(LOWER[i], 0, lowerY, false);
    }
    part(CELL_UPPER_BACK, upperX, ringY, true);
    part(CELL_MIDDLE_BACK, ringX, ringY, false);
    part(CELL_LOWER_BACK, 0, lowerY, false);
}

void addJavelin(dldw::Layout& l, const uint32_t parts) {
    using namespace javelin::hud_cell;
    cell(l, LOWER[0], parts, LOWER_FILL);
    cell(l, LOWER[1], parts, LOWER_SHINE);
    cell(l, CELL_LOWER_BACK, parts, LOWER_BACK);
    cell(l, MIDDLE[0], parts, MIDDLE_FILL);
    cell(l, MIDDLE[1], parts, MIDDLE_SHINE);
    cell(l, CELL_MIDDLE_BACK, parts, MIDDLE_BACK);
    cell(l, UPPER[0], parts, UPPER_FILL);
    cell(l, UPPER[1], parts, UPPER_SHINE);
    cell(l, CELL_UPPER_BACK, parts, UPPER_BACK);
    cell(l, CELL_DIAL, parts, DIAL_ART);
    cell(l, CELL_NEEDLE, parts, NEEDLE_ART);
    // Root anchors: angle, to-throw and power of player 1 (ids 15, 17, 19) and 2 (16, 18, 20).
    for (const uint32_t root : {ROOT_SINGLE, ROOT_BATTLE}) {
        dldw::Layer& r = l.layers.at(root);
        r.frames = std::max<uint32_t>(r.frames, INTRO_FRAMES);
        // Through the whole root layer, however long its title stands.
        const auto frames = static_cast<int16_t>(r.frames);
        for (uint32_t p = 0; p < 2; ++p) {
            const bool single = root == ROOT_SINGLE;
            const int32_t* const dial = single ? DIAL_AT_SINGLE : DIAL_AT[p];
            const int32_t* const gauge = single ? GAUGE_AT_SINGLE : GAUGE_AT[p];
            r.tracks.push_back(track(ANCHOR_FIRST + p, frames, at(l, dial[0], dial[1])));
            r.tracks.push_back(track(ANCHOR_FIRST + 2 + p, frames, at(l, gauge[0], gauge[1])));
            r.tracks.push_back(track(ANCHOR_FIRST + 4 + p, frames, at(l, gauge[0], gauge[1])));
        }
    }
    addGaugeTracks(l, layer(l, GAUGE_POWER, POWER_FRAMES), POWER_FRAMES);
    {
        // The full gauge before the throw: the same parts, blinking.
        dldw::Layer& g = layer(l, GAUGE_TO_THROW, TO_THROW_FRAMES);
        addGaugeTracks(l, g, TO_THROW_FRAMES);
        const int32_t blink =
            addKeys(l, dldfmt::KEY_ALPHA, {{0, 255, 0}, {9, 96, 0}, {19, 255, 0}, {29, 96, 0}});
        for (dldw::Track& t : g.tracks) {
            t.keys[dldfmt::KEY_ALPHA] = blink;
        }
    }
    {
        // The angle dial: a quarter disc whose corner is the layer's origin, and the needle
        // turning from flat (pointing ahead) to upright over the sweep.
        dldw::Layer& a = layer(l, GAUGE_ANGLE, ANGLE_FRAMES);
        const int32_t s = GAUGE_SCALE;
        const int32_t scale = addKeys(l, dldfmt::KEY_SCALE, {{0, s, s}});
        const int32_t turn =
            addKeys(l, dldfmt::KEY_ROTATION, {{0, 90, 0}, {ANGLE_FRAMES - 1, 0, 0}});
        const int32_t foot = addKeys(l, dldfmt::KEY_PIVOT, {{0, NEEDLE_ART.w / 2, DIAL_R}});
        a.tracks.push_back(
            withKeys(track(CELL_NEEDLE, ANGLE_FRAMES, at(l, 0, 0), scale), turn, foot));
        a.tracks.push_back(track(CELL_DIAL, ANGLE_FRAMES, at(l, 0, -DIAL_R * s / 100), scale));
    }
}

// A quarter ring about the rectangle's top left corner, radii inner to outer.
void ring(Canvas& c, const Rect& r, const uint32_t inner, const uint32_t outer, const uint32_t rgb,
          const bool shine) {
    for (uint32_t y = 0; y < r.h; ++y) {
        for (uint32_t x = 0; x < r.w; ++x) {
            const float d = std::sqrt(static_cast<float>(x * x + y * y)) + 0.5f;
            const float mid = 0.5f * static_cast<float>(inner + outer);
            const bool in = d >= static_cast<float>(inner) && d <= static_cast<float>(outer);
            if (in && (!shine || d >= mid + 2.0f)) {
                c.put(r.x + static_cast<int32_t>(x), r.y + static_cast<int32_t>(y), OPAQUE | rgb);
            }
        }
    }
}

void fillRect(Canvas& c, const Rect& r, const uint32_t rgb) {
    c.fill(r.x, r.y, r.w, r.h, OPAQUE | rgb);
}

void addPanels(dldw::Layout& l, const uint32_t parts) {
    if (l.cells.size() < MIN_CELLS) {
        l.cells.resize(MIN_CELLS, dldw::Cell{NO_TEXTURE, 0, 0, 1, 1});
    }
    addLongJump(l, parts);
    addJavelin(l, parts);
}

void paintParts(Canvas& c) {
    c.fill(LEVEL_ART.x, LEVEL_ART.y + LEVEL_ART.h - LEVEL_LINE_H, LEVEL_ART.w, LEVEL_LINE_H,
           OPAQUE | LEVEL_RGB);
    c.ramp(LOWER_FILL.x, LOWER_FILL.y, LOWER_FILL.w, LOWER_FILL.h, FILL_FROM_RGB, FILL_TO_RGB);
    c.fill(LOWER_SHINE.x, LOWER_SHINE.y + 2, LOWER_SHINE.w, 3, OPAQUE | SHINE_RGB);
    fillRect(c, LOWER_BACK, BACK_RGB);
    ring(c, MIDDLE_FILL, THICK, RING, FILL_TO_RGB, false);
    ring(c, MIDDLE_SHINE, THICK, RING, SHINE_RGB, true);
    ring(c, MIDDLE_BACK, THICK, RING, BACK_RGB, false);
    fillRect(c, UPPER_FILL, FILL_TO_RGB);
    c.fill(UPPER_SHINE.x + 7, UPPER_SHINE.y, 3, UPPER_SHINE.h, OPAQUE | SHINE_RGB);
    fillRect(c, UPPER_BACK, BACK_RGB);
    // The dial: a quarter disc about its bottom left corner, with tick lines every 30 degrees.
    for (uint32_t y = 0; y < DIAL_R; ++y) {
        for (uint32_t x = 0; x < DIAL_R; ++x) {
            const uint32_t dy = DIAL_R - 1 - y;
            if (x * x + dy * dy < DIAL_R * DIAL_R) {
                c.put(DIAL_ART.x + static_cast<int32_t>(x), DIAL_ART.y + static_cast<int32_t>(y),
                      OPAQUE | DIAL_RGB);
            }
        }
    }
    for (const float degrees : {0.0f, 30.0f, 60.0f, 90.0f}) {
        const float a = degrees * ZQ_PI / 180.0f;
        for (uint32_t r = DIAL_R - 10; r < DIAL_R - 1; ++r) {
            const auto x = static_cast<int32_t>(std::cos(a) * static_cast<float>(r));
            const auto y = static_cast<int32_t>(std::sin(a) * static_cast<float>(r));
            c.put(DIAL_ART.x + x, DIAL_ART.y + DIAL_R - 1 - y, OPAQUE | WHITE_RGB);
        }
    }
    fillRect(c, NEEDLE_ART, NEEDLE_RGB);
}

void addRows(dldw::Layout& l) {
    // The result rows' frame: the place strip at the layer's origin (the event cuts the frame
    // and places the row). The highlighted row plays layer 31, the rank badge.
    constexpr uint32_t ROW_LAYER = 32;
    constexpr int16_t ROW_FRAMES = 30;
    if (l.layers.size() <= ROW_LAYER) {
        l.layers.resize(ROW_LAYER + 1);
    }
    l.layers.at(ROW_LAYER) = dldw::Layer{};
    layer(l, ROW_LAYER, ROW_FRAMES)
        .tracks.push_back(track(javelin::hud_cell::STRIP, ROW_FRAMES, at(l, 0, 0)));
}

} // namespace track_panels

void addTrackPanels(dldw::Layout& layout, const uint32_t parts) {
    track_panels::addPanels(layout, parts);
}

void paintTrackPanelParts(Canvas& parts) {
    track_panels::paintParts(parts);
}

void addTrackBoardRows(dldw::Layout& layout) {
    track_panels::addRows(layout);
}

} // namespace zqds
