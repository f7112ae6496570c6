// The boxing event played whole through the event harness (golden outcomes of single and
// battle bouts, the demo with the data set's recording, golden pictures), and the bout's rules
// as tables: the verdicts, damage and knock-downs, the computer's tuning and get-up plan.
// Outcomes are compared with tests/data/dorvanex/events/boxing_*.txt.
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"
#include "tests/support/NationPlate.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/boxing/CBoxingDirector.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayerAI.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
// The boxer scripts are the data set's, which records the attract demo from the same builder.
#include "tools/dataset/DataSetBoxing.h"
#include "zq/system/ZqSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Director = CBoxingDirector;
using BoxerState = CBoxingPlayer::State;

using zqtest::narrow;

std::string stored(const Director::State state) {
    return zqtest::stateName(boxing::STATE_TABLE, state);
}
std::string stored(const BoxerState state) {
    return zqtest::stateName(boxing::BOXER_STATE_TABLE, state);
}

constexpr uint32_t BOXING = eventNumber(EventId::BOXING);

// A boxer who jabs in turn every 100 ms with an uppercut every fourth tap; one who only skips
// the introduction; one who throws a left every three seconds.
const std::string PUNCHER = zqds::boxingScript(41, 90, 100, 4, false);
std::string idle(const uint32_t seed) {
    return zqds::boxingScript(seed, 90, 90000, 0, false);
}
std::string lefts(const uint32_t seed) {
    std::string script = "seed " + std::to_string(seed) + "\nframes 5625*16\nbuttons 0 1 2\n";
    for (uint32_t t = 3000; t < 88000; t += 3000) {
        script += "on " + std::to_string(t) + " 2\noff " + std::to_string(t + 50) + " 2\n";
    }
    return script;
}

const char* verdictName(const Director::Verdict v) {
    switch (v) {
    case Director::Verdict::NONE:
        return "none";
    case Director::Verdict::KNOCK_OUT:
        return "knock-out";
    case Director::Verdict::POINTS:
        return "points";
    }
    return "";
}

EventRun::Reader boxingReader() {
    struct Keys {
        std::vector<std::string> knockDowns = zqtest::numberedKeys("knock_downs.", 2);
        std::vector<std::string> health = zqtest::numberedKeys("health.", 2);
        std::vector<std::string> pose = zqtest::numberedKeys("pose.", 2);
    };
    const auto keys = std::make_shared<const Keys>();
    return [keys](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", d.getStates().name());
        out.set("verdict", verdictName(d.getVerdict()));
        out.set("winner", int64_t{d.getWinner()});
        out.set("fight_ms", static_cast<double>(d.getFightTimeMs()));
        out.set("clock_ms", static_cast<double>(d.getClockMs()));
        out.set("opponent", int64_t{d.getOpponentCharacter()});
        for (uint32_t i = 0; i < 2; ++i) {
            if (const CBoxingPlayer* const b = d.getBoxer(i); b != nullptr) {
                out.set(keys->knockDowns[i], int64_t{b->getKnockDowns()});
                out.set(keys->health[i], static_cast<double>(b->getHealth()));
                out.set(keys->pose[i], b->getStates().name());
            }
        }
    };
}

std::string head(const EventOutcome& out) {
    return zqtest::recordHead(out, BOXING);
}

EventSetup single(const std::string& script, const int32_t difficulty = 2,
                  const int32_t tickets = 3) {
    return zqtest::singleSetup(BOXING, script, difficulty, tickets);
}

using Row = zqtest::EventRow;

