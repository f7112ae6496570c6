// The 100 m played whole through the event harness: golden replays of the fast tapper, the idle
// player, the false starts, the computer runners at each difficulty, battle play and its tie,
// the demo, the mends (no introduction camera, a refused gear clip), and the golden pictures.
// Outcomes are compared with tests/data/dorvanex/events/sprint100m_*.txt.
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/dorvanex/events/track/common/TrackRaceRun.h"
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"
#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/StreamText.h"
#include "tools/dataset/DataSetSprint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Race = C100MDirector;

// The set signal comes this long after play starts when the introduction is skipped at 1.0 s.
const uint32_t SET_MS = zqds::sprintDemoSetMs();
constexpr uint32_t SKIP_MS = 1000;
constexpr uint32_t LENGTH_S = 60;

// A tools/btn script: the introduction skipped, one press at the set + firstMs (none for 0),
// then taps of buttons 0 and 2 in turn every periodMs from there until untilMs after the set.
std::string raceScript(const uint32_t seed, const uint32_t firstMs, const uint32_t periodMs,
                       const uint32_t untilMs = 20000, const bool skip = true) {
    std::string s = track_test::scriptHeader(seed, LENGTH_S);
    if (skip) {
        s += track_test::press(SKIP_MS, 1, 32);
    }
    if (firstMs == 0) {
        return s;
    }
    return s + track_test::taps(SET_MS + firstMs, SET_MS + untilMs, periodMs);
}

using track_test::narrow;

// What the race shows: states seen in order, the records and places, the computer runners.
struct Seen {
    std::string states;
    // The current state's name.
    std::string state;
    int32_t lastState = -1;
    int64_t frame = 0;
    int64_t introFrame = -1;
    int64_t fadeFrame = -1;
    int64_t setFrame = -1;
    int32_t catchUp = 0;
    // The rows written in every frame.
    zqtest::StreamText times;
    zqtest::StreamText places;
    zqtest::StreamText placeTable;
    zqtest::StreamText views[2];
    zqtest::StreamText minMax;
    zqtest::StreamText levels;
    const std::vector<std::string> viewKeys = zqtest::numberedKeys("viewport.", 2);
};

EventRun::Reader raceReader(const std::shared_ptr<Seen>& seen) {
    using Fixed = zqtest::StreamText::Fixed;
    return [seen](const CGameDirector& director, EventOutcome& out) {
        const auto& race = static_cast<const Race&>(director);
        ++seen->frame;
        // The states by name, as the golden file stores them.
        const auto state = static_cast<int32_t>(race.getState());
        if (state != seen->lastState) {
            seen->state = track_test::pathName(sprint100m::STATE_TABLE, race.getState());
            seen->states += (seen->states.empty() ? "" : " ") + seen->state;
            seen->lastState = state;
            if (race.getState() == Race::State::INTRODUCTION_CAMERA) {
                seen->introFrame = seen->frame;
            } else if (race.getState() == Race::State::INTRODUCTION_FADE && seen->fadeFrame < 0) {
                seen->fadeFrame = seen->frame;
            } else if (race.getState() == Race::State::READY_2_WAITING && seen->setFrame < 0) {
                seen->setFrame = seen->frame;
            }
        }
        out.set("states", seen->states);
        out.set("state", seen->state);
        out.set("intro_frames", seen->fadeFrame - seen->introFrame);
        out.set("set_frame", seen->setFrame);
        out.set("race_ms", static_cast<double>(race.getRaceClock()));
        // Times and places with four decimals, the place table as lane:place, "t" for a tie.
        seen->times.clear();
        seen->places.clear();
        seen->placeTable.clear();
        for (uint32_t i = 0; i < race.getNrRunners(); ++i) {
            const char* const space = i != 0 ? " " : "";
            seen->times << space << Fixed{race.getRecord(i).time, 4};
            seen->places << space << Fixed{static_cast<float>(race.getRecord(i).place), 4};
            const Race::PlaceRow& row = race.getPlaceTable()[i];
            seen->placeTable << row.lane << ":" << row.place << (row.tie ? "t " : " ");
        }
        out.set("times", seen->times.str());
        out.set("places", seen->places.str());
        out.set("place_table", seen->placeTable.str());
        out.set("new_record", int64_t{race.hasNewRecord() ? 1 : 0});
        out.set("celebrated", int64_t{race.hasCelebrated() ? 1 : 0});
        out.set("camera", int64_t{race.getCamera()});
        for (uint32_t v = 0; v < 2; ++v) {
            const ZqVector4& r = director.getViewport(v);
            zqtest::StreamText& view = seen->views[v];
            view.clear();
            view << r.x << " " << r.y << " " << r.z << " " << r.w;
            out.set(seen->viewKeys[v], view.str());
        }
        if (const auto* const p1 = dynamic_cast<const CPlayer100MHuman*>(race.getRunner(0))) {
            out.set("p1_foul", int64_t{p1->hasFoul() ? 1 : 0});
            out.set("p1_good_start", int64_t{p1->getGoodStart()});
            // As std::to_string writes a float (%f).
            seen->minMax.clear();
            seen->minMax << Fixed{p1->getMinSpeed(), 6} << " " << Fixed{p1->getMaxSpeed(), 6};
            out.set("p1_min_max", seen->minMax.str());
        }
        seen->levels.clear();
        int32_t strongest = -1;
        for (uint32_t lane = 1; lane < race.getNrRunners(); ++lane) {
            const auto* const ai = dynamic_cast<const CPlayer100MAI*>(race.getRunner(lane));
            if (ai == nullptr) {
                continue;
            }
            seen->levels << ai->getLevel() << " ";
            if (ai->isStrongest()) {
                strongest = static_cast<int32_t>(lane);
                seen->catchUp = std::max(seen->catchUp, ai->getCatchUpLength());
            }
        }
        out.set("ai_levels", seen->levels.str());
        out.set("strongest_lane", int64_t{strongest});
        out.set("catch_up_frames", int64_t{seen->catchUp});
    };
}

