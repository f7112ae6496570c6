/*
 * Drives the javelin event's cameras: it requests the camera animations, builds a debug camera,
 * the animated setups, one free look-at camera per view and the end camera, and draws two
 * different flight patterns for the two attempts. setSetup and endShot play animated shots, while
 * startFlightShot, followShot and apexShot steer the look-at camera after the spear each frame.
 * Player 0's camera goes through the director, any other through the manager's sub camera;
 * m_current, m_shot and m_eye keep each view's state between calls. prepare must run before any
 * shot.
 */
#include "dorvanex/events/track/javelin/CJavelinCamera.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <cmath>

namespace {

// A battle's view is half the 4:3 frame's width, so 4/3 halved.
constexpr float ASPECT_SINGLE = 4.0f / 3.0f;
constexpr float ASPECT_BATTLE = 2.0f / 3.0f;
// Camera indices in creation order.
constexpr int32_t END_SINGLE = 7;
// Creation order in battle: debug 0, setup 1, the four doubled setups 2 to 9, look-at cameras 10
// and 11, end 12; single mode ends at 7 the same way.
constexpr int32_t END_BATTLE = 12;
// Shot distances (cm).
constexpr float APEX_DROP = 500.0f;
constexpr float MIN_EYE_Y = 300.0f;
constexpr float FAR_SIDE_Z = 4000.0f;
constexpr float BEHIND = 650.0f;
constexpr float AHEAD = 400.0f;
constexpr float AHEAD_GROWTH = 250.0f;
constexpr float AHEAD_EYE_Z = 50.0f;
constexpr float APEX_SHORT = 500.0f;
constexpr float APEX_EYE_Y = 215.0f;
const ZqVector3 UP(0.0f, 1.0f, 0.0f);

CCameraManager* cameras() {
    return CCameraManager::getInstance();
}

ZqVector3 sub(const ZqVector3& a, const ZqVector3& b) {
    return ZqVector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

ZqVector3 normalised(const ZqVector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged, so callers get no division by zero.
    return length > 0.0f ? ZqVector3(v.x / length, v.y / length, v.z / length) : v;
}

} // namespace

// Where the debug camera stands.
const ZqVector3 CJavelinCamera::BASE_POINT(-7542.0f, 100.0f, -700.0f);
// The wide shot's eye stands beside the runway just behind the throwing line, at a man's
// height, and looks up at the rise against the far stands and the sky: the stadium is built to
// be seen from the field, not from above its stands. The follow shots look down on the spear
// from behind and above it, far enough that the spring's lag keeps it in the picture.
const ZqVector3 CJavelinCamera::SIDE_POINT(-5100.3f, 215.0f, 428.8f);
const ZqVector3 CJavelinCamera::FOLLOW_OFFSET(-300.0f, 700.0f, 600.0f);
const float CJavelinCamera::MID_RISE = 4000.0f;
// Behind the landed spear and above it, looking down the field past it: the sector's lines and
// the distance arcs on either side of it stand in the picture.
const ZqVector3 CJavelinCamera::LANDING_OFFSET(-1000.0f, 450.0f, 350.0f);
// Ten points paired by index with EMITTER_YAWS below.
const ZqVector3 CJavelinCamera::EMITTERS[10] = {
    {-9772.4f, 570.7f, 985.5f},  {-9377.1f, 572.1f, -2391.0f}, {-4685.5f, 570.7f, -6022.0f},
    {0.0f, 1700.0f, -6022.0f},   {4685.5f, 610.7f, -6022.0f},  {3730.0f, 1700.0f, -6022.0f},
    {9313.3f, 610.7f, -2360.1f}, {8734.0f, 1700.0f, -3657.0f}, {9313.3f, 610.7f, 2860.1f},
    {8734.0f, 1700.0f, 3657.0f}};
const float CJavelinCamera::EMITTER_YAWS[10] = {-1.414f,   -2.041593f, 3.141593f, 3.141593f,
                                                3.141593f, 3.141593f,  2.041593f, 2.041593f,
                                                1.414f,    1.414f};

CJavelinCamera::CJavelinCamera(CGameDirector& director, const bool battle,
                               std::function<uint32_t()> draw)
    : m_director(director), m_battle(battle), m_draw(std::move(draw)) {
    // A supplied draw replaces the game's generator, so the two patterns follow it.
    if (!m_draw) {
        m_draw = [] { return getGameRandom(); };
    }
}

CJavelinCamera::~CJavelinCamera() = default;

void CJavelinCamera::requestResources() const {
    const int32_t* const rows =
        m_battle ? manifest_row::javelin::CAMERAS_BATTLE : manifest_row::javelin::CAMERAS_SINGLE;
    CResourceRequest list[7] = {};
    for (uint32_t i = 0; i < 6; ++i) {
        list[i] = {rows[i], KIND_CAMERA_ANIMATION};
    }
    // The {0, KIND_NONE} entry ends the list for requestList.
    list[6] = {0, KIND_NONE};
    CResourceManager::getInstance()->requestList(list, CResourceManager::BANK_CHAPTER);
}

void CJavelinCamera::prepare() {
    CCameraManager* const manager = cameras();
    const float aspect = m_battle ? ASPECT_BATTLE : ASPECT_SINGLE;
    if (CBaseCamera* const base = manager->createCamera(CCameraManager::KIND_DEBUG);
        base != nullptr) {
        base->setTrans(BASE_POINT);
    }
    // Each animated camera gets the mode's aspect and its manifest row; a failed creation is
    // skipped.
    const auto animated = [&](const int32_t row) {
        if (auto* const camera =
                static_cast<CCameraAnm*>(manager->createCamera(CCameraManager::KIND_ANIMATION));
            camera != nullptr) {
            camera->setAspect(aspect);
            camera->loadAnimation(row);
        }
    };
    const int32_t* const rows =
        m_battle ? manifest_row::javelin::CAMERAS_BATTLE : manifest_row::javelin::CAMERAS_SINGLE;
    animated(rows[0]);
    for (uint32_t i = 1; i < 5; ++i) {
        animated(rows[i]);
        // In battle each setup is built twice, one per player, which setupIndex relies on.
        if (m_battle) {
            animated(rows[i]);
        }
    }
    for (uint32_t p = 0; p < (m_battle ? 2u : 1u); ++p) {
        // The index is read before creating, so it is the new camera's; it falls back to -1 when
        // creation fails.
        m_lookAt[p] = static_cast<int32_t>(manager->getNrCameras());
        if (CBaseCamera* const camera = manager->createCamera(CCameraManager::KIND_PRO);
            camera != nullptr) {
            camera->setPerspectiveFov(FOV, aspect, NEAR, FAR);
        } else {
            m_lookAt[p] = -1;
        }
    }
    m_end = static_cast<int32_t>(manager->getNrCameras());
    animated(rows[5]);
    // The second attempt's pattern is one of the four the first left.
    const uint32_t first = m_draw() % NR_PATTERNS;
    uint32_t second = m_draw() % (NR_PATTERNS - 1);
    if (second >= first) {
        ++second;
    }
    m_pattern[0] = static_cast<int32_t>(first);
    m_pattern[1] = static_cast<int32_t>(second);
}

int32_t CJavelinCamera::setupIndex(const int32_t n, const uint32_t player) const {
    // Example: setup 3 is index 3 in single mode, and 4 or 5 for players 0 and 1 in battle.
    return m_battle ? 2 * n - 2 + static_cast<int32_t>(player) : n;
}

void CJavelinCamera::setSetup(const int32_t n, const bool rewind, const uint32_t player,
                              const bool loop) {
    ZQ_ASSERT(player < 2, "player out of range");
    const int32_t index = setupIndex(n, player);
    // An index past the cameras made leaves every state as it was.
    if (index < 0 || static_cast<uint32_t>(index) >= cameras()->getNrCameras()) {
        return;
    }
    if (player == 0) {
        m_director.setCamera(index);
    } else {
        cameras()->setSubCamera(static_cast<uint32_t>(index));
    }
    m_current[player] = index;
    m_shot[player] = SHOT_ANIMATED;
    // The animation restarts at normal speed; loop mode 1 loops and 0 plays once.
    if (CCameraAnm* const camera = getAnimated(player); camera != nullptr) {
        if (rewind) {
            camera->rewind();
        }
        camera->setLoopMode(loop ? 1 : 0);
        camera->setSpeed(1.0f);
        camera->play();
    }
}

CCameraAnm* CJavelinCamera::getAnimated(const uint32_t player) const {
    ZQ_ASSERT(player < 2, "player out of range");
    const int32_t index = m_current[player];
    // Index 0 is the debug camera and the look-at indices hold free cameras, so neither is treated
    // as animated.
    if (index <= 0 || index == m_lookAt[0] || index == m_lookAt[1]) {
        return nullptr;
    }
    return static_cast<CCameraAnm*>(cameras()->getCamera(static_cast<uint32_t>(index)));
}

CProCamera* CJavelinCamera::getLookAt(const uint32_t player) const {
    const int32_t index = m_lookAt[viewOf(m_battle, player)];
    return index < 0 ? nullptr
                     : static_cast<CProCamera*>(cameras()->getCamera(static_cast<uint32_t>(index)));
}

void CJavelinCamera::hold(const uint32_t player) {
    if (CCameraAnm* const camera = getAnimated(player); camera != nullptr) {
        camera->hold();
    }
}

void CJavelinCamera::release(const uint32_t player) {
    if (CCameraAnm* const camera = getAnimated(player); camera != nullptr) {
        camera->play();
    }
}

void CJavelinCamera::setRate(const float rate, const uint32_t player) {
    if (CCameraAnm* const camera = getAnimated(player); camera != nullptr) {
        camera->setSpeed(rate);
    }
}

void CJavelinCamera::look(const uint32_t player, const ZqVector3& eye, const ZqVector3& at,
                          const bool immediate) {
    // The hook sees every requested view, even when no look-at camera exists.
    if (m_hook) {
        m_hook(eye, at);
    }
    if (CProCamera* const camera = getLookAt(player); camera != nullptr) {
        camera->lookAtTarget(eye, at, UP, immediate);
    }
}

void CJavelinCamera::startFlightShot(const int32_t pattern, const uint32_t player,
                                     const CJavelinSpear& spear) {
    const uint32_t p = viewOf(m_battle, player);
    const int32_t index = m_lookAt[p];
    // A failed look-at camera still records the pattern, but nothing is switched.
    if (index >= 0) {
        if (p == 0) {
            m_director.setCamera(index);
        } else {
            cameras()->setSubCamera(static_cast<uint32_t>(index));
        }
        m_current[p] = index;
    }
    m_shot[p] = pattern;
    CProCamera* const camera = getLookAt(p);
    // Pattern 0 keeps the camera's current gains; the others use the follow spring.
    if (camera != nullptr && pattern != 0) {
        camera->setGains(FOLLOW_STIFFNESS, FOLLOW_DAMPING);
    }
    switch (pattern) {
    case 0: {
        const ZqVector3& apex = spear.getApex();
        // Aims 500 cm below the apex, but never below 500: an apex at 1200 gives 700, one at 400
        // gives 500.
        const float y = apex.y > APEX_DROP ? apex.y - APEX_DROP : APEX_DROP;
        m_eye[p] = SIDE_POINT;
        look(p, SIDE_POINT, ZqVector3(apex.x, y, apex.z), true);
        break;
    }
    case 1:
    case 2:
    case 4:
        followShot(p, spear, true);
        break;
    case 3: {
        const ZqVector3 grip = spear.getGrip();
        // Pattern 3 starts level with the grip at the apex height, 650 cm out in z.
        m_eye[p] = ZqVector3(grip.x, spear.getApex().y, BEHIND);
        look(p, m_eye[p], grip, true);
        break;
    }
    case PATTERN_SHAKE: {
        m_shakeFrames = SHAKE_FRAMES;
        // The shot ahead of the spear looks back down on the grass it lands on, steeply and
        // close: the landing is shown from behind instead, with the field it went down.
        const ZqVector3 grip = spear.getGrip();
        // The eye moves only if it is ahead of the grip in x; otherwise the shake works from the
        // eye the flight left.
        if (m_eye[p].x > grip.x) {
            m_eye[p] = ZqVector3(grip.x + LANDING_OFFSET.x, grip.y + LANDING_OFFSET.y,
                                 grip.z + LANDING_OFFSET.z);
            look(p, m_eye[p], grip, true);
        }
        break;
    }
    default:
        break;
    }
}

void CJavelinCamera::followShot(const uint32_t player, const CJavelinSpear& spear,
                                const bool immediate) {
    const uint32_t p = viewOf(m_battle, player);
    const ZqVector3 grip = spear.getGrip();
    const ZqVector3& position = spear.getPosition();
    // Unhandled patterns keep the last eye, so the view holds still.
    ZqVector3 eye = m_eye[p];
    ZqVector3 at = grip;
    switch (m_shot[p]) {
    case 1:
        eye =
            ZqVector3(grip.x + FOLLOW_OFFSET.x, grip.y + FOLLOW_OFFSET.y, grip.z + FOLLOW_OFFSET.z);
        eye.y = std::max(eye.y, MIN_EYE_Y);
        break;
    case 2: {
        at = position;
        const ZqVector3 away = normalised(
            sub(position, ZqVector3(spear.getMid().x, spear.getMid().y + MID_RISE, FAR_SIDE_Z)));
        eye = ZqVector3(position.x - away.x * BEHIND, position.y - away.y * BEHIND,
                        position.z - away.z * BEHIND);
        break;
    }
    case 3: {
        // Once past the apex time this shot stops updating and the view freezes.
        if (spear.hasPassedApexTime()) {
            return;
        }
        ZqVector3 camera(0.0f, 0.0f, 0.0f);
        if (const CProCamera* const c = getLookAt(p); c != nullptr) {
            c->getTrans(camera);
        }
        // The eye closes two thirds of the gap each frame: camera x 0 and grip x 3000 give 2000.
        eye = ZqVector3(camera.x + (grip.x - camera.x) * 2.0f / 3.0f, spear.getApex().y, BEHIND);
        break;
    }
    case 4: {
        // t is the share of the apex time flown; ahead grows from 400 and is capped at 650, so
        // half way gives 525.
        const float t = spear.getApexTime() > 0.0f ? spear.getTime() / spear.getApexTime() : 1.0f;
        const float ahead = AHEAD + std::min(AHEAD_GROWTH, AHEAD_GROWTH * t);
        eye = ZqVector3(position.x + std::cos(spear.getAngle()) * ahead,
                        position.y + std::sin(spear.getAngle()) * ahead, AHEAD_EYE_Z);
        if (spear.hasPassedApexTime()) {
            eye.y = std::max(eye.y, MIN_EYE_Y);
        }
        break;
    }
    case PATTERN_SHAKE: {
        if (m_shakeFrames < 0) {
            return;
        }
        // The side swaps sign each frame and shrinks with the count, reaching 0 on the last frame;
        // m_eye stays fixed.
        const float side = (m_shakeFrames % 2 != 0 ? -SHAKE_CM : SHAKE_CM) *
                           static_cast<float>(m_shakeFrames) / SHAKE_FRAMES;
        look(p, m_eye[p], ZqVector3(grip.x, grip.y, grip.z + side), immediate);
        --m_shakeFrames;
        return;
    }
    default:
        return;
    }
    m_eye[p] = eye;
    look(p, eye, at, immediate);
}

void CJavelinCamera::apexShot(const uint32_t player, const CJavelinSpear& spear) {
    const uint32_t p = viewOf(m_battle, player);
    // Only the side shot and pattern 3 get an apex shot; the rest keep following.
    if (m_shot[p] != 0 && m_shot[p] != 3) {
        return;
    }
    // The line starts at the side point, or at pattern 3's present camera position.
    ZqVector3 from = SIDE_POINT;
    if (m_shot[p] == 3) {
        if (const CProCamera* const c = getLookAt(p); c != nullptr) {
            c->getTrans(from);
        }
    }
    const ZqVector3& end = spear.getP2();
    const ZqVector3 along = normalised(sub(end, from));
    // The eye stands 500 cm short of the end along the line, at a fixed 215 cm height; y of the
    // line is ignored.
    m_eye[p] = ZqVector3(end.x - along.x * APEX_SHORT, APEX_EYE_Y, end.z - along.z * APEX_SHORT);
    if (CProCamera* const camera = getLookAt(p); camera != nullptr) {
        camera->setGains(APEX_STIFFNESS, APEX_DAMPING);
    }
    // Not immediate, so the camera glides there under the apex gains.
    look(p, m_eye[p], end, false);
}

bool CJavelinCamera::isShotEnded(const uint32_t player) const {
    const CProCamera* const camera = getLookAt(player);
    // A missing camera counts as ended, so waits on it never hang.
    return camera == nullptr || !camera->isMoving();
}

void CJavelinCamera::endShot(const uint32_t player) {
    const uint32_t p = viewOf(m_battle, player);
    // The fixed end index matches the creation order traced above.
    const int32_t index = m_battle ? END_BATTLE : END_SINGLE;
    if (index < static_cast<int32_t>(cameras()->getNrCameras())) {
        if (p == 0) {
            m_director.setCamera(index);
        } else {
            cameras()->setSubCamera(static_cast<uint32_t>(index));
        }
        m_current[p] = index;
        if (CCameraAnm* const camera = getAnimated(p); camera != nullptr) {
            camera->rewind();
            camera->setSpeed(1.0f);
            camera->play();
        }
    }
    // The shot is marked animated even when the index was out of range.
    m_shot[p] = SHOT_ANIMATED;
}
