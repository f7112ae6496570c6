/*
 * Draws the boxing event's heads-up through layout slots, each given a layout row, a starting
 * layer and a draw priority, whose cells are drawn by per-slot callbacks. The director starts and
 * stops layers through the show and hide methods, and the callbacks read the bout's view (clock,
 * health, knock-downs, count and presses) each time a cell is drawn. The anchor layer loops so
 * that its callback keeps moving the marks, clock, mash and prompt slots to its anchor cells, and
 * the marks callback keeps where each mark was drawn so flashMark can put its flash there. Two
 * flags track whether the guide is shown and whether the introduction's guide is still entering.
 */
#include "dorvanex/events/arena/boxing/CBoxingHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/play/CGameWork.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace boxing;

namespace {

using Callback = CHudSlots::Callback;
using arena_cells::drawAsIs;
using arena_cells::isDrawable;
using arena_cells::shiftedX;

// The slots: layout row, starting layer, draw priority (banners over the gauges, the guide on
// top).
constexpr CHudSlots::Row SLOT_ROWS[CBoxingHud::NR_SLOTS] = {
    {LAYOUT_BUTTON_GUIDE, LAYER_GUIDE_IN, 44}, {LAYOUT_GAUGES, LAYER_ANCHORS, 30},
    {LAYOUT_BANNERS, LAYER_ROUND, 42},         {LAYOUT_GAUGES, LAYER_MASH_P1, 36},
    {LAYOUT_GAUGES, LAYER_MASH_P2, 36},        {LAYOUT_GAUGES, LAYER_VERSUS, 34},
    {LAYOUT_GAUGES, LAYER_ANCHORS, 30},        {LAYOUT_GAUGES, LAYER_MARKS_P1, 33},
    {LAYOUT_GAUGES, LAYER_MARKS_P2, 33},       {LAYOUT_GAUGES, LAYER_MARK_FLASH, 35},
    {LAYOUT_GAUGES, LAYER_MARK_FLASH, 35},     {LAYOUT_GAUGES, LAYER_CLOCK, 32},
    {LAYOUT_GAUGES, LAYER_PROMPT, 37},         {LAYOUT_GAUGES, LAYER_PROMPT, 37},
};

// The anchor cells of slot 1's layer and the slots they place.
struct AnchorRow {
    // A cell of the anchor layer, and the slot moved to where that cell is drawn.
    uint32_t cell;
    uint32_t slot;
};
constexpr AnchorRow ANCHORS[] = {{0, SLOT_MARKS_1}, {1, SLOT_MARKS_2}, {4, SLOT_CLOCK},
                                 {5, SLOT_MASH_1},  {6, SLOT_MASH_2},  {7, SLOT_PROMPT_1},
                                 {8, SLOT_PROMPT_2}};

// Each player's slots of one kind.
constexpr PlayerSlots MASH_SLOTS{SLOT_MASH_1, SLOT_MASH_2};
constexpr PlayerSlots MARK_FLASH_SLOTS{SLOT_MARK_FLASH_1, SLOT_MARK_FLASH_2};
constexpr PlayerSlots PROMPT_SLOTS{SLOT_PROMPT_1, SLOT_PROMPT_2};

// Indexed by player number, 0 or 1.
constexpr int32_t LAYER_MASH[2] = {LAYER_MASH_P1, LAYER_MASH_P2};
// Each player has two knock-down marks; a third fall is the knock-out.
constexpr int32_t MARKS_PER_PLAYER = 2;

// A value outside the enum falls through the switch to the draw layer.
int32_t bannerLayer(const CBoxingHud::Banner banner) {
    using B = CBoxingHud::Banner;
    switch (banner) {
    case B::START:
        return LAYER_START;
    case B::KNOCK_OUT:
        return LAYER_KO;
    case B::TIME_UP:
        return LAYER_GAME_SET;
    case B::YOU_WIN:
        return LAYER_YOU_WIN;
    case B::YOU_LOSE:
        return LAYER_YOU_LOSE;
    case B::P1_WINS:
        return LAYER_P1_WINS;
    case B::P2_WINS:
        return LAYER_P2_WINS;
    case B::DRAW:
        return LAYER_DRAW;
    }
    return LAYER_DRAW;
}

// Picks by slot number, which must follow SLOT_ROWS' order: 1 the anchors, 2 the banner (drawn by
// the count callback), 3 and 4 the mash gauges, 6 the silent slot, 7 and 8 the marks, 11 the
// clock; the others get no callback.
Callback callbackOf(const uint32_t slot, Callback anchors, Callback count, Callback mash,
                    Callback silent, Callback marks, Callback clock) {
    switch (slot) {
    case 1:
        return anchors;
    case 2:
        return count;
    case 3:
    case 4:
        return mash;
    case 6:
        return silent;
    case 7:
    case 8:
        return marks;
    case 11:
        return clock;
    default:
        return nullptr;
    }
}

} // namespace

