// The javelin director's set-up, objects, drawing hooks, sounds, standings and stored result.
// The states are in CJavelinDirector_states.cpp.
#include "dorvanex/events/track/javelin/CJavelinDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/track/javelin/CJavelinCamera.h"
#include "dorvanex/events/track/javelin/CJavelinHud.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinScene.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinRules.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CharacterRoster.h"
#include "dorvanex/scene/ManifestRows.h"

#include <cmath>
#include <utility>
#include <vector>

using namespace javelin;

namespace {

// Each battle screen is half of a 512+512 wide, 768 high screen; create() sets the two viewports
// from these.
constexpr float HALF_WIDTH = 512.0f;
constexpr float SCREEN_HEIGHT = 768.0f;
// The shadow set-up handed to calcShadowMatrix in startObjects: the shadows fall on the plane
// through (0, 2, 0) whose normal points straight up.
const ZqVector4 SHADOW_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
const ZqVector3 SHADOW_POINT(0.0f, 2.0f, 0.0f);
const ZqVector3 SHADOW_NORMAL(0.0f, 1.0f, 0.0f);

} // namespace

// The heads-up is made before anything else, so getHud() is never null for the rest of the
// director's life.
CJavelinDirector::CJavelinDirector() : CGameDirector(EVENT) {
    makeHud<CJavelinHud>(isBattle());
    runStateTimer(m_state);
}

CJavelinDirector::~CJavelinDirector() = default;

// The flag lets onToThrow hide the prompt only when it is still up, for example after a speed drop
// showed it again.
void CJavelinDirector::setTapPrompt(const uint32_t player, const bool shown) {
    ZQ_ASSERT(player < getNrThrowers(), "player out of range");
    m_tapPrompt[player] = shown;
    if (shown) {
        getHud()->showTapPrompt(player);
    } else {
        getHud()->hideTapPrompt(player);
    }
}

void CJavelinDirector::onRunUp(const uint32_t player) {
    // Tap to build the speed up, while the power shows.
    setTapPrompt(player, true);
    getHud()->showPowerGauge(player);
}

// Reaching top speed hides the prompt and a later drop shows it again, so the prompt flips each
// time the speed crosses the top.
void CJavelinDirector::onTopSpeed(const uint32_t player) {
    setTapPrompt(player, false);
}

void CJavelinDirector::onSpeedDropped(const uint32_t player) {
    setTapPrompt(player, true);
}

// The speed share drives the panel gauge at once; the power share is only the gauge's target,
// which the heads-up moves towards.
void CJavelinDirector::onRunSpeed(const uint32_t player, const float speedShare,
                                  const float powerShare) {
    getHud()->setPanelGauge(speedShare, player);
    getHud()->setGaugeTarget(player, powerShare);
}

// Hiding is skipped when the prompt is already down, for example when the thrower held top speed
// into the throw.
void CJavelinDirector::onToThrow(const uint32_t player) {
    ZQ_ASSERT(player < getNrThrowers(), "player out of range");
    if (m_tapPrompt[player]) {
        setTapPrompt(player, false);
    }
    getHud()->showToThrowGauge(player);
}

void CJavelinDirector::onAngleSweep(const uint32_t player) {
    // The middle button fixes the angle.
    setPlayerLamps(player, false, true, false);
    getHud()->showAnglePrompt(player);
    getHud()->showAngleGauge(player);
}

// The angle gauge freezes at the value shown, so the screen keeps the angle that was fixed.
void CJavelinDirector::onAngleFixed(const uint32_t player) {
    getHud()->freezeGauge(player);
    getHud()->hideAnglePrompt(player);
}

// Only the middle lamp goes off here, the one onAngleSweep left lit.
void CJavelinDirector::onFollowThrough(const uint32_t player) {
    setButtonLamp(player, BUTTON_MIDDLE, false);
    getHud()->hideGauge(player);
}

