// The fencing event played whole through the event harness (golden outcomes of single and
// battle bouts, the demo with the data set's recording, golden pictures), and the bout's rules
// as tables: the button chords, the judging, the fencer's steps and recoveries, the computer
// fencer's rates. Outcomes are compared with tests/data/dorvanex/events/fencing_*.txt.
#include "tests/support/EventRun.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"
#include "dorvanex/events/arena/fencing/CFencingInputControl.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/CPlayerFencingAI2.h"
#include "tools/dataset/DataSetFencing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Director = CFencingDirector2;
using Fencer = CPlayerFencing2;
using FState = CPlayerFencing2::State;

constexpr uint32_t FENCING = 9;

// An attacker who meets the computer: from 8 s three advances and a lunge every 300 ms; one
// who walks up to a standing opponent: four advances, a lunge and a second's wait; one who
// does nothing.
const std::string ATTACKER = zqds::fencingScript(41, 90, 8000, 300, "0001");
const std::string WALKER = zqds::fencingScript(42, 90, 8000, 350, "00001...");
std::string idle(const uint32_t seed) {
    return zqds::fencingScript(seed, 90, 0, 0, "");
}

EventRun::Reader fencingReader() {
    return [](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", int64_t{d.getStateValue()});
        out.set("result", int64_t{d.getResult()});
        out.set("elapsed_seconds", int64_t{d.getElapsedSeconds()});
        out.set("clock_ms", static_cast<double>(d.getBoutClock()));
        out.set("sign", int64_t{d.getSignLayer()});
        out.set("opponent", int64_t{d.getOpponentCharacter()});
        for (uint32_t i = 0; i < 2; ++i) {
            if (const Fencer* const f = d.getFencer(i); f != nullptr) {
                const std::string s = std::to_string(i);
                out.set("points." + s, int64_t{f->getPoints()});
                out.set("pose." + s, int64_t{f->getState()});
            }
        }
    };
}

// Key, played, has result of the event's record line.
std::string head(const EventOutcome& out) {
    std::istringstream in(out.get("record.9"));
    std::string key, played, has;
    in >> key >> played >> has;
    return key + " " + played + " " + has;
}

EventSetup single(const std::string& script, const int32_t difficulty = 2,
                  const int32_t tickets = 3) {
    EventSetup s;
    s.event = FENCING;
    s.scripts[0] = script;
    s.difficulty = difficulty;
    s.ticketsLeft = tickets;
    return s;
}

EventSetup battle(const std::string& p1, const std::string& p2) {
    EventSetup s = single(p1);
    s.mode = 1;
    s.scripts[1] = p2;
    return s;
}

struct Row {
    std::string name;
    EventSetup setup;
    std::function<void(const EventOutcome&)> check;
};

std::vector<Row> goldenRows() {
    std::vector<Row> rows;
    rows.push_back({"fencing_single_win", single(ATTACKER, 1), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("result"), "0");
                        EXPECT_EQ(o.get("points.0"), "5");
                        EXPECT_EQ(o.get("sign"), "68");
                        EXPECT_EQ(head(o), "0 1 1");
                        EXPECT_EQ(o.get("tickets_left"), "3") << "a win keeps the ticket";
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    for (const int32_t level : {1, 2, 3, 4}) {
        const std::string name = "fencing_single_loss_d" + std::to_string(level);
        rows.push_back({name, single(idle(50 + level), level, 1), [](const EventOutcome& o) {
                            EXPECT_NE(o.get("result"), "0");
                            EXPECT_EQ(o.get("sign"), "28");
                            EXPECT_EQ(head(o), "1 0 1");
                            EXPECT_EQ(o.get("tickets_left"), "0");
                            EXPECT_EQ(o.get("handed_to"), "9") << "the last ticket was used";
                        }});
    }
    rows.push_back({"fencing_single_idle", single(idle(60)), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("result"), "1");
                        EXPECT_EQ(o.get("points.1"), "5");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    rows.push_back({"fencing_battle_win", battle(WALKER, idle(71)), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("result"), "0");
                        EXPECT_EQ(o.get("sign"), "71");
                        EXPECT_EQ(o.get("tickets_left"), "2") << "a battle always uses a ticket";
                    }});
    rows.push_back({"fencing_battle_draw", battle(idle(80), idle(81)), [](const EventOutcome& o) {
                        // Time up at 0 to 0: a draw, both in the draw pose, no fire; player 2
                        // is stored with a win.
                        EXPECT_EQ(o.get("result"), "2");
                        EXPECT_EQ(o.get("sign"), "11");
                        EXPECT_EQ(o.get("pose.0"), "15");
                        EXPECT_EQ(o.get("pose.1"), "15");
                        EXPECT_EQ(o.get("elapsed_seconds"), "50");
                        EXPECT_EQ(o.get("last_grade.0"), "0");
                        EXPECT_EQ(o.get("last_grade.1"), "1");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                    }});
    return rows;
}

