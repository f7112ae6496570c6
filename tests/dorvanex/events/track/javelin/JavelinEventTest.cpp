// The javelin played whole through the event harness (16 ms frames, drawing off): golden
// replays of a strong thrower, an idle one, the rivals by difficulty and battle play, the
// demo, and the mends (a fade that never covers the screen, a pattern generator stuck on one
// value, the camera shots). Outcomes are compared with
// tests/data/dorvanex/events/javelin_*.txt.
#include "tests/support/BrokenDataSet.h"
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"
#include "tests/support/StreamText.h"

#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/core/sound/CommonSounds.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/javelin/CJavelinCamera.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/CJavelinHud.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/operator/CSceneTestBookkeeping.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/system/ZqSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace javelin;
using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

constexpr uint32_t FRAME_MS = 16;
// The chapters an event hands over to: the game select, and the self check after a failed load.
const std::string SELECT_GAME = std::to_string(chapterNumber(ChapterId::SELECT_GAME));
const std::string SELF_CHECK = std::to_string(chapterNumber(ChapterId::SELF_CHECK));
constexpr uint32_t SCRIPT_SECONDS = 80;

using zqtest::narrow;

// A tap every frame (buttons 0 and 2 in turn) for the whole script, or up to tapsUntilMs, and
// button 1 alone at the given times (ms from the start of the replay).
std::string strongScript(const std::vector<uint32_t>& angleMs, const uint32_t tapsUntilMs = ~0u) {
    const std::set<uint32_t> presses(angleMs.begin(), angleMs.end());
    std::ostringstream s;
    const uint32_t frames = SCRIPT_SECONDS * 1000 / FRAME_MS;
    s << "seed 31\nframes " << frames << "*16\nbuttons 0 1 2\n";
    for (uint32_t k = 0; k + 1 < frames; ++k) {
        const uint32_t t = k * FRAME_MS;
        if (presses.count(t) == 0 && t >= tapsUntilMs) {
            continue;
        }
        const uint32_t button = presses.count(t) != 0 ? 1 : (k % 2 == 0 ? 0 : 2);
        s << "on " << t << " " << button << "\noff " << t + FRAME_MS << " " << button << "\n";
    }
    return s.str();
}

std::string idleScript() {
    return "seed 32\nframes " + std::to_string(SCRIPT_SECONDS * 1000 / FRAME_MS) +
           "*16\nbuttons 0 1 2\n";
}

EventSetup single(const std::string& script, const int32_t difficulty = 2) {
    EventSetup s;
    s.event = EVENT;
    s.characters[0] = 0;
    s.characters[1] = 5;
    s.difficulty = difficulty;
    s.scripts[0] = script;
    return s;
}

EventSetup battle(const std::string& one, const std::string& two) {
    EventSetup s = single(one);
    s.mode = 1;
    s.scripts[1] = two;
    return s;
}

