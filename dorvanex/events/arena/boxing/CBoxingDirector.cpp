// The boxing director's objects, buttons, sounds and the bout's rules; the states, their entry
// actions, handlers and dispatch are in CBoxingDirector_states.cpp.
#include "dorvanex/events/arena/boxing/CBoxingDirector.h"

#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/boxing/CBoxingHud.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayerAI.h"
#include "dorvanex/events/arena/boxing/CBoxingScene.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"

#include <cmath>

using namespace boxing;

namespace {

// The arena base's setup for boxing: the camera animations, glove textures and effects, the banner
// and marker layouts with the two marker layers, and the shadow's light, ground point and up
// vector.
constexpr CArenaDirector::Setup ARENA_SETUP = {
    CAMERA_ANIMATIONS, GLOVE_TEXTURES,      EFFECTS,
    LAYOUT_BANNERS,    LAYOUT_MARKERS,      {LAYER_MARKER_1P, LAYER_MARKER_2P},
    SHADOW_LIGHT,      GROUND_SHADOW_POINT, UP};

} // namespace

// m_clockMs holds the bout time left, 50000 ms at first; judgeBout treats 0 or less as time up.
CBoxingDirector::CBoxingDirector() : CArenaDirector(EVENT, ARENA_SETUP), m_clockMs(BOUT_MS) {
    makeHud<CBoxingHud>();
    runStateTimer(m_state);
}

CBoxingDirector::~CBoxingDirector() = default;

CBoxingPlayer* CBoxingDirector::getBoxer(const uint32_t i) const {
    ZQ_ASSERT(i < 2, "boxer out of range");
    return static_cast<CBoxingPlayer*>(getPlayer(i));
}

// The stage is the setup's alone.
bool CBoxingDirector::isObjectsLoaded() {
    requestStage();
    return CArenaDirector::isObjectsLoaded();
}

void CBoxingDirector::onStarted() {
    startStage();
}

bool CBoxingDirector::createObjects() {
    // Only the first call builds the boxers and the scene; once the scene is set, later calls go
    // straight to the base class.
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        CBoxingPlayer::Listener* const listener = this;
        m_characters[0] = work.getCharacter(0);
        if (isBattle()) {
            m_characters[1] = work.getCharacter(1);
            addPlayer(std::make_unique<CBoxingPlayer>(m_characters[0], this, listener, 0));
            addPlayer(std::make_unique<CBoxingPlayer>(m_characters[1], this, listener, 1));
        } else {
            // Against the computer, player 2's character is drawn from player 1's, and player 2's
            // side is the computer boxer.
            m_characters[1] = drawOpponent(m_characters[0]);
            addPlayer(std::make_unique<CBoxingPlayer>(m_characters[0], this, listener, 0));
            addPlayer(std::make_unique<CBoxingPlayerAI>(m_characters[1], this, listener, 1));
        }
        // Each boxer is given the other only after both are added, since getBoxer reads them back
        // from the director's players.
        getBoxer(0)->setOpponent(getBoxer(1));
        getBoxer(1)->setOpponent(getBoxer(0));
        setScene(std::make_unique<CBoxingScene>());
    }
    return CGameDirector::createObjects();
}

void CBoxingDirector::updateHudView() {
    getHud()->setView(makeHudView());
}

BoxingHudView CBoxingDirector::makeHudView() const {
    // A slot whose boxer is missing keeps its default values.
    BoxingHudView view;
    view.clockMs = m_clockMs;
    view.countNumber = getCountNumber();
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CBoxingPlayer* const b = getBoxer(i); b != nullptr) {
            view.boxers[i] = {true,          b->getHealth(),        b->getKnockDowns(),
                              b->isFallen(), b->getPressesNeeded(), b->getDownRecord().presses};
        }
    }
    return view;
}

void CBoxingDirector::updateObjects(const float dt) {
    CGameDirector::updateObjects(dt);
    // Markers show before the bout: both in battle mode off the split screen, player 1's
    // alone in single mode.
    const bool shown = isBeforeBout(m_state.get());
    if (CBoxingPlayer* const p1 = getBoxer(0); p1 != nullptr) {
        p1->setMarkerVisible(shown && !isSplitScreen());
    }
    // Player 2's marker is set only in battle mode; in single mode it is left as it stands.
    if (CBoxingPlayer* const p2 = getBoxer(1); p2 != nullptr && isBattle()) {
        p2->setMarkerVisible(shown && !isSplitScreen());
    }
}

