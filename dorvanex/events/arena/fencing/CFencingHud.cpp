#include "dorvanex/events/arena/fencing/CFencingHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/play/CGameWork.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace fencing;
using arena_cells::drawAsIs;
using arena_cells::isDrawable;
using arena_cells::shiftedX;

namespace {

// Built in this order: intro, clock panel, banner, prompt, signs.
constexpr uint32_t BUILD_ORDER[CFencingHud::NR_ELEMENTS] = {
    CFencingHud::INTRO, CFencingHud::PANEL, CFencingHud::BANNER, CFencingHud::PROMPT,
    CFencingHud::SIGNS};
constexpr CHudSlots::Row ROWS[CFencingHud::NR_ELEMENTS] = {
    {LAYOUT_PANEL, LAYER_INTRO, 16},       {LAYOUT_GUIDE, LAYER_GUIDE_IN, 20},
    {LAYOUT_SIGNS, LAYER_SIGNS_START, 20}, {LAYOUT_PANEL, LAYER_CLOCK, 16},
    {LAYOUT_PANEL, LAYER_BANNER, 18},
};

// The event panel's layer of the second player's plate.
constexpr uint32_t PANEL_LAYER_OPPONENT = 1;
// How far below the other events' verdict place the fencers' verdict stands (screen pixels):
// from above the head to the piste under the feet.
constexpr float VERDICT_DROP = 510.0f;

int32_t signLayer(const CFencingHud::Sign sign) {
    using S = CFencingHud::Sign;
    switch (sign) {
    case S::START:
        return LAYER_START;
    case S::TIME_UP:
        return LAYER_TIME;
    case S::GAME_SET:
        return LAYER_GAME_SET;
    case S::YOU_WIN:
        return LAYER_YOU_WIN;
    case S::YOU_LOSE:
        return LAYER_YOU_LOSE;
    case S::P1_WINS:
        return LAYER_P1_WINS;
    case S::P2_WINS:
        return LAYER_P2_WINS;
    case S::DRAW:
        return LAYER_DRAW;
    }
    return LAYER_DRAW;
}

} // namespace

CFencingHud::CFencingHud()
    : CEventHudShell({.event = EVENT, .nrSlots = NR_ELEMENTS},
                     CGameWork::getInstance().isBattleMode()) {}

void CFencingHud::showIntroduction() {
    m_slots.play(INTRO, LAYER_INTRO, SlotEnd::STOP);
}

bool CFencingHud::isIntroductionEnded() const {
    return m_slots.isHiddenOrEnded(INTRO);
}

void CFencingHud::endIntroduction() {
    m_slots.play(BANNER, LAYER_BANNER, SlotEnd::LOOP);
    // The title stands on while the fencers are introduced.
    m_slots.play(INTRO, LAYER_INTRO, SlotEnd::LOOP);
}

void CFencingHud::closeIntroduction() {
    hideGuide();
    m_slots.hide(INTRO);
}

void CFencingHud::updateBeforeSlots(float /*dt*/) {
    followGuide();
}

void CFencingHud::showGuide() {
    m_slots.play(PROMPT, LAYER_GUIDE_IN, SlotEnd::STOP);
    m_guideEntering = true;
}

void CFencingHud::followGuide() {
    if (m_guideEntering && m_slots.getPlayedLayer(PROMPT) == LAYER_GUIDE_IN &&
        m_slots.isHiddenOrEnded(PROMPT)) {
        m_slots.play(PROMPT, LAYER_GUIDE_LOOP, SlotEnd::LOOP);
        m_guideEntering = false;
    }
}

void CFencingHud::hideGuide() {
    m_guideEntering = false;
    m_slots.play(PROMPT, LAYER_GUIDE_OUT, SlotEnd::HIDE);
}

void CFencingHud::showClock() {
    m_slots.play(PANEL, LAYER_CLOCK, SlotEnd::LOOP);
}

void CFencingHud::hideClock() {
    m_slots.hide(PANEL);
}

void CFencingHud::showBanner() {
    m_slots.play(BANNER, LAYER_BANNER, SlotEnd::LOOP);
}

void CFencingHud::hideBanner() {
    m_slots.hide(BANNER);
}

// The start and the bout's end go at their end; a verdict stays. The winner's sparkle rises
// over the head where the other events' verdicts stand: the fencers' verdict stands low, over
// the piste under their feet.
void CFencingHud::showSign(const Sign sign) {
    const bool verdict = sign != Sign::START && sign != Sign::TIME_UP && sign != Sign::GAME_SET;
    m_slots.move(SIGNS, 0.0f, verdict ? VERDICT_DROP : 0.0f);
    m_slots.play(SIGNS, signLayer(sign), verdict ? SlotEnd::STOP : SlotEnd::HIDE);
}

