// A heads-up's layout elements by slot number.
#include "dorvanex/event/CHudSlots.h"

#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/HudLayouts.h"

namespace {

// The layout player's own end numbers.
uint32_t endMode(const SlotEnd end) {
    // Maps a SlotEnd to the layer player's end constant. A value outside the three cases falls
    // through to END_STOP.
    switch (end) {
    case SlotEnd::LOOP:
        return CDldLayer::END_LOOP;
    case SlotEnd::STOP:
        return CDldLayer::END_STOP;
    case SlotEnd::HIDE:
        return CDldLayer::END_HIDE;
    }
    return CDldLayer::END_STOP;
}

} // namespace

// The destructor releases the list, so the slots' elements go with the object.
CHudSlots::~CHudSlots() {
    release();
}

// A second call keeps the existing list and slots whatever count it is given, so the slot count is
// fixed by the first successful call. A failed create leaves m_slots empty, so every slot call
// does nothing.
bool CHudSlots::createList(const uint32_t count) {
    if (m_pList != nullptr) {
        return true;
    }
    if (!CDldElementList::create(count, &m_pList)) {
        return false;
    }
    m_slots.assign(count, Slot());
    return true;
}

void CHudSlots::add(const uint32_t s, const Row& row) {
    add(s, row, row.callback, row.user);
}

void CHudSlots::add(const uint32_t s, const Row& row, const Callback callback, void* const user) {
    // The slot's range is checked before the layout is looked up; the three-argument add checks it
    // again along with the file.
    if (slot(s) == nullptr) {
        return;
    }
    add(s, findHudLayout(row.layout), static_cast<uint32_t>(row.layer), row.priority, callback,
        user);
}

void CHudSlots::add(const uint32_t s, CDldFile* const file, const uint32_t layer,
                    const uint32_t priority, const Callback callback, void* const user) {
    Slot* const made = slot(s);
    // A slot is filled only once, and a later add on a made slot is ignored. If the list gives no
    // element, or one without a layer, the slot keeps no element and file and stays empty.
    if (made == nullptr || made->element != nullptr || file == nullptr) {
        return;
    }
    CDldElement* const element = m_pList->addLayer(file, layer, priority);
    if (element == nullptr || element->getLayer() == nullptr) {
        return;
    }
    made->element = element;
    made->file = file;
    made->layer = static_cast<int32_t>(layer);
    // New elements start undrawn; play is what enables drawing.
    element->disableDraw();
    if (callback != nullptr) {
        element->getLayer()->setUserCallback(callback, user);
    }
}

void CHudSlots::addCell(const uint32_t s, CDldFile* const file, const uint32_t cell,
                        const uint32_t priority) {
    Slot* const made = slot(s);
    if (made == nullptr || made->element != nullptr || file == nullptr) {
        return;
    }
    CDldElement* const element = m_pList->addCell(file, cell, priority);
    if (element == nullptr) {
        return;
    }
    // A cell slot's layer stays -1, so getLayer reads -1 until play is given a layer of 0 or more.
    made->element = element;
    made->file = file;
    element->disableDraw();
}

void CHudSlots::setCallback(const uint32_t s, const Callback callback, void* const user) {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->setUserCallback(callback, user);
    }
}

// An index at or past the slot count yields null, which each public call treats as nothing to do.
CHudSlots::Slot* CHudSlots::slot(const uint32_t s) {
    return s < m_slots.size() ? &m_slots[s] : nullptr;
}

const CHudSlots::Slot* CHudSlots::slot(const uint32_t s) const {
    return s < m_slots.size() ? &m_slots[s] : nullptr;
}

CDldLayer* CHudSlots::layerOf(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at != nullptr && at->element != nullptr ? at->element->getLayer() : nullptr;
}

CDldFrame* CHudSlots::getFrame(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at != nullptr && at->element != nullptr ? at->element->getFrame() : nullptr;
}

// The layer's transform is preferred and the cell frame's is the fallback, so move and getPosition
// work on both kinds of slot.
CDldTransform* CHudSlots::transformOf(const uint32_t s) const {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        return &l->getTransform();
    }
    if (CDldFrame* const f = getFrame(s); f != nullptr) {
        return &f->getTransform();
    }
    return nullptr;
}

