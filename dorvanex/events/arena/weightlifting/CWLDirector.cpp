// The weight-lifting director's objects, buttons, sounds, hooks and the placing rules; the
// state handlers are in CWLDirector_states.cpp.
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/weightlifting/CWLCamera.h"
#include "dorvanex/events/arena/weightlifting/CWLHud.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/CWLScene.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace lifting;

namespace {

// The base's steps for this event: the banners' layout with its textures (the tries'
// announcements, the start signal, the waits and the verdicts), the markers' layout and layers,
// and the ground shadow put back at release. The cameras and the effects are the event's own.
CArenaDirector::Setup arenaSetup() {
    CArenaDirector::Setup setup;
    setup.chapterLayout = manifest_row::BANNER_LAYOUT;
    setup.markerLayout = manifest_row::MARKER_LAYOUT;
    setup.markerLayers[0] = LAYER_MARKER_1P;
    setup.markerLayers[1] = LAYER_MARKER_2P;
    setup.shadowLight = GROUND_SHADOW_LIGHT;
    setup.shadowPoint = GROUND_SHADOW_POINT;
    setup.up = UP;
    return setup;
}

} // namespace

CWLDirector::CWLDirector() : CArenaDirector(EVENT, arenaSetup()) {
    makeHud<CWLHud>(isBattle());
    runStateTimer(m_state);
    // Both lifters stand on the one platform, each half hiding the other: a lifter's strain and
    // its win's fire and sparkles burn in its own half alone.
    setSplitEffects(SplitEffects::OWN_HALF);
}

CWLDirector::~CWLDirector() = default;

CWLPlayer* CWLDirector::getLifter(const uint32_t p) const {
    return p < getNrLifters() ? static_cast<CWLPlayer*>(getPlayer(p)) : nullptr;
}

CWLScene* CWLDirector::getLiftScene() const {
    return static_cast<CWLScene*>(getScene());
}

float CWLDirector::getAttemptWeight(const uint32_t attempt, const uint32_t competitor) const {
    return attempt < NR_ATTEMPTS && competitor < NR_RECORDS ? m_attemptWeights[attempt][competitor]
                                                            : 0.0f;
}

bool CWLDirector::createObjects() {
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        // Drawn once the chapter runs rather than when it is made, so that a replay's
        // generator, armed after construction, decides them as it decides the rest.
        m_variant = static_cast<int32_t>(getGameRandom() % NR_VARIANTS);
        if (!isBattle()) {
            chooseCpuCharacters(m_cpuCharacters, work.getCharacter(0), 3);
        }
        addPlayer(std::make_unique<CWLPlayer>(work.getCharacter(0), this, 0));
        if (isBattle()) {
            addPlayer(std::make_unique<CWLPlayer>(work.getCharacter(1), this, 1));
        }
        setScene(std::make_unique<CWLScene>());
    }
    return CGameDirector::createObjects();
}

bool CWLDirector::onCreate() {
    m_pCamera = std::make_unique<CWLCamera>(this);
    return true;
}

bool CWLDirector::onLoadEnd() {
    std::vector<CResourceRequest> list;
    for (const int32_t row : manifest_row::lifting::SOUNDS) {
        list.push_back({row, KIND_SOUND_EFFECT});
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CWLDirector::isObjectsLoaded() {
    m_pCamera->requestAnimations();
    CEffectManager::getInstance()->requestCommon();
    CCommonEffectFire::getInstance()->requestEffects();
    // The camera animations by mode and no effects of its own: past the base's requests.
    CArenaDirector::isObjectsLoaded();
    return true;
}

bool CWLDirector::startObjects() {
    const bool ok = CGameDirector::startObjects();
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, UP, false);
    }
    return ok;
}

// The markers first: the heads-up's board starts over them.
bool CWLDirector::onStart() {
    startPlayerAction(static_cast<int32_t>(manifest_row::MARKER_LAYOUT), LAYER_MARKER_1P,
                      LAYER_MARKER_2P);
    return CArenaDirector::onStart();
}

void CWLDirector::onStarted() {
    m_pCamera->createCameras();
    camera(CAMERA_OPENING, 0);
}

