/*
 * Runs one fencer's action states. setState filters each request through its guards and runs the
 * hit or stun recovery on leaving those states. enterState starts the new state's animation,
 * stamps and sounds. followUp runs after the model and the cues in each update; it chains on from
 * states whose action has ended and moves steps frame by frame. Clash and touch flags set from
 * outside are consumed when the lunge recovers. The clock and the opponent must be set before
 * load.
 */
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/event/EventSound.h"

#include "dorvanex/events/arena/fencing/CFencingInputControl.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <algorithm>
#include <cmath>

using namespace fencing;

namespace {

using State = CPlayerFencing2::State;

// The foil: column 0 of the character's resources, held in the right hand.
constexpr int32_t FOIL_COLUMN = 0;
constexpr const char* FOIL_BONE = "RightHand";
constexpr const char* HEAD_BONE = "Head";

// These are the states setState refuses while an attack or parry runs, so no step, new attack or
// parry cuts one short.
bool interruptsNothing(const State s) {
    return s == State::ATTACK_WIND_UP || s == State::PARRY_START || s == State::STEP_MINUS ||
           s == State::STEP_PLUS;
}

} // namespace

bool CPlayerFencing2::load() {
    if (m_pClock == nullptr || !CPlayerBase::load()) {
        return false;
    }
    CCharacter* const model = getModel();
    // The foil is added only while the list is empty, so loading again adds no second foil, and
    // setFoilVisible can treat accessory 0 as the foil.
    if (model != nullptr && model->getNrAccessories(CCharacter::LIST_0) == 0) {
        const int32_t foil = getCharacterResource(FOIL_COLUMN, getCharacter());
        // A missing foil resource or a failed add still lets the load succeed, just without a
        // foil.
        if (foil >= 0 && addAccessory(foil)) {
            const uint32_t i = model->getNrAccessories(CCharacter::LIST_0) - 1;
            CCharacterAccessory* const accessory = model->getAccessory(i, CCharacter::LIST_0);
            if (accessory == nullptr) {
                return false;
            }
            accessory->setShadowEnable(true);
            attachAccessory(i, FOIL_BONE);
        }
    }
    if (findAnimation(ACTION_MOVE_F) == nullptr || findAnimation(ACTION_MOVE_B) == nullptr) {
        return false;
    }
    // A step animation of one frame (or none that loaded with a length) still gives a step
    // that covers its length and ends.
    m_stepDuration = std::max(getAnimationTotalTime(ACTION_MOVE_F), MIN_STEP_MS);
    // This check comes after the base load, so the opponent must be set before load.
    if (m_pOpponent == nullptr) {
        return false;
    }
    m_pInput = std::make_unique<CFencingInputControl>(getPlayerNo(), this);
    loadTrail();
    return true;
}

void CPlayerFencing2::setFoilVisible(const bool visible) {
    const CCharacter* const model = getModel();
    if (model == nullptr || model->getNrAccessories(CCharacter::LIST_0) == 0) {
        return;
    }
    if (CCharacterAccessory* const foil = model->getAccessory(0, CCharacter::LIST_0);
        foil != nullptr) {
        foil->setVisible(visible);
    }
}

void CPlayerFencing2::toStart() {
    const uint32_t side = playerIndex();
    // The turn replaces the whole local matrix: the place comes after it.
    setRotationY(START_TURNS[side]);
    setModelPosition(START_POSITIONS[side], true);
    m_moveStep = 0.0f;
    m_clash = false;
    m_touch = false;
    m_attackStamp = NO_STAMP;
}

bool CPlayerFencing2::isReady() const {
    return getState() == State::EN_GARDE || getState() == State::STEP_MINUS ||
           getState() == State::STEP_PLUS;
}

bool CPlayerFencing2::isActionEnded() const {
    // Having no model also counts as ended, so state chains still advance.
    return m_animationMissing || getModel() == nullptr || isAnimationEnded();
}

bool CPlayerFencing2::isOffPiste() const {
    const float x = getModelPosition().x;
    // Player 0 tests its left body edge (inclusive) and player 1 its right edge (strict), each
    // against its own piste end plus the margin.
    return getPlayerNo() == 0 ? x - HALF_WIDTH <= PISTE_LEFT - OFF_PISTE_MARGIN
                              : x + HALF_WIDTH > PISTE_RIGHT + OFF_PISTE_MARGIN;
}

