// The frames around a change to a screen that the chapter before left covered by a fade-out:
// each shows the cover or the screen, never the bare background between them, and the
// screen's first frames show no stray line down a side. And the watch over every change of a
// whole play (ResultsLoopTest) finds a bare background and a band shown for one frame.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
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

// Pictures of every frame from the change to the chapter until it has run a few frames, the
// screen covered (black) before the change or not.
std::deque<zqtest::Image> framesOfChange(const int32_t chapter, const bool covered) {
    std::deque<zqtest::Image> frames;
    FrontEnd f;
    f.run.jumpTo(WARNING);
    f.run.then("the warning's fade ended", [] { return CGameFade::isFadeIdle(); });
    if (covered) {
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
        frames.emplace_back();
        f.run.picture(f.run.frames(), frames.back());
        return runs(chapter) && ++running > FRAMES_AFTER_START;
    });
    f.wait(1);
    f.expectRun();
    return frames;
}

// Pixels that differ by more than a few levels in a channel.
size_t differingPixels(const zqtest::Image& a, const zqtest::Image& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        for (const uint32_t shift : {0u, 8u, 16u}) {
            const int32_t ca = static_cast<int32_t>((a.pixels[i] >> shift) & 0xFFu);
            const int32_t cb = static_cast<int32_t>((b.pixels[i] >> shift) & 0xFFu);
            if (ca - cb > 8 || cb - ca > 8) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST(FrontEndChanges, AfterACoverEveryFrameShowsTheCoverOrTheScreenNeverTheBareBackground) {
    for (const int32_t chapter : {CONTINUE, EVENT_SELECT, TOTAL}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        // Uncovered, the change's first frame is the background alone (the chapter loads).
        const std::deque<zqtest::Image> bare = framesOfChange(chapter, false);
        ASSERT_FALSE(bare.empty());
        const zqtest::Image& background = bare.front();
        const std::deque<zqtest::Image> frames = framesOfChange(chapter, true);
        ASSERT_GT(frames.size(), FRAMES_AFTER_START);
        // The cover differs from the bare background where the background's edge bands and
        // grounds are; the screen differs where its own picture is. A frame of the bare
        // background between them differs nowhere.
        const size_t some = background.pixels.size() / 100;
        EXPECT_GT(differingPixels(frames.back(), background), background.pixels.size() / 10);
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i) + " of the change");
            EXPECT_GT(differingPixels(frames[i], background), some);
        }
        // The screen's first frames, covered before or not, show no stray line down a side.
        for (const std::deque<zqtest::Image>* const run : {&bare, &frames}) {
            for (const zqtest::Image& frame : *run) {
                EXPECT_EQ(thinLineNearEdges(frame), "");
            }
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

TEST(FrontEndChanges, TheWatchFindsABareBackgroundAndABandOfOneFrame) {
    {
        SCOPED_TRACE("the continue screen entered uncovered: its loading frames are bare");
        FrontEnd f;
        const ChangeWatch watch(f.run);
        f.run.jumpTo(WARNING);
        f.run.then("the warning's fade ended", [] { return CGameFade::isFadeIdle(); });
        f.run.then("the change", [] {
            // The background still showing the event select's ground.
            CTaskBackGround::setLayer(background_layer::EVENT, 1);
            CSequenceManager::getInstance()->changeSequence(CONTINUE);
            return true;
        });
        f.until(CONTINUE).wait(ChangeWatch::FRAMES_AFTER_START + 2);
        f.expectRun();
        EXPECT_TRUE(anyContains(watch.faults(), "the bare background"))
            << watch.framesJudged() << " " << watch.changesSeen();
    }
    {
        SCOPED_TRACE("the athletes' ground taken away for one frame: the bands show alone");
        FrontEnd f;
        const ChangeWatch watch(f.run);
        f.toCharacterSelect(false).wait(2);
        f.check("the bands' layer for the ground",
                [] { CTaskBackGround::setLayer(background_layer::SIDES, 1); });
        f.check("the ground again",
                [] { CTaskBackGround::setLayer(background_layer::CHARACTER, 1); });
        f.wait(ChangeWatch::FRAMES_AFTER_START);
        f.expectRun();
        EXPECT_TRUE(anyContains(watch.faults(), "for one frame")) << watch.faults().size();
        EXPECT_FALSE(anyContains(watch.faults(), "the bare background"));
    }
}

} // namespace