// Each slot's context pairs this heads-up with the slot number and is the user pointer its
// callback is handed.
CBoxingHud::CBoxingHud()
    : CEventHudShell({.event = EVENT, .nrSlots = NR_SLOTS},
                     CGameWork::getInstance().isBattleMode()) {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        m_contexts[s] = {this, s};
    }
}

// The contexts are members, so the pointers handed to the slots live as long as the heads-up.
void CBoxingHud::startOwn() {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        const Callback callback = callbackOf(s, anchorCallback, countCallback, mashCallback,
                                             silentCallback, marksCallback, clockCallback);
        m_slots.add(s, SLOT_ROWS[s], callback, &m_contexts[s]);
    }
    // The banner's calls and verdicts speak to both boxers: in each half of a split.
    m_slots.setPerHalf(SLOT_BANNER, true);
}

void CBoxingHud::updateBeforeSlots(float /*dt*/) {
    followIntroductionGuide();
}

// The guide plays its entering layer once; m_guideEntering lets followIntroductionGuide move it to
// its loop when that ends.
void CBoxingHud::showIntroduction() {
    m_slots.play(SLOT_ANCHORS, LAYER_ANCHORS, SlotEnd::LOOP);
    m_slots.play(SLOT_GUIDE, LAYER_GUIDE_IN, SlotEnd::STOP);
    m_slots.play(SLOT_VERSUS, LAYER_VERSUS, SlotEnd::LOOP);
    m_guideEntering = true;
}

// Swaps only while the intro guide is still entering, its slot still holds the entering layer and
// that layer has ended or been hidden; clearing the flag makes it happen once.
void CBoxingHud::followIntroductionGuide() {
    if (m_guideEntering && m_slots.getPlayedLayer(SLOT_GUIDE) == LAYER_GUIDE_IN &&
        m_slots.isHiddenOrEnded(SLOT_GUIDE)) {
        m_slots.play(SLOT_GUIDE, LAYER_GUIDE_LOOP, SlotEnd::STOP);
        m_guideEntering = false;
    }
}

// The flag is cleared first, so the guide's exit is not replaced by its loop on the next frame.
void CBoxingHud::endIntroduction() {
    m_guideEntering = false;
    getPanel().endIntroduction();
    m_slots.hide(SLOT_VERSUS);
    m_slots.play(SLOT_GUIDE, LAYER_GUIDE_OUT, SlotEnd::HIDE);
}

// The silent slot runs the anchor layer for its timing only, while the clock slot also draws the
// health bars.
void CBoxingHud::showBout() {
    m_slots.play(SLOT_SILENT, LAYER_ANCHORS, SlotEnd::LOOP);
    m_slots.play(SLOT_CLOCK, LAYER_CLOCK, SlotEnd::LOOP);
    m_slots.play(SLOT_MARKS_1, LAYER_MARKS_P1, SlotEnd::LOOP);
    m_slots.play(SLOT_MARKS_2, LAYER_MARKS_P2, SlotEnd::LOOP);
}