// What the javelin adds to the outcome: states, attempts, each thrower's release, distances,
// the rivals and the standings, and when each angle phase began (ms after the start).
EventRun::Reader javelinReader() {
    struct Seen {
        float startMs = -1.0f;
        int32_t lastState[2] = {-1, -1};
        const std::vector<std::string> bestKeys = zqtest::numberedKeys("best.", 2);
        const std::vector<std::string> foulKeys = zqtest::numberedKeys("fouls.", 2);
        const std::vector<std::string> rivalKeys = zqtest::numberedKeys("rival.", 3);
        zqtest::StreamText rivals[3];
        zqtest::StreamText standings;
        zqtest::StreamText patterns;
    };
    auto seen = std::make_shared<Seen>();
    return [seen](const CGameDirector& d, EventOutcome& out) {
        const auto& event = static_cast<const CJavelinDirector&>(d);
        if (!d.hasStarted()) {
            return;
        }
        const float now = static_cast<float>(ZqSystem::getTime());
        if (seen->startMs < 0.0f) {
            seen->startMs = now;
        }
        out.set("state", event.getStates().name());
        out.set("attempt", int64_t{event.getAttempt()});
        out.set("place", int64_t{event.getPlace()});
        out.set("draw", int64_t{event.isDraw() ? 1 : 0});
        out.set("new_record", int64_t{event.isNewRecord() ? 1 : 0});
        for (uint32_t p = 0; p < event.getNrThrowers(); ++p) {
            const CJavelinPlayer* const t = event.getThrower(p);
            const auto state = static_cast<int32_t>(t->getState());
            if (state != seen->lastState[p]) {
                const std::string k = std::to_string(p);
                const std::string a = std::to_string(event.getAttempt());
                if (t->getState() == ThrowState::THROW) {
                    out.set("angle_phase_ms." + k + "." + a,
                            static_cast<double>(now - seen->startMs));
                }
                if (t->getState() == ThrowState::MEASURED) {
                    std::ostringstream r;
                    r << t->getPower() << " " << t->getAngle() << " " << (t->isFoul() ? 1 : 0)
                      << " " << t->getAttemptDistance(static_cast<uint32_t>(event.getAttempt()));
                    out.set("release." + k + "." + a, r.str());
                    if (!t->isFoul() && t->getSpear() != nullptr) {
                        out.set("planned_cm." + k + "." + a,
                                static_cast<double>(t->getSpear()->plannedDistance()));
                    }
                }
                seen->lastState[p] = state;
            }
            out.set(seen->bestKeys[p], static_cast<double>(t->getDistance()));
            out.set(seen->foulKeys[p], int64_t{event.getFouls(p)});
        }
        if (!d.isBattle()) {
            for (uint32_t i = 0; i < 3; ++i) {
                zqtest::StreamText& r = seen->rivals[i];
                r.clear();
                r << event.getRivalCharacter(i) << " " << event.getAttemptDistance(1 + i, 0) << " "
                  << event.getAttemptDistance(1 + i, 1) << " " << event.getRivalBest(i);
                out.set(seen->rivalKeys[i], r.str());
            }
        }
        zqtest::StreamText& rows = seen->standings;
        rows.clear();
        for (uint32_t r = 0; r < CJavelinDirector::NR_ROWS; ++r) {
            const CRankRecord& row = event.getStanding(r);
            rows << (r > 0 ? " | " : "") << row.firstId << " " << row.secondId << " " << row.value;
        }
        out.set("standings", rows.str());
        if (const CJavelinCamera* const camera = event.getJavelinCamera(); camera != nullptr) {
            seen->patterns.clear();
            seen->patterns << camera->getPattern(0) << " " << camera->getPattern(1);
            out.set("patterns", seen->patterns.str());
        }
    };
}

std::string run(const EventSetup& setup, EventOutcome& out, const EventRun::Hook& made = nullptr) {
    EventRun r(setup);
    r.reader(javelinReader());
    if (made) {
        r.onMade(made);
    }
    return r.run(out);
}

// Key, played, has result of a record line.
// The play's result counters (record fields 56..135) as the event left them.
std::vector<int32_t> resultCounters(const EventOutcome& out) {
    std::istringstream in(out.get("play_record.counters"));
    std::vector<int32_t> counters;
    for (int32_t value = 0; in >> value;) {
        counters.push_back(value);
    }
    return counters;
}

int32_t resultCounter(const EventOutcome& out, const size_t field) {
    const std::vector<int32_t> counters = resultCounters(out);
    return field >= 56 && field - 56 < counters.size() ? counters[field - 56] : -1;
}

// What the operator's SUCCESS PERCENTAGE and FAILURE REASON pages show for the javelin once a
// single-mode play with the event's counters is booked: success, failure, rate, foul, rank.
std::vector<std::string> operatorPagesOf(const EventOutcome& out) {
    std::vector<int32_t> record(bookkeeping::RECORD_FIELDS, 0);
    record[0] = 0;
    record[1] = 0;
    record[2] = -1;
    for (int32_t stat = 4; stat < 56; stat += 4) {
        record[stat + 2] = 2147483647;
        record[stat + 3] = -1;
    }
    const std::vector<int32_t> counters = resultCounters(out);
    std::copy(counters.begin(), counters.end(), record.begin() + 56);
    bookkeepingCreate();
    bookkeepingClearAll();
    bookkeepingAddPlayRecord(record.data());
    std::vector<std::string> shown;
    const std::vector<CSceneTestBookkeeping::Value> success =
        CSceneTestBookkeeping::screenValues(21);
    const std::vector<CSceneTestBookkeeping::Value> failure =
        CSceneTestBookkeeping::screenValues(22);
    for (size_t i = 0; i < 3; ++i) {
        shown.push_back(success.at(3 * EVENT + i).text);
    }
    for (size_t i = 0; i < 2; ++i) {
        shown.push_back(failure.at(2 * EVENT + i).text);
    }
    bookkeepingDestroy();
    return shown;
}

