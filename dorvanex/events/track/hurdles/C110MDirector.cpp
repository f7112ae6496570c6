// The 110 m director: the runners and hurdles, the race director's hooks, the frame's order, the
// false-start check, the finish order and the stored result. The race states are in
// C110MDirector_states.cpp, the heads-up elements in C110MHud.
#include "dorvanex/events/track/hurdles/C110MDirector.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/common/TrackRunners.h"
#include "dorvanex/events/track/common/TrackStadium.h"
#include "dorvanex/events/track/hurdles/C110MHud.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/hurdles/C110MScene.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace hurdles110;
using namespace track_race;

namespace rows = manifest_row::hurdles;

namespace {

// The shared race director's description of this event: its sound, camera and layout rows, the
// sound played at the ready, and the lamp setting; it is handed to CRaceDirector by the
// constructor.
const CRaceDirector::Race RACE = {
    EVENT,           rows::SOUND_ROWS, rows::CAMERA_ROWS, rows::LAYOUT_ROWS, SOUNDS[SOUND_READY],
    RaceLamps::AllOn};

} // namespace

// The base is built from RACE, and m_state is initialised in INTRODUCTION before this body runs.
// The scene and the heads-up are made before runStateTimer is handed the machine, so an entry
// action it triggers finds both in place.
C110MDirector::C110MDirector() : CRaceDirector(RACE) {
    setScene(std::make_unique<C110MScene>(this));
    makeHud<C110MHud>(isBattle());
    runStateTimer(m_state);
}

C110MDirector::~C110MDirector() = default;

// Player 1, a human on character 0, is always added first. In battle a second human on character 1
// follows; otherwise the picked computer runners follow. Because of this order, getPlayer(i) and
// m_characters[i] name the same runner. The hurdles are added before the base's createObjects
// runs.
bool C110MDirector::createObjects() {
    const CGameWork& work = CGameWork::getInstance();
    m_characters[0] = work.getCharacter(0);
    // When character 0 uses the J aim path, the scene gets the J aim row. requestCameras makes the
    // same swap, so the row that is requested is the one the scene plays.
    if (usesAimPathJ(m_characters[0])) {
        getScene110M()->setAimPath(rows::CAMERA_AIM_J);
    }
    auto player1 = std::make_unique<C110MPlayerHuman>(m_characters[0], this, getButtons());
    player1->setPlayerNo(0);
    // The pointer is taken before the move, because player1 is empty afterwards. Each computer
    // runner is handed this player.
    const C110MPlayer* const human = player1.get();
    addPlayer(std::move(player1));
    if (isBattle()) {
        m_characters[1] = work.getCharacter(1);
        auto player2 = std::make_unique<C110MPlayerHuman>(m_characters[1], this, getButtons());
        player2->setPlayerNo(1);
        addPlayer(std::move(player2));
    } else {
        track_runners::pickComputerRunners(
            m_characters[0], AI_CHARACTERS, static_cast<uint32_t>(std::size(AI_CHARACTERS)),
            track_runners::REDRAW_CHARACTER, work.getDifficulty(), false,
            [this, human](const uint32_t i, const track_runners::ComputerRunners& picked) {
                // Slot 0 holds player 1, so the i-th pick becomes runner i + 1; for example, pick
                // 0 becomes runner 1. Only the pick whose index equals picked.strongest is built
                // with the flag set.
                const uint32_t runner = i + 1;
                m_characters[runner] = picked.characters[i];
                auto ai = std::make_unique<C110MPlayerAI>(
                    picked.characters[i], this, getButtons(), picked.levels[i],
                    static_cast<int32_t>(i) == picked.strongest);
                ai->setPlayerNo(static_cast<uint8_t>(runner));
                ai->setHuman(human);
                addPlayer(std::move(ai));
            });
    }
    // There are NR_ROWS × HURDLES_PER_ROW hurdles, each keyed by hurdleKey. For example, row 1,
    // hurdle 2 sits at x = HURDLE_X + 2·HURDLE_SPACING and z = HURDLE_Z + ROW_SPACING.
    for (uint32_t row = 0; row < NR_ROWS; ++row) {
        for (uint32_t i = 0; i < HURDLES_PER_ROW; ++i) {
            addKeyItem(std::make_unique<C110MHurdle>(
                hurdleKey(row, i), HURDLE_X + HURDLE_SPACING * static_cast<float>(i),
                HURDLE_Z + ROW_SPACING * static_cast<float>(row)));
        }
    }
    return CGameDirector::createObjects();
}

// Returns null when i is past either the runner count or the players actually added, so callers
// must check the result.
C110MPlayer* C110MDirector::getRunner(const uint32_t i) const {
    return i < getNrRunners() && i < getNrPlayers() ? static_cast<C110MPlayer*>(getPlayer(i))
                                                    : nullptr;
}

// Returns null past the last key item.
C110MHurdle* C110MDirector::getHurdle(const uint32_t key) const {
    return key < getNrKeyItems() ? static_cast<C110MHurdle*>(getKeyItem(key)) : nullptr;
}

