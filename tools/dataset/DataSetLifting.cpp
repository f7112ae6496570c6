#include "tools/dataset/DataSetLifting.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetHall.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zqds {

namespace {

void tap(std::string& script, const uint32_t t, const uint32_t length, const char* buttons) {
    script += "on " + std::to_string(t) + " " + buttons + "\noff " + std::to_string(t + length) +
              " " + buttons + "\n";
}

constexpr uint32_t TAP_MS = 32;
constexpr uint32_t CHOOSE_STEP_MS = 160;
constexpr uint32_t CONFIRM_EVERY_MS = 192;

// Art in the titles texture: {x, y, w, h}.
struct Rect {
    uint16_t x, y, w, h;
};
constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t TEXTURE = 0;
constexpr uint32_t TEXT_SCALE = 2;
constexpr uint32_t DIGIT_W = 16;
constexpr Rect DIGITS_ART{0, 400, 10 * DIGIT_W, 24};
constexpr Rect PULL_BAR_ART{160, 400, 12, 80};
constexpr Rect BALANCE_BAR_ART{176, 400, 80, 10};
constexpr Rect UPPER_BAR_ART{176, 412, 80, 10};
constexpr Rect TIME_BAR_ART{176, 424, 80, 8};

// Cells: the digit strip, the gauges, the labels.
constexpr uint32_t CELL_DIGITS = 188;
constexpr uint32_t CELL_PULL[2] = {193, 194};
constexpr uint32_t CELL_UPPER[2] = {196, 195};
constexpr uint32_t CELL_BALANCE[2] = {163, 162};
constexpr uint32_t CELL_TIME = 204;
constexpr uint32_t CELL_WEIGHT_DIGITS[3] = {107, 108, 109};
constexpr uint32_t CELL_NEEDLE = 111;
// Text labels: cell, text, where in the texture.
struct Label {
    uint32_t cell;
    const char* text;
    uint16_t x, y;
    uint32_t rgb;
};
constexpr Label LABELS[] = {
    {276, "PULL!", 0, 426, 0xFFE040},    {285, "BALANCE", 0, 446, 0x80E0FF},
    {286, "PRESS 1!", 0, 466, 0xFF6040}, {277, "CHOOSE WEIGHT", 0, 486, 0xFFFFFF},
    {278, "0 <<", 96, 426, 0xFFFFFF},    {279, ">> 2", 96, 446, 0xFFFFFF},
    {280, "KG", 96, 466, 0xFFFFFF},      {281, "UP", 176, 436, 0x60FF60},
    {282, "DOWN", 200, 436, 0xFF8060},   {283, "MAX", 176, 456, 0xFF4040},
    {284, "MIN", 216, 456, 0x40A0FF},
};
// The side prompts name the button that pushes the balance back: the first side's (shown while
// the balance speed falls) button 2, the second side's (while it rises) button 0.
constexpr uint32_t LABEL_FIRST_SIDE = 279, LABEL_SECOND_SIDE = 278, LABEL_KG = 280;
constexpr uint32_t LABEL_HEAVIER = 281, LABEL_LIGHTER = 282, LABEL_MAX = 283, LABEL_MIN = 284;
constexpr uint32_t LABEL_PULL = 276, LABEL_BALANCE = 285, LABEL_PRESS = 286, LABEL_CHOOSE = 277;

// Every layer draws its art at its own origin; the anchors of the frame layers (64 single, 84
// battle) put each slot's layer where the screen shows it: in single play across the middle
// of the 1024 x 768 screen, in battle each lifter's set in its own half (lifter 1 left, lifter 2
// right, 512 pixels apart).
struct ScreenPlace {
    int32_t x, y;
};
// {single, battle lifter 1}; lifter 2 stands HALF further right.
struct ScreenPlaces {
    ScreenPlace single, battle;
};
constexpr int32_t HALF = 512;
constexpr ScreenPlaces WEIGHT_AT{{410, 560}, {190, 560}};
// The arrows stand as far either side of the weight as each other, so that the doubled "DOWN"
// (96 pixels) ends clear of the weight's first digit.
constexpr ScreenPlaces HEAVIER_AT{{600, 560}, {350, 560}};
constexpr ScreenPlaces LIGHTER_AT{{250, 560}, {80, 560}};
constexpr ScreenPlaces MARKER_AT{{430, 620}, {210, 620}};
// The time gauge stands under the balance bar and clear of the credit line (from y 727).
constexpr ScreenPlaces TIME_AT{{412, 714}, {156, 714}};
// Each side prompt stands on its button's side of the lift display ("0 <<" left, ">> 2"
// right), so that where both show (the mash) each points at its button. In battle they stand
// 60 pixels clear of the screen's edge and of the divider, so that one lifter's ">> 2" does
// not meet the other's "0 <<" there.
constexpr ScreenPlaces FIRST_SIDE_AT{{650, 600}, {352, 600}};
constexpr ScreenPlaces SECOND_SIDE_AT{{300, 600}, {60, 600}};
constexpr ScreenPlaces FIRST_MARK_AT{{680, 644}, {382, 644}};
constexpr ScreenPlaces SECOND_MARK_AT{{330, 644}, {90, 644}};
constexpr ScreenPlaces PRESS_AT{{450, 480}, {160, 480}};
constexpr ScreenPlaces PRESS_MARK_AT{{650, 476}, {356, 476}};
// The choice caption: in battle placed across the middle of the screen, from where the game
// draws one copy in the middle of each half.
constexpr ScreenPlaces CAPTION_AT{{420, 500}, {356, 490}};
// The lift display turns about the centre the event gives (its layer's point 350, 100 in
// single play, 193, 55 in battle) with the balance; its art is laid out round that point and
// the needle anchors put the point at the display's centre on the screen.
constexpr ScreenPlace LIFT_PIVOT{350, 100};
constexpr ScreenPlace LIFT_PIVOT_BATTLE{193, 55};
constexpr ScreenPlaces LIFT_AT{{512, 640}, {256, 640}};
constexpr int16_t LOOP = 60;
// Layers.
constexpr uint32_t LAYER_LIFT = 32, LAYER_LIFT_BATTLE = 33;
constexpr uint32_t LAYER_FIRST_SIDE = 34, LAYER_FIRST_SIDE_BATTLE = 35;
constexpr uint32_t LAYER_SECOND_SIDE = 38, LAYER_SECOND_SIDE_BATTLE = 39;
constexpr uint32_t LAYER_PRESS = 42, LAYER_PRESS_BATTLE = 43;
constexpr uint32_t LAYER_SIDE_MARK = 47, LAYER_SIDE_MARK_BATTLE = 48;
constexpr uint32_t LAYER_PRESS_MARK = 52, LAYER_PRESS_MARK_BATTLE = 53;
// The frame layers and their anchor elements: {single, battle lifter 1, battle lifter 2}.
constexpr uint32_t FRAME_LAYER = 64, FRAME_LAYER_BATTLE = 84;
struct AnchorIds {
    uint32_t single, lifter1, lifter2;
};
constexpr AnchorIds ANCHOR_LIFT{39, 40, 41};
constexpr AnchorIds ANCHOR_FIRST_SIDE{42, 43, 44};
constexpr AnchorIds ANCHOR_SECOND_SIDE{48, 49, 50};
constexpr AnchorIds ANCHOR_PRESS{54, 55, 56};
constexpr AnchorIds ANCHOR_FIRST_MARK{62, 64, 66};
constexpr AnchorIds ANCHOR_SECOND_MARK{63, 65, 67};
constexpr AnchorIds ANCHOR_PRESS_MARK{73, 74, 75};
constexpr AnchorIds ANCHOR_WEIGHT{69, 69, 70};
constexpr AnchorIds ANCHOR_HEAVIER{33, 37, 38};
constexpr AnchorIds ANCHOR_LIGHTER{31, 35, 36};
constexpr AnchorIds ANCHOR_MAX{60, 60, 61};
constexpr AnchorIds ANCHOR_MIN{71, 71, 72};
constexpr AnchorIds ANCHOR_TIME{94, 94, 95};
constexpr AnchorIds ANCHOR_BLINK{98, 98, 99};
constexpr uint32_t ANCHOR_CAPTION = 68;
// The button marks: a round button under each side prompt, the green button 1 beside the press
// prompt.
constexpr uint32_t CELL_SIDE_MARK = 287, CELL_PRESS_MARK = 288;
constexpr Rect SIDE_MARK_ART{0, 300, 24, 24};
constexpr Rect PRESS_MARK_ART{32, 300, 24, 24};

int32_t keys(dldw::Layout& l, const uint32_t kind, const std::vector<dldw::Key>& k) {
    l.keyTracks.push_back({kind, k});
    return static_cast<int32_t>(l.keyTracks.size() - 1);
}

dldw::Track track(dldw::Layout& l, const uint32_t cell, const int16_t end, const int32_t x,
                  const int32_t y, const int32_t scale = dldw::DEFAULT_KEYS,
                  const int32_t alpha = dldw::DEFAULT_KEYS) {
    dldw::Track t;
    t.index = static_cast<uint16_t>(cell);
    t.first = 0;
    t.end = end;
    t.keys[dldfmt::KEY_POSITION] = keys(l, dldfmt::KEY_POSITION, {{0, x, y}});
    t.keys[dldfmt::KEY_SCALE] = scale;
    t.keys[dldfmt::KEY_ALPHA] = alpha;
    return t;
}

dldw::Layer& layer(dldw::Layout& l, const uint32_t i, const uint32_t frames) {
    dldw::Layer& out = l.layers.at(i);
    out.frames = frames;
    out.width = 640;
    out.height = 480;
    return out;
}

void cell(dldw::Layout& l, const uint32_t i, const Rect& r) {
    l.cells.at(i) = {TEXTURE, r.x, r.y, r.w, r.h};
}

} // namespace