std::string head(const EventOutcome& out) {
    return zqtest::recordHead(out, EVENT);
}

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    double x = 0.0;
    while (in >> x) {
        v.push_back(x);
    }
    return v;
}

// The distance (m) the power and angle of a release give.
double releaseMetres(const std::string& release) {
    const std::vector<double> r = numbers(release);
    const double v = r.at(0) / 100.0 * SPEAR_FULL_SPEED;
    const double theta = releaseAngle(static_cast<float>(r.at(1)));
    return 1.5 * v * v * std::sin(theta) * std::cos(theta) / GRAVITY / 100.0;
}

// The angle phase begins at the same time in every strong run (the run-up is the same); the
// press comes 44 frames later.
constexpr uint32_t ANGLE_PRESS_FRAMES = 44;

// The strong thrower's two presses: the angle phases' starts, read from a run without the
// presses (its first attempt is the same up to there), then from one with the first press.
const std::vector<uint32_t>& strongPresses() {
    static std::vector<uint32_t> presses;
    if (!presses.empty()) {
        return presses;
    }
    EventOutcome probe;
    EXPECT_EQ(run(single(strongScript({})), probe), "");
    const auto first = static_cast<uint32_t>(probe.number("angle_phase_ms.0.0"));
    presses.push_back(first + ANGLE_PRESS_FRAMES * FRAME_MS);
    EventOutcome probe2;
    EXPECT_EQ(run(single(strongScript(presses)), probe2), "");
    const auto second = static_cast<uint32_t>(probe2.number("angle_phase_ms.0.1"));
    presses.push_back(second + ANGLE_PRESS_FRAMES * FRAME_MS);
    return presses;
}

} // namespace

TEST(JavelinEvent, StrongThrowerWinsAndKeepsTheTicket) {
    EventOutcome out;
    ASSERT_EQ(run(single(strongScript(strongPresses())), out), "");
    for (const char* attempt : {"0", "1"}) {
        SCOPED_TRACE(attempt);
        const std::string release = out.get(std::string("release.0.") + attempt);
        const std::vector<double> r = numbers(release);
        ASSERT_EQ(r.size(), 4u) << out.text();
        EXPECT_DOUBLE_EQ(r[0], 100.0) << "speed held at 6.0";
        EXPECT_NEAR(r[1], 44.0 * FRAME_MS / SWEEP_MS * ZQ_HALF_PI, 0.02);
        EXPECT_EQ(r[2], 0.0);
        EXPECT_NEAR(r[3], releaseMetres(release), 1e-3);
        EXPECT_NEAR(r[3], 100.0, 1.0) << "about 100 m";
    }
    EXPECT_EQ(out.get("place"), "0");
    EXPECT_EQ(out.get("last_grade.0"), "1");
    EXPECT_EQ(head(out), "0 1 1");
    EXPECT_EQ(out.get("new_record"), "1") << "above the event's 82.56";
    EXPECT_EQ(out.get("last_flag.0"), "0") << "no foul mark";
    EXPECT_EQ(numbers(out.get("record.3")).back(), 1.0) << "the new-record flag";
    EXPECT_EQ(out.get("tickets_left"), "3");
    EXPECT_EQ(out.get("handed_to"), SELECT_GAME);
    // The win is booked as a success, with no failure or foul, and shows so to the operator.
    EXPECT_EQ(resultCounter(out, 76 + 2 * EVENT), 1);
    EXPECT_EQ(resultCounter(out, 77 + 2 * EVENT), 0);
    EXPECT_EQ(resultCounter(out, 56 + 2 * EVENT), 0);
    EXPECT_EQ(resultCounter(out, 57 + 2 * EVENT), 0);
    EXPECT_EQ(operatorPagesOf(out),
              (std::vector<std::string>{"       1", "        -", "       1.000000", "        -",
                                        "        -"}));
    EXPECT_EQ(zqtest::compareGolden("javelin_single_strong", out), "");
}

