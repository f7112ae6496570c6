#include "tools/dataset/DataSetClay.h"

#include "dorvanex/dld/CDldFormat.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <algorithm>
#include <cstdlib>

namespace zqds {
namespace {

constexpr uint32_t NO_TEXTURE = dldfmt::CELL_NO_TEXTURE;
constexpr uint32_t OPAQUE = 0xFF000000u;

// Art in the parts texture.
constexpr uint16_t AIM_X = 72, AIM_Y = 24, AIM_SIZE = 64;
constexpr uint16_t LABEL_X = 72, LABEL_Y = 94, LABEL_W = 64, LABEL_H = 20;
// The layers and cells the event plays and reads.
constexpr uint32_t LAYER_VERSUS = 55, LAYER_AIM = 59, LAYER_HITS = 60;
constexpr uint32_t LAYER_INTRO_SINGLE = 65, LAYER_INTRO_BATTLE = 85;
constexpr uint32_t CELL_TENS = 112, CELL_UNITS = 113;
constexpr uint32_t CELL_VERSUS = 158;
constexpr uint32_t ANCHOR_P1 = 78, ANCHOR_P2 = 79;
constexpr int16_t LOOP_FRAMES = 60;
// The aim ring fills its 224-pixel target.
constexpr int32_t AIM_SCALE = 300;
constexpr int32_t AIM_AT = (224 - AIM_SIZE * AIM_SCALE / 100) / 2;
// Digits doubled under the label.
constexpr int32_t DIGIT_SCALE = 200;
constexpr int32_t DIGIT_STEP = 20 * DIGIT_SCALE / 100;
// Where the hit counters stand (pixels of the 1024 x 768 screen): bottom left in single play,
// the left of each half in battle.
constexpr int32_t SINGLE_AT[2] = {40, 640};
constexpr int32_t BATTLE_AT[2][2] = {{40, 270}, {40, 654}};

int32_t addKeys(dldw::Layout& l, const uint32_t kind, const std::vector<dldw::Key>& keys) {
    l.keyTracks.push_back({kind, keys});
    return static_cast<int32_t>(l.keyTracks.size() - 1);
}

int32_t at(dldw::Layout& l, const int32_t x, const int32_t y) {
    return addKeys(l, dldfmt::KEY_POSITION, {{0, x, y}});
}

dldw::Track track(const uint32_t cell, const int16_t end, const int32_t position,
                  const int32_t scale = dldw::DEFAULT_KEYS) {
    dldw::Track t;
    t.index = static_cast<uint16_t>(cell);
    t.first = 0;
    t.end = end;
    t.keys[dldfmt::KEY_POSITION] = position;
    t.keys[dldfmt::KEY_SCALE] = scale;
    return t;
}

dldw::Layer& loopLayer(dldw::Layout& l, const uint32_t i) {
    dldw::Layer& out = l.layers.at(i);
    out = dldw::Layer{};
    out.frames = LOOP_FRAMES;
    out.width = 640;
    out.height = 480;
    return out;
}

} // namespace

void addClayPanel(dldw::Layout& l, const uint32_t parts) {
    if (l.cells.size() < CLAY_PANEL_CELLS) {
        l.cells.resize(CLAY_PANEL_CELLS, dldw::Cell{NO_TEXTURE, 0, 0, 1, 1});
    }
    l.cells.at(CLAY_AIM_CELL) = {parts, AIM_X, AIM_Y, AIM_SIZE, AIM_SIZE};
    l.cells.at(CLAY_HITS_LABEL_CELL) = {parts, LABEL_X, LABEL_Y, LABEL_W, LABEL_H};
    // 59: the aim mark, centred in the billboard's target.
    {
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, AIM_SCALE, AIM_SCALE}});
        loopLayer(l, LAYER_AIM)
            .tracks.push_back(track(CLAY_AIM_CELL, LOOP_FRAMES, at(l, AIM_AT, AIM_AT), large));
    }
    // 60: the hit counter; the event draws the digits of cells 112 and 113 itself.
    {
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, DIGIT_SCALE, DIGIT_SCALE}});
        dldw::Layer& hits = loopLayer(l, LAYER_HITS);
        hits.tracks.push_back(track(CLAY_HITS_LABEL_CELL, LOOP_FRAMES, at(l, 0, 0)));
        hits.tracks.push_back(track(CELL_TENS, LOOP_FRAMES, at(l, 0, LABEL_H + 4), large));
        hits.tracks.push_back(
            track(CELL_UNITS, LOOP_FRAMES, at(l, DIGIT_STEP, LABEL_H + 4), large));
    }
    // 55: "VS" in the middle of the split.
    {
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, 200, 200}});
        l.layers.at(LAYER_VERSUS) = dldw::Layer{};
        dldw::Layer& versus = l.layers.at(LAYER_VERSUS);
        versus.frames = 90;
        versus.width = 640;
        versus.height = 480;
        versus.tracks.push_back(track(CELL_VERSUS, 90, at(l, 512 - 64, 384 - 30), large));
    }
    // The event's intro layers place the hit counters.
    l.layers.at(LAYER_INTRO_SINGLE)
        .tracks.push_back(track(ANCHOR_P1,
                                static_cast<int16_t>(l.layers.at(LAYER_INTRO_SINGLE).frames),
                                at(l, SINGLE_AT[0], SINGLE_AT[1])));
    dldw::Layer& battle = l.layers.at(LAYER_INTRO_BATTLE);
    const auto end = static_cast<int16_t>(battle.frames);
    battle.tracks.push_back(track(ANCHOR_P1, end, at(l, BATTLE_AT[0][0], BATTLE_AT[0][1])));
    battle.tracks.push_back(track(ANCHOR_P2, end, at(l, BATTLE_AT[1][0], BATTLE_AT[1][1])));
}

void drawClayParts(Canvas& c) {
    // A white ring with a cross, outlined dark so that it reads over sky and grass.
    const int32_t centre = AIM_SIZE / 2;
    for (int32_t y = 0; y < AIM_SIZE; ++y) {
        for (int32_t x = 0; x < AIM_SIZE; ++x) {
            const int32_t dx = x - centre;
            const int32_t dy = y - centre;
            const int32_t d2 = dx * dx + dy * dy;
            const bool ring = d2 >= 24 * 24 && d2 <= 29 * 29;
            const bool ringEdge = !ring && d2 >= 22 * 22 && d2 <= 31 * 31;
            const bool cross =
                (std::abs(dx) <= 1 || std::abs(dy) <= 1) && d2 <= 20 * 20 && d2 >= 5 * 5;
            const bool crossEdge =
                !cross && (std::abs(dx) <= 3 || std::abs(dy) <= 3) && d2 <= 22 * 22 && d2 >= 3 * 3;
            if (ring || cross) {
                c.put(AIM_X + x, AIM_Y + y, OPAQUE | 0xFFFFFF);
            } else if (ringEdge || crossEdge) {
                c.put(AIM_X + x, AIM_Y + y, OPAQUE | OUTLINE_RGB);
            }
        }
    }
    drawTextCentred(c, LABEL_X, LABEL_Y, LABEL_W, LABEL_H, "HITS", LABEL_SCALE, BEST_LABEL_RGB);
}

} // namespace zqds
