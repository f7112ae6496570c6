#include "DataSetHud.h"

#include "DataSetResultPanel.h"
#include "DataSetText.h"
#include "DataSetTrackPanels.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/events/track/common/CTrackLayout.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetClay.h"
#include "tools/dataset/DataSetLifting.h"
#include "tools/dataset/DataSetPingPang.h"
#include "tools/dataset/DataSetSprint.h"
#include "tools/dataset/DataSetVault.h"
#include "tools/dld/DldWriter.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zqds {
namespace {

constexpr uint32_t NO_TEXTURE = dldfmt::CELL_NO_TEXTURE;
constexpr uint32_t OPAQUE = 0xFF000000u;

// Rows of the art made here.
constexpr uint32_t ROW_DIGITS = manifest_row::DIGIT_TEXTURE;
constexpr uint32_t ROW_RESULT = manifest_row::RESULT_LAYOUT;
constexpr uint32_t ROW_RESULT_GLYPHS = manifest_row::RESULT_GLYPHS;
constexpr uint32_t ROW_RESULT_SHEETS = manifest_row::RESULT_SHEETS;
constexpr uint32_t ROW_PANEL = manifest_row::HUD_LAYOUT;
constexpr uint32_t ROW_PANEL_PARTS_0 = manifest_row::HUD_PARTS_0;
constexpr uint32_t ROW_PANEL_PARTS_1 = manifest_row::HUD_PARTS_1;
constexpr uint32_t ROW_PANEL_PLATES = manifest_row::HUD_PLATES;
constexpr uint32_t ROW_BOARD = manifest_row::BOARD_LAYOUT;
constexpr uint32_t ROW_BOARD_ART = manifest_row::BOARD_ART;
constexpr uint32_t ROW_BANNER = manifest_row::OFFLINE_LAYOUT;
constexpr uint32_t ROW_BANNER_ART = manifest_row::OFFLINE_ART;

// The glyphs of a digit strip by glyph number: digits, point, apostrophe, alternate point,
// minus, blank.
constexpr char STRIP_GLYPHS[15] = {'0', '1', '2', '3',  '4', '5', '6', '7',
                                   '8', '9', '.', '\'', '.', '-', ' '};

// A layout under construction: cells by index (unset ones have no texture), layers by index.
class LayoutMaker {
public:
    LayoutMaker(const uint32_t textures, const uint32_t cells, const uint32_t layers) {
        m_layout.textures = textures;
        m_layout.cells.assign(cells, dldw::Cell{NO_TEXTURE, 0, 0, 1, 1});
        m_layout.layers.assign(layers, dldw::Layer{});
        for (dldw::Layer& l : m_layout.layers) {
            l.width = 64;
            l.height = 64;
            l.frames = 1;
        }
    }
    void cell(const uint32_t i, const uint32_t texture, const uint32_t x, const uint32_t y,
              const uint32_t w, const uint32_t h) {
        m_layout.cells.at(i) = {texture, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                                static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
    }
    dldw::Layer& layer(const uint32_t i, const uint32_t frames) {
        dldw::Layer& l = m_layout.layers.at(i);
        l.frames = frames;
        l.width = 640;
        l.height = 480;
        return l;
    }
    int32_t keys(const uint32_t kind, const std::vector<dldw::Key>& keys) {
        m_layout.keyTracks.push_back({kind, keys});
        return static_cast<int32_t>(m_layout.keyTracks.size() - 1);
    }
    int32_t at(const int32_t x, const int32_t y) { return keys(dldfmt::KEY_POSITION, {{0, x, y}}); }
    // A cell shown from frame first to end (exclusive) with the given key tracks.
    static dldw::Track track(const uint32_t cell, const int16_t first, const int16_t end,
                             const int32_t position, const int32_t scale = dldw::DEFAULT_KEYS,
                             const int32_t alpha = dldw::DEFAULT_KEYS) {
        dldw::Track t;
        t.index = static_cast<uint16_t>(cell);
        t.first = first;
        t.end = end;
        t.keys[dldfmt::KEY_POSITION] = position;
        t.keys[dldfmt::KEY_SCALE] = scale;
        t.keys[dldfmt::KEY_ALPHA] = alpha;
        return t;
    }
    dldw::Layout& layout() { return m_layout; }
    std::vector<uint8_t> build() const {
        std::vector<uint8_t> image;
        std::string error;
        if (!dldw::build(m_layout, image, &error)) {
            throw std::runtime_error("score layout: " + error);
        }
        return image;
    }

private:
    dldw::Layout m_layout;
};

// A strip of the 15 glyphs: glyph g at x0 + advance(g), each drawn fitted in its cell.
void drawStrip(Canvas& c, const uint32_t y, const uint32_t cellW, const uint32_t cellH,
               const uint32_t narrowW, const uint32_t scale, const uint32_t rgb) {
    for (uint32_t g = 0; g < 15; ++g) {
        const bool narrow = g >= 10 && g <= 12;
        drawGlyphFitted(c, static_cast<int32_t>(g * cellW), static_cast<int32_t>(y),
                        static_cast<int32_t>(narrow ? narrowW : cellW), static_cast<int32_t>(cellH),
                        STRIP_GLYPHS[g], scale, rgb);
    }
}

// A character plate: the nation's ground with its code, or a dark empty plate.
void drawPlate(Canvas& c, const int32_t x, const int32_t y, const int32_t w, const int32_t h,
               const uint32_t character) {
    if (character >= NR_CHARACTERS) {
        c.fill(x, y, w, h, OPAQUE | 0x404040);
        c.fill(x + 2, y + 2, w - 4, h - 4, OPAQUE | 0x202020);
        return;
    }
    const Nation& n = getNation(character);
    c.fill(x, y, w, h, OPAQUE | n.ground);
    drawTextCentred(c, x, y, w, h, n.code, LABEL_SCALE, n.text);
}

// Row 163: the default glyph table's cells on row 0 (white) and row 32 (amber).
std::vector<uint8_t> makeDigitTexture() {
    Canvas c(512, 64);
    struct Glyph {
        uint32_t x, w;
        char c;
    };
    const Glyph glyphs[] = {{200, 12, '\''}, {214, 12, '.'}, {232, 6, '.'}, {260, 18, '-'}};
    for (const uint32_t row : {0u, 32u}) {
        const uint32_t rgb = row == 0 ? WHITE_RGB : AMBER_RGB;
        for (uint32_t d = 0; d < 10; ++d) {
            drawGlyphFitted(c, static_cast<int32_t>(20 * d), static_cast<int32_t>(row), 18, 32,
                            static_cast<char>('0' + d), DIGIT_TEXTURE_SCALE, rgb);
        }
        for (const Glyph& g : glyphs) {
            drawGlyphFitted(c, static_cast<int32_t>(g.x), static_cast<int32_t>(row),
                            static_cast<int32_t>(g.w), 32, g.c, DIGIT_TEXTURE_SCALE, rgb);
        }
    }
    return canvasPng(c);
}

// Layout 42: cell 12 the glyph cell size, 57 the glyph strip (texture 0), 58 the unit strip,
// 52 the portrait sheet and 55 the rank strip (texture 1). Other cells and the 32 layers are
// small stand-ins, a cell each.
constexpr uint32_t RESULT_CELL_W = 24;
constexpr uint32_t RESULT_CELL_H = 36;
constexpr uint32_t PORTRAIT = 48;
constexpr uint32_t PORTRAIT_Y = 32;
constexpr uint32_t RANK_Y = 232;
constexpr uint32_t RANK_W = 48;
constexpr uint32_t RANK_H = 24;

std::vector<uint8_t> makeResultLayout() {
    constexpr uint32_t CELLS = 59;
    constexpr uint32_t LAYERS = 32;
    LayoutMaker m(2, CELLS, LAYERS);
    for (uint32_t i = 0; i < CELLS; ++i) {
        m.cell(i, i % 2, 0, 0, 16, 16);
    }
    m.cell(12, 0, 0, 0, RESULT_CELL_W, RESULT_CELL_H);
    m.cell(57, 0, 0, 0, 15 * RESULT_CELL_W, RESULT_CELL_H);
    m.cell(58, 1, 0, 0, 6 * 56, 28);
    m.cell(52, 1, 0, PORTRAIT_Y, 3 * PORTRAIT, 4 * PORTRAIT);
    m.cell(55, 1, 0, RANK_Y, 5 * RANK_W, RANK_H);
    for (uint32_t l = 0; l < LAYERS; ++l) {
        m.layer(l, 2).tracks.push_back(LayoutMaker::track(l, 0, 2, dldw::DEFAULT_KEYS));
    }
    addArenaResultPanel(m.layout());
    addTrackBoardRows(m.layout());
    addSprintResultBoard(m.layout());
    addVaultRankRows(m.layout());
    return m.build();
}

std::vector<uint8_t> makeResultGlyphs() {
    Canvas c(512, 64);
    drawStrip(c, 0, RESULT_CELL_W, RESULT_CELL_H, 18, RESULT_GLYPH_SCALE, WHITE_RGB);
    paintSprintMedals(c);
    return canvasPng(c);
}

std::vector<uint8_t> makeResultSheets() {
    Canvas c(512, 256);
    for (uint32_t u = 0; u < 6; ++u) {
        drawTextCentred(c, static_cast<int32_t>(56 * u), 0, 56, 28, UNIT_LABELS[u], LABEL_SCALE,
                        LABEL_RGB);
    }
    for (uint32_t ch = 0; ch < NR_CHARACTERS; ++ch) {
        drawPlate(c, static_cast<int32_t>(ch % 3 * PORTRAIT),
                  static_cast<int32_t>(PORTRAIT_Y + ch / 3 * PORTRAIT), PORTRAIT, PORTRAIT, ch);
    }
    const char* const ranks[5] = {"1st", "1st", "2nd", "3rd", "4th"};
    for (uint32_t r = 0; r < 5; ++r) {
        drawTextCentred(c, static_cast<int32_t>(r * RANK_W), RANK_Y, RANK_W, RANK_H, ranks[r],
                        LABEL_SCALE, r == 0 ? 0xFFD700 : WHITE_RGB);
    }
    paintArenaResultPanel(c);
    return canvasPng(c);
}

// Layout 50, the event panel.
namespace panel {
constexpr uint32_t CELLS = 226;
constexpr uint32_t LAYERS = 89;
// The intro layers that the events loop through their introductions.
constexpr uint32_t INTRO_FRAMES = 30;
// Those played once (boxing, the javelin, clay shooting, the pole vault, single and battle):
// long enough for the title to be read, unless the introduction ends sooner (the event then
// ends the intro with it).
constexpr uint32_t HELD_INTROS[] = {10, 62, 82, 65, 85, 66, 86};
constexpr uint32_t HELD_INTRO_FRAMES = 120;
constexpr int16_t ANCHORS_FROM = 0;
// Texture 1's parts.
constexpr uint32_t GAUGE_FRAME_CELL = 224, BAR_CELL = 225, GAUGE_ANCHOR = 121;
constexpr uint32_t PANEL_BOX_CELL = 107, MAX_CELL = 110, NEEDLE_CELL = 111, BEST_CELL = 112;
constexpr uint32_t PLATE_CELL = 106, PLATES_CELL = 127, BEST_ANCHOR = 114, TICKET_CELL = 202;
constexpr uint32_t FIRST_SLOT = 122, TITLE_CELLS = CTrackLayout::FIRST_TITLE_CELL;
constexpr uint32_t BAR_H = 100, BAR_W = 16;
constexpr uint32_t TICKET_W = 32, TICKET_H = 20, SLOT_STEP = 36;
// The titles stand still, centred across the 1024-pixel screen just under the panel's top row
// (plates, best value, tickets, the boxing bars and the table tennis score), clear of the
// athletes and their markers. The intro layers loop, and some events loop them through play, so
// a title that slid in would replay its entrance, cut at the screen's edge, on every loop.
constexpr int32_t SCREEN_W = 1024, TITLE_Y = 132;
constexpr uint32_t TITLE_SCALE = 3, TITLE_ROW_H = 24;
// The single-mode intro layer that the 100 m and the hurdles share carries, in place of a title,
// an anchor per race where the race draws its own title.
constexpr uint32_t SPRINTS_INTRO = 61;
constexpr uint32_t TITLE_ANCHORS = CTrackLayout::FIRST_TITLE_ANCHOR;
// Intro layers, the title each shows (the event's) and where. The long jump's and the
// javelin's introduction cameras hold their athletes, marker overhead, right under the usual
// place: their titles stand below the athletes' feet instead.
constexpr int32_t TITLE_LOW_Y = 660;
// In its battle, one half above the other, the upper jumper's marker stands where the title
// would: the title stands to the left of the jumper instead.
constexpr int32_t LONG_JUMP_BATTLE_TITLE_X = 200;
// How a battle splits the screen: single-mode intros place player 1's layers alone; a battle's
// layers of player 2 go into its own half (the duels' computer opponent takes that place too).
enum class Split { SINGLE, TOP_BOTTOM, SIDE };
// Intro layers, the title each shows, where, and the split of the events that play it. The
// duels' intros (boxing, table tennis, fencing) serve both modes.
struct Intro {
    uint32_t layer, title;
    int32_t y;
    Split split;
    // An intro drawn over a split screen (a battle whose athletes each have a half of their own,
    // and the duels' introductions in either mode) shows the title in each half, so that no
    // title crosses the divider.
    bool titlePerHalf = false;
    // Where the title's middle stands across the screen (the halves' middles when per half).
    int32_t centreX = SCREEN_W / 2;
};
constexpr Intro INTROS[] = {{SPRINTS_INTRO, 0, TITLE_Y, Split::SINGLE},
                            {SPRINTS_INTRO, 1, TITLE_Y, Split::SINGLE},
                            {63, 2, TITLE_LOW_Y, Split::SINGLE},
                            {62, 3, TITLE_LOW_Y, Split::SINGLE},
                            {10, 4, TITLE_Y, Split::SIDE, true},
                            {65, 5, TITLE_Y, Split::SINGLE},
                            {66, 6, TITLE_Y, Split::SINGLE},
                            {64, 7, TITLE_Y, Split::SINGLE},
                            {56, 8, TITLE_Y, Split::SIDE, true},
                            {12, 9, TITLE_Y, Split::SIDE, true},
                            {80, 0, TITLE_Y, Split::TOP_BOTTOM},
                            {81, 1, TITLE_Y, Split::SIDE},
                            {83, 2, TITLE_Y, Split::TOP_BOTTOM, false, LONG_JUMP_BATTLE_TITLE_X},
                            {82, 3, TITLE_LOW_Y, Split::SIDE, true},
                            {85, 5, TITLE_Y, Split::TOP_BOTTOM},
                            {86, 6, TITLE_Y, Split::SIDE, true},
                            {84, 7, TITLE_Y, Split::SIDE, true}};
// Where the intro puts the other layers, from its first frame (a layer shown before its anchor
// draws would stand at the screen's corner): {anchor, player 2's anchor (0: none), x, y};
// player 2's sits where the split moves player 1's.
struct Anchor {
    uint32_t id, second;
    int32_t x, y;
    // The width of what the anchor places, for player 2's mirror image.
    int32_t width;
};
// The widths: the panel's box, the gauge's frame, the "MAX" mark, the ticket row, one ticket.
constexpr int32_t PANEL_W = 64, GAUGE_W = 20, MARK_W = 40, ROW_W = 4 * 36 + 32, ICON_W = 32;
constexpr Anchor ANCHORS[] = {
    {2, 3, 16, 16, PANEL_W},   {9, 10, 16, 16, PANEL_W},  {80, 83, 16, 16, PANEL_W},
    {81, 84, 88, 16, GAUGE_W}, {82, 85, 112, 16, MARK_W}, {86, 87, 440, 16, ROW_W},
    {89, 90, 600, 70, ICON_W}, {88, 0, 440, 16, ROW_W},   {91, 0, 600, 70, ICON_W},
    {92, 0, 0, 0, ICON_W},     {93, 0, 0, 0, ICON_W},     {100, 0, 240, 16, 0}};
// Player 2's half begins here in the top and bottom split; in the side-by-side split player 2's
// layers mirror player 1's across the screen (its panel at the right edge, clear of a single
// duel's ticket row), and player 1's ticket row and its target move left to stay inside player
// 1's half.
constexpr int32_t HALF_H = 384;
constexpr int32_t SIDE_ROW_X = 300;
constexpr uint32_t ROW_ANCHOR = 86, TARGET_ANCHOR = 89;
// The sprints' clocks (layer 87, whose art sits at its origin): anchors 98 and 99 of their
// introduction layers put player 1's above its time and player 2's below its own. Anchors 96
// and 97 place the running times (each at its anchor plus the race's time offset of (65, 22));
// player 1's stands at the top right where none places it. In the 100 m's battle (layer 80,
// one half above the other) anchor 97 puts player 2's time where player 1's stands in the
// upper half, clear of player 2's gauge, with its clock above it. In the hurdles' battle
// (layer 81, side by side) each time and its clock stand in its player's half, under the
// panel's top row.
struct ClockAnchor {
    uint32_t layer, id;
    int32_t x, y;
};
constexpr ClockAnchor CLOCKS[] = {{61, 98, 820, 30},  {80, 98, 820, 30},  {80, 97, 797, 407},
                                  {80, 99, 820, 414}, {81, 96, 277, 113}, {81, 98, 300, 120},
                                  {81, 97, 789, 113}, {81, 99, 812, 120}};
} // namespace panel

std::vector<uint8_t> makePanelLayout() {
    using namespace panel;
    LayoutMaker m(3, CELLS, LAYERS);
    // Texture 0: the titles, a row each.
    for (uint32_t i = 0; i < std::size(EVENT_TITLES); ++i) {
        m.cell(TITLE_CELLS + i, 0, 0, TITLE_ROW_H * i, textWidth(EVENT_TITLES[i], TITLE_SCALE),
               textHeight(TITLE_SCALE));
    }
    m.cell(GAUGE_FRAME_CELL, 1, 0, 0, 20, BAR_H + 4);
    m.cell(BAR_CELL, 1, 24, 0, BAR_W, BAR_H);
    for (uint32_t k = 0; k < 5; ++k) {
        m.cell(FIRST_SLOT + k, 1, 48, 0, TICKET_W, TICKET_H);
    }
    m.cell(TICKET_CELL, 1, 48, 0, TICKET_W, TICKET_H);
    m.cell(BEST_CELL, 1, 96, 0, 64, 20);
    m.cell(NEEDLE_CELL, 1, 0, 120, 100, 4);
    m.cell(MAX_CELL, 1, 0, 128, 40, 18);
    m.cell(PANEL_BOX_CELL, 1, 0, 160, 64, 40);
    m.cell(PLATE_CELL, 2, 0, 0, 48, 24);
    m.cell(PLATES_CELL, 2, 0, 0, 5 * 48, 2 * 24);

    const int32_t origin = m.at(0, 0);
    for (const Intro& in : INTROS) {
        const bool held = std::find(std::begin(HELD_INTROS), std::end(HELD_INTROS), in.layer) !=
                          std::end(HELD_INTROS);
        const uint32_t frames = held ? HELD_INTRO_FRAMES : INTRO_FRAMES;
        dldw::Layer& l = m.layer(in.layer, frames);
        // The sprints' intro serves two titles: its anchors once.
        const bool anchorsDue = l.tracks.empty();
        for (const Anchor& a : ANCHORS) {
            if (!anchorsDue) {
                break;
            }
            const bool side = in.split == Split::SIDE;
            const int32_t x =
                side && (a.id == ROW_ANCHOR || a.id == TARGET_ANCHOR) ? SIDE_ROW_X : a.x;
            l.tracks.push_back(LayoutMaker::track(a.id, ANCHORS_FROM, frames, m.at(x, a.y)));
            if (a.second == 0) {
                continue;
            }
            const int32_t secondX = side ? SCREEN_W - x - a.width : x;
            // A single-mode intro has no player 2 outside the duels, which split side by side.
            const int32_t secondY = side ? a.y : a.y + HALF_H;
            l.tracks.push_back(
                LayoutMaker::track(a.second, ANCHORS_FROM, frames, m.at(secondX, secondY)));
        }
        // The title (or the race's anchor standing for it) centred across the screen.
        const uint32_t cell =
            in.layer == SPRINTS_INTRO ? TITLE_ANCHORS + in.title : TITLE_CELLS + in.title;
        const int32_t titleW = static_cast<int32_t>(textWidth(EVENT_TITLES[in.title], TITLE_SCALE));
        if (in.titlePerHalf) {
            for (const int32_t half : {0, SCREEN_W / 2}) {
                l.tracks.push_back(LayoutMaker::track(
                    cell, 0, frames, m.at(half + (SCREEN_W / 2 - titleW) / 2, in.y)));
            }
        } else {
            l.tracks.push_back(
                LayoutMaker::track(cell, 0, frames, m.at(in.centreX - (titleW + 1) / 2, in.y)));
        }
    }
    for (const ClockAnchor& a : CLOCKS) {
        m.layer(a.layer, INTRO_FRAMES)
            .tracks.push_back(LayoutMaker::track(a.id, 0, INTRO_FRAMES, m.at(a.x, a.y)));
    }
    for (const uint32_t p : {5u, 11u, 71u}) {
        dldw::Layer& l = m.layer(p, 60);
        l.tracks.push_back(LayoutMaker::track(PLATE_CELL, 0, 60, m.at(8, 8)));
        l.tracks.push_back(LayoutMaker::track(PANEL_BOX_CELL, 0, 60, origin));
    }
    {
        dldw::Layer& l = m.layer(67, 100);
        const int32_t grow = m.keys(dldfmt::KEY_SCALE, {{0, 0, 100}, {99, 100, 100}});
        l.tracks.push_back(LayoutMaker::track(GAUGE_ANCHOR, 0, 100, m.at(0, BAR_H + 8), grow));
        l.tracks.push_back(LayoutMaker::track(BAR_CELL, 0, 100, m.at(2, 2)));
        l.tracks.push_back(LayoutMaker::track(GAUGE_FRAME_CELL, 0, 100, origin));
    }
    m.layer(72, 60).tracks.push_back(LayoutMaker::track(NEEDLE_CELL, 0, 60, origin));
    m.layer(69, 30).tracks.push_back(LayoutMaker::track(MAX_CELL, 0, 15, origin));
    {
        dldw::Layer& l = m.layer(73, 20);
        const int32_t fade = m.keys(dldfmt::KEY_ALPHA, {{0, 255, 0}, {19, 0, 0}});
        for (uint32_t k = 0; k < 5; ++k) {
            l.tracks.push_back(LayoutMaker::track(FIRST_SLOT + k, 0, 20,
                                                  m.at(static_cast<int32_t>(SLOT_STEP * k), 0),
                                                  dldw::DEFAULT_KEYS, fade));
        }
    }
    m.layer(77, 60).tracks.push_back(LayoutMaker::track(TICKET_CELL, 0, 60, origin));
    {
        dldw::Layer& l = m.layer(88, 60);
        l.tracks.push_back(LayoutMaker::track(BEST_ANCHOR, 0, 60, m.at(70, 0)));
        l.tracks.push_back(LayoutMaker::track(BEST_CELL, 0, 60, m.at(0, 6)));
    }
    addBoxingPanel(m.layout(), 1);
    addClayPanel(m.layout(), 1);
    addLiftingPanel(m.layout());
    addPingPangPanel(m.layout(), 1);
    addTrackPanels(m.layout(), 1);
    return m.build();
}

std::vector<uint8_t> makePanelTitles() {
    Canvas c(256, 512);
    for (uint32_t i = 0; i < std::size(EVENT_TITLES); ++i) {
        drawText(c, 0, static_cast<int32_t>(panel::TITLE_ROW_H * i), EVENT_TITLES[i],
                 panel::TITLE_SCALE, WHITE_RGB);
    }
    drawLiftingParts(c);
    return canvasPng(c);
}

std::vector<uint8_t> makePanelParts() {
    using namespace panel;
    Canvas c(256, 256);
    c.fill(0, 0, 20, BAR_H + 4, OPAQUE | 0xA0A0A0);
    c.fill(2, 2, 16, BAR_H, OPAQUE | 0x202020);
    // The bar: green at the bottom to red at the top.
    for (uint32_t y = 0; y < BAR_H; ++y) {
        const uint32_t red = 255 * (BAR_H - 1 - y) / (BAR_H - 1);
        c.fill(24, static_cast<int32_t>(y), BAR_W, 1, OPAQUE | red << 16 | (255 - red) << 8);
    }
    c.fill(48, 0, TICKET_W, TICKET_H, OPAQUE | OUTLINE_RGB);
    c.fill(49, 1, TICKET_W - 2, TICKET_H - 2, OPAQUE | 0xF0C020);
    c.fill(54, 6, TICKET_W - 12, TICKET_H - 12, OPAQUE | 0xC08000);
    c.fill(96, 0, 64, 20, OPAQUE | 0x203060);
    drawTextCentred(c, 96, 0, 64, 20, "BEST", LABEL_SCALE, BEST_LABEL_RGB);
    c.ramp(0, 120, 100, 4, 0xFFFFFF, 0xFF4040);
    drawTextCentred(c, 0, 128, 40, 18, "MAX", LABEL_SCALE, 0xFF4040);
    c.fill(0, 160, 64, 40, OPAQUE | 0x8090C0);
    c.fill(2, 162, 60, 36, OPAQUE | 0x203050);
    drawBoxingParts(c);
    drawClayParts(c);
    drawPingPangParts(c);
    paintTrackPanelParts(c);
    return canvasPng(c);
}

std::vector<uint8_t> makePanelPlates() {
    Canvas c(256, 64);
    for (uint32_t ch = 0; ch < NR_CHARACTERS; ++ch) {
        drawPlate(c, static_cast<int32_t>(ch % 5 * 48), static_cast<int32_t>(ch / 5 * 24), 48, 24,
                  ch);
    }
    return canvasPng(c);
}

// Layout 58, the record board.
namespace board {
constexpr uint32_t FACE = 48;
constexpr uint32_t GLYPH_W = 20, GLYPH_H = 30, STRIP_Y = 200;
constexpr uint32_t BADGE_X = 160, BADGE_W = 48, BADGE_H = 24;
constexpr uint32_t TITLE_X = 160, TITLE_Y = 80, TITLE_CELL = 16;
constexpr uint32_t SLIDE_FRAMES = 20, HOLD_FRAMES = 60;
} // namespace board

std::vector<uint8_t> makeBoardLayout() {
    using namespace board;
    LayoutMaker m(1, 17, 30);
    for (uint32_t r = 0; r < 4; ++r) {
        m.cell(r, 0, 0, 0, FACE, FACE);
        m.cell(4 + r, 0, 0, STRIP_Y, GLYPH_W, GLYPH_H);
        m.cell(8 + r, 0, BADGE_X, 0, BADGE_W, BADGE_H);
    }
    m.cell(12, 0, 0, 0, 3 * FACE, 4 * FACE);
    m.cell(14, 0, 0, STRIP_Y, 15 * GLYPH_W, GLYPH_H);
    m.cell(15, 0, BADGE_X, 0, BADGE_W, 3 * BADGE_H);
    m.cell(TITLE_CELL, 0, TITLE_X, TITLE_Y, textWidth("STANDINGS", 3), textHeight(3));
    // {cell, x, y} of the board at rest: under the event panel's top row (the plate, the gauge
    // with its needle, the best value), which reaches down to y 130.
    struct Place {
        uint32_t cell;
        int32_t x, y;
    };
    std::vector<Place> places = {{TITLE_CELL, 100, 140}};
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t y = 180 + 56 * r;
        places.push_back({static_cast<uint32_t>(r), 100, y});
        places.push_back({static_cast<uint32_t>(8 + r), 152, y + 12});
        places.push_back({static_cast<uint32_t>(4 + r), 206, y + 9});
    }
    const auto slide = [&m](const Place& p, const int32_t from, const int32_t to) {
        return m.keys(
            dldfmt::KEY_POSITION,
            {{0, p.x + from, p.y}, {static_cast<int16_t>(SLIDE_FRAMES - 1), p.x + to, p.y}});
    };
    for (uint32_t b = 0; b < 10; ++b) {
        dldw::Layer& in = m.layer(3 * b, SLIDE_FRAMES);
        dldw::Layer& hold = m.layer(3 * b + 1, HOLD_FRAMES);
        dldw::Layer& out = m.layer(3 * b + 2, SLIDE_FRAMES);
        for (const Place& p : places) {
            in.tracks.push_back(LayoutMaker::track(p.cell, 0, SLIDE_FRAMES, slide(p, -480, 0)));
            hold.tracks.push_back(LayoutMaker::track(p.cell, 0, HOLD_FRAMES, m.at(p.x, p.y)));
            // Out the way it came: slid across the screen, the rows crossed the athlete.
            out.tracks.push_back(LayoutMaker::track(p.cell, 0, SLIDE_FRAMES, slide(p, 0, -480)));
        }
    }
    return m.build();
}

std::vector<uint8_t> makeBoardArt() {
    using namespace board;
    Canvas c(512, 256);
    for (uint32_t ch = 0; ch <= NR_CHARACTERS; ++ch) {
        drawPlate(c, static_cast<int32_t>(ch % 3 * FACE), static_cast<int32_t>(ch / 3 * FACE), FACE,
                  FACE, ch);
    }
    drawStrip(c, STRIP_Y, GLYPH_W, GLYPH_H, GLYPH_W, BOARD_GLYPH_SCALE, WHITE_RGB);
    const char* const* const badges = ENTRANT_LABELS;
    const uint32_t grounds[3] = {0x2050C0, 0xC03030, 0x606060};
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t y = static_cast<int32_t>(i * BADGE_H);
        c.fill(BADGE_X, y, BADGE_W, BADGE_H, OPAQUE | grounds[i]);
        drawTextCentred(c, BADGE_X, y, BADGE_W, BADGE_H, badges[i], LABEL_SCALE, WHITE_RGB);
    }
    drawText(c, TITLE_X, TITLE_Y, "STANDINGS", 3, 0xFFE040);
    return canvasPng(c);
}