namespace {

// The idle player at difficulty 2 with a picture of the introduction's first frame, played
// once per program: its own test and the rivals at that difficulty read it.
struct IdlePlay {
    std::string failure;
    EventOutcome out;
    zqtest::Image intro;
};

const IdlePlay& idlePlay() {
    static const IdlePlay played = [] {
        IdlePlay p;
        EventRun r(single(idleScript()));
        r.reader(javelinReader());
        r.pictureWhen(
            [](const CGameDirector& d) {
                const auto& event = static_cast<const CJavelinDirector&>(d);
                // Its first frame, while the panel's intro shows the title.
                return event.getState() == DirectorState::PLAYER_INTRODUCTION;
            },
            p.intro);
        p.failure = r.run(p.out);
        return p;
    }();
    return played;
}

} // namespace

TEST(JavelinEvent, IdlePlayerFoulsTwiceAndUsesATicket) {
    ASSERT_EQ(idlePlay().failure, "");
    const EventOutcome& out = idlePlay().out;
    const zqtest::Image& intro = idlePlay().intro;
    // The thrower whole under its 1P marker, "JAVELIN" below its feet clear of the marker.
    EXPECT_TRUE(zqtest::matchesEventGolden(intro, "dorvanex/events/javelin_intro.png", 2, 64));
    for (const char* attempt : {"0", "1"}) {
        const std::vector<double> r = numbers(out.get(std::string("release.0.") + attempt));
        ASSERT_EQ(r.size(), 4u) << out.text();
        EXPECT_DOUBLE_EQ(r[0], 40.0) << "minimum speed";
        EXPECT_EQ(r[2], 1.0) << "the angle overran";
        EXPECT_EQ(r[3], 0.0);
    }
    EXPECT_EQ(out.get("fouls.0"), "2");
    EXPECT_EQ(out.number("last_value.0"), 0.0);
    EXPECT_EQ(out.get("place"), "3");
    EXPECT_EQ(head(out), "3 0 1");
    EXPECT_EQ(out.get("tickets_left"), "2");
    EXPECT_EQ(out.get("handed_to"), SELECT_GAME);
    // The fouled loss is a failure for a foul, and shows so to the operator.
    EXPECT_EQ(resultCounter(out, 76 + 2 * EVENT), 0);
    EXPECT_EQ(resultCounter(out, 77 + 2 * EVENT), 1);
    EXPECT_EQ(resultCounter(out, 56 + 2 * EVENT), 1);
    EXPECT_EQ(resultCounter(out, 57 + 2 * EVENT), 0);
    EXPECT_EQ(operatorPagesOf(out),
              (std::vector<std::string>{"        -", "       1", "       0.000000", "       1",
                                        "        -"}));
    EXPECT_EQ(zqtest::compareGolden("javelin_single_idle", out), "");
}

TEST(JavelinEvent, RivalsByDifficulty) {
    for (int32_t difficulty = 1; difficulty <= 4; ++difficulty) {
        SCOPED_TRACE(difficulty);
        // Difficulty 2 is the idle player's replay.
        EventOutcome out = idlePlay().out;
        if (difficulty != 2) {
            out = EventOutcome();
            ASSERT_EQ(run(single(idleScript(), difficulty), out), "");
        }
        for (uint32_t i = 0; i < 3; ++i) {
            const std::vector<double> r = numbers(out.get("rival." + std::to_string(i)));
            ASSERT_EQ(r.size(), 4u);
            EXPECT_NE(r[0], 0.0) << "never the player's character";
            EXPECT_GT(r[1], 0.0);
            EXPECT_GT(r[2], 0.0);
            EXPECT_DOUBLE_EQ(r[3], std::max(r[1], r[2]));
        }
        EXPECT_EQ(zqtest::compareGolden("javelin_rivals_" + std::to_string(difficulty), out), "");
    }
}

TEST(JavelinEvent, BattleLongerThrowerWinsAndIdlePlayersDraw) {
    EventOutcome win;
    ASSERT_EQ(run(battle(strongScript({strongPresses()[0]}), idleScript()), win), "");
    EXPECT_EQ(win.get("draw"), "0");
    EXPECT_EQ(win.get("place"), "0");
    EXPECT_EQ(win.get("last_grade.0"), "1");
    EXPECT_EQ(win.get("last_grade.1"), "0");
    EXPECT_EQ(win.get("tickets_left"), "2");
    EXPECT_EQ(zqtest::compareGolden("javelin_battle_win", win), "");

    std::vector<std::u16string> requests;
    CSoundManager::setRequestLog(&requests);
    EventOutcome draw;
    const std::string drawRun = run(battle(idleScript(), idleScript()), draw);
    CSoundManager::setRequestLog(nullptr);
    ASSERT_EQ(drawRun, "");
    EXPECT_EQ(draw.get("draw"), "1");
    EXPECT_EQ(draw.get("last_grade.0"), "1") << "both stored as won";
    EXPECT_EQ(draw.get("last_grade.1"), "1");
    // A draw ends on the losing jingle, never the winning one.
    const auto jingle = std::find_if(requests.rbegin(), requests.rend(), [](const auto& name) {
        return name == common_sound::WIN_JINGLE || name == common_sound::LOSE_JINGLE;
    });
    ASSERT_NE(jingle, requests.rend());
    EXPECT_EQ(narrow(jingle->c_str()), "SPCommonFalseJingle.adpcm.sound");
    EXPECT_EQ(zqtest::compareGolden("javelin_battle_draw", draw), "");
}

