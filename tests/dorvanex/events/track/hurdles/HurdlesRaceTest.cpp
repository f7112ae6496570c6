// The 110 m hurdles played whole through the event harness: golden replays of the fast hurdler,
// the idle player, the clipper, the false starts, the computer runners at each difficulty,
// battle play and its draw, the demo, the golden pictures and a crash's step sounds. Outcomes
// are compared with tests/data/dorvanex/events/hurdles_*.txt.
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/hurdles/C110MScene.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CSPModel.h"
#include "tests/dorvanex/events/track/common/TrackRaceRun.h"
#include "tests/support/BrokenDataSet.h"
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StreamText.h"
#include "tools/dataset/DataSetHurdles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Race = C110MDirector;
using Runner = C110MPlayer;

const uint32_t SET_MS = zqds::hurdlesDemoSetMs();
constexpr uint32_t SKIP_MS = 1000;
constexpr uint32_t LENGTH_S = 70;

using track_test::narrow;
using track_test::press;

std::string header(const uint32_t seed) {
    return track_test::scriptHeader(seed, LENGTH_S);
}

// The introduction skipped at 1.0 s.
std::string skip() {
    return press(SKIP_MS, 1, 32);
}

// Taps of buttons 0 and 2 in turn every periodMs from the set + fromMs for untilMs.
std::string taps(const uint32_t fromMs, const uint32_t periodMs, const uint32_t untilMs = 16000) {
    return track_test::taps(SET_MS + fromMs, SET_MS + fromMs + untilMs, periodMs);
}

// Jump presses at these times after the set (odd frames: never with a tap's edge).
std::string jumps(const std::vector<uint32_t>& atMs) {
    std::string s;
    for (const uint32_t t : atMs) {
        s += press(SET_MS + t, 1);
    }
    return s;
}

struct Seen {
    std::string states;
    // The current state's name.
    std::string state;
    int32_t lastState = -1;
    Runner::State lastRunnerState = Runner::State::CREATED;
    std::string verdicts;
    std::string jumpDistances;
    std::string crashSpeeds;
    float speedBefore = 0.0f;
    float speedAt2500 = -1.0f;
    int32_t maxEffect = 0;
    int32_t surge = 0;
    int64_t frame = 0;
    int64_t introFrame = -1;
    int64_t fadeFrame = -1;
    // The rows written in every frame.
    zqtest::StreamText times;
    zqtest::StreamText places;
    zqtest::StreamText fallen;
    zqtest::StreamText levels;
};

