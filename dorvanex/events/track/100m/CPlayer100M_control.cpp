// The controls of the 100 m runners: a player's start (set, false starts, the forced start and
// its penalty) and taps; a computer runner's reaction to the gun, tapping rhythm and catch-up.
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/play/CGameWork.h"

#include <algorithm>
#include <cmath>

using namespace sprint100m;
using namespace track_race;

namespace {

// The set effect is drawn this many centimetres above the runner's model position.
constexpr float SET_EFFECT_HEIGHT = 50.0f;

// Turns a 32-bit random value into a share of 2^32, so 0 gives 0 and 2147483648 gives 0.5.
float fraction(const uint32_t value) {
    return static_cast<float>(static_cast<double>(value) / 4294967296.0);
}

// This relies on the enum order: every state from GEAR_1 through GEAR_3_TO_2 counts, plus the
// second start step. Taps and drag apply only in these states.
bool isRunning(const CPlayer100M::State s) {
    return s == CPlayer100M::State::STEP_2 ||
           (s >= CPlayer100M::State::GEAR_1 && s <= CPlayer100M::State::GEAR_3_TO_2);
}

} // namespace

CPlayer100MHuman::CPlayer100MHuman(const int32_t character, CGameDirector* const director,
                                   const EventButtons& buttons)
    : CPlayer100M(character, director, buttons) {}

// ON_MARKS rearms the start phase. SET starts the set only from RESET, so a later SET in the same
// start does not replay the set pose and sound.
void CPlayer100MHuman::setState(const State state) {
    if (state == State::ON_MARKS) {
        m_phase.set(StartPhase::RESET);
    } else if (state == State::SET && m_phase.is(StartPhase::RESET)) {
        m_phase.set(StartPhase::BEGIN);
    }
    CPlayer100M::setState(state);
}

// Either button 0 or button 2 in the director's frame snapshot counts as a tap.
bool CPlayer100MHuman::isTap() const {
    const uint32_t p = getPlayerNo();
    const EventButtons& buttons = this->buttons();
    return buttons.isOn(p, 0) || buttons.isOn(p, 2);
}

// Only a battle has a rival, and only the rival's FALSE_START state holds this runner.
bool CPlayer100MHuman::isOtherFouling() const {
    if (!isBattle()) {
        return false;
    }
    return m_rival != nullptr && m_rival->getState() == State::FALSE_START;
}

// The penalty branch is taken on a second false start or once the set has run its full time.
// controlStart calls this only after FORCED_START_MS, so its time-out always lands in that branch
// and starts with value 1.
void CPlayer100MHuman::forceStart() {
    stopAllEffects();
    if (m_falseStarts < 2 && states().time() < FORCED_START_MS) {
        startRun(m_goodStart);
        return;
    }
    playEffect(effect::PENALTY, true, getHeadTopPosition());
    m_penalty = true;
    m_penaltyTimer = 0.0f;
    startRun(1);
}

void CPlayer100MHuman::control(const float dt) {
    switch (getState()) {
    case State::SET:
        // The director sets the runner before its step, and the set's time counts that frame.
        if (states().isSetThisFrame()) {
            states().setTime(dt);
        }
        controlStart(dt);
        break;
    case State::STEP_1:
        // A runner on its second false start only serves its penalty in the first step.
        if (m_falseStarts >= 2 && m_penalty) {
            m_penaltyTimer += dt;
        }
        break;
    default:
        // Both running and transition gears go through the tap model.
        if (isRunning(getState())) {
            controlRun(dt);
        }
        break;
    }
}

// The start steps once per frame: BEGIN sets the pose, WAIT_GUN judges the first tap, and
// EARLY_VALID holds an early press until the gun.
void CPlayer100MHuman::controlStart(const float dt) {
    // While the rival stands in its false start, nothing advances, including the time-out check
    // below.
    if (isOtherFouling()) {
        stopAllEffects();
        return;
    }
    switch (m_phase.get()) {
    case StartPhase::BEGIN: {
        // Moving to WAIT_GUN first means the sound, effect and pose play only once.
        m_phase.set(StartPhase::WAIT_GUN);
        EventSound::playSe(common_sound::ADD_POWER);
        stopAllEffects();
        if (isBeforeGun()) {
            ZqVector3 at = getModelPosition();
            at.y += SET_EFFECT_HEIGHT;
            playEffect(effect::SET, false, at);
        }
        playAnimation(action::SET, false);
        m_setPose = true;
        break;
    }
    case StartPhase::WAIT_GUN:
        // A tap counts only after the set clip has ended, so taps during the crouch are ignored.
        if (isTap() && getCurrentAction() == action::SET && isAnimationEnded()) {
            switch (judgePress(states().time())) {
            case Press::FALSE_START:
                // The first false start only replays the start. The second also marks the foul
                // that forceStart and controlRun punish.
                ++m_falseStarts;
                if (m_falseStarts >= 2) {
                    setFoul(true);
                }
                setState(State::FALSE_START);
                return;
            case Press::GOOD:
                m_startQuality = 1;
                startRun(1);
                return;
            case Press::EARLY:
                // An early press is valid but poorer: quality 0 waits for GUN_MS, and then the run
                // starts with it.
                m_startQuality = 0;
                m_phase.set(StartPhase::EARLY_VALID);
                break;
            }
        }
        break;
    case StartPhase::EARLY_VALID:
        if (states().time() >= GUN_MS) {
            startRun(m_startQuality);
            return;
        }
        break;
    case StartPhase::RESET:
        break;
    }
    // A runner held in EARLY_VALID is not timed out. Otherwise, at FORCED_START_MS the start is
    // forced with the penalty, and the foul is set after the run has begun.
    if (getState() == State::SET && !m_phase.is(StartPhase::EARLY_VALID) &&
        states().time() >= FORCED_START_MS) {
        m_goodStart = 1;
        forceStart();
        setFoul(true);
    }
}

