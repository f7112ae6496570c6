/*
 * Builds and runs its own list of seven HUD layer slots for the table tennis event, and reads the
 * score and play time from the owning director at draw time. create builds the element list once,
 * adding one layer per slot from SLOT_ROWS that is updated but not drawn. playLayer and hideLayer
 * then turn drawing on and off, while update and draw step and draw the whole list. The callbacks
 * reach this object and their slot through a Context. They draw the score pieces, the time digits
 * and the banner piece, and the follower's anchors move the score and time slots. A slot whose
 * layout or layer could not be made keeps a null element: setPriority, setPosition and drawing
 * skip it, and isLayerEnd reports it ended.
 */
#include "dorvanex/events/arena/tabletennis/CPingPangHudLayout.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"

#include <algorithm>
#include <array>

namespace {

using Callback = void (*)(const CDldCellInfo&, void*);

// Layout rows of the resident bank.
constexpr uint32_t LAYOUT_BUTTONS = 56;
constexpr uint32_t LAYOUT_GAUGES = 50;
constexpr uint32_t LAYOUT_BANNERS = 73;

// One row per slot, giving the layout to search, the layer index it starts at and its draw
// priority.
struct SlotRow {
    uint32_t layout;
    int32_t layer;
    uint32_t priority;
};
// Slot: layout, first layer, priority.
constexpr SlotRow SLOT_ROWS[CPingPangHudLayout::NR_SLOTS] = {
    {LAYOUT_BUTTONS, 30, 19}, {LAYOUT_GAUGES, 56, 21}, {LAYOUT_BANNERS, 34, 19},
    {LAYOUT_GAUGES, 54, 20},  {LAYOUT_GAUGES, 56, 21}, {LAYOUT_GAUGES, 58, 21},
    {LAYOUT_GAUGES, 57, 21},
};
// Slot s takes row SLOT_ROWS[s], so these indices must match the positions of their rows.
constexpr uint32_t SLOT_FOLLOWER = 1;
constexpr uint32_t SLOT_BANNER = 2;
constexpr uint32_t SLOT_TIME = 5;
constexpr uint32_t SLOT_SCORE = 6;

// The panel's anchors: the cell and the slot it carries.
constexpr uint32_t ANCHOR_SCORE = 76;
constexpr uint32_t ANCHOR_TIME = 77;
// Score: the two players' cells and the sheet of the numbers 0..5.
constexpr uint32_t CELL_SCORE[2] = {119, 120};
constexpr uint32_t CELL_SCORE_SHEET = 150;
constexpr uint32_t SCORE_PIECES = 6;
// Time: four digit cells and the digit sheet (its lower half, 20 pixels a digit).
constexpr uint32_t CELL_TIME_FIRST = 115;
constexpr uint32_t CELL_TIME_SHEET = 169;
constexpr uint16_t TIME_DIGIT_WIDTH = 20;
// The banner's reading piece.
constexpr uint32_t CELL_BANNER_ELEMENT = 1;
constexpr uint32_t CELL_BANNER_STRIP = 12;
constexpr uint32_t BANNER_PIECE = 4;
constexpr uint32_t BANNER_PIECES = 9;

// Every draw path checks this before it dereferences the matrix and the cell info.
bool drawable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

} // namespace

// The contexts are members, so the user pointers given to the layers in create point into this
// object.
CPingPangHudLayout::CPingPangHudLayout(const CPingPangDirector* const owner) : m_pOwner(owner) {
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        m_contexts[s] = {this, s};
    }
}

CPingPangHudLayout::~CPingPangHudLayout() {
    release();
}

