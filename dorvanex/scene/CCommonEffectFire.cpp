#include "dorvanex/scene/CCommonEffectFire.h"

std::unique_ptr<CCommonEffectFire> CCommonEffectFire::m_pInstance;

CCommonEffectFire* CCommonEffectFire::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CCommonEffectFire>();
    }
    return m_pInstance.get();
}
void CCommonEffectFire::deleteInstance() {
    m_pInstance.reset();
}
bool CCommonEffectFire::requestEffects() {
    return false;
}
void CCommonEffectFire::addBurst(const Burst&) {}
void CCommonEffectFire::startFire() {}
void CCommonEffectFire::startSmoke() {}
void CCommonEffectFire::reset() {}
void CCommonEffectFire::update(float) {}
void CCommonEffectFire::start(uint32_t) {}
void CCommonEffectFire::stopSlot(uint32_t) {}
