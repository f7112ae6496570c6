// The fencing event played whole through the event harness (golden outcomes of single and
// battle bouts, the demo with the data set's recording, golden pictures), and the bout's rules
// as tables: the button chords, the judging, the fencer's steps and recoveries, the computer
// fencer's rates. Outcomes are compared with tests/data/dorvanex/events/fencing_*.txt.
#include "tests/support/BrokenDataSet.h"
#include "tests/support/DataSetEdit.h"
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"
#include "tests/support/NationPlate.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"
#include "dorvanex/events/arena/fencing/CFencingHud.h"
#include "dorvanex/events/arena/fencing/CFencingInputControl.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/CPlayerFencingAI2.h"
#include "dorvanex/events/arena/fencing/FencingRules.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/support/GameRun.h"
#include "tests/support/InputTestSupport.h"
// The fencer scripts are the data set's, which records the attract demo from the same builder.
#include "tools/dataset/DataSetFencing.h"

#include "dorvanex/scene/CCommonEffectFire.h"

#include <gtest/gtest.h>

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
using Director = CFencingDirector2;
using Fencer = CPlayerFencing2;
using FState = CPlayerFencing2::State;

using zqtest::narrow;

std::string stored(const Director::State state) {
    return zqtest::stateName(fencing::STATE_TABLE, state);
}
std::string stored(const FState state) {
    return zqtest::stateName(fencing::FENCER_STATE_TABLE, state);
}

constexpr uint32_t FENCING = eventNumber(EventId::FENCING);

// An attacker who meets the computer: from 8 s three advances and a lunge every 300 ms; one
// who walks up to a standing opponent: four advances, a lunge and a second's wait; one who
// does nothing.
const std::string ATTACKER = zqds::fencingScript(41, 90, 8000, 300, "0001");
const std::string WALKER = zqds::fencingScript(42, 90, 8000, 350, "00001...");
std::string idle(const uint32_t seed) {
    return zqds::fencingScript(seed, 90, 0, 0, "");
}

EventRun::Reader fencingReader() {
    struct Keys {
        std::vector<std::string> points = zqtest::numberedKeys("points.", 2);
        std::vector<std::string> pose = zqtest::numberedKeys("pose.", 2);
    };
    const auto keys = std::make_shared<const Keys>();
    return [keys](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", d.getStates().name());
        out.set("result", int64_t{d.getResult()});
        out.set("elapsed_seconds", int64_t{d.getElapsedSeconds()});
        out.set("clock_ms", static_cast<double>(d.getBoutClock()));
        out.set("sign", int64_t{d.getSignLayer()});
        out.set("opponent", int64_t{d.getOpponentCharacter()});
        for (uint32_t i = 0; i < 2; ++i) {
            if (const Fencer* const f = d.getFencer(i); f != nullptr) {
                out.set(keys->points[i], int64_t{f->getPoints()});
                out.set(keys->pose[i], f->getStates().name());
            }
        }
    };
}

std::string head(const EventOutcome& out) {
    return zqtest::recordHead(out, FENCING);
}

EventSetup single(const std::string& script, const int32_t difficulty = 2,
                  const int32_t tickets = 3) {
    return zqtest::singleSetup(FENCING, script, difficulty, tickets);
}

EventSetup battle(const std::string& p1, const std::string& p2) {
    EventSetup s = single(p1);
    s.mode = 1;
    s.scripts[1] = p2;
    return s;
}

using Row = zqtest::EventRow;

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
                        // Time up at 0 to 0: a draw, both in the draw pose, no fire; neither
                        // player is stored with a win.
                        EXPECT_EQ(o.get("result"), "2");
                        EXPECT_EQ(o.get("sign"), "11");
                        EXPECT_EQ(o.get("pose.0"), stored(FState::DRAW));
                        EXPECT_EQ(o.get("pose.1"), stored(FState::DRAW));
                        EXPECT_EQ(o.get("elapsed_seconds"), "50");
                        EXPECT_EQ(o.get("last_grade.0"), "0");
                        EXPECT_EQ(o.get("last_grade.1"), "0");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                    }});
    return rows;
}

std::string runRow(const EventSetup& setup, EventOutcome& out) {
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(setup, options);
    run.reader(fencingReader());
    return run.run(out);
}

} // namespace

