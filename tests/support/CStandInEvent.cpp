#include "tests/support/CStandInEvent.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tests/support/CStandInScene.h"

#include <algorithm>

namespace {

// Where the stadium's lanes are: centimetres, the race along +x.
constexpr float START_X = -5850.0f;
constexpr float CM_PER_METRE = 100.0f;
// Lane z of player 1 and of the other runner, single and battle mode.
constexpr float LANE_Z_SINGLE[2] = {3925.0f, 3710.0f};
constexpr float LANE_Z_BATTLE[2] = {3820.0f, 3925.0f};
// The markers: layout 54, layers 0 ("1P") and 1 ("2P").
constexpr int32_t MARKER_LAYER_1P = 0;
constexpr int32_t MARKER_LAYER_2P = 1;
// Actions: standing, running.
constexpr int32_t ACTION_STAND = 10;
constexpr int32_t ACTION_RUN = 18;
// The camera beside the runner it follows.
constexpr float CAMERA_SIDE = -900.0f;
constexpr float CAMERA_HEIGHT = 180.0f;
constexpr float LOOK_HEIGHT = 100.0f;
constexpr float CAMERA_FOV = 1.0472f;
constexpr float CAMERA_NEAR = 10.0f;
constexpr float CAMERA_FAR = 100000.0f;
constexpr float ASPECT_SINGLE = 1.33f;
constexpr float ASPECT_SPLIT = 2.66f;
constexpr int32_t SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);

// Divides by 2^32 to map a 32-bit random value into [0, 1); for example, 2147483648 gives 0.5.
float fraction(const uint32_t value) {
    return static_cast<float>(static_cast<double>(value) / 4294967296.0);
}

} // namespace

// A runner: taps (human) or a fixed acceleration up to a top speed (computer).
class CStandInEvent::Runner : public CPlayerBase {
public:
    Runner(const int32_t character, CDirector* const director, const uint8_t playerNo)
        : CPlayerBase(character, director) {
        setPlayerNo(playerNo);
        if (!isHuman()) {
            // A computer runner draws one random value and uses it for both its acceleration and
            // its top speed, so the one that starts faster also tops out higher.
            const float r = fraction(getGameRandom());
            m_cpuAcceleration = CPU_ACCELERATION + CPU_SPREAD * r;
            setMaxSpeed(CPU_TOP_SPEED + CPU_SPREAD * r);
        }
    }

    void control(const float dt) override {
        if (isFinished()) {
            return;
        }
        if (isHuman()) {
            const uint32_t p = getPlayerNo();
            const bool tap = isPlayerButtonOn(p, CInputManager::BUTTON_0) ||
                             isPlayerButtonOn(p, CInputManager::BUTTON_2);
            // Holding button 0 or 2 gives the fixed tap acceleration. Otherwise drag slows the
            // runner in proportion to the square of its speed, so slow taps leave it near its
            // least speed.
            setAcceleration(tap ? TAP_ACCELERATION : -DRAG * getSpeed() * getSpeed());
        } else {
            setAcceleration(m_cpuAcceleration);
        }
        updateSpeed(dt);
        // dt is in milliseconds, so speed times dt over 1000 gives the distance; at 8 per second,
        // a 16 ms frame adds 0.128 m.
        m_metres += getSpeed() * dt / 1000.0f;
        // The run animation starts only when it is not already playing, so it isn't restarted
        // every frame.
        if (getSpeed() > 0.0f && getCurrentAction() != ACTION_RUN) {
            playAnimation(ACTION_RUN, true);
        }
    }

    float getMetres() const { return m_metres; }
    bool isFinished() const { return m_finishMs >= 0.0f; }
    float getFinishMs() const { return m_finishMs; }
    void finish(const float ms) { m_finishMs = ms; }

private:
    float m_cpuAcceleration = 0.0f;
    float m_metres = 0.0f;
    // Negative while the runner is still going; finish() stores the race time in ms at which it
    // crossed the line.
    float m_finishMs = -1.0f;
};

CStandInEvent::CStandInEvent(const uint32_t event)
    : CGameDirector(event), m_lowerBetter(CGameWork::isLowerBetter(event)) {}

CStandInEvent::~CStandInEvent() = default;

const char16_t* CStandInEvent::getStateName(const State state) {
    switch (state) {
    case State::RACE:
        return u"RACE";
    case State::TICKETS:
        return u"TICKETS";
    case State::DONE:
        return u"DONE";
    }
    return u"";
}

// The cast holds only because createObjects adds nothing but Runners as players.
CStandInEvent::Runner* CStandInEvent::runner(const uint32_t i) const {
    return static_cast<Runner*>(getPlayer(i));
}

void CStandInEvent::setState(const State state) {
    m_previousState = m_state;
    m_state = state;
}

