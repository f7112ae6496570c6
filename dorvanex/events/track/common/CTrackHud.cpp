// The sprint races' heads-up: its life, the race panel's placing callbacks and the intentions
// the directors state.
#include "dorvanex/events/track/common/CTrackHud.h"

#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"

using namespace track_race;

namespace {

// The race panel's frames: the time plates (live times beside them) and the clocks, player 1
// then 2.
constexpr uint32_t CELL_TIMER_P1 = 96;
constexpr uint32_t CELL_TIMER_P2 = 97;
constexpr uint32_t CELL_CLOCK_P1 = 98;
constexpr uint32_t CELL_CLOCK_P2 = 99;
constexpr PlayerSlots TIMER_CELLS{CELL_TIMER_P1, CELL_TIMER_P2};
constexpr PlayerSlots CLOCK_CELLS{CELL_CLOCK_P1, CELL_CLOCK_P2};
// A live time's place from its plate's anchor.
constexpr float TIME_OFFSET_X = 65.0f;
constexpr float TIME_OFFSET_Y = 22.0f;

} // namespace

// The shell is given the race's event, the table's list size as its number of slots and
// NR_RESULT_ROWS scores, which getResultScore indexes as group * NR_RESULT_ROWS + row. m_table
// only refers to the table, so the table must outlive the heads-up.
CTrackHud::CTrackHud(const bool battle, const RaceHudTable& table)
    : CEventHudShell({.event = table.event,
                      .nrSlots = table.listSize,
                      .nrScores = CTrackLayout::NR_RESULT_ROWS},
                     battle),
      m_table(table) {}

CTrackHud::~CTrackHud() = default;

bool CTrackHud::loadOwn() {
    // Creating the score displays cannot fail here, so loading always reports success.
    m_layout.createScores();
    return true;
}

void CTrackHud::startOwn() {
    // The files come first because each element row below indexes m_files by its file. Layout rows
    // beyond NR_FILES are ignored, and files past the table's rows stay null.
    for (uint32_t f = 0; f < m_table.layoutRows.size() && f < NR_FILES; ++f) {
        m_files[f] = findHudLayout(m_table.layoutRows[f]);
    }
    const std::span<const Element> rows = elements();
    const CDldCellCallback* const cells = callbacks().data();
    // Element e of the race's list becomes slot e, so the table's element numbers are positions in
    // elements(). A row whose file is null becomes a missing element.
    for (uint32_t e = 0; e < rows.size(); ++e) {
        const Element& row = rows[e];
        m_slots.add(e, m_files[row.file], row.layer, row.priority, cells[row.callback], this);
    }
    m_layout.createDisplays(static_cast<int32_t>(m_table.event), isBattle());
    // In a battle each player's clock, time plate and running time belong to that player's
    // half of the split screen.
    if (isBattle()) {
        for (uint32_t p = 0; p < 2; ++p) {
            const int32_t owner = static_cast<int32_t>(p);
            m_slots.setOwner(m_table.clocks.of(p), owner);
            m_slots.setOwner(m_table.timers.of(p), owner);
            m_layout.time(p)->setOwner(owner);
        }
        // The mark between the halves: never over the whole screen, where it would stand in
        // the middle of the picture as the race's split ends.
        m_slots.setSplitOnly(m_table.splitBar, true);
    }
}

void CTrackHud::releaseOwn() {
    m_layout.release();
}

// The per-half flag is written on every play, so a play with the default clears an earlier
// per-half setting on that element.
void CTrackHud::play(const uint32_t e, const uint32_t layer, const SlotEnd end,
                     const bool perHalf) {
    m_slots.setPerHalf(e, perHalf);
    m_slots.play(e, static_cast<int32_t>(layer), end);
}

uint32_t CTrackHud::getLayer(const uint32_t e) const {
    // A slot without a file reports layer 0 rather than asking the slots.
    return m_slots.getFile(e) != nullptr ? static_cast<uint32_t>(m_slots.getLayer(e)) : 0;
}

// Returns true only for the two clock cells and the two time-plate cells. Any other cell returns
// false, so panelCallback draws it. A live time that has no display is skipped.
bool CTrackHud::placeByPanel(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    switch (info.cell) {
    case CELL_TIMER_P1:
    case CELL_TIMER_P2: {
        const uint32_t p = TIMER_CELLS.playerOf(info.cell);
        m_slots.move(m_table.timers.of(p), place.x, place.y);
        if (CScoreBase* const timer = m_layout.time(p); timer != nullptr) {
            timer->setPosition(place.x + TIME_OFFSET_X, place.y + TIME_OFFSET_Y);
        }
        return true;
    }
    case CELL_CLOCK_P1:
    case CELL_CLOCK_P2:
        m_slots.move(m_table.clocks.of(CLOCK_CELLS.playerOf(info.cell)), place.x, place.y);
        return true;
    default:
        return false;
    }
}

