/*
 * Drives one long jumper frame by frame. control() steps the jumper through its states: ready,
 * run-up, take-off, then flight, fall or run-through, finished, and the result poses.
 * moveForward() moves the body along the run direction by each state's rule, and update() orders
 * those moves around the base's clip and speed update before setting the clip's rate. Tapping an
 * outer button speeds up the run. A middle-button press inside the take-off window fixes the
 * timing, which computeJump() combines with the speed at the clip's end into a jump length and
 * landing mark. Clip frame events registered in load() play the step and jump sounds.
 */
#include "dorvanex/events/track/longjump/CLJPlayer.h"

#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/scene/CCharacter.h"

#include <algorithm>

using namespace longjump;

namespace {

// Actions by state (-1: none); only the run-up loops.
constexpr int32_t STATE_ACTIONS[] = {29, 1, 40, 41, 42, 43, 44, 45, -1, -1, -1, -1};
// The run-up's looping clip; one cycle of it carries the body one stride in moveForward.
constexpr int32_t ACTION_RUN = 41;
constexpr int32_t ACTION_WIN_AFTER = 2;
constexpr int32_t ACTION_LOSE_AFTER = 7;
// A lose pose plays m_resultPose + 3: with the default pose 1, action 4.
constexpr int32_t LOSE_POSE_SHIFT = 3;

// Effect sets: the speed-up, the take-off, the long flight and the landing.
constexpr int32_t EFFECT_SPEED_UP = 13;
constexpr int32_t EFFECT_TAKE_OFF = 11;
constexpr int32_t EFFECT_LONG_FLIGHT = 17;
constexpr int32_t EFFECT_LANDING = 19;
constexpr float LANDING_EFFECT_BACK = 80.0f;
constexpr float LONG_FLIGHT_CM = 600.0f;

// The clips' sounds: {action, frame, sound, only without a foul}.
struct ClipSound {
    int32_t action;
    int32_t frame;
    const char16_t* name;
    bool onlyWithoutFoul;
};
constexpr const char16_t* RUN_R = SOUNDS[SOUND_RUN_MAN_R];
constexpr const char16_t* RUN_L = SOUNDS[SOUND_RUN_MAN_L];
// Ten rows, paired by index with m_soundEvents in load(): action 40 is the ready clip, 41 the
// looping run-up (two steps per cycle), 42 the take-off, 43 the flight. Only the jump success is
// skipped after a foul.
constexpr ClipSound CLIP_SOUNDS[] = {
    {40, 165, RUN_R, false},
    {40, 185, RUN_R, false},
    {40, 205, RUN_R, false},
    {41, 14, RUN_R, false},
    {41, 29, RUN_L, false},
    {42, 18, RUN_L, false},
    {42, 69, SOUNDS[SOUND_JUMP_FOOT], false},
    {43, 1, SOUNDS[SOUND_ANGLE], false},
    {43, 55, SOUNDS[SOUND_JUMP_SUCCESS], true},
    {43, 95, SOUNDS[SOUND_JUMP_LANDS], false},
};

} // namespace

CLJPlayer::CLJPlayer(const int32_t character, CDirector* const director, const uint8_t playerNo)
    : CEventPlayer(longjump::JUMPER_STATES, State::IDLE, character, director) {
    setPlayerNo(playerNo);
    setHumanFlag(true);
}

CLJPlayer::~CLJPlayer() = default;

bool CLJPlayer::load() {
    if (!CPlayerBase::load()) {
        return false;
    }
    // The after-window movement runs over frames 72 to the clip's end: a shorter clip would
    // divide by zero, so it counts as broken data.
    if (getAnimationTotalFrames(ACTION_TAKE_OFF) <= WINDOW_CLOSE_FRAME) {
        return false;
    }
    // The loop sets the first element's player, so a second load registers no duplicate frame
    // events; the model must exist to take them.
    if (m_soundEvents[0].player == nullptr && getModel() != nullptr) {
        for (size_t i = 0; i < m_soundEvents.size(); ++i) {
            const ClipSound& row = CLIP_SOUNDS[i];
            // Each frame event is given a pointer to its own element; the second lambda returns
            // false for a no-foul sound once this jumper has fouled.
            m_soundEvents[i] = {row.name, this, row.onlyWithoutFoul};
            getModel()->addFrameEvent(
                findAnimation(row.action), row.frame,
                [](void* const object) {
                    EventSound::playSe(static_cast<const SoundEvent*>(object)->name);
                },
                &m_soundEvents[i], nullptr,
                [](void* const object) {
                    const auto* const e = static_cast<const SoundEvent*>(object);
                    return !e->onlyWithoutFoul || !e->player->isFoul();
                });
        }
    }
    return true;
}