TEST(JavelinEvent, MendsFadeHeldAndStuckPatternGenerator) {
    // A fade that never covers the screen: the turn's time-out still plays the second throw
    // and the result is stored.
    EventOutcome held;
    ASSERT_EQ(
        run(single(idleScript()), held,
            [](CGameDirector& d) { static_cast<CJavelinDirector&>(d).holdFadeForTest(true); }),
        "");
    EXPECT_NE(held.get("release.0.1"), "") << "the second throw was played";
    EXPECT_EQ(head(held), "3 0 1");

    // A generator that always gives the same value: prepare returns, the patterns differ.
    EventOutcome stuck;
    ASSERT_EQ(run(single(idleScript()), stuck,
                  [](CGameDirector& d) {
                      static_cast<CJavelinDirector&>(d).setPatternDrawForTest([] { return 7u; });
                  }),
              "");
    const std::vector<double> patterns = numbers(stuck.get("patterns"));
    ASSERT_EQ(patterns.size(), 2u);
    EXPECT_NE(patterns[0], patterns[1]);
    EXPECT_EQ(stuck.get("handed_to"), SELECT_GAME);
}

TEST(JavelinEvent, DemoFinishesByItselfAndStoresNothing) {
    EventSetup demo;
    demo.event = EVENT;
    demo.demo = true;
    EventOutcome out;
    ASSERT_EQ(run(demo, out), "");
    EXPECT_EQ(out.get("demo_still_running"), "1");
    // The recording's presses stop the angle near 45 degrees in both attempts.
    for (const char* attempt : {"0", "1"}) {
        const std::vector<double> r = numbers(out.get(std::string("release.0.") + attempt));
        ASSERT_EQ(r.size(), 4u) << out.text();
        EXPECT_EQ(r[2], 0.0) << "no foul in attempt " << attempt << "; its angle phase began at "
                             << out.get(std::string("angle_phase_ms.0.") + attempt) << " ms";
    }
    EXPECT_EQ(head(out), "-1 0 0");
    EXPECT_EQ(out.get("tickets_left"), "3");
    EXPECT_EQ(out.get("log_rows"), "none");
    // Within 90 s of frames from the start.
    EXPECT_LT(out.number("finished_frame") - out.number("phase.4"), 90000.0 / FRAME_MS);
}

TEST(JavelinCamera, ShotsOfTheFlight) {
    // Shots on a camera of their own inside a running event (its look-at cameras unmade, so
    // only the requested look-ats are seen).
    EventOutcome out;
    EventRun::Options options;
    options.endOnceRunning = true;
    EventRun r(single(idleScript()), options);
    std::vector<std::pair<ZqVector3, ZqVector3>> looks;
    r.onMade([&looks](CGameDirector& director) {
        CJavelinCamera camera(director, false, [] { return 0u; });
        camera.setLookAtHook(
            [&looks](const ZqVector3& eye, const ZqVector3& at) { looks.emplace_back(eye, at); });
        CJavelinSpear spear(0);
        // Pattern 0 aims 500 cm below an apex higher than 500 cm (700 cm: at 200).
        spear.launch(0.5f, 0.6f, ZqVector3(-4900.0f, 150.0f, 0.0f));
        camera.startFlightShot(0, 0, spear);
        ASSERT_EQ(looks.size(), 1u);
        ASSERT_GT(spear.getApex().y, 500.0f);
        EXPECT_NEAR(looks[0].second.y, spear.getApex().y - 500.0f, 1e-3f);
        // From beside the runway just behind the throwing line at a man's height, looking up at
        // the rise: never from over the stands down on the stadium.
        const ZqVector3& eye = looks[0].first;
        EXPECT_LT(eye.y, 300.0f);
        EXPECT_NEAR(eye.x, THROW_LINE_X, 500.0f);
        EXPECT_LT(std::fabs(eye.z), 1000.0f);
        // The landing shake: 25 down to 0, 26 look-ats alternating sides.
        looks.clear();
        camera.startFlightShot(CJavelinCamera::PATTERN_SHAKE, 0, spear);
        for (int frame = 0; frame < 40; ++frame) {
            camera.followShot(0, spear, true);
        }
        ASSERT_EQ(looks.size(), 26u);
        const float z = spear.getGrip().z;
        for (size_t i = 0; i + 1 < looks.size(); ++i) {
            const float side = looks[i].second.z - z;
            const int32_t frames = 25 - static_cast<int32_t>(i);
            EXPECT_NEAR(side, (frames % 2 != 0 ? -50.0f : 50.0f) * frames / 25.0f, 1e-3f) << i;
        }
        EXPECT_NEAR(looks.back().second.z, z, 1e-3f);
    });
    r.reader(javelinReader());
    ASSERT_EQ(r.run(out), "");
}

