/*
 * Drives the two particle engines through two singletons made on first getInstance. Both share a
 * base that keeps a non-owning list of sets: update first lets each set drop its ended records and
 * then steps the engine, and draw runs the engine's draw inside drawInEffectStates.
 * CP2EffectSystem also owns adopted sets and deletes them in clear and destroySet. Sets leave a
 * system through the static forgetSet called from their destructors, which does nothing once that
 * instance is gone.
 */
#include "dorvanex/scene/CPmEffectSystem.h"

#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/PmEngine.h"
#include "zq/zq.h"

#include <algorithm>

std::unique_ptr<CPmEffectSystem> CPmEffectSystem::m_pInstance;
std::unique_ptr<CP2EffectSystem> CP2EffectSystem::m_pInstance;

void drawInEffectStates(void (*const draw)(void*), void* const context) {
    ZqGlState* const state = ZqGlState::getCurrent();
    // Without a current state the draw runs with whatever states are set and nothing is saved.
    if (state == nullptr) {
        draw(context);
        return;
    }
    const ZqGlState::ZBUFFERMODE zMode = state->getZMode();
    const bool zWrite = state->getZWriteEnable();
    const bool alphaTest = state->getAlphaTestEnable();
    const bool alphaBlend = state->getAlphaBlendEnable();
    const ZqGlState::CULLMODE cull = state->getCullMode();
    state->setZMode(ZqGlState::ZBUFFERMODE_ON);
    state->setZWriteEnable(false);
    state->setAlphaTestEnable(false);
    state->setAlphaBlendEnable(true);
    // Blend op and blend factors are set but not saved, so they stay additive source-alpha after
    // the call.
    state->setBlendOp(ZqGlState::BLENDOP_ADD);
    state->setSrcBlend(ZqGlState::BLEND_SRCALPHA);
    state->setDestBlend(ZqGlState::BLEND_INVSRCALPHA);
    state->setCullMode(ZqGlState::CULLMODE_NONE);
    draw(context);
    state->setZMode(zMode);
    state->setZWriteEnable(zWrite);
    state->setAlphaTestEnable(alphaTest);
    state->setAlphaBlendEnable(alphaBlend);
    state->setCullMode(cull);
}

// ---- CEffectSystemBase ---------------------------------------------------------------------

void CEffectSystemBase::addSet(CPmEffectSet* const set) {
    // Null and already-registered sets are ignored, so a set is listed at most once.
    if (set != nullptr && std::find(m_sets.begin(), m_sets.end(), set) == m_sets.end()) {
        m_sets.push_back(set);
    }
}

void CEffectSystemBase::removeSet(const CPmEffectSet* const set) {
    m_sets.erase(std::remove(m_sets.begin(), m_sets.end(), set), m_sets.end());
}

void CEffectSystemBase::update(const float dt) {
    for (CPmEffectSet* const set : m_sets) {
        // Records are pruned before the engine steps, so an instance ending during this step is
        // dropped on the next update.
        set->update();
    }
    getPmEngine(m_engine).update(dt);
}

void CEffectSystemBase::draw() {
    drawInEffectStates([](void* const engine) { static_cast<PmEngine*>(engine)->draw(); },
                       &getPmEngine(m_engine));
}

void CEffectSystemBase::releaseEngine() {
    for (CPmEffectSet* const set : m_sets) {
        set->stopAll();
    }
    // Sets' instances are stopped even when the engine was never made; clearing m_created keeps a
    // second call from releasing it again.
    if (m_created) {
        getPmEngine(m_engine).release();
        m_created = false;
    }
}

// ---- CPmEffectSystem -----------------------------------------------------------------------

CPmEffectSystem::CPmEffectSystem() : CEffectSystemBase(CPmEffectSet::ENGINE_FRAMEWORK) {}

CPmEffectSystem* CPmEffectSystem::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CPmEffectSystem>();
    }
    return m_pInstance.get();
}

void CPmEffectSystem::deleteInstance() {
    m_pInstance.reset();
}

CPmEffectSystem::~CPmEffectSystem() {
    release();
}

bool CPmEffectSystem::create() {
    // m_created holds the result so releaseEngine releases only an engine that was made.
    m_created = getPmEngine(CPmEffectSet::ENGINE_FRAMEWORK).create(FRAME_RATE, SHADER_NR);
    return m_created;
}

void CPmEffectSystem::forgetSet(const CPmEffectSet* const set) {
    // Does nothing once deleteInstance has run, so a set outliving the system can still be
    // deleted.
    if (m_pInstance != nullptr) {
        m_pInstance->removeSet(set);
    }
}

void CPmEffectSystem::reset() {
    // The sets' records go with their instances.
    for (CPmEffectSet* const set : m_sets) {
        set->stopAll();
    }
    // Instances are released through the sets before the engine is reset; the sets stay alive but
    // are no longer updated unless registered again.
    getPmEngine(CPmEffectSet::ENGINE_FRAMEWORK).reset();
    m_sets.clear();
}

void CPmEffectSystem::release() {
    releaseEngine();
    m_sets.clear();
}

// ---- CP2EffectSystem -----------------------------------------------------------------------

CP2EffectSystem::CP2EffectSystem() : CEffectSystemBase(CPmEffectSet::ENGINE_GAME) {}

CP2EffectSystem* CP2EffectSystem::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CP2EffectSystem>();
    }
    return m_pInstance.get();
}

void CP2EffectSystem::deleteInstance() {
    m_pInstance.reset();
}

CP2EffectSystem::~CP2EffectSystem() {
    release();
}

bool CP2EffectSystem::create() {
    // The framework system made the particle effect under this number.
    m_created =
        getPmEngine(CPmEffectSet::ENGINE_GAME).create(FRAME_RATE, ZqGlShader::getShader(SHADER_NR));
    return m_created;
}

void CP2EffectSystem::forgetSet(const CPmEffectSet* const set) {
    if (m_pInstance != nullptr) {
        m_pInstance->removeSet(set);
    }
}

CPmEffectSet* CP2EffectSystem::adoptSet(std::unique_ptr<CPmEffectSet> set) {
    if (set == nullptr) {
        return nullptr;
    }
    addSet(set.get());
    m_owned.push_back(std::move(set));
    return m_owned.back().get();
}

void CP2EffectSystem::clear() {
    // Each set takes itself off the lists (this one's and the effect manager's) as it goes;
    // the owned list is moved out first so that no deletion walks it.
    std::vector<std::unique_ptr<CPmEffectSet>> owned = std::move(m_owned);
    // The moved-from vector is cleared so it is certainly empty before the sets are deleted.
    m_owned.clear();
    // Each deletion calls forgetSet, which takes that set off m_sets.
    owned.clear();
    // Sets registered but not owned are forgotten, not deleted.
    m_sets.clear();
}

void CP2EffectSystem::destroySet(const CPmEffectSet* const set) {
    const auto it =
        std::find_if(m_owned.begin(), m_owned.end(),
                     [set](const std::unique_ptr<CPmEffectSet>& p) { return p.get() == set; });
    if (it == m_owned.end()) {
        return;
    }
    // The entry leaves m_owned before the set's destructor runs, so m_owned never holds a set
    // while it is being deleted.
    std::unique_ptr<CPmEffectSet> doomed = std::move(*it);
    m_owned.erase(it);
    doomed.reset();
}

void CP2EffectSystem::release() {
    // Owned sets are deleted while the engine still exists, since their destructors give instances
    // and tables back to it; releaseEngine then handles the remaining sets.
    clear();
    releaseEngine();
}