EventSetup single(const std::string& script, const int32_t difficulty = 2) {
    return track_test::single(0, script, difficulty);
}

std::string runRace(const EventSetup& setup, EventOutcome& out,
                    const EventRun::Options& options = {}) {
    return track_test::run(setup, out, raceReader(std::make_shared<Seen>()), options);
}

// Taps every other frame from the set + 2.1 s.
const std::string FAST = raceScript(21, 2100, 32);
const std::string IDLE = raceScript(22, 0, 0);

std::string path(const std::initializer_list<Race::State> states) {
    return track_test::statePath(sprint100m::STATE_TABLE, states);
}

using S = Race::State;
using Row = zqtest::EventRow;

// Taps of buttons 0 and 2 in turn every other frame from fromMs for 15 s.
std::string tapsFrom(const uint32_t fromMs) {
    return track_test::taps(fromMs, fromMs + 15000, 32);
}

// One false start: back to the marks and another wait, then the race.
const std::string FALSE_START_PATH =
    path({S::READY_2_WAITING, S::FOUL, S::READY_1, S::READY_1_WAITING, S::READY_2,
          S::READY_2_WAITING, S::GO, S::MAIN});

std::vector<Row> goldenRows() {
    std::vector<Row> rows;
    rows.push_back(
        {"sprint100m_fast", single(FAST), [](const EventOutcome& o) {
             // The fast tapper wins with a new record.
             EXPECT_EQ(o.get("states"),
                       path({S::INTRODUCTION, S::INTRODUCTION_CAMERA, S::INTRODUCTION_FADE,
                             S::READY_1, S::READY_1_WAITING, S::READY_2, S::READY_2_WAITING, S::GO,
                             S::MAIN, S::END, S::END_WAITING, S::RESULT, S::RESULT_WAITING,
                             S::WIN_LOSE, S::WIN_LOSE_WAITING, S::PUBLISH, S::TICKET}));
             EXPECT_EQ(o.get("last_grade.0"), "1");
             EXPECT_EQ(o.get("last_key"), "0");
             EXPECT_EQ(o.get("last_flag.0"), "0");
             EXPECT_EQ(o.get("new_record"), "1");
             EXPECT_EQ(o.get("celebrated"), "1");
             EXPECT_EQ(o.get("p1_good_start"), "1");
             const double t = o.number("last_value.0");
             // 100 m at 12 m/s and the start steps' second or so.
             EXPECT_GT(t, 100.0 / 12.0);
             EXPECT_LT(t, 10.83);
             EXPECT_EQ(o.get("tickets_left"), "3");
             EXPECT_EQ(o.get("handed_to"), "7");
             EXPECT_EQ(o.get("log_rows").find("Select Game"), 0u) << o.get("log_rows");
         }});
    rows.push_back(
        {"sprint100m_idle", single(raceScript(22, 0, 0, 0, false)), [](const EventOutcome& o) {
             // Without a press the introduction lasts its camera path (240 frames at
             // 60 a second, the path stepping in undrawn frames too) and 1000 ms more;
             // the player is started at six seconds and comes last.
             EXPECT_GE(o.number("intro_frames"), (4000 + 1000) / 16) << o.text();
             EXPECT_EQ(o.get("p1_foul"), "1");
             EXPECT_EQ(o.get("last_grade.0"), "0");
             EXPECT_EQ(o.get("last_key"), "3");
             EXPECT_EQ(o.get("p1_min_max"), "6.000000 12.000000");
             EXPECT_EQ(o.get("tickets_left"), "2");
             EXPECT_EQ(o.get("handed_to"), "7");
         }});
    // The second set: the foul's clip (60 frames), the ready wait again, the hand-overs.
    const uint32_t secondSet = SET_MS + 1000 + 1000 + 3000;
    // One false start, then a good start and a win.
    rows.push_back({"sprint100m_false_start",
                    single(raceScript(23, 1000, 64, 1064) + tapsFrom(secondSet + 2300)),
                    [](const EventOutcome& o) {
                        EXPECT_NE(o.get("states").find(FALSE_START_PATH), std::string::npos)
                            << o.get("states");
                        EXPECT_EQ(o.get("p1_good_start"), "1");
                        EXPECT_EQ(o.get("p1_foul"), "0");
                        EXPECT_EQ(o.get("last_flag.0"), "0");
                        EXPECT_EQ(o.get("last_grade.0"), "1");
                    }});
    // Twice: the race starts at once with the fouler's flag set and its taps ignored.
    const std::string second = "on " + std::to_string(secondSet + 1000) + " 0\noff " +
                               std::to_string(secondSet + 1032) + " 0\n";
    rows.push_back({"sprint100m_two_false_starts",
                    single(raceScript(24, 1000, 64, 1064) + second + tapsFrom(secondSet + 1100)),
                    [](const EventOutcome& o) {
                        EXPECT_NE(o.get("states").find(FALSE_START_PATH), std::string::npos)
                            << o.get("states");
                        const std::string foulTwice =
                            path({S::READY_2_WAITING, S::FOUL, S::READY_1, S::READY_1_WAITING,
                                  S::READY_2, S::READY_2_WAITING, S::FOUL});
                        EXPECT_EQ(o.get("states").find(foulTwice), std::string::npos);
                        EXPECT_EQ(o.get("p1_foul"), "1");
                        EXPECT_EQ(o.get("last_flag.0"), "1") << "setEventFlag(0, 0, 1)";
                    }});
    // The computer runners by difficulty: levels from the difficulty's lowest, never the
    // strongest in the outer lane, a faster winner at each higher difficulty.
    const auto previousWinner = std::make_shared<double>(1e9);
    for (const int32_t difficulty : {1, 2, 3, 4}) {
        rows.push_back({"sprint100m_difficulty_" + std::to_string(difficulty),
                        single(IDLE, difficulty),
                        [difficulty, previousWinner](const EventOutcome& o) {
                            const int32_t lowest = 6 - 2 * (difficulty - 1);
                            std::istringstream levels(o.get("ai_levels"));
                            for (int32_t level = 0; levels >> level;) {
                                EXPECT_GE(level, lowest);
                                EXPECT_LE(level, lowest + 5);
                            }
                            EXPECT_NE(o.get("strongest_lane"), "3");
                            EXPECT_NE(o.get("strongest_lane"), "-1");
                            std::istringstream times(o.get("times"));
                            double winner = 1e9;
                            for (double t = 0; times >> t;) {
                                winner = std::min(winner, t);
                            }
                            EXPECT_LT(winner, *previousWinner) << "a higher difficulty runs faster";
                            *previousWinner = winner;
                        }});
    }
    // Battle: the faster tapper wins on a split screen.
    EventSetup battle = single(FAST);
    battle.mode = 1;
    battle.scripts[1] = raceScript(25, 2100, 64);
    rows.push_back({"sprint100m_battle", battle, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("viewport.0"), "0 0 1024 384");
                        EXPECT_EQ(o.get("viewport.1"), "0 384 1024 384");
                        EXPECT_EQ(o.get("last_grade.0"), "1");
                        EXPECT_EQ(o.get("last_grade.1"), "0");
                        EXPECT_EQ(o.get("last_key"), "-1");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("celebrated"), "1");
                        EXPECT_EQ(o.get("camera"), "4") << "the result pair 4 and 5";
                    }});
    // A tie is stored as won for both.
    EventSetup tie = single(FAST);
    tie.mode = 1;
    tie.scripts[1] = FAST;
    rows.push_back({"sprint100m_battle_tie", tie, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("place_table").substr(0, 8), "0:0t 1:1")
                            << o.get("place_table");
                        EXPECT_EQ(o.get("last_grade.0"), "1");
                        EXPECT_EQ(o.get("last_grade.1"), "1");
                        EXPECT_EQ(o.get("celebrated"), "0");
                    }});
    return rows;
}

