// The 110 m's heads-up controller: the elements, their draw callbacks (the race panel's anchors,
// the result table, the place mark), the live times and the result scores.
#include "dorvanex/events/track/hurdles/C110MHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/ManifestRows.h"

using namespace hurdles110;

namespace {

enum Callback : uint32_t { NONE, PANEL, RESULT, PLACE };

constexpr uint32_t fileOf(const LayoutFile f) {
    return static_cast<uint32_t>(f);
}

// {file, first layer, priority, draw callback} by element.
constexpr CTrackLayout::Element ELEMENTS[element::COUNT] = {
    {fileOf(LayoutFile::PANEL), 0, 3, PANEL},     {fileOf(LayoutFile::CAPTION), 30, 3, NONE},
    {fileOf(LayoutFile::CAPTION), 30, 3, NONE},   {fileOf(LayoutFile::PANEL), 61, 2, NONE},
    {fileOf(LayoutFile::PROMPT), 23, 2, NONE},    {fileOf(LayoutFile::PROMPT), 22, 2, NONE},
    {fileOf(LayoutFile::RESULT), 16, 19, RESULT}, {fileOf(LayoutFile::RESULT), 28, 20, NONE},
    {fileOf(LayoutFile::RESULT), 28, 20, PLACE},  {fileOf(LayoutFile::PANEL), 61, 2, NONE},
    {fileOf(LayoutFile::PANEL), 61, 2, NONE},     {fileOf(LayoutFile::PANEL), 61, 1, NONE},
    {fileOf(LayoutFile::PANEL), 61, 1, NONE},
};

// A live time's place from its plate's anchor.
constexpr float SCORE_OFFSET_X = 65.0f;
constexpr float SCORE_OFFSET_Y = 22.0f;

// Cells the callbacks look for: the race panel's anchors, the result table's groups of four
// (one a row) and the art they cut from.
constexpr uint32_t CELL_NAME_P1 = 96;
constexpr uint32_t CELL_NAME_P2 = 97;
constexpr uint32_t CELL_CLOCK_P1 = 98;
constexpr uint32_t CELL_CLOCK_P2 = 99;
constexpr uint32_t CELL_PLACE = 28;
constexpr uint32_t CELL_TIMES = 12;
constexpr uint32_t CELL_ROW_HEIGHT = 0;
constexpr uint32_t CELL_ROW = 49;
constexpr uint32_t CELL_PLACES = 51;
constexpr uint32_t CELL_PORTRAITS = 52;
constexpr uint32_t CELL_LABELS = 65;
constexpr uint32_t CELL_SHEET_SIZE = 8;
constexpr uint32_t CELL_LABEL_SIZE = 24;
constexpr uint32_t CELLS_PER_GROUP = 4;
constexpr uint32_t PORTRAIT_COLUMNS = 3;
constexpr uint32_t NR_CHARACTERS = 10;

} // namespace

C110MHud::C110MHud(C110MDirector& director) : m_director(director) {}

C110MHud::~C110MHud() = default;

const CDldFile* C110MHud::file(const LayoutFile f) const {
    return m_files[fileOf(f)];
}

void C110MHud::load() {
    m_panel = std::make_unique<CEventHud>(EVENT);
    m_layout.createScores();
    m_panel->load();
}

bool C110MHud::create() {
    for (uint32_t f = 0; f < NR_LAYOUT_FILES; ++f) {
        m_files[f] = findHudLayout(manifest_row::hurdles::LAYOUT_ROWS[f]);
    }
    const CDldCellCallback callbacks[] = {nullptr, panelCallback, resultCallback, placeCallback};
    if (!m_layout.createElements(element::COUNT, ELEMENTS, element::COUNT, m_files, callbacks,
                                 this)) {
        return false;
    }
    m_layout.createDisplays(EVENT, m_director.isBattle(), m_files[fileOf(LayoutFile::RESULT)]);
    m_panel->create();
    const CGameWork& work = CGameWork::getInstance();
    m_panel->setPlayerValue(work.getCharacter(0), 0);
    if (m_director.isBattle()) {
        m_panel->setPlayerValue(work.getCharacter(1), 1);
    }
    return true;
}