// The anchors started with the introduction are hidden here with the bout's own slots.
void CBoxingHud::hideBout() {
    for (const uint32_t slot :
         {SLOT_ANCHORS, SLOT_SILENT, SLOT_CLOCK, SLOT_MARKS_1, SLOT_MARKS_2}) {
        m_slots.hide(slot);
    }
}

void CBoxingHud::showVersus() {
    m_slots.play(SLOT_VERSUS, LAYER_VERSUS, SlotEnd::LOOP);
}

void CBoxingHud::endBout() {
    m_slots.hide(SLOT_SILENT);
    m_slots.hide(SLOT_VERSUS);
}

// A banner plays once and hides at its end, which isBannerEnded reports; the count shares this
// slot, so a banner replaces the count and the reverse.
void CBoxingHud::showBanner(const Banner banner) {
    m_slots.play(SLOT_BANNER, bannerLayer(banner), SlotEnd::HIDE);
}

bool CBoxingHud::isBannerEnded() const {
    return m_slots.isHiddenOrEnded(SLOT_BANNER);
}

// Only the first two falls flash a mark; for player 1 after one earlier fall, i is 2 * 1 + 1 = 3,
// and the flash goes to the point marksCallback kept for mark 3, shifted by MARK_SHIFT.
void CBoxingHud::flashMark(const uint32_t player, const int32_t previousDowns) {
    if (previousDowns >= MARKS_PER_PLAYER) {
        return;
    }
    ZQ_ASSERT(previousDowns >= 0, "knock-downs out of range");
    const uint32_t slot = MARK_FLASH_SLOTS.of(player);
    const uint32_t i = 2 * player + static_cast<uint32_t>(previousDowns);
    ZQ_ASSERT(i < NR_MARKS, "mark out of range");
    const ZqVector2& at = m_markPoints[i];
    m_slots.move(slot, at.x + MARK_SHIFT, at.y + MARK_SHIFT);
    m_slots.play(slot, LAYER_MARK_FLASH, SlotEnd::HIDE);
}

// Both guide calls do nothing when the guide is already in the asked state, so repeated reports do
// not restart it.
void CBoxingHud::showGuide() {
    if (m_guideShown) {
        return;
    }
    m_guideShown = true;
    m_slots.play(SLOT_GUIDE, LAYER_GUIDE_LOOP, SlotEnd::LOOP);
}

void CBoxingHud::hideGuide() {
    if (!m_guideShown) {
        return;
    }
    m_guideShown = false;
    m_slots.play(SLOT_GUIDE, LAYER_GUIDE_OUT, SlotEnd::HIDE);
}

void CBoxingHud::showCount() {
    // Ends with STOP rather than HIDE, so the count stays in the banner slot until hideMashPrompt
    // hides it.
    m_slots.play(SLOT_BANNER, LAYER_COUNT, SlotEnd::STOP);
}

void CBoxingHud::showMashPrompt(const uint32_t player) {
    m_slots.play(MASH_SLOTS.of(player), LAYER_MASH[player], SlotEnd::LOOP);
    m_slots.play(PROMPT_SLOTS.of(player), LAYER_PROMPT, SlotEnd::LOOP);
}

void CBoxingHud::hideMashPrompt(const uint32_t player) {
    m_slots.hide(MASH_SLOTS.of(player));
    m_slots.hide(PROMPT_SLOTS.of(player));
    // Hiding the banner slot also ends the count.
    m_slots.hide(SLOT_BANNER);
}

// Cells not listed in ANCHORS, and cells not drawable, are not drawn; a listed cell only moves its
// slot to where it would be drawn.
void CBoxingHud::anchorCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    if (!isDrawable(info)) {
        return;
    }
    for (const AnchorRow& a : ANCHORS) {
        if (a.cell == info.cell) {
            const HudPlace at = getHudPlace(*info.matrix);
            c.hud->m_slots.move(a.slot, at.x, at.y);
            return;
        }
    }
    // The intro's own cells are the event panel's to show: drawn here they would replay on
    // every loop of the anchors.
}

