/*
 * Drives the long-jump HUD on top of CEventHudShell. The director calls the show, hide and query
 * methods, which go through play and hide to start or stop a layer in one of the slots that
 * startOwn registers from the SLOTS table. Each frame, updateBeforeSlots turns an ended intro
 * prompt or finish banner into its looping follow-up. It also steps the result sequence, which
 * calls holdResult and closeResult. Draw callbacks set in startOwn read m_view to crop the speed
 * bars, hide the attempt mark and lay out the result board and badge. They also move the speed-bar
 * and badge slots onto anchor cells.
 */
#include "dorvanex/events/track/longjump/CLJHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace longjump;

namespace {

constexpr uint32_t EVENT = eventNumber(EventId::LONG_JUMP);

} // namespace

namespace {

constexpr uint32_t LAYOUT_GAUGE = manifest_row::HUD_LAYOUT;
constexpr uint32_t LAYOUT_READY = manifest_row::BANNER_LAYOUT;
constexpr uint32_t LAYOUT_BUTTONS = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t LAYOUT_RESULT = manifest_row::RESULT_LAYOUT;

// {layout, first layer, priority} of each slot.
struct SlotRow {
    // A row's index in SLOTS is its slot number: layout is the manifest row of the slot's file,
    // firstLayer the layer it is registered at and priority is passed to m_slots.add.
    uint32_t layout, firstLayer, priority;
};
// One row per slot in slot-number order; both banner rows share the banner layout and the last two
// share the result layout's layer 28.
constexpr SlotRow SLOTS[CLJHud::NR_SLOTS] = {
    {LAYOUT_GAUGE, 0, 19},   {LAYOUT_READY, 30, 19},  {LAYOUT_READY, 30, 19},
    {LAYOUT_GAUGE, 0, 18},   {LAYOUT_GAUGE, 0, 18},   {LAYOUT_GAUGE, 0, 18},
    {LAYOUT_BUTTONS, 8, 18}, {LAYOUT_BUTTONS, 2, 18}, {LAYOUT_RESULT, 16, 19},
    {LAYOUT_RESULT, 28, 20}, {LAYOUT_RESULT, 28, 20}};

// The layer's end mode for a play mode.
constexpr uint32_t LINEAR_FILTER = 1;

// Every draw below dereferences both the matrix and the render info, so callbacks skip cells
// lacking either.
bool usable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// Frame `frame` of the five-frame place strip.
void drawStrip(const CDldFile& file, const CDldCellInfo& info, const uint32_t frame) {
    drawHudStripFrame(file, info, cell::STRIP, cell::STRIP_FRAMES, frame);
}

// The strip's frame for a place: the winner's own style first, then 2nd to 4th.
uint32_t placeFrame(const uint32_t place) {
    // Frame 1 is skipped, so place 0 gives frame 0, place 1 gives 2 and place 3 gives 4;
    // NR_COMPETITORS from playerPlace gives NR_COMPETITORS + 1.
    return place == 0 ? 0 : place + 1;
}

// Each jumper's banner, prompt and speed bar.
constexpr PlayerSlots READY_SLOTS{SLOT_READY_1, SLOT_READY_2};
constexpr PlayerSlots PROMPT_SLOTS{SLOT_PROMPT_1, SLOT_PROMPT_2};
constexpr PlayerSlots SPEED_BAR_SLOTS{SLOT_SPEED_BAR_1, SLOT_SPEED_BAR_2};

} // namespace

// nrScores holds one score per column and row of the result board, which is the range
// getResultScore's column * NR_SCORE_ROWS + row index addresses.
CLJHud::CLJHud(const bool battle)
    : CEventHudShell({.event = EVENT,
                      .nrSlots = NR_SLOTS,
                      .rankBoard = true,
                      .board = EVENT,
                      .boardMs = RANK_BOARD_MS,
                      .largeRows = true,
                      .nrScores = NR_SCORE_COLUMNS * NR_SCORE_ROWS},
                     battle),
      m_battle(battle) {}