void CBoxingDirector::passFrame() {
    // One frame of buttons and fight flags is built once and handed to both boxers, so both read
    // the same input in the same update.
    const CBoxingPlayer::Frame frame{getButtons(), isFighting(), isBellRung(m_state.get())};
    for (uint32_t i = 0; i < 2; ++i) {
        if (CBoxingPlayer* const b = getBoxer(i); b != nullptr) {
            b->setFrame(frame);
        }
    }
}

void CBoxingDirector::crowdFlash(const float dt) {
    m_effectMs += dt;
    // Example: with 16 ms frames the timer reaches 2000 ms on the 125th call, fires one flash and
    // restarts from zero, dropping the overshoot.
    if (m_effectMs >= CROWD_FLASH_MS) {
        m_effectMs = 0.0f;
        CEffectManager::getInstance()->playFlashlight(0, CROWD_FLASH_POSITION, false);
    }
}

int32_t CBoxingDirector::getCountNumber() const {
    // Player 1 is checked first, so if both were down the number shown is player 1's; 0 when
    // neither is down.
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CBoxingPlayer* const b = getBoxer(i); b != nullptr && b->isDown()) {
            return b->getDownRecord().numberShown;
        }
    }
    return 0;
}

void CBoxingDirector::resolveHits() {
    // Reactions for both sides are gathered first and applied afterwards, so setting one boxer's
    // state cannot keep its own punch from being judged in the same update; two punches at their
    // hit frames both land.
    BoxerState reactions[2] = {BoxerState::NONE, BoxerState::NONE};
    for (uint32_t i = 0; i < 2; ++i) {
        CBoxingPlayer* const attacker = getBoxer(i);
        CBoxingPlayer* const defender = getBoxer(otherPlayer(i));
        if (attacker != nullptr && defender != nullptr && attacker->atHitFrame()) {
            reactions[otherPlayer(i)] = resolvePunch(*attacker, *defender);
        }
    }
    for (uint32_t i = 0; i < 2; ++i) {
        // A guarded punch that leaves health above zero changes nothing; any other reaction is set
        // and then armCue is called for it.
        if (reactions[i] != BoxerState::NONE) {
            getBoxer(i)->setState(reactions[i]);
            getBoxer(i)->armCue();
        }
    }
}

CBoxingPlayer::State CBoxingDirector::resolvePunch(CBoxingPlayer& attacker,
                                                   CBoxingPlayer& defender) {
    if (!attacker.isPunching()) {
        return BoxerState::NONE;
    }
    // Right, left, uppercut: the punches' rows.
    const auto kind =
        static_cast<uint32_t>(attacker.getState()) - static_cast<uint32_t>(BoxerState::RIGHT);
    const bool guarded = defender.isGuarding();
    // The guard only lowers the damage: a guarded uppercut still takes 0.15, and if that empties
    // health the defender goes down through the guard.
    const bool emptied =
        defender.takeDamage(guarded ? PUNCHES[kind].guardedDamage : PUNCHES[kind].damage);
    if (guarded) {
        // The block effect is placed at the attacking glove: the left hand for a left (kind 1),
        // the right hand otherwise.
        defender.playEffect(EFFECT_GUARD, false,
                            attacker.getBonePosition(kind == 1 ? "LeftHand" : "RightHand"));
    }
    if (emptied) {
        return BoxerState::DOWN;
    }
    if (guarded) {
        return BoxerState::NONE;
    }
    // In the order of the kinds: right, left, uppercut.
    constexpr BoxerState REACTIONS[3] = {BoxerState::HIT_BY_RIGHT, BoxerState::HIT_BY_LEFT,
                                         BoxerState::HIT_BY_UPPERCUT};
    return REACTIONS[kind];
}