std::vector<Row> goldenRows() {
    std::vector<Row> rows;
    rows.push_back({"boxing_single_ko_win", single(PUNCHER, 1), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("verdict"), "knock-out");
                        EXPECT_EQ(o.get("winner"), "0");
                        EXPECT_EQ(head(o), "0 1 1");
                        EXPECT_EQ(o.get("tickets_left"), "3") << "a win keeps the ticket";
                        EXPECT_EQ(o.get("handed_to"), "7");
                        EXPECT_EQ(o.get("knock_downs.1"), "3");
                    }});
    for (const int32_t level : {1, 2, 3, 4}) {
        const std::string name = "boxing_single_loss_d" + std::to_string(level);
        rows.push_back({name, single(idle(50 + level), level, 1), [](const EventOutcome& o) {
                            EXPECT_EQ(o.get("winner"), "1");
                            EXPECT_EQ(head(o), "1 0 1");
                            EXPECT_EQ(o.get("tickets_left"), "0");
                            EXPECT_EQ(o.get("handed_to"), "9") << "the last ticket was used";
                        }});
    }
    rows.push_back({"boxing_single_idle", single(idle(60)), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("winner"), "1");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    EventSetup points = single(lefts(70));
    points.mode = 1;
    points.scripts[1] = idle(71);
    rows.push_back({"boxing_battle_points", points, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("verdict"), "points");
                        EXPECT_EQ(o.get("winner"), "0");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                    }});
    EventSetup draw = single(idle(80));
    draw.mode = 1;
    draw.scripts[1] = idle(81);
    rows.push_back({"boxing_battle_draw", draw, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("verdict"), "points");
                        EXPECT_EQ(o.get("winner"), "-1");
                        EXPECT_EQ(o.get("pose.0"), stored(BoxerState::DRAW));
                        EXPECT_EQ(o.get("pose.1"), stored(BoxerState::DRAW));
                        EXPECT_EQ(o.get("tickets_left"), "2") << "a battle always uses a ticket";
                        EXPECT_NEAR(o.number("fight_ms"), 50000.0, 20.0);
                        // A draw stores no winner.
                        EXPECT_EQ(o.get("last_grade.0"), "0");
                        EXPECT_EQ(o.get("last_grade.1"), "0");
                    }});
    return rows;
}

std::string runRow(const EventSetup& setup, EventOutcome& out) {
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(setup, options);
    run.reader(boxingReader());
    return run.run(out);
}

} // namespace

TEST(BoxingEvent, GoldenReplays) {
    zqtest::checkGoldenRows(
        goldenRows(), runRow, "boxing_single_ko_win", [](const EventOutcome& out) {
            // The stored value is the fight time in seconds, not what the
            // clock shows.
            EXPECT_NEAR(out.number("last_value.0"), out.number("fight_ms") / 1000.0, 1e-3);
        });
}

TEST(BoxingEvent, DemoEndsByItselfAndChangesNothing) {
    EventSetup demo;
    demo.event = BOXING;
    demo.demo = true;
    EventOutcome out;
    EventRun::Options options;
    // Ten minutes of frames.
    options.maxFrames = 37500;
    EventRun run(demo, options);
    run.reader(boxingReader());
    ASSERT_EQ(run.run(out), "");
    zqtest::expectDemoLeftNothing(out, BOXING, stored(Director::State::HAND_OVER));
}

TEST(BoxingRules, Verdicts) {
    struct KoRow {
        int line;
        bool battle, out1, out2;
        int32_t expected;
    };
    const KoRow ko[] = {
        {__LINE__, true, true, true, boxing::RESULT_DRAW},
        {__LINE__, false, true, true, boxing::RESULT_P2},
        {__LINE__, true, true, false, boxing::RESULT_P2},
        {__LINE__, false, false, true, boxing::RESULT_P1},
        {__LINE__, true, false, false, boxing::NOT_DECIDED},
    };
    for (const KoRow& r : ko) {
        EXPECT_EQ(boxing::judgeKnockOut(r.battle, r.out1, r.out2), r.expected) << "line " << r.line;
    }
    struct PointsRow {
        int line;
        int32_t downs1, downs2;
        float health1, health2;
        int32_t expected;
    };
    const PointsRow points[] = {
        {__LINE__, 0, 1, 0.1f, 1.0f, boxing::RESULT_P1}, // fewer knock-downs first
        {__LINE__, 2, 1, 1.0f, 0.1f, boxing::RESULT_P2},
        {__LINE__, 1, 1, 0.5f, 0.5f, boxing::RESULT_DRAW},
        {__LINE__, 0, 0, 0.5f, 0.5005f, boxing::RESULT_DRAW}, // within 0.001
        {__LINE__, 0, 0, 0.5f, 0.4985f, boxing::RESULT_P1},   // beyond it
        {__LINE__, 0, 0, 0.4985f, 0.5f, boxing::RESULT_P2},
    };
    for (const PointsRow& r : points) {
        EXPECT_EQ(boxing::judgePoints(r.downs1, r.downs2, r.health1, r.health2), r.expected)
            << "line " << r.line;
    }
}

