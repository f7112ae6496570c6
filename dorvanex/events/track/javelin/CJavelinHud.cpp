/*
 * Builds and runs the javelin event's HUD: slots made from a table of layouts and per-mode layers,
 * and animations for the banner, attempt number, start signal, prompts, gauges, fouls, result
 * table and outcome. updateBeforeSlots steps each frame's multi-phase pieces before the slots
 * advance: the result table goes SHOW, HOLD, CLOSE, IDLE and the banner goes OPENING, HELD,
 * CLOSING, NONE. Drawing runs through per-slot callbacks. The root panel's callback records anchor
 * places that placeGauge later uses, the gauge callback cuts or sweeps cells by the shown gauge
 * value, and the table and row callbacks lay out rows in standings order. reset clears per-attempt
 * state.
 */
#include "dorvanex/events/track/javelin/CJavelinHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <cmath>

namespace {

// The layouts the slots come from (manifest rows).
constexpr uint32_t LAYOUT_RESULT = manifest_row::RESULT_LAYOUT;
constexpr uint32_t LAYOUT_PANEL = manifest_row::HUD_LAYOUT;
constexpr uint32_t LAYOUT_BUTTONS = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t LAYOUT_READY = manifest_row::BANNER_LAYOUT;
// Layers.
constexpr int32_t ATTEMPT_SECOND = 3;
constexpr int32_t START_SIGNAL = 41;
constexpr int32_t GAUGE_ANGLE = 20;
constexpr int32_t GAUGE_TO_THROW = 21;
constexpr int32_t GAUGE_POWER = 22;
// Passed as the angle gauge's playback speed in showAngleGauge.
constexpr float ANGLE_GAUGE_SPEED = 60.0f / 91.0f;
constexpr int32_t BANNER_OPEN = 30;
constexpr int32_t BANNER_LOOP = 31;
constexpr int32_t BANNER_CLOSE = 32;
constexpr int32_t TABLE_SINGLE = 14;
constexpr int32_t TABLE_BATTLE = 15;
constexpr int32_t TABLE_ROWS_SINGLE = 19;
constexpr int32_t TABLE_ROWS_BATTLE = 20;
constexpr int32_t TABLE_OUT_SINGLE = 23;
constexpr int32_t TABLE_OUT_BATTLE = 24;
constexpr int32_t ROW_PLAIN = 32;
constexpr int32_t ROW_HIGHLIGHT = 31;
constexpr int32_t RECORD_IN = 9;
constexpr int32_t RECORD_HOLD = 10;
constexpr int32_t RECORD_OUT = 12;
// The end element by kind, single and battle mode.
constexpr int32_t END_SINGLE[2] = {68, 28};
constexpr int32_t END_BATTLE[3] = {71, 72, 11};
constexpr uint32_t MAX_LAYOUT_TEXTURES = 32;

// {slot, layout, layer in single mode, in battle mode (-1: not made), priority}.
struct SlotRow {
    uint32_t slot, layout;
    int32_t single, battle;
    uint32_t priority;
};
// Slots 4, 6, 7, 8, 10, 13 and 18 are made only in battle mode; slots 16, 21 and 22 are made only
// in single mode.
constexpr SlotRow SLOTS[] = {{1, LAYOUT_PANEL, 62, 82, 16},    {2, LAYOUT_READY, 0, 0, 20},
                             {3, LAYOUT_PANEL, 22, 22, 19},    {4, LAYOUT_PANEL, -1, 22, 19},
                             {5, LAYOUT_BUTTONS, 5, 3, 17},    {6, LAYOUT_BUTTONS, -1, 4, 17},
                             {7, LAYOUT_READY, -1, 48, 20},    {8, LAYOUT_READY, -1, 49, 20},
                             {9, LAYOUT_READY, 15, 20, 20},    {10, LAYOUT_READY, -1, 22, 20},
                             {11, LAYOUT_READY, 68, 71, 20},   {12, LAYOUT_BUTTONS, 36, 34, 20},
                             {13, LAYOUT_BUTTONS, -1, 35, 20}, {15, LAYOUT_RESULT, 14, 15, 19},
                             {16, LAYOUT_RESULT, 9, -1, 20},   {17, LAYOUT_BUTTONS, 30, 30, 24},
                             {18, LAYOUT_PANEL, -1, 54, 18},   {19, LAYOUT_RESULT, 32, 32, 20},
                             {20, LAYOUT_RESULT, 32, 32, 20},  {21, LAYOUT_RESULT, 32, -1, 20},
                             {22, LAYOUT_RESULT, 32, -1, 20}};

CResourceManager* resources() {
    return CResourceManager::getInstance();
}

// Anchor kinds of the root panel, two anchors (players 1, 2) each.
constexpr uint32_t ANCHOR_ANGLE = 0, ANCHOR_TO_THROW = 1, ANCHOR_POWER = 2;
// Scores are held as three sets (first attempt, second attempt, best) of NR_ROWS each, stored
// set-major at set x NR_ROWS + row.
constexpr uint32_t NR_SETS = 3, SET_SECOND = 1, SET_BEST = 2;

// An entrant id names a player (0, 1) or a rival (2 to 4): a rival's row shows the computer's
// name.
bool isPlayerEntrant(const int32_t entrant) {
    return entrant == 0 || entrant == 1;
}

// Every callback returns without drawing unless both the matrix and the info pointer are present.
bool usable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// Frame `frame` (modulo the frame count) of the place strip.
void drawStrip(const CDldFile& file, const CDldCellInfo& info, const int32_t frame) {
    using namespace javelin::hud_cell;
    // A negative frame is mirrored before the modulo. For example, with 4 strip frames, frames 5
    // and -5 both draw frame 1.
    const auto f = static_cast<uint32_t>(frame >= 0 ? frame : -frame) % STRIP_FRAMES;
    drawHudStripFrame(file, info, STRIP, STRIP_FRAMES, f);
}

// A cell drawn in part: cut to width x fraction from the left, or to height x fraction from
// the top.
void drawCut(const CDldFile& file, const CDldCellInfo& info, const float fraction,
             const bool across) {
    CDldCell cell;
    // A fraction of zero or less, or a cell that cannot be read, draws nothing; a fraction above 1
    // is clamped to 1.
    if (fraction <= 0.0f || !readHudCell(&file, info.cell, cell)) {
        return;
    }
    uint16_t& side = across ? cell.width : cell.height;
    // The kept side is truncated: a side of 100 at fraction 0.255 becomes 25. A side that comes
    // out as 0 is skipped.
    side = static_cast<uint16_t>(std::trunc(std::min(fraction, 1.0f) * side));
    if (side > 0) {
        dldDrawCell(file, cell, *info.info, *info.matrix, info.clip);
    }
}

// The curved middle: the part of the cell swept from its left edge by an angle of fraction x
// pi/2 about its top left corner; the edge meets the bottom at tan(angle) x height, or the
// right side once the sweep has passed the switch.
void drawSwept(const CDldFile& file, const CDldCellInfo& info, const float fraction) {
    CDldCell cell;
    if (fraction <= 0.0f || !readHudCell(&file, info.cell, cell)) {
        return;
    }
    ZqGlTexture* const texture = getHudCellTexture(file, cell);
    if (texture == nullptr || cell.width == 0 || cell.height == 0) {
        return;
    }
    const float f = std::min(fraction, 1.0f);
    const auto w = static_cast<float>(cell.width);
    const auto h = static_cast<float>(cell.height);
    // The point where the swept edge meets the bottom: at f 0.5 the angle is pi/4 and edge equals
    // h. It is clamped to w below.
    const float edge = std::tan(f * ZQ_HALF_PI) * h;
    // The quad is top-left, bottom-left, the edge's point on the bottom, and top-left again, which
    // makes a triangle until the sweep passes the switch.
    float p[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {std::min(edge, w), h}, {0.0f, 0.0f}};
    if (f > javelin::hud_cell::EDGE_SWITCH) {
        // Past the switch the edge meets the right side, w / tan(angle) below the top; taken
        // as the tangent of the angle left to sweep, which stays finite at a full sweep.
        p[2][0] = w;
        p[3][0] = w;
        // At a full sweep (1 - f) is 0, so the fourth corner is (w, 0) and the quad covers the
        // whole cell.
        p[3][1] = std::min(h, w * std::tan((1.0f - f) * ZQ_HALF_PI));
    }
    const CDldRect rect{cell.x, cell.y, cell.width, cell.height};
    dldDrawTextureQuad(texture, rect, p, *info.info, *info.matrix, info.clip);
}

} // namespace

