// The front-end screens' art: each layout's first texture is an atlas of its texts and boxes,
// its layers show them where the 1024 x 768 screen has them. Cell numbers the code picks
// (the name glyphs, the event names, the credit texts) are fixed; the other cells follow.
#include "tools/dataset/DataSetScreens.h"

#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/screens/CSelectCharacter.h"
#include "dorvanex/screens/CSelectName.h"
#include "dorvanex/screens/ScreenRows.h"
#include "tools/dataset/DataSetFigure.h"
#include "tools/dataset/DataSetScreenArt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zqds {

namespace {

using namespace screen_art;

ScreenArt makeTitle() {
    ScreenArt art(1024, 512, 0);
    art.reserveLayers(20);
    addBackground(art, 4, 0x101840, 0x304890);
    const uint32_t logo = art.text("DORVANEX", 12, GOLD_RGB);
    const int32_t x = centred(art, logo);
    constexpr int32_t LOGO_Y = 170, ABOVE = -140;
    art.layer(12, ONCE_FRAMES);
    art.slide(12, logo, x, ABOVE, x, LOGO_Y);
    art.layer(13, LOOP_FRAMES);
    art.place(13, logo, x, LOGO_Y);
    art.layer(18, ONCE_FRAMES);
    art.slide(18, logo, x, LOGO_Y, x, ABOVE);
    const uint32_t panel = art.text("10 EVENTS - 1 OR 2 PLAYERS", 3, 0xFFFFFF, OPAQUE | 0x203060);
    art.layer(17, LOOP_FRAMES);
    art.place(17, panel, centred(art, panel), 400);
    // The prompts blink: shown two thirds of the loop.
    for (const auto& [layerIndex, text] :
         {std::pair<uint32_t, const char*>{8, "INSERT COIN"}, {6, "PRESS START BUTTON"}}) {
        const uint32_t c = art.text(text, 4, layerIndex == 6 ? GOLD_RGB : 0xFFFFFF);
        art.layer(layerIndex, LOOP_FRAMES);
        art.place(layerIndex, c, centred(art, c), 560, 0, 40);
    }
    return art;
}

ScreenArt makeModeSelect() {
    ScreenArt art(1024, 512, screen_cells::MODE_CREDIT_CELL + 3);
    art.reserveLayers(36);
    const uint32_t header = art.text("SELECT MODE", 6, GOLD_RGB);
    art.layer(1, 1);
    art.place(1, header, centred(art, header), 60);
    constexpr uint32_t BOX_W = 320, BOX_H = 150;
    const auto modeBox = [&art](const char* text, const bool lit, const uint32_t ground) {
        const uint32_t c = art.box(BOX_W, BOX_H, lit ? OPAQUE | ground : OPAQUE | 0x282828);
        const dldw::Cell& r = art.cell(c);
        drawTextCentred(art.canvas(), r.x, r.y, r.width, r.height, text, 6,
                        lit ? 0xFFFFFF : GREY_RGB);
        return c;
    };
    const uint32_t single[2] = {modeBox("SINGLE", false, 0), modeBox("SINGLE", true, 0x2060C0)};
    const uint32_t battle[2] = {modeBox("BATTLE", false, 0), modeBox("BATTLE", true, 0xC03020)};
    // Panel layers with single or battle lit and their frames.
    struct PanelLayer {
        uint32_t layer;
        bool battleLit;
        uint32_t frames;
    };
    constexpr PanelLayer PANELS[] = {
        {14, false, ONCE_FRAMES}, {25, false, LOOP_FRAMES}, {26, false, ONCE_FRAMES},
        {28, false, MOVE_FRAMES}, {29, false, MOVE_FRAMES}, {31, true, MOVE_FRAMES},
        {33, true, MOVE_FRAMES},  {32, true, LOOP_FRAMES},  {35, true, ONCE_FRAMES}};
    constexpr int32_t SINGLE_X = 152, BATTLE_X = 552, BOX_Y = 240;
    for (const PanelLayer& p : PANELS) {
        art.layer(p.layer, p.frames);
        art.place(p.layer, single[p.battleLit ? 0 : 1], SINGLE_X, BOX_Y);
        art.place(p.layer, battle[p.battleLit ? 1 : 0], BATTLE_X, BOX_Y);
    }
    // Player plates under the boxes; the credit plates read the battle credit (picked by the
    // code among three cells).
    const char* const credits[3] = {"NEED 2 CREDITS", "NEED 1 CREDIT", "READY"};
    for (int32_t n = 0; n < 3; ++n) {
        art.text(credits[n], 3, n == 2 ? GOLD_RGB : 0xFFFFFF, OPAQUE | 0x404040,
                 static_cast<int32_t>(screen_cells::MODE_CREDIT_CELL) + n, BOX_W);
    }
    const uint32_t ready[2] = {
        art.text("PLAYER 1 READY", 3, GOLD_RGB, OPAQUE | 0x204020, -1, BOX_W),
        art.text("PLAYER 2 READY", 3, GOLD_RGB, OPAQUE | 0x204020, -1, BOX_W)};
    constexpr int32_t PLATE_Y = 470;
    // {intro, player}: intro and loop show the plate, the exit slides it away.
    constexpr uint32_t PLATES[5][2] = {{2, 0}, {6, 1}, {15, 0}, {18, 0}, {21, 1}};
    for (const auto& p : PLATES) {
        const int32_t x = p[1] == 0 ? SINGLE_X : BATTLE_X;
        const uint32_t c = p[0] == 2 || p[0] == 6 ? screen_cells::MODE_CREDIT_CELL : ready[p[1]];
        art.layer(p[0], ONCE_FRAMES);
        art.slide(p[0], c, x, SCREEN_H, x, PLATE_Y);
        art.layer(p[0] + 1, LOOP_FRAMES);
        art.place(p[0] + 1, c, x, PLATE_Y);
        art.layer(p[0] + 2, ONCE_FRAMES);
        art.slide(p[0] + 2, c, x, PLATE_Y, x, SCREEN_H);
    }
    return art;
}

// A round brush dab.
void dab(Canvas& canvas, const float cx, const float cy, const float r, const uint32_t argb) {
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - r));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - r));
    const int32_t x1 = static_cast<int32_t>(std::ceil(cx + r));
    const int32_t y1 = static_cast<int32_t>(std::ceil(cy + r));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) {
                canvas.put(x, y, argb);
            }
        }
    }
}

