// The 110 m director: the runners and hurdles, the chapter hooks, the frame's order, the
// false-start check, the finish order and the stored result. The race states are in
// C110MDirector_states.cpp, the heads-up elements in C110MDirector_hud.cpp.
#include "dorvanex/events/track/hurdles/C110MDirector.h"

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
#include "dorvanex/events/track/common/TrackRunners.h"
#include "dorvanex/events/track/common/TrackStadium.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/hurdles/C110MScene.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CResourceManager.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace hurdles110;

namespace {

constexpr int32_t AI_CHARACTERS[] = {0, 1, 3, 5, 7, 6};
constexpr int32_t REDRAW_CHARACTER = 5;
constexpr int32_t CAMERA_ROWS[] = {1216, 1213, 1219, 1214, 1217, 1218};
constexpr int32_t CAMERA_AIM_J = 1215;
constexpr int32_t SOUND_ROWS[] = {1408, 1322, 1327, 1393, 1394, 1395, 1396, 1397, 1398, 1399, 1407,
                                  1400, 1401, 1402, 1403, 1390, 1326, 1329, 1384, 1392, 1405, 1406,
                                  1407, 1365, 1367, 1368, 1371, 1372, 1373, 1374, 1376};
static_assert(std::size(SOUND_ROWS) == 31);
constexpr uint32_t ROWS_SINGLE[NR_ROWS] = {2, 0, 1, 3};
constexpr uint32_t ROWS_BATTLE[2] = {1, 2};

} // namespace

const C110MDirector::Handler C110MDirector::HANDLERS[NR_STATES] = {
    &C110MDirector::stateOut,
    &C110MDirector::stateInit,
    &C110MDirector::stateNone,
    &C110MDirector::stateIntroduction,
    &C110MDirector::stateIntroductionCamera,
    &C110MDirector::stateFade,
    &C110MDirector::stateReady1,
    &C110MDirector::stateReady1Waiting,
    &C110MDirector::stateReady2,
    &C110MDirector::stateGo,
    &C110MDirector::stateMain,
    &C110MDirector::stateFoulOne,
    &C110MDirector::stateNone,
    &C110MDirector::stateEnd,
    &C110MDirector::stateEndWaiting,
    &C110MDirector::stateResult,
    &C110MDirector::statePose,
    &C110MDirector::statePose,
    &C110MDirector::statePose,
    &C110MDirector::stateNone,
    &C110MDirector::stateTicket,
};

const char16_t* C110MDirector::getStateName(const int32_t state) {
    constexpr const char16_t* NAMES[NR_STATES] = {u"GameOut",
                                                  u"GameInit",
                                                  u"GameInitCameraAnmPlaying",
                                                  u"GamePlayerIntroduction",
                                                  u"GameIntroductionCamerAnmPlaying",
                                                  u"GameFade",
                                                  u"GameReady1",
                                                  u"GameReady1Waiting",
                                                  u"GameReady2",
                                                  u"GameGo",
                                                  u"GameMain",
                                                  u"eGamePlayerFoulOne",
                                                  u"eGamePlayerFoulTwo",
                                                  u"GameEnd",
                                                  u"GameEndWaiting",
                                                  u"GameResult",
                                                  u"GameWin",
                                                  u"GameLose",
                                                  u"GameDraw",
                                                  u"GameOver",
                                                  u""};
    return state >= 0 && state < static_cast<int32_t>(NR_STATES) ? NAMES[state] : u"";
}

C110MDirector::C110MDirector() : CGameDirector(EVENT) {
    setScene(std::make_unique<C110MScene>(this));
}

C110MDirector::~C110MDirector() = default;

bool C110MDirector::createObjects() {
    const CGameWork& work = CGameWork::getInstance();
    m_characters[0] = work.getCharacter(0);
    if (m_characters[0] == 3 || m_characters[0] == 8) {
        getScene110M()->setAimPath(CAMERA_AIM_J);
    }
    auto player1 = std::make_unique<C110MPlayerHuman>(m_characters[0], this);
    player1->setPlayerNo(0);
    addPlayer(std::move(player1));
    if (isBattle()) {
        m_characters[1] = work.getCharacter(1);
        auto player2 = std::make_unique<C110MPlayerHuman>(m_characters[1], this);
        player2->setPlayerNo(1);
        addPlayer(std::move(player2));
    } else {
        track_runners::pickComputerRunners(
            m_characters[0], AI_CHARACTERS, static_cast<uint32_t>(std::size(AI_CHARACTERS)),
            REDRAW_CHARACTER, work.getDifficulty(), false,
            [this](const uint32_t i, const track_runners::ComputerRunners& picked) {
                const uint32_t runner = i + 1;
                m_characters[runner] = picked.characters[i];
                auto ai =
                    std::make_unique<C110MPlayerAI>(picked.characters[i], this, picked.levels[i],
                                                    static_cast<int32_t>(i) == picked.strongest);
                ai->setPlayerNo(static_cast<uint8_t>(runner));
                addPlayer(std::move(ai));
            });
    }
    for (uint32_t row = 0; row < NR_ROWS; ++row) {
        for (uint32_t i = 0; i < HURDLES_PER_ROW; ++i) {
            addKeyItem(std::make_unique<C110MHurdle>(
                hurdleKey(row, i), HURDLE_X + HURDLE_SPACING * static_cast<float>(i),
                HURDLE_Z + ROW_SPACING * static_cast<float>(row)));
        }
    }
    return CGameDirector::createObjects();
}