EventRun::Reader raceReader(const std::shared_ptr<Seen>& seen) {
    return [seen](const CGameDirector& director, EventOutcome& out) {
        const auto& race = static_cast<const Race&>(director);
        ++seen->frame;
        const Race::State state = race.getState();
        // The states by name, as the golden file stores them.
        if (const auto number = static_cast<int32_t>(state); number != seen->lastState) {
            seen->state = track_test::pathName(hurdles110::STATE_TABLE, state);
            seen->states += (seen->states.empty() ? "" : " ") + seen->state;
            seen->lastState = number;
            if (state == Race::State::INTRODUCTION_CAMERA) {
                seen->introFrame = seen->frame;
            } else if (state == Race::State::FADE && seen->fadeFrame < 0) {
                seen->fadeFrame = seen->frame;
            }
        }
        out.set("states", seen->states);
        out.set("state", seen->state);
        out.set("intro_frames", seen->fadeFrame - seen->introFrame);
        out.set("race_ms", static_cast<double>(race.getRaceClock()));
        const Runner* const p1 = race.getRunner(0);
        if (p1 != nullptr) {
            const Runner::State rs = p1->getState();
            if (rs == Runner::State::JUMP && seen->lastRunnerState != Runner::State::JUMP) {
                seen->verdicts += std::to_string(p1->getJumpVerdict());
                seen->speedBefore = p1->getSpeed();
            }
            if (rs != Runner::State::JUMP && seen->lastRunnerState == Runner::State::JUMP) {
                std::ostringstream s;
                s.precision(4);
                s << p1->getSpeed() / seen->speedBefore << " ";
                seen->crashSpeeds += s.str();
            }
            seen->lastRunnerState = rs;
            if (seen->speedAt2500 < 0.0f && race.getRaceClock() >= 2500.0f) {
                seen->speedAt2500 = p1->getSpeed();
            }
            out.set("p1_speed_at_2500", static_cast<double>(seen->speedAt2500));
            out.set("p1_max_effect", int64_t{seen->maxEffect});
            seen->maxEffect = std::max(seen->maxEffect, p1->getEffectMode());
            out.set("p1_verdicts", seen->verdicts);
            out.set("p1_jump_factors", seen->crashSpeeds);
            out.set("p1_false_starts", int64_t{p1->getFalseStartCount()});
            out.set("p1_min_speed", static_cast<double>(p1->getMinSpeed()));
            out.set("p1_effect", int64_t{p1->getEffectMode()});
        }
        if (race.isBattle() && race.getRunner(1) != nullptr) {
            out.set("p2_false_starts", int64_t{race.getRunner(1)->getFalseStartCount()});
        }
        // Times with four decimals.
        seen->times.clear();
        seen->places.clear();
        for (uint32_t i = 0; i < race.getNrRunners(); ++i) {
            seen->times << zqtest::StreamText::Fixed{race.getTime(i), 4} << " ";
            seen->places << race.getPlace(i) << " ";
        }
        out.set("times", seen->times.str());
        out.set("places", seen->places.str());
        seen->fallen.clear();
        for (uint32_t key = 0; key < race.getNrKeyItems(); ++key) {
            if (const C110MHurdle* const h = race.getHurdle(key); h != nullptr && h->isFalling()) {
                seen->fallen << key << " ";
            }
        }
        out.set("hurdles_down", seen->fallen.str());
        out.set("hurdle_down_sounds", int64_t{race.getHurdleDownSounds()});
        out.set("new_record", int64_t{race.hasNewRecord() ? 1 : 0});
        out.set("draw", int64_t{race.isDraw() ? 1 : 0});
        out.set("fireworks", int64_t{race.hasFireworks() ? 1 : 0});
        out.set("camera", int64_t{race.getCamera()});
        seen->levels.clear();
        int32_t strongest = -1;
        for (uint32_t i = 1; i < race.getNrRunners(); ++i) {
            const auto* const ai = dynamic_cast<const C110MPlayerAI*>(race.getRunner(i));
            if (ai == nullptr) {
                continue;
            }
            seen->levels << ai->getLevel() << " ";
            if (ai->isStrongest()) {
                strongest = static_cast<int32_t>(i);
                seen->surge = std::max(seen->surge, ai->getSurgeFramesTotal());
            }
        }
        out.set("ai_levels", seen->levels.str());
        out.set("strongest", int64_t{strongest});
        out.set("surge_frames", int64_t{seen->surge});
    };
}

EventSetup single(const std::string& script, const int32_t difficulty = 2) {
    return track_test::single(1, script, difficulty);
}

std::string runRace(const EventSetup& setup, EventOutcome& out,
                    const EventRun::Options& options = {}) {
    return track_test::run(setup, out, raceReader(std::make_shared<Seen>()), options);
}

// The fast hurdler: a good start, taps every other frame, each jump pressed 246 to 294 units
// before its hurdle (found once, one hurdle at a time, by a run that pressed 262 units before
// the next hurdle, and kept).
const std::vector<uint32_t> FAST_JUMPS = {3902, 4990,  6046,  7102,  8190,
                                          9246, 10302, 11358, 12414, 13470};
std::string fastScript(const uint32_t seed = 31) {
    return header(seed) + skip() + taps(2030, 32) + jumps(FAST_JUMPS);
}

