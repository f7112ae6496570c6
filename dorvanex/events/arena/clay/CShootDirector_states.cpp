// The clay-shooting director's state machine: the entry actions, then the handlers in the order
// a play runs through them. A state that acts lasts a frame (or until what it waits for is
// there) and enters its waiting state, whose entry is the action.
#include "dorvanex/events/arena/clay/CShootDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/render/GameDebug.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CShootHud.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"

#include <cstdio>
#include <string>

using namespace clay;

namespace {

// Keeps the low byte of each UTF-16 unit and stops at the first null; this is enough for state
// names made only of ASCII.
std::string narrow(const char16_t* const text) {
    std::string out;
    for (const char16_t* c = text; *c != u'\0'; ++c) {
        out += static_cast<char>(*c);
    }
    return out;
}

// Widens each byte back into a UTF-16 unit and prints the text at the screen's origin.
void printOverlay(const std::string& text) {
    const std::u16string wide(text.begin(), text.end());
    debugPrintAt(0, 0, wide.c_str());
}

} // namespace

// The developer's overlay: its print draws nothing unless the switch is on.
void CShootDirector::drawDebugOverlay() const {
    // The one buffer is reused for each part; snprintf cuts any part longer than 160 bytes.
    char text[160];
    const CPlayerShoot* const s = getShooter(0);
    const ZqVector3 at = s != nullptr ? s->getModelPosition() : ZqVector3();
    std::snprintf(text, sizeof(text), "State:%s\nPlayer:%f %f %f\nCurrent FlyObj:%d\n",
                  narrow(m_state.name()).c_str(), static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z), m_curTarget[0]);
    std::string overlay = text;
    // The target lines appear only when getTarget finds the current target; m_curTarget[0] is -1
    // between rounds.
    if (const CFlyObject* const t = getTarget(m_curTarget[0], 0); t != nullptr) {
        std::snprintf(text, sizeof(text), "Current FlyObj Color:%s\nCurrent FlyObj Speed:%f\n",
                      COLOUR_NAMES[t->getColour()], static_cast<double>(t->getSpeed()));
        overlay += text;
    }
    if (s != nullptr) {
        std::snprintf(text, sizeof(text), "Hit Count:%d\nMiss Count:%d\nHit Comb:%d\nMiss Comb:%d",
                      s->getHitCount(), s->getMissCount(), s->getHitStreak(), s->getMissStreak());
        overlay += text;
    }
    printOverlay(overlay);
}

void CShootDirector::updateGame(const float dt) {
    if (m_debugOverlay) {
        drawDebugOverlay();
    }
    // The plain states PLAYER_INTRODUCE, START, PART_JUDGE and WIN_LOSE_ANM only move on to their
    // waiting state. STATE_NR is where the hand-over runs.
    switch (m_state.get()) {
    case State::PLAYER_INTRODUCE:
        m_state.set(State::PLAYER_INTRODUCE_WAITING);
        break;
    case State::PLAYER_INTRODUCE_WAITING:
        updatePlayerIntroduceWaiting();
        break;
    case State::CPU_SCORE:
        updateCpuScore();
        break;
    case State::CPU_SCORE_WAITING:
        updateCpuScoreWaiting();
        break;
    case State::PART_NR:
        updatePartNr();
        break;
    case State::PART_NR_WAITING:
        updateTitleWaiting(State::START);
        break;
    case State::START:
        m_state.set(State::START_WAITING);
        break;
    case State::START_WAITING:
        updateTitleWaiting(State::MAIN);
        break;
    case State::MAIN:
        updateMain();
        break;
    case State::SCORE_LIST:
        updateScoreList();
        break;
    case State::SCORE_LIST_WAITING:
        updateScoreListWaiting();
        break;
    case State::PART_JUDGE:
        m_state.set(State::PART_JUDGE_WAITING);
        break;
    case State::PART_JUDGE_WAITING:
        updatePartJudgeWaiting();
        break;
    case State::WIN_LOSE_ANM:
        m_state.set(State::WIN_LOSE_ANM_WAITING);
        break;
    case State::WIN_LOSE_ANM_WAITING:
        updateWinLoseAnmWaiting();
        break;
    case State::WIN_LOSE_AEP_WAITING:
        updateTitleWaiting(State::RETURN_WAITING);
        break;
    case State::RETURN_WAITING:
        updateReturnWaiting();
        break;
    case State::STATE_NR:
        updateStateNr();
        break;
    default:
        break;
    }
    // The targets read the round as this frame's step left it.
    m_clock.running = isInMain();
    // The clock carries the state's time only during MAIN, and 0 in every other state.
    m_clock.ms = isInMain() ? m_state.time() : 0.0f;
    fireShooters();
    CGameDirector::updateGame(dt);
}

