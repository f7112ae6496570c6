/*
 * A javelin thrower's per-attempt state machine: wait, introduction, ready, run-up, to-throw,
 * throw, follow-through, flight, measured and end, each entered through enterState and stepped by
 * stepState. Each frame control() reads this player's buttons and sets the camera rate, then
 * update() advances the action frame, steps the state, plays footsteps and sets the animation rate
 * for the next frame. The thrower reports its progress to the Listener and hands the release to
 * the spear, whose planned distance feeds the effects, the cheer and measure(). setGoAhead must
 * clear the throw before TO_THROW can pass on, and it must call the foul before a foul attempt
 * ends. reset() must run before each attempt.
 */
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/event/EventSound.h"

#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/track/javelin/CJavelinCamera.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinRules.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/ManifestRows.h"

#include <cmath>
#include <iterator>

using namespace javelin;

namespace {

// dt is in milliseconds, so at 60 frames a second a 16.67 ms step advances about one frame.
constexpr float FRAMES_PER_MS = 60.0f / 1000.0f;
// The standard length of an action (frames) when the character lacks its clip.
float standardFrames(const int32_t action) {
    // Used when the clip is missing or reports no frames, so that actionEnded and the footstep
    // windows still time out.
    switch (action) {
    case ACTION_BASE:
    case ACTION_START:
    case ACTION_FOLLOW:
        return 60.0f;
    case ACTION_RUN:
        return 32.0f;
    case ACTION_TO_THROW:
        return 66.0f;
    case ACTION_THROW:
        return 91.0f;
    default:
        return 90.0f;
    }
}

// Footstep windows: from a frame of the action on, the left foot is (true) or is not down.
struct StepWindow {
    float from;
    bool left;
};
// Windows are in rising order, and the last one whose frame has been reached decides the foot.
// Before the first window, as in the first 26 frames of the start action, no footstep sounds.
constexpr StepWindow STEPS_START[] = {{26.0f, false}, {40.0f, true}, {54.0f, false}};
constexpr StepWindow STEPS_RUN[] = {{0.0f, true}, {16.0f, false}};
constexpr StepWindow STEPS_THROW[] = {{0.0f, true}, {22.0f, false}, {60.0f, true}, {83.0f, false}};
constexpr StepWindow STEPS_FOLLOW[] = {{26.0f, true}, {36.0f, false}};

// The camera rate in the run-up is speed over this (battle: 9.5 in place of 10.5).
float runCameraDivisor(const bool battle) {
    // Worked out, single mode gives 150 / 24.5 ≈ 6.12 and battle gives 150 / 25.5 ≈ 5.88, so the
    // same speed turns the battle camera slightly faster.
    return 2.5f * 60.0f / (35.0f - (battle ? 9.5f : 10.5f));
}

// (33 − 13.5) / 66 = 19.5 / 66 ≈ 0.295.
constexpr float TO_THROW_RATE_BATTLE = (33.0f - 13.5f) / 66.0f;
constexpr float THROW_CAMERA_RATE = 0.8f;
// Face sequences: waiting, slow run, fast run.
constexpr uint32_t FACE_WAIT = 0;
constexpr uint32_t FACE_RUN = 3;
constexpr uint32_t FACE_RUN_FAST = 4;
// The value setFace never plays, so after reset the next setFace call always starts its sequence.
constexpr uint32_t NO_FACE = 9;
// The throw effects' sounds.
constexpr float SPEED_SE_FADE_MS = 1500.0f;

} // namespace

// Every thrower starts in RESET and is flagged human, so setEffectLevel works for both battle
// players. Speed starts at the floor of its range.
CJavelinPlayer::CJavelinPlayer(const int32_t character, CDirector* const owner,
                               const uint8_t playerNo, const bool battle,
                               CJavelinCamera* const camera, Listener& listener)
    : CEventPlayer(THROW_STATES, ThrowState::RESET, character, owner), m_battle(battle),
      m_camera(camera), m_listener(listener) {
    setPlayerNo(playerNo);
    setHumanFlag(true);
    setMinSpeed(MIN_SPEED);
    setMaxSpeed(MAX_SPEED);
    setSpeed(MIN_SPEED);
}

