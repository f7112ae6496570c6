/*
 * Runs one boxer frame by frame: the director hands it a Frame snapshot, and control turns button
 * presses into a pending punch or guard that is carried out through setState. update advances the
 * model, then fires any armed sound and effect cue, settles follow-up states, checks a finished
 * fall and picks the face. Entering a state plays its animation and may arm a cue. Entering DOWN
 * counts a knock-down and tells the listener, and the referee's count then runs on the DOWN
 * state's time until the boxer mashes its way up or is counted out. Cues and the guard rules read
 * the opponent, which stays null until the director sets it.
 */
#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"
#include "dorvanex/event/EventSound.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <algorithm>
#include <cmath>

using namespace boxing;

namespace {

using State = CBoxingPlayer::State;

// Faces of the character's face sequences.
constexpr int32_t FACE_NORMAL = 0;
constexpr int32_t FACE_HAPPY = 2;
constexpr int32_t FACE_FIGHTING = 3;
constexpr int32_t FACE_HURT = 6;
constexpr int32_t FACE_SAD = 7;
constexpr int32_t FACE_DOWN = 8;

// Glove columns of the character resources: right and left, by hand.
constexpr int32_t GLOVE_COLUMNS[2] = {2, 1};
// Indexed by hand, 0 right and 1 left, like GLOVE_COLUMNS; playEffect also uses these bones to
// place hit and uppercut effects.
constexpr const char* HAND_BONES[2] = {"RightHand", "LeftHand"};

// The buttons: 0 right punch, 1 uppercut, 2 left punch; 0 and 2 together raise the guard.
constexpr uint32_t BUTTON_RIGHT = 0;
constexpr uint32_t BUTTON_UPPER = 1;
constexpr uint32_t BUTTON_LEFT = 2;

// Returns the first CUES row for the action, or null when none matches; a null row disarms the cue
// in armRow.
const CueRow* findCue(const int32_t action) {
    for (const CueRow& row : CUES) {
        if (row.action == action) {
            return &row;
        }
    }
    return nullptr;
}

// Relies on the punch actions being numbered as one run from right to uppercut.
bool isPunchAction(const int32_t action) {
    return action >= ACTION_RIGHT && action <= ACTION_UPPERCUT;
}

} // namespace

// A null listener is replaced by m_silent, whose handlers do nothing, so m_pListener is never null
// and is called without checks.
CBoxingPlayer::CBoxingPlayer(const int32_t character, CDirector* const director,
                             Listener* const listener, const uint8_t playerNo)
    : CEventPlayer(boxing::BOXER_STATE_TABLE, State::NONE, MissingAction::STILL_PLAYED, character,
                   director),
      m_pListener(listener != nullptr ? listener : &m_silent) {
    setPlayerNo(playerNo);
}

CBoxingPlayer::~CBoxingPlayer() = default;

// Returns the boxer to a fresh bout: full health, no knock-downs, no pending decision and no armed
// cue; the opponent, frame and face are kept.
void CBoxingPlayer::reset() {
    states().reset(State::NONE);
    m_health = 1.0f;
    m_pending = Pending::NONE;
    m_counter = 0;
    m_knockDowns = 0;
    m_down = DownRecord();
    m_hitDone = false;
    m_cue = Cue();
}

bool CBoxingPlayer::load() {
    if (!CPlayerBase::load()) {
        return false;
    }
    CCharacter* const model = getModel();
    // Gloves are added only to a model with no accessories yet, so a model loaded again does not
    // get a second pair; a missing model is still a successful load.
    if (model == nullptr || model->getNrAccessories(CCharacter::LIST_0) != 0) {
        return true;
    }
    for (uint32_t hand = 0; hand < 2; ++hand) {
        const int32_t glove = getCharacterResource(GLOVE_COLUMNS[hand], getCharacter());
        if (glove >= 0 && addAccessory(glove)) {
            // The glove just added is the last accessory, so it is the one attached to the hand's
            // bone.
            attachAccessory(model->getNrAccessories(CCharacter::LIST_0) - 1, HAND_BONES[hand]);
        }
    }
    return true;
}

bool CBoxingPlayer::isPunching() const {
    return getState() == State::RIGHT || getState() == State::LEFT || getState() == State::UPPERCUT;
}

bool CBoxingPlayer::isGuarding() const {
    return getState() == State::GUARD_UP || getState() == State::GUARD_HOLD;
}

bool CBoxingPlayer::isWalking() const {
    return getState() == State::WALK_LEFT || getState() == State::WALK_RIGHT;
}

