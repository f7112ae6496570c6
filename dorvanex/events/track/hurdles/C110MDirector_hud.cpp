// The 110 m's heads-up elements: the thirteen layout elements, their draw callbacks (the race
// panel's anchors, the result table, the place cell), the live times and the result scores. A
// missing element (its layout not loaded) counts as ended and every operation skips it.
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/scene/CCameraManager.h"

using namespace hurdles110;

namespace {

// The order of these values must match the callbacks array in createElements, which is indexed by
// them.
enum Callback : uint32_t { NONE, PANEL, RESULT, PLACE };

// Indexes into m_layouts, in the same order as LAYOUT_ROWS.
enum File : uint32_t { RESULT_FILE = 0, PANEL_FILE = 1, PROMPT_FILE = 2, CAPTION_FILE = 3 };

// {file, first layer, priority, draw callback} by element.
constexpr CTrackLayout::Element ELEMENTS[C110MDirector::NR_ELEMENTS] = {
    {PANEL_FILE, 0, 3, PANEL},     {CAPTION_FILE, 30, 3, NONE}, {CAPTION_FILE, 30, 3, NONE},
    {PANEL_FILE, 61, 2, NONE},     {PROMPT_FILE, 23, 2, NONE},  {PROMPT_FILE, 22, 2, NONE},
    {RESULT_FILE, 16, 19, RESULT}, {RESULT_FILE, 28, 20, NONE}, {RESULT_FILE, 28, 20, PLACE},
    {PANEL_FILE, 61, 2, NONE},     {PANEL_FILE, 61, 2, NONE},   {PANEL_FILE, 61, 1, NONE},
    {PANEL_FILE, 61, 1, NONE},
};

// Each time display sits 65 units right of and 22 units below its player's name cell.
constexpr float SCORE_OFFSET_X = 65.0f;
constexpr float SCORE_OFFSET_Y = 22.0f;

constexpr uint32_t CELL_NAME_P1 = 96;
constexpr uint32_t CELL_NAME_P2 = 97;
constexpr uint32_t CELL_CLOCK_P1 = 98;
constexpr uint32_t CELL_CLOCK_P2 = 99;
constexpr uint32_t CELL_PLACE = 28;
constexpr uint32_t CELL_TIMES = 12;
constexpr uint32_t RESULT_ELEMENT = 6;
// Cell 0's height is the distance the player's highlighted plate is shifted down in the row sheet.
constexpr uint32_t CELL_ROW_HEIGHT = 0;
constexpr uint32_t CELL_ROW = 49;
constexpr uint32_t CELL_PLACES = 51;
constexpr uint32_t CELL_PORTRAITS = 52;
constexpr uint32_t CELL_LABELS = 65;
constexpr uint32_t CELL_SHEET_SIZE = 8;
constexpr uint32_t CELL_LABEL_SIZE = 24;
constexpr uint32_t LAYER_SHOW = 21;

} // namespace

// A layout that is not found leaves a null entry, and elements that use it count as ended. The
// displays are created from the result file.
bool C110MDirector::createElements() {
    for (uint32_t f = 0; f < std::size(LAYOUT_ROWS); ++f) {
        m_layouts[f] = findHudLayout(LAYOUT_ROWS[f]);
    }
    const CDldCellCallback callbacks[] = {nullptr, panelCallback, resultCallback, placeCallback};
    if (!m_layout.createElements(NR_ELEMENTS, ELEMENTS, NR_ELEMENTS, m_layouts, callbacks, this)) {
        return false;
    }
    m_layout.createDisplays(EVENT, isBattle(), m_layouts[RESULT_FILE]);
    return true;
}

// Returns true for cells it places, so panelCallback then skips drawing them. Name cells move
// elements 11 and 12 and the time displays; clock cells move elements 9 and 10. For example, cell
// 97 gives p = 1, which moves element 12 and time(1).
bool C110MDirector::placeByPanel(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    switch (info.cell) {
    case CELL_NAME_P1:
    case CELL_NAME_P2: {
        const uint32_t p = info.cell - CELL_NAME_P1;
        m_layout.move(11 + p, place.x, place.y);
        m_layout.time(p)->setPosition(place.x + SCORE_OFFSET_X, place.y + SCORE_OFFSET_Y);
        return true;
    }
    case CELL_CLOCK_P1:
    case CELL_CLOCK_P2:
        m_layout.move(9 + info.cell - CELL_CLOCK_P1, place.x, place.y);
        return true;
    default:
        return false;
    }
}

