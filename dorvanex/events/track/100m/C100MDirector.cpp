// The 100 m director: construction and picking of the runners, the race director's hooks, the
// frame's order, the false-start judge, the place table and the stored result. The race states
// are in C100MDirector_states.cpp, the heads-up elements in C100MHud.
#include "dorvanex/events/track/100m/C100MDirector.h"

#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/events/track/common/TrackRunners.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CharacterRoster.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

using namespace sprint100m;
using namespace track_race;

namespace {

namespace rows = manifest_row::sprint100m;

// The race description handed to CRaceDirector: the event, its sound, camera and layout manifest
// rows, the ready sound and the RaceLamps value.
const CRaceDirector::Race RACE = {EVENT,
                                  rows::SOUND_ROWS,
                                  rows::CAMERA_ROWS,
                                  rows::LAYOUT_ROWS,
                                  SOUNDS[SOUND_READY],
                                  RaceLamps::OuterOn};

} // namespace

C100MDirector::C100MDirector() : CRaceDirector(RACE) {
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        // Each row starts as its own lane with place -1 and no tie, so the table is well formed
        // before anyone finishes.
        m_places[lane] = {static_cast<int32_t>(lane), -1, false};
    }
    // The scene and the heads-up are made before any player; the heads-up is told whether this is
    // battle mode.
    setScene(std::make_unique<CScene100M>(this));
    makeHud<C100MHud>(isBattle());
    runStateTimer(m_state);
    const CGameWork& work = CGameWork::getInstance();
    m_characters[0] = work.getCharacter(0);
    // Lane 0 is always the first human player, in either mode.
    auto player1 = std::make_unique<CPlayer100MHuman>(m_characters[0], this, getButtons());
    player1->setPlayerNo(0);
    CPlayer100MHuman* const human = player1.get();
    addPlayer(std::move(player1));
    if (isBattle()) {
        m_characters[1] = work.getCharacter(1);
        auto player2 = std::make_unique<CPlayer100MHuman>(m_characters[1], this, getButtons());
        player2->setPlayerNo(1);
        // The two humans are linked both ways as rivals.
        human->setRival(player2.get());
        player2->setRival(human);
        addPlayer(std::move(player2));
    } else {
        // Single mode fills the lanes after 0 with computer runners.
        pickRunners(*human);
    }
}

C100MDirector::~C100MDirector() = default;

void C100MDirector::pickRunners(const CPlayer100MHuman& player1) {
    track_runners::pickComputerRunners(
        m_characters[0], ALL_CHARACTERS, static_cast<uint32_t>(std::size(ALL_CHARACTERS)),
        track_runners::REDRAW_CHARACTER, CGameWork::getInstance().getDifficulty(), true,
        [this, &player1](const uint32_t i, const track_runners::ComputerRunners& picked) {
            // The picker's index counts computer runners, so runner 0 takes lane 1, runner 1 lane
            // 2, and the lane is also its player number.
            const uint32_t lane = i + 1;
            m_characters[lane] = picked.characters[i];
            auto runner = std::make_unique<CPlayer100MAI>(picked.characters[i], this, getButtons(),
                                                          picked.levels[i]);
            runner->setPlayerNo(static_cast<uint8_t>(lane));
            // Only the runner whose index equals picked.strongest is flagged as strongest.
            runner->setStrongest(static_cast<int32_t>(i) == picked.strongest);
            runner->setPlayer1(&player1);
            addPlayer(std::move(runner));
        });
}

CPlayer100M* C100MDirector::getRunner(const uint32_t lane) const {
    // Null for any lane past the runners added, e.g. lane 2 in battle mode, where there are two
    // runners.
    return lane < getNrRunners() ? static_cast<CPlayer100M*>(getPlayer(lane)) : nullptr;
}

CScene100M* C100MDirector::getScene100M() const {
    return static_cast<CScene100M*>(getScene());
}

void C100MDirector::raceTo(const RacePhase phase) {
    m_state.set(RACE_STATES.of(phase));
}

std::optional<RaceStep> C100MDirector::raceStep() const {
    return RACE_STATES.stepOf(m_state.get());
}

