// CPingPangPlayer: one table tennis athlete: a small state machine whose states start the
// event's animations on entry (stand, serve stance, toss, serve stroke, the three swings, the
// moves, the win and lose poses), a lane on its end of the table, the racket on its right hand,
// a box tree over its body that the ball tests for contact, and a face that follows its state.
// The director reads every button and drives it, and tells it when the play is on; the athlete
// knows neither the director nor the heads-up. An action whose animation the bank lacks counts
// as ended at once, so no wait on it can hold the game. setState enters a new state (its
// animation starts); the state it is in does nothing. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/arena/common/CArenaAthlete.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"

#include <cstdint>

class ZqDgObbTree;

class CPingPangPlayer : public CEventPlayer<pingpang::AthleteState, CArenaAthlete> {
public:
    using State = pingpang::AthleteState;
    // The event's actions.
    static constexpr int32_t ACTION_BASE = 99;
    static constexpr int32_t ACTION_STANCE = 100;
    static constexpr int32_t ACTION_TOSS = 101;
    static constexpr int32_t ACTION_STROKE = 102;
    static constexpr int32_t ACTION_SMASH = 103;
    static constexpr int32_t ACTION_FOREHAND = 104;
    static constexpr int32_t ACTION_BACKHAND = 105;

    CPingPangPlayer(int32_t character, CDirector* director, uint8_t playerNo);
    ~CPingPangPlayer() override;

    // The base update, the box tree moved with the body, the state follow and the face.
    void update(float dt) override;
    // The base load, the racket on the right hand, the box tree over the body.
    bool load() override;
    // The state again from its start, even when it is the current one (NONE and a number that
    // names no state: nothing).
    void restartState(State state);
    // Set by the director each frame: from the start banner on a standing athlete looks set.
    void setPlayOn(const bool on) { m_playOn = on; }

    // The game's set-up: states reset, lane 0, invisible and inactive, state 0, facing the
    // table; the computer's effects in single mode.
    void setupForGame(uint8_t playerNo, bool computer);
    bool isSwinging() const;
    // Whether the point lies inside the body's box tree (false without one).
    bool touches(const ZqVector3& point) const;
    // Detaches the racket and stops drawing it.
    void dropRacket();

    int32_t getLane() const { return m_lane; }
    void setLane(const int32_t lane) { m_lane = lane; }
    int32_t getFace() const { return m_face; }

private:
    // The entry action: the state's animation.
    void enterState(State state) override;
    void followState();
    void updateFace();

    ZqDgObbTree* m_pTree = nullptr;
    bool m_playOn = false;
    int32_t m_face = 0;
    int32_t m_lane = 0;
};
