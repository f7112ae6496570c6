// The clay-shooting event played whole through the event harness (golden outcomes of single and
// battle plays, the demo with the data set's recording, golden pictures), and its rules as
// tables: the launch schedule, the target speeds, the ranking's sort, the shooter's buttons and
// the aim's yaw.
#include "tests/support/EventGoldenRows.h"
#include "tests/support/StreamText.h"

#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/core/sound/CommonSounds.h"
#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CSceneShoot.h"
#include "dorvanex/events/arena/clay/CShootDirector.h"
#include "dorvanex/events/arena/clay/CShootHud.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tests/support/BrokenDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::recordHead;
using Director = CShootDirector;
using State = clay::DirectorState;
using Pose = clay::ShooterState;

constexpr uint32_t CLAY = eventNumber(EventId::SHOOTING);
constexpr uint32_t FRAME_MS = 16;

using zqtest::narrow;

// The director's state and the shooters' poses by name.
EventRun::Reader clayReader() {
    struct Rows {
        const std::vector<std::string> poseKeys = zqtest::numberedKeys("pose.", 2);
        const std::vector<std::string> hitKeys = zqtest::numberedKeys("hits.", 4);
        const std::vector<std::string> rankKeys = zqtest::numberedKeys("rank.", 4);
        zqtest::StreamText hits[4];
        zqtest::StreamText ranks[4];
    };
    const auto rows = std::make_shared<Rows>();
    return [rows](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", d.getStates().name());
        out.set("round", int64_t{d.getRound()});
        out.set("result", int64_t{d.getResult()});
        out.set("title", int64_t{d.getHud()->getListLayer(clay::LIST_TITLE)});
        for (uint32_t p = 0; p < 2; ++p) {
            if (const CPlayerShoot* const s = d.getShooter(p); s != nullptr) {
                out.set(rows->poseKeys[p], s->getStates().name());
            }
        }
        for (uint32_t k = 0; k < 4; ++k) {
            const Director::HitRow& h = d.getHits(k);
            zqtest::StreamText& hits = rows->hits[k];
            hits.clear();
            hits << h.character << " " << h.hits[0] << " " << h.hits[1];
            out.set(rows->hitKeys[k], hits.str());
            const Director::RankRow& r = d.getRanking()[k];
            zqtest::StreamText& rank = rows->ranks[k];
            rank.clear();
            rank << r.id << " " << r.character << " " << static_cast<int>(r.score);
            out.set(rows->rankKeys[k], rank.str());
        }
    };
}

// A player who only skips the introduction.
std::string idle(const uint32_t seed, const uint32_t seconds = 150) {
    return "seed " + std::to_string(seed) + "\nframes " +
           std::to_string(seconds * 1000 / FRAME_MS) + "*16\nbuttons 0 1 2\non 480 0\noff 496 0\n";
}

EventSetup single(const std::string& script, const int32_t difficulty = 2,
                  const int32_t tickets = 3) {
    return zqtest::singleSetup(CLAY, script, difficulty, tickets);
}

// A marksman: the director's shooters fire the colour of their current target once it has been
// in view for `delay` frames (through the shooter's own button handling): every target, every
// other one, every third one, or none; per player.
enum class Aim { ALL, HALF, THIRD, NONE };
struct Marksman {
    Director* director = nullptr;
    Aim aims[2] = {Aim::NONE, Aim::NONE};
    int delay = 0;
    int frame = 0;
    std::map<int32_t, int> seen;
};

void attach(EventRun& run, Marksman& m) {
    run.onMade([&m](CGameDirector& d) { m.director = static_cast<Director*>(&d); });
    run.reader([&m](const CGameDirector&, EventOutcome&) {
        Director* const d = m.director;
        ++m.frame;
        if (d == nullptr || !d->isInMain()) {
            return;
        }
        for (uint32_t p = 0; p < (d->isBattle() ? 2u : 1u); ++p) {
            const int32_t index = d->getCurTarget(p);
            const CFlyObject* const t = d->getTarget(index, p);
            if (m.aims[p] == Aim::NONE || t == nullptr ||
                t->getState() != CFlyObject::State::FLYING ||
                t->getViewState() != CFlyObject::IN_VIEW ||
                (m.aims[p] == Aim::HALF && index % 2 != 0) ||
                (m.aims[p] == Aim::THIRD && index % 3 != 0)) {
                continue;
            }
            const int32_t key = index + 100 * d->getRound() + 1000 * static_cast<int32_t>(p);
            if (m.frame < m.seen.emplace(key, m.frame).first->second + m.delay) {
                continue;
            }
            const int32_t c = t->getColour();
            d->getShooter(p)->fireByButton(c == clay::RED, c == clay::YELLOW, c == clay::BLUE,
                                           d->getTarget(index, p));
        }
    });
}

