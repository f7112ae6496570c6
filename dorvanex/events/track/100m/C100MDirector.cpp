// The 100 m director: construction and picking of the runners, the chapter hooks, the frame's
// order, the place table and the stored result. The race states are in
// C100MDirector_states.cpp, the heads-up elements in C100MHud.
#include "dorvanex/events/track/100m/C100MDirector.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/sound/CShuffleBag.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/events/track/common/TrackRunners.h"
#include "dorvanex/events/track/common/TrackStadium.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <vector>

using namespace sprint100m;

namespace {

constexpr int32_t ALL_CHARACTERS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

} // namespace

namespace rows = manifest_row::sprint100m;

const char16_t* C100MDirector::getStateName(const State state) {
    switch (state) {
    case State::OUT:
        return u"GameOut";
    case State::INIT:
        return u"GameInit";
    case State::INIT_CAMERA:
        return u"GameInitCameraAnmPlaying";
    case State::INTRODUCTION:
        return u"GamePlayerIntroduction";
    case State::INTRODUCTION_CAMERA:
        return u"GameIntroductionCamerAnmPlaying";
    case State::INTRODUCTION_FADE:
        return u"GameIntroductFadeOutWaiting";
    case State::READY_1:
        return u"GameReady1";
    case State::READY_1_WAITING:
        return u"GameReady1Waiting";
    case State::READY_2:
        return u"GameReady2";
    case State::READY_2_WAITING:
        return u"GameReady2Waiting";
    case State::GO:
        return u"GameGo";
    case State::MAIN:
        return u"GameMain";
    case State::FOUL:
        return u"eGamePlayerFoul";
    case State::END:
        return u"GameEnd";
    case State::END_WAITING:
        return u"GameEndWaiting";
    case State::RESULT:
        return u"GameResult";
    case State::RESULT_WAITING:
        return u"GameResultWaiting";
    case State::WIN_LOSE:
        return u"GameResultWinLoseAnm";
    case State::WIN_LOSE_WAITING:
        return u"GameResultWinLoseAnmWaiting";
    case State::PUBLISH:
        return u"GamePublishResult";
    case State::RETURN:
        return u"GameReturn";
    case State::TICKET:
        return u"";
    }
    return u"";
}

C100MDirector::C100MDirector() : CGameDirector(EVENT) {
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        m_places[lane] = {static_cast<int32_t>(lane), -1, false};
    }
    setScene(std::make_unique<CScene100M>(this));
    m_hud = std::make_unique<C100MHud>(*this);
    const CGameWork& work = CGameWork::getInstance();
    m_characters[0] = work.getCharacter(0);
    auto player1 = std::make_unique<CPlayer100MHuman>(m_characters[0], this);
    player1->setPlayerNo(0);
    addPlayer(std::move(player1));
    if (isBattle()) {
        m_characters[1] = work.getCharacter(1);
        auto player2 = std::make_unique<CPlayer100MHuman>(m_characters[1], this);
        player2->setPlayerNo(1);
        addPlayer(std::move(player2));
    } else {
        pickRunners();
    }
}

C100MDirector::~C100MDirector() = default;

void C100MDirector::pickRunners() {
    track_runners::pickComputerRunners(
        m_characters[0], ALL_CHARACTERS, static_cast<uint32_t>(std::size(ALL_CHARACTERS)),
        REDRAW_CHARACTER, CGameWork::getInstance().getDifficulty(), true,
        [this](const uint32_t i, const track_runners::ComputerRunners& picked) {
            const uint32_t lane = i + 1;
            m_characters[lane] = picked.characters[i];
            auto runner =
                std::make_unique<CPlayer100MAI>(picked.characters[i], this, picked.levels[i]);
            runner->setPlayerNo(static_cast<uint8_t>(lane));
            runner->setStrongest(static_cast<int32_t>(i) == picked.strongest);
            addPlayer(std::move(runner));
        });
}

CPlayer100M* C100MDirector::getRunner(const uint32_t lane) const {
    return lane < getNrRunners() ? static_cast<CPlayer100M*>(getPlayer(lane)) : nullptr;
}

CScene100M* C100MDirector::getScene100M() const {
    return static_cast<CScene100M*>(getScene());
}

void C100MDirector::setState(const State state) {
    m_previousState = m_state;
    m_state = state;
}

bool C100MDirector::isElementShown(const uint32_t e) const {
    return m_hud->isShown(e);
}

uint32_t C100MDirector::getElementLayer(const uint32_t e) const {
    return m_hud->getLayer(e);
}

bool C100MDirector::onCreate() {
    m_hud->load();
    return true;
}

