/*
 * Plays the warning and maker pictures in turn, each faded in, held and faded out through the
 * global fade, then changes to the title; coins or a start leave early. It owns its two-picture
 * element list, and render() picks which picture is visible each frame from the state. setState()
 * resets m_time, so each hold counts from entering its state.
 */
#include "dorvanex/screens/CWarning.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"
#include "zq/zq.h"

namespace {

constexpr char16_t MAKER_SOUND[] = u"SPPravelLogo.adpcm.sound";
constexpr float STOP_SE_FADE_MS = 200.0f;
constexpr uint32_t PICTURE_PRIORITY = 27;

// A null element or one without a frame is left as it is.
void showPicture(CDldElement* const element, const bool shown) {
    if (element != nullptr && element->getFrame() != nullptr) {
        if (shown) {
            element->getFrame()->show();
        } else {
            element->getFrame()->hide();
        }
    }
}

} // namespace

CWarning::~CWarning() {
    release();
}

// Coins are accepted and credit shown from creation; the list has room for the two pictures.
bool CWarning::create() {
    CCredit::setCoinAccept(true);
    CCredit::setDisplay(true);
    return CDldElementList::create(2, &m_pList);
}

bool CWarning::start() {
    m_pWarning = screen::addPicture(m_pList, screen_row::WARNING_TEXTURE, PICTURE_PRIORITY);
    m_pMaker = screen::addPicture(m_pList, screen_row::MAKER_TEXTURE, PICTURE_PRIORITY);
    m_indicatorShown = true;
    CGameFade::startFadeIn(FADE_MS);
    setState(State::WARNING_IN);
    return true;
}

void CWarning::release() {
    m_pWarning = nullptr;
    m_pMaker = nullptr;
    dldRelease(m_pList);
}

void CWarning::setState(const State state) {
    m_state = state;
    m_time = 0.0f;
}

// MAKER_IN, MAKER and MAKER_OUT show the maker; LEAVING keeps whichever picture was shown when the
// player left.
bool CWarning::showsMaker() const {
    switch (m_state) {
    case State::WARNING_IN:
    case State::WARNING:
    case State::WARNING_OUT:
        return false;
    case State::LEAVING:
        return m_leftOnMaker;
    default:
        return true;
    }
}

// A start needs enough single-mode credit and any player's button 1, and it takes precedence over
// coins, which lead to the title. From the maker states a white 1000 ms fade-out starts, and from
// WARNING a 500 ms one. In WARNING_OUT and MAKER_OUT the fade-out already running is waited for.
void CWarning::updateInput() {
    if (!m_inputEnabled) {
        return;
    }
    const bool coins = CCredit::getCoinsInserted() > 0;
    const bool start = CCredit::getCreditState(CCredit::MODE_SINGLE) == CCredit::CREDIT_ENOUGH &&
                       isAnyPlayerButtonOn(CInputManager::BUTTON_1);
    if (!start && !coins) {
        return;
    }
    if (start) {
        playCursorOkSound();
        m_next = chapterNumber(ChapterId::SELECT_MODE);
    } else {
        m_next = chapterNumber(ChapterId::TITLE);
    }
    if (m_state == State::MAKER_IN || m_state == State::MAKER) {
        CGameFade::startFadeOutColor(CGameFade::COLOR_WHITE, LEAVE_FADE_MS);
    } else if (m_state == State::WARNING) {
        CGameFade::startFadeOut(FADE_MS);
    }
    // Read before setState() switches m_state to LEAVING, after which showsMaker() would return
    // the old flag.
    m_leftOnMaker = showsMaker();
    m_inputEnabled = false;
    setState(State::LEAVING);
}

bool CWarning::update(const float timeTick) {
    m_time += timeTick;
    updateInput();
    switch (m_state) {
    case State::WARNING_IN:
        if (CGameFade::isFadeIdle()) {
            // Input is accepted only after the first fade-in has finished.
            m_inputEnabled = true;
            setState(State::WARNING);
        }
        break;
    case State::WARNING:
        // Each picture is held 2500 ms after its fade-in, then faded out over 500 ms.
        if (m_time >= HOLD_MS) {
            CGameFade::startFadeOut(FADE_MS);
            setState(State::WARNING_OUT);
        }
        break;
    case State::WARNING_OUT:
        if (CGameFade::isFadedOut()) {
            m_indicatorShown = false;
            CGameFade::startFadeIn(FADE_MS);
            screen::playSe(MAKER_SOUND);
            setState(State::MAKER_IN);
        }
        break;
    case State::MAKER_IN:
        if (CGameFade::isFadeIdle()) {
            setState(State::MAKER);
        }
        break;
    case State::MAKER:
        if (m_time >= HOLD_MS) {
            CGameFade::startFadeOut(FADE_MS);
            setState(State::MAKER_OUT);
        }
        break;
    case State::MAKER_OUT:
        if (CGameFade::isFadedOut()) {
            // Sound effects are stopped with a 200 ms fade, and a 1 ms fade-in follows as the
            // title sequence is entered.
            CSoundManager::getInstance()->stopSeAll(STOP_SE_FADE_MS);
            CGameFade::startFadeIn(1);
            return CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::TITLE));
        }
        break;
    case State::LEAVING:
        if (CGameFade::isFadedOut()) {
            // Fades back in with the colour the fade-out used, so a white leave stays white, over
            // 50 ms.
            CGameFade::startFadeInColor(CGameFade::getColor(), LEAVE_COVERED_FADE_MS);
            return CSequenceManager::getInstance()->changeSequence(m_next);
        }
        break;
    }
    // The indicator is updated every tick, even after it stops being drawn.
    if (COfflineNotice* const notice = getNetworkIndicator(); notice != nullptr) {
        notice->update(timeTick);
    }
    if (m_pList != nullptr) {
        m_pList->updateAll(timeTick);
    }
    return false;
}

void CWarning::render(float) {
    screen::clearScreen();
    const bool maker = showsMaker();
    showPicture(m_pWarning, !maker);
    showPicture(m_pMaker, maker);
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
    if (COfflineNotice* const notice = getNetworkIndicator();
        notice != nullptr && m_indicatorShown) {
        notice->draw();
    }
}
