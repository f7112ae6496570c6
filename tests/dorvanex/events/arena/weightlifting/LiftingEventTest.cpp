// The weight-lifting event played whole through the event harness (golden outcomes of single
// and battle play, the demo with the data set's recording, golden pictures), and the lift's
// rules as tables. Outcomes are compared with tests/data/dorvanex/events/lifting_*.txt.
#include "tests/support/EventGoldenRows.h"
#include "tests/support/StreamText.h"

#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/core/sound/CommonSounds.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLHud.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingRules.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "dorvanex/scene/PmEngine.h"
#include "tests/support/BrokenDataSet.h"
#include "tests/support/DataSetEdit.h"
#include "tools/dataset/DataSetLifting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::recordHead;
using Director = CWLDirector;

constexpr uint32_t LIFTING = lifting::EVENT;
// The battle verdict's picture: this many frames into it, the winner's fire burning.
constexpr uint32_t VERDICT_FRAME = 30;

EventRun::Reader liftingReader() {
    struct Rows {
        const std::vector<std::string> rowKeys = zqtest::numberedKeys("row.", lifting::NR_RECORDS);
        const std::vector<std::string> weightsKeys = zqtest::numberedKeys("weights.", 2);
        const std::vector<std::string> lifterKeys = zqtest::numberedKeys("lifter.", 2);
        const std::vector<std::string> weightKeys = zqtest::numberedKeys("weight.", 2);
        zqtest::StreamText records[lifting::NR_RECORDS];
        zqtest::StreamText weights[2];
    };
    const auto rows = std::make_shared<Rows>();
    return [rows](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", d.getStates().name());
        out.set("attempt", int64_t{d.getAttempt()});
        out.set("variant", int64_t{d.getVariant()});
        out.set("tie", int64_t{d.isTie() ? 1 : 0});
        out.set("new_record", int64_t{d.isNewRecord() ? 1 : 0});
        for (uint32_t r = 0; r < d.getNrRows(); ++r) {
            const Director::Record& rec = d.getRecord(r);
            zqtest::StreamText& row = rows->records[r];
            row.clear();
            row << rec.id << " " << rec.character << " " << rec.weight;
            out.set(rows->rowKeys[r], row.str());
        }
        for (uint32_t a = 0; a < 2; ++a) {
            zqtest::StreamText& w = rows->weights[a];
            w.clear();
            for (uint32_t i = 0; i < 4; ++i) {
                w << (i != 0 ? " " : "") << d.getAttemptWeight(a, i);
            }
            out.set(rows->weightsKeys[a], w.str());
        }
        for (uint32_t p = 0; p < d.getNrLifters(); ++p) {
            if (const CWLPlayer* const l = d.getLifter(p); l != nullptr) {
                out.set(rows->lifterKeys[p], l->getStates().name());
                out.set(rows->weightKeys[p], int64_t{l->getWeightKg()});
            }
        }
    };
}

EventSetup single(const std::string& script, const int32_t difficulty = 2,
                  const int32_t tickets = 3) {
    return zqtest::singleSetup(LIFTING, script, difficulty, tickets);
}

std::string idle(const uint32_t seed) {
    return "seed " + std::to_string(seed) + "\nframes 12500*16\nbuttons 0 1 2\n";
}

// A lifter who picks 10 kg over the proposal, then 5, completes both pulls and holds the
// balance on both attempts (times measured on the single-mode run at difficulty 2).
const std::string STRONG =
    zqds::liftingScript(70, 180,
                        {{14036, 2, 23072, 36572, 64, 37372, 43072, 150, true},
                         {62036, 1, 70912, 84412, 64, 85212, 90912, 150, true}});

// The same lifter in battle play against an idle one, whose choice runs out its time: both
// lifts start later than in single play.
const std::string STRONG_BATTLE =
    zqds::liftingScript(70, 180,
                        {{14036, 2, 27312, 40812, 64, 41612, 47312, 150, true},
                         {63688, 1, 79360, 95404, 64, 96204, 101904, 150, true}});

