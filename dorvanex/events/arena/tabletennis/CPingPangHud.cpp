/*
 * Drives the table tennis event's heads-up display through seven slots in the shell's slot table.
 * The director calls the show and hide methods, and each one picks a layer and an end mode for a
 * slot. Each slot's callback then decides how every cell of its played layer is drawn. showScore
 * only stores the points and the play time, and the score and time callbacks read them at draw
 * time, so the last values given are the ones shown. The follower slot's anchor cells move the
 * score and time slots, both while it draws and in updateAfterSlots. The introduction keeps one
 * flag, m_introPrompting, so that each update can switch to the second prompt once the first has
 * ended.
 */
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"

#include <algorithm>
#include <array>

namespace {

using arena_cells::drawAsIs;
using arena_cells::drawPiece;
using arena_cells::isDrawable;

using namespace pingpang;

// Slot: layout, first layer, priority (the banners and prompts under the score panel).
constexpr CHudSlots::Row SLOT_ROWS[CPingPangHud::NR_SLOTS] = {
    {LAYOUT_BUTTONS, LAYER_INTRO_1, 19},      {LAYOUT_GAUGES, LAYER_PANEL, 21},
    {LAYOUT_BANNERS, LAYER_BANNER_FIRST, 19}, {LAYOUT_GAUGES, LAYER_VERSUS, PRIORITY_VERSUS},
    {LAYOUT_GAUGES, LAYER_PANEL, 21},         {LAYOUT_GAUGES, LAYER_TIME, 21},
    {LAYOUT_GAUGES, LAYER_SCORE, 21},
};
// The slot constants index SLOT_ROWS, so reordering the rows without changing these constants
// stops the build here.
static_assert(SLOT_PROMPT == 0 && SLOT_FOLLOWER == 1 && SLOT_BANNER == 2 && SLOT_VERSUS == 3 &&
              SLOT_PANEL == 4 && SLOT_TIME == 5 && SLOT_SCORE == 6);

// The panel's anchors: the cell and the slot it carries.
constexpr uint32_t ANCHOR_SCORE = 76;
// placeByAnchor moves the score slot to cell 76 and the time slot to cell 77.
constexpr uint32_t ANCHOR_TIME = 77;
// Score: the two players' cells and the sheet of the numbers 0..5.
constexpr uint32_t CELL_SCORE[2] = {119, 120};
constexpr uint32_t CELL_SCORE_SHEET = 150;
// The score is drawn as piece n of the sheet's six equal pieces, where n is the clamped points.
constexpr uint32_t SCORE_PIECES = 6;
// Time: the digit cells (NR_TIME_DIGITS from the first) and the digit sheet (its lower half, 20
// pixels a digit).
constexpr uint32_t CELL_TIME_FIRST = 115;
constexpr uint32_t CELL_TIME_SHEET = 169;
// Digit n starts 20 * n pixels right of the sheet's left edge, so digit 3 starts 60 pixels in.
constexpr uint16_t TIME_DIGIT_WIDTH = 20;
// The banner's reading piece.
constexpr uint32_t CELL_BANNER_ELEMENT = 1;
constexpr uint32_t CELL_BANNER_STRIP = 12;
constexpr uint32_t BANNER_PIECE = 4;
// Cell 1 of the banner layer is replaced by piece 4 of the nine equal pieces of cell 12.
constexpr uint32_t BANNER_PIECES = 9;

} // namespace

// Each context pairs this HUD with one slot index. It is handed to m_slots as the user pointer, so
// the static callbacks can reach both the instance and their slot.
CPingPangHud::CPingPangHud(const bool battle)
    : CEventHudShell({.event = pingpang::EVENT, .nrSlots = NR_SLOTS}, battle) {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        m_contexts[s] = {this, s};
    }
}

// The prompt and versus slots are added with no callback. The panel gets emptyCallback, which
// draws none of its cells.
void CPingPangHud::startOwn() {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        Callback callback = nullptr;
        switch (s) {
        case SLOT_FOLLOWER:
            callback = followerCallback;
            break;
        case SLOT_BANNER:
            callback = bannerCallback;
            break;
        case SLOT_PANEL:
            callback = emptyCallback;
            break;
        case SLOT_TIME:
            callback = timeCallback;
            break;
        case SLOT_SCORE:
            callback = scoreCallback;
            break;
        default:
            break;
        }
        m_slots.add(s, SLOT_ROWS[s], callback, &m_contexts[s]);
    }
    // The banner's calls and verdicts speak to both players: in each half of a split.
    m_slots.setPerHalf(SLOT_BANNER, true);
    // The introduction's title stands in each half: never over the whole screen.
    m_slots.setSplitOnly(SLOT_FOLLOWER, true);
    // "VS" stands between the halves: never over the whole screen.
    m_slots.setSplitOnly(SLOT_VERSUS, true);
}