// Layout 60: the one banner; layer 1 slides in, 2 blinks, 3 slides out.
constexpr uint32_t BANNER_W = 300, BANNER_H = 28;
constexpr const char* BANNER_TEXT = "RANKING SERVER OFFLINE";

std::vector<uint8_t> makeBannerLayout() {
    LayoutMaker m(1, 1, 4);
    m.cell(0, 0, 0, 0, BANNER_W, BANNER_H);
    constexpr int32_t X = 170, Y = 8, ABOVE = -static_cast<int32_t>(BANNER_H);
    const int32_t in = m.keys(dldfmt::KEY_POSITION, {{0, X, ABOVE}, {19, X, Y}});
    const int32_t out = m.keys(dldfmt::KEY_POSITION, {{0, X, Y}, {19, X, ABOVE}});
    m.layer(1, 20).tracks.push_back(LayoutMaker::track(0, 0, 20, in));
    m.layer(2, 40).tracks.push_back(LayoutMaker::track(0, 0, 30, m.at(X, Y)));
    m.layer(3, 20).tracks.push_back(LayoutMaker::track(0, 0, 20, out));
    return m.build();
}

std::vector<uint8_t> makeBannerArt() {
    Canvas c(512, 32);
    c.fill(0, 0, BANNER_W, BANNER_H, OPAQUE | 0x801818);
    drawTextCentred(c, 0, 0, BANNER_W, BANNER_H, BANNER_TEXT, LABEL_SCALE, WHITE_RGB);
    return canvasPng(c);
}

