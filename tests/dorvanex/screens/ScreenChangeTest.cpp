// The frames around a change to a menu screen, whether the chapter before left it covered or
// not: each shows the cover or the screen, never the bare background between them, and the
// screen's first frames show no stray line down a side. And the watch over every change of a
// whole play (ResultsLoopTest) finds the background drawn over the picture a screen left, the
// bare background, and a ground shown for one frame while a screen runs.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/screens/ScreenRows.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/dorvanex/screens/ScreenChanges.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace zqtest::front_end;

// Frames pictured once the new chapter runs.
constexpr uint32_t FRAMES_AFTER_START = 4;

// How the screen before stood at the change.
enum class Before {
    SHOWN,   // the warning as it shows
    COVERED, // covered (black) by a fade-out
    // The warning as it shows, and the cover the new chapter takes lifted in each frame it
    // loads: what a chapter that takes none would show.
    COVER_LIFTED,
};

// Pictures of every frame from the change to the chapter until it has run a few frames.
std::deque<zqtest::Image> framesOfChange(const int32_t chapter, const Before before) {
    std::deque<zqtest::Image> frames;
    zqtest::Image warning;
    FrontEnd f;
    f.run.jumpTo(WARNING);
    f.run.then("the warning's fade ended", [&] {
        if (!CGameFade::isFadeIdle()) {
            return false;
        }
        // Drawn, so that the screen holds the warning's picture when the change comes.
        if (before == Before::SHOWN) {
            f.run.picture(f.run.frames(), warning);
        }
        return true;
    });
    if (before == Before::COVERED) {
        f.run.then("covered", [] {
            CGameFade::startFadeOut(1);
            return true;
        });
        f.run.then("covered fully", [] { return CGameFade::isFadedOut(); });
    }
    uint32_t running = 0;
    bool changed = false;
    f.run.then("the change, frame by frame", [&] {
        if (!changed) {
            changed = true;
            CSequenceManager::getInstance()->setNextSequence(chapter);
            CSequenceManager::getInstance()->applyNextSequence();
        }
        if (before == Before::COVER_LIFTED && !runs(chapter)) {
            CGameFade::clear();
        }
        frames.emplace_back();
        f.run.picture(f.run.frames(), frames.back());
        return runs(chapter) && ++running > FRAMES_AFTER_START;
    });
    f.wait(1);
    f.expectRun();
    return frames;
}

