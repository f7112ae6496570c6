// The run every hurdler shares: runner states and clips, the start judgement, movement and clip
// rates, the hurdle ratio, the jump and its verdict, the finish and the pose. The human and
// computer controls are in C110MPlayer_control.cpp.
#include "dorvanex/events/track/hurdles/C110MPlayer.h"

#include "dorvanex/event/EventSound.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CSPBoneNoBlendAnim.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace hurdles110;
using namespace track_race;

namespace {

// Runner actions (the re-keyed action numbers).
namespace action {
// These numbers go to playAnimation through playAction or playRunCycle. The sound table below keys
// on the same numbers.
constexpr int32_t STANDING = 1;
constexpr int32_t MARKS = 7;
constexpr int32_t CROUCH = 8;
constexpr int32_t START = 9;
constexpr int32_t RUN_OFF_SLOW = 11;
constexpr int32_t RUN_OFF_GOOD = 12;
constexpr int32_t LEAN = 13;
constexpr int32_t FINISH = 14;
constexpr int32_t FINISH_FOLLOW = 15;
constexpr int32_t STOPPED = 16;
constexpr int32_t STOPPED_FOLLOW = 17;
constexpr int32_t FALSE_START = 23;
constexpr int32_t RUN = 24;
constexpr int32_t RUN_TOP = 25;
constexpr int32_t JUMP = 26;
constexpr int32_t JUMP_TOP = 27;
constexpr int32_t JUMP_CRASH = 28;
} // namespace action

// The clips' sound events: the shared clips', then the jumps', the start's and the run's. An
// event sounds in the first frame past its own: the crash's steps as its stumble's left foot
// comes down (16.5) and its right foot after it (26); its first right footfall (10) comes just
// after the crash's own sounds.
constexpr TrackRunnerSounds::SharedRows SHARED_SOUND_EVENTS = TrackRunnerSounds::sharedRows(
    {action::MARKS, action::LEAN, action::FINISH, action::FINISH_FOLLOW},
    {common_sound::STARTING_BLOCKS, SOUNDS[SOUND_STEP_LEFT_MAN], SOUNDS[SOUND_STEP_LEFT_WOMAN],
     SOUNDS[SOUND_STEP_RIGHT_MAN], SOUNDS[SOUND_STEP_RIGHT_WOMAN]});
// These short names keep the rows below readable. playsNow compares the CRASH pointer, so it must
// be the same constant the rows use.
constexpr const char16_t* JUMP_START = SOUNDS[SOUND_JUMP_START];
constexpr const char16_t* CRASH = SOUNDS[SOUND_JUMP_CRASH];
constexpr const char16_t* LANDING = SOUNDS[SOUND_JUMP_LANDING];
constexpr const char16_t* LEFT_M = SOUNDS[SOUND_STEP_LEFT_MAN];
constexpr const char16_t* LEFT_W = SOUNDS[SOUND_STEP_LEFT_WOMAN];
constexpr const char16_t* RIGHT_M = SOUNDS[SOUND_STEP_RIGHT_MAN];
constexpr const char16_t* RIGHT_W = SOUNDS[SOUND_STEP_RIGHT_WOMAN];
// Each row is {action, frame, male sound, female sound}.
constexpr TrackRunnerSounds::Row SOUND_EVENTS[] = {
    {action::JUMP, 1, JUMP_START, JUMP_START},  {action::JUMP, 12, CRASH, CRASH},
    {action::JUMP, 42, LANDING, LANDING},       {action::JUMP_TOP, 1, JUMP_START, JUMP_START},
    {action::JUMP_TOP, 7, CRASH, CRASH},        {action::JUMP_TOP, 27, LANDING, LANDING},
    {action::JUMP_CRASH, 18, CRASH, CRASH},     {action::JUMP_CRASH, 16, LEFT_M, LEFT_W},
    {action::JUMP_CRASH, 25, RIGHT_M, RIGHT_W}, {action::START, 13, RIGHT_M, RIGHT_W},
    {action::RUN_OFF_SLOW, 17, LEFT_M, LEFT_W}, {action::RUN_OFF_SLOW, 37, RIGHT_M, RIGHT_W},
    {action::RUN_OFF_GOOD, 14, LEFT_M, LEFT_W}, {action::RUN_OFF_GOOD, 28, RIGHT_M, RIGHT_W},
    {action::RUN, 18, LEFT_M, LEFT_W},          {action::RUN, 36, RIGHT_M, RIGHT_W},
    {action::RUN_TOP, 10, LEFT_M, LEFT_W},      {action::RUN_TOP, 21, RIGHT_M, RIGHT_W},
};
// Adding or removing a row requires updating this count.
static_assert(std::size(SOUND_EVENTS) == 18);
// The clatter plays only over a clipped hurdle.
bool playsNow(const CPlayerBase& runner, const TrackRunnerSounds::Row& row) {
    // The cast holds because load binds the sounds with the runner itself. The crash clip's own
    // CRASH row is muted too, since its verdict is CRASHED, while entering JUMP plays the crash
    // sound directly for humans.
    return row.male != CRASH || static_cast<const C110MPlayer&>(runner).getJumpVerdict() == CLIPPED;
}

// Effect modes: {effect id, offset, looped, sound}.
struct EffectRow {
    int32_t effect;
    float x, y, z;
    bool loop;
    const char16_t* sound;
};
constexpr EffectRow EFFECTS[] = {
    {-1, 0.0f, 0.0f, 0.0f, false, nullptr},
    {11, 20.0f, 60.0f, 5.0f, true, nullptr},
    {13, 0.0f, 100.0f, 0.0f, true, nullptr},
    {13, 0.0f, 100.0f, 0.0f, true, SOUNDS[SOUND_SPEED_UP]},
    {14, 0.0f, 100.0f, 0.0f, true, common_sound::RUN_FAST},
    {15, 40.0f, 70.0f, 0.0f, false, nullptr},
    {16, 0.0f, 60.0f, 0.0f, true, nullptr},
};
// This rotation about y is applied as the root transform of the speed-up and fast effects only.
constexpr float EFFECT_TURN = -1.5708f;
constexpr float FOLLOW_X = 15.0f;
constexpr float FOLLOW_Y = 100.0f;
constexpr float HEAD_Y = 60.0f;

// START sets its speed so that the start clip carries the runner from its marks to this x.
constexpr float START_LINE_X = -6832.0f;
constexpr float SPEED_UP_FROM = 7.0f;
constexpr float FAST_FROM = 8.5f;
constexpr float JUMP_EFFECT_FROM = 900.0f;
// In RUN_TOP the runner leans once this many metres or fewer remain.
constexpr float LEAN_METRES = 6.0f;
// The crash impact effect is raised on any frame from 16 to 18, inclusive, of a crashed jump.
constexpr int32_t IMPACT_FIRST = 16;
constexpr int32_t IMPACT_LAST = 18;

} // namespace