std::string path(const std::initializer_list<Race::State> states) {
    return track_test::statePath(hurdles110::STATE_TABLE, states);
}

using S = Race::State;
using Row = zqtest::EventRow;

// One false start, back to the marks and a second set.
const std::string FALSE_START_PATH =
    path({S::GO, S::FOUL_ONE, S::READY_1, S::READY_1_WAITING, S::READY_2, S::GO, S::MAIN, S::END});
constexpr uint32_t SECOND_SET = 1000 + 1000 + 3000 + 200;

std::vector<Row> goldenRows() {
    std::vector<Row> rows;
    rows.push_back({"hurdles_fast", single(fastScript()), [](const EventOutcome& o) {
                        // The fast hurdler clears every hurdle and wins.
                        EXPECT_EQ(o.get("states"),
                                  path({S::INTRODUCTION, S::INTRODUCTION_CAMERA, S::FADE,
                                        S::READY_1, S::READY_1_WAITING, S::READY_2, S::GO, S::MAIN,
                                        S::END, S::END_WAITING, S::RESULT, S::WIN, S::TICKET}));
                        EXPECT_EQ(o.get("p1_verdicts"), "1111111111");
                        EXPECT_EQ(o.get("hurdles_down"), "");
                        EXPECT_EQ(o.get("hurdle_down_sounds"), "0");
                        EXPECT_EQ(o.get("places").substr(0, 2), "1 ");
                        // storeEventResult(1, 0, 1, T, 1, 0, new record): the best value starts
                        // high.
                        EXPECT_EQ(o.get("last_grade.0"), "1");
                        EXPECT_EQ(o.get("last_key"), "0");
                        EXPECT_EQ(o.get("new_record"), "1");
                        EXPECT_EQ(o.get("fireworks"), "1");
                        EXPECT_EQ(o.get("tickets_left"), "3") << "a single-mode winner keeps it";
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    rows.push_back({"hurdles_idle", single(header(32)), [](const EventOutcome& o) {
                        // Ten crashes and ten hurdles of row 2: on the last hurdle's spot (9450,
                        // index 10) the kept ratio raises no eleventh crash and knocks nothing
                        // of the next row (key 30).
                        EXPECT_EQ(o.get("p1_verdicts"), "3333333333");
                        // Each crash keeps 0.9 of the speed, never below the minimum.
                        std::istringstream factors(o.get("p1_jump_factors"));
                        for (double f = 0.0; factors >> f;) {
                            EXPECT_GE(f, 0.9 - 1e-4);
                        }
                        EXPECT_EQ(o.get("hurdles_down"), "20 21 22 23 24 25 26 27 28 29 ");
                        EXPECT_EQ(o.get("hurdle_down_sounds"), "10");
                        EXPECT_NEAR(o.number("p1_min_speed"), 0.0, 1e-4) << "0 once finished";
                        EXPECT_EQ(o.get("last_grade.0"), "0");
                        EXPECT_EQ(o.get("last_key"), "3");
                        EXPECT_EQ(o.get("last_flag.0"), "0");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                    }});
    // The fast hurdler's presses 64 ms later: the hurdle 190 or so units ahead, each clipped
    // hurdle costs five per cent.
    std::vector<uint32_t> late;
    for (const uint32_t t : FAST_JUMPS) {
        late.push_back(t + 64);
    }
    rows.push_back({"hurdles_clipper", single(header(33) + skip() + taps(2030, 32) + jumps(late)),
                    [](const EventOutcome& o) {
                        const std::string verdicts = o.get("p1_verdicts");
                        ASSERT_FALSE(verdicts.empty());
                        EXPECT_EQ(verdicts[0], '2');
                        std::istringstream factors(o.get("p1_jump_factors"));
                        double first = 0.0;
                        factors >> first;
                        EXPECT_NEAR(first, 0.95, 1e-3);
                        EXPECT_NE(o.get("hurdles_down").find("20 "), std::string::npos);
                    }});
    // One false start: back to the marks with the go timer restarted, then a good start.
    rows.push_back(
        {"hurdles_false_start",
         single(header(34) + skip() + press(SET_MS + 1000, 0) + taps(SECOND_SET + 2030, 32)),
         [](const EventOutcome& o) {
             EXPECT_NE(o.get("states").find(FALSE_START_PATH), std::string::npos)
                 << o.get("states");
             EXPECT_EQ(o.get("p1_false_starts"), "1");
             EXPECT_EQ(o.get("last_flag.0"), "0");
         }});
    // Two: the race starts at once, the flag is set, effect mode 6, no acceleration for 3000 ms.
    rows.push_back({"hurdles_two_false_starts",
                    single(header(35) + skip() + press(SET_MS + 1000, 0) +
                           press(SET_MS + SECOND_SET + 1000, 0) + taps(SECOND_SET + 1100, 32)),
                    [](const EventOutcome& o) {
                        EXPECT_NE(o.get("states").find(FALSE_START_PATH), std::string::npos)
                            << o.get("states");
                        EXPECT_EQ(o.get("p1_false_starts"), "2");
                        EXPECT_EQ(o.get("last_flag.0"), "1") << "setEventFlag(1, 0, 1)";
                        EXPECT_EQ(o.get("p1_max_effect"), "6");
                        EXPECT_NEAR(o.number("p1_speed_at_2500"), hurdles110::MIN_SPEED, 1e-3);
                    }});
    // The computer runners' levels by difficulty: the lowest of six, never the strongest in the
    // outer lane.
    for (const int32_t difficulty : {1, 2, 3, 4}) {
        rows.push_back(
            {"hurdles_difficulty_" + std::to_string(difficulty),
             single(header(36) + skip() + taps(2030, 32) + jumps(FAST_JUMPS), difficulty),
             [difficulty](const EventOutcome& o) {
                 const int32_t lowest = 6 - 2 * (difficulty - 1);
                 std::istringstream levels(o.get("ai_levels"));
                 for (int32_t level = 0; levels >> level;) {
                     EXPECT_GE(level, lowest);
                     EXPECT_LE(level, lowest + 5);
                 }
                 EXPECT_NE(o.get("strongest"), "3");
                 EXPECT_NE(o.get("strongest"), "-1");
             }});
    }
    // The demo ends by itself and leaves no trace.
    EventSetup demo;
    demo.event = 1;
    demo.demo = true;
    rows.push_back({"hurdles_demo", demo, [](const EventOutcome& o) {
                        EXPECT_EQ(zqtest::recordHead(o, 1), "-1 0 0");
                        EXPECT_EQ(o.get("tickets_left"), "3");
                        EXPECT_EQ(o.get("log_rows"), "none");
                        EXPECT_LT(o.number("finished_frame") - o.number("phase.4"), 70000.0 / 16.0);
                    }});
    return rows;
}

std::string runRow(const EventSetup& setup, EventOutcome& out) {
    return runRace(setup, out);
}

} // namespace

TEST(HurdlesRace, GoldenReplays) {
    zqtest::checkGoldenRows(goldenRows(), runRow, "hurdles_fast", [](const EventOutcome&) {});
}

// In battle: the blocks of the two lanes only, and in the result each half's camera looks at
// its own player's runner from the side.
struct BattleViews {
    std::string blocksShown;
    std::string resultViews;
};

EventRun::Reader battleViewReader(const std::shared_ptr<BattleViews>& seen) {
    return [seen](const CGameDirector& director, EventOutcome&) {
        const auto& race = static_cast<const Race&>(director);
        if (race.getState() == Race::State::GO && seen->blocksShown.empty()) {
            for (uint32_t i = 0; i < 4; ++i) {
                const CSPModel* const block =
                    race.getScene110M()->getObject(C110MScene::BLOCK_0 + i);
                seen->blocksShown += block != nullptr && block->getDrawEnable() ? "1" : "0";
            }
        }
        if (!hurdles110::isResultState(race.getState()) || !seen->resultViews.empty()) {
            return;
        }
        const CCameraManager* const cameras = CCameraManager::getInstance();
        const CBaseCamera* const views[2] = {cameras->getMainCamera(), cameras->getSubCamera()};
        std::string looks;
        for (uint32_t v = 0; v < 2; ++v) {
            ZqVector3 eye;
            if (views[v] == nullptr || race.getRunner(v) == nullptr) {
                return;
            }
            views[v]->getTrans(eye);
            const ZqVector3 at = race.getRunner(v)->getModelPosition();
            looks += std::to_string(std::lround(eye.z - at.z)) + "," +
                     std::to_string(std::lround(eye.x - at.x)) + " ";
        }
        seen->resultViews = looks;
    };
}

TEST(HurdlesRace, BattleFasterPlayerWinsAndEqualTimesDraw) {
    EventSetup battle = single(fastScript());
    battle.mode = 1;
    battle.scripts[1] = header(37) + skip() + taps(2030, 64);
    EventOutcome out;
    EventRun run(battle);
    run.reader(raceReader(std::make_shared<Seen>()));
    const auto views = std::make_shared<BattleViews>();
    run.reader(battleViewReader(views));
    ASSERT_EQ(run.run(out), "");
    EXPECT_EQ(views->blocksShown, "1100");
    // Each half: the eye 380 units ahead of its own runner, in its lane.
    EXPECT_EQ(views->resultViews, "0,380 0,380 ");
    EXPECT_EQ(out.get("last_grade.0"), "1");
    EXPECT_EQ(out.get("last_grade.1"), "0");
    EXPECT_EQ(out.get("last_key"), "-1");
    EXPECT_EQ(out.get("fireworks"), "1");
    EXPECT_EQ(out.get("tickets_left"), "2");
    EXPECT_EQ(zqtest::compareGolden("hurdles_battle", out), "");

    EventSetup same = single(fastScript());
    same.mode = 1;
    same.scripts[1] = fastScript();
    EventOutcome drawn;
    ASSERT_EQ(runRace(same, drawn), "");
    EXPECT_EQ(drawn.get("draw"), "1");
    EXPECT_EQ(drawn.get("last_grade.0"), "1");
    EXPECT_EQ(drawn.get("last_grade.1"), "1");
    EXPECT_EQ(drawn.get("fireworks"), "0");
    EXPECT_EQ(zqtest::compareGolden("hurdles_battle_draw", drawn), "");
}

namespace {

// A predicate that holds once the race has been `frames` frames in a state.
EventRun::Predicate framesIn(const Race::State state, const int32_t frames) {
    auto seen = std::make_shared<int32_t>(0);
    return [seen, state, frames](const CGameDirector& d) {
        if (static_cast<const Race&>(d).getState() == state) {
            ++*seen;
        }
        return *seen > frames;
    };
}

} // namespace

TEST(HurdlesRace, GoldenPictures) {
    zqtest::Image intro;
    zqtest::Image set;
    zqtest::Image jump;
    zqtest::Image board;
    zqtest::Image finish;
    std::vector<uint32_t> late;
    for (const uint32_t t : FAST_JUMPS) {
        late.push_back(t + 64);
    }
    EventRun run(single(header(33) + skip() + taps(2030, 32) + jumps(late)));
    run.pictureWhen(framesIn(Race::State::INTRODUCTION_CAMERA, 40), intro);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const auto& r = static_cast<const Race&>(d);
            return r.getState() == Race::State::GO && r.getGoTimer() > 300.0f;
        },
        set);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const Runner* const p1 = static_cast<const Race&>(d).getRunner(0);
            return p1 != nullptr && p1->getState() == Runner::State::JUMP &&
                   p1->getHurdleIndex() >= 3 && p1->getAnimationFrame() >= 18.0f;
        },
        jump);
    // Half a second into the result: the table has come in.
    run.pictureWhen(framesIn(Race::State::RESULT, 30), board);
    run.pictureWhen(framesIn(Race::State::TICKET, 10), finish);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    zqtest::Image split;
    zqtest::Image battleBoard;
    zqtest::Image battleFinish;
    EventSetup battle = single(fastScript());
    battle.mode = 1;
    battle.scripts[1] = header(37) + skip() + taps(2030, 64);
    EventRun battleRun(battle);
    battleRun.pictureWhen(
        [](const CGameDirector& d) {
            const Runner* const p1 = static_cast<const Race&>(d).getRunner(0);
            return p1 != nullptr && p1->getState() == Runner::State::JUMP &&
                   p1->getHurdleIndex() >= 2 && p1->getAnimationFrame() >= 8.0f;
        },
        split);
    battleRun.pictureWhen(framesIn(Race::State::RESULT, 30), battleBoard);
    battleRun.pictureWhen(framesIn(Race::State::TICKET, 10), battleFinish);
    EventOutcome battleOut;
    ASSERT_EQ(battleRun.run(battleOut), "");
    // The four runners at their marks, arms up, whole and tall before the stands, under the
    // event's title; the javelin field's lines whole beyond them.
    EXPECT_TRUE(zqtest::matchesEventGolden(intro, "dorvanex/events/hurdles_intro.png", 2, 64));
    // The set: the runners crouched at their blocks on the line, the track's red running on
    // behind the blocks, the SET caption.
    EXPECT_TRUE(zqtest::matchesEventGolden(set, "dorvanex/events/hurdles_set.png", 2, 64));
    // Player 1 in the air over a hurdle, lead leg ahead, a computer runner hurdling beside; the
    // lane lines whole out to the far side of the track.
    EXPECT_TRUE(zqtest::matchesEventGolden(jump, "dorvanex/events/hurdles_jump.png", 2, 64));
    // The board: four rows with portraits, 1P/CPU labels, times and place medals, player 1's
    // row highlighted; no digits over the panel's tag.
    EXPECT_TRUE(zqtest::matchesEventGolden(board, "dorvanex/events/hurdles_board.png", 2, 64));
    // The finish: player 1 in the stadium from the result camera, the outcome's caption.
    EXPECT_TRUE(zqtest::matchesEventGolden(finish, "dorvanex/events/hurdles_finish.png", 2, 64));
    // Battle over a hurdle: two halves, each with its runner and hurdles and its own running
    // time under its gauge; player 2, who never jumps, stumbling on his feet through his hurdle.
    EXPECT_TRUE(zqtest::matchesEventGolden(split, "dorvanex/events/hurdles_battle.png", 2, 64));
    // Battle board: two rows, 1P above 2P, their times, gold and silver, nothing between them.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(battleBoard, "dorvanex/events/hurdles_battle_board.png", 2, 64));
    // Battle finish: each half from its result camera, "P1 WINS", the split's VS gone.
    EXPECT_TRUE(zqtest::matchesEventGolden(battleFinish,
                                           "dorvanex/events/hurdles_battle_finish.png", 2, 64));
}

