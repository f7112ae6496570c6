/*
 * Runs ZqSystem::go end to end with a root task whose init, frame and draw hooks are lambdas, and
 * checks frame timing, tick clamping, close requests, failure codes, rendering, window size limits
 * and single-instance start-up. Most tests first install a zqtest::FakeClock, so frame times come
 * from a clock the test can advance. A test ends the loop by calling ZqSystem::quit from a hook,
 * or by throwing from one and reading the code through goThrows. Each go call gets an
 * instance-lock name built from a tag and the process id. The two second-start tests fork a first
 * instance, sync with it over a pipe, and rely on ChildGuard to kill it on any early exit.
 */
#include "zq/file/ZqFile.h"
#include "zq/platform/instance/instance.h"
#include "zq/platform/window/window.h"
#include "zq/system/ZqError.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "tests/support/FakeClock.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A root task driven by a function called from main1 with the frame number (0-based).
class ScriptRoot : public ZqTask {
public:
    // Optional hooks. An empty one is skipped, and an empty onInit makes init report 0.
    std::function<uint32_t()> onInit;
    std::function<void(uint32_t frame, float step)> onFrame;
    std::function<void()> onDraw;
    // Set by quit, so a test can check that go's shut-down reached the task even when go threw.
    bool quitCalled = false;
    // Counts completed main1 calls. onFrame sees the value before the increment, so the first
    // frame is 0. A frame whose hook throws is not counted.
    uint32_t frames = 0;

    uint32_t init() override { return onInit ? onInit() : 0; }
    void quit() override { quitCalled = true; }
    uint32_t main1(const float step) override {
        if (onFrame) {
            onFrame(frames, step);
        }
        ++frames;
        return 0;
    }
    void draw(float) override {
        if (onDraw) {
            onDraw();
        }
    }
};

// A mutex name of this test process, so parallel test processes do not meet.
std::u16string uniqueName(const char* tag) {
    // Appending the pid keeps concurrent test processes on distinct names. Widening byte by byte
    // into UTF-16 is exact because tags and digits are ASCII.
    const std::string s = std::string("zq test ") + tag + " " + std::to_string(getpid());
    return std::u16string(s.begin(), s.end());
}

// Kills and reaps a forked first instance however the test ends, so a failed check or an
// exception never leaves it running (it would hold the test's output open).
struct ChildGuard {
    // A value of 0 or less disarms the guard. A test that reaps the child itself sets it to 0, so
    // the destructor does not signal a process already reaped.
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0) {
            // SIGKILL cannot be ignored, and waitpid then reaps the child so no zombie remains.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Returns go's own result; any exception go throws propagates to the caller.
int runGo(ScriptRoot& root, const char* tag, const uint16_t w = 320, const uint16_t h = 240) {
    const std::u16string name = uniqueName(tag);
    return ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, w, h, u"zq test", false, &root,
                        name.c_str());
}

// Runs go and returns the code it threw, or ~0u when it returned.
uint32_t goThrows(ScriptRoot& root, const char* tag, const uint16_t w = 320,
                  const uint16_t h = 240) {
    // Only an unsigned throw is caught; any other exception type escapes to gtest and fails the
    // test. Because ~0u marks a normal return, a case that expects go to return lists ~0u as its
    // code.
    try {
        runGo(root, tag, w, h);
    } catch (const unsigned code) {
        return code;
    }
    return ~0u;
}

// Frame 20 calls quit, so at least 21 frames run. Inside each frame, the float step must equal
// getTimeTickFloat and the frame count must equal the 0-based index.
TEST(ZqSystem, FramesStartNineMillisecondsApartAndQuitEndsWithZero) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot root;
    std::vector<uint32_t> times, ticks;
    root.onFrame = [&](const uint32_t frame, const float step) {
        times.push_back(ZqSystem::getFrameTime());
        ticks.push_back(ZqSystem::getTimeTick());
        EXPECT_EQ(step, ZqSystem::getTimeTickFloat());
        EXPECT_EQ(ZqSystem::getFrameCount(), frame);
        if (frame == 20) {
            ZqSystem::quit();
        }
    };
    EXPECT_EQ(runGo(root, "frames"), 0);
    ASSERT_GE(times.size(), 21u);
    EXPECT_TRUE(root.quitCalled);
    for (size_t i = 1; i < times.size(); ++i) {
        // Frame starts must be at least 9 ms apart. Each tick must equal that gap: frame times
        // 5000 and 5009 give a tick of 9.
        EXPECT_GE(times[i] - times[i - 1], 9u) << "frame " << i;
        EXPECT_EQ(ticks[i], times[i] - times[i - 1]);
    }
}

