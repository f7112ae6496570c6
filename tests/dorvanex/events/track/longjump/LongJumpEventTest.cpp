// The long jump played whole through the event harness (drawing off but for the pictures):
// the good jumper, the idle player, the lead taken with the second jump, battle play, the demo,
// the camera list of two plays in a row and a take-off clip too short to run. Outcomes are
// compared with tests/data/dorvanex/events/longjump_*.txt.
#include "tests/support/BrokenDataSet.h"
#include "tests/support/DataSetEdit.h"
#include "tests/support/EventGoldenRows.h"
#include "tests/support/EventRun.h"
#include "tests/support/GameRun.h"
#include "tests/support/StreamText.h"

#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using JState = CLJPlayer::State;

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t SCRIPT_SECONDS = 90;
// The good jumper presses once the take-off clip reaches frame 67; t is still that of the
// frame before (about 66), (66 - 18) / 54, about 0.9.
constexpr float GOOD_PRESS_FRAME = 67.0f;

const CLJDirector& lj(const CGameDirector& d) {
    return static_cast<const CLJDirector&>(d);
}

// Buttons 0 and 2 in turn, one going on every frame (full speed), and button 1 at the given
// frames of the recording.
std::string tapScript(const std::vector<uint32_t>& jumpFrames, const bool taps = true) {
    const uint32_t frames = SCRIPT_SECONDS * 1000 / FRAME_MS;
    std::string s = "seed 21\nframes " + std::to_string(frames) + "*16\nbuttons 0 1 2\n";
    for (uint32_t f = 0; taps && f + 1 < frames; ++f) {
        const uint32_t b = f % 2 == 0 ? 0 : 2;
        s += "on " + std::to_string(f * FRAME_MS) + " " + std::to_string(b) + "\noff " +
             std::to_string((f + 1) * FRAME_MS) + " " + std::to_string(b) + "\n";
    }
    for (const uint32_t f : jumpFrames) {
        s += "on " + std::to_string(f * FRAME_MS) + " 1\noff " +
             std::to_string((f + 1) * FRAME_MS) + " 1\n";
    }
    return s;
}

EventSetup longJump(const std::string& script) {
    EventSetup s;
    s.event = CLJDirector::EVENT;
    s.characters[0] = 0;
    s.difficulty = 2;
    s.scripts[0] = script;
    return s;
}