// Allows runners 0–1 in battle and 0 to NR_ROWS−1 otherwise; the row comes from the table for the
// current mode.
uint32_t C110MDirector::getRunnerRow(const uint32_t i) const {
    ZQ_ASSERT(i < (isBattle() ? 2u : NR_ROWS), "runner out of range");
    return isBattle() ? ROWS_BATTLE[i] : ROWS_SINGLE[i];
}

C110MScene* C110MDirector::getScene110M() const {
    return static_cast<C110MScene*>(getScene());
}

// Works on a stack copy of CAMERA_ROWS so the shared table stays untouched. Only AIM_PATH_SLOT is
// replaced, and requestRows appends the list's terminator.
void C110MDirector::requestCameras() {
    int32_t cameras[std::size(rows::CAMERA_ROWS)];
    std::copy(std::begin(rows::CAMERA_ROWS), std::end(rows::CAMERA_ROWS), cameras);
    if (usesAimPathJ(m_characters[0])) {
        cameras[AIM_PATH_SLOT] = rows::CAMERA_AIM_J;
    }
    track_stadium::requestRows(cameras, std::size(cameras), KIND_CAMERA_ANIMATION);
}

// The blocks are placed only when the base's start succeeded.
bool C110MDirector::startObjects() {
    if (!CGameDirector::startObjects()) {
        return false;
    }
    getScene110M()->placeBlocks();
    return true;
}

// The cameras must exist before the start camera can be played.
void C110MDirector::onStarted() {
    getScene110M()->createCameras();
    getScene110M()->playCamera(C110MScene::CAMERA_START, false, -1);
}

void C110MDirector::resetEventCamera() {
    getScene110M()->playCamera(C110MScene::CAMERA_RESET, false, -1);
}

// Maps a shared race phase onto this event's own state through RACE_STATES. The change goes
// through the machine, so the entry action runs.
void C110MDirector::raceTo(const RacePhase phase) {
    m_state.set(RACE_STATES.of(phase));
}

// The reverse mapping: which shared step the current state stands for, as RACE_STATES reports it.
std::optional<RaceStep> C110MDirector::raceStep() const {
    return RACE_STATES.stepOf(m_state.get());
}

// Every runner that exists is reset: shadow off, turned to RUNNER_TURN, state RESET. Its model is
// then placed at the start x for its character and at its lane's mark z. In battle, i % 2 picks
// between the two marks.
void C110MDirector::resetToMarks() {
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        C110MPlayer* const runner = getRunner(i);
        if (runner == nullptr) {
            continue;
        }
        if (runner->getModel() != nullptr) {
            runner->getModel()->setShadowEnable(false);
        }
        runner->setRotationY(RUNNER_TURN);
        runner->setPosition(ZqVector3(1.0f, 0.0f, 0.0f));
        runner->setState(C110MPlayer::State::RESET);
        const int32_t c = runner->getCharacter();
        runner->setModelPositionXYZ(START_X[CPlayerBase::characterIndex(c)], 0.0f,
                                    isBattle() ? MARK_Z_BATTLE[i % 2] : MARK_Z_SINGLE[i], true);
    }
}

// The state machine steps before the base update, so the objects see this frame's state.
void C110MDirector::updateGame(const float dt) {
    updateState(dt);
    CGameDirector::updateGame(dt);
    // The crowd's flashes go on until the race is run.
    if (RACE_STATES.isBeforeGun(m_state.get()) || m_state.is(State::MAIN)) {
        getScene110M()->updateFlashes(dt, m_flashTimer);
    }
}