std::string head(const EventOutcome& out) {
    return recordHead(out, CLAY);
}

// A golden row and the marksmen of its two players.
struct Row {
    std::string name;
    EventSetup setup;
    Aim aims[2];
    std::function<void(const EventOutcome&)> check;
};

std::vector<Row> goldenRows() {
    std::vector<Row> rows;
    rows.push_back(
        {"clay_single_all", single(idle(11)), {Aim::ALL, Aim::NONE}, [](const EventOutcome& o) {
             EXPECT_EQ(o.get("hits.0"), "5 25 25");
             EXPECT_EQ(o.get("rank.0"), "0 5 50");
             EXPECT_EQ(head(o), "0 1 1");
             EXPECT_NEAR(o.number("last_value.0"), 50.0, 1e-4);
             EXPECT_EQ(o.get("tickets_left"), "3") << "first keeps the ticket";
             EXPECT_EQ(o.get("handed_to"), "7");
         }});
    // A third of the targets (18) stays below the weakest computer of difficulty 1 (20).
    for (const int32_t level : {1, 2, 3, 4}) {
        rows.push_back({"clay_single_third_d" + std::to_string(level),
                        single(idle(20 + static_cast<uint32_t>(level)), level, 1),
                        {Aim::THIRD, Aim::NONE},
                        [](const EventOutcome& o) {
                            EXPECT_EQ(o.get("hits.0"), "5 9 9");
                            EXPECT_NE(o.get("result"), "0") << "a third is not enough";
                            EXPECT_EQ(o.get("tickets_left"), "0");
                            EXPECT_EQ(o.get("handed_to"), "9") << "the last ticket was used";
                        }});
    }
    rows.push_back(
        {"clay_single_idle", single(idle(30)), {Aim::NONE, Aim::NONE}, [](const EventOutcome& o) {
             EXPECT_EQ(o.get("hits.0"), "5 0 0");
             EXPECT_EQ(head(o), "3 0 1");
             EXPECT_EQ(o.get("tickets_left"), "2");
             EXPECT_EQ(o.get("handed_to"), "7");
         }});
    EventSetup ahead = single(idle(40));
    ahead.mode = 1;
    ahead.scripts[1] = idle(41);
    rows.push_back({"clay_battle_ahead", ahead, {Aim::ALL, Aim::HALF}, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("result"), "0");
                        EXPECT_EQ(o.get("hits.0"), "5 25 25");
                        EXPECT_EQ(o.get("hits.1"), "0 13 13");
                        EXPECT_NEAR(o.number("last_value.0"), 50.0, 1e-4);
                        EXPECT_NEAR(o.number("last_value.1"), 26.0, 1e-4);
                        EXPECT_EQ(o.get("tickets_left"), "2") << "a battle always uses one";
                    }});
    EventSetup draw = single(idle(50));
    draw.mode = 1;
    draw.scripts[1] = idle(51);
    rows.push_back({"clay_battle_draw", draw, {Aim::NONE, Aim::NONE}, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("result"), "-1");
                        EXPECT_EQ(o.get("title"), "11");
                        EXPECT_EQ(o.get("pose.0"), "DRAW");
                        EXPECT_EQ(o.get("pose.1"), "DRAW");
                        EXPECT_NEAR(o.number("last_value.0"), 0.0, 1e-4);
                        EXPECT_EQ(o.get("last_grade.0"), "0");
                        EXPECT_EQ(o.get("last_grade.1"), "0");
                    }});
    return rows;
}

std::string runRow(const EventSetup& setup, const Aim (&aims)[2], EventOutcome& out) {
    EventRun::Options options;
    options.maxFrames = 12000;
    EventRun run(setup, options);
    Marksman m;
    m.aims[0] = aims[0];
    m.aims[1] = aims[1];
    attach(run, m);
    run.reader(clayReader());
    return run.run(out);
}