std::string narrow(const std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

std::string fixed(const double v) {
    std::ostringstream o;
    o.precision(4);
    o << std::fixed << v;
    return o.str();
}

// The director's own outcome: state, distances, standings and what each jumper reported at its
// press, kept per attempt. The press and the mark are taken on the frame they happen: the
// attempt number moves on before the jumper is reset for the next attempt.
EventRun::Reader longJumpReader() {
    struct Seen {
        bool pressed = false;
        bool finished = false;
    };
    struct Rows {
        std::array<Seen, 2> players;
        // By attempt from 1 ("lj.distances.1"); key 0 is not used.
        const std::vector<std::string> distanceKeys =
            zqtest::numberedKeys("lj.distances.", CLJDirector::NR_ATTEMPTS + 1);
        zqtest::StreamText distances[CLJDirector::NR_ATTEMPTS];
        zqtest::StreamText standings;
        zqtest::StreamText rivals;
    };
    using Fixed = zqtest::StreamText::Fixed;
    const auto rows = std::make_shared<Rows>();
    return [rows](const CGameDirector& d, EventOutcome& out) {
        const CLJDirector& e = lj(d);
        out.set("lj.state", e.getStates().name(e.getState()));
        out.set("lj.attempt", int64_t{e.getAttempt()});
        const uint32_t players = d.isBattle() ? 2 : CLJDirector::NR_COMPETITORS;
        for (uint32_t a = 0; a < CLJDirector::NR_ATTEMPTS; ++a) {
            zqtest::StreamText& row = rows->distances[a];
            row.clear();
            for (uint32_t c = 0; c < players; ++c) {
                row << (c > 0 ? " " : "") << Fixed{e.getDistance(a, c), 4};
            }
            out.set(rows->distanceKeys[a + 1], row.str());
        }
        zqtest::StreamText& standings = rows->standings;
        standings.clear();
        for (const CLJDirector::Standing& s : e.getStandings()) {
            standings << s.competitor << ":" << s.id << ":" << Fixed{s.best, 4} << " ";
        }
        out.set("lj.standings", standings.str());
        rows->rivals.clear();
        rows->rivals << e.getRivalId(0) << " " << e.getRivalId(1) << " " << e.getRivalId(2);
        out.set("lj.rivals", rows->rivals.str());
        out.set("lj.ticket_used", int64_t{e.isTicketTaken() ? 1 : 0});
        out.set("lj.celebrating", int64_t{e.isCelebrating() ? 1 : 0});
        out.set("lj.new_record", int64_t{e.isNewRecord() ? 1 : 0});
        for (uint32_t p = 0; p < d.getNrPlayers(); ++p) {
            const CLJPlayer* const j = e.getJumper(p);
            Seen& was = rows->players[p];
            const bool pressed = j->isJumpPressed() && !was.pressed;
            const bool finished = j->getState() == JState::FINISHED;
            if (pressed || (finished && !was.finished)) {
                const std::string key =
                    "lj.p" + std::to_string(p) + ".a" + std::to_string(e.getAttempt());
                if (pressed) {
                    out.set(key + ".press", fixed(j->getPressFrame()) + " " + fixed(j->getSpeed()) +
                                                " " + fixed(j->getTiming()));
                }
                if (finished && !was.finished) {
                    out.set(key + ".mark", fixed(j->getLandingMark()) + " " +
                                               fixed(j->getTakeOffProgress()) + " " +
                                               std::to_string(j->isFoul() ? 1 : 0));
                }
            }
            was = {j->isJumpPressed(), finished};
        }
    };
}

// Frames (counted from the director's start, where the recordings begin) at which player 1's
// take-off clip first reaches GOOD_PRESS_FRAME, per attempt, in a run of this setup.
std::vector<uint32_t> pressFramesOf(const EventSetup& setup) {
    std::vector<uint32_t> found(CLJDirector::NR_ATTEMPTS + 1, 0);
    uint32_t frame = 0;
    EventRun run(setup);
    run.reader([&found, &frame](const CGameDirector& d, EventOutcome&) {
        // The recordings play from the director's start.
        if (!d.hasStarted()) {
            return;
        }
        ++frame;
        const CLJDirector& e = lj(d);
        const CLJPlayer* const j = e.getJumper(0);
        const auto a = static_cast<uint32_t>(e.getAttempt());
        if (a <= CLJDirector::NR_ATTEMPTS && found[a] == 0 && j->getState() == JState::TAKE_OFF &&
            j->getAnimationFrame() >= GOOD_PRESS_FRAME) {
            found[a] = frame;
        }
    });
    EventOutcome out;
    EXPECT_EQ(run.run(out), "") << out.text();
    return found;
}

// The distance the statement gives for a press: from the speed held and t at the press, and
// the take-off progress at the press.
double expectedMetres(const EventOutcome& out, const std::string& key) {
    std::istringstream press(out.get(key + ".press"));
    std::istringstream mark(out.get(key + ".mark"));
    double frame = 0, speed = 0, t = 0, landing = 0, progress = 0;
    press >> frame >> speed >> t;
    mark >> landing >> progress;
    const double vMin = 2.5 / (33.0 / 60.0);
    const double v = 7.5 + (vMin + (speed - vMin) * t - vMin) / (6.0 - vMin) * 4.0;
    const double a = 0.18611111 * 3.14;
    const double j = v * v / 9.8 * std::sin(2.0 * a) / (1.0 + std::sin(a) * std::sin(a));
    return (progress + 225.0 - 250.0 + 100.0 * j) / 100.0;
}

// The record line's key, played and has-result fields.
std::string head(const EventOutcome& out) {
    return zqtest::recordHead(out, CLJDirector::EVENT);
}

// The record line's value, its fourth field.
std::string recordValue(const EventOutcome& out) {
    std::istringstream in(out.get("record.2"));
    std::string w;
    for (uint32_t i = 0; i < 4 && in >> w; ++i) {
    }
    return w;
}

// Where player 1's presses go in a play made by makeSetup from player 1's script: run A, taps
// only (both attempts foul), gives attempt 1's press and attempt 2's after a fouled attempt 1;
// run B, with attempt 1's press, gives attempt 2's after a jump.
struct PressFrames {
    uint32_t first = 0;
    uint32_t secondAfterFoul = 0;
    uint32_t secondAfterJump = 0;
};
PressFrames measurePresses(const std::function<EventSetup(const std::string&)>& makeSetup) {
    PressFrames f;
    const std::vector<uint32_t> a = pressFramesOf(makeSetup(tapScript({})));
    f.first = a[1];
    f.secondAfterFoul = a[2];
    f.secondAfterJump = pressFramesOf(makeSetup(tapScript({f.first})))[2];
    return f;
}
const PressFrames& pressFrames() {
    static const PressFrames frames = measurePresses(longJump);
    return frames;
}

// Every sound a replay asked the sound manager for exists: an effect in the event's bank list
// (manifest rows), music as a track of the data set. The shared fire effect's bangs are left
// out: they are no sound of the event's own.
void expectSoundsExist(const std::vector<std::u16string>& requested) {
    ASSERT_FALSE(requested.empty());
    std::vector<std::string> bankList;
    for (const int32_t row : manifest_row::longjump::SOUND_ROWS) {
        const char16_t* const name = getResourceEntry(static_cast<uint32_t>(row)).name;
        bankList.push_back(narrow(name));
    }
    const std::string music = zqtest::GameRun::builtDataFolder() + "/sound/bgm/";
    for (const std::u16string& name : requested) {
        const std::string n = narrow(name);
        // The celebration's firework bangs are the shared fire effect's, not the event's.
        if (n.rfind("SPCommonFirework", 0) == 0) {
            continue;
        }
        EXPECT_TRUE(std::find(bankList.begin(), bankList.end(), n) != bankList.end() ||
                    std::filesystem::exists(music + n))
            << n;
    }
}

// The names a run asks the sound manager to play.
class SoundRequests {
public:
    SoundRequests() { CSoundManager::setRequestLog(&m_names); }
    ~SoundRequests() { CSoundManager::setRequestLog(nullptr); }
    SoundRequests(const SoundRequests&) = delete;
    SoundRequests& operator=(const SoundRequests&) = delete;
    const std::vector<std::u16string>& names() const { return m_names; }

private:
    std::vector<std::u16string> m_names;
};

TEST(LongJumpEvent, GoodJumperWinsBothMarksAndKeepsTheTicket) {
    const PressFrames& f = pressFrames();
    ASSERT_GT(f.first, 0u);
    ASSERT_GT(f.secondAfterJump, 0u);
    EventRun run(longJump(tapScript({f.first, f.secondAfterJump})));
    run.reader(longJumpReader());
    zqtest::Image runUp;
    zqtest::Image landing;
    // The run draws only its pictures; the game draws every frame, and the introduction's
    // anchors place the speed bars in the frame it starts (a tap ends it at the next). A
    // picture shows the frame after the one its predicate sees.
    zqtest::Image start;
    run.pictureWhen(
        [](const CGameDirector& d) { return d.hasStarted() && lj(d).getAttempt() == 0; }, start);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const CLJPlayer* const j = lj(d).getJumper(0);
            return j->getState() == JState::RUN_UP && j->getDistanceRun() > 2500.0f;
        },
        runUp);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const CLJPlayer* const j = lj(d).getJumper(0);
            return lj(d).getAttempt() == 1 && j->hasLanded() && j->getAnimationFrame() >= 110.0f;
        },
        landing);
    EventOutcome out;
    {
        const SoundRequests sounds;
        ASSERT_EQ(run.run(out), "") << out.text();
        expectSoundsExist(sounds.names());
    }
    for (const char* const attempt : {"lj.p0.a1", "lj.p0.a2"}) {
        SCOPED_TRACE(attempt);
        std::istringstream press(out.get(std::string(attempt) + ".press"));
        double frame = 0, speed = 0, t = 0;
        press >> frame >> speed >> t;
        EXPECT_NEAR(speed, 6.0, 1e-4) << "a tap every frame holds the top speed";
        EXPECT_NEAR(t, 0.9, 0.05);
    }
    EXPECT_NEAR(out.number("lj.distances.1"), expectedMetres(out, "lj.p0.a1"), 1e-3);
    std::istringstream second(out.get("lj.distances.2"));
    double d2 = 0;
    second >> d2;
    EXPECT_NEAR(d2, expectedMetres(out, "lj.p0.a2"), 1e-3);
    EXPECT_NEAR(out.number("lj.distances.1"), 8.8, 0.15);
    // Stored: won, the best, played, key 0, a new record (above the preset 8.20).
    EXPECT_EQ(head(out), "0 1 1");
    EXPECT_EQ(out.get("last_grade.0"), "1");
    EXPECT_GT(out.number("last_value.0"), 8.2);
    EXPECT_EQ(out.get("lj.new_record"), "1");
    EXPECT_EQ(out.get("lj.state"),
              zqtest::stateName(longjump::DIRECTOR_STATES, CLJDirector::State::TICKETS));
    EXPECT_EQ(out.get("lj.ticket_used"), "0");
    EXPECT_EQ(out.get("tickets_left"), "3");
    EXPECT_EQ(out.get("lj.celebrating"), "1");
    EXPECT_EQ(out.get("handed_to"), "7");
    EXPECT_EQ(zqtest::compareGolden("longjump_good", out), "");
    // The jumper running up, the panel's gauge and the speed bar beside the view filling.
    EXPECT_TRUE(zqtest::matchesEventGolden(runUp, "dorvanex/events/longjump_run_up.png", 2, 64));
    // The jumper landed in the sand pit standing at its landing mark, no line or board over
    // the view.
    EXPECT_TRUE(zqtest::matchesEventGolden(landing, "dorvanex/events/longjump_landing.png", 2, 64));
}

