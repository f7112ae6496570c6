/*
 * Drives the weightlifting event's HUD on top of a shared event HUD shell. Each slot is a layer
 * player whose layout row, draw priority and element callback come from slotUse and are registered
 * in startOwn. Static callbacks get the HUD and the slot back through a per-slot Context, then
 * draw elements as they are, cut to a share (gauges, time gauge), as digit pieces, or through the
 * shared result panel. updateBeforeSlots steps the introduction, the result timer and the time
 * gauges. updateAfterSlots re-places slots from the frame's anchor elements and the rank caption
 * from the panel. Lifter state is read from m_view by followLift, stepTimeGauge and the callbacks,
 * while the show, hide and press methods drive each phase.
 */
#include "dorvanex/events/arena/weightlifting/CWLHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/common/ArenaResultPanel.h"
#include "dorvanex/play/CLimitTimer.h"

#include <algorithm>
#include <cmath>

using namespace arena_cells;
using namespace lifting;

namespace {

// What a slot's element callback does: startOwn turns each value into one of the static callbacks,
// and NONE leaves the slot with no callback.
enum class Draws { NONE, ANCHORS, GAUGES, WEIGHT, TIME_GAUGE, RESULT, RANK };

// The slots: layout row, draw priority, what the element callback draws.
struct SlotUse {
    // Layout row handed to m_slots.add together with the slot.
    uint32_t layout;
    // Draw priority handed to m_slots.add; the values used here run from 18 to 21.
    uint32_t priority;
    Draws draws;
};
// Layout aliases: the frame layout serves the lifters' gauges, prompts, markers and weight choice,
// and the caption layout serves only SLOT_CAPTION.
constexpr uint32_t FRAME_LAYOUT = manifest_row::HUD_LAYOUT;
constexpr uint32_t PROMPT_LAYOUT = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t CAPTION_LAYOUT = manifest_row::BANNER_LAYOUT;
constexpr uint32_t RESULT_LAYOUT = manifest_row::RESULT_LAYOUT;
// The start signal stands this far above the other calls: the shot that waits for it frames the
// lifter's head at the calls' height.
constexpr float START_RAISE = 100.0f;
// Maps a slot to its use. Named slots are matched first, and the rest fall through range tests.
// Those tests rely on the slot constants rising in the order LIFT_2, PRESS_2, WEIGHT_2,
// SPARE_GAUGE_2, CHOICE_CAPTION, PRESS_MARK_2, TIME_GAUGE_2, each test catching only slots above
// the previous bound. Anything past the last bound gets the frame layout, priority 19 and no
// callback.
constexpr SlotUse slotUse(const uint32_t s) {
    using H = CWLHud;
    if (s == H::SLOT_FRAME) {
        return {FRAME_LAYOUT, 21, Draws::ANCHORS};
    }
    if (s == H::SLOT_SPARE_GAUGE) {
        return {FRAME_LAYOUT, 18, Draws::TIME_GAUGE};
    }
    if (s == H::SLOT_INTRO || s == H::SLOT_SPARE_PROMPT) {
        return {PROMPT_LAYOUT, 18, Draws::NONE};
    }
    if (s == H::SLOT_CAPTION) {
        return {CAPTION_LAYOUT, 19, Draws::NONE};
    }
    if (s == H::SLOT_RESULT) {
        return {RESULT_LAYOUT, 19, Draws::RESULT};
    }
    if (s == H::SLOT_NEW_RECORD) {
        return {RESULT_LAYOUT, 20, Draws::NONE};
    }
    if (s == H::SLOT_RANK) {
        return {RESULT_LAYOUT, 20, Draws::RANK};
    }
    if (s == H::SLOT_DIVIDER) {
        return {FRAME_LAYOUT, 18, Draws::NONE};
    }
    // Every slot not matched above and numbered no higher than SLOT_LIFT_2 draws through
    // gaugeCallback.
    if (s <= H::SLOT_LIFT_2) {
        return {FRAME_LAYOUT, 18, Draws::GAUGES};
    }
    if (s <= H::SLOT_PRESS_2) {
        return {FRAME_LAYOUT, 19, Draws::NONE};
    }
    if (s <= H::SLOT_WEIGHT_2) {
        return {FRAME_LAYOUT, 19, Draws::WEIGHT};
    }
    if (s <= H::SLOT_SPARE_GAUGE_2) {
        return {FRAME_LAYOUT, 19, Draws::TIME_GAUGE};
    }
    if (s == H::SLOT_CHOICE_CAPTION) {
        return {FRAME_LAYOUT, 19, Draws::NONE};
    }
    if (s <= H::SLOT_PRESS_MARK_2) {
        return {FRAME_LAYOUT, 20, Draws::NONE};
    }
    if (s <= H::SLOT_TIME_GAUGE_2) {
        return {FRAME_LAYOUT, 18, Draws::TIME_GAUGE};
    }
    return {FRAME_LAYOUT, 19, Draws::NONE};
}

// Anchor elements of slot 0's layer and the slot each places.
struct AnchorRow {
    // Element id in the frame layer whose screen place marks where the slot goes.
    uint32_t element;
    // Slot moved to that element's place.
    uint32_t slot;
};
// Several elements can share one slot, and placeByAnchor moves the slot for each drawable match it
// visits, so the last one visited in a pass decides the place. Elements 39 to 41 also set the
// needle anchors of the lift slots.
constexpr AnchorRow ANCHORS[] = {
    {31, CWLHud::SLOT_LIGHTER_1},
    {35, CWLHud::SLOT_LIGHTER_1},
    {32, CWLHud::SLOT_LIGHTER_2},
    {36, CWLHud::SLOT_LIGHTER_2},
    {33, CWLHud::SLOT_HEAVIER_1},
    {37, CWLHud::SLOT_HEAVIER_1},
    {34, CWLHud::SLOT_HEAVIER_2},
    {38, CWLHud::SLOT_HEAVIER_2},
    {39, CWLHud::SLOT_LIFT_1},
    {40, CWLHud::SLOT_LIFT_1},
    {41, CWLHud::SLOT_LIFT_2},
    {42, CWLHud::SLOT_FIRST_SIDE_1},
    {43, CWLHud::SLOT_FIRST_SIDE_1},
    {45, CWLHud::SLOT_FIRST_SIDE_1},
    {46, CWLHud::SLOT_FIRST_SIDE_1},
    {44, CWLHud::SLOT_FIRST_SIDE_2},
    {47, CWLHud::SLOT_FIRST_SIDE_2},
    {48, CWLHud::SLOT_SECOND_SIDE_1},
    {49, CWLHud::SLOT_SECOND_SIDE_1},
    {51, CWLHud::SLOT_SECOND_SIDE_1},
    {52, CWLHud::SLOT_SECOND_SIDE_1},
    {50, CWLHud::SLOT_SECOND_SIDE_2},
    {53, CWLHud::SLOT_SECOND_SIDE_2},
    {54, CWLHud::SLOT_PRESS_1},
    {55, CWLHud::SLOT_PRESS_1},
    {57, CWLHud::SLOT_PRESS_1},
    {58, CWLHud::SLOT_PRESS_1},
    {56, CWLHud::SLOT_PRESS_2},
    {59, CWLHud::SLOT_PRESS_2},
    {60, CWLHud::SLOT_MAX_MARKER_1},
    {61, CWLHud::SLOT_MAX_MARKER_2},
    {62, CWLHud::SLOT_FIRST_SIDE_MARK_1},
    {64, CWLHud::SLOT_FIRST_SIDE_MARK_1},
    {63, CWLHud::SLOT_SECOND_SIDE_MARK_1},
    {65, CWLHud::SLOT_SECOND_SIDE_MARK_1},
    {66, CWLHud::SLOT_FIRST_SIDE_MARK_2},
    {67, CWLHud::SLOT_SECOND_SIDE_MARK_2},
    {68, CWLHud::SLOT_CHOICE_CAPTION},
    {69, CWLHud::SLOT_WEIGHT_1},
    {70, CWLHud::SLOT_WEIGHT_2},
    {71, CWLHud::SLOT_MIN_MARKER_1},
    {72, CWLHud::SLOT_MIN_MARKER_2},
    {73, CWLHud::SLOT_PRESS_MARK_1},
    {74, CWLHud::SLOT_PRESS_MARK_1},
    {75, CWLHud::SLOT_PRESS_MARK_2},
    {94, CWLHud::SLOT_TIME_GAUGE_1},
    {95, CWLHud::SLOT_TIME_GAUGE_2},
    {98, CWLHud::SLOT_TIME_BLINK_1},
    {99, CWLHud::SLOT_TIME_BLINK_2},
};

// Gauge elements.
constexpr uint32_t EL_GAUGE_SIDE0 = 193;
// Gauge element ids in the lift layer. gaugeShare maps each to the share of it that is drawn, and
// gaugeCallback picks the direction of the cut.
constexpr uint32_t EL_GAUGE_SIDE1 = 194;
// Upper parts: filled by the mash gauge above GAUGE_UPPER, otherwise by the balance.
constexpr uint32_t EL_UPPER_SIDE1 = 195;
constexpr uint32_t EL_UPPER_SIDE0 = 196;
// The bar ids run side 1 then side 0, the reverse of the gauge ids, so the side is found by
// equality tests rather than subtraction.
constexpr uint32_t EL_BAR_SIDE1 = 162;
constexpr uint32_t EL_BAR_SIDE0 = 163;
// Drawn only outside the balance phase; EL_BALANCE_ONLY is drawn only inside it.
constexpr uint32_t EL_MASH_ONLY = 276;
constexpr uint32_t EL_BALANCE_ONLY = 285;
// Weight digits and their strip.
constexpr uint32_t EL_WEIGHT_DIGITS[3] = {107, 108, 109};
// Cell split into ten pieces by drawPiece; weightCallback picks the piece whose index is the
// digit.
constexpr uint32_t CELL_DIGIT_STRIP = 188;
// The time gauge.
constexpr uint32_t EL_TIME_GAUGE = 204;
// The result panel (layout 42).
constexpr uint32_t EL_ATTEMPTS_FIRST = 16;
// Two attempt figures a row, in rows of the result panel.
constexpr uint32_t NR_ATTEMPT_ELEMENTS = NR_ATTEMPTS * NR_RECORDS;
// First rank-number element of the panel, one per panel row, so noteRankPosition reads the row as
// the element id minus this.
constexpr uint32_t EL_RANK_FIRST = 32;
// Cell of RANK_COLUMNS rank pieces; rankCallback caps its column at RANK_COLUMNS - 1.
constexpr uint32_t CELL_RANKS = 55;
constexpr uint32_t RANK_COLUMNS = 5;
// Attempt figures are drawn at 72% of their element's x scale.
constexpr float ATTEMPT_SCALE = 0.72f;

// The matrix moved by (dx, dy) pixels along its own axes.
ZqMatrix shifted(const ZqMatrix& m, const float dx, const float dy) {
    ZqMatrix out = m;
    // Rows 1 and 2 of the matrix are its x and y axes, so the offset is scaled and rotated with
    // it. With _11 = 2 and the rest identity, dx = 10 moves the origin 20 pixels.
    out._41 += dx * m._11 + dy * m._21;
    out._42 += dx * m._12 + dy * m._22;
    return out;
}

} // namespace

