// CCommonEffectFire: the fireworks and coloured smoke of an event's celebration. Bursts are
// scheduled on two slots (0 fire, 1 smoke), each with its start time after the slot starts;
// once started, a slot plays each burst when its time comes (effect id kind + 5 through the
// effect manager, with its sound) and stops by itself after its last burst. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCommonEffectFire {
public:
    enum SLOT : uint32_t { SLOT_FIRE = 0, SLOT_SMOKE = 1, NR_SLOTS = 2 };
    // Kinds 0..2 are fire (blue, red, yellow), 3..5 smoke (blue, green, red).
    static constexpr uint32_t NR_KINDS = 6;
    // The effect id of kind 0.
    static constexpr int32_t FIRST_EFFECT = 5;

    struct Burst {
        ZqVector3 position{0.0f, 0.0f, 0.0f};
        // Milliseconds after the slot started.
        float startTime = 0.0f;
        uint32_t kind = 0;
        uint8_t loop = 0;
        uint32_t side = 0;
        // Radians about the vertical axis the effect is turned by when it starts.
        float turnY = 0.0f;
    };

    static CCommonEffectFire* getInstance();
    static void deleteInstance();
    CCommonEffectFire() = default;

    // Requests effects 5 to 10 through the effect manager.
    bool requestEffects();
    // Fire kinds go to slot 0, smoke to slot 1; a kind past 5 is ignored.
    void addBurst(const Burst& burst);
    // Starts the slot's clock from 0 unless it already runs.
    void startFire();
    void startSmoke();
    // Stops each running slot (its bursts are dropped); an idle slot keeps its bursts.
    void reset();
    // dt milliseconds.
    void update(float dt);

    bool isActive(uint32_t slot) const { return slot < NR_SLOTS && m_slots[slot].active != 0; }
    float getTime(uint32_t slot) const { return slot < NR_SLOTS ? m_slots[slot].time : 0.0f; }
    uint32_t getNrBursts(uint32_t slot) const {
        return slot < NR_SLOTS ? static_cast<uint32_t>(m_slots[slot].bursts.size()) : 0;
    }
    // The bursts started since the last reset, in the order they went off.
    const std::vector<Burst>& getStarted() const { return m_started; }

private:
    struct Slot {
        std::vector<Burst> bursts;
        uint8_t active = 0;
        float time = 0.0f;
    };

    void start(uint32_t slot);
    void stopSlot(uint32_t slot);

    Slot m_slots[NR_SLOTS];
    std::vector<Burst> m_started;
    static std::unique_ptr<CCommonEffectFire> m_pInstance;
};