bool CFencingHud::isSignEnded() const {
    return m_slots.isHiddenOrEnded(SIGNS);
}

int32_t CFencingHud::getSignLayer() const {
    return m_slots.getPlayedLayer(SIGNS);
}

void CFencingHud::showRecoverPrompt(const uint32_t player) {
    m_slots.play(PROMPT, player == 0 ? LAYER_PROMPT_P1 : LAYER_PROMPT_P2, SlotEnd::LOOP);
}

void CFencingHud::hideRecoverPrompt() {
    m_slots.hide(PROMPT);
}

void CFencingHud::hideOpponentPlate() {
    getPanel().hideLayer(PANEL_LAYER_OPPONENT);
}

void CFencingHud::startOwn() {
    for (const uint32_t e : BUILD_ORDER) {
        const Callback callback =
            e == INTRO ? introCallback : (e == PANEL ? panelCallback : nullptr);
        m_slots.add(e, ROWS[e], callback, this);
    }
    // The signs speak to both fencers: in each half of a split.
    m_slots.setPerHalf(SIGNS, true);
    // The intro panel's title stands in each half: never over the whole screen.
    m_slots.setSplitOnly(INTRO, true);
    // The banner ("VS") stands between the halves: never over the whole screen.
    m_slots.setSplitOnly(BANNER, true);
}

// The intro panel's anchor places the clock panel; its other cells draw as they are.
void CFencingHud::introCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CFencingHud*>(user);
    if (!isDrawable(info)) {
        return;
    }
    if (info.cell == CELL_ANCHOR) {
        const HudPlace at = getHudPlace(*info.matrix);
        self->m_slots.move(PANEL, at.x, at.y);
        return;
    }
    drawAsIs(self->m_slots.getFile(INTRO), info);
}

void CFencingHud::panelCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const CFencingHud*>(user);
    if (isDrawable(info) && self->m_slots.getFile(PANEL) != nullptr) {
        self->drawPanelCell(info);
    }
}

void CFencingHud::drawPanelCell(const CDldCellInfo& info) const {
    const CDldFile& file = *m_slots.getFile(PANEL);
    if (!m_view.decided) {
        const int32_t seconds = std::clamp(static_cast<int32_t>(m_view.clockMs / 1000.0f), 0, 99);
        switch (info.cell) {
        case CELL_CLOCK_TENS:
            drawDigit(info, seconds / 10);
            return;
        case CELL_CLOCK_UNITS:
            drawDigit(info, seconds % 10);
            return;
        case CELL_BAR_P1:
            drawBar(info, 0);
            return;
        case CELL_BAR_P2:
            drawBar(info, 1);
            return;
        default:
            break;
        }
    }
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// A digit from the strip at the target cell's place. The strip holds the ten digits side by
// side in its top row; the clock cells of the shared panel are other parts' cells, so the
// digit takes its size from the strip (a tenth of its width, its top row) rather than from
// the cell.
void CFencingHud::drawDigit(const CDldCellInfo& info, const int32_t digit) const {
    const CDldFile& file = *m_slots.getFile(PANEL);
    CDldCell strip;
    if (!readHudCell(&file, CELL_DIGITS, strip)) {
        return;
    }
    const auto step = static_cast<uint16_t>(strip.width / 10);
    strip.x = static_cast<uint16_t>(strip.x + step * digit);
    strip.width = step;
    strip.height = static_cast<uint16_t>(strip.height / 2);
    dldDrawCell(file, strip, *info.info, *info.matrix, info.clip);
}

// Player 1's bar is drawn from w x p1 / 5 to its right end; player 2's from its left end to
// w x (5 - p2) / 5.
void CFencingHud::drawBar(const CDldCellInfo& info, const uint32_t player) const {
    const CDldFile& file = *m_slots.getFile(PANEL);
    CDldCell bar;
    if (!readHudCell(&file, info.cell, bar)) {
        return;
    }
    ZQ_ASSERT(player < std::size(m_view.points), "player out of range");
    const int32_t points = std::clamp(m_view.points[player], 0, WIN_POINTS);
    const auto cut = static_cast<uint16_t>(bar.width * points / WIN_POINTS);
    if (cut >= bar.width) {
        return;
    }
    if (player == 0) {
        bar.x = static_cast<uint16_t>(bar.x + cut);
        bar.width = static_cast<uint16_t>(bar.width - cut);
        dldDrawCell(file, bar, *info.info, shiftedX(*info.matrix, static_cast<float>(cut)),
                    info.clip);
        return;
    }
    bar.width = static_cast<uint16_t>(bar.width - cut);
    dldDrawCell(file, bar, *info.info, *info.matrix, info.clip);
}