// Only the waiting states and MAIN have entry actions; entering any other state does nothing.
void CShootDirector::enterState(const State state) {
    switch (state) {
    case State::PLAYER_INTRODUCE_WAITING:
        EventSound::playSe(common_sound::BACKGROUND_CHEER_SUBURB);
        setLampsInPlay(false, true, false);
        getHud()->showIntroduction();
        // In a battle, both shooters are made visible and the screen is split for the
        // introduction.
        if (isBattle()) {
            for (uint32_t p = 0; p < 2; ++p) {
                getShooter(p)->setVisible(true);
            }
            setSplitScreen(true);
        }
        m_camera.playIntroduction();
        break;
    case State::CPU_SCORE_WAITING:
        enterCpuScoreWaiting();
        break;
    case State::PART_NR_WAITING:
        enterPartNrWaiting();
        break;
    case State::START_WAITING:
        getHud()->showStartTitle();
        EventSound::playSe(common_sound::START);
        break;
    case State::MAIN:
        setLampsInPlay(true, true, true);
        break;
    case State::SCORE_LIST_WAITING:
        enterScoreListWaiting();
        break;
    case State::PART_JUDGE_WAITING:
        ++m_round;
        break;
    case State::WIN_LOSE_ANM_WAITING:
        enterWinLoseAnmWaiting();
        break;
    case State::WIN_LOSE_AEP_WAITING:
        getHud()->showOutcome(m_result);
        break;
    case State::RETURN_WAITING:
        storeResults();
        break;
    default:
        break;
    }
}

