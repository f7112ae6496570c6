// The view checks over plays the attract demos never reach: false starts, fouled jumps and a
// battle one player wins, in single and in battle play. Each player's clock, gauge and plate stay
// in that player's half, no foul or verdict covers the head of the athlete it speaks of, and in
// battle each foul stands in both halves, the last long jumper's too. And the checks fail on the
// faults these plays once showed: the hurdles' battle clocks each in the other player's half,
// FOUL at the screen's centre over the runners and the jumper, and a battle's foul in its
// fouler's half alone.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MHud.h"
#include "dorvanex/play/EventId.h"
#include "tests/dorvanex/events/track/common/TrackRaceRun.h"
#include "tools/dataset/DataSetHurdles.h"
#include "tools/dataset/DataSetSprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using track_test::press;
using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;

constexpr uint32_t SPRINT = eventNumber(EventId::SPRINT_100M);
constexpr uint32_t HURDLES = eventNumber(EventId::HURDLES_110M);
constexpr uint32_t LONG_JUMP = eventNumber(EventId::LONG_JUMP);
constexpr uint32_t TABLE_TENNIS = eventNumber(EventId::TABLE_TENNIS);
constexpr uint32_t SKIP_MS = 1000;
constexpr uint32_t LENGTH_S = 70;
// From a false start's set to the next set: the foul's clip, the marks again and their wait.
constexpr uint32_t AGAIN_MS = 1000 + 1000 + 3000 + 200;

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A race's script: the introduction skipped, a false start a second into the set (foul), then
// taps of a period from tapsFromMs after the set on.
std::string raceScript(const uint32_t seed, const uint32_t setMs, const bool foul,
                       const uint32_t tapsFromMs, const uint32_t periodMs) {
    std::string s = track_test::scriptHeader(seed, LENGTH_S) + press(SKIP_MS, 1, 32);
    if (foul) {
        s += press(setMs + 1000, 0);
    }
    return s + track_test::taps(setMs + tapsFromMs, setMs + tapsFromMs + 16000, periodMs);
}

struct Play {
    const char* name;
    uint32_t event;
    int32_t mode;
    // What a caption the play must show reads (a foul, a battle's verdict).
    const char* shows;
};

EventSetup setupOf(const Play& play) {
    EventSetup s;
    s.event = play.event;
    s.mode = play.mode;
    s.characters[0] = 0;
    s.characters[1] = 5;
    const uint32_t sprintSet = zqds::sprintDemoSetMs();
    const uint32_t hurdlesSet = zqds::hurdlesDemoSetMs();
    switch (play.event) {
    case SPRINT:
        // Player 1 starts early once; in battle player 2 then starts early in the second set.
        s.scripts[0] = raceScript(51, sprintSet, true, 2 * AGAIN_MS + 2030, 64);
        if (play.mode == 1) {
            s.scripts[1] = track_test::scriptHeader(52, LENGTH_S) +
                           press(sprintSet + AGAIN_MS + 1000, 0) +
                           track_test::taps(sprintSet + 2 * AGAIN_MS + 2030,
                                            sprintSet + 2 * AGAIN_MS + 18000, 80);
        }
        break;
    case HURDLES:
        s.scripts[0] = raceScript(53, hurdlesSet, true, 2 * AGAIN_MS + 2030, 32);
        if (play.mode == 1) {
            s.scripts[1] = track_test::scriptHeader(54, LENGTH_S) +
                           press(hurdlesSet + AGAIN_MS + 1000, 0) +
                           track_test::taps(hurdlesSet + 2 * AGAIN_MS + 2030,
                                            hurdlesSet + 2 * AGAIN_MS + 18000, 40);
        }
        break;
    case TABLE_TENNIS:
        // Player 1 plays the demo's strokes, player 2 stands idle: a battle one of them wins.
        s.recordings[0] = zqtest::demoRecordingOf(play.event);
        break;
    case LONG_JUMP:
        // The long jumpers stand idle: each attempt fouls. In battle player 1 taps on without
        // jumping and runs through first: player 2 fouls last.
        if (play.mode == 1) {
            s.scripts[0] = track_test::scriptHeader(55, LENGTH_S) + press(SKIP_MS, 1, 32) +
                           track_test::taps(SKIP_MS + 100, LENGTH_S * 1000, 32);
        }
        break;
    default:
        break;
    }
    return s;
}

std::string playName(const testing::TestParamInfo<Play>& info) {
    return info.param.name;
}

// Runs the play with the view checks; the plant (if any) changes each frame's record.
struct Checked {
    std::string failure;
    std::string report;
    std::set<std::string, std::less<>> captions;
    std::vector<std::string> owner;
    std::vector<std::string> head;
    std::vector<std::string> shared;
    // The frames where a foul's call covers any part of the athlete it speaks of (not only its
    // head) in that athlete's view: "frame N: P1 FOUL over player 1".
    std::vector<std::string> foulOverBody;
};