void CLJPlayer::setButtons(const bool b0, const bool b1, const bool b2) {
    // All three reports are replaced each frame, so a button not reported reads as off.
    m_buttons = {b0, b1, b2};
}

void CLJPlayer::placeAt(const ZqVector3& start) {
    m_start = start;
    m_travel = 0.0f;
    setModelPosition(start, true);
}

void CLJPlayer::resetAttempt() {
    m_distanceRun = 0.0f;
    m_travel = 0.0f;
    m_angle = 0.0f;
    m_jumpLength = 0.0f;
    m_landingMark = 0.0f;
    m_progress = 0.0f;
    m_strideOffset = 0.0f;
    m_takeOffInput = 0;
    m_buttons = {};
    m_foul = false;
    m_landed = false;
    m_ready = false;
    // The smoothed speed ratio restarts from SMOOTH_BASE rather than from the last attempt's
    // speed.
    m_smoothed = SMOOTH_BASE;
    m_timing = 0.0f;
    m_pressFrame = -1.0f;
    m_pressSpeed = 0.0f;
    m_flightTravel = 0.0f;
    m_flightFrame = 0.0f;
    if (m_speedUpShown) {
        m_speedUpShown = false;
    }
    stopAllEffects();
    m_effect = -1;
}

void CLJPlayer::enterState(const State state) {
    // Every state starts with no effect, the clip at rate 1 and the flight counters at zero;
    // startStateEffects then adds the new state's effect.
    stopAllEffects();
    m_effect = -1;
    setAnimationRate(1.0f);
    m_flightTravel = 0.0f;
    m_flightFrame = 0.0f;
    if (state == State::READY) {
        // Only READY sets the speed limits and starts the run at the minimum speed.
        setMinSpeed(MIN_SPEED);
        setMaxSpeed(MAX_SPEED);
        setSpeed(MIN_SPEED);
    }
    startStateEffects();
    if (state == State::WIN_POSE) {
        playAnimation(m_resultPose, false);
        addAnimation(ACTION_WIN_AFTER, false);
    } else if (state == State::LOSE_POSE) {
        playAnimation(m_resultPose + LOSE_POSE_SHIFT, false);
        addAnimation(ACTION_LOSE_AFTER, false);
    } else if (const int32_t action = STATE_ACTIONS[static_cast<size_t>(state)]; action >= 0) {
        // Only the run-up clip loops; the others end, and their end is what moves control() on.
        playAnimation(action, state == State::RUN_UP);
    }
}

float CLJPlayer::getSpeedRatio() const {
    return speedRatio(CPlayerBase::getSpeed());
}

bool CLJPlayer::isWindowOpen() const {
    return (getState() == State::TAKE_OFF && isWindowFrame(getAnimationFrame())) ||
           getState() == State::FLIGHT;
}

void CLJPlayer::setRunAcceleration() {
    // Taps count only on the ground: in flight, fall or run-through the acceleration is computed
    // as untapped. The smoothed ratio advances only in the states that call this, not in TAKE_OFF.
    const bool airborne = getState() == State::FLIGHT || getState() == State::FALL ||
                          getState() == State::RUN_THROUGH;
    setAcceleration(runAcceleration(!airborne && tapped(), CPlayerBase::getSpeed()));
    m_smoothed = smoothRatio(m_smoothed, getSpeedRatio());
}

