#include "tools/dataset/DataSetLifting.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/dld/CDldFormat.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"

#include <stdexcept>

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
constexpr uint32_t LABEL_FIRST_SIDE = 278, LABEL_SECOND_SIDE = 279, LABEL_KG = 280;
constexpr uint32_t LABEL_HEAVIER = 281, LABEL_LIGHTER = 282, LABEL_MAX = 283, LABEL_MIN = 284;
constexpr uint32_t LABEL_PULL = 276, LABEL_BALANCE = 285, LABEL_PRESS = 286, LABEL_CHOOSE = 277;

// Where each layer shows on the screen (the layers carry their places, so no anchor has to be
// drawn first).
constexpr int32_t WEIGHT_X = 410, WEIGHT_Y = 560;
// The arrows stand as far either side of the weight (410 to 536) as each other, so that the
// doubled "DOWN" (96 pixels) ends clear of the weight's first digit.
constexpr int32_t HEAVIER_X = 600, LIGHTER_X = 250, ARROW_Y = 560;
constexpr int32_t MARKER_X = 430, MARKER_Y = 620;
constexpr int32_t CAPTION_X = 420, CAPTION_Y = 500;
// The time gauge stands under the balance bar and clear of the credit line (from y 727).
constexpr int32_t TIME_X = 412, TIME_Y = 714;
constexpr int32_t FIRST_SIDE_X = 300, SECOND_SIDE_X = 650, SIDE_Y = 600;
constexpr int32_t PRESS_X = 450, PRESS_Y = 480;
constexpr int16_t LOOP = 60;
// The frame layers whose anchors place the time gauge's blink.
constexpr uint32_t FRAME_LAYER = 64, FRAME_LAYER_BATTLE = 84;
constexpr uint32_t ANCHOR_BLINK_P1 = 98, ANCHOR_BLINK_P2 = 99;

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
    for (const Label& label : LABELS) {
        cell(l, label.cell,
             {label.x, label.y, static_cast<uint16_t>(textWidth(label.text, TEXT_SCALE)),
              static_cast<uint16_t>(textHeight(TEXT_SCALE))});
    }
    const int32_t big = keys(l, dldfmt::KEY_SCALE, {{0, 200, 200}});
    const int32_t pulse = keys(l, dldfmt::KEY_SCALE, {{0, 300, 300}, {14, 200, 200}});
    const int32_t blink = keys(l, dldfmt::KEY_ALPHA, {{0, 65535, 0}, {29, 8192, 0}});
    // 49: the weight's three digits and its unit.
    {
        dldw::Layer& w = layer(l, 49, LOOP);
        for (uint32_t d = 0; d < 3; ++d) {
            w.tracks.push_back(track(l, CELL_WEIGHT_DIGITS[d], LOOP,
                                     static_cast<int32_t>(d * DIGIT_W * 2) + WEIGHT_X, WEIGHT_Y,
                                     big));
        }
        w.tracks.push_back(track(l, LABEL_KG, LOOP, WEIGHT_X + 3 * DIGIT_W * 2 + 6, WEIGHT_Y + 16));
    }
    // 31 and 30 the arrows, 29 and 28 the same pressed; 46 and 51 the limit markers; 50 the
    // caption.
    layer(l, 31, LOOP).tracks.push_back(track(l, LABEL_HEAVIER, LOOP, HEAVIER_X, ARROW_Y, big));
    layer(l, 30, LOOP).tracks.push_back(track(l, LABEL_LIGHTER, LOOP, LIGHTER_X, ARROW_Y, big));
    layer(l, 29, 15).tracks.push_back(track(l, LABEL_HEAVIER, 15, HEAVIER_X, ARROW_Y, pulse));
    layer(l, 28, 15).tracks.push_back(track(l, LABEL_LIGHTER, 15, LIGHTER_X, ARROW_Y, pulse));
    layer(l, 46, LOOP).tracks.push_back(track(l, LABEL_MAX, LOOP, MARKER_X, MARKER_Y, big));
    layer(l, 51, LOOP).tracks.push_back(track(l, LABEL_MIN, LOOP, MARKER_X, MARKER_Y, big));
    layer(l, 50, LOOP).tracks.push_back(track(l, LABEL_CHOOSE, LOOP, CAPTION_X, CAPTION_Y, big));
    // 32: the lift display (its needle anchors stay at the origin):
    // the two pull gauges, the balance bars either side of the centre, their labels, the level.
    {
        dldw::Layer& d = layer(l, 32, LOOP);
        const int32_t tall = keys(l, dldfmt::KEY_SCALE, {{0, 200, 150}});
        const int32_t wide = keys(l, dldfmt::KEY_SCALE, {{0, 150, 150}});
        d.tracks.push_back(track(l, CELL_PULL[0], LOOP, 470, 560, tall));
        d.tracks.push_back(track(l, CELL_PULL[1], LOOP, 530, 560, tall));
        d.tracks.push_back(track(l, CELL_BALANCE[0], LOOP, 392, 690, wide));
        d.tracks.push_back(track(l, CELL_BALANCE[1], LOOP, 512, 690, wide));
        d.tracks.push_back(track(l, CELL_UPPER[0], LOOP, 392, 708, wide));
        d.tracks.push_back(track(l, CELL_UPPER[1], LOOP, 512, 708, wide));
        d.tracks.push_back(track(l, LABEL_PULL, LOOP, 470, 530, big));
        d.tracks.push_back(track(l, LABEL_BALANCE, LOOP, 440, 530, big));
        d.tracks.push_back(track(l, CELL_NEEDLE, LOOP, 462, 680));
    }
    // 34 and 38 the side prompts, 42 the press prompt; 79 the time gauge and 87 its blink.
    layer(l, 34, LOOP)
        .tracks.push_back(track(l, LABEL_FIRST_SIDE, LOOP, FIRST_SIDE_X, SIDE_Y, big));
    layer(l, 38, LOOP)
        .tracks.push_back(track(l, LABEL_SECOND_SIDE, LOOP, SECOND_SIDE_X, SIDE_Y, big));
    layer(l, 42, 30).tracks.push_back(track(l, LABEL_PRESS, 30, PRESS_X, PRESS_Y, big, blink));
    const int32_t gauge = keys(l, dldfmt::KEY_SCALE, {{0, 250, 150}});
    layer(l, 79, LOOP)
        .tracks.push_back(track(
            l, CELL_TIME, LOOP, TIME_X, TIME_Y,
            gauge)); // The blink shows nothing on its first frame, where it rests while stopped.
    // The blink is shared with the sprints' clocks, so its art sits at the layer's origin and
    // anchors 98 and 99 of the frame layers (64 single, 84 battle) put it over the time gauge.
    const int32_t flash = keys(l, dldfmt::KEY_ALPHA, {{0, 0, 0}, {10, 65535, 0}, {29, 0, 0}});
    layer(l, 87, 30).tracks.push_back(track(l, CELL_TIME, 30, 0, 0, gauge, flash));
    for (const uint32_t frame : {FRAME_LAYER, FRAME_LAYER_BATTLE}) {
        dldw::Layer& f = l.layers.at(frame);
        const int16_t end = static_cast<int16_t>(f.frames);
        for (const uint32_t anchor : {ANCHOR_BLINK_P1, ANCHOR_BLINK_P2}) {
            f.tracks.push_back(track(l, anchor, end, TIME_X, TIME_Y));
        }
    }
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
        {12500, 2, 20000, 33500, 64, 34300, 40000, 150, true},
        {56600, 1, 63500, 77000, 64, 78250, 84000, 150, true}};
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(liftingScript(1007, 180, attempts), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("lifting demo recording: " + error);
    }
    return image;
}

} // namespace zqds