ZqVector3 CPlayerFencing2::getBodyPosition() const {
    ZqVector3 at = getModelPosition();
    if (isDown()) {
        at.x += backSign() * JUDGE_BACK;
    }
    return at;
}

bool CPlayerFencing2::play(const int32_t action, const bool loop, const float rate) {
    // The cue frame goes back to -1 so that a cue on frame 0 of the new action still fires.
    m_animationMissing = !playAnimation(action, loop);
    m_playAction = action;
    m_cueFrame = -1.0f;
    if (!m_animationMissing) {
        setAnimationRate(rate);
    }
    return !m_animationMissing;
}

void CPlayerFencing2::moveBack() {
    ZqVector3 at = getModelPosition();
    // The push does not go through limitStep, so it is not held on the piste or away from the
    // opponent.
    at.x += backSign() * PUSH_BACK;
    setModelPosition(at, true);
}

void CPlayerFencing2::recoverFromStun() {
    m_pListener->onTouchLight(0, false);
    m_pListener->onTouchLight(1, false);
    moveBack();
    stopEffect(EFFECT_DIZZY);
    m_pListener->onRecovered(getPlayerNo());
    EventSound::stopSe(SOUNDS[SOUND_FAINT], 0.0f);
}

void CPlayerFencing2::recoverFromHit() {
    m_pListener->onTouchLight(0, false);
    m_pListener->onTouchLight(1, false);
    if (!m_pClock->isTimeUp() && opponent() != nullptr) {
        opponent()->setPoints(opponent()->getPoints() + 1);
    }
    moveBack();
}

void CPlayerFencing2::setState(const State next) {
    if (interruptsNothing(next) && isAttackOrParry(getState())) {
        return;
    }
    // A stun holds until its animation ends or enough presses have been made, but a HIT always
    // breaks through; leaving the stun in any way runs the stun recovery first.
    if (getState() == State::STUNNED) {
        if (!isActionEnded() && m_stunPresses < STUN_PRESSES && next != State::HIT) {
            return;
        }
        recoverFromStun();
    } else if (getState() == State::HIT) {
        if (!isActionEnded()) {
            return;
        }
        recoverFromHit();
    }
    // The same state asked for again mid-action is ignored; once its action has ended, the state
    // starts over.
    if (!states().is(next) || isActionEnded()) {
        states().reenter(next);
    }
}