bool C100MDirector::startObjects() {
    // If the base fails to start its objects, nothing is placed and the failure is passed on.
    const bool ok = CGameDirector::startObjects();
    if (!ok) {
        return false;
    }
    CScene100M* const scene = getScene100M();
    // Runners go to the blocks before the blocks are placed; then each runner starts face sequence
    // 0.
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

void C100MDirector::updateGame(const float dt) {
    // Markers show only during the three introduction states and are hidden on every other frame,
    // for the human lanes only.
    const bool markers = m_state.is(State::INTRODUCTION) ||
                         m_state.is(State::INTRODUCTION_CAMERA) ||
                         m_state.is(State::INTRODUCTION_FADE);
    for (uint32_t p = 0; p < getNrHumans(); ++p) {
        if (CPlayer100M* const runner = getRunner(p); runner != nullptr) {
            runner->setMarkerVisible(markers);
        }
    }
    // The state step runs before the flashes and the base update of the same frame.
    updateState(dt);
    getScene100M()->updateFlashes(dt);
    CGameDirector::updateGame(dt);
}

bool C100MDirector::updateLogic() {
    // False starts are judged only while in READY_2_WAITING; any other state returns false at
    // once.
    if (!m_state.is(State::READY_2_WAITING)) {
        return false;
    }
    int32_t fouler = -1;
    // Only lanes 0 and 1 are checked, and the lower lane is taken if both fouled in the same
    // frame.
    for (uint32_t lane = 0; lane < 2; ++lane) {
        const CPlayer100M* const runner = getRunner(lane);
        if (runner != nullptr && runner->getState() == CPlayer100M::State::FALSE_START) {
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
            static_cast<CPlayer100MHuman*>(getRunner(otherPlayer(static_cast<uint32_t>(fouler))))
                ->forceStart();
        }
        runner->forceStart();
        // The fouler's lane is stored as an event flag with the value 1.
        CGameWork::getInstance().setEventFlag(EVENT, static_cast<uint32_t>(fouler), 1);
        m_state.set(State::GO);
        return true;
    }
    // A first false start shows the foul on the fouler's side, plays the foul sound, turns every
    // lamp off and moves to FOUL; true reports the foul as handled.
    getHud()->showFoul(static_cast<uint32_t>(fouler));
    EventSound::playSe(common_sound::FOUL);
    setLamps(RaceLamps::AllOff);
    m_state.set(State::FOUL);
    return true;
}

void C100MDirector::recordFinishers(const float dt) {
    // The stored best is read once per call and is compared only in single mode.
    const float best = CGameWork::getInstance().getEventBestValue(EVENT);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        const CPlayer100M* const runner = getRunner(lane);
        if (runner == nullptr) {
            // A null runner ends the loop, so the lanes after it are not checked.
            break;
        }
        Record& record = m_records[lane];
        // A runner is timed once, on the first frame its line crossing is seen.
        if (!runner->hasCrossedLine() || record.finished) {
            continue;
        }
        // The clock is taken back by one dt and divided by 1000: a clock of 10050 with dt 16 gives
        // 10.034.
        record.time = (m_raceClock - dt) / 1000.0f;
        record.finished = true;
        if (!isBattle() &&
            static_cast<int32_t>(record.time * 100.0f) < static_cast<int32_t>(best * 100.0f)) {
            m_newRecord = true;
        }
        // Places count distinct times: equal times share a place and the counter steps only when
        // the time differs from the previous finisher's, so 10.1, 10.1 and 10.4 get places 0, 0
        // and 1.
        if (m_lastFinisher >= 0 && record.time != m_records[m_lastFinisher].time) {
            ++m_placeCounter;
        }
        record.place = m_placeCounter;
        m_lastFinisher = static_cast<int32_t>(lane);
        // Only lanes 0 and 1 have a heads-up clock to stop.
        if (lane < 2) {
            getHud()->stopClock(lane);
        }
    }
}

