/*
 * Runs one lifter of the weight-lifting event through a state machine: the weight choice in BASE,
 * two mash phases (UP_LOOP, then STAND_UP_LOOP) that fill two gauges, a balance phase that sways
 * between the STAND states, and the barbell's release, fall and landing on a fail or at the end.
 * control() reads the player's buttons and steps whichever of the choice, the mash or the balance
 * is live. update() holds the mash clip at the gauges' share, runs the base update, then the face,
 * barbell, strain effect and transitions. The flags m_completed, m_failed, m_released and m_landed
 * are set by the control steps and the barbell code and read by updateTransitions to pick the next
 * state.
 */
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"

#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/weightlifting/LiftingRules.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <algorithm>

using namespace lifting;

namespace {

using State = CWLPlayer::State;

// The held barbell's column of the per-character resources.
constexpr int32_t HELD_BARBELL_COLUMN = 3;
// Indices of the two barbell accessories in list 0, in the order load adds them: the held barbell
// first, the resting one second.
constexpr uint32_t HELD = 0;
constexpr uint32_t RESTING = 1;

// The action a state plays on entry, and whether it loops; NO_ACTION for none.
constexpr int32_t NO_ACTION = -1;
struct StateAction {
    int32_t action;
    bool loop;
};
// Indexed by the State's numeric value, so the rows must follow the State enum's order and count
// NR_STATES entries; for WIN and LOSE only the loop flag is read, since enterState replaces their
// action with one chosen by m_variant.
constexpr StateAction STATE_ACTIONS[CWLPlayer::NR_STATES] = {{NO_ACTION, false},
                                                             {79, false},
                                                             {80, false},
                                                             {81, false},
                                                             {ACTION_INTRODUCE, false},
                                                             {82, true},
                                                             {83, false},
                                                             {84, false},
                                                             {85, true},
                                                             {86, false},
                                                             {87, false},
                                                             {88, false},
                                                             {89, false},
                                                             {90, false},
                                                             {91, false},
                                                             {92, false},
                                                             {93, false},
                                                             {94, false},
                                                             {95, false},
                                                             {96, false},
                                                             {NO_ACTION, false},
                                                             {NO_ACTION, false},
                                                             {NO_ACTION, false}};

// Button indices for this player's EventButtons; in the mash the heavier and lighter buttons drive
// gauges A and B, and choose confirms the lift.
constexpr uint32_t BUTTON_LIGHTER = 0;
constexpr uint32_t BUTTON_CHOOSE = 1;
constexpr uint32_t BUTTON_HEAVIER = 2;

} // namespace

// The plate flags are derived from the current weight here so that applyPlates has flags to set
// before reset runs.
CWLPlayer::CWLPlayer(const int32_t character, CDirector* const director, const uint8_t playerNo)
    : CEventPlayer(lifting::LIFT_STATES, State::NONE, character, director) {
    setPlayerNo(playerNo);
    plateFlagsOf(m_weight, m_plates);
}

CWLPlayer::~CWLPlayer() = default;

bool CWLPlayer::load() {
    if (!CPlayerBase::load()) {
        return false;
    }
    CCharacter* const model = getModel();
    // Accessories are added only when list 0 is empty, so a second load does not add a second pair
    // of barbells.
    if (model->getNrAccessories(CCharacter::LIST_0) == 0) {
        addAccessory(getCharacterResource(HELD_BARBELL_COLUMN, getCharacter()));
        addAccessory(manifest_row::lifting::RESTING_BARBELL);
    }
    reset();
    return true;
}

// Both barbells show the same plates; with no model, or a missing accessory, that barbell is
// skipped.
void CWLPlayer::applyPlates() {
    CCharacter* const model = getModel();
    if (model == nullptr) {
        return;
    }
    for (const uint32_t i : {HELD, RESTING}) {
        if (CCharacterAccessory* const a = model->getAccessory(i, CCharacter::LIST_0);
            a != nullptr) {
            a->setSubmodelEnables(m_plates, NR_PLATE_FLAGS);
        }
    }
}

