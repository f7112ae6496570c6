/*
 * Drives one table tennis athlete from the director's commands. load hangs a racket on the right
 * hand and builds a box tree over the body. setupForGame resets the state machine for a new game.
 * Entering a state starts its animation. On every update the box tree follows the skeleton, the
 * state is read back from the model's current action, and the face is chosen from the resulting
 * state. touches gives no contact until load has built the tree.
 */
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"

#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "zq/zq.h"

namespace {

using State = CPingPangPlayer::State;

// The racket's column of the character resources, and the bone it hangs on.
constexpr int32_t RACKET_COLUMN = 6;
constexpr const char* RACKET_BONE = "RightHand";
// The moves and the common win and lose poses.
constexpr int32_t ACTION_MOVE_LEFT = 106;
constexpr int32_t ACTION_MOVE_RIGHT = 107;
constexpr int32_t ACTION_TO_STANCE = 108;
constexpr int32_t ACTION_WIN = 2;
constexpr int32_t ACTION_PERFECT_WIN = 3;
constexpr int32_t ACTION_LOSE_BADLY = 5;
constexpr int32_t ACTION_LOSE = 6;
// Face sequences.
constexpr int32_t FACE_NORMAL = 0;
constexpr int32_t FACE_HAPPY = 2;
constexpr int32_t FACE_FIGHTING = 3;
constexpr int32_t FACE_SAD = 7;

} // namespace

// The state machine starts at NONE. setupForGame sets the player number again for each game.
CPingPangPlayer::CPingPangPlayer(const int32_t character, CDirector* const director,
                                 const uint8_t playerNo)
    : CEventPlayer(pingpang::ATHLETE_STATES, State::NONE, MissingAction::ASKED_FOR, character,
                   director) {
    setPlayerNo(playerNo);
}

// The box tree is the one load created; the athlete owns it.
CPingPangPlayer::~CPingPangPlayer() {
    if (m_pTree != nullptr) {
        m_pTree->release();
    }
}

bool CPingPangPlayer::load() {
    if (!CPlayerBase::load()) {
        return false;
    }
    CCharacter* const model = getModel();
    if (model == nullptr) {
        // With no model, load succeeds without a racket or a box tree, so touches stays false.
        return true;
    }
    // The racket is added only while list 0 is empty, so a second load does not hang a second
    // racket.
    if (model->getNrAccessories(CCharacter::LIST_0) == 0) {
        const int32_t racket = getCharacterResource(RACKET_COLUMN, getCharacter());
        // A negative resource means the character has no racket column entry. The box tree is
        // still built below.
        if (racket >= 0 && addAccessory(racket)) {
            // The new racket is the last entry of list 0.
            const uint32_t i = model->getNrAccessories(CCharacter::LIST_0) - 1;
            CCharacterAccessory* const accessory = model->getAccessory(i, CCharacter::LIST_0);
            if (accessory == nullptr || accessory->getModel() == nullptr) {
                // A racket that was added but has no model fails the whole load.
                return false;
            }
            accessory->setShadowEnable(true);
            attachAccessory(i, RACKET_BONE);
        }
    }
    // The tree is built once and only over a loaded body model.
    if (m_pTree == nullptr && model->getModel() != nullptr) {
        m_pTree = ZqDgObbTree::create(0, model->getModel(), nullptr);
    }
    return true;
}

void CPingPangPlayer::setupForGame(const uint8_t playerNo, const bool computer) {
    // The reset to NONE comes first. Without it, setState(STAND) on an athlete already standing
    // would do nothing and the stand animation would not restart.
    states().reset(State::NONE);
    m_lane = 0;
    setPlayerNo(playerNo);
    setVisible(false);
    setActive(false);
    setHumanFlag(false);
    setState(State::STAND);
    // Player number 0 gets +π/2, player number 1 gets −π/2, and any other number gets 0.
    setRotationY(playerNo == 0 ? ZQ_HALF_PI : playerNo == 1 ? -ZQ_HALF_PI : 0.0f);
    if (computer) {
        createEffects();
    }
}

void CPingPangPlayer::restartState(const State state) {
    // A number that names no state, and NONE, restart nothing.
    if (state == State::NONE || *states().name(state) == u'\0') {
        return;
    }
    // reenter restarts the state even when it is the current one, where setState would do nothing.
    states().reenter(state);
}

