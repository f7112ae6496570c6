// The fencing director's objects, layouts, cameras, sounds and the bout's judging; the states,
// their entry actions, handlers and dispatch are in CFencingDirector2_states.cpp.
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"

#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/fencing/CFencingHud.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/CPlayerFencingAI2.h"
#include "dorvanex/events/arena/fencing/CSceneFencing.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"

#include <cmath>
#include <iterator>
#include <vector>

using namespace fencing;

namespace {

// The hooks fencing fills itself (loading, start, cameras) leave the camera, texture and
// effect lists empty.
constexpr CArenaDirector::Setup ARENA_SETUP = {{},
                                               {},
                                               {},
                                               LAYOUT_SIGNS,
                                               LAYOUT_MARKERS,
                                               {LAYER_MARKER_1P, LAYER_MARKER_2P},
                                               GROUND_SHADOW_LIGHT,
                                               GROUND_SHADOW_POINT,
                                               UP};

} // namespace

// Making the heads-up here keeps getHud non-null for every later hook.
CFencingDirector2::CFencingDirector2() : CArenaDirector(EVENT, ARENA_SETUP) {
    makeHud<CFencingHud>();
    runStateTimer(m_state);
}

CFencingDirector2::~CFencingDirector2() = default;

CPlayerFencing2* CFencingDirector2::getFencer(const uint32_t i) const {
    // Indices of 2 or more, and indices of players not yet added, give null, so this can be called
    // before createObjects.
    return i < 2 && i < getNrPlayers() ? static_cast<CPlayerFencing2*>(getPlayer(i)) : nullptr;
}

int32_t CFencingDirector2::getPoints(const uint32_t i) const {
    const CPlayerFencing2* const f = getFencer(i);
    return f != nullptr ? f->getPoints() : 0;
}

int32_t CFencingDirector2::getSignLayer() const {
    return getHud()->getSignLayer();
}

// The fencers and the scene are made only while no scene exists; a repeated call goes straight to
// the base class. Fencer 0 is always human; fencer 1 is human only in battle mode, and otherwise a
// computer whose character drawOpponent picks from player 1's.
bool CFencingDirector2::createObjects() {
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        CPlayerFencing2::Listener* const listener = this;
        m_characters[0] = work.getCharacter(0);
        addPlayer(std::make_unique<CPlayerFencing2>(m_characters[0], this, &m_clock, listener, 0));
        if (isBattle()) {
            m_characters[1] = work.getCharacter(1);
            addPlayer(
                std::make_unique<CPlayerFencing2>(m_characters[1], this, &m_clock, listener, 1));
        } else {
            m_characters[1] = drawOpponent(m_characters[0]);
            auto computer =
                std::make_unique<CPlayerFencingAI2>(m_characters[1], this, &m_clock, listener, 1);
            // Its effects are requested and filed as a human's are.
            computer->setHumanFlag(true);
            addPlayer(std::move(computer));
        }
        // Each fencer is linked to the other only after both have been added, so neither getFencer
        // call returns null here.
        getFencer(0)->setOpponent(getFencer(1));
        getFencer(1)->setOpponent(getFencer(0));
        setScene(std::make_unique<CSceneFencing>());
    }
    return CGameDirector::createObjects();
}

void CFencingDirector2::updateHudView() {
    FencingHudView view;
    // Once the verdict is in the panel keeps only its own cells.
    const State s = m_state.get();
    // The verdict states and END count as decided; every earlier state shows the running clock and
    // points.
    view.decided = s == State::WIN_LOSE || s == State::WIN_LOSE_WAITING || s == State::END;
    view.clockMs = m_clock.ms;
    view.points[0] = getPoints(0);
    view.points[1] = getPoints(1);
    getHud()->setView(view);
}

