/*
 * Runs one clay shooter. load attaches the gun to the character once, fireByButton turns a frame's
 * button presses into a shot, and the pose states play animations, the shot effect and sounds. A
 * shot updates the hit and miss totals and the streaks that targets read at launch: a hit extends
 * the hit run and clears the miss run, and a miss does the reverse. update returns from the shot
 * pose to ready when its animation ends.
 */
#include "dorvanex/events/arena/clay/CPlayerShoot.h"

#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CResourceManifest.h"

using namespace clay;

CPlayerShoot::CPlayerShoot(const int32_t character, CDirector* const director,
                           const uint8_t playerNo)
    : CEventPlayer(clay::SHOOTER_STATES, State::NONE, character, director) {
    setPlayerNo(playerNo);
}

void CPlayerShoot::update(const float dt) {
    CPlayerBase::update(dt);
    // The shot pose ends by itself and goes back to ready once its animation is over.
    if (states().is(State::SHOOTING) && isAnimationEnded()) {
        setState(State::READY);
    }
}

bool CPlayerShoot::load() {
    const bool loaded = CPlayerBase::load();
    // m_hasGun keeps a second load from adding the gun again. The gun is read back as accessory 0,
    // so it has to be the first one added.
    if (loaded && !m_hasGun) {
        const auto character = static_cast<int32_t>(characterIndex(getCharacter()));
        if (addAccessory(getCharacterResource(static_cast<int32_t>(GUN_COLUMN), character))) {
            attachAccessory(0, GUN_BONE);
            m_hasGun = true;
            setGunVisible(true);
        }
    }
    return loaded;
}

void CPlayerShoot::setGunVisible(const bool visible) {
    if (CCharacter* const model = getModel(); model != nullptr && m_hasGun) {
        // The gun's shadow is switched on whenever its visibility is set, shown or hidden.
        if (CCharacterAccessory* const gun = model->getAccessory(0, 0); gun != nullptr) {
            gun->setShadowEnable(true);
            gun->setDrawEnable(visible);
        }
    }
}

void CPlayerShoot::setState(const State pose) {
    // reenter runs enterState even for the current pose, so a shot after the animation has ended
    // replays the pose, effect and sound.
    if (states().is(pose) && !isAnimationEnded()) {
        return;
    }
    states().reenter(pose);
}

void CPlayerShoot::enterState(const State pose) {
    switch (pose) {
    case State::READY:
        playAnimation(ACTION_READY, true, -1.0f);
        break;
    case State::SHOOTING:
        playAnimation(ACTION_SHOT, true, -1.0f);
        playShotEffect();
        EventSound::playSe(SOUNDS[SOUND_SHOT]);
        break;
    case State::WIN:
        playAnimation(m_newRecord ? ACTION_WIN_RECORD : ACTION_WIN, false, -1.0f);
        break;
    case State::LOSE:
        // Only ranks 1 to 3 have a lose animation, counted from ACTION_LOSE_FIRST; any other rank
        // starts no animation.
        if (m_resultRank >= 1 && m_resultRank <= 3) {
            playAnimation(ACTION_LOSE_FIRST + m_resultRank - 1, false, -1.0f);
        }
        break;
    case State::DRAW:
        playAnimation(ACTION_DRAW, false, -1.0f);
        break;
    default:
        break;
    }
}

ZqVector3 CPlayerShoot::getMuzzlePoint() const {
    const uint32_t c = characterIndex(getCharacter());
    ZqVector3 centre = getModelPosition();
    if (const CCharacter* const model = getModel(); model != nullptr && m_hasGun) {
        if (const CCharacterAccessory* const gun = model->getAccessory(0, 0); gun != nullptr) {
            centre = gun->getWorldBoundingBox().getCenter();
        }
    }
    // Starts from the gun's box centre, or the model position without a gun, then moves
    // MUZZLE_DISTANCE along the aim and lifts by MUZZLE_HEIGHT, both per character.
    ZqVector3 at = centre + m_aimDirection * MUZZLE_DISTANCE[c];
    at.y += MUZZLE_HEIGHT[c];
    return at;
}

void CPlayerShoot::playShotEffect() {
    CEffectManager* const effects = CEffectManager::getInstance();
    if (effects == nullptr) {
        return;
    }
    // The effect manager places instances without a turn; the burst reads the same from
    // every side.
    effects->play(playerIndex(), EFFECT_SHOT, getMuzzlePoint(), false);
}

void CPlayerShoot::fireByButton(const bool button0, const bool button1, const bool button2,
                                CFlyObject* const target) {
    // A negative colour means the presses picked no single colour; nothing fires and the pose is
    // unchanged.
    const int32_t colour = colourOfPresses(button0, button1, button2);
    if (colour < 0) {
        return;
    }
    // The gun fires even without a target in play, and such a shot counts no miss.
    setState(State::SHOOTING);
    // A target out of view or no longer flying is neither hit nor missed by this shot.
    if (target == nullptr || !target->isInView() ||
        (target->getState() != CFlyObject::State::FLYING)) {
        return;
    }
    // A wrong colour ends the hit run at once and adds to the miss run.
    if (colour != target->getColour()) {
        target->missByShot();
        registerMiss();
        return;
    }
    target->shatter();
    ++m_hitCount;
    ++m_streaks.hits;
    m_streaks.misses = 0;
    if (CEffectManager* const effects = CEffectManager::getInstance(); effects != nullptr) {
        effects->play(playerIndex(), BREAK_EFFECTS[colour], target->getPosition(), false);
    }
    EventSound::playSe(SOUNDS[SOUND_HIT]);
    // Each hit past HIT_STREAK_NEEDED plays the big cheer, unless it is still playing from an
    // earlier hit.
    if (m_streaks.hits > HIT_STREAK_NEEDED && !EventSound::isPlayingSe(common_sound::CHEER_BIG)) {
        EventSound::playSe(common_sound::CHEER_BIG);
    }
}

void CPlayerShoot::registerMiss() {
    ++m_streaks.misses;
    ++m_missCount;
    m_streaks.hits = 0;
}

// The Streaks object itself is reset in place, so targets holding getStreaks() see the cleared
// runs.
void CPlayerShoot::clearCounters() {
    m_hitCount = 0;
    m_missCount = 0;
    m_streaks.hits = 0;
    m_streaks.misses = 0;
}