void addLiftingPanel(dldw::Layout& l) {
    if (l.cells.size() < LIFTING_PANEL_CELLS) {
        l.cells.resize(LIFTING_PANEL_CELLS, dldw::Cell{dldfmt::CELL_NO_TEXTURE, 0, 0, 1, 1});
    }
    cell(l, CELL_DIGITS, DIGITS_ART);
    for (const uint32_t c : CELL_PULL) {
        cell(l, c, PULL_BAR_ART);
    }
    for (const uint32_t c : CELL_BALANCE) {
        cell(l, c, BALANCE_BAR_ART);
    }
    for (const uint32_t c : CELL_UPPER) {
        cell(l, c, UPPER_BAR_ART);
    }
    cell(l, CELL_TIME, TIME_BAR_ART);
    cell(l, CELL_SIDE_MARK, SIDE_MARK_ART);
    cell(l, CELL_PRESS_MARK, PRESS_MARK_ART);
    for (const Label& label : LABELS) {
        cell(l, label.cell,
             {label.x, label.y, static_cast<uint16_t>(textWidth(label.text, TEXT_SCALE)),
              static_cast<uint16_t>(textHeight(TEXT_SCALE))});
    }
    const int32_t big = keys(l, dldfmt::KEY_SCALE, {{0, 200, 200}});
    const int32_t pulse = keys(l, dldfmt::KEY_SCALE, {{0, 300, 300}, {14, 200, 200}});
    const int32_t blink = keys(l, dldfmt::KEY_ALPHA, {{0, 65535, 0}, {29, 8192, 0}});
    const int32_t beat =
        keys(l, dldfmt::KEY_SCALE, {{0, 180, 180}, {14, 140, 140}, {29, 180, 180}});
    // 49: the weight's three digits and its unit.
    {
        dldw::Layer& w = layer(l, 49, LOOP);
        for (uint32_t d = 0; d < 3; ++d) {
            w.tracks.push_back(track(l, CELL_WEIGHT_DIGITS[d], LOOP,
                                     static_cast<int32_t>(d * DIGIT_W * 2), 0, big));
        }
        w.tracks.push_back(track(l, LABEL_KG, LOOP, 3 * DIGIT_W * 2 + 6, 16));
    }
    // 31 and 30 the arrows, 29 and 28 the same pressed; 46 and 51 the limit markers; 50 the
    // caption.
    layer(l, 31, LOOP).tracks.push_back(track(l, LABEL_HEAVIER, LOOP, 0, 0, big));
    layer(l, 30, LOOP).tracks.push_back(track(l, LABEL_LIGHTER, LOOP, 0, 0, big));
    layer(l, 29, 15).tracks.push_back(track(l, LABEL_HEAVIER, 15, 0, 0, pulse));
    layer(l, 28, 15).tracks.push_back(track(l, LABEL_LIGHTER, 15, 0, 0, pulse));
    layer(l, 46, LOOP).tracks.push_back(track(l, LABEL_MAX, LOOP, 0, 0, big));
    layer(l, 51, LOOP).tracks.push_back(track(l, LABEL_MIN, LOOP, 0, 0, big));
    layer(l, 50, LOOP).tracks.push_back(track(l, LABEL_CHOOSE, LOOP, 0, 0, big));
    // 32 (single) and 33 (battle): the lift display round its turning point: the two pull
    // gauges, the balance bars either side of the centre, their labels and the level line.
    for (const std::pair<uint32_t, ScreenPlace>& display :
         {std::pair{LAYER_LIFT, LIFT_PIVOT}, std::pair{LAYER_LIFT_BATTLE, LIFT_PIVOT_BATTLE}}) {
        const ScreenPlace pivot = display.second;
        dldw::Layer& d = layer(l, display.first, LOOP);
        const int32_t tall = keys(l, dldfmt::KEY_SCALE, {{0, 200, 150}});
        const int32_t wide = keys(l, dldfmt::KEY_SCALE, {{0, 150, 150}});
        const auto at = [&](const uint32_t cell, const int32_t dx, const int32_t dy,
                            const int32_t scale) {
            d.tracks.push_back(track(l, cell, LOOP, pivot.x + dx, pivot.y + dy, scale));
        };
        at(CELL_PULL[0], -42, -80, tall);
        at(CELL_PULL[1], 18, -80, tall);
        at(CELL_BALANCE[0], -120, 50, wide);
        at(CELL_BALANCE[1], 0, 50, wide);
        at(CELL_UPPER[0], -120, 68, wide);
        at(CELL_UPPER[1], 0, 68, wide);
        at(LABEL_PULL, -42, -110, big);
        at(LABEL_BALANCE, -72, -110, big);
        at(CELL_NEEDLE, -50, 40, dldw::DEFAULT_KEYS);
    }
    // The side prompts (34 and 38, 35 and 39 in battle), the press prompt (42, 43) and the button
    // marks (47 and 52, 48 and 53 in battle).
    for (const uint32_t i : {LAYER_FIRST_SIDE, LAYER_FIRST_SIDE_BATTLE}) {
        layer(l, i, LOOP).tracks.push_back(track(l, LABEL_FIRST_SIDE, LOOP, 0, 0, big));
    }
    for (const uint32_t i : {LAYER_SECOND_SIDE, LAYER_SECOND_SIDE_BATTLE}) {
        layer(l, i, LOOP).tracks.push_back(track(l, LABEL_SECOND_SIDE, LOOP, 0, 0, big));
    }
    for (const uint32_t i : {LAYER_PRESS, LAYER_PRESS_BATTLE}) {
        layer(l, i, 30).tracks.push_back(track(l, LABEL_PRESS, 30, 0, 0, big, blink));
    }
    for (const uint32_t i : {LAYER_SIDE_MARK, LAYER_SIDE_MARK_BATTLE}) {
        layer(l, i, 30).tracks.push_back(track(l, CELL_SIDE_MARK, 30, 0, 0, beat));
    }
    for (const uint32_t i : {LAYER_PRESS_MARK, LAYER_PRESS_MARK_BATTLE}) {
        layer(l, i, 30).tracks.push_back(track(l, CELL_PRESS_MARK, 30, 0, 0, beat));
    }
    // 79 the time gauge and 87 its blink. The blink shows nothing on its first frame, where it
    // rests while stopped; it is shared with the sprints' clocks.
    const int32_t gauge = keys(l, dldfmt::KEY_SCALE, {{0, 250, 150}});
    layer(l, 79, LOOP).tracks.push_back(track(l, CELL_TIME, LOOP, 0, 0, gauge));
    const int32_t flash = keys(l, dldfmt::KEY_ALPHA, {{0, 0, 0}, {10, 65535, 0}, {29, 0, 0}});
    layer(l, 87, 30).tracks.push_back(track(l, CELL_TIME, 30, 0, 0, gauge, flash));
    // The frame layers' anchors.
    struct Anchored {
        AnchorIds ids;
        ScreenPlaces at;
    };
    const Anchored anchored[] = {
        {ANCHOR_FIRST_SIDE, FIRST_SIDE_AT},
        {ANCHOR_SECOND_SIDE, SECOND_SIDE_AT},
        {ANCHOR_PRESS, PRESS_AT},
        {ANCHOR_FIRST_MARK, FIRST_MARK_AT},
        {ANCHOR_SECOND_MARK, SECOND_MARK_AT},
        {ANCHOR_PRESS_MARK, PRESS_MARK_AT},
        {ANCHOR_WEIGHT, WEIGHT_AT},
        {ANCHOR_HEAVIER, HEAVIER_AT},
        {ANCHOR_LIGHTER, LIGHTER_AT},
        {ANCHOR_MAX, MARKER_AT},
        {ANCHOR_MIN, MARKER_AT},
        {ANCHOR_TIME, TIME_AT},
        {ANCHOR_BLINK, TIME_AT},
    };
    dldw::Layer& single = l.layers.at(FRAME_LAYER);
    dldw::Layer& battle = l.layers.at(FRAME_LAYER_BATTLE);
    const auto singleEnd = static_cast<int16_t>(single.frames);
    const auto battleEnd = static_cast<int16_t>(battle.frames);
    for (const Anchored& a : anchored) {
        single.tracks.push_back(track(l, a.ids.single, singleEnd, a.at.single.x, a.at.single.y));
        battle.tracks.push_back(track(l, a.ids.lifter1, battleEnd, a.at.battle.x, a.at.battle.y));
        battle.tracks.push_back(
            track(l, a.ids.lifter2, battleEnd, a.at.battle.x + HALF, a.at.battle.y));
    }
    // The needle anchors put the display's turning point at its centre on the screen.
    single.tracks.push_back(track(l, ANCHOR_LIFT.single, singleEnd, LIFT_AT.single.x - LIFT_PIVOT.x,
                                  LIFT_AT.single.y - LIFT_PIVOT.y));
    for (uint32_t p = 0; p < 2; ++p) {
        battle.tracks.push_back(
            track(l, p == 0 ? ANCHOR_LIFT.lifter1 : ANCHOR_LIFT.lifter2, battleEnd,
                  LIFT_AT.battle.x + HALF * static_cast<int32_t>(p) - LIFT_PIVOT_BATTLE.x,
                  LIFT_AT.battle.y - LIFT_PIVOT_BATTLE.y));
    }
    single.tracks.push_back(
        track(l, ANCHOR_CAPTION, singleEnd, CAPTION_AT.single.x, CAPTION_AT.single.y));
    battle.tracks.push_back(
        track(l, ANCHOR_CAPTION, battleEnd, CAPTION_AT.battle.x, CAPTION_AT.battle.y));
}

