// The 100 m's heads-up controller: the elements, their draw callbacks (the race panel's frames,
// the result board, the place medal), the live times and the result rows.
#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/ManifestRows.h"

using namespace sprint100m;

namespace {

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

// Cells the callbacks look for.
constexpr uint32_t CELL_TIMER_P1 = 96;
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
    trackDrawCellPart(file, glyph, column * width, row * height, width, height, info);
}

} // namespace

C100MHud::C100MHud(C100MDirector& director) : m_director(director) {
    m_panel = std::make_unique<CEventHud>(EVENT);
}

C100MHud::~C100MHud() = default;

void C100MHud::load() {
    m_layout.createScores();
    m_panel->load();
}

bool C100MHud::createElements() {
    namespace rows = manifest_row::sprint100m;
    static_assert(std::size(rows::LAYOUT_ROWS) == NR_FILES);
    for (uint32_t f = 0; f < std::size(rows::LAYOUT_ROWS); ++f) {
        m_files[f] = findHudLayout(rows::LAYOUT_ROWS[f]);
    }
    const CDldCellCallback callbacks[] = {nullptr, timerFrameCallback, trackSkipCell,
                                          resultCallback, medalCallback};
    if (!m_layout.createElements(NR_LIST_ELEMENTS, ELEMENTS, NR_ELEMENTS, m_files, callbacks,
                                 this)) {
        return false;
    }
    m_layout.createDisplays(EVENT, m_director.isBattle(), m_files[RESULT_FILE]);
    return true;
}

void C100MHud::createPanel() {
    m_panel->create();
    const CGameWork& work = CGameWork::getInstance();
    m_panel->setPlayerValue(work.getCharacter(0), 0);
    if (m_director.isBattle()) {
        m_panel->setPlayerValue(work.getCharacter(1), 1);
    }
}

void C100MHud::release() {
    m_layout.release();
    m_panel->release();
}

void C100MHud::showMedal() {
    m_layout.play(element::MEDAL, layer::MEDAL, PLAY_ONCE_HIDE);
    m_layout.move(element::MEDAL, m_medalX, m_medalY);
}

bool C100MHud::placeByFrame(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    switch (info.cell) {
    case CELL_TIMER_P1:
    case CELL_TIMER_P2: {
        const uint32_t p = info.cell - CELL_TIMER_P1;
        m_layout.move(element::TIMER_1 + p, place.x, place.y);
        if (CScoreBase* const timer = m_layout.time(p); timer != nullptr) {
            timer->setPosition(place.x + TIMER_OFFSET_X, place.y + TIMER_OFFSET_Y);
        }
        return true;
    }
    case CELL_FRAME_P1:
    case CELL_FRAME_P2:
        m_layout.move(element::CLOCK_1 + info.cell - CELL_FRAME_P1, place.x, place.y);
        return true;
    default:
        return false;
    }
}

void C100MHud::timerFrameCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C100MHud*>(user);
    if (self->placeByFrame(info)) {
        return;
    }
    if (const CDldFile* const file = self->m_files[ELEMENTS[0].file];
        file != nullptr && !CTrackLayout::drawRaceTitle(*file, EVENT, info)) {
        trackDrawCell(*file, info);
    }
}

void C100MHud::framesOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C100MHud*>(user)->placeByFrame(info);
}

bool C100MHud::placeByResultFrame(const CDldCellInfo& info) {
    const uint32_t i = info.cell % 4;
    if (i >= (m_director.isBattle() ? 2 : NR_LANES)) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    if (info.cell >= CELL_ROW_PLACES && info.cell < CELL_ROW_PLACES + 4) {
        if (CResultScore* const row = m_layout.resultRow(i); row != nullptr) {
            row->setPosition(place.x, place.y);
            row->setScale(place.scaleX, place.scaleX);
        }
        return true;
    }
    if (info.cell >= CELL_MEDALS && info.cell < CELL_MEDALS + 4 &&
        m_director.getPlaceTable()[i].lane == 0) {
        m_medalX = place.x;
        m_medalY = place.y;
    }
    return false;
}

void C100MHud::resultFramesOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C100MHud*>(user)->placeByResultFrame(info);
}