C110MPlayer* C110MDirector::getRunner(const uint32_t i) const {
    return i < getNrRunners() && i < getNrPlayers() ? static_cast<C110MPlayer*>(getPlayer(i))
                                                    : nullptr;
}

C110MHurdle* C110MDirector::getHurdle(const uint32_t key) const {
    return key < getNrKeyItems() ? static_cast<C110MHurdle*>(getKeyItem(key)) : nullptr;
}

uint32_t C110MDirector::getRunnerRow(const uint32_t i) const {
    return isBattle() ? ROWS_BATTLE[i % 2] : ROWS_SINGLE[i % NR_ROWS];
}

C110MScene* C110MDirector::getScene110M() const {
    return static_cast<C110MScene*>(getScene());
}

bool C110MDirector::onCreate() {
    m_pHud = std::make_unique<CEventHud>(EVENT);
    m_layout.createScores();
    m_pHud->load();
    return true;
}

bool C110MDirector::onLoadEnd() {
    track_stadium::requestRows(SOUND_ROWS, std::size(SOUND_ROWS), KIND_SOUND_EFFECT);
    return true;
}

bool C110MDirector::isObjectsLoaded() {
    int32_t rows[std::size(CAMERA_ROWS)];
    std::copy(std::begin(CAMERA_ROWS), std::end(CAMERA_ROWS), rows);
    if (m_characters[0] == 3 || m_characters[0] == 8) {
        rows[3] = CAMERA_AIM_J;
    }
    track_stadium::requestRows(rows, std::size(rows), KIND_CAMERA_ANIMATION);
    track_stadium::requestChapterLayouts(LAYOUT_ROWS, std::size(LAYOUT_ROWS));
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager::getInstance()->requestCommon();
    return CGameDirector::isObjectsLoaded();
}

bool C110MDirector::onStart() {
    if (!createElements()) {
        return false;
    }
    m_pHud->create();
    const CGameWork& work = CGameWork::getInstance();
    m_pHud->setPlayerValue(work.getCharacter(0), 0);
    if (isBattle()) {
        m_pHud->setPlayerValue(work.getCharacter(1), 1);
    }
    startPlayerAction(54, 0, 1);
    return true;
}

bool C110MDirector::startObjects() {
    if (!CGameDirector::startObjects()) {
        return false;
    }
    getScene110M()->placeBlocks();
    return true;
}

void C110MDirector::onStarted() {
    getScene110M()->createCameras();
    getScene110M()->playCamera(C110MScene::CAMERA_START, false, -1);
}

void C110MDirector::resetEventCamera() {
    getScene110M()->playCamera(C110MScene::CAMERA_RESET, false, -1);
}

bool C110MDirector::isInputOn(const uint32_t player, const uint32_t button) const {
    return player < 2 && button < 3 && m_inputs[3 * player + button] != 0;
}

void C110MDirector::readInputs() {
    for (uint32_t p = 0; p < 2; ++p) {
        for (uint32_t b = 0; b < 3; ++b) {
            m_inputs[3 * p + b] = isPlayerButtonOn(p, b) ? 1 : 0;
        }
    }
}

bool C110MDirector::isDecisionPressed() const {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t b = 0; b < 3; ++b) {
            if (isInputOn(p, b)) {
                return true;
            }
        }
    }
    return false;
}

void C110MDirector::setLamps(const uint32_t pattern) {
    // 0 all of the player's on, 1 the middle on and the outer off, 2 the middle off, 3 all off.
    const uint32_t players = isBattle() || pattern == 3 ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t lamp = 29 + 3 * p + i;
            if (pattern == 0 || (pattern == 1 && i == 1)) {
                setLampOn(lamp);
            } else if (pattern != 2 || i == 1) {
                setLampOff(lamp);
            }
        }
    }
}