// Returns the lifter to the weight choice at the minimum weight, with every phase flag, gauge and
// timer cleared.
void CWLPlayer::reset() {
    states().reset(State::NONE);
    m_variant = 0;
    m_selection = m_chosen = m_completed = m_failed = false;
    m_released = m_landed = m_heldToEnd = false;
    m_activeA = m_activeB = false;
    m_stepHeavier = m_stepLighter = false;
    m_strainStarted = false;
    m_strainHandle = 0;
    m_balanceTime = m_fallTime = m_repeatTimer = 0.0f;
    m_weight = MIN_WEIGHT;
    m_step = RESET_STEP;
    m_speedA = m_speedB = 0.0f;
    m_balanceSpeed = BALANCE_SPEED;
    m_balance = 0.0f;
    m_gaugeA = m_gaugeB = 0.0f;
    m_barbellAt = ZqVector3(0.0f, 0.0f, 0.0f);
    m_placementSaved = false;
    // The plates are recomputed for MIN_WEIGHT; the held barbell is detached and hidden at an
    // identity matrix, and the resting one stands on the platform until PREPARE swaps them.
    plateFlagsOf(m_weight, m_plates);
    if (CCharacter* const model = getModel(); model != nullptr) {
        applyPlates();
        if (CCharacterAccessory* const held = model->getAccessory(HELD, CCharacter::LIST_0);
            held != nullptr) {
            held->detach();
            held->setMatrix(ZqMatrix(1.0f));
            held->setVisible(false);
            held->setShadowEnable(true);
        }
        if (CCharacterAccessory* const rest = model->getAccessory(RESTING, CCharacter::LIST_0);
            rest != nullptr) {
            rest->setTrans(PLATFORM_POSITION);
            rest->setVisible(true);
            rest->setShadowEnable(true);
        }
    }
    // The state is set last, so BASE is entered with m_failed already false and its action plays
    // at rate 1.
    setState(State::BASE);
}

// Out-of-range weights are clamped rather than refused: asking for more than MAX_WEIGHT leaves
// MAX_WEIGHT, and the plates follow.
void CWLPlayer::setWeight(const int32_t kg) {
    m_weight = std::clamp(kg, MIN_WEIGHT, MAX_WEIGHT);
    plateFlagsOf(m_weight, m_plates);
    applyPlates();
}

// Closes an open choice from outside, such as when its time runs out. A repeat step changes the
// weight in the frame it is taken but is heard in the next, so that pending sound is played here
// before the flags are cleared.
void CWLPlayer::forceChoice() {
    if (!m_chosen) {
        // The repeat step the last choice step took is heard before the choice closes.
        playChoiceStep({m_stepHeavier, m_stepLighter});
        m_stepHeavier = m_stepLighter = false;
        m_chosen = true;
        EventSound::playSe(common_sound::CURSOR_OK);
    }
}

// The sound is chosen from the weight as it stands when called: at a limit the error sound plays
// instead of the plate sound.
void CWLPlayer::playChoiceStep(const ChoicePress& pressed) const {
    if (pressed.heavier) {
        EventSound::playSe(m_weight >= MAX_WEIGHT ? common_sound::ERROR_BUTTON
                                                  : SOUNDS[SOUND_ADD_PIECE]);
    }
    if (pressed.lighter) {
        EventSound::playSe(m_weight <= MIN_WEIGHT ? common_sound::ERROR_BUTTON
                                                  : SOUNDS[SOUND_ADD_PIECE]);
    }
}

// Variant picks the win or lose action by rank. Rank 1 gives 1, or 2 with the flag. Any other rank
// gives rank minus 2, or 0 with the flag: rank 3 without the flag gives ACTION_LOSE_FIRST + 1.
void CWLPlayer::setResultPose(const int32_t rank, const bool variantFlag) {
    if (rank == 1) {
        m_variant = variantFlag ? 2 : 1;
        setState(State::WIN);
    } else {
        m_variant = variantFlag ? 0 : rank - 2;
        setState(State::LOSE);
    }
}

