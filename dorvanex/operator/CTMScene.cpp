/*
 * Implements the shared frame of the operator pages. The base init resets the step and the status
 * words, and CTextPage clears the screen and draws its display. COptionPage drives a page through
 * set-up, editing, the save prompt and the outcome, keeping the ending's flags, choice and timer
 * in COptionPageEnd. makeClearDialog builds the ten-line clear-data dialog.
 */
#include "dorvanex/operator/CTMScene.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/operator/CTestDisp.h"
#include "zq/zq.h"

#include <iterator>
#include <string>

uint32_t CTMScene::init() {
    ZqTask::init();
    // Level 0 starts at state 0, which each page's main1 reads as its set-up state.
    m_step.setStateAt(0, 0);
    m_status = -1;
    m_result = -1;
    return 0;
}

void clearOperatorScreen() {
    setRenderTarget(nullptr);
    // Target and depth (bits 1 and 2 of the clear flags).
    ZqGlSystem::clear(1u | 2u, 0xFF000000u, 1.0f, 0);
}

CTextPage::CTextPage() = default;

CTextPage::~CTextPage() = default;

void CTextPage::draw(float) {
    clearOperatorScreen();
    if (m_pDisplay) {
        m_pDisplay->draw();
        // drawOver runs after the display, so a page's extras sit on top of the text.
        drawOver();
    }
}

uint32_t CTextPage::showFrame(const int32_t status) {
    if (m_pDisplay) {
        m_pDisplay->setStatus(status);
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void COptionPageEnd::reset() {
    *this = COptionPageEnd{};
}

bool COptionPageEnd::exit(CTestDisp& display, const bool changed) {
    if (!changed) {
        return true;
    }
    m_changed = true;
    m_promptShown = true;
    // Choice 0 is NO. m_changed is set so the outcome still runs its full time even when the
    // answer is NO.
    m_choice = 0;
    display.setPrompt(true);
    display.setPromptChoice(0);
    return false;
}

COptionPageEnd::Answer COptionPageEnd::prompt(CTestDisp& display, const bool toggle,
                                              const bool choose) {
    if (toggle) {
        // Toggle is checked first: a frame with both a toggle and BUTTON_1 only flips the choice.
        m_choice = m_choice == 0 ? 1 : 0;
        display.setPromptChoice(m_choice);
        return Answer::NONE;
    }
    if (!choose) {
        return Answer::NONE;
    }
    m_promptShown = false;
    display.setPrompt(false);
    // NO (0) shows status 1 and YES (1) shows status 2, the same default that saved uses.
    m_statusToShow = m_choice + 1;
    return m_choice > 0 ? Answer::SAVE : Answer::DISCARD;
}

COptionPageEnd::Answer COptionPageEnd::promptKeys(CTestDisp& display) {
    const bool toggle = isPlayerButtonOn(0, CInputManager::BUTTON_2) ||
                        isPlayerButtonOn(0, CInputManager::BUTTON_0);
    return prompt(display, toggle, isPlayerButtonOn(0, CInputManager::BUTTON_1));
}

void COptionPageEnd::saved(const int32_t status) {
    m_saved = true;
    m_statusToShow = status;
}

bool COptionPageEnd::outcome(const float seconds) {
    if (!m_saved && !m_changed) {
        // With nothing changed and nothing saved the page leaves at once. Otherwise each frame's
        // seconds add up, so about 120 frames of 0.0167 s reach 2.0 s.
        return true;
    }
    m_timer += seconds;
    return m_timer >= OUTCOME_SECONDS;
}

COptionPage::COptionPage(const int32_t exitCursor)
    : m_cursor(exitCursor), m_exitCursor(exitCursor) {}

COptionPage::~COptionPage() = default;

uint32_t COptionPage::init() {
    CTMScene::init();
    m_cursor = m_exitCursor;
    m_end.reset();
    return 0;
}

void COptionPage::quit() {
    m_pDisplay.reset();
    m_status = -1;
}

uint32_t COptionPage::main1(const float timeTick) {
    // timeTick is in milliseconds: 16.7 becomes 0.0167 s for edit and for the outcome timer.
    const float seconds = timeTick * 0.001f;
    switch (static_cast<PageState>(m_step.getState())) {
    case PageState::SET_UP:
        setUp();
        break;
    case PageState::EDIT:
        if (!m_end.isPromptShown()) {
            edit(seconds);
            break;
        }
        // With the prompt up, the page's own keys are not read; only the prompt's answer is acted
        // on.
        switch (m_end.promptKeys(*m_pDisplay)) {
        case COptionPageEnd::Answer::SAVE:
            save();
            break;
        case COptionPageEnd::Answer::DISCARD:
            // DISCARD moves to the outcome here, while SAVE leaves the state change to the page's
            // save.
            discard();
            toState(PageState::OUTCOME);
            break;
        case COptionPageEnd::Answer::NONE:
            break;
        }
        break;
    case PageState::OUTCOME:
        if (m_end.outcome(seconds)) {
            toState(PageState::END);
        }
        break;
    case PageState::END:
    default:
        // The task tree calls quit, which tears the page down.
        return RESULT_REMOVE;
    }
    // Every frame that stays on the page shows the ending's status and queues a draw.
    return showFrame(m_end.statusToShow());
}

std::unique_ptr<CTestDisp> makeClearDialog(const char* const title, const int32_t titleX) {
    // Each question ends in a slash; its YES and NO are placed on either side of that slash as
    // the line font measures it, so neither answer runs into the question or the other answer.
    constexpr const char* QUESTION = "DO YOU WANT TO CLEAR ALL DATA?          /";
    constexpr const char* SURE = "SURE?          /";
    constexpr int32_t GAP = 6;
    // slashAt measures the text up to the last slash and adds the line's x. For example, a prefix
    // 300 wide at x 345 puts the slash at 645; with YES 30 wide, YES starts at 609 and NO at 645
    // plus the slash width plus 6.
    const auto slashAt = [](const char* const text, const int32_t x) {
        const std::string line(text);
        return x + testTextWidth(line.substr(0, line.rfind('/')).c_str());
    };
    const int32_t questionSlash = slashAt(QUESTION, 345);
    const int32_t sureSlash = slashAt(SURE, 458);
    const int32_t slashWidth = testTextWidth("/");
    const int32_t yesWidth = testTextWidth("YES");
    const TestLineDesc lines[] = {
        {"", 0, 0, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
        {QUESTION, 345, 136, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
        {"YES",
         questionSlash - GAP - yesWidth,
         136,
         18,
         TEST_WHITE,
         {},
         {},
         TestLineKind::PLAIN,
         0},
        {"NO",
         questionSlash + slashWidth + GAP,
         136,
         18,
         TEST_WHITE,
         {},
         {},
         TestLineKind::PLAIN,
         0},
        {title, titleX, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
        {"CLEAR ALL DATA", 449, 86, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
        {SURE, 458, 172, 18, TEST_CLEAR, {}, {}, TestLineKind::PLAIN, 0},
        {"YES", sureSlash - GAP - yesWidth, 172, 18, TEST_CLEAR, {}, {}, TestLineKind::PLAIN, 0},
        {"NO", sureSlash + slashWidth + GAP, 172, 18, TEST_CLEAR, {}, {}, TestLineKind::PLAIN, 0},
        {"", 462, 597, 24, TEST_RED, {}, {}, TestLineKind::PLAIN, 0},
    };
    auto dialog = std::make_unique<CTestDisp>(static_cast<int32_t>(std::size(lines)), lines);
    dialog->select(0);
    dialog->setColor(CLEAR_DIALOG_NO, TEST_RED);
    return dialog;
}