void C110MDirector::resetToMarks() {
    constexpr float START_X[10] = {-6936.0f, -6936.0f, -6937.0f, -6952.0f, -6957.0f,
                                   -6937.0f, -6957.0f, -6957.0f, -6952.0f, -6957.0f};
    constexpr float Z_SINGLE[NR_ROWS] = {3920.0f, 3700.0f, 3810.0f, 4030.0f};
    constexpr float Z_BATTLE[2] = {3810.0f, 3920.0f};
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        C110MPlayer* const runner = getRunner(i);
        if (runner == nullptr) {
            continue;
        }
        if (runner->getModel() != nullptr) {
            runner->getModel()->setShadowEnable(false);
        }
        runner->setRotationY(1.57075f);
        runner->setPosition(ZqVector3(1.0f, 0.0f, 0.0f));
        runner->setState(C110MPlayer::RESET);
        const int32_t c = runner->getCharacter();
        runner->setModelPositionXYZ(START_X[c >= 0 && c < 10 ? c : 0], 0.0f,
                                    isBattle() ? Z_BATTLE[i % 2] : Z_SINGLE[i], true);
    }
}

void C110MDirector::shiftRunners(const float dx) {
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
            ZqVector3 p = runner->getModelPosition();
            p.x += dx;
            runner->setModelPosition(p, true);
        }
    }
}

void C110MDirector::updateGame(const float dt) {
    readInputs();
    if (const auto i = static_cast<uint32_t>(m_state); i < NR_STATES && HANDLERS[i] != nullptr) {
        (this->*HANDLERS[i])(dt);
    }
    CGameDirector::updateGame(dt);
    if (m_state <= MAIN) {
        getScene110M()->updateFlashes(dt, m_flashTimer);
    }
    CCommonEffectFire::getInstance()->update(dt);
}

bool C110MDirector::updateLogic() {
    if (m_state != GO) {
        return false;
    }
    CGameWork& work = CGameWork::getInstance();
    C110MPlayer* const p1 = getRunner(0);
    if (p1 == nullptr) {
        return false;
    }
    if (!isBattle()) {
        if (p1->getFalseStartCount() == 2) {
            work.setEventFlag(EVENT, 0, 1);
            for (uint32_t i = 1; i < getNrRunners(); ++i) {
                if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
                    runner->setStartNow();
                }
            }
            startRaceCamera();
            fireGun();
            return true;
        }
        if (p1->getFalseStartCount() == 1 && !p1->isReturned()) {
            m_layout.play(1, 15, 2);
            m_layout.hide(4);
            for (uint32_t i = 1; i < getNrRunners(); ++i) {
                if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
                    runner->setHold();
                }
            }
            CSoundManager::getInstance()->playSe(u"SP100MFoul.adpcm.sound");
            m_goTimer = 0.0f;
            m_state = FOUL_ONE;
            return true;
        }
        return false;
    }
    C110MPlayer* const p2 = getRunner(1);
    const int32_t c1 = p1->getFalseStartCount();
    const int32_t c2 = p2->getFalseStartCount();
    if (c1 == 2 || c2 == 2) {
        m_pBystander = nullptr;
        if (c1 == 2 && c2 == 2) {
            work.setEventFlag(EVENT, 0, 1);
            work.setEventFlag(EVENT, 1, 1);
        } else {
            work.setEventFlag(EVENT, c1 == 2 ? 0 : 1, 1);
            m_pBystander = c1 == 2 ? p2 : p1;
        }
        startRaceCamera();
        if (m_pBystander != nullptr) {
            m_pBystander->setStartNow();
        }
        fireGun();
    }
    const bool foul1 = c1 == 1 && !p1->isReturned();
    const bool foul2 = c2 == 1 && !p2->isReturned();
    if (m_state == GO && (foul1 || foul2)) {
        const auto other = [](const C110MPlayer* const r, const int32_t c) {
            return c == 0 || (c == 1 && r->isReturned());
        };
        m_pBystander = nullptr;
        if (foul1 && other(p2, c2)) {
            m_pBystander = p2;
        } else if (foul2 && other(p1, c1)) {
            m_pBystander = p1;
        }
        if (foul1 || foul2) {
            m_layout.hide(4);
            m_layout.hide(5);
            if (m_pBystander == nullptr && foul1 && foul2) {
                m_layout.play(1, 20, 2);
                m_layout.play(2, 22, 2);
            } else if (m_pBystander != nullptr) {
                m_layout.play(1, m_pBystander == p1 ? 22 : 20, 2);
                m_pBystander->setCrash();
            }
            CSoundManager::getInstance()->playSe(u"SP100MFoul.adpcm.sound");
            m_goTimer = 0.0f;
            m_state = FOUL_ONE;
        }
    }
    // A first false start passed over by the other's second: it runs off at once.
    if (!p1->isReturned() || !p2->isReturned()) {
        if (c1 == 1 && c2 == 2 && !p1->isReturned()) {
            p1->markFoulConsumed();
        } else if (c2 == 1 && c1 == 2 && !p2->isReturned()) {
            p2->markFoulConsumed();
        }
    }
    return true;
}

