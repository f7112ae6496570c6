// CPlayerShoot: the clay shooter: a character holding a gun in its right hand who fires when
// its player presses exactly one of the three buttons (2 blue, 1 yellow, 0 red), breaks the
// current target when the colour matches and it is in view, counts hits, misses and streaks,
// and plays the ready, shot, win, lose and draw poses. The director hands it the frame's
// presses, the target they aim at and the aim's direction. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CDirector;
class CFlyObject;

class CPlayerShoot : public CEventPlayer<clay::ShooterState> {
public:
    using State = clay::ShooterState;

    CPlayerShoot(int32_t character, CDirector* director, uint8_t playerNo);

    void update(float dt) override;
    bool load() override;
    // A pose asked for again starts again once its animation has ended.
    void setState(State state) override;

    // One frame's shot with the three buttons that went on, at the current target (null when
    // it has none in play): exactly one button fires the gun; the target of its colour in view
    // is broken, of another colour missed.
    void fireByButton(bool button0, bool button1, bool button2, CFlyObject* target);
    void registerMiss();
    void clearCounters();
    // Where the aim points (a unit direction); the shot's effect plays along it.
    void setAimDirection(const ZqVector3& direction) { m_aimDirection = direction; }
    // The rank the lose pose shows (1 to 3 computers above), and whether the win pose is the
    // record one.
    void setResult(const int32_t rank, const bool newRecord) {
        m_resultRank = rank;
        m_newRecord = newRecord;
    }
    int32_t getHitCount() const { return m_hitCount; }
    int32_t getMissCount() const { return m_missCount; }
    int32_t getHitStreak() const { return m_streaks.hits; }
    int32_t getMissStreak() const { return m_streaks.misses; }
    // The runs its targets read; they live as long as the shooter.
    const clay::Streaks& getStreaks() const { return m_streaks; }
    // Shows or hides the gun.
    void setGunVisible(bool visible);
    // Where the shot effect plays: the gun's centre, along the aim, raised by the muzzle
    // height of the character.
    ZqVector3 getMuzzlePoint() const;

private:
    // A pose's animation, the shot's effect and sound.
    void enterState(State pose) override;
    void playShotEffect();

    ZqVector3 m_aimDirection{1.0f, 0.0f, 0.0f};
    bool m_newRecord = false;
    int32_t m_hitCount = 0;
    int32_t m_missCount = 0;
    clay::Streaks m_streaks;
    int32_t m_resultRank = 0;
    bool m_hasGun = false;
};
