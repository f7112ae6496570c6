// The clay-shooting event's heads-up: its life, what the director asks it to show, its lists and
// their drawing (the gauge places, the hit counters, the score list with its figures and the
// rank badge), the panel, the board, the figures and the aim marks.
#include "dorvanex/events/arena/clay/CShootHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/arena/clay/CShootAim.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/play/CGameWork.h"

#include <algorithm>
#include <iterator>

using namespace clay;

namespace {

// Each player's hit counter.
constexpr PlayerSlots HIT_LISTS{LIST_HITS_1, LIST_HITS_2};
// The cells that place each player's hit counter.
constexpr PlayerSlots GAUGE_PLACES{GAUGE_PLACE_1, GAUGE_PLACE_2};

// Draws a cell just as the layout file describes it, for every cell a callback does not replace.
void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

} // namespace

// Aims are made for one player, or two in a battle; the other slot stays null, and every aim
// method checks for null.
CShootHud::CShootHud(const bool battle)
    : CEventHudShell({.event = EVENT,
                      .nrSlots = NR_LISTS,
                      .rankBoard = true,
                      .board = RANK_BOARD,
                      .boardMs = RANK_BOARD_LIMIT_MS,
                      .nrScores = NR_FIGURE_GROUPS * NR_FIGURE_ROWS},
                     battle) {
    for (uint32_t p = 0; p < (battle ? 2u : 1u); ++p) {
        m_aims[p] = std::make_unique<CShootAim>();
    }
}

CShootHud::~CShootHud() = default;

bool CShootHud::loadOwn() {
    // Only made here; startOwn gives it its texture and value.
    m_pBestScore = std::make_unique<CScoreBase>();
    return true;
}

// The lists are registered first. The best score shows two digits at a fixed place, starts hidden,
// and holds the event's stored best.
void CShootHud::startOwn() {
    startLists();
    const CGameWork& work = CGameWork::getInstance();
    m_pBestScore->create(findHudTexture(manifest_row::DIGIT_TEXTURE), 2, nullptr, false);
    m_pBestScore->setPosition(BEST_X, BEST_Y);
    m_pBestScore->setValue(work.getEventBestValue(EVENT), false);
    m_pBestScore->setVisible(false);
}

// Advances the guide's opening into its loop and the result's timeline.
void CShootHud::updateBeforeSlots(const float dt) {
    stepGuide();
    stepResult(dt);
}

// While the gauge is shown, its cells are visited each frame so the hit counters follow the gauge
// places.
void CShootHud::updateAfterSlots(const float dt) {
    if (isListShown(LIST_GAUGE)) {
        if (CDldLayer* const gauge = m_slots.getPlayer(LIST_GAUGE); gauge != nullptr) {
            gauge->visitCells(gaugePlacesCallback, this);
        }
    }
}

void CShootHud::releaseOwn() {
    m_pBestScore.reset();
    for (std::unique_ptr<CShootAim>& aim : m_aims) {
        aim.reset();
    }
}

void CShootHud::createAims() {
    for (std::unique_ptr<CShootAim>& aim : m_aims) {
        // An aim that fails to create is released, so later calls skip it.
        if (aim && !aim->create()) {
            aim.reset();
        }
    }
}

void CShootHud::drawAims(const float dt) {
    for (const std::unique_ptr<CShootAim>& aim : m_aims) {
        if (aim) {
            aim->update(dt);
            aim->draw();
        }
    }
}

void CShootHud::showAim(const uint32_t player, const int32_t colour, const ZqVector3& at) {
    // The player must be 0 or 1; a missing aim makes the call do nothing.
    ZQ_ASSERT(player < std::size(m_aims), "player out of range");
    if (CShootAim* const aim = m_aims[player].get(); aim != nullptr) {
        aim->setColourIndex(colour);
        aim->setPosition(at);
        aim->show(true);
    }
}

