/*
 * Drives the computer boxer. On each decision step, for players 0 and 1 only, it does one of four
 * things: plans a get-up while down, keeps or drops a raised guard, throws a random move when the
 * opponent is idle or holding its guard, or answers the opponent's punch. Each choice compares a
 * uniform draw in [0, 1) from the game generator with m_p, which is set once from the difficulty.
 * m_counter counts steps since the guard went up and is checked against the drawn m_guardTime.
 * m_target, m_profile and m_downsSeen carry one knock-down's plan across steps until all its
 * presses are made.
 */
#include "dorvanex/events/arena/boxing/CBoxingPlayerAI.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/play/CGameWork.h"

#include <cmath>

using namespace boxing;

namespace {

using State = CBoxingPlayer::State;
using Pending = CBoxingPlayer::Pending;

// Milestones of the mash profiles, as fractions of the presses needed.
constexpr float MILESTONES[AI_PROFILES] = {3.0f / 4.0f, 1.0f / 4.0f, 2.0f / 3.0f, 1.0f / 3.0f,
                                           1.0f / 2.0f};

} // namespace

// Strength, second and guard shortening are read once per character from the duel tuning table.
// The probability reads the difficulty only here, so a later change of difficulty does not reach
// this boxer.
CBoxingPlayerAI::CBoxingPlayerAI(const int32_t character, CDirector* const director,
                                 Listener* const listener, const uint8_t playerNo)
    : CBoxingPlayer(character, director, listener, playerNo),
      m_p(probabilityFor(CGameWork::getInstance().getDifficulty())),
      m_strength(getDuelAiTableValue0(character)), m_second(getDuelAiTableValue1(character)),
      m_guardShortening(getDuelAiTableValue2(character)) {}

float CBoxingPlayerAI::probabilityFor(const int32_t difficulty) {
    // Returns the p of the first level whose difficulty matches; AI_P_DEFAULT covers any
    // difficulty not listed.
    for (const AiLevel& level : AI_LEVELS) {
        if (level.difficulty == difficulty) {
            return level.p;
        }
    }
    return AI_P_DEFAULT;
}

float CBoxingPlayerAI::getUpTarget(const float strength, const bool stayDown) {
    // A weaker character gets a later target: rest is the strength's shortfall from 100, so
    // strength 100 gives exactly the base target and strength 60 adds 40 steps. The sum is rounded
    // to a whole count time.
    const double rest = 100.0 - static_cast<double>(strength);
    return static_cast<float>(std::round(stayDown ? AI_OUT_TARGET + rest * AI_OUT_STEP
                                                  : AI_UP_TARGET + rest * AI_UP_STEP));
}

float CBoxingPlayerAI::draw() {
    // Comparing this fraction with a threshold such as m_p makes the action happen on about that
    // share of the draws.
    return static_cast<float>(static_cast<double>(getGameRandom()) / 4294967296.0);
}

void CBoxingPlayerAI::update(const float dt) {
    // Boxers numbered above 1 are never updated, and decideAction does nothing for them either.
    if (getPlayerNo() <= 1) {
        CBoxingPlayer::update(dt);
    }
}

void CBoxingPlayerAI::decideAction(float) {
    if (getPlayerNo() > 1) {
        return;
    }
    // Counted on every step, even while down; raiseGuard resets it, so in holdGuard it measures
    // the steps since the guard went up.
    ++m_counter;
    // While down nothing else is decided; only planGetUp runs.
    if (isDown()) {
        planGetUp();
        return;
    }
    const CBoxingPlayer* const other = opponent();
    if (other == nullptr) {
        return;
    }
    // Lowering the guard (GUARD_DOWN) also counts as guarding, so no move or answer starts until
    // the lowering is over.
    const bool guarding = isGuarding() || getState() == State::GUARD_DOWN;
    if (other->isIdle() || other->getState() == State::GUARD_HOLD) {
        if (guarding) {
            holdGuard();
            return;
        }
        // With the opponent idle or guarding, the previous state decides. Right after guarding, a
        // fall or a result, nothing is thrown this step. With no previous state only an idle boxer
        // moves. After anything else a random move is drawn.
        switch (getStates().previous()) {
        case State::GUARD_UP:
        case State::GUARD_HOLD:
        case State::DOWN:
        case State::WIN:
        case State::LOSE:
        case State::DRAW:
        case State::PERFECT_WIN:
            return;
        case State::NONE:
            if (isIdle()) {
                randomMove();
            }
            return;
        default:
            randomMove();
            return;
        }
    }
    if (guarding) {
        holdGuard();
        return;
    }
    answer();
}

void CBoxingPlayerAI::randomMove() {
    // Only the values 0 to 3 act, so any range above 4 leaves the remaining values as steps with
    // no move.
    switch (getGameRandom() % AI_MOVE_RANGE) {
    case 0:
        carryOut(Pending::LEFT);
        break;
    case 1:
        carryOut(Pending::RIGHT);
        break;
    case 2:
        carryOut(Pending::UPPERCUT);
        break;
    case 3:
        raiseGuard();
        break;
    default:
        break;
    }
}

