// The long jump director's construction, loading, split-screen drawing, the standings rules,
// the rivals' distances, the celebration and the crowd flashes; the state
// handlers are in CLJDirector_states.cpp, the cameras in CLJCamera.
#include "dorvanex/events/track/longjump/CLJDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/longjump/CLJCamera.h"
#include "dorvanex/events/track/longjump/CLJHud.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/CLJScene.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CSPModel.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>

using namespace longjump;
using JState = CLJPlayer::State;

// The heads-up takes its battle or single form from isBattle() at construction, and the state
// machine's timer starts on m_state.
CLJDirector::CLJDirector() : CGameDirector(EVENT), m_camera(std::make_unique<CLJCamera>(*this)) {
    makeHud<CLJHud>(isBattle());
    runStateTimer(m_state);
}

CLJDirector::~CLJDirector() = default;

CLJPlayer* CLJDirector::getJumper(const uint32_t p) const {
    return static_cast<CLJPlayer*>(getPlayer(p));
}

// An out-of-range attempt or competitor reads as 0 instead of indexing the table.
float CLJDirector::getDistance(const uint32_t attempt, const uint32_t competitor) const {
    return attempt < NR_ATTEMPTS && competitor < NR_COMPETITORS ? m_distances[attempt][competitor]
                                                                : 0.0f;
}

// A foul is stored as 0, so it never beats a valid attempt; two fouls give a best of 0.
float CLJDirector::getBest(const uint32_t competitor) const {
    return std::max(getDistance(0, competitor), getDistance(1, competitor));
}

// The highest record moves to the front of the rest by a rotation, not a swap: a swap would
// carry the record it displaces behind later equal ones, and equal bests must keep their order.
void CLJDirector::sortStandings(Standings& s) {
    // Example with bests 5, 7a, 7b: i = 0 picks 7a (strict >, so the first of equal bests) and
    // rotates to 7a, 5, 7b; i = 1 picks 7b, giving 7a, 7b, 5.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        size_t top = i;
        for (size_t j = i + 1; j < s.size(); ++j) {
            if (s[j].best > s[top].best) {
                top = j;
            }
        }
        std::rotate(s.begin() + static_cast<std::ptrdiff_t>(i),
                    s.begin() + static_cast<std::ptrdiff_t>(top),
                    s.begin() + static_cast<std::ptrdiff_t>(top) + 1);
    }
}

bool CLJDirector::orderBattle(Standing& first, Standing& second) {
    // Bests within TIE_METRES either way, such as 6.000 and 6.005, are a tie and keep their order.
    // Otherwise the higher best ends up in first.
    const float gap = second.best - first.best;
    if (std::fabs(gap) <= TIE_METRES) {
        return true;
    }
    if (gap > 0.0f) {
        std::swap(first, second);
    }
    return false;
}

CLJDirector::State CLJDirector::battleOutcome(const float best1, const float best2) {
    // This is the same inclusive band as orderBattle, so the board's tie flag and this outcome
    // come from the same comparison.
    if (std::fabs(best1 - best2) <= TIE_METRES) {
        return State::DRAW;
    }
    return best1 > best2 ? State::WIN : State::LOSE;
}

bool CLJDirector::createObjects() {
    // Only the first call builds the players, the scene and the camera rows; later calls go
    // straight to the base.
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        const int32_t c1 = work.getCharacter(0);
        // c2 is -1 in single play and is passed to cameraRows either way.
        const int32_t c2 = isBattle() ? work.getCharacter(1) : -1;
        addPlayer(std::make_unique<CLJPlayer>(c1, this, 0));
        if (isBattle()) {
            addPlayer(std::make_unique<CLJPlayer>(c2, this, 1));
        } else {
            // Single play picks the NR_RIVALS rival ids into m_rivals, given the player's
            // character c1.
            pickLongJumpOpponents(m_rivals.data(), c1, static_cast<int32_t>(NR_RIVALS));
        }
        setScene(std::make_unique<CLJScene>());
        m_cameraRows = CLJScene::cameraRows(c1, c2);
    }
    return CGameDirector::createObjects();
}