std::string runRow(const EventSetup& setup, EventOutcome& out) {
    return runRace(setup, out);
}

} // namespace

TEST(Sprint100mRace, PathKeepsAnUnnamedStateInItsPlace) {
    // A state without a name must not vanish from a path that the goldens split on spaces.
    enum class T : int32_t { A = 0, B = 12 };
    const EventStateRow<T> rows[] = {{T::A, u"A", 0.0f}, {T::B, nullptr, 0.0f}};
    EXPECT_EQ(track_test::statePath<T>(rows, {T::A, T::B, T::A}), "A #12 A");
}

TEST(Sprint100mRace, GoldenReplays) {
    // No row runs twice: the particle generator carries over from one run to the next in this
    // process, and the golden pictures below were taken after exactly these runs.
    zqtest::checkGoldenRows(goldenRows(), runRow, "", [](const EventOutcome&) {});
}

TEST(Sprint100mRace, StrongestRunnerCatchesUpForTwentyFramesAtDifficultyOne) {
    // Only a player ahead by more than 200 units sets off the catch-up.
    EventOutcome easy;
    ASSERT_EQ(runRace(single(FAST, 1), easy), "");
    EXPECT_EQ(easy.get("catch_up_frames"), "21") << "counted past 20";
    EventOutcome normal;
    ASSERT_EQ(runRace(single(FAST, 2), normal), "");
    EXPECT_EQ(normal.get("catch_up_frames"), "6") << "counted past 5";
}

