// What the pole vault shows around its rules: loading and placing the objects, the cameras
// and their animations, the planar shadow (raised while a vaulter is on the pole), the
// stadium emitters, the winner effect and fire, and the name plates.
#include "dorvanex/events/track/polevault/CVaultDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <cmath>
#include <vector>

namespace {

constexpr float HALF_PI = 1.5707964f;
// Model x each vaulter is put at in placeVaulters, with y and z at zero.
constexpr float START_X = -1572.747f;
// Heights of the shadow plane: the low one at rest and after each half has drawn, the raised one
// while a vaulter is reported on the pole through setShadowRaised.
constexpr float SHADOW_LOW = 4.0f;
constexpr float SHADOW_RAISED = 49.0f;
// Name plates over the head, by character.
constexpr float PLATE_OFFSET[vault::NR_CHARACTERS][2] = {
    {-83, -246}, {-83, -232}, {-83, -232}, {-90, -250}, {-83, -232},
    {-83, -272}, {-83, -257}, {-83, -232}, {-83, -232}, {-83, -232},
};
// Camera animations (manifest rows): the eight fixed ones by mode, then three sets by
// character (the swing views), single and battle.
constexpr int32_t CAMERAS_SINGLE[8] = {1221, 1222, 1254, 1255, 1257, 1258, 1224, 1260};
// Besides the by-index use, the first six rows also serve as the split screen's left and right
// pairs: paired index 2 on the right side reads entry 2*2-2+1 = 3, row 1256.
constexpr int32_t CAMERAS_BATTLE[8] = {1221, 1223, 1254, 1256, 1259, 1258, 1225, 1226};
// Indexed by mode (single, battle), then set (camera index minus FIRST_CHARACTER_CAMERA), then
// character; isObjectsLoaded requests all three sets for each vaulter's character.
constexpr int32_t CHARACTER_CAMERAS[2][3][vault::NR_CHARACTERS] = {
    {{1249, 1249, 1248, 1247, 1250, 1248, 1250, 1248, 1247, 1248},
     {1252, 1252, 1252, 1252, 1252, 1252, 1252, 1252, 1252, 1252},
     {1227, 1235, 1230, 1229, 1236, 1232, 1231, 1233, 1228, 1234}},
    {{1251, 1251, 1251, 1251, 1251, 1251, 1251, 1251, 1251, 1251},
     {1253, 1253, 1253, 1253, 1253, 1253, 1253, 1253, 1253, 1253},
     {1237, 1245, 1239, 1240, 1246, 1242, 1241, 1243, 1238, 1244}},
};
// Camera indexes 9, 10 and 11 pick a character set: index 10 in battle for character 3 gives
// CHARACTER_CAMERAS[1][1][3], row 1253.
constexpr int32_t FIRST_CHARACTER_CAMERA = 9;
// The split screen's paired views: index i plays 2i - 2 on the left and 2i - 1 on the right.
constexpr int32_t LAST_PAIRED_CAMERA = 3;
// Index 8 is above LAST_PAIRED_CAMERA, so it always reads the mode table's last entry: 1260
// single, 1226 battle.
constexpr int32_t DEFAULT_CAMERA = 8;
constexpr float FOV = 1.0471667f;
constexpr float ASPECT_FULL = 1.3333334f;
// Each split-screen half is 512 wide and 768 high, the same rectangle updateNamePlates projects
// into.
constexpr float ASPECT_HALF = 512.0f / 768.0f;
constexpr float NEAR_PLANE = 10.0f;
constexpr float FAR_PLANE = 100000.0f;
// Eye point of every end camera; each looks at its vaulter's model position raised by LOOK_RAISE.
const ZqVector3 END_CAMERA{1964.5f, 147.0f, -55.4f};
constexpr float LOOK_RAISE = 100.0f;
// Emitters: positions and the effect they play every second.
constexpr float EMITTERS[6][3] = {
    {100.0f, 206.1f, -1374.1f}, {100.0f, 706.1f, -1374.1f}, {-3124.1f, 206.1f, 375.0f},
    {-3124.1f, 706.1f, 375.0f}, {3024.1f, 206.1f, 375.0f},  {3024.1f, 706.1f, 375.0f},
};
// Every EMITTER_MS of accumulated frame time, this effect is stopped and replayed at each emitter
// switched on.
constexpr int32_t EMITTER_EFFECT = 2;
constexpr float EMITTER_MS = 1000.0f;
const ZqVector3 WINNER_EFFECT{1887.5f, 350.0f, 0.0f};
// Fire bursts sit FIRE_DROP below the winner's model position and FIRE_SPREAD_Z to either side
// along z; their kinds are FIRST_FIRE_KIND plus a draw of 0 to 2.
constexpr float FIRE_DROP = 4.0f;
constexpr float FIRE_SPREAD_Z = 80.0f;
constexpr uint32_t FIRST_FIRE_KIND = 3;

using State = CVaultDirector::State;
using VState = CVaultPlayer::State;

// Null for a negative index (no camera was recorded) and, through the dynamic_cast, for a camera
// that is not an animation camera, so callers only need one null check.
CCameraAnm* animationCamera(const int32_t index) {
    if (index < 0) {
        return nullptr;
    }
    return dynamic_cast<CCameraAnm*>(
        CCameraManager::getInstance()->getCamera(static_cast<uint32_t>(index)));
}

// Keeps table lookups by character in range: any value below 0 or from NR_CHARACTERS up reads
// character 0's entries.
int32_t clampCharacter(const int32_t c) {
    return c >= 0 && c < static_cast<int32_t>(vault::NR_CHARACTERS) ? c : 0;
}

} // namespace

