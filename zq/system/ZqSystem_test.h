// Test hooks of the main loop: fixed-step frames, so that a run's outcome depends on its
// frames alone and not on the machine, the load or the sanitizers. For tests only; the game
// never calls them, and the product runs on the real clock.
//
// In fixed-step mode every turn of the message pump runs exactly one frame (the window
// layer's frame timer is due once per turn and the frame gate does not wait), and the
// millisecond clock (ZqSystem::getTime, getFrameTime) advances by exactly the step at each
// frame's start: frame n (from 0) starts at (n + 1) x step on every thread. File requests in
// flight are waited for in real time before each frame; when none has finished for the bound
// (a stuck worker) the run stops without that frame and lastFailure() names the one pending.
#pragma once

#include <cstdint>
#include <string>

namespace zqsystem::test {

constexpr uint32_t DEFAULT_STEP_MS = 16;
// Far beyond the longest single request (an archive read and hashed, a texture decoded) on a
// loaded two-core machine under ThreadSanitizer: only a worker that is stuck reaches it.
constexpr uint32_t DEFAULT_LOAD_WAIT_MS = 120000;

// stepMs 0 turns fixed-step frames off. Set before ZqSystem::go; stays until changed.
void setFixedStep(uint32_t stepMs, uint32_t loadWaitMs = DEFAULT_LOAD_WAIT_MS);
uint32_t getFixedStep();

// Called at the start of every frame (either mode) with the frame's number, once the clock
// has advanced and the time-tick callback has set the frame time, before the devices and
// tasks; null removes it. Unlike the time-tick callback it is not cleared by go().
using FrameHook = void (*)(uint32_t frame, void* arg);
void setFrameHook(FrameHook hook, void* arg);
// Called in every frame after its tasks, before it is drawn: the hook may still turn the
// frame's drawing on or off (ZqSystem::setRenderEnable). Null removes it; not cleared by go().
void setDrawHook(FrameHook hook, void* arg);

// Why the last fixed-step run stopped early (UTF-8), empty when it did not.
std::string lastFailure();

// Figures the frame statistics graph (ZqSystem::drawStateGraph) takes in place of the measured
// ones: each frame's times in milliseconds and the memory load in percent. Setting them fills
// the graph's whole history with them; null goes back to the measured figures.
struct GraphFigures {
    float systemMs = 0.0f;
    float mainTaskMs = 0.0f;
    float drawTaskMs = 0.0f;
    float stepMs = 0.0f;
    uint32_t memoryLoad = 0;
};
void setGraphFigures(const GraphFigures* figures);

} // namespace zqsystem::test