CJavelinPlayer::~CJavelinPlayer() = default;

// The thrower stays hidden until WAIT or INTRODUCTION shows it. The character's spear model goes
// into accessory slot 0 on the right hand, where takeJavelin and launchSpear later show and hide
// it. If the accessory cannot be added, loading still succeeds.
bool CJavelinPlayer::load() {
    if (!CPlayerBase::load()) {
        return false;
    }
    setVisible(false);
    setFace(FACE_WAIT);
    const int32_t spear = manifest_row::javelin::SPEAR_MODELS[characterIndex(getCharacter())];
    if (addAccessory(spear, -1, 0)) {
        attachAccessory(0, "RightHand", 0);
    }
    return true;
}

// In metres, as measure() stores it; a foul attempt holds 0.
float CJavelinPlayer::getAttemptDistance(const uint32_t attempt) const {
    ZQ_ASSERT(attempt < 2, "attempt out of range");
    return m_attemptDistances[attempt];
}

// Consumes the button, so one press is acted on once, by updateRunUp or updateAngle.
int32_t CJavelinPlayer::takeButton() {
    const int32_t button = m_button;
    m_button = NO_BUTTON;
    return button;
}

bool CJavelinPlayer::isPastRelease() const {
    return states().is(ThrowState::FLIGHT) || states().is(ThrowState::MEASURED) ||
           states().is(ThrowState::END);
}

// Clears only the attempt's own state. m_attemptDistances and m_bestDistance persist, so the best
// carries across both attempts. Effects stop here only if an effect level was set, since
// setEffectLevel ignores an unchanged level.
void CJavelinPlayer::reset(const int32_t attempt) {
    ZQ_ASSERT(attempt == 0 || attempt == 1, "attempt out of range");
    states().reset(ThrowState::RESET);
    m_attempt = attempt;
    m_button = NO_BUTTON;
    m_steps = 0;
    m_throwEnded = m_endAnimationDone = m_introDone = false;
    m_faceSequence = NO_FACE;
    m_power = POWER_MIN;
    m_angle = 0.0f;
    m_angleFixed = m_foul = m_apexSeen = m_buildingSpeed = m_releaseDone = m_landed = false;
    m_leftFoot = true;
    m_followPart = FollowPart::ACTION;
    setEffectLevel(EFFECT_NONE);
    setSpeed(MIN_SPEED);
    setAcceleration(0.0f);
    if (m_spear != nullptr) {
        m_spear->reset();
    }
}

void CJavelinPlayer::placeAtStart() {
    setRotationY(RUN_YAW);
    setModelPositionXYZ(START_X[characterIndex(getCharacter())], 0.0f, 0.0f, true);
}

// Undoes launchSpear for the next attempt: it shows the held accessory again, zeroes any offset or
// rotation left on it, and reattaches it to the hand.
void CJavelinPlayer::takeJavelin() {
    if (CCharacter* const model = getModel(); model != nullptr) {
        if (CCharacterAccessory* const held = model->getAccessory(0, 0); held != nullptr) {
            held->setDrawEnable(true);
            held->setShadowEnable(true);
            held->setTransXYZ(0.0f, 0.0f, 0.0f);
            held->setRotXYZ(ZqVector3(0.0f, 0.0f, 0.0f));
        }
        attachAccessory(0, "RightHand", 0);
    }
    if (m_spear != nullptr) {
        m_spear->takeInHand();
    }
}

// Both timers restart, so actionEnded and the footsteps count from the new action's start. The
// length comes from the clip when it plays, or else from standardFrames.
void CJavelinPlayer::play(const int32_t action, const bool loop) {
    m_actionPlayed = action;
    m_clipPlays = playAnimation(action, loop, -1.0f, 0.0f);
    m_actionFrame = 0.0f;
    m_actionFrames = m_clipPlays ? getAnimationTotalFrames(action) : 0.0f;
    if (m_actionFrames <= 0.0f) {
        m_actionFrames = standardFrames(action);
    }
    m_actionLoops = loop;
    m_cycleFrame = 0.0f;
}

// Without a clip, a looping action never ends and a one-shot ends once the counted frame reaches
// its length.
bool CJavelinPlayer::actionEnded() const {
    if (m_clipPlays) {
        return isAnimationEnded();
    }
    return !m_actionLoops && m_actionFrame >= m_actionFrames;
}