TEST(FencingEvent, GoldenReplays) {
    zqtest::checkGoldenRows(
        goldenRows(), runRow, "fencing_single_win", [](const EventOutcome& out) {
            // The stored value is the bout's whole seconds used.
            EXPECT_EQ(out.number("last_value.0"), out.number("elapsed_seconds"));
            EXPECT_EQ(out.number("elapsed_seconds"),
                      std::floor((50000.0 - std::max(out.number("clock_ms"), -1000.0)) / 1000.0));
        });
}

// The victory fire: two fires at the winner's feet, each of a kind of its own draw (3..5), the
// second turned half a turn against the first, on the effect side of the main screen.
TEST(FencingEvent, VictoryFiresAreTwoDrawsTurnedApart) {
    std::vector<CCommonEffectFire::Burst> fires;
    ZqVector3 winner(0.0f, 0.0f, 0.0f);
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(battle(WALKER, idle(71)), options);
    run.reader(fencingReader());
    run.reader([&](const CGameDirector& director, EventOutcome&) {
        const std::vector<CCommonEffectFire::Burst>& bursts =
            CCommonEffectFire::getInstance()->getStarted();
        if (fires.empty() && !bursts.empty()) {
            fires = bursts;
            winner = static_cast<const Director&>(director).getFencer(0)->getModelPosition();
        }
    });
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    ASSERT_EQ(out.get("result"), "0");
    ASSERT_EQ(fires.size(), 2u);
    for (const CCommonEffectFire::Burst& b : fires) {
        EXPECT_GE(b.kind, 3u);
        EXPECT_LE(b.kind, 5u);
        EXPECT_EQ(b.side, 0u);
        EXPECT_FLOAT_EQ(b.position.x, winner.x);
        EXPECT_FLOAT_EQ(b.position.y, winner.y - 4.0f);
        EXPECT_FLOAT_EQ(b.position.z, winner.z);
    }
    EXPECT_FLOAT_EQ(fires[1].turnY - fires[0].turnY, 3.14159265f);
}

// The introduction's split screen gives way to the bout's whole screen with its clock on the
// same frame, whether the introduction runs out or a button skips it (the skip comes earlier).
TEST(FencingEvent, TheWholeScreenComesWithTheClock) {
    uint32_t splitOff[2] = {};
    const std::string scripts[2] = {idle(90), zqds::fencingScript(91, 90, 0, 300, "0")};
    for (uint32_t skipped = 0; skipped < 2; ++skipped) {
        EventRun::Options options;
        options.maxFrames = 2000;
        EventRun run(battle(scripts[skipped], idle(92)), options);
        bool split = false;
        uint32_t frame = 0;
        bool clock = false;
        run.reader([&](const CGameDirector& director, EventOutcome&) {
            ++frame;
            if (splitOff[skipped] != 0) {
                return;
            }
            split = split || director.isSplitScreen();
            if (split && !director.isSplitScreen()) {
                splitOff[skipped] = frame;
                const auto& d = static_cast<const Director&>(director);
                clock = d.getHud()->getSlots().isPlayedAndNotHidden(CFencingHud::PANEL);
            }
        });
        EventOutcome out;
        // Cut short after the introduction: the bout's end is not this test's.
        static_cast<void>(run.run(out));
        ASSERT_NE(splitOff[skipped], 0u) << "skipped " << skipped;
        EXPECT_TRUE(clock) << "skipped " << skipped;
    }
    EXPECT_LT(splitOff[1], splitOff[0]) << "the button did not skip the introduction";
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
    zqtest::expectDemoLeftNothing(out, FENCING, stored(Director::State::END));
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
            return p1 != nullptr && p1->getState() == FState::PARRY &&
                   p1->getAnimationFrame() >= 8.0f;
        },
        parry);
    bout.pictureWhen(
        [](const CGameDirector& d) {
            const auto& f = static_cast<const Director&>(d);
            return f.getPoints(0) + f.getPoints(1) >= 1 &&
                   (f.isTouchLightOn(0) || f.isTouchLightOn(1));
        },
        touch);
    EventOutcome out;
    ASSERT_EQ(bout.run(out), "");
    // The result of a lost bout, which has no fireworks: their sparks are placed at random.
    EventRun lost(single(idle(45), 1));
    int32_t opponent = -1;
    lost.pictureWhen(
        [&opponent](const CGameDirector& d) {
            const auto& f = static_cast<const Director&>(d);
            opponent = f.getOpponentCharacter();
            const Fencer* const p1 = f.getFencer(0);
            return f.getState() == Director::State::WIN_LOSE_WAITING && p1 != nullptr &&
                   p1->getAnimationFrame() >= 60.0f;
        },
        result);
    ASSERT_EQ(lost.run(out), "");
    // Each fencer whole and tall in its own half on its piste under the title, player 1's 1P
    // marker, "VS" on the divider, both panels at the top.
    EXPECT_TRUE(zqtest::matchesGolden(intro, "dorvanex/events/fencing_intro.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(salute, "dorvanex/events/fencing_salute.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(parry, "dorvanex/events/fencing_parry.png", 2, 64));
    // The touch: the green lamp lit, hanging on its rod from above, nothing between the fencers.
    EXPECT_TRUE(zqtest::matchesGolden(touch, "dorvanex/events/fencing_touch.png", 2, 64));
    // The lost bout: player 1 (USA) on the piste in its defeat pose, "YOU LOSE" on its dark
    // plate over the piste under its feet, the plates USA and the computer's RUS.
    EXPECT_TRUE(zqtest::matchesGolden(result, "dorvanex/events/fencing_result.png", 2, 64));
    EXPECT_TRUE(zqtest::showsNationPlate(result, zqtest::RIVAL_PLATE_X, zqtest::PLATE_Y,
                                         static_cast<uint32_t>(opponent)));
    EXPECT_EQ(opponent, 6) << "the drawn opponent the picture shows";
}