TEST(ZqSystem, CallbackRewritesTickBeforeClampAndLongPauseIsClamped) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot root;
    std::vector<float> steps;
    std::vector<uint32_t> times;
    // Counts its calls through arg and rewrites every tick to 0.
    ZqSystem::TimeTickCallback zero = [](uint32_t& tick, void* arg) {
        ++*static_cast<int*>(arg);
        tick = 0;
    };
    int calls = 0;
    root.onFrame = [&](const uint32_t frame, const float step) {
        steps.push_back(step);
        times.push_back(ZqSystem::getFrameTime());
        // Installed during frame 1, it runs for the ticks of frames 2 and 3, which makes calls 2.
        // It is removed in frame 3, before frame 4's tick is taken.
        if (frame == 1) {
            ZqSystem::setTimeTickCallback(zero, &calls);
        } else if (frame == 3) {
            ZqSystem::setTimeTickCallback(nullptr, nullptr);
            // The 3000 ms jump lands in frame 4's tick. With no callback installed it is clamped
            // to a step of 1000, while getFrameTime still moves by the full 3000.
            zqtest::FakeClock::advance(3000);
        } else if (frame == 5) {
            ZqSystem::quit();
        }
    };
    EXPECT_EQ(runGo(root, "callback"), 0);
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(steps[2], 1.0f) << "a tick of 0 from the callback reaches the tasks as 1";
    EXPECT_EQ(steps[3], 1.0f);
    EXPECT_EQ(steps[4], 1000.0f) << "a 3 s pause is clamped";
    EXPECT_GE(times[4] - times[3], 3000u) << "the frame clock keeps real time";
}

// Two close requests raised in frame 2 must show as one detection, and only in frame 3. The flag
// is seen in the frame after it is raised and is not seen again after that.
TEST(ZqSystem, CloseRequestRaisedTwiceIsSeenInExactlyOneFrame) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot root;
    std::vector<uint32_t> seen;
    root.onFrame = [&](const uint32_t frame, float) {
        if (ZqSystem::isCloseDestroyMessageDetected()) {
            seen.push_back(frame);
        }
        if (frame == 2) {
            ZqSystem::winProcCloseDestroy(0, 0);
            ZqSystem::winProcCloseDestroy(0, 0);
        }
        if (frame == 6) {
            ZqSystem::quit();
        }
    };
    EXPECT_EQ(runGo(root, "close"), 0);
    EXPECT_EQ(seen, (std::vector<uint32_t>{3}));
}

// An unsigned thrown in frame 3 must leave go unchanged, after quit has run on the task.
TEST(ZqSystem, FailureCodeFromTaskEndsGoAfterFullShutdown) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot root;
    root.onFrame = [](const uint32_t frame, float) {
        if (frame == 3) {
            throw 0x2000ABCDu;
        }
    };
    EXPECT_EQ(goThrows(root, "failure"), 0x2000ABCDu);
    EXPECT_TRUE(root.quitCalled) << "tasks are stopped by the shut-down";
    EXPECT_EQ(root.frames, 3u) << "no frame runs after the failure in frame 3";
}

TEST(ZqSystem, ShutDownStopsEveryGroupAfterAFailingOne) {
    // The tasks end first; a code thrown there must not leave the later groups running.
    struct Root : ScriptRoot {
        void quit() override {
            ScriptRoot::quit();
            throw 77u;
        }
    } root;
    // Quitting from init means no frame runs: go goes straight to shut-down, where quit throws 77.
    root.onInit = [] {
        ZqSystem::quit();
        return 0u;
    };
    EXPECT_EQ(goThrows(root, "quitall"), 77u);
    EXPECT_TRUE(root.quitCalled);
    EXPECT_FALSE(ZqFile::isWorkerAlive()) << "the file worker is stopped as well";
}

TEST(ZqSystem, OtherExceptionsBecomeTheirCodes) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot other, memory;
    other.onFrame = [](uint32_t, float) { throw std::runtime_error("x"); };
    memory.onFrame = [](uint32_t, float) { throw std::bad_alloc(); };
    // Exceptions that are not unsigned come out of go as fixed codes: 0xF00 for a runtime_error
    // and 0xFFF for bad_alloc.
    EXPECT_EQ(goThrows(other, "other"), 0xF00u);
    EXPECT_EQ(goThrows(memory, "memory"), 0xFFFu);
}

TEST(ZqSystem, RefusingRootThrows48AfterShutdown) {
    ScriptRoot root;
    // RESULT_REMOVE from the root's init counts as a refusal. go still runs quit on the task
    // before throwing 48.
    root.onInit = [] { return ZqTask::RESULT_REMOVE; };
    EXPECT_EQ(goThrows(root, "refuse"), 48u);
    EXPECT_TRUE(root.quitCalled);
}