void C100MDirector::makePlaceTable() {
    // Battle rows come straight from the two records' places; equal places make a tie in which
    // each lane keeps its own row.
    if (isBattle()) {
        const int32_t p1 = m_records[0].place;
        const int32_t p2 = m_records[1].place;
        if (p1 == p2) {
            m_places[0] = {0, 0, true};
            m_places[1] = {1, 1, true};
        } else {
            // The lower place number wins, so places 1 and 0 put lane 1 on top.
            const uint32_t winner = p1 < p2 ? 0 : 1;
            m_places[0] = {static_cast<int32_t>(winner), 0, false};
            m_places[1] = {static_cast<int32_t>(otherPlayer(winner)), 1, false};
        }
        return;
    }
    std::array<int32_t, NR_LANES> places{};
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        places[lane] = m_records[lane].place;
    }
    // Single mode orders all lanes through orderSinglePlaces.
    m_places = orderSinglePlaces(places);
}

bool C100MDirector::hasPlayer1Won() const {
    if (!isBattle()) {
        // In single mode player 1 wins only when lane 0 holds the top row.
        return m_places[0].lane == 0;
    }
    // A battle tie is never a win here, though storeResult counts it as a win for both players.
    return !m_places[0].tie && m_places[0].lane == 0;
}

void C100MDirector::storeResult() {
    if (!isBattle()) {
        // The place stays 0 if lane 0 is not found in the table.
        int32_t place = 0;
        for (const PlaceRow& row : m_places) {
            if (row.lane == 0) {
                place = row.place;
            }
        }
        storeSingleResult(hasPlayer1Won(), m_records[0].time, place, m_newRecord);
        return;
    }
    const bool tie = isTie();
    const bool p1Won = hasPlayer1Won();
    // On a tie both players are stored as winners.
    storeBattleResult(0, tie || p1Won, m_records[0].time);
    storeBattleResult(1, tie || !p1Won, m_records[1].time);
}

void C100MDirector::updateFaces() {
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        CPlayer100M* const runner = getRunner(lane);
        if (runner == nullptr) {
            break;
        }
        const RunnerState state = runner->getState();
        // A face plays only when the state changed since the last frame and gearFace has a face
        // for it; the state is remembered either way.
        if (const std::optional<uint32_t> face = gearFace(state);
            state != m_lastRunnerStates[lane] && face.has_value()) {
            runner->playFaceSequence(*face, true);
        }
        m_lastRunnerStates[lane] = state;
    }
}

void C100MDirector::updateLiveTimes() {
    // Each clock follows the race clock only until its runner finishes; after that the recorded
    // time stays shown.
    if (!m_records[0].finished) {
        getHud()->setTime(0, m_raceClock / 1000.0f);
    }
    if (isBattle() && !m_records[1].finished) {
        getHud()->setTime(1, m_raceClock / 1000.0f);
    }
}

void C100MDirector::updateHudView() {
    // The heads-up gets a fresh copy of the places, characters and outcome on each call.
    Sprint100mHudView view;
    view.places = m_places;
    std::copy(std::begin(m_characters), std::end(m_characters), view.characters);
    view.player1Won = hasPlayer1Won();
    view.tie = isTie();
    getHud()->setView(view);
}

void C100MDirector::beginRenderPlayer1() {
    // Player 1's view hides player 2's block and runner; endRenderPlayer1 shows both blocks again
    // before the base render ends.
    getScene100M()->setBlockVisible(1, false);
    if (CPlayer100M* const p2 = getRunner(1); p2 != nullptr) {
        p2->setVisible(false);
    }
}

void C100MDirector::endRenderPlayer1() {
    getScene100M()->setBlockVisible(0, true);
    getScene100M()->setBlockVisible(1, true);
    CRaceDirector::endRenderPlayer1();
}

void C100MDirector::beginRenderPlayer2() {
    // Player 2's view hides player 1's block and runner in the same way.
    getScene100M()->setBlockVisible(0, false);
    if (CPlayer100M* const p1 = getRunner(0); p1 != nullptr) {
        p1->setVisible(false);
    }
}

void C100MDirector::stopMusicAtRelease() {
    EventSound::stopBgm(BGM_FADE_RELEASE_MS);
}
