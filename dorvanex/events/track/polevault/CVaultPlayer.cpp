/*
 * Drives one vaulter through a vault, from the close-up and introduction through the ready clip,
 * run-up, plant and a swing broken by three button sequences, to a landing or a failed plant and
 * then the end pose. The director hands it each frame's buttons and whether the HUD's marks have
 * played out (takeFrame); control() then acts on the current state, and update() advances the clip
 * clock and plays sounds as clip frames are crossed. It keeps its own clip clock (m_clipTime in
 * ms, scaled by m_clipRate) alongside the model's animation, and every timing test reads that
 * clock. It reports prompts, marks, speed and phases to the listener and drives its side of the
 * shared camera. reset() must run before each vault; the vault's height is derived from the plant
 * speed, the plant time, the speed level and the misses.
 */
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/event/EventSound.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/events/track/polevault/CVaultCamera.h"

#include <cmath>

namespace {

using namespace vault;
using State = CVaultPlayer::State;

// Converts clip time in ms to frames at 60 frames a second: 500 ms of clip time is frame 30.
constexpr float FRAMES_PER_MS = 60.0f / 1000.0f;
constexpr float POLE_X = 600.0f;
constexpr float END_X = 1637.5f;
constexpr float END_RAISE = 50.0f;
// Clip rate once the pole is planted, so the rest of the plant clip plays four times as fast.
constexpr float PLANT_RATE = 4.0f;
// The first swing clip and its camera start at half rate; later phases resume at rate 1.
constexpr float SWING_START_RATE = 0.5f;
// Ready clip: the window in which the vaulter counts as ready, the prompt, the two steps.
constexpr float READY_FROM = 180.0f;
constexpr float READY_PROMPT = 265.0f;
// Frames of the ready clip at which the right-foot step sound plays.
constexpr float READY_STEPS[2] = {295.0f, 316.0f};
constexpr float RUN_RIGHT_STEP = 16.0f;
// Jump, push and landing sound frames are compared against the frame of the swing clip or the
// failed-plant clip.
constexpr float JUMP_SOUND_FRAME = 23.0f;
constexpr float PUSH_SOUND_FRAME = 29.0f;
constexpr float SWING_LAND_FRAME = 162.0f;
constexpr float FAILED_LAND_FRAME = 50.0f;
// Effects of the event's sets: speed-up trail, pole flash, plant.
constexpr int32_t EFFECT_SPEED_UP = 13;
constexpr int32_t EFFECT_POLE = 17;
constexpr int32_t EFFECT_PLANT = 18;
// Face sequences.
constexpr uint32_t FACE_CLOSE_UP = 0;
constexpr uint32_t FACE_WON = 2;
constexpr uint32_t FACE_RUN = 3;
constexpr uint32_t FACE_FAST = 4;
constexpr uint32_t FACE_LOST = 7;
// The clips' lengths in frames where the character's clip did not load.
float defaultFrames(const int32_t action) {
    switch (action) {
    case CVaultPlayer::ACTION_IDLE:
    case CVaultPlayer::ACTION_LANDING_GOOD:
    case CVaultPlayer::ACTION_LANDING_FAIR:
    case CVaultPlayer::ACTION_LANDING_FAILED:
        return 60.0f;
    case CVaultPlayer::ACTION_READY:
        return 330.0f;
    case CVaultPlayer::ACTION_RUN:
        return 33.0f;
    case CVaultPlayer::ACTION_PLANT:
        return 68.0f;
    case CVaultPlayer::ACTION_FAILED_PLANT:
        return 90.0f;
    default:
        return action >= vault::FIRST_SWING && action < vault::FIRST_SWING + 3 ? 180.0f : 90.0f;
    }
}

// True only on the update in which the frame is crossed: before 15.8 and now 16.3 with frame 16
// give true, and the next update (before 16.3) gives false.
bool passed(const float before, const float now, const float frame) {
    return before < frame && now >= frame;
}

} // namespace

