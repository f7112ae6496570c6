// CWLPlayer: a lifter of the weight-lifting event (one per human player; the computer
// competitors exist only as weights in the director). A 23-state lift machine over the
// athlete base: the weight choice (150 to 250 kg in steps of 5, held buttons repeating every
// 100 ms), two phases of mashing two gauges to the top and pressing button 1, a balance phase
// of 5 s, the held and the resting barbell with the plate stack of the weight, the fall of a
// dropped barbell, the face and the strain effect. The director hands it each frame's buttons,
// sets states 1, 3, 4, 21 and 22 and reads the queries; every other change happens in control
// and update, and the lifter knows neither the director nor the heads-up; it plays the sounds
// of its choice, its lift and its barbell's fall itself. The pull and the
// rise are held at the frame their gauges have reached, so the lifter shows how far the
// player has got, the bar low while the gauges are empty. A lost balance plays the rest of the
// sway faster, so that the lifter shows the loss at once and the side fail drops the bar
// soon after, whichever sway clip it came in. A fail animation
// shorter than its release frame still releases and drops the barbell when it ends, so every
// fail reaches LIFTING_END. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"

#include <cstdint>

class EventButtons;

class CWLPlayer : public CEventPlayer<lifting::LiftState> {
public:
    using State = lifting::LiftState;
    static constexpr int32_t NR_STATES = static_cast<int32_t>(lifting::NR_LIFT_STATES);

    // playerNo 0 or 1 (lifter 2 only in battle mode); director: the owner, which gives the event.
    CWLPlayer(int32_t character, CDirector* director, uint8_t playerNo);
    ~CWLPlayer() override;

    // The weight choice's buttons the lifter pressed this frame (a press or a held button's
    // repeat), for the heads-up's buttons; their sounds are the lifter's.
    struct ChoicePress {
        bool heavier = false;
        bool lighter = false;
    };

    void update(float dt) override;
    // The choice, the mashing or the balance with this frame's buttons (dt milliseconds); what
    // the choice pressed comes back (nothing outside the choice).
    using CPlayerBase::control;
    ChoicePress control(float dt, const EventButtons& buttons);
    // The base load, then the held barbell (hidden) and the resting one on the platform.
    bool load() override;
    float moveForward(float) override { return 0.0f; }

    // Clears every field (150 kg), the barbells back to their places, then BASE.
    void reset();
    // Kilograms, kept within 150..250; the plate flags follow.
    void setWeight(int32_t kg);
    void enableSelection() { m_selection = true; }
    // Marks the weight chosen (reported) unless it already is; a repeat step not yet heard is
    // heard first.
    void forceChoice();
    // rank 1: WIN with variant 2 (flag) or 1; other ranks: LOSE with variant 0 (flag) or
    // rank - 2.
    void setResultPose(int32_t rank, bool variantFlag);

