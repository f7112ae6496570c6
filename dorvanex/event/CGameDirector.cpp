// The event frame: phases, hand-over and release. The objects' loops are in
// CGameDirector_objects.cpp, the drawing in CGameDirector_render.cpp.
#include "dorvanex/event/CGameDirector.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/render/GameDebug.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CKeyItem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CScene.h"
#include "zq/zq.h"

#include <string>

namespace {

// Used only to split the screen in battle: two views of full width and half height, 1024 by 384.
constexpr float SCREEN_WIDTH = 1024.0f;
constexpr float SCREEN_HEIGHT = 768.0f;

// "Btn/ButtonSave_Game<e>.btn", the demo recording of an event.
std::u16string demoRecordingName(const uint32_t event) {
    // Only the last decimal digit of the event goes into the name: event 12 gives the digit 2.
    std::u16string name = u"Btn/ButtonSave_Game";
    name += static_cast<char16_t>(u'0' + event % 10);
    name += u".btn";
    return name;
}

// The middle one of a player's three buttons.
constexpr uint32_t MIDDLE_BUTTON = 1;

// Null when there is no input manager; callers skip that player then.
CPlayerInput* playerInput(const uint32_t player) {
    CInputManager* const input = CInputManager::getInstance();
    return input != nullptr ? input->getPlayerInput(player) : nullptr;
}

} // namespace

// The mode is read once here and kept for the whole event.
CGameDirector::CGameDirector(const uint32_t event) : CDirector(event) {
    CGameWork& work = CGameWork::getInstance();
    m_battle = work.isBattleMode();
    m_startStamp = ZqSystem::getTime();
    getBackGround().showEventBanner(static_cast<int32_t>(event));
    if (!work.isDemo()) {
        return;
    }
    // Demo play uses fixed characters for both players, whatever was chosen before.
    work.setCharacter(0, 0);
    work.setCharacter(1, 5);
    // The generator is swapped only for a recording that loaded; without one nothing would
    // ever be pressed, so the event finishes right after its start.
    CPlayerInput* const input = playerInput(0);
    const std::u16string name = demoRecordingName(event);
    // The load counts only when it answers 0 and the recorder then holds a recording.
    if (input != nullptr && input->loadRecording(name.c_str()) == 0 &&
        input->getRecorder().hasRecording()) {
        input->armReplay(true);
        // Marks this replay as the director's, so stopReplays ends it on release or on deletion.
        m_ownsReplay[0] = true;
    } else {
        m_demoWithoutRecording = true;
    }
}

CGameDirector::~CGameDirector() {
    // Deleted without release (its owner failed first): the cabinet must not be left ignoring
    // player 1 on a replay, nor the generator on the recording's numbers.
    stopReplays();
}

bool CGameDirector::isDemo() const {
    return CGameWork::getInstance().isDemo();
}

bool CGameDirector::anyPressed() const {
    // In single mode only player 1's buttons count.
    return m_buttons.any(isBattle() ? EventButtons::NR_PLAYERS : 1);
}

// Null out of range, as is getKeyItem below.
CPlayerBase* CGameDirector::getPlayer(const uint32_t i) const {
    return i < m_players.size() ? m_players[i].get() : nullptr;
}

CKeyItem* CGameDirector::getKeyItem(const uint32_t i) const {
    return i < m_keyItems.size() ? m_keyItems[i].get() : nullptr;
}

void CGameDirector::addPlayer(std::unique_ptr<CPlayerBase> player) {
    m_players.push_back(std::move(player));
}

void CGameDirector::addKeyItem(std::unique_ptr<CKeyItem> item) {
    m_keyItems.push_back(std::move(item));
}

void CGameDirector::setScene(std::unique_ptr<CScene> scene) {
    m_pScene = std::move(scene);
}

void CGameDirector::setHud(std::unique_ptr<CHudBase> hud) {
    m_pHud = std::move(hud);
}

void CGameDirector::loadHud() {
    // The failure is kept so that isHudLoaded stops waiting; the event goes on without the
    // heads-up's layers.
    if (m_pHud && !m_pHud->load()) {
        m_hudLoadFailed = true;
        debugPrintf(u"event %u: the heads-up could not load; the event runs without its layers",
                    getEventNumber());
    }
}

bool CGameDirector::isHudLoaded() const {
    // True with no heads-up, after a failed load, or once the heads-up reports it has loaded.
    return !m_pHud || m_hudLoadFailed || m_pHud->isLoaded();
}

