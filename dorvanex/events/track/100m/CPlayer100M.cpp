// The run every 100 m runner shares: states and clips, start steps, the tap speed model and its
// gears, the dip, the line and the slow-down. The human and computer controls are in
// CPlayer100M_control.cpp.
#include "dorvanex/events/track/100m/CPlayer100M.h"

#include "dorvanex/core/render/GameDebug.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CSPBoneNoBlendAnim.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sprint100m;
using namespace track_race;

namespace {

// The clips' sound events: the shared clips', then the start steps' and the gears'.
constexpr TrackRunnerSounds::SharedRows SHARED_SOUND_EVENTS = TrackRunnerSounds::sharedRows(
    {action::MARKS, action::DIP, action::SLOW_DOWN, action::ROOT_FOLLOW},
    {common_sound::STARTING_BLOCKS, SOUNDS[SOUND_STEP_LEFT_MAN], SOUNDS[SOUND_STEP_LEFT_WOMAN],
     SOUNDS[SOUND_STEP_RIGHT_MAN], SOUNDS[SOUND_STEP_RIGHT_WOMAN]});
constexpr const char16_t* LEFT_M = SOUNDS[SOUND_STEP_LEFT_MAN];
constexpr const char16_t* LEFT_W = SOUNDS[SOUND_STEP_LEFT_WOMAN];
constexpr const char16_t* RIGHT_M = SOUNDS[SOUND_STEP_RIGHT_MAN];
constexpr const char16_t* RIGHT_W = SOUNDS[SOUND_STEP_RIGHT_WOMAN];
constexpr TrackRunnerSounds::Row SOUND_EVENTS[] = {
    {action::STEP_1, 13, RIGHT_M, RIGHT_W},
    {action::STEP_2_GOOD, 17, LEFT_M, LEFT_W},
    {action::STEP_2_GOOD, 37, RIGHT_M, RIGHT_W},
    {action::STEP_2_NORMAL, 14, LEFT_M, LEFT_W},
    {action::STEP_2_NORMAL, 28, RIGHT_M, RIGHT_W},
    // One left and one right step in each gear clip (36, 30, 24, 12 and 12 frames).
    {action::GEAR_1, 2, LEFT_M, LEFT_W},
    {action::GEAR_1, 20, RIGHT_M, RIGHT_W},
    {action::GEAR_2, 2, LEFT_M, LEFT_W},
    {action::GEAR_2, 17, RIGHT_M, RIGHT_W},
    {action::GEAR_3, 2, LEFT_M, LEFT_W},
    {action::GEAR_3, 14, RIGHT_M, RIGHT_W},
    {action::GEAR_2_TO_3, 2, LEFT_M, LEFT_W},
    {action::GEAR_2_TO_3, 8, RIGHT_M, RIGHT_W},
    {action::GEAR_3_TO_2, 2, LEFT_M, LEFT_W},
    {action::GEAR_3_TO_2, 8, RIGHT_M, RIGHT_W},
};
static_assert(std::size(SOUND_EVENTS) == 15);

constexpr float HEAD_TOP = 60.0f;
constexpr float EFFECT_GEAR_X = 30.0f;
constexpr float EFFECT_GEAR_Y = 10.0f;
constexpr float EFFECT_GEAR_3_X = 25.0f;
constexpr float MIN_SLOW_MOVE = 1.0f;

bool isGear(const CPlayer100M::State s) {
    return s >= CPlayer100M::State::GEAR_1 && s <= CPlayer100M::State::GEAR_3_TO_2;
}

} // namespace

CPlayer100M::CPlayer100M(const int32_t character, CGameDirector* const director,
                         const EventButtons& buttons)
    : CEventPlayer(sprint100m::RUNNER_STATES, State::POSE, character, director, buttons) {}