    // The lift is over, made or failed: the director's result follows.
    bool isLiftEnded() const { return states().is(State::LIFTING_END); }
    // LIFTING_END, UP_LOOP, STAND_UP_LOOP, STAND_UP_END or NONE.
    bool isWaitingState() const;
    bool isMashState() const {
        return states().is(State::UP_LOOP) || states().is(State::STAND_UP_LOOP);
    }
    bool isBalancePhase() const;
    bool isWeightChosen() const { return m_chosen; }
    bool isCompleted() const { return m_completed; }
    bool isFailed() const { return m_failed; }
    bool isHeldToEnd() const { return m_heldToEnd; }
    // Completed in the balance phase, failed, or held to the end.
    bool isFinished() const;
    bool isSelectionEnabled() const { return m_selection; }
    float getWeight() const { return static_cast<float>(m_weight); }
    int32_t getWeightKg() const { return m_weight; }
    float getGaugeA() const { return m_gaugeA; }
    float getGaugeB() const { return m_gaugeB; }
    float getBalance() const { return m_balance; }
    float getBalanceSpeed() const { return m_balanceSpeed; }
    // The running phase's time, as its gauge shows it: the balance's, else the state's.
    float getTimer() const { return isBalancePhase() ? m_balanceTime : states().time(); }
    bool areGaugesFull() const {
        return m_gaugeA >= lifting::GAUGE_FULL && m_gaugeB >= lifting::GAUGE_FULL;
    }
    bool isGaugeAActive() const { return m_activeA; }
    bool isGaugeBActive() const { return m_activeB; }
    bool isBarbellReleased() const { return m_released; }
    bool isBarbellLanded() const { return m_landed; }
    // The released barbell's height (its placement's y).
    float getBarbellHeight() const { return m_barbellAt.y; }
    int32_t getResultVariant() const { return m_variant; }
    const uint8_t* getPlateFlags() const { return m_plates; }

private:
    // This frame's buttons of the lifter's player.
    struct Presses {
        bool lighter = false;
        bool choose = false;
        bool heavier = false;
        bool repeatLighter = false;
        bool repeatHeavier = false;
    };
    // Plays the state's action (the machine's entry action).
    void enterState(State state) override;
    // The balance phase's five sway states.
    static bool isSwayState(State state);
    ChoicePress updateChoice(float dt, const Presses& presses);
    // A step's sound, by the weight it stands at: the error at the limit, else the added plate.
    void playChoiceStep(const ChoicePress& pressed) const;
    void updateMash(float dt, const Presses& presses);
    void updateBalance(float dt, const Presses& presses);
    void updateTransitions();
    void updateFace();
    void updateBarbell(float dt);
    void updateStrain();
    // Releases the barbell once at or past the state's release frame, or when a fail
    // animation has ended before reaching it.
    void releaseAt(float frame);
    void releaseBarbell();
    // The released barbell at its current placement.
    void placeBarbell();
    void applyPlates();
    // The state's animation has ended, or the character has none for it.
    bool animationEnded() const;
    // A loop after a completed or failed phase has ended: its animation's end or PHASE_END_MS
    // past the phase's end (the loop's time, started again by endPhase).
    bool isPhaseEnded() const;
    // The mashing is over, made or failed: the loop's wait for its end starts, this frame
    // counted (the update that ends the loop reads it after this step).
    void endPhase(float dt);

    int32_t m_variant = 0;
    bool m_selection = false;
    bool m_chosen = false;
    bool m_completed = false;
    bool m_failed = false;
    bool m_released = false;
    bool m_landed = false;
    bool m_heldToEnd = false;
    uint8_t m_plates[lifting::NR_PLATE_FLAGS] = {};
    bool m_activeA = false;
    bool m_activeB = false;
    // The held button's repeat step taken in the last choice step: it is heard and shown with
    // the next one's press.
    bool m_stepHeavier = false;
    bool m_stepLighter = false;
    bool m_strainStarted = false;
    uint64_t m_strainHandle = 0;
    // The balance's time: it runs over the phase's five sway states, each of which starts
    // the state's time again.
    float m_balanceTime = 0.0f;
    // The dropped barbell's time, which speeds its fall: it counts the frames it falls and,
    // after a failed pull, goes on from the loop's wait for its end.
    float m_fallTime = 0.0f;
    // A held choice button's repeat: its remainder is kept over each step it fires.
    float m_repeatTimer = 0.0f;
    int32_t m_weight = lifting::MIN_WEIGHT;
    int32_t m_step = lifting::RESET_STEP;
    float m_speedA = 0.0f;
    float m_speedB = 0.0f;
    float m_balanceSpeed = lifting::BALANCE_SPEED;
    float m_balance = 0.0f;
    float m_gaugeA = 0.0f;
    float m_gaugeB = 0.0f;
    ZqMatrix m_savedPlacement = ZqMatrix(1.0f);
    ZqVector3 m_barbellAt{0.0f, 0.0f, 0.0f};
    bool m_placementSaved = false;
    bool m_animationMissing = false;
    int32_t m_face = -1;
};