TEST(ZqSystem, RenderingDisabledDrawsNothing) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot root;
    int draws = 0;
    root.onDraw = [&] { ++draws; };
    root.onFrame = [&](const uint32_t frame, float) {
        // A draw task is registered every frame, but rendering is off from frame 0, so onDraw
        // never runs and the measured draw-task time stays at 1 or less.
        root.addDrawTask(10, 0.0f);
        if (frame == 0) {
            ZqSystem::setRenderEnable(false);
        }
        if (frame == 10) {
            ZqSystem::quit();
        }
    };
    EXPECT_EQ(runGo(root, "norender"), 0);
    // The switch is set through a static call, so it is restored here for the tests that follow.
    ZqSystem::setRenderEnable(true);
    EXPECT_EQ(draws, 0);
    EXPECT_LE(ZqSystem::getDrawTaskTime(), 1u);
}

TEST(ZqSystem, RenderingDrawsRegisteredTasksEachFrame) {
    const zqtest::FakeClock clock(5000, 1);
    ScriptRoot root;
    int draws = 0;
    root.onDraw = [&] { ++draws; };
    root.onFrame = [&](const uint32_t frame, float) {
        // Registering on frames 0, 2, 4, 6 and 8 of frames 0 to 9 must give exactly 5 draws, so a
        // registration covers one frame's draw only.
        if (frame % 2 == 0) {
            root.addDrawTask(10, 0.0f);
        }
        if (frame == 9) {
            ZqSystem::quit();
        }
    };
    EXPECT_EQ(runGo(root, "render"), 0);
    EXPECT_EQ(draws, 5);
}

TEST(ZqSystem, ClientSizeLimits) {
    // The window takes 100 to 2048 a side (16 otherwise); the graphics device then holds the
    // game size to 150 and more (1026).
    struct Case {
        uint16_t w, h;
        uint32_t code;
    };
    // Each size sits one step outside or exactly on a limit. Every case quits from init, so only
    // start-up is exercised. 2048x2048 starts and returns normally, hence ~0u.
    for (const Case c : {Case{99, 200, 16u}, Case{200, 99, 16u}, Case{2049, 200, 16u},
                         Case{200, 2049, 16u}, Case{100, 100, 1026u}, Case{2048, 2048, ~0u}}) {
        ScriptRoot root;
        root.onInit = [] {
            ZqSystem::quit();
            return 0u;
        };
        const uint32_t code = goThrows(root, "limits", c.w, c.h);
        EXPECT_EQ(code, c.code) << c.w << "x" << c.h;
    }
}

TEST(ZqSystem, WindowLargerThanEveryMonitorIsScaledProportionally) {
    // The offscreen driver reports its monitors like any other; fit to the largest.
    uint32_t maxW = 0, maxH = 0;
    // The enumerator's callback has no captures, so the two running maxima reach it through arg.
    struct Max {
        uint32_t* w;
        uint32_t* h;
    } m{&maxW, &maxH};
    zqp::enumMonitors(
        [](const zqp::Rect& r, void* arg) {
            auto& mm = *static_cast<Max*>(arg);
            *mm.w = std::max<uint32_t>(*mm.w, static_cast<uint32_t>(r.right - r.left));
            *mm.h = std::max<uint32_t>(*mm.h, static_cast<uint32_t>(r.bottom - r.top));
        },
        &m);
    ASSERT_GT(maxW, 0u);
    // A requested width of 2000 then exceeds every monitor and has to be scaled down.
    ASSERT_LT(maxW, 2000u) << "the test needs a monitor narrower than 2000";
    ScriptRoot root;
    uint16_t w = 0, h = 0;
    zqp::Rect placed, monitor;
    // The window and monitor rects are read in the first frame, while the window is up, before
    // quit.
    root.onFrame = [&](uint32_t, float) {
        EXPECT_TRUE(zqp::getWindowRect(ZqSystem::getWindowHandle(), placed));
        EXPECT_TRUE(zqp::getMonitorRect(ZqSystem::getWindowHandle(), monitor));
        ZqSystem::quit();
    };
    root.onInit = [&] {
        w = ZqSystem::getClientWidth();
        h = ZqSystem::getClientHeight();
        return 0u;
    };
    EXPECT_EQ(runGo(root, "scale", 2000, 200), 0);
    EXPECT_EQ(w, maxW);
    // Height keeps the 2000:200 ratio. A 1920-wide monitor gives 200 * 1920 / 2000 = 192.
    EXPECT_EQ(h, 200u * maxW / 2000u);
    // Placed on the monitor, not where the unscaled window would have been centred.
    EXPECT_GE(placed.left, monitor.left);
    EXPECT_GE(placed.top, monitor.top);
    EXPECT_LE(placed.right, monitor.right);
    EXPECT_LE(placed.bottom, monitor.bottom);
}