// The layer and shown are recorded before the element is checked. For example, play(3, 2, LOOP) on
// an empty slot makes getLayer(3) 2 and isPlayedAndNotHidden(3) true, while isShown(3) stays
// false.
void CHudSlots::play(const uint32_t s, const int32_t layer, const SlotEnd end) {
    Slot* const at = slot(s);
    if (at == nullptr) {
        return;
    }
    if (layer >= 0) {
        at->layer = layer;
    }
    at->shown = true;
    if (at->element == nullptr) {
        return;
    }
    if (CDldLayer* const l = at->element->getLayer(); l != nullptr) {
        // With KEEP_LAYER (-1) the layer player's index is left as it is and only play is called.
        if (layer >= 0) {
            l->setIndex(static_cast<uint32_t>(layer));
        }
        l->play(endMode(end));
    } else if (CDldFrame* const frame = at->element->getFrame(); frame != nullptr) {
        frame->show();
    }
    at->element->enableDraw();
}

void CHudSlots::hide(const uint32_t s) {
    if (Slot* const at = slot(s); at != nullptr) {
        at->shown = false;
        if (at->element != nullptr) {
            at->element->disableDraw();
        }
        // A cell slot's frame is hidden as well as the element's drawing being disabled.
        if (CDldFrame* const frame = getFrame(s); frame != nullptr) {
            frame->hide();
        }
    }
}

void CHudSlots::stop(const uint32_t s) {
    hide(s);
    // The layer is read after hide, which keeps the element, and its index is set again to the
    // value it already has.
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->setIndex(l->getIndex());
    }
}

bool CHudSlots::isEnded(const uint32_t s) const {
    const Slot* const at = slot(s);
    if (at == nullptr || at->element == nullptr) {
        return true;
    }
    // An element without a layer (a cell slot) counts as ended, like an empty slot.
    const CDldLayer* const l = at->element->getLayer();
    return l == nullptr || l->isEnd();
}

bool CHudSlots::isHiddenOrEnded(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at == nullptr || !at->shown || isEnded(s);
}

bool CHudSlots::isShown(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at != nullptr && at->shown && at->element != nullptr;
}

bool CHudSlots::isPlayedAndNotHidden(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at != nullptr && at->shown;
}

bool CHudSlots::hasLayer(const uint32_t s, const uint32_t layer) const {
    const Slot* const at = slot(s);
    // file is set only when an element was made, so an empty slot answers false. For a cell slot
    // the answer comes from the layout's layer table all the same.
    return at != nullptr && at->file != nullptr && layer < at->file->getTables().getLayerCount();
}

int32_t CHudSlots::getLayer(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at != nullptr ? at->layer : -1;
}

int32_t CHudSlots::getShownLayer(const uint32_t s) const {
    return isShown(s) ? getLayer(s) : -1;
}

int32_t CHudSlots::getPlayedLayer(const uint32_t s) const {
    return isPlayedAndNotHidden(s) ? getLayer(s) : -1;
}

void CHudSlots::move(const uint32_t s, const float x, const float y) {
    if (CDldTransform* const t = transformOf(s); t != nullptr) {
        t->setPosition(x, y);
    }
}

ZqVector2 CHudSlots::getPosition(const uint32_t s) const {
    const CDldTransform* const t = transformOf(s);
    return t != nullptr ? ZqVector2(t->getX(), t->getY()) : ZqVector2(0.0f, 0.0f);
}

void CHudSlots::setPriority(const uint32_t s, const uint32_t priority) {
    if (const Slot* const at = slot(s); at != nullptr && at->element != nullptr) {
        at->element->setPriority(priority);
    }
}

void CHudSlots::setSpeed(const uint32_t s, const float speed) {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->setSpeed(speed);
    }
}

void CHudSlots::setPerHalf(const uint32_t s, const bool perHalf) {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->setPerHalf(perHalf);
    }
}

void CHudSlots::setSplitOnly(const uint32_t s, const bool splitOnly) {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->setSplitOnly(splitOnly);
    }
}

void CHudSlots::setOwner(const uint32_t s, const int32_t owner) {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->setOwner(owner);
    }
}

void CHudSlots::visitCells(const uint32_t s, const Callback function, void* const user) const {
    if (CDldLayer* const l = layerOf(s); l != nullptr) {
        l->visitCells(function, user);
    }
}

const CDldFile* CHudSlots::getFile(const uint32_t s) const {
    const Slot* const at = slot(s);
    return at != nullptr ? at->file : nullptr;
}

CDldLayer* CHudSlots::getPlayer(const uint32_t s) const {
    return layerOf(s);
}

// One call updates every element of the list; slots that are hidden or never played are included.
void CHudSlots::update(const float dt) {
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CHudSlots::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

void CHudSlots::release() {
    // The slots are cleared before the list is released, so no slot keeps a pointer into it.
    m_slots.clear();
    dldRelease(m_pList);
}