void CShootHud::setAimShown(const uint32_t player, const bool shown) {
    ZQ_ASSERT(player < std::size(m_aims), "player out of range");
    if (CShootAim* const aim = m_aims[player].get(); aim != nullptr) {
        aim->show(shown);
    }
}

bool CShootHud::isAimShown(const uint32_t player) const {
    ZQ_ASSERT(player < std::size(m_aims), "player out of range");
    const CShootAim* const aim = m_aims[player].get();
    // A missing aim counts as hidden.
    return aim != nullptr && aim->isVisible();
}

void CShootHud::showIntroduction() {
    if (isBattle()) {
        playList(LIST_VERSUS, VERSUS, false);
    }
    playList(LIST_GUIDE, GUIDE_IN, false);
    // The flag makes stepGuide swap the opening for the looping guide once the opening ends.
    m_guideOpening = true;
    playList(LIST_GAUGE, isBattle() ? GAUGE_BATTLE : GAUGE_SINGLE, true);
    setPanelVisible(true);
    setExtraVisible(true);
}

void CShootHud::stepGuide() {
    // The layer check keeps the loop from replacing a different guide layer played after the
    // opening.
    if (m_guideOpening && isListEnded(LIST_GUIDE) && getListLayer(LIST_GUIDE) == GUIDE_IN) {
        playList(LIST_GUIDE, GUIDE_LOOP, true);
        m_guideOpening = false;
    }
}

void CShootHud::endIntroduction() {
    // The flag is cleared before GUIDE_OUT is played, so stepGuide never swaps the closing layer
    // for the loop.
    m_guideOpening = false;
    getPanel().endIntroduction();
    playList(LIST_GUIDE, GUIDE_OUT, false);
    stopList(LIST_GAUGE);
}

void CShootHud::showHitCounters() {
    // The panel and its extra part are hidden while the counters are up; only battle shows the
    // second counter.
    setPanelVisible(false);
    setExtraVisible(false);
    playList(LIST_HITS_1, HIT_COUNTER, true);
    if (isBattle()) {
        playList(LIST_HITS_2, HIT_COUNTER, true);
    }
}

void CShootHud::hideHitCounters() {
    stopList(LIST_HITS_1);
    stopList(LIST_HITS_2);
}

void CShootHud::showRoundTitle(const int32_t round) {
    ZQ_ASSERT(round >= 0 && static_cast<uint32_t>(round) < NR_ROUNDS, "round out of range");
    playList(LIST_TITLE, TITLE_ROUNDS[round], false);
}

void CShootHud::showStartTitle() {
    playList(LIST_TITLE, TITLE_START, false);
}

// In single play, result 0 shows the win title and any other result the loss title. In a battle, 0
// and 1 name the winning player, and any other value (the director uses -1) shows the draw title.
void CShootHud::showOutcome(const int32_t result) {
    uint32_t layer = TITLE_DRAW;
    if (!isBattle()) {
        layer = result == 0 ? TITLE_WIN : TITLE_LOSE;
    } else if (result == 0) {
        layer = TITLE_P1_WINS;
    } else if (result == 1) {
        layer = TITLE_P2_WINS;
    }
    playList(LIST_TITLE, layer, false);
}

bool CShootHud::isTitleEnded() const {
    return isListEnded(LIST_TITLE);
}

// The new-record mark and the rank badge are the single list's only.
void CShootHud::playScores(const ScoreLayer& layer, const bool loop) {
    playList(LIST_SCORES, isBattle() ? layer.battle : layer.single, loop);
}

// Resets the result timeline to its opening. The new-record mark opens only in single play with
// recordIn set. The figures are filled at once.
void CShootHud::showResult(const ClayResult& result) {
    m_shownResult = result;
    m_result = Showing::IN;
    m_resultTime = 0.0f;
    m_resultStepped = false;
    m_resultSkipped = false;
    playScores(SCORES_IN, false);
    if (!isBattle() && result.recordIn) {
        playList(LIST_RECORD, RECORD_IN, false);
    }
    showScores(result.scores);
}