bool CFencingDirector2::isObjectsLoaded() {
    // The list ends with a -1 row of KIND_NONE; the sound list in onLoadEnd ends the same way.
    const CResourceRequest list[] = {{TRAIL_TEXTURE, KIND_TEXTURE},
                                     {CAMERA_SWEEP_ANIMATION, KIND_CAMERA_ANIMATION},
                                     {-1, KIND_NONE}};
    CResourceManager::getInstance()->requestList(list, CResourceManager::BANK_CHAPTER);
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->requestCommon();
    CCommonEffectFire::getInstance()->requestEffects();
    return CArenaDirector::isObjectsLoaded();
}

bool CFencingDirector2::onLoadEnd() {
    std::vector<CResourceRequest> list;
    // The sound rows are requested once loading has ended. The vector keeps the list alive for the
    // whole requestList call.
    for (const int32_t row : SOUND_ROWS) {
        list.push_back({row, KIND_SOUND_EFFECT});
    }
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CFencingDirector2::startObjects() {
    if (!CGameDirector::startObjects()) {
        return false;
    }
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        // The ground shadow matrix is computed only when a render queue exists; without one the
        // fencers are still started.
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, UP, false);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->toStart();
            f->playFaceSequence(FACE_NORMAL, true);
        }
    }
    return true;
}

bool CFencingDirector2::onStart() {
    // The heads-up started before; without its layouts the panels draw nothing and the bout
    // runs all the same.
    getHud()->showIntroduction();
    // Both fencers' characters, the computer's too.
    CEventHud& panel = getHud()->getPanel();
    // The panel gets the stored characters, so the computer's character drawn in createObjects
    // shows too.
    panel.setPlayerValue(m_characters[0], 0);
    panel.setPlayerValue(m_characters[1], 1);
    return true;
}

void CFencingDirector2::onStarted() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    if (auto* const sweep =
            static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
        sweep != nullptr) {
        // The sweep camera loads its animation when it is made; selectCamera rewinds and plays it
        // later.
        sweep->loadAnimation(CAMERA_SWEEP_ANIMATION);
    }
    cameras->createCamera(CCameraManager::KIND_BASE);
    cameras->createCamera(CCameraManager::KIND_BASE);
    if (CBaseCamera* const bout = cameras->createCamera(CCameraManager::KIND_BASE);
        bout != nullptr) {
        // The bout camera is aimed from CAMERA_EYE at the follow target with the same projection
        // that follow uses, so it shows a proper view before the first follow.
        bout->lookAt(CAMERA_EYE, m_camera.getTarget(), UP);
        bout->setPerspectiveFov(FOV, ASPECT, NEAR, FAR);
    }
    cameras->createCamera(CCameraManager::KIND_BASE);
    cameras->createCamera(CCameraManager::KIND_BASE);
    cameras->createCamera(CCameraManager::KIND_DEBUG);
    startPlayerAction(static_cast<int32_t>(LAYOUT_MARKERS), LAYER_MARKER_1P, LAYER_MARKER_2P);
}

void CFencingDirector2::onEffectsReleased() {
    if (CPmEffectSystem* const particles = CPmEffectSystem::getInstance(); particles != nullptr) {
        particles->reset();
    }
}

// In split view each half shows only its own fencer; from the salute on the other's marker
// stays hidden after the half.
void CFencingDirector2::beginRenderPlayer1() {
    hideFencerInView(1);
}

void CFencingDirector2::endRenderPlayer1() {
    endFencerView(1);
}

void CFencingDirector2::beginRenderPlayer2() {
    hideFencerInView(0);
}

void CFencingDirector2::endRenderPlayer2() {
    endFencerView(0);
}

void CFencingDirector2::hideFencerInView(const uint32_t other) {
    if (CPlayerFencing2* const f = getFencer(other); f != nullptr) {
        f->setVisible(false);
    }
}

