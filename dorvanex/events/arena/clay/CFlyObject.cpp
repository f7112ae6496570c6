/*
 * Runs one clay target's life. setup loads the model of its colour and computes a straight path
 * between two launch points. While the round clock runs, each update first waits for the launch
 * time, then moves the target by direction times speed. Along the way it tracks whether the target
 * has entered and then left the player's view. Entering view plays the fly sound; leaving it
 * unbroken, or reaching the end of the path, reports a miss to the listener. At launch the speed
 * is derived from the previous target's speed and the shooter's streaks, and setSpeed keeps the
 * old value so a stopped target still hands its flying speed on.
 */
#include "dorvanex/events/arena/clay/CFlyObject.h"

#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/clay/CSceneShoot.h"
#include "dorvanex/events/arena/clay/CShootCamera.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"

#include <algorithm>
#include <cmath>

using namespace clay;

float CFlyObject::baseSpeed(const int32_t difficulty) {
    // Difficulty 4 and above use BASE_SPEED_HARDEST. This is both a target's starting speed and
    // the floor a miss can slow it to.
    return difficulty >= 4 ? BASE_SPEED_HARDEST : BASE_SPEED;
}

float CFlyObject::nextSpeed(const float previous, const float current, const float floor,
                            const int32_t hitStreak, const int32_t missStreak) {
    // The hit rule wins over the miss rule. If HIT_FACTOR is 1.5, previous 2.0 after six hits
    // gives 3.0 unless MAX_SPEED is lower.
    if (hitStreak > HIT_STREAK_NEEDED) {
        return std::min(previous * HIT_FACTOR, MAX_SPEED);
    }
    if (missStreak > 0) {
        return std::max(previous * MISS_FACTOR, floor);
    }
    // When no rule applies, the target keeps its own speed, not the previous target's.
    return current;
}

CFlyObject::CFlyObject(const Links& links, const int32_t index, const int32_t startPoint,
                       const int32_t endPoint, const int32_t colour, const int32_t player)
    : m_links(links), m_index(index), m_colour(colour), m_player(player), m_startPoint(startPoint),
      m_endPoint(endPoint), m_speed(baseSpeed(CGameWork::getInstance().getDifficulty())) {
    // colour indexes TARGET_MODELS in setup, so it must name a valid colour.
    ZQ_ASSERT(colour >= 0 && colour < NR_COLOURS, "colour out of range");
}