// Sets up the shell with a rank board of three scores per record: two attempts and the best
// weight, as layOutScores fills them.
CWLHud::CWLHud(const bool battle)
    : CEventHudShell({.event = EVENT,
                      .nrSlots = NR_SLOTS,
                      .rankBoard = true,
                      .board = RANK_BOARD,
                      .boardMs = RANK_BOARD_MS,
                      .largeRows = true,
                      .nrScores = 3 * NR_RECORDS},
                     battle) {
    // Each context holds this HUD and its slot index, and the static callbacks get it back from
    // their user pointer. The pointers into m_contexts are handed to m_slots, so the array must
    // stay where it is while slots can call back.
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        m_contexts[s] = {this, s};
    }
}

CWLHud::~CWLHud() = default;

// Registers every slot with its layout, priority and callback. Slots whose use is NONE get a null
// callback.
void CWLHud::startOwn() {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        const SlotUse use = slotUse(s);
        Callback callback = nullptr;
        switch (use.draws) {
        case Draws::ANCHORS:
            callback = anchorCallback;
            break;
        case Draws::GAUGES:
            callback = gaugeCallback;
            break;
        case Draws::WEIGHT:
            callback = weightCallback;
            break;
        case Draws::TIME_GAUGE:
            callback = timeGaugeCallback;
            break;
        case Draws::RESULT:
            callback = resultCallback;
            break;
        case Draws::RANK:
            callback = rankCallback;
            break;
        case Draws::NONE:
            break;
        }
        m_slots.add(s, {use.layout, 0, use.priority}, callback, &m_contexts[s]);
    }
    // In battle each lifter's own slots are that player's, drawn in its half.
    if (isBattle()) {
        // Each PlayerSlots pair gives its first slot to player 0 and its second to player 1. The
        // frame, caption, result, divider and spare slots are not given an owner here.
        for (const PlayerSlots own :
             {LIFT_SLOTS, FIRST_SIDE_SLOTS, SECOND_SIDE_SLOTS, PRESS_SLOTS, WEIGHT_SLOTS,
              HEAVIER_SLOTS, LIGHTER_SLOTS, MAX_MARKER_SLOTS, MIN_MARKER_SLOTS,
              FIRST_SIDE_MARK_SLOTS, SECOND_SIDE_MARK_SLOTS, PRESS_MARK_SLOTS, TIME_GAUGE_SLOTS,
              TIME_BLINK_SLOTS}) {
            for (uint32_t p = 0; p < 2; ++p) {
                m_slots.setOwner(own.of(p), static_cast<int32_t>(p));
            }
        }
    }
}

