// The clay-shooting director's state handlers, in the order a play runs through them.
#include "dorvanex/events/arena/clay/CShootDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/render/GameDebug.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CShootHud.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"

#include <cstdio>
#include <string>

using namespace clay;

namespace {

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

void printOverlay(const std::string& text) {
    const std::u16string wide(text.begin(), text.end());
    debugPrintAt(0, 0, wide.c_str());
}

} // namespace

// The developer's overlay: its print draws nothing unless the switch is on.
void CShootDirector::drawDebugOverlay() const {
    char text[160];
    const CPlayerShoot* const s = getShooter(0);
    const ZqVector3 at = s != nullptr ? s->getModelPosition() : ZqVector3();
    std::snprintf(text, sizeof(text), "State:%s\nPlayer:%f %f %f\nCurrent FlyObj:%d\n",
                  getStateName(m_state), static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z), m_curTarget[0]);
    std::string overlay = text;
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
    readButtons();
    if (m_debugOverlay) {
        drawDebugOverlay();
    }
    switch (m_state) {
    case State::eGamePlayerIntroduce:
        onPlayerIntroduce();
        break;
    case State::eGamePlayerIntroduceWaiting:
        onPlayerIntroduceWaiting();
        break;
    case State::eGameCpuScore:
        onCpuScore();
        break;
    case State::eGameCpuScoreWaiting:
        onCpuScoreWaiting();
        break;
    case State::eGamePartNr:
        onPartNr();
        break;
    case State::GamePartNrWaiting:
        onPartNrWaiting();
        break;
    case State::eGameStart:
        onStartState();
        break;
    case State::eGameStartWaiting:
        onStartWaiting();
        break;
    case State::eGameMain:
        onMain(dt);
        break;
    case State::eGameScoreList:
        onScoreList(dt);
        break;
    case State::eGameScoreListWaiting:
        onScoreListWaiting(dt);
        break;
    case State::eGamePartJudge:
        onPartJudge();
        break;
    case State::eGamePartJudgeWaiting:
        onPartJudgeWaiting();
        break;
    case State::eGameWinLoseAnm:
        onWinLoseAnm();
        break;
    case State::eGameWinLoseAnmWaiting:
        onWinLoseAnmWaiting();
        break;
    case State::eGameWinLoseAepWaiting:
        onWinLoseAepWaiting();
        break;
    case State::eGameReturnWaiting:
        onReturnWaiting();
        break;
    case State::eGameStateNr:
        onStateNr();
        break;
    default:
        break;
    }
    CGameDirector::updateGame(dt);
}

void CShootDirector::onPlayerIntroduce() {
    playSe(SE_BACKGROUND);
    lampsMixed();
    if (isBattle()) {
        m_pHud->playList(LIST_VERSUS, VERSUS, false);
    }
    m_pHud->playList(LIST_GUIDE, GUIDE_IN, false);
    m_pHud->playList(LIST_GAUGE, isBattle() ? GAUGE_BATTLE : GAUGE_SINGLE, true);
    m_pHud->setPanelVisible(true);
    m_pHud->setExtraVisible(true);
    if (isBattle()) {
        for (uint32_t p = 0; p < 2; ++p) {
            getShooter(p)->setVisible(true);
        }
        setSplitScreen(true);
    }
    m_camera.playIntroduction();
    setState(State::eGamePlayerIntroduceWaiting);
}

void CShootDirector::onPlayerIntroduceWaiting() {
    if (m_pHud->isListEnded(LIST_GUIDE) && m_pHud->getListLayer(LIST_GUIDE) == GUIDE_IN) {
        m_pHud->playList(LIST_GUIDE, GUIDE_LOOP, true);
    }
    if (!m_camera.isIntroductionEnded() && !anyButtonPressed()) {
        return;
    }
    m_pHud->playList(LIST_GUIDE, GUIDE_OUT, false);
    m_pHud->stopList(LIST_GAUGE);
    setState(isBattle() ? State::eGamePartNr : State::eGameCpuScore);
    CGameFade::startFadeOut(static_cast<uint32_t>(FADE_MS));
}

