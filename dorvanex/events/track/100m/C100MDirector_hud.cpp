// The 100 m's heads-up elements: the 13 layout elements and their draw callbacks (the timer
// frames, the result board, the place medal), the timer displays and the result rows. A missing
// element (its layout not loaded) counts as ended and every operation skips it.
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
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/scene/CCameraManager.h"

using namespace sprint100m;

namespace {

// These values index the callbacks array in createElements, so its order must match this one: NONE
// takes no callback and EMPTY takes trackSkipCell.
enum Callback : uint32_t { NONE, TIMER_FRAME, EMPTY, RESULT, MEDAL };

// {file (0 to 4), layer, priority, draw callback} by element.
constexpr CTrackLayout::Element ELEMENTS[NR_ELEMENTS] = {
    {2, 77, 19, TIMER_FRAME}, {0, 30, 19, NONE},   {1, 23, 18, NONE},  {1, 10, 18, NONE},
    {2, 61, 18, EMPTY},       {3, 16, 19, RESULT}, {3, 16, 20, MEDAL}, {3, 9, 19, NONE},
    {2, 77, 18, NONE},        {2, 77, 18, NONE},   {2, 77, 17, NONE},  {2, 77, 17, NONE},
    {2, 77, 18, NONE},
};
constexpr uint32_t NR_LIST_ELEMENTS = 14;
constexpr uint32_t RESULT_FILE = 3;
// Element 5 is the RESULT entry of ELEMENTS, drawn from file 3.
constexpr uint32_t RESULT_ELEMENT = 5;

// Cells the callbacks look for.
constexpr uint32_t CELL_TIMER_P1 = 96;
// The P2 cells directly follow the P1 cells, and placeByFrame subtracts the P1 cell to get the
// player.
constexpr uint32_t CELL_TIMER_P2 = 97;
constexpr uint32_t CELL_FRAME_P1 = 98;
constexpr uint32_t CELL_FRAME_P2 = 99;
constexpr uint32_t CELL_ROW_PLACES = 12;
constexpr uint32_t CELL_MEDALS = 28;
constexpr uint32_t GLYPH_ROW_HEIGHT = 0;
constexpr uint32_t GLYPH_ICON_SIZE = 8;
constexpr uint32_t GLYPH_LABEL_SIZE = 24;
constexpr uint32_t GLYPH_ROW = 49;
constexpr uint32_t GLYPH_MEDALS = 51;
constexpr uint32_t GLYPH_PORTRAITS = 52;
// The runners' labels, stacked: player 1, player 2, computer.
constexpr uint32_t GLYPH_LABELS = 65;
constexpr uint32_t PORTRAIT_COLUMNS = 3;
constexpr uint32_t MEDAL_COLUMNS = 3;
constexpr uint32_t MEDAL_ROWS = 2;
constexpr uint32_t MEDAL_LAYER_HIDDEN = 21;

// The medal cell {column, row} of a place.
constexpr uint32_t MEDAL_CELL[NR_LANES][2] = {{0, 0}, {2, 0}, {0, 1}, {1, 1}};

// Draws the sub-cell (column, row) of a glyph cut into cells of width x height.
void drawGlyphPart(const CDldFile& file, const uint32_t glyph, const uint32_t column,
                   const uint32_t row, const uint16_t width, const uint16_t height,
                   const CDldCellInfo& info) {
    // The part's offset is column times width and row times height, so column 2, row 1 of 40 by 30
    // cells starts at 80, 30.
    trackDrawCellPart(file, glyph, column * width, row * height, width, height, info);
}

} // namespace

bool C100MDirector::createElements() {
    for (uint32_t f = 0; f < std::size(LAYOUT_ROWS); ++f) {
        // Each layout row fills its own file slot; a slot left null makes the callbacks that read
        // it return early.
        m_layouts[f] = findHudLayout(LAYOUT_ROWS[f]);
    }
    const CDldCellCallback callbacks[] = {nullptr, timerFrameCallback, trackSkipCell,
                                          resultCallback, medalCallback};
    // If the element list cannot be made, no displays are created and false is returned.
    if (!m_layout.createElements(NR_LIST_ELEMENTS, ELEMENTS, NR_ELEMENTS, m_layouts, callbacks,
                                 this)) {
        return false;
    }
    // The timer and result displays are built from the result file once the elements exist.
    m_layout.createDisplays(EVENT, isBattle(), m_layouts[RESULT_FILE]);
    return true;
}