// Clears the needle angles and forgets that the rank place is known. m_rankPosition itself is not
// reset here.
void CWLHud::releaseOwn() {
    for (float& angle : m_needleAngles) {
        angle = 0.0f;
    }
    m_rankKnown = false;
}

// Draws the shell's limit timer when there is one; updateAfterSlots updates it.
void CWLHud::drawOwn() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->draw();
    }
}

void CWLHud::setPanelVisible(const bool visible) {
    getPanel().setVisible(visible);
}

void CWLHud::setExtraVisible(const bool visible) {
    getPanel().setExtraVisible(visible);
}

// Scores are stored group by group at index group * NR_RECORDS + row, so group 2, row 1 is score 2
// * NR_RECORDS + 1. A group of 3 or more, or a row past NR_RECORDS, gives nullptr.
CResultScore* CWLHud::getResultScore(const uint32_t group, const uint32_t row) const {
    return group < 3 && row < NR_RECORDS ? scoreAt(group * NR_RECORDS + row) : nullptr;
}

// Fills the three figures of each shown row. Groups 0 and 1 are the two attempts' weights from the
// competitor's column, and group 2 is the record's own weight. Row n's figures belong to
// records[n].
void CWLHud::layOutScores(const Record (&records)[NR_RECORDS],
                          const float (&weights)[NR_ATTEMPTS][NR_RECORDS]) {
    for (uint32_t row = 0; row < nrRows(); ++row) {
        const Record& r = records[row];
        // The competitor's column of the attempt weights: the players 0 and 1, the computers
        // (ids 2 to 4) from 1.
        ZQ_ASSERT(r.id >= 0 && r.id <= static_cast<int32_t>(NR_RECORDS), "competitor out of range");
        // For example, id 3 reads column 2, and ids 1 and 2 both read column 1.
        const uint32_t i =
            r.id <= 1 ? static_cast<uint32_t>(r.id) : static_cast<uint32_t>(r.id - 1);
        const auto weight = [&](const uint32_t attempt) { return weights[attempt][i]; };
        const float values[3] = {weight(0), weight(1), r.weight};
        for (uint32_t g = 0; g < 3; ++g) {
            if (CResultScore* const score = getResultScore(g, row); score != nullptr) {
                score->setValue(values[g]);
                score->setVisible(true);
            }
        }
    }
}

// Hides every score the shell holds, not only the shown rows; closeResult calls it.
void CWLHud::hideScores() {
    for (uint32_t i = 0; i < getScoreCount(); ++i) {
        scoreAt(i)->setVisible(false);
    }
}

// The order matters. The intro entry turns to its loop first. Then the result timer steps with the
// result slot's ended flag and may call holdResult or closeResult. Last, each lifter's time-gauge
// fill is worked out for timeGaugeCallback.
void CWLHud::updateBeforeSlots(const float dt) {
    holdIntroduction();
    m_result.step(
        dt, m_slots.isHiddenOrEnded(SLOT_RESULT), [this] { holdResult(); },
        [this] { closeResult(); });
    for (uint32_t p = 0; p < 2; ++p) {
        stepTimeGauge(p);
    }
}

void CWLHud::updateAfterSlots(const float dt) {
    // Slot 0's anchors place their slots from here too, so that the places do not wait for a
    // drawn frame.
    if (CDldLayer* const frame = m_slots.getPlayer(SLOT_FRAME);
        frame != nullptr && m_slots.isPlayedAndNotHidden(SLOT_FRAME)) {
        // anchorOnlyCallback only moves slots; nothing of the frame is drawn in this pass.
        frame->visitCells(anchorOnlyCallback, &m_contexts[SLOT_FRAME]);
    }
    // The rank caption stands on the human's rank number, wherever the panel has it; nothing
    // waits for a drawn frame here either.
    if (CDldLayer* const result = m_slots.getPlayer(SLOT_RESULT);
        result != nullptr && m_slots.isPlayedAndNotHidden(SLOT_RESULT)) {
        // A place is noted only outside battle and only for the human's row (id 0); see
        // noteRankPosition.
        result->visitCells(rankPlaceCallback, &m_contexts[SLOT_RESULT]);
    }
    // The rank caption follows the noted place on every update while it is shown.
    if (m_rankKnown && m_slots.isPlayedAndNotHidden(SLOT_RANK)) {
        m_slots.move(SLOT_RANK, m_rankPosition.x, m_rankPosition.y);
    }
    // Waiting messages switch to their loop, and once a closing message has ended their flags are
    // cleared.
    holdWaitingMessages();
    clearClosedWaitingMessages();
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->update(dt);
    }
}

// Notes where the human's rank number stands. Rank elements come one per panel row, starting at
// EL_RANK_FIRST, so cell 34 is row 2. Battle runs, undrawable elements and other competitors' rows
// are ignored.
void CWLHud::noteRankPosition(const CDldCellInfo& info) {
    if (info.cell < EL_RANK_FIRST || info.cell >= EL_RANK_FIRST + arena_panel::NR_ROWS ||
        !isDrawable(info) || isBattle()) {
        return;
    }
    const uint32_t row = info.cell - EL_RANK_FIRST;
    if (row < nrRows() && m_view.records[row].id == 0) {
        const HudPlace at = getHudPlace(*info.matrix);
        m_rankPosition = ZqVector2(at.x, at.y);
        m_rankKnown = true;
    }
}

void CWLHud::rankPlaceCallback(const CDldCellInfo& info, void* const user) {
    static_cast<const Context*>(user)->layout->noteRankPosition(info);
}

