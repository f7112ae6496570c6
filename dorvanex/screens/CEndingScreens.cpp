/*
 * Implements the end screens. CEndingLayerScreen's stepEnding is a per-frame machine: the layer
 * plays once, a fade out runs, the layer is hidden and a 1 ms fade in starts, one more frame
 * passes, then it reports leave. CGameOver and CStaffRoll step it from update and follow it with
 * their own chapter change, while CThanks runs its own timer. On the leaving frame each update
 * returns the sequence manager's result; otherwise it steps the element list and returns false.
 */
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

} // namespace

CEndingLayerScreen::CEndingLayerScreen(const uint32_t archive, const uint32_t layoutRow,
                                       const uint32_t layer)
    : CScreen(1, {archive}), m_layoutRow(layoutRow), m_layer(layer) {}

void CEndingLayerScreen::startLayer() {
    m_pLayer = screen::addLayer(list(), screen::findLayout(m_layoutRow), m_layer, PICTURE_PRIORITY);
    screen::playOnce(m_pLayer, m_layer);
    uncoverWhenDrawn();
    m_state = State::PLAYING;
}

void CEndingLayerScreen::startFadeOut() {
    CGameFade::startFadeOut(FADE_MS);
    m_state = State::FADING;
}

void CEndingLayerScreen::release() {
    m_pLayer = nullptr;
    CScreen::release();
}

bool CEndingLayerScreen::stepEnding() {
    switch (m_state) {
    case State::PLAYING:
        if (screen::isEnded(m_pLayer)) {
            startFadeOut();
        }
        break;
    case State::FADING:
        if (CGameFade::isFadedOut()) {
            screen::show(m_pLayer, false);
            // The layer is hidden while the screen is black, and the 1 ms fade in lifts the black
            // almost at once; FADED then waits one frame before LEAVE.
            CGameFade::startFadeIn(1);
            m_state = State::FADED;
        }
        break;
    case State::FADED:
        m_state = State::LEAVE;
        break;
    case State::LEAVE:
        // LEAVE keeps returning true on every later call.
        return true;
    }
    return false;
}

CGameOver::CGameOver()
    : CEndingLayerScreen(result_archive::GAME_OVER, result_row::GAME_OVER_LAYOUT, LAYER_GAME_OVER) {
}

bool CGameOver::start() {
    CGameWork& work = CGameWork::getInstance();
    // The mode is read before endSession and resetSession and kept for update's continue price
    // check.
    m_mode = work.getMode();
    // The play ends here: the play recorder closes and the operation log writes "Game End"
    // before the play state forgets the play.
    work.endSession();
    work.resetSession();
    startLayer();
    CSoundManager::getInstance()->playBgm(GAME_OVER_BGM);
    CCredit::setDisplay(true);
    CCredit::setCoinAccept(true);
    return true;
}

bool CGameOver::update(const float timeTick) {
    if (stepEnding()) {
        // Credit enough for a continue in the saved mode goes to the title, else to the warning.
        const bool credit = CCredit::getContinueState(m_mode) == CCredit::CREDIT_ENOUGH;
        return CSequenceManager::getInstance()->changeSequence(
            chapterNumber(credit ? ChapterId::TITLE : ChapterId::WARNING));
    }
    updateList(timeTick);
    return false;
}

CStaffRoll::CStaffRoll()
    : CEndingLayerScreen(result_archive::STAFF, result_row::STAFF_LAYOUT, LAYER_ROLL) {}

bool CStaffRoll::start() {
    startLayer();
    CSoundManager::getInstance()->playBgm(STAFF_ROLL_BGM);
    return true;
}

bool CStaffRoll::update(const float timeTick) {
    // A press skips only while PLAYING, so presses during the fade do not start it again.
    if (getState() == State::PLAYING && anyButtonOn()) {
        playCursorOkSound();
        startFadeOut();
    }
    if (stepEnding()) {
        return CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::THANKS));
    }
    updateList(timeTick);
    return false;
}

CThanks::CThanks() : CScreen(1, {result_archive::THANKS}) {}

bool CThanks::start() {
    screen::addPicture(list(), result_row::THANKS_TEXTURE, PICTURE_PRIORITY);
    // The session is reset when the screen starts; endSession runs on release.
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
    // m_time grows in every state and is zeroed when the fade in ends, so SHOWING waits 3000 ms
    // from then, about 180 frames of 16.7 ms.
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
            // The short fade in is started before the chapter change.
            CGameFade::startFadeIn(LEAVE_FADE_MS);
            return CSequenceManager::getInstance()->changeSequence(
                chapterNumber(ChapterId::WARNING));
        }
        break;
    }
    updateList(timeTick);
    return false;
}