// The base's answer is taken before this event's camera list is queued, so the value returned
// reflects only the base's loading.
bool CVaultDirector::isObjectsLoaded() {
    CEffectManager::getInstance()->requestCommon();
    CCommonEffectFire::getInstance()->requestEffects();
    const bool ok = CGameDirector::isObjectsLoaded();
    const uint32_t mode = isBattle() ? 1 : 0;
    std::vector<CResourceRequest> list;
    for (const int32_t row : isBattle() ? CAMERAS_BATTLE : CAMERAS_SINGLE) {
        list.push_back({row, KIND_CAMERA_ANIMATION});
    }
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        const int32_t c = clampCharacter(getVaulter(i)->getCharacter());
        // A second vaulter with the first one's character would queue the same three rows again,
        // so it is skipped.
        if (i == 1 && c == clampCharacter(getVaulter(0)->getCharacter())) {
            continue;
        }
        for (const auto& set : CHARACTER_CAMERAS[mode]) {
            list.push_back({set[c], KIND_CAMERA_ANIMATION});
        }
    }
    // requestList gets only a pointer, so this entry marks where the list ends.
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return ok;
}

// The base starts its objects first; the vaulters are then placed over whatever position it left.
bool CVaultDirector::startObjects() {
    const bool ok = CGameDirector::startObjects();
    placeVaulters();
    return ok;
}

void CVaultDirector::placeVaulters() {
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        CVaultPlayer* const v = getVaulter(i);
        v->setActive(true);
        v->setRotationY(HALF_PI);
        v->setPosition(ZqVector3(1.0f, 0.0f, 0.0f));
        v->setModelPositionXYZ(START_X, 0.0f, 0.0f);
    }
}

// Makes an animation camera and a base camera per side; each index is taken as the last one in the
// manager, which holds only if a new camera is appended at the end.
void CVaultDirector::onStarted() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const uint32_t sides = isBattle() ? 2 : 1;
    for (uint32_t s = 0; s < sides; ++s) {
        const float aspect = isBattle() ? ASPECT_HALF : ASPECT_FULL;
        if (CBaseCamera* const c = cameras->createCamera(CCameraManager::KIND_ANIMATION)) {
            c->setPerspectiveFov(FOV, aspect, NEAR_PLANE, FAR_PLANE);
            m_animCamera[s] = static_cast<int32_t>(cameras->getNrCameras()) - 1;
        }
        if (CBaseCamera* const c = cameras->createCamera(CCameraManager::KIND_BASE)) {
            c->setPerspectiveFov(FOV, aspect, NEAR_PLANE, FAR_PLANE);
            m_endCamera[s] = static_cast<int32_t>(cameras->getNrCameras()) - 1;
        }
    }
    setCamera(m_animCamera[0]);
    // Battle mode draws its second half through the sub camera, so side 1's animation camera is
    // made that.
    if (isBattle() && m_animCamera[1] >= 0) {
        cameras->setSubCamera(static_cast<uint32_t>(m_animCamera[1]));
    }
    // The shadow plane starts low before the first state so no frame draws it raised.
    applyShadow(SHADOW_LOW);
    setState(State::PLAYER_INTRODUCTION);
}

