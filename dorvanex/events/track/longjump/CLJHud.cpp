#include "dorvanex/events/track/longjump/CLJHud.h"

#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"

namespace {

constexpr uint32_t LAYOUT_GAUGE = 50;
constexpr uint32_t LAYOUT_READY = 73;
constexpr uint32_t LAYOUT_BUTTONS = 56;
constexpr uint32_t LAYOUT_RESULT = 42;

// {layout, first layer, priority} of each slot.
struct SlotRow {
    uint32_t layout, firstLayer, priority;
};
constexpr SlotRow SLOTS[CLJHud::NR_SLOTS] = {
    {LAYOUT_GAUGE, 0, 19},   {LAYOUT_READY, 30, 19},  {LAYOUT_READY, 30, 19},
    {LAYOUT_GAUGE, 0, 18},   {LAYOUT_GAUGE, 0, 18},   {LAYOUT_GAUGE, 0, 18},
    {LAYOUT_BUTTONS, 8, 18}, {LAYOUT_BUTTONS, 2, 18}, {LAYOUT_RESULT, 16, 19},
    {LAYOUT_RESULT, 28, 20}, {LAYOUT_RESULT, 28, 20}};

// The layer's end mode for a play mode.
constexpr uint32_t END_MODES[] = {CDldLayer::END_LOOP, CDldLayer::END_HIDE, CDldLayer::END_STOP};

} // namespace

CLJHud::~CLJHud() {
    release();
}

void CLJHud::requestLayouts() {
    static const CResourceManager::Pair LIST[] = {
        {static_cast<int32_t>(LAYOUT_READY), KIND_LAYOUT},
        {static_cast<int32_t>(LAYOUT_BUTTONS), KIND_LAYOUT},
        {0, 0}};
    CResourceManager::getInstance()->requestList(LIST, CResourceManager::BANK_CHAPTER);
}

bool CLJHud::start() {
    if (m_pList == nullptr && !CDldElementList::create(NR_SLOTS, &m_pList)) {
        return false;
    }
    for (uint32_t i = 0; i < NR_SLOTS; ++i) {
        Slot& s = m_slots[i];
        CDldFile* const file = findHudLayout(SLOTS[i].layout);
        if (file == nullptr || s.element != nullptr) {
            continue;
        }
        s.layerCount = file->getTables().getLayerCount();
        const uint32_t first = SLOTS[i].firstLayer < s.layerCount ? SLOTS[i].firstLayer : 0;
        s.element = m_pList->addLayer(file, first, SLOTS[i].priority);
        s.layer = s.element != nullptr ? s.element->getLayer() : nullptr;
        if (s.element != nullptr) {
            s.element->disableDraw();
        }
    }
    m_lastSlot = -1;
    m_lastLayer = -1;
    return true;
}

void CLJHud::setCallback(const uint32_t slot, const Callback callback, void* const user) {
    if (slot < NR_SLOTS && m_slots[slot].layer != nullptr) {
        m_slots[slot].layer->setUserCallback(callback, user);
    }
}

void CLJHud::play(const uint32_t slot, const uint32_t layer, const Mode mode, const float speed) {
    if (slot >= NR_SLOTS ||
        (static_cast<int32_t>(slot) == m_lastSlot && static_cast<int32_t>(layer) == m_lastLayer)) {
        return;
    }
    m_lastSlot = static_cast<int32_t>(slot);
    m_lastLayer = static_cast<int32_t>(layer);
    Slot& s = m_slots[slot];
    s.missing = s.layer == nullptr || layer >= s.layerCount;
    if (s.missing) {
        hide(slot);
        return;
    }
    s.layer->setIndex(layer);
    s.layer->setSpeed(speed);
    s.layer->play(END_MODES[static_cast<uint32_t>(mode)]);
    s.element->enableDraw();
}

bool CLJHud::isEnd(const uint32_t slot) const {
    if (slot >= NR_SLOTS) {
        return true;
    }
    const Slot& s = m_slots[slot];
    return s.missing || s.layer->isEnd() || s.layer->getState() == CDldLayer::STATE_IDLE;
}

bool CLJHud::isShown(const uint32_t slot) const {
    return slot < NR_SLOTS && m_slots[slot].element != nullptr && !m_slots[slot].missing &&
           m_slots[slot].element->isDrawEnabled();
}

uint32_t CLJHud::getLayerIndex(const uint32_t slot) const {
    return slot < NR_SLOTS && m_slots[slot].layer != nullptr ? m_slots[slot].layer->getIndex() : 0;
}

void CLJHud::hide(const uint32_t slot) {
    if (slot >= NR_SLOTS || m_slots[slot].element == nullptr) {
        return;
    }
    Slot& s = m_slots[slot];
    s.element->disableDraw();
    // Back to idle: an idle layer neither plays nor draws.
    s.layer->setIndex(s.layer->getIndex());
    if (static_cast<int32_t>(slot) == m_lastSlot) {
        m_lastSlot = -1;
        m_lastLayer = -1;
    }
}

void CLJHud::setPosition(const uint32_t slot, const float x, const float y) {
    if (slot < NR_SLOTS && m_slots[slot].layer != nullptr) {
        m_slots[slot].layer->getTransform().setPosition(x, y);
    }
}

void CLJHud::update(const float dt) {
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CLJHud::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

void CLJHud::release() {
    m_slots = {};
    if (m_pList != nullptr) {
        dldRelease(m_pList);
    }
}