CLJHud::~CLJHud() = default;

bool CLJHud::loadOwn() {
    // Requests the banner and prompt layouts into the chapter bank; the {0, 0} row ends the list,
    // and true is returned at once without waiting for the loads.
    static const CResourceManager::Pair LIST[] = {
        {static_cast<int32_t>(LAYOUT_READY), KIND_LAYOUT},
        {static_cast<int32_t>(LAYOUT_BUTTONS), KIND_LAYOUT},
        {0, 0}};
    CResourceManager::getInstance()->requestList(LIST, CResourceManager::BANK_CHAPTER);
    return true;
}

void CLJHud::startOwn() {
    getPanel().setVisible(true);
    for (uint32_t i = 0; i < NR_SLOTS; ++i) {
        CDldFile* const file = findHudLayout(SLOTS[i].layout);
        // A slot whose layout is not found stays unregistered; hide and layerOf check for that,
        // and play then hides it, which does nothing.
        if (file == nullptr) {
            continue;
        }
        // A first layer the layout lacks starts the slot at its layout's first.
        const uint32_t first =
            SLOTS[i].firstLayer < file->getTables().getLayerCount() ? SLOTS[i].firstLayer : 0;
        m_slots.add(i, file, first, SLOTS[i].priority);
    }
    // Clearing the last play lets the first play after a restart go through even when it repeats
    // the last one before it.
    m_lastSlot = -1;
    m_lastLayer = -1;
    m_waitNext = {};
    m_playerRowKnown = false;
    // Each speed-bar callback gets its own context naming this HUD and the jumper index it reads
    // from m_view.
    m_bars[0] = {this, 0};
    m_bars[1] = {this, 1};
    // The calls show in each half of a split: the try, the start and the verdict for both
    // jumpers, and a jumper's foul, finish and wait, which the other jumper reads in his own.
    m_slots.setPerHalf(SLOT_READY_1, true);
    m_slots.setPerHalf(SLOT_READY_2, true);
    m_slots.setCallback(SLOT_GAUGE, &gaugeCallback, this);
    m_slots.setCallback(SLOT_ATTEMPT, &attemptCallback, this);
    m_slots.setCallback(SLOT_SPEED_BAR_1, &speedBarCallback, &m_bars[0]);
    m_slots.setCallback(SLOT_SPEED_BAR_2, &speedBarCallback, &m_bars[1]);
    m_slots.setCallback(SLOT_RESULT, &resultBoardCallback, this);
    m_slots.setCallback(SLOT_BADGE, &badgeCallback, this);
    // Only the two speed bars get the filter; an unregistered bar has no player layer and is
    // skipped.
    for (const uint32_t bar : {SLOT_SPEED_BAR_1, SLOT_SPEED_BAR_2}) {
        if (CDldLayer* const layer = m_slots.getPlayer(bar); layer != nullptr) {
            layer->getRenderInfo().setFilter(LINEAR_FILTER);
        }
    }
}

void CLJHud::play(const uint32_t slot, const uint32_t layer, const SlotEnd end) {
    // Repeats only the single most recent request: play(A, 3) twice starts once, but play(A, 3),
    // play(B, 1), play(A, 3) restarts A. Slots past NR_SLOTS are ignored.
    if (slot >= NR_SLOTS ||
        (static_cast<int32_t>(slot) == m_lastSlot && static_cast<int32_t>(layer) == m_lastLayer)) {
        return;
    }
    // Recorded before the layer check, so repeating a request for a missing layer does not hide
    // the slot again.
    m_lastSlot = static_cast<int32_t>(slot);
    m_lastLayer = static_cast<int32_t>(layer);
    // A layer the layout lacks hides the slot, which then counts as ended.
    if (!m_slots.hasLayer(slot, layer)) {
        hide(slot);
        return;
    }
    m_slots.play(slot, static_cast<int32_t>(layer), end);
}