void CJavelinPlayer::setCameraRate(const float rate) const {
    if (m_camera != nullptr) {
        m_camera->setRate(rate, playerIndex());
    }
}

// Repeated calls with the same sequence do nothing, so RUN_UP can call it every frame without
// restarting the face.
void CJavelinPlayer::setFace(const uint32_t sequence) {
    if (m_faceSequence == static_cast<int32_t>(sequence)) {
        return;
    }
    m_faceSequence = static_cast<int32_t>(sequence);
    playFaceSequence(sequence, true);
}

// The previous level's effect stops before the new one starts, and NONE stops all effects. Level 0
// plays ahead of and above the body, with the speed-up sound. Level 1 plays just behind the right
// hand, and higher levels play at the spear's grip when there is a spear, or else at the body.
// Only level 0 passes true as the second argument.
void CJavelinPlayer::setEffectLevel(const int32_t level) {
    if (!isHuman() || level == m_effectLevel) {
        return;
    }
    if (m_effectLevel != EFFECT_NONE) {
        stopEffect(EFFECT_LEVELS[m_effectLevel]);
    }
    m_effectLevel = level;
    if (level == EFFECT_NONE) {
        stopAllEffects();
        return;
    }
    ZqVector3 at = getModelPosition();
    if (level == 0) {
        at = ZqVector3(at.x + 15.0f, at.y + 100.0f, at.z);
        EventSound::playSe(SOUNDS[SOUND_SPEED_UP]);
    } else if (level == 1) {
        at = getBonePosition("RightHand");
        at.x -= 15.0f;
    } else if (m_spear != nullptr) {
        at = m_spear->getGrip();
    }
    playEffect(EFFECT_LEVELS[level], level == 0, at);
}

// Runs on entry to a state. The per-frame work of each state is in stepState.
void CJavelinPlayer::enterState(const ThrowState state) {
    const uint32_t p = playerIndex();
    switch (state) {
    case ThrowState::WAIT:
        setVisible(true);
        setFace(FACE_WAIT);
        play(ACTION_BASE, true);
        break;
    case ThrowState::INTRODUCTION:
        setVisible(true);
        play(ACTION_INTRODUCTION, false);
        break;
    case ThrowState::READY:
        setSpeed(MIN_SPEED);
        play(ACTION_BASE, false);
        break;
    // Resetting the speed range and arming m_buildingSpeed makes the first reach of MAX_SPEED
    // report onTopSpeed.
    case ThrowState::RUN_UP: {
        play(ACTION_RUN, true);
        const ZqVector3 at = getModelPosition();
        setModelPositionXYZ(at.x + RUN_UP_AHEAD, at.y, at.z, true);
        setMinSpeed(MIN_SPEED);
        setMaxSpeed(MAX_SPEED);
        setSpeed(MIN_SPEED);
        m_listener.onRunUp(p);
        m_buildingSpeed = true;
        m_button = NO_BUTTON;
        break;
    }
    case ThrowState::TO_THROW:
        play(ACTION_TO_THROW, false);
        setCameraRate(1.0f);
        m_listener.onToThrow(p);
        m_buildingSpeed = false;
        m_button = 1;
        // The speed-up sound that setEffectLevel(0) started fades out over 1.5 s.
        EventSound::stopSe(SOUNDS[SOUND_SPEED_UP], SPEED_SE_FADE_MS);
        break;
    case ThrowState::THROW:
        play(ACTION_THROW, false);
        m_listener.onAngleSweep(p);
        EventSound::playSe(SOUNDS[SOUND_ANGLE]);
        break;
    // If the angle was fixed too late for updateAngle to pass LAUNCH_FRAME, the spear is still in
    // hand and is launched here. Either way the release effect follows the planned distance,
    // unless the throw is a foul.
    case ThrowState::FOLLOW_THROUGH:
        play(ACTION_FOLLOW, false);
        EventSound::playSe(SOUNDS[SOUND_THROW]);
        if (m_spear != nullptr && m_spear->isInHand()) {
            launchSpear();
        }
        if (!m_foul && m_spear != nullptr) {
            const int32_t level = effectLevelFor(m_spear->plannedDistance(), true);
            if (level != EFFECT_NONE) {
                setEffectLevel(level);
            }
        }
        m_followPart = FollowPart::ACTION;
        break;
    // EFFECT_NONE clears the release effect first, so the flight effect chosen from the same
    // planned distance starts fresh. A planned distance of at least EFFECT_BIG_CM also raises the
    // big cheer.
    case ThrowState::FLIGHT:
        EventSound::playSe(SOUNDS[SOUND_IN_SKY]);
        setEffectLevel(EFFECT_NONE);
        if (m_spear != nullptr) {
            m_spear->startFlight();
            if (m_camera != nullptr) {
                m_camera->startFlightShot(m_camera->getPattern(m_attempt), p, *m_spear);
            }
            if (!m_foul) {
                const float planned = m_spear->plannedDistance();
                if (planned >= EFFECT_BIG_CM) {
                    EventSound::playSe(common_sound::CHEER_BIG);
                }
                const int32_t level = effectLevelFor(planned, false);
                if (level != EFFECT_NONE) {
                    setEffectLevel(level);
                }
            }
        }
        break;
    // A clean throw ends at once. A foul only reports and sounds here, and stepState ends it once
    // the foul is called.
    case ThrowState::MEASURED:
        measure();
        if (!m_foul) {
            m_throwEnded = true;
        } else {
            m_listener.onFoul(p);
            EventSound::playSe(SOUNDS[SOUND_FOUL]);
        }
        break;
    case ThrowState::END:
        enterEnd();
        break;
    case ThrowState::RESET:
        break;
    }
}