void CShootDirector::onCpuScore() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    m_pHud->setPanelVisible(false);
    m_pHud->setExtraVisible(false);
    m_pHud->playList(LIST_HITS_1, HIT_COUNTER, true);
    placeShooters(false);
    CGameFade::startFadeIn(static_cast<uint32_t>(FADE_MS));
    if (m_round == 0) {
        playBgm(BGM);
    }
    computeCpuScores();
    m_pHud->showRankBoard();
    m_camera.setupGame();
    setState(State::eGameCpuScoreWaiting);
}

void CShootDirector::onCpuScoreWaiting() {
    if (!m_pHud->isRankBoardIdle()) {
        return;
    }
    setState(State::eGamePartNr);
}

void CShootDirector::onPartNr() {
    if (isBattle()) {
        if (m_round == 0 || !CGameFade::isFadeIdle()) {
            if (!CGameFade::isFadedOut()) {
                return;
            }
        }
        m_pHud->setPanelVisible(false);
        m_pHud->setExtraVisible(false);
        m_pHud->playList(LIST_HITS_1, HIT_COUNTER, true);
        m_pHud->playList(LIST_HITS_2, HIT_COUNTER, true);
        CGameFade::startFadeIn(static_cast<uint32_t>(FADE_MS));
        if (m_round == 0) {
            playBgm(BGM);
        }
        m_camera.setupGame();
    }
    placeShooters(false);
    m_pHud->playList(LIST_TITLE, TITLE_ROUND_1 + static_cast<uint32_t>(m_round), false);
    playSe(SE_ROUND[m_round == 0 ? 0 : 1]);
    lampsOff();
    setState(State::GamePartNrWaiting);
}

void CShootDirector::onPartNrWaiting() {
    if (m_pHud->isListEnded(LIST_TITLE)) {
        setState(State::eGameStart);
    }
}

void CShootDirector::onStartState() {
    m_pHud->playList(LIST_TITLE, TITLE_START, false);
    playSe(SE_START);
    setState(State::eGameStartWaiting);
}

void CShootDirector::onStartWaiting() {
    if (m_pHud->isListEnded(LIST_TITLE)) {
        lampsOn();
        setState(State::eGameMain);
    }
}

void CShootDirector::onMain(const float dt) {
    m_mainTimer += dt;
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (canAdvanceTarget(p)) {
            m_curTarget[p] = nextTargetIndex(p);
            if (m_curTarget[p] >= static_cast<int32_t>(NR_TARGETS)) {
                hideAim(p);
            }
        }
        followTarget(p);
    }
    bool done = true;
    for (uint32_t p = 0; p < players; ++p) {
        done = allTargetsDone(p) && done;
    }
    if (done) {
        for (uint32_t p = 0; p < players; ++p) {
            hideAim(p);
        }
        setState(State::eGameScoreList);
    }
}