bool CLJDirector::onLoad() {
    std::array<CResourceManager::Pair, CLJScene::NR_CAMERA_ENTRIES + 1> cameras = {};
    // Copies the rows createObjects chose; slots past them keep their value-initialised Pair.
    for (size_t i = 0; i < m_cameraRows.size(); ++i) {
        cameras[i] = {m_cameraRows[i], KIND_CAMERA_ANIMATION};
    }
    CResourceManager::getInstance()->requestList(cameras.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CLJDirector::onLoadEnd() {
    std::array<CResourceManager::Pair, std::size(manifest_row::longjump::SOUND_ROWS) + 1> sounds =
        {};
    for (size_t i = 0; i < std::size(manifest_row::longjump::SOUND_ROWS); ++i) {
        sounds[i] = {manifest_row::longjump::SOUND_ROWS[i], KIND_SOUND_EFFECT};
    }
    CResourceManager::getInstance()->requestList(sounds.data(), CResourceManager::BANK_CHAPTER);
    CEffectManager::getInstance()->requestCommon();
    return true;
}

bool CLJDirector::onStart() {
    getHud()->showScores(false, m_standings, m_distances);
    return true;
}

void CLJDirector::onStarted() {
    // The markers stand on the jumpers' models, made by now.
    startPlayerAction(static_cast<int32_t>(manifest_row::MARKER_LAYOUT), MARKER_LAYER_1P,
                      MARKER_LAYER_2P);
    // The cameras are made after the markers start, and create ends by showing entry 1.
    m_camera->create(m_cameraRows);
}

void CLJDirector::resetEventCamera() {
    m_camera->reset();
}

void CLJDirector::updateHudView() {
    LongJumpHudView view;
    view.rankBoardShown = m_state.is(State::RANK_BOARD);
    view.attemptRunning = m_attemptRunning;
    // Both halves are checked; a jumper index with no player leaves its view entry at the default.
    for (uint32_t p = 0; p < 2; ++p) {
        if (const CLJPlayer* const j = getJumper(p); j != nullptr) {
            view.jumper[p] = true;
            view.speedRatio[p] = j->getSmoothedRatio();
        }
    }
    view.standings = m_standings;
    view.tie = m_tie;
    getHud()->setView(view);
}

void CLJDirector::onUpdate(const float dt) {
    // The camera paths step with the event's frame, not with drawing: the introduction waits
    // for its path's end, and a frame left undrawn must not hold the view back. Drawing then
    // finds them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    // The manager is paused again after the step, so the paths stay where this frame left them
    // until the next onUpdate.
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    cameras->setPause(true);
}

// Each half of the split screen hides the other jumper and its marks, and the own marks until
// they are placed; after the half everything is shown again.
void CLJDirector::beginRenderPlayer1() {
    CScene* const scene = getScene();
    if (getJumper(1) != nullptr) {
        getJumper(1)->setVisible(false);
    }
    scene->setObjectDrawEnable(CLJScene::FOOTPRINT_2, false);
    scene->setObjectDrawEnable(CLJScene::LANDING_MARK_2, false);
    // The half's own footprint and landing mark show only once placeMarks has placed them this
    // attempt.
    scene->setObjectDrawEnable(CLJScene::FOOTPRINT_1, m_per[0].marksPlaced);
    scene->setObjectDrawEnable(CLJScene::LANDING_MARK_1, m_per[0].marksPlaced);
}

void CLJDirector::endRenderPlayer1() {
    CScene* const scene = getScene();
    // Relies on the footprint and landing-mark object ids forming one range from FOOTPRINT_1 to
    // LANDING_MARK_2.
    for (uint32_t i = CLJScene::FOOTPRINT_1; i <= CLJScene::LANDING_MARK_2; ++i) {
        scene->setObjectDrawEnable(i, true);
    }
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->setVisible(true);
    }
}

void CLJDirector::beginRenderPlayer2() {
    CScene* const scene = getScene();
    getJumper(0)->setVisible(false);
    scene->setObjectDrawEnable(CLJScene::FOOTPRINT_1, false);
    scene->setObjectDrawEnable(CLJScene::LANDING_MARK_1, false);
    scene->setObjectDrawEnable(CLJScene::FOOTPRINT_2, m_per[1].marksPlaced);
    scene->setObjectDrawEnable(CLJScene::LANDING_MARK_2, m_per[1].marksPlaced);
}

void CLJDirector::endRenderPlayer2() {
    // Player 2's half is undone the same way: all marks and all jumpers are shown.
    endRenderPlayer1();
}

void CLJDirector::release() {
    // Music and effects stop only once the event has started. The camera pause that onUpdate
    // leaves on is lifted either way, before the base releases.
    if (hasStarted()) {
        EventSound::stopBgm(EXIT_MUSIC_FADE_MS);
        CEffectManager::getInstance()->stopAll();
    }
    CCameraManager::getInstance()->setPause(false);
    CGameDirector::release();
}

// ---- standings, celebration and crowd ----

void CLJDirector::drawRivals() {
    // m_attempt is 1 or 2 here, so a is row 0 or 1. Column 0 is player 1, and rival i goes to
    // column i + 1.
    const uint32_t a = static_cast<uint32_t>(m_attempt - 1);
    for (uint32_t i = 0; i < NR_RIVALS; ++i) {
        m_distances[a][i + 1] = pickLongJumpDistance(m_rivals[i]);
    }
    recordDistances();
}

// The attempt's entries of the jumpers that have finished it, then the bests and standings
// afresh: sorted every time, so that the board after each jump, the stored result and the
// ticket agree.
void CLJDirector::recordDistances() {
    const uint32_t a = static_cast<uint32_t>(m_attempt - 1);
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        const CLJPlayer* const j = getJumper(p);
        // Only finished jumpers are written, so a jumper still mid-attempt keeps its entry. A foul
        // counts as 0, and a landing mark in cm becomes metres.
        if (j->getState() == JState::FINISHED) {
            m_distances[a][p] = j->isFoul() ? 0.0f : j->getLandingMark() / CM_PER_M;
        }
    }
    const CGameWork& work = CGameWork::getInstance();
    if (isBattle()) {
        // Battle resets the board to the two players (competitors 0 and 1) and orders them with
        // the tie band instead of sorting.
        m_standings = {};
        m_standings[0] = {0, work.getCharacter(0), getBest(0)};
        m_standings[1] = {1, work.getCharacter(1), getBest(1)};
        m_tie = orderBattle(m_standings[0], m_standings[1]);
        return;
    }
    m_standings[0] = {0, work.getCharacter(0), getBest(0)};
    for (uint32_t i = 0; i < NR_RIVALS; ++i) {
        // Rivals take competitor numbers 2 to 4 with their picked ids. Player 1 is competitor 0,
        // which updateTickets checks for first place.
        m_standings[i + 1] = {static_cast<int32_t>(i + 2), m_rivals[i], getBest(i + 1)};
    }
    sortStandings(m_standings);
}