// The character's humanoid seen from the front, standing in a box (x, y, w, h): the skeleton's
// bones drawn as limbs, the torso and thighs in the nation's kit, arms, shins and head in the
// character's skin tone under its hair.
void drawCardFigure(Canvas& canvas, const int32_t x, const int32_t y, const int32_t w,
                    const int32_t h, const int32_t character, const uint32_t kitRgb) {
    using namespace figure;
    const bool female = isFemale(character);
    // The tallest figure with its hair fills the box's height; feet on its bottom edge.
    const float scale = static_cast<float>(h) / MALE_HEIGHT * 0.92f;
    const float cx = static_cast<float>(x) + static_cast<float>(w) / 2.0f;
    const float base = static_cast<float>(y + h);
    const auto at = [&](const uint32_t bone) {
        const V3 j = joint(bone, female);
        return std::pair<float, float>{cx - j.x * scale, base - j.y * scale};
    };
    const uint32_t skin = OPAQUE | skinTone(character);
    const uint32_t kit = OPAQUE | kitRgb;
    const auto limb = [&](const uint32_t from, const uint32_t to, const float radius,
                          const uint32_t argb) {
        const auto [ax, ay] = at(from);
        const auto [bx, by] = at(to);
        const int32_t n = 2 + static_cast<int32_t>(std::hypot(bx - ax, by - ay));
        for (int32_t i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            dab(canvas, ax + (bx - ax) * t, ay + (by - ay) * t, radius * scale, argb);
        }
    };
    // Back to front: arms, legs, then the torso over their roots, then the head.
    limb(LEFT_ARM, LEFT_FORE_ARM, 5.0f, skin);
    limb(LEFT_FORE_ARM, LEFT_HAND, 4.0f, skin);
    limb(RIGHT_ARM, RIGHT_FORE_ARM, 5.0f, skin);
    limb(RIGHT_FORE_ARM, RIGHT_HAND, 4.0f, skin);
    limb(LEFT_UP_LEG, LEFT_LEG, 8.0f, kit);
    limb(LEFT_LEG, LEFT_FOOT, 6.0f, skin);
    limb(RIGHT_UP_LEG, RIGHT_LEG, 8.0f, kit);
    limb(RIGHT_LEG, RIGHT_FOOT, 6.0f, skin);
    limb(HIPS, CHEST, 16.0f, kit);
    limb(LEFT_ARM, RIGHT_ARM, 8.0f, kit);
    limb(CHEST, NECK, 5.0f, skin);
    const auto [hx, hy] = at(HEAD);
    const float head = 11.0f * scale * sizeOf(female);
    dab(canvas, hx, hy - head * 0.9f, head * 1.05f, OPAQUE | hairTone(character));
    dab(canvas, hx, hy - head * 0.6f, head, skin);
}

