// The game core run whole under the framework with its own window procedure and root task,
// headless: the chapters follow one another from start-up (on drives whose clock is set, so the
// self-check passes), TEST opens the operator menu only from the attract demo, and the cancel
// key quits only a running chapter.
#include "dorvanex/app/TaskRoot.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/scene/CResourceManager.h"
#include "tests/support/GameRunOperator.h"
#include "tests/support/InputTestSupport.h"
#include "zq/system/ZqSystem_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t KEY_FRAMES = 12;
// The step while running chapters are passed through quickly (on to the attract demo, on to a
// loading chapter).
constexpr uint32_t FAST_FRAME_MS = 500;

int32_t chapter() {
    return CSequenceManager::getInstance()->getCurrentSequence();
}

uint32_t phase() {
    const CSequence* const task = CSequenceManager::getInstance()->getCurrentTask();
    return task != nullptr ? task->getPhase() : 0;
}

TEST(GameFlow, ChaptersRunFromStartUpAndTheOperatorKeysActOnlyWhenAllowed) {
    zqtest::OperatorRun run;
    run.writeFile("testmode.dat", zqtest::settingsPayload(zqtest::OperatorRun::clockSet()));
    auto since = [&run] { return run.sinceStep(); };
    // Long frames only while a chapter runs: loading and starting (the boot chapter waits for
    // the LED controller's thread) keep the normal step.
    auto fast = [](const bool on) {
        // The boot waits for the board and the LED controller in real time: normal frames there.
        const bool running = phase() == CSequence::PHASE_RUN && chapter() < 40;
        zqtest::GameRun::setStep(on && running ? FAST_FRAME_MS : zqsystem::test::DEFAULT_STEP_MS);
    };
    // The cancel key counts only while the window has the focus.
    run.then("focus the window",
             [] {
                 zqtest::pushFocus(true);
                 return true;
             })
        // The start-up hands over to the boot as soon as it runs: TEST goes on while it loads.
        .then("start-up loads", [] { return chapter() == 0; })
        .key("press TEST too early", SDL_SCANCODE_T, true)
        // The start-up hands over to the boot at once; neither opens the operator menu. TEST
        // goes up as the boot begins: held into the boot's backup step it would clear the
        // operator data.
        .then("TEST ignored",
              [&] {
                  return (since() >= KEY_FRAMES || chapter() == chapterNumber(ChapterId::BOOT)) &&
                         chapter() != TaskRoot::OPERATOR_MENU_CHAPTER;
              })
        .key("release TEST", SDL_SCANCODE_T, false)
        .then("TEST seen released", [&] { return since() >= KEY_FRAMES; })
        .then("run on to the attract demo",
              [&] {
                  fast(true);
                  return chapter() == 4 && phase() == CSequence::PHASE_RUN;
              })
        .then("back to normal frames",
              [&] {
                  fast(false);
                  return true;
              })
        .key("press TEST", SDL_SCANCODE_T, true)
        .then("operator menu opens", [] { return chapter() == TaskRoot::OPERATOR_MENU_CHAPTER; })
        .key("release TEST", SDL_SCANCODE_T, false)
        // In the menu: up from the first entry to GAME MODE, and choose it.
        .boardKeyNow("press blue", zqtest::KEY_P1_BLUE, true)
        .wait(3)
        .boardKeyNow("release blue", zqtest::KEY_P1_BLUE, false)
        .wait(3)
        .then("hold the next load",
              [] {
                  CResourceManager::getInstance()->setHoldChapterBank(true);
                  return true;
              })
        .boardKeyNow("press green", zqtest::KEY_P1_GREEN, true)
        .wait(3)
        .boardKeyNow("release green", zqtest::KEY_P1_GREEN, false)
        .then("run on to a loading chapter",
              [&] {
                  fast(true);
                  return chapter() == 2 && phase() == CSequence::PHASE_WAIT_RESOURCES;
              })
        .then("back to normal frames while loading",
              [&] {
                  fast(false);
                  return true;
              })
        .key("press cancel while loading", SDL_SCANCODE_ESCAPE, true)
        .then("cancel ignored while loading", [&] { return since() >= KEY_FRAMES; })
        .key("release cancel", SDL_SCANCODE_ESCAPE, false)
        .then("finish loading",
              [] {
                  CResourceManager::getInstance()->setHoldChapterBank(false);
                  return phase() == CSequence::PHASE_RUN;
              })
        .then("cancel seen released", [&] { return since() >= KEY_FRAMES; })
        .key("press cancel while running", SDL_SCANCODE_ESCAPE, true)
        .expectQuit();

    EXPECT_EQ(run.run(), "");
    EXPECT_EQ(run.exitStatus(), 0);
    const std::vector<int32_t> expected = {-1, 0, 41, 42, 2, 3, 4, 40, 2};
    std::vector<int32_t> seen;
    for (const zqtest::GameRun::ChapterSeen& c : run.chapters()) {
        seen.push_back(c.chapter);
    }
    // The run may end before or after the hook sees the root's first chapter.
    if (!seen.empty() && seen.front() != -1) {
        seen.insert(seen.begin(), -1);
    }
    EXPECT_EQ(seen, expected);
}

} // namespace