CVaultPlayer::CVaultPlayer(const int32_t character, CDirector* const director, const uint8_t side,
                           const bool battle, Listener& listener, CVaultCamera& camera)
    : CEventPlayer(vault::VAULTER_STATES, State::NONE, character, director), m_listener(listener),
      m_camera(camera), m_side(side), m_battle(battle) {
    setPlayerNo(side);
    // The second vault's row is one of the two the first left, drawn once.
    m_patternRow[0] = static_cast<int32_t>(getGameRandom() % vault::NR_PATTERN_ROWS);
    m_patternRow[1] = vault::otherOfThree(m_patternRow[0], getGameRandom());
    // The first vault's swing clip is drawn at random; reset() redraws it for the later vault.
    m_swingAnimation =
        vault::FIRST_SWING + static_cast<int32_t>(getGameRandom() % vault::NR_PATTERN_ROWS);
}

bool CVaultPlayer::load() {
    if (!CPlayerBase::load()) {
        return false;
    }
    // Hidden until the CLOSE_UP or INTRODUCTION state shows the model.
    setVisible(false);
    playFaceSequence(FACE_CLOSE_UP, true);
    m_face = FACE_CLOSE_UP;
    return true;
}

const int32_t* CVaultPlayer::getPattern() const {
    // The row follows the vault, and the phase picks the table; phaseIndex asserts when the phase
    // is CLEARED.
    const int32_t row = m_patternRow[m_vault];
    return vault::PATTERNS[phaseIndex()][row];
}

uint32_t CVaultPlayer::phaseIndex() const {
    ZQ_ASSERT(m_phase != vault::SwingPhase::CLEARED, "no sequence after the third");
    return static_cast<uint32_t>(m_phase);
}

// Clears the per-vault counters, flags and speed; m_height is written only at m_vault, so the
// other vault's height remains.
void CVaultPlayer::reset(const uint32_t vaultNo) {
    ZQ_ASSERT(vaultNo < vault::NR_VAULTS, "vault out of range");
    m_vault = vaultNo;
    m_steps = 0;
    for (uint32_t p = 0; p < vault::NR_PHASES; ++p) {
        m_misses[p] = 0;
        m_phaseTime[p] = 0.0f;
    }
    m_plantTime = 0.0f;
    m_plantOk = true;
    m_pressed = 0;
    m_phase = vault::SwingPhase::FIRST;
    m_input = vault::NO_BUTTON;
    m_planted = false;
    m_finished = false;
    setMinSpeed(vault::MIN_SPEED);
    setMaxSpeed(vault::MAX_SPEED);
    setSpeed(vault::MIN_SPEED);
    m_speedLevel = vault::speedLevel(getSpeed());
    m_landSounded = false;
    m_jumpSounded = false;
    m_pushSounded = false;
    m_speedUp = false;
    m_readyToRun = false;
    m_readyPromptStarted = false;
    m_buildingSpeed = false;
    m_grade = 0;
    // The second vault swings on one of the two clips the first did not use.
    if (m_vault != 0) {
        m_swingAnimation =
            vault::FIRST_SWING +
            vault::otherOfThree(m_swingAnimation - vault::FIRST_SWING, getGameRandom());
    }
}

// Stores the frame's buttons and the marks' state for the next control() call to read.
void CVaultPlayer::takeFrame(const EventButtons& buttons, const bool marksDone) {
    m_buttons = buttons;
    m_marksDone = marksDone;
}

// Only while input is on; b counts 2, 1, 0, so with buttons 0 and 2 both on, m_input becomes 2.
// With nothing pressed, m_input keeps the value not yet consumed.
void CVaultPlayer::readInput() {
    if (!m_inputOn) {
        return;
    }
    // Several at once: the highest number wins.
    for (uint32_t b = 3; b-- > 0;) {
        if (m_buttons.isOn(m_side, b)) {
            m_input = b;
            return;
        }
    }
}

