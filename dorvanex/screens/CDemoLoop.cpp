/*
 * Runs one attract demo chapter: the constructor puts the shared play state and the sound into
 * demo settings and the destructor puts them back. create, load, isLoadFinished and start bring up
 * the event director and the ranking board together, and update steps from the event through a
 * fade out and in to the board, then changes sequence. Coins are noted at each setup step, so a
 * coin inserted while loading still leaves on the first update. render picks the director or the
 * board by state, then draws the prompt list on top.
 */
#include "dorvanex/screens/CDemoLoop.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/ManifestRows.h"
#include "dorvanex/screens/CRankingBoard.h"
#include "dorvanex/screens/ScreenParts.h"

namespace {

constexpr uint32_t PROMPT_PRIORITY = 36;
constexpr float SETTING_LEVELS = 30.0f;
constexpr float ATTRACT_LEVELS = 10.0f;

float setting(const GameSetting s) {
    return static_cast<float>(CGameSettings::valueOrDefault(s));
}

bool hasStartCredit() {
    return CCredit::getCreditState(CCredit::MODE_SINGLE) == CCredit::CREDIT_ENOUGH;
}

} // namespace

CDemoLoop::CDemoLoop(const DirectorFactory makeDirector) {
    CGameWork& work = CGameWork::getInstance();
    work.setDemo(true);
    m_event = work.takeDemoEvent();
    work.resetSession();
    // The difficulty and the volumes are read before the demo values are set so the destructor can
    // restore them. With no factory the director stays null and create fails.
    m_savedDifficulty = work.getDifficulty();
    work.setDifficulty(DEMO_DIFFICULTY);
    if (makeDirector != nullptr) {
        m_pDirector = makeDirector(static_cast<int32_t>(FIRST_EVENT_CHAPTER + m_event));
    }
    if (work.isRankingUploadEnabled()) {
        m_pBoard = std::make_unique<CNetRanking>(m_event);
    } else {
        m_pBoard = std::make_unique<CShopRanking>(m_event);
    }
    CSoundManager* const sound = CSoundManager::getInstance();
    m_normalSe = sound->getSeMasterVolume();
    m_normalBgm = sound->getBgmOptionVolume();
    // Each setting is scaled to 0..1 and the attract level scales both; SE 15 with attract 5 gives
    // 15/30 × 5/10 = 0.25.
    const float attract = setting(GameSetting::ATTRACT_VOLUME) / ATTRACT_LEVELS;
    const float se = setting(GameSetting::SE_VOLUME) / SETTING_LEVELS;
    const float bgm = setting(GameSetting::BGM_VOLUME) / SETTING_LEVELS;
    sound->setSeMasterVolume(se * attract);
    sound->setBgmOptionVolume(bgm * attract);
}

CDemoLoop::~CDemoLoop() {
    // release runs first, then the volumes and difficulty are restored and the demo flag cleared;
    // stopAll comes last.
    release();
    CSoundManager* const sound = CSoundManager::getInstance();
    sound->setSeMasterVolume(m_normalSe);
    sound->setBgmOptionVolume(m_normalBgm);
    CGameWork& work = CGameWork::getInstance();
    work.setDifficulty(m_savedDifficulty);
    work.setDemo(false);
    sound->stopAll();
}

CGameDirector* CDemoLoop::director() const {
    // Null when the chapter object is not a CGameDirector, so every call made through director()
    // is skipped for other chapter objects.
    return dynamic_cast<CGameDirector*>(m_pDirector.get());
}

void CDemoLoop::noteCoins() {
    if (CCredit::getCoinsInserted() > 0) {
        m_coinSeen = true;
    }
}

bool CDemoLoop::create() {
    noteCoins();
    // A fade that is not idle is turned into a 100 ms fade in from its current colour.
    if (!CGameFade::isFadeIdle()) {
        CGameFade::startFadeInColor(CGameFade::getColor(), LEAVE_FADE_MS);
    }
    CCredit::setDisplay(true);
    CCredit::setCoinAccept(true);
    // The checks short-circuit: a null director fails before the board is created, and the list is
    // created last.
    return m_pDirector != nullptr && m_pDirector->create() && m_pBoard->create() &&
           CDldElementList::create(1, &m_pList);
}

bool CDemoLoop::load() {
    noteCoins();
    // Relies on create having succeeded, since the director is used without a null check.
    return m_pDirector->load() && m_pBoard->load();
}

bool CDemoLoop::isLoadFinished() {
    noteCoins();
    // Switching to BOARD here makes start start the board, update begin at the board and render
    // show it.
    if (m_pDirector->hasLoadFailed()) {
        // The demo's event cannot load: the board alone plays.
        m_state = State::BOARD;
        return m_pBoard->isLoadFinished();
    }
    return m_pDirector->isLoadFinished() && m_pBoard->isLoadFinished();
}

