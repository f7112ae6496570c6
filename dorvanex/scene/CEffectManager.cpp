/*
 * Maps, for each side, effect ids to the effect sets that play them, filling the map the first
 * time an id is played. Sets come from the chapter bank of CResourceManager, requested through
 * requestEffects. Side 0 uses the bank's set itself. Side 1 gets its own copy, loaded on the game
 * engine and owned by CP2EffectSystem. clear forgets side 0's entries and destroys side 1's
 * copies. forgetSet drops every entry that points at a given set.
 */
#include "dorvanex/scene/CEffectManager.h"

#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <vector>

std::unique_ptr<CEffectManager> CEffectManager::m_pInstance;

namespace {

// This is the side whose sets are engine copies owned by CP2EffectSystem.
constexpr uint32_t SIDE_GAME_ENGINE = 1;

} // namespace

CEffectManager* CEffectManager::getInstance() {
    if (m_pInstance == nullptr) {
        m_pInstance = std::make_unique<CEffectManager>();
    }
    return m_pInstance.get();
}

void CEffectManager::deleteInstance() {
    m_pInstance.reset();
}

CEffectManager::~CEffectManager() {
    clear();
}

bool CEffectManager::requestEffects(const int32_t* const ids, const int32_t count) {
    if (ids == nullptr || count <= 0) {
        return false;
    }
    std::vector<CResourceRequest> list;
    // The list gets one extra slot for the {-1, KIND_NONE} entry that ends it.
    list.reserve(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) {
        // Every id is recorded, duplicates included.
        m_requested.push_back(ids[i]);
        list.push_back({ids[i], KIND_EFFECT_SET});
    }
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CEffectManager::requestCommon() {
    // The common effects are ids 0 to NR_COMMON - 1.
    int32_t ids[NR_COMMON] = {};
    for (int32_t i = 0; i < NR_COMMON; ++i) {
        ids[i] = i;
    }
    return requestEffects(ids, NR_COMMON);
}

bool CEffectManager::play(const uint32_t side, const int32_t id, const ZqVector3& position,
                          const bool loop) {
    if (side >= NR_SIDES || id < 0 || id >= NR_EFFECT_IDS) {
        return false;
    }
    // A set cached by an earlier play is reused, so the bank is looked up and a copy is made only
    // once per side and id.
    CPmEffectSet* set = getSet(side, id);
    if (set == nullptr) {
        CPmEffectSet* const loaded = CResourceManager::getInstance()->getEffectSet(
            getEffectResource(id), CResourceManager::BANK_CHAPTER);
        // An effect the bank lacks (never requested, or refused when loading) plays nothing.
        if (loaded == nullptr || loaded->getData() == nullptr) {
            return false;
        }
        if (side == SIDE_GAME_ENGINE) {
            // Side 1's own copy on the game's engine, owned by the game's effect system.
            auto copy = std::make_unique<CPmEffectSet>(CPmEffectSet::ENGINE_GAME);
            // If the copy fails to load, nothing is cached, so the next play of this id tries
            // again.
            if (!copy->load(loaded->getData(), loaded->getSize())) {
                return false;
            }
            set = CP2EffectSystem::getInstance()->adoptSet(std::move(copy));
        } else {
            set = loaded;
        }
        // Caching the set lets stop, stopAllOn and later plays find it.
        m_sides[side][id] = set;
    }
    return set->play(loop, position) != 0;
}

bool CEffectManager::playWin(const uint32_t side, const ZqVector3& position, const bool loop) {
    return play(side, EFFECT_WIN, position, loop);
}

bool CEffectManager::playFlashlight(const uint32_t side, const ZqVector3& position,
                                    const bool loop) {
    return play(side, EFFECT_FLASHLIGHT, position, loop);
}

void CEffectManager::stop(const uint32_t side, const int32_t id) {
    // Every instance of the id on that side, looping ones included.
    if (CPmEffectSet* const set = getSet(side, id); set != nullptr) {
        set->stopAll();
    }
}

void CEffectManager::stopAllOn(const uint32_t side) {
    if (side >= NR_SIDES) {
        return;
    }
    // Only ids already played on this side have sets to stop.
    for (const auto& [id, set] : m_sides[side]) {
        set->stopAll();
    }
}

void CEffectManager::stopAll() {
    for (uint32_t side = 0; side < NR_SIDES; ++side) {
        stopAllOn(side);
    }
}

void CEffectManager::clear() {
    // Side 0's sets belong to the bank, so they are only forgotten here.
    m_sides[0].clear();
    // Side 1's copies are deleted through their owner; each leaves this map as it goes.
    while (!m_sides[SIDE_GAME_ENGINE].empty()) {
        // The entry is erased before destroySet, so the map never holds a pointer to a deleted
        // set.
        CPmEffectSet* const set = m_sides[SIDE_GAME_ENGINE].begin()->second;
        m_sides[SIDE_GAME_ENGINE].erase(m_sides[SIDE_GAME_ENGINE].begin());
        CP2EffectSystem::getInstance()->destroySet(set);
    }
    m_requested.clear();
}

CPmEffectSet* CEffectManager::getSet(const uint32_t side, const int32_t id) const {
    if (side >= NR_SIDES) {
        return nullptr;
    }
    const auto it = m_sides[side].find(id);
    return it != m_sides[side].end() ? it->second : nullptr;
}

void CEffectManager::forgetSet(const CPmEffectSet* const set) {
    // forgetSet is static and does nothing when no instance exists, for example after
    // deleteInstance.
    if (m_pInstance == nullptr) {
        return;
    }
    for (auto& map : m_pInstance->m_sides) {
        // This drops every entry holding this set from both sides.
        std::erase_if(map, [set](const auto& entry) { return entry.second == set; });
    }
}
