// The clay-shooting director's nine layout layers and their drawing: the gauge places, the hit
// counters, the score list with its figures and the rank badge. A list whose layer could not be
// made counts as ended and every operation skips it.
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CShootDirector.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"

#include <algorithm>

using namespace clay;

namespace {

// Maps a layout to its slot in m_layouts: buttons to 0, ready to 1, gauge to 2, and any other
// layout to 3. The callbacks read slots 2 and 3 directly, so this mapping and the order of LAYOUTS
// must agree.
constexpr uint32_t fileOfLayout(const uint32_t layout) {
    return layout == LAYOUT_BUTTONS ? 0
           : layout == LAYOUT_READY ? 1
           : layout == LAYOUT_GAUGE ? 2
                                    : 3;
}

// Draws a cell just as the layout file describes it, with the caller's own info, matrix and clip;
// callbacks use it for every cell they do not replace.
void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// User data of the hit counters' layers: the director and the player.
struct CounterData {
    // The director whose shooters the counter's digits are read from.
    CShootDirector* director = nullptr;
    // The player index handed to getShooter: 0 for the first counter, 1 for the second.
    uint32_t player = 0;
};
// One entry per hit counter. These are file-level, so they are shared by every director, and the
// last buildLayers call decides which director both counters read.
CounterData g_counters[2];

} // namespace

// Layouts are looked up before the element list is checked, so m_layouts stays filled for the
// callbacks even when no list can be made. Each list then gets its layer from the file that
// fileOfLayout picks for its row's layout. A list whose file, element or layer is missing stays
// null, and every list method below treats it as ended and hidden.
void CShootDirector::buildLayers() {
    for (uint32_t f = 0; f < std::size(LAYOUTS); ++f) {
        m_layouts[f] = findHudLayout(LAYOUTS[f]);
    }
    if (m_pElements == nullptr) {
        return;
    }
    for (uint32_t list = 0; list < NR_LISTS; ++list) {
        const LayerRow& row = LAYER_ROWS[list];
        CDldFile* const file = m_layouts[fileOfLayout(row.layout)];
        CDldElement* const element =
            file != nullptr ? m_pElements->addLayer(file, row.layer, row.priority) : nullptr;
        if (element == nullptr || element->getLayer() == nullptr) {
            m_lists[list] = nullptr;
            continue;
        }
        m_lists[list] = element;
        // A list starts hidden; only playList turns its drawing on.
        element->disableDraw();
        CDldLayer* const layer = element->getLayer();
        switch (list) {
        case LIST_GAUGE:
            layer->setUserCallback(gaugeCallback, this);
            break;
        case LIST_SCORES:
            layer->setUserCallback(scoreListCallback, this);
            break;
        case LIST_BADGE:
            layer->setUserCallback(rankBadgeCallback, this);
            break;
        case LIST_HITS_1:
        case LIST_HITS_2: {
            // The user pointer is this entry, not the director, so the one callback can tell which
            // player's count it is drawing.
            CounterData& data = g_counters[list - LIST_HITS_1];
            data = {this, list - LIST_HITS_1};
            layer->setUserCallback(hitCountCallback, &data);
            break;
        }
        default:
            break;
        }
    }
}

// An out-of-range or missing list is ignored. The layer index is set before drawing is enabled and
// the layer played, so the first frame shown already has the new layer.
void CShootDirector::playList(const uint32_t list, const uint32_t layer, const bool loop) {
    if (list >= NR_LISTS || m_lists[list] == nullptr) {
        return;
    }
    CDldLayer* const l = m_lists[list]->getLayer();
    l->setIndex(layer);
    m_lists[list]->enableDraw();
    // Played once, a layer goes away at its end; the rank badge stays where it ends.
    const uint32_t once = list == LIST_BADGE ? CDldLayer::END_STOP : CDldLayer::END_HIDE;
    l->play(loop ? CDldLayer::END_LOOP : once);
}

// Only turns drawing off. The layer keeps its own state, so isListEnded still reports whether the
// layer itself has ended; a looping list that is stopped does not count as ended.
void CShootDirector::stopList(const uint32_t list) {
    if (list < NR_LISTS && m_lists[list] != nullptr) {
        m_lists[list]->disableDraw();
    }
}

// An out-of-range or missing list counts as ended, so a state waiting on it never blocks.
bool CShootDirector::isListEnded(const uint32_t list) const {
    return list >= NR_LISTS || m_lists[list] == nullptr || m_lists[list]->getLayer()->isEnd();
}

// Reports whether the list is being drawn, not whether its layer has reached its end.
bool CShootDirector::isListShown(const uint32_t list) const {
    return list < NR_LISTS && m_lists[list] != nullptr && m_lists[list]->isDrawEnabled();
}