void CShootDirector::updatePlayerIntroduceWaiting() {
    // A button cuts the introduction short, heard as it does.
    if (!m_camera.isIntroductionEnded()) {
        if (!anyPressed()) {
            return;
        }
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    getHud()->endIntroduction();
    // A battle skips the CPU standings and goes straight to the round title.
    m_state.set(isBattle() ? State::PART_NR : State::CPU_SCORE);
    // The fade-out started here is what updateCpuScore and updatePartNr wait for.
    CGameFade::startFadeOut(static_cast<uint32_t>(FADE_MS));
}

void CShootDirector::updateCpuScore() {
    if (CGameFade::isFadedOut()) {
        m_state.set(State::CPU_SCORE_WAITING);
    }
}

// The screen fades back in while the standings show, with the hit counters up and the shooters
// placed. The music starts only in the first round. In each standings row the player's entry gets
// 0 and every other entry 2.
void CShootDirector::enterCpuScoreWaiting() {
    getHud()->showHitCounters();
    placeShooters(false);
    CGameFade::startFadeIn(static_cast<uint32_t>(FADE_MS));
    if (m_round == 0) {
        EventSound::playBgm(SOUNDS[SOUND_BGM]);
    }
    computeCpuScores();
    CRankRecord rows[4];
    for (uint32_t k = 0; k < 4; ++k) {
        rows[k] = {m_ranking[k].id == 0 ? 0 : 2, m_ranking[k].character, m_ranking[k].score};
    }
    getHud()->showStandings(rows, 4);
    m_camera.setupGame();
}

// A press cuts the board's hold short.
void CShootDirector::updateCpuScoreWaiting() {
    if (anyPressed()) {
        getHud()->skipStandings();
    }
    if (getHud()->isStandingsEnded()) {
        m_state.set(State::PART_NR);
    }
}

// A battle round begins once the screen has faded out (the second round's fade may already be
// over).
void CShootDirector::updatePartNr() {
    // In single play this never waits, because the fade happened in the CPU-score states. In a
    // battle it waits until the screen is faded out. The only exception is a later round whose
    // fade is already idle, which goes on at once.
    if (isBattle() && (m_round == 0 || !CGameFade::isFadeIdle()) && !CGameFade::isFadedOut()) {
        return;
    }
    m_state.set(State::PART_NR_WAITING);
}

// In a battle, this entry does what enterCpuScoreWaiting does in single play: counters, fade-in,
// first-round music and camera. Both modes then place the shooters, show the round's title, play
// the round's sound from SOUND_ROUND_1 onward, and turn the lamps off.
void CShootDirector::enterPartNrWaiting() {
    if (isBattle()) {
        getHud()->showHitCounters();
        CGameFade::startFadeIn(static_cast<uint32_t>(FADE_MS));
        if (m_round == 0) {
            EventSound::playBgm(SOUNDS[SOUND_BGM]);
        }
        m_camera.setupGame();
    }
    placeShooters(false);
    getHud()->showRoundTitle(m_round);
    EventSound::playSe(SOUNDS[SOUND_ROUND_1 + roundIndex()]);
    setLampsInPlay(false, false, false);
}

// The state's time is the round's clock.
void CShootDirector::updateMain() {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (canAdvanceTarget(p)) {
            // An index at or past NR_TARGETS means the player has no target left, so their aim is
            // hidden.
            m_curTarget[p] = nextTargetIndex(p);
            if (m_curTarget[p] >= static_cast<int32_t>(NR_TARGETS)) {
                getHud()->setAimShown(p, false);
            }
        }
        // Runs for each player on every frame, whether or not the target changed.
        followTarget(p);
    }
    bool done = true;
    for (uint32_t p = 0; p < players; ++p) {
        if (isLastTargetGone(p)) {
            getHud()->setAimShown(p, false);
        }
        // isRoundEnded is called for every player on every frame. The round ends only when every
        // player's round has ended.
        done = isRoundEnded(p) && done;
    }
    if (done) {
        for (uint32_t p = 0; p < players; ++p) {
            getHud()->setAimShown(p, false);
        }
        m_state.set(State::SCORE_LIST);
    }
}

// Shared by three title states; each passes the state that comes after its title.
void CShootDirector::updateTitleWaiting(const State next) {
    if (getHud()->isTitleEnded()) {
        m_state.set(next);
    }
}

void CShootDirector::updateScoreList() {
    // The score list is not shown until this state's time limit runs out.
    if (m_state.isTimedOut()) {
        m_state.set(State::SCORE_LIST_WAITING);
    }
}

// The rounds' hits into the rows, the list shown; the next round's targets made.
void CShootDirector::enterScoreListWaiting() {
    getHud()->hideHitCounters();
    setLampsInPlay(false, true, false);
    // m_round 1 is the second and last round, since updatePartJudgeWaiting ends play once it
    // reaches 2, so its list fades the music out.
    if (m_round == 1) {
        EventSound::stopBgm(BGM_FADE_MS);
    }
    const CGameWork& work = CGameWork::getInstance();
    const uint32_t round = roundIndex();
    if (isBattle()) {
        EventSound::playSe(common_sound::FADE_IN_RESULT_MULTI);
        for (uint32_t p = 0; p < 2; ++p) {
            m_hits[p].character = work.getCharacter(p);
            // Each player's hits are stored under this round's index before their counters are
            // cleared.
            m_hits[p].hits[round] = getShooter(p)->getHitCount();
        }
        const RankRow one{0, m_hits[0].character, static_cast<float>(m_hits[0].total())};
        const RankRow two{1, m_hits[1].character, static_cast<float>(m_hits[1].total())};
        // The comparison is strict, so on equal totals player 1 stays in the first row.
        const bool secondAhead = two.score > one.score;
        m_ranking[0] = secondAhead ? two : one;
        m_ranking[1] = secondAhead ? one : two;
        getHud()->showResult(makeResult(false, false));
        for (uint32_t p = 0; p < 2; ++p) {
            getShooter(p)->clearCounters();
        }
    } else {
        EventSound::playSe(common_sound::FADE_IN_RESULT);
        m_hits[0].hits[round] = getShooter(0)->getHitCount();
        getShooter(0)->clearCounters();
        resortRanking();
        const float best = work.getEventBestValue(EVENT);
        const bool bestBeaten = best < static_cast<float>(m_hits[0].total());
        // A record needs the total to be strictly above the stored best and the player to rank
        // first. Example: best 20, total 21, rank 0 gives a record; a total of 20 does not.
        const bool record = bestBeaten && rankOfId(m_ranking, 0) == 0;
        getHud()->showResult(makeResult(record, bestBeaten));
        if (record) {
            EventSound::playSe(common_sound::NEW_RECORD);
        }
    }
    // Both current targets are reset to none and the targets deleted. New targets and key items
    // are set up only after the first round.
    m_curTarget[0] = -1;
    m_curTarget[1] = -1;
    deleteTargets();
    if (m_round == 0) {
        createTargets(1);
        for (uint32_t i = 0; i < getNrKeyItems(); ++i) {
            getKeyItem(i)->setup();
        }
    }
}