// Every menu screen, whichever screen it follows (here the warning, shown or covered), shows
// the cover or its own picture in each frame of the change, never the bare background, and its
// first frames show no stray line down a side.
TEST(FrontEndChanges, EveryFrameOfAChangeShowsTheCoverOrTheScreenNeverTheBareBackground) {
    for (const int32_t chapter : {MODE, EVENT_SELECT, CONTINUE, TOTAL}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        // Without its cover, the change's first frame is the background alone (the chapter
        // loads).
        const std::deque<zqtest::Image> bare = framesOfChange(chapter, Before::COVER_LIFTED);
        ASSERT_FALSE(bare.empty());
        const zqtest::Image& background = bare.front();
        for (const Before before : {Before::SHOWN, Before::COVERED}) {
            SCOPED_TRACE(before == Before::SHOWN ? "after the warning shown"
                                                 : "after the warning covered");
            const std::deque<zqtest::Image> frames = framesOfChange(chapter, before);
            ASSERT_GT(frames.size(), FRAMES_AFTER_START);
            // The cover differs from the bare background where the background's edge bands
            // and grounds are; the screen differs where its own picture is. A frame of the bare
            // background between them differs nowhere.
            const size_t some = background.pixels.size() / 100;
            EXPECT_GT(differingPixels(frames.back(), background), background.pixels.size() / 10);
            for (size_t i = 0; i < frames.size(); ++i) {
                SCOPED_TRACE("frame " + std::to_string(i) + " of the change");
                EXPECT_GT(differingPixels(frames[i], background), some);
                EXPECT_EQ(thinLineNearEdges(frames[i]), "");
            }
        }
        for (const zqtest::Image& frame : bare) {
            EXPECT_EQ(thinLineNearEdges(frame), "");
        }
    }
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The continue screen shown, then left for the event select the way a continue leaves (the
// background holding the continue's leaving ground), its cover lifted in each frame it loads
// when `lifted`.
std::vector<std::string> continueToEventSelect(const bool lifted) {
    FrontEnd f;
    const ChangeWatch watch(f.run);
    f.run.jumpTo(CONTINUE);
    f.wait(ChangeWatch::FRAMES_AFTER_START + 2);
    bool changed = false;
    f.run.then("the change", [&changed, lifted] {
        if (!changed) {
            changed = true;
            CTaskBackGround::setLayer(background_layer::CONTINUE_LEAVE, 0);
            CSequenceManager::getInstance()->changeSequence(EVENT_SELECT);
        }
        if (lifted && !runs(EVENT_SELECT)) {
            CGameFade::clear();
        }
        return runs(EVENT_SELECT);
    });
    f.wait(ChangeWatch::FRAMES_AFTER_START + 2);
    f.expectRun();
    // Uncovered, the loading frames are judged against the continue's last picture.
    EXPECT_EQ(watch.heldFramesJudged() > 0, lifted);
    EXPECT_GT(watch.framesJudged(), ChangeWatch::FRAMES_AFTER_START);
    return watch.faults();
}

// A battle's continue count run out to the game over, the cover it leaves under lifted before
// each frame of the change is drawn: what the game showed when the ending screens' loading was
// left uncovered.
std::vector<std::string> battleContinueRunsOutUncovered() {
    FrontEnd f;
    f.run.beforeDraw([] {
        if (currentChapter() == GAME_OVER && !runs(GAME_OVER)) {
            CGameFade::clear();
        }
    });
    const ChangeWatch watch(f.run);
    f.check("battle, frames of 100 ms", [] {
        CGameWork::getInstance().setMode(1);
        zqtest::GameRun::setStep(100);
    });
    f.run.jumpTo(CONTINUE);
    f.until(GAME_OVER).wait(ChangeWatch::FRAMES_AFTER_START + 2);
    f.expectRun();
    EXPECT_GT(watch.heldFramesJudged(), 0u);
    return watch.faults();
}

TEST(FrontEndChanges, TheWatchFindsWhatTheBackgroundDrawsOverAHeldPictureAndABandOfOneFrame) {
    {
        SCOPED_TRACE("the event select's loading over the continue's picture, uncovered");
        const std::vector<std::string> faults = continueToEventSelect(true);
        EXPECT_TRUE(anyContains(faults, "over the picture chapter 9 left")) << faults.size();
        // The background holds the continue's leaving ground: only the picture tells.
        EXPECT_FALSE(anyContains(faults, "the bare background"));
    }
    {
        SCOPED_TRACE("the same change as the game makes it: covered");
        EXPECT_EQ(continueToEventSelect(false), std::vector<std::string>{});
    }
    {
        // The ending screens take no cover of their own: in the frame of the change the
        // background draws the menus' dark bands over the continue's red ground.
        SCOPED_TRACE("the game over's loading over the continue's picture, uncovered");
        const std::vector<std::string> faults = battleContinueRunsOutUncovered();
        EXPECT_TRUE(anyContains(faults, "(chapter 14, loading): a band")) << faults.size();
        EXPECT_TRUE(anyContains(faults, "for one frame")) << faults.size();
    }
    {
        SCOPED_TRACE("the continue screen's loading uncovered over the event select's ground");
        FrontEnd f;
        const ChangeWatch watch(f.run);
        f.run.jumpTo(WARNING);
        f.run.then("the warning's fade ended", [] { return CGameFade::isFadeIdle(); });
        bool changed = false;
        f.run.then("the change", [&changed] {
            if (!changed) {
                changed = true;
                // The background still showing the event select's ground.
                CTaskBackGround::setLayer(background_layer::EVENT, 1);
                CSequenceManager::getInstance()->changeSequence(CONTINUE);
            }
            if (!runs(CONTINUE)) {
                CGameFade::clear();
            }
            return runs(CONTINUE);
        });
        f.wait(ChangeWatch::FRAMES_AFTER_START + 2);
        f.expectRun();
        EXPECT_TRUE(anyContains(watch.faults(), "the bare background"))
            << watch.framesJudged() << " " << watch.changesSeen();
    }
    {
        // Long after the change, outside its frames: the bands show alone for one frame. The
        // event select's ground put in its place and kept is no fault.
        SCOPED_TRACE("the athletes' ground taken away for one frame while the screen runs");
        FrontEnd f;
        const ChangeWatch watch(f.run);
        f.toCharacterSelect(false).wait(3 * ChangeWatch::FRAMES_AFTER_START);
        f.check("the bands' layer for the ground",
                [] { CTaskBackGround::setLayer(background_layer::SIDES, 1); });
        f.check("the ground again",
                [] { CTaskBackGround::setLayer(background_layer::CHARACTER, 1); });
        f.wait(2 * ChangeWatch::FRAMES_AFTER_START);
        f.check("another ground, kept",
                [] { CTaskBackGround::setLayer(background_layer::EVENT, 1); });
        f.wait(2 * ChangeWatch::FRAMES_AFTER_START);
        f.expectRun();
        EXPECT_EQ(watch.faults().size(), 1u);
        EXPECT_TRUE(anyContains(watch.faults(), "(chapter " + std::to_string(CHARACTER) +
                                                    "): the background's ground changed for "
                                                    "one frame"));
    }
}

} // namespace