TEST(JavelinEvent, GoldenPictures) {
    // The run-up with the power gauge filling, the angle dial rising, the spear in flight
    // under its shot, the second attempt's result table; then a battle's table. The thrower
    // stops tapping once the first throw is away (the second fouls), so that no tap cuts the
    // tables short. (The introduction is pictured in the idle play.)
    zqtest::Image runUp;
    zqtest::Image angle;
    zqtest::Image flight;
    zqtest::Image table;
    const uint32_t firstThrow = strongPresses()[0];
    EventRun r(single(strongScript({firstThrow}, firstThrow)));
    const auto thrower = [](const CGameDirector& d) {
        return static_cast<const CJavelinDirector&>(d).getThrower(0);
    };
    const auto director = [](const CGameDirector& d) -> const CJavelinDirector& {
        return static_cast<const CJavelinDirector&>(d);
    };
    // The run draws only its pictures; the game draws every frame, and the root panel's
    // anchors give the gauges their places while it plays from the start. One drawn frame of
    // it does that.
    const auto rootShown = [](const CGameDirector& d) { return d.hasStarted(); };
    zqtest::Image root;
    r.pictureWhen(rootShown, root);
    r.pictureWhen(
        [thrower](const CGameDirector& d) {
            const CJavelinPlayer* const t = thrower(d);
            // Near the end of the run-up, where the run-up's camera looks.
            return t != nullptr && t->getState() == ThrowState::RUN_UP &&
                   t->getModelPosition().x >= -6000.0f;
        },
        runUp);
    // The frames a thrower has been in a state, counting the one it began in.
    const auto framesIn = [thrower](const ThrowState state, int32_t& frames) {
        return [thrower, state, &frames](const CGameDirector& d) {
            const CJavelinPlayer* const t = thrower(d);
            frames = t != nullptr && t->getState() == state ? frames + 1 : 0;
            return frames;
        };
    };
    int32_t throwFrames = 0;
    int32_t flightFrames = 0;
    const auto inThrow = framesIn(ThrowState::THROW, throwFrames);
    const auto inFlight = framesIn(ThrowState::FLIGHT, flightFrames);
    // 400 ms into the throw (25 frames of 16 ms), 1000 ms into the flight (63 frames).
    r.pictureWhen([inThrow](const CGameDirector& d) { return inThrow(d) > 25; }, angle);
    r.pictureWhen([inFlight](const CGameDirector& d) { return inFlight(d) > 63; }, flight);
    r.pictureWhen(
        [director](const CGameDirector& d) {
            const CJavelinHud* const hud = director(d).getHud();
            return director(d).getAttempt() == 1 && hud != nullptr && hud->isResultHeld() &&
                   hud->getResultTime() >= 1000.0f;
        },
        table);
    EventOutcome out;
    ASSERT_EQ(r.run(out), "");
    // The thrower running up, the three-part power gauge filled to the tapping speed.
    EXPECT_TRUE(zqtest::matchesEventGolden(runUp, "dorvanex/events/javelin_run_up.png", 2, 64));
    // The angle dial with its needle rising and the "ANGLE: 1" prompt.
    EXPECT_TRUE(zqtest::matchesEventGolden(angle, "dorvanex/events/javelin_angle.png", 2, 64));
    // The spear in flight over the field and its sector's lines and arcs; the end stand with its
    // crowd and flags, joined to the side stands at the corners, under one sky.
    EXPECT_TRUE(zqtest::matchesEventGolden(flight, "dorvanex/events/javelin_flight.png", 2, 64));
    // Four rows with portraits, 1P/CPU, both throws (the player's second a foul), bests and
    // places, each figure with its "M" in its column; the player's row highlighted with its
    // place badge.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(table, "dorvanex/events/javelin_result_table.png", 2, 64));

    zqtest::Image battleTable;
    EventRun b(battle(strongScript({firstThrow}, firstThrow), idleScript()));
    b.pictureWhen(rootShown, root);
    b.pictureWhen(
        [director](const CGameDirector& d) {
            const CJavelinHud* const hud = director(d).getHud();
            return director(d).getAttempt() == 1 && hud != nullptr && hud->isResultHeld() &&
                   hud->getResultTime() >= 1000.0f;
        },
        battleTable);
    EventOutcome battleOut;
    ASSERT_EQ(b.run(battleOut), "");
    // The split screen under the battle table: two rows, 1P and 2P, both throws, bests and
    // places, nothing between the rows.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(battleTable, "dorvanex/events/javelin_battle_table.png", 2, 64));
}

