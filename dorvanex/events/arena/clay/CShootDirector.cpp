// The clay-shooting director's objects, cameras and ranking, the shots and what the targets
// report; the state handlers are in CShootDirector_states.cpp, the layers in CShootHud.
#include "dorvanex/events/arena/clay/CShootDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CSceneShoot.h"
#include "dorvanex/events/arena/clay/CShootHud.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using namespace clay;

namespace {

// The base's steps for this event: the ready layout of the round titles, and the ground shadow
// put back at release. The cameras (made in their own order) and the effects are the event's.
CArenaDirector::Setup arenaSetup() {
    // These fields are the only base settings this event gives: the banner layout and the default
    // shadow light, shadow point and up vector.
    CArenaDirector::Setup setup;
    setup.chapterLayout = manifest_row::BANNER_LAYOUT;
    setup.shadowLight = DEFAULT_SHADOW_LIGHT;
    setup.shadowPoint = DEFAULT_SHADOW_POINT;
    setup.up = UP;
    return setup;
}

} // namespace

// Made in the order a play needs them: the heads-up controller (panel and, single, rank board),
// the range, the shooters, the ranking rows, the launch points, the round-1 targets and the aim
// marks.
CShootDirector::CShootDirector() : CArenaDirector(EVENT, arenaSetup()) {
    // The heads-up is made before the state timer runs, because the states drive it.
    const CGameWork& work = CGameWork::getInstance();
    makeHud<CShootHud>(isBattle());
    runStateTimer(m_state);
    auto range = std::make_unique<CSceneShoot>();
    // The raw pointer is taken before setScene takes ownership of the range.
    m_pRange = range.get();
    setScene(std::move(range));
    addPlayer(std::make_unique<CPlayerShoot>(work.getCharacter(0), this, 0));
    if (isBattle()) {
        addPlayer(std::make_unique<CPlayerShoot>(work.getCharacter(1), this, 1));
    }
    for (RankRow& row : m_ranking) {
        row = RankRow();
    }
    // The launch points depend on the mode; the round-1 targets made next need them.
    m_pRange->setLaunchPoints(isBattle() ? CLAY_AREA_BATTLE : CLAY_AREA_SINGLE);
    createTargets(0);
}

CShootDirector::~CShootDirector() = default;

// Returns null for any player index at or past the player count, e.g. index 1 in single mode.
CPlayerShoot* CShootDirector::getShooter(const uint32_t player) const {
    return player < getNrPlayers() ? static_cast<CPlayerShoot*>(getPlayer(player)) : nullptr;
}

// Out-of-range indices give null, so a current target of -1 (nothing launched yet) or NR_TARGETS
// (round done) safely reads as no target.
CFlyObject* CShootDirector::getTarget(const int32_t index, const uint32_t player) const {
    if (index < 0 || index >= static_cast<int32_t>(NR_TARGETS) || player > 1) {
        return nullptr;
    }
    return m_targets[player][index];
}

int32_t CShootDirector::getCurTarget(const uint32_t player) const {
    ZQ_ASSERT(player < std::size(m_curTarget), "player out of range");
    return m_curTarget[player];
}

// The round's first target launched is the shooter's current one.
void CShootDirector::onTargetLaunched(const CFlyObject& target) {
    const auto player = static_cast<uint32_t>(target.getPlayer());
    ZQ_ASSERT(player < std::size(m_curTarget), "player out of range");
    // Only index 0 switches the current target from -1 to 0; later targets become current through
    // nextTargetIndex.
    if (target.getIndex() == 0) {
        m_curTarget[player] = 0;
    }
}

// A miss is counted by the shooter whose target it was, if that shooter exists.
void CShootDirector::onTargetMissed(const CFlyObject& target) {
    if (CPlayerShoot* const shooter = getShooter(static_cast<uint32_t>(target.getPlayer()));
        shooter != nullptr) {
        shooter->registerMiss();
    }
}