// Both fencers are shown again, not only the one hidden for this half. From the salute on, the
// other fencer's marker is hidden after each half.
void CFencingDirector2::endFencerView(const uint32_t other) {
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setVisible(true);
        }
    }
    if (CPlayerFencing2* const f = getFencer(other); f != nullptr && isFromSalute(m_state.get())) {
        f->setMarkerVisible(false);
    }
}

void CFencingDirector2::onTouchLight(const uint32_t i, const bool on) {
    ZQ_ASSERT(i < std::size(m_lights), "light out of range");
    m_lights[i] = on;
    if (CScene* const scene = getScene(); scene != nullptr) {
        // Scene object i + 1 carries light i, so lights 0 and 1 switch objects 1 and 2.
        scene->setObjectDrawEnable(i + 1, on);
    }
}

bool CFencingDirector2::isTouchLightOn(const uint32_t i) const {
    // Out-of-range indices read as unlit instead of asserting.
    return i < 2 && m_lights[i];
}

// The computer's stun shows no prompt.
void CFencingDirector2::onStunned(const uint32_t player) {
    // Player 0's prompt always shows; player 1's shows only in battle mode.
    if (player == 0 || isBattle()) {
        getHud()->showRecoverPrompt(player);
    }
}

void CFencingDirector2::onRecovered(const uint32_t player) {
    if (player == 0 || isBattle()) {
        getHud()->hideRecoverPrompt();
    }
}

bool CFencingDirector2::isBoutEnded() const {
    return fencing::isBoutEnded(getPoints(0), getPoints(1), m_timeUpFlag);
}

bool CFencingDirector2::updateLogic() {
    // Judging runs only in MAIN, so lunges in any other state are never scored.
    if (m_state.is(State::MAIN)) {
        judge();
    }
    return true;
}

void CFencingDirector2::clashTest(CPlayerFencing2& a, CPlayerFencing2& b) {
    // Both fencers must be lunging, and the clock must be within CLASH_WINDOW_MS of a's attack
    // stamp (b's stamp is not read). With the clock at 1200 and a's stamp at 1150 the gap is 50,
    // so both fencers are flagged if the window is at least 50.
    if (a.getState() == FencerState::LUNGE && b.getState() == FencerState::LUNGE &&
        std::fabs(m_clock.ms - a.getAttackStamp()) <= CLASH_WINDOW_MS) {
        a.setClash(true);
        b.setClash(true);
    }
}

void CFencingDirector2::judge() {
    CPlayerFencing2* const fencers[2] = {getFencer(0), getFencer(1)};
    if (fencers[0] == nullptr || fencers[1] == nullptr) {
        return;
    }
    // Only the horizontal gap between the bodies counts; height and depth are ignored.
    const float d = std::fabs(fencers[0]->getBodyPosition().x - fencers[1]->getBodyPosition().x);
    // Each fencer takes a turn as attacker, so in the same frame both can be flagged, or one
    // stunned while the other scores.
    for (uint32_t i = 0; i < 2; ++i) {
        CPlayerFencing2& a = *fencers[i];
        CPlayerFencing2& b = *fencers[otherPlayer(i)];
        // An attacker farther than CLASH_DISTANCE from the other, or not lunging, is skipped.
        if (d > CLASH_DISTANCE || a.getState() != FencerState::LUNGE) {
            continue;
        }
        // Within clash range but beyond touch range, or when both are lunging, only a clash can
        // happen. When both lunge this runs on both turns of the loop.
        if (d > TOUCH_DISTANCE || b.getState() == FencerState::LUNGE) {
            clashTest(a, b);
            continue;
        }
        if (b.getState() == FencerState::PARRY_START || b.getState() == FencerState::PARRY) {
            // The gap is absolute. A parry stamped at 1000 with the clock at 1080 gives 80: the
            // attacker is stunned if PARRY_WINDOW_MS is at least 80, and otherwise the touch lands
            // through the parry.
            const float t = std::fabs(m_clock.ms - b.getParryStamp());
            if (t <= PARRY_WINDOW_MS) {
                a.setState(FencerState::STUNNED);
            } else {
                a.setTouch(true);
            }
            continue;
        }
        // In touch range against a defender who is neither lunging nor parrying, the touch lands.
        a.setTouch(true);
    }
}

