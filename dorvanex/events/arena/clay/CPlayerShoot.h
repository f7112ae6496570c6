// CPlayerShoot: the clay shooter: a character holding a gun in its right hand who fires when
// its player presses exactly one of the three buttons (2 blue, 1 yellow, 0 red), breaks the
// current target when the colour matches and it is in view, counts hits, misses and streaks,
// and plays the ready, shot, win, lose and draw poses. CShootAim: the aim mark over the
// current target, three looping billboards of one layout layer of which the one of the
// target's colour shows. Main thread only.
#pragma once

#include "dorvanex/event/CPlayerBase.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CLayoutBillboard;
class CShootDirector;

class CPlayerShoot : public CPlayerBase {
public:
    enum State : int32_t { READY = 0, SHOOTING = 1, WIN = 2, LOSE = 3, DRAW = 4, NONE = 5 };
    // The colour a frame's presses choose: -1 unless exactly one button went on.
    static int32_t colourOfPresses(bool button0, bool button1, bool button2);

    CPlayerShoot(int32_t character, CShootDirector* director, uint8_t playerNo);

    void update(float dt) override;
    void control(float dt) override;
    bool load() override;
    void setState(int32_t state) override;
    int32_t getState() const override { return m_shootState; }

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
    int32_t m_shootState = NONE;
    int32_t m_hitCount = 0;
    int32_t m_missCount = 0;
    int32_t m_hitStreak = 0;
    int32_t m_missStreak = 0;
    int32_t m_resultRank = 0;
    bool m_hasGun = false;
};

class CShootAim {
public:
    static constexpr uint32_t NR_COLOURS = 3;

    CShootAim();
    ~CShootAim();
    CShootAim(const CShootAim&) = delete;
    CShootAim& operator=(const CShootAim&) = delete;

    // The three billboards, looping and hidden; false when one cannot be made.
    bool create();
    void show(bool shown);
    bool isVisible() const;
    void setColourIndex(int32_t index);
    int32_t getColourIndex() const { return m_colourIndex; }
    void setPosition(const ZqVector3& position);
    void update(float dt);
    void draw();

private:
    std::unique_ptr<CLayoutBillboard> m_sprites[NR_COLOURS];
    int32_t m_colourIndex = 0;
    ZqVector3 m_position{0.0f, 0.0f, 0.0f};
    bool m_hasPosition = false;
};