bool CPlayer100M::load() {
    if (m_refused) {
        return false;
    }
    if (getModel() != nullptr) {
        return true;
    }
    if (!CPlayerBase::load()) {
        return false;
    }
    float minimum = 0.0f;
    float maximum = 0.0f;
    const float l18 = getAnimationTotalFrames(action::GEAR_1);
    const float l20 = getAnimationTotalFrames(action::GEAR_3);
    if (!calcSpeedLimits(l18, l20, minimum, maximum)) {
        debugPrintf(u"100m runner %d: gear clips of %d and %d frames give no speed limits",
                    static_cast<int32_t>(getPlayerNo()), static_cast<int32_t>(l18),
                    static_cast<int32_t>(l20));
        m_refused = true;
        return false;
    }
    setMinSpeed(minimum);
    setMaxSpeed(maximum);
    m_sounds.bind(*this, {SHARED_SOUND_EVENTS, SOUND_EVENTS});
    return true;
}

ZqVector3 CPlayer100M::getHeadTopPosition() const {
    ZqVector3 p = getBonePosition("Head");
    p.y += HEAD_TOP;
    return p;
}

int32_t CPlayer100M::getAction() {
    if (m_pendingAction >= 0 && getCurrentAnimation() != nullptr &&
        getCurrentAnimation() == findAnimation(m_pendingAction)) {
        m_action = m_pendingAction;
        m_pendingAction = -1;
    }
    return m_action;
}

float CPlayer100M::getCycleFrames() const {
    // v = frames / (speed x frames / 60 / 4) whatever the clip: 240 / speed.
    const float rate = getAnimationRate();
    return rate > 0.0f ? getAnimationTotalFrames() / rate : INFINITY;
}

void CPlayer100M::playAction(const int32_t action, const bool loop) {
    m_pendingAction = -1;
    m_action = action;
    playAnimation(action, loop);
}

void CPlayer100M::queueAction(const int32_t action, const bool loop) {
    m_pendingAction = action;
    m_pendingLoop = loop;
    addAnimation(action, loop);
}

void CPlayer100M::setState(const State state) {
    if (states().is(state) && m_stateEntered && !isAnimationEnded()) {
        return;
    }
    m_stateEntered = true;
    states().reenter(state);
}

void CPlayer100M::enterState(const State state) {
    const bool battle = isBattle();
    switch (state) {
    case State::POSE:
        playAction(action::POSE, true);
        break;
    case State::AT_BLOCKS:
        playAction(action::STAND, true);
        break;
    case State::INTRO:
        playAction(action::INTRO, false);
        break;
    case State::ON_MARKS:
        playAction(action::MARKS, false);
        setSpeed(0.0f);
        break;
    case State::SET:
        break;
    case State::STEP_1:
        playAction(action::STEP_1, false);
        break;
    case State::STEP_2:
        playAction(m_goodStart != 0 ? action::STEP_2_GOOD : action::STEP_2_NORMAL, false);
        break;
    case State::FALSE_START:
        stopAllEffects();
        playAction(action::FOUL, false);
        break;
    case State::DIP:
        if (getAction() != action::GEAR_1) {
            playAction(action::DIP, false);
            // The dip takes half a run cycle.
            const float half = m_dipCycle / 2.0f;
            if (half > 0.0f) {
                setAnimationRate(getAnimationTotalFrames() / half);
            }
        }
        stopAllEffects();
        break;
    case State::SLOW_DOWN:
    case State::ROOT_FOLLOW: {
        const float rate = getAnimationRate();
        playAction(state == State::SLOW_DOWN ? action::SLOW_DOWN : action::ROOT_FOLLOW, false);
        setAnimationRate(rate);
        m_slowDown = false;
        break;
    }
    case State::STOPPED:
        break;
    case State::GEAR_1:
    case State::GEAR_2:
    case State::GEAR_3: {
        constexpr int32_t ACTIONS[] = {action::GEAR_1, action::GEAR_2, action::GEAR_3};
        setAnimationLoop(false);
        queueAction(ACTIONS[static_cast<int32_t>(state) - static_cast<int32_t>(State::GEAR_1)],
                    true);
        break;
    }
    case State::GEAR_2_TO_3:
    case State::GEAR_3_TO_2:
        setAnimationLoop(false);
        queueAction(state == State::GEAR_2_TO_3 ? action::GEAR_2_TO_3 : action::GEAR_3_TO_2, false);
        break;
    case State::WIN:
        playAction(m_winVariant == 1 || battle ? action::WIN_RECORD : action::WIN, false);
        playFaceSequence(2, true);
        break;
    case State::DEFEAT: {
        int32_t clip = action::DEFEAT_1;
        if (m_place == 1) {
            clip = battle ? action::DEFEAT_3 : action::DEFEAT_1;
        } else if (m_place == 2) {
            clip = action::DEFEAT_2;
        } else if (m_place == 3) {
            clip = action::DEFEAT_3;
        }
        playAction(clip, false);
        playFaceSequence(7, true);
        break;
    }
    }
}