TEST(BoxingRules, ComputerTuning) {
    struct Row {
        int32_t difficulty;
        float p;
    };
    for (const Row& r : {Row{1, 0.01f}, Row{2, 0.03f}, Row{3, 0.05f}, Row{4, 0.07f}, Row{7, 0.03f},
                         Row{0, 0.03f}}) {
        EXPECT_EQ(CBoxingPlayerAI::probabilityFor(r.difficulty), r.p) << r.difficulty;
    }
    // Character 0 (strength 96): up just before the count ends, or out past it.
    EXPECT_EQ(CBoxingPlayerAI::getUpTarget(96.0f, false), 9520.0f);
    EXPECT_EQ(CBoxingPlayerAI::getUpTarget(96.0f, true), 10400.0f);
}

TEST(BoxingRules, DamageAndKnockDowns) {
    // The boxers are tried on a director the harness makes; their models are not needed.
    EventRun run(single(idle(90)));
    run.onMade([](CGameDirector& director) {
        auto* const d = static_cast<Director*>(&director);
        struct Row {
            int line;
            float health;
            float damage;
            bool down;
            float after;
        };
        using boxing::PUNCHES;
        const Row rows[] = {
            {__LINE__, 1.0f, PUNCHES[1].guardedDamage, false, 1.0f},  // guarded left: nothing
            {__LINE__, 1.0f, PUNCHES[0].guardedDamage, false, 0.95f}, // guarded right
            {__LINE__, 0.1f, PUNCHES[0].damage, true, 0.0f},          // a right empties 0.1
            {__LINE__, 0.011f, PUNCHES[1].damage, true, 0.0f},        // 0.01 or less is down
            {__LINE__, 0.07f, PUNCHES[1].damage, false, 0.02f},
        };
        for (const Row& r : rows) {
            CBoxingPlayer b(0, d, nullptr, 0);
            b.setHealth(r.health);
            EXPECT_EQ(b.takeDamage(r.damage), r.down) << "line " << r.line;
            EXPECT_NEAR(b.getHealth(), r.after, 1e-6) << "line " << r.line;
        }
        // The get-up table: rows for the first two knock-downs only.
        CBoxingPlayer b(0, d, nullptr, 0);
        EXPECT_EQ(b.getPressesNeeded(), 0);
        b.addHealth(0.5f);
        EXPECT_EQ(b.getHealth(), 1.0f) << "capped";
    });
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
}

TEST(BoxingEvent, GoldenPictures) {
    // The split introduction, the fight camera with the clock and both health bars after some
    // hits, and the opponent's first knock-down with the referee's count. The boxers stand on
    // their marks in the introduction and, after the walk-in, face each other apart on the ring
    // (a turn set after the position would put both at the ring's centre).
    zqtest::Image intro;
    zqtest::Image fight;
    zqtest::Image down;
    int32_t opponent = -1;
    ZqVector3 marks[2] = {};
    ZqVector3 fighting[2] = {};
    const auto where = [](const Director& b, ZqVector3(&at)[2]) {
        for (uint32_t i = 0; i < 2; ++i) {
            at[i] = b.getBoxer(i)->getModelPosition();
        }
    };
    EventRun bout(single(PUNCHER, 1));
    bout.pictureWhen(
        [&](const CGameDirector& d) {
            const auto& b = static_cast<const Director&>(d);
            where(b, marks);
            return b.getState() == Director::State::INTRODUCTION;
        },
        intro);
    bout.pictureWhen(
        [&](const CGameDirector& d) {
            const auto& b = static_cast<const Director&>(d);
            where(b, fighting);
            return b.isFighting() && b.getFightTimeMs() >= 2500.0f;
        },
        fight);
    bout.pictureWhen(
        [&](const CGameDirector& d) {
            const auto& b = static_cast<const Director&>(d);
            opponent = b.getOpponentCharacter();
            const CBoxingPlayer* const p2 = b.getBoxer(1);
            return p2 != nullptr && p2->isFallen() && b.getCountNumber() == 3;
        },
        down);
    EventOutcome out;
    ASSERT_EQ(bout.run(out), "");
    ASSERT_GE(opponent, 0);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(marks[i].x, boxing::BOXER_POSITIONS[i].x, 1e-3f) << i;
        EXPECT_NEAR(marks[i].y, boxing::BOXER_POSITIONS[i].y, 1e-3f) << i;
        EXPECT_NEAR(marks[i].z, boxing::BOXER_POSITIONS[i].z, 1e-3f) << i;
        EXPECT_NEAR(fighting[i].y, boxing::RING_HEIGHT, 1e-3f) << i;
    }
    EXPECT_GT(std::hypot(fighting[1].x - fighting[0].x, fighting[1].z - fighting[0].z), 50.0f);
    // The introduction: each boxer in its own half, whole, from in front by its corner post,
    // "BOXING" once above each boxer in its own half, none across the divider.
    EXPECT_TRUE(zqtest::matchesGolden(intro, "dorvanex/events/boxing_intro.png", 2, 64));
    // One full view, not split: player 1 from behind at the left (USA on its back), the
    // opponent (JPN) facing the camera right of centre, both gloves up, the clock and both health
    // bars above, the plates USA top left and the opponent's JPN top right.
    EXPECT_TRUE(zqtest::matchesEventGolden(fight, "dorvanex/events/boxing_fight.png", 2, 64));
    // The knock-down: the opponent (JPN) sitting on the canvas right of centre beyond player 1,
    // whole in view from head to feet, a large yellow "3" of the count over the ring, its first
    // knock-down mark lit red top right, its mash gauge and "MASH!" at the right, the clock
    // stopped at 43, the plates USA and JPN.
    EXPECT_TRUE(zqtest::matchesEventGolden(down, "dorvanex/events/boxing_knock_down.png", 2, 64));
    // The panel's second plate names the opponent, not a fixed nation.
    for (const zqtest::Image* shot : {&fight, &down}) {
        EXPECT_TRUE(zqtest::showsNationPlate(*shot, zqtest::PLAYER_PLATE_X, zqtest::PLATE_Y, 5))
            << "player 1's USA";
        EXPECT_TRUE(zqtest::showsNationPlate(*shot, zqtest::RIVAL_PLATE_X, zqtest::PLATE_Y,
                                             static_cast<uint32_t>(opponent)))
            << "the opponent's plate, character " << opponent;
    }
}