// The list stays its time (the heads-up's, from the same number) or until a button.
void CShootDirector::updateScoreListWaiting() {
    // A button is read (and heard) only before the stay is over.
    if (m_state.time() < scoreListStayMs()) {
        if (!anyPressed()) {
            return;
        }
        EventSound::playSe(common_sound::CURSOR_OK);
        getHud()->skipResult();
    }
    // Reached once the stay is over, or at once after a button press during the stay.
    EventSound::playSe(common_sound::FADE_OUT_RESULT);
    m_state.set(State::PART_JUDGE);
}

float CShootDirector::scoreListStayMs() const {
    // The same stay goes to the heads-up through makeResult, so the director and the heads-up time
    // the list from one number.
    return m_newRecordFlag ? SCORE_WAIT_RECORD_MS : SCORE_WAIT_MS;
}

ClayResult CShootDirector::makeResult(const bool recordIn, const bool recordHeld) const {
    ClayResult result;
    result.scores = makeScores();
    result.recordIn = recordIn;
    result.recordHeld = recordHeld;
    result.stayMs = scoreListStayMs();
    return result;
}

// Waits until the heads-up has closed the result. After rounds 0 and 1 (m_round is 1 or 2 here,
// having been raised on entering this state), m_round below 2 fades into the next round. Otherwise
// play ends: sounds stop, the shooters are placed for the result, and the panel is shown.
void CShootDirector::updatePartJudgeWaiting() {
    if (!getHud()->isResultEnded()) {
        return;
    }
    if (m_round < 2) {
        CGameFade::startFadeOut(static_cast<uint32_t>(FADE_MS));
        m_state.set(isBattle() ? State::PART_NR : State::CPU_SCORE);
        return;
    }
    EventSound::stopSeAll(END_SE_STOP_MS);
    setLampsInPlay(false, false, false);
    placeShooters(true);
    m_state.set(State::WIN_LOSE_ANM);
    getHud()->setPanelVisible(true);
    getHud()->setExtraVisible(true);
}

void CShootDirector::poseForResult(CPlayerShoot& shooter, const ShooterState pose,
                                   const int32_t rank, const int32_t face) const {
    // The record mark is passed only for a win while the new-record flag is set.
    shooter.setResult(rank, pose == ShooterState::WIN && m_newRecordFlag);
    shooter.setState(pose);
    shooter.playFaceSequence(face, false);
}