// The silent slot shows its layer's timing only; the anchors and bars come from the others.
void CBoxingHud::silentCallback(const CDldCellInfo&, void*) {}

// While the count plays, its sheet shows the downed boxer's whole seconds as cell n - 1 of a
// five by two grid, and nothing at 0; every other banner draws as it is.
void CBoxingHud::countCallback(const CDldCellInfo& info, void* const user) {
    // Another layer in the slot draws as it is. For example, a cell 500 by 80 with COUNT_COLUMNS 5
    // splits into 100 by 40 parts, and a count of 7 gives part 6, one part right and one down;
    // counts below 1 or above COUNT_CELLS draw nothing.
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    if (c.hud->m_slots.getLayer(c.slot) != LAYER_COUNT) {
        drawAsIs(file, info);
        return;
    }
    if (!isDrawable(info) || file == nullptr) {
        return;
    }
    const int32_t n = c.hud->m_view.countNumber;
    if (n <= 0 || n > COUNT_CELLS) {
        return;
    }
    CDldCell cell;
    if (!readHudCell(file, info.cell, cell)) {
        return;
    }
    const uint16_t w = static_cast<uint16_t>(cell.width / COUNT_COLUMNS);
    const uint16_t h = static_cast<uint16_t>(cell.height / 2);
    const uint32_t i = static_cast<uint32_t>(n - 1);
    cell.x = static_cast<uint16_t>(cell.x + w * (i % COUNT_COLUMNS));
    cell.y = static_cast<uint16_t>(cell.y + h * (i / COUNT_COLUMNS));
    cell.width = w;
    cell.height = h;
    dldDrawCell(*file, cell, *info.info, *info.matrix, info.clip);
}

// A boxer's gauge fills towards its presses needed, and shows only while it lies after its
// fall with a row of the get-up table (a third fall is a knock-out and has none).
void CBoxingHud::mashCallback(const CDldCellInfo& info, void* const user) {
    // Cells other than the two gauges draw as they are. The fill is presses over needed - 1: with
    // 5 needed, 2 presses give 0.5, so a 120-wide cell draws 60, and 4 presses fill it; needing 1
    // or fewer draws nothing.
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    uint32_t player = 2;
    for (uint32_t p = 0; p < 2; ++p) {
        if (info.cell == CELL_MASH[p]) {
            player = p;
        }
    }
    if (player == 2) {
        drawAsIs(file, info);
        return;
    }
    const BoxingHudView::Boxer& boxer = c.hud->m_view.boxers[player];
    if (!boxer.present || !boxer.fallen || !isDrawable(info) || file == nullptr) {
        return;
    }
    const int32_t needed = boxer.pressesNeeded;
    if (needed <= 1) {
        return;
    }
    const float fill =
        std::clamp(static_cast<float>(boxer.presses) / static_cast<float>(needed - 1), 0.0f, 1.0f);
    CDldCell cell;
    if (!readHudCell(file, info.cell, cell)) {
        return;
    }
    cell.width = static_cast<uint16_t>(std::lround(fill * static_cast<float>(cell.width)));
    if (cell.width != 0) {
        dldDrawCell(*file, cell, *info.info, *info.matrix, info.clip);
    }
}