void CVaultDirector::setCameraAnimation(const int32_t index, const bool restart,
                                        const uint32_t side, const bool loop) {
    // Only a split screen owns a second camera; otherwise any side maps to camera 0 and vaulter 0.
    const uint32_t s = isSplitScreen() && side != 0 ? 1 : 0;
    const CVaultPlayer* const v = getVaulter(s);
    int32_t row = -1;
    if (index >= FIRST_CHARACTER_CAMERA && index < FIRST_CHARACTER_CAMERA + 3 && v != nullptr) {
        row = CHARACTER_CAMERAS[isBattle() ? 1 : 0][index - FIRST_CHARACTER_CAMERA]
                               [clampCharacter(v->getCharacter())];
    } else if (index >= 1 && index <= 8) {
        // Paired views use the battle table even in split screen: index 1 on the left reads entry
        // 0, on the right entry 1.
        if (isSplitScreen() && index <= LAST_PAIRED_CAMERA) {
            row = CAMERAS_BATTLE[index * 2 - 2 + static_cast<int32_t>(s)];
        } else {
            row = (isBattle() ? CAMERAS_BATTLE : CAMERAS_SINGLE)[index - 1];
        }
    }
    CCameraAnm* const camera = animationCamera(m_animCamera[s]);
    if (camera == nullptr || row < 0) {
        return;
    }
    // Asking again for the row already loaded, without restart, keeps the animation's position;
    // loop mode and play are still applied on every call.
    if (restart || camera->getAnimationId() != row) {
        camera->loadAnimation(row);
        camera->rewind();
    }
    camera->setLoopMode(loop ? 1 : 0);
    camera->play();
}

// Restarts the default view on side 0 and does not loop it.
void CVaultDirector::resetEventCamera() {
    setCameraAnimation(DEFAULT_CAMERA, true, 0, false);
}

void CVaultDirector::setCameraRate(const uint32_t side, const float rate) {
    if (CCameraAnm* const c = animationCamera(m_animCamera[isSplitScreen() && side != 0 ? 1 : 0])) {
        c->setSpeed(rate);
    }
}

void CVaultDirector::pauseCamera(const uint32_t side, const bool paused) {
    if (CCameraAnm* const c = animationCamera(m_animCamera[isSplitScreen() && side != 0 ? 1 : 0])) {
        if (paused) {
            c->hold();
        } else {
            c->play();
        }
    }
}

// Aims each end camera, then shows side 0's and, in battle, gives side 1's to the sub camera; a
// camera index below 0 is skipped.
void CVaultDirector::placeEndCameras() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    for (uint32_t s = 0; s < getNrVaulters(); ++s) {
        CBaseCamera* const c = m_endCamera[s] >= 0
                                   ? cameras->getCamera(static_cast<uint32_t>(m_endCamera[s]))
                                   : nullptr;
        if (c == nullptr) {
            continue;
        }
        ZqVector3 at = getVaulter(s)->getModelPosition();
        at.y += LOOK_RAISE;
        c->lookAt(END_CAMERA, at, ZqVector3(0.0f, 1.0f, 0.0f));
    }
    setCamera(m_endCamera[0]);
    if (isBattle() && m_endCamera[1] >= 0) {
        cameras->setSubCamera(static_cast<uint32_t>(m_endCamera[1]));
    }
}

// ---- shadow ----

void CVaultDirector::applyShadow(const float height) {
    // Stored so getShadowHeight reports it in single mode; the shadow matrix uses a plane through
    // this height with an upward normal.
    m_shadowHeight = height;
    if (CRenderQueue* const queue = CRenderQueue::getInstance()) {
        queue->calcShadowMatrix(ZqVector4(1.0f, 1.0f, 0.0f, 0.0f), ZqVector3(0.0f, height, 0.0f),
                                ZqVector3(0.0f, 1.0f, 0.0f), false);
    }
}

// Battle only records the side's flag, applied per half while drawing in renderOnlySide; single
// mode moves the one plane at once.
void CVaultDirector::setShadowRaised(const uint32_t side, const bool raised) {
    if (isBattle()) {
        m_raisedShadow[side != 0 ? 1 : 0] = raised ? 1 : 0;
    } else {
        applyShadow(raised ? SHADOW_RAISED : SHADOW_LOW);
    }
}

float CVaultDirector::getShadowHeight(const uint32_t side) const {
    if (!isBattle()) {
        return m_shadowHeight;
    }
    // In battle the height follows each side's flag, not the last height applied, since the plane
    // is moved back to low after each half.
    return m_raisedShadow[side != 0 ? 1 : 0] != 0 ? SHADOW_RAISED : SHADOW_LOW;
}

// Each half shows only its own vaulter and its own shadow height: while side draws, the
// other vaulter is out and the plane stands at side's height; both come back after.
void CVaultDirector::renderOnlySide(const uint32_t side, const bool begin) {
    if (CVaultPlayer* const other = getVaulter(1 - side)) {
        other->setActive(!begin);
    }
    // Side 1 raised: beginRenderPlayer2 sets the plane to 49 and hides vaulter 0; endRenderPlayer2
    // shows vaulter 0 and sets 4 again.
    applyShadow(begin && m_raisedShadow[side] != 0 ? SHADOW_RAISED : SHADOW_LOW);
}

void CVaultDirector::beginRenderPlayer1() {
    renderOnlySide(0, true);
}

void CVaultDirector::endRenderPlayer1() {
    renderOnlySide(0, false);
}

void CVaultDirector::beginRenderPlayer2() {
    renderOnlySide(1, true);
}

void CVaultDirector::endRenderPlayer2() {
    renderOnlySide(1, false);
}