TEST(HurdlesRace, MissingDataEndsOrShortensTheRunWithoutWaiting) {
    // Without the camera paths (1213 among them) the introduction's camera counts as ended: a
    // player who never presses still gets to the race, and the event completes.
    {
        zqtest::BrokenDataSet data;
        data.removeArchiveOf(1213);
        EventRun::Options options;
        options.dataFolder = data.folder();
        EventOutcome out;
        ASSERT_EQ(runRace(single(header(38)), out, options), "");
        EXPECT_LE(out.number("intro_frames"), 2.0) << out.text();
        EXPECT_EQ(out.get("handed_to"), "7");
    }
    // Without the hurdle (model 1201, its fall 1202): the loading bound posts the failure with
    // the hurdle's first row at once.
    {
        zqtest::BrokenDataSet data;
        data.removeArchiveOf(1201);
        EventRun::Options options;
        options.dataFolder = data.folder();
        EventOutcome out;
        ASSERT_EQ(runRace(single(fastScript()), out, options), "");
        EXPECT_EQ(out.get("handed_to"), "42");
        EXPECT_EQ(out.get("error"), "10 1201") << out.text();
        EXPECT_LT(out.number("phase.3"), 400.0);
    }
}

TEST(HurdlesRace, BattleFalseStartsOfEachPlayerInTurn) {
    // Player 1's first false start sends both back (player 2 the bystander), then player 2's
    // (player 1, already returned, the bystander); the third set starts the race.
    const uint32_t again = 1000 + 1000 + 3000 + 200;
    EventSetup battle =
        single(header(39) + skip() + press(SET_MS + 1000, 0) + taps(2 * again + 2030, 32));
    battle.mode = 1;
    battle.scripts[1] = header(40) + press(SET_MS + again + 1000, 0) + taps(2 * again + 2030, 40);
    EventOutcome out;
    ASSERT_EQ(runRace(battle, out), "");
    const std::string turns =
        path({S::GO, S::FOUL_ONE, S::READY_1, S::READY_1_WAITING, S::READY_2, S::GO, S::FOUL_ONE,
              S::READY_1, S::READY_1_WAITING, S::READY_2, S::GO, S::MAIN});
    EXPECT_NE(out.get("states").find(turns), std::string::npos) << out.get("states");
    EXPECT_EQ(out.get("p1_false_starts"), "1");
    EXPECT_EQ(out.get("p2_false_starts"), "1");
    EXPECT_EQ(out.get("last_flag.0"), "0");
    EXPECT_EQ(out.get("last_flag.1"), "0");
    EXPECT_EQ(zqtest::compareGolden("hurdles_battle_false_starts", out), "");
}

