// The table tennis event played whole through the event harness: golden outcomes of single
// games (a player who does nothing, at each difficulty; one who swings at every ball) and of
// battle games, compared with tests/data/dorvanex/events/tabletennis_*.txt, a second run
// giving the same, and the demo ending by itself.
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"

#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "tools/dataset/DataSetPingPang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Director = CPingPangDirector;
using AthleteState = CPingPangPlayer::State;

using zqtest::narrow;

// The name an outcome file stores for a state, read through the state table.
std::string stored(const Director::State state) {
    return zqtest::stateName(pingpang::DIRECTOR_STATES, state);
}
std::string stored(const AthleteState state) {
    return zqtest::stateName(pingpang::ATHLETE_STATES, state);
}

constexpr uint32_t TABLE_TENNIS = pingpang::EVENT;

// A player who presses nothing for the whole game.
std::string idle(const uint32_t seed) {
    return zqds::pingPangScript(seed, 0, 0, false);
}

std::string swinger(const uint32_t seed, const uint32_t periodMs, const uint32_t startMs,
                    const bool up = false) {
    return zqds::pingPangScript(seed, periodMs, startMs, up);
}

EventRun::Reader reader() {
    const auto poseKeys =
        std::make_shared<const std::vector<std::string>>(zqtest::numberedKeys("pose.", 2));
    return [poseKeys](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", d.getStates().name());
        out.set("points.0", int64_t{d.getPoints(0)});
        out.set("points.1", int64_t{d.getPoints(1)});
        out.set("rally", int64_t{d.getRally()});
        out.set("game_winner", int64_t{d.getGameWinner()});
        out.set("play_ms", static_cast<double>(d.getPlayTimeMs()));
        out.set("opponent", int64_t{d.getOpponentCharacter()});
        for (uint32_t i = 0; i < 2; ++i) {
            if (const CPingPangPlayer* const p = d.getAthlete(i); p != nullptr) {
                out.set((*poseKeys)[i], p->getStates().name());
            }
        }
    };
}

std::string head(const EventOutcome& out) {
    return zqtest::recordHead(out, TABLE_TENNIS);
}

EventSetup single(const std::string& script, const int32_t difficulty, const int32_t tickets = 3) {
    return zqtest::singleSetup(TABLE_TENNIS, script, difficulty, tickets);
}

using Row = zqtest::EventRow;

std::string runRow(const EventSetup& setup, EventOutcome& out) {
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(setup, options);
    run.reader(reader());
    run.onMade([](CGameDirector&) { PP_Ball::resetSampleCounter(); });
    return run.run(out);
}

} // namespace

TEST(PingPangEvent, GoldenReplays) {
    std::vector<Row> rows;
    for (const int32_t level : {1, 2, 3, 4}) {
        rows.push_back({"tabletennis_single_idle_d" + std::to_string(level),
                        single(idle(40 + level), level, 1), [](const EventOutcome& o) {
                            EXPECT_EQ(o.get("game_winner"), "1");
                            EXPECT_EQ(o.get("points.1"), "5");
                            EXPECT_EQ(head(o), "1 0 1");
                            EXPECT_EQ(o.get("tickets_left"), "0");
                            EXPECT_EQ(o.get("state"), stored(Director::State::RETURN));
                        }});
    }
    rows.push_back({"tabletennis_single_win",
                    single(swinger(59, 100, zqds::PING_PANG_DEMO_START_MS, true), 1),
                    [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("game_winner"), "0");
                        EXPECT_EQ(o.get("points.0"), "5");
                        EXPECT_EQ(head(o), "0 1 1");
                        EXPECT_EQ(o.get("tickets_left"), "3") << "a win keeps the ticket";
                        EXPECT_EQ(o.get("handed_to"), "7");
                        EXPECT_EQ(o.get("pose.0"), stored(AthleteState::WIN));
                    }});
    rows.push_back({"tabletennis_single_far_lane", single(swinger(52, 150, 6000, true), 1),
                    [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("handed_to"), "7");
                        EXPECT_EQ(o.get("state"), stored(Director::State::RETURN));
                    }});
    rows.push_back({"tabletennis_single_swinger", single(swinger(50, 150, 6000), 1),
                    [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("handed_to"), "7");
                        EXPECT_EQ(o.get("state"), stored(Director::State::RETURN));
                    }});
    EventSetup battle = single(swinger(60, 150, 6000), 2);
    battle.mode = 1;
    battle.scripts[1] = idle(61);
    rows.push_back({"tabletennis_battle", battle, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("tickets_left"), "2") << "a battle always uses a ticket";
                        EXPECT_EQ(o.get("state"), stored(Director::State::RETURN));
                    }});
    EventSetup idleBattle = single(idle(70), 2);
    idleBattle.mode = 1;
    idleBattle.scripts[1] = idle(71);
    rows.push_back({"tabletennis_battle_idle", idleBattle, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("state"), stored(Director::State::RETURN));
                    }});
    zqtest::checkGoldenRows(rows, runRow, "tabletennis_single_win", [](const EventOutcome& out) {
        // The stored value is the play time in seconds.
        EXPECT_NEAR(out.number("last_value.0"), out.number("play_ms") / 1000.0, 1e-3);
    });
}