// ---- effects ----

void CVaultDirector::updateEmitters(const float dt) {
    // The switches are rebuilt each frame: only the first pair stays on, then the state adds one
    // more pair.
    for (uint32_t r = 0; r < 6; ++r) {
        m_emitterOn[r] = r < 2 ? 1 : 0;
    }
    const auto on = [&](const uint32_t first) {
        m_emitterOn[first] = 1;
        m_emitterOn[first + 1] = 1;
    };
    const CVaultPlayer* const first = getVaulter(0);
    switch (m_state) {
    case State::PLAYER_INTRODUCTION:
        on(2);
        break;
    case State::PLAYER_CLOSE_UP:
        on(4);
        break;
    case State::START:
        if (first != nullptr && first->getVaultState() == VState::READY) {
            on(4);
        }
        break;
    case State::IN_GAME: {
        // Any vaulter in SWING or SEQUENCE at phase 2 or later turns pair 2 on; otherwise pair 4
        // is lit.
        bool swinging = false;
        for (uint32_t i = 0; i < getNrVaulters(); ++i) {
            const VState s = getVaulter(i)->getVaultState();
            swinging = swinging || ((s == VState::SWING || s == VState::SEQUENCE) &&
                                    getVaulter(i)->getPhase() >= 2);
        }
        on(swinging ? 2 : 4);
        break;
    }
    case State::END_ANIME:
    case State::END_AEP:
    case State::NR:
        on(2);
        break;
    default:
        break;
    }
    m_emitterTime += dt;
    if (m_emitterTime < EMITTER_MS) {
        return;
    }
    // Reset to zero rather than reduced by EMITTER_MS, so any time beyond the period is dropped:
    // reaching 1008 ms starts the next count at 0.
    m_emitterTime = 0.0f;
    CEffectManager* const effects = CEffectManager::getInstance();
    const uint32_t sides = isBattle() ? 2 : 1;
    for (uint32_t side = 0; side < sides; ++side) {
        // Stopping first keeps only this round's emitters playing on each side.
        effects->stop(side, EMITTER_EFFECT);
        for (uint32_t r = 0; r < 6; ++r) {
            if (m_emitterOn[r] != 0) {
                effects->play(side, EMITTER_EFFECT,
                              ZqVector3(EMITTERS[r][0], EMITTERS[r][1], EMITTERS[r][2]), false);
            }
        }
    }
}

// Clears every effect and the recorded winner effect and fire kinds first, so a second call
// reports only what it starts.
void CVaultDirector::playWinnerEffects() {
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAll();
    m_winnerEffect = 0;
    m_fireKinds[0] = -1;
    m_fireKinds[1] = -1;
    if (m_won != 0) {
        effects->playWin(0, WINNER_EFFECT, false);
        m_winnerEffect = 1;
    } else if (isBattle() && m_draw == 0) {
        effects->playWin(1, WINNER_EFFECT, false);
        m_winnerEffect = 1;
    }
    // No fire on a draw or a single-mode loss.
    if (m_draw != 0 || (!isBattle() && m_won == 0)) {
        return;
    }
    const uint32_t winner = isBattle() && m_won == 0 ? 1 : 0;
    const CVaultPlayer* const v = getVaulter(winner);
    if (v == nullptr) {
        return;
    }
    const ZqVector3 at = v->getModelPosition();
    CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
    for (uint32_t k = 0; k < 2; ++k) {
        CCommonEffectFire::Burst burst;
        burst.position =
            ZqVector3(at.x, at.y - FIRE_DROP, at.z + (k == 0 ? -FIRE_SPREAD_Z : FIRE_SPREAD_Z));
        // Drawn from the game's generator so a recording replays the same kinds: a draw of 7 gives
        // 3 + 7 % 3 = 4.
        burst.kind = FIRST_FIRE_KIND + getGameRandom() % 3;
        burst.side = isSplitScreen() ? winner : 0;
        m_fireKinds[k] = static_cast<int32_t>(burst.kind);
        fire->addBurst(burst);
    }
    fire->startFire();
}

// Each head is projected into its own viewport, the right half in battle, then moved by the
// character's offset: side 1's head at x 700 with character 3 places the plate at x 610.
void CVaultDirector::updateNamePlates() {
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        const CVaultPlayer* const v = getVaulter(i);
        const ZqVector4 view = isBattle() ? ZqVector4(i == 0 ? 0.0f : 512.0f, 0.0f, 512.0f, 768.0f)
                                          : ZqVector4(0.0f, 0.0f, 1024.0f, 768.0f);
        const ZqVector3 head = v->projectHeadToScreen(view, 0.0f);
        const int32_t c = clampCharacter(v->getCharacter());
        placeElement(i, head.x + PLATE_OFFSET[c][0], head.y + PLATE_OFFSET[c][1]);
    }
}