void CGameDirector::startHud() {
    // The guard makes start run once, even when the director's start is entered again.
    if (!m_pHud || m_hudStarted) {
        return;
    }
    m_hudStarted = true;
    if (!m_pHud->start()) {
        debugPrintf(u"event %u: the heads-up could not start; the event runs without its layers",
                    getEventNumber());
    }
}

void CGameDirector::setViewport(const uint32_t i, const float x, const float y, const float width,
                                const float height) {
    // An index out of range is ignored here, while getViewport asserts on it.
    if (i < NR_VIEWS) {
        m_viewports[i] = ZqVector4(x, y, width, height);
    }
}

const ZqVector4& CGameDirector::getViewport(const uint32_t i) const {
    ZQ_ASSERT(i < NR_VIEWS, "view out of range");
    return m_viewports[i];
}

void CGameDirector::setCamera(const int32_t index) {
    // A negative index clears the choice without touching the camera manager; an index past the
    // last camera keeps the previous choice.
    if (index < 0) {
        m_cameraIndex = -1;
        return;
    }
    CCameraManager* const cameras = CCameraManager::getInstance();
    if (static_cast<uint32_t>(index) >= cameras->getNrCameras()) {
        return;
    }
    m_cameraIndex = index;
    cameras->setCamera(static_cast<uint32_t>(index));
}

void CGameDirector::setButtonLamp(const uint32_t player, const uint32_t button, const bool on) {
    const uint32_t lamp = playerButtonLamp(player, button);
    if (on) {
        setLampOn(lamp);
    } else {
        setLampOff(lamp);
    }
}

void CGameDirector::setPlayerLamps(const uint32_t player, const bool left, const bool middle,
                                   const bool right) {
    // Button order 0, 1, 2 is left, middle, right, which MIDDLE_BUTTON = 1 agrees with.
    const bool lit[EventButtons::NR_BUTTONS] = {left, middle, right};
    for (uint32_t b = 0; b < EventButtons::NR_BUTTONS; ++b) {
        setButtonLamp(player, b, lit[b]);
    }
}

void CGameDirector::setLampsInPlay(const bool left, const bool middle, const bool right) const {
    const uint32_t players = isBattle() ? EventButtons::NR_PLAYERS : 1;
    for (uint32_t p = 0; p < players; ++p) {
        setPlayerLamps(p, left, middle, right);
    }
}

void CGameDirector::buttonLampsOff() {
    for (uint32_t p = 0; p < EventButtons::NR_PLAYERS; ++p) {
        setPlayerLamps(p, false, false, false);
    }
}

void CGameDirector::setButtonLamps(const bool all) const {
    // All lamps go off first, so in single mode player 2's lamps stay dark; with all false only
    // the middle button lights.
    buttonLampsOff();
    const uint32_t players = isBattle() ? EventButtons::NR_PLAYERS : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (all) {
            setPlayerLamps(p, true, true, true);
        } else {
            setButtonLamp(p, MIDDLE_BUTTON, true);
        }
    }
}

void CGameDirector::storeSingleResult(const bool won, const float value, const int32_t place,
                                      const bool newRecord) const {
    // The same grade byte goes in twice, once as won and once as the grade, with the place and the
    // record flag.
    const uint8_t grade = won ? 1 : 0;
    CGameWork::getInstance().storeEventResult(getEventNumber(), 0, grade, value, grade, place,
                                              newRecord ? 1 : 0);
}

void CGameDirector::storeBattleResult(const uint32_t player, const bool won,
                                      const float value) const {
    // A battle result carries no grade, no place (-1) and no record flag.
    CGameWork::getInstance().storeEventResult(getEventNumber(), player, won ? 1 : 0, value, 0, -1,
                                              0);
}

void CGameDirector::startPlayerAction(const int32_t kind, const int32_t value1,
                                      const int32_t value2) {
    // Player i gets value i; in single mode value2 is unused. Each marker is created hidden.
    const int32_t values[2] = {value1, value2};
    const uint32_t count = isBattle() ? 2 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        if (CPlayerBase* const player = getPlayer(i); player != nullptr) {
            player->createMarker(kind, values[i]);
            player->setMarkerVisible(false);
        }
    }
}

bool CGameDirector::create() {
    // onCreate runs only after createObjects succeeded, and the heads-up loads only after both.
    bool ok = createObjects();
    // The event's own set-up runs only over objects that exist.
    ok = ok && onCreate();
    if (ok) {
        loadHud();
    }
    // Player 1 gets the top half (0, 0, 1024, 384) and player 2 the bottom half (0, 384, 1024,
    // 384).
    if (ok && isBattle()) {
        setViewport(0, 0.0f, 0.0f, SCREEN_WIDTH, SCREEN_HEIGHT / 2.0f);
        setViewport(1, 0.0f, SCREEN_HEIGHT / 2.0f, SCREEN_WIDTH, SCREEN_HEIGHT / 2.0f);
    }
    // The last results are reset whether creation succeeded or not.
    CGameWork::getInstance().resetLastResults();
    return ok;
}