void C110MHud::release() {
    m_layout.release();
    if (m_panel) {
        m_panel->release();
        m_panel.reset();
    }
}

void C110MHud::showPlaceMark() {
    m_layout.play(element::PLACE_MARK, layer::PLACE_MARK, PLAY_LOOP);
    m_layout.move(element::PLACE_MARK, m_placeX, m_placeY);
}

void C110MHud::showResultRows(const uint32_t rows) {
    for (uint32_t n = 0; n < rows; ++n) {
        m_layout.resultRow(n)->setVisible(true);
        m_layout.resultRow(n)->setValue(m_director.getFinisherTime(n));
    }
}

void C110MHud::hideResultRows() {
    const uint32_t rows = m_director.isBattle() ? 2 : CTrackLayout::NR_RESULT_ROWS;
    for (uint32_t i = 0; i < rows; ++i) {
        m_layout.resultRow(i)->setVisible(false);
    }
}

bool C110MHud::placeByPanel(const CDldCellInfo& info) {
    const HudPlace place = getHudPlace(*info.matrix);
    switch (info.cell) {
    case CELL_NAME_P1:
    case CELL_NAME_P2: {
        const uint32_t p = info.cell - CELL_NAME_P1;
        m_layout.move(element::TIMER_1 + p, place.x, place.y);
        m_layout.time(p)->setPosition(place.x + SCORE_OFFSET_X, place.y + SCORE_OFFSET_Y);
        return true;
    }
    case CELL_CLOCK_P1:
    case CELL_CLOCK_P2:
        m_layout.move(element::CLOCK_1 + info.cell - CELL_CLOCK_P1, place.x, place.y);
        return true;
    default:
        return false;
    }
}

void C110MHud::panelCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C110MHud*>(user);
    if (self->placeByPanel(info)) {
        return;
    }
    if (const CDldFile* const panel = self->file(LayoutFile::PANEL);
        panel != nullptr && !CTrackLayout::drawRaceTitle(*panel, EVENT, info)) {
        trackDrawCell(*panel, info);
    }
}

void C110MHud::panelOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C110MHud*>(user)->placeByPanel(info);
}

void C110MHud::drawPlace(const CDldCellInfo& info, const int32_t p, const bool lost) const {
    const CDldFile* const result = file(LayoutFile::RESULT);
    CDldCell sheet;
    if (result == nullptr || !readHudCell(result, CELL_PLACES, sheet)) {
        return;
    }
    // The sheet: three marks a line, first, first-lost and second above, fourth and third below.
    const uint32_t w = sheet.width;
    const uint32_t h = sheet.height;
    uint32_t x = 0;
    switch (p) {
    case 0:
        x = lost ? w / 3 : 0;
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
    trackDrawCellPart(*result, CELL_PLACES, x, p < 2 ? 0 : h / 2, w / 3, h / 2, info);
}

void C110MHud::placeCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const C110MHud*>(user);
    if (info.cell != CELL_PLACE) {
        return;
    }
    const int32_t place = self->m_director.getPlace(0);
    self->drawPlace(info, place > 0 ? place - 1 : 3, self->m_director.getFinisher(0) != 0);
}