void CLJHud::hide(const uint32_t slot) {
    if (m_slots.getFile(slot) == nullptr) {
        return;
    }
    // Back to idle: an idle layer neither plays nor draws.
    m_slots.stop(slot);
    // Forgetting the last play when its slot is hidden lets the same layer be started again later.
    if (static_cast<int32_t>(slot) == m_lastSlot) {
        m_lastSlot = -1;
        m_lastLayer = -1;
    }
}

uint32_t CLJHud::layerOf(const uint32_t slot) const {
    // Unregistered slots report layer 0.
    return m_slots.getFile(slot) != nullptr ? static_cast<uint32_t>(m_slots.getLayer(slot)) : 0;
}

void CLJHud::updateBeforeSlots(const float dt) {
    updateIntroduction();
    // A jumper who finished without a foul keeps his done banner until it ends, then gets the
    // looping wait banner.
    for (uint32_t p = 0; p < m_waitNext.size(); ++p) {
        if (m_waitNext[p] && m_slots.isHiddenOrEnded(READY_SLOTS.of(p))) {
            m_waitNext[p] = false;
            play(READY_SLOTS.of(p), layer::BATTLE_WAIT.of(p), SlotEnd::LOOP);
        }
    }
    // The result sequence is told each frame whether the result slot has ended; it calls
    // holdResult after the entrance and closeResult when it closes.
    m_result.step(
        dt, m_slots.isHiddenOrEnded(SLOT_RESULT), [this] { holdResult(); },
        [this] { closeResult(); });
}

// ---- what the director shows ----

void CLJHud::showIntroduction() {
    const bool battle = m_battle;
    play(SLOT_PROMPT_1, layer::INTRO_PROMPT, SlotEnd::STOP);
    m_introPrompting = true;
    play(SLOT_GAUGE, battle ? layer::GAUGE_BATTLE : layer::GAUGE_SINGLE, SlotEnd::LOOP);
    if (battle) {
        play(SLOT_ATTEMPT, layer::ATTEMPT_BATTLE, SlotEnd::STOP);
    }
}

void CLJHud::updateIntroduction() {
    // Swaps to the looping prompt only if the intro prompt is still the one showing, so a prompt
    // replaced meanwhile is left alone.
    if (m_introPrompting && layerOf(SLOT_PROMPT_1) == layer::INTRO_PROMPT &&
        m_slots.isHiddenOrEnded(SLOT_PROMPT_1)) {
        play(SLOT_PROMPT_1, layer::INTRO_PROMPT_LOOP, SlotEnd::LOOP);
        m_introPrompting = false;
    }
}

void CLJHud::endIntroduction() {
    m_introPrompting = false;
    hide(SLOT_GAUGE);
    // The out layer ends with HIDE, so the prompt slot hides itself when it finishes.
    play(SLOT_PROMPT_1, layer::INTRO_PROMPT_OUT, SlotEnd::HIDE);
}

void CLJHud::showTry(const bool first) {
    play(SLOT_READY_1, first ? layer::FIRST_TRY : layer::SECOND_TRY, SlotEnd::HIDE);
}

void CLJHud::showGo() {
    play(SLOT_READY_1, layer::GO, SlotEnd::HIDE);
}

void CLJHud::showFoul(const uint32_t player) {
    if (!m_battle) {
        play(SLOT_READY_1, layer::FOUL, SlotEnd::HIDE);
    } else {
        // In battle the foul goes to the jumper's own banner slot, using his result layer.
        play(READY_SLOTS.of(player), layer::BATTLE_RESULT.of(player), SlotEnd::HIDE);
    }
}