void CLJPlayer::moveBody(const float cm) {
    // The position is recomputed from the start and the total travel along getPosition(), not
    // stepped from the last position.
    m_travel += cm;
    setModelPosition(m_start + getPosition() * m_travel, true);
}

void CLJPlayer::control(float) {
    switch (getState()) {
    case State::READY:
        // m_ready latches at READY_FRAME; only resetAttempt clears it.
        if (getAnimationFrame() >= READY_FRAME) {
            m_ready = true;
        }
        if (isAnimationEnded()) {
            moveBody(RUN_UP_START_CM);
            setState(State::RUN_UP);
        }
        break;
    case State::RUN_UP: {
        // The speed-up effect and sound change only when speedUpShown's answer changes.
        const bool shown = speedUpShown(m_speedUpShown, CPlayerBase::getSpeed());
        if (shown != m_speedUpShown) {
            m_speedUpShown = shown;
            if (shown) {
                m_effect = EFFECT_SPEED_UP;
                playEffect(EFFECT_SPEED_UP, true, getModelPosition());
                EventSound::playSe(common_sound::SPEED_UP);
            } else {
                stopEffect(EFFECT_SPEED_UP);
            }
        }
        setRunAcceleration();
        if (m_distanceRun > BOARD_CM) {
            // The take-off clip starts on the stride grid, where the run's strides planted the
            // foot it starts on: the run's overshoot past it (less than a frame's step) is taken
            // back at once, the body moving on less than a step in this frame.
            m_strideOffset = std::trunc(m_distanceRun / STRIDE_CM) * STRIDE_CM - m_distanceRun;
            m_distanceRun += m_strideOffset;
            moveBody(m_strideOffset);
            setState(State::TAKE_OFF);
        }
        break;
    }
    case State::TAKE_OFF:
        takeOffRule();
        // Taps add no acceleration during the take-off.
        setAcceleration(0.0f);
        break;
    case State::FLIGHT:
        takeOffRule();
        setRunAcceleration();
        // The landing effect needs a non-negative jump length, replaces every running effect and
        // plays once, 80 cm behind the model along the run direction.
        if (!m_landed && getAnimationFrame() >= LANDING_FRAME && m_jumpLength >= 0.0f) {
            m_landed = true;
            stopAllEffects();
            m_effect = EFFECT_LANDING;
            playEffect(EFFECT_LANDING, false,
                       getModelPosition() - getPosition() * LANDING_EFFECT_BACK);
        } else if (!m_landed && !m_foul && m_effect != EFFECT_LONG_FLIGHT &&
                   m_landingMark > LONG_FLIGHT_CM) {
            m_effect = EFFECT_LONG_FLIGHT;
            playEffect(EFFECT_LONG_FLIGHT, false, getModelPosition());
        }
        if (isAnimationEnded()) {
            setState(State::FINISHED);
        }
        break;
    case State::FALL:
    case State::RUN_THROUGH:
        setRunAcceleration();
        if (isAnimationEnded()) {
            setState(State::FINISHED);
        }
        break;
    case State::WIN_POSE:
    case State::LOSE_POSE:
        if (isAnimationEnded()) {
            setState(State::POSE_ENDED);
        }
        break;
    default:
        break;
    }
}

void CLJPlayer::takeOffRule() {
    const float frame = getAnimationFrame();
    // Only the first press inside the open window and before any foul is kept, with its frame and
    // speed. A press after a foul is ignored, so that jumper runs through.
    if (isWindowOpen() && !m_foul && m_buttons[1] && m_takeOffInput == 0) {
        m_takeOffInput = 1;
        m_pressFrame = frame;
        m_pressSpeed = CPlayerBase::getSpeed();
    }
    if (getState() != State::TAKE_OFF) {
        return;
    }
    // The timing follows the frame only until a press is kept, so the jump uses the value from the
    // last call without one.
    if (m_takeOffInput == 0) {
        m_timing = timing(frame);
        // The foul and its sound come once, when isLate first holds.
        if (!m_foul && isLate(frame, m_smoothed, m_timing)) {
            m_foul = true;
            EventSound::playSe(common_sound::FOUL);
        }
        if (isAnimationEnded()) {
            moveBody(TAKE_OFF_END_CM);
            setState(State::RUN_THROUGH);
        }
    } else if (isAnimationEnded()) {
        computeJump();
        moveBody(TAKE_OFF_END_CM);
        // A landing mark short of FALL_BELOW_CM becomes a fall instead of a flight.
        setState(m_landingMark < FALL_BELOW_CM ? State::FALL : State::FLIGHT);
    }
}