// Nothing is redrawn here; the next draw picks the new values up. Points outside 0..5 are clamped
// only when they are drawn.
void CPingPangHud::showScore(const int32_t points1, const int32_t points2, const float playMs) {
    m_points[0] = points1;
    m_points[1] = points2;
    m_playMs = playMs;
}

void CPingPangHud::hideAll() {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        m_slots.hide(s);
    }
}

// The versus plates get their intro priority, and showRoundCall restores the normal one. The first
// prompt ends with STOP, so continueIntroduction can find its end.
void CPingPangHud::showIntroduction() {
    m_slots.setPriority(SLOT_VERSUS, PRIORITY_VERSUS_INTRO);
    m_slots.play(SLOT_FOLLOWER, LAYER_PANEL, SlotEnd::LOOP);
    m_slots.play(SLOT_VERSUS, LAYER_VERSUS, SlotEnd::LOOP);
    m_slots.play(SLOT_PROMPT, LAYER_INTRO_1, SlotEnd::STOP);
    m_introPrompting = true;
}

void CPingPangHud::continueIntroduction() {
    // All three tests are needed: the flag is still set, the prompt still shows the first intro
    // layer and was not replaced, and that layer has ended or is hidden. Clearing the flag makes
    // the second prompt play only once.
    if (m_introPrompting && m_slots.getPlayedLayer(SLOT_PROMPT) == LAYER_INTRO_1 &&
        m_slots.isHiddenOrEnded(SLOT_PROMPT)) {
        m_slots.play(SLOT_PROMPT, LAYER_INTRO_2, SlotEnd::STOP);
        m_introPrompting = false;
    }
}

void CPingPangHud::endIntroduction(const bool keepVersus) {
    // Clearing the flag first means no later update can switch the prompt away from the outro.
    m_introPrompting = false;
    if (!keepVersus) {
        m_slots.hide(SLOT_VERSUS);
    }
    // The title goes with the introduction's views, not a frame later over the play view.
    m_slots.hide(SLOT_FOLLOWER);
    // With the HIDE end mode, the prompt hides itself once the outro has played.
    m_slots.play(SLOT_PROMPT, LAYER_INTRO_OUT, SlotEnd::HIDE);
}

void CPingPangHud::showRoundCall() {
    m_slots.setPriority(SLOT_VERSUS, PRIORITY_VERSUS);
    m_slots.play(SLOT_BANNER, LAYER_ROUND, SlotEnd::HIDE);
    m_slots.hide(SLOT_FOLLOWER);
    m_slots.play(SLOT_PANEL, LAYER_PANEL, SlotEnd::LOOP);
    m_slots.play(SLOT_TIME, LAYER_TIME, SlotEnd::LOOP);
    m_slots.play(SLOT_SCORE, LAYER_SCORE, SlotEnd::LOOP);
}

void CPingPangHud::showStart() {
    m_slots.play(SLOT_BANNER, LAYER_START, SlotEnd::HIDE);
}

void CPingPangHud::clearForRally() {
    m_slots.hide(SLOT_BANNER);
    m_slots.hide(SLOT_PROMPT);
}

void CPingPangHud::showServePrompt() {
    // While any prompt layer still shows, including an intro one, the serve prompt is not started.
    // A later call starts it instead.
    if (!m_slots.isPlayedAndNotHidden(SLOT_PROMPT)) {
        m_slots.play(SLOT_PROMPT, LAYER_SERVE, SlotEnd::LOOP);
    }
}

void CPingPangHud::hideServePrompt() {
    m_slots.hide(SLOT_PROMPT);
}

void CPingPangHud::showGameSet() {
    m_slots.play(SLOT_BANNER, LAYER_GAME_SET, SlotEnd::HIDE);
}

void CPingPangHud::hideBanner() {
    m_slots.hide(SLOT_BANNER);
}

// Also true when the banner was hidden or never played.
bool CPingPangHud::isBannerEnded() const {
    return m_slots.isHiddenOrEnded(SLOT_BANNER);
}

void CPingPangHud::showResultStage(const bool battle) {
    // In battle, hideAll also hides the versus slot, so it has to be played again here.
    hideAll();
    if (battle) {
        m_slots.play(SLOT_VERSUS, LAYER_VERSUS, SlotEnd::LOOP);
    }
}

