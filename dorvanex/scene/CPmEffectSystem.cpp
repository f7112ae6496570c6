#include "dorvanex/scene/CPmEffectSystem.h"

std::unique_ptr<CPmEffectSystem> CPmEffectSystem::m_pInstance;
std::unique_ptr<CP2EffectSystem> CP2EffectSystem::m_pInstance;

CPmEffectSystem* CPmEffectSystem::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CPmEffectSystem>();
    }
    return m_pInstance.get();
}
void CPmEffectSystem::deleteInstance() {
    m_pInstance.reset();
}
CPmEffectSystem::~CPmEffectSystem() = default;
bool CPmEffectSystem::create() {
    return false;
}
void CPmEffectSystem::addSet(CPmEffectSet*) {}
void CPmEffectSystem::removeSet(const CPmEffectSet*) {}
void CPmEffectSystem::update(float) {}
void CPmEffectSystem::draw() {}
void CPmEffectSystem::reset() {}
void CPmEffectSystem::release() {}

CP2EffectSystem* CP2EffectSystem::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CP2EffectSystem>();
    }
    return m_pInstance.get();
}
void CP2EffectSystem::deleteInstance() {
    m_pInstance.reset();
}
CP2EffectSystem::~CP2EffectSystem() = default;
bool CP2EffectSystem::create() {
    return false;
}
void CP2EffectSystem::addSet(CPmEffectSet*) {}
void CP2EffectSystem::removeSet(const CPmEffectSet*) {}
void CP2EffectSystem::update(float) {}
void CP2EffectSystem::draw() {}
void CP2EffectSystem::clear() {}
void CP2EffectSystem::release() {}