bool CStandInEvent::createObjects() {
    // Objects are built only on the first call, while there is no scene yet; later calls just
    // forward to the base class.
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        addPlayer(std::make_unique<Runner>(work.getCharacter(0), this, 0));
        if (isBattle()) {
            addPlayer(std::make_unique<Runner>(work.getCharacter(1), this, 1));
        } else {
            // Three computer characters are chosen, but only the first runs, as player number 2.
            int32_t rivals[3] = {};
            chooseCpuCharacters(rivals, work.getCharacter(0), 3);
            addPlayer(std::make_unique<Runner>(rivals[0], this, 2));
        }
        setScene(std::make_unique<CStandInScene>());
        m_pHud = std::make_unique<CEventHud>(getEventNumber());
    }
    return CGameDirector::createObjects();
}

bool CStandInEvent::onLoad() {
    m_pHud->load();
    return true;
}

bool CStandInEvent::onStart() {
    // Without its layout the panel draws nothing; the race runs all the same.
    m_pHud->create();
    m_pHud->setVisible(true);
    const CGameWork& work = CGameWork::getInstance();
    m_pHud->setPlayerValue(work.getCharacter(0), 0);
    if (isBattle()) {
        m_pHud->setPlayerValue(work.getCharacter(1), 1);
    }
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Battle play gets two cameras at the split-screen aspect of 2.66; single play gets one at
    // 1.33.
    const uint32_t views = isBattle() ? 2 : 1;
    for (uint32_t v = 0; v < views; ++v) {
        if (CBaseCamera* const camera = cameras->createCamera(CCameraManager::KIND_BASE);
            camera != nullptr) {
            camera->setPerspectiveFov(CAMERA_FOV, isBattle() ? ASPECT_SPLIT : ASPECT_SINGLE,
                                      CAMERA_NEAR, CAMERA_FAR);
        }
    }
    setCamera(0);
    if (isBattle()) {
        cameras->setSubCamera(1);
        setSplitScreen(true);
    }
    return true;
}

void CStandInEvent::placeRunners() {
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        Runner* const r = runner(i);
        // Runner 0 takes lane 0 and every later runner takes lane 1.
        const uint32_t lane = std::min(i, 1u);
        const float z = isBattle() ? LANE_Z_BATTLE[lane] : LANE_Z_SINGLE[lane];
        r->setRotationY(1.5707f);
        // Converts metres run into centimetres along +x from the start; for example, 20 m puts a
        // runner at -5850 + 2000 = -3850.
        r->setModelPositionXYZ(START_X + r->getMetres() * CM_PER_METRE, 0.0f, z, true);
    }
}

void CStandInEvent::followRunners() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    CBaseCamera* const views[2] = {cameras->getMainCamera(), cameras->getSubCamera()};
    for (uint32_t v = 0; v < (isBattle() ? 2u : 1u); ++v) {
        if (views[v] == nullptr || runner(v) == nullptr) {
            continue;
        }
        const ZqVector3 at = runner(v)->getModelPosition();
        // The camera sits 9 m to the runner's -z side, 1.8 m up, and looks at a point 1 m above
        // the runner.
        views[v]->lookAt(ZqVector3(at.x, CAMERA_HEIGHT, at.z + CAMERA_SIDE),
                         ZqVector3(at.x, LOOK_HEIGHT, at.z), ZqVector3(0.0f, 1.0f, 0.0f));
    }
}

void CStandInEvent::updateGame(const float dt) {
    switch (m_state) {
    case State::RACE:
        updateRace(dt);
        break;
    case State::TICKETS:
        updateTickets(dt);
        break;
    case State::DONE:
        break;
    }
}

namespace {

// The results the tests set per event (place -1: none).
struct TestResult {
    // A place of -1 means no result has been set for that event.
    float value = 0.0f;
    int32_t place = -1;
};
TestResult g_testResults[EVENT_COUNT];

const TestResult* findTestResult(const uint32_t event) {
    // Returns null both for an out-of-range event and for one with no preset result.
    return event < EVENT_COUNT && g_testResults[event].place >= 0 ? &g_testResults[event] : nullptr;
}

} // namespace

void CStandInEvent::setTestResult(const uint32_t event, const float value, const int32_t place) {
    if (event < EVENT_COUNT) {
        // Any negative place is stored as -1, which clears the event's preset result.
        g_testResults[event] = {value, place < 0 ? -1 : place};
    }
}