// A second call returns true without rebuilding anything. False means only that the list could not
// be made; missing layouts or layers leave their slots empty and still return true.
bool CPingPangHudLayout::create() {
    if (m_pList != nullptr) {
        return true;
    }
    if (!CDldElementList::create(NR_SLOTS, &m_pList)) {
        return false;
    }
    for (uint32_t s = 0; s < NR_SLOTS; ++s) {
        const SlotRow& row = SLOT_ROWS[s];
        CDldFile* const file = findHudLayout(row.layout);
        if (file == nullptr) {
            continue;
        }
        Slot& slot = m_slots[s];
        slot.element = m_pList->addLayer(file, static_cast<uint32_t>(row.layer), row.priority);
        if (slot.element == nullptr) {
            continue;
        }
        slot.file = file;
        slot.layer = row.layer;
        // The layer keeps updating but stays undrawn until playLayer turns drawing on.
        slot.element->enableUpdate();
        slot.element->disableDraw();
        Callback callback = nullptr;
        switch (s) {
        case SLOT_FOLLOWER:
            callback = followerCallback;
            break;
        case SLOT_BANNER:
            callback = bannerCallback;
            break;
        case SLOT_TIME:
            callback = timeCallback;
            break;
        case SLOT_SCORE:
            callback = scoreCallback;
            break;
        default:
            break;
        }
        // Slots 0, 3 and 4 get no user callback.
        if (callback != nullptr) {
            slot.element->getLayer()->setUserCallback(callback, &m_contexts[s]);
        }
    }
    return true;
}

void CPingPangHudLayout::release() {
    // The slots are reset before the list goes, so no slot keeps an element from the released
    // list.
    for (Slot& slot : m_slots) {
        slot = Slot();
    }
    if (m_pList != nullptr) {
        dldRelease(m_pList);
    }
}

void CPingPangHudLayout::update(const float dt) {
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CPingPangHudLayout::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

// A bad slot or a negative layer is ignored. The layer and the playing flag are recorded even when
// the element is null, so getShownLayer still reports that layer.
void CPingPangHudLayout::playLayer(const uint32_t s, const int32_t layer, const uint32_t mode) {
    if (s >= NR_SLOTS || layer < 0) {
        return;
    }
    Slot& slot = m_slots[s];
    slot.layer = layer;
    slot.playing = true;
    if (slot.element == nullptr) {
        return;
    }
    CDldLayer* const l = slot.element->getLayer();
    l->setIndex(static_cast<uint32_t>(layer));
    l->play(mode);
    slot.element->enableDraw();
}

// Only drawing stops. Clearing the flag makes isLayerEnd report true and getShownLayer report -1.
void CPingPangHudLayout::hideLayer(const uint32_t s) {
    if (s >= NR_SLOTS) {
        return;
    }
    m_slots[s].playing = false;
    if (m_slots[s].element != nullptr) {
        m_slots[s].element->disableDraw();
    }
}

// True for a bad index, an empty slot or a slot that is not playing; otherwise the layer itself
// decides.
bool CPingPangHudLayout::isLayerEnd(const uint32_t s) const {
    if (s >= NR_SLOTS || m_slots[s].element == nullptr || !m_slots[s].playing) {
        return true;
    }
    return m_slots[s].element->getLayer()->isEnd();
}

bool CPingPangHudLayout::isLayerPlaying(const uint32_t s) const {
    return s < NR_SLOTS && m_slots[s].playing;
}

void CPingPangHudLayout::setPriority(const uint32_t s, const uint32_t priority) {
    if (s < NR_SLOTS && m_slots[s].element != nullptr) {
        m_slots[s].element->setPriority(priority);
    }
}

void CPingPangHudLayout::setPosition(const uint32_t s, const float x, const float y) {
    if (s < NR_SLOTS && m_slots[s].element != nullptr) {
        m_slots[s].element->getLayer()->getTransform().setPosition(x, y);
    }
}

int32_t CPingPangHudLayout::getShownLayer(const uint32_t s) const {
    return s < NR_SLOTS && m_slots[s].playing ? m_slots[s].layer : -1;
}

void CPingPangHudLayout::drawDefault(const Slot& slot, const CDldCellInfo& info) {
    if (slot.file != nullptr && drawable(info)) {
        dldDrawCellById(*slot.file, info.cell, *info.info, *info.matrix, info.clip);
    }
}

// Example: a strip 180 wide in 9 pieces gives pieces 20 wide, so piece 4 starts at x + 80. A width
// of 100 in 6 pieces gives 16 each, and the last 4 pixels are never drawn.
void CPingPangHudLayout::drawPiece(const Slot& slot, const CDldCellInfo& info, const uint32_t cell,
                                   const uint32_t piece, const uint32_t pieces) {
    CDldCell strip;
    if (slot.file == nullptr || !drawable(info) || !readHudCell(slot.file, cell, strip)) {
        return;
    }
    const auto width = static_cast<uint16_t>(strip.width / pieces);
    strip.x = static_cast<uint16_t>(strip.x + width * piece);
    strip.width = width;
    dldDrawCell(*slot.file, strip, *info.info, *info.matrix, info.clip);
}

void CPingPangHudLayout::followerCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    // Anchors are never drawn; they only move their slot, and only when the cell is drawable.
    if (info.cell == ANCHOR_SCORE || info.cell == ANCHOR_TIME) {
        if (drawable(info)) {
            const HudPlace at = getHudPlace(*info.matrix);
            c.hud->setPosition(info.cell == ANCHOR_SCORE ? SLOT_SCORE : SLOT_TIME, at.x, at.y);
        }
        return;
    }
    drawDefault(c.hud->m_slots[c.slot], info);
}