// A missing list reports 0, which cannot be told apart from layer 0.
uint32_t CShootDirector::getListLayer(const uint32_t list) const {
    return list < NR_LISTS && m_lists[list] != nullptr ? m_lists[list]->getLayer()->getIndex() : 0;
}

void CShootDirector::moveList(const uint32_t list, const float x, const float y) {
    if (list < NR_LISTS && m_lists[list] != nullptr) {
        m_lists[list]->getLayer()->getTransform().setPosition(x, y);
    }
}

// Group 0 is round one, group 1 is round two and group 2 is the total, as showScores fills them;
// row is the rank position. Any other index gives nullptr.
const CResultScore* CShootDirector::getFigure(const uint32_t group, const uint32_t row) const {
    return group < 3 && row < 4 ? m_resultScores[group][row].get() : nullptr;
}

// Fills the figures of each rank position k from m_ranking. In battle only 2 rows are shown,
// otherwise 4. Rows past that are still set but kept hidden.
void CShootDirector::showScores() {
    const uint32_t rows = isBattle() ? 2 : 4;
    for (uint32_t k = 0; k < 4; ++k) {
        const RankRow& r = m_ranking[k];
        // Ids 0 and 1 keep their own hit row, and a larger id n takes row n-1: id 4 takes row 3.
        // std::min caps the row at 3.
        const uint32_t hitRow =
            r.id <= 1 ? static_cast<uint32_t>(r.id) : static_cast<uint32_t>(r.id - 1);
        const HitRow& hits = m_hits[std::min(hitRow, 3u)];
        const bool shown = k < rows;
        CResultScore* const round1 = m_resultScores[0][k].get();
        CResultScore* const round2 = m_resultScores[1][k].get();
        CResultScore* const total = m_resultScores[2][k].get();
        // Before a round has been scored, the first figure shows the ranking's own score and round
        // two stays hidden. After that, each round shows its own hits.
        if (m_round == 0) {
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
    // The panel rows are rebuilt from the same m_ranking, so the rows and the figures agree.
    updatePanelRows();
}

// In a battle tie, every row's rank column gets rankGlyph(0, true). Otherwise a row gets the glyph
// of its position k. That glyph is the alternative one when the battle is tied, or, in single
// play, when the player is not first. Example: in single play with the player at rank 2, all four
// rows use alternative glyphs.
void CShootDirector::updatePanelRows() {
    const bool battle = isBattle();
    m_panel.nrRows = battle ? 2 : 4;
    m_panel.figuresShown = true;
    const int32_t playerRank = rankOfId(m_ranking, 0);
    const bool tie = battle && m_ranking[0].score == m_ranking[1].score;
    for (uint32_t k = 0; k < 4; ++k) {
        const RankRow& r = m_ranking[k];
        arena_panel::Row& row = m_panel.rows[k];
        row.character = r.character;
        row.label = r.id == 0               ? arena_panel::LABEL_PLAYER_1
                    : (r.id == 1 && battle) ? arena_panel::LABEL_PLAYER_2
                                            : arena_panel::LABEL_CPU;
        // The player's row is marked only in single play.
        row.highlighted = !battle && r.id == 0;
        row.isPlayer1 = !battle && r.id == 0;
        const bool alternative = battle ? tie : playerRank != 0;
        row.rankColumn = tie ? arena_panel::rankGlyph(0, true)
                             : arena_panel::rankGlyph(static_cast<int32_t>(k), alternative);
        for (uint32_t g = 0; g < 3; ++g) {
            // Each row points at the same CResultScore objects that showScores fills, one per
            // group.
            row.figures[g] = m_resultScores[g][k].get();
        }
    }
}

// A missing list gives a default-constructed HudPlace.
HudPlace CShootDirector::getListPlace(const uint32_t list) const {
    HudPlace place;
    if (list < NR_LISTS && m_lists[list] != nullptr) {
        const CDldTransform& t = m_lists[list]->getLayer()->getTransform();
        place.x = t.getX();
        place.y = t.getY();
    }
    return place;
}

// Turns the gauge cell's matrix into a screen place. GAUGE_PLACE_1 moves the first counter; any
// other cell moves the second. Both callers pass only the two place cells.
void CShootDirector::placeHitCounters(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    moveList(info.cell == GAUGE_PLACE_1 ? LIST_HITS_1 : LIST_HITS_2, place.x, place.y);
}

// Used when cells are visited without drawing, from onUpdate, so the counters follow the gauge
// every frame.
void CShootDirector::gaugePlacesCallback(const CDldCellInfo& info, void* const user) {
    if (info.cell == GAUGE_PLACE_1 || info.cell == GAUGE_PLACE_2) {
        static_cast<CShootDirector*>(user)->placeHitCounters(info);
    }
}

// The place cells are never drawn; they only position the counters. Every other gauge cell is
// drawn from the layout in slot 2.
void CShootDirector::gaugeCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CShootDirector*>(user);
    if (info.cell == GAUGE_PLACE_1 || info.cell == GAUGE_PLACE_2) {
        self->placeHitCounters(info);
        return;
    }
    if (const CDldFile* const file = self->m_layouts[2]; file != nullptr) {
        drawDefault(*file, info);
    }
}

// The count is clamped to 0..99. A missing shooter shows 00.
void CShootDirector::hitCountCallback(const CDldCellInfo& info, void* const user) {
    const auto* const data = static_cast<const CounterData*>(user);
    const CDldFile* const file = data->director->m_layouts[2];
    if (file == nullptr) {
        return;
    }
    if (info.cell != HITS_TENS && info.cell != HITS_UNITS) {
        drawDefault(*file, info);
        return;
    }
    const CPlayerShoot* const shooter = data->director->getShooter(data->player);
    const int32_t hits = shooter != nullptr ? std::clamp(shooter->getHitCount(), 0, 99) : 0;
    // Example: 37 hits gives 3 for the tens cell and 7 for the units cell.
    const int32_t digit = info.cell == HITS_TENS ? hits / 10 : hits % 10;
    // If the digit strip cannot be read, or it has no texture, the cell is left undrawn.
    CDldCell strip;
    if (!readHudCell(file, HITS_DIGITS, strip)) {
        return;
    }
    ZqGlTexture* const texture = getHudCellTexture(*file, strip);
    if (texture == nullptr) {
        return;
    }
    const auto width = static_cast<uint16_t>(HIT_DIGIT_WIDTH);
    // Digit d is cut from the top half of the strip, d widths in: digit 3 starts at strip.x + 3 *
    // HIT_DIGIT_WIDTH.
    const CDldRect rect{static_cast<uint16_t>(strip.x + width * digit), strip.y, width,
                        static_cast<uint16_t>(strip.height / 2)};
    dldDrawTexture(texture, rect, *info.info, *info.matrix, info.clip);
}

void CShootDirector::scoreListCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CShootDirector*>(user);
    if (const CDldFile* const file = self->m_layouts[3]; file != nullptr) {
        // Recomputed on each draw: the badge counts as shown only while its list is drawn and the
        // mark's place is known.
        self->m_panel.rankBadgeShown = self->isListShown(LIST_BADGE) && self->m_panel.rankMarkKnown;
        arena_panel::drawScoreListElement(*file, info, self->m_panel);
    }
}

