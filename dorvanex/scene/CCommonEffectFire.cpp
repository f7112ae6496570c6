/*
 * Keeps celebration bursts in two slots and sets them off from update. addBurst files each burst
 * by kind, and startFire or startSmoke starts a slot's clock. update then plays each burst whose
 * start time has come through CEffectManager with effect id FIRST_EFFECT + kind, plays a sound,
 * records the burst in m_started and removes it. A slot whose list is empty stops. A burst plays
 * only if its effect can be found or loaded from the chapter bank.
 */
#include "dorvanex/scene/CCommonEffectFire.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/core/sound/CommonSounds.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSet.h"

std::unique_ptr<CCommonEffectFire> CCommonEffectFire::m_pInstance;

namespace {

// Kinds below this number go to the fire slot, and the rest go to the smoke slot.
constexpr uint32_t FIRE_KINDS = 3;

} // namespace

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
    // This fills ids 5 to 10, one for each kind.
    int32_t ids[NR_KINDS] = {};
    for (uint32_t k = 0; k < NR_KINDS; ++k) {
        ids[k] = FIRST_EFFECT + static_cast<int32_t>(k);
    }
    return CEffectManager::getInstance()->requestEffects(ids, static_cast<int32_t>(NR_KINDS));
}

void CCommonEffectFire::addBurst(const Burst& burst) {
    if (burst.kind >= NR_KINDS) {
        return;
    }
    m_slots[burst.kind < FIRE_KINDS ? SLOT_FIRE : SLOT_SMOKE].bursts.push_back(burst);
}

void CCommonEffectFire::start(const uint32_t slot) {
    // Starting a slot that is already running keeps its clock, so its bursts keep their schedule.
    if (m_slots[slot].active == 0) {
        m_slots[slot].active = 1;
        m_slots[slot].time = 0.0f;
    }
}

void CCommonEffectFire::startFire() {
    start(SLOT_FIRE);
}

void CCommonEffectFire::startSmoke() {
    start(SLOT_SMOKE);
}

void CCommonEffectFire::stopSlot(const uint32_t slot) {
    Slot& s = m_slots[slot];
    if (s.active == 0) {
        return;
    }
    s.active = 0;
    s.time = 0.0f;
    s.bursts.clear();
}

void CCommonEffectFire::reset() {
    for (uint32_t slot = 0; slot < NR_SLOTS; ++slot) {
        stopSlot(slot);
    }
    m_started.clear();
}

void CCommonEffectFire::update(const float dt) {
    for (uint32_t slot = 0; slot < NR_SLOTS; ++slot) {
        Slot& s = m_slots[slot];
        if (s.active == 0) {
            continue;
        }
        // i moves forward only past a burst that is not yet due; erasing a due burst shifts the
        // next one into position i.
        for (size_t i = 0; i < s.bursts.size();) {
            const Burst b = s.bursts[i];
            if (b.startTime > s.time) {
                ++i;
                continue;
            }
            CEffectManager* const effects = CEffectManager::getInstance();
            const int32_t id = FIRST_EFFECT + static_cast<int32_t>(b.kind);
            // The burst is recorded whether or not the effect manager manages to play it.
            m_started.push_back(b);
            // The set files the instance just started at the front of its records.
            if (effects->play(b.side, id, b.position, b.loop != 0) && b.turnY != 0.0f) {
                if (CPmEffectSet* const set = effects->getSet(b.side, id);
                    set != nullptr && set->getNrRecords() > 0) {
                    set->setRootTransform(ZqVector3(0.0f, b.turnY, 0.0f), set->getRecordHandle(0));
                }
            }
            if (CSoundManager* const sound = CSoundManager::getInstance(); sound != nullptr) {
                // A bang drawn from the big fireworks; one sound for smoke.
                sound->playSe(
                    slot == SLOT_FIRE
                        ? common_sound::FIREWORKS[getGameRandom() % common_sound::NR_BIG_FIREWORKS]
                        : common_sound::FIREWORK_SMALL);
            }
            s.bursts.erase(s.bursts.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The clock advances after the checks, so with dt 16 a burst at 20 goes off on the third
        // update, when the clock reads 32.
        if (!s.bursts.empty()) {
            s.time += dt;
        } else {
            // A started slot that has no bursts stops on its first update.
            stopSlot(slot);
        }
    }
}