// In single mode each player-2 slot falls back to player 1's, so of(1) names the same slot as
// of(0). reset(0) sets the starting state.
CJavelinHud::CJavelinHud(const bool battle)
    : CEventHudShell({.event = javelin::EVENT,
                      .nrSlots = NR_SLOTS,
                      .rankBoard = true,
                      .board = javelin::EVENT,
                      .boardMs = RANK_BOARD_MS,
                      .nrScores = NR_SETS * NR_ROWS},
                     battle),
      m_battle(battle), m_tapSlots{TAP_1, battle ? TAP_2 : TAP_1},
      m_angleSlots{ANGLE_PROMPT_1, battle ? ANGLE_PROMPT_2 : ANGLE_PROMPT_1},
      m_gaugeSlots{GAUGE_1, battle ? GAUGE_2 : GAUGE_1}, m_foulSlots{FOUL_1,
                                                                     battle ? FOUL_2 : FOUL_1} {
    reset(0);
}

CJavelinHud::~CJavelinHud() = default;

bool CJavelinHud::loadOwn() {
    // The ready layout is a chapter's own, with the textures that follow it in its archive.
    std::vector<CResourceRequest> list = {{static_cast<int32_t>(LAYOUT_READY), KIND_LAYOUT}};
    // The rows after LAYOUT_READY are taken while they are textures. The scan stays within the
    // layout's archive rows and takes at most MAX_LAYOUT_TEXTURES of them.
    const uint32_t archive = getResourceEntry(LAYOUT_READY).archive;
    const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
    for (uint32_t row = LAYOUT_READY + 1; row < end && row <= LAYOUT_READY + MAX_LAYOUT_TEXTURES;
         ++row) {
        if (getResourceKindOfName(getResourceEntry(row).name) != KIND_TEXTURE) {
            break;
        }
        list.push_back({static_cast<int32_t>(row), KIND_TEXTURE});
    }
    // {0, KIND_NONE} ends the request list.
    list.push_back({0, KIND_NONE});
    resources()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

void CJavelinHud::startOwn() {
    // Slots are added layout by layout in this order, not in the order SLOTS lists them.
    for (const uint32_t layout : {LAYOUT_PANEL, LAYOUT_BUTTONS, LAYOUT_RESULT, LAYOUT_READY}) {
        for (const SlotRow& row : SLOTS) {
            const int32_t layer = m_battle ? row.battle : row.single;
            if (row.layout == layout && layer >= 0) {
                m_slots.add(row.slot, {row.layout, layer, row.priority});
            }
        }
    }
    m_slots.setCallback(ROOT, &rootCallback, this);
    // The attempt numbers, the start, either thrower's foul and the verdict speak to both
    // throwers: in each half of a split screen.
    for (const uint32_t slot : {ATTEMPT, END, FOUL_1, FOUL_2}) {
        m_slots.setPerHalf(slot, true);
    }
    // The contexts live in members so that the pointers handed to the callbacks stay valid; each
    // one carries the player index its gauge is drawn for.
    for (uint32_t p = 0; p < 2; ++p) {
        m_gaugeContext[p] = {this, p};
        m_slots.setCallback(PlayerSlots{GAUGE_1, GAUGE_2}.of(p), &gaugeCallback,
                            &m_gaugeContext[p]);
    }
    m_slots.setCallback(TABLE, &tableCallback, this);
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        m_rowContext[r] = {this, r};
        m_slots.setCallback(rowSlot(r), &rowCallback, &m_rowContext[r]);
    }
    // The root plays the layer it was made with and stops. m_rootIntro marks it to be hidden when
    // that play ends or when the banner closes, whichever comes first.
    play(ROOT, CHudSlots::KEEP_LAYER, SlotEnd::STOP);
    m_rootIntro = true;
}