C110MPlayer::C110MPlayer(const int32_t character, CGameDirector* const director,
                         const EventButtons& buttons)
    : CEventPlayer(hurdles110::RUNNER_STATES, State::CREATED, character, director, buttons) {}

bool C110MPlayer::load() {
    // Once a model exists, load returns before binding, so the sounds are bound only once.
    if (getModel() != nullptr) {
        return true;
    }
    if (!CPlayerBase::load()) {
        return false;
    }
    m_sounds.bind(*this, {SHARED_SOUND_EVENTS, SOUND_EVENTS}, playsNow);
    getModel()->setShadowEnable(false);
    return true;
}

void C110MPlayer::playAction(const int32_t action, const bool loop) {
    playAnimation(action, loop);
}

void C110MPlayer::playRunCycle(const int32_t clip) {
    // Both run clips are one stride from footfall to footfall. A change between them, or back to
    // the one playing after a jump let go, goes on from the share of the stride the runner has
    // reached, so that the foot it stands on stays where it came down.
    float start = 0.0f;
    if (const int32_t current = getCurrentAction();
        current == action::RUN || current == action::RUN_TOP) {
        const float total = getAnimationTotalTime();
        // For example, 15 of a 30-unit RUN clip switched to a 40-unit RUN_TOP starts the new clip
        // at 20. From any other clip the run starts at 0.
        start = total > 0.0f ? getAnimationTime() / total * getAnimationTotalTime(clip) : 0.0f;
    }
    playAnimation(clip, true, -1.0f, start);
}

void C110MPlayer::setState(const State state) {
    states().reenter(state);
}