bool CGameDirector::load() {
    // Short-circuit order: onLoad and onLoadEnd run only once the objects and the heads-up are in;
    // false means wait.
    return isObjectsLoaded() && isHudLoaded() && onLoad() && onLoadEnd();
}

bool CGameDirector::isLoadFinished() {
    // The bank loads behind the loading screen, which stays at least MIN_LOAD_MS; demo play
    // goes as soon as the bank is in.
    const bool complete = CResourceManager::getInstance()->loadStep(CResourceManager::BANK_CHAPTER);
    return complete && (isDemo() || ZqSystem::getTime() - m_startStamp >= MIN_LOAD_MS);
}

bool CGameDirector::start() {
    const bool demo = isDemo();
    if (!demo) {
        // Demo play records nothing.
        playRecordSetEvent(static_cast<int32_t>(getEventNumber()));
    }
    // The fade comes in over START_FADE_MS with its current color, only when a fade is not idle.
    if (!CGameFade::isFadeIdle()) {
        CGameFade::startFadeInColor(CGameFade::getColor(), START_FADE_MS);
    }
    // The heads-up starts before onStart, so the event's start finds it started.
    startHud();
    if (!onStart()) {
        return false;
    }
    if (!startObjects()) {
        // The bank is complete: an object that refuses now never succeeds.
        failLoading();
        return false;
    }
    onStarted();
    // Every armed recorder starts here, player 2's first so that player 1's owns the frame-time
    // hook.
    for (uint32_t p = 2; p-- > 0;) {
        CPlayerInput* const input = playerInput(p);
        if (input != nullptr && input->isReplayArmed()) {
            input->startReplay(false);
            m_ownsReplay[p] = true;
        }
    }
    // Set only when every start succeeded; release books the play only then.
    m_started = true;
    if (demo && m_demoWithoutRecording) {
        debugPrintf(u"event %u: no demo recording, the demo ends at once", getEventNumber());
        setFinished(true);
    }
    return true;
}

void CGameDirector::failLoading() {
    const std::vector<int32_t>& failed =
        CResourceManager::getInstance()->getFailed(CResourceManager::BANK_CHAPTER);
    // With no failed entry the code is the event's chapter: event 3 gives EVENT_100M's chapter
    // number plus 3.
    const uint16_t subCode = failed.empty()
                                 ? static_cast<uint16_t>(chapterNumber(ChapterId::EVENT_100M) +
                                                         static_cast<int32_t>(getEventNumber()))
                                 : static_cast<uint16_t>(failed.front());
    debugPrintf(u"event %u: an object refused its start with the bank complete (%u)",
                getEventNumber(), static_cast<uint32_t>(subCode));
    giveUpLoading(subCode);
}

void CGameDirector::handOver() {
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(ChapterId::SELECT_GAME));
    setFinished(true);
}

bool CGameDirector::takeTicket(const bool kept) {
    // At most one ticket per event; none is taken without a heads-up or when takesTicket refuses.
    if (m_ticketTaken || !takesTicket(kept) || !m_pHud) {
        return false;
    }
    m_ticketTaken = true;
    CGameWork::getInstance().consumeTicket();
    return true;
}

bool CGameDirector::startTicketMove(const bool kept) {
    // The move starts only when this call took the ticket; any later call answers false.
    if (!takeTicket(kept)) {
        return false;
    }
    m_pHud->startTicketMove();
    return true;
}

void CGameDirector::decideSuccessor() {
    m_successorDecided = true;
    CGameWork& work = CGameWork::getInstance();
    CSequenceManager* const manager = CSequenceManager::getInstance();
    const bool demo = work.isDemo();
    const int32_t requested = manager->getNextSequence();
    // The order matters: a battle without tickets goes to CONTINUE even when every event has been
    // played. Demo play never goes to CONTINUE.
    if (isBattle() && work.hasNoTicketLeft() && !demo) {
        m_successor = chapterNumber(ChapterId::CONTINUE);
    } else if (work.countPlayedEvents() == static_cast<int32_t>(CGameWork::NR_EVENTS)) {
        if (work.isRankingUploadEnabled()) {
            m_successor = chapterNumber(ChapterId::UPLOAD_RESULT);
        } else {
            work.registerLocalRanking();
            m_successor = chapterNumber(ChapterId::TOTAL_RESULT);
        }
        work.setAllEventsDone(true);
    } else if (work.hasNoTicketLeft() && !demo) {
        m_successor = chapterNumber(ChapterId::CONTINUE);
    } else if (requested != CSequenceManager::NONE) {
        m_successor = requested;
    } else {
        debugPrintf(u"event %u finished without a successor; going to %d", getEventNumber(),
                    DEFAULT_SUCCESSOR);
        m_successor = DEFAULT_SUCCESSOR;
    }
}