// Presses count only in MAIN. A player whose current target is -1 or NR_TARGETS does not fire; the
// others get buttons 0 to 2 together with their current target.
void CShootDirector::fireShooters() {
    if (!isInMain()) {
        return;
    }
    const EventButtons& buttons = getButtons();
    for (uint32_t p = 0; p < getNrPlayers(); ++p) {
        ZQ_ASSERT(p < std::size(m_curTarget), "player out of range");
        const int32_t index = m_curTarget[p];
        if (index < 0 || index >= static_cast<int32_t>(NR_TARGETS)) {
            continue;
        }
        getShooter(p)->fireByButton(buttons.isOn(p, 0), buttons.isOn(p, 1), buttons.isOn(p, 2),
                                    getTarget(index, p));
    }
}

uint32_t CShootDirector::roundIndex() const {
    ZQ_ASSERT(m_round >= 0 && static_cast<uint32_t>(m_round) < NR_ROUNDS, "round out of range");
    return static_cast<uint32_t>(m_round);
}

// secondRound is 0 or 1 and picks the colour row. Single mode picks the table by difficulty, e.g.
// difficulty 1 gives table 0 and 6 is clamped to 3; battle always uses table 1. In battle player 2
// takes the other row, so in round 1 the players get rows 0 and 1.
void CShootDirector::createTargets(const int32_t secondRound) {
    const CGameWork& work = CGameWork::getInstance();
    const uint32_t players = isBattle() ? 2 : 1;
    const int32_t table = isBattle() ? 1 : std::clamp(work.getDifficulty() - 1, 0, 3);
    for (uint32_t p = 0; p < players; ++p) {
        const int32_t row = isBattle() && p == 1 ? 1 - secondRound : secondRound;
        CFlyObject::Links links;
        links.listener = this;
        links.clock = &m_clock;
        links.range = m_pRange;
        links.camera = &m_camera;
        links.streaks = getShooter(p) != nullptr ? &getShooter(p)->getStreaks() : nullptr;
        for (uint32_t i = 0; i < NR_TARGETS; ++i) {
            // a is 0 to 7; b is 4 to 7 when a is below 4, otherwise 0 to 3.
            const auto a = static_cast<int32_t>(getGameRandom() % 8);
            auto b = static_cast<int32_t>(getGameRandom() % 4);
            if (a < 4) {
                b += 4;
            }
            // Each target is linked to the one before it; the first has none.
            links.previous = i == 0 ? nullptr : m_targets[p][i - 1];
            auto target =
                std::make_unique<CFlyObject>(links, static_cast<int32_t>(i), a, b,
                                             COLOUR_TABLES[table][row][i], static_cast<int32_t>(p));
            // The director keeps a raw pointer and the key-item list takes ownership.
            m_targets[p][i] = target.get();
            addKeyItem(std::move(target));
        }
    }
}

void CShootDirector::deleteTargets() {
    // The pointers are nulled after the key items are cleared, so getTarget returns null until new
    // targets are made.
    clearKeyItems();
    for (auto& player : m_targets) {
        for (CFlyObject*& target : player) {
            target = nullptr;
        }
    }
}

// The current target must be broken or missed; with no current target (-1) this is false.
bool CShootDirector::canAdvanceTarget(const uint32_t player) const {
    const CFlyObject* const target = getTarget(m_curTarget[player], player);
    return target != nullptr && (target->getState() == CFlyObject::State::BROKEN ||
                                 target->getState() == CFlyObject::State::MISSED);
}

// Finds the first later target that is not DONE. NR_TARGETS means none is left, which fireShooters
// and endRenderPlayer1 read as the round being over.
int32_t CShootDirector::nextTargetIndex(const uint32_t player) const {
    for (int32_t i = m_curTarget[player] + 1; i < static_cast<int32_t>(NR_TARGETS); ++i) {
        const CFlyObject* const target = getTarget(i, player);
        if (target != nullptr && target->getState() != CFlyObject::State::DONE) {
            return i;
        }
    }
    return static_cast<int32_t>(NR_TARGETS);
}