std::string head(const EventOutcome& out) {
    return recordHead(out, LIFTING);
}

// The name of the director's state the outcome stores.
std::string stateName(const EventOutcome& out) {
    return out.get("state");
}

std::vector<zqtest::EventRow> goldenRows() {
    std::vector<zqtest::EventRow> rows;
    rows.push_back({"lifting_single_strong", single(STRONG), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("row.0").substr(0, 2), "0 ") << "the human is first";
                        EXPECT_EQ(o.get("last_key"), "0");
                        EXPECT_NEAR(o.number("last_value.0"), 215.0, 1e-4);
                        EXPECT_EQ(o.get("tickets_left"), "3") << "a first place keeps the ticket";
                        EXPECT_EQ(stateName(o), "TICKET");
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    for (const int32_t level : {1, 2, 3, 4}) {
        const std::string name = "lifting_single_idle_d" + std::to_string(level);
        rows.push_back({name, single(idle(50 + level), level), [](const EventOutcome& o) {
                            // Both lifts failed: 0.0 stored, fourth, the ticket used.
                            EXPECT_EQ(o.get("row.3").substr(0, 2), "0 ");
                            EXPECT_EQ(o.get("last_key"), "3");
                            EXPECT_NEAR(o.number("last_value.0"), 0.0, 1e-6);
                            EXPECT_EQ(head(o), "3 0 1");
                            EXPECT_EQ(o.get("tickets_left"), "2");
                            EXPECT_EQ(o.get("handed_to"), "7");
                        }});
    }
    // A difficulty the computer table has no row for reads nothing past it: every computer
    // weight is the table's miss value, -20.
    rows.push_back({"lifting_single_idle_d7", single(idle(57), 7), [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("weights.0").substr(2), "-20 -20 -20");
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    EventSetup win = single(STRONG_BATTLE);
    win.mode = 1;
    win.scripts[1] = idle(71);
    rows.push_back({"lifting_battle_win", win, [](const EventOutcome& o) {
                        EXPECT_EQ(stateName(o), "TICKET");
                        EXPECT_EQ(o.get("tie"), "0");
                        EXPECT_EQ(o.get("last_grade.0"), "1") << "player 1 wins";
                        EXPECT_EQ(o.get("tickets_left"), "2") << "a battle always uses a ticket";
                    }});
    EventSetup tie = single(idle(80));
    tie.mode = 1;
    tie.scripts[1] = idle(81);
    rows.push_back({"lifting_battle_tie", tie, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("tie"), "1");
                        EXPECT_EQ(o.get("last_grade.0"), "0") << "a draw stores no winner";
                        EXPECT_EQ(o.get("last_grade.1"), "0");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                    }});
    return rows;
}

std::string runSetup(const EventSetup& setup, EventOutcome& out) {
    EventRun::Options options;
    options.maxFrames = 40000;
    EventRun run(setup, options);
    run.reader(liftingReader());
    return run.run(out);
}

} // namespace

TEST(LiftingEvent, GoldenReplays) {
    zqtest::checkGoldenRows(
        goldenRows(), runSetup, "lifting_single_strong",
        [](const EventOutcome& out) { EXPECT_EQ(out.get("generator_restored"), "1"); });
}