TEST(LongJumpEvent, IdlePlayerFoulsTwiceAndLoses) {
    EventRun run(longJump(tapScript({}, false)));
    run.reader(longJumpReader());
    // Nothing closes the boards early: the second attempt's rank board a second in, and the
    // result board a second into its wait.
    using LState = CLJDirector::State;
    const auto rankFrames = std::make_shared<uint32_t>(0);
    zqtest::Image intro;
    zqtest::Image rankBoard;
    zqtest::Image resultBoard;
    run.pictureWhen(
        [](const CGameDirector& d) {
            return lj(d).getState() == LState::INTRODUCTION_CAMERA &&
                   lj(d).getJumper(0)->getAnimationFrame() >= 5.0f;
        },
        intro);
    run.pictureWhen(
        [rankFrames](const CGameDirector& d) {
            const bool shown = lj(d).getState() == LState::RANK_BOARD && lj(d).getAttempt() == 2;
            return shown && ++*rankFrames > 60;
        },
        rankBoard);
    run.pictureWhen(
        [](const CGameDirector& d) {
            // A second into the wait, between two of the badge's pops.
            return lj(d).getState() == LState::RESULT_WAIT && lj(d).getAttempt() == 2 &&
                   lj(d).getStateTime() > 1250.0f;
        },
        resultBoard);
    EventOutcome out;
    {
        const SoundRequests sounds;
        ASSERT_EQ(run.run(out), "") << out.text();
        expectSoundsExist(sounds.names());
    }
    // The stadium, the jumper introduced on the runway under its marker, the "LONG JUMP" title
    // below the jumper's feet, and the panel in its place: plate top left, tickets top middle.
    EXPECT_TRUE(zqtest::matchesEventGolden(intro, "dorvanex/events/longjump_intro.png", 2, 64));
    // The standings board under the panel's plate and gauge: the title, four rows with
    // portraits, CPU/1P badges and the rivals' distances.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(rankBoard, "dorvanex/events/longjump_rank_board.png", 2, 64));
    // Four rows with portraits, 1P/CPU, both attempts, bests and places, each figure with its "M"
    // in its column; the player's row (last, two fouls) highlighted with its badge; no FOUL over
    // the board, and the runway running on into the sand.
    EXPECT_TRUE(zqtest::matchesEventGolden(resultBoard, "dorvanex/events/longjump_result_board.png",
                                           2, 64));
    EXPECT_EQ(out.get("lj.p0.a1.mark").substr(out.get("lj.p0.a1.mark").size() - 1), "1");
    EXPECT_EQ(out.get("lj.p0.a2.mark").substr(out.get("lj.p0.a2.mark").size() - 1), "1");
    // (2, 0, 0, 0.0, 0, 3, 0): lost, nothing jumped, behind all three rivals; a ticket used.
    EXPECT_EQ(head(out), "3 0 1");
    EXPECT_EQ(recordValue(out), "0.0000");
    EXPECT_EQ(out.get("lj.state"),
              zqtest::stateName(longjump::DIRECTOR_STATES, CLJDirector::State::TICKETS));
    EXPECT_EQ(out.get("lj.ticket_used"), "1");
    EXPECT_EQ(out.get("tickets_left"), "2");
    EXPECT_EQ(out.get("lj.celebrating"), "0");
    // Rivals: never the player's character; their distances as drawn, not cut to centimetres.
    std::istringstream rivals(out.get("lj.rivals"));
    for (int32_t id = 0; rivals >> id;) {
        EXPECT_NE(id, 0);
    }
    std::istringstream first(out.get("lj.distances.1"));
    double player = -1, rival = 0;
    first >> player;
    EXPECT_EQ(player, 0.0);
    bool uncut = false;
    while (first >> rival) {
        EXPECT_GT(rival, 0.0);
        uncut = uncut || std::fabs(rival * 100.0 - std::round(rival * 100.0)) > 1e-3;
    }
    EXPECT_TRUE(uncut) << out.get("lj.distances.1");
    EXPECT_EQ(zqtest::compareGolden("longjump_idle", out), "");
}