void CFencingDirector2::resetEventCamera() {
    selectCamera(CAMERA_BOUT);
}

void CFencingDirector2::selectCamera(const int32_t index) {
    setCamera(index);
    // Only the sweep is rewound and played, so every time it is selected it runs from its first
    // frame.
    if (index == CAMERA_SWEEP) {
        if (auto* const camera = static_cast<CCameraAnm*>(
                CCameraManager::getInstance()->getCamera(static_cast<uint32_t>(index)));
            camera != nullptr) {
            camera->rewind();
            camera->play();
        }
    }
}

void CFencingDirector2::followCamera() {
    const CPlayerFencing2* const p1 = getFencer(0);
    const CPlayerFencing2* const p2 = getFencer(1);
    if (p1 != nullptr && p2 != nullptr) {
        // Bone 0 of each fencer sets the follow position, not the body position that judge uses.
        m_camera.follow(p1->getBonePositionByNr(0).x, p2->getBonePositionByNr(0).x);
    }
}

void CFencingDirector2::introCameras() {
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            m_camera.aimIntro(i, f->getModelPosition());
        }
    }
}

// Each intro camera circles its fencer at the same horizontal distance, player 1's one way
// and player 2's the other.
void CFencingDirector2::turnIntroCameras() {
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            m_camera.turnIntro(i, f->getModelPosition());
        }
    }
}

void CFencingDirector2::resultCameras() {
    // The first result camera is always selected. In single mode the function returns with only
    // that view, at the full aspect.
    selectCamera(CAMERA_RESULT_P1);
    if (const CPlayerFencing2* const p1 = getFencer(0); p1 != nullptr) {
        CFencingCamera::aimResult(0, p1->getModelPosition(), isBattle() ? SPLIT_ASPECT : ASPECT);
    }
    if (!isBattle()) {
        return;
    }
    // The split is set up before the sub camera is assigned and aimed for fencer 1.
    splitViews();
    CCameraManager::getInstance()->setSubCamera(static_cast<uint32_t>(CAMERA_RESULT_P2));
    if (const CPlayerFencing2* const p2 = getFencer(1); p2 != nullptr) {
        CFencingCamera::aimResult(1, p2->getModelPosition(), SPLIT_ASPECT);
    }
}

bool CFencingDirector2::bothActionsEnded() const {
    for (uint32_t i = 0; i < 2; ++i) {
        // A missing fencer counts as ended, so with no fencers at all this is true.
        if (const CPlayerFencing2* const f = getFencer(i); f != nullptr && !f->isActionEnded()) {
            return false;
        }
    }
    return true;
}

void CFencingDirector2::toMarks() {
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->toStart();
        }
    }
}

void CFencingDirector2::crowdFlash(const float dt) {
    // The accumulator is reset to 0 rather than reduced, so any overshoot is dropped and flashes
    // come at least CROWD_FLASH_MS apart.
    m_effectMs += dt;
    if (m_effectMs >= CROWD_FLASH_MS) {
        m_effectMs = 0.0f;
        CEffectManager::getInstance()->playFlashlight(0, CROWD_FLASH_POSITION, false);
    }
}

// The keyboard's developer-camera key is player 2's attack button on the simulated board, so
// it is read only under the developer switch, never in play.
void CFencingDirector2::developerCameraKey() {
    if (!m_developerSwitch || ZqInput::getKeyboardButtonOn(DEVELOPER_CAMERA_KEY) == 0) {
        return;
    }
    // Each call on which the key reads on flips between the developer camera and the bout camera.
    m_developerCamera = !m_developerCamera;
    selectCamera(m_developerCamera ? CAMERA_DEVELOPER : CAMERA_BOUT);
}