namespace {

// Player 1's lifter, frame by frame.
struct LiftFrame {
    CWLPlayer::State state = CWLPlayer::State::NONE;
    int32_t weight = 0;
    float gaugeA = 0.0f;
    float gaugeB = 0.0f;
    float balanceSpeed = 0.0f;
    bool balancing = false;
    bool completed = false;
    bool failed = false;
    bool landed = false;
    float barbellHeight = 0.0f;
    // The weight choice's sounds requested in the frame: the added plate, the error.
    int32_t added = 0;
    int32_t errors = 0;
};

std::vector<LiftFrame> liftTrace(const EventSetup& setup) {
    std::vector<LiftFrame> trace;
    EventRun::Options options;
    options.maxFrames = 40000;
    std::vector<std::u16string> sounds;
    CSoundManager::setRequestLog(&sounds);
    EventRun run(setup, options);
    run.reader([&trace, &sounds](const CGameDirector& director, EventOutcome&) {
        const CWLPlayer* const l = static_cast<const Director&>(director).getLifter(0);
        const auto count = [&sounds](const char16_t* const sound) {
            return static_cast<int32_t>(std::count(sounds.begin(), sounds.end(), sound));
        };
        if (l != nullptr) {
            trace.push_back({l->getState(), l->getWeightKg(), l->getGaugeA(), l->getGaugeB(),
                             l->getBalanceSpeed(), l->isBalancePhase(), l->isCompleted(),
                             l->isFailed(), l->isBarbellLanded(), l->getBarbellHeight(),
                             count(lifting::SOUNDS[lifting::SOUND_ADD_PIECE]),
                             count(common_sound::ERROR_BUTTON)});
        }
        sounds.clear();
    });
    EventOutcome out;
    EXPECT_EQ(run.run(out), "");
    CSoundManager::setRequestLog(nullptr);
    return trace;
}

// The first frame from `from` on where the condition holds; trace.size() when none does.
size_t firstFrom(const std::vector<LiftFrame>& trace, const size_t from,
                 const std::function<bool(const LiftFrame&)>& condition) {
    size_t i = from;
    while (i < trace.size() && !condition(trace[i])) {
        ++i;
    }
    return i;
}

} // namespace