bool C100MDirector::onLoadEnd() {
    track_stadium::requestRows(rows::SOUND_ROWS, std::size(rows::SOUND_ROWS), KIND_SOUND_EFFECT);
    return true;
}

bool C100MDirector::isObjectsLoaded() {
    track_stadium::requestRows(rows::CAMERA_ROWS, std::size(rows::CAMERA_ROWS),
                               KIND_CAMERA_ANIMATION);
    track_stadium::requestChapterLayouts(rows::LAYOUT_ROWS, std::size(rows::LAYOUT_ROWS));
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager::getInstance()->requestCommon();
    return CGameDirector::isObjectsLoaded();
}

bool C100MDirector::onStart() {
    if (!m_hud->createElements()) {
        return false;
    }
    startPlayerAction(manifest_row::MARKER_LAYOUT, MARKER_LAYER_1P, MARKER_LAYER_2P);
    m_hud->createPanel();
    return true;
}

bool C100MDirector::startObjects() {
    const bool ok = CGameDirector::startObjects();
    if (!ok) {
        return false;
    }
    CScene100M* const scene = getScene100M();
    scene->placeRunnersAtBlocks();
    scene->placeBlocks();
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->playFaceSequence(0, true);
        }
    }
    return true;
}

void C100MDirector::onStarted() {
    getScene100M()->createCameras();
}

void C100MDirector::resetEventCamera() {
    setCamera(CScene100M::CAMERA_RESET);
}

bool C100MDirector::isSkipPressed() const {
    return m_buttons.any(isBattle() ? 2 : 1);
}

void C100MDirector::setLampPattern(const LampPattern pattern) {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t b = 0; b < EventButtons::NR_BUTTONS; ++b) {
            const uint32_t lamp = playerButtonLamp(p, b);
            const bool middle = b == MIDDLE_BUTTON;
            const bool on = (pattern == LampPattern::OUTER_ON && !middle) ||
                            (pattern == LampPattern::MIDDLE_ON && middle);
            if (on) {
                setLampOn(lamp);
            } else {
                setLampOff(lamp);
            }
        }
    }
}

void C100MDirector::updateGame(const float dt) {
    m_buttons.read();
    const bool markers = m_state == State::INTRODUCTION || m_state == State::INTRODUCTION_CAMERA ||
                         m_state == State::INTRODUCTION_FADE;
    for (uint32_t p = 0; p < (isBattle() ? 2u : 1u); ++p) {
        if (CPlayer100M* const runner = getRunner(p); runner != nullptr) {
            runner->setMarkerVisible(markers);
        }
    }
    updateState(dt);
    getScene100M()->updateFlashes(dt);
    CCommonEffectFire::getInstance()->update(dt);
    CGameDirector::updateGame(dt);
}

bool C100MDirector::updateLogic() {
    if (m_state != State::READY_2_WAITING) {
        return false;
    }
    int32_t fouler = -1;
    for (uint32_t lane = 0; lane < 2; ++lane) {
        const CPlayer100M* const runner = getRunner(lane);
        if (runner != nullptr && runner->getRunnerState() == CPlayer100M::State::FALSE_START) {
            fouler = static_cast<int32_t>(lane);
            break;
        }
    }
    if (fouler < 0) {
        return false;
    }
    auto* const runner = static_cast<CPlayer100MHuman*>(getRunner(static_cast<uint32_t>(fouler)));
    m_falseStartIndex = fouler;
    if (runner->getFalseStarts() > 1) {
        // A second false start: the race goes on at once, the fouler marked.
        if (isBattle()) {
            static_cast<CPlayer100MHuman*>(getRunner(fouler == 0 ? 1 : 0))->forceStart();
        }
        runner->forceStart();
        CGameWork::getInstance().setEventFlag(EVENT, static_cast<uint32_t>(fouler), 1);
        setState(State::GO);
        return true;
    }
    const uint32_t foulLayer =
        !isBattle() ? layer::FOUL : (fouler == 0 ? layer::FOUL_P1 : layer::FOUL_P2);
    m_hud->play(element::CAPTION, foulLayer, PLAY_ONCE_HIDE);
    CSoundManager::getInstance()->playSe(SE_FOUL);
    setLampPattern(LampPattern::ALL_OFF);
    setState(State::FOUL);
    return true;
}

