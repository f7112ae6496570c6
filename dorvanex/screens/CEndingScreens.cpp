#include "dorvanex/screens/CEndingScreens.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/screens/ResultRows.h"
#include "dorvanex/screens/ScreenParts.h"

namespace {

constexpr char16_t GAME_OVER_BGM[] = u"SPCommonGameOver.adpcm.sound";
constexpr char16_t STAFF_ROLL_BGM[] = u"SPCommonStaffRollBGM.adpcm.sound";
constexpr char16_t THANKS_BGM[] = u"SPCommonThanks.adpcm.sound";
constexpr uint32_t PICTURE_PRIORITY = 27;

bool anyButtonOn() {
    return isAnyPlayerButtonOn(CInputManager::BUTTON_0) ||
           isAnyPlayerButtonOn(CInputManager::BUTTON_1) ||
           isAnyPlayerButtonOn(CInputManager::BUTTON_2);
}

// Steps the ending of a layer played once; true once the screen may leave.
bool stepEnding(EndingState& state, CDldElement* const layer, const uint32_t fadeMs) {
    switch (state) {
    case EndingState::PLAYING:
        if (screen::isEnded(layer)) {
            CGameFade::startFadeOut(fadeMs);
            state = EndingState::FADING;
        }
        break;
    case EndingState::FADING:
        if (CGameFade::isFadedOut()) {
            screen::show(layer, false);
            CGameFade::startFadeIn(1);
            state = EndingState::FADED;
        }
        break;
    case EndingState::FADED:
        state = EndingState::LEAVE;
        break;
    case EndingState::LEAVE:
        return true;
    }
    return false;
}

} // namespace

CGameOver::CGameOver() : CScreen(1, {result_archive::GAME_OVER}) {}

bool CGameOver::start() {
    CGameWork& work = CGameWork::getInstance();
    m_mode = work.getMode();
    // The play ends here: the play recorder closes and the operation log writes "Game End"
    // before the play state forgets the play.
    work.endSession();
    work.resetSession();
    m_pLayer = screen::addLayer(list(), screen::findLayout(result_row::GAME_OVER_LAYOUT),
                                LAYER_GAME_OVER, 27);
    screen::playOnce(m_pLayer, LAYER_GAME_OVER);
    uncoverWhenDrawn();
    CSoundManager::getInstance()->playBgm(GAME_OVER_BGM);
    CCredit::setDisplay(true);
    CCredit::setCoinAccept(true);
    m_state = State::PLAYING;
    return true;
}

void CGameOver::release() {
    m_pLayer = nullptr;
    CScreen::release();
}

bool CGameOver::update(const float timeTick) {
    if (stepEnding(m_state, m_pLayer, FADE_MS)) {
        const bool credit = CCredit::getContinueState(m_mode) == CCredit::CREDIT_ENOUGH;
        return CSequenceManager::getInstance()->changeSequence(
            chapterNumber(credit ? ChapterId::TITLE : ChapterId::WARNING));
    }
    updateList(timeTick);
    return false;
}

CStaffRoll::CStaffRoll() : CScreen(1, {result_archive::STAFF}) {}

bool CStaffRoll::start() {
    m_pLayer =
        screen::addLayer(list(), screen::findLayout(result_row::STAFF_LAYOUT), LAYER_ROLL, 27);
    screen::playOnce(m_pLayer, LAYER_ROLL);
    uncoverWhenDrawn();
    CSoundManager::getInstance()->playBgm(STAFF_ROLL_BGM);
    m_state = State::PLAYING;
    return true;
}

void CStaffRoll::release() {
    m_pLayer = nullptr;
    CScreen::release();
}

bool CStaffRoll::update(const float timeTick) {
    if (m_state == State::PLAYING && anyButtonOn()) {
        playCursorOkSound();
        CGameFade::startFadeOut(FADE_MS);
        m_state = State::FADING;
    }
    if (stepEnding(m_state, m_pLayer, FADE_MS)) {
        return CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::THANKS));
    }
    updateList(timeTick);
    return false;
}

CThanks::CThanks() : CScreen(1, {result_archive::THANKS}) {}

bool CThanks::start() {
    screen::addPicture(list(), result_row::THANKS_TEXTURE, PICTURE_PRIORITY);
    CGameWork::getInstance().resetSession();
    CGameFade::startFadeIn(FADE_MS);
    CSoundManager::getInstance()->playBgm(THANKS_BGM);
    m_state = State::FADE_IN;
    return true;
}

void CThanks::release() {
    // The play ends once, however the screen is left.
    if (!m_ended) {
        m_ended = true;
        CGameWork::getInstance().endSession();
    }
    CScreen::release();
}

bool CThanks::update(const float timeTick) {
    m_time += timeTick;
    switch (m_state) {
    case State::FADE_IN:
        if (CGameFade::isFadeIdle()) {
            m_time = 0.0f;
            m_state = State::SHOWING;
        }
        break;
    case State::SHOWING:
        if (m_time >= SHOW_MS) {
            CGameFade::startFadeOut(FADE_MS);
            m_state = State::FADING;
        }
        break;
    case State::FADING:
        if (CGameFade::isFadedOut()) {
            CGameFade::startFadeIn(LEAVE_FADE_MS);
            return CSequenceManager::getInstance()->changeSequence(
                chapterNumber(ChapterId::WARNING));
        }
        break;
    }
    updateList(timeTick);
    return false;
}