void C110MPlayer::enterState(const State state) {
    switch (state) {
    case State::MARKS:
        playAction(action::MARKS, false);
        break;
    case State::SET:
        // Clearing these lets each SET, including a restart after a foul, be judged again from
        // scratch.
        m_startVerdict = START_NONE;
        m_verdict = NONE;
        m_judged = false;
        m_crouched = false;
        break;
    case State::START: {
        setEffectMode(EFFECT_NONE);
        playAction(action::START, false);
        const float frames = getAnimationTotalFrames();
        // Speed is in metres a second and positions are in hundredths of that unit. moveForward
        // then moves speed*dt/10 each frame. For example, 168 units to go over a 30-frame clip
        // gives 3.36, and at 60 frames a second the runner covers 168 in 0.5 s.
        setSpeed(frames > 0.0f ? (START_LINE_X - getModelPosition().x) * 60.0f / 100.0f / frames
                               : 0.0f);
        break;
    }
    case State::RUN_OFF:
        // A good start begins at top speed with its effect. Any other verdict begins at MIN_SPEED.
        m_topSpeed = TOP_SPEED;
        setMinSpeed(MIN_SPEED);
        setMaxSpeed(MAX_SPEED);
        if (m_startVerdict == START_GOOD) {
            setSpeed(m_topSpeed);
            playAction(action::RUN_OFF_GOOD, false);
            setEffectMode(EFFECT_GOOD_START);
        } else {
            setSpeed(MIN_SPEED);
            playAction(action::RUN_OFF_SLOW, false);
        }
        break;
    case State::RUN:
        m_takeOff = -1.0f;
        playRunCycle(action::RUN);
        break;
    case State::RUN_TOP:
        m_takeOff = -1.0f;
        playRunCycle(action::RUN_TOP);
        break;
    case State::JUMP_COMMANDED:
        setAcceleration(0.0f);
        break;
    case State::JUMP:
        m_jumpPlayedOut = false;
        if (isHuman()) {
            if (m_verdict == PERFECT) {
                EventSound::playSe(SOUNDS[SOUND_JUMP_PERFECT]);
            } else if (m_verdict == CRASHED) {
                EventSound::playSe(SOUNDS[SOUND_JUMP_NG]);
                EventSound::playSe(CRASH);
            }
        }
        if (m_verdict == CRASHED) {
            setEffectMode(EFFECT_NONE);
            playAction(action::JUMP_CRASH, false);
            break;
        }
        // The speed effects only appear for early or perfect jumps taken past JUMP_EFFECT_FROM.
        // Below SPEED_UP_FROM the effect stays as it was.
        if ((m_verdict == EARLY || m_verdict == PERFECT) && m_distance > JUMP_EFFECT_FROM) {
            const float v = getSpeed();
            if (v > FAST_FROM) {
                setEffectMode(EFFECT_FAST);
            } else if (v > SPEED_UP_FROM) {
                setEffectMode(EFFECT_SPEED_UP);
            }
        }
        // The clip is chosen on the same speed test that separates RUN from RUN_TOP.
        playAction(getSpeed() < m_topSpeed ? action::JUMP : action::JUMP_TOP, false);
        break;
    case State::LEAN:
        setEffectMode(EFFECT_NONE);
        setAcceleration(0.0f);
        playAction(action::LEAN, false);
        break;
    case State::FINISHED:
        setEffectMode(EFFECT_NONE);
        if (m_finishMode == 0) {
            playAction(action::FINISH, false);
            const float frames = getAnimationTotalFrames();
            // The deceleration brings the speed to zero over the clip's scaled length. For
            // example, 90 frames gives 0.8 s, so a speed of 8 gets an acceleration of -10.
            const float seconds = frames * 160.0f / 300.0f / 60.0f;
            setAcceleration(seconds > 0.0f ? -getSpeed() / seconds : 0.0f);
        } else {
            playAction(action::FINISH_FOLLOW, false);
            setSpeed(0.0f);
            setAcceleration(0.0f);
            // In follow mode the model moves by the root bone's travel. updateFinish measures that
            // travel from this bone position and model x.
            m_rootStart = getBonePositionByNr(0);
            m_rootModelX = getModelPosition().x;
            // The camera holds its aim where the run left it: a locked aim with its stages still
            // open would climb by the height offset every frame and turn the view to the sky.
            if (CAnmAimCamera* const camera = ownCamera(); camera != nullptr) {
                camera->setAimLocked(true);
                camera->setStageFlags(true, true);
            }
        }
        m_finished = true;
        setMinSpeed(0.0f);
        break;
    case State::POSE:
        m_poseDone = false;
        if (isHuman()) {
            // A runner without the winner side plays the pose three actions after m_resultPose.
            // Computer runners play no pose clip.
            playAction(m_side == WINNER ? m_resultPose : m_resultPose + 3, false);
        }
        break;
    case State::FALSE_START:
        setEffectMode(EFFECT_NONE);
        playAction(action::FALSE_START, false);
        break;
    case State::STOPPED:
        playAction(m_finishMode == 0 ? action::STOPPED : action::STOPPED_FOLLOW, true);
        break;
    case State::STANDING:
        playAction(action::STANDING, true);
        break;
    default:
        break;
    }
}