bool CShootDirector::isLastTargetGone(const uint32_t player) const {
    const CFlyObject* const last = getTarget(NR_TARGETS - 1, player);
    return last != nullptr && (last->getState() == CFlyObject::State::BROKEN ||
                               last->getState() == CFlyObject::State::MISSED);
}

// With no last target (e.g. after deleteTargets) the round counts as ended. Otherwise the last
// target must be DONE or BROKEN and no target may still be MISSED.
bool CShootDirector::isRoundEnded(const uint32_t player) const {
    const CFlyObject* const last = getTarget(NR_TARGETS - 1, player);
    if (last == nullptr) {
        return true;
    }
    if (last->getState() != CFlyObject::State::DONE &&
        last->getState() != CFlyObject::State::BROKEN) {
        return false;
    }
    for (uint32_t i = 0; i < NR_TARGETS; ++i) {
        if (const CFlyObject* const t = getTarget(static_cast<int32_t>(i), player);
            t != nullptr && t->getState() == CFlyObject::State::MISSED) {
            return false;
        }
    }
    return true;
}

// Aims only at a current target in view. The direction is normalised before it goes to the
// shooter, and the yaw turns from its previous value.
void CShootDirector::followTarget(const uint32_t player) {
    const CFlyObject* const target = getTarget(m_curTarget[player], player);
    CPlayerShoot* const shooter = getShooter(player);
    if (target == nullptr || shooter == nullptr || !target->isInView()) {
        return;
    }
    ZqVector3 d = target->getPosition() - shooter->getModelPosition();
    const float length = d.length();
    if (length > 0.0f) {
        d = d * (1.0f / length);
        shooter->setAimDirection(d);
    }
    m_aimYaw[player] = yawTowards(d, m_aimYaw[player]);
    // Turning rebuilds the model's matrix: the place goes back on afterwards.
    const ZqVector3 at = shooter->getModelPosition();
    shooter->setRotationY(m_aimYaw[player]);
    shooter->setModelPosition(at);
}

void CShootDirector::computeCpuScores() {
    const CGameWork& work = CGameWork::getInstance();
    // In round 1 each computer's total is drawn once, floored at 0, and half of it (integer
    // division) is that round's hits, e.g. 37 gives 18; in round 2 the rest is used, 37 - 18 = 19.
    if (m_round == 0) {
        for (uint32_t k = 0; k < 3; ++k) {
            m_cpuTotal[k] = std::max(cpuShootTotal(static_cast<int32_t>(k)), 0);
            m_hits[k + 1].hits[0] = m_cpuTotal[k] / 2;
        }
        chooseCpuCharacters(m_cpuCharacters, work.getCharacter(0), 3);
        for (uint32_t k = 0; k < 3; ++k) {
            m_hits[k + 1].character = m_cpuCharacters[k];
        }
    } else {
        for (uint32_t k = 0; k < 3; ++k) {
            m_hits[k + 1].hits[1] = m_cpuTotal[k] - m_hits[k + 1].hits[0];
        }
    }
    // Row 0 is player 1 and rows 1 to 3 are the computers. Player 1 gets ranking id 0 and computer
    // k gets id k + 1, e.g. row 2 gets id 3. The rows are sorted afterwards.
    m_hits[0].character = work.getCharacter(0);
    for (uint32_t k = 0; k < 4; ++k) {
        m_ranking[k].score = static_cast<float>(m_hits[k].total());
        m_ranking[k].character = k == 0 ? work.getCharacter(0) : m_cpuCharacters[k - 1];
        m_ranking[k].id = k == 0 ? 0 : static_cast<int32_t>(k) + 1;
    }
    sortRanking(m_ranking);
}

// Only player 1's row (id 0) takes its new hit total; the computers' scores stay as computed.
void CShootDirector::resortRanking() {
    for (RankRow& row : m_ranking) {
        if (row.id == 0) {
            row.score = static_cast<float>(m_hits[0].total());
        }
    }
    sortRanking(m_ranking);
}

