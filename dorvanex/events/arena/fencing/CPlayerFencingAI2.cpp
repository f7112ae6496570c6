/*
 * Chooses the computer fencer's state requests each frame from game random numbers. decideAction
 * runs the score rule, which steps or starts an attack by the score and the distance, then the
 * reaction rule, which answers the opponent's current state. Both rules read the difficulty's
 * tuning and the character's approach chance.
 */
#include "dorvanex/events/arena/fencing/CPlayerFencingAI2.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/play/CGameWork.h"

#include <cmath>

using namespace fencing;

namespace {

using State = CPlayerFencing2::State;

uint32_t roll() {
    return getGameRandom();
}

// r mod 100 below a chance in percent.
bool below(const uint32_t r, const float percent) {
    // r % 100 runs from 0 to 99, so a chance of 5 passes on the 5 values 0 to 4, and a chance of 0
    // never passes.
    return static_cast<float>(r % 100) < percent;
}

} // namespace

CPlayerFencingAI2::Tuning CPlayerFencingAI2::tuningFor(const int32_t difficulty) {
    // Difficulty 3 reads row 2, {85, 15, 12, 75, 12}; a difficulty of 0 or 7 falls back to row 1.
    const int32_t row = difficulty >= 1 && difficulty <= 4 ? difficulty - 1 : 1;
    const AiRow& r = AI_ROWS[row];
    return {r.attack, r.moveModulus, r.react, r.counter, r.escape};
}

CPlayerFencingAI2::CPlayerFencingAI2(const int32_t character, CDirector* const director,
                                     const Clock* const clock, Listener* const listener,
                                     const uint8_t playerNo)
    : CPlayerFencing2(character, director, clock, listener, playerNo),
      m_approach(getDuelAiTableValue0(character)), m_column1(getDuelAiTableValue1(character)),
      m_column2(getDuelAiTableValue2(character)),
      m_tuning(tuningFor(CGameWork::getInstance().getDifficulty())) {}

bool CPlayerFencingAI2::isNear() const {
    const CPlayerFencing2* const other = opponent();
    return other != nullptr &&
           std::fabs(getBodyPosition().x - other->getBodyPosition().x) <= TOUCH_DISTANCE;
}

void CPlayerFencingAI2::decideAction(float) {
    // The rules run in this order on every call, so a single call can ask for a state twice.
    scoreRule();
    reactionRule();
}

void CPlayerFencingAI2::scoreRule() {
    const CPlayerFencing2* const other = opponent();
    if (other == nullptr) {
        return;
    }
    const uint32_t r1 = roll();
    const uint32_t r2 = roll();
    const auto m = static_cast<uint32_t>(m_tuning.moveModulus);
    const auto p = static_cast<float>(r2 % 100);
    const bool near = isNear();
    // With a lead and move modulus 20, r1 = 40 leaves 0 and, above the approach chance, asks
    // STEP_PLUS (a retreat for player 2). r1 = 41 leaves 1 and, below it, asks STEP_MINUS unless
    // already near.
    if (other->getPoints() < getPoints()) {
        if (r1 % m == 0 && p > m_approach) {
            setState(State::STEP_PLUS);
            return;
        }
        if (r1 % m == 1 && p < m_approach) {
            if (!near) {
                setState(State::STEP_MINUS);
            }
            return;
        }
    } else if (r1 % m == 0 && p < m_approach) {
        if (!near) {
            setState(State::STEP_MINUS);
        }
        return;
    }
    // r3 is drawn even when not near, and r4 only when near. An attack needs both the attack
    // chance and r3 % 50 == 0.
    const uint32_t r3 = roll();
    if (near) {
        const uint32_t r4 = roll();
        if (below(r4, static_cast<float>(m_tuning.attack)) && r3 % 50 == 0) {
            setState(State::ATTACK_WIND_UP);
        }
    }
}

void CPlayerFencingAI2::reactionRule() {
    const CPlayerFencing2* const other = opponent();
    if (other == nullptr || !isReady()) {
        return;
    }
    // One k, from 0 to 8, is shared by every case. k < 4 and k of 4 or 5 never both hold.
    const uint32_t k = roll() % 9;
    const auto react = static_cast<float>(m_tuning.react);
    const bool near = isNear();
    switch (other->getState()) {
    case State::ATTACK_WIND_UP:
        if (!near) {
            if (below(roll(), react) && k == 0 && getStates().previous() == State::EN_GARDE) {
                setState(State::STEP_MINUS);
            }
            return;
        }
        // Both rolls here are drawn whenever the fencers are near, even when k rules them out.
        if (below(roll(), static_cast<float>(m_tuning.escape)) && k < 4) {
            setState(State::STEP_PLUS);
        }
        if (below(roll(), react) && (k == 4 || k == 5)) {
            setState(State::PARRY_START);
        }
        return;
    case State::LUNGE:
        if (near && below(roll(), react) && (k == 4 || k == 5)) {
            setState(State::PARRY_START);
        }
        return;
    case State::ATTACK_RECOVERY:
    case State::STUNNED:
        // By short-circuit, this roll is drawn only when near and k is 0.
        if (near && k == 0 && below(roll(), static_cast<float>(m_tuning.counter))) {
            setState(State::ATTACK_WIND_UP);
            return;
        }
        if (below(roll(), react) && k == 0) {
            setState(State::STEP_MINUS);
        }
        return;
    case State::PARRY_START:
    case State::PARRY: {
        // t counts ms from the opponent's parry stamp; a counter needs t from 16.67 to 316.63.
        const float t = std::fabs(boutClock() - other->getParryStamp());
        if (k == 0 && t >= AI_COUNTER_FROM_MS && t <= AI_COUNTER_TO_MS &&
            below(roll(), static_cast<float>(m_tuning.counter)) && near) {
            setState(State::ATTACK_WIND_UP);
        }
        return;
    }
    default:
        return;
    }
}

float CPlayerFencingAI2::limitStepLeft(const float d) const {
    // Passes limitStep the computer's distances: 198 from a standing opponent, 143 from a hit or
    // stunned one.
    return limitStep(d, AI_MIN_DISTANCE, AI_MIN_DISTANCE_HIT);
}
