/*
 * Polls a condition until it holds or until the watched progress stops moving, adding a test
 * failure that names the wait when it gives up. Only time spent sleeping or yielding between polls
 * counts toward HANG_LIMIT. stepLoad supplies the file worker's count of finished requests as the
 * progress to watch.
 */
#include "tests/support/HangGuard.h"

#include "zq/file/ZqFile_test.h"

#include <gtest/gtest.h>

#include <thread>

namespace zqtest {

bool waitFor(const std::string& what, const std::function<bool()>& done,
             const std::function<uint64_t()>& progress, const std::chrono::microseconds period) {
    using Clock = std::chrono::steady_clock;
    // Starting from the current count means only a later change resets the idle time; with no
    // progress function, idle never resets and HANG_LIMIT bounds the whole wait.
    uint64_t seen = progress ? progress() : 0;
    Clock::duration idle{0};
    for (;;) {
        if (done()) {
            return true;
        }
        if (progress) {
            const uint64_t now = progress();
            if (now != seen) {
                seen = now;
                idle = Clock::duration{0};
            }
        }
        // Checked after done(), so a condition that holds on the poll that reaches the limit still
        // succeeds.
        if (idle >= HANG_LIMIT) {
            ADD_FAILURE() << "gave up waiting for " << what << ": "
                          << (progress ? "no progress for " : "not done within ")
                          << HANG_LIMIT.count() << " s";
            return false;
        }
        const auto polled = Clock::now();
        if (period.count() > 0) {
            std::this_thread::sleep_for(period);
        } else {
            std::this_thread::yield();
        }
        // Only the wait counts: a poll that itself took long was the test's own work.
        idle += Clock::now() - polled;
    }
}

bool stepLoad(const std::string& what, const std::function<bool()>& step) {
    return waitFor(
        what, step, [] { return zqfile::test::finishedRequests(); },
        std::chrono::microseconds(500));
}

} // namespace zqtest