TEST(LongJumpEvent, RivalsByDifficulty) {
    // Each rival jumps from its own character's base: 8 m and more spread 0.3 below
    // difficulty 3 and 0.5 from it, the others 1.0; the idle player is behind all three.
    constexpr float BASE_METRES[10] = {7, 6, 6, 8, 6, 8, 7, 7, 8, 8};
    for (const int32_t difficulty : {1, 2, 3, 4}) {
        SCOPED_TRACE(difficulty);
        EventSetup s = longJump(tapScript({}, false));
        s.difficulty = difficulty;
        EventRun run(s);
        run.reader(longJumpReader());
        EventOutcome out;
        ASSERT_EQ(run.run(out), "") << out.text();
        std::istringstream ids(out.get("lj.rivals"));
        std::vector<int32_t> rivals;
        for (int32_t id = 0; ids >> id;) {
            EXPECT_NE(id, 0) << "never the player's character";
            rivals.push_back(id);
        }
        ASSERT_EQ(rivals.size(), 3u);
        for (const char* const attempt : {"lj.distances.1", "lj.distances.2"}) {
            const std::vector<double> row = [&] {
                std::istringstream in(out.get(attempt));
                std::vector<double> v;
                for (double x = 0; in >> x;) {
                    v.push_back(x);
                }
                return v;
            }();
            ASSERT_EQ(row.size(), 4u);
            for (uint32_t i = 0; i < 3; ++i) {
                const double base = BASE_METRES[rivals[i]];
                const double spread = base >= 8.0 ? (difficulty < 3 ? 0.3 : 0.5) : 1.0;
                EXPECT_GE(row[i + 1], base) << attempt << " rival " << rivals[i];
                EXPECT_LE(row[i + 1], base + spread + 1e-4) << attempt << " rival " << rivals[i];
            }
        }
        EXPECT_EQ(head(out).substr(0, 2), "3 ") << "the key counts the rivals ahead";
    }
}