// The lift's timings at 16 ms frames: a held weight button steps every 100 ms, each step heard
// once (a repeat's in the frame after it), the error only at 250 kg; a pull nobody
// mashes fails after 6000 ms, button 1 completes a pull only once both gauges are at 98, a
// balance press reverses a drift slower than 4 at full speed (and otherwise pushes by 4), and
// a dropped barbell lands at height 145.
TEST(LiftingTimings, ChoiceMashBalanceAndTheDroppedBarbell) {
    constexpr float FRAME_MS = 16.0f;
    using LState = CWLPlayer::State;
    const auto is = [](const LState s) { return [s](const LiftFrame& f) { return f.state == s; }; };
    // Weight button 2 held through the choice, then button 1; nothing more.
    std::ostringstream held;
    held << "seed 90\nframes " << 120000 / 16 << "*16\nbuttons 0 1 2\n"
         << "on 9000 2\noff 18400 2\non 18500 1\noff 18516 1\n";
    const std::vector<LiftFrame> idleTrace = liftTrace(single(held.str()));
    ASSERT_FALSE(idleTrace.empty());
    {
        SCOPED_TRACE("the held weight button");
        std::vector<size_t> steps;
        for (size_t i = 1; i < idleTrace.size(); ++i) {
            if (idleTrace[i].weight > idleTrace[i - 1].weight) {
                steps.push_back(i);
            }
        }
        std::ostringstream seen;
        for (const size_t f : steps) {
            seen << " " << f << ":" << idleTrace[f].weight;
        }
        ASSERT_GE(steps.size(), 6u) << seen.str();
        // After the key repeat has begun, steps come every 100 ms (6 or 7 frames).
        const size_t first = steps.size() - 5;
        const float mean = static_cast<float>(steps.back() - steps[first]) * FRAME_MS / 4.0f;
        EXPECT_NEAR(mean, 100.0f, FRAME_MS / 4.0f);
        for (size_t k = first + 1; k < steps.size(); ++k) {
            EXPECT_GE(steps[k] - steps[k - 1], 6u);
            EXPECT_LE(steps[k] - steps[k - 1], 7u);
        }
        // Every 5 kg step is heard once, in its frame or (a repeat's) the next, judged by the
        // weight it then stands at: the repeat's step onto 250 kg, and every one held there, is
        // heard as the error.
        int32_t fiveKgSteps = 0;
        int32_t added = 0;
        int32_t errors = 0;
        for (size_t i = 1; i < idleTrace.size(); ++i) {
            const bool stepped = idleTrace[i].weight == idleTrace[i - 1].weight + 5;
            fiveKgSteps += stepped ? 1 : 0;
            added += idleTrace[i].added;
            errors += idleTrace[i].errors;
            if (idleTrace[i].added > 0) {
                const bool stepNear = stepped || idleTrace[i - 1].weight ==
                                                     (i >= 2 ? idleTrace[i - 2].weight : 0) + 5;
                EXPECT_TRUE(stepNear) << "frame " << i;
            }
            if (idleTrace[i].errors > 0) {
                EXPECT_EQ(idleTrace[i - 1].weight, 250) << "frame " << i;
            }
        }
        ASSERT_GT(errors, 0) << "the fixture holds the button on at 250 kg";
        EXPECT_EQ(added, fiveKgSteps - 1);
    }
    {
        SCOPED_TRACE("the unmashed pull");
        const size_t up = firstFrom(idleTrace, 0, is(LState::UP_LOOP));
        ASSERT_LT(up, idleTrace.size());
        const size_t fail = firstFrom(idleTrace, up, [](const LiftFrame& f) { return f.failed; });
        ASSERT_LT(fail, idleTrace.size());
        const float ms = static_cast<float>(fail - up) * FRAME_MS;
        EXPECT_GE(ms, 6000.0f);
        EXPECT_LE(ms, 6000.0f + 2.0f * FRAME_MS);
        const size_t landed =
            firstFrom(idleTrace, fail, [](const LiftFrame& f) { return f.landed; });
        ASSERT_LT(landed, idleTrace.size());
        EXPECT_FLOAT_EQ(idleTrace[landed].barbellHeight, 145.0f);
    }
    const std::vector<LiftFrame> strong = liftTrace(single(STRONG));
    {
        SCOPED_TRACE("button 1 and the gauges");
        const size_t up = firstFrom(strong, 0, is(LState::UP_LOOP));
        const size_t done = firstFrom(strong, up, [](const LiftFrame& f) { return f.completed; });
        ASSERT_LT(done, strong.size());
        // The script presses button 1 now and then all through the mashing: only a press
        // with both gauges at 98 completes the pull.
        EXPECT_GE(strong[done].gaugeA, 98.0f);
        EXPECT_GE(strong[done].gaugeB, 98.0f);
    }
    {
        SCOPED_TRACE("the balance");
        int32_t reversals = 0;
        for (size_t i = 1; i < strong.size(); ++i) {
            const float before = strong[i - 1].balanceSpeed;
            const float now = strong[i].balanceSpeed;
            if (now == before || !strong[i - 1].balancing || !strong[i].balancing ||
                strong[i].completed || strong[i].failed) {
                continue;
            }
            if (std::fabs(now) == 10.0f && before * now < 0.0f) {
                // Reversed at full speed: only a drift slower than 4.
                EXPECT_LT(std::fabs(before), 4.0f) << "frame " << i;
                ++reversals;
            } else {
                EXPECT_FLOAT_EQ(std::fabs(now - before), 4.0f) << "frame " << i;
            }
        }
        EXPECT_GE(reversals, 1);
    }
}

TEST(LiftingEvent, DemoEndsByItselfAndChangesNothing) {
    EventSetup demo;
    demo.event = LIFTING;
    demo.demo = true;
    EventOutcome out;
    EventRun::Options options;
    options.maxFrames = 37500;
    EventRun run(demo, options);
    run.reader(liftingReader());
    ASSERT_EQ(run.run(out), "");
    zqtest::expectDemoLeftNothing(out, LIFTING, "TICKET");
    EXPECT_EQ(stateName(out), "TICKET");
}

