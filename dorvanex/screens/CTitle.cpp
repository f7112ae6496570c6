/*
 * Runs the title screen. It plays the logo in, then waits for player 1 to start with enough
 * single-play credit, or for the idle time to run out, and leaves through a white fade to the mode
 * select or the demo loop. update reads input before its state switch, and the prompt turns from
 * insert-coin to press-start as soon as the credit is there. Each frame, render draws the panel
 * into an offscreen target, which a rect in the element list shows; the panel layer itself stays
 * hidden.
 */
#include "dorvanex/screens/CTitle.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"

namespace {

constexpr char16_t TITLE_BGM[] = u"SPCommonThemeBGM.adpcm.sound";
// The panel's render target: the screen's size, with alpha, no depth; cleared to transparent
// black so the picture shows only what the panel draws.
constexpr ZqGlTexture::FORMAT PANEL_TARGET_FORMAT = 21;
constexpr uint32_t CLEAR_TARGET = 1;
constexpr uint32_t PANEL_PICTURE_PRIORITY = 31;
constexpr char16_t TITLE_SOUND[] = u"SPCommonTitle.adpcm.sound";

// Only the single-play credit is checked, both for the prompt and for starting.
bool hasEnoughCredit() {
    return CCredit::getCreditState(CCredit::MODE_SINGLE) == CCredit::CREDIT_ENOUGH;
}

} // namespace

CTitle::CTitle() : CScreen(5, {screen_archive::TITLE}) {}

CTitle::~CTitle() {
    // releaseTarget does nothing when the target is already gone, so a release before this is
    // harmless.
    releaseTarget();
}

bool CTitle::onCreate() {
    // Clears the play state's entry words and the pending rank entries, so each visit starts
    // without the last game's entries.
    CGameWork::getInstance().clearEntryWords();
    clearPendingRankEntries();
    return true;
}

bool CTitle::start() {
    CDldFile* const layout = screen::findLayout(screen_row::TITLE_LAYOUT);
    m_pBackground = screen::addLayer(list(), layout, LAYER_BACKGROUND, 27);
    m_pLogo = screen::addLayer(list(), layout, LAYER_LOGO_IN, 28);
    m_pPrompt = screen::addLayer(list(), layout, LAYER_INSERT_COIN, 29);
    m_pPanel = screen::addLayer(list(), layout, LAYER_PANEL, 30);
    if (CDldLayer* const panel = screen::layerOf(m_pPanel); panel != nullptr) {
        // Into its target the panel draws at once, with linear filtering.
        CDldRenderInfo& info = panel->getRenderInfo();
        info.mode = (info.mode & ~(CDldRenderInfo::PATH_MASK | CDldRenderInfo::FILTER_MASK)) |
                    (CDldRenderInfo::PATH_IMMEDIATE << CDldRenderInfo::PATH_SHIFT) |
                    (1u << CDldRenderInfo::FILTER_SHIFT);
    }
    // Frees a target left from an earlier start before a new one is made.
    releaseTarget();
    m_pPanelTarget = ZqGlTexture::createRenderTarget(OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT,
                                                     PANEL_TARGET_FORMAT, false);
    // Without a target or a list the picture stays null, and render then skips the panel.
    m_pPanelPicture = m_pPanelTarget != nullptr && list() != nullptr
                          ? list()->addRect(m_pPanelTarget, 0, 0, OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT,
                                            PANEL_PICTURE_PRIORITY)
                          : nullptr;
    if (m_pPanelPicture != nullptr && m_pPanelPicture->getFrame() != nullptr) {
        m_pPanelPicture->getFrame()->show();
    }
    screen::playLoop(m_pBackground, LAYER_BACKGROUND);
    screen::show(m_pPrompt, false);
    showPanel(false);
    CCredit::setDisplay(true);
    CCredit::setCoinAccept(true);
    CSoundManager::getInstance()->playBgm(TITLE_BGM);
    m_state = State::LOGO_IN;
    return true;
}

void CTitle::releaseTarget() {
    if (m_pPanelTarget != nullptr) {
        m_pPanelTarget->release();
        m_pPanelTarget = nullptr;
    }
}

void CTitle::release() {
    // The pointers are cleared first, so render's checks skip the panel once the list is released;
    // the target is freed after the list that holds the picture showing it.
    m_pPanel = nullptr;
    m_pPanelPicture = nullptr;
    CScreen::release();
    releaseTarget();
}

void CTitle::showPanel(const bool shown) {
    // The list only advances the panel; render draws it, into the target.
    if (shown) {
        screen::playLoop(m_pPanel, LAYER_PANEL);
    }
    screen::show(m_pPanel, false);
    // Only the picture of the target shows or hides the panel.
    screen::show(m_pPanelPicture, shown);
}

