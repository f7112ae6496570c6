/*
 * Runs the ROM check page through four states. The first frame builds the text lines, four bar
 * sprites and the checker. Each later frame steps the checker once, until a verdict or an abort
 * moves the page to a result that waits for the first player's BUTTON_1, after which the page
 * quits and asks to be removed. The bar widths, percentage, verdict and elapsed-time lines are all
 * rebuilt from m_progress, m_verdict and the start and end times. check() and result() therefore
 * only set those values and call updateBar(), showVerdict() and showElapsed().
 */
#include "dorvanex/operator/CSceneTestRomCheck.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/RomCheck.h"
#include "dorvanex/scene/CSPSprite.h"
#include "zq/platform/os/calendar.h"

#include <algorithm>
#include <cstdio>

namespace {

enum LINE : int32_t {
    LINE_ABORT_HELP,
    LINE_EXIT_HELP,
    LINE_DRIVE,
    LINE_VERDICT,
    LINE_PERCENT,
    LINE_TITLE,
    LINE_ELAPSED,
    NR_LINES
};

// Indexed by the LINE enum, so the entries must stay in its order; the percentage and elapsed
// lines start at 0% and 00:00:00 until their first update.
constexpr TestLineDesc LINES[NR_LINES] = {
    {"", 480, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 10},
    {"", 480, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 2},
    {"%s", 420, 250, 18, TEST_WHITE, TestArg::str("HD D:"), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%s", 520, 250, 18, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 2},
    {"%3d%%", 800, 309, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"          ROM CHECK", 431, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"%s", 650, 210, 18, TEST_WHITE, TestArg::str("00:00:00"), {}, TestLineKind::FORMAT_TEXT, 0},
};

struct Verdict {
    const char* text;
    uint32_t colour;
};
// Indexed directly by m_verdict, so each VERDICT value is a position here: 3 gives "---" while
// running, 4 a green OK, and 5 and 6 a red BAD and ABORTED.
constexpr Verdict VERDICTS[] = {
    {"", TEST_WHITE},   {".", TEST_WHITE}, {"..", TEST_WHITE},    {"---", TEST_WHITE},
    {"OK", TEST_GREEN}, {"BAD", TEST_RED}, {"ABORTED", TEST_RED},
};

enum BAR : size_t { BAR_FRAME, BAR_GROUND, BAR_RUNNING, BAR_RESULT };
// Position, size and colour (ARGB) of each bar sprite.
struct BarDesc {
    float x, y, width, height;
    uint32_t colour;
};
constexpr uint32_t GREY_65 = 0xFFA5A5A5u; // 0.65 of full
constexpr uint32_t GREY_70 = 0xFFB2B2B2u; // 0.7 of full
// Indexed by BAR: the frame extends 4 px past the black ground on every side (246 + 508 = 250 +
// 500 + 4), and both fills start at width 0 at the ground's corner, so a full fill exactly covers
// the ground.
constexpr BarDesc BARS[4] = {
    {246.0f, 296.0f, 508.0f, 48.0f, GREY_65},
    {250.0f, 300.0f, 500.0f, 40.0f, TEST_BLACK},
    {250.0f, 300.0f, 0.0f, 40.0f, GREY_70},
    {250.0f, 300.0f, 0.0f, 40.0f, TEST_GREEN},
};

// Whole seconds from the calendar clock, so the elapsed line has no finer resolution.
int64_t nowSeconds() {
    return zqp::calendarMilliseconds() / 1000;
}

enum class PageState : int32_t { SET_UP = 0, CHECK = 1, RESULT = 2, END = 3 };

} // namespace

CSceneTestRomCheck::CSceneTestRomCheck() = default;

CSceneTestRomCheck::~CSceneTestRomCheck() {
    destroyRomChecker();
}

uint32_t CSceneTestRomCheck::init() {
    CTMScene::init();
    m_progress = 0.0f;
    m_tickTimer = 0.0f;
    m_finished = false;
    m_verdict = VERDICT_NONE;
    return 0;
}

void CSceneTestRomCheck::release() {
    destroyRomChecker();
    for (auto& bar : m_pBars) {
        bar.reset();
    }
    m_pDisplay.reset();
}

void CSceneTestRomCheck::quit() {
    release();
    m_status = -1;
}

// Runs once from SET_UP. The checker is created before the first updateBar(), so the bar starts
// empty at 0%, and the start and end times are equal, so an immediate abort shows 00:00:00.
void CSceneTestRomCheck::setUp() {
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, LINES);
    m_pDisplay->select(LINE_ABORT_HELP);
    for (size_t i = 0; i < m_pBars.size(); ++i) {
        m_pBars[i] = std::make_unique<CSPSprite2D>(1.0f, 1.0f);
        m_pBars[i]->setCenter(0.0f, 0.0f);
        m_pBars[i]->setPosition(BARS[i].x, BARS[i].y);
        m_pBars[i]->setSize(BARS[i].width, BARS[i].height);
        m_pBars[i]->setColor32(BARS[i].colour);
    }
    createRomChecker();
    updateBar(false, 0.0f);
    m_startTime = nowSeconds();
    m_endTime = m_startTime;
    m_finished = false;
    m_step.setState(static_cast<int32_t>(PageState::CHECK));
}