void drawLiftingParts(Canvas& c) {
    for (uint32_t d = 0; d < 10; ++d) {
        drawGlyphFitted(c, static_cast<int32_t>(DIGITS_ART.x + DIGIT_W * d), DIGITS_ART.y, DIGIT_W,
                        DIGITS_ART.h, static_cast<char>('0' + d), 2, 0xFFFFFF);
    }
    for (uint32_t row = 0; row < PULL_BAR_ART.h; ++row) {
        // Red at the top to green at the bottom.
        const uint32_t t = (PULL_BAR_ART.h - 1 - row) * 255 / PULL_BAR_ART.h;
        const uint32_t rgb = (t << 16) | ((255 - t) << 8) | 0x20;
        c.fill(PULL_BAR_ART.x, static_cast<int32_t>(PULL_BAR_ART.y + row), PULL_BAR_ART.w, 1,
               OPAQUE | rgb);
    }
    c.ramp(BALANCE_BAR_ART.x, BALANCE_BAR_ART.y, BALANCE_BAR_ART.w, BALANCE_BAR_ART.h, 0x40C0FF,
           0xFFFFFF);
    c.ramp(UPPER_BAR_ART.x, UPPER_BAR_ART.y, UPPER_BAR_ART.w, UPPER_BAR_ART.h, 0xFFB000, 0xFF3000);
    c.ramp(TIME_BAR_ART.x, TIME_BAR_ART.y, TIME_BAR_ART.w, TIME_BAR_ART.h, 0x40FFFF, 0x40FF80);
    for (const Label& label : LABELS) {
        drawText(c, label.x, label.y, label.text, TEXT_SCALE, label.rgb);
    }
    // The button marks: a round cabinet button, white for the side prompts, green for button 1.
    const auto button = [&c](const Rect& r, const uint32_t rgb) {
        const int32_t centre = r.w / 2;
        for (int32_t y = 0; y < r.h; ++y) {
            for (int32_t x = 0; x < r.w; ++x) {
                const int32_t dx = x - centre;
                const int32_t dy = y - centre;
                const int32_t d2 = dx * dx + dy * dy;
                if (d2 <= (centre - 1) * (centre - 1)) {
                    const bool rim = d2 >= (centre - 4) * (centre - 4);
                    const bool shine = dx < -2 && dy < -2 && d2 <= 25;
                    c.put(r.x + x, r.y + y, OPAQUE | (rim ? OUTLINE_RGB : shine ? 0xFFFFFF : rgb));
                }
            }
        }
    };
    button(SIDE_MARK_ART, 0xD8D8D8);
    button(PRESS_MARK_ART, 0x30D050);
}

