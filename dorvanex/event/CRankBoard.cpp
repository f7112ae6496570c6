/*
 * Runs an event's rank board as a timed sequence over one layout layer and fills in its face,
 * badge and row-position cells through a draw callback. `start` builds a one-element list holding
 * the board's layer and sets up the score rows. `setRecords` then `show` begin the intro. Each
 * frame, `update` moves Intro, Hold, Outro and back to Idle by switching among the board's three
 * layers. `draw` renders the list, and renders the rows only once the layer's callback has
 * reported their positions through `m_rowsShown`.
 */
#include "dorvanex/event/CRankBoard.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/scene/CResourceManager.h"

namespace {

constexpr uint32_t BOARD_ELEMENTS = 1;
constexpr uint32_t LARGE_DIGITS = 5;
constexpr uint32_t SMALL_DIGITS = 2;
// Cell ids of the board's callback.
constexpr uint32_t ID_ROW = 4;
constexpr uint32_t ID_BADGE = 8;
constexpr uint32_t ID_END = 12;
constexpr int32_t NR_BADGE_ROWS = 3;
constexpr int32_t NR_FACES = 11;

} // namespace

void requestRankBoardLayout() {
    static const CResourceManager::Pair LIST[] = {
        {static_cast<int32_t>(hud::BOARD_LAYOUT_ROW), KIND_LAYOUT}, {0, 0}};
    CResourceManager::getInstance()->requestList(LIST, CResourceManager::BANK_CHAPTER);
}

CRankBoard::CRankBoard(const uint32_t board, const float limitMs, const CRankRecord* const records,
                       const uint32_t count)
    : m_board(board), m_limit(limitMs) {
    // A null `records` keeps the default rows: badge 4 draws as COM and face 10 is the empty row.
    if (records != nullptr) {
        for (uint32_t i = 0; i < count && i < NR_ROWS; ++i) {
            m_records[i] = records[i];
        }
    }
}

CRankBoard::~CRankBoard() {
    releaseElementList();
}

bool CRankBoard::createElementList() {
    releaseElementList();
    return CDldElementList::create(BOARD_ELEMENTS, &m_pList);
}

// Resetting the state to Idle and clearing `m_rowsShown` means a released board neither updates
// nor draws stale rows until `start` and `show` run again.
void CRankBoard::releaseElementList() {
    for (CRankScore& row : m_rows) {
        row.release();
    }
    m_pLayer = nullptr;
    dldRelease(m_pList);
    m_state = State::Idle;
    m_rowsShown = false;
}

void CRankBoard::setRecords(const CRankRecord* const records, const uint32_t count) {
    if (records != nullptr) {
        for (uint32_t i = 0; i < count && i < NR_ROWS; ++i) {
            m_records[i] = records[i];
        }
    }
    m_hasData = true;
}

void CRankBoard::start(const bool largeRows, CDldFile* layout) {
    if (layout == nullptr) {
        layout = findHudLayout(hud::BOARD_LAYOUT_ROW);
    }
    // A second start builds the board afresh rather than looking for room in the old list.
    if (m_pList == nullptr || m_pLayer != nullptr) {
        createElementList();
    }
    m_pLayer = nullptr;
    // The layer at `first + 2` (the outro) must exist. At three layers per board, board 2 uses
    // layers 6 to 8 and needs a layout with more than 8 layers.
    if (m_pList != nullptr && layout != nullptr && m_pList->getCapacity() > 0) {
        const uint32_t first = m_board * hud::BOARD_LAYERS_PER_BOARD;
        // A board number whose layers the layout lacks makes no layer.
        if (first + 2 < layout->getTables().getLayerCount()) {
            CDldElement* const e = m_pList->addLayer(layout, first, hud::BOARD_DEPTH);
            m_pLayer = e != nullptr ? e->getLayer() : nullptr;
        }
        // The callback keeps `this` as its user pointer; the destructor drops the list before the
        // board goes away.
        if (m_pLayer != nullptr) {
            m_pLayer->setUserCallback(&cellCallback, this);
        }
    }
    for (CRankScore& row : m_rows) {
        row.createFromLayout(largeRows ? LARGE_DIGITS : SMALL_DIGITS, layout);
        row.setVisible(false);
    }
}

// Offsets 0, 1 and 2 pick the intro, hold and outro layers of this board within the one element.
void CRankBoard::playLayer(const uint32_t offset, const uint32_t endMode) {
    if (m_pLayer != nullptr) {
        m_pLayer->setIndex(m_board * hud::BOARD_LAYERS_PER_BOARD + offset);
        m_pLayer->play(endMode);
    }
}

bool CRankBoard::isLayerEnded() const {
    // No layer: nothing to wait for.
    return m_pLayer == nullptr || m_pLayer->isEnd();
}