namespace {

// An input control that records the chords it dispatches, with the frame of each.
class ChordLog : public InputControl {
public:
    ChordLog() : InputControl(0, CFencingInputControl::WINDOW) {}
    std::vector<std::pair<int32_t, int32_t>> seen;
    int32_t frame = 0;

protected:
    void onChord(const int32_t chord) override { seen.emplace_back(frame, chord); }
};

// One frame of buttons written as "on" and "repeat" button lists, e.g. {"02", ""}.
struct Frame {
    const char* on;
    const char* repeat;
};

InputControl::Buttons buttonsOf(const Frame& f) {
    InputControl::Buttons b;
    for (const char* c = f.on; *c != 0; ++c) {
        b.on[*c - '0'] = true;
    }
    for (const char* c = f.repeat; *c != 0; ++c) {
        b.repeat[*c - '0'] = true;
    }
    return b;
}

} // namespace

TEST(FencingRules, ChordsAtTheEndOfEachWindow) {
    struct Case {
        int line;
        std::vector<Frame> frames;
        // {frame (1-based), chord} dispatched.
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    const Frame none{"", ""};
    const Case cases[] = {
        // Buttons 0 and 2 two frames apart: one parry at the window's end.
        {__LINE__, {{"0", ""}, none, {"2", ""}, none, none, none}, {{6, InputControl::TAP_0_2}}},
        // Button 1 twice: one attack.
        {__LINE__, {{"1", ""}, none, {"1", ""}, none, none, none}, {{6, InputControl::TAP_1}}},
        // Button 2 held: the press makes the first window a tap; the repeat pulse makes the
        // third a hold; the second, without a pulse, gives nothing.
        {__LINE__,
         {{"2", ""},
          none,
          none,
          {"", "2"},
          none,
          none,
          none,
          none,
          none,
          none,
          none,
          none,
          none,
          none,
          {"", "2"},
          none,
          none,
          none},
         {{6, InputControl::TAP_2}, {18, InputControl::HOLD_2}}},
        // Nothing: nothing, and the next window starts.
        {__LINE__,
         {none, none, none, none, none, none, {"1", ""}, none, none, none, none, none},
         {{12, InputControl::TAP_1}}},
        // A press after a hold starts a tap.
        {__LINE__, {{"", "2"}, none, {"0", ""}, none, none, none}, {{6, InputControl::TAP_0}}},
        // 0 then 1: the two-button tap 5; 2 held then 0 held: the two-button hold 10.
        {__LINE__, {{"0", ""}, {"1", ""}, none, none, none, none}, {{6, InputControl::TAP_0_1}}},
        {__LINE__, {{"", "2"}, none, {"", "0"}, none, none, none}, {{6, InputControl::HOLD_2_0}}},
        // Taps of 1 and 2 in either order make 3; a third different press changes nothing.
        {__LINE__,
         {{"2", ""}, {"1", ""}, {"0", ""}, none, none, none},
         {{6, InputControl::TAP_1_2}}},
    };
    for (const Case& c : cases) {
        ChordLog log;
        for (const Frame& f : c.frames) {
            ++log.frame;
            log.step(buttonsOf(f));
        }
        EXPECT_EQ(log.seen, c.expected) << "line " << c.line;
    }
    // A window the fencer's pause interrupts resumes where it stopped: frames not stepped do
    // not count.
    ChordLog paused;
    for (int i = 0; i < 3; ++i) {
        ++paused.frame;
        paused.step(buttonsOf(i == 0 ? Frame{"1", ""} : none));
    }
    paused.frame += 40;
    for (int i = 0; i < 3; ++i) {
        ++paused.frame;
        paused.step(buttonsOf(none));
    }
    EXPECT_EQ(paused.seen, (std::vector<std::pair<int32_t, int32_t>>{{46, InputControl::TAP_1}}));
}

namespace {

// Runs the hook once, on the live director, at the first frame of the bout; then ends the bout
// (player 1 at five points) so that the run finishes.
void atBout(const EventSetup& setup, const std::function<void(Director&)>& hook) {
    Director* director = nullptr;
    bool done = false;
    EventRun run(setup);
    run.onMade([&director](CGameDirector& d) { director = static_cast<Director*>(&d); });
    run.reader([&](const CGameDirector&, EventOutcome&) {
        if (done || director == nullptr || director->getState() != Director::State::MAIN) {
            return;
        }
        done = true;
        hook(*director);
        director->getFencer(0)->setPoints(5);
    });
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    EXPECT_TRUE(done);
}

void place(Fencer& f, const float x) {
    ZqVector3 at = f.getModelPosition();
    at.x = x;
    f.setModelPosition(at);
}

// Back en garde with the flags cleared (a stunned fencer recovers through its presses).
void settle(Fencer& f) {
    if (f.getState() == FState::STUNNED) {
        f.addStunPresses(12);
    }
    f.setState(FState::EN_GARDE);
    f.setClash(false);
    f.setTouch(false);
}

// Updates in 16 ms frames until the fencer is en garde again (at most 200 frames).
void untilEnGarde(Fencer& f) {
    for (int i = 0; i < 200 && f.getState() != FState::EN_GARDE; ++i) {
        f.update(16.0f);
    }
}

} // namespace

TEST(FencingRules, JudgingAndTheFencersSteps) {
    atBout(single(idle(90), 1), [](Director& d) {
        Fencer& p1 = *d.getFencer(0);
        Fencer& p2 = *d.getFencer(1);
        // Judging: both lunging in one frame, or a lunge into a parry begun some time before.
        struct Row {
            int line;
            float distance;
            float parryBeforeMs; // < 0: player 2 lunges too
            bool clash;
            FState p1After;
            bool touch;
        };
        const Row rows[] = {
            {__LINE__, 150.0f, -1.0f, true, FState::LUNGE, false},
            {__LINE__, 250.0f, -1.0f, true, FState::LUNGE, false},
            {__LINE__, 300.0f, -1.0f, false, FState::LUNGE, false},
            {__LINE__, 150.0f, 100.0f, false, FState::STUNNED, false},
            {__LINE__, 150.0f, 200.0f, false, FState::LUNGE, true},
        };
        for (const Row& r : rows) {
            settle(p1);
            settle(p2);
            place(p1, -r.distance / 2.0f);
            place(p2, r.distance / 2.0f);
            if (r.parryBeforeMs >= 0.0f) {
                d.setBoutClock(30000.0f + r.parryBeforeMs);
                p2.setState(FState::PARRY_START);
                d.setBoutClock(30000.0f);
                p1.setState(FState::LUNGE);
            } else {
                d.setBoutClock(30000.0f);
                p1.setState(FState::LUNGE);
                p2.setState(FState::LUNGE);
            }
            d.judge();
            EXPECT_EQ(p1.hasClash(), r.clash) << "line " << r.line;
            EXPECT_EQ(p2.hasClash(), r.clash) << "line " << r.line;
            EXPECT_EQ(p1.getState(), r.p1After) << "line " << r.line;
            EXPECT_EQ(p1.hasTouch(), r.touch) << "line " << r.line;
        }
        settle(p1);
        settle(p2);
        d.setBoutClock(30000.0f);

        // Steps: a request while lunging is ignored; from en garde a step covers exactly 55,
        // stops 160 short of the opponent and at the piste's end.
        p1.setState(FState::LUNGE);
        p1.setState(FState::STEP_PLUS);
        EXPECT_EQ(p1.getState(), FState::LUNGE);
        settle(p1);
        struct StepRow {
            int line;
            float from, other;
            FState step;
            float to;
        };
        const StepRow steps[] = {
            {__LINE__, -300.0f, 300.0f, FState::STEP_MINUS, -355.0f},
            {__LINE__, -300.0f, 300.0f, FState::STEP_PLUS, -245.0f},
            {__LINE__, -85.0f, 85.0f, FState::STEP_PLUS, -75.0f},
            {__LINE__, -420.0f, 300.0f, FState::STEP_MINUS, -500.0f + 64.178f},
        };
        for (const StepRow& r : steps) {
            place(p1, r.from);
            place(p2, r.other);
            p1.setState(r.step);
            ASSERT_EQ(p1.getState(), r.step) << "line " << r.line;
            untilEnGarde(p1);
            EXPECT_NEAR(p1.getModelPosition().x, r.to, 1e-3) << "line " << r.line;
        }

        // A stunned fencer recovers on its twelfth press, before its animation ends.
        place(p1, -100.0f);
        p1.setState(FState::STUNNED);
        p1.addStunPresses(11);
        p1.update(16.0f);
        EXPECT_EQ(p1.getState(), FState::STUNNED);
        p1.addStunPresses(1);
        ASSERT_FALSE(p1.isActionEnded());
        p1.update(16.0f);
        EXPECT_EQ(p1.getState(), FState::EN_GARDE);
        EXPECT_NEAR(p1.getModelPosition().x, -155.0f, 1e-3) << "55 back";

        // A hit gives the point and 55 back; after time up no point and 110 back.
        struct HitRow {
            int line;
            float clock;
            int32_t points;
            float to;
        };
        for (const HitRow& r :
             {HitRow{__LINE__, 30000.0f, 1, 155.0f}, HitRow{__LINE__, -10.0f, 0, 210.0f}}) {
            d.setBoutClock(r.clock);
            p1.setPoints(0);
            place(p2, 100.0f);
            p2.setState(FState::HIT);
            untilEnGarde(p2);
            EXPECT_EQ(p1.getPoints(), r.points) << "line " << r.line;
            EXPECT_NEAR(p2.getModelPosition().x, r.to, 1e-3) << "line " << r.line;
        }
        d.setBoutClock(30000.0f);
        for (Fencer* f : {&p1, &p2}) {
            settle(*f);
            f->toStart();
        }
    });
}

TEST(FencingRules, TheComputerFencer) {
    EXPECT_EQ(CPlayerFencingAI2::tuningFor(7).react, CPlayerFencingAI2::tuningFor(2).react);
    EXPECT_EQ(CPlayerFencingAI2::tuningFor(0).moveModulus,
              CPlayerFencingAI2::tuningFor(2).moveModulus);
    // The parry rate against a lunge within 198: react % x 2/9 (within four standard
    // deviations of 20,000 tries).
    for (const int32_t level : {4, 1}) {
        atBout(single(idle(91), level), [level](Director& d) {
            Fencer& p1 = *d.getFencer(0);
            auto& ai = static_cast<CPlayerFencingAI2&>(*d.getFencer(1));
            seedGameRandom(1234);
            place(p1, -90.0f);
            place(ai, 90.0f);
            p1.setState(FState::LUNGE);
            constexpr int N = 20000;
            int parries = 0;
            for (int i = 0; i < N; ++i) {
                settle(ai);
                ai.reactionRule();
                parries += ai.getState() == FState::PARRY_START ? 1 : 0;
            }
            const double p = ai.getTuning().react / 100.0 * 2.0 / 9.0;
            const double sd = std::sqrt(N * p * (1.0 - p));
            EXPECT_NEAR(parries, N * p, 4.0 * sd) << "difficulty " << level;
            settle(p1);
            settle(ai);

            // Leading, it never advances on r1 mod m = 0 (it may retreat).
            ai.setPoints(2);
            place(p1, -200.0f);
            place(ai, 200.0f);
            const auto m = static_cast<uint32_t>(ai.getTuning().moveModulus);
            int retreats = 0;
            for (int i = 0; i < 5000; ++i) {
                settle(ai);
                uint32_t words[624];
                uint32_t index = 0;
                getGameRandomState(words, &index);
                const uint32_t r1 = getGameRandom();
                setGameRandomState(words, index);
                ai.scoreRule();
                if (r1 % m == 0) {
                    EXPECT_NE(ai.getState(), FState::STEP_MINUS);
                    retreats += ai.getState() == FState::STEP_PLUS ? 1 : 0;
                }
            }
            EXPECT_GT(retreats, 0);
            ai.setPoints(0);

            // It stops advancing 198 from a standing opponent.
            settle(ai);
            place(p1, -100.0f);
            place(ai, 150.0f);
            ai.setState(FState::STEP_MINUS);
            untilEnGarde(ai);
            EXPECT_NEAR(ai.getModelPosition().x, 98.0f, 1e-3);
            for (Fencer* f : {&p1, static_cast<Fencer*>(&ai)}) {
                settle(*f);
                f->toStart();
            }
        });
    }
}

namespace {

// A run that calls the step on the live director every frame of the bout until it answers
// true.
EventOutcome duringBout(const EventSetup& setup, const std::function<bool(Director&)>& step) {
    Director* director = nullptr;
    bool done = false;
    EventRun run(setup);
    run.onMade([&director](CGameDirector& d) { director = static_cast<Director*>(&d); });
    run.reader([&](const CGameDirector&, EventOutcome&) {
        if (!done && director != nullptr && director->getState() == Director::State::MAIN) {
            done = step(*director);
        }
    });
    run.reader(fencingReader());
    EventOutcome out;
    EXPECT_EQ(run.run(out), "");
    EXPECT_TRUE(done);
    return out;
}

} // namespace

TEST(FencingRules, TheBoutsEnds) {
    // Five points 23.9 s in: the bout ends at once with "GAME SET" and stores 23 seconds.
    EventOutcome five = duringBout(single(idle(92), 1), [](Director& d) {
        d.setBoutClock(50000.0f - 23900.0f + 16.0f);
        d.getFencer(0)->setPoints(5);
        return true;
    });
    EXPECT_EQ(five.get("elapsed_seconds"), "23");
    EXPECT_EQ(five.number("last_value.0"), 23.0);
    EXPECT_EQ(five.get("result"), "0");
    // Equal points at time up in single mode: a draw that counts as a loss, with its sign and
    // the ticket.
    EventOutcome level = duringBout(single(idle(93), 1), [](Director& d) {
        d.setBoutClock(10.0f);
        return true;
    });
    EXPECT_EQ(level.get("result"), "2");
    EXPECT_EQ(level.get("sign"), "28");
    EXPECT_EQ(head(level), "1 0 1");
    EXPECT_EQ(level.get("tickets_left"), "2");
}

TEST(FencingRules, VerdictAndEndFromThePoints) {
    // The winning points end the bout on either side; a level score is a draw, not a win.
    struct Row {
        int line;
        int32_t points1, points2;
        bool timeUp;
        bool over;
        int32_t result;
    };
    const Row rows[] = {
        {__LINE__, 5, 3, false, true, fencing::RESULT_P1},
        {__LINE__, 2, 5, false, true, fencing::RESULT_P2},
        {__LINE__, 4, 4, false, false, fencing::RESULT_DRAW},
        {__LINE__, 4, 4, true, true, fencing::RESULT_DRAW},
        {__LINE__, 0, 1, true, true, fencing::RESULT_P2},
        {__LINE__, 0, 0, false, false, fencing::RESULT_DRAW},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fencing::isBoutEnded(r.points1, r.points2, r.timeUp), r.over)
            << "line " << r.line;
        EXPECT_EQ(fencing::decideResult(r.points1, r.points2), r.result) << "line " << r.line;
    }
}