void CShootDirector::onScoreList(const float dt) {
    m_scoreListTimer += dt;
    if (m_scoreListTimer < SCORE_LIST_DELAY_MS) {
        return;
    }
    m_pHud->stopList(LIST_HITS_1);
    m_pHud->stopList(LIST_HITS_2);
    lampsMixed();
    if (m_round == 1 && sound() != nullptr) {
        sound()->stopBgm(BGM_FADE_MS);
    }
    const CGameWork& work = CGameWork::getInstance();
    const int32_t round = m_round == 0 ? 0 : 1;
    if (isBattle()) {
        playSe(SE_RESULT_IN_MULTI);
        m_pHud->playList(LIST_SCORES, SCORES_IN + 1, false);
        for (uint32_t p = 0; p < 2; ++p) {
            m_hits[p].character = work.getCharacter(p);
            m_hits[p].hits[round] = getShooter(p)->getHitCount();
        }
        const RankRow one{0, m_hits[0].character, static_cast<float>(m_hits[0].total())};
        const RankRow two{1, m_hits[1].character, static_cast<float>(m_hits[1].total())};
        const bool secondAhead = two.score > one.score;
        m_ranking[0] = secondAhead ? two : one;
        m_ranking[1] = secondAhead ? one : two;
        m_pHud->showScores();
        for (uint32_t p = 0; p < 2; ++p) {
            getShooter(p)->clearCounters();
        }
    } else {
        playSe(SE_RESULT_IN);
        m_hits[0].hits[round] = getShooter(0)->getHitCount();
        getShooter(0)->clearCounters();
        m_pHud->playList(LIST_SCORES, SCORES_IN, false);
        resortRanking();
        const float best = work.getEventBestValue(EVENT);
        if (best < static_cast<float>(m_hits[0].total()) && rankOfId(m_ranking, 0) == 0) {
            m_pHud->playList(LIST_RECORD, RECORD_IN, false);
            playSe(SE_NEW_RECORD);
        }
        m_pHud->showScores();
    }
    m_mainTimer = 0.0f;
    m_curTarget[0] = -1;
    m_curTarget[1] = -1;
    m_scoreListTimer = 0.0f;
    deleteTargets();
    if (m_round == 0) {
        createTargets(1);
        for (uint32_t i = 0; i < getNrKeyItems(); ++i) {
            getKeyItem(i)->setup();
        }
    }
    setState(State::eGameScoreListWaiting);
}

void CShootDirector::onScoreListWaiting(const float dt) {
    const float best = CGameWork::getInstance().getEventBestValue(EVENT);
    const bool record = best < static_cast<float>(m_hits[0].total());
    if (m_pHud->isListEnded(LIST_SCORES) && !m_pHud->isListShown(LIST_BADGE) &&
        (m_pHud->getListLayer(LIST_SCORES) == SCORES_IN ||
         m_pHud->getListLayer(LIST_SCORES) == SCORES_IN + 1)) {
        if (isBattle()) {
            m_pHud->playList(LIST_SCORES, SCORES_LOOP + 1, true);
        } else {
            m_pHud->playList(LIST_SCORES, SCORES_LOOP, true);
            if (record) {
                m_pHud->playList(LIST_RECORD, RECORD_LOOP, true);
            }
            m_pHud->playList(LIST_BADGE, BADGE, false);
        }
    }
    m_scoreWaitTimer += dt;
    const float wait = m_newRecordFlag ? SCORE_WAIT_RECORD_MS : SCORE_WAIT_MS;
    if (m_scoreWaitTimer < wait && !anyButtonPressed()) {
        return;
    }
    m_pHud->stopList(LIST_BADGE);
    playSe(SE_RESULT_OUT);
    if (isBattle()) {
        m_pHud->playList(LIST_SCORES, SCORES_OUT + 1, false);
    } else {
        m_pHud->playList(LIST_SCORES, SCORES_OUT, false);
        if (record) {
            m_pHud->playList(LIST_RECORD, RECORD_OUT, false);
        }
    }
    m_scoreWaitTimer = 0.0f;
    setState(State::eGamePartJudge);
    m_pHud->hideScores();
}

void CShootDirector::onPartJudge() {
    ++m_round;
    setState(State::eGamePartJudgeWaiting);
}

void CShootDirector::onPartJudgeWaiting() {
    if (!m_pHud->isListEnded(LIST_SCORES)) {
        return;
    }
    if (m_round < 2) {
        CGameFade::startFadeOut(static_cast<uint32_t>(FADE_MS));
        setState(isBattle() ? State::eGamePartNr : State::eGameCpuScore);
        return;
    }
    if (sound() != nullptr) {
        sound()->stopSeAll(END_SE_STOP_MS);
    }
    lampsOff();
    placeShooters(true);
    setState(State::eGameWinLoseAnm);
    m_pHud->setPanelVisible(true);
    m_pHud->setExtraVisible(true);
}