// Layouts with captions: every captioned layer shows its caption centred where the table says
// for 30 frames, a verdict for 100, long enough to be read by a player who was watching the
// athlete; the calls a player must read before the play goes on (CALLS) for their own time; a
// layer with several captions shows them in turn, each for 60 frames, so that a looping guide
// pages through them at a readable pace. Other layers show a small stand-in cell for 2 frames.
// The captions are drawn at scale 4, one 32-pixel row each, into the layout's first texture;
// a layer may show its caption larger (CALLS).
constexpr uint32_t CAPTION_SCALE = 4;
constexpr uint32_t CAPTION_FRAMES = 30;
constexpr uint32_t VERDICT_FRAMES = 100;
// The plate of the verdicts and the fouls: black at four fifths, so that the crowd behind scarcely
// shows through.
constexpr uint32_t VERDICT_PLATE_ARGB = 0xD0000000;
// The calls: {text, frames shown, size in percent}. "SET" stands through the 2 s before the gun;
// the start, the attempt numbers (throws, jumps, tries), the fouls and the rounds 1.6 s; the
// knock-out ends a bout, so it reads like a verdict and as large as the referee's count; a
// lifter's waiting message 1.6 s, also when the other lifter is done a moment later.
struct Call {
    const char* text;
    uint32_t frames;
    int32_t scalePercent;
};
constexpr Call CALLS[] = {
    {"SET", 120, 100},      {"START", 96, 100},
    {"1ST THROW", 96, 100}, {"2ND THROW", 96, 100},
    {"1ST JUMP", 96, 100},  {"2ND JUMP", 96, 100},
    {"1ST TRY", 96, 100},   {"2ND TRY", 96, 100},
    {"ROUND 1", 96, 100},   {"ROUND 2", 96, 100},
    {"FOUL", 96, 100},      {"P1 FOUL", 96, 100},
    {"P2 FOUL", 96, 100},   {"K.O.", VERDICT_FRAMES, 300},
    {"P1 WAITS", 96, 100},  {"P2 WAITS", 96, 100},
};
constexpr Call DEFAULT_CALL = {"", CAPTION_FRAMES, 100};