// A forked first instance holds the lock name. The parent's go with the same name must return 0
// without running its own root's init, and the first instance must then end with status 0 on
// SIGTERM.
TEST(ZqSystem, SecondStartRaisesTheFirstAndReturnsZero) {
    const std::u16string name = uniqueName("second");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first instance: says it runs once its first frames are past (the first ones
        // pay for the graphics driver's start-up and may take seconds under load, time in
        // which it answers no raise request), then runs until it is told to end.
        close(ready[0]);
        struct Root : ZqTask {
            int fd;
            int frames = 0;
            bool told = false;
            uint32_t main1(float) override {
                // Writes once, on frame 30; told stops any further write.
                if (!told && ++frames == 30) {
                    told = true;
                    const char c = 1;
                    (void)!write(fd, &c, 1);
                }
                return 0;
            }
        } root;
        root.fd = ready[1];
        int code = 3;
        // The exit status is go's result, or 4 if go threw, so status 0 below means the first go
        // returned 0 after SIGTERM.
        try {
            code = ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, 320, 240, u"zq first",
                                false, &root, name.c_str());
        } catch (...) {
            code = 4;
        }
        // _exit skips the atexit handlers and static destructors inherited from the test process.
        _exit(code);
    }
    ChildGuard guard{child};
    // With the write end closed here, read returns 0 rather than blocking if the child dies before
    // writing, and the assert fails.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the first instance did not start";
    close(ready[0]);

    ScriptRoot second;
    second.onInit = [] {
        ADD_FAILURE() << "the second start must not run";
        return 0u;
    };
    EXPECT_EQ(ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, 320, 240, u"zq first", false,
                           &second, name.c_str()),
              0);
    kill(child, SIGTERM);
    int status = 0;
    // Bounded: a first instance that ignores the signal fails the test instead of hanging it.
    pid_t reaped = 0;
    zqtest::waitFor(
        "the first instance to end on SIGTERM",
        [child, &status, &reaped] {
            // WNOHANG returns 0 while the child still runs, so waitFor keeps polling every 10 ms.
            reaped = waitpid(child, &status, WNOHANG);
            return reaped != 0;
        },
        nullptr, std::chrono::milliseconds(10));
    ASSERT_EQ(reaped, child) << "the first instance did not end on SIGTERM";
    // The child is already reaped, so the guard must not kill it or wait on it again.
    guard.pid = 0;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The child takes the instance lock directly and pumps messages without creating a window. A go
// with the same name must then throw ZqError::INSTANCE instead of returning 0.
TEST(ZqSystem, SecondStartThrows1WhenTheFirstHasNoWindow) {
    const std::u16string name = uniqueName("nowindow");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the lock and answers requests, but its window is gone; until the test ends it
        // (the hang limit at most: a loaded machine may take long to send the request).
        close(ready[0]);
        zqp::InstanceLock::Result r{};
        const auto lock = zqp::InstanceLock::acquire(name.c_str(), r);
        // Sends 0 when the lock was not acquired, so the parent fails on the check for 1 instead
        // of going on.
        const char c = lock ? 1 : 0;
        (void)!write(ready[1], &c, 1);
        const auto end = std::chrono::steady_clock::now() + zqtest::HANG_LIMIT;
        while (std::chrono::steady_clock::now() < end) {
            zqp::Message m;
            zqp::peekMessage(m);
            usleep(1000);
        }
        _exit(0);
    }
    const ChildGuard guard{child};
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 1);
    close(ready[0]);
    ScriptRoot second;
    // Stays 0 if go returns instead of throwing, which fails the check below.
    uint32_t code = 0;
    try {
        ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, 320, 240, u"zq first", false,
                     &second, name.c_str());
    } catch (const unsigned c2) {
        code = c2;
    }
    EXPECT_EQ(code, ZqError::INSTANCE);
}

TEST(ZqSystem, DefaultWindowProcedureAnswers) {
    struct Case {
        uint32_t message;
        zqp::WParam w;
        zqp::LParam l;
        zqp::LResult expected;
    };
    // Screen-saver and monitor-power system commands and display or device-node changes answer 1;
    // another system command and a timer message answer 0. The monitor-power case has 2 ORed into
    // the command, and it must still match.
    const Case cases[] = {
        {zqp::msg::SYSCOMMAND, zqp::SYSCOMMAND_SCREENSAVE, 0, 1},
        {zqp::msg::SYSCOMMAND, zqp::SYSCOMMAND_MONITORPOWER | 2, 0, 1},
        {zqp::msg::SYSCOMMAND, 0xF020, 0, 0},
        {zqp::msg::DISPLAYCHANGE, 32, 0, 1},
        {zqp::msg::DEVICECHANGE, zqp::DEVICECHANGE_NODES_CHANGED, 0, 1},
        {zqp::msg::TIMER, 1234, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZqSystem::winProcDefault(nullptr, c.message, c.w, c.l), c.expected)
            << std::hex << c.message;
    }
}

} // namespace