void CVaultPlayer::playStepSound(const bool right) {
    // The right-foot sound sits one index after the left-foot sound of the same set.
    EventSound::playSe(
        SOUNDS[(isMale() ? SOUND_STEP_MAN_L : SOUND_STEP_WOMAN_L) + (right ? 1 : 0)]);
}

// ---- clip clock ----

float CVaultPlayer::clipFrames(const int32_t action) const {
    const float loaded = getAnimationTotalFrames(action);
    return loaded > 1.0f ? loaded : defaultFrames(action);
}

void CVaultPlayer::startClip(const int32_t action, const bool loop, const float rate) {
    m_clipAction = action;
    m_clipTime = 0.0f;
    m_clipLoop = loop;
    m_clipCycles = 0;
    playAnimation(action, loop);
    setClipRate(rate);
}

void CVaultPlayer::setClipRate(const float rate) {
    m_clipRate = rate;
    setAnimationRate(rate);
}

// A looping clip's frame wraps into its length: a 33-frame run clip at 600 ms is frame 36, which
// wraps to 3.
float CVaultPlayer::getClipFrame() const {
    const float frame = m_clipTime * FRAMES_PER_MS;
    if (!m_clipLoop) {
        return frame;
    }
    const float frames = clipFrames(m_clipAction);
    return frame - std::floor(frame / frames) * frames;
}

// A looping clip never ends by this test.
bool CVaultPlayer::isClipEnded() const {
    return !m_clipLoop && m_clipTime * FRAMES_PER_MS >= clipFrames(m_clipAction);
}

// ---- states ----