const Call& callOf(const Caption& c) {
    for (const Call& call : CALLS) {
        if (std::string(call.text) == c.text) {
            return call;
        }
    }
    return DEFAULT_CALL;
}
constexpr uint32_t CAPTION_PAGE_FRAMES = 60;
constexpr uint32_t CAPTION_ROW_H = 32;
constexpr uint32_t CAPTION_ATLAS_W = 1024;
constexpr uint32_t CAPTION_ATLAS_H = 512;
constexpr uint32_t STAND_IN_CELLS = 32;
constexpr uint32_t STAND_IN_LAYERS = 32;
// Captions fill the atlas in columns of 15 rows (the last row holds the stand-in corner), each
// column wide enough for 14 letters.
constexpr uint32_t CAPTION_ROWS = 15;
constexpr uint32_t CAPTION_COLUMN_W = 336;
constexpr uint32_t CAPTION_CAPACITY = CAPTION_ATLAS_W / CAPTION_COLUMN_W * CAPTION_ROWS;

uint32_t captionX(const uint32_t i) {
    return i / CAPTION_ROWS * CAPTION_COLUMN_W;
}
uint32_t captionY(const uint32_t i) {
    return i % CAPTION_ROWS * CAPTION_ROW_H;
}

bool hasCaptions(const uint32_t layoutRow) {
    for (const Caption& c : getCaptions()) {
        if (c.layoutRow == layoutRow) {
            return true;
        }
    }
    return false;
}

