// CStandInEvent: the smallest event on the director and athlete bases, which the event
// harness's own tests and the event frame benchmark play (no chapter makes it: every event has
// its director, so it lives with the tests rather than in the game). A sprint in the
// stadium's lanes: player 1 and, in battle mode, player 2 tap button 0 or 2 to run; in single mode
// one computer runner races them. Lower-better events are timed to 100 m, the others score the
// metres run in 10 s; a race ends 30 s after its start at the latest. Results, the ticket and the
// successor (the event select) as every event does. Not a game: no introduction, no cameras worth
// the name, no sounds.
#pragma once

#include "dorvanex/event/CGameDirector.h"

#include <cstdint>
#include <memory>

class CEventHud;

class CStandInEvent : public CGameDirector {
public:
    enum class State : int32_t { RACE = 0, TICKETS = 1, DONE = 2 };

    // The sprint rule: a frame with a tap accelerates by TAP_ACCELERATION (m/s²), every other
    // frame by -DRAG x speed².
    static constexpr float TAP_ACCELERATION = 9.1f;
    static constexpr float DRAG = 0.025f;
    // The computer runner accelerates at 2 + 2r up to 8 + 2r m/s (r drawn once, 0..1).
    static constexpr float CPU_ACCELERATION = 2.0f;
    static constexpr float CPU_TOP_SPEED = 8.0f;
    // How long the closing picture holds once the tickets have moved (ms, as the frame times).
    static constexpr float CLOSING_HOLD_MS = 200.0f;
    static constexpr float CPU_SPREAD = 2.0f;
    static constexpr float RACE_METRES = 100.0f;
    // Higher-better events score the metres run in this time.
    static constexpr float TIMED_RACE_MS = 10000.0f;
    // No race lasts longer; a runner still running then gets LIMIT_TIME_S and is placed
    // behind the finishers.
    static constexpr float RACE_LIMIT_MS = 30000.0f;
    static constexpr float LIMIT_TIME_S = 30.0f;
    // The gauge shows speed / GAUGE_SPEED.
    static constexpr float GAUGE_SPEED = 10.0f;

    explicit CStandInEvent(uint32_t event);
    ~CStandInEvent() override;

    bool createObjects() override;
    bool onLoad() override;
    bool onStart() override;
    void updateGame(float dt) override;
    void onUpdate(float dt) override;
    void onRender(float dt) override;
    void release() override;

    State getState() const { return m_state; }
    static const char16_t* getStateName(State state);
    // Milliseconds since the race began.
    float getRaceTime() const { return m_raceTime; }
    // The result runner i gets or got: seconds (lower-better) or metres.
    float getResult(uint32_t runner) const;
    uint32_t getNrRunners() const { return getNrPlayers(); }
    const CEventHud* getHud() const { return m_pHud.get(); }

    // Test hook: the event's races end at their next frame with player 1's result set to value
    // and its place (single play: the key, a win at place 0); a negative place clears it.
    static void setTestResult(uint32_t event, float value, int32_t place);

private:
    class Runner;

    Runner* runner(uint32_t i) const;
    void setState(State state);
    void updateRace(float dt);
    void updateTickets(float dt);
    void finishRace();
    // Runner a ahead of runner b.
    bool isAhead(uint32_t a, uint32_t b) const;
    void placeRunners();
    void followRunners();

    std::unique_ptr<CEventHud> m_pHud;
    State m_state = State::RACE;
    State m_previousState = State::RACE;
    float m_raceTime = 0.0f;
    bool m_lowerBetter = true;
    float m_closingHeld = 0.0f;
};