void C110MDirector::recordFinishers() {
    for (int32_t i = static_cast<int32_t>(getNrRunners()) - 1; i >= 0; --i) {
        const C110MPlayer* const runner = getRunner(static_cast<uint32_t>(i));
        if (runner == nullptr || !runner->isFinished() || m_recorded[i]) {
            continue;
        }
        m_finishOrder.emplace(m_raceClock / 1000.0f, i);
        m_recorded[i] = true;
    }
}

int32_t C110MDirector::getPlace(const uint32_t i) const {
    int32_t place = 1;
    for (const auto& [time, runner] : m_finishOrder) {
        if (runner == static_cast<int32_t>(i)) {
            return place;
        }
        ++place;
    }
    return 0;
}

float C110MDirector::getTime(const uint32_t i) const {
    for (const auto& [time, runner] : m_finishOrder) {
        if (runner == static_cast<int32_t>(i)) {
            return time;
        }
    }
    return 0.0f;
}

float C110MDirector::getFinisherTime(const uint32_t n) const {
    if (n >= m_finishOrder.size()) {
        return 0.0f;
    }
    return std::next(m_finishOrder.begin(), static_cast<std::ptrdiff_t>(n))->first;
}

int32_t C110MDirector::getFinisher(const uint32_t n) const {
    if (n >= m_finishOrder.size()) {
        return -1;
    }
    return std::next(m_finishOrder.begin(), static_cast<std::ptrdiff_t>(n))->second;
}

void C110MDirector::storeResult() {
    CGameWork& work = CGameWork::getInstance();
    if (!isBattle()) {
        const uint8_t won = m_state == WIN ? 1 : 0;
        work.storeEventResult(EVENT, 0, won, getTime(0), won, getPlace(0) - 1, m_newRecord ? 1 : 0);
        return;
    }
    if (m_draw) {
        work.storeEventResult(EVENT, 0, 1, getTime(0), 0, -1, 0);
        work.storeEventResult(EVENT, 1, 1, getTime(1), 0, -1, 0);
        return;
    }
    work.storeEventResult(EVENT, 0, m_state == WIN ? 1 : 0, getTime(0), 0, -1, 0);
    work.storeEventResult(EVENT, 1, m_state == LOSE ? 1 : 0, getTime(1), 0, -1, 0);
}

void C110MDirector::drawObjects(const float dt) {
    CGameDirector::drawObjects(dt);
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (C110MPlayer* const runner = getRunner(p); runner != nullptr) {
            runner->setMarkerVisible(m_markerVisible[p]);
        }
    }
}

namespace {

bool isResultState(const C110MDirector::State s) {
    return s == C110MDirector::WIN || s == C110MDirector::LOSE || s == C110MDirector::DRAW ||
           s == C110MDirector::TICKET;
}

} // namespace

void C110MDirector::beginRenderPlayer1() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = getRunner(1);
    if (p1 == nullptr || p2 == nullptr) {
        return;
    }
    if (isResultState(m_state)) {
        p2->setVisible(false);
    }
    p2->setMarkerVisible(false);
    p1->setMarkerVisible(m_markerVisible[0]);
}

void C110MDirector::endRenderPlayer1() {
    for (uint32_t p = 0; p < 2; ++p) {
        if (C110MPlayer* const runner = getRunner(p); runner != nullptr) {
            runner->setVisible(true);
        }
    }
}

void C110MDirector::beginRenderPlayer2() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = getRunner(1);
    if (p1 == nullptr || p2 == nullptr) {
        return;
    }
    if (isResultState(m_state)) {
        p1->setVisible(false);
    }
    p1->setMarkerVisible(false);
    p2->setMarkerVisible(m_markerVisible[1]);
}

void C110MDirector::endRenderPlayer2() {
    endRenderPlayer1();
}

void C110MDirector::release() {
    m_layout.release();
    CSoundManager* const sound = CSoundManager::getInstance();
    sound->stopBgmDefaultFade();
    sound->stopSeAll(200.0f);
    if (m_pHud) {
        m_pHud->release();
        m_pHud.reset();
    }
    CCameraManager::getInstance()->setPause(false);
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    CGameDirector::release();
}