// The sky in a column of the picture, from the top down to row `bottom`, grows no darker: the
// dome's deep blue overhead paling towards the horizon, with no band across it. "" or where it
// darkens.
std::string skyDarkensDownwards(const zqtest::Image& image, const uint32_t x,
                                const uint32_t bottom) {
    const auto level = [&image, x](const uint32_t y) {
        const uint32_t p = image.at(x, y);
        return static_cast<int32_t>(((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu));
    };
    int32_t palest = level(0);
    for (uint32_t y = 1; y < bottom && y < image.height; ++y) {
        if (level(y) < palest - 4) {
            return "column " + std::to_string(x) + " darkens at row " + std::to_string(y);
        }
        palest = std::max(palest, level(y));
    }
    return "";
}

} // namespace

TEST(ClayEvent, GoldenReplays) {
    // Each row with its own marksmen.
    for (const Row& row : goldenRows()) {
        const auto run = [&row](const EventSetup& setup, EventOutcome& out) {
            return runRow(setup, row.aims, out);
        };
        zqtest::checkGoldenRows({{row.name, row.setup, row.check}}, run, "clay_single_all",
                                [](const EventOutcome&) {});
    }
}

TEST(ClayEvent, DemoEndsByItselfAndStoresNothing) {
    EventSetup demo;
    demo.event = CLAY;
    demo.demo = true;
    EventOutcome out;
    EventRun::Options options;
    options.maxFrames = 12000;
    EventRun run(demo, options);
    run.reader(clayReader());
    ASSERT_EQ(run.run(out), "");
    zqtest::expectDemoLeftNothing(out, CLAY, "eGameStateNr");
    // The recording hits every target but its deliberate wrong shots (every seventh).
    std::istringstream hits(out.get("hits.0"));
    int32_t character = 0, round1 = 0, round2 = 0;
    hits >> character >> round1 >> round2;
    EXPECT_EQ(round1, 22);
    EXPECT_EQ(round2, 21);
}

TEST(ClayMends, ATargetThatNeverComesIntoViewIsMissedAndTheRoundEnds) {
    // Launch points far behind the game camera: no target is ever seen, yet each is missed at
    // the end of its path and both rounds finish.
    Director* director = nullptr;
    EventRun run(single(idle(60)));
    run.onMade([&director](CGameDirector& d) {
        director = static_cast<Director*>(&d);
        ZqVector3 behind[8];
        for (uint32_t i = 0; i < 8; ++i) {
            behind[i] = ZqVector3(-9000.0f, 300.0f, i < 4 ? -1000.0f : 1000.0f);
        }
        director->getRange()->setLaunchPoints(behind);
    });
    int32_t seen = 0;
    run.reader([&](const CGameDirector&, EventOutcome&) {
        for (int32_t i = 0; director != nullptr && i < 25; ++i) {
            const CFlyObject* const t = director->getTarget(i, 0);
            seen += t != nullptr && t->getViewState() != CFlyObject::UNSEEN ? 1 : 0;
        }
    });
    run.reader(clayReader());
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(out.get("state"), "eGameStateNr");
    EXPECT_EQ(out.get("hits.0"), "5 0 0");
    EXPECT_EQ(out.get("handed_to"), "7");
}

TEST(ClayMends, AMissingCameraAnimationHoldsNothing) {
    // Without the camera animations (the introduction's among them) a player who never
    // presses still gets through the introduction, both rounds and the result.
    zqtest::BrokenDataSet data;
    data.removeArchiveOf(static_cast<uint32_t>(manifest_row::clay::CAMERA_INTRO));
    EventRun::Options options;
    options.dataFolder = data.folder();
    options.maxFrames = 12000;
    EventRun run(single("seed 31\nframes 9375*16\nbuttons 0 1 2\n"), options);
    run.reader(clayReader());
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    EXPECT_EQ(out.get("state"), "eGameStateNr");
    EXPECT_EQ(out.get("hits.0"), "5 0 0");
    EXPECT_EQ(head(out), "3 0 1");
    EXPECT_EQ(out.get("handed_to"), "7") << out.text();
}