void C110MPlayer::setSide(const Side side) {
    m_side = side;
    // A runner already stopped goes straight to its pose. One still finishing picks STOPPED or
    // POSE in updateFinish.
    if (getState() == State::STOPPED) {
        setState(State::POSE);
    }
}

void C110MPlayer::markFoulConsumed() {
    // This undoes the count from judgeStartNow and sends the runner off with a slow start, already
    // marked as returned.
    --m_falseStarts;
    m_startVerdict = START_SLOW;
    m_returned = true;
    setState(State::START);
}

void C110MPlayer::setEffectMode(const int32_t mode) {
    // Asking for the current mode, or one outside EFFECTS, changes nothing.
    if (mode == m_effectMode || mode < 0 || mode >= static_cast<int32_t>(std::size(EFFECTS))) {
        return;
    }
    // Computer runners carry no effects.
    if (!isHuman()) {
        // Only the mode is recorded here. No effect is stopped or started, and the handle is left
        // untouched.
        m_effectMode = mode;
        return;
    }
    stopAllEffects();
    m_effectMode = mode;
    m_effectHandle = 0;
    m_effectId = EFFECTS[mode].effect;
    if (m_effectId < 0) {
        return;
    }
    const EffectRow& row = EFFECTS[mode];
    // The penalty effect spawns from the head bone and every other effect from the model position,
    // each shifted by its row's offset.
    ZqVector3 at = mode == EFFECT_PENALTY ? getBonePosition("Head") : getModelPosition();
    at = ZqVector3(at.x + row.x, at.y + row.y, at.z + row.z);
    m_effectHandle = playEffect(m_effectId, row.loop, at);
    if (row.sound != nullptr) {
        EventSound::playSe(row.sound);
    }
    if (mode == EFFECT_SPEED_UP || mode == EFFECT_FAST) {
        if (CPmEffectSet* const set = effectSetFor(m_effectId);
            set != nullptr && m_effectHandle != 0) {
            set->setRootTransform(ZqVector3(0.0f, EFFECT_TURN, 0.0f), m_effectHandle);
        }
    }
}

void C110MPlayer::updateEffectFollow() {
    if (m_effectHandle == 0) {
        return;
    }
    ZqVector3 at;
    // Only the good-start, speed-up, fast and penalty effects follow the runner, and with their
    // own offsets rather than the spawn offsets. Other effects stay where they were spawned.
    if (m_effectMode == EFFECT_GOOD_START || m_effectMode == EFFECT_SPEED_UP ||
        m_effectMode == EFFECT_FAST) {
        at = getModelPosition();
        at = ZqVector3(at.x + FOLLOW_X, at.y + FOLLOW_Y, at.z);
    } else if (m_effectMode == EFFECT_PENALTY) {
        at = getBonePosition("Head");
        at.y += HEAD_Y;
    } else {
        return;
    }
    if (CPmEffectSet* const set = effectSetFor(m_effectId); set != nullptr) {
        set->setPos(at, m_effectHandle);
    }
}