TEST(BoxingMends, DollyWithoutADurationEndsAtOnceWithAFiniteCamera) {
    // A one-frame or missing fall animation gives a length of 0 or -1: the dolly must not
    // divide by it.
    Director* director = nullptr;
    bool tried = false;
    EventRun run(single(idle(95)));
    run.onMade([&director](CGameDirector& d) { director = static_cast<Director*>(&d); });
    run.reader([&](const CGameDirector&, EventOutcome&) {
        if (tried || director == nullptr || !director->isFighting()) {
            return;
        }
        tried = true;
        for (const float duration : {0.0f, -1.0f}) {
            director->startDolly(true, duration);
            EXPECT_FALSE(director->isDollyActive()) << duration;
            ZqVector3 eye(0.0f, 0.0f, 0.0f);
            const CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
            ASSERT_NE(camera, nullptr);
            camera->getTrans(eye);
            EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z))
                << duration;
        }
    });
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    EXPECT_TRUE(tried);
}

TEST(BoxingRules, BothButtonsRaiseTheGuardAndReleasingOneLowersIt) {
    // Buttons 0 and 2 pressed together 3 s in (the bout is on by then), button 0 let go a
    // second later: no punch, the guard goes up, is held, and comes down.
    const std::string script =
        "seed 97\nframes 375*16\nbuttons 0 1 2\non 300 1\noff 350 1\non 3000 0 2\noff 4000 0\n"
        "off 4200 2\n";
    std::vector<BoxerState> states;
    EventRun run(single(script, 1));
    run.reader([&states](const CGameDirector& director, EventOutcome&) {
        const auto& d = static_cast<const Director&>(director);
        const CBoxingPlayer* const b = d.getBoxer(0);
        if (b == nullptr || !d.isFighting() || ZqSystem::getTime() == 0) {
            return;
        }
        if (states.empty() || states.back() != b->getState()) {
            states.push_back(b->getState());
        }
    });
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    std::string seen;
    for (const BoxerState s : states) {
        seen += stored(s) + " ";
    }
    // Up to the guard no punch starts (the computer's hits may come in between).
    const auto up = std::find(states.begin(), states.end(), BoxerState::GUARD_UP);
    ASSERT_NE(up, states.end()) << seen;
    for (auto it = states.begin(); it != up; ++it) {
        EXPECT_TRUE(*it != BoxerState::RIGHT && *it != BoxerState::LEFT &&
                    *it != BoxerState::UPPERCUT)
            << seen;
    }
    ASSERT_GE(states.end() - up, 3) << seen;
    EXPECT_EQ(*(up + 1), BoxerState::GUARD_HOLD) << seen;
    EXPECT_EQ(*(up + 2), BoxerState::GUARD_DOWN) << seen;
}