// Plays a caption layer, lifts it by raise pixels (negative y) and gives it to owner. An owner
// below zero turns per-half mode on, and a player index turns it off.
void CWLHud::playCaption(const int32_t layer, const SlotEnd end, const int32_t owner,
                         const float raise) {
    m_slots.play(SLOT_CAPTION, layer, end);
    m_slots.move(SLOT_CAPTION, 0.0f, -raise);
    m_slots.setPerHalf(SLOT_CAPTION, owner < 0);
    m_slots.setOwner(SLOT_CAPTION, owner);
}

// Turns lifter p's lift layer about (x, y) and places it at (x, y) plus the needle anchor taken
// from the frame. The angle is stored even when the layer is missing, so getNeedleAngle still
// reports it.
void CWLHud::setNeedle(const uint32_t p, const float angle, const float x, const float y) {
    const uint32_t s = LIFT_SLOTS.of(p);
    m_needleAngles[p] = angle;
    CDldLayer* const layer = m_slots.getPlayer(s);
    if (layer == nullptr) {
        return;
    }
    const ZqVector2& anchor = m_needleAnchors[p];
    CDldTransform& t = layer->getTransform();
    t.setAngle(angle);
    t.setPivot(x, y);
    t.setPosition(x + anchor.x, y + anchor.y);
}

float CWLHud::getNeedleAngle(const uint32_t p) const {
    ZQ_ASSERT(p < 2, "lifter out of range");
    return m_needleAngles[p];
}

// Draws part of a cell: share of its width, or of its height when vertical, clamped to 0..1 and
// rounded. keepFar keeps the far end and shifts the drawing by the cut, so that part stays where
// it stood in the whole cell. Example: width 80, share 0.25 and keepFar give kept 20 and cut 60.
// The source x moves by 60, and the matrix moves 60 pixels along its x axis.
void CWLHud::drawCut(const uint32_t s, const CDldCellInfo& info, const float share,
                     const bool vertical, const bool keepFar) const {
    const CDldFile* const file = m_slots.getFile(s);
    CDldCell cell;
    if (file == nullptr || !isDrawable(info) || !readHudCell(file, info.cell, cell)) {
        return;
    }
    const float f = std::clamp(share, 0.0f, 1.0f);
    const uint16_t full = vertical ? cell.height : cell.width;
    const uint16_t kept = static_cast<uint16_t>(std::lround(f * static_cast<float>(full)));
    // A share that rounds to nothing draws nothing.
    if (kept == 0) {
        return;
    }
    const uint16_t cut = static_cast<uint16_t>(full - kept);
    float dx = 0.0f, dy = 0.0f;
    if (vertical) {
        cell.height = kept;
        if (keepFar) {
            cell.y = static_cast<uint16_t>(cell.y + cut);
            dy = static_cast<float>(cut);
        }
    } else {
        cell.width = kept;
        if (keepFar) {
            cell.x = static_cast<uint16_t>(cell.x + cut);
            dx = static_cast<float>(cut);
        }
    }
    dldDrawCell(*file, cell, *info.info, shifted(*info.matrix, dx, dy), info.clip);
}

// Moves the anchor's slot to the element's screen place. Returns true for every anchor element,
// drawable or not, so anchorCallback never draws anchors themselves. Returns false only for other
// elements.
bool CWLHud::placeByAnchor(const CDldCellInfo& info) {
    for (const AnchorRow& a : ANCHORS) {
        if (a.element != info.cell) {
            continue;
        }
        if (isDrawable(info)) {
            const HudPlace at = getHudPlace(*info.matrix);
            m_slots.move(a.slot, at.x, at.y);
            // The lift anchors also become the offsets that setNeedle adds to its centre.
            if (a.slot == LIFT_SLOTS.first || a.slot == LIFT_SLOTS.second) {
                m_needleAnchors[LIFT_SLOTS.playerOf(a.slot)] = ZqVector2(at.x, at.y);
            }
        }
        return true;
    }
    return false;
}

// Draw callback of the frame: anchor elements place their slots, and every other element is drawn
// as it is.
void CWLHud::anchorCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    if (!c.layout->placeByAnchor(info)) {
        drawAsIs(c.layout->m_slots.getFile(c.slot), info);
    }
}

// Used from updateAfterSlots: places slots and draws nothing.
void CWLHud::anchorOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<const Context*>(user)->layout->placeByAnchor(info);
}

// Share of a gauge element to draw for a lifter; drawCut later clamps it to 0..1. Mash also counts
// in the STAND_UP_END state. The main gauges show their fill while mashing, half during balance
// and nothing otherwise. Non-gauge elements get 1 and are drawn whole.
float CWLHud::gaugeShare(const LifterView& lifter, const uint32_t element) {
    const bool mash = lifter.mash || lifter.state == LiftState::STAND_UP_END;
    const bool balance = lifter.balancePhase;
    // Side 0 reads gauge B, side 1 gauge A; the balance leans to side 1 when positive.
    const auto gauge = [&](const uint32_t side) {
        return (side == 0 ? lifter.gaugeB : lifter.gaugeA) / GAUGE_MAX;
    };
    const auto lean = [&](const uint32_t side) {
        return (side == 0 ? -lifter.balance : lifter.balance) / BALANCE_LIMIT;
    };
    switch (element) {
    case EL_GAUGE_SIDE0:
    case EL_GAUGE_SIDE1:
        // element - EL_GAUGE_SIDE0 is 0 or 1 because the two ids are adjacent.
        return mash ? gauge(element - EL_GAUGE_SIDE0) : (balance ? 0.5f : 0.0f);
    case EL_UPPER_SIDE1:
    case EL_UPPER_SIDE0: {
        const uint32_t side = element == EL_UPPER_SIDE1 ? 1 : 0;
        // Only the part of the gauge above GAUGE_UPPER fills the upper element, up to half. A full
        // gauge gives (1 - GAUGE_UPPER) / (1 - GAUGE_UPPER) / 2 = 0.5.
        if (mash && gauge(side) > GAUGE_UPPER) {
            return (gauge(side) - GAUGE_UPPER) / (1.0f - GAUGE_UPPER) / 2.0f;
        }
        // During balance the lean moves the upper element around half, and no lean gives 0.5.
        return balance ? std::clamp(lean(side) * 0.5f * BALANCE_BAR + 0.5f, 0.0f, 1.0f) : 0.0f;
    }
    case EL_BAR_SIDE1:
    case EL_BAR_SIDE0: {
        const uint32_t side = element == EL_BAR_SIDE1 ? 1 : 0;
        // The bar shows the gauge above half: a gauge at 0.8 gives 0.3, and a full one gives 0.5.
        // While balancing, no lean gives 0.5, and the lean moves it either way.
        if (mash && gauge(side) > 0.5f) {
            return gauge(side) - 0.5f;
        }
        return balance ? lean(side) * BALANCE_SHARE + 0.5f : 0.0f;
    }
    default:
        return 1.0f;
    }
}