void CLJHud::showFinished(const uint32_t player, const bool foul) {
    const uint32_t banner = (foul ? layer::BATTLE_FOUL : layer::BATTLE_DONE).of(player);
    play(READY_SLOTS.of(player), banner, SlotEnd::HIDE);
    // A foul clears the wait, so no wait banner follows the foul banner.
    m_waitNext[player] = !foul;
}

void CLJHud::endWaits() {
    for (uint32_t p = 0; p < m_waitNext.size(); ++p) {
        m_waitNext[p] = false;
        // Only a wait banner still showing is hidden; a done or foul banner is left to end.
        if (layerOf(READY_SLOTS.of(p)) == layer::BATTLE_WAIT.of(p)) {
            hide(READY_SLOTS.of(p));
        }
    }
}

void CLJHud::showTapPrompt(const uint32_t player) {
    // Single mode uses one tap layer for any player; battle picks the player's own.
    const uint32_t tap = !m_battle ? layer::TAP_SINGLE : layer::TAP_BATTLE.of(player);
    play(PROMPT_SLOTS.of(player), tap, SlotEnd::LOOP);
}

void CLJHud::showJumpPrompt(const uint32_t player) {
    const uint32_t jump = !m_battle ? layer::JUMP_SINGLE : layer::JUMP_BATTLE.of(player);
    play(PROMPT_SLOTS.of(player), jump, SlotEnd::LOOP);
}

void CLJHud::hidePrompt(const uint32_t player) {
    hide(PROMPT_SLOTS.of(player));
}

bool CLJHud::isPromptShown(const uint32_t player) const {
    return m_slots.isPlayedAndNotHidden(PROMPT_SLOTS.of(player));
}

void CLJHud::showBar(const uint32_t player, const Bar bar) {
    constexpr uint32_t LAYERS[] = {layer::BAR_RUN, layer::BAR_TAKE_OFF, layer::BAR_WINDOW};
    // The Bar value indexes LAYERS: 0 run, 1 take-off, 2 window.
    play(SPEED_BAR_SLOTS.of(player), LAYERS[static_cast<uint32_t>(bar)], SlotEnd::STOP);
}

void CLJHud::hideBar(const uint32_t player) {
    hide(SPEED_BAR_SLOTS.of(player));
}

bool CLJHud::isBarShown(const uint32_t player) const {
    return m_slots.isPlayedAndNotHidden(SPEED_BAR_SLOTS.of(player));
}

void CLJHud::setGauge(const float ratio, const uint32_t player) {
    getPanel().setGauge(ratio, player);
}

void CLJHud::resetGauges() {
    getPanel().resetGauges();
}

void CLJHud::showResult(const bool newRecord, const float holdMs) {
    m_result.show(holdMs);
    // Kept for holdResult, which loops the record mark only when the entrance showed it.
    m_resultRecord = newRecord;
    if (m_battle) {
        play(SLOT_RESULT, layer::RESULT_BATTLE, SlotEnd::STOP);
        return;
    }
    if (newRecord) {
        play(SLOT_RECORD, layer::RECORD_IN, SlotEnd::STOP);
    }
    play(SLOT_RESULT, layer::RESULT_SINGLE, SlotEnd::STOP);
}

void CLJHud::skipResult() {
    m_result.skip();
}

bool CLJHud::areCallsEnded() const {
    return m_slots.isHiddenOrEnded(READY_SLOTS.of(0)) && m_slots.isHiddenOrEnded(READY_SLOTS.of(1));
}

bool CLJHud::isResultEntranceEnded() const {
    return m_result.isEntranceEnded(m_slots.isHiddenOrEnded(SLOT_RESULT));
}

bool CLJHud::isResultEnded() const {
    return m_result.isEnded(m_slots.isHiddenOrEnded(SLOT_RESULT));
}