TEST(LiftingEvent, GoldenPictures) {
    // The weight choice (digits, arrows, the limit timer), the first pull under way (the gauges
    // and the prompt), and the result panel. The particle generator is shared by every effect
    // of the program: it starts where a fresh program's does, whatever ran before.
    for (uint32_t engine = 0; engine < 2; ++engine) {
        getPmEngine(engine).setRandState(PmEngine::RandState{170, 0, 1});
    }
    zqtest::Image choice;
    zqtest::Image mash;
    zqtest::Image result;
    EventRun lift(single(STRONG));
    lift.pictureWhen(
        [](const CGameDirector& d) {
            const CWLPlayer* const l = static_cast<const Director&>(d).getLifter(0);
            return l != nullptr && l->getWeightKg() == 205 && !l->isWeightChosen();
        },
        choice);
    lift.pictureWhen(
        [](const CGameDirector& d) {
            const CWLPlayer* const l = static_cast<const Director&>(d).getLifter(0);
            return l != nullptr && l->isMashState() && l->getGaugeA() > 60.0f;
        },
        mash);
    lift.pictureWhen(
        [](const CGameDirector& d) {
            const auto& w = static_cast<const Director&>(d);
            return w.getState() == Director::State::JUDGE && w.getAttempt() == 2;
        },
        result);
    EventOutcome out;
    ASSERT_EQ(lift.run(out), "");
    // The platform on its stage in the hall, the weight with its arrows and the caption, the
    // limit timer's 10 large at the top right, clear of the USA plate.
    EXPECT_TRUE(zqtest::matchesEventGolden(choice, "dorvanex/events/lifting_choice.png", 2, 64));
    // The lifter (USA) whole and large between the uprights, standing with the bar at its hips
    // as its nearly full gauges say, over the lift display with both gauges and the side
    // prompts "0 <<" and ">> 2" with their marks.
    EXPECT_TRUE(zqtest::matchesEventGolden(mash, "dorvanex/events/lifting_mash.png", 2, 64));
    // The result panel with the rank caption "1st" on the human's row (1P), clear of its R1 and
    // R2 figures (205 and 215: both lifts made), the plates clear of it.
    EXPECT_TRUE(zqtest::matchesEventGolden(result, "dorvanex/events/lifting_result.png", 2, 64));
}

