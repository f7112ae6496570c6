// CArenaAthlete: the base of the duel athletes that play one action at a time, with a loop
// queued after it (the boxer, the table tennis athlete), over the athlete base. It plays an
// action, answers the action the model plays now and whether it has ended. An action whose
// animation the bank lacks counts as ended at once, so no wait on it can hold the event. Main
// thread only.
#pragma once

#include "dorvanex/event/CPlayerBase.h"

#include <cstdint>

class CArenaAthlete : public CPlayerBase {
public:
    // What modelAction answers for an action whose animation is missing, or without a model:
    // the action the model still plays (the boxer's states follow the model back to its base
    // loop), or the action asked for (the table tennis serve steps on it).
    enum class MissingAction { STILL_PLAYED, ASKED_FOR };

    CArenaAthlete(MissingAction missing, int32_t character, CDirector* director);

    // The action the model plays now: the one played, or the loop queued after it once that
    // runs (-1 before any).
    int32_t modelAction() const;
    // The current action's animation has ended, or it was missing.
    bool isActionEnded() const;

protected:
    // Plays the action once or looping, with `then` (-1: none) queued as a loop after it; false
    // when the bank lacks the action's animation.
    bool play(int32_t action, bool loop, int32_t then = -1);

private:
    const MissingAction m_missing;
    // The last animation asked for was missing: the action counts as ended.
    bool m_animationMissing = false;
    // The action played last and the loop queued after it (-1 none).
    int32_t m_playAction = -1;
    int32_t m_thenAction = -1;
};