TEST(HurdlesRace, BothTapButtonsInOneFrameAreOneStep) {
    // The same taps with button 0 alone and with buttons 0 and 2 together: the same race.
    std::string alone;
    std::string both;
    for (uint32_t t = SET_MS + 2030; t < SET_MS + 18030; t += 48) {
        alone += press(t, 0);
        both += "on " + std::to_string(t) + " 0 2\noff " + std::to_string(t + 16) + " 0 2\n";
    }
    EventOutcome one;
    EventOutcome two;
    ASSERT_EQ(runRace(single(header(41) + skip() + alone), one), "");
    ASSERT_EQ(runRace(single(header(41) + skip() + both), two), "");
    EXPECT_EQ(one.get("times"), two.get("times"));
    EXPECT_EQ(one.get("p1_verdicts"), two.get("p1_verdicts"));
}

namespace {

// A frame of a crash's clip, before the run takes over: its frame, whether each foot is down
// (the ankle within 11 cm of the ground, as the view checks count it) and the step sounds
// requested in it, left and right.
struct CrashFrame {
    bool first = false;
    float clipFrame = 0.0f;
    bool down[2] = {};
    uint32_t steps[2] = {};
};

// The crash frames of player 1's run.
std::vector<CrashFrame> crashFrames(const EventSetup& setup) {
    using namespace hurdles110;
    std::vector<std::u16string> sounds;
    std::vector<CrashFrame> frames;
    CSoundManager::setRequestLog(&sounds);
    EventRun run(setup);
    run.reader([&sounds, &frames](const CGameDirector& director, EventOutcome&) {
        const Runner* const p1 = static_cast<const Race&>(director).getRunner(0);
        if (p1 != nullptr && p1->getState() == Runner::State::JUMP &&
            p1->getJumpVerdict() == CRASHED && !p1->isJumpPlayedOut()) {
            CrashFrame f;
            f.first = frames.empty() || p1->getAnimationFrame() < frames.back().clipFrame;
            f.clipFrame = p1->getAnimationFrame();
            const float ground = p1->getModelPosition().y;
            f.down[0] = p1->getBonePosition("LeftFoot").y - ground <= 11.0f;
            f.down[1] = p1->getBonePosition("RightFoot").y - ground <= 11.0f;
            for (const std::u16string& name : sounds) {
                f.steps[0] +=
                    name == SOUNDS[SOUND_STEP_LEFT_MAN] || name == SOUNDS[SOUND_STEP_LEFT_WOMAN];
                f.steps[1] +=
                    name == SOUNDS[SOUND_STEP_RIGHT_MAN] || name == SOUNDS[SOUND_STEP_RIGHT_WOMAN];
            }
            frames.push_back(f);
        }
        sounds.clear();
    });
    EventOutcome out;
    const std::string failure = run.run(out);
    CSoundManager::setRequestLog(nullptr);
    EXPECT_EQ(failure, "");
    return frames;
}

// The step sounds that do not fall where a foot of their side comes down (down in their frame,
// up in one of the two before), and the crashes without a step of each side.
std::string stepsOffTheirFootfalls(const std::vector<CrashFrame>& frames) {
    std::string found;
    uint32_t crash = 0;
    uint32_t steps[2] = {};
    const auto stepsOfCrash = [&] {
        if (crash > 0 && (steps[0] == 0 || steps[1] == 0)) {
            found += "crash " + std::to_string(crash) + " steps " + std::to_string(steps[0]) +
                     " left " + std::to_string(steps[1]) + " right\n";
        }
    };
    for (size_t n = 0; n < frames.size(); ++n) {
        const CrashFrame& f = frames[n];
        if (f.first) {
            stepsOfCrash();
            ++crash;
            steps[0] = steps[1] = 0;
        }
        for (uint32_t side = 0; side < 2; ++side) {
            steps[side] += f.steps[side];
            const bool cameDown =
                f.down[side] &&
                ((n >= 1 && !frames[n - 1].down[side] && !f.first) ||
                 (n >= 2 && !frames[n - 2].down[side] && !frames[n - 1].first && !f.first));
            if (f.steps[side] > 0 && !cameDown) {
                found += "crash " + std::to_string(crash) + (side == 0 ? " left" : " right") +
                         " step at clip frame " + std::to_string(std::lround(f.clipFrame)) + "\n";
            }
        }
    }
    stepsOfCrash();
    return found;
}

} // namespace