void CJavelinHud::placeGauge(const uint32_t player, const uint32_t kind) {
    // For example, if viewOf gives 1, the power gauge (kind 2) takes the place at m_elementPos[5].
    const uint32_t i = 2 * kind + viewOf(m_battle, player);
    m_slots.move(m_gaugeSlots.of(player), m_elementPos[i][0], m_elementPos[i][1]);
    // In a battle the gauge belongs to its player's half of the screen.
    if (m_battle) {
        m_slots.setOwner(m_gaugeSlots.of(player), static_cast<int32_t>(player));
    }
}

CResultScore* CJavelinHud::getResultScore(const uint32_t group, const uint32_t row) const {
    // An out-of-range set or row gives null, which callers check before use.
    return group < NR_SETS && row < NR_ROWS ? scoreAt(group * NR_ROWS + row) : nullptr;
}

void CJavelinHud::setScoresVisible(const bool visible) {
    for (uint32_t set = 0; set < NR_SETS; ++set) {
        for (uint32_t r = 0; r < NR_ROWS; ++r) {
            if (getResultScore(set, r)) {
                // Only rows below nrRows() are shown, so rows beyond the mode's count stay hidden.
                getResultScore(set, r)->setVisible(visible && r < nrRows());
            }
        }
    }
}

// Called with 0 by the constructor and by the director on every RANK_SHOW entry. Row frames
// restart at their row index each time, and the panel gauges are reset only for the second
// attempt.
void CJavelinHud::reset(const int32_t attempt) {
    m_gaugeShown[0] = m_gaugeShown[1] = 0.0f;
    m_gaugeTarget[0] = m_gaugeTarget[1] = 0.0f;
    m_resultPhase = ResultPhase::IDLE;
    m_resultAsked = m_resultSkipped = false;
    m_resultTime = 0.0f;
    m_banner = BannerPart::NONE;
    for (uint32_t i = 0; i < NR_ROWS; ++i) {
        m_rowFrame[i] = static_cast<int32_t>(i);
    }
    m_highlightRow = NO_HIGHLIGHT;
    if (attempt == 1) {
        getPanel().resetGauges();
    }
}