// Draws a lift slot's gauges for its lifter, and nothing when the lifter is absent. Main gauges
// are cut vertically, keeping the far end. Side 1's upper part and bar keep the near end and side
// 0's keep the far end, so the two sides fill from opposite edges.
void CWLHud::gaugeCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const LifterView& lifter = c.layout->lifterView(LIFT_SLOTS.playerOf(c.slot));
    if (!lifter.present) {
        return;
    }
    switch (info.cell) {
    case EL_GAUGE_SIDE0:
    case EL_GAUGE_SIDE1:
        c.layout->drawCut(c.slot, info, gaugeShare(lifter, info.cell), true, true);
        return;
    case EL_UPPER_SIDE1:
    case EL_BAR_SIDE1:
        c.layout->drawCut(c.slot, info, gaugeShare(lifter, info.cell), false, false);
        return;
    case EL_UPPER_SIDE0:
    case EL_BAR_SIDE0:
        c.layout->drawCut(c.slot, info, gaugeShare(lifter, info.cell), false, true);
        return;
    case EL_MASH_ONLY:
        if (!lifter.balancePhase) {
            drawAsIs(c.layout->m_slots.getFile(c.slot), info);
        }
        return;
    case EL_BALANCE_ONLY:
        if (lifter.balancePhase) {
            drawAsIs(c.layout->m_slots.getFile(c.slot), info);
        }
        return;
    default:
        drawAsIs(c.layout->m_slots.getFile(c.slot), info);
        return;
    }
}

const LifterView& CWLHud::lifterView(const uint32_t p) const {
    ZQ_ASSERT(p < 2, "lifter out of range");
    return m_view.lifters[p];
}

void CWLHud::weightCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    // Only the three digit elements are drawn from the weight. Each picks piece weightKg / place %
    // 10 of the strip, so 125 kg gives 1, 2 and 5. Digits are left out while the lifter is absent,
    // and other elements are drawn as they are.
    const LifterView& lifter = c.layout->lifterView(WEIGHT_SLOTS.playerOf(c.slot));
    for (uint32_t d = 0; d < 3; ++d) {
        if (info.cell != EL_WEIGHT_DIGITS[d]) {
            continue;
        }
        if (lifter.present) {
            constexpr int32_t PLACES[3] = {100, 10, 1};
            const int32_t digit = lifter.weightKg / PLACES[d] % 10;
            drawPiece(c.layout->m_slots.getFile(c.slot), info, CELL_DIGIT_STRIP,
                      static_cast<uint32_t>(digit), 10);
        }
        return;
    }
    drawAsIs(c.layout->m_slots.getFile(c.slot), info);
}

// Works out lifter p's time-gauge fill and drives its blink on each updateBeforeSlots. While the
// lift runs, the fill follows the timer. A lift that was held to the end or failed leaves the
// gauge empty with its blink hidden. Otherwise the fill climbs back to full.
void CWLHud::stepTimeGauge(const uint32_t p) {
    const LifterView& lifter = lifterView(p);
    float& fill = m_timeGauge[p];
    const uint32_t blink = TIME_BLINK_SLOTS.of(p);
    // Nothing runs until the lifts: the gauge stays empty through the weight choice.
    if (!lifter.present || !m_view.liftsBegun) {
        fill = 0.0f;
        return;
    }
    using S = LiftState;
    // m_lastLiftState is updated only while the lifter is present and the lifts have begun, so a
    // state change is judged against the last state seen in that time.
    const S state = lifter.state;
    const S previous = m_lastLiftState[p];
    m_lastLiftState[p] = state;
    const bool running = !lifter.completed && !lifter.failed;
    if (running && (lifter.mash || lifter.balancePhase)) {
        // The blink starts again when the second pull and when the balance begin.
        const bool restart =
            state != previous &&
            (state == S::STAND_UP_LOOP || (state == S::STAND && previous == S::STAND_UP_END));
        if (restart) {
            m_slots.play(blink, LAYER_TIME_BLINK, SlotEnd::STOP);
        }
        // The fill is the time left: a timer at half the limit gives 0.5, and a timer past the
        // limit gives 0.
        const float limit = lifter.mash ? MASH_LIMIT_MS : BALANCE_HOLD_MS;
        fill = std::clamp(1.0f - lifter.timer / limit, 0.0f, 1.0f);
        // The blink runs at normal speed while the lift runs, undoing the zero speed showTimeGauge
        // starts it with. It is replayed whenever it has ended while the fill is above
        // TIME_BLINK_ABOVE.
        m_slots.setSpeed(blink, 1.0f);
        if (m_slots.isHiddenOrEnded(blink) && fill > TIME_BLINK_ABOVE) {
            m_slots.play(blink, LAYER_TIME_BLINK, SlotEnd::STOP);
        }
        return;
    }
    // The lift is over: the gauge empties and its blink goes, so that neither stands under
    // the result panel and the verdict (the next attempt shows them again).
    if (lifter.heldToEnd || lifter.failed) {
        m_slots.hide(blink);
        fill = 0.0f;
        return;
    }
    // Between lifts the gauge refills by TIME_GAUGE_CLIMB per update, capped at full. A completed
    // lift freezes the blink where it stands.
    fill = std::min(fill + TIME_GAUGE_CLIMB, 1.0f);
    if (lifter.completed) {
        m_slots.setSpeed(blink, 0.0f);
    }
}

// Draws the time-gauge element cut to the lifter's fill from the near end, and other elements as
// they are.
void CWLHud::timeGaugeCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    if (info.cell != EL_TIME_GAUGE) {
        drawAsIs(c.layout->m_slots.getFile(c.slot), info);
        return;
    }
    // Only the lifters' own time gauges are played; the spare gauge slots never draw.
    const uint32_t p = TIME_GAUGE_SLOTS.playerOf(c.slot);
    c.layout->drawCut(c.slot, info, c.layout->m_timeGauge[p], false, false);
}