TEST(LiftingEvent, BattleHeadsUpStandsInEachLiftersHalf) {
    // Battle: the first pull under way with both lift displays, their prompts and marks, each
    // in its lifter's half; the result panel of both lifters. Every per-lifter slot the frame
    // layer's anchors place stands in lifter 1's half for lifter 1 and 512 pixels right of it
    // for lifter 2, and the single-mode rank caption stands on the human's rank number.
    for (uint32_t engine = 0; engine < 2; ++engine) {
        getPmEngine(engine).setRandState(PmEngine::RandState{170, 0, 1});
    }
    using L = CWLHud;
    static constexpr PlayerSlots PLACED[] = {
        L::LIFT_SLOTS,      L::FIRST_SIDE_SLOTS,      L::SECOND_SIDE_SLOTS,
        L::WEIGHT_SLOTS,    L::FIRST_SIDE_MARK_SLOTS, L::SECOND_SIDE_MARK_SLOTS,
        L::TIME_GAUGE_SLOTS};
    ZqVector2 places[std::size(PLACED)][2] = {};
    zqtest::Image intro;
    zqtest::Image mash;
    zqtest::Image result;
    zqtest::Image verdict;
    EventSetup battle = single(STRONG_BATTLE);
    battle.mode = 1;
    battle.scripts[1] = idle(71);
    EventRun lift(battle);
    // Once a lift is over (lifter 1's held, lifter 2's failed) its time bar and the bar's blink
    // are gone, through the result panel and the verdict.
    uint32_t timeBarFrames = 0;
    lift.reader([&timeBarFrames](const CGameDirector& d, EventOutcome&) {
        const auto& w = static_cast<const Director&>(d);
        using S = Director::State;
        const S s = w.getState();
        if (s != S::LIFT_RESULT && s != S::RESULT_SHOWN && s != S::JUDGE && s != S::WON &&
            s != S::LOST && s != S::DRAW && s != S::TICKET) {
            return;
        }
        for (uint32_t p = 0; p < 2; ++p) {
            const bool blink = w.getHud()->getSlots().isShown(L::TIME_BLINK_SLOTS.of(p));
            timeBarFrames += blink || w.getHud()->getTimeGauge(p) > 0.0f ? 1 : 0;
        }
    });
    uint32_t introFrames = 0;
    lift.pictureWhen(
        [&introFrames](const CGameDirector& d) {
            const auto& w = static_cast<const Director&>(d);
            return w.getState() == Director::State::INTRODUCTION_END && ++introFrames == 30;
        },
        intro);
    lift.pictureWhen(
        [&places](const CGameDirector& d) {
            const auto& w = static_cast<const Director&>(d);
            const CWLPlayer* const l = w.getLifter(0);
            if (l == nullptr || !l->isMashState() || l->getGaugeA() <= 60.0f) {
                return false;
            }
            for (size_t i = 0; i < std::size(PLACED); ++i) {
                for (uint32_t p = 0; p < 2; ++p) {
                    places[i][p] = w.getHud()->getSlots().getPosition(PLACED[i].of(p));
                }
            }
            return true;
        },
        mash);
    lift.pictureWhen(
        [](const CGameDirector& d) {
            const auto& w = static_cast<const Director&>(d);
            return w.getState() == Director::State::JUDGE && w.getAttempt() == 2;
        },
        result);
    uint32_t verdictFrames = 0;
    lift.pictureWhen(
        [&verdictFrames](const CGameDirector& d) {
            const auto& w = static_cast<const Director&>(d);
            return w.getState() == Director::State::TICKET && ++verdictFrames == VERDICT_FRAME;
        },
        verdict);
    EventOutcome out;
    ASSERT_EQ(lift.run(out), "");
    EXPECT_EQ(timeBarFrames, 0u) << "frames with a lift's time bar after the lift";
    for (size_t i = 0; i < std::size(PLACED); ++i) {
        SCOPED_TRACE(PLACED[i].first);
        EXPECT_GT(places[i][0].x, 0.0f);
        EXPECT_LT(places[i][0].x, 512.0f);
        EXPECT_GT(places[i][0].y, 384.0f) << "below the middle, clear of the plates";
        EXPECT_FLOAT_EQ(places[i][1].x - places[i][0].x, 512.0f);
        EXPECT_FLOAT_EQ(places[i][1].y, places[i][0].y);
    }
    // The introduction: each half its own lifter whole and large (USA left, CHN right) under
    // its 1P or 2P marker, the title WEIGHT LIFTING clear above it, the duels' VS on the divider.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(intro, "dorvanex/events/lifting_battle_intro.png", 2, 64));
    // Each half its lifter whole and large with its bar (USA left, standing with it at the hips
    // over its full gauges; CHN right, idle, crouched at the bar on the platform), both
    // displays, "0 <<" and ">> 2" with their button marks, one a half; the plates USA and CHN;
    // each lifter's strain glow at its own head only; nothing on the divider.
    EXPECT_TRUE(zqtest::matchesEventGolden(mash, "dorvanex/events/lifting_battle_mash.png", 2, 64));
    // Both lifters' rows of the result panel, labelled 1P and 2P and ranked (1P 160 and 170, 2P
    // none), over the two halves, no caption left on the divider; one bar on each half's
    // platform, its own lifter's (USA's put down, CHN's dropped), never the other's beside it.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(result, "dorvanex/events/lifting_battle_result.png", 2, 64));
    // The verdict P1 WINS over each half: USA's arm raised with the fire's sparks round it in
    // its own half only, CHN beside no sparks, no time bar under either lifter.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(verdict, "dorvanex/events/lifting_battle_verdict.png", 2, 64));

    // Single play: the rank caption stands where the panel shows the human's rank number.
    ZqVector2 rank(0.0f, 0.0f);
    ZqVector2 caption(0.0f, 0.0f);
    EventRun one(single(STRONG));
    one.reader([&](const CGameDirector& d, EventOutcome&) {
        const auto& w = static_cast<const Director&>(d);
        if (w.getState() == Director::State::JUDGE && w.getHud()->isRankPositionKnown()) {
            rank = w.getHud()->getRankPosition();
            caption = w.getHud()->getSlots().getPosition(L::SLOT_RANK);
        }
    });
    EventOutcome singleOut;
    ASSERT_EQ(one.run(singleOut), "");
    EXPECT_GT(rank.x, 0.0f);
    EXPECT_GT(rank.y, 0.0f);
    EXPECT_FLOAT_EQ(caption.x, rank.x);
    EXPECT_FLOAT_EQ(caption.y, rank.y);
}