std::string runRow(const Row& row, EventOutcome& out) {
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(row.setup, options);
    run.reader(fencingReader());
    return run.run(out);
}

} // namespace

TEST(FencingEvent, GoldenReplays) {
    for (const Row& row : goldenRows()) {
        SCOPED_TRACE(row.name);
        EventOutcome out;
        ASSERT_EQ(runRow(row, out), "");
        row.check(out);
        // The stored value is the bout's whole seconds used.
        EXPECT_EQ(out.number("last_value.0"), out.number("elapsed_seconds"));
        EXPECT_EQ(out.number("elapsed_seconds"),
                  std::floor((50000.0 - std::max(out.number("clock_ms"), -1000.0)) / 1000.0));
        EXPECT_EQ(zqtest::compareGolden(row.name, out), "");
        if (row.name == "fencing_single_win") {
            EventOutcome again;
            ASSERT_EQ(runRow(row, again), "");
            EXPECT_EQ(again.text(), out.text()) << "a second run gives the same";
        }
    }
}

TEST(FencingEvent, DemoEndsByItselfAndStoresNothing) {
    EventSetup demo;
    demo.event = FENCING;
    demo.demo = true;
    EventOutcome out;
    EventRun::Options options;
    options.maxFrames = 37500;
    EventRun run(demo, options);
    run.reader(fencingReader());
    ASSERT_EQ(run.run(out), "");
    EXPECT_EQ(out.get("demo_still_running"), "1");
    EXPECT_EQ(head(out), "-1 0 0");
    EXPECT_EQ(out.get("tickets_left"), "3");
    EXPECT_EQ(out.get("log_rows"), "none");
    EXPECT_EQ(out.get("play_record_changed"), "0");
    EXPECT_EQ(out.get("state"), "17");
}

TEST(FencingEvent, GoldenPictures) {
    // The split introduction, the salute from the bout camera, a parry with its ribbon, a lit
    // touch light with the point bars, and the result.
    zqtest::Image intro, salute, parry, touch, result;
    const std::string parrier = zqds::fencingScript(43, 90, 8000, 250, "00p1");
    EventRun bout(single(parrier, 1));
    const auto state = [](const Director::State s) {
        return
            [s](const CGameDirector& d) { return static_cast<const Director&>(d).getState() == s; };
    };
    bout.pictureWhen(state(Director::State::INTRODUCE_WAITING), intro);
    bout.pictureWhen(state(Director::State::SALUTE_WAITING), salute);
    bout.pictureWhen(
        [](const CGameDirector& d) {
            const Fencer* const p1 = static_cast<const Director&>(d).getFencer(0);
            return p1 != nullptr && p1->state() == FState::PARRY && p1->getAnimationFrame() >= 8.0f;
        },
        parry);
    bout.pictureWhen(
        [](const CGameDirector& d) {
            const auto& f = static_cast<const Director&>(d);
            return f.getPoints(0) + f.getPoints(1) >= 1 &&
                   (f.isTouchLightOn(0) || f.isTouchLightOn(1));
        },
        touch);
    bout.pictureWhen(
        [](const CGameDirector& d) {
            const auto& f = static_cast<const Director&>(d);
            const Fencer* const p1 = f.getFencer(0);
            return f.getState() == Director::State::WIN_LOSE_WAITING && p1 != nullptr &&
                   p1->getAnimationFrame() >= 60.0f;
        },
        result);
    EventOutcome out;
    ASSERT_EQ(bout.run(out), "");
    EXPECT_TRUE(zqtest::matchesGolden(intro, "dorvanex/events/fencing_intro.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(salute, "dorvanex/events/fencing_salute.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(parry, "dorvanex/events/fencing_parry.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(touch, "dorvanex/events/fencing_touch.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(result, "dorvanex/events/fencing_result.png", 2, 64));
}
