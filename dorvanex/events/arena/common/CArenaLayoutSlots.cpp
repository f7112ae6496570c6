/*
 * Keeps up to MAX_SLOTS layout elements in one element list, each slot holding its element,
 * layout, last layer and a shown flag. createList has to run before addSlot, which places an
 * element that is updated but not drawn; playLayer then switches it and shows it, hideLayer stops
 * drawing it, and update and draw pass through to the list. The layer and the shown flag are kept
 * even for a slot without an element, so the queries still answer for it. The arena_cells helpers
 * draw whole cells, or horizontal pieces of cells, for the events' callbacks.
 */
#include "dorvanex/events/arena/common/CArenaLayoutSlots.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/HudLayouts.h"

// Releasing here frees the element list even when the event never called release.
CArenaLayoutSlots::~CArenaLayoutSlots() {
    release();
}

bool CArenaLayoutSlots::createList(const uint32_t count) {
    // A second call keeps the first list and its count, whatever count it asks for.
    if (m_pList != nullptr) {
        return true;
    }
    if (count > MAX_SLOTS || !CDldElementList::create(count, &m_pList)) {
        return false;
    }
    // m_count bounds addSlot only; the other calls check against MAX_SLOTS.
    m_count = count;
    return true;
}

void CArenaLayoutSlots::addSlot(const uint32_t s, const SlotRow& row, const Callback callback,
                                void* const user) {
    // A slot past the created count, or one already holding an element, is left as it is, so the
    // first addSlot for an index wins.
    if (m_pList == nullptr || s >= m_count || m_slots[s].element != nullptr) {
        return;
    }
    CDldFile* const file = findHudLayout(row.layout);
    if (file == nullptr) {
        return;
    }
    Slot& slot = m_slots[s];
    slot.element = m_pList->addLayer(file, static_cast<uint32_t>(row.layer), row.priority);
    if (slot.element == nullptr) {
        return;
    }
    slot.file = file;
    slot.layer = row.layer;
    slot.element->enableUpdate();
    slot.element->disableDraw();
    if (callback != nullptr) {
        slot.element->getLayer()->setUserCallback(callback, user);
    }
}

void CArenaLayoutSlots::release() {
    for (Slot& slot : m_slots) {
        // Each slot goes back to its defaults: no element, no file, layer -1, hidden.
        slot = Slot();
    }
    if (m_pList != nullptr) {
        dldRelease(m_pList);
    }
    m_count = 0;
}

void CArenaLayoutSlots::update(const float dt) {
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CArenaLayoutSlots::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

void CArenaLayoutSlots::playLayer(const uint32_t s, const int32_t layer, const uint32_t mode) {
    if (s >= MAX_SLOTS || layer < 0) {
        return;
    }
    Slot& slot = m_slots[s];
    // The layer and the shown flag are recorded before the element check, so an empty slot still
    // reports this layer from getShownLayer.
    slot.layer = layer;
    slot.shown = true;
    if (slot.element == nullptr) {
        return;
    }
    CDldLayer* const l = slot.element->getLayer();
    l->setIndex(static_cast<uint32_t>(layer));
    l->play(mode);
    slot.element->enableDraw();
}

void CArenaLayoutSlots::hideLayer(const uint32_t s) {
    if (s >= MAX_SLOTS) {
        return;
    }
    m_slots[s].shown = false;
    if (m_slots[s].element != nullptr) {
        m_slots[s].element->disableDraw();
    }
}

bool CArenaLayoutSlots::isLayerEnd(const uint32_t s) const {
    if (s >= MAX_SLOTS || m_slots[s].element == nullptr || !m_slots[s].shown) {
        return true;
    }
    return m_slots[s].element->getLayer()->isEnd();
}

bool CArenaLayoutSlots::isLayerPlaying(const uint32_t s) const {
    // Unlike isLayerEnd, this reads only the shown flag, so an empty slot that playLayer was
    // called on counts as playing.
    return s < MAX_SLOTS && m_slots[s].shown;
}

void CArenaLayoutSlots::setPriority(const uint32_t s, const uint32_t priority) {
    if (s < MAX_SLOTS && m_slots[s].element != nullptr) {
        m_slots[s].element->setPriority(priority);
    }
}

void CArenaLayoutSlots::setPosition(const uint32_t s, const float x, const float y) {
    if (s < MAX_SLOTS && m_slots[s].element != nullptr) {
        m_slots[s].element->getLayer()->getTransform().setPosition(x, y);
    }
}

void CArenaLayoutSlots::setPerHalf(const uint32_t s, const bool perHalf) {
    if (s < MAX_SLOTS && m_slots[s].element != nullptr) {
        m_slots[s].element->getLayer()->setPerHalf(perHalf);
    }
}

ZqVector2 CArenaLayoutSlots::getPosition(const uint32_t s) const {
    if (s >= MAX_SLOTS || m_slots[s].element == nullptr) {
        return ZqVector2(0.0f, 0.0f);
    }
    const CDldTransform& t = m_slots[s].element->getLayer()->getTransform();
    return ZqVector2(t.getX(), t.getY());
}

int32_t CArenaLayoutSlots::getShownLayer(const uint32_t s) const {
    // For example, after playLayer(3, 5, 1) and then hideLayer(3), this gives -1 while
    // getSlotLayer(3) still gives 5.
    return s < MAX_SLOTS && m_slots[s].shown ? m_slots[s].layer : -1;
}

int32_t CArenaLayoutSlots::getSlotLayer(const uint32_t s) const {
    return s < MAX_SLOTS ? m_slots[s].layer : -1;
}

const CDldFile* CArenaLayoutSlots::getSlotFile(const uint32_t s) const {
    return s < MAX_SLOTS ? m_slots[s].file : nullptr;
}

CDldLayer* CArenaLayoutSlots::getSlotPlayer(const uint32_t s) {
    return s < MAX_SLOTS && m_slots[s].element != nullptr ? m_slots[s].element->getLayer()
                                                          : nullptr;
}

namespace arena_cells {

bool isDrawable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

void drawAsIs(const CDldFile* const file, const CDldCellInfo& info) {
    if (file != nullptr && isDrawable(info)) {
        dldDrawCellById(*file, info.cell, *info.info, *info.matrix, info.clip);
    }
}

// Adds dx times the matrix's x-axis row to its translation, so the shift follows the element's
// scale and turn: with _11 = 2 and dx = 10, _41 grows by 20.
ZqMatrix shiftedX(const ZqMatrix& m, const float dx) {
    ZqMatrix out = m;
    out._41 += dx * m._11;
    out._42 += dx * m._12;
    return out;
}

void drawPiece(const CDldFile* const file, const CDldCellInfo& info, const uint32_t cell,
               const uint32_t piece, const uint32_t pieces) {
    CDldCell strip;
    if (file == nullptr || pieces == 0 || !isDrawable(info) || !readHudCell(file, cell, strip)) {
        return;
    }
    // Integer division: a 100-pixel cell in 3 pieces gives width 33, so piece 2 starts at x + 66
    // and the cell's last pixel is not drawn.
    const auto width = static_cast<uint16_t>(strip.width / pieces);
    strip.x = static_cast<uint16_t>(strip.x + width * piece);
    strip.width = width;
    dldDrawCell(*file, strip, *info.info, *info.matrix, info.clip);
}

} // namespace arena_cells
