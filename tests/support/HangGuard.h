// Bounds on the waits of tests that only keep a stuck thread, worker or program from hanging
// the run. A busy machine slows what is waited for, often many times over (a loaded two-core
// machine under ThreadSanitizer runs 5 to 10 times slower than an idle one), so these waits
// either watch the progress of what they wait for and give up only when it has stopped, or,
// where there is nothing to watch, are bounded ten times beyond what such a machine needs. A
// wait that gives up says what it waited for. What a test measures runs on the fixed-step or a
// fake clock, never against these.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace zqtest {

// The bound on a wait with nothing to watch, and on how long a watched wait lets nothing move.
inline constexpr std::chrono::seconds HANG_LIMIT{120};
// The same in milliseconds, for a time-out handed to the code under test (a request to a local
// server that answers at once on an idle machine).
inline constexpr uint32_t HANG_LIMIT_MS =
    static_cast<uint32_t>(std::chrono::milliseconds(HANG_LIMIT).count());

// Polls `done` until it holds, sleeping `period` between polls (zero: yields). Gives up when
// `progress` (null: nothing to watch) has not changed for HANG_LIMIT of waiting; the time
// spent in `done`, the test's own work, does not count. Giving up adds a failure that names
// `what` and answers false.
bool waitFor(const std::string& what, const std::function<bool()>& done,
             const std::function<uint64_t()>& progress = nullptr,
             std::chrono::microseconds period = std::chrono::milliseconds(1));

// Steps a load (a resource bank's loadStep, which answers true once complete) until it
// completes, watching the file worker finish requests: a long load on a loaded machine goes
// on, a worker that has stopped fails the wait.
bool stepLoad(const std::string& what, const std::function<bool()>& step);

} // namespace zqtest