namespace {

// Past the weight choice: the lifts' time gauges run.
bool haveLiftsBegun(const DirectorState state) {
    switch (state) {
    case DirectorState::INTRODUCTION:
    case DirectorState::INTRODUCTION_END:
    case DirectorState::ATTEMPT_FADE:
    case DirectorState::RANK_BOARD:
    case DirectorState::CHOICE_START:
    case DirectorState::CHOICE:
        return false;
    default:
        return true;
    }
}

} // namespace

LifterView CWLDirector::makeLifterView(const uint32_t p) const {
    LifterView view;
    const CWLPlayer* const lifter = getLifter(p);
    if (lifter == nullptr) {
        return view;
    }
    view.present = true;
    view.state = lifter->getState();
    view.mash = lifter->isMashState();
    view.balancePhase = lifter->isBalancePhase();
    view.completed = lifter->isCompleted();
    view.failed = lifter->isFailed();
    view.heldToEnd = lifter->isHeldToEnd();
    view.finished = lifter->isFinished();
    view.gaugesFull = lifter->areGaugesFull();
    view.gaugeA = lifter->getGaugeA();
    view.gaugeB = lifter->getGaugeB();
    view.balance = lifter->getBalance();
    view.balanceSpeed = lifter->getBalanceSpeed();
    view.timer = lifter->getTimer();
    view.weightKg = lifter->getWeightKg();
    return view;
}

LiftingHudView CWLDirector::makeHudView() const {
    LiftingHudView view;
    view.liftsBegun = haveLiftsBegun(m_state.get());
    for (uint32_t p = 0; p < 2; ++p) {
        view.lifters[p] = makeLifterView(p);
    }
    for (uint32_t row = 0; row < NR_RECORDS; ++row) {
        view.records[row] = m_records[row];
        view.rankColumns[row] = rankColumn(row);
    }
    view.humanPlace = getHumanPlace();
    return view;
}

void CWLDirector::updateHudView() {
    getHud()->setView(makeHudView());
}

void CWLDirector::onUpdate(const float dt) {
    // The cameras step with the event's frame, whether it is drawn or not: the states wait on
    // their animations. Drawing then finds them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    cameras->setPause(true);
}

void CWLDirector::release() {
    CCameraManager::getInstance()->setPause(false);
    EventSound::stopSeAll(RELEASE_SE_FADE_MS);
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setOffset(0.0f, 0.0f);
        timer->setVisible(true);
        timer->setRunning(true);
    }
    CArenaDirector::release();
}

void CWLDirector::drawObjects(const float dt) {
    CGameDirector::drawObjects(dt);
    if (!isBattle()) {
        if (CWLPlayer* const p1 = getLifter(0); p1 != nullptr) {
            p1->setMarkerVisible(m_markerVisible[0]);
        }
    }
}

// A half leaves out the other lifter and all that is its: the bar it holds or has let go, and
// the one resting on the platform. Both lifters share the one platform, so a bar of the other
// drawn here would lie at this lifter's feet or hang over its head. Hiding the model alone
// would not do: a bar let go is no longer attached to it and draws on its own.
void CWLDirector::hideOtherLifter(const uint32_t own, const bool hide) {
    if (CWLPlayer* const other = getLifter(own == 0 ? 1 : 0); other != nullptr) {
        other->setActive(!hide);
    }
}

// Each half of the split screen shows its own lifter, its own success lights and marker.
void CWLDirector::beginRenderPlayer1() {
    hideOtherLifter(0, true);
    if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
        const CWLPlayer* const own = getLifter(0);
        if (own != nullptr && own->isHeldToEnd()) {
            scene->showSuccessLights(0);
        } else {
            scene->hideSuccessLights(0);
        }
        scene->hideSuccessLights(1);
    }
    if (CWLPlayer* const own = getLifter(0); own != nullptr) {
        own->setMarkerVisible(m_markerVisible[0]);
    }
}

void CWLDirector::endRenderPlayer1() {
    hideOtherLifter(0, false);
}

void CWLDirector::beginRenderPlayer2() {
    hideOtherLifter(1, true);
    if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
        const CWLPlayer* const own = getLifter(1);
        if (own != nullptr && own->isHeldToEnd()) {
            scene->showSuccessLights(1);
        } else {
            scene->hideSuccessLights(1);
        }
        scene->hideSuccessLights(0);
    }
    if (CWLPlayer* const own = getLifter(1); own != nullptr) {
        own->setMarkerVisible(m_markerVisible[1]);
    }
}