// In game the shooter is raised by its character's SHOOTER_HEIGHT; for the result it stands at
// SHOOTER_POSITION itself.
void CShootDirector::placeShooters(const bool forResult) {
    for (uint32_t p = 0; p < getNrPlayers(); ++p) {
        CPlayerShoot* const shooter = getShooter(p);
        if (shooter == nullptr) {
            continue;
        }
        const uint32_t c = CPlayerBase::characterIndex(shooter->getCharacter());
        ZqVector3 at = SHOOTER_POSITION;
        if (!forResult) {
            at.y += SHOOTER_HEIGHT[c];
        }
        shooter->setModelPosition(at);
    }
}

void CShootDirector::resetEventCamera() {
    m_camera.reset();
}

// Queues the common and event effects and the camera animations; the base's answer is not used,
// and this returns true every time.
bool CShootDirector::isObjectsLoaded() {
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->requestCommon();
    effects->requestEffects(EFFECTS, static_cast<int32_t>(std::size(EFFECTS)));
    m_camera.requestAnimations();
    CArenaDirector::isObjectsLoaded();
    return true;
}

// Each shooter starts facing yaw 0 at SHOOTER_POSITION in READY, and in battle hidden. Every key
// item starts undrawn until endRenderPlayer1 enables those flying or missed and in view.
bool CShootDirector::startObjects() {
    const bool ok = CGameDirector::startObjects();
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, UP, false);
    }
    for (uint32_t p = 0; p < getNrPlayers(); ++p) {
        CPlayerShoot* const shooter = getShooter(p);
        if (shooter == nullptr) {
            continue;
        }
        if (shooter->getModel() != nullptr) {
            shooter->getModel()->setShadowEnable(true);
        }
        shooter->setRotationY(0.0f);
        shooter->setModelPosition(SHOOTER_POSITION);
        shooter->setState(CPlayerShoot::State::READY);
        if (isBattle()) {
            shooter->setVisible(false);
        }
        shooter->playFaceSequence(0, true);
    }
    for (uint32_t i = 0; i < getNrKeyItems(); ++i) {
        getKeyItem(i)->setDrawEnable(false);
    }
    // The aim marks are made after the objects start, so there is a HUD to make them on.
    getHud()->createAims();
    return ok;
}

void CShootDirector::updateObjects(const float dt) {
    if (m_pRange != nullptr) {
        m_pRange->rotateSky(dt);
    }
    CGameDirector::updateObjects(dt);
    // Both player slots are checked; in single mode player 2 has no targets and is skipped. A mark
    // shows, in the target's colour, only for a current target that is flying and in view.
    for (uint32_t p = 0; p < 2; ++p) {
        const CFlyObject* const target = getTarget(m_curTarget[p], p);
        if (target == nullptr) {
            continue;
        }
        if (target->isInView() && target->getState() == CFlyObject::State::FLYING) {
            getHud()->showAim(p, target->getColour(), target->getPosition());
        } else {
            getHud()->setAimShown(p, false);
        }
    }
}

void CShootDirector::updateHudView() {
    ClayHudView view;
    for (uint32_t k = 0; k < 4; ++k) {
        view.ranking[k] = m_ranking[k];
    }
    for (uint32_t p = 0; p < 2; ++p) {
        const CPlayerShoot* const shooter = getShooter(p);
        // A missing shooter, e.g. player 2 in single mode, counts 0 hits.
        view.shooterHits[p] = shooter != nullptr ? shooter->getHitCount() : 0;
    }
    getHud()->setView(view);
}

ClayScores CShootDirector::makeScores() const {
    ClayScores scores;
    for (uint32_t k = 0; k < 4; ++k) {
        scores.ranking[k] = m_ranking[k];
        scores.hits[k] = m_hits[k];
    }
    scores.round = m_round;
    return scores;
}