bool C110MHud::placeByResultFrame(const CDldCellInfo& info) {
    const uint32_t r = info.cell % CELLS_PER_GROUP;
    if (r >= (m_director.isBattle() ? 2 : NR_ROWS)) {
        return false;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    if (info.cell >= CELL_TIMES && info.cell < CELL_TIMES + CELLS_PER_GROUP) {
        if (CResultScore* const row = m_layout.resultRow(r); row != nullptr) {
            row->setPosition(place.x, place.y);
        }
        return true;
    }
    if (info.cell >= CELL_PLACE && info.cell < CELL_PLACE + CELLS_PER_GROUP &&
        static_cast<int32_t>(r) == m_director.getPlace(0) - 1) {
        m_placeX = place.x;
        m_placeY = place.y;
    }
    return false;
}

void C110MHud::resultFramesOnlyCallback(const CDldCellInfo& info, void* const user) {
    static_cast<C110MHud*>(user)->placeByResultFrame(info);
}

void C110MHud::resultCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<C110MHud*>(user);
    const C110MDirector& race = self->m_director;
    const CDldFile* const result = self->file(LayoutFile::RESULT);
    if (result == nullptr) {
        return;
    }
    const uint32_t cell = info.cell;
    const uint32_t group = cell / CELLS_PER_GROUP;
    const uint32_t rows = race.isBattle() ? 2 : NR_ROWS;
    const uint32_t r = cell % CELLS_PER_GROUP;
    const bool perRow = cell <= 15 || (cell >= 24 && cell <= 31);
    if (perRow && (group == 0 || group == 2 || group == 3 || group >= 6) && r >= rows) {
        return;
    }
    const int32_t finisher = race.getFinisher(r);
    const int32_t p1Place = race.getPlace(0) - 1;
    const bool p1Lost = race.getFinisher(0) != 0;
    CDldCell size;
    switch (group) {
    case 0: { // place rows; player 1's takes the highlighted plate, a row's height further down
        if (readHudCell(result, CELL_ROW, size)) {
            CDldCell first;
            const uint32_t shift = !race.isBattle() && static_cast<int32_t>(r) == p1Place &&
                                           readHudCell(result, CELL_ROW_HEIGHT, first)
                                       ? first.height
                                       : 0;
            trackDrawCellPart(*result, CELL_ROW, 0, shift, size.width, size.height, info);
        }
        return;
    }
    case 2: // portraits
        if (finisher >= 0 && readHudCell(result, CELL_SHEET_SIZE, size)) {
            const int32_t c = race.getCharacterOf(static_cast<uint32_t>(finisher));
            const auto character =
                static_cast<uint32_t>(c >= 0 && c < static_cast<int32_t>(NR_CHARACTERS) ? c : 0);
            trackDrawCellPart(*result, CELL_PORTRAITS, (character % PORTRAIT_COLUMNS) * size.width,
                              (character / PORTRAIT_COLUMNS) * size.height, size.width, size.height,
                              info);
        }
        return;
    case 3: // times
        self->placeByResultFrame(info);
        return;
    case 6: // runner labels, stacked in the art: player 1, player 2, computer
        if (finisher >= 0 && readHudCell(result, CELL_LABEL_SIZE, size)) {
            const uint32_t which = finisher == 0 ? 0 : (race.isBattle() ? 1 : 2);
            trackDrawCellPart(*result, CELL_LABELS, 0, which * size.height, size.width, size.height,
                              info);
        }
        return;
    case 7: // place marks
        self->placeByResultFrame(info);
        if (static_cast<int32_t>(r) == p1Place && !race.isBattle() &&
            info.layer == layer::RESULT_SHOW) {
            return;
        }
        if (race.isBattle()) {
            self->drawPlace(info, race.isDraw() ? 0 : static_cast<int32_t>(r), race.isDraw());
        } else {
            self->drawPlace(info, static_cast<int32_t>(r), p1Lost);
        }
        return;
    default:
        trackDrawCell(*result, info);
        return;
    }
}

void C110MHud::update(const float dt) {
    m_layout.update(dt);
    // The panel element places the others from here too, so that the places do not wait for a
    // drawn frame.
    m_layout.visitCells(element::PANEL, panelOnlyCallback, this);
    if (m_layout.isShown(element::RESULT)) {
        m_layout.visitCells(element::RESULT, resultFramesOnlyCallback, this);
    }
    m_panel->update(dt);
}

void C110MHud::draw(const bool timesVisible) {
    m_layout.drawElements();
    m_panel->draw();
    if (timesVisible) {
        m_layout.time(0)->draw();
        m_layout.time(m_director.isBattle() ? 1 : CTrackLayout::TIME_BEST)->draw();
    }
    const uint32_t rows = m_director.isBattle() ? 2 : NR_ROWS;
    for (uint32_t i = 0; i < rows; ++i) {
        m_layout.resultRow(i)->draw();
    }
}