void CWLPlayer::enterState(const State state) {
    const StateAction& row = STATE_ACTIONS[static_cast<uint32_t>(state)];
    // The table's action, replaced for WIN and LOSE by the first action of that kind plus
    // m_variant.
    int32_t action = row.action;
    if (state == State::WIN) {
        action = ACTION_WIN_FIRST + m_variant;
    } else if (state == State::LOSE) {
        action = ACTION_LOSE_FIRST + m_variant;
    }
    // A clip the gauges held at a frame stands still until the next one plays; the sway of a
    // lost balance hurries on to its fail.
    setAnimationRate(m_failed && isSwayState(state) ? LOST_SWAY_RATE : 1.0f);
    // An action the character has no animation for counts as ended at once.
    m_animationMissing = action != NO_ACTION && !playAnimation(action, row.loop);
}

// True at once for a state whose action had no animation, so transitions waiting on it are not
// held.
bool CWLPlayer::animationEnded() const {
    return m_animationMissing || isAnimationEnded();
}

// The states in which the lifter is not taking input: the mash loops, the ends of the lift and
// NONE.
bool CWLPlayer::isWaitingState() const {
    switch (states().get()) {
    case State::LIFTING_END:
    case State::UP_LOOP:
    case State::STAND_UP_LOOP:
    case State::STAND_UP_END:
    case State::NONE:
        return true;
    default:
        return false;
    }
}

bool CWLPlayer::isBalancePhase() const {
    return isSwayState(states().get());
}

bool CWLPlayer::isSwayState(const State state) {
    switch (state) {
    case State::STAND:
    case State::STAND_TO_LEFT:
    case State::LEFT_TO_STAND:
    case State::STAND_TO_RIGHT:
    case State::RIGHT_TO_STAND:
        return true;
    default:
        return false;
    }
}

// A lift completed counts only once the balance phase is reached; a fail counts in any state.
bool CWLPlayer::isFinished() const {
    return (m_completed && isBalancePhase()) || m_failed || m_heldToEnd;
}

// Returns what the choice pressed so the caller can react to the arrows; outside the choice it
// returns no presses.
CWLPlayer::ChoicePress CWLPlayer::control(const float dt, const EventButtons& buttons) {
    const uint32_t p = getPlayerNo();
    const Presses presses{buttons.isOn(p, BUTTON_LIGHTER), buttons.isOn(p, BUTTON_CHOOSE),
                          buttons.isOn(p, BUTTON_HEAVIER), buttons.isRepeat(p, BUTTON_LIGHTER),
                          buttons.isRepeat(p, BUTTON_HEAVIER)};
    // The choice runs only in BASE, once a selection is open and until a weight is chosen.
    if (states().is(State::BASE) && m_selection && !m_chosen) {
        return updateChoice(dt, presses);
    }
    // Once a phase is completed or failed its input is ignored until the transitions move the
    // lifter on.
    if (isMashState() && !m_completed && !m_failed) {
        updateMash(dt, presses);
    } else if (isBalancePhase() && !m_completed && !m_failed) {
        updateBalance(dt, presses);
    }
    return {};
}