void CSceneTestRomCheck::updateBar(const bool running, const float progress) {
    m_pBars[BAR_RUNNING]->setVisible(running);
    m_pBars[BAR_RESULT]->setVisible(!running);
    // The checker's progress passes 10000 when files are larger than listed: the bar stops at
    // its frame and the percentage at 100.
    const float shown = std::clamp(progress, 0.0f, static_cast<float>(ROM_PROGRESS_FULL));
    // With full at 10000, as the comment above states, progress 2500 gives a width of 500 / 10000
    // x 2500 = 125 and shows 25%; progress 12000 is clamped to 10000, giving 500 and 100%.
    m_barWidth = BAR_WIDTH / static_cast<float>(ROM_PROGRESS_FULL) * shown;
    // Only the fill made visible is resized; the hidden one keeps its old width until it is
    // chosen.
    m_pBars[running ? BAR_RUNNING : BAR_RESULT]->setSize(m_barWidth, BARS[BAR_RUNNING].height);
    TestLineDesc percent = LINES[LINE_PERCENT];
    percent.arg1 = TestArg::num(static_cast<int32_t>(shown) / 100);
    m_pDisplay->setupItem(LINE_PERCENT, percent);
}

void CSceneTestRomCheck::showVerdict() {
    TestLineDesc line = LINES[LINE_VERDICT];
    line.arg1 = TestArg::str(VERDICTS[m_verdict].text);
    line.colour = VERDICTS[m_verdict].colour;
    m_pDisplay->setupItem(LINE_VERDICT, line);
}

void CSceneTestRomCheck::showElapsed() {
    // Once finished, the frozen end time is used, otherwise the current time; the max with 0 keeps
    // a clock that goes backwards from printing negative fields. For example, 3725 s prints
    // 01:02:05, and hours wrap at 24, so 90000 s prints 01:00:00.
    const int64_t elapsed =
        std::max<int64_t>(0, (m_finished ? m_endTime : nowSeconds()) - m_startTime);
    char text[16] = {};
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(elapsed / 3600 % 24),
                  static_cast<int>(elapsed / 60 % 60), static_cast<int>(elapsed % 60));
    TestLineDesc line = LINES[LINE_ELAPSED];
    line.arg1 = TestArg::str(text);
    m_pDisplay->setupItem(LINE_ELAPSED, line);
}

void CSceneTestRomCheck::check(const float seconds) {
    // An answer of -1 gives BAD and 2 gives OK; any other answer keeps the check running.
    const int32_t step = stepRomCheck();
    if (step == -1) {
        m_verdict = VERDICT_BAD;
        m_pBars[BAR_RESULT]->setColor32(TEST_RED);
    } else {
        m_progress = static_cast<float>(getRomCheckProgress());
        if (step == 2) {
            m_verdict = VERDICT_OK;
        }
    }
    // These two endings leave m_finished and m_endTime as they were; result() never calls
    // showElapsed(), so the elapsed line keeps the value shown on the last running frame.
    if (step == -1 || step == 2) {
        m_pDisplay->select(LINE_EXIT_HELP);
        m_step.setState(static_cast<int32_t>(PageState::RESULT));
        return;
    }
    m_tickTimer += seconds;
    // The bar and verdict are refreshed only every TICK_SECONDS, while the elapsed time updates
    // each frame; setting VERDICT_RUNNING here replaces the blank verdict with "---".
    if (m_tickTimer >= TICK_SECONDS) {
        updateBar(true, m_progress);
        m_verdict = VERDICT_RUNNING;
        showVerdict();
        m_tickTimer = 0.0f;
    }
    showElapsed();
    if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        // Only the check's own answer 2 says every file matched: a full bar may still wait
        // for its last comparison.
        m_verdict = VERDICT_ABORTED;
        m_pBars[BAR_RESULT]->setColor32(GREY_70);
        m_endTime = nowSeconds();
        m_finished = true;
        m_step.setState(static_cast<int32_t>(PageState::RESULT));
    }
}

void CSceneTestRomCheck::result() {
    // Switches to the result fill, whose colour check() chose: green by default, red on BAD, grey
    // on abort; the progress is truncated to a whole number first.
    updateBar(false, static_cast<float>(static_cast<int32_t>(m_progress)));
    showVerdict();
    m_pDisplay->select(LINE_EXIT_HELP);
    if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        m_step.setState(static_cast<int32_t>(PageState::END));
    }
}

uint32_t CSceneTestRomCheck::main1(const float timeTick) {
    switch (static_cast<PageState>(m_step.getState())) {
    case PageState::SET_UP:
        setUp();
        break;
    case PageState::CHECK:
        // timeTick is scaled by 0.001 before check() adds it to the tick timer compared with
        // TICK_SECONDS.
        check(timeTick * 0.001f);
        break;
    case PageState::RESULT:
        result();
        break;
    case PageState::END:
    default:
        quit();
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void CSceneTestRomCheck::drawOver() const {
    for (const auto& bar : m_pBars) {
        if (bar->isVisible()) {
            bar->draw();
        }
    }
}