void CShootDirector::drawObjects(const float dt) {
    // The aim marks are drawn before the base draws the objects.
    getHud()->drawAims(dt);
    CGameDirector::drawObjects(dt);
}

// Player 1's half hides player 2's shooter, aim mark and targets. Aim 2's state is saved first so
// beginRenderPlayer2 can restore it.
void CShootDirector::beginRenderPlayer1() {
    if (CPlayerShoot* const s = getShooter(1); s != nullptr) {
        s->setVisible(false);
    }
    m_aim2WasShown = getHud()->isAimShown(1);
    getHud()->setAimShown(1, false);
    for (CFlyObject* const t : m_targets[1]) {
        if (t != nullptr) {
            t->setDrawEnable(false);
        }
    }
}

// Player 2's half hides player 1's shooter, aim mark and targets, and shows aim 2 again as it was
// before player 1's half.
void CShootDirector::beginRenderPlayer2() {
    if (CPlayerShoot* const s = getShooter(0); s != nullptr) {
        s->setVisible(false);
    }
    getHud()->setAimShown(0, false);
    getHud()->setAimShown(1, m_aim2WasShown);
    for (CFlyObject* const t : m_targets[0]) {
        if (t != nullptr) {
            t->setDrawEnable(false);
        }
    }
}

// After a half, all shooters show again, but only targets that are flying or missed and in view
// are drawn again; broken and done ones stay hidden. Aims go off outside MAIN or once a player's
// round is done.
void CShootDirector::endRenderPlayer1() {
    for (uint32_t p = 0; p < getNrPlayers(); ++p) {
        getShooter(p)->setVisible(true);
    }
    for (uint32_t p = 0; p < 2; ++p) {
        for (CFlyObject* const t : m_targets[p]) {
            if (t != nullptr &&
                (t->getState() == CFlyObject::State::FLYING ||
                 t->getState() == CFlyObject::State::MISSED) &&
                t->isInView()) {
                t->setDrawEnable(true);
            }
        }
    }
    for (uint32_t p = 0; p < 2; ++p) {
        const bool done = !isInMain() || m_curTarget[p] >= static_cast<int32_t>(NR_TARGETS);
        if (done) {
            getHud()->setAimShown(p, false);
        }
    }
}

void CShootDirector::endRenderPlayer2() {
    endRenderPlayer1();
}

// The event's sound effects go into the chapter bank; the {0, KIND_NONE} row ends the list.
bool CShootDirector::onLoadEnd() {
    std::vector<CResourceRequest> list;
    for (const int32_t row : manifest_row::clay::SOUNDS) {
        list.push_back({row, KIND_SOUND_EFFECT});
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

// The cameras are made only once the event has started.
void CShootDirector::onStarted() {
    m_camera.create();
}

// Runs once. Sounds fade out over SE_STOP_MS, and the raw pointers to targets and range are
// dropped before the base's release.
void CShootDirector::release() {
    if (m_released) {
        return;
    }
    m_released = true;
    EventSound::stopSeAll(SE_STOP_MS);
    for (auto& player : m_targets) {
        for (CFlyObject*& target : player) {
            target = nullptr;
        }
    }
    m_pRange = nullptr;
    CArenaDirector::release();
}

void CShootDirector::storeResults() {
    // Battle stores both players' totals with no ranking and with false passed to the ticket move.
    if (isBattle()) {
        if (startTicketMove(false)) {
            EventSound::playSe(common_sound::DELETE_TICKET_MULTI);
        }
        for (uint32_t p = 0; p < 2; ++p) {
            storeBattleResult(p, false, static_cast<float>(m_hits[p].total()));
        }
        return;
    }
    // Single mode wins only at rank 0 of the sorted ranking; that rank, the total and the
    // new-record flag are stored.
    const int32_t r = rankOfId(m_ranking, 0);
    if (startTicketMove(r == 0)) {
        EventSound::playSe(common_sound::DELETE_TICKET);
    }
    storeSingleResult(r == 0, static_cast<float>(m_hits[0].total()), r, m_newRecordFlag);
}