void C100MDirector::recordFinishers(const float dt) {
    const float best = CGameWork::getInstance().getEventBestValue(EVENT);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        const CPlayer100M* const runner = getRunner(lane);
        if (runner == nullptr) {
            break;
        }
        Record& record = m_records[lane];
        if (!runner->hasCrossedLine() || record.finished) {
            continue;
        }
        record.time = (m_raceClock - dt) / 1000.0f;
        record.finished = true;
        if (!isBattle() &&
            static_cast<int32_t>(record.time * 100.0f) < static_cast<int32_t>(best * 100.0f)) {
            m_newRecord = true;
        }
        if (m_lastFinisher >= 0 && record.time != m_records[m_lastFinisher].time) {
            ++m_placeCounter;
        }
        record.place = m_placeCounter;
        m_lastFinisher = static_cast<int32_t>(lane);
        if (lane < 2) {
            m_hud->setSpeed(element::CLOCK_1 + lane, 0.0f);
        }
    }
}

void C100MDirector::makePlaceTable() {
    if (isBattle()) {
        const int32_t p1 = m_records[0].place;
        const int32_t p2 = m_records[1].place;
        if (p1 == p2) {
            m_places[0] = {0, 0, true};
            m_places[1] = {1, 1, true};
        } else {
            const int32_t winner = p1 < p2 ? 0 : 1;
            m_places[0] = {winner, 0, false};
            m_places[1] = {1 - winner, 1, false};
        }
        return;
    }
    std::array<int32_t, NR_LANES> places{};
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        places[lane] = m_records[lane].place;
    }
    m_places = orderSinglePlaces(places);
}

bool C100MDirector::hasPlayer1Won() const {
    if (!isBattle()) {
        return m_places[0].lane == 0;
    }
    return !m_places[0].tie && m_places[0].lane == 0;
}

void C100MDirector::storeResult() {
    CGameWork& work = CGameWork::getInstance();
    if (!isBattle()) {
        const uint8_t won = hasPlayer1Won() ? 1 : 0;
        int32_t place = 0;
        for (const PlaceRow& row : m_places) {
            if (row.lane == 0) {
                place = row.place;
            }
        }
        work.storeEventResult(EVENT, 0, won, m_records[0].time, won, place, m_newRecord ? 1 : 0);
        return;
    }
    const bool tie = isTie();
    const bool p1Won = hasPlayer1Won();
    work.storeEventResult(EVENT, 0, tie || p1Won ? 1 : 0, m_records[0].time, 0, -1, 0);
    work.storeEventResult(EVENT, 1, tie || !p1Won ? 1 : 0, m_records[1].time, 0, -1, 0);
}

void C100MDirector::updateFaces() {
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        CPlayer100M* const runner = getRunner(lane);
        if (runner == nullptr) {
            break;
        }
        const RunnerState state = runner->getRunnerState();
        if (state != m_lastRunnerStates[lane] && state >= RunnerState::GEAR_1 &&
            state <= RunnerState::GEAR_3) {
            runner->playFaceSequence(FACE_GEAR_1 + static_cast<uint32_t>(state) -
                                         static_cast<uint32_t>(RunnerState::GEAR_1),
                                     true);
        }
        m_lastRunnerStates[lane] = state;
    }
}

void C100MDirector::onUpdate(const float dt) {
    m_hud->update(dt);
    if (!m_records[0].finished) {
        m_hud->time(0)->setValue(m_raceClock / 1000.0f, false);
    }
    if (isBattle() && !m_records[1].finished) {
        m_hud->time(1)->setValue(m_raceClock / 1000.0f, false);
    }
    // The camera paths step with the race's frame, not with drawing: the introduction waits
    // for its path's end, which a frame left undrawn must not hold back. Drawing then finds
    // them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    cameras->setPause(true);
}

void C100MDirector::onRender(float) {
    m_hud->draw();
}

void C100MDirector::beginRenderPlayer1() {
    getScene100M()->setBlockVisible(1, false);
    if (CPlayer100M* const p2 = getRunner(1); p2 != nullptr) {
        p2->setVisible(false);
    }
}

void C100MDirector::endRenderPlayer1() {
    getScene100M()->setBlockVisible(0, true);
    getScene100M()->setBlockVisible(1, true);
    for (uint32_t p = 0; p < 2; ++p) {
        if (CPlayer100M* const runner = getRunner(p); runner != nullptr) {
            runner->setVisible(true);
        }
    }
}

void C100MDirector::beginRenderPlayer2() {
    getScene100M()->setBlockVisible(0, false);
    if (CPlayer100M* const p1 = getRunner(0); p1 != nullptr) {
        p1->setVisible(false);
    }
}

void C100MDirector::endRenderPlayer2() {
    endRenderPlayer1();
}

void C100MDirector::release() {
    m_hud->release();
    CSoundManager* const sound = CSoundManager::getInstance();
    sound->stopBgm(BGM_FADE_RELEASE);
    sound->stopSeAll(SE_FADE_END);
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    CCameraManager::getInstance()->setPause(false);
    CGameDirector::release();
}