bool CBoxingPlayer::isFallen() const {
    return getState() == State::DOWN && isActionEnded();
}

int32_t CBoxingPlayer::punchState() const {
    if (!isPunching()) {
        return 2;
    }
    return m_hitDone ? 1 : 0;
}

int32_t CBoxingPlayer::getPressesNeeded() const {
    // GET_UP rows are indexed by knock-down minus one; a first down reads row 0, a second row 1,
    // and any other count gives 0 presses.
    return m_knockDowns >= 1 && m_knockDowns <= 2 ? GET_UP[m_knockDowns - 1].presses : 0;
}

float CBoxingPlayer::getGetUpBonus() const {
    return m_knockDowns >= 1 && m_knockDowns <= 2 ? GET_UP[m_knockDowns - 1].bonus : 0.0f;
}

void CBoxingPlayer::addHealth(const float amount) {
    m_health = std::min(m_health + amount, 1.0f);
}

bool CBoxingPlayer::takeDamage(const float damage) {
    // The sign of damage is ignored: -0.2 and 0.2 both take 0.2 away.
    m_health -= std::fabs(damage);
    if (m_health <= DOWN_HEALTH) {
        m_health = 0.0f;
        return true;
    }
    return false;
}

bool CBoxingPlayer::atHitFrame() {
    if (!isPunching() || m_hitDone) {
        return false;
    }
    // kind is 0, 1 or 2 and indexes both the punch actions and PUNCHES.
    const int32_t kind = static_cast<int32_t>(getState()) - static_cast<int32_t>(State::RIGHT);
    // The state numbers run right, left, uppercut as the punch kinds do.
    const int32_t frame = static_cast<int32_t>(getAnimationFrame());
    // The model must still play this punch and its frame, truncated to whole frames, must lie
    // within HIT_WINDOW of the hit frame; m_hitDone then keeps later updates in the window from
    // hitting again.
    if (modelAction() != ACTION_RIGHT + kind ||
        std::abs(frame - PUNCHES[kind].hitFrame) > HIT_WINDOW) {
        return false;
    }
    m_hitDone = true;
    return true;
}

void CBoxingPlayer::setState(const State state) {
    // Returning early keeps a repeated request from restarting the animation or re-arming its cue.
    if (states().is(state)) {
        return;
    }
    states().set(state);
    // Armed after the switch so the cue reads the action the new state just started.
    armCue();
}

void CBoxingPlayer::enterState(const State s) {
    switch (s) {
    case State::IDLE:
        play(ACTION_BASE, true);
        m_hitDone = false;
        break;
    case State::RIGHT:
    case State::LEFT:
    case State::UPPERCUT:
        play(ACTION_RIGHT + static_cast<int32_t>(s) - static_cast<int32_t>(State::RIGHT), false,
             ACTION_BASE);
        m_hitDone = false;
        break;
    case State::GUARD_UP:
        play(ACTION_GUARD_START, false, ACTION_GUARD_LOOP);
        break;
    case State::GUARD_HOLD:
    case State::NONE:
        break;
    case State::GUARD_DOWN:
        play(ACTION_GUARD_END, false, ACTION_BASE);
        break;
    case State::HIT_BY_LEFT:
        play(ACTION_HIT_1, false, ACTION_BASE);
        break;
    case State::HIT_BY_RIGHT:
        play(ACTION_HIT_2, false, ACTION_BASE);
        break;
    case State::HIT_BY_UPPERCUT:
        play(ACTION_HIT_3, false, ACTION_BASE);
        break;
    case State::DOWN: {
        play(ACTION_DOWN, false);
        // The listener gets the count before this fall: 0 on the first knock-down, 1 on the
        // second.
        const int32_t previous = m_knockDowns;
        ++m_knockDowns;
        m_pListener->onKnockDown(*this, previous);
        break;
    }
    case State::GET_UP:
        play(ACTION_UP, false, ACTION_BASE);
        m_pListener->onGetUp(*this);
        break;
    case State::WALK_LEFT:
        play(ACTION_MOVE_LEFT, false);
        break;
    case State::WALK_RIGHT:
        play(ACTION_MOVE_RIGHT, false);
        break;
    case State::WIN:
        play(ACTION_HAPPY_2, false);
        break;
    case State::PERFECT_WIN:
        play(ACTION_HAPPY_3, false);
        break;
    case State::LOSE:
        play(ACTION_DEPRESSED_3, false);
        break;
    case State::DRAW:
        play(ACTION_DEPRESSED_2, false);
        break;
    }
}

