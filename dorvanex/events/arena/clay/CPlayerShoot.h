// CPlayerShoot: the clay shooter: a character holding a gun in its right hand who fires when
// its player presses exactly one of the three buttons (2 blue, 1 yellow, 0 red), breaks the
// current target when the colour matches and it is in view, counts hits, misses and streaks,
// and plays the ready, shot, win, lose and draw poses. Main thread only.
#pragma once

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CShootDirector;

class CPlayerShoot : public CPlayerBase {
public:
    using State = clay::ShooterState;
    // The state's debug name; "?" for a number out of range.
    static const char* getStateName(State state);

    CPlayerShoot(int32_t character, CShootDirector* director, uint8_t playerNo);

    void update(float dt) override;
    void control(float dt) override;
    bool load() override;
    // The base's stored number; the typed pair below is what the event uses.
    void setState(int32_t state) override;
    int32_t getState() const override { return static_cast<int32_t>(m_shootState); }
    void setShootState(const State state) { setState(static_cast<int32_t>(state)); }
    State getShootState() const { return m_shootState; }

    // One frame's shot with the buttons given (also what control does with the player's
    // presses during the round).
    void fireByButton(bool button0, bool button1, bool button2);
    void registerMiss();
    void clearCounters();
    void setResultRank(const int32_t rank) { m_resultRank = rank; }
    int32_t getResultRank() const { return m_resultRank; }
    int32_t getHitCount() const { return m_hitCount; }
    int32_t getMissCount() const { return m_missCount; }
    int32_t getHitStreak() const { return m_hitStreak; }
    int32_t getMissStreak() const { return m_missStreak; }
    // Shows or hides the gun.
    void setGunVisible(bool visible);
    // Where the shot effect plays: the gun's centre, along the aim, raised by the muzzle
    // height of the character.
    ZqVector3 getMuzzlePoint() const;

private:
    void playShotEffect();

    CShootDirector* const m_pShootDirector;
    State m_shootState = State::NONE;
    int32_t m_hitCount = 0;
    int32_t m_missCount = 0;
    int32_t m_hitStreak = 0;
    int32_t m_missStreak = 0;
    int32_t m_resultRank = 0;
    bool m_hasGun = false;
};
