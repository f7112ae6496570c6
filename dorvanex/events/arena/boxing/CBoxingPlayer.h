// CBoxingPlayer: one boxer: its states and animations, the three punches and the guard on the
// player's three buttons (an 8-update latch between decisions), health and knock-downs, the
// referee's count with button mashing to get up, the sound and effect cue of each action and the
// count's numbers called, and the face. The director reads the buttons and hands each boxer the
// frame's snapshot, resolves the hits between the two boxers and decides the bout; a boxer
// reports its falls, get-ups, count and cues to its listener (the director), which decides what
// the heads-up shows. The computer boxer replaces only decideAction. An action whose animation
// the bank lacks counts as ended at once, so no wait on it can hang the bout.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/common/CArenaAthlete.h"

#include <cstdint>

class CBoxingPlayer : public CEventPlayer<boxing::BoxerState, CArenaAthlete> {
public:
    // What a boxer reports. A boxer without a listener (a rule test's) reports to no one.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The boxer went down; previousDowns is its count of knock-downs before this one.
        virtual void onKnockDown(const CBoxingPlayer&, int32_t /*previousDowns*/) {}
        virtual void onGetUp(const CBoxingPlayer&) {}
        // A human boxer lies after a fall it may still get up from.
        virtual void onAwaitingGetUp(const CBoxingPlayer&) {}
        // The referee's count: started (the mash prompt), at a new whole second, and over (up or
        // counted out).
        virtual void onCountStarted(const CBoxingPlayer&) {}
        virtual void onCount(const CBoxingPlayer&, int32_t /*seconds*/) {}
        virtual void onCountOver(const CBoxingPlayer&) {}
    };
    // What the director tells its boxers at the top of each frame, once its states have run:
    // the frame's buttons, whether the bout is on (a boxer acts only then) and whether the bell
    // has rung (from then on an idle boxer shows its fighting face).
    struct Frame {
        EventButtons buttons;
        bool fighting = false;
        bool bellRung = false;
    };

    // Its states, named in the constants header.
    using State = boxing::BoxerState;
    // The decision step's actions.
    enum class Pending : int32_t {
        RIGHT = 0,
        UPPERCUT = 1,
        LEFT = 2,
        GUARD = 3,
        GUARD_END = 4,
        NONE = 5,
    };
    // A knock-down: the referee's count runs on the DOWN state's time from the frame the fall
    // has ended (counting), the presses made, the prompt and the number shown, the count-out.
    struct DownRecord {
        bool counting = false;
        int32_t presses = 0;
        bool promptShown = false;
        int32_t numberShown = 0;
        bool knockedOut = false;
    };

    // listener: may be null; otherwise it outlives the boxer.
    CBoxingPlayer(int32_t character, CDirector* director, Listener* listener, uint8_t playerNo);
    ~CBoxingPlayer() override;

    // The model, then the action cue, the state follow-up, the down check, the face and the
    // fall sound.
    void update(float dt) override;
    // Nothing unless the boxer may act; the count while it lies after its fall; the decision.
    void control(float dt) override;
    // The base load, then the gloves on the hands.
    bool load() override;
    // A new state plays its animation and arms its cue; the same state does nothing.
    void setState(State state) override;
    // The hit spark between the hands, the uppercut's swing at the punching hand; the punch
    // swing (32) never plays.
    uint64_t playEffect(int32_t effectId, bool loop, const ZqVector3& position) override;
    // The human decision: the buttons through the 8-update latch, mashing while down.
    virtual void decideAction(float dt);

    void reset();
    // The other boxer, set by the director once both are made (null: none).
    void setOpponent(CBoxingPlayer* const other) { m_pOpponent = other; }
    void setFrame(const Frame& frame) { m_frame = frame; }
    Pending getPending() const { return m_pending; }
    int32_t getDecisionCounter() const { return m_counter; }

    bool isPunching() const;
    bool isGuarding() const;
    bool isDown() const { return getState() == State::DOWN; }
    bool isGettingUp() const { return getState() == State::GET_UP; }
    bool isIdle() const { return getState() == State::IDLE; }
    bool isWalking() const;
    // Out: counted out, or down a third time once the fall has ended.
    bool isKnockedOut() const { return m_down.knockedOut; }
    // Down with the fall animation ended.
    bool isFallen() const;
    float getHealth() const { return m_health; }
    void setHealth(const float health) { m_health = health; }
    int32_t getKnockDowns() const { return m_knockDowns; }
    const DownRecord& getDownRecord() const { return m_down; }
    // The referee's count (ms): the time lying since the fall ended; 0 before the count starts
    // and once it is over.
    float getCountMs() const;
    // 2 when not punching, else 1 once the punch reached its hit frame, else 0.
    int32_t punchState() const;
    // Presses needed to get up from the present knock-down; 0 when the table has no row for
    // it (none yet, or the third: a knock-out).
    int32_t getPressesNeeded() const;
    float getGetUpBonus() const;
    // Adds, capped at 1.0.
    void addHealth(float amount);
    // Takes |damage|; true when that emptied the health (0.01 or less becomes 0).
    bool takeDamage(float damage);
    // True once per punch, on the first update within the hit window of its hit frame.
    bool atHitFrame();
    // Arms the cue of the present action by the arming rules.
    void armCue();
    bool isCueArmed() const { return m_cue.armed; }
    int32_t getFace() const { return m_face; }

protected:
    CBoxingPlayer* opponent() const { return m_pOpponent; }
    const Frame& frame() const { return m_frame; }
    // Carries out a decision at once: a punch, raising or lowering the guard.
    void carryOut(Pending pending);
    void setPending(const Pending pending) { m_pending = pending; }
    void setDecisionCounter(const int32_t counter) { m_counter = counter; }
    void addPress() { ++m_down.presses; }
    bool mayAct() const;

private:
    struct Cue {
        int32_t action = -1;
        int32_t point = 0;
        int32_t sound = -1;
        int32_t effect = -1;
        bool armed = false;
        bool countsUpdates = false;
        int32_t updates = 0;
    };

    void enterState(State state) override;
    void armRow(int32_t action, int32_t delay, bool withEffect);
    void updateCue();
    void followUp();
    void checkDown();
    void updateFace();
    void runCount(float dt);

    Listener m_silent;
    Listener* const m_pListener;
    CBoxingPlayer* m_pOpponent = nullptr;
    Frame m_frame;
    Pending m_pending = Pending::NONE;
    int32_t m_counter = 0;
    float m_health = 1.0f;
    int32_t m_knockDowns = 0;
    DownRecord m_down;
    bool m_hitDone = false;
    Cue m_cue;
    int32_t m_face = -1;
};