void CLJPlayer::computeJump() {
    m_angle = TAKE_OFF_ANGLE;
    // Uses the speed at the take-off clip's end; jumpMetres gives metres, kept in centimetres.
    m_jumpLength = jumpMetres(CPlayerBase::getSpeed(), m_timing) * CM_PER_M;
    m_landingMark = landingMark(m_progress, m_jumpLength);
}

float CLJPlayer::moveForward(const float dt) {
    const float frame = getAnimationFrame();
    float step = 0.0f;
    switch (getState()) {
    case State::RUN_UP: {
        const float cycle = getAnimationTotalTime(ACTION_RUN);
        // A zero-length run cycle gives no step instead of a division by zero.
        step = cycle > 0.0f ? STRIDE_CM * dt / cycle * getAnimationRate() : 0.0f;
        break;
    }
    case State::TAKE_OFF:
        // Past the window's opening and until a press, the body follows the take-off's cumulative
        // progress by its increase. After a press m_progress stays frozen for landingMark.
        if (frame > WINDOW_OPEN_FRAME && m_takeOffInput == 0) {
            const float progress = takeOffProgress(frame, getAnimationTotalFrames(ACTION_TAKE_OFF));
            step = progress - m_progress;
            m_progress = progress;
        }
        break;
    case State::FLIGHT:
        // Frames 50 to 95 by the frame the clip shows, so that the body and the clip's own
        // carry move together and add up to the jump exactly, whatever the frame times.
        // The clip's frame only goes on: at its end it may read as its first.
        m_flightFrame = std::max(m_flightFrame, frame);
        step = flightTravel(m_flightFrame, m_jumpLength) - m_flightTravel;
        m_flightTravel += step;
        break;
    default:
        break;
    }
    // The step goes into both the distance run and the body; other states return 0.
    m_distanceRun += step;
    moveBody(step);
    return step;
}

void CLJPlayer::update(const float dt) {
    // Run-up and take-off move by the frame shown before the clip advances.
    if (getState() == State::RUN_UP || getState() == State::TAKE_OFF) {
        moveForward(dt);
    }
    CPlayerBase::update(dt);
    // The flight moves after the clip has advanced, to the frame it now shows.
    if (getState() == State::FLIGHT) {
        moveForward(dt);
    }
    // Speed follows the moves and the rate follows the speed, so this rate drives the next frame's
    // clip.
    CPlayerBase::updateSpeed(dt);
    setAnimationRateByState();
}

void CLJPlayer::setAnimationRateByState() {
    const float frame = getAnimationFrame();
    switch (getState()) {
    case State::RUN_UP:
        setAnimationRate(runRate(getSpeedRatio()));
        break;
    case State::TAKE_OFF:
        setAnimationRate(takeOffRate(frame, m_takeOffInput != 0, getSpeedRatio()));
        break;
    case State::FLIGHT:
        setAnimationRate(flightRate(frame));
        break;
    default:
        break;
    }
}

void CLJPlayer::startStateEffects() {
    // Entering the run-up above SPEED_UP_ON shows the speed-up at once and marks it shown, so
    // control() does not start it again.
    if (getState() == State::RUN_UP && CPlayerBase::getSpeed() > SPEED_UP_ON) {
        m_speedUpShown = true;
        m_effect = EFFECT_SPEED_UP;
        playEffect(EFFECT_SPEED_UP, true, getModelPosition());
        EventSound::playSe(common_sound::SPEED_UP);
    } else if (getState() == State::TAKE_OFF) {
        m_effect = EFFECT_TAKE_OFF;
        playEffect(EFFECT_TAKE_OFF, false, getModelPosition());
    }
}