// The player a foul's call speaks of: its P1 / P2, else player 1; -1 for another caption.
int32_t foulOf(const std::string_view caption) {
    if (caption == "FOUL") {
        return 0;
    }
    if (caption == "P1 FOUL" || caption == "P2 FOUL") {
        return caption[1] - '1';
    }
    return -1;
}

// Where each foul's call covers its athlete's box inside that athlete's view.
void findFoulsOverBodies(const ViewFrame& frame, std::vector<std::string>& found) {
    for (const ViewPolygon& p : frame.polygons) {
        const char* const caption = zqtest::captionText(p);
        const int32_t player = *caption != 0 ? foulOf(caption) : -1;
        if (player < 0) {
            continue;
        }
        for (const zqtest::ViewAthlete& a : frame.athletes) {
            if (static_cast<int32_t>(a.player) != player || !a.projected || a.behind) {
                continue;
            }
            const float left = std::max({p.left, a.left, a.viewX});
            const float right = std::min({p.right, a.right, a.viewX + a.viewW});
            const float top = std::max({p.top, a.top, a.viewY});
            const float bottom = std::min({p.bottom, a.bottom, a.viewY + a.viewH});
            if (right > left && bottom > top) {
                found.push_back("frame " + std::to_string(frame.frame) + ": " + caption +
                                " over player " + std::to_string(player + 1));
            }
        }
    }
}

// A play without a reader of its own is recorded once and checked from the recording by every
// test of it; a reader that changes the game plays it afresh.
Checked runChecked(const Play& play, const EventRun::Reader& before = {},
                   const ViewChecks::FramePlant& plant = {}) {
    zqtest::ViewRules rules = zqtest::viewRulesOf(play.event);
    // A false start cuts the set short: the foul's call takes its place.
    rules.captionFrames["SET"] = 1;
    ViewChecks checks(play.event, rules);
    Checked out;
    const auto watch = [&out, &plant](ViewFrame& frame) {
        for (const ViewPolygon& p : frame.polygons) {
            if (const std::string_view text = zqtest::captionText(p);
                !text.empty() && !out.captions.contains(text)) {
                out.captions.emplace(text);
            }
        }
        if (plant) {
            plant(frame);
        }
        findFoulsOverBodies(frame, out.foulOverBody);
    };
    if (before) {
        EventRun::Options options;
        options.followCameras = true;
        EventRun run(setupOf(play), options);
        run.reader(before);
        checks.setPlant([&watch](const CGameDirector&, ViewFrame& frame) { watch(frame); });
        checks.attach(run);
        EventOutcome outcome;
        out.failure = run.run(outcome);
    } else {
        const zqtest::ViewRecording& recording = zqtest::recordedRun(setupOf(play));
        out.failure = recording.failure;
        checks.replay(recording, watch);
    }
    checks.finish();
    out.report = checks.report();
    out.owner = checks.findings("owner");
    out.head = checks.findings("head");
    out.shared = checks.findings("shared");
    return out;
}

class ViewPlays : public testing::TestWithParam<Play> {};

TEST_P(ViewPlays, EveryFrameShowsThePlayerTheirView) {
    const Play play = GetParam();
    const Checked c = runChecked(play);
    ASSERT_EQ(c.failure, "");
    bool shown = false;
    std::string captions;
    for (const std::string& caption : c.captions) {
        shown = shown || caption.find(play.shows) != std::string::npos;
        captions += " \"" + caption + "\"";
    }
    EXPECT_TRUE(shown) << play.name << " never showed " << play.shows << ", only" << captions;
    EXPECT_EQ(c.report, "");
    // A foul's call stands clear of the whole athlete it speaks of, not only of its head.
    EXPECT_EQ(c.foulOverBody.size(), 0u) << c.foulOverBody.front();
}

INSTANTIATE_TEST_SUITE_P(Fouls, ViewPlays,
                         testing::Values(Play{"SprintFalseStart", SPRINT, 0, "FOUL"},
                                         Play{"SprintBattleFalseStarts", SPRINT, 1, "P2 FOUL"},
                                         Play{"HurdlesFalseStart", HURDLES, 0, "FOUL"},
                                         Play{"HurdlesBattleFalseStarts", HURDLES, 1, "P2 FOUL"},
                                         Play{"LongJumpFouls", LONG_JUMP, 0, "FOUL"},
                                         Play{"LongJumpBattleLastFoul", LONG_JUMP, 1, "P2 FOUL"},
                                         Play{"TableTennisBattleWon", TABLE_TENNIS, 1, " WINS"}),
                         playName);