TEST(LongJumpEvent, LeadTakenWithTheSecondJumpKeepsTheTicket) {
    const PressFrames& f = pressFrames();
    ASSERT_GT(f.secondAfterFoul, 0u);
    EventRun run(longJump(tapScript({f.secondAfterFoul})));
    run.reader(longJumpReader());
    EventOutcome out;
    ASSERT_EQ(run.run(out), "") << out.text();
    EXPECT_EQ(out.get("lj.distances.1").substr(0, 6), "0.0000");
    EXPECT_EQ(out.get("lj.standings").substr(0, 2), "0:");
    EXPECT_EQ(head(out), "0 1 1");
    EXPECT_EQ(out.get("lj.ticket_used"), "0");
    EXPECT_EQ(out.get("tickets_left"), "3");
}

// Battle: player 1 jumps as the good jumper does (presses measured in this mode), player 2,
// character 3, does nothing and fouls.
EventSetup battle(const std::string& player1) {
    EventSetup s = longJump(player1);
    s.mode = 1;
    s.characters[1] = 3;
    s.scripts[1] = tapScript({}, false);
    return s;
}

constexpr uint32_t WAIT_PICTURE_FRAME = 120;
// Half a second into the call of the first attempt's last foul.
constexpr uint32_t FOUL_PICTURE_FRAME = 30;