bool CFlyObject::requestResources() {
    std::vector<CResourceRequest> list;
    for (const int32_t model : manifest_row::clay::TARGET_MODELS) {
        list.push_back({model, KIND_MODEL});
    }
    // The {-1, KIND_NONE} entry ends the list, since requestList receives only a pointer.
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CFlyObject::setup() {
    // A failed load leaves the target in MADE, which update skips, so it never launches.
    if (!load(manifest_row::clay::TARGET_MODELS[m_colour])) {
        return false;
    }
    setShadowEnable(true);
    m_state.set(State::WAITING);
    setDrawEnable(true);
    initFlight();
    return true;
}

void CFlyObject::initFlight() {
    const CSceneShoot* const scene = m_links.range;
    // Without a range, both ends are the origin.
    const ZqVector3 start =
        scene != nullptr ? scene->getLaunchPoint(static_cast<uint32_t>(m_startPoint)) : ZqVector3();
    const ZqVector3 end =
        scene != nullptr ? scene->getLaunchPoint(static_cast<uint32_t>(m_endPoint)) : ZqVector3();
    setScale(1.0f, 1.0f, 1.0f);
    setTrans(start);
    m_dir = end - start;
    m_remaining = m_dir.length();
    // The direction is made unit length so speed is distance per update; a zero-length path keeps
    // a zero direction instead of dividing by zero.
    m_dir = m_remaining > 0.0f ? m_dir * (1.0f / m_remaining) : ZqVector3(0.0f, 0.0f, 0.0f);
    m_launchTime = launchTime(static_cast<uint32_t>(m_index));
}

void CFlyObject::shatter() {
    m_state.set(State::BROKEN);
}

void CFlyObject::missByShot() {
    m_state.set(State::MISSED);
}

void CFlyObject::enterState(const State state) {
    // A broken target stops through setSpeed, so its last flying speed stays in m_lastSpeed for
    // the next target to read.
    if (state == State::BROKEN) {
        setSpeed(0.0f);
        setDrawEnable(false);
    }
}

void CFlyObject::setSpeed(const float speed) {
    // The speed before the change is kept; launch reads it from a previous target that has
    // stopped.
    m_lastSpeed = m_speed;
    m_speed = speed;
}

bool CFlyObject::isInView() const {
    return m_links.camera != nullptr && m_links.camera->isPointInView(getTrans(), m_player);
}

void CFlyObject::move() {
    const ZqVector3 step = m_dir * m_speed;
    // m_remaining drops by the step length, so the target counts as arrived once it has gone past
    // its end point, not on reaching it.
    m_remaining -= step.length();
    setTrans(getTrans() + step);
}

void CFlyObject::miss() {
    m_state.set(State::MISSED);
    if (m_links.listener != nullptr) {
        m_links.listener->onTargetMissed(*this);
    }
}

void CFlyObject::finish() {
    setSpeed(0.0f);
    setDrawEnable(false);
    m_state.set(State::DONE);
}

void CFlyObject::launch() {
    setDrawEnable(true);
    if (m_links.listener != nullptr) {
        m_links.listener->onTargetLaunched(*this);
    }
    // The first target keeps its base speed. Later ones read the previous target's last flying
    // speed if it has stopped, its current speed if it is flying, else 0.
    if (m_index > 0) {
        const CFlyObject* const before = m_links.previous;
        float previous = 0.0f;
        if (before != nullptr) {
            const State s = before->getState();
            previous = s == State::BROKEN || s == State::MISSED || s == State::DONE
                           ? before->getLastSpeed()
                       : s == State::FLYING ? before->getSpeed()
                                            : 0.0f;
        }
        const clay::Streaks* const streaks = m_links.streaks;
        const int32_t hits = streaks != nullptr ? streaks->hits : 0;
        const int32_t misses = streaks != nullptr ? streaks->misses : 0;
        const float floor = baseSpeed(CGameWork::getInstance().getDifficulty());
        const float speed = nextSpeed(previous, m_speed, floor, hits, misses);
        // setSpeed runs only when a streak rule applies, so otherwise m_lastSpeed is left
        // untouched.
        if (hits > HIT_STREAK_NEEDED || misses > 0) {
            setSpeed(speed);
        }
    }
    m_state.set(State::FLYING);
}

void CFlyObject::update(float) {
    // Nothing happens before setup, without a clock, or while the round is not running.
    if (m_links.clock == nullptr || m_state.is(State::MADE) || !m_links.clock->running) {
        return;
    }
    switch (m_state.get()) {
    case State::WAITING:
        // Launched this frame, it moves from the next.
        if (m_links.clock->ms >= static_cast<float>(m_launchTime)) {
            launch();
        }
        break;
    case State::FLYING:
        move();
        // The view checks form an if/else, so a target cannot enter and leave view in one update.
        // A target that leaves view is missed but keeps moving to the end of its path.
        if (m_viewState == UNSEEN && isInView()) {
            m_viewState = IN_VIEW;
            EventSound::playSe(SOUNDS[SOUND_FLY]);
        } else if (m_viewState == IN_VIEW && !isInView()) {
            miss();
            m_viewState = LEFT_VIEW;
        }
        // A path that ends before the target has left the view (or was ever in it) would
        // leave it flying for ever: it counts as missed and is done.
        if (m_state.is(State::FLYING) && isArrived()) {
            miss();
            finish();
        }
        break;
    case State::MISSED:
        // A missed target, whether it left view or was shot with the wrong colour, flies on and
        // finishes at the end with no further report.
        move();
        if (isArrived()) {
            finish();
        }
        break;
    default:
        break;
    }
}