void CBoxingPlayer::armRow(const int32_t action, const int32_t delay, const bool withEffect) {
    const CueRow* const row = findCue(action);
    if (row == nullptr) {
        m_cue.armed = false;
        return;
    }
    m_cue.action = row->action;
    // delay pushes the cue later; the point is a frame number, or an update count when the row
    // counts updates.
    m_cue.point = row->point + delay;
    m_cue.sound = row->sound;
    m_cue.effect = withEffect ? row->effect : -1;
    m_cue.countsUpdates = row->countsUpdates;
    m_cue.updates = 0;
    m_cue.armed = true;
}

void CBoxingPlayer::armCue() {
    // A guard arms no cue of its own here; its cue is armed by the opponent's punch instead.
    if (isGuarding()) {
        return;
    }
    CBoxingPlayer* const other = opponent();
    const int32_t action = getCurrentAction();
    const int32_t otherAction = other != nullptr ? other->modelAction() : -1;
    // When the opponent blocks, the opponent's cue is armed, not this boxer's, matching whether
    // the guard is still rising or already looping.
    if (isPunchAction(action) && other != nullptr && other->isGuarding()) {
        // The block answers the punch: the guard's own cue, later for a slower punch.
        other->armRow(otherAction == ACTION_GUARD_START ? ACTION_GUARD_START : ACTION_GUARD_LOOP,
                      GUARD_CUE_DELAY[action - ACTION_RIGHT], true);
        return;
    }
    if (action == ACTION_DOWN) {
        // The fall sounds the punch that felled the boxer.
        switch (otherAction) {
        case ACTION_RIGHT:
            armRow(ACTION_HIT_2, 0, true);
            break;
        case ACTION_LEFT:
            armRow(ACTION_HIT_1, 0, true);
            break;
        case ACTION_UPPERCUT:
            armRow(ACTION_HIT_3, 0, false);
            break;
        default:
            m_cue.armed = false;
            break;
        }
        if (m_cue.armed) {
            // Counted against the fall's own frames.
            m_cue.action = ACTION_DOWN;
        }
        return;
    }
    // A hit reaction caused by an uppercut sounds without its effect.
    const bool hitReaction = action >= ACTION_HIT_1 && action <= ACTION_HIT_3;
    armRow(action, 0, !(hitReaction && otherAction == ACTION_UPPERCUT));
}

void CBoxingPlayer::updateCue() {
    if (!m_cue.armed) {
        return;
    }
    bool fire = false;
    if (m_cue.countsUpdates) {
        // Counted cues fire on the point-th update after arming, whatever the animation does.
        fire = ++m_cue.updates >= m_cue.point;
    } else {
        // A frame cue is dropped once its animation is replaced, so it cannot fire on another
        // action's frames.
        if (modelAction() != m_cue.action) {
            m_cue.armed = false;
            return;
        }
        // The ±1 frame tolerance catches the point even when the frame steps past it between
        // updates.
        fire = std::fabs(getAnimationFrame() - static_cast<float>(m_cue.point)) <= 1.0f;
    }
    if (!fire) {
        return;
    }
    m_cue.armed = false;
    if (m_cue.sound != -1) {
        EventSound::playSe(SOUNDS[m_cue.sound]);
    }
    const CBoxingPlayer* const other = opponent();
    if (m_cue.effect != -1 &&
        !(m_cue.effect == EFFECT_UPPERCUT && other != nullptr && other->isGuarding())) {
        playEffect(m_cue.effect, false, ZqVector3(0.0f, 0.0f, 0.0f));
    }
}

uint64_t CBoxingPlayer::playEffect(const int32_t effectId, const bool loop,
                                   const ZqVector3& position) {
    switch (effectId) {
    case EFFECT_SWING:
        return 0;
    case EFFECT_HIT: {
        const ZqVector3 right = getBonePosition(HAND_BONES[0]);
        const ZqVector3 left = getBonePosition(HAND_BONES[1]);
        // The spark sits HIT_BETWEEN_HANDS of the way from the right hand to the left, raised
        // HIT_RAISE above the right hand; position is ignored for hit and uppercut effects.
        ZqVector3 at = right + (left - right) * HIT_BETWEEN_HANDS;
        at.y = right.y + HIT_RAISE;
        return CPlayerBase::playEffect(effectId, loop, at);
    }
    case EFFECT_UPPERCUT:
        return CPlayerBase::playEffect(
            effectId, loop,
            getBonePosition(modelAction() == ACTION_LEFT ? HAND_BONES[1] : HAND_BONES[0]));
    default:
        return CPlayerBase::playEffect(effectId, loop, position);
    }
}

