// The table tennis director's objects, sounds, cameras and views; the state machine is in
// CPingPangDirector_states.cpp and the rally in CPingPangDirector_rally.cpp.
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/CPingPangScene.h"
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CScene.h"

using namespace pingpang;

namespace {

constexpr CArenaDirector::Setup ARENA_SETUP = {CAMERA_ANIMATIONS,
                                               {},
                                               EFFECTS,
                                               LAYOUT_BANNERS,
                                               LAYOUT_MARKERS,
                                               {LAYER_MARKER_1P, LAYER_MARKER_2P},
                                               SHADOW_LIGHT,
                                               GROUND_SHADOW_POINT,
                                               UP};

} // namespace

CPingPangDirector::CPingPangDirector()
    : CArenaDirector(EVENT, ARENA_SETUP),
      m_state(DIRECTOR_STATES, State::OUT, [this](const State s) { enterState(s); }) {
    // The difficulty is read once, at construction; the ball and timeScaleBase both use this copy
    // for the whole event.
    m_difficulty = CGameWork::getInstance().getDifficulty();
    makeHud<CPingPangHud>(isBattle());
    runStateTimer(m_state);
}

CPingPangDirector::~CPingPangDirector() = default;

// The cast holds because createObjects adds only CPingPangPlayer objects. Callers still check for
// null before the players exist.
CPingPangPlayer* CPingPangDirector::getAthlete(const uint32_t i) const {
    ZQ_ASSERT(i < 2, "player out of range");
    return static_cast<CPingPangPlayer*>(getPlayer(i));
}

int32_t CPingPangDirector::getPoints(const uint32_t player) const {
    ZQ_ASSERT(player < 2, "player out of range");
    // No game is counted before the first one starts.
    if (m_gameIndex >= NR_GAMES) {
        return 0;
    }
    // Each rally slot holds 1 if this player won that rally, so the sum is the game's points;
    // winning rallies 0, 2 and 3 gives 3.
    int32_t points = 0;
    for (const uint8_t won : m_scores[player][m_gameIndex]) {
        points += won;
    }
    return points;
}

bool CPingPangDirector::isComputer(const uint32_t player) const {
    // Only player index 1, and only outside battle mode, is played by the computer.
    return player == 1 && !isBattle();
}

float CPingPangDirector::timeScaleBase() const {
    // Difficulty 1 in single mode gives TIME_SCALE_BASE; difficulty 3 in battle gives
    // TIME_SCALE_BASE + 3. The serve and every return build on this value.
    return static_cast<float>(m_difficulty - 1) + TIME_SCALE_BASE + (isBattle() ? 1.0f : 0.0f);
}

// The stage is the setup's alone.
bool CPingPangDirector::isObjectsLoaded() {
    // The stage is requested on every poll, before the base is asked whether the objects are
    // loaded.
    requestStage();
    return CArenaDirector::isObjectsLoaded();
}

void CPingPangDirector::onStarted() {
    startStage();
}

bool CPingPangDirector::createObjects() {
    // The scene doubles as a made-once flag: after the first call only the base's createObjects
    // runs.
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        m_characters[0] = work.getCharacter(0);
        if (isBattle()) {
            m_characters[1] = work.getCharacter(1);
        } else {
            // In single mode the opponent is drawn with player 1's character passed in.
            m_characters[1] = drawOpponent(m_characters[0]);
        }
        for (uint8_t i = 0; i < 2; ++i) {
            addPlayer(std::make_unique<CPingPangPlayer>(m_characters[i], this, i));
        }
        auto ball = std::make_unique<PP_Ball>(this, this, m_difficulty);
        // m_pBall is a raw pointer; the key items own the ball, so release clears this pointer
        // before the base frees it.
        m_pBall = ball.get();
        addKeyItem(std::move(ball));
        setScene(std::make_unique<CPingPangScene>());
    }
    return CGameDirector::createObjects();
}

void CPingPangDirector::release() {
    EventSound::stopBgmDefaultFade();
    EventSound::stopSeAll(SE_FADE_MS);
    // Cleared before the base's release, so the render and update checks on m_pBall find null from
    // then on.
    m_pBall = nullptr;
    CArenaDirector::release();
}

void CPingPangDirector::updateObjects(const float dt) {
    // From the start banner on a standing athlete looks set.
    const bool playOn = isPlayOn(m_state.get());
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPingPangPlayer* const p = getAthlete(i); p != nullptr) {
            p->setPlayOn(playOn);
        }
    }
    CGameDirector::updateObjects(dt);
    // Markers show only before the round call and never in split screen. Player 2's marker is
    // touched only in battle; in single mode the computer's marker is left as it is.
    const bool shown = isBeforeRoundCall(m_state.get());
    if (CPingPangPlayer* const p1 = getAthlete(0); p1 != nullptr) {
        p1->setMarkerVisible(shown && !isSplitScreen());
    }
    if (CPingPangPlayer* const p2 = getAthlete(1); p2 != nullptr && isBattle()) {
        p2->setMarkerVisible(shown && !isSplitScreen());
    }
}