// The answers to the opponent's punch, then the counter after lowering the guard.
void CBoxingPlayerAI::answer() {
    const CBoxingPlayer* const other = opponent();
    // r keeps the last draw made in the switch, and the counter after a lowered guard tests that
    // same value first.
    float r = draw();
    switch (other->getState()) {
    case State::RIGHT:
        if (r < m_p) {
            carryOut(Pending::LEFT);
        } else if ((r = draw()) < m_p) {
            carryOut(Pending::RIGHT);
        }
        break;
    case State::LEFT:
        // A left is guarded only while the opponent's punchState() is 0; otherwise the draw is
        // spent and nothing is done.
        if (r < m_p && other->punchState() == 0) {
            raiseGuard();
        }
        break;
    case State::UPPERCUT:
        if (r < m_p) {
            carryOut(Pending::LEFT);
        } else if ((r = draw()) < m_p) {
            carryOut(Pending::RIGHT);
        } else if ((r = draw()) < m_p && other->punchState() == 0) {
            raiseGuard();
        }
        break;
    default:
        break;
    }
    // The counter follows only when the previous state was GUARD_DOWN. Left, right and uppercut
    // are each tried with chance m_p, so with m_p 0.03 about 1 - 0.97^3, roughly 8.7%, of such
    // steps throw anything.
    if (getStates().previous() != State::GUARD_DOWN) {
        return;
    }
    if (r < m_p) {
        carryOut(Pending::LEFT);
    } else if (draw() < m_p) {
        carryOut(Pending::RIGHT);
    } else if (draw() < m_p) {
        carryOut(Pending::UPPERCUT);
    }
}

void CBoxingPlayerAI::raiseGuard() {
    // Both counters restart, so the next holdGuard sees m_guardTime 0 and draws a fresh length for
    // this guard.
    m_counter = 0;
    m_guardTime = 0;
    carryOut(Pending::GUARD);
}

void CBoxingPlayerAI::holdGuard() {
    // The first guarding step only draws the length: trunc(r x AI_GUARD_RANGE x (100 - shortening)
    // / 100) + AI_GUARD_MIN. For example, r 0.5 with shortening 20 keeps 0.4 of the range. No end
    // is tested on that step.
    if (m_guardTime == 0) {
        const double frames = std::trunc(static_cast<double>(draw()) * AI_GUARD_RANGE *
                                         (100.0 - static_cast<double>(m_guardShortening)) / 100.0);
        m_guardTime = static_cast<int32_t>(frames) + AI_GUARD_MIN;
        return;
    }
    const CBoxingPlayer* const other = opponent();
    // While the opponent's punchState() is 1, the guard may drop after AI_GUARD_AFTER_HIT steps
    // instead of the drawn time.
    const int32_t limit =
        other != nullptr && other->punchState() == 1 ? AI_GUARD_AFTER_HIT : m_guardTime;
    if (m_counter >= limit && isGuarding()) {
        // GUARD_END is pending only for the length of the call and is cleared right after, so it
        // does not stay latched.
        setPending(Pending::GUARD_END);
        carryOut(Pending::GUARD_END);
        setPending(Pending::NONE);
    }
}

// While down: decide once per knock-down whether to stay down, then press along a line through
// the profile's milestone at half the target and all the presses at the target.
void CBoxingPlayerAI::planGetUp() {
    const int32_t n = getPressesNeeded();
    // A third fall has no row (it is a knock-out): no plan, nothing to divide by.
    if (n <= 0) {
        return;
    }
    // m_target 0 means no plan. A plan is made on the first down step and dropped when the presses
    // are done, so each knock-down draws its stay decision and profile once. A draw at or above
    // the threshold means staying down.
    if (m_target == 0) {
        ++m_downsSeen;
        const float threshold = m_downsSeen == 1 ? AI_STAY_FIRST : AI_STAY_LATER;
        m_target = static_cast<int32_t>(getUpTarget(m_strength, draw() >= threshold));
        m_profile = static_cast<int32_t>(getGameRandom() % AI_PROFILES);
    }
    // The plan can be made before the fall ends, but presses start only once fallen and stop at a
    // knock-out.
    if (!isFallen() || isKnockedOut()) {
        return;
    }
    const float t = getCountMs();
    const float h = static_cast<float>(m_target) / 2.0f;
    const float m = static_cast<float>(n) * MILESTONES[m_profile];
    const float presses = static_cast<float>(getDownRecord().presses);
    // Presses follow two lines in count time: up to h they reach m presses, after h they go from m
    // to all n at the target. With target 8000, n 12 and profile 0: h is 4000 and m is 9. At t
    // 2000 it presses while presses x 4000 / 9 < 2000, so until 5 are made.
    const bool press =
        t > h ? (presses - m) * h / (static_cast<float>(n) - m) < t - h : presses * h / m < t;
    if (press) {
        addPress();
    }
    // Once every needed press is made the plan is dropped, so a later knock-down makes a new one.
    if (getDownRecord().presses >= n) {
        m_target = 0;
    }
}