void CPingPangPlayer::enterState(const State state) {
    switch (state) {
    case State::STAND:
        play(ACTION_BASE, true);
        break;
    case State::TO_SERVE:
        // When the model's action reaches ACTION_STANCE, followState moves the athlete into
        // SERVE_STANCE.
        play(ACTION_TO_STANCE, false, ACTION_STANCE);
        break;
    case State::TOSS:
        play(ACTION_TOSS, false);
        break;
    case State::SERVE_STROKE:
        play(ACTION_STROKE, false, ACTION_BASE);
        break;
    case State::SMASH:
    case State::FOREHAND:
    case State::BACKHAND:
        // This relies on the states and the actions being in the same order. SMASH 4, FOREHAND 5
        // and BACKHAND 6 give 103, 104 and 105.
        play(ACTION_SMASH + static_cast<int32_t>(state) - static_cast<int32_t>(State::SMASH), false,
             ACTION_BASE);
        break;
    case State::MOVE_LEFT:
        play(ACTION_MOVE_LEFT, true);
        break;
    case State::MOVE_RIGHT:
        play(ACTION_MOVE_RIGHT, true);
        break;
    // SERVE_STANCE starts no animation because it is reached from the stance already playing. NONE
    // starts none.
    case State::SERVE_STANCE:
    case State::NONE:
        break;
    case State::WIN:
        play(ACTION_WIN, false);
        break;
    case State::LOSE:
        play(ACTION_LOSE, false);
        break;
    case State::LOSE_BADLY:
        play(ACTION_LOSE_BADLY, false);
        break;
    case State::PERFECT_WIN:
        play(ACTION_PERFECT_WIN, false);
        break;
    }
}

bool CPingPangPlayer::isSwinging() const {
    const int32_t action = modelAction();
    // The range covers the three rally swings (103..105) but not the serve stroke (102).
    return action >= ACTION_SMASH && action <= ACTION_BACKHAND;
}

bool CPingPangPlayer::touches(const ZqVector3& point) const {
    if (m_pTree == nullptr) {
        return false;
    }
    const ZqDgPoint p(point.x, point.y, point.z);
    // The first box that contains the point ends the search.
    for (unsigned int i = 0; i < m_pTree->getNrObbs(); ++i) {
        if (m_pTree->getObb(i).intersect(p)) {
            return true;
        }
    }
    return false;
}

void CPingPangPlayer::dropRacket() {
    CCharacter* const model = getModel();
    if (model == nullptr) {
        return;
    }
    // Every accessory in list 0 is detached and hidden, not only the racket.
    for (uint32_t i = 0; i < model->getNrAccessories(CCharacter::LIST_0); ++i) {
        model->detachAccessory(i, CCharacter::LIST_0);
        if (CCharacterAccessory* const a = model->getAccessory(i, CCharacter::LIST_0);
            a != nullptr) {
            a->setDrawEnable(false);
            a->setVisible(false);
        }
    }
}

void CPingPangPlayer::followState() {
    const int32_t action = modelAction();
    // A one-shot animation that has ended in the base action puts the athlete back in STAND.
    // Calling setState for the state it is already in does nothing, so this is harmless every
    // frame.
    if (action == ACTION_BASE) {
        setState(State::STAND);
    } else if (action == ACTION_STANCE) {
        setState(State::SERVE_STANCE);
    }
}

void CPingPangPlayer::updateFace() {
    // States outside STAND and the four end poses keep the face they already have.
    int32_t face = m_face;
    switch (states().get()) {
    case State::STAND:
        // Once the director reports play on, a standing athlete looks set rather than neutral.
        face = m_playOn ? FACE_FIGHTING : FACE_NORMAL;
        break;
    case State::WIN:
    case State::PERFECT_WIN:
        face = FACE_HAPPY;
        break;
    case State::LOSE:
    case State::LOSE_BADLY:
        face = FACE_SAD;
        break;
    default:
        break;
    }
    // The sequence plays only on a change, so it is not restarted each frame. m_face starts at
    // FACE_NORMAL, so the first neutral stand plays nothing.
    if (face != m_face) {
        m_face = face;
        playFaceSequence(static_cast<uint32_t>(face), true);
    }
}

void CPingPangPlayer::update(const float dt) {
    CPlayerBase::update(dt);
    const CCharacter* const model = getModel();
    // Only player numbers 0 and 1 move their tree, and only when the skeleton's matrices exist.
    if (m_pTree != nullptr && getPlayerNo() < 2 && model != nullptr &&
        model->getPlayer() != nullptr && model->getPlayer()->getMatrixArray() != nullptr) {
        m_pTree->update(model->getPlayer()->getMatrixArray(), model->getWorldMatrix());
    }
    // followState runs after the base update, so it reads this frame's action. The face is then
    // chosen from the state that follows.
    followState();
    updateFace();
}