TEST(HurdlesRace, CrashStepsSoundWhereTheFeetComeDown) {
    // A player who never presses stumbles through every hurdle at the slowest run, one who taps
    // and never jumps at speed: each crash's left and right step sound as those feet come down.
    // Planted: the steps where they fell before the crash became a stumble (clip frames 19 and
    // 41, the right one in the air).
    for (const std::string& script : {header(32), header(42) + skip() + taps(2030, 32)}) {
        const std::vector<CrashFrame> frames = crashFrames(single(script));
        ASSERT_GT(frames.size(), 300u);
        EXPECT_EQ(stepsOffTheirFootfalls(frames), "");
        std::vector<CrashFrame> planted = frames;
        float before = 0.0f;
        for (CrashFrame& f : planted) {
            const float last = f.first ? -1.0f : before;
            before = f.clipFrame;
            f.steps[0] = last < 19.0f && f.clipFrame >= 19.0f ? 1 : 0;
            f.steps[1] = last < 41.0f && f.clipFrame >= 41.0f ? 1 : 0;
        }
        const std::string found = stepsOffTheirFootfalls(planted);
        EXPECT_NE(found.find("left step at clip frame 19"), std::string::npos) << found;
        EXPECT_NE(found.find("right step at clip frame 41"), std::string::npos) << found;
    }
}
