/*
 * Passes the heads-up life to both parts, the event's layout slots through CHudSlots and the owned
 * event panel, while the ticket move goes to the panel alone.
 */
#include "dorvanex/events/arena/common/CArenaHud.h"

#include "dorvanex/event/CEventHud.h"

CArenaHud::CArenaHud(const uint32_t event)
    : CHudSlots(SlotQueries::CALLS), m_pPanel(std::make_unique<CEventHud>(event)) {}

CArenaHud::~CArenaHud() = default;

bool CArenaHud::load() {
    return m_pPanel->load();
}

bool CArenaHud::start() {
    // The panel is made before the slots, and start's result comes from createSlots only.
    m_pPanel->create();
    return createSlots();
}

void CArenaHud::update(const float dt) {
    CHudSlots::update(dt);
    m_pPanel->update(dt);
}

void CArenaHud::draw() {
    CHudSlots::draw();
    m_pPanel->draw();
}

void CArenaHud::release() {
    CHudSlots::release();
    m_pPanel->release();
}

void CArenaHud::startTicketMove() {
    m_pPanel->startTicketMove(true);
}

bool CArenaHud::isTicketMoveDone() const {
    return m_pPanel->isTicketMoveDone();
}