void CPlayer100M::startRun(const int32_t goodStart) {
    m_steps = 0;
    m_distance = 0.0f;
    m_crossed = false;
    m_dipFlag = 1.0f;
    setSpeed(0.0f);
    setAcceleration(0.0f);
    m_goodStart = goodStart;
    m_startStepDistance = -1.0f;
    setAnimationRate(1.0f);
    m_stateEntered = false;
    setState(State::STEP_1);
}

void CPlayer100M::advance(const float units) {
    shift(units);
    m_distance += units;
}

void CPlayer100M::update(const float dt) {
    const float from = m_distance;
    CPlayerBase::update(dt);
    const int32_t before = m_action;
    m_clipJustBegun = m_pendingAction >= 0 && getAction() != before;
    // A clip played once stays ended until the next begins: its end counts once.
    if (!isAnimationEnded()) {
        m_endCounted = false;
    }
    switch (getState()) {
    case State::STEP_1:
    case State::STEP_2:
        updateStartSteps(dt);
        break;
    case State::SLOW_DOWN:
    case State::ROOT_FOLLOW:
        updateSlowDown(dt);
        break;
    case State::DIP:
    case State::GEAR_1:
    case State::GEAR_2:
    case State::GEAR_3:
    case State::GEAR_2_TO_3:
    case State::GEAR_3_TO_2:
        updateRun(dt);
        break;
    default:
        break;
    }
    handOverRunClip(m_distance - from);
}

void CPlayer100M::handOverRunClip(const float moved) {
    // The run's clips are one cycle each, from the left foot's footfall to the next. The one
    // that follows a clip played out starts from the share of its cycle the runner's movement
    // has reached past the end of the one before, in the frame that one ended, rather than
    // from its start a frame later: its foot coming down stays where it came down.
    if (!isAnimationEnded() || getModel() == nullptr) {
        return;
    }
    const CSPBoneNoBlendAnim::_Anim_Inf& ended = getModel()->GetCurrAnmInf();
    if (ended.loopMode != 0 || !(ended.total > 0.0f)) {
        return;
    }
    if (!m_clipJustBegun && m_pendingAction < 0) {
        return;
    }
    float remaining = ended.remaining;
    if (remaining < 0.0f) {
        remaining = ended.total - std::fmod(ended.total - remaining, ended.total);
    }
    const float share = std::clamp(moved / CYCLE_UNITS - remaining / ended.total, 0.0f, 1.0f);
    if (m_clipJustBegun) {
        // The queued clip began at its start this frame; any queued after it stay queued.
        getModel()->setTime(share * getAnimationTotalTime());
        return;
    }
    // The clip played out before the one that follows it was queued.
    const int32_t next = m_pendingAction;
    m_pendingAction = -1;
    m_action = next;
    playAnimation(next, m_pendingLoop, -1.0f, share * getAnimationTotalTime(next));
}

