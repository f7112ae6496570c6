#include "dorvanex/scene/CEffectManager.h"

std::unique_ptr<CEffectManager> CEffectManager::m_pInstance;

CEffectManager* CEffectManager::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CEffectManager>();
    }
    return m_pInstance.get();
}
void CEffectManager::deleteInstance() {
    m_pInstance.reset();
}
CEffectManager::~CEffectManager() = default;
bool CEffectManager::requestEffects(const int32_t*, int32_t) {
    return false;
}
bool CEffectManager::requestCommon() {
    return false;
}
bool CEffectManager::play(uint32_t, int32_t, const ZqVector3&, bool) {
    return false;
}
bool CEffectManager::playWin(const uint32_t side, const ZqVector3& position, const bool loop) {
    return play(side, EFFECT_WIN, position, loop);
}
bool CEffectManager::playFlashlight(const uint32_t side, const ZqVector3& position,
                                    const bool loop) {
    return play(side, EFFECT_FLASHLIGHT, position, loop);
}
void CEffectManager::stop(uint32_t, int32_t) {}
void CEffectManager::stopAllOn(uint32_t) {}
void CEffectManager::stopAll() {}
void CEffectManager::clear() {}
CPmEffectSet* CEffectManager::getSet(uint32_t, int32_t) const {
    return nullptr;
}
void CEffectManager::forgetSet(const CPmEffectSet*) {}