void CShootHud::skipResult() {
    m_resultSkipped = true;
}

bool CShootHud::isResultEnded() const {
    // The result counts as ended only after it has closed and the scores' closing layer has
    // finished.
    return m_result == Showing::OUT && isListEnded(LIST_SCORES);
}

// The timeline runs IN, then HOLD once the scores' opening ends, then OUT on a skip or when time
// reaches stayMs. Holding and closing can both happen in one frame. The first update after
// showResult only marks the result as stepped and adds no time.
void CShootHud::stepResult(const float dt) {
    if (m_result != Showing::IN && m_result != Showing::HOLD) {
        return;
    }
    // The update of the frame it was shown in plays it from its start.
    if (!m_resultStepped) {
        m_resultStepped = true;
        return;
    }
    m_resultTime += dt;
    if (m_result == Showing::IN && isListEnded(LIST_SCORES)) {
        holdResult();
    }
    if (m_resultSkipped || m_resultTime >= m_shownResult.stayMs) {
        closeResult();
    }
}

void CShootHud::holdResult() {
    m_result = Showing::HOLD;
    playScores(SCORES_LOOP, true);
    if (!isBattle()) {
        // The held record mark and the rank badge appear only in single play; the mark also needs
        // recordHeld.
        if (m_shownResult.recordHeld) {
            playList(LIST_RECORD, RECORD_LOOP, true);
        }
        playList(LIST_BADGE, BADGE, false);
    }
}

void CShootHud::closeResult() {
    m_result = Showing::OUT;
    // The badge is stopped first; the score figures are hidden while the closing layer plays.
    stopList(LIST_BADGE);
    playScores(SCORES_OUT, false);
    if (!isBattle() && m_shownResult.recordHeld) {
        playList(LIST_RECORD, RECORD_OUT, false);
    }
    hideScores();
}

// Every list is registered with its layout file, layer and priority. By default a callback's user
// data is this heads-up, but each hit counter gets its own m_counters entry naming its player.
void CShootHud::startLists() {
    for (uint32_t list = 0; list < NR_LISTS; ++list) {
        const LayerRow& row = LAYER_ROWS[list];
        Callback callback = nullptr;
        void* user = this;
        switch (list) {
        case LIST_GAUGE:
            callback = gaugeCallback;
            break;
        case LIST_SCORES:
            callback = scoreListCallback;
            break;
        case LIST_BADGE:
            callback = rankBadgeCallback;
            break;
        case LIST_HITS_1:
        case LIST_HITS_2: {
            const uint32_t player = HIT_LISTS.playerOf(list);
            CounterData& data = m_counters[player];
            data = {this, player};
            callback = hitCountCallback;
            user = &data;
            break;
        }
        default:
            break;
        }
        m_slots.add(list, {LAYOUTS[row.file], static_cast<int32_t>(row.layer), row.priority},
                    callback, user);
    }
    // The button guide and the titles speak to both shooters: in each half of a split.
    m_slots.setPerHalf(LIST_GUIDE, true);
    m_slots.setPerHalf(LIST_TITLE, true);
}

void CShootHud::playList(const uint32_t list, const uint32_t layer, const bool loop) {
    if (list >= NR_LISTS) {
        return;
    }
    // Played once, a layer goes away at its end; the rank badge stays where it ends.
    const SlotEnd once = list == LIST_BADGE ? SlotEnd::STOP : SlotEnd::HIDE;
    m_slots.play(list, static_cast<int32_t>(layer), loop ? SlotEnd::LOOP : once);
}

void CShootHud::stopList(const uint32_t list) {
    if (list < NR_LISTS) {
        m_slots.hide(list);
    }
}

bool CShootHud::isListEnded(const uint32_t list) const {
    return list >= NR_LISTS || m_slots.isHiddenOrEnded(list);
}

bool CShootHud::isListShown(const uint32_t list) const {
    return list < NR_LISTS && m_slots.isPlayedAndNotHidden(list);
}

