// What the event tests' golden replays share: a row of the table (name, setup, the row's own
// checks), a single-mode setup, the record line's head, running a table of rows against their
// golden files (one row twice, to show a second run gives the same), and the checks that a
// demo left nothing behind. Header only, over the event harness. Main thread only.
#pragma once

#include "tests/support/EventRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zqtest {

struct EventRow {
    std::string name;
    EventSetup setup;
    std::function<void(const EventOutcome&)> check;
};

// Runs a setup to its end; the text is empty on success.
using EventRowRunner = std::function<std::string(const EventSetup&, EventOutcome&)>;

inline EventSetup singleSetup(const uint32_t event, const std::string& script,
                              const int32_t difficulty, const int32_t tickets) {
    EventSetup s;
    s.event = event;
    s.scripts[0] = script;
    s.difficulty = difficulty;
    s.ticketsLeft = tickets;
    return s;
}

// Key, played, has result of the event's record line.
inline std::string recordHead(const EventOutcome& out, const uint32_t event) {
    std::istringstream in(out.get("record." + std::to_string(event)));
    std::string key, played, has;
    in >> key >> played >> has;
    return key + " " + played + " " + has;
}

// Each row: run, its own checks and `common`, its golden file; the row named `repeated` runs a
// second time and must give the same text.
inline void checkGoldenRows(const std::vector<EventRow>& rows, const EventRowRunner& run,
                            const std::string& repeated,
                            const std::function<void(const EventOutcome&)>& common) {
    for (const EventRow& row : rows) {
        SCOPED_TRACE(row.name);
        EventOutcome out;
        ASSERT_EQ(run(row.setup, out), "");
        row.check(out);
        common(out);
        EXPECT_EQ(compareGolden(row.name, out), "");
        if (row.name == repeated) {
            EventOutcome again;
            ASSERT_EQ(run(row.setup, again), "");
            EXPECT_EQ(again.text(), out.text()) << "a second run gives the same";
        }
    }
}

// A demo still running at the end of its frames, having stored no record, used no ticket,
// logged nothing and changed no play record, in its director's last state.
inline void expectDemoLeftNothing(const EventOutcome& out, const uint32_t event,
                                  const std::string& state) {
    EXPECT_EQ(out.get("demo_still_running"), "1");
    EXPECT_EQ(recordHead(out, event), "-1 0 0");
    EXPECT_EQ(out.get("tickets_left"), "3");
    EXPECT_EQ(out.get("log_rows"), "none");
    EXPECT_EQ(out.get("play_record_changed"), "0");
    EXPECT_EQ(out.get("state"), state);
}

} // namespace zqtest