void CPlayer100MHuman::controlRun(const float dt) {
    bool stalled = false;
    // The penalty timer keeps counting across the gear changes. When PENALTY_MS is reached, the
    // false-start count, the timer and the effect are all cleared.
    if (m_penalty) {
        m_penaltyTimer += dt;
        if (m_penaltyTimer < PENALTY_MS) {
            // Only a runner with two false starts loses its taps; the time-out keeps them.
            stalled = m_falseStarts >= 2;
        } else {
            m_falseStarts = 0;
            m_penaltyTimer = 0.0f;
            m_penalty = false;
            stopEffect(effect::PENALTY);
        }
    }
    if (stalled) {
        setAcceleration(0.0f);
        return;
    }
    const float speed = getSpeed();
    // A tap adds a fixed push. Otherwise drag grows with the square of speed, so at 10 m/s the
    // slowdown is DRAG × 100.
    setAcceleration(isTap() ? TAP_ACCELERATION : -DRAG * speed * speed);
}

// Computer runners.

CPlayer100MAI::CPlayer100MAI(const int32_t character, CGameDirector* const director,
                             const EventButtons& buttons, const int32_t level)
    : CPlayer100M(character, director, buttons),
      m_level(std::clamp(level, 0, static_cast<int32_t>(NR_AI_LEVELS) - 1)) {
    m_row = AI_TABLE[m_level];
    // The reaction delay is drawn once per runner, from its level's row and one random share.
    m_reactionDelay = reactionDelay(m_row.reaction, fraction(getGameRandom()));
}

// The first call arms the gun and puts the runner into SET. Each later call only adds a frame to
// the same count that control advances.
void CPlayer100MAI::giveStartSignal() {
    if (m_gunGiven) {
        ++m_frames;
        return;
    }
    m_gunGiven = true;
    m_frames = 0;
    m_taps = 0;
    setState(State::SET);
}

void CPlayer100MAI::control(const float) {
    const State state = getState();
    const CPlayer100MHuman* const player1 = m_player1;
    if (state == State::SET) {
        if (!m_gunGiven) {
            return;
        }
        ++m_frames;
        const bool player1Fouled = player1 != nullptr && player1->getFalseStarts() >= 2;
        // Player 1's second false start releases this runner at once, whatever the delay.
        if (m_frames >= m_reactionDelay || player1Fouled) {
            setAnimationRate(1.0f);
            // Start kinds up to GOOD_START_KIND give the good-start value 1, and the rest give 0.
            startRun(m_row.startKind <= GOOD_START_KIND ? 1 : 0);
        }
        return;
    }
    if (!isRunning(state)) {
        return;
    }
    const float speed = getSpeed();
    // Transition gears count no frames and never tap, so only drag acts in them.
    const bool rhythm = state == State::STEP_2 || state == State::GEAR_1 ||
                        state == State::GEAR_2 || state == State::GEAR_3;
    bool tap = false;
    if (rhythm) {
        ++m_frames;
        // The nth tap needs more than n × period frames. With a period of 6, the fourth tap comes
        // once the frames pass 18. m_frames still holds the reaction frames, so the runner taps on
        // successive frames until its taps catch up.
        tap = static_cast<float>(m_frames) >
              static_cast<float>(m_taps) * (FRAMES_PER_SECOND / m_row.tapsPerSecond);
    }
    if (tap) {
        ++m_taps;
        setAcceleration(TAP_ACCELERATION);
    } else {
        setAcceleration(-DRAG * speed * speed);
    }
    if (m_strongest && player1 != nullptr) {
        catchUp();
    }
}

// Difficulty 1 uses the easy factor and length. A catch-up begins when player 1 leads by more than
// CATCH_UP_GAP.
void CPlayer100MAI::catchUp() {
    const CPlayer100M* const player1 = m_player1;
    const bool easy = CGameWork::getInstance().getDifficulty() == 1;
    const float factor = easy ? CATCH_UP_FACTOR_EASY : CATCH_UP_FACTOR;
    const int32_t frames = easy ? CATCH_UP_FRAMES_EASY : CATCH_UP_FRAMES;
    if (!m_catchUp) {
        if (player1->getDistance() - getDistance() > CATCH_UP_GAP) {
            m_catchUp = true;
            m_catchUpFrames = 0;
        } else {
            return;
        }
    }
    // Each catch-up frame scales the speed set this frame. With a factor of 0.1 and a share of
    // 0.5, the speed is multiplied by 1.05.
    setSpeed(getSpeed() * (1.0f + fraction(getGameRandom()) * factor));
    ++m_catchUpFrames;
    ++m_catchUpTotal;
    // The catch-up lasts frames + 1 frames. The longest one is kept, and the gap is tested again
    // on the next call.
    if (m_catchUpFrames > frames) {
        m_catchUp = false;
        m_catchUpLength = std::max(m_catchUpLength, m_catchUpFrames);
    }
}
