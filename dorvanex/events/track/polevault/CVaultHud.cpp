// The pole vault's heads-up display: its elements, what the director and the vaulters show on
// them, the result panel and the cell callbacks.
#include "dorvanex/events/track/polevault/CVaultHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <iterator>

namespace {

// CELL rows are added through addCell; LAYER rows through add.
enum class Source : uint8_t { LAYER, CELL };
// Bit flags: BOTH is SINGLE | BATTLE, and makeElements keeps a row when its modes share a bit with
// the current mode.
enum Modes : uint8_t { SINGLE = 1, BATTLE = 2, BOTH = 3 };

// {first element, count, layout row, single layer or cell per element, battle ones, cell or
// layer, priority (-1: the element's number), modes}.
struct ElementRow {
    uint32_t first;
    uint32_t count;
    uint32_t layout;
    // Only the first count entries are read; the rest stay zero.
    int16_t single[3];
    int16_t battle[3];
    Source source;
    int16_t priority;
    uint8_t modes;
};

using namespace vault;

constexpr uint32_t LAYOUT_HUD = manifest_row::HUD_LAYOUT;
constexpr uint32_t LAYOUT_RESULT = manifest_row::RESULT_LAYOUT;
constexpr uint32_t LAYOUT_PROMPTS = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t LAYOUT_BANNERS = manifest_row::BANNER_LAYOUT;
constexpr uint32_t LAYOUT_PANEL = manifest_row::polevault::PANEL_LAYOUT;

// Each row adds count consecutive elements from first, taking entry k of single or battle. For
// example, {6, 3, ...} adds elements 6, 7 and 8 as panel cells 10, 18 and 11 in single play. With
// priority -1 each element's priority is its own number; the prompt row gives elements 29 to 31
// priority 33.
constexpr ElementRow ELEMENTS[] = {
    {0, 1, LAYOUT_HUD, {0}, {0}, Source::LAYER, -1, BOTH},
    {1, 1, LAYOUT_HUD, {1}, {1}, Source::LAYER, -1, BATTLE},
    {2, 1, LAYOUT_BANNERS, {1}, {1}, Source::LAYER, -1, BOTH},
    {6, 3, LAYOUT_PANEL, {10, 18, 11}, {13, 19, 12}, Source::CELL, -1, BOTH},
    {9, 3, LAYOUT_PANEL, {13, 19, 12}, {13, 19, 12}, Source::CELL, -1, BATTLE},
    {12, 3, LAYOUT_BANNERS, {48, 53, 58}, {48, 53, 58}, Source::LAYER, -1, BATTLE},
    {15, 3, LAYOUT_BANNERS, {49, 54, 59}, {49, 54, 59}, Source::LAYER, -1, BATTLE},
    {18, 3, LAYOUT_RESULT, {14, 19, 23}, {15, 20, 24}, Source::LAYER, -1, BOTH},
    {21, 1, LAYOUT_RESULT, {9}, {9}, Source::LAYER, -1, SINGLE},
    {22, 1, LAYOUT_BANNERS, {68}, {71}, Source::LAYER, -1, BOTH},
    {23, 1, LAYOUT_BANNERS, {28}, {72}, Source::LAYER, -1, BOTH},
    {24, 1, LAYOUT_BANNERS, {11}, {11}, Source::LAYER, -1, BATTLE},
    {25, 2, LAYOUT_PROMPTS, {8, 45}, {6, 43}, Source::LAYER, -1, BOTH},
    {27, 2, LAYOUT_PROMPTS, {7, 44}, {7, 44}, Source::LAYER, -1, BATTLE},
    {29, 3, LAYOUT_PROMPTS, {30, 31, 32}, {30, 31, 32}, Source::LAYER, 33, BOTH},
    {32, 1, LAYOUT_HUD, {54}, {54}, Source::LAYER, 1, BATTLE},
};
// Name plates over the head, by character.
constexpr float PLATE_OFFSET[NR_CHARACTERS][2] = {
    {-83, -246}, {-83, -232}, {-83, -232}, {-90, -250}, {-83, -232},
    {-83, -272}, {-83, -257}, {-83, -232}, {-83, -232}, {-83, -232},
};
// Marks play layer 2 of the prompt layout at priority 40.
constexpr uint32_t MARK_LAYER = 2;
constexpr uint32_t MARK_PRIORITY = 40;
// Rank rows play layer 32, and the single vaulter's own row plays layer 31 (see startRankRows).
constexpr uint32_t RANK_LAYER = 32;
// The rank strip is cut into five equal glyphs, and rankCallback picks one by m_rankOrder modulo
// 5.
constexpr uint32_t RANK_GLYPHS = 5;
constexpr uint32_t RANK_LAYER_OWN = 31;
constexpr uint32_t RANK_PRIORITY = 21;
// The new-record element plays layer 9 once when the result comes in and loops layer 10 while the
// panel holds.
constexpr uint32_t LAYER_NEW_RECORD = 9;
constexpr uint32_t LAYER_NEW_RECORD_HOLD = 10;

// Marks by button count 5 to 8: {start, step}; single along x at y MARK_Y_SINGLE, battle along
// y. Single play's row stands low on the right, over the mat beyond the uprights: the cameras
// keep the vaulter left of the bar from the plant to the clearance, so the marks never cover it.
constexpr float MARKS_SINGLE[4][2] = {{527, 90}, {487, 80}, {479, 68}, {453, 62}};
// Mark i sits at start + i * step. For example, 5 buttons in single play (index 0) put the marks
// at x 527, 617, 707, 797 and 887, all at y 575. In battle play with 5 buttons, mark 2 is at y 126
// + 2 * 92 = 310.
constexpr float MARKS_BATTLE[4][2] = {{126, 92}, {43, 94}, {85, 82}, {-15, 85}};
constexpr float MARK_Y_SINGLE = 575.0f;
constexpr float MARK_X_BATTLE[NR_SIDES] = {296.0f, 820.0f};
// The panel's time bar by button count 5 to 8: {length, end position}; single play's runs under
// its row of marks.
constexpr float BAR_SINGLE[4][2] = {{420, 990}, {460, 990}, {468, 990}, {494, 990}};
// Length is how far a full bar reaches back from its end position. In battle play the bar grows up
// from the end y; in single play it grows right from end x minus length.
constexpr float BAR_BATTLE[4][2] = {{425, 643}, {530, 662}, {554, 726}, {659, 730}};
constexpr float BAR_Y_SINGLE = 680.0f;
constexpr float BAR_X_BATTLE[NR_SIDES] = {417.0f, 937.0f};

// Result panel cells (rows 0 to 3 in order).
enum : uint32_t {
    // Result cells come in groups of four rows. Backdrops are 4 to 7, portraits 8 to 11, totals 12
    // to 15, and vaults 16 to 23 (two per row). Entrants are 24 to 31, read as row (cell - 24) %
    // 4, and ranks 32 to 35. Lines and ticks, 36 to 47, are drawn from the layout. The SRC_ values
    // are the sheets those cells are cut from.
    CELL_BACKDROP = 4,
    CELL_PORTRAIT = 8,
    CELL_TOTAL = 12,
    CELL_VAULTS = 16,
    CELL_ENTRANT = 24,
    CELL_RANK = 32,
    CELL_LINES = 36,
    CELL_TICKS = 44,
    CELL_TICKS_END = 48,
    SRC_BACKDROP = 48,
    SRC_PORTRAIT = 52,
    SRC_RANK = 55,
    SRC_ENTRANT = 65,
    // Marks draw their glyph from cell 5 and draw only their own cells 0 to 3.
    MARK_SOURCE = 5,
    LAST_MARK_CELL = 3,
};

// A vaulter's own elements (side 0 player 1 or the single vaulter, side 1 player 2).
struct SideElements {
    uint32_t plate;
    uint32_t finishedIn, finishedHold, finishedOut;
    uint32_t panelEnd, panelBar, panelFront;
    uint32_t speedPrompt, plantPrompt;
};
constexpr SideElements SIDES[NR_SIDES] = {
    {E_PLATE_1, E_FINISHED_1, E_FINISHED_HOLD_1, E_FINISHED_OUT_1, E_PANEL_1, E_PANEL_BAR_1,
     E_PANEL_FRONT_1, E_PROMPT_1, E_PLANT_PROMPT_1},
    {E_PLATE_2, E_FINISHED_2, E_FINISHED_HOLD_2, E_FINISHED_OUT_2, E_PANEL_2, E_PANEL_BAR_2,
     E_PANEL_FRONT_2, E_PROMPT_2, E_PLANT_PROMPT_2},
};

// Side 0 is player 1's, 1 player 2's.
const SideElements& sideElements(const uint32_t side) {
    // Side 0 is the single vaulter or player 1.
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    return SIDES[side];
}

// Button mark i of a side.
uint32_t markSlot(const uint32_t side, const uint32_t i) {
    ZQ_ASSERT(side < NR_SIDES && i < MAX_BUTTONS, "mark out of range");
    // Marks are stored side-major. For example, side 1 mark 2 is E_FIRST_MARK + MAX_BUTTONS + 2.
    return E_FIRST_MARK + side * MAX_BUTTONS + i;
}

uint32_t rankRowSlot(const uint32_t row) {
    ZQ_ASSERT(row < NR_ROWS, "rank row out of range");
    return E_FIRST_RANK_ROW + row;
}

uint32_t countIndex(const int32_t needed) {
    // Maps a button count to a row of the mark and bar tables, clamped to 5..8. For example, 3
    // maps to 0, 6 to 1 and 10 to 3.
    return static_cast<uint32_t>(std::clamp(needed, 5, 8) - 5);
}

// Draws one glyph of a sheet cell in place of the cell the info names: the sheet is cut into
// glyphs of that cell's size, and the glyph at (column, row) is drawn.
void drawGlyph(const CDldFile& file, const CDldCellInfo& info, const uint32_t sheet,
               const uint32_t column, const uint32_t row) {
    CDldCell own;
    CDldCell cell;
    // If either cell can't be read, nothing is drawn.
    if (!readHudCell(&file, info.cell, own) || !readHudCell(&file, sheet, cell)) {
        return;
    }
    // For example, a 40 by 40 own cell at column 2, row 1 starts 80 right and 40 down from the
    // sheet's corner.
    const uint32_t x = cell.x + column * own.width;
    const uint32_t y = cell.y + row * own.height;
    // A glyph that would run past the sheet's edge is not drawn, rather than clipped.
    if (x + own.width > cell.x + cell.width || y + own.height > cell.y + cell.height) {
        return;
    }
    cell.x = static_cast<uint16_t>(x);
    cell.y = static_cast<uint16_t>(y);
    cell.width = own.width;
    cell.height = own.height;
    dldDrawCell(file, cell, *info.info, *info.matrix, info.clip);
}

} // namespace