ScreenArt makeCharacterSelect() {
    using namespace screen_cells;
    ScreenArt art(1024, 512, 10);
    art.reserveLayers(74);
    // Card c: the nation's colours, code and name.
    const char* const names[10] = {"CHINA",   "JAPAN",  "KOREA",  "JAMAICA", "KENYA",
                                   "AMERICA", "RUSSIA", "FRANCE", "ENGLAND", "ITALY"};
    for (uint32_t ch = 0; ch < 10; ++ch) {
        const Nation& n = getNation(ch);
        const uint32_t c = art.box(CARD_W, CARD_H, OPAQUE | n.ground, static_cast<int32_t>(ch));
        const dldw::Cell& r = art.cell(c);
        drawCardFigure(art.canvas(), r.x, r.y + 8, CARD_W, 108, static_cast<int32_t>(ch), n.text);
        drawTextCentred(art.canvas(), r.x, r.y + 118, CARD_W, 34, n.code, 4, n.text);
        drawTextCentred(art.canvas(), r.x, r.y + 152, CARD_W, 30, names[ch], 2, n.text);
    }
    const uint32_t choose = art.text("SELECT YOUR ATHLETE", 4, GOLD_RGB);
    const uint32_t name = art.text("ENTER YOUR NAME", 4, GOLD_RGB);
    const uint32_t versus = art.text("BATTLE!", 4, GOLD_RGB);
    const auto panel = [&](const uint32_t layerIndex, const uint32_t frames, const uint32_t head) {
        art.layer(layerIndex, frames);
        art.place(layerIndex, head, centred(art, head), 14);
        for (int32_t slot = 0; slot < CSelectCharacter::NR_SLOTS; ++slot) {
            art.place(layerIndex, static_cast<uint32_t>(CSelectCharacter::SLOT_CHARACTERS[slot]),
                      CARD_X + slot % CARDS_PER_ROW * CARD_STEP_X,
                      CARD_Y + slot / CARDS_PER_ROW * CARD_STEP_Y);
        }
    };
    panel(21, ONCE_FRAMES, choose);
    panel(32, LOOP_FRAMES, choose);
    panel(33, LOOP_FRAMES, name);
    panel(44, ONCE_FRAMES, name);
    panel(55, ONCE_FRAMES, choose);
    panel(56, ONCE_FRAMES, versus);
    // The cursor plates: bars round the card with its player's tag.
    for (const auto& [layerIndex, tag, rgb] :
         {std::tuple<uint32_t, const char*, uint32_t>{71, "1P", 0xFF3030}, {73, "2P", 0x3080FF}}) {
        // Bars above and under the card, and the tag.
        const uint32_t bar = art.box(CARD_W + 8, 8, OPAQUE | rgb);
        const uint32_t label = art.text(tag, 3, 0xFFFFFF, OPAQUE | rgb);
        art.layer(layerIndex, LOOP_FRAMES);
        art.place(layerIndex, bar, -4, -10);
        art.place(layerIndex, bar, -4, CARD_H + 2);
        art.place(layerIndex, label, -4, -40);
    }
    return art;
}