void C100MHud::resultCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C100MHud*>(user);
    const C100MDirector& race = self->m_director;
    const CDldFile* const file = self->m_files[RESULT_FILE];
    if (file == nullptr) {
        return;
    }
    const uint32_t rows = race.isBattle() ? 2 : NR_LANES;
    const uint32_t cell = info.cell;
    const uint32_t i = cell % 4;
    const uint32_t group = cell / 4;
    const bool perRow = cell < 32 && group != 1 && group != 4 && group != 5;
    if (perRow && i >= rows) {
        return;
    }
    const C100MDirector::PlaceRow& row = race.getPlaceTable()[i];
    CDldCell size;
    switch (group) {
    case 0: { // the row plates; player 1's row of the single-mode board takes the highlighted
              // plate, which lies a row's height further down the art
        CDldCell first;
        if (readHudCell(file, GLYPH_ROW, size)) {
            const uint32_t shift =
                !race.isBattle() && row.lane == 0 && readHudCell(file, GLYPH_ROW_HEIGHT, first)
                    ? first.height
                    : 0;
            trackDrawCellPart(*file, GLYPH_ROW, 0, shift, size.width, size.height, info);
        }
        return;
    }
    case 2: // the runners' portraits
        if (readHudCell(file, GLYPH_ICON_SIZE, size)) {
            const int32_t c = race.getLaneCharacter(static_cast<uint32_t>(row.lane));
            const auto character = static_cast<uint32_t>(c >= 0 && c < 10 ? c : 0);
            drawGlyphPart(*file, GLYPH_PORTRAITS, character % PORTRAIT_COLUMNS,
                          character / PORTRAIT_COLUMNS, size.width, size.height, info);
        }
        return;
    case 3: // the result rows' places
        self->placeByResultFrame(info);
        return;
    case 6: // whose row it is: player 1, player 2, a computer runner
        if (readHudCell(file, GLYPH_LABEL_SIZE, size)) {
            const uint32_t which = row.lane == 0 ? 0 : (row.lane == 1 && race.isBattle() ? 1 : 2);
            drawGlyphPart(*file, GLYPH_LABELS, 0, which, size.width, size.height, info);
        }
        return;
    case 7: { // the medals
        CDldCell medals;
        if (!readHudCell(file, GLYPH_MEDALS, medals)) {
            return;
        }
        int32_t place = row.place >= 0 && row.place < 4 ? row.place : 3;
        const bool lostSingle = !race.isBattle() && !race.hasPlayer1Won();
        uint32_t column = MEDAL_CELL[place][0];
        uint32_t line = MEDAL_CELL[place][1];
        if (race.isTie()) {
            place = 0;
            column = MEDAL_CELL[0][0];
            line = MEDAL_CELL[0][1];
        } else if (lostSingle && place == 0) {
            column = 1;
            line = 0;
        }
        self->placeByResultFrame(info);
        if (row.lane == 0 && info.layer == MEDAL_LAYER_HIDDEN) {
            return;
        }
        drawGlyphPart(*file, GLYPH_MEDALS, column, line,
                      static_cast<uint16_t>(medals.width / MEDAL_COLUMNS),
                      static_cast<uint16_t>(medals.height / MEDAL_ROWS), info);
        return;
    }
    default:
        trackDrawCell(*file, info);
        return;
    }
}

void C100MHud::medalCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const C100MHud*>(user);
    const CDldFile* const file = self->m_files[RESULT_FILE];
    CDldCell medals;
    if (file == nullptr || !readHudCell(file, GLYPH_MEDALS, medals)) {
        return;
    }
    int32_t place = 3;
    for (const C100MDirector::PlaceRow& row : self->m_director.getPlaceTable()) {
        if (row.lane == 0) {
            place = row.place >= 0 && row.place < 4 ? row.place : 3;
        }
    }
    drawGlyphPart(*file, GLYPH_MEDALS, MEDAL_CELL[place][0], MEDAL_CELL[place][1],
                  static_cast<uint16_t>(medals.width / MEDAL_COLUMNS),
                  static_cast<uint16_t>(medals.height / MEDAL_ROWS), info);
}

void C100MHud::update(const float dt) {
    m_layout.update(dt);
    // The race panel's frames place the others from here too, so that the places do not wait
    // for a drawn frame.
    m_layout.visitCells(element::PANEL, framesOnlyCallback, this);
    if (m_layout.isShown(element::RESULT)) {
        m_layout.visitCells(element::RESULT, resultFramesOnlyCallback, this);
    }
    m_panel->update(dt);
}

void C100MHud::draw() {
    const bool battle = m_director.isBattle();
    m_layout.drawElements();
    m_layout.time(0)->draw();
    m_layout.time(battle ? 1 : CTrackLayout::TIME_BEST)->draw();
    const uint32_t rows = battle ? 2 : NR_LANES;
    for (uint32_t i = 0; i < rows; ++i) {
        m_layout.resultRow(i)->draw();
    }
    m_panel->draw();
}