float C110MPlayer::moveForward(const float dt) {
    float step = 0.0f;
    const float total = getAnimationTotalTime();
    const float rate = getAnimationRate();
    switch (getState()) {
    case State::START:
        // In START, and in a mode-0 finish, the step comes from speed: a speed of 9 with a dt of
        // 16.67 gives 15.
        step = getSpeed() * dt / 1000.0f * 100.0f;
        break;
    case State::LEAN:
        step = total > 0.0f ? rate * dt * 600.0f / total : 0.0f;
        break;
    case State::FINISHED:
        step = m_finishMode == 0 ? getSpeed() * dt / 1000.0f * 100.0f : 0.0f;
        break;
    default:
        // The running clips advance STRIDE over one whole clip at rate 1, so the feet keep pace
        // with the ground. LEAN advances 600 per clip.
        step = total > 0.0f ? rate * dt * STRIDE / total : 0.0f;
        break;
    }
    ZqVector3 p = getModelPosition();
    p.x += step;
    setModelPosition(p, true);
    // Distance is not counted in START, so m_distance runs from the start line reached at its end.
    if (getState() != State::START) {
        m_distance += step;
    }
    return step;
}

void C110MPlayer::updateAnimationRate() {
    const float v = getSpeed();
    float rate = 1.0f;
    switch (getState()) {
    case State::RUN_OFF: {
        const float frames = getAnimationTotalFrames();
        // A false-started runner that has already used its foul runs off at rate 1. Otherwise the
        // rate is v*frames/180: for example, 36 frames at a speed of 5 gives 1.
        rate = m_falseStarts >= 1 && m_startVerdict == START_FALSE
                   ? 1.0f
                   : (frames > 0.0f ? v / (180.0f / frames) : 1.0f);
        break;
    }
    case State::RUN:
        // Above top speed RUN plays at a fixed rate until its clip ends and RUN_TOP takes over.
        // RUN_TOP does the same below top speed.
        rate = v >= m_topSpeed ? 1.3898305f : clipRate(29.5f, 41.0f, 41.0f, v);
        break;
    case State::RUN_TOP:
        rate = v <= m_topSpeed ? 0.84745765f : clipRate(18.0f, 29.5f, 25.0f, v);
        break;
    case State::JUMP:
        rate =
            v <= m_topSpeed ? clipRate(35.0f, 45.0f, 45.0f, v) : clipRate(25.0f, 35.0f, 30.0f, v);
        break;
    case State::LEAN:
        rate = clipRate(36.0f, 48.0f, 48.0f, v);
        break;
    default:
        break;
    }
    setAnimationRate(rate);
}

void C110MPlayer::updateFace() {
    // The face sequence is restarted only when the state changes.
    if (m_faceShown && getState() == m_faceState) {
        return;
    }
    m_faceShown = true;
    m_faceState = getState();
    switch (getState()) {
    case State::RUN:
        playFaceSequence(3, true);
        break;
    case State::RUN_TOP:
        playFaceSequence(4, true);
        break;
    case State::JUMP:
        playFaceSequence(5, true);
        break;
    case State::POSE:
        playFaceSequence(m_side == WINNER ? 2 : 7, true);
        break;
    default:
        break;
    }
}

void C110MPlayer::update(const float dt) {
    // Movement comes before the animation update so that this frame's step can go to handOverJump.
    const float moved = isOnTheRun(getState()) ? moveForward(dt) : 0.0f;
    updateFace();
    updateEffectFollow();
    CPlayerBase::update(dt);
    m_jumpEndedNow = handOverJump(moved);
    updateSpeed(dt);
    updateStepCount();
    updateAnimationRate();
}

void C110MPlayer::updateHurdleRatio() {
    const HurdleRatio r = hurdleRatio(m_distance, m_ratio);
    m_ratio = r.ratio;
    m_hurdleIndex = r.index;
    // On the last hurdle's spot (index 10) the kept ratio raises nothing.
    if (m_verdict == NONE && r.index < static_cast<int32_t>(HURDLES_PER_ROW) && m_ratio != -1.0f &&
        m_ratio < 1.0f) {
        m_verdict = CRASHED;
        setTakeOffPoint(true);
    }
}

void C110MPlayer::judgeJump() {
    // A jump is judged once per hurdle and not at or beyond LAST_HURDLE.
    if (m_verdict != NONE || !(m_distance < LAST_HURDLE)) {
        return;
    }
    m_verdict = hurdles110::judgeJump(m_ratio);
    setTakeOffPoint(false);
}

void C110MPlayer::setTakeOffPoint(const bool crash) {
    m_takeOff = takeOffPoint(m_distance, crash);
}