void CJavelinPlayer::end(const Ending& ending) {
    m_ending = ending;
    setState(ThrowState::END);
}

// The thrower is set on the throw line. In single mode, place 0 wins (the record clip on a new
// record), and places 1 to 3 play ACTION_PLACE_1 to ACTION_PLACE_3. In battle, place names the
// winning player's index, so the winner plays the record clip and the other player plays place 3.
// A draw keeps ACTION_PLACE_1 with the losing face.
void CJavelinPlayer::enterEnd() {
    const ZqVector3 at = getModelPosition();
    setModelPositionXYZ(THROW_LINE_X, at.y, at.z, true);
    int32_t action = ACTION_PLACE_1;
    uint32_t face = FACE_LOSE;
    const int32_t place = m_ending.place;
    if (!m_battle) {
        if (place == 0) {
            action = m_ending.newRecord ? ACTION_WIN_RECORD : ACTION_WIN;
            face = FACE_WIN;
        } else {
            ZQ_ASSERT(place >= 1 && place <= 3, "place out of range");
            action = ACTION_PLACE_1 + place - 1;
        }
    } else if (!m_ending.draw) {
        const bool leads = place == static_cast<int32_t>(playerIndex());
        action = leads ? ACTION_WIN_RECORD : ACTION_PLACE_3;
        face = leads ? FACE_WIN : FACE_LOSE;
    }
    play(action, false);
    setFace(face);
}

void CJavelinPlayer::setGoAhead(const bool throwing, const bool foulCalled) {
    m_throwCleared = throwing;
    m_foulCalled = foulCalled;
}

// m_button is cleared first, so a button counts only in the frame it is held. The camera rate is
// set by state, and in the run-up it follows the current speed.
void CJavelinPlayer::control(const float dt, const EventButtons& buttons) {
    m_button = NO_BUTTON;
    const uint32_t player = getPlayerNo();
    // Several at once: the highest number wins.
    for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
        if (buttons.isOn(player, b)) {
            m_button = static_cast<int32_t>(b);
        }
    }
    switch (states().get()) {
    case ThrowState::RUN_UP:
        updateRunUp(dt);
        setCameraRate(getSpeed() / runCameraDivisor(m_battle));
        break;
    case ThrowState::TO_THROW:
        setCameraRate(m_battle ? TO_THROW_RATE_BATTLE : TO_THROW_RATE);
        break;
    case ThrowState::THROW:
        setCameraRate(THROW_CAMERA_RATE);
        break;
    default:
        break;
    }
}