// The captions of one layout in atlas order.
std::vector<Caption> captionsOf(const uint32_t layoutRow) {
    std::vector<Caption> out;
    for (const Caption& c : getCaptions()) {
        if (c.layoutRow == layoutRow) {
            out.push_back(c);
        }
    }
    return out;
}

// The layout whose atlas this texture row is (the texture right after a captioned layout).
bool isCaptionAtlas(const uint32_t row) {
    return row > 0 && hasCaptions(row - 1) &&
           getResourceKindOfName(getResourceEntry(row).name) == KIND_TEXTURE;
}

// The textures after the banner layout's atlas (the arena events load them with it; the
// layout draws only from its atlas): left clear.
bool isCaptionSpareTexture(const uint32_t row) {
    constexpr uint32_t ATLAS = manifest_row::BANNER_LAYOUT + 1;
    if (row <= ATLAS) {
        return false;
    }
    for (uint32_t r = ATLAS + 1; r <= row; ++r) {
        if (getResourceKindOfName(getResourceEntry(r).name) != KIND_TEXTURE ||
            getResourceEntry(r).archive != getResourceEntry(ATLAS).archive) {
            return false;
        }
    }
    return isCaptionAtlas(ATLAS);
}

std::vector<uint8_t> makeClearTexture() {
    return canvasPng(Canvas(16, 16));
}