// ---- elements ----

CVaultHud::CVaultHud(const bool battle)
    : CEventHudShell({.event = EVENT,
                      .nrSlots = NR_ELEMENTS,
                      .rankBoard = true,
                      .board = 0,
                      .boardMs = RANK_BOARD_MS,
                      .largeRows = true,
                      .nrScores = 3 * NR_ROWS,
                      .scoresDrawnByCells = true},
                     battle),
      m_battle(battle) {}

CVaultHud::~CVaultHud() = default;

void CVaultHud::startOwn() {
    makeElements();
}

// Each frame steps the introduction, both finished banners and the result panel, in that order,
// before the slots update.
void CVaultHud::updateBeforeSlots(float /*dt*/) {
    stepIntroduction();
    stepFinished(0);
    stepFinished(1);
    stepResult();
}

// ---- elements ----

void CVaultHud::add(const uint32_t e, const uint32_t layout, const uint32_t value, const bool cell,
                    const uint32_t priority) {
    CDldFile* const file = findHudLayout(layout);
    // A missing layout or the element in m_droppedElement is silently left out, so later calls on
    // it find no player.
    if (file == nullptr || e == m_droppedElement) {
        return;
    }
    if (cell) {
        m_slots.addCell(e, file, value, priority);
    } else {
        m_slots.add(e, file, value, priority);
    }
}