void CTitle::render(const float timeTick) {
    CDldLayer* const panel = screen::layerOf(m_pPanel);
    // The target is refilled only while the picture is shown, so a hidden panel costs no draw.
    if (m_pPanelTarget != nullptr && panel != nullptr && m_pPanelPicture != nullptr &&
        m_pPanelPicture->isDrawEnabled()) {
        // The previous target is restored afterwards, so the base render below draws where it did
        // before. The target has to be filled first, because the list's picture shows it in that
        // render.
        ZqGlTexture* const previous = ::getRenderTarget();
        ::setRenderTarget(m_pPanelTarget);
        ZqGlSystem::clear(CLEAR_TARGET, 0, 1.0f, 0);
        panel->draw();
        ::setRenderTarget(previous);
    }
    CScreen::render(timeTick);
}

void CTitle::showPrompt() {
    // The new prompt blinks on in the rhythm of the one it replaces.
    CDldLayer* const layer = screen::layerOf(m_pPrompt);
    // Frame and fraction are taken only from a prompt that is playing; otherwise the new prompt
    // starts from frame 0.
    const bool playing = layer != nullptr && layer->getState() == CDldLayer::STATE_PLAYING;
    const int32_t frame = playing ? layer->getTimer().frame : 0;
    const float fraction = playing ? layer->getTimer().fraction : 0.0f;
    screen::playLoop(m_pPrompt, LAYER_PRESS_START);
    if (playing) {
        layer->setFrame(frame, fraction);
    }
    // Set once, so the credit check in update shows the prompt only once.
    m_promptShown = true;
}

void CTitle::updateInput() {
    if (!m_inputEnabled) {
        return;
    }
    // Inserted coins restart the idle count, but only while input is open.
    if (CCredit::getCoinsInserted() > 0) {
        m_idleTime = 0.0f;
    }
    // Only player 1's button 1 starts a game, and only with enough credit; otherwise, once
    // IDLE_LIMIT_MS has passed with no coin, the title leaves for the demo loop.
    if (isPlayerButtonOn(0, CInputManager::BUTTON_1) && hasEnoughCredit()) {
        playCursorOkSound();
        CSoundManager::getInstance()->stopBgm(BGM_STOP_MS);
        CGameWork::getInstance().setEntryState(0, 1);
        m_next = chapterNumber(ChapterId::SELECT_MODE);
    } else if (m_idleTime >= IDLE_LIMIT_MS) {
        CSoundManager::getInstance()->stopBgm(BGM_STOP_MS);
        m_next = chapterNumber(ChapterId::DEMO_LOOP);
    } else {
        return;
    }
    m_inputEnabled = false;
    m_state = State::LEAVE;
}

bool CTitle::update(const float timeTick) {
    // The idle time counts from the first frame, the logo's frames included.
    m_idleTime += timeTick;
    updateInput();
    switch (m_state) {
    case State::LOGO_IN:
        // The first update starts the logo and its sound; the indicator shows from here until
        // LEAVE.
        m_indicatorShown = true;
        screen::playOnce(m_pLogo, LAYER_LOGO_IN);
        screen::playSe(TITLE_SOUND);
        m_state = State::LOGO;
        break;
    case State::LOGO:
        if (screen::isEnded(m_pLogo)) {
            screen::playLoop(m_pLogo, LAYER_LOGO);
            screen::playLoop(m_pBackground, LAYER_BACKGROUND);
            if (hasEnoughCredit()) {
                showPrompt();
            } else {
                screen::playLoop(m_pPrompt, LAYER_INSERT_COIN);
            }
            showPanel(true);
            m_state = State::WAITING;
        }
        break;
    case State::WAITING:
        // Input opens on the frame after WAITING is reached, because updateInput ran before this
        // switch.
        m_inputEnabled = true;
        break;
    case State::LEAVE:
        screen::playOnce(m_pLogo, LAYER_LOGO_OUT);
        screen::show(m_pPrompt, false);
        showPanel(false);
        m_indicatorShown = false;
        CGameFade::startFadeOutColor(CGameFade::COLOR_WHITE, LEAVE_FADE_MS);
        screen::playSe(screen::SOUND_CHANGE_MENU);
        m_state = State::LEAVING;
        break;
    case State::LEAVING:
        // Both the logo's exit and the white fade must end first; on the frame of the change, the
        // list is not updated.
        if (screen::isEnded(m_pLogo) && CGameFade::isFadedOut()) {
            return CSequenceManager::getInstance()->changeSequence(m_next);
        }
        break;
    }
    // The prompt turns to "press start" as soon as the credit is there.
    if (!m_promptShown && hasEnoughCredit() && m_state != State::LEAVING) {
        // By now LEAVE has already moved to LEAVING in the switch, so a prompt hidden there is not
        // shown again.
        showPrompt();
    }
    if (COfflineNotice* const notice = getNetworkIndicator(); notice != nullptr) {
        notice->update(timeTick);
    }
    updateList(timeTick);
    return false;
}

void CTitle::renderOver() {
    if (COfflineNotice* const notice = getNetworkIndicator();
        notice != nullptr && m_indicatorShown) {
        notice->draw();
    }
}