std::vector<uint8_t> makeCaptionLayout(const uint32_t row) {
    const std::vector<Caption> captions = captionsOf(row);
    if (captions.size() > CAPTION_CAPACITY) {
        throw std::runtime_error("layout " + std::to_string(row) +
                                 ": more captions than its atlas holds");
    }
    uint32_t layers = STAND_IN_LAYERS;
    uint32_t cells = STAND_IN_CELLS + static_cast<uint32_t>(captions.size());
    for (const Caption& c : captions) {
        if (c.isCell) {
            cells = std::max(cells, c.index + 1);
        } else {
            layers = std::max(layers, c.index + 1);
        }
    }
    // The banners draw the referee's count from a second texture.
    const bool banners = row == manifest_row::BANNER_LAYOUT;
    LayoutMaker m(banners ? 2 : 1, cells, layers);
    // Stand-in cells: the atlas's last, empty corner.
    for (uint32_t i = 0; i < cells; ++i) {
        m.cell(i, 0, CAPTION_ATLAS_W - 16, CAPTION_ATLAS_H - 16, 16, 16);
    }
    std::vector<uint32_t> pages(layers, 0);
    for (const Caption& c : captions) {
        if (!c.isCell) {
            ++pages[c.index];
        }
    }
    std::vector<bool> captioned(layers, false);
    std::vector<uint32_t> shown(layers, 0);
    for (uint32_t i = 0; i < captions.size(); ++i) {
        const Caption& c = captions[i];
        const uint32_t w = textWidth(c.text, CAPTION_SCALE);
        const uint32_t h = textHeight(CAPTION_SCALE);
        if (w > CAPTION_COLUMN_W) {
            throw std::runtime_error(std::string("caption too wide for the atlas: ") + c.text);
        }
        const uint32_t cell = c.isCell ? c.index : STAND_IN_CELLS + i;
        m.cell(cell, 0, captionX(i), captionY(i), w, h);
        if (!c.isCell) {
            captioned[c.index] = true;
            const Call& call = callOf(c);
            const uint32_t span = pages[c.index] > 1    ? CAPTION_PAGE_FRAMES
                                  : isVerdictCaption(c) ? VERDICT_FRAMES
                                                        : call.frames;
            const auto first = static_cast<int16_t>(shown[c.index]++ * span);
            const VaultPlace centre = placeVaultPrompt(row, c.index, {c.centreX, c.centreY});
            // A larger caption grows from its top left corner.
            const int32_t shownW = static_cast<int32_t>(w) * call.scalePercent / 100;
            const int32_t shownH = static_cast<int32_t>(h) * call.scalePercent / 100;
            const int32_t scale =
                call.scalePercent == 100
                    ? dldw::DEFAULT_KEYS
                    : m.keys(dldfmt::KEY_SCALE, {{0, call.scalePercent, call.scalePercent}});
            m.layer(c.index, span * pages[c.index])
                .tracks.push_back(
                    LayoutMaker::track(cell, first, static_cast<int16_t>(first + span),
                                       m.at(centre.x - shownW / 2, centre.y - shownH / 2), scale));
        }
    }
    for (uint32_t l = 0; l < layers; ++l) {
        if (!captioned[l]) {
            m.layer(l, 2).tracks.push_back(
                LayoutMaker::track(l % STAND_IN_CELLS, 0, 2, dldw::DEFAULT_KEYS));
        }
    }
    if (banners) {
        addPingPangRoundCall(m.layout(), 0, CAPTION_ATLAS_H);
        addBoxingCount(m.layout(), 1);
    }
    if (row == manifest_row::PROMPT_LAYOUT) {
        if (captions.size() > VAULT_MARK_SLOTS_FROM) {
            throw std::runtime_error("layout " + std::to_string(row) +
                                     ": the captions reach the button marks' art");
        }
        addVaultMarks(m.layout());
    }
    return m.build();
}