void CVaultPlayer::enterState(const State state) {
    switch (state) {
    // Lowers the vaulter's raised flag for the listener and shows the model with the close-up
    // face.
    case State::CLOSE_UP:
        startClip(ACTION_IDLE, true, 1.0f);
        setVisible(true);
        playFaceSequence(FACE_CLOSE_UP, true);
        m_listener.onRaised(m_side, false);
        break;
    case State::INTRODUCTION:
        setVisible(true);
        startClip(ACTION_INTRODUCTION, false, 1.0f);
        break;
    case State::READY:
        // The ready clip starts the vault at minimum speed and clears the animation-done flag.
        startClip(ACTION_READY, false, 1.0f);
        setSpeed(getMinSpeed());
        m_animationDone = false;
        break;
    case State::RUN_UP: {
        // Run clip rate follows speed relative to CYCLE_SPEED, and the model steps forward
        // RUN_START_STEP_CM; buttons are read from here on.
        startClip(ACTION_RUN, true, getSpeed() / vault::CYCLE_SPEED);
        const ZqVector3 at = getModelPosition();
        setModelPositionXYZ(at.x + RUN_START_STEP_CM, at.y, at.z);
        setMaxSpeed(vault::MAX_SPEED);
        setMinSpeed(vault::MIN_SPEED);
        m_input = vault::NO_BUTTON;
        m_inputOn = true;
        break;
    }
    case State::PLANT:
        startClip(ACTION_PLANT, false, 1.0f);
        m_camera.setRate(m_side, 1.0f);
        // Speed is fixed at CYCLE_SPEED through the plant; stale input is dropped so a run-up tap
        // cannot count as the plant press.
        setSpeed(vault::CYCLE_SPEED);
        m_listener.onPlantWindow(m_side);
        m_buildingSpeed = false;
        m_input = vault::NO_BUTTON;
        stopAllEffects();
        playEffect(EFFECT_PLANT, false, getModelPosition());
        break;
    case State::SWING:
        m_inputOn = true;
        // The first phase starts the swing at the pole; later phases resume the clip and camera
        // that SEQUENCE froze.
        if (m_phase == vault::SwingPhase::FIRST) {
            startClip(m_swingAnimation, false, SWING_START_RATE);
            const ZqVector3 at = getModelPosition();
            setModelPositionXYZ(POLE_X, at.y, at.z);
            m_camera.setAnimation(m_swingAnimation - CAMERA_OF_SWING_CLIP, true, m_side, false);
            m_camera.setRate(m_side, SWING_START_RATE);
            m_listener.onSwingStarted(m_side);
            stopAllEffects();
            playEffect(EFFECT_POLE, false, getModelPosition());
            playFaceSequence(FACE_RUN, true);
        } else {
            if (m_phase == vault::SwingPhase::SECOND) {
                m_listener.onRaised(m_side, true);
            }
            setClipRate(1.0f);
            m_camera.pause(m_side, false);
            m_camera.setRate(m_side, 1.0f);
            // The sequence just closed was answered without a miss.
            if (m_misses[static_cast<uint32_t>(m_phase) - 1] == 0) {
                EventSound::playSe(common_sound::CHEER_BIG);
                stopAllEffects();
                playEffect(EFFECT_POLE, false, getModelPosition());
                EventSound::playSe(SOUNDS[SOUND_ACTION_SUCCESS]);
            }
        }
        break;
    case State::SEQUENCE:
        m_inputOn = true;
        // Rate 0 freezes the swing clip while the buttons are asked for; the count needed depends
        // on phase and speed level.
        setClipRate(0.0f);
        m_camera.pause(m_side, true);
        stopAllEffects();
        m_pressed = 0;
        m_sequenceStep = SequenceStep::ANSWERING;
        m_needed = vault::neededButtons(phaseIndex(), m_speedLevel);
        m_listener.onSequence(m_side, getPattern(), m_needed);
        m_input = vault::NO_BUTTON;
        break;
    case State::FAILED_PLANT:
        stopAllEffects();
        m_listener.onRaised(m_side, true);
        startClip(ACTION_FAILED_PLANT, false, 1.0f);
        {
            const ZqVector3 at = getModelPosition();
            setModelPositionXYZ(POLE_X, at.y, at.z);
        }
        m_camera.setAnimation(CAMERA_FAILED_PLANT, true, m_side, false);
        m_listener.onPlantFailed(m_side);
        break;
    case State::LANDING: {
        stopAllEffects();
        // The grade (0 to 2) indexes CLIPS, from failed up to good.
        m_grade = vault::landingGrade(m_speedLevel, m_misses[0] + m_misses[1] + m_misses[2]);
        constexpr int32_t CLIPS[3] = {ACTION_LANDING_FAILED, ACTION_LANDING_FAIR,
                                      ACTION_LANDING_GOOD};
        startClip(CLIPS[m_grade], false, 1.0f);
        int32_t camera = CAMERA_LANDING;
        if (m_grade == 0) {
            const int32_t c = getCharacter();
            // In single mode, characters 3, 4, 6 and 8 fall with the short-fall camera.
            const bool shortFall = c == 3 || c == 4 || c == 6 || c == 8;
            camera = !m_battle && shortFall ? CAMERA_FALL_SHORT : CAMERA_FALL;
        }
        m_camera.setAnimation(camera, true, m_side, false);
        m_listener.onLanding(m_side);
        break;
    }
    case State::FINISHED:
        m_finished = true;
        break;
    case State::END_POSE:
    case State::NONE:
        break;
    }
}

// Moves the model to END_X, raised by END_RAISE; index offsets into the win or lose clips, and
// control() accepts ACTION_WIN through ACTION_LOSE + 2 for this pose.
void CVaultPlayer::endPose(const bool won, const int32_t index) {
    setModelPositionXYZ(END_X, getModelPosition().y + END_RAISE, getModelPosition().z);
    m_animationDone = false;
    startClip((won ? ACTION_WIN : ACTION_LOSE) + index, false, 1.0f);
    playFaceSequence(won ? FACE_WON : FACE_LOST, false);
}

// ---- control ----