void C110MDirector::panelCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C110MDirector*>(user);
    if (self->placeByPanel(info)) {
        return;
    }
    if (const CDldFile* const file = self->m_layouts[PANEL_FILE]; file != nullptr) {
        trackDrawCell(*file, info);
    }
}

// Positions only, without drawing; onUpdate uses it each frame.
void C110MDirector::panelOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C110MDirector*>(user)->placeByPanel(info);
}

// The place sheet is three columns by two rows. Places 0 and 1 come from the top half, others from
// the bottom. For example, with w = 300 and h = 100, p = 3 draws x = 100, y = 50, 100×50. With f
// set, p = 0 takes x = w/3 instead of 0.
void C110MDirector::drawPlace(const CDldCellInfo& info, const int32_t p, const bool f) const {
    const CDldFile* const file = m_layouts[RESULT_FILE];
    CDldCell sheet;
    if (file == nullptr || !readHudCell(file, CELL_PLACES, sheet)) {
        return;
    }
    const uint32_t w = sheet.width;
    const uint32_t h = sheet.height;
    uint32_t x = 0;
    switch (p) {
    case 0:
        x = f ? w / 3 : 0;
        break;
    case 1:
        x = 2 * w / 3;
        break;
    case 3:
        x = w / 3;
        break;
    default:
        break;
    }
    trackDrawCellPart(*file, CELL_PLACES, x, p < 2 ? 0 : h / 2, w / 3, h / 2, info);
}

// With no entry, place index 3 is used. f is set when the first finisher is not player 1.
void C110MDirector::placeCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const C110MDirector*>(user);
    if (info.cell != CELL_PLACE) {
        return;
    }
    const int32_t place = self->getPlace(0);
    self->drawPlace(info, place > 0 ? place - 1 : 3, self->getFinisher(0) != 0);
}

// r = cell % 4 is the table row. Rows past the mode's count are ignored. Time cells 12–15 position
// that row's score and return true. Place cells 28–31 record where player 1's row is.
bool C110MDirector::placeByResultFrame(const CDldCellInfo& info) {
    const uint32_t r = info.cell % 4;
    if (r >= (isBattle() ? 2 : NR_ROWS)) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    if (info.cell >= CELL_TIMES && info.cell < CELL_TIMES + 4) {
        if (CResultScore* const row = m_layout.resultRow(r); row != nullptr) {
            row->setPosition(place.x, place.y);
        }
        return true;
    }
    if (info.cell >= CELL_PLACE && info.cell < CELL_PLACE + 4 &&
        static_cast<int32_t>(r) == getPlace(0) - 1) {
        m_placeX = place.x;
        m_placeY = place.y;
    }
    return false;
}

void C110MDirector::resultFramesOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C110MDirector*>(user)->placeByResultFrame(info);
}