// Acts only while waiting for the gun (GO), and returns true when it changed something. In single
// play, a second false start by player 1 (count 2) sets the event flag, starts the others at once
// and runs the race. A first, unreturned one shows the foul, holds the others and goes to
// FOUL_ONE.
bool C110MDirector::updateLogic() {
    if (!m_state.is(State::GO)) {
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
            m_state.set(State::MAIN);
            return true;
        }
        if (p1->getFalseStartCount() == 1 && !p1->isReturned()) {
            getHud()->showFoul(0);
            getHud()->hidePrompt(0);
            for (uint32_t i = 1; i < getNrRunners(); ++i) {
                if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
                    runner->setHold();
                }
            }
            EventSound::playSe(common_sound::FOUL);
            m_state.set(State::FOUL_ONE);
            return true;
        }
        return false;
    }
    C110MPlayer* const p2 = getRunner(1);
    const int32_t c1 = p1->getFalseStartCount();
    const int32_t c2 = p2->getFalseStartCount();
    // When one player reaches a second false start, the flag is set for that player and the other
    // becomes the bystander and starts at once. When both reach it, both flags are set and there
    // is no bystander. Either way the race goes to MAIN, which skips the foul block below.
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
        m_state.set(State::MAIN);
    }
    const bool foul1 = c1 == 1 && !p1->isReturned();
    const bool foul2 = c2 == 1 && !p2->isReturned();
    // The bystander is the side that did not foul: count 0, or a first foul already returned. The
    // HUD shows the fouler's index. For example, if p1 fouls first and p2 is at count 0, p2 is the
    // bystander, showFoul(0) is shown, and p2 is crashed.
    if (m_state.is(State::GO) && (foul1 || foul2)) {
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
            getHud()->hidePrompt(0);
            getHud()->hidePrompt(1);
            if (m_pBystander == nullptr && foul1 && foul2) {
                getHud()->showBothFouls();
            } else if (m_pBystander != nullptr) {
                getHud()->showFoul(m_pBystander == p1 ? 1 : 0);
                m_pBystander->setCrash();
            }
            EventSound::playSe(common_sound::FOUL);
            m_state.set(State::FOUL_ONE);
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
    // Runs from the last runner down, and each runner is recorded once. Equal keys in a multimap
    // keep insertion order, so when runners 1 and 3 finish on the same frame, runner 3 is placed
    // ahead.
    for (int32_t i = static_cast<int32_t>(getNrRunners()) - 1; i >= 0; --i) {
        const C110MPlayer* const runner = getRunner(static_cast<uint32_t>(i));
        if (runner == nullptr || !runner->isFinished() || m_recorded[i]) {
            continue;
        }
        m_finishOrder.emplace(m_raceClock / 1000.0f, i);
        m_recorded[i] = true;
    }
}

// The place is the runner's 1-based position in time order, or 0 when it has no entry.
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

// 0 when fewer than n + 1 runners have finished; the entry is reached by stepping through the map.
float C110MDirector::getFinisherTime(const uint32_t n) const {
    if (n >= m_finishOrder.size()) {
        return 0.0f;
    }
    return std::next(m_finishOrder.begin(), static_cast<std::ptrdiff_t>(n))->first;
}

// −1 when fewer than n + 1 runners have finished.
int32_t C110MDirector::getFinisher(const uint32_t n) const {
    if (n >= m_finishOrder.size()) {
        return -1;
    }
    return std::next(m_finishOrder.begin(), static_cast<std::ptrdiff_t>(n))->second;
}

// Single play stores player 1's time and a 0-based place, which is −1 with no entry. In battle, a
// draw stores both players as winners. Otherwise player 1 wins in WIN and player 2 wins in LOSE.
void C110MDirector::storeResult() {
    if (!isBattle()) {
        storeSingleResult(m_state.is(State::WIN), getTime(0), getPlace(0) - 1, m_newRecord);
        return;
    }
    if (m_draw) {
        storeBattleResult(0, true, getTime(0));
        storeBattleResult(1, true, getTime(1));
        return;
    }
    storeBattleResult(0, m_state.is(State::WIN), getTime(0));
    storeBattleResult(1, m_state.is(State::LOSE), getTime(1));
}

// A finished and recorded player shows the stored time; any other player shows the running clock,
// converted from ms to seconds.
void C110MDirector::updateLiveTimes() {
    if (m_state.is(State::MAIN)) {
        recordFinishers();
    }
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const C110MPlayer* const runner = getRunner(p);
        if (runner != nullptr) {
            getHud()->setTime(p, runner->isFinished() && m_recorded[p] ? getTime(p)
                                                                       : m_raceClock / 1000.0f);
        }
    }
}

// One slot per row: the n-th finisher (−1 when fewer have finished) and the character in lane n.
void C110MDirector::updateHudView() {
    HurdlesHudView view;
    for (uint32_t n = 0; n < NR_ROWS; ++n) {
        view.finishers[n] = getFinisher(n);
        view.characters[n] = getLaneCharacter(n);
    }
    view.player1Place = getPlace(0);
    view.draw = isDraw();
    getHud()->setView(view);
}

// Markers are set after the base draw, and only for the human players.
void C110MDirector::drawObjects(const float dt) {
    CGameDirector::drawObjects(dt);
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (C110MPlayer* const runner = getRunner(p); runner != nullptr) {
            runner->setMarkerVisible(m_markerVisible[p]);
        }
    }
}

// Only during result states is player 2 hidden from player 1's half; player 2's marker is turned
// off in all states.
void C110MDirector::beginRenderPlayer1() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = getRunner(1);
    if (p1 == nullptr || p2 == nullptr) {
        return;
    }
    if (isResultState(m_state.get())) {
        p2->setVisible(false);
    }
    p2->setMarkerVisible(false);
    p1->setMarkerVisible(m_markerVisible[0]);
}

// The mirror of beginRenderPlayer1, for player 2's half.
void C110MDirector::beginRenderPlayer2() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = getRunner(1);
    if (p1 == nullptr || p2 == nullptr) {
        return;
    }
    if (isResultState(m_state.get())) {
        p1->setVisible(false);
    }
    p1->setMarkerVisible(false);
    p2->setMarkerVisible(m_markerVisible[1]);
}
