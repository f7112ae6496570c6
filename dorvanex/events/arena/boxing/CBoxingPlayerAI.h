// CBoxingPlayerAI: the computer opponent of single-mode boxing (player 2). Its decision step
// reads no buttons: it punches, counters and guards by random draws against one probability
// set by the difficulty, holds a guard for a drawn time, and when down either stays down or
// mashes its way up on a schedule shaped by its character's duel tuning. Draws come from the
// game's generator; actions are carried out at once (no latch).
#pragma once

#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"

#include <cstdint>

class CBoxingPlayerAI : public CBoxingPlayer {
public:
    CBoxingPlayerAI(int32_t character, CDirector* director, Listener* listener, uint8_t playerNo);

    // The chance of each answer for a difficulty (1 -> 0.01, 3 -> 0.05, 4 -> 0.07, else 0.03).
    static float probabilityFor(int32_t difficulty);
    // The count time by which to be up: past the count (stays down) or just before it.
    static float getUpTarget(float strength, bool stayDown);

    void update(float dt) override;
    void decideAction(float dt) override;

    float getProbability() const { return m_p; }
    int32_t getGetUpTarget() const { return m_target; }
    int32_t getGuardTime() const { return m_guardTime; }
    int32_t getProfile() const { return m_profile; }

private:
    // r = value / 2^32.
    static float draw();
    void randomMove();
    void answer();
    // The guard raised, its time to be drawn and the frames in it counted from naught.
    void raiseGuard();
    void holdGuard();
    void planGetUp();

    float m_p = 0.03f;
    int32_t m_counter = 0;
    int32_t m_target = 0;
    int32_t m_guardTime = 0;
    int32_t m_downsSeen = 0;
    int32_t m_profile = 0;
    float m_strength = 0.0f;
    float m_second = 0.0f;
    float m_guardShortening = 0.0f;
};