// The count feeds storeResult, which raises the event flag for a thrower with two or more fouls.
void CJavelinDirector::onFoul(const uint32_t player) {
    getHud()->showFoul(player);
    ZQ_ASSERT(player < getNrThrowers(), "player out of range");
    ++m_fouls[player];
}

// Each flag is true unless the thrower is in the wait it describes. Example: in TO_THROW with the
// to-throw gauge still playing, throwing is false and the thrower waits. A measured foul holds
// foulCalled false until the throw has ended or the foul display has ended.
void CJavelinDirector::giveGoAhead(const uint32_t player, CJavelinPlayer& thrower) {
    const ThrowState state = thrower.getState();
    const bool throwing = state != ThrowState::TO_THROW || getHud()->isToThrowGaugeEnded(player);
    const bool foulCalled = state != ThrowState::MEASURED || !thrower.isFoul() ||
                            thrower.isThrowEnded() || getHud()->isFoulEnded(player);
    thrower.setGoAhead(throwing, foulCalled);
}

void CJavelinDirector::updateHudView() {
    JavelinHudView view;
    std::copy(std::begin(m_standings), std::end(m_standings), view.standings);
    getHud()->setView(view);
}

// The uint8_t flags become bools here; every row's distances for both attempts are copied,
// including a single mode's rival rows.
JavelinResult CJavelinDirector::makeResult() const {
    JavelinResult result;
    result.attempt = m_attempt;
    result.newRecord = m_newRecord != 0;
    std::copy(std::begin(m_standings), std::end(m_standings), result.standings);
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        result.distances[r][0] = m_attemptDistance[r][0];
        result.distances[r][1] = m_attemptDistance[r][1];
    }
    result.place = m_place;
    result.draw = m_draw != 0;
    return result;
}

// Player 1 in single mode gives null, which is why hideOther can pass the other player's index
// without checking the mode.
CJavelinPlayer* CJavelinDirector::getThrower(const uint32_t player) const {
    return player < getNrThrowers() ? static_cast<CJavelinPlayer*>(getPlayer(player)) : nullptr;
}

float CJavelinDirector::getAttemptDistance(const uint32_t row, const uint32_t attempt) const {
    ZQ_ASSERT(row < NR_ROWS, "row out of range");
    ZQ_ASSERT(attempt < 2, "attempt out of range");
    return m_attemptDistance[row][attempt];
}

// m_patternDraw is read here, so setPatternDrawForTest has any effect only before create(). A
// failed base create returns before the viewports are set.
bool CJavelinDirector::create() {
    // The cameras first: the throwers are made with the camera their shots steer.
    m_camera = std::make_unique<CJavelinCamera>(*this, isBattle(), m_patternDraw);
    if (!CGameDirector::create()) {
        return false;
    }
    if (isBattle()) {
        setViewport(0, 0.0f, 0.0f, HALF_WIDTH, SCREEN_HEIGHT);
        setViewport(1, HALF_WIDTH, 0.0f, HALF_WIDTH, SCREEN_HEIGHT);
    }
    return true;
}

// Objects are made only when there is no scene yet, so a repeated call does not add throwers
// twice. Each spear takes its thrower's character; the thrower and m_spears keep raw pointers to
// it, which stay valid because moving the unique_ptr into addKeyItem does not move the spear
// itself.
bool CJavelinDirector::createObjects() {
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        setScene(std::make_unique<CJavelinScene>());
        // The throwers report to this director.
        CJavelinPlayer::Listener& listener = *this;
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            const int32_t character = work.getCharacter(p);
            auto thrower = std::make_unique<CJavelinPlayer>(
                character, this, static_cast<uint8_t>(p), isBattle(), m_camera.get(), listener);
            auto spear = std::make_unique<CJavelinSpear>(character);
            thrower->setSpear(spear.get());
            m_spears[p] = spear.get();
            addPlayer(std::move(thrower));
            addKeyItem(std::move(spear));
        }
        // Three rivals are drawn into m_rivalCharacter, given player 1's character; a battle has
        // no rivals.
        if (!isBattle()) {
            pickJavelinOpponents(m_rivalCharacter, work.getCharacter(0), 3);
        }
    }
    return CGameDirector::createObjects();
}