std::vector<uint8_t> makeCaptionAtlas(const uint32_t row) {
    Canvas c(CAPTION_ATLAS_W, CAPTION_ATLAS_H);
    const std::vector<Caption> captions = captionsOf(row - 1);
    for (uint32_t i = 0; i < captions.size(); ++i) {
        const auto x = static_cast<int32_t>(captionX(i));
        const auto y = static_cast<int32_t>(captionY(i));
        // A verdict stands over the crowd of a closing shot, a foul over the stands behind the
        // marks or the board: a dark plate under its letters keeps them readable over the
        // brightest stand.
        if (!captions[i].isCell && isSharedCall(captions[i])) {
            c.fill(x, y, static_cast<int32_t>(textWidth(captions[i].text, CAPTION_SCALE)),
                   static_cast<int32_t>(textHeight(CAPTION_SCALE)), VERDICT_PLATE_ARGB);
        }
        drawText(c, x, y, captions[i].text, CAPTION_SCALE, WHITE_RGB);
    }
    if (row - 1 == manifest_row::BANNER_LAYOUT) {
        drawPingPangRoundCall(c);
    }
    if (row - 1 == manifest_row::PROMPT_LAYOUT) {
        drawVaultMarkArt(c);
    }
    return canvasPng(c);
}

} // namespace