const char* findLiftingLabel(const uint32_t x, const uint32_t y) {
    for (const Label& label : LABELS) {
        if (x >= label.x && y >= label.y && x < label.x + textWidth(label.text, TEXT_SCALE) &&
            y < label.y + textHeight(TEXT_SCALE)) {
            return label.text;
        }
    }
    return nullptr;
}

std::string liftingScript(const uint32_t seed, const uint32_t seconds,
                          const std::vector<LiftAttempt>& attempts) {
    const uint32_t end = seconds * 1000;
    std::string script = "seed " + std::to_string(seed) + "\nframes " + std::to_string(end / 16) +
                         "*16\nbuttons 0 1 2\n";
    for (const LiftAttempt& a : attempts) {
        uint32_t t = a.chooseAt;
        for (uint32_t k = 0; k < a.heavierSteps; ++k, t += CHOOSE_STEP_MS) {
            tap(script, t, TAP_MS, "2");
        }
        if (a.chooseAt != 0) {
            tap(script, t, TAP_MS, "1");
        }
        // Buttons 0 and 2 together, and button 1 between them now and then.
        for (uint32_t m = a.mashFrom; m + a.tapMs <= a.mashTo; m += a.tapMs) {
            tap(script, m, TAP_MS, "0 2");
            if ((m - a.mashFrom) % CONFIRM_EVERY_MS < a.tapMs && m + TAP_MS + 16 < m + a.tapMs) {
                tap(script, m + TAP_MS, 16, "1");
            }
        }
        // Three presses turn a full drift round: 10, 6, 2, then -10 the other way.
        bool left = a.firstWithButton0;
        uint32_t n = 0;
        for (uint32_t b = a.balanceFrom; b + a.balanceStepMs <= a.balanceTo; b += a.balanceStepMs) {
            tap(script, b, TAP_MS, left ? "0" : "2");
            if (++n % 3 == 0) {
                left = !left;
            }
        }
    }
    return script;
}

