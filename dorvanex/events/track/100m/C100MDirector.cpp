// The 100 m director: construction and picking of the runners, the chapter hooks, the frame's
// order, the place table and the stored result. The race states are in
// C100MDirector_states.cpp, the heads-up elements in C100MDirector_hud.cpp.
#include "dorvanex/events/track/100m/C100MDirector.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/core/sound/CShuffleBag.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/events/track/common/TrackRunners.h"
#include "dorvanex/events/track/common/TrackStadium.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CResourceManager.h"

#include <algorithm>
#include <vector>

using namespace sprint100m;

namespace {

constexpr int32_t ALL_CHARACTERS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

} // namespace

const C100MDirector::Handler C100MDirector::HANDLERS[NR_STATES] = {
    &C100MDirector::stateNone,
    &C100MDirector::stateNone,
    &C100MDirector::stateNone,
    &C100MDirector::stateIntroduction,
    &C100MDirector::stateIntroductionCamera,
    &C100MDirector::stateIntroductionFade,
    &C100MDirector::stateReady1,
    &C100MDirector::stateReady1Waiting,
    &C100MDirector::stateReady2,
    &C100MDirector::stateReady2Waiting,
    &C100MDirector::stateGo,
    &C100MDirector::stateMain,
    &C100MDirector::stateFoul,
    &C100MDirector::stateEnd,
    &C100MDirector::stateEndWaiting,
    &C100MDirector::stateResult,
    &C100MDirector::stateResultWaiting,
    &C100MDirector::stateWinLose,
    &C100MDirector::stateWinLoseWaiting,
    &C100MDirector::statePublish,
    &C100MDirector::stateNone,
    &C100MDirector::stateTicket,
};

const char16_t* C100MDirector::getStateName(const State state) {
    constexpr const char16_t* NAMES[NR_STATES] = {u"GameOut",
                                                  u"GameInit",
                                                  u"GameInitCameraAnmPlaying",
                                                  u"GamePlayerIntroduction",
                                                  u"GameIntroductionCamerAnmPlaying",
                                                  u"GameIntroductFadeOutWaiting",
                                                  u"GameReady1",
                                                  u"GameReady1Waiting",
                                                  u"GameReady2",
                                                  u"GameReady2Waiting",
                                                  u"GameGo",
                                                  u"GameMain",
                                                  u"eGamePlayerFoul",
                                                  u"GameEnd",
                                                  u"GameEndWaiting",
                                                  u"GameResult",
                                                  u"GameResultWaiting",
                                                  u"GameResultWinLoseAnm",
                                                  u"GameResultWinLoseAnmWaiting",
                                                  u"GamePublishResult",
                                                  u"GameReturn",
                                                  u""};
    const auto i = static_cast<uint32_t>(state);
    return i < NR_STATES ? NAMES[i] : u"";
}

C100MDirector::C100MDirector() : CGameDirector(EVENT) {
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        m_places[lane] = {static_cast<int32_t>(lane), -1, false};
    }
    setScene(std::make_unique<CScene100M>(this));
    m_pHud = std::make_unique<CEventHud>(EVENT);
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

bool C100MDirector::onCreate() {
    m_layout.createScores();
    m_pHud->load();
    return true;
}

bool C100MDirector::onLoadEnd() {
    track_stadium::requestRows(SOUND_ROWS, std::size(SOUND_ROWS), KIND_SOUND_EFFECT);
    return true;
}

bool C100MDirector::isObjectsLoaded() {
    track_stadium::requestRows(CAMERA_ROWS, std::size(CAMERA_ROWS), KIND_CAMERA_ANIMATION);
    track_stadium::requestChapterLayouts(LAYOUT_ROWS, std::size(LAYOUT_ROWS));
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager::getInstance()->requestCommon();
    return CGameDirector::isObjectsLoaded();
}