// cell / 4 selects the table column and cell % 4 the row. Per-row cells in groups 0, 2, 3 and 6
// and above are skipped past the row count.
void C110MDirector::resultCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C110MDirector*>(user);
    const CDldFile* const file = self->m_layouts[RESULT_FILE];
    if (file == nullptr) {
        return;
    }
    const uint32_t cell = info.cell;
    const uint32_t rows = self->isBattle() ? 2 : NR_ROWS;
    const uint32_t r = cell % 4;
    const bool perRow = cell <= 15 || (cell >= 24 && cell <= 31);
    if (perRow && (cell / 4 == 0 || cell / 4 == 2 || cell / 4 == 3 || cell / 4 >= 6) && r >= rows) {
        return;
    }
    const int32_t finisher = self->getFinisher(r);
    const int32_t p1Place = self->getPlace(0) - 1;
    const bool p1Lost = self->getFinisher(0) != 0;
    CDldCell size;
    switch (cell / 4) {
    case 0: { // place rows; player 1's takes the highlighted plate, a row's height further down
        if (readHudCell(file, CELL_ROW, size)) {
            CDldCell first;
            const uint32_t shift = !self->isBattle() && static_cast<int32_t>(r) == p1Place &&
                                           readHudCell(file, CELL_ROW_HEIGHT, first)
                                       ? first.height
                                       : 0;
            trackDrawCellPart(*file, CELL_ROW, 0, shift, size.width, size.height, info);
        }
        return;
    }
    case 2: // portraits
        if (finisher >= 0 && readHudCell(file, CELL_SHEET_SIZE, size)) {
            const int32_t c = self->getCharacterOf(static_cast<uint32_t>(finisher));
            // Characters outside 0–9 fall back to 0. The sheet is three portraits across; for
            // example, character 4 sits at column 1, row 1.
            const auto character = static_cast<uint32_t>(c >= 0 && c < 10 ? c : 0);
            trackDrawCellPart(*file, CELL_PORTRAITS, (character % 3) * size.width,
                              (character / 3) * size.height, size.width, size.height, info);
        }
        return;
    case 3: // times
        self->placeByResultFrame(info);
        return;
    case 6: // runner labels, stacked in the art: player 1, player 2, computer
        if (finisher >= 0 && readHudCell(file, CELL_LABEL_SIZE, size)) {
            const uint32_t which = finisher == 0 ? 0 : (self->isBattle() ? 1 : 2);
            trackDrawCellPart(*file, CELL_LABELS, 0, which * size.height, size.width, size.height,
                              info);
        }
        return;
    case 7: // place marks
        self->placeByResultFrame(info);
        // Player 1's place mark on layer LAYER_SHOW is skipped in single play. In a battle draw,
        // both players get place 0 with f set, which is the x = w/3 column.
        if (static_cast<int32_t>(r) == p1Place && !self->isBattle() && info.layer == LAYER_SHOW) {
            return;
        }
        if (self->isBattle()) {
            self->drawPlace(info, self->m_draw ? 0 : static_cast<int32_t>(r), self->m_draw);
        } else {
            self->drawPlace(info, static_cast<int32_t>(r), p1Lost);
        }
        return;
    default:
        trackDrawCell(*file, info);
        return;
    }
}

// Positions are refreshed every frame through the position-only callbacks, whether or not anything
// is drawn.
void C110MDirector::onUpdate(const float dt) {
    m_layout.update(dt);
    // Element 0's panel places the others from here too, so that the places do not wait for a
    // drawn frame.
    m_layout.visitCells(0, panelOnlyCallback, this);
    if (m_layout.isShown(RESULT_ELEMENT)) {
        m_layout.visitCells(RESULT_ELEMENT, resultFramesOnlyCallback, this);
    }
    m_pHud->update(dt);
    // The cameras step with the event's frame (the introduction waits for its camera whether
    // drawn or not); drawing then finds them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    // The cameras are unpaused only for this step and paused again, so nothing else advances them.
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    cameras->setPause(true);
    if (m_state == MAIN) {
        recordFinishers();
    }
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const C110MPlayer* const runner = getRunner(p);
        if (runner != nullptr) {
            // The time shows the recorded finish once a player is done, and the running clock
            // otherwise.
            m_layout.time(p)->setValue(
                runner->isFinished() && m_recorded[p] ? getTime(p) : m_raceClock / 1000.0f, false);
        }
    }
}

// Draws the layout elements, then the heads-up. The second time display drawn is time(1) in battle
// and time(2) otherwise. After that, one result row is drawn per table row.
void C110MDirector::onRender(float) {
    m_layout.drawElements();
    m_pHud->draw();
    if (m_timeVisible) {
        m_layout.time(0)->draw();
        m_layout.time(isBattle() ? 1 : 2)->draw();
    }
    const uint32_t rows = isBattle() ? 2 : NR_ROWS;
    for (uint32_t i = 0; i < rows; ++i) {
        m_layout.resultRow(i)->draw();
    }
}