std::vector<uint8_t> makeLiftingDemoRecording() {
    const std::vector<LiftAttempt> attempts = {
        {14036, 2, 23072, 36572, 64, 37372, 43072, 150, true},
        {62036, 1, 70912, 84412, 64, 85212, 90912, 150, true}};
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(liftingScript(1007, 180, attempts), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("lifting demo recording: " + error);
    }
    return image;
}

namespace lifting_hall {

// The hall's rows, and its colours by texture row.
using namespace manifest_row::art::lifting_hall;
constexpr RowColour COLOURS[] = {
    {TEX_METAL, 150, 155, 165}, {TEX_WOOD, 205, 160, 100}, {TEX_RUBBER, 45, 45, 50},
    {TEX_FLOOR, 110, 80, 55},   {TEX_WALL, 40, 45, 70},    {TEX_CARPET, 120, 30, 40},
    {TEX_STANDS, 70, 70, 85},   {TEX_LAMP, 255, 255, 235},
};

// The stage the lifters stand on, its top at STAGE_Y (the platform, the waiting place at
// x = -600 and the result place at x = 550 lie on it), out to +-STAGE_X and +-STAGE_Z, carpeted
// round the competition platform: wood out to +-WOOD_X and +-DEPTH, rubber out to +-RUBBER_X.
constexpr float STAGE_Y = 115.0f;
constexpr float STAGE_X = 900.0f;
constexpr float STAGE_Z = 450.0f;
constexpr float WOOD_X = 200.0f;
constexpr float RUBBER_X = 250.0f;
constexpr float DEPTH = 200.0f;
// The success lights: three lamps on a bar at the back of the platform, above a lifter's head.
constexpr float LAMP_Z = -300.0f;
constexpr float LAMP_Y = STAGE_Y + 280.0f;
constexpr float LAMP_HALF = 22.0f;
constexpr float LAMP_STEP = 70.0f;

std::vector<StageQuad> platformHall() {
    using hall::V;
    std::vector<StageQuad> q;
    hall::addHall(q, TEX_FLOOR, TEX_STANDS, TEX_WALL, 0.0f);
    q.push_back(hall::flat(TEX_CARPET, -STAGE_X, -STAGE_Z, STAGE_X, STAGE_Z, STAGE_Y, 6.0f));
    for (uint32_t k = 0; k < 4; ++k) {
        // The stage's front, back and ends.
        const float half = k % 2 == 0 ? STAGE_X : STAGE_Z;
        const float out = k % 2 == 0 ? STAGE_Z : STAGE_X;
        const StageQuad side{TEX_WALL,
                             V{-half, 0.0f, out},
                             V{half, 0.0f, out},
                             V{half, STAGE_Y, out},
                             V{-half, STAGE_Y, out},
                             4.0f,
                             1.0f};
        q.push_back(hall::turned(side, k));
    }
    q.push_back(hall::flat(TEX_WOOD, -WOOD_X, -DEPTH, WOOD_X, DEPTH, STAGE_Y + 1.0f, 4.0f));
    for (const float side : {-1.0f, 1.0f}) {
        const float x0 = std::min(side * WOOD_X, side * RUBBER_X);
        const float x1 = std::max(side * WOOD_X, side * RUBBER_X);
        q.push_back(hall::flat(TEX_RUBBER, x0, -DEPTH, x1, DEPTH, STAGE_Y + 1.0f));
    }
    // The lights' stand: two uprights and the bar.
    for (const float x : {-2.0f * LAMP_STEP, 2.0f * LAMP_STEP}) {
        hall::box(q, TEX_METAL, x - 3.0f, STAGE_Y, LAMP_Z - 3.0f, x + 3.0f, LAMP_Y + LAMP_HALF,
                  LAMP_Z + 3.0f);
    }
    hall::box(q, TEX_METAL, -2.0f * LAMP_STEP, LAMP_Y + LAMP_HALF, LAMP_Z - 3.0f, 2.0f * LAMP_STEP,
              LAMP_Y + LAMP_HALF + 6.0f, LAMP_Z + 3.0f);
    return q;
}

// Light i (0 left, 1 middle, 2 right): a lamp face on both sides of the bar.
std::vector<StageQuad> successLight(const uint32_t i) {
    using hall::V;
    const float x = (static_cast<float>(i) - 1.0f) * LAMP_STEP;
    std::vector<StageQuad> q;
    hall::box(q, TEX_LAMP, x - LAMP_HALF, LAMP_Y - LAMP_HALF, LAMP_Z - 4.0f, x + LAMP_HALF,
              LAMP_Y + LAMP_HALF, LAMP_Z + 4.0f);
    return q;
}

} // namespace lifting_hall

std::vector<StageQuad> makeLiftingStage(const uint32_t row) {
    if (row == lifting_hall::HALL) {
        return lifting_hall::platformHall();
    }
    for (uint32_t i = 0; i < 3; ++i) {
        if (row == lifting_hall::LIGHTS[i]) {
            return lifting_hall::successLight(i);
        }
    }
    return {};
}

bool findLiftingColour(const uint32_t row, uint8_t& r, uint8_t& g, uint8_t& b) {
    return findRowColour(lifting_hall::COLOURS, row, r, g, b);
}

} // namespace zqds