TEST(JavelinEvent, MissingAssetsNeverHoldTheEvent) {
    // Without the camera paths and the ready layout the event goes on by its animations' ends
    // and its time limits.
    {
        zqtest::BrokenDataSet data;
        data.removeArchiveOf(manifest_row::javelin::CAMERAS_SINGLE[0]);
        data.removeArchiveOf(manifest_row::BANNER_LAYOUT);
        EventRun::Options options;
        options.dataFolder = data.folder();
        EventRun r(single(idleScript()), options);
        r.reader(javelinReader());
        EventOutcome out;
        ASSERT_EQ(r.run(out), "");
        EXPECT_EQ(head(out), "3 0 1");
        EXPECT_EQ(out.get("tickets_left"), "2");
        EXPECT_EQ(out.get("handed_to"), SELECT_GAME);
    }
    // Without the spears' models the start fails at once through the loading bound.
    {
        zqtest::BrokenDataSet data;
        data.removeArchiveOf(manifest_row::javelin::SPEAR_MODELS[0]);
        EventRun::Options options;
        options.dataFolder = data.folder();
        EventRun r(single(idleScript()), options);
        EventOutcome out;
        ASSERT_EQ(r.run(out), "");
        EXPECT_EQ(out.get("handed_to"), SELF_CHECK);
        EXPECT_EQ(out.get("error").rfind("10 ", 0), 0u) << out.get("error");
        EXPECT_LT(out.number("end_frame"), 400.0) << "no wait for the chapter's limit";
    }
}

TEST(JavelinHud, AResultTableWithoutAPressClosesAfterItsHold) {
    // Tables of their own beside a running event's (without layouts, so only the timing runs).
    EventRun::Options options;
    options.endOnceRunning = true;
    EventRun r(single(idleScript()), options);
    r.onMade([](CGameDirector&) {
        for (const float hold : {RESULT_HOLD_MS, RESULT_HOLD_RECORD_MS}) {
            SCOPED_TRACE(hold);
            CJavelinHud hud(false);
            JavelinResult result;
            result.attempt = 1;
            result.newRecord = hold > RESULT_HOLD_MS;
            hud.showResult(result);
            float closedAt = -1.0f;
            int32_t frames = 0;
            while (!hud.isResultEnded() && frames++ < 1000) {
                hud.update(FRAME_MS);
                if (closedAt < 0.0f && hud.isResultClosing()) {
                    closedAt = hud.getResultTime();
                }
            }
            EXPECT_FLOAT_EQ(closedAt, hold);
            EXPECT_FALSE(hud.isResultHeld());
        }
    });
    EventOutcome out;
    ASSERT_EQ(r.run(out), "");
}

