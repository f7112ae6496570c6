// Benchmarks that need the framework running (a device, the task system, the game's services):
// one headless run of the framework whose first frame's drawing calls the benchmark's body,
// which builds its scene and runs Google Benchmark there, then quits.
// Depends on the framework's system and task (zq).
#pragma once

#include <cstdint>
#include <functional>

namespace zqbench {

// Runs body once inside the first frame's drawing of a run of width x height pixels, headless
// (the offscreen video and dummy audio drivers unless the environment names others); name
// tells the run's instance apart. Body's answer; false when the framework failed to start.
bool runInFirstFrame(const char* name, uint16_t width, uint16_t height,
                     const std::function<bool()>& body);

} // namespace zqbench