void CPlayerFencing2::enterState(const State s) {
    const bool p1 = getPlayerNo() == 0;
    switch (s) {
    case State::SALUTE_STANCE:
        play(ACTION_SALUTE_BASE, true);
        break;
    case State::SALUTE:
        play(ACTION_SALUTE, false);
        break;
    case State::START:
        play(ACTION_START, false);
        break;
    case State::EN_GARDE:
        play(ACTION_BASE, true);
        playFaceSequence(FACE_GUARD, false);
        m_attackStamp = NO_STAMP;
        break;
    case State::STEP_MINUS:
        // Minus x is backward for player 0 and forward for player 1.
        play(p1 ? ACTION_MOVE_B : ACTION_MOVE_F, false);
        m_attackStamp = NO_STAMP;
        break;
    case State::STEP_PLUS:
        play(p1 ? ACTION_MOVE_F : ACTION_MOVE_B, false);
        m_attackStamp = NO_STAMP;
        break;
    case State::ATTACK_WIND_UP:
        play(ACTION_ATTACK_1, false);
        break;
    case State::LUNGE:
        play(ACTION_ATTACK_2, false);
        // The stamp is the ms left on the clock, so an earlier lunge carries a larger stamp.
        m_attackStamp = m_pClock->ms;
        EventSound::playSe(SOUNDS[SOUND_ATTACK]);
        break;
    case State::ATTACK_RECOVERY:
        // A clash drops the touch with no point or light; only player 0 plays the collision sound.
        if (m_clash) {
            play(ACTION_ATTACKED, false);
            if (p1) {
                EventSound::playSe(SOUNDS[SOUND_COLLISION]);
            }
            m_touch = false;
            break;
        }
        if (m_touch) {
            // The opponent enters HIT before this recovery starts; HIT passes the opponent's stun
            // guard, though not a hit still running.
            if (opponent() != nullptr) {
                opponent()->setState(State::HIT);
            }
            m_pListener->onTouchLight(getPlayerNo(), true);
            m_touch = false;
        }
        // The rate is the animation's frames over ATTACK_3_FRAMES, so the recovery lasts that many
        // frames whatever its length: 30 frames against 20 play at 1.5. The one-frame floor keeps
        // the rate above zero.
        play(ACTION_ATTACK_3, false,
             std::max(getAnimationTotalFrames(ACTION_ATTACK_3), 1.0f) / ATTACK_3_FRAMES);
        break;
    case State::PARRY_START:
        play(ACTION_PICK_1, false);
        m_parryStamp = m_pClock->ms;
        startTrail();
        EventSound::playSe(SOUNDS[SOUND_ATTACK]);
        break;
    case State::PARRY:
        // The parry is timed to PICK_2_FRAMES in the same way.
        play(ACTION_PICK_2, false,
             std::max(getAnimationTotalFrames(ACTION_PICK_2), 1.0f) / PICK_2_FRAMES);
        break;
    case State::HIT:
        play(ACTION_ATTACKED, false);
        m_attackStamp = NO_STAMP;
        playFaceSequence(FACE_HURT, false);
        EventSound::playSe(SOUNDS[SOUND_HIT]);
        break;
    case State::STUNNED:
        play(ACTION_PICKED_BACK, false);
        m_attackStamp = NO_STAMP;
        m_stunPresses = 0;
        playFaceSequence(FACE_HURT, false);
        EventSound::playSe(SOUNDS[SOUND_COLLISION]);
        EventSound::playSe(SOUNDS[SOUND_FAINT]);
        m_pListener->onStunned(getPlayerNo());
        break;
    case State::WIN:
        // HAPPY_3 plays when the opponent has no points, HAPPY_2 otherwise.
        play(opponent() != nullptr && opponent()->getPoints() == 0 ? ACTION_HAPPY_3
                                                                   : ACTION_HAPPY_2,
             false);
        break;
    case State::LOSE:
        play(ACTION_DEPRESSED_3, false);
        break;
    case State::DRAW:
        play(ACTION_DEPRESSED_1, false);
        break;
    case State::NONE:
        break;
    }
}

void CPlayerFencing2::update(const float dt) {
    CPlayerBase::update(dt);
    stepTrail();
    updateCues();
    followUp(dt);
}

void CPlayerFencing2::step(const float dt) {
    // Direction and side are read before the last part of the step asks for EN_GARDE, so that part
    // still moves in the step's direction.
    const float sign = getState() == State::STEP_MINUS ? -1.0f : 1.0f;
    const bool left = getState() == State::STEP_MINUS;
    // Each frame moves a share of STEP per ms of step duration: with a 300 ms step and 15 ms
    // frames, each frame moves STEP/20. The frame that passes STEP is trimmed by the overshoot.
    float d = dt / m_stepDuration * STEP;
    m_moveStep += d;
    if (m_moveStep >= STEP) {
        // The step covers exactly its length.
        d -= m_moveStep - STEP;
        m_moveStep = 0.0f;
        setState(State::EN_GARDE);
    }
    const float x = left ? limitStepLeft(sign * d) : limitStepRight(sign * d);
    ZqVector3 at = getModelPosition();
    at.x = x;
    setModelPosition(at, true);
}