void CBoxingPlayer::followUp() {
    const int32_t action = modelAction();
    // follow changes the state without entering it, so the base loop already playing is not
    // restarted.
    if (getState() != State::IDLE && action == ACTION_BASE) {
        // Back in the base loop: idle without replaying it.
        states().follow(State::IDLE);
        m_hitDone = false;
    }
    if (action == ACTION_GUARD_LOOP && getState() == State::GUARD_UP) {
        states().follow(State::GUARD_HOLD);
    }
    // A human holding the guard drops it as soon as either guard button is no longer held; the
    // computer boxer keeps its guard until it decides otherwise.
    if (getState() == State::GUARD_HOLD && isHuman() &&
        !(m_frame.buttons.isHeld(getPlayerNo(), BUTTON_LEFT) &&
          m_frame.buttons.isHeld(getPlayerNo(), BUTTON_RIGHT))) {
        setState(State::IDLE);
    }
}

void CBoxingPlayer::checkDown() {
    // Checked only once the fall animation has ended and the boxer is not already out; while those
    // hold, a human boxer is reported waiting on each update.
    if (getState() != State::DOWN || m_down.knockedOut || !isActionEnded()) {
        return;
    }
    if (m_knockDowns >= KNOCK_OUT_DOWNS) {
        m_down.knockedOut = true;
    } else if (isHuman()) {
        m_pListener->onAwaitingGetUp(*this);
    }
}

void CBoxingPlayer::updateFace() {
    int32_t face = m_face;
    const bool fighting = m_frame.fighting;
    // The hurt face wins over every state except lying down and getting up; states not listed keep
    // the present face.
    if (fighting && m_health <= HURT_HEALTH && !isDown() && !isGettingUp()) {
        face = FACE_HURT;
    } else {
        switch (getState()) {
        case State::IDLE:
            face = m_frame.bellRung ? FACE_FIGHTING : FACE_NORMAL;
            break;
        case State::DOWN:
            face = FACE_DOWN;
            break;
        case State::GET_UP:
            face = FACE_NORMAL;
            break;
        case State::WIN:
        case State::PERFECT_WIN:
            face = FACE_HAPPY;
            break;
        case State::LOSE:
        case State::DRAW:
            face = FACE_SAD;
            break;
        default:
            break;
        }
    }
    // m_face starts at -1, so the first update always plays a face; afterwards a sequence is
    // replayed only when the face changes.
    if (face != m_face && face >= 0) {
        m_face = face;
        playFaceSequence(static_cast<uint32_t>(face), true);
    }
}

void CBoxingPlayer::update(const float dt) {
    // The model advances first so the cue, follow-up and down checks see this update's action and
    // frame.
    CPlayerBase::update(dt);
    updateCue();
    followUp();
    checkDown();
    updateFace();
    // The fall's sounds play only before the count begins, while the fall animation is between the
    // two frames.
    if (getState() == State::DOWN && getCountMs() <= COUNT_NOT_BEGUN_MS) {
        const float frame = getAnimationFrame();
        if (frame >= static_cast<float>(FALL_SOUND_FIRST) &&
            frame <= static_cast<float>(FALL_SOUND_LAST)) {
            EventSound::playSe(SOUNDS[SOUND_DOWN]);
            EventSound::playSe(common_sound::CHEER_BIG);
        }
    }
}

bool CBoxingPlayer::mayAct() const {
    if (!m_frame.fighting) {
        return false;
    }
    const CBoxingPlayer* const other = opponent();
    switch (getState()) {
    case State::IDLE:
        // An idle boxer may not act while its opponent is down or getting up.
        return other == nullptr || !(other->isDown() || other->isGettingUp());
    case State::GUARD_UP:
    case State::GUARD_HOLD:
    case State::GUARD_DOWN:
        return true;
    case State::DOWN:
        // A downed boxer acts only to mash, once its fall has ended and it is not out; punches,
        // hits and walks never act.
        return !m_down.knockedOut && isActionEnded();
    default:
        return false;
    }
}

void CBoxingPlayer::control(const float dt) {
    if (!mayAct()) {
        return;
    }
    if (isFallen() && !m_down.knockedOut) {
        runCount(dt);
    }
    decideAction(dt);
}

float CBoxingPlayer::getCountMs() const {
    return m_down.counting && isDown() ? states().time() : 0.0f;
}

