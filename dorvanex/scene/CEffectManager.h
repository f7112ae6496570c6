// CEffectManager: what the events play particle effects through. An effect id maps to its
// manifest row (getEffectResource); the set of that row in bank 1 plays on side 0 (the
// framework's engine), and a private copy of it, made on first use, on side 1 (the game's
// engine), so that the two players' effects are updated and drawn apart. Side-0 sets belong
// to the resource manager's bank; side-1 sets to the game's effect system. A set that is
// deleted leaves the maps. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CPmEffectSet;

class CEffectManager {
public:
    static constexpr uint32_t NR_SIDES = 2;
    // Effect ids of the win effect and the crowd's camera flash; requestCommon asks for ids
    // 0 to NR_COMMON - 1.
    static constexpr int32_t EFFECT_WIN = 0;
    static constexpr int32_t EFFECT_FLASHLIGHT = 1;
    static constexpr int32_t NR_COMMON = 5;

    // Made on first use.
    static CEffectManager* getInstance();
    static void deleteInstance();
    CEffectManager() = default;
    ~CEffectManager();
    CEffectManager(const CEffectManager&) = delete;
    CEffectManager& operator=(const CEffectManager&) = delete;

    // Requests manifest row ids[i] (kind 8) into bank 1 for each number; false for no ids.
    bool requestEffects(const int32_t* ids, int32_t count);
    bool requestCommon();
    // Plays effect id on side 0 or 1; false (nothing played) when bank 1 does not hold the
    // effect, the side is out of range, or no instance could be made.
    bool play(uint32_t side, int32_t id, const ZqVector3& position, bool loop);
    bool playWin(uint32_t side, const ZqVector3& position, bool loop);
    bool playFlashlight(uint32_t side, const ZqVector3& position, bool loop);
    // Stops every instance of the id on that side.
    void stop(uint32_t side, int32_t id);
    void stopAllOn(uint32_t side);
    void stopAll();
    // Empties both maps and the id list; deletes the side-1 sets.
    void clear();

    // The set playing the id on a side, null when none yet.
    CPmEffectSet* getSet(uint32_t side, int32_t id) const;
    const std::vector<int32_t>& getRequested() const { return m_requested; }
    // Takes a set being deleted off both maps (its destructor calls it).
    static void forgetSet(const CPmEffectSet* set);

private:
    std::map<int32_t, CPmEffectSet*> m_sides[NR_SIDES];
    std::vector<int32_t> m_requested;
    static std::unique_ptr<CEffectManager> m_pInstance;
};