// The result worked out, the shooters posed and turned to the result camera, the effects.
void CShootDirector::enterWinLoseAnmWaiting() {
    // In single play, m_result counts the other three rows whose total is at least the player's,
    // so ties count against the player. Example: player 15 against 15, 10 and 20 gives 2. In a
    // battle it becomes 0 or 1 for the winner, or -1 for a draw.
    m_result = 0;
    for (uint32_t k = 1; k < 4; ++k) {
        if (m_hits[k].total() >= m_hits[0].total()) {
            ++m_result;
        }
    }
    if (isBattle()) {
        const int32_t one = m_hits[0].total();
        const int32_t two = m_hits[1].total();
        m_result = one > two ? 0 : two > one ? 1 : -1;
    }
    m_camera.setupResult(getShooter(0), getShooter(1));
    CPlayerShoot* const first = getShooter(0);
    CPlayerShoot* const second = getShooter(1);
    const float best = CGameWork::getInstance().getEventBestValue(EVENT);
    if (!isBattle()) {
        if (m_result == 0) {
            EventSound::playBgm(common_sound::WIN_JINGLE);
            // The new-record flag is set only on a single-play win; it also lengthens the score
            // list's stay.
            m_newRecordFlag = best < static_cast<float>(m_hits[0].total());
            poseForResult(*first, ShooterState::WIN, m_result, 2);
            getHud()->setExtraVisible(false);
        } else {
            EventSound::stopSeAll(0.0f);
            EventSound::playBgm(common_sound::LOSE_JINGLE);
            poseForResult(*first, ShooterState::LOSE, m_result, 7);
        }
    } else if (m_result == -1) {
        EventSound::stopSeAll(0.0f);
        EventSound::playBgm(common_sound::LOSE_JINGLE);
        for (CPlayerShoot* const s : {first, second}) {
            poseForResult(*s, ShooterState::DRAW, -1, 7);
        }
    } else {
        EventSound::playBgm(common_sound::WIN_JINGLE);
        poseForResult(*(m_result == 0 ? first : second), ShooterState::WIN, 0, 2);
        poseForResult(*(m_result == 0 ? second : first), ShooterState::LOSE, 1, 7);
    }
    // Each shooter is turned to the camera, its position restored after the turn, and its gun
    // hidden.
    for (uint32_t p = 0; p < getNrPlayers(); ++p) {
        CPlayerShoot* const s = getShooter(p);
        const ZqVector3 at = s->getModelPosition();
        s->setRotationY(TURN_TO_CAMERA);
        s->setModelPosition(at);
        s->setGunVisible(false);
    }
    playResultEffects();
}

// Effects on 1 are stopped first. The win effect is placed at the winner at WIN_EFFECT_HEIGHT. In
// single play only m_result 0 counts as a winner, so the first shooter is used.
void CShootDirector::playResultEffects() const {
    const CPlayerShoot* const first = getShooter(0);
    const CPlayerShoot* const second = getShooter(1);
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAllOn(1);
    if (m_result == 0) {
        ZqVector3 at = first->getModelPosition();
        at.y = WIN_EFFECT_HEIGHT;
        effects->playWin(0, at, false);
    } else if (isBattle() && m_result == 1) {
        ZqVector3 at = second->getModelPosition();
        at.y = WIN_EFFECT_HEIGHT;
        effects->playWin(1, at, false);
    }
    const bool fireworks = isBattle() ? m_result != -1 : m_result == 0;
    if (fireworks) {
        const CPlayerShoot* const winner = m_result == 1 ? second : first;
        ZqVector3 at = winner->getModelPosition();
        at.y -= FIRE_DROP;
        CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
        // Two bursts go on either side of the winner along z, each of a random kind in FIRE_KINDS
        // counted from FIRE_FIRST_KIND.
        for (const float side : {-1.0f, 1.0f}) {
            CCommonEffectFire::Burst burst;
            burst.position = at;
            burst.position.z += FIRE_SIDE * side;
            burst.kind = FIRE_FIRST_KIND + getGameRandom() % FIRE_KINDS;
            fire->addBurst(burst);
        }
        fire->startSmoke();
    }
}

void CShootDirector::updateWinLoseAnmWaiting() {
    const CPlayerShoot* const first = getShooter(0);
    // A pose whose animation is missing counts as ended.
    if (first != nullptr && first->getCurrentAnimation() != nullptr && !first->isAnimationEnded()) {
        return;
    }
    m_state.set(State::WIN_LOSE_AEP_WAITING);
}

// The hand-over waits one frame past the ticket's move.
void CShootDirector::updateReturnWaiting() {
    if (isTicketMoveEnded()) {
        m_state.set(State::STATE_NR);
    }
}

void CShootDirector::updateStateNr() {
    // The hand-over also stops every sound effect over SE_STOP_MS.
    handOverOnceMoved([] { EventSound::stopSeAll(SE_STOP_MS); });
}