bool CGameDirector::update(const float dt) {
    if (!isFinished()) {
        // The clocks advance before onFrameStart, so every wait reads this frame's time.
        if (m_stateClock != nullptr) {
            m_stateClock->advance(dt);
        }
        for (const std::unique_ptr<CPlayerBase>& player : m_players) {
            EventStateClock* const clock = player ? player->stateClock() : nullptr;
            if (clock != nullptr) {
                clock->advance(dt);
            }
        }
        onFrameStart(dt);
    }
    // The frame's start may have finished the event.
    if (!isFinished()) {
        // Buttons are read once a frame and only while the event runs.
        m_buttons.read();
        updateGame(dt);
        // The celebration's fireworks and smoke, which every event shares, step here for all of
        // them, once a frame, paused or not.
        CCommonEffectFire::getInstance()->update(dt);
        // While paused the players' control and the fireworks still step; the logic, the objects,
        // the heads-up and onUpdate do not.
        if (!isPaused()) {
            updateLogic();
            updateObjects(dt);
            if (m_pHud) {
                // The view is set before the heads-up steps, so this frame's step uses it.
                updateHudView();
                m_pHud->update(dt);
            }
            onUpdate(dt);
        }
        return false;
    }
    // Decided once, on the first finished frame, unless the event decided it earlier.
    if (!m_successorDecided) {
        decideSuccessor();
    }
    CSequenceManager* const manager = CSequenceManager::getInstance();
    // Set again on every finished frame, since a refused switch is tried again.
    manager->setNextSequence(m_successor);
    if (isDemo()) {
        // The attract chapter that plays the demo decides.
        return true;
    }
    // A refused switch is tried again next frame. A switch that failed into the recovery has
    // replaced this chapter all the same: the answer must say it is gone.
    const void* const self = this;
    // Read before the switch, so the check after it can tell whether this chapter was replaced.
    const bool running = manager->getCurrentTask() == self;
    const bool switched = manager->applyNextSequence();
    return switched || (running && manager->getCurrentTask() != self);
}

void CGameDirector::updateGame(const float dt) {
    // Every player's control runs, paused or not; empty slots are skipped.
    for (const std::unique_ptr<CPlayerBase>& player : m_players) {
        if (player) {
            player->control(dt);
        }
    }
}

void CGameDirector::stopReplays() {
    // Only replays this director marked as its own are stopped, and the mark is cleared first, so
    // a second call does nothing.
    for (uint32_t p = 0; p < 2; ++p) {
        if (!m_ownsReplay[p]) {
            continue;
        }
        m_ownsReplay[p] = false;
        if (CPlayerInput* const input = playerInput(p); input != nullptr) {
            input->stopReplay();
        }
    }
}

void CGameDirector::release() {
    // Release runs once; a second call returns here.
    if (m_released) {
        return;
    }
    m_released = true;
    if (m_pHud) {
        // The heads-up is released before the objects and the bank it draws from.
        m_pHud->release();
    }
    CGameWork& work = CGameWork::getInstance();
    // Only an event that started was played: a failed load books nothing.
    if (!work.isDemo() && m_started) {
        // In battle the third figure is player 2's last value; in single mode it is the last key
        // as a float.
        const float third =
            isBattle() ? work.getLastValue(1) : static_cast<float>(work.getLastKey());
        if (COperationLog* const log = getOperationLog(); log != nullptr) {
            log->addRecord(COperationLog::SELECT_GAME, static_cast<float>(getEventNumber()),
                           work.getLastValue(0), third);
            // The play's rows so far go to the disk now: a power cut keeps them.
            log->writeRows();
        }
        // Player 1's result: the grade byte says won, the flag byte fouled, the key is the grade.
        playRecordEventResult(work.getLastGrade(0), work.getLastFlag(0), work.getLastKey());
    }
    // The replays stop before the objects, the cameras and the chapter's bank go.
    stopReplays();
    releaseObjects();
    CCameraManager::getInstance()->releaseAll();
    CResourceManager::getInstance()->releaseBank(CResourceManager::BANK_CHAPTER);
}
