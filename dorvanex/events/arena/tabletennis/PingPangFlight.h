// The table tennis ball's flight without its model: the launch solvers (toss, serve, serve
// crossing, return, receiver launch), the per-frame integration with its barrier, net, body,
// table, floor and rolling rules, and the table bounce the director makes. Every solver works
// in double precision with the standard square root and narrows at the end; a fall height
// below one unit counts as one unit, so that every velocity stays finite. The flight reports
// what it touches through CPingPangFlightHost. Plain code: no drawing; main thread only.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "zq/zq.h"

#include <cstdint>

// What the flight asks of and tells the game around it.
class CPingPangFlightHost {
public:
    virtual ~CPingPangFlightHost() = default;
    // The director's rally phase (the shot type of the last stroke).
    virtual int32_t getRallyPhase() const = 0;
    // Whether the point lies in a box of the athlete of that side (0 player 1, 1 player 2).
    virtual bool touchesAthlete(uint32_t side, const ZqVector3& point) const = 0;
    // A game random value.
    virtual uint32_t random() = 0;
    virtual void onFloorBounce(const ZqVector3& /*at*/) {}
    virtual void onTableBounce(const ZqVector3& /*at*/) {}
};

// A launch: the velocity and, for the aimed ones, the aim point the solver met.
struct PingPangLaunch {
    ZqVector3 velocity{0.0f, 0.0f, 0.0f};
    ZqVector3 aim{0.0f, 0.0f, 0.0f};
    // Seconds of flight to the aim (before time scaling).
    double time = 0.0;
};

namespace pingpang {

// The fall time from height h (floored at one unit), in seconds.
double fallTime(double h);
// Straight up to 120 above the hand.
PingPangLaunch tossLaunch();
// From contact point p towards target q: level, to x = 102.5 on the server's own half, height 80.
PingPangLaunch serveLaunch(const ZqVector3& p, const ZqVector3& q);
// From the first bounce at position: over an apex of 35 to x = 61.5 on the receiver's half,
// along the line from the stored launch point to the stored target.
PingPangLaunch crossingLaunch(const ZqVector3& position, const ZqVector3& launch,
                              const ZqVector3& target);
// A return of shot type from contact p towards target q: type 6 into the net (x = 0, height
// 90), a lob (type 5) over 140, others level to x = 92.25 on the opponent's half at 80.
PingPangLaunch returnLaunch(const ZqVector3& p, const ZqVector3& q, int32_t type);
// From a bounce at position to 12 above the target, reaching its x and z at the top.
PingPangLaunch receiverLaunch(const ZqVector3& position, const ZqVector3& target);

} // namespace pingpang

class CPingPangFlight {
public:
    using State = pingpang::BallState;

    // limit: the difficulty 1..4 (any other value gives 4); radius: the ball model's height
    // above its origin at its drawn scale.
    CPingPangFlight(int32_t limit, float radius);

    // One frame of dt milliseconds while active.
    void step(float dt, CPingPangFlightHost& host);
    // The director's bounce of states 3, 4 and 6 on the table; true when it bounced.
    bool tableBounce(CPingPangFlightHost& host);

    // Launches: each sets the velocity, stores launch point and target where it aims, and the
    // state.
    void toss();
    void serve(const ZqVector3& target);
    void cross();
    void hit(const ZqVector3& target, int32_t type);
    void receive();

    // Every state set is entered, the current one again (a return or a body rebound counts the
    // bounces from 0).
    void setState(State state) { m_state.reenter(state); }
    State getState() const { return m_state.get(); }
    const EventStateMachine<State>& getStates() const { return m_state; }
    bool isActive() const { return m_active; }
    void setActive(const bool on) { m_active = on; }
    const ZqVector3& getPosition() const { return m_position; }
    void setPosition(const ZqVector3& p) { m_position = p; }
    const ZqVector3& getVelocity() const { return m_velocity; }
    void setVelocity(const ZqVector3& v) { m_velocity = v; }
    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(const float s) { m_timeScale = s; }
    int32_t getBounces() const { return m_bounces; }
    int32_t getLimit() const { return m_limit; }
    const ZqVector3& getTarget() const { return m_target; }
    const ZqVector3& getLaunchPoint() const { return m_launch; }
    uint8_t getLane() const { return m_lane; }
    void setLane(const uint8_t lane) { m_lane = lane; }
    bool isTrailVisible() const { return m_trailVisible; }
    void setTrailVisible(const bool on) { m_trailVisible = on; }

    bool isOverTable() const;
    bool isFalling() const { return m_velocity.y < 0.0f; }
    bool isRising() const { return m_velocity.y > 0.0f; }
    bool isInNetBand() const;
    bool isFloorContact() const { return m_position.y - m_radius < 2.0f; }
    float floorLevel() const { return m_radius + 4.0f; }
    float tableLevel() const { return m_radius + 84.0f; }
    bool isBeyondBarrier() const;
    // The surface the shadow falls on: 5 off the table, -100 under it, 84 above it.
    float shadowHeight() const;

private:
    // The entry action of every state set: a return or a body rebound counts the bounces
    // from 0.
    void enterState(State state);
    bool crossesNet(float s) const;
    void reboundStep(ZqVector3& next, CPingPangFlightHost& host);
    // False when the ball stopped (the position is then left as it was).
    bool floorStep(ZqVector3& next, CPingPangFlightHost& host);

    ZqVector3 m_position{0.0f, 0.0f, 0.0f};
    ZqVector3 m_velocity{0.0f, 0.0f, 0.0f};
    ZqVector3 m_launch{0.0f, 0.0f, 0.0f};
    ZqVector3 m_target{0.0f, 0.0f, 0.0f};
    float m_radius;
    float m_timeScale = 0.0f;
    int32_t m_limit;
    int32_t m_bounces = 0;
    EventStateMachine<State> m_state{pingpang::BALL_STATES, State::HELD,
                                     [this](const State s) { enterState(s); }};
    uint8_t m_lane = 0;
    bool m_active = false;
    bool m_trailVisible = false;
};