void CPingPangHud::showResult(const bool battle, const bool player1Won) {
    // In battle the layer names the winning player; in single mode player1Won picks a win or a
    // loss.
    int32_t layer = 0;
    if (battle) {
        layer = player1Won ? LAYER_P1_WINS : LAYER_P2_WINS;
    } else {
        layer = player1Won ? LAYER_YOU_WIN : LAYER_YOU_LOSE;
    }
    m_slots.play(SLOT_BANNER, layer, SlotEnd::HIDE);
}

void CPingPangHud::putAway() {
    m_slots.hide(SLOT_PANEL);
    m_slots.hide(SLOT_VERSUS);
}

void CPingPangHud::updateBeforeSlots(float /*dt*/) {
    continueIntroduction();
}

void CPingPangHud::updateAfterSlots(float /*dt*/) {
    // Only a follower that plays and is not hidden is visited. anchorsOnlyCallback moves the score
    // and time slots and draws nothing.
    if (CDldLayer* const follower = m_slots.getPlayer(SLOT_FOLLOWER);
        follower != nullptr && m_slots.isPlayedAndNotHidden(SLOT_FOLLOWER)) {
        follower->visitCells(anchorsOnlyCallback, &m_contexts[SLOT_FOLLOWER]);
    }
}

// Returns true for either anchor cell even when that cell cannot be drawn, so callers never draw
// an anchor. The slot is moved only when the cell is drawable.
bool CPingPangHud::placeByAnchor(const CDldCellInfo& info) {
    if (info.cell != ANCHOR_SCORE && info.cell != ANCHOR_TIME) {
        return false;
    }
    if (isDrawable(info)) {
        const HudPlace at = getHudPlace(*info.matrix);
        m_slots.move(info.cell == ANCHOR_SCORE ? SLOT_SCORE : SLOT_TIME, at.x, at.y);
    }
    return true;
}

void CPingPangHud::followerCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    if (!c.hud->placeByAnchor(info)) {
        drawAsIs(c.hud->m_slots.getFile(c.slot), info);
    }
}

void CPingPangHud::anchorsOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<const Context*>(user)->hud->placeByAnchor(info);
}

void CPingPangHud::emptyCallback(const CDldCellInfo&, void*) {}

void CPingPangHud::scoreCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    // Example: if m_points[1] is 7, cell 120 shows piece 5 of 6. Any other cell is drawn as it is.
    for (uint32_t p = 0; p < 2; ++p) {
        if (info.cell == CELL_SCORE[p]) {
            const int32_t points = std::clamp(c.hud->m_points[p], 0, 5);
            drawPiece(file, info, CELL_SCORE_SHEET, static_cast<uint32_t>(points), SCORE_PIECES);
            return;
        }
    }
    drawAsIs(file, info);
}

void CPingPangHud::timeCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    // The play time is a single player's score; in battle mode the digits and their point stay
    // empty.
    if (c.hud->isBattle()) {
        return;
    }
    if (info.cell < CELL_TIME_FIRST || info.cell >= CELL_TIME_FIRST + pingpang::NR_TIME_DIGITS) {
        drawAsIs(file, info);
        return;
    }
    CDldCell sheet;
    // The sheet is read again for each digit cell on every draw, and an unreadable sheet leaves
    // that digit blank.
    if (file == nullptr || !isDrawable(info) || !readHudCell(file, CELL_TIME_SHEET, sheet)) {
        return;
    }
    const auto digits = pingpang::playTimeDigits(c.hud->m_playMs);
    // The cell's offset from the first digit cell selects the digit; cell 117 takes digits[2].
    const int32_t digit = digits[info.cell - CELL_TIME_FIRST];
    // Example: a sheet 40 high gives a 20 by 20 source at y + 20, and digit 3 moves its x by 60.
    const auto half = static_cast<uint16_t>(sheet.height / 2);
    sheet.x = static_cast<uint16_t>(sheet.x + TIME_DIGIT_WIDTH * digit);
    sheet.y = static_cast<uint16_t>(sheet.y + half);
    sheet.width = TIME_DIGIT_WIDTH;
    sheet.height = half;
    dldDrawCell(*file, sheet, *info.info, *info.matrix, info.clip);
}

void CPingPangHud::bannerCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    // Every other banner cell is drawn as it is.
    if (info.cell == CELL_BANNER_ELEMENT) {
        drawPiece(file, info, CELL_BANNER_STRIP, BANNER_PIECE, BANNER_PIECES);
        return;
    }
    drawAsIs(file, info);
}