void CTrackHud::panelCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CTrackHud*>(user);
    if (self->placeByPanel(info)) {
        return;
    }
    // Nothing is drawn when the panel file is missing. A cell that drawRaceTitle handles is not
    // drawn again.
    if (const CDldFile* const panel = self->m_files[self->m_table.panelFile];
        panel != nullptr && !CTrackLayout::drawRaceTitle(*panel, self->m_table.event, info)) {
        trackDrawCell(*panel, info);
    }
}

void CTrackHud::panelOnlyCallback(const CDldCellInfo& info, void* const user) {
    // The result is ignored: this callback only places, and does not draw.
    static_cast<CTrackHud*>(user)->placeByPanel(info);
}

void CTrackHud::resultFramesOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<CTrackHud*>(user)->placeByResultFrame(info);
}

void CTrackHud::updateBeforeSlots(const float dt) {
    loopIntroductionPrompt();
    // m_result is told whether the result element has ended, and is given the two actions that
    // play the board's hold and its exit.
    m_result.step(
        dt, m_slots.isEnded(m_table.result), [this] { holdResult(); }, [this] { closeResult(); });
}

void CTrackHud::updateAfterSlots(float /*dt*/) {
    // The race panel's frames place the others from here too, so that the places do not wait
    // for a drawn frame.
    m_slots.visitCells(m_table.panel, panelOnlyCallback, this);
    // The board's frames are visited only while the board shows, so the place mark and rows are
    // not placed from a hidden board.
    if (m_slots.isShown(m_table.result)) {
        m_slots.visitCells(m_table.result, resultFramesOnlyCallback, this);
    }
}

void CTrackHud::drawOwn() {
    const bool battle = isBattle();
    if (m_timesShown) {
        m_layout.time(0)->draw();
        // In single mode the second display drawn is the best record; in battle it is player 2's
        // time. After hideTimes has cleared m_timesShown, neither display is drawn.
        m_layout.time(battle ? CTrackLayout::TIME_BATTLE : CTrackLayout::TIME_BEST)->draw();
    }
}

void CTrackHud::showIntroduction() {
    // The panel loops the introduction layer for the race's mode. Prompt 0 plays its entrance
    // once, and the flag lets loopIntroductionPrompt swap it to the loop.
    play(m_table.panel, isBattle() ? m_table.introBattle : m_table.introSingle, SlotEnd::LOOP);
    play(m_table.prompts.of(0), m_table.promptIn, SlotEnd::STOP);
    m_promptEntering = true;
}

void CTrackHud::loopIntroductionPrompt() {
    // The swap happens only once the entrance layer has run out. Clearing the flag stops the check
    // on later frames.
    if (m_promptEntering && m_slots.isEnded(m_table.prompts.of(0)) &&
        getLayer(m_table.prompts.of(0)) == m_table.promptIn) {
        play(m_table.prompts.of(0), m_table.promptLoop, SlotEnd::LOOP);
        m_promptEntering = false;
    }
}

void CTrackHud::hideIntroductionPrompt() {
    // The flag is cleared first so that the loop check cannot replace the exit.
    m_promptEntering = false;
    play(m_table.prompts.of(0), m_table.promptOut, SlotEnd::HIDE);
}

void CTrackHud::hideIntroductionPanel() {
    m_slots.hide(m_table.panel);
}

void CTrackHud::showRacePanel(const bool extra) {
    getPanel().setVisible(true);
    getPanel().setExtraVisible(extra);
}

// In single mode only player 1's clock and plate play. Each clock starts at speed 0, frozen until
// runClocks sets it to 1.
void CTrackHud::startClocks() {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        play(m_table.clocks.of(p), m_table.clockLayer, SlotEnd::LOOP);
        play(m_table.timers.of(p), m_table.timerLayer, SlotEnd::LOOP);
        m_slots.setSpeed(m_table.clocks.of(p), 0.0f);
    }
    if (isBattle()) {
        // The split bar plays once and stops on its last frame.
        play(m_table.splitBar, m_table.splitBarLayer, SlotEnd::STOP);
    }
}

void CTrackHud::runClocks() {
    m_slots.setSpeed(m_table.clocks.of(0), 1.0f);
    if (isBattle()) {
        m_slots.setSpeed(m_table.clocks.of(1), 1.0f);
    }
}

void CTrackHud::stopClock(const uint32_t player) {
    m_slots.setSpeed(m_table.clocks.of(player), 0.0f);
}

void CTrackHud::hideClocks() {
    // Both players are hidden even in single mode; per the heads-up's rule, a missing element is
    // skipped.
    for (uint32_t p = 0; p < 2; ++p) {
        m_slots.hide(m_table.clocks.of(p));
        m_slots.hide(m_table.timers.of(p));
    }
}

void CTrackHud::showTimes() {
    m_layout.time(0)->setVisible(true);
    m_layout.time(isBattle() ? CTrackLayout::TIME_BATTLE : CTrackLayout::TIME_BEST)
        ->setVisible(true);
}