void CLJHud::holdResult() {
    // Battle loops only the board; single mode also loops the record mark and shows the badge that
    // the board's place cell moved.
    if (m_battle) {
        play(SLOT_RESULT, layer::RESULT_LOOP_BATTLE, SlotEnd::LOOP);
        return;
    }
    if (m_resultRecord) {
        play(SLOT_RECORD, layer::RECORD_LOOP, SlotEnd::STOP);
    }
    play(SLOT_RESULT, layer::RESULT_LOOP_SINGLE, SlotEnd::LOOP);
    play(SLOT_BADGE, layer::BADGE, SlotEnd::LOOP);
}

void CLJHud::closeResult() {
    hide(SLOT_BADGE);
    play(SLOT_RESULT, m_battle ? layer::RESULT_OUT_BATTLE : layer::RESULT_OUT_SINGLE,
         SlotEnd::HIDE);
}

// The standings' bests, then each row's first and second attempts; the result board's cells
// place them.
void CLJHud::showScores(const bool shown, const Standings& standings, const Distances& distances) {
    // Battle shows just the two players' rows; the rest are filled but hidden.
    const uint32_t rows = m_battle ? 2 : NR_SCORE_ROWS;
    for (uint32_t i = 0; i < getScoreCount(); ++i) {
        // Scores run column by column: with NR_SCORE_ROWS of 4, score 5 is row 1 of column 1, the
        // first attempt.
        const uint32_t row = i % NR_SCORE_ROWS;
        const uint32_t column = i / NR_SCORE_ROWS;
        // Distance entries: 0 and 1 the players, 1 to 3 the rivals (competitors 2 to 4).
        const int32_t competitor = standings[row].competitor;
        // Competitor 3 maps to entry 2; competitors 1 and 2 both map to entry 1.
        const auto entry = static_cast<uint32_t>(competitor >= 2 ? competitor - 1 : competitor);
        // Column 0 is the standing's best; columns 1 and 2 read attempts 1 and 2, and an entry
        // past the table reads 0.
        const float value = column == 0              ? standings[row].best
                            : entry < NR_COMPETITORS ? distances[column - 1][entry]
                                                     : 0.0f;
        scoreAt(i)->setValue(value);
        scoreAt(i)->setVisible(shown && row < rows);
    }
}

CResultScore* CLJHud::getResultScore(const uint32_t column, const uint32_t row) const {
    // A row past NR_SCORE_ROWS gives null, which the result board passes to placeHudScore.
    const uint32_t i = column * NR_SCORE_ROWS + row;
    return row < NR_SCORE_ROWS ? scoreAt(i) : nullptr;
}

void CLJHud::showOutcome(const Outcome outcome) {
    const bool battle = m_battle;
    // Any outcome other than WIN or LOSE shows the draw banner.
    uint32_t banner = layer::DRAW;
    if (outcome == Outcome::WIN) {
        banner = battle ? layer::WIN_BATTLE : layer::WIN_SINGLE;
    } else if (outcome == Outcome::LOSE) {
        banner = battle ? layer::LOSE_BATTLE : layer::LOSE_SINGLE;
    }
    play(SLOT_READY_1, banner, SlotEnd::HIDE);
}

bool CLJHud::isBannerEnded() const {
    return m_slots.isHiddenOrEnded(SLOT_READY_1);
}

bool CLJHud::getPlayerRow(float& x, float& y) const {
    // x and y are written even when unknown; they hold whatever the result board last stored, and
    // only the returned flag says whether that happened.
    x = m_playerRowX;
    y = m_playerRowY;
    return m_playerRowKnown;
}

uint32_t CLJHud::playerPlace() const {
    const Standings& s = m_view.standings;
    for (uint32_t i = 0; i < s.size(); ++i) {
        if (s[i].competitor == 0) {
            return i;
        }
    }
    // NR_COMPETITORS means the player, competitor 0, is not in the standings.
    return NR_COMPETITORS;
}