// Acceleration comes from the consumed button and the current speed. The speed prompts use
// hysteresis: after top speed is reported, only a drop below PROMPT_SHARE of the range re-arms the
// report. The listener receives speed and power each scaled to 0..1.
void CJavelinPlayer::updateRunUp(const float dt) {
    setAcceleration(runAcceleration(takeButton(), getSpeed()));
    updateSpeed(dt);
    const float speed = getSpeed();
    const uint32_t p = playerIndex();
    if (m_buildingSpeed) {
        if (speed >= MAX_SPEED) {
            m_listener.onTopSpeed(p);
            m_buildingSpeed = false;
        }
    } else if (speed < MIN_SPEED + PROMPT_SHARE * (MAX_SPEED - MIN_SPEED)) {
        m_listener.onSpeedDropped(p);
        m_buildingSpeed = true;
    }
    m_power = powerOf(speed);
    m_listener.onRunSpeed(p, (speed - MIN_SPEED) / (MAX_SPEED - MIN_SPEED),
                          (m_power - POWER_MIN) / (POWER_MAX - POWER_MIN));
}

float CJavelinPlayer::moveForward(const float dt) {
    if (!states().is(ThrowState::RUN_UP) && !states().is(ThrowState::TO_THROW) &&
        !states().is(ThrowState::THROW)) {
        return 0.0f;
    }
    const float totalMs = m_actionFrames / FRAMES_PER_MS;
    const float step = totalMs > 0.0f ? STEP_CM * dt / totalMs * m_rate : 0.0f;
    const ZqVector3 at = getModelPosition();
    setModelPositionXYZ(at.x + step, at.y, at.z, true);
    return step;
}

// This runs last in update, so the rate chosen here drives the next frame's frame count and
// movement.
void CJavelinPlayer::updateAnimationRate() {
    switch (states().get()) {
    case ThrowState::RUN_UP:
        m_rate = getSpeed() / CYCLE_SPEED;
        break;
    case ThrowState::TO_THROW:
        m_rate = TO_THROW_RATE;
        break;
    case ThrowState::THROW:
        m_rate = m_angleFixed ? THROW_RATE : 1.0f;
        break;
    default:
        m_rate = 1.0f;
        break;
    }
    setAnimationRate(m_rate);
}

// The order matters. The frame is advanced first, either read from the clip or counted, so
// stepState and the footsteps see this frame's position. A counted looping action wraps with fmod.
void CJavelinPlayer::update(const float dt) {
    CPlayerBase::update(dt);
    const float frames = dt * FRAMES_PER_MS * m_rate;
    m_actionFrame = m_clipPlays ? getAnimationFrame() : m_actionFrame + frames;
    if (m_actionLoops && !m_clipPlays && m_actionFrame >= m_actionFrames) {
        m_actionFrame = std::fmod(m_actionFrame, m_actionFrames);
    }
    stepState(dt);
    updateFootsteps();
    updateAnimationRate();
}