TEST(Sprint100mRace, DemoEndsByItselfAndLeavesNoTrace) {
    EventSetup demo;
    demo.event = 0;
    demo.demo = true;
    EventOutcome out;
    ASSERT_EQ(runRace(demo, out), "");
    zqtest::expectDemoLeftNothing(out, 0, zqtest::stateName(sprint100m::STATE_TABLE, S::TICKET));
    EXPECT_EQ(out.get("generator_restored"), "1");
    EXPECT_LT(out.number("finished_frame") - out.number("phase.4"), 60000.0 / 16.0);
    EXPECT_EQ(out.get("p1_good_start"), "1") << "the demo's first press comes after the gun";
}

TEST(Sprint100mRace, WithoutTheCameraPathsTheIntroductionEndsAfterTheHold) {
    // A copy of the data set without the archive of the 100 m's camera paths (336 to 342).
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dorvanex-100m-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(zqtest::GameRun::builtDataFolder(), folder,
                          std::filesystem::copy_options::recursive);
    char16_t path[260] = {};
    ASSERT_TRUE(getArchivePath(getResourceEntry(337).archive, path, 260));
    std::string narrowPath;
    for (const char16_t* c = path; *c != 0; ++c) {
        narrowPath += static_cast<char>(*c);
    }
    ASSERT_TRUE(std::filesystem::remove(folder / narrowPath)) << narrowPath;
    EventRun::Options options;
    options.dataFolder = folder.string();
    EventOutcome out;
    const std::string result = runRace(single(raceScript(26, 0, 0, 0, false)), out, options);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    ASSERT_EQ(result, "");
    // The camera counts as ended at once: 1000 ms of hold, then the fade.
    EXPECT_EQ(out.number("intro_frames"), 1000 / 16 + 1) << out.text();
    EXPECT_EQ(out.get("handed_to"), "7");
}