// Every stroke's effect (35, 36 for a smash) starts at the centre of the hitter's bounding
// sphere, not at a point above his feet.
TEST(PingPangEvent, StrokeEffectsStartAtTheHittersBoundingSphere) {
    int32_t strokes = 0;
    uint32_t seen[2][2] = {};
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(single(swinger(59, 100, zqds::PING_PANG_DEMO_START_MS, true), 1), options);
    run.reader([&](const CGameDirector& director, EventOutcome&) {
        const auto& d = static_cast<const Director&>(director);
        for (uint32_t side = 0; side < 2; ++side) {
            for (uint32_t k = 0; k < 2; ++k) {
                const CPmEffectSet* const set = CEffectManager::getInstance()->getSet(
                    side, k == 0 ? pingpang::EFFECT_HIT : pingpang::EFFECT_SMASH);
                const uint32_t n = set != nullptr ? set->getNrRecords() : 0;
                if (n > seen[side][k]) {
                    // The set files the newest instance at the front.
                    const ZqVector3 at = set->getRecordPosition(0);
                    bool atAHitter = false;
                    for (uint32_t p = 0; p < 2; ++p) {
                        const CPingPangPlayer* const a = d.getAthlete(p);
                        if (a == nullptr || a->getModel() == nullptr) {
                            continue;
                        }
                        const ZqVector3 c = a->getModel()->getWorldBoundingSphere().getCenter();
                        // The sphere lies on the hitter's body, not in front of it.
                        const ZqVector3 feet = a->getModelPosition();
                        EXPECT_LT(std::hypot(c.x - feet.x, c.z - feet.z), 40.0f) << p;
                        // x and y: the hitter may already slide to another lane (z) in the
                        // frame of his stroke.
                        atAHitter = atAHitter || (std::fabs(at.x - c.x) < 1e-3f &&
                                                  std::fabs(at.y - c.y) < 1e-3f);
                    }
                    EXPECT_TRUE(atAHitter) << at.x << " " << at.y << " " << at.z;
                    ++strokes;
                }
                seen[side][k] = n;
            }
        }
    });
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    EXPECT_GE(strokes, 2);
}

// A player who only moves: buttons 0 and 2 tapped in turn (every 300 ms, and as fast as every
// 48 ms) for ten minutes of frames, never the middle button. Each serve of his goes by itself
// after its time limit, so the game runs to its end.
TEST(PingPangEvent, ServeGoesByItselfWhileOnlyTheSideButtonsArePressed) {
    for (const uint32_t period : {300u, 48u}) {
        SCOPED_TRACE(period);
        std::string script = "seed 61\nframes 37500*16\nbuttons 0 1 2\n";
        for (uint32_t t = 300, k = 0; t < 590000; t += period, ++k) {
            const std::string b = k % 2 == 0 ? "0" : "2";
            script += "on " + std::to_string(t) + " " + b + "\noff " +
                      std::to_string(t + period / 2) + " " + b + "\n";
        }
        EventOutcome out;
        ASSERT_EQ(runRow(single(script, 2), out), "");
        EXPECT_EQ(out.get("handed_to"), "7");
        EXPECT_EQ(std::max(out.number("points.0"), out.number("points.1")), 5.0);
    }
}

TEST(PingPangEvent, DemoEndsByItselfAndChangesNothing) {
    EventSetup demo;
    demo.event = TABLE_TENNIS;
    demo.demo = true;
    EventOutcome out;
    ASSERT_EQ(runRow(demo, out), "");
    zqtest::expectDemoLeftNothing(out, TABLE_TENNIS, stored(Director::State::RETURN));
}

// Every state the director or an athlete can be in has one row with a name of its own, so that
// an outcome file names each state it stores, and a stored name reads back as its state.
template <typename State, size_t N>
void expectOneNamePerState(const std::array<EventStateRow<State>, N>& table, const State last) {
    const EventStateMachine<State> machine(table, last);
    for (size_t i = 0; i < N; ++i) {
        const std::string name = narrow(table[i].name);
        EXPECT_FALSE(name.empty()) << i;
        State back = last;
        EXPECT_TRUE(machine.fromName(table[i].name, back)) << name;
        EXPECT_EQ(back, table[i].state) << name;
        for (size_t j = i + 1; j < N; ++j) {
            EXPECT_NE(table[i].state, table[j].state) << name;
            EXPECT_NE(name, narrow(table[j].name));
        }
    }
}

TEST(PingPangEvent, EveryStateHasOneName) {
    expectOneNamePerState(pingpang::DIRECTOR_STATES, Director::State::RETURN);
    expectOneNamePerState(pingpang::ATHLETE_STATES, AthleteState::NONE);
    EXPECT_EQ(stored(Director::State::RETURN), "ePPReturn");
    EXPECT_EQ(stored(AthleteState::PERFECT_WIN), "PERFECT_WIN");
}