void CVaultPlayer::control(const float dt) {
    // Input is read first, so each state's control sees this frame's press.
    readInput();
    switch (getState()) {
    case State::INTRODUCTION:
        if (isClipEnded()) {
            m_animationDone = true;
        }
        break;
    case State::READY:
        if (isClipEnded()) {
            setState(State::RUN_UP);
        }
        break;
    case State::RUN_UP:
        controlRunUp(dt);
        break;
    case State::PLANT:
        controlPlant();
        break;
    case State::SWING:
        controlSwing();
        break;
    case State::SEQUENCE:
        controlSequence();
        break;
    case State::FAILED_PLANT:
        // A failed plant counts every needed button of every phase as missed; storeHeight gives 0
        // because m_plantOk is false.
        m_misses[0] = vault::NEEDED[0];
        m_misses[1] = vault::NEEDED[1];
        m_misses[2] = vault::NEEDED[2];
        storeHeight();
        if (isClipEnded()) {
            setState(State::FINISHED);
        }
        break;
    case State::LANDING:
        storeHeight();
        if (isClipEnded()) {
            setState(State::FINISHED);
        }
        break;
    case State::END_POSE:
        if (m_clipAction >= ACTION_WIN && m_clipAction <= ACTION_LOSE + 2 && isClipEnded()) {
            m_animationDone = true;
        }
        break;
    case State::CLOSE_UP:
    case State::FINISHED:
    case State::NONE:
        break;
    }
}

// The speed prompt alternates: onSpeedDropped once speed falls below PROMPT_SHARE of the range,
// then onTopSpeed once it reaches the maximum.
void CVaultPlayer::controlRunUp(const float) {
    const float range = getMaxSpeed() - getMinSpeed();
    const float speed = getSpeed();
    if (!m_buildingSpeed && speed < getMinSpeed() + vault::PROMPT_SHARE * range) {
        m_listener.onSpeedDropped(m_side);
        m_buildingSpeed = true;
    } else if (m_buildingSpeed && speed >= getMaxSpeed()) {
        m_listener.onTopSpeed(m_side);
        m_buildingSpeed = false;
    }
    // Buttons 0 or 2 accelerate; otherwise drag grows with the square of speed. The input is
    // consumed every frame.
    const bool tap = m_input == 0 || m_input == 2;
    setAcceleration(tap ? vault::TAP_ACCELERATION : -vault::DRAG * speed * speed);
    m_input = vault::NO_BUTTON;
    m_speedLevel = vault::speedLevel(speed);
    m_listener.onSpeed(m_side, (speed - getMinSpeed()) / range);
    if (speed > vault::SPEED_UP_ON && !m_speedUp) {
        stopAllEffects();
        playEffect(EFFECT_SPEED_UP, true, getModelPosition());
        EventSound::playSe(SOUNDS[SOUND_SPEED_UP]);
        m_speedUp = true;
    } else if (speed <= vault::SPEED_UP_OFF && m_speedUp) {
        stopAllEffects();
        m_speedUp = false;
    }
    // Completed loops of the run clip: 72 frames of a 33-frame clip is 2 cycles, and each new
    // cycle adds STEPS_PER_CYCLE steps.
    const uint32_t cycles =
        static_cast<uint32_t>(m_clipTime * FRAMES_PER_MS / clipFrames(m_clipAction));
    while (m_clipCycles < cycles) {
        ++m_clipCycles;
        m_steps += vault::STEPS_PER_CYCLE;
    }
    // Once the steps pass PLANT_STEPS, the run-up speed is frozen as the plant speed, and every
    // phase's answer time is derived from it.
    if (m_steps > vault::PLANT_STEPS) {
        m_plantSpeed = speed;
        const float phaseMs = vault::phaseTimeMs(m_plantSpeed);
        for (float& t : m_phaseTime) {
            t = phaseMs;
        }
        setAcceleration(0.0f);
        stopAllEffects();
        m_speedUp = false;
        setState(State::PLANT);
    }
}