ScreenArt makeNameEntry() {
    using CN = CSelectName;
    // The glyphs: 8 a row, each GLYPH_W x GLYPH_H (wide enough for "BACK" at scale 2). The
    // wheel's five rows stand in the free band between the athlete cards (down to y 470) and
    // the credit line (from y 727): rows from y 500 to 724, the five slots centred.
    constexpr uint32_t GLYPH_W = 48, GLYPH_H = 40, SLOT_STEP = 64, ROW_STEP = 46;
    constexpr int32_t WHEEL_X = 512 - static_cast<int32_t>((4 * SLOT_STEP + GLYPH_W) / 2);
    constexpr int32_t WHEEL_Y = 592;
    constexpr int32_t FRAME_MARGIN = 12;
    ScreenArt art(1024, 512, CN::CELL_CURSOR + 1);
    art.reserveLayers(30);
    const uint32_t sheet = art.area(CN::GLYPHS_PER_ROW * GLYPH_W, 6 * GLYPH_H,
                                    static_cast<int32_t>(CN::CELL_GLYPH_SHEET));
    for (int32_t code = 0; code < CN::NR_CODES; ++code) {
        const uint32_t g = CN::glyphOfCode(code);
        const int32_t x = art.cell(sheet).x + static_cast<int32_t>(g % 8 * GLYPH_W);
        const int32_t y = art.cell(sheet).y + static_cast<int32_t>(g / 8 * GLYPH_H);
        const bool word = code == CN::CODE_BACK || code == CN::CODE_END;
        const std::string text = code == CN::CODE_BACK  ? "BACK"
                                 : code == CN::CODE_END ? "END"
                                                        : std::string(1, CN::codeCharacter(code));
        drawTextCentred(art.canvas(), x, y, GLYPH_W, GLYPH_H, text, word ? 2 : 4,
                        word ? GOLD_RGB : 0xFFFFFF);
    }
    // Cells 0-29: where the wheel's glyphs and cursors go; their size is the glyph size.
    for (uint32_t c = 0; c < CN::CELL_GLYPH_SHEET; ++c) {
        art.setCell(c, {0, 0, 0, static_cast<uint16_t>(GLYPH_W), static_cast<uint16_t>(GLYPH_H)});
    }
    art.outline(GLYPH_W, 6, 3, OPAQUE | GOLD_RGB, static_cast<int32_t>(CN::CELL_CURSOR));
    const auto wheel = [&](const uint32_t layerIndex, const uint32_t frames) {
        art.layer(layerIndex, frames);
        for (uint32_t slot = 0; slot < CN::NR_SLOTS; ++slot) {
            const int32_t x = WHEEL_X + static_cast<int32_t>(slot * SLOT_STEP);
            for (uint32_t k = 0; k < 5; ++k) {
                art.place(layerIndex, slot * 5 + k, x,
                          WHEEL_Y + (static_cast<int32_t>(k) - 2) * static_cast<int32_t>(ROW_STEP));
            }
            art.place(layerIndex, CN::CELL_FIRST_CURSOR + slot, x,
                      WHEEL_Y + static_cast<int32_t>(GLYPH_H));
        }
    };
    wheel(CN::LAYER_WHEEL_INTRO, ONCE_FRAMES);
    wheel(CN::LAYER_WHEEL, LOOP_FRAMES);
    wheel(CN::LAYER_WHEEL_DONE, ONCE_FRAMES);
    for (const uint32_t l : {12u, 13u, 14u, 15u, 16u, 22u, 24u, 25u, 26u, 27u}) {
        wheel(l, MOVE_FRAMES);
    }
    const uint32_t frame = art.outline((CN::NR_SLOTS - 1) * SLOT_STEP + GLYPH_W + 2 * FRAME_MARGIN,
                                       GLYPH_H + 8, 3, OPAQUE | 0x4070E0);
    for (const auto& [l, frames] : {std::pair<uint32_t, uint32_t>{CN::LAYER_FRAME, LOOP_FRAMES},
                                    {CN::LAYER_FRAME_COMMIT, ONCE_FRAMES}}) {
        art.layer(l, frames);
        art.place(l, frame, WHEEL_X - FRAME_MARGIN, WHEEL_Y - 4);
    }
    for (const auto& [l, text] : {std::pair<uint32_t, const char*>{CN::LAYER_MESSAGE_OK, "OK"},
                                  {CN::LAYER_MESSAGE_CHECKING, "CHECKING NAME"},
                                  {CN::LAYER_MESSAGE_NO_CONNECTION, "NO CONNECTION"},
                                  {CN::LAYER_MESSAGE_LOCAL_REFUSED, "NAME NOT ALLOWED"},
                                  {CN::LAYER_MESSAGE_REFUSED, "NAME NOT ALLOWED"}}) {
        const uint32_t c = art.text(text, 4, 0xFFFFFF, OPAQUE | 0x802020);
        art.layer(l, ONCE_FRAMES);
        art.place(l, c, centred(art, c), 420);
    }
    return art;
}