void C110MPlayer::crouch() {
    m_crouched = true;
    if (isBeforeGun()) {
        setEffectMode(EFFECT_SET);
    }
    playAction(action::CROUCH, false);
}

void C110MPlayer::judgeStartNow() {
    if (m_judged) {
        return;
    }
    // A crash or an ordered start never counts as false and is treated as slow.
    if (m_crash || m_startNow) {
        m_startVerdict = START_SLOW;
    } else {
        m_startVerdict = judgeStart(states().time());
        if (m_startVerdict == START_FALSE) {
            m_penaltyTimer = 0.0f;
            ++m_falseStarts;
            m_returned = false;
        }
    }
    m_judged = true;
}

void C110MPlayer::judgeAs(const int32_t verdict) {
    // A verdict that is already set is never overwritten.
    if (!m_judged) {
        m_startVerdict = verdict;
        m_judged = true;
    }
}

void C110MPlayer::afterJudged() {
    // Only a first, not yet served false start replays the false-start clip. A second one starts
    // at once, with its penalty coming later in the run.
    if (m_falseStarts == 1 && !m_returned) {
        setState(State::FALSE_START);
        return;
    }
    setState(State::START);
    if (m_lateCrouch) {
        setEffectMode(EFFECT_PENALTY);
    }
}

void C110MPlayer::updateRunStates(const float dt) {
    updateHurdleRatio();
    if (m_verdict != NONE) {
        setState(State::JUMP_COMMANDED);
        return;
    }
    // After a second false start the acceleration is held at 0 in RUN until PENALTY_MS has passed.
    if (getState() == State::RUN && m_falseStarts == 2) {
        m_penaltyTimer += dt;
        if (m_penaltyTimer < PENALTY_MS) {
            setAcceleration(0.0f);
        }
    }
    // Distance is in hundredths of a metre, so 10450 leaves 5.5 m and RUN_TOP leans.
    const float left = 110.0f - m_distance / 100.0f;
    const bool ended = isAnimationEnded();
    // State changes wait for the clip's end, so they fall on stride boundaries. A runner still in
    // RUN at the line finishes in follow mode without a lean.
    if (getState() == State::RUN) {
        if (left <= 0.0f && ended) {
            m_finishMode = 1;
            setState(State::FINISHED);
        } else if (getSpeed() > m_topSpeed && ended) {
            setState(State::RUN_TOP);
        }
    } else {
        if (left <= LEAN_METRES && ended) {
            setState(State::LEAN);
        } else if (getSpeed() < m_topSpeed && ended) {
            setState(State::RUN);
        }
    }
}

void C110MPlayer::updateJump() {
    const auto frame = static_cast<int32_t>(getAnimationFrame());
    // The impact effect is requested on every frame in the range. A repeated request for the same
    // mode does nothing.
    if (!m_jumpPlayedOut && m_verdict == CRASHED && frame >= IMPACT_FIRST && frame <= IMPACT_LAST) {
        setEffectMode(EFFECT_IMPACT);
    }
    if (!m_jumpPlayedOut && !isAnimationEnded()) {
        return;
    }
    const State next = runAfterJump();
    // After the jump, the speed is scaled by the verdict's factor and never drops below the
    // minimum. The verdict is then cleared for the next hurdle.
    setSpeed(std::max(getSpeed() * jumpSpeedFactor(m_verdict), getMinSpeed()));
    m_verdict = NONE;
    setState(next);
}

C110MPlayer::State C110MPlayer::runAfterJump() const {
    // This uses the same formula as updateJump, so the clip chosen in handOverJump matches the
    // state set a frame later.
    const float v = std::max(getSpeed() * jumpSpeedFactor(m_verdict), getMinSpeed());
    return v < m_topSpeed ? State::RUN : State::RUN_TOP;
}