TEST(ClayRules, FireByButtonJudgesTheCurrentTargetInView) {
    // Player 1's first target in view meets, in turn: two buttons, three and none (nothing
    // fires); its colour while moved out of view (the gun fires, the target flies on); a wrong
    // colour (missed). The next six in view meet their colour (broken), and only the sixth hit
    // in a row brings the big cheer.
    Director* director = nullptr;
    EventRun run(single(idle(90)));
    run.onMade([&director](CGameDirector& d) { director = static_cast<Director*>(&d); });
    int32_t step = 0;
    int32_t lastIndex = -1;
    // The play requests, of which the cheers are counted at each hit.
    std::vector<std::u16string> requests;
    CSoundManager::setRequestLog(&requests);
    const auto cheers = [&requests] {
        return std::count(requests.begin(), requests.end(),
                          std::u16string(common_sound::CHEER_BIG));
    };
    std::vector<std::ptrdiff_t> cheersAtHit;
    run.reader([&](const CGameDirector&, EventOutcome&) {
        if (director == nullptr || !director->isInMain() || director->getRound() != 1) {
            return;
        }
        CPlayerShoot* const s = director->getShooter(0);
        const int32_t index = director->getCurTarget(0);
        CFlyObject* const t = director->getTarget(index, 0);
        if (step > 6 || s == nullptr || t == nullptr || index == lastIndex ||
            t->getState() != CFlyObject::State::FLYING ||
            t->getViewState() != CFlyObject::IN_VIEW) {
            return;
        }
        lastIndex = index;
        const int32_t colour = t->getColour();
        const auto fire = [s, t](const int32_t c) {
            s->fireByButton(c == clay::RED, c == clay::YELLOW, c == clay::BLUE, t);
        };
        if (step == 0) {
            const Pose pose = s->getState();
            s->fireByButton(true, true, false, t);
            s->fireByButton(false, true, true, t);
            s->fireByButton(true, true, true, t);
            s->fireByButton(false, false, false, t);
            EXPECT_EQ(s->getState(), pose) << "no shot";
            EXPECT_EQ(t->getState(), CFlyObject::State::FLYING);
            const ZqVector3 at = t->getPosition();
            t->setTrans(ZqVector3(-9000.0f, 300.0f, 0.0f));
            fire(colour);
            t->setTrans(at);
            EXPECT_EQ(narrow(s->getStates().name()), "SHOOTING") << "the gun fires all the same";
            EXPECT_EQ(t->getState(), CFlyObject::State::FLYING) << "out of view nothing is hit";
            EXPECT_EQ(s->getHitCount() + s->getMissCount(), 0);
            fire((colour + 1) % 3);
            EXPECT_EQ(t->getState(), CFlyObject::State::MISSED);
            EXPECT_EQ(s->getMissCount(), 1);
            EXPECT_EQ(s->getMissStreak(), 1);
        } else {
            fire(colour);
            EXPECT_EQ(t->getState(), CFlyObject::State::BROKEN) << "hit " << step;
            EXPECT_EQ(s->getHitCount(), step);
            EXPECT_EQ(s->getHitStreak(), step);
            EXPECT_EQ(s->getMissStreak(), 0);
            cheersAtHit.push_back(cheers());
        }
        ++step;
    });
    EventOutcome out;
    const std::string error = run.run(out);
    CSoundManager::setRequestLog(nullptr);
    ASSERT_EQ(error, "");
    EXPECT_EQ(step, 7);
    EXPECT_EQ(cheersAtHit, (std::vector<std::ptrdiff_t>{0, 0, 0, 0, 0, 1}))
        << "five hits in a row are not enough, the sixth cheers";
}

TEST(ClayRules, NamedManifestRowsAreOfTheirKind) {
    // A wrong number in the event's named rows loads another file (or none) in its place.
    namespace rows = manifest_row::clay;
    std::vector<std::pair<int64_t, uint32_t>> named = {
        {manifest_row::PROMPT_LAYOUT, KIND_LAYOUT},
        {manifest_row::BANNER_LAYOUT, KIND_LAYOUT},
        {rows::SKY_MODEL, KIND_MODEL},
        {rows::STADIUM_MODEL, KIND_MODEL},
        {rows::CROWD_MODEL, KIND_MODEL},
    };
    for (const int32_t row : rows::CROWD_TEXTURES) {
        named.emplace_back(row, KIND_TEXTURE);
    }
    for (const int32_t row : rows::TARGET_MODELS) {
        named.emplace_back(row, KIND_MODEL);
    }
    for (const int32_t row : rows::CAMERA_ANIMATIONS) {
        named.emplace_back(row, KIND_CAMERA_ANIMATION);
    }
    for (const int32_t row : rows::SOUNDS) {
        named.emplace_back(row, KIND_SOUND_EFFECT);
    }
    for (const auto& [row, kind] : named) {
        EXPECT_EQ(getResourceKindOfName(getResourceEntry(static_cast<uint32_t>(row)).name), kind)
            << row;
    }
}