bool CPlayer100M::cycleEndMovement(float& movement) const {
    if (!isAnimationEnded() || getModel() == nullptr) {
        return false;
    }
    const CSPBoneNoBlendAnim::_Anim_Inf& ended = getModel()->GetCurrAnmInf();
    if (ended.loopMode != 0 || !(ended.total > 0.0f)) {
        return false;
    }
    // The model's time counts every loop played: a gear's cycle let run out after looping ends
    // in its last loop, and what it leaves is the rest of that loop, not less by every loop
    // before it, which would send the runner back metres.
    float remaining = ended.remaining;
    if (remaining < 0.0f) {
        remaining = ended.total - std::fmod(ended.total - remaining, ended.total);
    }
    // The dip's clip, played at several times a gear's rate, moves the runner 800 units at its
    // own pace; scaled by that rate as well, the rest of it would carry the runner up to twice a
    // frame's move of the dip, well over a metre in one frame at the line.
    if (getState() == State::DIP && m_action != action::GEAR_1) {
        movement = remaining / ended.total * 4.0f * 200.0f;
        return true;
    }
    movement = remaining / ended.total * CYCLE_UNITS * ended.speed;
    return true;
}

void CPlayer100M::updateStartSteps(const float dt) {
    setAcceleration(0.0f);
    const float length = getAnimationTotalTime();
    if (!(length > 0.0f)) {
        return;
    }
    if (getState() == State::STEP_1) {
        if (m_startStepDistance < 0.0f) {
            m_startStepDistance = START_STEP_END_X - getModelPosition().x;
        }
        if (!m_foul) {
            setSpeed(m_startStepDistance / 100.0f / (length / 1000.0f));
        }
        if (isAnimationEnded()) {
            setAnimationRate(1.0f);
            setState(State::STEP_2);
            return;
        }
        advance(m_startStepDistance * dt / length);
        return;
    }
    if (!m_foul) {
        setSpeed(CYCLE_METRES / (length / 1000.0f));
    }
    float movement = CYCLE_UNITS * dt / length;
    if (updateStepCount()) {
        cycleEndMovement(movement);
        advance(movement);
        setState(m_goodStart != 0 ? State::GEAR_1 : State::GEAR_2);
        return;
    }
    advance(movement);
}

bool CPlayer100M::updateStepCount() {
    if (!isAnimationEnded() || m_endCounted) {
        return false;
    }
    m_endCounted = true;
    const bool dipClip = getState() == State::DIP && m_action != action::GEAR_1;
    m_steps += dipClip ? 4 : 2;
    return true;
}

float CPlayer100M::moveForward(const float dt) {
    const float length = getAnimationTotalTime();
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    const float k = getState() == State::DIP && m_action != action::GEAR_1 ? 4.0f : 2.0f;
    float movement = dt / length * k * 200.0f * getAnimationRate();
    if (updateStepCount()) {
        cycleEndMovement(movement);
    }
    advance(movement);
    return movement;
}

void CPlayer100M::updateRun(const float dt) {
    const State state = getState();
    if (state == State::DIP) {
        setAcceleration(0.0f);
    }
    updateSpeed(dt);
    if (isGear(state)) {
        const float seconds = getAnimationTotalTime() / 1000.0f;
        setAnimationRate(getSpeed() * seconds / CYCLE_METRES);
        testGear();
    }
    moveForward(dt);
    testLine();
}

void CPlayer100M::toGear(const State state) {
    setState(state);
    playGearEffects(state);
}

void CPlayer100M::playGearEffects(const State state) {
    const ZqVector3 at = getModelPosition();
    switch (state) {
    case State::GEAR_2:
    case State::GEAR_2_TO_3:
    case State::GEAR_3_TO_2:
        playEffect(effect::GEAR, false,
                   ZqVector3(at.x + EFFECT_GEAR_X, at.y + EFFECT_GEAR_Y, at.z));
        break;
    case State::GEAR_3: {
        const float rate = getAnimationRate();
        if (!m_highSpeed && rate >= HIGH_SPEED_ON) {
            m_highSpeed = true;
        } else if (m_highSpeed && rate < HIGH_SPEED_OFF) {
            m_highSpeed = false;
        }
        if (m_highSpeed) {
            playEffect(effect::GEAR_3_FAST, false, at);
        } else {
            playEffect(effect::GEAR_3, false, ZqVector3(at.x + EFFECT_GEAR_3_X, at.y, at.z));
        }
        break;
    }
    default:
        break;
    }
}