bool C110MPlayer::handOverJump(const float moved) {
    // A clearance and a crash's stumble both end where the run's cycle begins, on the left foot
    // coming down. Played out, the clip would hold its last pose until the run takes over in the
    // next frame while the rule carries the runner on, and the foot would slide: the run clip
    // takes over in this frame instead, from the share of its stride the runner has moved past
    // the jump's end, and the state follows next frame.
    if (getState() != State::JUMP || m_jumpPlayedOut || !isAnimationEnded() ||
        getModel() == nullptr) {
        return false;
    }
    const CSPBoneNoBlendAnim::_Anim_Inf& ended = getModel()->GetCurrAnmInf();
    if (!(ended.total > 0.0f)) {
        return false;
    }
    // The share is how far past the jump's end this frame's step has carried the runner. For
    // example, a step of 12 with STRIDE 120 gives 0.1, less 2 of 40 remaining gives 0.05, and the
    // result is clamped to 0..1.
    const float share = std::clamp(moved / STRIDE - ended.remaining / ended.total, 0.0f, 1.0f);
    const int32_t clip = runAfterJump() == State::RUN ? action::RUN : action::RUN_TOP;
    playAnimation(clip, true, -1.0f, share * getAnimationTotalTime(clip));
    m_jumpPlayedOut = true;
    return true;
}

void C110MPlayer::updateFinish() {
    if (m_finishMode == 1) {
        const float travel = getBonePositionByNr(0).x - m_rootStart.x;
        ZqVector3 p = getModelPosition();
        p.x = m_rootModelX + travel;
        setModelPosition(p, true);
    }
    // When a follow-mode finish ends, the camera's second stage flag is opened again. Any finish
    // stops dead, then stops or poses by side.
    if (isAnimationEnded()) {
        if (m_finishMode == 1) {
            if (CAnmAimCamera* const camera = ownCamera(); camera != nullptr) {
                camera->setStageFlags(true, false);
            }
        }
        setSpeed(0.0f);
        setAcceleration(0.0f);
        setState(m_side == NO_SIDE ? State::STOPPED : State::POSE);
    }
}

void C110MPlayer::control(const float dt) {
    switch (getState()) {
    case State::SET:
        // The director sets the runner before its step, and the set's time counts that frame.
        if (states().isSetThisFrame()) {
            states().setTime(dt);
        }
        // A runner that has not crouched by LATE_CROUCH_MS crouches now and is judged with the
        // late-crouch flag, which later raises the penalty effect.
        if (!m_crouched && !m_crash && states().time() >= LATE_CROUCH_MS) {
            crouch();
            m_lateCrouch = true;
            judgeStartNow();
        }
        controlStart(dt);
        // A crouched runner not judged by CROUCHED_TIMEOUT_MS gets a slow start.
        if (!m_judged && m_crouched && states().time() >= CROUCHED_TIMEOUT_MS) {
            m_startVerdict = START_SLOW;
            m_judged = true;
        }
        // While m_hold is set, a judged runner waits in SET.
        if (m_judged && !m_hold) {
            afterJudged();
        }
        break;
    case State::START:
        if (isAnimationEnded()) {
            setState(State::RUN_OFF);
        }
        break;
    case State::RUN_OFF:
        if (isAnimationEnded()) {
            const bool good = m_startVerdict == START_GOOD;
            m_startVerdict = START_NONE;
            setAcceleration(0.0f);
            setState(good ? State::RUN_TOP : State::RUN);
            if (m_falseStarts == 2) {
                setEffectMode(EFFECT_PENALTY);
            }
        }
        break;
    case State::RUN:
    case State::RUN_TOP:
        updateRunStates(dt);
        break;
    case State::JUMP_COMMANDED:
        // For example, with a take-off at 5000 and STRIDE 120, the runner jumps anywhere from 5000
        // to 5119 and the jump is dropped at 5120.
        if (m_takeOff <= 0.0f || m_distance >= m_takeOff + STRIDE) {
            // Dropped: past the point by a stride (or no point at all).
            m_takeOff = -1.0f;
            m_verdict = NONE;
            setState(getSpeed() < m_topSpeed ? State::RUN : State::RUN_TOP);
        } else if (m_distance >= m_takeOff) {
            setState(State::JUMP);
        }
        break;
    case State::JUMP:
        updateJump();
        break;
    case State::LEAN:
        if (isAnimationEnded()) {
            m_finishMode = 0;
            setState(State::FINISHED);
        }
        break;
    case State::FINISHED:
        updateFinish();
        break;
    case State::POSE:
        // A computer runner's pose counts as done at once, since it plays no pose clip.
        if (isAnimationEnded() || !isHuman()) {
            m_poseDone = true;
        }
        break;
    case State::FALSE_START:
        if (isAnimationEnded()) {
            // updateFoulOne waits on this flag in a battle before restarting the race.
            m_returned = true;
        }
        break;
    default:
        break;
    }
}