bool C100MDirector::onStart() {
    if (!createElements()) {
        return false;
    }
    startPlayerAction(MARKER_LAYOUT, MARKER_LAYER_1P, MARKER_LAYER_2P);
    m_pHud->create();
    const CGameWork& work = CGameWork::getInstance();
    m_pHud->setPlayerValue(work.getCharacter(0), 0);
    if (isBattle()) {
        m_pHud->setPlayerValue(work.getCharacter(1), 1);
    }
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

bool C100MDirector::isSampleOn(const uint32_t player, const uint32_t button) const {
    // Bytes by player: button 2, 1, 0.
    return player < 2 && button < 3 && m_samples[3 * player + 2 - button] != 0;
}

void C100MDirector::sampleButtons() {
    for (uint32_t p = 0; p < 2; ++p) {
        for (uint32_t b = 0; b < 3; ++b) {
            m_samples[3 * p + b] = isPlayerButtonOn(p, 2 - b) ? 1 : 0;
        }
    }
}

bool C100MDirector::isSkipPressed() const {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t b = 0; b < 3; ++b) {
            if (isSampleOn(p, b)) {
                return true;
            }
        }
    }
    return false;
}

void C100MDirector::setLampPattern(const uint32_t pattern) {
    // Pattern 1 all off, 2 outer on, 3 middle on.
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t lamp = LAMP_FIRST + LAMP_PLAYER_STEP * p + i;
            const bool on = (pattern == 2 && i != 1) || (pattern == 3 && i == 1);
            if (on) {
                setLampOn(lamp);
            } else {
                setLampOff(lamp);
            }
        }
    }
}

void C100MDirector::updateGame(const float dt) {
    sampleButtons();
    const bool markers = m_state == State::INTRODUCTION || m_state == State::INTRODUCTION_CAMERA ||
                         m_state == State::INTRODUCTION_FADE;
    for (uint32_t p = 0; p < (isBattle() ? 2u : 1u); ++p) {
        if (CPlayer100M* const runner = getRunner(p); runner != nullptr) {
            runner->setMarkerVisible(markers);
        }
    }
    const auto i = static_cast<uint32_t>(m_state);
    if (i < NR_STATES) {
        (this->*HANDLERS[i])(dt);
    }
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
    m_layout.play(1, foulLayer, PLAY_ONCE_HIDE);
    CSoundManager::getInstance()->playSe(SE_FOUL);
    setLampPattern(1);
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
            m_layout.setSpeed(8 + lane, 0.0f);
        }
    }
}

std::array<C100MDirector::PlaceRow, NR_LANES>
C100MDirector::orderSinglePlaces(const std::array<int32_t, NR_LANES>& places) {
    std::array<PlaceRow, NR_LANES> rows{};
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        rows[lane] = {static_cast<int32_t>(lane), places[lane], false};
    }
    // Passes over the first 3, 2 and 1 neighbour pairs, swapping on greater or equal: runners
    // on one place change order on every pass that reaches them.
    for (uint32_t pairs = NR_LANES - 1; pairs > 0; --pairs) {
        for (uint32_t i = 0; i < pairs; ++i) {
            if (rows[i].place >= rows[i + 1].place) {
                std::swap(rows[i], rows[i + 1]);
            }
        }
    }
    // Then each shared place pushes the rows after it down, so places run 0 to 3.
    for (uint32_t i = 0; i + 1 < NR_LANES; ++i) {
        for (uint32_t j = i + 1; j < NR_LANES; ++j) {
            if (rows[j].place == rows[i].place) {
                for (uint32_t k = j; k < NR_LANES; ++k) {
                    ++rows[k].place;
                }
                break;
            }
        }
    }
    return rows;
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
        const int32_t state = runner->getState();
        if (state != m_lastRunnerStates[lane] && state >= 13 && state <= 15) {
            runner->playFaceSequence(static_cast<uint32_t>(state - 10), true);
        }
        m_lastRunnerStates[lane] = state;
    }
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
    m_layout.release();
    if (m_pHud) {
        m_pHud->release();
    }
    CSoundManager* const sound = CSoundManager::getInstance();
    sound->stopBgm(BGM_FADE_RELEASE);
    sound->stopSeAll(SE_FADE_END);
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    CCameraManager::getInstance()->setPause(false);
    CGameDirector::release();
}