ScreenArt makeEventSelect() {
    using namespace screen_cells;
    ScreenArt art(512, 1024, EVENT_PLAYED_CELL + 10);
    art.reserveLayers(16);
    art.limitY(812);
    // Names at scale 3, one a row of the atlas, over the wheel's row cells.
    constexpr uint32_t ROW_W = 300, ROW_H = 35;
    for (uint32_t k = 0; k < EVENT_WHEEL_ROWS; ++k) {
        art.setCell(k, {0, 0, 0, static_cast<uint16_t>(ROW_W), static_cast<uint16_t>(ROW_H)});
    }
    for (uint32_t e = 0; e < 10; ++e) {
        art.text(EVENT_TITLES[e], 3, 0xFFFFFF, OPAQUE | 0x284878,
                 static_cast<int32_t>(EVENT_NAME_CELL + e), ROW_W);
        art.text(std::string(EVENT_TITLES[e]) + " - DONE", 2, GREY_RGB, OPAQUE | 0x282828,
                 static_cast<int32_t>(EVENT_PLAYED_CELL + e), ROW_W);
    }
    const uint32_t cursor = art.outline(ROW_W + 12, ROW_H + 12, 4, OPAQUE | GOLD_RGB);
    constexpr int32_t ROW_X = (SCREEN_W - static_cast<int32_t>(ROW_W)) / 2, CENTRE_Y = 400;
    const auto wheel = [&](const uint32_t l, const uint32_t frames) {
        art.layer(l, frames);
        for (uint32_t k = 0; k < EVENT_WHEEL_ROWS; ++k) {
            art.place(l, k, ROW_X, CENTRE_Y + (static_cast<int32_t>(k) - 2) * 56);
        }
        art.place(l, cursor, ROW_X - 6, CENTRE_Y - 6);
    };
    wheel(6, ONCE_FRAMES);
    wheel(7, LOOP_FRAMES);
    wheel(10, ONCE_FRAMES);
    for (const uint32_t l : {2u, 3u, 13u, 14u}) {
        wheel(l, MOVE_FRAMES);
    }
    const uint32_t caption = art.text("SELECT EVENT", 6, GOLD_RGB);
    art.layer(4, LOOP_FRAMES);
    art.place(4, caption, centred(art, caption), 60);
    addBackground(art, 1, 0x102030, 0x205060);
    // The side panels, where the code takes them.
    Canvas& c = art.canvas();
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t x = i * 166;
        c.fill(x, 820, 166, 154, OPAQUE | 0x203050);
        drawTextCentred(c, x, 820, 166, 154, i == 0 ? "PICK" : "GO!", 4, GOLD_RGB);
    }
    return art;
}

