#include "dorvanex/events/arena/common/CArenaHud.h"

#include "dorvanex/event/CEventHud.h"

CArenaHud::CArenaHud(const uint32_t event) : m_pPanel(std::make_unique<CEventHud>(event)) {}

CArenaHud::~CArenaHud() = default;

bool CArenaHud::load() {
    return m_pPanel->load();
}

bool CArenaHud::start() {
    m_pPanel->create();
    return createSlots();
}

void CArenaHud::update(const float dt) {
    CArenaLayoutSlots::update(dt);
    m_pPanel->update(dt);
}

void CArenaHud::draw() {
    CArenaLayoutSlots::draw();
    m_pPanel->draw();
}

void CArenaHud::release() {
    CArenaLayoutSlots::release();
    m_pPanel->release();
}