// Draws one element of the result panel. Each call refills the shared panel rows from m_view and
// the scores, so the panel matches the current records. When the panel reports the human's rank
// mark, that mark becomes the rank caption's place.
void CWLHud::resultCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    CWLHud& self = *c.layout;
    const CDldFile* const file = self.m_slots.getFile(c.slot);
    if (file == nullptr || !isDrawable(info)) {
        return;
    }
    // The rows in ranking order, as the shared score list draws them.
    const LiftingHudView& view = self.m_view;
    const bool battle = self.isBattle();
    arena_panel::Panel& panel = self.m_panel;
    panel.nrRows = self.nrRows();
    panel.figuresShown = true;
    panel.rankBadgeShown = self.m_slots.isPlayedAndNotHidden(SLOT_RANK) && self.m_rankKnown;
    for (uint32_t row = 0; row < panel.nrRows; ++row) {
        const Record& r = view.records[row];
        arena_panel::Row& out = panel.rows[row];
        out.character = r.character;
        // id 0 is labelled player 1, id 1 is player 2 only in battle, and everyone else is a
        // computer. The human's row is highlighted only outside battle.
        out.label = r.id == 0             ? arena_panel::LABEL_PLAYER_1
                    : r.id == 1 && battle ? arena_panel::LABEL_PLAYER_2
                                          : arena_panel::LABEL_CPU;
        out.highlighted = !battle && r.id == 0;
        out.isPlayer1 = !battle && r.id == 0;
        out.rankColumn = view.rankColumns[row];
        for (uint32_t g = 0; g < arena_panel::NR_GROUPS; ++g) {
            out.figures[g] = self.getResultScore(g, row);
        }
    }
    arena_panel::drawScoreListElement(*file, info, panel);
    if (panel.rankMarkKnown) {
        self.m_rankPosition = ZqVector2(panel.rankMarkX, panel.rankMarkY);
        self.m_rankKnown = true;
    }
    // The attempts' figures are smaller than the best one's.
    if (info.cell >= EL_ATTEMPTS_FIRST && info.cell < EL_ATTEMPTS_FIRST + NR_ATTEMPT_ELEMENTS) {
        // Attempt elements come two per row. Element 21 is offset 5, so it is row 2, group 1, the
        // second attempt figure set in layOutScores.
        const uint32_t row = (info.cell - EL_ATTEMPTS_FIRST) / 2;
        if (CResultScore* const score =
                self.getResultScore((info.cell - EL_ATTEMPTS_FIRST) % 2, row);
            score != nullptr) {
            // The scale follows the element's own x scale, so the figure tracks any scaling of the
            // element.
            const float scale = getHudPlace(*info.matrix).scaleX * ATTEMPT_SCALE;
            score->setScale(scale, scale);
        }
    }
}

// Draws the rank caption for the human's place once the panel has given it a position.
void CWLHud::rankCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    // Until the panel has shown the human's rank number the caption has nowhere to stand.
    if (!c.layout->m_rankKnown) {
        return;
    }
    // The human's place: first in the winning style, else the column of its place.
    const int32_t place = c.layout->m_view.humanPlace;
    // Place 1 or below maps to column 0, and any other place to its own number, so place 3 gives
    // column 3. The strip piece is capped at RANK_COLUMNS - 1, so places 4 and above share the
    // last piece; the badge gets the column uncapped.
    const uint32_t column = place <= 1 ? 0u : static_cast<uint32_t>(place);
    const CDldFile* const file = c.layout->m_slots.getFile(c.slot);
    if (info.cell == EL_RANK_FIRST) {
        drawPiece(file, info, CELL_RANKS, std::min(column, RANK_COLUMNS - 1), RANK_COLUMNS);
    } else if (file != nullptr && isDrawable(info)) {
        arena_panel::drawRankBadgeElement(*file, info, column);
    }
}

// Starts the looping frame (battle or single layout) and the intro entry, which holdIntroduction
// later turns into its loop. In battle the divider also plays once.
void CWLHud::showIntroduction(const bool battle) {
    m_slots.play(SLOT_FRAME, battle ? LAYER_FRAME_BATTLE : LAYER_FRAME, SlotEnd::LOOP);
    m_slots.play(SLOT_INTRO, LAYER_INTRO_IN, SlotEnd::STOP);
    m_introEntering = true;
    if (battle) {
        m_slots.play(SLOT_DIVIDER, LAYER_BATTLE_DIVIDER, SlotEnd::STOP);
    }
}

// Switches only while the entry is still the played layer, so an endIntroduction in between is not
// undone.
void CWLHud::holdIntroduction() {
    if (m_introEntering && m_slots.getPlayedLayer(SLOT_INTRO) == LAYER_INTRO_IN &&
        m_slots.isHiddenOrEnded(SLOT_INTRO)) {
        m_slots.play(SLOT_INTRO, LAYER_INTRO_LOOP, SlotEnd::LOOP);
        m_introEntering = false;
    }
}

// Plays the intro exit, which ends with HIDE.
void CWLHud::endIntroduction() {
    m_introEntering = false;
    m_slots.play(SLOT_INTRO, LAYER_INTRO_OUT, SlotEnd::HIDE);
    // The divider's mark goes with the introduction: held on, it stood between the halves
    // through the lift and where the verdict comes.
    m_slots.hide(SLOT_DIVIDER);
}

void CWLHud::hideFrame() {
    m_slots.hide(SLOT_FRAME);
}

// Shows the looping gauge and plays the blink at speed 0, so the blink stands still until
// stepTimeGauge sets it running during a lift.
void CWLHud::showTimeGauge(const uint32_t p) {
    m_slots.play(TIME_GAUGE_SLOTS.of(p), LAYER_TIME_GAUGE, SlotEnd::LOOP);
    m_slots.play(TIME_BLINK_SLOTS.of(p), LAYER_TIME_BLINK, SlotEnd::STOP);
    m_slots.setSpeed(TIME_BLINK_SLOTS.of(p), 0.0f);
}

namespace {

// Attempt 1 gets the first-try banner, and every other number the second-try one.
int32_t attemptBanner(const int32_t attempt) {
    return attempt == 1 ? LAYER_FIRST_TRY : LAYER_SECOND_TRY;
}

} // namespace

void CWLHud::showAttemptBanner(const int32_t attempt) {
    playCaption(attemptBanner(attempt), SlotEnd::HIDE);
}

// True while the caption slot's played layer is that banner; whether it has ended is not checked
// here.
bool CWLHud::isAttemptBannerShown(const int32_t attempt) const {
    return m_slots.getPlayedLayer(SLOT_CAPTION) == attemptBanner(attempt);
}

bool CWLHud::isCaptionEnded() const {
    return m_slots.isHiddenOrEnded(SLOT_CAPTION);
}

