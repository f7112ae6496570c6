/*
 * Keeps one lazily created manager that owns a CPlayerInput per player. It forwards each button
 * query to the input of the given player and answers false for a player out of range. update
 * passes the frame time to both inputs. The free functions at the end all go through getInstance,
 * so calling any of them creates the manager when none exists.
 */
#include "dorvanex/core/input/CInputManager.h"

#include "dorvanex/core/input/CPlayerInput.h"

// After deleteInstance, the next getInstance builds a new manager with new player inputs.
std::unique_ptr<CInputManager> CInputManager::m_pInstance;

CInputManager* CInputManager::getInstance() {
    if (!m_pInstance) {
        m_pInstance = std::make_unique<CInputManager>();
    }
    return m_pInstance.get();
}

void CInputManager::deleteInstance() {
    m_pInstance.reset();
}

CInputManager::CInputManager() {
    for (uint32_t p = 0; p < NR_PLAYERS; ++p) {
        // Each input is given its own player index.
        m_pPlayers[p] = std::make_unique<CPlayerInput>(p);
    }
}

CInputManager::~CInputManager() = default;

void CInputManager::update(const float timeTick) {
    for (const std::unique_ptr<CPlayerInput>& player : m_pPlayers) {
        player->update(timeTick);
    }
}

CPlayerInput* CInputManager::getPlayerInput(const uint32_t player) const {
    // Only players 0 and 1 pass; any other index gives null.
    return player < NR_PLAYERS ? m_pPlayers[player].get() : nullptr;
}

bool CInputManager::getButton(const uint32_t p, const uint32_t button) const {
    const CPlayerInput* const input = getPlayerInput(p);
    return input != nullptr && input->getButton(button);
}

bool CInputManager::getButtonOn(const uint32_t p, const uint32_t button) const {
    const CPlayerInput* const input = getPlayerInput(p);
    return input != nullptr && input->getButtonOn(button);
}

bool CInputManager::getButtonOff(const uint32_t p, const uint32_t button) const {
    const CPlayerInput* const input = getPlayerInput(p);
    return input != nullptr && input->getButtonOff(button);
}

bool CInputManager::getButtonRepeat(const uint32_t p, const uint32_t button) const {
    const CPlayerInput* const input = getPlayerInput(p);
    return input != nullptr && input->getButtonRepeat(button);
}

bool CInputManager::getButtonOnAny(const uint32_t button) const {
    // Player 0 is asked first; player 1 is only asked when player 0 reports nothing.
    return getButtonOn(0, button) || getButtonOn(1, button);
}

bool CInputManager::getButtonRepeatAny(const uint32_t button) const {
    return getButtonRepeat(0, button) || getButtonRepeat(1, button);
}

bool isPlayerButtonOn(const uint32_t player, const uint32_t button) {
    return CInputManager::getInstance()->getButtonOn(player, button);
}

bool isOperatorButtonOn(const uint32_t button) {
    return CInputManager::getInstance()->getButtonOn(0, button);
}

bool isAnyPlayerButtonOn(const uint32_t button) {
    return CInputManager::getInstance()->getButtonOnAny(button);
}

bool isPlayerButtonOff(const uint32_t player, const uint32_t button) {
    return CInputManager::getInstance()->getButtonOff(player, button);
}

bool CInputManager::isButtonOn(const uint32_t player, const uint32_t button) const {
    const CPlayerInput* const input = getPlayerInput(player);
    // Unlike getButtonOn, this asks the input's live edge.
    return input != nullptr && input->getLiveButtonOn(button);
}

bool isPlayerButtonRepeat(const uint32_t player, const uint32_t button) {
    return CInputManager::getInstance()->getButtonRepeat(player, button);
}

bool isAnyPlayerButtonRepeat(const uint32_t button) {
    return CInputManager::getInstance()->getButtonRepeatAny(button);
}