void CJavelinHud::play(const uint32_t slot, const int32_t layer, const SlotEnd end,
                       const float speed) {
    // Every play also sets the speed, so a gauge left frozen by freezeGauge runs again once it is
    // played.
    m_slots.play(slot, layer, end);
    m_slots.setSpeed(slot, speed);
}

void CJavelinHud::showBanner(const int32_t attempt) {
    // The first attempt's banner is the layer the slot was made with.
    play(BANNER, attempt > 0 ? BANNER_OPEN : CHudSlots::KEEP_LAYER, SlotEnd::STOP);
    m_banner = BannerPart::OPENING;
}

void CJavelinHud::closeBanner() {
    play(BANNER, BANNER_CLOSE, SlotEnd::HIDE);
    // The introduction ends with its banner, and its title with it; the places its anchors
    // give stay.
    getPanel().endIntroduction();
    if (m_rootIntro) {
        // The anchors are taken from the root before it is hidden, because rootCallback records
        // them only while the root is drawn.
        if (CDldLayer* const root = m_slots.getPlayer(ROOT); root != nullptr) {
            root->visitCells(&rootAnchors, this);
        }
        m_slots.hide(ROOT);
        m_rootIntro = false;
    }
    // CLOSING is set only if a banner was showing, so updateBeforeSlots hides it once its close
    // has ended.
    if (m_banner != BannerPart::NONE) {
        m_banner = BannerPart::CLOSING;
    }
}

void CJavelinHud::playAttemptNumber(const int32_t attempt) {
    // The first attempt plays layer 0 and later attempts play ATTEMPT_SECOND. The same slot later
    // plays the start signal.
    play(ATTEMPT, attempt > 0 ? ATTEMPT_SECOND : 0, SlotEnd::HIDE);
}

bool CJavelinHud::isAttemptNumberEnded() const {
    return m_slots.isEnded(ATTEMPT);
}

void CJavelinHud::playStartSignal() {
    play(ATTEMPT, START_SIGNAL, SlotEnd::HIDE);
}