void CLJDirector::startCelebration(const int32_t winner) {
    // No winner (a single loss or a draw) means no fireworks.
    if (winner < 0) {
        return;
    }
    CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
    for (uint32_t i = 0; i < NR_BURSTS; ++i) {
        CCommonEffectFire::Burst burst;
        // Burst i sits i steps of CELEBRATION_STEP_Z along z and starts i * CELEBRATION_STEP_MS
        // later. For example, burst 2 is at CELEBRATION_Z + 2 steps and starts two steps in.
        burst.position = ZqVector3(CELEBRATION_X, CELEBRATION_Y,
                                   CELEBRATION_STEP_Z * static_cast<float>(i) + CELEBRATION_Z);
        burst.startTime = CELEBRATION_STEP_MS * static_cast<float>(i);
        burst.kind = getGameRandom() % NR_FIRE_KINDS;
        // In battle the fire goes to the winner's side; single play uses side 0.
        burst.side = isBattle() ? static_cast<uint32_t>(winner) : 0;
        fire->addBurst(burst);
    }
    fire->startFire();
    m_celebrating = true;
}

void CLJDirector::updateCrowdFlashes(const float dt) {
    m_flashTimer += dt;
    // Fires at most once per frame. Subtracting the period instead of zeroing keeps the overshoot,
    // so a timer at period + 3 ms carries 3 ms into the next round.
    if (m_flashTimer < CROWD_FLASH_MS) {
        return;
    }
    m_flashTimer -= CROWD_FLASH_MS;
    CEffectManager* const effects = CEffectManager::getInstance();
    for (uint32_t side = 0; side < getNrJumpers(); ++side) {
        // All flashes on a side are stopped first and then all played again at their fixed points,
        // every period.
        for (const FlashPoint& f : FLASH_POINTS) {
            effects->stop(side, f.effect);
        }
        for (const FlashPoint& f : FLASH_POINTS) {
            effects->play(side, f.effect, ZqVector3(f.x, f.y, f.z), false);
        }
    }
}