void CPingPangHudLayout::scoreCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const Slot& slot = c.hud->m_slots[c.slot];
    for (uint32_t p = 0; p < 2; ++p) {
        if (info.cell == CELL_SCORE[p]) {
            // The points come from the director on every draw, clamped to 0..5, so 7 shows piece
            // 5.
            const int32_t points = std::clamp(c.hud->m_pOwner->getPoints(p), 0, 5);
            drawPiece(slot, info, CELL_SCORE_SHEET, static_cast<uint32_t>(points), SCORE_PIECES);
            return;
        }
    }
    drawDefault(slot, info);
}

void CPingPangHudLayout::timeCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const Slot& slot = c.hud->m_slots[c.slot];
    // Non-digit cells are drawn before the battle test, so in battle the rest of the time layer
    // still shows.
    if (info.cell < CELL_TIME_FIRST || info.cell >= CELL_TIME_FIRST + 4) {
        drawDefault(slot, info);
        return;
    }
    // The play time is a single player's score; in battle mode the digits stay empty.
    if (c.hud->m_pOwner->isBattle()) {
        return;
    }
    CDldCell sheet;
    if (slot.file == nullptr || !drawable(info) ||
        !readHudCell(slot.file, CELL_TIME_SHEET, sheet)) {
        return;
    }
    // Cells 115 to 118 take digits[0] to digits[3], which are computed again for each digit cell.
    const std::array<int32_t, 4> digits =
        pingpang::playTimeDigits(c.hud->m_pOwner->getPlayTimeMs());
    const int32_t digit = digits[info.cell - CELL_TIME_FIRST];
    // Example: a sheet 40 high gives a 20 by 20 source at y + 20, and digit 7 moves its x by 140.
    const auto half = static_cast<uint16_t>(sheet.height / 2);
    sheet.x = static_cast<uint16_t>(sheet.x + TIME_DIGIT_WIDTH * digit);
    sheet.y = static_cast<uint16_t>(sheet.y + half);
    sheet.width = TIME_DIGIT_WIDTH;
    sheet.height = half;
    dldDrawCell(*slot.file, sheet, *info.info, *info.matrix, info.clip);
}

void CPingPangHudLayout::bannerCallback(const CDldCellInfo& info, void* const user) {
    const Context& c = *static_cast<const Context*>(user);
    const Slot& slot = c.hud->m_slots[c.slot];
    // Cell 1 shows piece 4 of the nine pieces of strip cell 12, and every other cell is drawn as
    // it is.
    if (info.cell == CELL_BANNER_ELEMENT) {
        drawPiece(slot, info, CELL_BANNER_STRIP, BANNER_PIECE, BANNER_PIECES);
        return;
    }
    drawDefault(slot, info);
}