void CBoxingPlayer::runCount(const float dt) {
    if (!m_down.counting) {
        // The count starts when the fall has ended, its first frame counted: the state it is in
        // starts its time again.
        m_down.counting = true;
        // setState would ignore DOWN as the same state, so the state machine is set directly to
        // restart its time, and dt counts this first frame.
        states().set(State::DOWN);
        states().setTime(dt);
    }
    const float countMs = getCountMs();
    // Whole seconds of the count: 2350 ms shows 2. numberShown starts at 0, so the first number
    // reported is 1.
    const int32_t number = static_cast<int32_t>(countMs / 1000.0f);
    if (number != m_down.numberShown) {
        m_down.numberShown = number;
        m_pListener->onCount(*this, number);
        // The referee calls the numbers up to ten.
        if (number >= 0 && number <= 10) {
            EventSound::playSe(SOUNDS[SOUND_NUMBER_0 + number]);
        }
    }
    if (!m_down.promptShown) {
        m_down.promptShown = true;
        m_pListener->onCountStarted(*this);
    }
    // The count-out is checked before the presses, so on the same update a count-out wins over
    // enough presses.
    if (countMs >= COUNT_OUT_MS) {
        m_down.counting = false;
        m_down.knockedOut = true;
        m_pListener->onCountOver(*this);
        return;
    }
    const int32_t needed = getPressesNeeded();
    // With 0 presses needed the boxer cannot get up and can only be counted out.
    if (needed > 0 && m_down.presses >= needed) {
        addHealth(getGetUpBonus());
        // The record is cleared before GET_UP is entered, so the next fall starts a fresh count.
        m_down = DownRecord();
        m_pListener->onCountOver(*this);
        setState(State::GET_UP);
    }
}

void CBoxingPlayer::carryOut(const Pending pending) {
    switch (pending) {
    case Pending::RIGHT:
        setState(State::RIGHT);
        break;
    case Pending::UPPERCUT:
        setState(State::UPPERCUT);
        break;
    case Pending::LEFT:
        setState(State::LEFT);
        break;
    case Pending::GUARD:
        setState(State::GUARD_UP);
        break;
    case Pending::GUARD_END:
        setState(State::GUARD_DOWN);
        break;
    case Pending::NONE:
        break;
    }
}

void CBoxingPlayer::decideAction(float) {
    const uint32_t p = getPlayerNo();
    const EventButtons& buttons = m_frame.buttons;
    if (isFallen()) {
        if (!m_down.knockedOut) {
            // Each new press of the right or left button counts; pressing both on the same update
            // adds 2.
            m_down.presses +=
                (buttons.isOn(p, BUTTON_RIGHT) ? 1 : 0) + (buttons.isOn(p, BUTTON_LEFT) ? 1 : 0);
        }
        return;
    }
    ++m_counter;
    if (isGuarding()) {
        if (buttons.isOff(p, BUTTON_LEFT) || buttons.isOff(p, BUTTON_RIGHT)) {
            m_pending = Pending::GUARD_END;
            // Releasing the guard is carried out on this same update by filling the counter.
            m_counter = DECISION_FRAMES;
        }
    } else {
        // A clean press: pressed while neither of the other two buttons is held.
        const auto clean = [&buttons, p](const uint32_t b) {
            if (!buttons.isOn(p, b)) {
                return false;
            }
            for (uint32_t other = 0; other < 3; ++other) {
                if (other != b && buttons.isHeld(p, other)) {
                    return false;
                }
            }
            return true;
        };
        // Left and right take the pending slot only when it is empty, while the uppercut replaces
        // whatever is pending and both guard buttons held while idle replace that.
        if (clean(BUTTON_LEFT) && m_pending == Pending::NONE) {
            m_pending = Pending::LEFT;
        }
        if (clean(BUTTON_RIGHT) && m_pending == Pending::NONE) {
            m_pending = Pending::RIGHT;
        }
        if (clean(BUTTON_UPPER)) {
            m_pending = Pending::UPPERCUT;
        }
        if (getState() == State::IDLE && buttons.isHeld(p, BUTTON_LEFT) &&
            buttons.isHeld(p, BUTTON_RIGHT)) {
            m_pending = Pending::GUARD;
        }
    }
    // The decision is carried out once the counter reaches DECISION_FRAMES; with the 8-update
    // latch, a left pressed on update 3 and an uppercut on update 5 give an uppercut on update 8.
    if (m_counter >= DECISION_FRAMES) {
        carryOut(m_pending);
        m_pending = Pending::NONE;
        m_counter = 0;
    }
}