uint32_t CShootHud::getListLayer(const uint32_t list) const {
    const int32_t layer = list < NR_LISTS ? m_slots.getLayer(list) : -1;
    // A missing or negative layer reports 0, which cannot be told apart from layer 0.
    return layer > 0 ? static_cast<uint32_t>(layer) : 0;
}

HudPlace CShootHud::getListPlace(const uint32_t list) const {
    HudPlace place;
    if (list < NR_LISTS) {
        // Gives the slot's position as m_slots reports it.
        const ZqVector2 at = m_slots.getPosition(list);
        place.x = at.x;
        place.y = at.y;
    }
    return place;
}

void CShootHud::setPanelVisible(const bool visible) {
    getPanel().setVisible(visible);
}

void CShootHud::setExtraVisible(const bool visible) {
    getPanel().setExtraVisible(visible);
}

// Fills each rank position's figures from the given scores: ranking score first before any round
// is scored, then per-round hits and the total. Only 2 rows are shown in battle, 4 otherwise.
void CShootHud::showScores(const ClayScores& scores) {
    const uint32_t rows = isBattle() ? 2 : 4;
    for (uint32_t k = 0; k < 4; ++k) {
        const RankRow& r = scores.ranking[k];
        const uint32_t hitRow =
            r.id <= 1 ? static_cast<uint32_t>(r.id) : static_cast<uint32_t>(r.id - 1);
        const HitRow& hits = scores.hits[std::min(hitRow, 3u)];
        const bool shown = k < rows;
        CResultScore* const round1 = getResultScore(0, k);
        CResultScore* const round2 = getResultScore(1, k);
        CResultScore* const total = getResultScore(2, k);
        if (scores.round == 0) {
            round1->setValue(r.score, false);
            round1->setVisible(shown);
            round2->setVisible(false);
        } else {
            round1->setValue(static_cast<float>(hits.hits[0]), false);
            round2->setValue(static_cast<float>(hits.hits[1]), false);
            round1->setVisible(shown);
            round2->setVisible(shown);
        }
        total->setValue(static_cast<float>(hits.total()), false);
        total->setVisible(shown);
    }
    updatePanelRows(scores.ranking);
    m_scoresShown = true;
}

// Hides every figure, and the panel stops drawing figures.
void CShootHud::hideScores() {
    for (uint32_t i = 0; i < getScoreCount(); ++i) {
        scoreAt(i)->setVisible(false);
    }
    m_scoresShown = false;
    m_panel.figuresShown = false;
}

// Fills the panel rows from ranking. A battle tie gives every row rankGlyph(0, true). Otherwise
// each row gets its position's glyph, the alternative one when the player is not first in single
// play.
void CShootHud::updatePanelRows(const RankRow (&ranking)[4]) {
    m_panel.nrRows = isBattle() ? 2 : 4;
    m_panel.figuresShown = true;
    const int32_t playerRank = rankOfId(ranking, 0);
    const bool tie = isBattle() && ranking[0].score == ranking[1].score;
    for (uint32_t k = 0; k < 4; ++k) {
        const RankRow& r = ranking[k];
        arena_panel::Row& row = m_panel.rows[k];
        row.character = r.character;
        row.label = r.id == 0                   ? arena_panel::LABEL_PLAYER_1
                    : (r.id == 1 && isBattle()) ? arena_panel::LABEL_PLAYER_2
                                                : arena_panel::LABEL_CPU;
        row.highlighted = !isBattle() && r.id == 0;
        row.isPlayer1 = !isBattle() && r.id == 0;
        const bool alternative = isBattle() ? tie : playerRank != 0;
        row.rankColumn = tie ? arena_panel::rankGlyph(0, true)
                             : arena_panel::rankGlyph(static_cast<int32_t>(k), alternative);
        for (uint32_t g = 0; g < 3; ++g) {
            row.figures[g] = getResultScore(g, k);
        }
    }
}