const char* findPanelText(const uint32_t textureRow, const uint32_t x, const uint32_t y) {
    // The intro's event titles are not labels: a battle's title is for both players, and one
    // shown over a single screen stands where no half holds it (findPanelTitle names them).
    return textureRow == ROW_PANEL_PARTS_0 ? findLiftingLabel(x, y) : nullptr;
}

const char* findPanelTitle(const uint32_t textureRow, const uint32_t x, const uint32_t y) {
    if (textureRow != ROW_PANEL_PARTS_0) {
        return nullptr;
    }
    for (uint32_t i = 0; i < std::size(EVENT_TITLES); ++i) {
        const uint32_t top = panel::TITLE_ROW_H * i;
        if (x < textWidth(EVENT_TITLES[i], panel::TITLE_SCALE) && y >= top &&
            y < top + textHeight(panel::TITLE_SCALE)) {
            return EVENT_TITLES[i];
        }
    }
    return nullptr;
}

const Caption* findCaptionInAtlas(const uint32_t layoutRow, const uint32_t x, const uint32_t y) {
    uint32_t i = 0;
    for (const Caption& c : getCaptions()) {
        if (c.layoutRow != layoutRow) {
            continue;
        }
        if (x >= captionX(i) && x < captionX(i) + textWidth(c.text, CAPTION_SCALE) &&
            y >= captionY(i) && y < captionY(i) + textHeight(CAPTION_SCALE)) {
            return &c;
        }
        ++i;
    }
    return nullptr;
}

uint32_t getCaptionShownScale(const Caption& caption) {
    return CAPTION_SCALE * static_cast<uint32_t>(callOf(caption).scalePercent) / 100;
}

bool isHudRow(const uint32_t row) {
    switch (row) {
    case ROW_DIGITS:
    case ROW_RESULT:
    case ROW_RESULT_GLYPHS:
    case ROW_RESULT_SHEETS:
    case ROW_PANEL:
    case ROW_PANEL_PARTS_0:
    case ROW_PANEL_PARTS_1:
    case ROW_PANEL_PLATES:
    case ROW_BOARD:
    case ROW_BOARD_ART:
    case ROW_BANNER:
    case ROW_BANNER_ART:
        return true;
    default:
        return hasCaptions(row) || isCaptionAtlas(row) || isCaptionSpareTexture(row);
    }
}

std::vector<uint8_t> makeHudMember(const uint32_t row) {
    switch (row) {
    case ROW_DIGITS:
        return makeDigitTexture();
    case ROW_RESULT:
        return makeResultLayout();
    case ROW_RESULT_GLYPHS:
        return makeResultGlyphs();
    case ROW_RESULT_SHEETS:
        return makeResultSheets();
    case ROW_PANEL:
        return makePanelLayout();
    case ROW_PANEL_PARTS_0:
        return makePanelTitles();
    case ROW_PANEL_PARTS_1:
        return makePanelParts();
    case ROW_PANEL_PLATES:
        return makePanelPlates();
    case ROW_BOARD:
        return makeBoardLayout();
    case ROW_BOARD_ART:
        return makeBoardArt();
    case ROW_BANNER:
        return makeBannerLayout();
    case ROW_BANNER_ART:
        return makeBannerArt();
    default:
        if (hasCaptions(row)) {
            return makeCaptionLayout(row);
        }
        if (isCaptionAtlas(row)) {
            return makeCaptionAtlas(row);
        }
        // The banner layout's second texture (the row after its atlas) is the count sheet.
        if (row == manifest_row::BANNER_LAYOUT + 2) {
            return makeBoxingCountSheet();
        }
        return isCaptionSpareTexture(row) ? makeClearTexture() : std::vector<uint8_t>();
    }
}

} // namespace zqds