void CVaultHud::makeElements() {
    // Without a slot list no element, mark or callback is set up.
    if (!m_slots.hasList()) {
        return;
    }
    const bool battle = m_battle;
    const uint8_t mode = battle ? BATTLE : SINGLE;
    for (const ElementRow& row : ELEMENTS) {
        if ((row.modes & mode) == 0) {
            continue;
        }
        for (uint32_t k = 0; k < row.count; ++k) {
            const uint32_t e = row.first + k;
            const int16_t value = battle ? row.battle[k] : row.single[k];
            add(e, row.layout, static_cast<uint32_t>(value), row.source == Source::CELL,
                row.priority < 0 ? e : static_cast<uint32_t>(row.priority));
        }
    }
    // Single play builds only side 0's marks. The loop index m encodes side m / MAX_BUTTONS and
    // button m % MAX_BUTTONS.
    const uint32_t marks = battle ? 2 * MAX_BUTTONS : MAX_BUTTONS;
    for (uint32_t m = 0; m < marks; ++m) {
        const uint32_t mark = markSlot(m / MAX_BUTTONS, m % MAX_BUTTONS);
        add(mark, LAYOUT_PROMPTS, MARK_LAYER, false, MARK_PRIORITY);
        // The callback gets the address of this member context, so it reads the hud and mark index
        // back for as long as the hud lives.
        m_markContext[m] = {this, m};
        m_slots.setCallback(mark, &CVaultHud::markCallback, &m_markContext[m]);
    }
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        add(rankRowSlot(r), LAYOUT_RESULT, RANK_LAYER, false, RANK_PRIORITY);
        // Each rank row gets its own context, so rankCallback knows which row's order to draw.
        m_rankContext[r] = {this, r};
        m_slots.setCallback(rankRowSlot(r), &CVaultHud::rankCallback, &m_rankContext[r]);
    }
    // The three result elements share one callback that reads the layout of E_RESULT_IN.
    for (const uint32_t e : {E_RESULT_IN, E_RESULT_HOLD, E_RESULT_OUT}) {
        m_slots.setCallback(e, &CVaultHud::resultCallback, this);
    }
    // The calls for both vaulters show in each half of the split screen.
    for (const uint32_t e : {E_VAULT_BANNER, E_END_WIN, E_END_LOSE, E_END_DRAW}) {
        m_slots.setPerHalf(e, true);
    }
}