TEST(LiftingRules, WeightsGaugesAndDrift) {
    struct PlateRow {
        int line;
        int32_t kg;
        uint32_t flag;
    };
    for (const PlateRow& r : {PlateRow{__LINE__, 150, 1}, PlateRow{__LINE__, 155, 1},
                              PlateRow{__LINE__, 160, 2}, PlateRow{__LINE__, 250, 11}}) {
        SCOPED_TRACE(r.line);
        uint8_t flags[lifting::NR_PLATE_FLAGS] = {};
        lifting::plateFlagsOf(r.kg, flags);
        for (uint32_t f = 0; f < lifting::NR_PLATE_FLAGS; ++f) {
            EXPECT_EQ(flags[f], f == 0 || f == r.flag ? 1 : 0) << f;
        }
    }
    EXPECT_FLOAT_EQ(lifting::sinkFactor(150), -0.4f);
    EXPECT_FLOAT_EQ(lifting::sinkFactor(200), -0.8f);
    EXPECT_FLOAT_EQ(lifting::sinkFactor(250), -1.2f);
    EXPECT_FLOAT_EQ(lifting::driftFactor(150), 1.5f);
    EXPECT_FLOAT_EQ(lifting::driftFactor(250), 3.0f);
}

TEST(LiftingRules, NamedManifestRowsAreOfTheirKind) {
    // A wrong number in the event's named rows loads another file (or none) in its place.
    namespace rows = manifest_row::lifting;
    std::vector<std::pair<int64_t, uint32_t>> named = {
        {manifest_row::MARKER_LAYOUT, KIND_LAYOUT},
        {manifest_row::PROMPT_LAYOUT, KIND_LAYOUT},
        {manifest_row::BANNER_LAYOUT, KIND_LAYOUT},
        {rows::VENUE_MODEL, KIND_MODEL},
        {rows::CROWD_MODEL, KIND_MODEL},
        {rows::RESTING_BARBELL, KIND_MODEL},
    };
    for (const int32_t row : rows::LIGHT_MODELS) {
        named.emplace_back(row, KIND_MODEL);
    }
    for (const int32_t row : rows::CROWD_TEXTURES) {
        named.emplace_back(row, KIND_TEXTURE);
    }
    for (uint32_t i = 0; i < lifting::NR_CAMERA_INDICES; ++i) {
        named.emplace_back(rows::CAMERAS_SINGLE[i], KIND_CAMERA_ANIMATION);
        named.emplace_back(rows::CAMERAS_BATTLE[i], KIND_CAMERA_ANIMATION);
    }
    for (const int32_t row : rows::SOUNDS) {
        named.emplace_back(row, KIND_SOUND_EFFECT);
    }
    for (const auto& [row, kind] : named) {
        EXPECT_EQ(getResourceKindOfName(getResourceEntry(static_cast<uint32_t>(row)).name), kind)
            << row;
    }
}