// A player's marks light one by one with its knock-downs; where each was drawn is kept for
// the mark that flashes on the next fall.
void CBoxingHud::marksCallback(const CDldCellInfo& info, void* const user) {
    // Mark i belongs to boxer i / 2 and lights when its knock-downs exceed i % 2: one knock-down
    // lights mark 0 and leaves mark 1 unlit, and an absent boxer's marks stay unlit; a point is
    // kept only when its cell is drawable.
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    for (uint32_t i = 0; i < NR_MARKS; ++i) {
        if (info.cell != CELL_MARKS[i]) {
            continue;
        }
        if (!isDrawable(info) || file == nullptr) {
            return;
        }
        const HudPlace at = getHudPlace(*info.matrix);
        c.hud->m_markPoints[i] = ZqVector2(at.x, at.y);
        const BoxingHudView::Boxer& boxer = c.hud->m_view.boxers[i / 2];
        const int32_t downs = boxer.present ? boxer.knockDowns : 0;
        const bool lit = downs > static_cast<int32_t>(i % 2);
        dldDrawCellById(*file, lit ? CELL_MARK_LIT : CELL_MARK_UNLIT, *info.info, *info.matrix,
                        info.clip);
        return;
    }
    drawAsIs(file, info);
}

// Digits sit side by side in the top half of the strip, DIGIT_WIDTH apart, so digit 3 starts at 3
// * DIGIT_WIDTH.
void CBoxingHud::drawDigit(const CDldFile& file, const CDldCellInfo& info,
                           const int32_t digit) const {
    CDldCell strip;
    if (!readHudCell(&file, CELL_DIGITS, strip)) {
        return;
    }
    strip.x = static_cast<uint16_t>(strip.x + DIGIT_WIDTH * static_cast<float>(digit));
    strip.width = static_cast<uint16_t>(DIGIT_WIDTH);
    strip.height = static_cast<uint16_t>(strip.height / 2);
    dldDrawCell(file, strip, *info.info, *info.matrix, info.clip);
}

// Health is clamped to 0 to 1 and the width rounded: a 200-wide bar at 0.25 shows 50; player 2
// keeps its right 50, so the cell and the matrix both move 150 right and the kept part stays where
// it was.
void CBoxingHud::drawHealth(const CDldFile& file, const CDldCellInfo& info,
                            const uint32_t player) const {
    ZQ_ASSERT(player < std::size(m_view.boxers), "player out of range");
    const BoxingHudView::Boxer& boxer = m_view.boxers[player];
    CDldCell bar;
    if (!boxer.present || !readHudCell(&file, info.cell, bar)) {
        return;
    }
    const float health = std::clamp(boxer.health, 0.0f, 1.0f);
    const uint16_t shown =
        static_cast<uint16_t>(std::lround(health * static_cast<float>(bar.width)));
    if (shown == 0) {
        return;
    }
    // Player 2's bar loses from its left edge, towards the centre of the screen.
    const uint16_t lost = static_cast<uint16_t>(bar.width - shown);
    const bool fromLeft = player == 1;
    if (fromLeft) {
        bar.x = static_cast<uint16_t>(bar.x + lost);
    }
    bar.width = shown;
    const ZqMatrix m = fromLeft ? shiftedX(*info.matrix, static_cast<float>(lost)) : *info.matrix;
    dldDrawCell(file, bar, *info.info, m, info.clip);
}

// Seconds are truncated and held to 0 to 99: 45 900 ms draws 4 and 5, 150 000 ms draws 99; the
// health cells are drawn here too, and any other cell as it is.
void CBoxingHud::clockCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const file = c.hud->m_slots.getFile(c.slot);
    if (!isDrawable(info) || file == nullptr) {
        return;
    }
    const int32_t seconds =
        std::clamp(static_cast<int32_t>(c.hud->m_view.clockMs / 1000.0f), 0, 99);
    switch (info.cell) {
    case CELL_CLOCK_TENS:
        c.hud->drawDigit(*file, info, seconds / 10);
        return;
    case CELL_CLOCK_UNITS:
        c.hud->drawDigit(*file, info, seconds % 10);
        return;
    case CELL_HEALTH_P1:
        c.hud->drawHealth(*file, info, 0);
        return;
    case CELL_HEALTH_P2:
        c.hud->drawHealth(*file, info, 1);
        return;
    default:
        drawAsIs(file, info);
        return;
    }
}