bool CDemoLoop::start() {
    noteCoins();
    // Only the part for the current state starts here; in EVENT the board starts later, when the
    // fade out has ended.
    if (m_state == State::EVENT && !m_pDirector->start()) {
        return false;
    }
    if (m_state == State::BOARD && !m_pBoard->start()) {
        return false;
    }
    m_promptIsStart = hasStartCredit() || m_coinSeen;
    m_pPrompt =
        screen::addLayer(m_pList, screen::findLayout(manifest_row::BACKGROUND_LAYOUT),
                         m_promptIsStart ? LAYER_PRESS_START : LAYER_INSERT_COIN, PROMPT_PRIORITY);
    screen::playLoop(m_pPrompt, m_promptIsStart ? LAYER_PRESS_START : LAYER_INSERT_COIN);
    return true;
}

// The director and board are reset after release, so a second call from the destructor skips them.
void CDemoLoop::release() {
    m_pPrompt = nullptr;
    dldRelease(m_pList);
    if (m_pDirector) {
        m_pDirector->release();
        m_pDirector.reset();
    }
    if (m_pBoard) {
        m_pBoard->release();
        m_pBoard.reset();
    }
}

void CDemoLoop::leave(const int32_t chapter) {
    if (!CGameFade::isFadeIdle()) {
        CGameFade::startFadeInColor(CGameFade::getColor(), LEAVE_FADE_MS);
    }
    // Only records the target; update asks for the sequence change at its end while the state is
    // LEAVE.
    m_next = chapter;
    m_state = State::LEAVE;
}

bool CDemoLoop::updateInput() {
    if (m_state == State::LEAVE) {
        return true;
    }
    // The start is read from the buttons themselves: the replay drives player 1's input.
    const bool start =
        hasStartCredit() && CInputManager::getInstance()->isButtonOn(0, CInputManager::BUTTON_1);
    if (start) {
        playCursorOkSound();
        leave(chapterNumber(ChapterId::SELECT_MODE));
        return true;
    }
    // m_coinSeen also covers coins noted during setup, before the prompt existed.
    if (m_coinSeen || CCredit::getCoinsInserted() > 0) {
        leave(chapterNumber(ChapterId::TITLE));
        return true;
    }
    return false;
}

bool CDemoLoop::update(const float timeTick) {
    // The prompt switches once to press start and never back.
    if (!m_promptIsStart && (hasStartCredit() || CCredit::getCoinsInserted() > 0)) {
        m_promptIsStart = true;
        screen::playLoop(m_pPrompt, LAYER_PRESS_START);
    }
    if (!updateInput()) {
        switch (m_state) {
        case State::EVENT:
            if (m_pDirector->update(timeTick)) {
                if (CGameDirector* const d = director(); d != nullptr) {
                    d->setFinished(true);
                }
                m_state = State::EVENT_ENDED;
            }
            break;
        case State::EVENT_ENDED:
            CGameFade::startFadeOut(FADE_MS);
            m_state = State::FADING_OUT;
            break;
        case State::FADING_OUT:
            if (CGameFade::isFadedOut()) {
                if (CGameDirector* const d = director(); d != nullptr) {
                    d->resetEventCamera();
                }
                // The board's start result is not checked here.
                m_pBoard->start();
                CGameFade::startFadeIn(FADE_MS);
                m_state = State::FADING_IN;
            }
            break;
        case State::FADING_IN:
            if (CGameFade::isFadeIdle()) {
                m_state = State::BOARD;
            }
            break;
        case State::BOARD:
            if (m_pBoard->update(timeTick)) {
                if (CGameDirector* const d = director(); d != nullptr) {
                    d->setFinished(false);
                    d->update(timeTick);
                }
                leave(m_pBoard->getNext());
            }
            break;
        case State::LEAVE:
            break;
        }
    }
    if (m_pList != nullptr) {
        m_pList->updateAll(timeTick);
    }
    if (m_state == State::LEAVE) {
        // Each frame in LEAVE asks for the change again and update returns its result.
        return CSequenceManager::getInstance()->changeSequence(m_next);
    }
    return false;
}

void CDemoLoop::render(const float timeTick) {
    // While leaving, the board renders only if it had shown a page; a coin during the event keeps
    // the director on screen through the leave.
    const bool board = m_state == State::BOARD ||
                       (m_state == State::LEAVE && m_pBoard && m_pBoard->getPagesShown() > 0);
    if (board || m_state == State::FADING_IN) {
        m_pBoard->render(timeTick);
    } else if (m_pDirector) {
        m_pDirector->render(timeTick);
    }
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}