// The intro's anchors 29 and 30 put the speed bars of players 1 and 2 where they are drawn.
void CLJHud::gaugeCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_GAUGE);
    if (!usable(info) || file == nullptr) {
        return;
    }
    // The anchors are not drawn; their place becomes the speed bar slot's position each frame the
    // gauge draws.
    if (info.cell == cell::BAR_ANCHOR_1 || info.cell == cell::BAR_ANCHOR_2) {
        const HudPlace place = getHudPlace(*info.matrix);
        const uint32_t bar = info.cell == cell::BAR_ANCHOR_1 ? SLOT_SPEED_BAR_1 : SLOT_SPEED_BAR_2;
        self->m_slots.move(bar, place.x, place.y);
        return;
    }
    drawDefault(*file, info);
}

// The attempt mark shows only in single mode while an attempt runs.
void CLJHud::attemptCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_GAUGE);
    if (!usable(info) || file == nullptr) {
        return;
    }
    // The mark is skipped in battle and whenever no attempt runs; every other cell draws as
    // authored.
    if (info.cell == cell::ATTEMPT_MARK && (self->m_battle || !self->m_view.attemptRunning)) {
        return;
    }
    drawDefault(*file, info);
}

// The speed bar: its cells fill from the bottom to the jumper's smoothed speed ratio, and the
// line cell marks the fill level.
void CLJHud::speedBarCallback(const CDldCellInfo& info, void* const user) {
    using namespace cell;
    const auto* const bar = static_cast<const BarContext*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_GAUGE);
    if (!usable(info) || file == nullptr || bar == nullptr) {
        return;
    }
    const LongJumpHudView& view = bar->hud->m_view;
    const uint32_t side = bar->player;
    ZQ_ASSERT(side < std::size(view.jumper), "player out of range");
    // Cells outside the bar's range, or any cell while this jumper is not active in the view, draw
    // as authored.
    if (info.cell < BAR_FIRST || info.cell > BAR_LINE || !view.jumper[side]) {
        drawDefault(*file, info);
        return;
    }
    CDldCell cell;
    if (!readHudCell(file, info.cell, cell)) {
        return;
    }
    const float ratio = std::clamp(view.speedRatio[side], 0.0f, 1.0f);
    // Truncated: a ratio of 0.99 on a 40-high cell fills 39 rows, and a ratio of 0 fills none.
    const auto shown = static_cast<uint16_t>(std::trunc(ratio * cell.height));
    const uint16_t height =
        info.cell == BAR_LINE ? std::min<uint16_t>(BAR_LINE_HEIGHT, cell.height) : shown;
    // At ratio 0 the fill cells draw nothing, while the line still draws, dropped by the cell's
    // full height.
    if (height == 0) {
        return;
    }
    // Both draw the cell's bottom rows, moved down to the fill level.
    const float drop = static_cast<float>(cell.height - shown);
    // For a 40-high cell at ratio 0.5, a fill cell draws source rows 20 to 39 and drop is 20; the
    // line draws its own bottom rows, moved down the same 20.
    cell.y = static_cast<uint16_t>(cell.y + (cell.height - height));
    cell.height = height;
    ZqMatrix m = *info.matrix;
    // Adds drop times the matrix's second row to its translation, moving the cell along its own
    // vertical axis so rotation or scale is kept.
    m._41 += drop * m._21;
    m._42 += drop * m._22;
    dldDrawCell(*file, cell, *info.info, m, info.clip);
}

