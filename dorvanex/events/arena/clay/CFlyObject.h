// CFlyObject: one clay target: a coloured disc that waits for its launch time on the round's
// main timer, flies in a straight line at a constant speed per frame from one launch point to
// another, is broken by a shot of its colour or missed, and disappears at the end of its path.
// Its speed at launch follows the shooter's streaks (faster after more than five hits in a
// row, the floor after a miss). A target whose path ends while it is still flying counts as
// missed and done, so that every round ends. It reads the round's clock, the range's launch
// points, its shooter's streaks and its player's camera, and reports its launch and a miss to
// its listener (the director). Main thread only.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/scene/CKeyItem.h"
#include "zq/zq.h"

#include <cstdint>

class CSceneShoot;
class CShootCamera;

class CFlyObject : public CKeyItem {
public:
    using State = clay::TargetState;
    enum ViewState : int32_t { UNSEEN = 0, IN_VIEW = 1, LEFT_VIEW = 2 };

    // What a target tells whoever runs the round.
    class Listener {
    public:
        // It left its launch point.
        virtual void onTargetLaunched(const CFlyObject& target) = 0;
        // It flew out of view, or to the end of its path, unbroken; it is missed already.
        virtual void onTargetMissed(const CFlyObject& target) = 0;

    protected:
        ~Listener() = default;
    };
    // The round as the targets read it: whether it is being shot, and for how long (ms).
    struct RoundClock {
        bool running = false;
        float ms = 0.0f;
    };
    // What a target flies by; each may be null (the target then waits, or flies unseen from
    // the origin). The previous target is the one launched before it by the same shooter; the
    // streaks are that shooter's.
    struct Links {
        Listener* listener = nullptr;
        const RoundClock* clock = nullptr;
        const CSceneShoot* range = nullptr;
        const CShootCamera* camera = nullptr;
        const clay::Streaks* streaks = nullptr;
        const CFlyObject* previous = nullptr;
    };

    // The speed of a target launched after previous, from the shooter's streaks: the
    // hit rule (more than five hits: x 1.5, capped), else the miss rule (x 0.5, at least the
    // floor), else unchanged (current).
    static float nextSpeed(float previous, float current, float floor, int32_t hitStreak,
                           int32_t missStreak);
    // The floor (and base) speed of a difficulty.
    static float baseSpeed(int32_t difficulty);

    CFlyObject(const Links& links, int32_t index, int32_t startPoint, int32_t endPoint,
               int32_t colour, int32_t player);

    bool requestResources() override;
    // The model, shadow on, waiting, drawn, the flight set up; false without the model.
    bool setup() override;
    void update(float dt) override;

    // A shot of its colour broke it: it stops and is no longer drawn.
    void shatter();
    // A shot of another colour: it is missed and flies on to the end of its path.
    void missByShot();
    void setSpeed(float speed);
    // Places the target at its start and sets its direction, path length and launch time.
    void initFlight();
    bool isArrived() const { return m_remaining < 0.0f; }
    bool isInView() const;

    int32_t getIndex() const { return m_index; }
    int32_t getColour() const { return m_colour; }
    int32_t getPlayer() const { return m_player; }
    State getState() const { return m_state.get(); }
    const EventStateMachine<State>& getStates() const { return m_state; }
    int32_t getViewState() const { return m_viewState; }
    float getSpeed() const { return m_speed; }
    float getLastSpeed() const { return m_lastSpeed; }
    float getRemaining() const { return m_remaining; }
    int32_t getLaunchTime() const { return m_launchTime; }
    const ZqVector3& getDirection() const { return m_dir; }
    ZqVector3 getPosition() const { return getTrans(); }

private:
    void enterState(State state);
    void move();
    void launch();
    // Missed (out of view or at the end of its path unbroken), told to the listener.
    void miss();
    // The end of the path: drawing off, done.
    void finish();

    const Links m_links;
    const int32_t m_index;
    const int32_t m_colour;
    const int32_t m_player;
    const int32_t m_startPoint;
    const int32_t m_endPoint;
    float m_speed = 0.0f;
    float m_lastSpeed = 0.0f;
    ZqVector3 m_dir{0.0f, 0.0f, 0.0f};
    float m_remaining = 0.0f;
    int32_t m_launchTime = 0;
    EventStateMachine<State> m_state{clay::TARGET_STATES, State::MADE,
                                     [this](const State s) { enterState(s); }};
    int32_t m_viewState = UNSEEN;
};