// The hurdles' battle clocks where the race once drew them, player 1's at the top right (in
// player 2's half of the side-by-side split) and player 2's low on the left: the owner check
// finds each outside its half.
TEST(ViewHalvesPlanted, TheHurdlesClocksInTheOtherHalfAreFound) {
    const Play play{"HurdlesBattleFalseStarts", HURDLES, 1, "P2 FOUL"};
    const Checked c = runChecked(play, [](const CGameDirector& director, EventOutcome&) {
        const C110MHud* const hud = static_cast<const C110MDirector&>(director).getHud();
        if (hud != nullptr && hud->time(0) != nullptr && hud->time(1) != nullptr) {
            hud->time(0)->setPosition(862.0f, 45.0f);
            hud->time(1)->setPosition(62.0f, 429.0f);
        }
    });
    ASSERT_EQ(c.failure, "");
    SCOPED_TRACE(c.report);
    EXPECT_TRUE(anyContains(c.owner, "player 1's digits outside its half"));
    EXPECT_TRUE(anyContains(c.owner, "player 2's digits outside its half"));
}

// FOUL back at the screen's centre, where it stood over the runners at their marks and over the
// jumper at the board: the head check finds it over player 1's head.
TEST(ViewHalvesPlanted, AFoulOverTheAthletesHeadIsFound) {
    for (const Play& play : {Play{"HurdlesFalseStart", HURDLES, 0, "FOUL"},
                             Play{"LongJumpFouls", LONG_JUMP, 0, "FOUL"}}) {
        const Checked c = runChecked(play, {}, [](ViewFrame& frame) {
            for (ViewPolygon& p : frame.polygons) {
                if (p.text == "caption:FOUL") {
                    const float dx = 512.0f - (p.left + p.right) / 2.0f;
                    const float dy = 384.0f - (p.top + p.bottom) / 2.0f;
                    p.left += dx;
                    p.right += dx;
                    p.top += dy;
                    p.bottom += dy;
                }
            }
        });
        ASSERT_EQ(c.failure, "") << play.name;
        EXPECT_TRUE(anyContains(c.head, "\"FOUL\" over player 1's head")) << play.name << "\n"
                                                                          << c.report;
    }
}

// FOUL moved down onto the false starter's legs at its marks: the body watch of the plays above
// finds it.
TEST(ViewHalvesPlanted, AFoulOverTheFalseStartersLegsIsFound) {
    const Play play{"SprintFalseStart", SPRINT, 0, "FOUL"};
    const Checked c = runChecked(play, {}, [](ViewFrame& frame) {
        for (ViewPolygon& p : frame.polygons) {
            for (const zqtest::ViewAthlete& a : frame.athletes) {
                if (p.text != "caption:FOUL" || a.player != 0 || !a.projected) {
                    continue;
                }
                const float dx = (a.left + a.right) / 2.0f - (p.left + p.right) / 2.0f;
                const float dy = a.bottom - p.bottom;
                p.left += dx;
                p.right += dx;
                p.top += dy;
                p.bottom += dy;
            }
        }
    });
    ASSERT_EQ(c.failure, "");
    ASSERT_FALSE(c.foulOverBody.empty()) << c.report;
    EXPECT_NE(c.foulOverBody.front().find("FOUL over player 1"), std::string::npos);
}

// A battle's foul back in its fouler's half alone, as the races once drew a false start and as
// the long jump would call a foul that nobody else saw: the shared check finds it missing from
// the other player's half.
TEST(ViewHalvesPlanted, AFoulInItsFoulersHalfAloneIsFound) {
    struct Case {
        Play play;
        const char* missing;
    };
    for (const Case& c : {Case{{"SprintBattleFalseStarts", SPRINT, 1, "P2 FOUL"},
                               "\"P1 FOUL\" not in player 2's half"},
                          Case{{"HurdlesBattleFalseStarts", HURDLES, 1, "P2 FOUL"},
                               "\"P1 FOUL\" not in player 2's half"},
                          Case{{"LongJumpBattleLastFoul", LONG_JUMP, 1, "P2 FOUL"},
                               "\"P2 FOUL\" not in player 1's half"}}) {
        const Checked checked = runChecked(c.play, {}, [](ViewFrame& frame) {
            // Each foul's copy in the other player's half goes.
            std::erase_if(frame.polygons, [](const ViewPolygon& p) {
                const int32_t fouler =
                    foulOf(p.text.starts_with("caption:") ? std::string_view(p.text).substr(8)
                                                          : std::string_view());
                return p.text != "caption:FOUL" && fouler >= 0 && p.owner >= 0 && p.owner != fouler;
            });
        });
        ASSERT_EQ(checked.failure, "") << c.play.name;
        EXPECT_TRUE(anyContains(checked.shared, c.missing)) << c.play.name << "\n"
                                                            << checked.report;
    }
}

} // namespace