void CTrackHud::hideTimes() {
    // Races with timesUndrawnAtEnd keep the displays visible and only stop drawOwn from drawing
    // them. Other races hide the displays.
    if (m_table.timesUndrawnAtEnd) {
        m_timesShown = false;
        return;
    }
    m_layout.time(0)->setVisible(false);
    m_layout.time(isBattle() ? CTrackLayout::TIME_BATTLE : CTrackLayout::TIME_BEST)
        ->setVisible(false);
}

void CTrackHud::setTime(const uint32_t player, const float seconds) {
    m_layout.time(player)->setValue(seconds, false);
}

void CTrackHud::setGauge(const float value, const uint32_t player) {
    getPanel().setGauge(value, player);
}

void CTrackHud::showSet() {
    play(m_table.caption, m_table.set, m_table.setMode, SHARED);
}

void CTrackHud::showGun() {
    play(m_table.caption, m_table.gun, SlotEnd::HIDE, SHARED);
}

void CTrackHud::showFoul(const uint32_t fouler) {
    // Single mode has one foul layer; battle picks the layer of whichever player fouled.
    const uint32_t foul = !isBattle() ? m_table.foul : m_table.fouls.of(fouler);
    play(m_table.caption, foul, SlotEnd::HIDE, SHARED);
}

void CTrackHud::hidePrompt(const uint32_t player) {
    m_slots.hide(m_table.prompts.of(player));
}

void CTrackHud::showResult(const TrackResultView& result) {
    // The view is kept because holdResult and closeResult read its record flag later. m_result
    // starts with the view's hold time.
    m_resultView = result;
    m_result.show(result.holdMs);
    // The race is over: the split screen's mark goes, which would show between the board's
    // rows.
    if (isBattle()) {
        m_slots.hide(m_table.splitBar);
    }
    // The board plays its entrance and stops on its last frame; its end is what
    // isResultEntranceEnded and m_result watch.
    play(m_table.result, isBattle() ? m_table.resultInBattle : m_table.resultIn, SlotEnd::STOP);
    if (m_resultView.record) {
        play(m_table.record, m_table.recordIn, SlotEnd::STOP);
    }
}

void CTrackHud::skipResult() {
    m_result.skip();
}

bool CTrackHud::isResultEntranceEnded() const {
    return m_result.isEntranceEnded(m_slots.isEnded(m_table.result));
}

bool CTrackHud::isResultEnded() const {
    return m_result.isEnded(m_slots.isEnded(m_table.result));
}

void CTrackHud::holdResult() {
    // After the board's loop, battle returns: it shows no record mark and no place mark.
    play(m_table.result, isBattle() ? m_table.resultShowBattle : m_table.resultShow, SlotEnd::LOOP);
    if (isBattle()) {
        return;
    }
    if (m_resultView.record) {
        play(m_table.record, m_table.recordShow, m_table.recordShowMode);
    }
    play(m_table.placeMark, m_table.placeMarkLayer, m_table.placeMarkMode);
    // The place mark moves to the point that placeByResultFrame last gave through setPlaceMarkAt;
    // it stays at (0, 0) if no frame has given one.
    m_slots.move(m_table.placeMark, m_placeX, m_placeY);
}

void CTrackHud::closeResult() {
    // The place mark is hidden at once rather than played out.
    m_slots.hide(m_table.placeMark);
    play(m_table.result, isBattle() ? m_table.resultOutBattle : m_table.resultOut, SlotEnd::HIDE);
    if (m_resultView.record) {
        play(m_table.record, m_table.recordOut, m_table.recordOutMode);
    }
}

void CTrackHud::showResultRow(const uint32_t row, const float seconds) {
    // A row outside 0 to 3 gets a null score and is skipped, so showResultRow(4, t) does nothing.
    if (CResultScore* const score = getResultScore(TIMES, row); score != nullptr) {
        score->setVisible(true);
        score->setValue(seconds);
    }
}

void CTrackHud::hideResultRows(const uint32_t rows) {
    // Rows past NR_RESULT_ROWS give null and are skipped, so a count larger than the board is
    // harmless.
    for (uint32_t i = 0; i < rows; ++i) {
        if (CResultScore* const score = getResultScore(TIMES, i); score != nullptr) {
            score->setVisible(false);
        }
    }
}

void CTrackHud::hidePanelExtra() {
    getPanel().setExtraVisible(false);
}

void CTrackHud::showOutcome(const RaceOutcome outcome) {
    // The draw caption is the default, and the Draw case leaves it unchanged.
    uint32_t caption = m_table.draw;
    switch (outcome) {
    case RaceOutcome::WinSingle:
        caption = m_table.winSingle;
        break;
    case RaceOutcome::LoseSingle:
        caption = m_table.loseSingle;
        break;
    case RaceOutcome::WinPlayer1:
        caption = m_table.winP1;
        break;
    case RaceOutcome::WinPlayer2:
        caption = m_table.winP2;
        break;
    case RaceOutcome::Draw:
        break;
    }
    play(m_table.caption, caption, SlotEnd::HIDE, SHARED);
}

bool CTrackHud::isCaptionEnded() const {
    // The director's ticket state waits on this before it takes the ticket.
    return m_slots.isEnded(m_table.caption);
}