bool C100MDirector::placeByFrame(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    switch (info.cell) {
    case CELL_TIMER_P1:
    case CELL_TIMER_P2: {
        // Cell 97 gives player 1, which moves element 11 and the second timer, offset by
        // TIMER_OFFSET_X and TIMER_OFFSET_Y, to the frame.
        const uint32_t p = info.cell - CELL_TIMER_P1;
        m_layout.move(10 + p, place.x, place.y);
        if (CScoreBase* const timer = m_layout.time(p); timer != nullptr) {
            timer->setPosition(place.x + TIMER_OFFSET_X, place.y + TIMER_OFFSET_Y);
        }
        return true;
    }
    case CELL_FRAME_P1:
    case CELL_FRAME_P2:
        // Frame cells move element 8 or 9; true tells the caller the cell was a frame and is not
        // drawn.
        m_layout.move(8 + info.cell - CELL_FRAME_P1, place.x, place.y);
        return true;
    default:
        return false;
    }
}

void C100MDirector::timerFrameCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C100MDirector*>(user);
    if (self->placeByFrame(info)) {
        return;
    }
    // Cells that are not frames are drawn from element 0's file and are skipped when that file is
    // not loaded.
    if (const CDldFile* const file = self->m_layouts[ELEMENTS[0].file]; file != nullptr) {
        trackDrawCell(*file, info);
    }
}

void C100MDirector::framesOnlyCallback(const CDldCellInfo& info, void* const user) {
    // Placement only, with nothing drawn, so that onUpdate can place the elements every frame.
    static_cast<C100MDirector*>(user)->placeByFrame(info);
}

bool C100MDirector::placeByResultFrame(const CDldCellInfo& info) {
    // Result cells come in groups of four, one cell per row: cell % 4 is the row, and rows past
    // the mode's count (two in battle) are ignored.
    const uint32_t i = info.cell % 4;
    if (i >= (isBattle() ? 2 : NR_LANES)) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    // Cells 12 to 15 place the result rows, scaled evenly by the frame's x scale.
    if (info.cell >= CELL_ROW_PLACES && info.cell < CELL_ROW_PLACES + 4) {
        if (CResultScore* const row = m_layout.resultRow(i); row != nullptr) {
            row->setPosition(place.x, place.y);
            row->setScale(place.scaleX, place.scaleX);
        }
        return true;
    }
    // Cells 28 to 31 only note where player 1's row puts its medal; false lets the cell still be
    // drawn.
    if (info.cell >= CELL_MEDALS && info.cell < CELL_MEDALS + 4 && m_places[i].lane == 0) {
        m_medalX = place.x;
        m_medalY = place.y;
    }
    return false;
}

void C100MDirector::resultFramesOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C100MDirector*>(user)->placeByResultFrame(info);
}

void C100MDirector::resultCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C100MDirector*>(user);
    const CDldFile* const file = self->m_layouts[RESULT_FILE];
    if (file == nullptr) {
        return;
    }
    const uint32_t rows = self->isBattle() ? 2 : NR_LANES;
    const uint32_t cell = info.cell;
    const uint32_t i = cell % 4;
    const uint32_t group = cell / 4;
    // Cells below 32 outside groups 1, 4 and 5 belong to a row and are skipped past the row count;
    // cell 26 is group 6, row 2, and is skipped in battle.
    const bool perRow = cell < 32 && group != 1 && group != 4 && group != 5;
    if (perRow && i >= rows) {
        return;
    }
    const PlaceRow& row = self->m_places[i];
    CDldCell size;
    switch (group) {
    case 0: { // the row plates; player 1's row of the single-mode board takes the highlighted
              // plate, which lies a row's height further down the art
        CDldCell first;
        if (readHudCell(file, GLYPH_ROW, size)) {
            // The shift is the height of the GLYPH_ROW_HEIGHT cell only for lane 0's row in single
            // mode; in every other case it is 0.
            const uint32_t shift =
                !self->isBattle() && row.lane == 0 && readHudCell(file, GLYPH_ROW_HEIGHT, first)
                    ? first.height
                    : 0;
            trackDrawCellPart(*file, GLYPH_ROW, 0, shift, size.width, size.height, info);
        }
        return;
    }
    case 2: // the runners' portraits
        if (readHudCell(file, GLYPH_ICON_SIZE, size)) {
            const int32_t c = self->getLaneCharacter(static_cast<uint32_t>(row.lane));
            // A character outside 0 to 9 falls back to 0; character 7 takes portrait column 1, row
            // 2.
            const auto character = static_cast<uint32_t>(c >= 0 && c < 10 ? c : 0);
            drawGlyphPart(*file, GLYPH_PORTRAITS, character % PORTRAIT_COLUMNS,
                          character / PORTRAIT_COLUMNS, size.width, size.height, info);
        }
        return;
    case 3: // the result rows' places
        // Group 3 cells place the rows and draw nothing.
        self->placeByResultFrame(info);
        return;
    case 6: // whose row it is: player 1, player 2, a computer runner
        if (readHudCell(file, GLYPH_LABEL_SIZE, size)) {
            // In single mode lane 1 is a computer runner, so it takes label 2 like lanes 2 and 3.
            const uint32_t which = row.lane == 0 ? 0 : (row.lane == 1 && self->isBattle() ? 1 : 2);
            drawGlyphPart(*file, GLYPH_LABELS, 0, which, size.width, size.height, info);
        }
        return;
    case 7: { // the medals
        CDldCell medals;
        if (!readHudCell(file, GLYPH_MEDALS, medals)) {
            return;
        }
        // Any place outside 0 to 3 shows the fourth-place medal.
        int32_t place = row.place >= 0 && row.place < 4 ? row.place : 3;
        const bool lostSingle = !self->isBattle() && !self->hasPlayer1Won();
        uint32_t column = MEDAL_CELL[place][0];
        uint32_t line = MEDAL_CELL[place][1];
        // A tie gives every row the first-place medal; when player 1 lost a single game, a row
        // with place 0 takes cell 1, 0 instead.
        if (self->isTie()) {
            place = 0;
            column = MEDAL_CELL[0][0];
            line = MEDAL_CELL[0][1];
        } else if (lostSingle && place == 0) {
            column = 1;
            line = 0;
        }
        self->placeByResultFrame(info);
        // Player 1's medal on the MEDAL_LAYER_HIDDEN layer is placed but not drawn.
        if (row.lane == 0 && info.layer == MEDAL_LAYER_HIDDEN) {
            return;
        }
        drawGlyphPart(*file, GLYPH_MEDALS, column, line,
                      static_cast<uint16_t>(medals.width / MEDAL_COLUMNS),
                      static_cast<uint16_t>(medals.height / MEDAL_ROWS), info);
        return;
    }
    default:
        // Cells in groups 1, 4 and 5, cells from 32 on, and any other group are drawn as they are.
        trackDrawCell(*file, info);
        return;
    }
}