void CPingPangDirector::beginRenderPlayer1() {
    // In player 1's view the intro light is used during the introduction states and the play light
    // otherwise.
    const bool intro = m_state.is(State::INTRO_START) || m_state.is(State::INTRO);
    if (CScene* const scene = getScene(); scene != nullptr) {
        scene->setLightDir(intro ? LIGHT_INTRO : LIGHT_PLAY);
    }
    if (m_pBall != nullptr) {
        m_pBall->setTrailView(0);
    }
    seePlayer1Through(true);
}

void CPingPangDirector::beginRenderPlayer2() {
    const bool intro = m_state.is(State::INTRO_START) || m_state.is(State::INTRO);
    if (CScene* const scene = getScene(); scene != nullptr) {
        // Player 2's view uses the two lights the other way round from player 1's view.
        scene->setLightDir(intro ? LIGHT_PLAY : LIGHT_INTRO);
    }
    if (m_pBall != nullptr) {
        // A second trail view is used only in battle, where player 2 has a view of its own.
        m_pBall->setTrailView(isBattle() ? 1 : 0);
    }
    // Player 2's own view has player 1 across the table, drawn whole.
    seePlayer1Through(!isBattle());
}

// In single play player 1 stands between the play camera and the table: from the round call to
// the end of the rally it is drawn see-through. The battle cameras each look past their
// player's shoulder at the table, so there each player is drawn whole, in its own half as in
// the other's.
void CPingPangDirector::seePlayer1Through(const bool ownView) {
    CPingPangPlayer* const p1 = getAthlete(0);
    if (p1 == nullptr) {
        return;
    }
    const bool rally = isRally(m_state.get());
    // See-through only when all three hold: it is player 1's own view, a rally state is on, and
    // the mode is single.
    p1->setAlpha(ownView && rally && !isBattle() ? SEE_THROUGH_ALPHA : 1.0f);
}

bool CPingPangDirector::touchesAthlete(const uint32_t side, const ZqVector3& point) const {
    const CPingPangPlayer* const p = getAthlete(side);
    return p != nullptr && p->touches(point);
}

uint32_t CPingPangDirector::random() {
    return getGameRandom();
}

void CPingPangDirector::onFloorBounce(const ZqVector3& at) {
    // The bounce effect plays in effect view 0, and in view 1 as well when battle mode gives a
    // second view.
    CEffectManager::getInstance()->play(0, EFFECT_FLOOR, at, false);
    if (isBattle()) {
        CEffectManager::getInstance()->play(1, EFFECT_FLOOR, at, false);
    }
    EventSound::playSe(SOUNDS[SOUND_TO_FLOOR]);
}

void CPingPangDirector::onTableBounce(const ZqVector3& at) {
    CEffectManager::getInstance()->play(0, EFFECT_TABLE, at, false);
    if (isBattle()) {
        CEffectManager::getInstance()->play(1, EFFECT_TABLE, at, false);
    }
    EventSound::playSe(SOUNDS[SOUND_TO_TABLE]);
}

void CPingPangDirector::resetEventCamera() {
    selectCamera(CAMERA_RESET);
}

void CPingPangDirector::playCameras() {
    if (isBattle()) {
        // Battle mode uses the two split cameras and returns. Single mode selects the play camera
        // and then sets its look and projection itself.
        playSplitCameras(CAMERA_BATTLE_P1, CAMERA_BATTLE_P2, SPLIT_ASPECT);
        return;
    }
    selectCamera(CAMERA_PLAY);
    if (CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
        camera != nullptr) {
        camera->lookAt(PLAY_EYE, PLAY_AT, UP);
        camera->setPerspectiveFov(FOV, ASPECT, NEAR, FAR);
    }
}

void CPingPangDirector::updateGame(const float dt) {
    updateState(dt);
    // The score is refreshed after updateState, so a point scored this frame is shown this same
    // frame.
    getHud()->showScore(getPoints(0), getPoints(1), m_playMs);
    if (isCrowdFlashing(m_state.get())) {
        m_flashMs += dt;
        if (m_flashMs >= CROWD_FLASH_MS) {
            // The timer is set to 0 rather than reduced by CROWD_FLASH_MS, so any time over the
            // limit is dropped.
            m_flashMs = 0.0f;
            // The flashes face the table from the far stand.
            CEffectManager* const effects = CEffectManager::getInstance();
            for (const ZqVector3& at : FLASH_POSITIONS) {
                // A flash that does not start is skipped. A flash that does start has the
                // flashlight set of view 0 turned by FLASH_TURN.
                if (!effects->playFlashlight(0, at, false)) {
                    continue;
                }
                if (CPmEffectSet* const set = effects->getSet(0, CEffectManager::EFFECT_FLASHLIGHT);
                    set != nullptr) {
                    set->setRootTransform(FLASH_TURN, CPmEffectSet::FIRST_RECORD);
                }
            }
        }
    }
    // Applied again here with the own view, after the state update, since the state may have
    // entered or left a rally this frame.
    seePlayer1Through(true);
    CGameDirector::updateGame(dt);
}