void CJavelinPlayer::stepState(const float dt) {
    const uint32_t p = playerIndex();
    switch (states().get()) {
    case ThrowState::INTRODUCTION:
        if (actionEnded()) {
            m_introDone = true;
        }
        break;
    // The base action plays once, then the start action, and only then does the run-up begin.
    case ThrowState::READY:
        if (m_actionPlayed == ACTION_BASE && actionEnded()) {
            play(ACTION_START, false);
        } else if (m_actionPlayed == ACTION_START && actionEnded()) {
            setState(ThrowState::RUN_UP);
        }
        break;
    case ThrowState::RUN_UP: {
        const float speed = getSpeed();
        if (speed >= SPEED_EFFECT_ON) {
            setEffectLevel(0);
        } else if (speed <= SPEED_EFFECT_OFF && m_effectLevel == 0) {
            setEffectLevel(EFFECT_NONE);
        }
        // The fast-run face takes over once speed reaches CYCLE_SPEED, the speed at which the run
        // clip plays at rate 1.
        setFace(speed >= CYCLE_SPEED ? FACE_RUN_FAST : FACE_RUN);
        moveForward(dt);
        // The run cycle's own count: a stride pair each time the cycle wraps.
        m_cycleFrame += dt * FRAMES_PER_MS * m_rate;
        // The loop handles a dt long enough to cover more than one cycle. For example, with
        // RUN_STEPS at 6 the run-up ends on the fourth wrap, when m_steps reaches 8.
        while (m_cycleFrame >= m_actionFrames) {
            m_cycleFrame -= m_actionFrames;
            m_steps += 2;
        }
        if (m_steps > RUN_STEPS) {
            m_button = NO_BUTTON;
            setAcceleration(0.0f);
            setCameraRate(1.0f);
            setEffectLevel(EFFECT_NONE);
            setState(ThrowState::TO_THROW);
        }
        break;
    }
    case ThrowState::TO_THROW:
        moveForward(dt);
        // The thrower holds at the end of the to-throw action until setGoAhead clears the throw.
        if (actionEnded() && m_throwCleared) {
            setState(ThrowState::THROW);
        }
        break;
    case ThrowState::THROW:
        moveForward(dt);
        updateAngle(dt);
        if (actionEnded()) {
            setCameraRate(1.0f);
            m_listener.onFollowThrough(p);
            setState(ThrowState::FOLLOW_THROUGH);
        }
        break;
    case ThrowState::FOLLOW_THROUGH:
        // A foul creeps the thrower forward by a fixed step on each update, not scaled by dt,
        // during the action's first FOUL_CREEP_FRAMES.
        if (m_foul && m_actionFrame < FOUL_CREEP_FRAMES && m_followPart == FollowPart::ACTION) {
            const ZqVector3 at = getModelPosition();
            setModelPositionXYZ(at.x + FOUL_CREEP_CM, at.y, at.z, true);
        }
        if (m_followPart == FollowPart::ACTION && actionEnded()) {
            // The hold after the action is timed from here: the state's time starts again.
            m_followPart = FollowPart::HOLD;
            setState(ThrowState::FOLLOW_THROUGH);
        } else if (m_followPart == FollowPart::HOLD) {
            // The state was re-entered when the action ended, so its time counts only the hold. A
            // clean throw waits FLIGHT_DELAY_MS and a foul waits FOUL_DELAY_MS.
            const float held = states().time();
            if (!m_foul && held > FLIGHT_DELAY_MS) {
                setState(ThrowState::FLIGHT);
            } else if (m_foul && held > FOUL_DELAY_MS) {
                setState(ThrowState::MEASURED);
            }
        }
        break;
    case ThrowState::FLIGHT:
        updateFlight();
        break;
    case ThrowState::MEASURED:
        // A foul attempt ends only after setGoAhead calls the foul, so the heads-up can show its
        // mark first.
        if (m_foul && !m_throwEnded && m_foulCalled) {
            m_throwEnded = true;
        }
        break;
    case ThrowState::END:
        if (actionEnded()) {
            m_endAnimationDone = true;
        }
        break;
    case ThrowState::WAIT:
    case ThrowState::RESET:
        break;
    }
}

// The angle sweeps a quarter turn in SWEEP_MS. Reaching FOUL_ANGLE fixes it as a foul, while
// button 1 fixes it cleanly. The spear leaves only after the angle is fixed and the action has
// passed LAUNCH_FRAME.
void CJavelinPlayer::updateAngle(const float dt) {
    if (!m_angleFixed) {
        if (m_angle >= FOUL_ANGLE) {
            fixAngle(true);
        } else {
            m_angle += dt / SWEEP_MS * ZQ_HALF_PI;
            if (takeButton() == 1) {
                fixAngle(false);
            }
        }
    }
    if (m_angleFixed && m_spear != nullptr && m_spear->isInHand() && m_actionFrame > LAUNCH_FRAME) {
        launchSpear();
    }
}

// The clamp runs after the listener is told, so the stored angle stays within clampAngle's range
// from here on.
void CJavelinPlayer::fixAngle(const bool foul) {
    m_angleFixed = true;
    m_foul = foul;
    m_listener.onAngleFixed(playerIndex());
    EventSound::playSe(SOUNDS[SOUND_CONFIRM]);
    m_angle = clampAngle(m_angle);
}