TEST(ClayRules, LaunchScheduleAndSpeeds) {
    const int32_t schedule[25] = {0,     2000,  3000,  3600,  4600,  5100,  5400,  8000,  8666,
                                  9332,  10000, 10666, 11332, 12000, 12666, 13332, 14000, 14500,
                                  15000, 15500, 16000, 16500, 17000, 17500, 18000};
    for (uint32_t i = 0; i < 25; ++i) {
        EXPECT_EQ(clay::launchTime(i), schedule[i]) << i;
    }
    struct SpeedRow {
        int line;
        float previous, current, floor;
        int32_t hits, misses;
        float expected;
    };
    const float base = clay::BASE_SPEED;
    const SpeedRow rows[] = {
        {__LINE__, base, base, base, 6, 0, base * 1.5f}, // more than five hits in a row
        {__LINE__, base, base, base, 5, 0, base},        // five are not enough
        {__LINE__, 25.0f, base, base, 7, 0, 30.0f},      // the ceiling
        {__LINE__, 30.0f, 30.0f, base, 0, 1, base},      // a miss: the floor
        {__LINE__, 0.0f, base, base, 0, 2, base},        // the previous still unset
        {__LINE__, 20.0f, 20.0f, 20.0f, 0, 1, 20.0f},    // difficulty 4's floor
    };
    for (const SpeedRow& r : rows) {
        EXPECT_FLOAT_EQ(CFlyObject::nextSpeed(r.previous, r.current, r.floor, r.hits, r.misses),
                        r.expected)
            << "line " << r.line;
    }
    EXPECT_EQ(CFlyObject::baseSpeed(3), clay::BASE_SPEED);
    EXPECT_EQ(CFlyObject::baseSpeed(4), 20.0f);
}

TEST(ClayRules, EveryStateHasOneNameThatReadsBack) {
    // The golden files and the logs store states by name: a state without a row, or two with
    // one name, would store a name that reads back as another state.
    const auto check = [](const auto& table, const int32_t count) {
        using S = std::remove_cvref_t<decltype(table[0].state)>;
        const EventStateMachine<S> machine(table, table[0].state);
        ASSERT_EQ(static_cast<int32_t>(std::size(table)), count);
        for (int32_t n = 0; n < count; ++n) {
            const auto state = static_cast<S>(n);
            const std::string name = narrow(machine.name(state));
            EXPECT_FALSE(name.empty()) << n;
            S back = table[0].state;
            EXPECT_TRUE(machine.fromName(machine.name(state), back)) << name;
            EXPECT_EQ(back, state) << name;
        }
    };
    check(clay::DIRECTOR_STATES, 23);
    check(clay::SHOOTER_STATES, 6);
    const EventStateMachine<State> states(clay::DIRECTOR_STATES, State::PLAYER_INTRODUCE);
    EXPECT_EQ(narrow(states.name(State::PART_NR_WAITING)), "GamePartNrWaiting");
    EXPECT_EQ(narrow(states.name(State::STATE_NR)), "eGameStateNr");
    EXPECT_EQ(states.limitOf(State::SCORE_LIST), 1000.0f) << "the list after a second";
}

TEST(ClayRules, RankingKeepsEqualScoresInOrder) {
    // A computer equal to the player stands above it when it was there first.
    clay::RankRow rows[4] = {{3, 1, 30.0f}, {0, 5, 30.0f}, {2, 7, 31.0f}, {4, 0, 12.0f}};
    clay::sortRanking(rows);
    const int32_t ids[4] = {2, 3, 0, 4};
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[k].id, ids[k]) << k;
    }
    EXPECT_EQ(clay::rankOfId(rows, 0), 2);
    EXPECT_EQ(clay::rankOfId(rows, 1), 0) << "no row has the id";
}