TEST(JavelinHud, APressSendsOnlyAHeldTableAway) {
    EventRun::Options options;
    options.endOnceRunning = true;
    EventRun r(single(idleScript()), options);
    r.onMade([](CGameDirector&) {
        CJavelinHud hud(false);
        hud.showResult(JavelinResult{});
        // Pressed in the frame it was asked for and while it comes in: no effect.
        hud.skipResult();
        hud.update(FRAME_MS);
        hud.skipResult();
        hud.update(FRAME_MS);
        ASSERT_TRUE(hud.isResultHeld());
        hud.update(FRAME_MS);
        EXPECT_TRUE(hud.isResultHeld());
        // Held: the press sends it away in that frame's update.
        hud.skipResult();
        EXPECT_TRUE(hud.isResultHeld());
        hud.update(FRAME_MS);
        EXPECT_TRUE(hud.isResultClosing());
        EXPECT_LT(hud.getResultTime(), RESULT_HOLD_MS);
    });
    EventOutcome out;
    ASSERT_EQ(r.run(out), "");
}

TEST(JavelinCamera, At33MsFramesEveryPatternSettlesAndTheThrowerGoesOn) {
    // Long frames: the follow camera's spring (900 and 60) must settle through its sub-steps,
    // and the thrower reach the measurement within 3 s of the spear landing, in each of the
    // five flight patterns (a fixed draw k gives patterns k mod 5 and then one of the others).
    constexpr uint32_t STEP_MS = 33;
    constexpr uint32_t FRAMES = SCRIPT_SECONDS * 1000 / STEP_MS;
    // Taps every frame, button 1 every 15th: one press falls early in each angle phase.
    std::ostringstream script;
    script << "seed 33\nframes " << FRAMES << "*" << STEP_MS << "\nbuttons 0 1 2\n";
    for (uint32_t k = 0; k + 1 < FRAMES; ++k) {
        const uint32_t button = k % 15 == 0 ? 1 : (k % 2 == 0 ? 0 : 2);
        script << "on " << k * STEP_MS << " " << button << "\noff " << (k + 1) * STEP_MS << " "
               << button << "\n";
    }
    std::set<int32_t> patternsSeen;
    for (const uint32_t draw : {0u, 2u, 4u}) {
        SCOPED_TRACE(draw);
        EventRun::Options options;
        options.stepMs = STEP_MS;
        EventRun r(single(script.str()), options);
        r.onMade([draw](CGameDirector& d) {
            static_cast<CJavelinDirector&>(d).setPatternDrawForTest([draw] { return draw; });
        });
        r.reader(javelinReader());
        // Per attempt: when the spear landed and when the thrower was measured (ms).
        auto landed = std::make_shared<std::vector<double>>();
        auto measured = std::make_shared<std::vector<double>>();
        r.reader([landed, measured](const CGameDirector& d, EventOutcome&) {
            const auto& event = static_cast<const CJavelinDirector&>(d);
            const CJavelinPlayer* const t = event.getThrower(0);
            const auto a = static_cast<size_t>(event.getAttempt());
            const double now = static_cast<double>(ZqSystem::getTime());
            if (t == nullptr || a > 1) {
                return;
            }
            // The spear counts as landed before its first throw too: only a flight's landing.
            if (landed->size() == a && t->getState() == ThrowState::FLIGHT &&
                t->getSpear() != nullptr && t->getSpear()->hasLanded()) {
                landed->push_back(now);
            }
            if (measured->size() == a && landed->size() == a + 1 &&
                t->getState() == ThrowState::MEASURED) {
                measured->push_back(now);
            }
        });
        EventOutcome out;
        const std::string result = r.run(out);
        ASSERT_EQ(result, "");
        EXPECT_EQ(out.get("handed_to"), SELECT_GAME);
        ASSERT_EQ(landed->size(), 2u) << out.text();
        ASSERT_EQ(measured->size(), 2u) << out.text();
        const std::vector<double> patterns = numbers(out.get("patterns"));
        ASSERT_EQ(patterns.size(), 2u);
        for (size_t a = 0; a < 2; ++a) {
            // Pattern 0 keeps the spring's default gains (25 and 10): it settles in about 4 s
            // at any frame step; the stiff patterns within 3 s.
            const double limitMs = patterns[a] == 0.0 ? 5000.0 : 3000.0;
            EXPECT_LE((*measured)[a] - (*landed)[a], limitMs)
                << "attempt " << a << ", pattern " << patterns[a];
            patternsSeen.insert(static_cast<int32_t>(patterns[a]));
        }
    }
    EXPECT_EQ(patternsSeen.size(), static_cast<size_t>(CJavelinCamera::NR_PATTERNS));
}