void CShootDirector::onWinLoseAnm() {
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
            playBgm(JINGLE_WIN);
            m_newRecordFlag = best < static_cast<float>(m_hits[0].total());
            first->setResultRank(m_result);
            first->setShootState(CPlayerShoot::State::WIN);
            first->playFaceSequence(2, false);
            m_pHud->setExtraVisible(false);
        } else {
            if (sound() != nullptr) {
                sound()->stopSeAll(0.0f);
            }
            playBgm(JINGLE_LOSE);
            first->setResultRank(m_result);
            first->setShootState(CPlayerShoot::State::LOSE);
            first->playFaceSequence(7, false);
        }
        const ZqVector3 at = first->getModelPosition();
        first->setRotationY(TURN_TO_CAMERA);
        first->setModelPosition(at);
        first->setGunVisible(false);
    } else {
        if (m_result == -1) {
            if (sound() != nullptr) {
                sound()->stopSeAll(0.0f);
            }
            playBgm(JINGLE_LOSE);
            for (CPlayerShoot* const s : {first, second}) {
                s->setResultRank(-1);
                s->setShootState(CPlayerShoot::State::DRAW);
                s->playFaceSequence(7, false);
            }
        } else {
            playBgm(JINGLE_WIN);
            CPlayerShoot* const winner = m_result == 0 ? first : second;
            CPlayerShoot* const loser = m_result == 0 ? second : first;
            winner->setResultRank(0);
            winner->setShootState(CPlayerShoot::State::WIN);
            winner->playFaceSequence(2, false);
            loser->setResultRank(1);
            loser->setShootState(CPlayerShoot::State::LOSE);
            loser->playFaceSequence(7, false);
        }
        for (CPlayerShoot* const s : {first, second}) {
            const ZqVector3 at = s->getModelPosition();
            s->setRotationY(TURN_TO_CAMERA);
            s->setModelPosition(at);
            s->setGunVisible(false);
        }
    }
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
        for (const float side : {-1.0f, 1.0f}) {
            CCommonEffectFire::Burst burst;
            burst.position = at;
            burst.position.z += FIRE_SIDE * side;
            burst.kind = FIRE_FIRST_KIND + getGameRandom() % FIRE_KINDS;
            fire->addBurst(burst);
        }
        fire->startSmoke();
    }
    setState(State::eGameWinLoseAnmWaiting);
}

void CShootDirector::onWinLoseAnmWaiting() {
    const CPlayerShoot* const first = getShooter(0);
    // A pose whose animation is missing counts as ended.
    if (first != nullptr && first->getCurrentAnimation() != nullptr && !first->isAnimationEnd()) {
        return;
    }
    uint32_t layer = TITLE_DRAW;
    if (!isBattle()) {
        layer = m_result == 0 ? TITLE_WIN : TITLE_LOSE;
    } else if (m_result == 0) {
        layer = TITLE_P1_WINS;
    } else if (m_result == 1) {
        layer = TITLE_P2_WINS;
    }
    m_pHud->playList(LIST_TITLE, layer, false);
    setState(State::eGameWinLoseAepWaiting);
}

void CShootDirector::onWinLoseAepWaiting() {
    if (!m_pHud->isListEnded(LIST_TITLE)) {
        return;
    }
    storeResults();
    setState(State::eGameReturnWaiting);
}

void CShootDirector::onReturnWaiting() {
    if (m_pHud->isTicketMoveDone()) {
        setState(State::eGameStateNr);
    }
}

void CShootDirector::onStateNr() {
    if (isFinished()) {
        return;
    }
    if (sound() != nullptr) {
        sound()->stopSeAll(SE_STOP_MS);
    }
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(ChapterId::SELECT_GAME));
    setFinished(true);
}
