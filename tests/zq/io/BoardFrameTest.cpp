// The board inside the framework's frame: the watchdog sent every 100 ms of frame time,
// cabinet switches reaching a virtual input's buttons, and fixed-step frames that wait for a
// slow board thread rather than time it out.
#include "zq/io/ZqMarlox4.h"
#include "zq/platform/hid/hid_test.h"
#include "zq/system/ZqSystem.h"
#include "zq/system/ZqSystem_test.h"
#include "zq/u/vinput/ZquVirtualInput.h"

#include "tests/support/FrameScript.h"

#include <gtest/gtest.h>

namespace {

namespace sim = zqp::hid::test;

TEST(BoardFrame, WatchdogAndSwitchesThroughTheFrame) {
    zqtest::FrameScript s;
    ZquVirtualInput* vi = nullptr;
    s.then("open",
           [&] {
               // Nothing is drawn: the frames only carry the controllers' work.
               ZqSystem::setRenderEnable(false);
               sim::reset();
               sim::setManualClock(true);
               ZqMarlox4::init();
               ZqMarlox4::setWatchDogTimer(3);
               vi = ZquVirtualInput::create(4, 2, 0, 0);
               EXPECT_NE(vi, nullptr);
               if (vi != nullptr) {
                   // Player 1's first button is input 5 of the board.
                   vi->assignButtonByDeviceNr(2, 5, 1);
               }
               return true;
           })
        .then("watchdog",
              [&] {
                  const sim::Seen seen = sim::seen();
                  return seen.nrWatchDogs >= 2 && seen.watchDogSec == 3;
              })
        .then("press",
              [&] {
                  sim::setSwitches(0, 0x20, true);
                  return true;
              })
        .then("pressed", [&] { return vi != nullptr && vi->getButton(1) == 1; })
        .then("release",
              [&] {
                  sim::setSwitches(0, 0x20, false);
                  return true;
              })
        .then("released", [&] { return vi != nullptr && vi->getButton(1) == 0; })
        .then("close", [&] {
            if (vi != nullptr) {
                vi->release();
            }
            // Watchdog commands keep coming: ready or busy, never failed.
            EXPECT_LE(ZqMarlox4::getState(), ZqMarlox4::STATE_BUSY);
            EXPECT_TRUE(ZqMarlox4::quit());
            return true;
        });
    const std::string failed = s.run("board");
    ZqSystem::setRenderEnable(true);
    EXPECT_EQ(failed, "");
}

// Fixed-step frames outrun real time: without waiting for the board thread, a frame loop spends
// the 5 s command time-out in a fraction of a second while a slow bus is still opening the board.
// A board that answers is waited for; an unplugged one still times out by frame time.
TEST(BoardFrame, FixedStepFramesWaitForASlowBoardButTimeOutAMissingOne) {
    constexpr uint32_t STEP_MS = 16;
    constexpr uint32_t LATENCY_MS = 40;
    const struct {
        const char* name;
        bool present;
        ZqMarlox4::STATE outcome;
        uint32_t maxFrames;
    } cases[] = {
        // Opening takes seven exchanges of 40 ms; every frame lets a whole pass finish.
        {"slow board", true, ZqMarlox4::STATE_READY, 20},
        // 5,000 ms of 16 ms frames, and a few more.
        {"unplugged", false, ZqMarlox4::STATE_TIMEOUT, 5000 / STEP_MS + 5},
    };
    zqsystem::test::setFixedStep(STEP_MS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zqtest::FrameScript s;
        uint32_t start = 0;
        bool timedOut = false;
        s.then("command",
               [&] {
                   ZqSystem::setRenderEnable(false);
                   sim::reset();
                   sim::setManualClock(true);
                   sim::setLatency(LATENCY_MS);
                   sim::setPresent(c.present);
                   ZqMarlox4::init();
                   EXPECT_NE(ZqMarlox4::setOutputStart(0x00FF), 0u);
                   start = s.frame();
                   return true;
               })
            .then("settled",
                  [&] {
                      const ZqMarlox4::STATE state = ZqMarlox4::getState();
                      timedOut = timedOut || state == ZqMarlox4::STATE_TIMEOUT;
                      return state == c.outcome || s.frame() - start > c.maxFrames;
                  })
            .then("close", [&] {
                EXPECT_EQ(ZqMarlox4::getState(), c.outcome);
                EXPECT_LE(s.frame() - start, c.maxFrames + 1);
                EXPECT_TRUE(ZqMarlox4::quit());
                return true;
            });
        EXPECT_EQ(s.run("board"), "");
        EXPECT_EQ(timedOut, !c.present);
        if (c.present) {
            EXPECT_EQ(sim::seen().outputWord, 0x00FF);
        }
    }
    sim::reset();
    zqsystem::test::setFixedStep(0);
    ZqSystem::setRenderEnable(true);
}

} // namespace