// Power is passed divided by 100. The held accessory is hidden because the spear now flies alone,
// and takeJavelin shows it again.
void CJavelinPlayer::launchSpear() {
    if (m_spear == nullptr) {
        return;
    }
    m_releaseDone = true;
    m_spear->launch(m_power / 100.0f, releaseAngle(m_angle), getBonePosition("RightHand"));
    if (CCharacter* const model = getModel(); model != nullptr) {
        if (CCharacterAccessory* const held = model->getAccessory(0, 0); held != nullptr) {
            held->setDrawEnable(false);
        }
    }
}

// Without a spear the attempt is measured at once. Before landing, the apex shot is taken once and
// the follow shot runs every frame. On landing, the sound, the shake shot (only for a camera
// pattern other than 0) and the effect stop happen once, guarded by m_landed. The throw is
// measured when the camera's shot ends, or at once with no camera.
void CJavelinPlayer::updateFlight() {
    if (m_spear == nullptr) {
        setState(ThrowState::MEASURED);
        return;
    }
    CJavelinCamera* const camera = m_camera;
    const uint32_t p = playerIndex();
    const int32_t pattern = camera != nullptr ? camera->getPattern(m_attempt) : 0;
    if (!m_spear->hasLanded()) {
        if (!m_apexSeen && m_spear->hasPassedApexTime()) {
            m_apexSeen = true;
            if (camera != nullptr) {
                camera->apexShot(p, *m_spear);
            }
        }
        if (camera != nullptr) {
            camera->followShot(p, *m_spear, false);
        }
        return;
    }
    if (!m_landed) {
        m_landed = true;
        EventSound::playSe(SOUNDS[SOUND_LANDS]);
        if (camera != nullptr && pattern != 0) {
            camera->startFlightShot(CJavelinCamera::PATTERN_SHAKE, p, *m_spear);
        }
        setEffectLevel(EFFECT_NONE);
    }
    if (camera != nullptr && pattern != 0) {
        camera->followShot(p, *m_spear, false);
    }
    if (camera == nullptr || camera->isShotEnded(p)) {
        setState(ThrowState::MEASURED);
    }
}

void CJavelinPlayer::measure() {
    // A foul, or no spear, records 0. The planned distance is in cm, the attempt record is in m
    // and the best stays in cm.
    const float distance = m_foul || m_spear == nullptr ? 0.0f : m_spear->plannedDistance();
    m_attemptDistances[m_attempt] = distance / 100.0f;
    // A later throw within 0.009 cm replaces the best as well.
    if (distance > m_bestDistance - 0.009f) {
        m_bestDistance = distance;
    }
}

// The run uses its own cycle counter, since the looping clip's frame is not wrapped by this code,
// while every other action uses the action frame. The to-throw action reuses the run's windows.
void CJavelinPlayer::updateFootsteps() {
    const StepWindow* windows = nullptr;
    size_t count = 0;
    switch (m_actionPlayed) {
    case ACTION_START:
        windows = STEPS_START;
        count = std::size(STEPS_START);
        break;
    case ACTION_RUN:
    case ACTION_TO_THROW:
        windows = STEPS_RUN;
        count = std::size(STEPS_RUN);
        break;
    case ACTION_THROW:
        windows = STEPS_THROW;
        count = std::size(STEPS_THROW);
        break;
    case ACTION_FOLLOW:
        windows = STEPS_FOLLOW;
        count = std::size(STEPS_FOLLOW);
        break;
    default:
        return;
    }
    const float frame = m_actionPlayed == ACTION_RUN ? m_cycleFrame : m_actionFrame;
    int32_t found = -1;
    for (size_t i = 0; i < count; ++i) {
        if (frame >= windows[i].from) {
            found = static_cast<int32_t>(i);
        }
    }
    if (found < 0) {
        return;
    }
    const bool left = windows[found].left;
    // A sound plays only when the foot changes, so each window sounds once per pass. In the run,
    // reset leaves the left foot set, so frame 0 is silent, frame 16 plays the right step and the
    // wrap back to 0 plays the left.
    if (left == m_leftFoot) {
        return;
    }
    m_leftFoot = left;
    const bool male = isMale();
    EventSound::playSe(SOUNDS[left != 0 ? (male ? SOUND_RUN_MAN_L : SOUND_RUN_WOMAN_L)
                                        : (male ? SOUND_RUN_MAN_R : SOUND_RUN_WOMAN_R)]);
}