TEST(FencingRules, OffThePisteBothGoBackToTheirMarks) {
    // Player 1 pushed past its end: a fade, the clock still meanwhile, both back to their
    // marks, and no point.
    float clockAtPush = 0.0f;
    int phase = 0;
    int pausedFrames = 0;
    duringBout(single(idle(94), 1), [&](Director& d) {
        Fencer& p1 = *d.getFencer(0);
        switch (phase) {
        case 0:
            place(p1, -450.0f);
            EXPECT_TRUE(p1.isOffPiste());
            clockAtPush = d.getBoutClock();
            phase = 1;
            return false;
        case 1:
            if (d.isPaused()) {
                ++pausedFrames;
                EXPECT_EQ(d.getBoutClock(), clockAtPush - 16.0f) << "the clock stands";
                return false;
            }
            EXPECT_GT(pausedFrames, 60) << "a fade out and in";
            EXPECT_NEAR(p1.getModelPosition().x, -210.0f, 1e-3);
            EXPECT_NEAR(d.getFencer(1)->getModelPosition().x, 210.0f, 1e-3);
            EXPECT_EQ(d.getPoints(0) + d.getPoints(1), 0);
            EXPECT_EQ(d.getBoutClock(), clockAtPush - 16.0f);
            return true;
        }
        return true;
    });
}