void CStandInEvent::updateRace(const float dt) {
    // With a preset result, the first update sets up and advances the clock, and the second update
    // ends the race.
    if (findTestResult(getEventNumber()) != nullptr && m_raceTime > 0.0f) {
        finishRace();
        return;
    }
    if (m_raceTime == 0.0f) {
        // On the first frame only: the player markers start, every runner stands, and only human
        // runners show a marker.
        startPlayerAction(static_cast<int32_t>(manifest_row::MARKER_LAYOUT), MARKER_LAYER_1P,
                          MARKER_LAYER_2P);
        for (uint32_t i = 0; i < getNrRunners(); ++i) {
            runner(i)->playAnimation(ACTION_STAND, true);
            runner(i)->setMarkerVisible(runner(i)->isHuman());
        }
    }
    m_raceTime += dt;
    CGameDirector::updateGame(dt);
    bool allDone = true;
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        Runner* const r = runner(i);
        // Only in lower-is-better events does a runner finish, on reaching RACE_METRES. Timed
        // events end when TIMED_RACE_MS is reached, with no finishers.
        if (m_lowerBetter && !r->isFinished() && r->getMetres() >= RACE_METRES) {
            r->finish(m_raceTime);
        }
        allDone = allDone && r->isFinished();
        // The speed gauge is fed for human runners among the first two only.
        if (i < 2 && r->isHuman()) {
            m_pHud->setGauge(r->getSpeed() / GAUGE_SPEED, i);
        }
    }
    placeRunners();
    followRunners();
    const float end = m_lowerBetter ? RACE_LIMIT_MS : TIMED_RACE_MS;
    // A lower-is-better race ends once everyone has finished or RACE_LIMIT_MS has passed,
    // whichever comes first.
    if ((m_lowerBetter && allDone) || m_raceTime >= end) {
        finishRace();
    }
}

float CStandInEvent::getResult(const uint32_t i) const {
    const Runner* const r = runner(i);
    if (r == nullptr) {
        return 0.0f;
    }
    if (!m_lowerBetter) {
        return r->getMetres();
    }
    // A runner who never finished is scored with the limit time.
    return r->isFinished() ? r->getFinishMs() / 1000.0f : LIMIT_TIME_S;
}

bool CStandInEvent::isAhead(const uint32_t a, const uint32_t b) const {
    if (m_lowerBetter) {
        // Finishers before those still running; then the faster time.
        if (runner(a)->isFinished() != runner(b)->isFinished()) {
            return runner(a)->isFinished();
        }
        // Comparison is strict, so equal times or distances put neither runner ahead.
        return getResult(a) < getResult(b);
    }
    return getResult(a) > getResult(b);
}

void CStandInEvent::finishRace() {
    CGameWork& work = CGameWork::getInstance();
    const uint32_t event = getEventNumber();
    bool ticket = true;
    if (isBattle()) {
        for (uint32_t p = 0; p < 2; ++p) {
            // Each battle player's win flag comes from comparing against the other, so a tie gives
            // neither a win. In battle play, ticket stays true.
            const uint8_t win = isAhead(p, 1 - p) ? 1 : 0;
            work.storeEventResult(event, p, win, getResult(p), 0, -1, 0);
        }
    } else if (const TestResult* const test = findTestResult(event); test != nullptr) {
        // A preset result decides the place and value, overriding whatever the race produced.
        const uint8_t win = test->place == 0 ? 1 : 0;
        work.storeEventResult(event, 0, win, test->value, win, test->place, 0);
        ticket = win == 0;
    } else {
        // Ties go to the player.
        const int32_t place = isAhead(1, 0) ? 1 : 0;
        const uint8_t win = place == 0 ? 1 : 0;
        work.storeEventResult(event, 0, win, getResult(0), win, place, 0);
        ticket = win == 0;
    }
    // The attract demo plays without tickets.
    if (ticket && !work.isDemo()) {
        work.consumeTicket();
        m_pHud->startTicketMove();
    }
    setState(State::TICKETS);
}

void CStandInEvent::updateTickets(const float dt) {
    // Waits for the panel's ticket move to end before holding the closing picture.
    if (!m_pHud->isTicketMoveEnded()) {
        return;
    }
    // Like the events, it holds its closing picture a moment and hands over with it uncovered:
    // the screen after it covers its own loading frames.
    if (m_closingHeld < CLOSING_HOLD_MS) {
        // Adds up frame time until CLOSING_HOLD_MS, then hands over on a later frame.
        m_closingHeld += dt;
        return;
    }
    CSequenceManager::getInstance()->setNextSequence(SUCCESSOR);
    setFinished(true);
    setState(State::DONE);
}

void CStandInEvent::onUpdate(const float dt) {
    m_pHud->update(dt);
}

void CStandInEvent::onRender(float) {
    m_pHud->draw();
}

void CStandInEvent::release() {
    // m_pHud is set only in createObjects, so it may still be empty when release runs.
    if (m_pHud) {
        m_pHud->release();
    }
    CGameDirector::release();
}