TEST(LongJumpBattle, BetterJumperWinsBothKeyMinusOne) {
    const PressFrames f = measurePresses(battle);
    ASSERT_GT(f.first, 0u);
    ASSERT_GT(f.secondAfterJump, 0u);
    EventRun run(battle(tapScript({f.first, f.secondAfterJump})));
    run.reader(longJumpReader());
    zqtest::Image board;
    const auto frames = std::make_shared<uint32_t>(0);
    run.pictureWhen(
        [frames](const CGameDirector& d) {
            // The board's second frame in (its first is clear): a tap ends its wait at once.
            const bool coming =
                lj(d).getState() == CLJDirector::State::RESULT && lj(d).getAttempt() == 2;
            return coming && ++*frames == 2;
        },
        board);
    // Player 1 has finished his first jump while player 2 still runs: two seconds on, past his
    // finish's banner, his wait loops.
    zqtest::Image wait;
    const auto waited = std::make_shared<uint32_t>(0);
    run.pictureWhen(
        [waited](const CGameDirector& d) {
            const bool waiting = lj(d).getAttempt() == 1 &&
                                 lj(d).getJumper(0)->getState() == JState::FINISHED &&
                                 lj(d).getJumper(1)->getState() != JState::FINISHED;
            return waiting && ++*waited == WAIT_PICTURE_FRAME;
        },
        wait);
    // Player 2 fouls last in the first attempt: once every jumper has finished, his call.
    zqtest::Image foul;
    const auto called = std::make_shared<uint32_t>(0);
    run.pictureWhen(
        [called](const CGameDirector& d) {
            const bool calling =
                lj(d).getAttempt() == 1 && lj(d).getState() == CLJDirector::State::END_WAITING;
            return calling && ++*called == FOUL_PICTURE_FRAME;
        },
        foul);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "") << out.text();
    // Player 1's jumper standing in the sand, player 2's crouched at the board; "P1 WAITING" in
    // each half, clear of the divider.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(wait, "dorvanex/events/longjump_battle_wait.png", 2, 64));
    // The last jumper's foul told to both: "P2 FOUL" on its dark plate in each half, clear of
    // both jumpers, and no "P1 WAITING" left.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(foul, "dorvanex/events/longjump_battle_foul.png", 2, 64));
    // The split screen under the battle board: two rows, 1P and 2P with portraits, attempts,
    // bests and places (player 1 first); player 1's jumper standing in the sand, player 2's
    // crouched at the board after its run-through; in each half the runway running on into the
    // sand.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(board, "dorvanex/events/longjump_battle_board.png", 2, 64));
    EXPECT_EQ(out.get("lj.state"),
              zqtest::stateName(longjump::DIRECTOR_STATES, CLJDirector::State::TICKETS));
    EXPECT_EQ(head(out), "-1 0 1");
    EXPECT_EQ(out.get("last_grade.0"), "1");
    EXPECT_EQ(out.get("last_grade.1"), "0");
    EXPECT_GT(out.number("last_value.0"), 6.0);
    EXPECT_EQ(out.number("last_value.1"), 0.0);
    EXPECT_EQ(out.get("lj.celebrating"), "1");
    EXPECT_EQ(out.get("handed_to"), "7");
    EXPECT_EQ(zqtest::compareGolden("longjump_battle", out), "");
}