// The requests are repeated on each call; the camera may still be null if create() failed or
// release() ran.
bool CJavelinDirector::isObjectsLoaded() {
    CEffectManager::getInstance()->requestCommon();
    CCommonEffectFire::getInstance()->requestEffects();
    if (m_camera) {
        m_camera->requestResources();
    }
    return CGameDirector::isObjectsLoaded();
}

// The throwers are placed only after the base start has succeeded; a missing render queue just
// skips the shadow matrix.
bool CJavelinDirector::startObjects() {
    if (!CGameDirector::startObjects()) {
        return false;
    }
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, SHADOW_NORMAL, true);
    }
    for (uint32_t p = 0; p < getNrThrowers(); ++p) {
        getThrower(p)->placeAtStart();
    }
    return true;
}

// Around one screen's drawing the other screen's thrower and spear are hidden, then shown again.
// In single mode both the thrower and the spear of the other player are null, so nothing happens.
// Once shown again, the other thrower's marker is kept hidden, except before the start and during
// the introduction.
void CJavelinDirector::hideOther(const uint32_t shown, const bool hide) {
    const uint32_t other = otherPlayer(shown);
    if (CJavelinPlayer* const thrower = getThrower(other); thrower != nullptr) {
        thrower->setActive(!hide);
    }
    if (m_spears[other] != nullptr) {
        m_spears[other]->setVisible(!hide);
    }
    if (!hide && !isIntroducing() && !m_state.is(State::BEFORE_START)) {
        if (CJavelinPlayer* const thrower = getThrower(other); thrower != nullptr) {
            thrower->setMarkerVisible(false);
        }
    }
}

// Each begin hides the other player's objects and its matching end restores them, so the calls
// must come in pairs.
void CJavelinDirector::beginRenderPlayer1() {
    hideOther(0, true);
}

void CJavelinDirector::endRenderPlayer1() {
    hideOther(0, false);
}

void CJavelinDirector::beginRenderPlayer2() {
    hideOther(1, true);
}

void CJavelinDirector::endRenderPlayer2() {
    hideOther(1, false);
}

bool CJavelinDirector::onStart() {
    startPlayerAction(static_cast<int32_t>(manifest_row::MARKER_LAYOUT), MARKER_LAYER_1P,
                      MARKER_LAYER_2P);
    return true;
}