void CWLHud::showChoiceCaption() {
    m_slots.play(SLOT_CHOICE_CAPTION, LAYER_CHOICE_CAPTION, SlotEnd::LOOP);
    // Both lifters choose: in battle each half shows the call.
    m_slots.setPerHalf(SLOT_CHOICE_CAPTION, isBattle());
}

void CWLHud::hideChoiceCaption() {
    m_slots.hide(SLOT_CHOICE_CAPTION);
}

bool CWLHud::isChoiceCaptionShown() const {
    return m_slots.isPlayedAndNotHidden(SLOT_CHOICE_CAPTION);
}

// Plays the weight readout and both arrows for lifter p; the limit markers are left to
// showWeightLimits.
void CWLHud::showWeightChoice(const uint32_t p) {
    m_slots.play(WEIGHT_SLOTS.of(p), LAYER_WEIGHT, SlotEnd::STOP);
    m_slots.play(HEAVIER_SLOTS.of(p), LAYER_HEAVIER, SlotEnd::STOP);
    m_slots.play(LIGHTER_SLOTS.of(p), LAYER_LIGHTER, SlotEnd::STOP);
}

// Hides the choice together with both limit markers.
void CWLHud::hideWeightChoice(const uint32_t p) {
    for (const PlayerSlots own :
         {WEIGHT_SLOTS, HEAVIER_SLOTS, LIGHTER_SLOTS, MAX_MARKER_SLOTS, MIN_MARKER_SLOTS}) {
        m_slots.hide(own.of(p));
    }
}

bool CWLHud::isWeightChoiceShown(const uint32_t p) const {
    return m_slots.isPlayedAndNotHidden(WEIGHT_SLOTS.of(p));
}

// Plays the arrow's pressed layer, which stops at its end.
void CWLHud::pressHeavier(const uint32_t p) {
    m_slots.play(HEAVIER_SLOTS.of(p), LAYER_HEAVIER_PRESSED, SlotEnd::STOP);
}

void CWLHud::pressLighter(const uint32_t p) {
    m_slots.play(LIGHTER_SLOTS.of(p), LAYER_LIGHTER_PRESSED, SlotEnd::STOP);
}

// Shows the max marker only at MAX_WEIGHT and the min marker only at MIN_WEIGHT. Markers are
// played or hidden only on a change, so calling this on every update does not restart their
// animation.
void CWLHud::showWeightLimits(const uint32_t p, const int32_t kg) {
    const auto marker = [this](const uint32_t slot, const int32_t layer, const bool on) {
        if (on && !m_slots.isPlayedAndNotHidden(slot)) {
            m_slots.play(slot, layer, SlotEnd::STOP);
        } else if (!on && m_slots.isPlayedAndNotHidden(slot)) {
            m_slots.hide(slot);
        }
    };
    marker(MAX_MARKER_SLOTS.of(p), LAYER_MAX_MARKER, kg == MAX_WEIGHT);
    marker(MIN_MARKER_SLOTS.of(p), LAYER_MIN_MARKER, kg == MIN_WEIGHT);
}

// startWaitingMessage plays lifter p's entry layer (LAYER_WAITING_IN + p) on the caption slot once
// per round. holdWaitingMessages then turns it to the loop, and closeWaitingMessages plays the
// closing message. clearClosedWaitingMessages resets the flags after that message ends.
void CWLHud::startWaitingMessage(const uint32_t p) {
    if (m_waitStarted[p]) {
        return;
    }
    m_waitStarted[p] = true;
    m_waitShown[p] = false;
    playCaption(LAYER_WAITING_IN + static_cast<int32_t>(p), SlotEnd::HIDE, static_cast<int32_t>(p));
}

void CWLHud::holdWaitingMessages() {
    // The message of a lifter done first turns to its loop once its entry has played, and stays
    // while the other lifter is still choosing or lifting.
    for (uint32_t p = 0; p < 2; ++p) {
        // The switch waits for the caption slot to end, so another caption that is still playing
        // holds the loop back.
        if (m_waitStarted[p] && !m_waitShown[p] && m_slots.isHiddenOrEnded(SLOT_CAPTION)) {
            playCaption(LAYER_WAITING_LOOP + static_cast<int32_t>(p), SlotEnd::LOOP,
                        static_cast<int32_t>(p));
            m_waitShown[p] = true;
        }
    }
}

void CWLHud::closeWaitingMessages() {
    holdWaitingMessages();
    // There is nothing to close when neither lifter, or both, have started waiting.
    if (m_waitStarted[0] == m_waitStarted[1]) {
        return;
    }
    // The other is done too: the first one's closing message.
    const uint32_t p = m_waitStarted[0] ? 0 : 1;
    playCaption(LAYER_WAITING_ONE + static_cast<int32_t>(p), SlotEnd::HIDE,
                static_cast<int32_t>(p));
    // All flags are set so that holdWaitingMessages does not play a loop over the closing message;
    // clearClosedWaitingMessages resets them once it has ended.
    m_waitStarted[0] = m_waitStarted[1] = true;
    m_waitShown[0] = m_waitShown[1] = true;
    m_waitClosing = true;
}

void CWLHud::clearClosedWaitingMessages() {
    if (m_waitClosing && m_slots.isHiddenOrEnded(SLOT_CAPTION)) {
        for (uint32_t p = 0; p < 2; ++p) {
            m_waitStarted[p] = m_waitShown[p] = false;
        }
        m_waitClosing = false;
    }
}

void CWLHud::showStartSignal() {
    // Raised clear of the lifter's head in the shot that waits for it.
    playCaption(LAYER_START, SlotEnd::HIDE, -1, START_RAISE);
}

bool CWLHud::isStartSignalShown() const {
    return m_slots.getPlayedLayer(SLOT_CAPTION) == LAYER_START;
}

// Starts lifter p's lift layer for the layout and sets the needle at angle 0 on the layout's
// centre.
void CWLHud::showLiftDisplay(const uint32_t p, const bool battle) {
    m_slots.play(LIFT_SLOTS.of(p), battle ? LAYER_LIFT_BATTLE : LAYER_LIFT, SlotEnd::LOOP);
    const ZqVector2& centre = battle ? NEEDLE_CENTRE_BATTLE : NEEDLE_CENTRE;
    setNeedle(p, 0.0f, centre.x, centre.y);
    if (CDldLayer* const layer = m_slots.getPlayer(LIFT_SLOTS.of(p)); layer != nullptr) {
        layer->getRenderInfo().setFilter(1);
    }
}