// The result board, row by row in standings order: the player's row highlighted (single), the
// portraits, the best and the two attempts placed for the scores, the entrant icons, the places
// (the player's also placing the badge), the column heads and the best column's label. Rows past
// the mode's count draw nothing.
void CLJHud::resultBoardCallback(const CDldCellInfo& info, void* const user) {
    using namespace cell;
    auto* const self = static_cast<CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_RESULT);
    if (!usable(info) || file == nullptr) {
        return;
    }
    const uint32_t id = info.cell;
    if (id < ROW || id >= ROWS_END) {
        drawDefault(*file, info);
        return;
    }
    const LongJumpHudView& d = self->m_view;
    const bool battle = self->m_battle;
    // Attempt and head cells come two per row, so ATTEMPTS + 5 is row 2; every other group has
    // four cells, and the row is the cell's offset mod 4.
    uint32_t k = 0;
    if (id >= ATTEMPTS && id < ENTRANT) {
        k = (id - ATTEMPTS) / 2;
    } else if (id >= HEADS && id < BEST_LABEL) {
        k = (id - HEADS) / 2;
    } else {
        k = (id - ROW) % 4;
    }
    // Battle has only the two players' rows; cells of later rows draw nothing.
    const uint32_t rows = battle ? 2 : NR_COMPETITORS;
    if (k >= rows) {
        return;
    }
    const Standing& s = d.standings[k];
    if (id < PORTRAIT) {
        // In single mode the player's row uses the cell's next row in the source, its highlight.
        drawHudCellShifted(*file, info, id, 0, !battle && s.competitor == 0 ? 1 : 0);
    } else if (id < BEST) {
        // Portraits exist for ids 0 to 9, read from a grid PORTRAIT_COLUMNS wide; other ids draw
        // no portrait.
        if (s.id >= 0 && s.id < 10) {
            const auto c = static_cast<uint32_t>(s.id);
            drawHudCellShifted(*file, info, id, static_cast<int32_t>(c % PORTRAIT_COLUMNS),
                               static_cast<int32_t>(c / PORTRAIT_COLUMNS));
        }
    } else if (id < ATTEMPTS) {
        placeHudScore(self->getResultScore(0, k), info, 1.0f);
    } else if (id < ENTRANT) {
        // Each row's two attempt cells alternate first and second attempt: ATTEMPTS + 5 is row 2's
        // second attempt, column 2.
        placeHudScore(self->getResultScore(1 + (id - ATTEMPTS) % 2, k), info, ATTEMPT_SCALE);
    } else if (id < PLACE) {
        // Icon 0 is the player, 1 the second player in battle and 2 any rival, including
        // competitor 1 outside battle.
        const uint32_t icon = s.competitor == 0 ? 0 : (battle && s.competitor == 1 ? 1 : 2);
        drawHudCellPart(*file, info, ENTRANTS, 0, icon);
    } else if (id < HEADS) {
        // Stores the player's row place for getPlayerRow and moves the badge there, only in single
        // mode.
        if (!battle && s.competitor == 0) {
            const HudPlace place = getHudPlace(*info.matrix);
            self->m_playerRowX = place.x;
            self->m_playerRowY = place.y;
            self->m_playerRowKnown = true;
            self->m_slots.move(SLOT_BADGE, place.x, place.y);
        }
        // A battle's tie puts both players first. The badge, once shown, is the player's place.
        const uint32_t place = battle && d.tie ? 0 : k;
        // While the badge shows, the player's own place is drawn by badgeCallback instead of here.
        if (battle || s.competitor != 0 || !self->m_slots.isPlayedAndNotHidden(SLOT_BADGE)) {
            drawStrip(*file, info, placeFrame(place));
        }
    } else if (id < BEST_LABEL) {
        drawDefault(*file, info);
    } else {
        drawHudCellPart(*file, info, LABELS_SOURCE, 0, BEST_LABEL_ROW);
    }
}

// The standing badge: the player's place from the strip (the badge's element is the strip).
void CLJHud::badgeCallback(const CDldCellInfo& info, void* const user) {
    using namespace cell;
    const auto* const self = static_cast<const CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_RESULT);
    if (!usable(info) || file == nullptr) {
        return;
    }
    // The badge draws only its place and strip cells as the player's strip frame; all other cells
    // draw as authored.
    if (info.cell != PLACE && info.cell != STRIP) {
        drawDefault(*file, info);
        return;
    }
    drawStrip(*file, info, placeFrame(self->playerPlace()));
}