void CRankBoard::show() {
    if (!m_hasData) {
        return;
    }
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        m_rows[r].setVisible(true);
        m_rows[r].setValue(m_records[r].value, false);
    }
    // The timer starts here and also runs through the intro, so the hold's limit counts from the
    // show. With a 3000 ms limit and a 500 ms intro, the hold lasts about 2500 ms.
    m_timer = 0.0f;
    m_state = State::Intro;
    playLayer(0, CDldLayer::END_STOP);
}

bool CRankBoard::update(const float dt, const bool skip) {
    if (m_state == State::Idle) {
        return false;
    }
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
    switch (m_state) {
    case State::Intro:
        m_timer += dt;
        if (isLayerEnded()) {
            m_state = State::Hold;
            playLayer(1, CDldLayer::END_LOOP);
        }
        break;
    case State::Hold:
        m_timer += dt;
        if (m_timer >= m_limit || skip) {
            m_state = State::Outro;
            playLayer(2, CDldLayer::END_HIDE);
        }
        break;
    // No timer runs here; the board leaves only when the outro layer ends, or at once without a
    // layer.
    case State::Outro:
        if (isLayerEnded()) {
            for (CRankScore& row : m_rows) {
                row.setVisible(false);
            }
            m_rowsShown = false;
            m_timer = 0.0f;
            // Clearing the data means the next `show` does nothing until `setRecords` is called
            // again.
            m_hasData = false;
            m_state = State::Idle;
            return false;
        }
        break;
    case State::Idle:
        return false;
    }
    return true;
}

void CRankBoard::draw() {
    if (m_state != State::Idle && m_pList != nullptr) {
        m_pList->drawAll();
    }
    // Rows draw only after the layer's callback has placed them, which happens when the layer
    // draws cell 4. Before that, their positions would be unset.
    if (m_rowsShown) {
        for (CRankScore& row : m_rows) {
            row.draw();
        }
    }
}

// Ids 0..3 draw row r's face, 4..7 place row r (4 also marks the rows placed), 8..11 draw row
// r's badge; every other cell draws as it is.
void CRankBoard::cellCallback(const CDldCellInfo& info, void* const user) {
    CRankBoard* const self = static_cast<CRankBoard*>(user);
    const CDldFile* const file = self->m_pLayer != nullptr ? self->m_pLayer->getFile() : nullptr;
    if (file == nullptr || info.info == nullptr || info.matrix == nullptr) {
        return;
    }
    if (info.cell >= ID_END) {
        dldDrawCellById(*file, info.cell, *info.info, *info.matrix, info.clip);
        return;
    }
    // The cell id modulo 4 gives the row. For example, cell 9 is row 1's badge and cell 2 is row
    // 2's face.
    const uint32_t r = info.cell % NR_ROWS;
    const CRankRecord& record = self->m_records[r];
    // Placement cells only record where the layer puts each row; they draw nothing themselves.
    if (info.cell >= ID_ROW && info.cell < ID_BADGE) {
        if (info.cell == ID_ROW) {
            self->m_rowsShown = true;
        }
        const HudPlace place = getHudPlace(*info.matrix);
        self->m_rows[r].setPosition(place.x, place.y);
        return;
    }
    CDldCell step;
    CDldCell sheet;
    CDldCell cell;
    if (info.cell < ID_ROW) {
        // A face outside 0 to 10, or a layout missing the face size or sheet cell, leaves the cell
        // undrawn. Face n sits at column n % `FACE_COLUMNS` and line n / `FACE_COLUMNS` of the
        // sheet.
        if (record.secondId < 0 || record.secondId >= NR_FACES ||
            !readHudCell(file, hud::BOARD_CELL_FACE_SIZE, step) ||
            !readHudCell(file, hud::BOARD_CELL_FACES, sheet)) {
            return;
        }
        const int32_t column = record.secondId % static_cast<int32_t>(hud::FACE_COLUMNS);
        const int32_t line = record.secondId / static_cast<int32_t>(hud::FACE_COLUMNS);
        cell = {sheet.texture, static_cast<uint16_t>(sheet.x + column * step.width),
                static_cast<uint16_t>(sheet.y + line * step.height), step.width, step.height};
    } else {
        if (!readHudCell(file, hud::BOARD_CELL_BADGE_H, step) ||
            !readHudCell(file, hud::BOARD_CELL_BADGES, sheet)) {
            return;
        }
        const int32_t line =
            record.firstId == 0 || record.firstId == 1 ? record.firstId : NR_BADGE_ROWS - 1;
        cell = {sheet.texture, sheet.x, static_cast<uint16_t>(sheet.y + line * step.height),
                sheet.width, step.height};
    }
    dldDrawCell(*file, cell, *info.info, *info.matrix, info.clip);
}