// Plays or hides a prompt and its mark together, only on a change, so their loops are not
// restarted on every update.
void CWLHud::showPrompt(const uint32_t slot, const int32_t layer, const uint32_t markSlot,
                        const int32_t markLayer, const bool on) {
    const bool shown = m_slots.isPlayedAndNotHidden(slot);
    if (on && !shown) {
        m_slots.play(slot, layer, SlotEnd::LOOP);
        m_slots.play(markSlot, markLayer, SlotEnd::LOOP);
    } else if (!on && shown) {
        m_slots.hide(slot);
        m_slots.hide(markSlot);
    }
}

// Updates lifter p's needle and prompts from its view while its lift display is shown. A finished
// lifter has its lift display, prompts and marks hidden instead.
void CWLHud::followLift(const uint32_t p, const bool battle, const LifterView& lifter) {
    if (!lifter.present || !m_slots.isPlayedAndNotHidden(LIFT_SLOTS.of(p))) {
        return;
    }
    if (lifter.finished) {
        for (const PlayerSlots own :
             {LIFT_SLOTS, FIRST_SIDE_SLOTS, SECOND_SIDE_SLOTS, PRESS_SLOTS, FIRST_SIDE_MARK_SLOTS,
              SECOND_SIDE_MARK_SLOTS, PRESS_MARK_SLOTS}) {
            m_slots.hide(own.of(p));
        }
        return;
    }
    const ZqVector2& centre = battle ? NEEDLE_CENTRE_BATTLE : NEEDLE_CENTRE;
    // The needle angle is the balance times NEEDLE_PER_UNIT, so no lean leaves it at 0.
    setNeedle(p, lifter.balance * NEEDLE_PER_UNIT, centre.x, centre.y);
    // Button 1 once both gauges are full, else the side buttons: both while mashing, the one
    // against the drift while balancing.
    const bool live = !lifter.completed && !lifter.failed;
    const bool press = live && lifter.gaugesFull && lifter.mash;
    const bool balance = lifter.balancePhase;
    // While balancing, a balanceSpeed of -0.3 shows only the first side prompt, +0.3 only the
    // second, and 0 neither. While mashing both show until the press prompt takes over.
    const bool first = live && !press && (lifter.mash || (balance && lifter.balanceSpeed < 0.0f));
    const bool second = live && !press && (lifter.mash || (balance && lifter.balanceSpeed > 0.0f));
    showPrompt(PRESS_SLOTS.of(p), battle ? LAYER_PRESS_BATTLE : LAYER_PRESS, PRESS_MARK_SLOTS.of(p),
               battle ? LAYER_PRESS_MARK_BATTLE : LAYER_PRESS_MARK, press);
    showPrompt(FIRST_SIDE_SLOTS.of(p), battle ? LAYER_FIRST_SIDE_BATTLE : LAYER_FIRST_SIDE,
               FIRST_SIDE_MARK_SLOTS.of(p), battle ? LAYER_SIDE_MARK_BATTLE : LAYER_SIDE_MARK,
               first);
    showPrompt(SECOND_SIDE_SLOTS.of(p), battle ? LAYER_SECOND_SIDE_BATTLE : LAYER_SECOND_SIDE,
               SECOND_SIDE_MARK_SLOTS.of(p), battle ? LAYER_SIDE_MARK_BATTLE : LAYER_SIDE_MARK,
               second);
}

// Starts the result entry and the shared result timer. In battle only the panel is shown;
// otherwise a new record adds its banner. The record flag is kept for holdResult and closeResult.
void CWLHud::showResult(const bool newRecord, const float holdMs) {
    m_result.show(holdMs);
    m_resultRecord = newRecord;
    if (isBattle()) {
        m_slots.play(SLOT_RESULT, LAYER_RESULT_IN_BATTLE, SlotEnd::STOP);
        return;
    }
    if (newRecord) {
        m_slots.play(SLOT_NEW_RECORD, LAYER_NEW_RECORD_IN, SlotEnd::STOP);
    }
    m_slots.play(SLOT_RESULT, LAYER_RESULT_IN, SlotEnd::STOP);
}

void CWLHud::skipResult() {
    m_result.skip();
}

bool CWLHud::isResultEntranceEnded() const {
    return m_result.isEntranceEnded(m_slots.isHiddenOrEnded(SLOT_RESULT));
}

bool CWLHud::isResultEnded() const {
    return m_result.isEnded(m_slots.isHiddenOrEnded(SLOT_RESULT));
}

// Called through the result timer from updateBeforeSlots. Switches the entries to their loops and,
// outside battle, starts the rank caption.
void CWLHud::holdResult() {
    if (isBattle()) {
        m_slots.play(SLOT_RESULT, LAYER_RESULT_LOOP_BATTLE, SlotEnd::LOOP);
        return;
    }
    if (m_resultRecord) {
        m_slots.play(SLOT_NEW_RECORD, LAYER_NEW_RECORD_LOOP, SlotEnd::LOOP);
    }
    m_slots.play(SLOT_RESULT, LAYER_RESULT_LOOP, SlotEnd::LOOP);
    m_slots.play(SLOT_RANK, LAYER_RANK, SlotEnd::LOOP);
    // Where the human's rank number was drawn, once the panel has drawn it.
    if (m_rankPosition.x != 0.0f || m_rankPosition.y != 0.0f) {
        m_slots.move(SLOT_RANK, m_rankPosition.x, m_rankPosition.y);
    }
}

// Called through the result timer: plays the exit layers, hides the rank caption outside battle
// and hides every score figure.
void CWLHud::closeResult() {
    if (isBattle()) {
        m_slots.play(SLOT_RESULT, LAYER_RESULT_OUT_BATTLE, SlotEnd::HIDE);
    } else {
        if (m_resultRecord) {
            m_slots.play(SLOT_NEW_RECORD, LAYER_NEW_RECORD_OUT, SlotEnd::HIDE);
        }
        m_slots.hide(SLOT_RANK);
        m_slots.play(SLOT_RESULT, LAYER_RESULT_OUT, SlotEnd::HIDE);
    }
    hideScores();
}

// WON and LOST pick the battle player's caption or the single player's caption; any other outcome
// shows the draw caption.
void CWLHud::showOutcome(const Outcome outcome, const bool battle) {
    int32_t layer = LAYER_DRAW;
    if (outcome == Outcome::WON) {
        layer = battle ? LAYER_P1_WINS : LAYER_YOU_WIN;
    } else if (outcome == Outcome::LOST) {
        layer = battle ? LAYER_P2_WINS : LAYER_YOU_LOSE;
    }
    playCaption(layer, SlotEnd::HIDE);
}