TEST(ClayRules, ButtonsChooseOneColourOrNone) {
    struct PressRow {
        bool b0, b1, b2;
        int32_t colour;
    };
    const PressRow rows[] = {{false, false, true, clay::BLUE}, {false, true, false, clay::YELLOW},
                             {true, false, false, clay::RED},  {true, true, false, -1},
                             {false, true, true, -1},          {true, true, true, -1},
                             {false, false, false, -1}};
    for (const PressRow& r : rows) {
        EXPECT_EQ(clay::colourOfPresses(r.b0, r.b1, r.b2), r.colour) << r.b0 << r.b1 << r.b2;
    }
}

TEST(ClayRules, YawTowardsTheTargetIsNeverNaN) {
    constexpr float PI_2 = 1.57079633f;
    struct YawRow {
        int line;
        ZqVector3 direction;
        float last, expected;
    };
    const float big = std::numeric_limits<float>::max();
    const YawRow rows[] = {
        {__LINE__, ZqVector3(1.0f, 0.0f, 0.0f), 0.3f, 0.0f},
        {__LINE__, ZqVector3(0.0f, 0.2f, -1.0f), 0.0f, PI_2}, // z below 0: positive
        {__LINE__, ZqVector3(0.0f, 0.2f, 1.0f), 0.0f, -PI_2},
        {__LINE__, ZqVector3(0.0f, 1.0f, 0.0f), 0.7f, 0.7f},  // no horizontal part
        {__LINE__, ZqVector3(big, 0.0f, 1e-30f), 0.5f, 0.0f}, // a cosine rounding past 1
        {__LINE__, ZqVector3(0.99999994f, 0.0f, 1e-20f), 0.5f, 0.0f},
    };
    for (const YawRow& r : rows) {
        const float yaw = clay::yawTowards(r.direction, r.last);
        EXPECT_FALSE(std::isnan(yaw)) << "line " << r.line;
        EXPECT_NEAR(yaw, r.expected, 1e-5f) << "line " << r.line;
    }
}