void CPlayerFencing2::followUp(const float dt) {
    // This is read once, so a state entered inside the switch is judged from the next frame.
    const bool ended = isActionEnded();
    switch (getState()) {
    case State::STEP_MINUS:
    case State::STEP_PLUS:
        // The duration is zero before load, and step divides by it.
        if (m_stepDuration > 0.0f) {
            step(dt);
        }
        break;
    case State::ATTACK_WIND_UP:
        if (ended) {
            setState(State::LUNGE);
        }
        break;
    case State::LUNGE:
        if (ended) {
            setState(State::ATTACK_RECOVERY);
        }
        break;
    case State::ATTACK_RECOVERY:
        if (ended) {
            // The clash push back waits for the end of the recovery.
            if (m_clash) {
                m_pListener->onTouchLight(0, false);
                m_pListener->onTouchLight(1, false);
                moveBack();
                m_clash = false;
            }
            setState(State::EN_GARDE);
        }
        break;
    case State::PARRY_START:
        if (ended) {
            setState(State::PARRY);
        }
        break;
    case State::PARRY:
        if (ended) {
            setState(State::EN_GARDE);
        }
        break;
    case State::HIT:
        if (ended) {
            // setState runs the hit recovery here, which gives the opponent its point unless time
            // is up.
            setState(State::EN_GARDE);
            if (m_pClock->isTimeUp()) {
                // Time ran out during the hit: no point, a further step back.
                recoverFromHit();
            }
        }
        break;
    case State::STUNNED:
        // Reaching STUN_PRESSES presses ends the stun early; setState lets this through on the
        // press count.
        if (m_stunPresses > STUN_PRESSES - 1) {
            setState(State::EN_GARDE);
        } else if (ended) {
            setState(State::EN_GARDE);
            // As with a hit, time up brings a second recovery with another step back.
            if (m_pClock->isTimeUp()) {
                recoverFromStun();
            }
        }
        break;
    default:
        break;
    }
}

void CPlayerFencing2::updateCues() {
    if (m_animationMissing || getModel() == nullptr) {
        return;
    }
    const float frame = getAnimationFrame();
    // A cue fires when the animation frame has crossed it since the last look (last < at <=
    // frame), so it fires once per pass; a looping animation fires it again after wrapping.
    const float last = m_cueFrame;
    m_cueFrame = frame;
    for (const CueRow& row : CUES) {
        const auto at = static_cast<float>(row.frame);
        if (row.action != m_playAction || !(last < at && frame >= at)) {
            continue;
        }
        // CLASH_P1_ONLY cues need a clash on player 0; NO_CLASH cues are skipped during a clash.
        if ((row.when == CueWhen::CLASH_P1_ONLY && !(m_clash && getPlayerNo() == 0)) ||
            (row.when == CueWhen::NO_CLASH && m_clash)) {
            continue;
        }
        if (row.sound >= 0) {
            EventSound::playSe(SOUNDS[row.sound]);
        }
        if (row.effect >= 0) {
            // The effect is moved toward the opponent by row.toward and up by row.rise.
            ZqVector3 where = getBonePosition(row.bone);
            where.x -= backSign() * row.toward;
            where.y += row.rise;
            playEffect(row.effect, false, where);
        }
        // Picked-back cues also start the looping dizzy effect above the head; recoverFromStun
        // stops it.
        if (row.action == ACTION_PICKED_BACK) {
            ZqVector3 head = getBonePosition(HEAD_BONE);
            head.y += DIZZY_RISE;
            playEffect(EFFECT_DIZZY, true, head);
        }
    }
}

void CPlayerFencing2::draw(const float dt) {
    drawTrail();
    CPlayerBase::draw(dt);
}

void CPlayerFencing2::control(const float dt) {
    if (m_controlEnabled && !m_frame.paused) {
        decideAction(dt);
    }
}

void CPlayerFencing2::decideAction(float) {
    if (m_pInput) {
        m_pInput->update(m_frame.buttons);
    }
}

float CPlayerFencing2::limitStep(const float d, const float minimum, const float minimumHit) const {
    float x = getModelPosition().x + d;
    if (opponent() != nullptr) {
        const float min = opponent()->isDown() ? minimumHit : minimum;
        const float other = opponent()->getModelPosition().x;
        // A step that ends too close puts the fencer exactly the minimum away on its own back
        // side: player 0 stepping to 40 with the opponent at 100 and a minimum of 80 ends at 20.
        // The clamp then keeps the body on the piste.
        if (std::fabs(x - other) < min) {
            // Pushed back by the shortfall, away from the opponent.
            x = other + backSign() * min;
        }
    }
    return std::clamp(x, PISTE_LEFT + HALF_WIDTH, PISTE_RIGHT - HALF_WIDTH);
}

float CPlayerFencing2::limitStepLeft(const float d) const {
    // Both sides use the same limits; subclasses override these to change the advance.
    return limitStep(d, MIN_DISTANCE, MIN_DISTANCE_HIT);
}

float CPlayerFencing2::limitStepRight(const float d) const {
    return limitStep(d, MIN_DISTANCE, MIN_DISTANCE_HIT);
}