// The sound rows go into the chapter bank; the list is closed by a {0, KIND_NONE} entry, which
// requestList uses as its end mark.
bool CJavelinDirector::onLoadEnd() {
    std::vector<CResourceRequest> list;
    for (const int32_t row : manifest_row::javelin::SOUND_ROWS) {
        list.push_back({row, KIND_SOUND_EFFECT});
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

// prepare() must come first: it makes the cameras that setSetup selects. The start set-up plays on
// player 1's screen, rewound and not looped.
void CJavelinDirector::onStarted() {
    m_camera->prepare();
    m_camera->setSetup(CJavelinCamera::SETUP_START, true, 0, false);
    m_state.set(State::PLAYER_INTRODUCTION);
}

void CJavelinDirector::resetEventCamera() {
    if (m_camera) {
        m_camera->setSetup(CJavelinCamera::SETUP_RESET, true, 0, false);
    }
}

// The effects are stopped before they are cleared. The camera is destroyed before the base
// release, and the camera manager is unpaused because onUpdate leaves it paused.
void CJavelinDirector::release() {
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAll();
    effects->clear();
    CCommonEffectFire::getInstance()->reset();
    EventSound::stopBgm(RELEASE_BGM_FADE_MS);
    EventSound::stopSeAll(SE_STOP_MS);
    buttonLampsOff();
    m_camera.reset();
    CCameraManager::getInstance()->setPause(false);
    CGameDirector::release();
}

// Any attempt past the first is stored in column 1. In battle the higher distance moves to row 0
// and m_place is its player's index. Example: d0 = 60.0 and d1 = 62.5 give place 1 and swap the
// rows. A draw leaves the rows in player order with place 0.
void CJavelinDirector::computeStandings(const bool drawRivals) {
    const uint32_t attempt = m_attempt > 0 ? 1u : 0u;
    if (isBattle()) {
        for (uint32_t p = 0; p < 2; ++p) {
            const CJavelinPlayer* const thrower = getThrower(p);
            m_standings[p] = {static_cast<int32_t>(p), thrower->getCharacter(),
                              thrower->getDistance()};
            m_attemptDistance[p][attempt] = thrower->getAttemptDistance(attempt);
        }
        // The empty rows: no entrant, no face (one past the last character).
        const auto noCharacter = static_cast<int32_t>(NR_CHARACTERS);
        m_standings[2] = m_standings[3] = {EMPTY_ENTRANT, noCharacter, 0.0f};
        const float d0 = m_standings[0].value;
        const float d1 = m_standings[1].value;
        if (isBattleDraw(d0, d1)) {
            m_draw = true;
            m_place = 0;
        } else {
            m_draw = false;
            m_place = d0 > d1 ? 0 : 1;
            if (d1 > d0) {
                std::swap(m_standings[0], m_standings[1]);
            }
        }
        return;
    }
    const CJavelinPlayer* const human = getThrower(0);
    m_standings[0] = {0, human->getCharacter(), human->getDistance()};
    m_attemptDistance[0][attempt] = human->getAttemptDistance(attempt);
    // A rival's best only rises: it keeps the highest of its drawn distances. Without drawRivals
    // the rows are rebuilt from the bests already kept.
    for (uint32_t i = 0; i < 3; ++i) {
        if (drawRivals) {
            const float d = pickJavelinDistance(m_rivalCharacter[i]);
            m_attemptDistance[1 + i][attempt] = d;
            if (d > m_rivalBest[i]) {
                m_rivalBest[i] = d;
            }
        }
        m_standings[1 + i] = {static_cast<int32_t>(2 + i), m_rivalCharacter[i], m_rivalBest[i]};
    }
    sortStandings(m_standings, NR_ROWS);
    // The human has firstId 0 and the rivals 2 to 4, so after sorting, the row that holds id 0 is
    // the human's place.
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        if (m_standings[r].firstId == 0) {
            m_place = static_cast<int32_t>(r);
        }
    }
    // A record is counted only on the second attempt, with first place and a best over the stored
    // event best.
    if (m_place == 0 && m_attempt == 1 &&
        human->getDistance() > CGameWork::getInstance().getEventBestValue(EVENT)) {
        m_newRecord = true;
    }
}

void CJavelinDirector::storeResult() {
    CGameWork& work = CGameWork::getInstance();
    // In battle a draw counts as a win for both players; in single mode the loop runs once, for
    // the human.
    for (uint32_t p = 0; p < getNrThrowers(); ++p) {
        const float best = getThrower(p)->getDistance();
        if (isBattle()) {
            storeBattleResult(p, m_draw || static_cast<int32_t>(p) == m_place, best);
        } else {
            storeSingleResult(m_place == 0, best, m_place, m_newRecord);
        }
        work.setEventFlag(EVENT, p, m_fouls[p] >= 2 ? 1 : 0);
    }
}

// Each state sets only some flags; flags it does not write keep their value from earlier frames.
// Emitter 0 is the main one.
void CJavelinDirector::updateEmitters(const float dt) {
    if (isIntroducing() || m_state.is(State::RANK_SHOW)) {
        m_emitterOn[0] = m_emitterOn[1] = true;
    } else if (m_state.is(State::CHANCE_NUM_SHOW)) {
        for (bool& on : m_emitterOn) {
            on = false;
        }
    } else if (m_state.is(State::GAME_START) || m_state.is(State::IN_GAME)) {
        m_emitterOn[0] = false;
        // Emitters 1 to 3 stay on until every thrower is past release. Then the attempt's flight
        // pattern picks a range: pattern 4 turns on 0 to 3, patterns 2 and 3 turn on 4 to 6, and
        // any other pattern turns on 5 to 9.
        bool allFlying = true;
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            allFlying = allFlying && getThrower(p)->isPastRelease();
        }
        for (uint32_t i = 1; i <= 3; ++i) {
            m_emitterOn[i] = !allFlying;
        }
        if (allFlying && m_camera) {
            const int32_t pattern = m_camera->getPattern(static_cast<uint32_t>(m_attempt));
            uint32_t first = 5;
            uint32_t last = 9;
            if (pattern == 4) {
                first = 0;
                last = 3;
            } else if (pattern == 2 || pattern == 3) {
                first = 4;
                last = 6;
            }
            for (uint32_t i = first; i <= last; ++i) {
                m_emitterOn[i] = true;
            }
        }
    } else if (m_state.is(State::RESULT_DISPLAY) || m_state.is(State::TURN_TO_SECOND_TIME)) {
        m_emitterOn[0] = false;
    } else {
        m_emitterOn[0] = true;
    }
    // The effects are replayed only once m_emitterTime reaches EMITTER_PERIOD_MS. The timer
    // restarts at zero, so the time past the period is dropped. Each side, two in battle, is
    // stopped and then replayed with every emitter that is on.
    m_emitterTime += dt;
    if (m_emitterTime < EMITTER_PERIOD_MS) {
        return;
    }
    m_emitterTime = 0.0f;
    CEffectManager* const effects = CEffectManager::getInstance();
    for (uint32_t side = 0; side < (isBattle() ? 2u : 1u); ++side) {
        effects->stop(side, EFFECT_EMITTER_MAIN);
        effects->stop(side, EFFECT_EMITTER);
        for (uint32_t i = 0; i < NR_EMITTERS; ++i) {
            if (m_emitterOn[i]) {
                effects->play(side, i == 0 ? EFFECT_EMITTER_MAIN : EFFECT_EMITTER,
                              CJavelinCamera::EMITTERS[i], false);
            }
        }
    }
}