void CShootDirector::rankBadgeCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CShootDirector*>(user);
    if (const CDldFile* const file = self->m_layouts[3]; file != nullptr) {
        // The badge stands on player 1's rank number, where the score list last drew it;
        // nothing before that is known.
        if (!self->m_panel.rankMarkKnown) {
            return;
        }
        // The badge is moved by the mark's offset in the translation row of a copy of the matrix,
        // so the caller's matrix stays untouched.
        ZqMatrix matrix = *info.matrix;
        matrix._41 += self->m_panel.rankMarkX;
        matrix._42 += self->m_panel.rankMarkY;
        CDldCellInfo placed = info;
        placed.matrix = &matrix;
        const int32_t rank = rankOfId(self->m_ranking, 0);
        arena_panel::drawRankBadgeElement(*file, placed, arena_panel::rankGlyph(rank, false));
    }
}

// The layers advance first. The gauge cells are then visited, so the counters sit at this frame's
// gauge places before anything is drawn. m_pHud is used without a check, so it must be set.
void CShootDirector::onUpdate(const float dt) {
    if (m_pElements != nullptr) {
        m_pElements->updateAll(dt);
    }
    if (isListShown(LIST_GAUGE)) {
        m_lists[LIST_GAUGE]->getLayer()->visitCells(gaugePlacesCallback, this);
    }
    if (m_pRankBoard) {
        m_pRankBoard->update(dt);
    }
    m_pHud->update(dt);
}

// Layers are drawn first, then the figures of the shown rows only (2 in battle, 4 otherwise), then
// the rank board, then the heads-up.
void CShootDirector::onRender(float) {
    if (m_pElements != nullptr) {
        m_pElements->drawAll();
    }
    const uint32_t rows = isBattle() ? 2 : 4;
    for (const auto& group : m_resultScores) {
        for (uint32_t k = 0; k < rows; ++k) {
            group[k]->draw();
        }
    }
    if (m_pRankBoard) {
        m_pRankBoard->draw();
    }
    m_pHud->draw();
}