void CPlayer100M::testGear() {
    // The gear's own clip decides; a queued one that has not begun yet does not.
    constexpr int32_t OWN_CLIP[] = {action::GEAR_1, action::GEAR_2, action::GEAR_3,
                                    action::GEAR_2_TO_3, action::GEAR_3_TO_2};
    const State state = getState();
    if (getAction() !=
        OWN_CLIP[static_cast<int32_t>(state) - static_cast<int32_t>(State::GEAR_1)]) {
        return;
    }
    const State next = gearAfter(state, getCycleFrames(), isAnimationEnded() && !m_clipJustBegun);
    if (next == state) {
        return;
    }
    if (state == State::GEAR_2_TO_3 || state == State::GEAR_3_TO_2) {
        setAnimationRate(1.0f);
    }
    if (next == State::GEAR_1) {
        stopAllEffects();
    }
    if (isHuman() && state == State::GEAR_1) {
        EventSound::playSe(common_sound::SPEED_UP);
    } else if (isHuman() && state == State::GEAR_2 && next == State::GEAR_2_TO_3) {
        EventSound::playSe(common_sound::RUN_FAST);
    }
    toGear(next);
}

void CPlayer100M::testLine() {
    if (m_steps >= DIP_STEPS && m_dipFlag == 1.0f) {
        m_dipFlag = 0.0f;
        m_dipCycle = getCycleFrames();
        getAction();
        setState(State::DIP);
    }
    if (m_steps >= LINE_STEPS && !m_crossed) {
        m_crossed = true;
    }
    if (m_crossed && getState() == State::DIP && isAnimationEnded() && !m_clipJustBegun) {
        setState(getAction() == action::GEAR_1 ? State::ROOT_FOLLOW : State::SLOW_DOWN);
    }
}

void CPlayer100M::updateSlowDown(const float dt) {
    const bool follow = getState() == State::ROOT_FOLLOW;
    if (!m_slowDown) {
        m_slowDown = true;
        setAnimationRate(1.0f);
        if (follow) {
            setAcceleration(0.0f);
            m_slowStart = getBonePositionByNr(0);
            m_slowX = getModelPosition().x;
            // The camera holds its aim where the run left it: a locked aim with its stages still
            // open would climb by the height offset every frame and turn the view to the sky.
            if (CAnmAimCamera* const camera = ownCamera(); camera != nullptr) {
                camera->setAimLocked(true);
                camera->setStageFlags(true, true);
            }
        } else {
            const float half = getAnimationTotalTime() / 2.0f / 1000.0f;
            setAcceleration(half > 0.0f ? -getSpeed() / half : 0.0f);
        }
    }
    if (follow) {
        const float travel = getBonePositionByNr(0).x - m_slowStart.x;
        const float x = m_slowX + travel;
        if (isAnimationEnded()) {
            ZqVector3 p = getModelPosition();
            p.x = x;
            setModelPosition(p, true);
        }
    } else if (getSpeed() > 0.0f) {
        const float t = dt / 1000.0f;
        const float a = getAcceleration();
        const float v = getSpeed();
        const float movement = (a / 2.0f * t * t + v * t) * 100.0f;
        if (movement < MIN_SLOW_MOVE) {
            setSpeed(0.0f);
            setAcceleration(0.0f);
        } else {
            setSpeed(v + a * t);
            advance(movement);
        }
    }
    if (isAnimationEnded()) {
        setSpeed(0.0f);
        setAcceleration(0.0f);
        if (CAnmAimCamera* const camera = ownCamera(); camera != nullptr) {
            camera->setStageFlags(true, false);
        }
        playAction(follow ? action::STOPPED_FOLLOW : action::STOPPED_SLOW, true);
        // Stopped in the clip's last pose: no entry action.
        states().follow(State::STOPPED);
    }
}