void CVaultPlayer::controlPlant() {
    if (!m_planted) {
        // Button 1 plants; if the plant clip ends without it, the vault becomes a failed plant.
        if (m_input == 1) {
            m_input = vault::NO_BUTTON;
            setClipRate(PLANT_RATE);
            m_listener.onPlanted(m_side);
            m_planted = true;
            m_inputOn = false;
            // The plant's time is judged in the height: the state's time at the press.
            m_plantTime = states().time();
            stopAllEffects();
            playEffect(EFFECT_POLE, false, getModelPosition());
            EventSound::playSe(SOUNDS[SOUND_PLANT]);
        } else if (isClipEnded()) {
            m_plantOk = false;
            m_inputOn = false;
            setState(State::FAILED_PLANT);
        }
        return;
    }
    // After the press, the clip runs at PLANT_RATE to its end, and the swing follows.
    if (isClipEnded()) {
        setState(State::SWING);
    }
}

void CVaultPlayer::controlSwing() {
    if (m_phase != vault::SwingPhase::CLEARED) {
        // Stops for the next sequence when the clip passes the frame set by swing clip, character
        // and phase; after the third phase it waits for the clip to end and then lands.
        const int32_t frame = vault::phaseFrame(m_swingAnimation, getCharacter(), phaseIndex());
        if (getClipFrame() > static_cast<float>(frame)) {
            setState(State::SEQUENCE);
        }
        return;
    }
    if (isClipEnded()) {
        setState(State::LANDING);
    }
}

// Judges at most one press per control call, against position m_pressed.
void CVaultPlayer::pressCheck() {
    if (m_input == vault::NO_BUTTON) {
        return;
    }
    // A wrong button uses up its position: there is no second try.
    const bool right = getPattern()[m_pressed] == static_cast<int32_t>(m_input);
    if (!right) {
        ++m_misses[phaseIndex()];
    }
    m_listener.onMark(m_side, m_pressed, right ? Mark::RIGHT : Mark::WRONG);
    EventSound::playSe(SOUNDS[right ? SOUND_RIGHT : SOUND_WRONG]);
    m_input = vault::NO_BUTTON;
    ++m_pressed;
}

void CVaultPlayer::controlSequence() {
    // Answering lasts until the state's time passes the phase limit or every needed button is
    // pressed; with a 2000 ms limit and 500 ms elapsed, time left is 0.75.
    const float limit = m_phaseTime[phaseIndex()];
    if (m_sequenceStep == SequenceStep::ANSWERING) {
        const float elapsed = states().time();
        if (elapsed > limit || m_pressed >= m_needed) {
            m_inputOn = false;
            m_sequenceStep = SequenceStep::ANSWERED;
            m_listener.onTimeLeft(m_side, 0.0f);
        } else {
            pressCheck();
            m_listener.onTimeLeft(m_side, limit > 0.0f ? 1.0f - elapsed / limit : 0.0f);
        }
        return;
    }
    // Advancing from the third phase gives CLEARED, after which controlSwing waits for the
    // landing.
    const auto closePhase = [&] {
        m_listener.onPhaseClosed(m_side);
        m_phase = static_cast<vault::SwingPhase>(phaseIndex() + 1);
        setState(State::SWING);
    };
    if (m_sequenceStep == SequenceStep::TIMING_OUT) {
        if (m_marksDone) {
            closePhase();
        }
        return;
    }
    // The buttons left count as misses, their marks turning to time-out.
    const auto timeOutRest = [&] {
        for (int32_t i = m_pressed; i < m_needed; ++i) {
            m_listener.onMark(m_side, i, Mark::TIME_OUT);
        }
        m_misses[phaseIndex()] += m_needed - m_pressed;
        EventSound::playSe(SOUNDS[SOUND_TIME_OUT]);
        m_sequenceStep = SequenceStep::TIMING_OUT;
    };
    // With no press at all, the rest time out at once; otherwise it waits for the marks to play
    // out. With 4 needed and 2 pressed, marks 2 and 3 turn to time-out and misses rise by 2.
    if (m_pressed == 0) {
        timeOutRest();
    } else if (m_marksDone) {
        if (m_pressed < m_needed) {
            timeOutRest();
        } else {
            closePhase();
        }
    }
}

void CVaultPlayer::storeHeight() {
    // Called on every control of LANDING and FAILED_PLANT, so the height reflects the final
    // misses.
    m_height[m_vault] =
        !m_plantOk ? 0.0f : vault::vaultHeight(m_plantSpeed, m_plantTime, m_speedLevel, m_misses);
}

