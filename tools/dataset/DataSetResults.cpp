// The result screens' and boards' art: one atlas per layout holding its texts, digits, flags
// and marks at the cells the code picks (dorvanex/screens/ResultRows.h), and layers that show
// them where the 1024 x 768 screen has them. A layer's first track is drawn on top, so each
// screen's ground goes last.
#include "tools/dataset/DataSetResults.h"

#include "dorvanex/screens/CContinue.h"
#include "dorvanex/screens/CEndingScreens.h"
#include "dorvanex/screens/CRankingBoard.h"
#include "dorvanex/screens/CTotalResult.h"
#include "dorvanex/screens/CUploadResult.h"
#include "dorvanex/screens/ResultRows.h"
#include "tools/dataset/DataSetScreenArt.h"

#include <string>

namespace zqds {

namespace {

using namespace screen_art;
using namespace result_cells;

// Text colours are 0xRRGGBB values; calls below add OPAQUE where a cell needs a solid ground.
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED_RGB = 0xFF5050;
constexpr uint32_t GREEN_RGB = 0x60E060;
constexpr uint32_t GAME_OVER_FRAMES = 120;
// The staff roll scrolls for 10 s.
constexpr uint32_t ROLL_FRAMES = 600;
// The board's page flip.
constexpr uint32_t FLIP_FRAMES = 23;
// A new continue digit's showing (0.2 s): the screen reads no press until it has ended, so it
// stays short and the rest of each second takes the player's yes.
constexpr uint32_t DIGIT_FRAMES = 12;

// A dark ramp over the whole screen, as the last track of the layer.
ScreenArt makeContinue() {
    // The third argument is the count of fixed cells kept for the indices the screen code picks by
    // number; the digit cells written below sit among them.
    ScreenArt art(1024, 512, 10);
    // The digits 0-9: a 5 x 2 grid of big figures.
    for (uint32_t d = 0; d < 10; ++d) {
        // Each digit gets its own fixed cell, CONTINUE_DIGITS + d, so the screen can pick a digit
        // by adding its value; the shared width of 120 gives every digit cell the same size, which
        // keeps one centred position right for all ten.
        art.text(std::to_string(d), 16, GOLD_RGB, 0, static_cast<int32_t>(CONTINUE_DIGITS + d),
                 120);
    }
    const uint32_t title = art.text("CONTINUE?", 8, WHITE);
    const uint32_t hint = art.text("PRESS THE MIDDLE BUTTON", 3, GOLD_RGB);
    const uint32_t back = rampCell(art, CONTINUE_GROUND_FROM, CONTINUE_GROUND_TO);
    const int32_t x = centred(art, title);
    art.layer(CContinue::LAYER_FRAME_IN, ONCE_FRAMES);
    // The title drops from above the screen (-120) to y 140, where the loop layer holds it and the
    // out layer picks it up, so the three layers join without a jump.
    art.slide(CContinue::LAYER_FRAME_IN, title, x, -120, x, 140);
    ground(art, CContinue::LAYER_FRAME_IN, back);
    art.layer(CContinue::LAYER_FRAME, LOOP_FRAMES);
    art.place(CContinue::LAYER_FRAME, title, x, 140);
    art.place(CContinue::LAYER_FRAME, hint, centred(art, hint), 620);
    ground(art, CContinue::LAYER_FRAME, back);
    art.layer(CContinue::LAYER_FRAME_OUT, ONCE_FRAMES);
    art.slide(CContinue::LAYER_FRAME_OUT, title, x, 140, x, -120);
    ground(art, CContinue::LAYER_FRAME_OUT, back);
    art.layer(CContinue::LAYER_DIGIT, DIGIT_FRAMES);
    // The digit layer is built on the first digit cell; since all ten share a width, centring it
    // on that cell centres any digit.
    art.place(CContinue::LAYER_DIGIT, CONTINUE_DIGITS, centred(art, CONTINUE_DIGITS), 330);
    art.reserveLayers(8);
    return art;
}

ScreenArt makeUpload() {
    using U = CUploadResult;
    ScreenArt art(1024, 512, 0);
    art.reserveLayers(22);
    const uint32_t back = rampCell(art, 0x102030, 0x203050);
    const uint32_t ask = art.text("SEND YOUR RESULTS?", 6, WHITE);
    // Each choice has a lit form (black on a solid gold ground) and a plain grey form, both 200
    // wide so that swapping them leaves the layout in place.
    const uint32_t yesLit = art.text("YES", 5, 0x000000, OPAQUE | GOLD_RGB, -1, 200);
    const uint32_t yes = art.text("YES", 5, GREY_RGB, 0, -1, 200);
    const uint32_t noLit = art.text("NO", 5, 0x000000, OPAQUE | GOLD_RGB, -1, 200);
    const uint32_t no = art.text("NO", 5, GREY_RGB, 0, -1, 200);
    const uint32_t sending = art.text("SENDING", 6, WHITE);
    const uint32_t sent = art.text("SENT", 6, GREEN_RGB);
    const uint32_t failed = art.text("SEND FAILED", 6, RED_RGB);
    const uint32_t okHint = art.text("PRESS THE MIDDLE BUTTON", 3, GOLD_RGB);
    const uint32_t cursor = art.outline(216, 64, 4, OPAQUE | GOLD_RGB);
    constexpr int32_t ASK_Y = 220, YES_X = 280, NO_X = 540, CHOICE_Y = 400, MESSAGE_Y = 300;
    const auto message = [&](const uint32_t l, const uint32_t frames, const uint32_t text) {
        art.layer(l, frames);
        art.place(l, text, centred(art, text), MESSAGE_Y);
        ground(art, l, back);
    };
    const auto question = [&](const uint32_t l, const uint32_t frames, const bool sendLit) {
        art.layer(l, frames);
        art.place(l, ask, centred(art, ask), ASK_Y);
        art.place(l, sendLit ? yesLit : yes, YES_X, CHOICE_Y);
        // The two choices are always lit opposite each other: with sendLit YES is lit and NO
        // plain, and without it the reverse.
        art.place(l, sendLit ? no : noLit, NO_X, CHOICE_Y);
        ground(art, l, back);
    };
    question(U::LAYER_ASK_INTRO, ONCE_FRAMES, true);
    question(U::LAYER_ASK_SEND, LOOP_FRAMES, true);
    question(U::LAYER_ASK_KEEP, LOOP_FRAMES, false);
    question(U::LAYER_TO_SEND, MOVE_FRAMES, true);
    question(U::LAYER_TO_KEEP, MOVE_FRAMES, false);
    question(U::LAYER_SEND_CHOSEN, ONCE_FRAMES, true);
    question(U::LAYER_KEEP_CHOSEN, ONCE_FRAMES, false);
    message(U::LAYER_SEND_INTRO, ONCE_FRAMES, sending);
    message(U::LAYER_SENDING, LOOP_FRAMES, sending);
    message(U::LAYER_SEND_END, ONCE_FRAMES, sending);
    // The sent and failed messages share the message helper but also carry the press hint; only
    // the middle layer of each set loops, the in and out layers play once.
    for (const uint32_t l : {U::LAYER_SENT_IN, U::LAYER_SENT, U::LAYER_SENT_OUT}) {
        message(l, l == U::LAYER_SENT ? LOOP_FRAMES : ONCE_FRAMES, sent);
        art.place(l, okHint, centred(art, okHint), 620);
    }
    for (const uint32_t l : {U::LAYER_FAILED_IN, U::LAYER_FAILED, U::LAYER_FAILED_OUT}) {
        message(l, l == U::LAYER_FAILED ? LOOP_FRAMES : ONCE_FRAMES, failed);
        art.place(l, okHint, centred(art, okHint), 620);
    }
    art.layer(U::LAYER_CURSOR_ASK, LOOP_FRAMES);
    // The cursor outline (216 x 64) stands 8 pixels left of and 4 above the YES choice, framing
    // its 200-wide text.
    art.place(U::LAYER_CURSOR_ASK, cursor, YES_X - 8, CHOICE_Y - 4, 0, 40);
    art.layer(U::LAYER_CURSOR_RESULT, LOOP_FRAMES);
    art.place(U::LAYER_CURSOR_RESULT, okHint, centred(art, okHint), 620, 0, 40);
    return art;
}

ScreenArt makeTotalResult() {
    using T = CTotalResult;
    // TOTAL_PLACE + 4 fixed cells: the place marks fill TOTAL_PLACE to TOTAL_PLACE + 3, the
    // highest fixed cell this screen writes.
    ScreenArt art(1024, 512, TOTAL_PLACE + 4);
    for (uint32_t d = 0; d < 10; ++d) {
        art.text(std::to_string(d), 4, WHITE, 0, static_cast<int32_t>(TOTAL_DIGITS + d), 26);
    }
    // The point is narrower (14) than the digits (26), so a figure's pieces can be laid side by
    // side at their own widths.
    art.text(".", 4, WHITE, 0, static_cast<int32_t>(TOTAL_POINT), 14);
    art.text("-", 4, WHITE, 0, static_cast<int32_t>(TOTAL_MINUS), 26);
    art.text(" ", 4, WHITE, 0, static_cast<int32_t>(TOTAL_BLANK), 26);
    for (uint32_t e = 0; e < 10; ++e) {
        art.text(EVENT_TITLES[e], 4, GOLD_RGB, 0, static_cast<int32_t>(TOTAL_EVENT_NAME + e));
    }
    const char* const marks[] = {"1ST", "2ND", "3RD", "TH"};
    for (uint32_t p = 0; p < 4; ++p) {
        // The first three places get whole gold marks; the fourth mark is the bare suffix "TH" in
        // white, for every place from the fourth on.
        art.text(marks[p], 4, p < 3 ? GOLD_RGB : WHITE, 0, static_cast<int32_t>(TOTAL_PLACE + p));
    }
    // The row anchor: a thin rule under the first row.
    art.box(880, 2, OPAQUE | 0x405070, static_cast<int32_t>(TOTAL_ROW_ANCHOR));
    const uint32_t title = art.text("TOTAL RESULT", 8, WHITE);
    const uint32_t back = rampCell(art, 0x101838, 0x283868);
    const uint32_t record = art.text("NEW RECORD", 3, 0x000000, OPAQUE | RED_RGB);
    const int32_t x = centred(art, title);
    constexpr int32_t ROW_X = 70;
    const int32_t rowY = static_cast<int32_t>(TOTAL_FIRST_ROW_Y);
    // Every frame layer carries the title, the row anchor at ROW_X and the first row's y, then the
    // ground last so it is drawn under the rest.
    const auto frame = [&](const uint32_t l, const uint32_t frames, const int32_t titleY0,
                           const int32_t titleY1) {
        art.layer(l, frames);
        art.slide(l, title, x, titleY0, x, titleY1);
        art.place(l, TOTAL_ROW_ANCHOR, ROW_X, rowY);
        ground(art, l, back);
    };
    frame(T::LAYER_FRAME_IN, ONCE_FRAMES, -100, 40);
    frame(T::LAYER_FRAME, LOOP_FRAMES, 40, 40);
    frame(T::LAYER_FRAME_OUT, ONCE_FRAMES, 40, -100);
    // The new-record mark of a row (the code moves each row's element down its row).
    const int32_t markX = 810, markY = rowY + 8;
    art.layer(T::LAYER_RECORD_IN, ONCE_FRAMES);
    // The mark enters from x 1040, just past the 1024-pixel screen's right edge, and leaves the
    // same way on the out layer.
    art.slide(T::LAYER_RECORD_IN, record, 1040, markY, markX, markY);
    art.layer(T::LAYER_RECORD, LOOP_FRAMES);
    art.place(T::LAYER_RECORD, record, markX, markY, 0, 40);
    art.layer(T::LAYER_RECORD_OUT, ONCE_FRAMES);
    art.slide(T::LAYER_RECORD_OUT, record, markX, markY, 1040, markY);
    return art;
}

ScreenArt makeGameOver() {
    ScreenArt art(1024, 256, 0);
    const uint32_t title = art.text("GAME OVER", 12, RED_RGB);
    const uint32_t back = rampCell(art, 0x000000, 0x200808);
    // GAME OVER sinks from y 200 to 300 over its 120 frames.
    art.layer(CGameOver::LAYER_GAME_OVER, GAME_OVER_FRAMES);
    art.slide(CGameOver::LAYER_GAME_OVER, title, centred(art, title), 200, centred(art, title),
              300);
    ground(art, CGameOver::LAYER_GAME_OVER, back);
    art.reserveLayers(5);
    return art;
}

ScreenArt makeStaffRoll() {
    ScreenArt art(1024, 512, 0);
    const char* const roles[] = {"STAFF", "DIRECTOR", "PROGRAMMING", "GRAPHICS", "MOTION",
                                 "SOUND", "NETWORK",  "TESTING",     "PRODUCER", "THE END"};
    const uint32_t back = rampCell(art, 0x000010, 0x101030);
    art.layer(CStaffRoll::LAYER_ROLL, ROLL_FRAMES);
    // LENGTH = 10 x 160 + 768 = 2368, the span from the first caption's start to past the top of
    // the screen; the last caption, starting at 800 + 9 x 160 = 2240, ends at 2240 - 2368 = -128.
    constexpr int32_t STEP = 160, LENGTH = 10 * STEP + 768;
    for (int32_t i = 0; i < 10; ++i) {
        const uint32_t c = art.text(roles[i], i == 0 || i == 9 ? 7 : 5, i == 0 ? GOLD_RGB : WHITE);
        // Every caption starts below the 768-pixel screen (800 or lower) and moves the same 2368
        // pixels over the 600 frames, about 3.9 pixels a frame, so the gaps between them hold.
        const int32_t y = 800 + i * STEP;
        art.slide(CStaffRoll::LAYER_ROLL, c, centred(art, c), y, centred(art, c), y - LENGTH);
    }
    ground(art, CStaffRoll::LAYER_ROLL, back);
    return art;
}

std::vector<uint8_t> makeThanksPicture() {
    Canvas c(512, 512, OPAQUE | 0x000000);
    c.ramp(0, 0, 512, 512, 0x102040, 0x000010);
    drawTextCentred(c, 0, 180, 512, 70, "THANK YOU", 7, GOLD_RGB);
    drawTextCentred(c, 0, 270, 512, 50, "FOR PLAYING", 5, 0xFFFFFF);
    return canvasPng(c);
}

ScreenArt makeBoard(const bool network) {
    using B = CRankingBase;
    // BOARD_TITLE_ANCHOR + 1 fixed cells: the title anchor is the highest fixed cell the board
    // writes.
    ScreenArt art(1024, 512, BOARD_TITLE_ANCHOR + 1);
    constexpr uint32_t GLYPH_W = 28, GLYPH_H = 36;
    // The glyph sheet: letters row by row, the other glyph, the digits from the fifth row.
    const uint32_t sheet = art.area(8 * GLYPH_W, 6 * GLYPH_H);
    // BOARD_GLYPH_ORIGIN holds the sheet's top left corner at one glyph's size, and
    // BOARD_GLYPH_SIZE is a copy of it; the screen finds any glyph from these by column and row.
    art.setCell(BOARD_GLYPH_ORIGIN,
                {0, art.cell(sheet).x, art.cell(sheet).y, static_cast<uint16_t>(GLYPH_W),
                 static_cast<uint16_t>(GLYPH_H)});
    art.setCell(BOARD_GLYPH_SIZE, art.cell(BOARD_GLYPH_ORIGIN));
    for (uint32_t g = 0; g < 37; ++g) {
        // Letters and the dash take columns g % 8 and rows g / 8, so "-" (g 26) lands at column 2,
        // row 3; digits restart at column 0 with row (g + 5) / 8, so "0" (g 27) is at column 0,
        // row 4, "7" (g 34) at column 7, row 4, and "8" (g 35) at column 0, row 5.
        const uint32_t column = g < 27 ? g % 8 : (g - 27) % 8;
        const uint32_t row = g < 27 ? g / 8 : (g + 5) / 8;
        const std::string t = g < 26    ? std::string(1, static_cast<char>('A' + g))
                              : g == 26 ? "-"
                                        : std::string(1, static_cast<char>('0' + g - 27));
        drawTextCentred(art.canvas(), art.cell(sheet).x + static_cast<int32_t>(column * GLYPH_W),
                        art.cell(sheet).y + static_cast<int32_t>(row * GLYPH_H), GLYPH_W, GLYPH_H,
                        t, 4, WHITE);
    }
    art.text(".", 4, WHITE, 0, static_cast<int32_t>(BOARD_POINT), 14);
    for (uint32_t ch = 0; ch < 10; ++ch) {
        const Nation& n = getNation(ch);
        // One flag cell per nation 0 to 9, each its code in the nation's text colour on the
        // nation's solid ground, all 72 wide.
        art.text(n.code, 3, n.text, OPAQUE | n.ground, static_cast<int32_t>(BOARD_FLAG + ch), 72);
    }
    // The neutral flag keeps the same 72 width as the nation flags so that any flag fits the same
    // slot.
    art.text("---", 3, GREY_RGB, OPAQUE | 0x303030, static_cast<int32_t>(BOARD_NEUTRAL_FLAG), 72);
    for (uint32_t e = 0; e < 10; ++e) {
        art.text(EVENT_TITLES[e], 4, GOLD_RGB, 0, static_cast<int32_t>(BOARD_EVENT_TITLE + e));
    }
    const char* const labels[] = {"ALL TIME", "WEEKLY", "MONTHLY"};
    for (uint32_t l = 0; l < 3; ++l) {
        art.text(labels[l], 4, 0x000000, OPAQUE | GOLD_RGB, static_cast<int32_t>(BOARD_LABEL + l));
    }
    art.box(760, 2, OPAQUE | 0x405070, static_cast<int32_t>(BOARD_ROW_ANCHOR));
    // A fully transparent 4 x 4 box: it only marks where the title goes, as placed on the overlay
    // layer.
    art.box(4, 4, 0, static_cast<int32_t>(BOARD_TITLE_ANCHOR));
    const uint32_t heading = art.text(network ? "NETWORK RANKING" : "RANKING", 6, WHITE);
    const uint32_t back = rampCell(art, network ? 0x081830 : 0x201008, 0x102848);
    const uint32_t sweep = art.box(256, 24, OPAQUE | 0xFFFFFF);
    const int32_t hx = centred(art, heading);
    art.layer(B::LAYER_INTRO, ONCE_FRAMES);
    art.slide(B::LAYER_INTRO, heading, hx, -80, hx, 30);
    ground(art, B::LAYER_INTRO, back);
    for (const uint32_t l : {B::LAYER_PAGE, B::LAYER_OUTRO}) {
        art.layer(l, l == B::LAYER_PAGE ? LOOP_FRAMES : ONCE_FRAMES);
        art.place(l, heading, hx, 30);
        ground(art, l, back);
    }
    art.layer(B::LAYER_FLIP, FLIP_FRAMES);
    // The 256-wide sweep crosses from fully off the left edge (-256) to off the right (1024) while
    // dropping from y 120 to 740 over the flip's 23 frames.
    art.slide(B::LAYER_FLIP, sweep, -256, 120, 1024, 740);
    art.place(B::LAYER_FLIP, heading, hx, 30);
    ground(art, B::LAYER_FLIP, back);
    art.layer(B::LAYER_OVERLAY, LOOP_FRAMES);
    // The overlay holds the two anchors the screen places its title and rows from; it has no
    // ground, so it draws over the page layers.
    art.place(B::LAYER_OVERLAY, BOARD_TITLE_ANCHOR, static_cast<int32_t>(BOARD_ROW_X), 110);
    art.place(B::LAYER_OVERLAY, BOARD_ROW_ANCHOR, static_cast<int32_t>(BOARD_ROW_X),
              static_cast<int32_t>(BOARD_FIRST_ROW_Y));
    return art;
}

// The rows that hold a result layout; in each case the row after it holds that layout's atlas
// texture.
bool isResultLayout(const uint32_t row) {
    switch (row) {
    case result_row::CONTINUE_LAYOUT:
    case result_row::UPLOAD_LAYOUT:
    case result_row::TOTAL_RESULT_LAYOUT:
    case result_row::GAME_OVER_LAYOUT:
    case result_row::STAFF_LAYOUT:
    case result_row::SHOP_RANKING_LAYOUT:
    case result_row::NET_RANKING_LAYOUT:
        return true;
    default:
        return false;
    }
}

// Any row that is not one of the first five cases becomes a ranking board, and only the net
// ranking row picks the network variant, so callers pass only rows isResultLayout accepts.
ScreenArt makeArt(const uint32_t layoutRow) {
    switch (layoutRow) {
    case result_row::CONTINUE_LAYOUT:
        return makeContinue();
    case result_row::UPLOAD_LAYOUT:
        return makeUpload();
    case result_row::TOTAL_RESULT_LAYOUT:
        return makeTotalResult();
    case result_row::GAME_OVER_LAYOUT:
        return makeGameOver();
    case result_row::STAFF_LAYOUT:
        return makeStaffRoll();
    default:
        return makeBoard(layoutRow == result_row::NET_RANKING_LAYOUT);
    }
}

} // namespace

// True for each layout row, for the row right after each one (its atlas), and for the thanks
// picture; a row of 0 skips the row - 1 test so it cannot wrap around.
bool isResultRow(const uint32_t row) {
    return isResultLayout(row) || (row > 0 && isResultLayout(row - 1)) ||
           row == result_row::THANKS_TEXTURE;
}

// The thanks picture is tested first so it is drawn as a plain picture even if it stands next to a
// layout row.
std::vector<uint8_t> makeResultMember(const uint32_t row) {
    if (row == result_row::THANKS_TEXTURE) {
        return makeThanksPicture();
    }
    if (isResultLayout(row)) {
        return makeArt(row).layoutImage();
    }
    // Any other accepted row is an atlas, so its art is built from the layout row just before it;
    // the art is built again for each of the two rows.
    return makeArt(row - 1).atlasImage();
}

} // namespace zqds