TEST(LiftingRules, PlacingAndProposedWeight) {
    using Record = Director::Record;
    bool tie = false;
    // Equal weights swap as the passes meet them: the later of two equal records ends first.
    Record four[4] = {{0, 5, 200.0f}, {2, 1, 200.0f}, {3, 2, 210.0f}, {4, 3, 190.0f}};
    lifting::sortRecords(four, false, tie);
    EXPECT_EQ(four[0].id, 3);
    EXPECT_EQ(four[3].id, 4);
    EXPECT_EQ(four[1].weight, 200.0f);
    Record two[2] = {{0, 5, 200.0f}, {1, 1, 200.05f}};
    lifting::sortRecords(two, true, tie);
    EXPECT_EQ(two[0].id, 1);
    EXPECT_TRUE(tie) << "closer than 0.09 kg";
    Record apart[2] = {{0, 5, 200.0f}, {1, 1, 200.1f}};
    lifting::sortRecords(apart, true, tie);
    EXPECT_FALSE(tie);
    EXPECT_EQ(lifting::proposeSingle(190.0f), 195);
    EXPECT_EQ(lifting::proposeSingle(247.5f), 250);
    EXPECT_EQ(lifting::proposeSingle(245.0f), 250);
    EXPECT_EQ(lifting::proposeBattle(0.0f), 150);
    EXPECT_EQ(lifting::proposeBattle(246.0f), 250);
    EXPECT_EQ(lifting::proposeBattle(200.0f), 205);
}

namespace {

uint32_t clipRow(const int32_t character, const int32_t action) {
    return static_cast<uint32_t>(getActionAnimation(character, action));
}

} // namespace

TEST(LiftingMends, ShortClipsAndMissingAssetsHoldNothing) {
    // Player 1's character with a 120-frame preparation (the start signal waits for frame 240),
    // a 50-frame failed pull (the barbell is released at frame 68 and falls from 88) and no
    // losing poses: an idle player's lift still starts, both failed pulls release and land the
    // barbell, and the event finishes.
    constexpr int32_t CHARACTER = 5;
    constexpr int32_t PREPARE = 81, UP_FAIL = 84;
    {
        zqtest::BrokenDataSet data;
        zqtest::rewriteMembers(data.folder(),
                               {{clipRow(CHARACTER, PREPARE), zqtest::stillClip(120)},
                                {clipRow(CHARACTER, UP_FAIL), zqtest::stillClip(50)},
                                {clipRow(CHARACTER, lifting::ACTION_LOSE_FIRST), {}},
                                {clipRow(CHARACTER, lifting::ACTION_LOSE_FIRST + 1), {}},
                                {clipRow(CHARACTER, lifting::ACTION_LOSE_FIRST + 2), {}}});
        EventRun::Options options;
        options.dataFolder = data.folder();
        options.maxFrames = 40000;
        EventRun run(single(idle(58)), options);
        const Director* director = nullptr;
        int32_t pulls = 0;
        int32_t landings = 0;
        bool wasMashing = false;
        bool wasLanded = false;
        run.onMade([&director](CGameDirector& d) { director = static_cast<Director*>(&d); });
        run.reader([&](const CGameDirector&, EventOutcome&) {
            const CWLPlayer* const l = director != nullptr ? director->getLifter(0) : nullptr;
            if (l == nullptr) {
                return;
            }
            pulls += l->isMashState() && !wasMashing ? 1 : 0;
            landings += l->isBarbellLanded() && !wasLanded ? 1 : 0;
            wasMashing = l->isMashState();
            wasLanded = l->isBarbellLanded();
        });
        run.reader(liftingReader());
        EventOutcome out;
        ASSERT_EQ(run.run(out), "");
        EXPECT_EQ(pulls, 2) << "both attempts' pulls began";
        EXPECT_EQ(landings, 2) << "both failed pulls put the barbell down";
        EXPECT_EQ(stateName(out), "TICKET");
        EXPECT_EQ(out.get("last_key"), "3");
        EXPECT_EQ(out.get("handed_to"), "7");
    }
    // Without the camera animations the cameras count as ended: the do-nothing replay
    // finishes as it does with them.
    {
        zqtest::BrokenDataSet data;
        data.removeArchiveOf(1302);
        EventRun::Options options;
        options.dataFolder = data.folder();
        options.maxFrames = 40000;
        EventRun run(single(idle(52)), options);
        run.reader(liftingReader());
        EventOutcome out;
        ASSERT_EQ(run.run(out), "");
        EXPECT_EQ(stateName(out), "TICKET");
        EXPECT_EQ(out.get("last_key"), "3");
        EXPECT_EQ(out.get("handed_to"), "7") << out.text();
    }
}
