/*
 * Tracks the action an arena athlete plays and the loop queued after it. The two queries compare
 * that record with the model's current animation. A missing animation or model makes the action
 * count as ended.
 */
#include "dorvanex/events/arena/common/CArenaAthlete.h"

CArenaAthlete::CArenaAthlete(const MissingAction missing, const int32_t character,
                             CDirector* const director)
    : CPlayerBase(character, director), m_missing(missing) {}

// The queued loop is recorded only when the first animation exists and addAnimation succeeds;
// otherwise m_thenAction stays -1.
bool CArenaAthlete::play(const int32_t action, const bool loop, const int32_t then) {
    m_animationMissing = !playAnimation(action, loop);
    m_playAction = action;
    m_thenAction = -1;
    if (!m_animationMissing && then >= 0 && addAnimation(then, true)) {
        m_thenAction = then;
    }
    return !m_animationMissing;
}

int32_t CArenaAthlete::modelAction() const {
    if (getModel() == nullptr || m_animationMissing) {
        return m_missing == MissingAction::STILL_PLAYED ? getCurrentAction() : m_playAction;
    }
    // The queued loop plays once the first animation's entry has given way to it.
    const ZqGlAnimation* const then = m_thenAction >= 0 ? findAnimation(m_thenAction) : nullptr;
    // The check that the queued animation differs from the played one keeps an action queued after
    // itself from being reported as the loop.
    if (then != nullptr && then != findAnimation(m_playAction) && getCurrentAnimation() == then) {
        return m_thenAction;
    }
    return m_playAction;
}

bool CArenaAthlete::isActionEnded() const {
    return m_animationMissing || getModel() == nullptr || isAnimationEnded();
}
