// CTMScene: the base of every operator page and of the boot chapter's device scenes. A page is
// a task added as a child (update priority 3) of whoever opens it; it runs its own state
// machine on level 0 of its step, draws a fixed screen of text, and removes itself (main1
// answers RESULT_REMOVE) when done. Its status and result words tell the opener how it went.
// Also the page that shows one text display (CTextPage), the option-page ending that the pages
// which change settings share (COptionPageEnd) and their frame (COptionPage).
// Main thread only.
#pragma once

#include "dorvanex/flow/CStep.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CTestDisp;

class CTMScene : public ZqTask {
public:
    static constexpr uint16_t UPDATE_PRIORITY = 3;
    static constexpr uint16_t DRAW_PRIORITY = 4;

    // Step 0 at level 0, status and result -1.
    uint32_t init() override;
    int32_t getStatus() const { return m_status; }
    int32_t getResult() const { return m_result; }

protected:
    CStep m_step;
    int32_t m_status = -1;
    int32_t m_result = -1;
};

// Clears the back buffer to black (colour and depth): operator screens draw straight onto it.
void clearOperatorScreen();

// The shared ending of the pages that edit settings: the changed and saved flags, the save
// prompt and its choice, the two-second outcome and the status to show.
class COptionPageEnd {
public:
    static constexpr float OUTCOME_SECONDS = 2.0f;
    enum class Answer { NONE, SAVE, DISCARD };

    void reset();
    // EXIT: with changes, shows the prompt (NO highlighted) and answers false; without, true
    // (go to the outcome at once).
    bool exit(CTestDisp& display, bool changed);
    // A frame while the prompt is shown: red or blue toggle the choice, green answers.
    Answer prompt(CTestDisp& display, bool toggle, bool choose);
    // The same with player 1's buttons read here.
    Answer promptKeys(CTestDisp& display);
    // After a save: the status ("  NOW SAVING   " unless told) for two seconds.
    void saved(int32_t status = 2);
    // The outcome: true once it has been shown long enough (at once with nothing to show).
    bool outcome(float seconds);

    bool isPromptShown() const { return m_promptShown; }
    // The status the page passes to its display (-1 none).
    int32_t statusToShow() const { return m_statusToShow; }

private:
    bool m_changed = false;
    bool m_saved = false;
    bool m_promptShown = false;
    int32_t m_choice = 0;
    float m_timer = 0.0f;
    int32_t m_statusToShow = -1;
};

// A page that shows one text display: the screen cleared, the display drawn with whatever the
// page draws over it. The page makes the display in its own states and drops it when it leaves.
class CTextPage : public CTMScene {
public:
    CTextPage();
    ~CTextPage() override;
    void draw(float timeTick) override;

protected:
    // Drawn over the display, only while there is one.
    virtual void drawOver() const {}
    // The end of a frame the page stays in: the display (if any) shows the status (-1 none) and
    // the page is drawn. Answers 0, what main1 answers then.
    uint32_t showFrame(int32_t status);

    std::unique_ptr<CTestDisp> m_pDisplay;
};

// The frame of a page that edits settings, in four states: the page is made (SET_UP), it reads
// its keys or, while the save prompt shows, the prompt's (EDIT), the outcome is shown for its
// time (OUTCOME), then it leaves (END). The prompt's YES runs save, its NO runs discard and goes
// to the outcome. The page gives setUp (which goes to EDIT), edit, save (which goes to the
// outcome) and discard, and may draw more over its display. Every page opens with its cursor on
// its EXIT entry and drops its display at quit.
class COptionPage : public CTextPage {
public:
    explicit COptionPage(int32_t exitCursor);
    ~COptionPage() override;
    // Step 0, the cursor on EXIT and the ending cleared.
    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    int32_t getCursor() const { return m_cursor; }

protected:
    enum class PageState : int32_t { SET_UP = 0, EDIT = 1, OUTCOME = 2, END = 3 };

    virtual void setUp() = 0;
    // A frame of the page's own keys (no prompt shown).
    virtual void edit(float seconds) = 0;
    virtual void save() = 0;
    // Puts back the values the page showed on entry.
    virtual void discard() = 0;
    void toState(PageState state) { m_step.setState(static_cast<int32_t>(state)); }

    COptionPageEnd m_end;
    int32_t m_cursor = 0;

private:
    const int32_t m_exitCursor;
};

// The clear-data dialog of the statistics pages (ten lines): the question with YES and NO, the
// page's title and "CLEAR ALL DATA", the "SURE?" question with its YES and NO (drawn clear until
// shown) and the outcome line. Made with line 0 selected (help set 1) and NO chosen.
enum CLEAR_DIALOG_LINE : int32_t {
    CLEAR_DIALOG_YES = 2,
    CLEAR_DIALOG_NO = 3,
    CLEAR_DIALOG_SURE = 6,
    CLEAR_DIALOG_SURE_YES = 7,
    CLEAR_DIALOG_SURE_NO = 8,
    CLEAR_DIALOG_OUTCOME = 9,
};
std::unique_ptr<CTestDisp> makeClearDialog(const char* title, int32_t titleX);