void CJavelinHud::showTapPrompt(const uint32_t player) {
    play(m_tapSlots.of(player), CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
}

void CJavelinHud::hideTapPrompt(const uint32_t player) {
    m_slots.hide(m_tapSlots.of(player));
}

void CJavelinHud::showPowerGauge(const uint32_t player) {
    placeGauge(player, ANCHOR_POWER);
    play(m_gaugeSlots.of(player), GAUGE_POWER, SlotEnd::STOP);
    ZQ_ASSERT(player < 2, "player out of range");
    // Only while this flag is set does updateBeforeSlots step the shown value toward its target.
    // The to-throw gauge and hideGauge clear it.
    m_gaugeMoving[player] = true;
}

void CJavelinHud::showToThrowGauge(const uint32_t player) {
    placeGauge(player, ANCHOR_TO_THROW);
    play(m_gaugeSlots.of(player), GAUGE_TO_THROW, SlotEnd::STOP);
    ZQ_ASSERT(player < 2, "player out of range");
    m_gaugeMoving[player] = false;
}

bool CJavelinHud::isToThrowGaugeEnded(const uint32_t player) const {
    return m_slots.isEnded(m_gaugeSlots.of(player));
}

void CJavelinHud::showAngleGauge(const uint32_t player) {
    placeGauge(player, ANCHOR_ANGLE);
    play(m_gaugeSlots.of(player), GAUGE_ANGLE, SlotEnd::STOP, ANGLE_GAUGE_SPEED);
}

void CJavelinHud::freezeGauge(const uint32_t player) {
    // At zero speed the gauge stays shown on its current frame until it is played or hidden.
    m_slots.setSpeed(m_gaugeSlots.of(player), 0.0f);
}

void CJavelinHud::hideGauge(const uint32_t player) {
    m_slots.hide(m_gaugeSlots.of(player));
    ZQ_ASSERT(player < 2, "player out of range");
    m_gaugeMoving[player] = false;
}

void CJavelinHud::showAnglePrompt(const uint32_t player) {
    play(m_angleSlots.of(player), CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
}

void CJavelinHud::hideAnglePrompt(const uint32_t player) {
    m_slots.hide(m_angleSlots.of(player));
}

void CJavelinHud::showFoul(const uint32_t player) {
    ZQ_ASSERT(player < 2, "player out of range");
    play(m_foulSlots.of(player), CHudSlots::KEEP_LAYER, SlotEnd::STOP);
    m_foulShown[player] = true;
}

bool CJavelinHud::isFoulEnded(const uint32_t player) const {
    return m_slots.isEnded(m_foulSlots.of(player));
}

void CJavelinHud::hideEndedFouls() {
    for (uint32_t p = 0; p < 2; ++p) {
        // m_foulShown limits each foul to one hide after its play ends.
        if (m_foulShown[p] && isFoulEnded(p)) {
            m_slots.hide(m_foulSlots.of(p));
            m_foulShown[p] = false;
        }
    }
}

void CJavelinHud::setGaugeTarget(const uint32_t player, const float value) {
    ZQ_ASSERT(player < 2, "player out of range");
    m_gaugeTarget[player] = value;
}

// Within GAUGE_REST of the target the value stays put. Otherwise it moves one GAUGE_STEP toward
// the target per call, whatever the frame's length.
float CJavelinHud::stepGauge(const float shown, const float target) {
    if (std::fabs(target - shown) <= GAUGE_REST) {
        return shown;
    }
    return target > shown ? shown + GAUGE_STEP : shown - GAUGE_STEP;
}

void CJavelinHud::setPanelGauge(const float value, const uint32_t player) {
    getPanel().setGauge(value, player);
}

void CJavelinHud::showResult(const JavelinResult& result) {
    const int32_t attempt = result.attempt;
    const int32_t table = m_battle ? TABLE_BATTLE : TABLE_SINGLE;
    // The record mark plays only in single mode, on the second attempt, with a new record.
    m_newRecordShown = !m_battle && result.newRecord && attempt == 1;
    if (m_newRecordShown) {
        play(RECORD_MARK, RECORD_IN, SlotEnd::STOP);
    }
    getPanel().resetGauges();
    if (m_battle) {
        m_slots.hide(DIVIDER);
    }
    play(TABLE, table, SlotEnd::STOP);
    m_resultTime = 0.0f;
    m_resultPhase = ResultPhase::SHOW;
    // m_resultAsked makes stepResult skip the frame the table was asked in.
    m_resultAsked = true;
    m_resultSkipped = false;
    // Each row's figures: its entrant's attempts (the second from the second attempt on) and
    // its standing.
    for (uint32_t r = 0; r < nrRows(); ++r) {
        const CRankRecord& standing = result.standings[r];
        const int32_t entrant = standing.firstId;
        // The distances' rows: the players' (0, 1) in a battle, the human's and the rivals'
        // (entrants 2 to 4) in single mode.
        const auto row = static_cast<uint32_t>(entrant >= 2 ? entrant - 1 : entrant);
        ZQ_ASSERT(entrant >= 0 && row < NR_ROWS, "entrant out of range");
        // A row without a first-attempt score is skipped whole.
        if (!getResultScore(0, r)) {
            continue;
        }
        getResultScore(0, r)->setValue(result.distances[row][0]);
        getResultScore(SET_SECOND, r)->setValue(result.distances[row][1]);
        getResultScore(SET_BEST, r)->setValue(standing.value);
    }
    setScoresVisible(true);
    for (uint32_t r = 0; r < nrRows(); ++r) {
        if (getResultScore(SET_SECOND, r)) {
            getResultScore(SET_SECOND, r)->setVisible(attempt >= 1);
        }
    }
    // The row frames run on once per table; the human's row is highlighted.
    const int32_t place = result.place;
    // In a battle a draw sets every frame to 1; otherwise non-zero frames advance by one. In
    // single mode, with frames 0, 1, 2, 3 and place 2, row 2 is highlighted and the frames become
    // 1, 2, 3, 4. With place 0, row 0 is highlighted and the frames become 0, 2, 3, 4.
    for (uint32_t i = 0; i < nrRows(); ++i) {
        if (m_battle) {
            m_rowFrame[i] = result.draw ? 1 : m_rowFrame[i] + (m_rowFrame[i] != 0 ? 1 : 0);
            continue;
        }
        if (m_rowFrame[i] == place) {
            m_highlightRow = static_cast<int32_t>(i);
        }
        if (m_rowFrame[i] != 0 || place != 0) {
            ++m_rowFrame[i];
        }
    }
}

void CJavelinHud::skipResult() {
    m_resultSkipped = true;
}

bool CJavelinHud::isResultEnded() const {
    // IDLE counts as ended, so waiting on a table that was never shown passes at once.
    return m_resultPhase == ResultPhase::IDLE ||
           (m_resultPhase == ResultPhase::CLOSE && m_slots.isEnded(TABLE));
}

void CJavelinHud::stepResult(const float dt) {
    // A press counts in the frame it was handed over.
    const bool skipped = m_resultSkipped;
    m_resultSkipped = false;
    if (m_resultPhase == ResultPhase::IDLE) {
        return;
    }
    if (m_resultAsked) {
        m_resultAsked = false;
        return;
    }
    m_resultTime += dt;
    const float holdMs =
        m_newRecordShown ? javelin::RESULT_HOLD_RECORD_MS : javelin::RESULT_HOLD_MS;
    switch (m_resultPhase) {
    case ResultPhase::SHOW:
        // When the table's entry animation ends, the table switches to its rows layer and each row
        // element starts. The highlighted row plays ROW_HIGHLIGHT.
        if (m_slots.isEnded(TABLE)) {
            play(TABLE, m_battle ? TABLE_ROWS_BATTLE : TABLE_ROWS_SINGLE, SlotEnd::STOP);
            for (uint32_t i = 0; i < nrRows(); ++i) {
                const bool highlight = static_cast<int32_t>(i) == m_highlightRow;
                play(rowSlot(i), highlight ? ROW_HIGHLIGHT : ROW_PLAIN, SlotEnd::STOP);
            }
            if (m_newRecordShown) {
                play(RECORD_MARK, RECORD_HOLD, SlotEnd::LOOP);
            }
            m_resultPhase = ResultPhase::HOLD;
        }
        break;
    case ResultPhase::HOLD:
        // The hold ends once the summed frame time reaches holdMs, or on a skip handed over this
        // frame.
        if (m_resultTime >= holdMs || skipped) {
            setScoresVisible(false);
            for (uint32_t i = 0; i < nrRows(); ++i) {
                m_slots.hide(rowSlot(i));
            }
            if (m_newRecordShown) {
                play(RECORD_MARK, RECORD_OUT, SlotEnd::HIDE);
            }
            play(TABLE, m_battle ? TABLE_OUT_BATTLE : TABLE_OUT_SINGLE, SlotEnd::STOP);
            m_resultPhase = ResultPhase::CLOSE;
        }
        break;
    case ResultPhase::CLOSE:
        // Once the exit animation ends the table is hidden; isResultEnded already reports true at
        // that point.
        if (m_slots.isEnded(TABLE)) {
            m_slots.hide(TABLE);
            m_resultPhase = ResultPhase::IDLE;
        }
        break;
    case ResultPhase::IDLE:
        break;
    }
}

void CJavelinHud::showOutcome(const Outcome outcome) {
    ZQ_ASSERT(m_battle || outcome != Outcome::DRAW, "a draw in single mode");
    const auto kind = static_cast<uint32_t>(outcome);
    const int32_t layer = m_battle ? END_BATTLE[kind] : END_SINGLE[kind];
    play(END, layer, SlotEnd::STOP);
}

bool CJavelinHud::isOutcomeEnded() const {
    return m_slots.isEnded(END);
}

void CJavelinHud::setPanelVisible(const bool visible) {
    getPanel().setVisible(visible);
}

void CJavelinHud::setExtraVisible(const bool visible) {
    getPanel().setExtraVisible(visible);
}

void CJavelinHud::showDivider() {
    play(DIVIDER, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
}

void CJavelinHud::updateBeforeSlots(const float dt) {
    // What the slots played up to the last frame decides; then they step.
    stepResult(dt);
    hideEndedFouls();
    for (uint32_t p = 0; p < 2; ++p) {
        if (m_gaugeMoving[p]) {
            m_gaugeShown[p] = stepGauge(m_gaugeShown[p], m_gaugeTarget[p]);
        }
    }
    // An opened banner moves to its loop, and a closed banner is hidden. Each change is checked
    // only after the slot's current play has ended.
    if (m_banner == BannerPart::OPENING && m_slots.isEnded(BANNER)) {
        play(BANNER, BANNER_LOOP, SlotEnd::LOOP);
        m_banner = BannerPart::HELD;
    } else if (m_banner == BannerPart::CLOSING && m_slots.isEnded(BANNER)) {
        m_slots.hide(BANNER);
        m_banner = BannerPart::NONE;
    }
    if (m_rootIntro && m_slots.isEnded(ROOT)) {
        m_slots.hide(ROOT);
        m_rootIntro = false;
    }
}

// The three fills split the gauge value into [0, GAUGE_LOWER], [GAUGE_LOWER, GAUGE_UPPER] and
// [GAUGE_UPPER, 1], each mapped to 0 to 1. A value halfway up the middle range gives a lower fill
// of 1, a middle fill of 0.5 and an upper fill of 0.
float CJavelinHud::lowerFill(const float shown) {
    return std::clamp(shown / javelin::hud_cell::GAUGE_LOWER, 0.0f, 1.0f);
}

float CJavelinHud::middleFill(const float shown) {
    using namespace javelin::hud_cell;
    return std::clamp((shown - GAUGE_LOWER) / (GAUGE_UPPER - GAUGE_LOWER), 0.0f, 1.0f);
}

float CJavelinHud::upperFill(const float shown) {
    using namespace javelin::hud_cell;
    return std::clamp((shown - GAUGE_UPPER) / (1.0f - GAUGE_UPPER), 0.0f, 1.0f);
}

// The root panel's anchors give the gauges' places.
bool CJavelinHud::takeAnchor(const CDldCellInfo& info) {
    using namespace javelin::hud_cell;
    // It returns true only for anchor cells, which rootCallback then leaves undrawn. The cell's
    // offset from ANCHOR_FIRST indexes m_elementPos.
    if (info.cell < ANCHOR_FIRST || info.cell >= ANCHOR_FIRST + NR_ANCHORS) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    m_elementPos[info.cell - ANCHOR_FIRST][0] = place.x;
    m_elementPos[info.cell - ANCHOR_FIRST][1] = place.y;
    return true;
}

void CJavelinHud::rootCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CJavelinHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_PANEL);
    // Anchor cells only record their place; every other usable cell is drawn as laid out.
    if (!usable(info) || file == nullptr || self->takeAnchor(info)) {
        return;
    }
    drawDefault(*file, info);
}

void CJavelinHud::rootAnchors(const CDldCellInfo& info, void* const user) {
    if (usable(info)) {
        static_cast<CJavelinHud*>(user)->takeAnchor(info);
    }
}

// The power gauge by the player's shown value: the lower part fills across, the curved middle
// sweeps, the upper part fills from the top of its cell.
void CJavelinHud::gaugeCallback(const CDldCellInfo& info, void* const user) {
    using namespace javelin::hud_cell;
    const auto* const c = static_cast<const Context*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_PANEL);
    if (!usable(info) || file == nullptr || c == nullptr) {
        return;
    }
    const float v = c->hud->getGaugeShown(c->index);
    const uint32_t id = info.cell;
    if (id == LOWER[0] || id == LOWER[1]) {
        drawCut(*file, info, lowerFill(v), true);
    } else if (id == MIDDLE[0] || id == MIDDLE[1]) {
        drawSwept(*file, info, middleFill(v));
    } else if (id == UPPER[0] || id == UPPER[1]) {
        drawCut(*file, info, upperFill(v), false);
    } else {
        drawDefault(*file, info);
    }
}