TEST(LongJumpDemo, DemoPlayFinishesByItself) {
    EventSetup demo;
    demo.event = CLJDirector::EVENT;
    demo.demo = true;
    EventRun run(demo);
    run.reader(longJumpReader());
    EventOutcome out;
    ASSERT_EQ(run.run(out), "") << out.text();
    EXPECT_EQ(out.get("lj.state"),
              zqtest::stateName(longjump::DIRECTOR_STATES, CLJDirector::State::TICKETS));
    EXPECT_EQ(out.get("tickets_left"), "3");
    EXPECT_LT(out.number("finished_frame") - out.number("phase.4"), 90000.0 / FRAME_MS);
    // The demo jumps: both attempts land somewhere.
    EXPECT_NE(out.get("lj.distances.1").substr(0, 6), "0.0000");
}

TEST(LongJumpPlays, CameraListIsMadeFromEachPlaysCharacters) {
    // A play with character 3 takes the J camera paths; the next play with character 0 the
    // normal ones. Only the start of each play is run.
    std::vector<std::vector<int32_t>> rows;
    for (const int32_t character : {3, 0}) {
        EventSetup s = longJump(tapScript({}, false));
        s.characters[0] = character;
        EventRun::Options options;
        options.maxFrames = 20;
        EventRun run(s, options);
        std::vector<int32_t> seen;
        run.reader([&seen](const CGameDirector& d, EventOutcome&) {
            const auto& r = lj(d).getCameraRows();
            seen.assign(r.begin(), r.end());
        });
        EventOutcome out;
        run.run(out);
        rows.push_back(seen);
    }
    ASSERT_EQ(rows[0].size(), 9u);
    ASSERT_EQ(rows[1].size(), 9u);
    EXPECT_EQ(rows[0][2], 1271);
    EXPECT_EQ(rows[1][2], 1263);
    EXPECT_EQ(rows[1][6], 1269);
}

TEST(LongJumpData, TakeOffClipOfSeventyTwoFramesIsRefusedAtLoad) {
    // The take-off's after-window movement divides by the frames past 72: a clip that short
    // is broken data and ends the chapter through the loading failure, at once.
    zqtest::BrokenDataSet data;
    zqtest::rewriteMembers(
        data.folder(), {{static_cast<uint32_t>(getActionAnimation(0, CLJPlayer::ACTION_TAKE_OFF)),
                         zqtest::stillClip(72)}});
    EventRun::Options options;
    options.dataFolder = data.folder();
    EventRun run(longJump(tapScript({}, false)), options);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "") << out.text();
    EXPECT_EQ(out.get("handed_to"), "42");
    EXPECT_EQ(out.get("error"), "10 19") << "no row failed: the chapter's number";
    EXPECT_LT(out.number("end_frame"), 400.0) << "ended in the start phase";
}

TEST(LongJumpData, WithoutTheCameraPathsTheIntroductionStillEnds) {
    // Every camera path of the event gone: each camera counts as ended and the event plays on.
    zqtest::BrokenDataSet data;
    data.removeArchiveOf(1261);
    EventRun::Options options;
    options.dataFolder = data.folder();
    EventRun run(longJump(tapScript({}, false)), options);
    run.reader(longJumpReader());
    EventOutcome out;
    ASSERT_EQ(run.run(out), "") << out.text();
    EXPECT_EQ(out.get("lj.state"),
              zqtest::stateName(longjump::DIRECTOR_STATES, CLJDirector::State::TICKETS));
    EXPECT_EQ(out.get("handed_to"), "7");
}

} // namespace