// The shared background behind the menus: side panel 0's layer frames the screen with a band
// down each edge; side panel 1's layers are each screen's ground (mode select blue, the
// athletes and the name green, the events and the upload their own), the event select's with
// its title where the screen's caption comes, so that the wheel's entry is not shown on black.
// The once-played layers hold the ground the screen leaves on (for the continue screen, a copy
// of its own ground). Layers 9 and 10 are the attract
// demo's prompts along the bottom, blinking.
ScreenArt makeBackground() {
    namespace bg = background_layer;
    ScreenArt art(1024, 512, 0);
    art.reserveLayers(bg::COUNT);
    const auto show = [&art](const uint32_t layer, const uint32_t c, const uint32_t frames) {
        art.layer(layer, frames);
        ground(art, layer, c);
    };
    const uint32_t mode = rampCell(art, 0x101840, 0x3050A0);
    const uint32_t athletes = rampCell(art, 0x0C2418, 0x1E5A3C);
    const uint32_t events = rampCell(art, 0x102030, 0x205060);
    const uint32_t upload = rampCell(art, 0x201030, 0x402868);
    show(bg::MODE, mode, LOOP_FRAMES);
    show(bg::MODE_LEAVE, mode, ONCE_FRAMES);
    show(bg::CHARACTER, athletes, LOOP_FRAMES);
    show(bg::CHARACTER_VS, athletes, ONCE_FRAMES);
    show(bg::CHARACTER_LEAVE, athletes, ONCE_FRAMES);
    show(bg::EVENT, events, LOOP_FRAMES);
    show(bg::UPLOAD, upload, LOOP_FRAMES);
    show(bg::UPLOAD_LEAVE, upload, ONCE_FRAMES);
    show(bg::CONTINUE_LEAVE, rampCell(art, CONTINUE_GROUND_FROM, CONTINUE_GROUND_TO), ONCE_FRAMES);
    const uint32_t title = art.text("SELECT EVENT", 6, GOLD_RGB);
    art.place(bg::EVENT, title, centred(art, title), 60);
    // The bands: a plain dark edge down each side of the screen. A bright line on a band's
    // inner side read as a stray line at the screen's edge on every menu.
    constexpr uint32_t BAND_W = 16;
    const uint32_t band = art.box(BAND_W, 64, OPAQUE | 0x0A1020);
    art.layer(bg::SIDES, LOOP_FRAMES);
    art.stretchAt(bg::SIDES, band, 0, 0, 100, 1200);
    art.stretchAt(bg::SIDES, band, SCREEN_W - static_cast<int32_t>(BAND_W), 0, 100, 1200);
    for (const auto& [layer, text] :
         {std::pair<uint32_t, const char*>{bg::INSERT_COIN, "INSERT COIN"},
          {bg::PRESS_START, "PRESS START BUTTON"}}) {
        const uint32_t c = art.text(text, 4, layer == bg::PRESS_START ? GOLD_RGB : 0xFFFFFF);
        art.layer(layer, LOOP_FRAMES);
        art.place(layer, c, centred(art, c), 690, 0, 40);
    }
    return art;
}

// The warning and the maker card: 512 x 512, stretched over the screen by the code.
std::vector<uint8_t> makeWarningPicture(const bool maker) {
    Canvas c(512, 512, OPAQUE | 0x000000);
    if (maker) {
        c.ramp(0, 0, 512, 512, 0x202020, 0x404040);
        drawTextCentred(c, 0, 170, 512, 70, "DORVANEX", 6, 0xFFFFFF);
        drawTextCentred(c, 0, 260, 512, 40, "A GAME OF TEN EVENTS", 2, 0xC0C0C0);
        return canvasPng(c);
    }
    drawTextCentred(c, 0, 70, 512, 70, "WARNING", 6, 0xFF4040);
    const char* const lines[] = {"PLAY FOR FUN AND TAKE", "A BREAK EVERY HOUR.",
                                 "STOP PLAYING AT ONCE", "IF YOU FEEL UNWELL."};
    for (int32_t i = 0; i < 4; ++i) {
        drawTextCentred(c, 0, 200 + i * 50, 512, 40, lines[i], 3, 0xFFFFFF);
    }
    return canvasPng(c);
}

ScreenArt makeArt(const uint32_t layoutRow) {
    switch (layoutRow) {
    case screen_row::TITLE_LAYOUT:
        return makeTitle();
    case screen_row::MODE_LAYOUT:
        return makeModeSelect();
    case screen_row::CHARACTER_LAYOUT:
        return makeCharacterSelect();
    case screen_row::EVENT_LAYOUT:
        return makeEventSelect();
    case manifest_row::BACKGROUND_LAYOUT:
        return makeBackground();
    default:
        return makeNameEntry();
    }
}

bool isScreenLayout(const uint32_t row) {
    return row == screen_row::TITLE_LAYOUT || row == screen_row::MODE_LAYOUT ||
           row == screen_row::CHARACTER_LAYOUT || row == screen_row::EVENT_LAYOUT ||
           row == screen_row::NAME_LAYOUT || row == manifest_row::BACKGROUND_LAYOUT;
}

} // namespace

bool isScreenRow(const uint32_t row) {
    return isScreenLayout(row) || (row > 0 && isScreenLayout(row - 1)) ||
           row == screen_row::WARNING_TEXTURE || row == screen_row::MAKER_TEXTURE;
}

std::vector<uint8_t> makeScreenMember(const uint32_t row) {
    if (row == screen_row::WARNING_TEXTURE || row == screen_row::MAKER_TEXTURE) {
        return makeWarningPicture(row == screen_row::MAKER_TEXTURE);
    }
    if (isScreenLayout(row)) {
        return makeArt(row).layoutImage();
    }
    return makeArt(row - 1).atlasImage();
}

} // namespace zqds