// The result table row by row in standings order: the place mark (the human's row on its
// second cell), the portrait, the figures' anchors, the entrant, the row frame (while the rows
// hold, the row elements stand there instead), the heads and the best column's label. Rows past
// the mode's count draw nothing.
void CJavelinHud::tableCallback(const CDldCellInfo& info, void* const user) {
    using namespace javelin::hud_cell;
    auto* const self = static_cast<CJavelinHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_RESULT);
    if (!usable(info) || file == nullptr) {
        return;
    }
    const uint32_t id = info.cell;
    // Cells outside the row block are drawn as laid out.
    if (id < ROW || id >= ROWS_END) {
        drawDefault(*file, info);
        return;
    }
    // For most row cells the row index is the cell offset modulo 4. The attempt scores after the
    // first four score cells and the heads come two per row. For example, cell SCORE + 4 + 5 is
    // row 2, and 5 % 2 = 1 selects the second attempt's set.
    uint32_t k = (id - ROW) % 4;
    if (id >= SCORE + 4 && id < ENTRANT) {
        k = (id - SCORE - 4) / 2;
    } else if (id >= HEADS && id < BEST_LABEL) {
        k = (id - HEADS) / 2;
    }
    // Rows at or beyond nrRows() draw nothing.
    if (k >= self->nrRows()) {
        return;
    }
    const CRankRecord& s = self->m_view.standings[k];
    if (id < PORTRAIT) {
        // The highlighted row's place mark is drawn shifted by one.
        drawHudCellShifted(*file, info, info.cell, 0,
                           static_cast<int32_t>(k) == self->m_highlightRow ? 1 : 0);
    } else if (id < SCORE) {
        // A portrait is drawn only for a secondId from 0 to 9, at column c % PORTRAIT_COLUMNS and
        // row c / PORTRAIT_COLUMNS of the sheet.
        if (s.secondId >= 0 && s.secondId < 10) {
            const auto c = static_cast<uint32_t>(s.secondId);
            drawHudCellShifted(*file, info, info.cell, static_cast<int32_t>(c % PORTRAIT_COLUMNS),
                               static_cast<int32_t>(c / PORTRAIT_COLUMNS));
        }
    } else if (id < SCORE + 4) {
        placeHudScore(self->getResultScore(SET_BEST, k), info, 1.0f);
    } else if (id < ENTRANT) {
        placeHudScore(self->getResultScore((id - SCORE - 4) % 2, k), info,
                      javelin::hud_cell::ATTEMPT_SCALE);
    } else if (id < FRAME) {
        drawHudCellPart(*file, info, ENTRANTS, 0,
                        isPlayerEntrant(s.firstId) ? static_cast<uint32_t>(s.firstId)
                                                   : ENTRANT_CPU);
    } else if (id < HEADS) {
        const bool holding = info.layer == static_cast<uint32_t>(TABLE_ROWS_SINGLE) ||
                             info.layer == static_cast<uint32_t>(TABLE_ROWS_BATTLE);
        // While the table plays a rows layer and the row's slot is shown, the slot is moved onto
        // this cell instead of the strip being drawn here.
        if (holding && self->m_slots.isShown(rowSlot(k))) {
            const HudPlace place = getHudPlace(*info.matrix);
            self->m_slots.move(rowSlot(k), place.x, place.y);
        } else {
            drawStrip(*file, info, self->m_rowFrame[k]);
        }
    } else if (id < BEST_LABEL) {
        drawDefault(*file, info);
    } else {
        drawHudCellPart(*file, info, LABELS_SOURCE, 0, BEST_LABEL_ROW);
    }
}

// A result row: the place strip's frame by the row's counter.
void CJavelinHud::rowCallback(const CDldCellInfo& info, void* const user) {
    const auto* const c = static_cast<const Context*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_RESULT);
    if (!usable(info) || file == nullptr || c == nullptr) {
        return;
    }
    // Only the strip cell follows the row's frame counter; every other cell is drawn as laid out.
    if (info.cell == javelin::hud_cell::STRIP) {
        drawStrip(*file, info, c->hud->getRowFrame(c->index));
        return;
    }
    drawDefault(*file, info);
}