// ---- update ----

float CVaultPlayer::moveForward(const float dt) {
    // Moves one run cycle's distance per clip length: a 33-frame clip lasts 550 ms, so dt 16
    // advances 16/550 of RUN_CYCLE_CM times the clip rate.
    const float clipMs = clipFrames(m_clipAction) / FRAMES_PER_MS;
    const float step = RUN_CYCLE_CM * dt / clipMs * m_clipRate;
    const ZqVector3 at = getModelPosition();
    setModelPositionXYZ(at.x + step, at.y, at.z);
    return step;
}

void CVaultPlayer::updateRunAnimation() {
    setClipRate(getSpeed() / vault::CYCLE_SPEED);
    // The camera follows the clip rate, scaled by 0.92 in battle and by 1.17 in single mode.
    m_camera.setRate(m_side, m_clipRate * (m_battle ? 0.92f : 1.17f));
}

void CVaultPlayer::update(const float dt) {
    CPlayerBase::update(dt);
    // The frame before the clock advances is kept so that updateSounds can detect crossings.
    const float before = getClipFrame();
    m_clipTime += dt * m_clipRate;
    updateSounds(before);
    if (getState() == State::RUN_UP) {
        moveForward(dt);
        updateRunAnimation();
        const int32_t face = getSpeed() >= vault::CYCLE_SPEED ? FACE_FAST : FACE_RUN;
        // The face sequence restarts only when it changes between run and fast.
        if (face != m_face) {
            m_face = face;
            playFaceSequence(static_cast<uint32_t>(face), true);
        }
        updateSpeed(dt);
    }
}

void CVaultPlayer::updateSounds(const float before) {
    const float now = getClipFrame();
    switch (getState()) {
    case State::READY:
        if (passed(before, now, READY_STEPS[0]) || passed(before, now, READY_STEPS[1])) {
            playStepSound(true);
        }
        if (now >= READY_PROMPT && !m_readyPromptStarted) {
            m_readyPromptStarted = true;
            m_listener.onSet(m_side);
            m_buildingSpeed = true;
        }
        // Once ready, the vaulter stays ready until its next vault: a banner that ends after
        // the window must not keep the director waiting.
        if (now >= READY_FROM) {
            m_readyToRun = true;
        }
        break;
    case State::RUN_UP:
        // The left foot at the start of each cycle, the right one at frame 16.
        if (now < before || (before == 0.0f && now > 0.0f)) {
            playStepSound(false);
        }
        if (passed(before, now, RUN_RIGHT_STEP)) {
            playStepSound(true);
        }
        break;
    case State::SWING:
    case State::SEQUENCE:
    case State::FAILED_PLANT:
    case State::LANDING: {
        const bool failed = m_clipAction == ACTION_FAILED_PLANT;
        // Only the swing clip or the failed-plant clip sounds; landing clips are skipped.
        if (!failed && m_clipAction != m_swingAnimation) {
            break;
        }
        if (!m_jumpSounded && now > JUMP_SOUND_FRAME) {
            m_jumpSounded = true;
            EventSound::playSe(SOUNDS[SOUND_JUMP]);
        }
        if (!m_pushSounded && now > PUSH_SOUND_FRAME) {
            m_pushSounded = true;
            EventSound::playSe(SOUNDS[SOUND_PUSH]);
        }
        const float land = failed ? FAILED_LAND_FRAME : SWING_LAND_FRAME;
        if (!m_landSounded && now >= land) {
            m_landSounded = true;
            // The same grade that LANDING computes, to choose the landing sound.
            const int32_t grade =
                vault::landingGrade(m_speedLevel, m_misses[0] + m_misses[1] + m_misses[2]);
            EventSound::playSe(SOUNDS[failed || grade == 0 ? SOUND_LANDS_FAIL : SOUND_LANDS]);
        }
        break;
    }
    default:
        break;
    }
}