// Both arrows held together cancel each other, both for this frame's press and for the repeat.
CWLPlayer::ChoicePress CWLPlayer::updateChoice(const float dt, const Presses& presses) {
    const bool heavier = presses.heavier && !presses.lighter;
    const bool lighter = presses.lighter && !presses.heavier;
    // This frame's press, or the repeat step the last choice step took, with its sound: the
    // error where the weight already stands at its limit, else the added plate.
    const ChoicePress pressed{heavier || m_stepHeavier, lighter || m_stepLighter};
    playChoiceStep(pressed);
    m_stepHeavier = m_stepLighter = false;
    // Repeat steps are taken only while exactly one arrow repeats. The loop may pass several
    // intervals in one frame, but it sets one flag, so at most one step is taken per frame: with
    // 2.5 intervals collected, one step is taken and half an interval is kept.
    if (presses.repeatHeavier != presses.repeatLighter) {
        m_repeatTimer += dt;
        while (m_repeatTimer > REPEAT_MS) {
            m_repeatTimer -= REPEAT_MS;
            (presses.repeatHeavier ? m_stepHeavier : m_stepLighter) = true;
        }
    } else {
        m_repeatTimer = 0.0f;
    }
    // Each frame of the choice uses WEIGHT_STEP; reset leaves RESET_STEP until the choice first
    // runs.
    m_step = WEIGHT_STEP;
    if (heavier || m_stepHeavier) {
        setWeight(m_weight + m_step);
    }
    if (lighter || m_stepLighter) {
        setWeight(m_weight - m_step);
    }
    // The choose press ends the choice after this frame's step has been applied.
    if (presses.choose) {
        m_chosen = true;
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    return pressed;
}

// Mash phase: each button drives one gauge, which is integrated in seconds from dt in
// milliseconds.
void CWLPlayer::updateMash(const float dt, const Presses& presses) {
    const float k = sinkFactor(m_weight);
    // A press sets the gauge's speed to PRESS_SPEED. Without one, the speed changes each frame by
    // the sink factor scaled by (value + GAUGE_MAX) / GAUGE_MAX, so an empty gauge changes by k
    // per frame and a full one by 2k, and the pull grows as the gauge fills.
    const auto gauge = [&](const bool pressed, bool& active, float& speed, float& value) {
        if (pressed) {
            active = true;
            speed = PRESS_SPEED;
        } else {
            speed += (value + GAUGE_MAX) * k / GAUGE_MAX;
        }
        value += speed * dt / 1000.0f;
    };
    gauge(presses.heavier, m_activeA, m_speedA, m_gaugeA);
    gauge(presses.lighter, m_activeB, m_speedB, m_gaugeB);
    m_gaugeA = std::clamp(m_gaugeA, 0.0f, GAUGE_MAX);
    m_gaugeB = std::clamp(m_gaugeB, 0.0f, GAUGE_MAX);
    // The phase fails once the state's time passes MASH_LIMIT_MS, however full the gauges are.
    if (states().time() > MASH_LIMIT_MS) {
        m_failed = true;
        endPhase(dt);
        EventSound::playSe(SOUNDS[SOUND_LIFT_LOSE]);
    }
    // Success needs both gauges full and a choose press in the same frame; the m_failed test keeps
    // a timeout and a success from both landing in one frame.
    if (areGaugesFull() && presses.choose && !m_failed) {
        // The clip plays on from where the gauges held it to its end.
        setAnimationLoop(false);
        setAnimationRate(1.0f);
        m_completed = true;
        m_activeA = m_activeB = false;
        endPhase(dt);
        EventSound::playSe(SOUNDS[SOUND_LIFT_SUCCESS]);
        EventSound::playSe(common_sound::CHEER_BIG);
    }
}

// The state's clock restarts at this frame's dt, so isPhaseEnded's PHASE_END_MS counts from the
// moment the phase was won or lost.
void CWLPlayer::endPhase(const float dt) {
    states().set(states().get());
    states().setTime(dt);
}

// Balance phase: the heavier button pushes the balance speed toward the positive side, the lighter
// toward the negative.
void CWLPlayer::updateBalance(const float dt, const Presses& presses) {
    m_balanceTime += dt;
    if (presses.heavier) {
        m_activeA = true;
        // A small speed on the opposite side flips at once to full BALANCE_SPEED; otherwise the
        // speed grows by BALANCE_PUSH while below BALANCE_SPEED.
        if (m_balanceSpeed > -BALANCE_PUSH && m_balanceSpeed < 0.0f) {
            m_balanceSpeed = BALANCE_SPEED;
        } else if (m_balanceSpeed < BALANCE_SPEED) {
            m_balanceSpeed += BALANCE_PUSH;
        }
    }
    if (presses.lighter) {
        m_activeB = true;
        if (m_balanceSpeed > 0.0f && m_balanceSpeed < BALANCE_PUSH) {
            m_balanceSpeed = -BALANCE_SPEED;
        } else if (m_balanceSpeed > -BALANCE_SPEED) {
            m_balanceSpeed -= BALANCE_PUSH;
        }
    }
    // The weight's drift factor scales how fast the balance moves for a given speed; leaving
    // ±BALANCE_LIMIT fails the lift and hurries the sway clip.
    m_balance += driftFactor(m_weight) * m_balanceSpeed * dt / 1000.0f;
    if (m_balance < -BALANCE_LIMIT || m_balance > BALANCE_LIMIT) {
        m_failed = true;
        setAnimationRate(LOST_SWAY_RATE);
        EventSound::playSe(SOUNDS[SOUND_LIFT_LOSE]);
    }
    // Each active flag is kept only while the balance lies at or on the other side of centre from
    // it.
    if (m_balance > 0.0f) {
        m_activeA = false;
    } else if (m_balance < 0.0f) {
        m_activeB = false;
    }
    // Holding the balance past BALANCE_HOLD_MS without a fail completes the lift and marks it held
    // to the end.
    if (!m_failed && m_balanceTime > BALANCE_HOLD_MS) {
        m_heldToEnd = true;
        m_completed = true;
        EventSound::playSe(SOUNDS[SOUND_LIFT_SUCCESS]);
        EventSound::playSe(common_sound::CHEER_BIG);
    }
}

// The frame's order: the held clip is set before the base update, and transitions run last so they
// see this frame's animation and barbell state.
void CWLPlayer::update(const float dt) {
    // The pull and the rise show how far the gauges have got: the bar low while they are
    // empty, at the end of the stage when they are full; a failed phase holds where it gave
    // out.
    if (isMashState() && !m_completed) {
        // With both gauges half full the clip stands at half of GAUGE_CLIP_SHARE; with both full
        // it stands at GAUGE_CLIP_SHARE.
        holdAnimationAt((m_gaugeA + m_gaugeB) / (2.0f * GAUGE_MAX) * GAUGE_CLIP_SHARE);
    }
    CPlayerBase::update(dt);
    updateFace();
    updateBarbell(dt);
    updateStrain();
    updateTransitions();
}

// In NONE the face is left as it is.
void CWLPlayer::updateFace() {
    uint32_t face = FACE_NORMAL;
    switch (states().get()) {
    case State::NONE:
        return;
    case State::UP_LOOP:
    case State::STAND_UP_LOOP: {
        const float sum = m_gaugeA + m_gaugeB;
        // The strain grows with the sum of both gauges: below 66.67 low, below 133.33 middle, else
        // high.
        face =
            sum < 66.67f ? FACE_STRAIN_LOW : (sum < 133.33f ? FACE_STRAIN_MID : FACE_STRAIN_HIGH);
        break;
    }
    case State::UP_END:
    case State::STAND_UP_END:
        face = FACE_STRAIN_LOW;
        break;
    case State::UP_FAIL:
    case State::STAND_UP_FAIL:
    case State::STAND:
    case State::STAND_TO_LEFT:
    case State::LEFT_TO_STAND:
    case State::LEFT_FAIL:
    case State::STAND_TO_RIGHT:
    case State::RIGHT_TO_STAND:
    case State::RIGHT_FAIL:
        face = FACE_STRAIN_HIGH;
        break;
    case State::WIN:
        face = FACE_HAPPY;
        break;
    case State::LOSE:
        face = FACE_SAD;
        break;
    default:
        break;
    }
    // A face sequence is started only when the face changes, so a held face is not restarted every
    // frame.
    if (static_cast<int32_t>(face) != m_face) {
        m_face = static_cast<int32_t>(face);
        playFaceSequence(face, true);
    }
}

// Frees the held barbell so updateBarbell can drop it; without the accessory the fall starts from
// the model's position.
void CWLPlayer::releaseBarbell() {
    m_released = true;
    CCharacter* const model = getModel();
    CCharacterAccessory* const held =
        model != nullptr ? model->getAccessory(HELD, CCharacter::LIST_0) : nullptr;
    if (held == nullptr) {
        m_barbellAt = getModelPosition();
        return;
    }
    held->detach();
    // The world placement saved during UP_LOOP keeps the detached bar where the hands held it,
    // instead of snapping to its local matrix.
    if (m_placementSaved) {
        held->setMatrix(m_savedPlacement);
    }
    m_barbellAt = held->getTrans();
}

// Releases once, at the given frame or when the action ends, so a missing animation still drops
// the bar.
void CWLPlayer::releaseAt(const float frame) {
    if (!m_released && (getAnimationFrame() >= frame || animationEnded())) {
        releaseBarbell();
    }
}

void CWLPlayer::updateBarbell(const float dt) {
    // Each UP_LOOP frame keeps the held bar's world placement for a later release.
    if (states().is(State::UP_LOOP)) {
        if (CCharacter* const model = getModel(); model != nullptr) {
            if (const CCharacterAccessory* const held =
                    model->getAccessory(HELD, CCharacter::LIST_0);
                held != nullptr) {
                m_savedPlacement = held->getWorldMatrix();
                m_placementSaved = true;
            }
        }
    }
    // The bar moves only between its release and its landing.
    if (!m_released || m_landed) {
        return;
    }
    // In UP_FAIL the bar first rises by RISE_PER_FRAME per update between RELEASE_UP_FAIL and
    // RISE_LAST_FRAME, and before FALL_FROM_FRAME it is placed without falling.
    if (states().is(State::UP_FAIL) && !animationEnded()) {
        const float frame = getAnimationFrame();
        if (frame > RELEASE_UP_FAIL && frame <= RISE_LAST_FRAME) {
            m_barbellAt.y += RISE_PER_FRAME;
        }
        if (frame < FALL_FROM_FRAME) {
            placeBarbell();
            return;
        }
    }
    // Landing is tested before the move, so a step that carries the bar below LAND_HEIGHT is
    // snapped back on the next update, which plays the landing sound.
    if (m_barbellAt.y <= LAND_HEIGHT) {
        m_barbellAt.y = LAND_HEIGHT;
        m_landed = true;
        EventSound::playSe(SOUNDS[SOUND_DOWN]);
    } else {
        // The drop per update is FALL_SCALE times (FALL_ACCELERATION·s² + v·s), with s this
        // frame's seconds and v growing with the time since the fail.
        const float s = dt / 1000.0f;
        const float v = FALL_SPEED + FALL_GAIN * m_fallTime / 1000.0f;
        m_barbellAt.y -= FALL_SCALE * (FALL_ACCELERATION * s * s + v * s);
        m_fallTime += dt;
    }
    placeBarbell();
}

void CWLPlayer::placeBarbell() {
    if (CCharacter* const model = getModel(); model != nullptr) {
        if (CCharacterAccessory* const held = model->getAccessory(HELD, CCharacter::LIST_0);
            held != nullptr) {
            held->setTrans(m_barbellAt);
        }
    }
}

// The strain effect is played once when a mash state begins, follows the head while it lasts, and
// every effect is stopped when it ends.
void CWLPlayer::updateStrain() {
    if (!isMashState()) {
        if (m_strainStarted) {
            m_strainStarted = false;
            stopAllEffects();
        }
        return;
    }
    // Placed STRAIN_DROP below the head bone, and turned by π about the vertical axis when
    // started.
    ZqVector3 at = getBonePosition("Head");
    at.y -= STRAIN_DROP;
    CPmEffectSet* const set = effectSetFor(EFFECT_STRAIN);
    if (!m_strainStarted) {
        m_strainStarted = true;
        m_strainHandle = playEffect(EFFECT_STRAIN, true, at);
        if (set != nullptr && m_strainHandle != 0) {
            set->setRootTransform(ZqVector3(0.0f, ZQ_PI, 0.0f), m_strainHandle);
        }
    } else if (set != nullptr && m_strainHandle != 0) {
        set->setPos(at, m_strainHandle);
    }
}

// A phase ends when its clip ends or, for a held clip, once PHASE_END_MS have passed.
bool CWLPlayer::isPhaseEnded() const {
    return animationEnded() || states().time() > PHASE_END_MS;
}

// Moves the lifter to its next state once the current one's conditions hold; each case reads the
// flags the control steps and the barbell set.
void CWLPlayer::updateTransitions() {
    const auto to = [this](const State s) { setState(s); };
    switch (states().get()) {
    case State::TWO_STEP:
        if (animationEnded()) {
            to(State::PREPARE);
        }
        break;
    case State::PREPARE:
        if (animationEnded()) {
            // At the end of PREPARE the bar goes to the right hand: the held barbell is shown and
            // the resting one hidden.
            if (CCharacter* const model = getModel(); model != nullptr) {
                attachAccessory(HELD, "RightHand");
                if (CCharacterAccessory* const held = model->getAccessory(HELD, CCharacter::LIST_0);
                    held != nullptr) {
                    held->setVisible(true);
                }
                if (CCharacterAccessory* const rest =
                        model->getAccessory(RESTING, CCharacter::LIST_0);
                    rest != nullptr) {
                    rest->setVisible(false);
                }
            }
            to(State::UP_LOOP);
        }
        break;
    case State::UP_LOOP:
    case State::STAND_UP_LOOP: {
        const bool up = states().is(State::UP_LOOP);
        ZQ_ASSERT(!(m_completed && m_failed), "a phase is completed or failed, not both");
        if (m_completed && isPhaseEnded()) {
            // Whichever ends the loop, the next phase is played: the mark goes with it.
            m_completed = false;
            if (up) {
                // Only the first mash clears the gauges and speeds, so the standing mash starts
                // empty; m_completed is cleared at both so the next phase can complete again.
                m_gaugeA = m_gaugeB = m_speedA = m_speedB = 0.0f;
            }
            to(up ? State::UP_END : State::STAND_UP_END);
        } else if (m_failed && isPhaseEnded()) {
            // The fall speeds up from the moment of the fail.
            m_fallTime = states().time();
            to(up ? State::UP_FAIL : State::STAND_UP_FAIL);
        }
        break;
    }
    case State::UP_END:
        if (animationEnded()) {
            to(State::STAND_UP_LOOP);
        }
        break;
    case State::STAND_UP_END:
        if (animationEnded()) {
            // The sway starts toward the side of the stronger gauge: with gauge B at or below
            // gauge A it starts positive.
            m_balanceSpeed = m_gaugeB <= m_gaugeA ? BALANCE_SPEED : -BALANCE_SPEED;
            m_gaugeA = m_gaugeB = 0.0f;
            to(State::STAND);
        }
        break;
    case State::UP_FAIL:
        releaseAt(RELEASE_UP_FAIL);
        if (animationEnded() && m_landed) {
            to(State::LIFTING_END);
        }
        break;
    case State::STAND_UP_FAIL:
        releaseAt(RELEASE_STAND_UP_FAIL);
        if (animationEnded() && m_landed) {
            to(State::LIFTING_END);
        }
        break;
    case State::LEFT_FAIL:
    case State::RIGHT_FAIL:
        releaseAt(RELEASE_SIDE_FAIL);
        if (animationEnded() && m_landed) {
            to(State::LIFTING_END);
        }
        break;
    case State::STAND:
        if (animationEnded()) {
            // The sway goes left for a balance at or above zero, right below it.
            to(m_balance >= 0.0f ? State::STAND_TO_LEFT : State::STAND_TO_RIGHT);
        }
        break;
    case State::STAND_TO_LEFT:
        if (animationEnded()) {
            to(m_failed ? State::LEFT_FAIL : State::LEFT_TO_STAND);
        }
        break;
    case State::STAND_TO_RIGHT:
        if (animationEnded()) {
            to(m_failed ? State::RIGHT_FAIL : State::RIGHT_TO_STAND);
        }
        break;
    case State::LEFT_TO_STAND:
    case State::RIGHT_TO_STAND:
        if (animationEnded()) {
            // After a held balance the bar is put down, then the lifter salutes; otherwise the
            // sway goes on.
            to(m_completed ? State::BAR_BELL_DOWN : State::STAND);
        }
        break;
    case State::BAR_BELL_DOWN:
        releaseAt(RELEASE_BAR_DOWN);
        if (animationEnded() && m_landed) {
            to(State::SALUTE);
        }
        break;
    case State::SALUTE:
        if (animationEnded()) {
            to(State::LIFTING_END);
        }
        break;
    // The result pose plays once, then the lifter goes to NONE.
    case State::WIN:
    case State::LOSE:
        if (animationEnded()) {
            to(State::NONE);
        }
        break;
    default:
        break;
    }
}