// Nothing plays on a draw or on a single-mode place other than first. The winner's place doubles
// as the screen side.
void CJavelinDirector::startFireworks() {
    if (m_draw || (!isBattle() && m_place != 0)) {
        return;
    }
    CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
    // The winner's side (in single mode only player 1's win has fireworks).
    ZQ_ASSERT(m_place == 0 || m_place == 1, "the winner is one of the two players");
    const auto side = static_cast<uint32_t>(m_place);
    // Bursts are spaced along z and in time. Example: burst 2 sits at z = 2·FIREWORK_DZ +
    // FIREWORK_Z0 and starts at 2·FIREWORK_GAP_MS, and its kind is drawn from 0 to 2.
    for (uint32_t i = 0; i < NR_FIREWORKS; ++i) {
        CCommonEffectFire::Burst burst;
        burst.position =
            ZqVector3(FIREWORK_X, FIREWORK_Y, FIREWORK_DZ * static_cast<float>(i) + FIREWORK_Z0);
        burst.startTime = FIREWORK_GAP_MS * static_cast<float>(i);
        burst.kind = getGameRandom() % 3;
        burst.side = side;
        fire->addBurst(burst);
    }
    fire->startFire();
}

void CJavelinDirector::onUpdate(const float dt) {
    if (isFinished()) {
        return;
    }
    // The result table started to go in the heads-up's update of this frame.
    const bool closing = m_state.is(State::RESULT_DISPLAY) && getHud()->isResultClosing();
    if (closing && !m_resultClosing) {
        EventSound::playSe(common_sound::FADE_OUT_RESULT);
    }
    m_resultClosing = closing;
    updateEmitters(dt);
    // The cameras step with the event's frame: a spring that settles only when drawn would
    // make the throw's end depend on drawing. Drawing then finds them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Unpausing lets this call step the cameras once; pausing again keeps the drawing from
    // stepping them a second time.
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    cameras->setPause(true);
}