TEST(FencingMends, TheDeveloperCameraKeyActsOnlyUnderTheDeveloperSwitch) {
    // The key is player 2's attack button on the simulated board: in battle play it must not
    // throw the view onto the developer camera. Under the switch the same key does.
    for (const bool developer : {false, true}) {
        int frame = 0;
        bool flipped = false;
        int32_t camera = -1;
        duringBout(battle(idle(95), idle(96)), [&](Director& d) {
            d.setDeveloperSwitch(developer);
            if (frame == 5 || frame == 10) {
                zqtest::pushKey(SDL_SCANCODE_O, frame == 5);
            } else if (frame == 6 || frame == 11) {
                // Pumped between the frames: the game takes it in this frame once the input's
                // polling thread has read it, however late a loaded machine runs that thread.
                zqtest::keyboardSettle();
            }
            flipped = flipped || d.isDeveloperCamera();
            camera = d.getCamera();
            return ++frame > 40;
        });
        EXPECT_EQ(flipped, developer) << developer;
        if (!developer) {
            EXPECT_EQ(camera, 3);
        }
    }
}

TEST(FencingMends, AOneFrameStepClipAndAMissingSaluteHoldNothing) {
    // Player 1's character with a one-frame forward step and no salute: the salute counts as
    // ended, and a step still covers exactly 55 and ends. (A clip of no frames is refused by
    // the bank and fails the load; the shortest that loads lasts one frame, which is also
    // the least step length the fencer takes.)
    constexpr int32_t CHARACTER = 5;
    zqtest::BrokenDataSet data;
    zqtest::rewriteMembers(
        data.folder(),
        {{static_cast<uint32_t>(getActionAnimation(CHARACTER, 50)), zqtest::stillClip(1)},
         {static_cast<uint32_t>(getActionAnimation(CHARACTER, 47)), {}}});
    EventRun::Options options;
    options.dataFolder = data.folder();
    options.maxFrames = 40000;
    EventSetup setup = battle(zqds::fencingScript(44, 90, 12000, 1000, "0"), idle(97));
    setup.characters[0] = CHARACTER;
    Director* director = nullptr;
    std::vector<float> stops;
    float duration = 0.0f;
    EventRun run(setup, options);
    run.onMade([&director](CGameDirector& d) { director = static_cast<Director*>(&d); });
    run.reader([&](const CGameDirector&, EventOutcome&) {
        const Fencer* const p1 = director != nullptr ? director->getFencer(0) : nullptr;
        if (p1 == nullptr || director->getState() != Director::State::MAIN) {
            return;
        }
        duration = p1->getStepDuration();
        if (p1->getState() == FState::EN_GARDE && p1->getStates().previous() == FState::STEP_PLUS &&
            (stops.empty() || stops.back() != p1->getModelPosition().x)) {
            stops.push_back(p1->getModelPosition().x);
        }
    });
    run.reader(fencingReader());
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    EXPECT_NEAR(duration, 1000.0f / 60.0f, 1e-3);
    ASSERT_GE(stops.size(), 2u);
    EXPECT_NEAR(stops[0], -155.0f, 1e-3);
    EXPECT_NEAR(stops[1], -100.0f, 1e-3);
    EXPECT_EQ(out.get("handed_to"), "7");
}