void CVaultHud::placeNamePlate(const uint32_t side, const ZqVector3& head, const int32_t c) {
    // The plate is moved by the character's offset from the head. For example, character index 3
    // puts it 90 left and 250 up.
    const uint32_t k = CPlayerBase::characterIndex(c);
    m_slots.move(sideElements(side).plate, head.x + PLATE_OFFSET[k][0],
                 head.y + PLATE_OFFSET[k][1]);
}

void CVaultHud::hideNamePlates() {
    m_slots.stop(E_PLATE_1);
    m_slots.stop(E_PLATE_2);
}

// ---- panel and rank board ----

void CVaultHud::showPanel(const bool visible) {
    getPanel().setVisible(visible);
}

void CVaultHud::showPanelExtra(const bool visible) {
    getPanel().setExtraVisible(visible);
}

void CVaultHud::resetGauges() {
    getPanel().resetGauges();
}

void CVaultHud::setGauge(const uint32_t side, const float value) {
    getPanel().setGauge(value, side);
}

// ---- banners ----

void CVaultHud::showIntroduction(const uint32_t vaulters) {
    // The divider (battle play only), the introduction banner and each vaulter's looping name
    // plate start together.
    showDivider();
    m_slots.play(E_INTRO_IN, CHudSlots::KEEP_LAYER, SlotEnd::STOP);
    m_introduction = {Showing::IN, false};
    for (uint32_t i = 0; i < vaulters; ++i) {
        m_slots.play(sideElements(i).plate, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
    }
}

bool CVaultHud::endIntroduction() {
    // The close is refused until the hold has lasted one step. held is set on the step after HOLD
    // begins, so callers retry each frame.
    if (m_introduction.stage != Showing::HOLD || !m_introduction.held) {
        return false;
    }
    closeIntroduction();
    return true;
}

bool CVaultHud::isIntroductionEnded() const {
    return m_introduction.stage == Showing::ENDED;
}

void CVaultHud::stepIntroduction() {
    // IN becomes HOLD when the in-animation ends, HOLD marks itself held, and OUT becomes ENDED
    // when the out-animation ends.
    switch (m_introduction.stage) {
    case Showing::IN:
        if (m_slots.isEnded(E_INTRO_IN)) {
            m_slots.stop(E_INTRO_IN);
            m_slots.play(E_INTRO_HOLD, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
            m_introduction = {Showing::HOLD, false};
        }
        break;
    case Showing::HOLD:
        m_introduction.held = true;
        break;
    case Showing::OUT:
        if (m_slots.isEnded(E_INTRO_OUT)) {
            m_introduction.stage = Showing::ENDED;
        }
        break;
    case Showing::NONE:
    case Showing::ENDED:
        break;
    }
}

void CVaultHud::closeIntroduction() {
    // The panel is told too, then the hold stops and the out-animation plays, hiding itself when
    // done.
    getPanel().endIntroduction();
    m_slots.stop(E_INTRO_HOLD);
    m_slots.play(E_INTRO_OUT, CHudSlots::KEEP_LAYER, SlotEnd::HIDE);
    m_introduction.stage = Showing::OUT;
}

void CVaultHud::hideIntroduction() {
    // Drops the banner without playing it out, leaving the stage at NONE.
    m_slots.stop(E_INTRO_HOLD);
    m_introduction.stage = Showing::NONE;
}

void CVaultHud::showVaultBanner(const int32_t attempt) {
    // The second vault plays LAYER_SECOND_VAULT. The first keeps the element's layer.
    m_slots.play(E_VAULT_BANNER,
                 attempt != 0 ? static_cast<int32_t>(LAYER_SECOND_VAULT) : CHudSlots::KEEP_LAYER,
                 SlotEnd::HIDE);
}

void CVaultHud::showStartSignal() {
    // The start signal replays the banner element on another layer, so isVaultBannerEnded then
    // reports the signal.
    m_slots.play(E_VAULT_BANNER, static_cast<int32_t>(LAYER_START_SIGNAL), SlotEnd::HIDE);
}

bool CVaultHud::isVaultBannerEnded() const {
    return m_slots.isEnded(E_VAULT_BANNER);
}

// The finished banner's elements: coming in, holding, going out.
void CVaultHud::showFinished(const uint32_t side) {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    m_slots.play(sideElements(side).finishedIn, CHudSlots::KEEP_LAYER, SlotEnd::HIDE);
    m_finished[side] = {Showing::IN, false};
}

void CVaultHud::endFinished(const uint32_t side) {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    Show& shown = m_finished[side];
    // Only a banner coming in or holding is closed. Repeated calls while it goes out or after it
    // has ended do nothing.
    if (shown.stage != Showing::IN && shown.stage != Showing::HOLD) {
        return;
    }
    const SideElements& banner = sideElements(side);
    m_slots.play(banner.finishedOut, CHudSlots::KEEP_LAYER, SlotEnd::HIDE);
    // A banner that had not held yet goes from where it came in.
    if (shown.stage == Showing::HOLD) {
        m_slots.stop(banner.finishedHold);
    }
    // The in-element is stopped when the banner was still coming in, or when it had reached HOLD
    // but not yet held.
    if (shown.stage != Showing::HOLD || !shown.held) {
        m_slots.stop(banner.finishedIn);
    }
    shown.stage = Showing::OUT;
}

bool CVaultHud::isFinishedEnded(const uint32_t side) const {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    return m_finished[side].stage == Showing::ENDED;
}

void CVaultHud::stepFinished(const uint32_t side) {
    Show& shown = m_finished[side];
    const SideElements& banner = sideElements(side);
    switch (shown.stage) {
    case Showing::IN:
        if (m_slots.isEnded(banner.finishedIn)) {
            m_slots.play(banner.finishedHold, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
            shown = {Showing::HOLD, false};
        }
        break;
    case Showing::HOLD:
        shown.held = true;
        break;
    case Showing::OUT:
        // The out-element is stopped before ENDED, so an ended banner leaves nothing on screen.
        if (m_slots.isEnded(banner.finishedOut)) {
            m_slots.stop(banner.finishedOut);
            shown.stage = Showing::ENDED;
        }
        break;
    case Showing::NONE:
    case Showing::ENDED:
        break;
    }
}

void CVaultHud::showOutcome(const Outcome outcome) {
    // The chosen element is kept for isOutcomeEnded.
    m_endElement =
        outcome == Outcome::DRAW ? E_END_DRAW : (outcome == Outcome::WIN ? E_END_WIN : E_END_LOSE);
    m_slots.play(m_endElement, CHudSlots::KEEP_LAYER, SlotEnd::STOP);
}

bool CVaultHud::isOutcomeEnded() const {
    return m_slots.isEnded(m_endElement);
}

// ---- what the director shows for the vaulters ----

void CVaultHud::showPrompt(const uint32_t side, const Prompt prompt, const bool on) {
    const uint32_t e =
        prompt == Prompt::SPEED ? sideElements(side).speedPrompt : sideElements(side).plantPrompt;
    if (on) {
        m_slots.play(e, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
    } else {
        m_slots.stop(e);
    }
}

void CVaultHud::showMarks(const uint32_t side, const int32_t* const pattern, const int32_t needed) {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    // Reads MAX_BUTTONS entries whatever needed is. m_needed is clamped to 0..MAX_BUTTONS, while
    // countIndex clamps the raw count to 5..8.
    std::copy(pattern, pattern + MAX_BUTTONS, m_pattern[side]);
    m_needed[side] = std::clamp(needed, 0, static_cast<int32_t>(MAX_BUTTONS));
    const uint32_t c = countIndex(needed);
    const bool battle = m_battle;
    for (int32_t i = 0; i < static_cast<int32_t>(MAX_BUTTONS); ++i) {
        const uint32_t e = markSlot(side, static_cast<uint32_t>(i));
        // Marks past the needed count are stopped. The others loop on the SHOWN layer and are laid
        // out from the table row.
        if (i >= m_needed[side]) {
            m_slots.stop(e);
            continue;
        }
        m_slots.play(e, static_cast<int32_t>(static_cast<uint32_t>(Mark::SHOWN)), SlotEnd::LOOP);
        const float at = battle ? MARKS_BATTLE[c][0] + static_cast<float>(i) * MARKS_BATTLE[c][1]
                                : MARKS_SINGLE[c][0] + static_cast<float>(i) * MARKS_SINGLE[c][1];
        if (battle) {
            m_slots.move(e, MARK_X_BATTLE[side], at);
        } else {
            m_slots.move(e, at, MARK_Y_SINGLE);
        }
    }
    // The panel: its end cell, then the bar and the front cell, full.
    const float(&bar)[2] = battle ? BAR_BATTLE[c] : BAR_SINGLE[c];
    // The length and end position are kept for setPanelTime.
    m_barLength[side] = bar[0];
    m_barPos[side] = bar[1];
    const SideElements& own = sideElements(side);
    for (const uint32_t e : {own.panelEnd, own.panelBar, own.panelFront}) {
        m_slots.play(e, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
    }
    if (battle) {
        m_slots.move(own.panelEnd, BAR_X_BATTLE[side], bar[1]);
    } else {
        // Only the end cell is placed here. setPanelTime places the bar and front from the stored
        // values.
        m_slots.move(own.panelEnd, bar[1], BAR_Y_SINGLE);
    }
    setPanelTime(side, 1.0f);
}

void CVaultHud::setMark(const uint32_t side, const int32_t i, const Mark mark) {
    // Indices outside 0..MAX_BUTTONS-1 are ignored.
    if (i < 0 || i >= static_cast<int32_t>(MAX_BUTTONS)) {
        return;
    }
    const uint32_t e = markSlot(side, static_cast<uint32_t>(i));
    m_slots.play(e, static_cast<int32_t>(static_cast<uint32_t>(mark)), SlotEnd::HIDE);
}

const void* CVaultHud::getMarkSource(const uint32_t side, const uint32_t i) const {
    if (i >= MAX_BUTTONS) {
        return nullptr;
    }
    return m_slots.getPlayer(markSlot(side, i));
}

bool CVaultHud::isSequenceEnded(const uint32_t side) const {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    // The result is false while any needed mark has a player, has been switched off SHOWN, and
    // that play has not ended. Marks still on SHOWN don't hold it, and with nothing needed it is
    // true.
    for (int32_t i = 0; i < m_needed[side]; ++i) {
        const uint32_t e = markSlot(side, static_cast<uint32_t>(i));
        // A mark still showing its button (index 2, looping) has not been answered.
        if (m_slots.getPlayer(e) != nullptr &&
            m_slots.getLayer(e) != static_cast<int32_t>(Mark::SHOWN) && !m_slots.isEnded(e)) {
            return false;
        }
    }
    return true;
}

void CVaultHud::setPanelTime(const uint32_t side, const float fractionLeft) {
    const SideElements& own = sideElements(side);
    const float f = std::clamp(fractionLeft, 0.0f, 1.0f);
    const bool battle = m_battle;
    // At zero time left the bar and front are stopped. They come back only through showMarks.
    if (f <= 0.0f) {
        m_slots.stop(own.panelBar);
        m_slots.stop(own.panelFront);
        return;
    }
    // For example, single play with 5 buttons (length 420, end 990) and half the time left gives
    // 210. The bar starts at x 570 scaled 210, and the front sits at 780.
    const float length = f * m_barLength[side];
    if (CDldFrame* const middle = m_slots.getFrame(own.panelBar); middle != nullptr) {
        CDldTransform& t = middle->getTransform();
        if (battle) {
            t.setPosition(BAR_X_BATTLE[side], m_barPos[side] - length);
            t.setScale(1.0f, length);
        } else {
            t.setPosition(m_barPos[side] - m_barLength[side], BAR_Y_SINGLE);
            t.setScale(length, 1.0f);
        }
    }
    if (battle) {
        // In battle play with 5 buttons on side 0 and half the time left, the bar top and front
        // are at y 643 - 212.5 = 430.5.
        m_slots.move(own.panelFront, BAR_X_BATTLE[side], m_barPos[side] - length);
    } else {
        m_slots.move(own.panelFront, m_barPos[side] - m_barLength[side] + length, BAR_Y_SINGLE);
    }
}

void CVaultHud::hidePanel(const uint32_t side) {
    const SideElements& own = sideElements(side);
    for (const uint32_t e : {own.panelEnd, own.panelBar, own.panelFront}) {
        m_slots.stop(e);
    }
}

// ---- result ----

void CVaultHud::resetRanks() {
    // Rank orders restart at 0, 1, 2, ... and the own row at 4 until a result names it.
    m_rankRow = 4;
    for (int32_t r = 0; r < static_cast<int32_t>(NR_ROWS); ++r) {
        m_rankOrder[r] = r;
    }
}

void CVaultHud::showDivider() {
    if (m_battle) {
        m_slots.play(E_DIVIDER, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
    }
}

void CVaultHud::showResult(const VaultResult& result) {
    const bool battle = m_battle;
    if (battle) {
        m_slots.hide(E_DIVIDER);
    }
    m_slots.play(E_RESULT_IN, CHudSlots::KEEP_LAYER, SlotEnd::STOP);
    m_result = {Showing::IN, false};
    // Battle play fills two rows. Score groups 0 and 1 take the two heights and group 2 the total.
    const uint32_t rows = battle ? 2 : NR_ROWS;
    for (uint32_t r = 0; r < rows; ++r) {
        const float values[3] = {result.heights[r][0], result.heights[r][1],
                                 result.standings[r].total};
        for (uint32_t k = 0; k < 3; ++k) {
            CResultScore* const score = getResultScore(k, r);
            if (score == nullptr) {
                continue;
            }
            score->setValue(values[k]);
            // The second height is hidden after the first vault.
            score->setVisible(k != 1 || result.attempt != 0);
        }
    }
    m_newRecord = result.newRecord;
    if (m_newRecord) {
        m_slots.play(E_NEW_RECORD, static_cast<int32_t>(LAYER_NEW_RECORD), SlotEnd::STOP);
    }
    advanceRankOrder(result);
}

void CVaultHud::advanceRankOrder(const VaultResult& result) {
    // In battle play a draw sets both orders to 1. Otherwise each non-zero order moves up by one.
    if (m_battle) {
        for (uint32_t r = 0; r < NR_SIDES; ++r) {
            if (result.draw) {
                m_rankOrder[r] = 1;
            } else if (m_rankOrder[r] != 0) {
                ++m_rankOrder[r];
            }
        }
        return;
    }
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        // The row whose order equals the place becomes the own row, and the last match wins.
        // Non-zero orders then move up by one, and zero orders do so too unless the vaulter won.
        // For example, from 0, 1, 2, 3 with place 2 and a loss, the own row is 2 and the orders
        // become 1, 2, 3, 4.
        if (m_rankOrder[r] == result.place) {
            m_rankRow = static_cast<int32_t>(r);
        }
        if (m_rankOrder[r] != 0 || !result.won) {
            ++m_rankOrder[r];
        }
    }
}

bool CVaultHud::skipResult() {
    if (m_result.stage != Showing::HOLD || !m_result.held) {
        return false;
    }
    closeResult();
    return true;
}

bool CVaultHud::isResultHoldEnded() const {
    // This is true from the moment the panel starts leaving, whether skipped or timed out.
    return m_result.stage == Showing::OUT || m_result.stage == Showing::ENDED;
}

bool CVaultHud::isResultEnded() const {
    return m_result.stage == Showing::ENDED;
}

void CVaultHud::stepResult() {
    switch (m_result.stage) {
    case Showing::IN:
        if (m_slots.isEnded(E_RESULT_IN)) {
            m_slots.play(E_RESULT_HOLD, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
            m_slots.stop(E_RESULT_IN);
            // The rank rows start only when the panel holds, so the result callback draws rank
            // glyphs until then.
            startRankRows();
            m_result = {Showing::HOLD, false};
        }
        break;
    case Showing::HOLD:
        m_result.held = true;
        // The hold lasts RECORD_HOLD_MS with a new record and RESULT_HOLD_MS otherwise, measured
        // by m_view.resultMs.
        if (m_view.resultMs >= (m_newRecord ? RECORD_HOLD_MS : RESULT_HOLD_MS)) {
            closeResult();
        }
        break;
    case Showing::OUT:
        if (m_slots.isEnded(E_RESULT_OUT)) {
            m_slots.stop(E_RESULT_OUT);
            hideScores();
            m_result.stage = Showing::ENDED;
        }
        break;
    case Showing::NONE:
    case Showing::ENDED:
        break;
    }
}

void CVaultHud::closeResult() {
    hideScores();
    m_slots.stop(E_NEW_RECORD);
    m_slots.play(E_RESULT_OUT, CHudSlots::KEEP_LAYER, SlotEnd::HIDE);
    m_slots.stop(E_RESULT_HOLD);
    m_result.stage = Showing::OUT;
}

void CVaultHud::startRankRows() {
    const bool battle = m_battle;
    const uint32_t rows = battle ? 2 : NR_ROWS;
    for (uint32_t r = 0; r < rows; ++r) {
        // Only single play marks the own row with its own layer.
        const bool own = !battle && static_cast<int32_t>(r) == m_rankRow;
        m_slots.play(rankRowSlot(r), static_cast<int32_t>(own ? RANK_LAYER_OWN : RANK_LAYER),
                     SlotEnd::LOOP);
    }
    if (m_newRecord) {
        m_slots.play(E_NEW_RECORD, static_cast<int32_t>(LAYER_NEW_RECORD_HOLD), SlotEnd::LOOP);
    }
}

CResultScore* CVaultHud::getResultScore(const uint32_t group, const uint32_t row) const {
    ZQ_ASSERT(group < 3 && row < NR_ROWS, "score out of range");
    // Scores are stored group-major, three groups of NR_ROWS, matching nrScores in the
    // constructor.
    return scoreAt(group * NR_ROWS + row);
}

void CVaultHud::hideScores() {
    for (uint32_t i = 0; i < getScoreCount(); ++i) {
        scoreAt(i)->setVisible(false);
    }
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        m_slots.stop(rankRowSlot(r));
    }
}

// ---- callbacks ----

void CVaultHud::markCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    // The context index gives back the side and button of this mark.
    const CDldFile* const file =
        c.hud->m_slots.getFile(markSlot(c.index / MAX_BUTTONS, c.index % MAX_BUTTONS));
    if (info.matrix == nullptr || info.info == nullptr || file == nullptr) {
        return;
    }
    // The mark layers are shared with other events' prompts, whose cells would follow the
    // mark across the screen: a mark draws only its own cells.
    if (info.cell > LAST_MARK_CELL) {
        return;
    }
    // The mark shows the glyph of its button: cell 5's row, shifted by (2 - button) cells.
    const uint32_t side = c.index / MAX_BUTTONS;
    // The button number comes from the pattern copied in by showMarks.
    const int32_t button = c.hud->m_pattern[side][c.index % MAX_BUTTONS];
    drawHudCellShifted(*file, info, MARK_SOURCE, 2 - button, 0);
}

void CVaultHud::rankCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const CDldFile* const row = c.hud->m_slots.getFile(rankRowSlot(c.index));
    if (info.matrix == nullptr || info.info == nullptr || row == nullptr) {
        return;
    }
    const CDldFile& file = *row;
    CDldCell strip;
    // Any other cell, or a rank strip that can't be read, is drawn as the layout has it.
    if (info.cell != SRC_RANK || !readHudCell(&file, SRC_RANK, strip)) {
        dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
        return;
    }
    // The row's place from the strip of five (the winner's own style, then 1st to 4th).
    const auto width = static_cast<uint16_t>(strip.width / RANK_GLYPHS);
    strip.x = static_cast<uint16_t>(strip.x + (c.hud->m_rankOrder[c.index] % RANK_GLYPHS) * width);
    strip.width = width;
    dldDrawCell(file, strip, *info.info, *info.matrix, info.clip);
}

void CVaultHud::resultCallback(const CDldCellInfo& info, void* const user) {
    CVaultHud* const self = static_cast<CVaultHud*>(user);
    const bool battle = self->m_battle;
    const CDldFile* const result = self->m_slots.getFile(E_RESULT_IN);
    if (info.matrix == nullptr || info.info == nullptr || result == nullptr) {
        return;
    }
    const CDldFile& file = *result;
    const uint32_t rows = battle ? 2 : NR_ROWS;
    const uint32_t cell = info.cell;
    const auto rowOf = [&](const uint32_t first, const uint32_t stride) {
        return (cell - first) / stride;
    };
    const auto drawScore = [&](CResultScore* const score) {
        if (score == nullptr) {
            return;
        }
        placeHudScore(score, info);
        score->draw();
    };
    // The row is worked out by cell range: 4 rows each for backdrops, portraits, totals, entrants
    // and ranks; 2 cells per row for vaults; row 0 for lines and ticks.
    if (cell >= CELL_BACKDROP && cell < CELL_TICKS_END) {
        uint32_t row = 0;
        if (cell < CELL_VAULTS) {
            row = (cell - CELL_BACKDROP) % 4;
        } else if (cell < CELL_ENTRANT) {
            row = rowOf(CELL_VAULTS, 2);
        } else if (cell < CELL_LINES) {
            row = (cell - CELL_ENTRANT) % 4;
        } else {
            row = 0;
        }
        // Rows past the two used in battle play are left blank, except for lines and ticks.
        if (row >= rows && cell < CELL_LINES) {
            return;
        }
        ZQ_ASSERT(row < NR_ROWS, "a result cell past the rows");
        const Standing& s = self->m_view.standings[row];
        if (cell < CELL_PORTRAIT) {
            // Single play draws the own row's backdrop from the sheet's second row.
            const bool own = !battle && s.entrant == 0;
            drawHudCellShifted(file, info, SRC_BACKDROP, 0, own ? 1 : 0);
        } else if (cell < CELL_TOTAL) {
            const uint32_t c = CPlayerBase::characterIndex(s.character);
            // Portraits form a grid three wide. For example, character index 4 is column 1, row 1.
            drawGlyph(file, info, SRC_PORTRAIT, c % 3, c / 3);
        } else if (cell < CELL_VAULTS) {
            drawScore(self->getResultScore(2, row));
        } else if (cell < CELL_ENTRANT) {
            drawScore(self->getResultScore((cell - CELL_VAULTS) % 2, row));
        } else if (cell < CELL_RANK) {
            // Entrant 0 takes glyph row 0, entrant 1 row 1, and any other entrant row 2.
            drawGlyph(file, info, SRC_ENTRANT, 0, s.entrant == 0 ? 0 : (s.entrant == 1 ? 1 : 2));
        } else if (cell < CELL_LINES) {
            // Once the rank rows play they stand at these cells.
            const uint32_t r = cell - CELL_RANK;
            // Once a rank row plays, the cell only moves it into place each frame. Before that,
            // the order's glyph is drawn directly.
            if (self->m_slots.isShown(rankRowSlot(r))) {
                const HudPlace place = getHudPlace(*info.matrix);
                self->m_slots.move(rankRowSlot(r), place.x, place.y);
            } else if (r < rows) {
                drawGlyph(file, info, SRC_RANK, self->m_rankOrder[r] % RANK_GLYPHS, 0);
            }
        } else {
            // The attempts' heads and the total's label as the layout draws them.
            dldDrawCellById(file, cell, *info.info, *info.matrix, info.clip);
        }
        return;
    }
    // Cells outside the result ranges are drawn as the layout has them.
    dldDrawCellById(file, cell, *info.info, *info.matrix, info.clip);
}