int32_t CBoxingDirector::judgeBout() {
    const CBoxingPlayer* const b1 = getBoxer(0);
    const CBoxingPlayer* const b2 = getBoxer(1);
    if (b1 == nullptr || b2 == nullptr) {
        return NOT_DECIDED;
    }
    const auto settled = [](const CBoxingPlayer& b) { return b.isIdle() || b.isGuarding(); };
    // Before time up, or while either boxer is still mid-action after it, only a knock-out can
    // decide; points are judged only once the clock is at 0 or below and both boxers are idle or
    // guarding.
    if (m_clockMs > 0.0f || !settled(*b1) || !settled(*b2)) {
        const int32_t result = judgeKnockOut(isBattle(), b1->isKnockedOut(), b2->isKnockedOut());
        if (result != NOT_DECIDED) {
            // m_verdict changes only when a decision is made; NOT_DECIDED leaves it as it was.
            m_verdict = Verdict::KNOCK_OUT;
        }
        return result;
    }
    m_verdict = Verdict::POINTS;
    return judgePoints(b1->getKnockDowns(), b2->getKnockDowns(), b1->getHealth(), b2->getHealth());
}

void CBoxingDirector::stepDownWatcher(const float dt) {
    if (!m_watcher.active) {
        uint32_t fallen = 0;
        uint32_t which = 0;
        for (uint32_t i = 0; i < 2; ++i) {
            if (const CBoxingPlayer* const b = getBoxer(i); b != nullptr && b->isFallen()) {
                ++fallen;
                which = i;
            }
        }
        // A watch starts only when exactly one boxer has fallen; both fallen at once starts none,
        // and the starting update heals nothing.
        if (fallen == 1) {
            m_watcher = {true, 0.0f, which};
        }
        return;
    }
    CBoxingPlayer* const b = getBoxer(m_watcher.boxer);
    // The watch ends once its boxer is no longer down or the fight stops, so a later call can
    // start a new one.
    if (b == nullptr || !b->isDown() || !isFighting()) {
        m_watcher = DownWatcher();
        return;
    }
    m_watcher.timer += dt;
    if (m_watcher.timer >= DOWN_HEAL_MS) {
        m_watcher.timer = 0.0f;
        // Example: a get-up bonus of 0.5 adds 0.5 / 40 = 0.0125 health each full second watched.
        b->addHealth(b->getGetUpBonus() / DOWN_HEAL_PARTS);
    }
}

void CBoxingDirector::onKnockDown(const CBoxingPlayer& boxer, const int32_t previousDowns) {
    const uint32_t p = boxer.playerIndex();
    // The knock-down count before this fall chooses which mark flashes.
    getHud()->flashMark(p, previousDowns);
    if (p == 0) {
        // Only player 1's fall moves the camera, outward over the length of the down animation.
        m_camera.startDolly(true, boxer.getAnimationTotalTime(ACTION_DOWN));
    }
}

void CBoxingDirector::onGetUp(const CBoxingPlayer& boxer) {
    if (boxer.getPlayerNo() == 0) {
        // The inward dolly runs over the get-up animation's length and starts from where the
        // outward one left the camera.
        m_camera.startDolly(false, boxer.getAnimationTotalTime(ACTION_UP));
    }
    // Hides the guide that onAwaitingGetUp showed.
    getHud()->hideGuide();
}

void CBoxingDirector::onAwaitingGetUp(const CBoxingPlayer&) {
    getHud()->showGuide();
}

void CBoxingDirector::onCountStarted(const CBoxingPlayer& boxer) {
    getHud()->showMashPrompt(boxer.getPlayerNo());
}

void CBoxingDirector::onCount(const CBoxingPlayer&, const int32_t /*seconds*/) {
    getHud()->showCount();
}

void CBoxingDirector::onCountOver(const CBoxingPlayer& boxer) {
    getHud()->hideMashPrompt(boxer.getPlayerNo());
}

void CBoxingDirector::resetEventCamera() {
    selectCamera(CAMERA_RESET);
}

void CBoxingDirector::fightCamera() {
    selectCamera(CAMERA_FIGHT);
    // aimFight comes after the selection, so the main camera ends at the fixed fight view.
    CBoxingCamera::aimFight();
}

// The turn replaces the whole local matrix, so it comes before the position.
void CBoxingDirector::placeAtStart(CBoxingPlayer& boxer, const uint32_t i) {
    boxer.setRotationY(BOXER_TURNS[i]);
    boxer.setModelPosition(BOXER_POSITIONS[i], true);
}

void CBoxingDirector::storeResults() const {
    // Each player wins only his own verdict: a draw stores no winner, as the bout shows "DRAW"
    // and its record must not say that either player won it.
    const bool wins[2] = {m_winner == RESULT_P1, m_winner == RESULT_P2};
    // The fight time is passed in seconds: 50000 ms of fighting is stored as 50.
    storeDuelResults(m_fightMs / 1000.0f, wins);
}