void CWLDirector::endRenderPlayer2() {
    hideOtherLifter(1, false);
}

void CWLDirector::resetEventCamera() {
    if (m_pCamera) {
        camera(CAMERA_RESET, 0);
    }
}

void CWLDirector::camera(const int32_t index, const uint32_t p) {
    if (m_pCamera && p < getNrLifters()) {
        m_pCamera->setCamera(index, p, false, true, false);
    }
}

bool CWLDirector::cameraEnded(const uint32_t p) const {
    return m_pCamera && m_pCamera->isEnd(p);
}

void CWLDirector::setLamps(const uint32_t p, const Lamps pattern) const {
    // Buttons 0, 1, 2 of the player: which are lit in each pattern.
    constexpr bool LIT[2][3] = {{false, true, false}, {true, false, true}};
    const bool* const lit = LIT[static_cast<uint32_t>(pattern)];
    setPlayerLamps(p, lit[0], lit[1], lit[2]);
}

void CWLDirector::updateRecords(const bool newAttempt) {
    ZQ_ASSERT(m_attempt >= 1 && m_attempt <= static_cast<int32_t>(NR_ATTEMPTS),
              "records outside an attempt");
    const int32_t a = m_attempt - 1;
    const auto best = [this](const uint32_t i) {
        return std::max(m_attemptWeights[0][i], m_attemptWeights[1][i]);
    };
    CWLPlayer* const p1 = getLifter(0);
    if (p1 != nullptr && p1->isHeldToEnd()) {
        m_attemptWeights[a][0] = p1->getWeight();
    }
    m_records[0] = {p1 != nullptr ? p1->getPlayerNo() : 0, p1 != nullptr ? p1->getCharacter() : 0,
                    best(0)};
    if (!isBattle()) {
        if (newAttempt) {
            for (uint32_t i = 1; i < NR_RECORDS; ++i) {
                // The table's weight plus five for one random bit, less twenty; nothing is
                // read for a difficulty the table has no row for.
                m_attemptWeights[a][i] =
                    static_cast<float>(cpuLiftWeight(static_cast<int32_t>(i) - 1, m_variant));
            }
        }
        for (uint32_t i = 1; i < NR_RECORDS; ++i) {
            m_records[i] = {static_cast<int32_t>(i) + 1, m_cpuCharacters[i - 1], best(i)};
        }
        if (newAttempt && p1 != nullptr) {
            float top = best(0);
            for (int32_t t = 0; t <= a; ++t) {
                for (uint32_t i = 1; i < NR_RECORDS; ++i) {
                    top = std::max(top, m_attemptWeights[t][i]);
                }
            }
            p1->setWeight(proposeSingle(top));
        }
        return;
    }
    CWLPlayer* const p2 = getLifter(1);
    if (p2 != nullptr && p2->isHeldToEnd()) {
        m_attemptWeights[a][1] = p2->getWeight();
    }
    m_records[1] = {p2 != nullptr ? p2->getPlayerNo() : 1, p2 != nullptr ? p2->getCharacter() : 0,
                    best(1)};
    float top = 0.0f;
    for (const auto& attempt : m_attemptWeights) {
        for (const float w : attempt) {
            top = std::max(top, w);
        }
    }
    for (uint32_t p = 0; p < 2; ++p) {
        if (CWLPlayer* const lifter = getLifter(p); lifter != nullptr) {
            lifter->setWeight(proposeBattle(top));
        }
    }
}

int32_t CWLDirector::getHumanPlace() const {
    for (uint32_t r = 0; r < getNrRows(); ++r) {
        if (m_records[r].id == 0) {
            return static_cast<int32_t>(r) + 1;
        }
    }
    return static_cast<int32_t>(getNrRows());
}

uint32_t CWLDirector::rankColumn(const uint32_t row) const {
    if (isBattle()) {
        return m_tie ? 1 : (row == 0 ? 0 : row + 1);
    }
    if (row == 0) {
        return m_records[0].id == 0 ? 0 : 1;
    }
    return row + 1;
}
