#include "tools/dataset/DataSetSprint.h"

#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "tools/dataset/DataSetPanelParts.h"
#include "tools/dataset/DataSetResultPanel.h"

namespace zqds {

namespace {

// The introduction's button goes in after this many frames of a fresh state, and the states
// between it and the set take a frame each to hand over.
constexpr unsigned HANDOVER_MS = 5 * 16;
// The result's board shows for RESULT_MS after the race: the press lands inside it.
constexpr unsigned RESULT_PRESS_AFTER_LAST_TAP_MS = 4000;

} // namespace

// The board's names keep to their own namespace: the builder compiles its files together.
namespace sprint_board {

// The board's art: the medal sheet on the glyph texture (0), right of the digit strip; the row
// plates are the arena panel's rows on the sheet texture.
constexpr uint32_t GLYPH_TEXTURE = 0;
constexpr uint32_t MEDALS_X = 360;
constexpr uint32_t NR_ROWS = 4;
constexpr uint32_t OPAQUE = 0xFF000000u;
// The cells a row's frames stand on: the plate, the portrait, the time's anchor, the runner's
// label and the medal, each + the row.
constexpr uint32_t FIRST_PLATE = 0, FIRST_PORTRAIT = 8, FIRST_TIME = 12, FIRST_LABEL = 24;
constexpr uint32_t FIRST_MEDAL = 28;
// In and out take two frames, as the layout's stand-in layers they are written over do: the
// races wait on them and keep their timing. The shown board loops; the medal pops in and stays
// past the board's wait.
constexpr int16_t FADE_FRAMES = 2;
constexpr int16_t SHOW_FRAMES = 60;
constexpr int16_t MEDAL_FRAMES = 240;

// {first cell, x, y} of a row's parts from the plate's top left; the layout player draws later
// tracks first, so the plate comes last.
struct Part {
    uint32_t firstCell;
    int32_t x, y;
};
constexpr Part ROW_PARTS[] = {
    {FIRST_PORTRAIT, 2, 2}, {FIRST_LABEL, 54, 16},
    {FIRST_MEDAL, 106, 10}, {FIRST_TIME, SPRINT_TIME_X, SPRINT_TIME_Y},
    {FIRST_PLATE, 0, 0},
};

void setCell(dldw::Layout& l, const uint32_t i, const uint32_t texture, const uint32_t x,
             const uint32_t y, const uint32_t w, const uint32_t h) {
    l.cells.at(i) = {texture, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                     static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
}

// A board layer of `rows` rows, `frames` long, with an alpha key track (or the default).
void boardLayer(dldw::Layout& l, const uint32_t index, const uint32_t rows, const int16_t frames,
                const int32_t alpha) {
    l.layers.at(index) = dldw::Layer{};
    dldw::Layer& layer = panel_parts::layer(l, index, static_cast<uint32_t>(frames));
    for (uint32_t k = 0; k < rows; ++k) {
        const int32_t top = SPRINT_BOARD_Y + SPRINT_BOARD_STEP * static_cast<int32_t>(k);
        for (const Part& p : ROW_PARTS) {
            dldw::Track t = panel_parts::track(p.firstCell + k, frames,
                                               panel_parts::at(l, SPRINT_BOARD_X + p.x, top + p.y));
            t.keys[dldfmt::KEY_ALPHA] = alpha;
            layer.tracks.push_back(t);
        }
    }
}

void addBoard(dldw::Layout& l) {
    const dldw::Cell rows = l.cells.at(PANEL_ROW_CELL);
    // The arena panel's row cell is the plain row; its highlighted variant lies right below.
    const uint16_t plateH = rows.height;
    setCell(l, SPRINT_PLATE_CELL, rows.texture, rows.x, rows.y, rows.width, plateH);
    setCell(l, SPRINT_MEDALS_CELL, GLYPH_TEXTURE, MEDALS_X, 0, 3 * SPRINT_MEDAL_W,
            2 * SPRINT_MEDAL_H);
    for (uint32_t k = 0; k < NR_ROWS; ++k) {
        // A plate's height is how far down its highlighted variant lies.
        setCell(l, FIRST_PLATE + k, rows.texture, rows.x, rows.y, rows.width, plateH);
        setCell(l, FIRST_MEDAL + k, GLYPH_TEXTURE, MEDALS_X, 0, SPRINT_MEDAL_W, SPRINT_MEDAL_H);
    }
    const int32_t fadeIn =
        panel_parts::addKeys(l, dldfmt::KEY_ALPHA, {{0, 0, 0}, {FADE_FRAMES - 1, 255, 0}});
    const int32_t fadeOut =
        panel_parts::addKeys(l, dldfmt::KEY_ALPHA, {{0, 255, 0}, {FADE_FRAMES - 1, 0, 0}});
    namespace layer = sprint100m::layer;
    boardLayer(l, layer::RESULT_IN, NR_ROWS, FADE_FRAMES, fadeIn);
    boardLayer(l, layer::RESULT_IN_BATTLE, 2, FADE_FRAMES, fadeIn);
    boardLayer(l, layer::RESULT_SHOW, NR_ROWS, SHOW_FRAMES, dldw::DEFAULT_KEYS);
    boardLayer(l, layer::RESULT_SHOW_BATTLE, 2, SHOW_FRAMES, dldw::DEFAULT_KEYS);
    boardLayer(l, layer::RESULT_OUT, NR_ROWS, FADE_FRAMES, fadeOut);
    boardLayer(l, layer::RESULT_OUT_BATTLE, 2, FADE_FRAMES, fadeOut);
    // Player 1's medal at the layer's origin, which the race moves onto player 1's row.
    l.layers.at(layer::MEDAL) = dldw::Layer{};
    const int32_t pop = panel_parts::addKeys(l, dldfmt::KEY_SCALE, {{0, 180, 180}, {12, 100, 100}});
    panel_parts::layer(l, layer::MEDAL, MEDAL_FRAMES)
        .tracks.push_back(
            panel_parts::track(FIRST_MEDAL, MEDAL_FRAMES, panel_parts::at(l, 0, 0), pop));
}

void paintMedals(Canvas& c) {
    // {column, row, ground, edge, text, ink}.
    struct Medal {
        int32_t column, row;
        uint32_t ground, edge;
        const char* text;
        uint32_t ink;
    };
    const Medal medals[] = {
        {0, 0, 0xE8B020, 0xFFF0A0, "1ST", 0x402000}, {1, 0, 0x8A6A10, 0xE8B020, "1ST", 0xFFE080},
        {2, 0, 0xB8C0C8, 0xF0F4F8, "2ND", 0x202830}, {0, 1, 0xB06830, 0xE0A070, "3RD", 0x2A1000},
        {1, 1, 0x505860, 0x9098A0, "4TH", 0xFFFFFF},
    };
    for (const Medal& m : medals) {
        const auto x = static_cast<int32_t>(MEDALS_X + m.column * SPRINT_MEDAL_W);
        const auto y = static_cast<int32_t>(m.row * SPRINT_MEDAL_H);
        constexpr auto W = static_cast<int32_t>(SPRINT_MEDAL_W);
        constexpr auto H = static_cast<int32_t>(SPRINT_MEDAL_H);
        c.fill(x + 1, y + 1, W - 2, H - 2, OPAQUE | OUTLINE_RGB);
        c.fill(x + 2, y + 2, W - 4, H - 4, OPAQUE | m.edge);
        c.fill(x + 4, y + 4, W - 8, H - 8, OPAQUE | m.ground);
        drawTextCentred(c, x, y, W, H, m.text, 2, m.ink);
    }
}

} // namespace sprint_board

void addSprintResultBoard(dldw::Layout& layout) {
    sprint_board::addBoard(layout);
}

void paintSprintMedals(Canvas& glyphs) {
    sprint_board::paintMedals(glyphs);
}

unsigned sprintDemoSetMs() {
    return SPRINT_DEMO_SKIP_MS + sprint100m::FADE_MS + static_cast<unsigned>(sprint100m::READY_MS) +
           HANDOVER_MS;
}

std::string makeSprintDemoScript() {
    std::string script =
        "seed 1000\nframes " + std::to_string(SPRINT_DEMO_LENGTH_MS / 16) + "*16\nbuttons 0 1 2\n";
    script += "on " + std::to_string(SPRINT_DEMO_SKIP_MS) + " 0\noff " +
              std::to_string(SPRINT_DEMO_SKIP_MS + 50) + " 0\n";
    unsigned t = sprintDemoSetMs() + SPRINT_DEMO_START_AFTER_SET_MS;
    // Buttons 0 and 2 in turn.
    for (unsigned i = 0; i < SPRINT_DEMO_TAPS; ++i, t += SPRINT_DEMO_TAP_MS) {
        const char* const button = i % 2 == 0 ? " 0\n" : " 2\n";
        script += "on " + std::to_string(t) + button;
        script += "off " + std::to_string(t + 40) + button;
    }
    t += RESULT_PRESS_AFTER_LAST_TAP_MS;
    script += "on " + std::to_string(t) + " 1\noff " + std::to_string(t + 50) + " 1\n";
    return script;
}

} // namespace zqds