void C100MDirector::medalCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C100MDirector*>(user);
    const CDldFile* const file = self->m_layouts[RESULT_FILE];
    CDldCell medals;
    if (file == nullptr || !readHudCell(file, GLYPH_MEDALS, medals)) {
        return;
    }
    // The cell comes from lane 0's raw place, without the tie or lost-game changes made in
    // resultCallback; place 3 is used if lane 0 is absent.
    int32_t place = 3;
    for (const PlaceRow& row : self->m_places) {
        if (row.lane == 0) {
            place = row.place >= 0 && row.place < 4 ? row.place : 3;
        }
    }
    drawGlyphPart(*file, GLYPH_MEDALS, MEDAL_CELL[place][0], MEDAL_CELL[place][1],
                  static_cast<uint16_t>(medals.width / MEDAL_COLUMNS),
                  static_cast<uint16_t>(medals.height / MEDAL_ROWS), info);
}

void C100MDirector::onUpdate(const float dt) {
    m_layout.update(dt);
    // Element 0's frames place the others from here too, so that the places do not wait for a
    // drawn frame.
    m_layout.visitCells(0, framesOnlyCallback, this);
    // The result frames are visited only while the result element is shown.
    if (m_layout.isShown(RESULT_ELEMENT)) {
        m_layout.visitCells(RESULT_ELEMENT, resultFramesOnlyCallback, this);
    }
    // Each timer display follows the race clock only until its runner has finished.
    if (!m_records[0].finished) {
        m_layout.time(0)->setValue(m_raceClock / 1000.0f, false);
    }
    if (isBattle() && !m_records[1].finished) {
        m_layout.time(1)->setValue(m_raceClock / 1000.0f, false);
    }
    m_pHud->update(dt);
    // The camera paths step with the race's frame, not with drawing: the introduction waits
    // for its path's end, which a frame left undrawn must not hold back. Drawing then finds
    // them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    cameras->setPause(true);
}

void C100MDirector::onRender(float) {
    // The elements are drawn first, then the timers, the result rows and, last and on top, the
    // heads-up.
    m_layout.drawElements();
    m_layout.time(0)->draw();
    // The second timer drawn is display 1 in battle mode and display 2 in single mode.
    m_layout.time(isBattle() ? 1 : 2)->draw();
    const uint32_t rows = isBattle() ? 2 : NR_LANES;
    for (uint32_t i = 0; i < rows; ++i) {
        // Two rows are drawn in battle mode and NR_LANES in single mode.
        m_layout.resultRow(i)->draw();
    }
    m_pHud->draw();
}