void CShootHud::placeHitCounters(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    // The cell picks a player through GAUGE_PLACES, and that player's hit-counter list is moved to
    // the cell's screen place.
    m_slots.move(HIT_LISTS.of(GAUGE_PLACES.playerOf(info.cell)), place.x, place.y);
}

void CShootHud::gaugePlacesCallback(const CDldCellInfo& info, void* const user) {
    if (info.cell == GAUGE_PLACE_1 || info.cell == GAUGE_PLACE_2) {
        static_cast<CShootHud*>(user)->placeHitCounters(info);
    }
}

void CShootHud::gaugeCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CShootHud*>(user);
    // Place cells only position the counters and are not drawn; all other gauge cells are drawn
    // from the gauge list's file.
    if (info.cell == GAUGE_PLACE_1 || info.cell == GAUGE_PLACE_2) {
        self->placeHitCounters(info);
        return;
    }
    if (const CDldFile* const file = self->m_slots.getFile(LIST_GAUGE); file != nullptr) {
        drawDefault(*file, info);
    }
}

// Draws from the player's own list file and from m_view.shooterHits, clamped to 0..99: 37 gives 3
// for tens and 7 for units. The digit is cut from the top half of the HITS_DIGITS strip, digit
// widths in. A missing strip or texture leaves the cell undrawn.
void CShootHud::hitCountCallback(const CDldCellInfo& info, void* const user) {
    const auto* const data = static_cast<const CounterData*>(user);
    const CDldFile* const file = data->hud->m_slots.getFile(HIT_LISTS.of(data->player));
    if (file == nullptr) {
        return;
    }
    if (info.cell != HITS_TENS && info.cell != HITS_UNITS) {
        drawDefault(*file, info);
        return;
    }
    const auto& shooterHits = data->hud->m_view.shooterHits;
    ZQ_ASSERT(data->player < std::size(shooterHits), "player out of range");
    const int32_t hits = std::clamp(shooterHits[data->player], 0, 99);
    const int32_t digit = info.cell == HITS_TENS ? hits / 10 : hits % 10;
    CDldCell strip;
    if (!readHudCell(file, HITS_DIGITS, strip)) {
        return;
    }
    ZqGlTexture* const texture = getHudCellTexture(*file, strip);
    if (texture == nullptr) {
        return;
    }
    const auto width = static_cast<uint16_t>(HIT_DIGIT_WIDTH);
    const CDldRect rect{static_cast<uint16_t>(strip.x + width * digit), strip.y, width,
                        static_cast<uint16_t>(strip.height / 2)};
    dldDrawTexture(texture, rect, *info.info, *info.matrix, info.clip);
}

void CShootHud::scoreListCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CShootHud*>(user);
    if (const CDldFile* const file = self->m_slots.getFile(LIST_SCORES); file != nullptr) {
        // Recomputed on each draw: the badge counts as shown only while its list is shown and the
        // mark's place is known.
        self->m_panel.rankBadgeShown = self->isListShown(LIST_BADGE) && self->m_panel.rankMarkKnown;
        arena_panel::drawScoreListElement(*file, info, self->m_panel);
    }
}

void CShootHud::rankBadgeCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CShootHud*>(user);
    if (const CDldFile* const file = self->m_slots.getFile(LIST_BADGE); file != nullptr) {
        // The badge stands on player 1's rank number, where the score list last drew it;
        // nothing before that is known.
        if (!self->m_panel.rankMarkKnown) {
            return;
        }
        // The mark's offset is added to the translation row of a copy, so the caller's matrix
        // stays untouched. The glyph is the player's rank from m_view.ranking.
        ZqMatrix matrix = *info.matrix;
        matrix._41 += self->m_panel.rankMarkX;
        matrix._42 += self->m_panel.rankMarkY;
        CDldCellInfo placed = info;
        placed.matrix = &matrix;
        const int32_t rank = rankOfId(self->m_view.ranking, 0);
        arena_panel::drawRankBadgeElement(*file, placed, arena_panel::rankGlyph(rank, false));
    }
}