namespace {

// Taps until this long after the set: both tappers of the pictures are past the line by then.
constexpr uint32_t TAPS_PAST_LINE_MS = 14000;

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

TEST(Sprint100mRace, GoldenPictures) {
    zqtest::Image intro;
    zqtest::Image marks;
    zqtest::Image race;
    zqtest::Image board;
    zqtest::Image finish;
    // A player who lets the introduction run: its prompt well into its loop (the opening only).
    EventRun::Options opening;
    opening.maxFrames = 1200;
    EventRun watcher(single(raceScript(23, 0, 0, 0, false)), opening);
    int32_t promptFrames = 0;
    watcher.pictureWhen(
        [&promptFrames](const CGameDirector& d) {
            const auto& r = static_cast<const Race&>(d);
            return r.getState() == Race::State::INTRODUCTION_CAMERA &&
                   r.getElementLayer(sprint100m::element::PROMPT_1) ==
                       sprint100m::layer::PROMPT_LOOP &&
                   ++promptFrames > 90;
        },
        intro);
    EventOutcome watched;
    watcher.run(watched);
    // The fast tapper, whose taps stop once past the line so that the board waits its time.
    EventRun fast(single(raceScript(21, 2100, 32, TAPS_PAST_LINE_MS)));
    // Late in the ready wait: the fade-in is over, the marks caption still shows.
    fast.pictureWhen(framesIn(Race::State::READY_1_WAITING, 150), marks);
    fast.pictureWhen(
        [](const CGameDirector& d) {
            const auto& r = static_cast<const Race&>(d);
            return r.getRunner(0) != nullptr && r.getRunner(0)->getSteps() >= 24;
        },
        race);
    fast.pictureWhen(framesIn(Race::State::RESULT_WAITING, 30), board);
    fast.pictureWhen(framesIn(Race::State::TICKET, 10), finish);
    EventOutcome out;
    ASSERT_EQ(fast.run(out), "");
    zqtest::Image split;
    zqtest::Image battleBoard;
    zqtest::Image battleFinish;
    EventSetup battleSetup = single(raceScript(21, 2100, 32, TAPS_PAST_LINE_MS));
    battleSetup.mode = 1;
    battleSetup.scripts[1] = raceScript(25, 2100, 64, TAPS_PAST_LINE_MS);
    EventRun battle(battleSetup);
    battle.pictureWhen(
        [](const CGameDirector& d) {
            const auto& r = static_cast<const Race&>(d);
            return r.getRunner(0) != nullptr && r.getRunner(0)->getSteps() >= 24;
        },
        split);
    battle.pictureWhen(framesIn(Race::State::RESULT_WAITING, 30), battleBoard);
    battle.pictureWhen(framesIn(Race::State::TICKET, 10), battleFinish);
    EventOutcome battleOut;
    ASSERT_EQ(battle.run(battleOut), "");
    // Battle: player 1 starts a second into the set, player 2 holds; only the opening is run.
    zqtest::Image battleFoul;
    EventSetup foulSetup = single(raceScript(23, 1000, 64, 1064));
    foulSetup.mode = 1;
    foulSetup.scripts[1] = raceScript(26, 0, 0);
    EventRun foulRun(foulSetup, opening);
    foulRun.pictureWhen(framesIn(Race::State::FOUL, 30), battleFoul);
    EventOutcome foulOut;
    foulRun.run(foulOut);
    // The stadium from the introduction camera, the "100M" title, "PRESS A BUTTON" at the
    // bottom.
    EXPECT_TRUE(zqtest::matchesEventGolden(intro, "dorvanex/events/sprint100m_intro.png", 2, 64));
    // Four runners at the blocks seen apart, player 1's (red, second nearest) clear, the stands
    // and the sky behind, the timer frame, "ON YOUR MARKS".
    EXPECT_TRUE(zqtest::matchesEventGolden(marks, "dorvanex/events/sprint100m_marks.png", 2, 64));
    // About 50 m into the race, the stands and the sky behind: the speed gauge, the running
    // clock, "TAP 0 AND 2".
    EXPECT_TRUE(zqtest::matchesEventGolden(race, "dorvanex/events/sprint100m_race.png", 2, 64));
    // The board: four rows with portraits, 1P/CPU labels, times and medals, player 1's row
    // highlighted with its gold medal, "NEW RECORD" above; no digits over the panel's tag.
    EXPECT_TRUE(zqtest::matchesEventGolden(board, "dorvanex/events/sprint100m_board.png", 2, 64));
    // The finish: the winner posing in the stadium from the result camera, "YOU WIN".
    EXPECT_TRUE(zqtest::matchesEventGolden(finish, "dorvanex/events/sprint100m_finish.png", 2, 64));
    // Battle mid-race: two halves, each with its runner, gauge and clock at its top right, the
    // track's lane lines whole to its far end and the javelin field's lines whole beyond.
    EXPECT_TRUE(zqtest::matchesEventGolden(split, "dorvanex/events/sprint100m_battle.png", 2, 64));
    // Battle board: two rows, 1P above 2P, their times, gold and silver.
    EXPECT_TRUE(zqtest::matchesEventGolden(battleBoard,
                                           "dorvanex/events/sprint100m_battle_board.png", 2, 64));
    // Battle finish: each half from its result camera, "P1 WINS".
    EXPECT_TRUE(zqtest::matchesEventGolden(battleFinish,
                                           "dorvanex/events/sprint100m_battle_finish.png", 2, 64));
    // Battle false start: "P1 FOUL" on its dark plate in each half, over the stands clear of
    // the runners at their marks.
    EXPECT_TRUE(zqtest::matchesEventGolden(
        battleFoul, "dorvanex/events/sprint100m_battle_false_start.png", 2, 64));
}