TEST(ClayEvent, GoldenPictures) {
    // The introduction's button guide (the button of the first colour); a target in view with
    // its aim mark and the hit counter; the score list after round 2; the battle's split view.
    zqtest::Image guide;
    zqtest::Image aiming;
    zqtest::Image scores;
    HudPlace singlePlace;
    {
        // A player who lets the introduction run: the guide's second page (the opening only).
        EventRun::Options opening;
        opening.maxFrames = 1200;
        EventRun run(single("seed 71\nframes " + std::to_string(20 * 1000 / FRAME_MS) +
                            "*16\nbuttons 0 1 2\n"),
                     opening);
        int32_t guideFrames = 0;
        run.pictureWhen(
            [&guideFrames](const CGameDirector& director) {
                const auto& d = static_cast<const Director&>(director);
                return d.getState() == State::PLAYER_INTRODUCE_WAITING &&
                       d.getHud()->getListLayer(clay::LIST_GUIDE) == clay::GUIDE_LOOP &&
                       ++guideFrames > 75;
            },
            guide);
        EventOutcome out;
        run.run(out);
    }
    {
        EventRun run(single(idle(70)));
        // The marksman waits half a second so that the target shows with its mark.
        Marksman m;
        m.aims[0] = Aim::ALL;
        m.delay = 30;
        attach(run, m);
        run.pictureWhen(
            [&singlePlace](const CGameDirector& director) {
                const auto& d = static_cast<const Director&>(director);
                singlePlace = d.getHud()->getListPlace(clay::LIST_HITS_1);
                const CPlayerShoot* const s = d.getShooter(0);
                const CFlyObject* const t = d.getTarget(d.getCurTarget(0), 0);
                return d.isInMain() && d.getHud()->isAimShown(0) && s != nullptr &&
                       s->getHitCount() >= 7 && t != nullptr &&
                       t->getState() == CFlyObject::State::FLYING;
            },
            aiming);
        run.pictureWhen(
            [](const CGameDirector& director) {
                const auto& d = static_cast<const Director&>(director);
                return d.getRound() == 1 && d.getState() == State::SCORE_LIST_WAITING &&
                       d.getHud()->getListLayer(clay::LIST_SCORES) == clay::SCORES_LOOP.single;
            },
            scores);
        EventOutcome out;
        ASSERT_EQ(run.run(out), "");
    }
    zqtest::Image split;
    zqtest::Image versus;
    HudPlace battlePlaces[2];
    {
        EventSetup battle = single(idle(80));
        battle.mode = 1;
        battle.scripts[1] = idle(81);
        EventRun run(battle);
        Marksman m;
        m.aims[0] = Aim::ALL;
        m.aims[1] = Aim::ALL;
        attach(run, m);
        run.pictureWhen(
            [&battlePlaces](const CGameDirector& director) {
                const auto& d = static_cast<const Director&>(director);
                battlePlaces[0] = d.getHud()->getListPlace(clay::LIST_HITS_1);
                battlePlaces[1] = d.getHud()->getListPlace(clay::LIST_HITS_2);
                return d.isInMain() && d.getMainTimer() >= 6000.0f;
            },
            split);
        EventOutcome out;
        ASSERT_EQ(run.run(out), "");
    }
    {
        // Two players who let the introduction run.
        EventSetup battle = single("seed 72\nframes " + std::to_string(20 * 1000 / FRAME_MS) +
                                   "*16\nbuttons 0 1 2\n");
        battle.mode = 1;
        battle.scripts[1] = "seed 73\nframes 10*16\nbuttons 0 1 2\n";
        EventRun::Options opening;
        opening.maxFrames = 1200;
        EventRun run(battle, opening);
        int32_t introFrames = 0;
        run.pictureWhen(
            [&introFrames](const CGameDirector& director) {
                const auto& d = static_cast<const Director&>(director);
                return d.getState() == State::PLAYER_INTRODUCE_WAITING &&
                       d.getHud()->isListShown(clay::LIST_VERSUS) && ++introFrames > 60;
            },
            versus);
        EventOutcome out;
        run.run(out);
    }
    // Single play puts the counter at the bottom left; battle one in each half, apart.
    EXPECT_GT(singlePlace.y, 384.0f);
    EXPECT_LT(singlePlace.x, 512.0f);
    EXPECT_GT(singlePlace.x, 0.0f);
    EXPECT_LT(battlePlaces[0].y, 384.0f);
    EXPECT_GT(battlePlaces[0].y, 0.0f);
    EXPECT_GT(battlePlaces[1].y, 384.0f);
    EXPECT_FLOAT_EQ(battlePlaces[0].x, battlePlaces[1].x);
    // The break effects' particles scatter at random: up to 2000 pixels (a quarter of a per
    // cent) may differ where they fly.
    constexpr uint32_t PARTICLES = 2000;
    // The introduction: the shooter (USA) whole on the deck, its gun at its shoulder, the grass
    // out to the sky with no gap at the horizon, the guide's "1: YELLOW" under it.
    EXPECT_TRUE(zqtest::matchesEventGolden(guide, "dorvanex/events/clay_guide.png", 2, 64));
    // The shooter from behind, turned towards the target at the right (a blue dome under its
    // aim mark), its one gun rising from its shoulder towards it; "HITS 07" readable at the
    // bottom left; the sky deep blue overhead paling evenly to the stand, no band across it.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(aiming, "dorvanex/events/clay_aiming.png", 2, PARTICLES));
    // Beside the cloud and the aim mark, the sky above the far stand pales evenly downwards.
    for (const uint32_t x : {64u, 256u, 800u}) {
        EXPECT_EQ(skyDarkensDownwards(aiming, x, 480), "");
    }
    // The score list after round 2: the human's row labelled 1P with "1st" on its rank.
    EXPECT_TRUE(zqtest::matchesEventGolden(scores, "dorvanex/events/clay_scores.png", 2, 64));
    // Both halves, each with its own shooter and one gun (USA above, CHN below) and its own
    // readable HITS counter at its left.
    EXPECT_TRUE(zqtest::matchesEventGolden(split, "dorvanex/events/clay_split.png", 2, PARTICLES));
    // The battle introduction: each half its shooter on the deck over the grass to the sky and
    // its own copy of the button guide's page, "VS" across the seam of the two views, the plates
    // USA and CHN.
    EXPECT_TRUE(zqtest::matchesEventGolden(versus, "dorvanex/events/clay_versus.png", 2, 64));
}
