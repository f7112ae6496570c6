// The stand-in event played whole through the event harness: golden replays of single and
// battle play, the all-ten-events rule with upload off and on, demo play with the data set's
// recording, the failures on broken copies of the data set, and the same outcome whatever the
// real-time jitter. Outcomes are compared with tests/data/dorvanex/events/standin_*.txt.
#include "tests/support/BrokenDataSet.h"
#include "tests/support/EventRun.h"
#include "tests/support/StreamText.h"

#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/screens/CSelectGame.h"
#include "tests/support/CStandInEvent.h"
#include "tests/support/GameRun.h"
#include "zq/gl/ZqGlCamera.h"
#include "zq/system/ZqSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

// Event 1, the 110 m hurdles: lower-better, so the stand-in times its race over 100 m.
constexpr uint32_t SPRINT = 1;

// Taps every 50 ms win against the computer; every 400 ms lose.
const std::string FAST = zqtest::tapScript(11, 40, 50, 200);
const std::string SLOW = zqtest::tapScript(12, 40, 400, 200);

using zqtest::narrow;

EventRun::Reader standInReader() {
    struct Rows {
        const std::vector<std::string> viewKeys = zqtest::numberedKeys("viewport.", 2);
        zqtest::StreamText views[2];
    };
    const auto rows = std::make_shared<Rows>();
    return [rows](const CGameDirector& director, EventOutcome& out) {
        const auto& event = static_cast<const CStandInEvent&>(director);
        out.set("state", CStandInEvent::getStateName(event.getState()));
        out.set("race_ms", static_cast<double>(event.getRaceTime()));
        for (uint32_t v = 0; v < 2; ++v) {
            const ZqVector4& r = director.getViewport(v);
            zqtest::StreamText& view = rows->views[v];
            view.clear();
            view << r.x << " " << r.y << " " << r.z << " " << r.w;
            out.set(rows->viewKeys[v], view.str());
        }
        const CPlayerBase* const p1 = director.getPlayer(0);
        if (p1 != nullptr && p1->getMarker() != nullptr && p1->getModel() != nullptr) {
            const ZqVector3 marker = p1->getMarker()->getPosition();
            const ZqVector3 head = p1->getBonePosition("Head");
            out.set("marker_above_head", static_cast<double>(marker.y - head.y));
        }
    };
}

struct Row {
    const char* name;
    EventSetup setup;
    // Checks beyond the golden file, on the outcome.
    std::function<void(const EventOutcome&)> check;
};

EventSetup single(const uint32_t event, const std::string& script, const int32_t tickets = 3) {
    EventSetup s;
    s.event = event;
    s.make = [event] { return std::make_unique<CStandInEvent>(event); };
    s.scripts[0] = script;
    s.ticketsLeft = tickets;
    return s;
}

int32_t counter(const EventOutcome& out, const uint32_t field) {
    std::istringstream in(out.get("play_record.counters"));
    int32_t value = 0;
    for (uint32_t i = 56; i <= field; ++i) {
        in >> value;
    }
    return value;
}

std::string recordOf(const EventOutcome& out, const uint32_t event) {
    return out.get("record." + std::to_string(event));
}

// Key, played, has result of a record line.
std::string head(const std::string& record) {
    std::istringstream in(record);
    std::string key, played, has;
    in >> key >> played >> has;
    return key + " " + played + " " + has;
}

std::vector<Row> goldenRows() {
    std::vector<Row> rows;
    rows.push_back({"standin_single_fast", single(SPRINT, FAST), [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, SPRINT)), "0 1 1");
                        EXPECT_EQ(o.get("last_grade.0"), "1");
                        EXPECT_EQ(o.get("tickets_left"), "3");
                        EXPECT_EQ(o.get("handed_to"), "7");
                        EXPECT_EQ(o.get("log_rows").find("Select Game"), 0u);
                        EXPECT_EQ(o.get("log_rows").find(" | "), std::string::npos);
                        // A clean win: a success without a failure reason, and place 0.
                        EXPECT_EQ(counter(o, 76 + 2 * SPRINT), 1);
                        EXPECT_EQ(counter(o, 77 + 2 * SPRINT), 0);
                        EXPECT_EQ(counter(o, 57 + 2 * SPRINT), 0);
                        EXPECT_EQ(counter(o, 96 + 4 * SPRINT), 1);
                        EXPECT_NEAR(o.number("marker_above_head"), 40.0, 1e-3);
                    }});
    rows.push_back({"standin_single_slow", single(SPRINT, SLOW), [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, SPRINT)), "1 0 1");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    rows.push_back(
        {"standin_single_slow_last_ticket", single(SPRINT, SLOW, 1), [](const EventOutcome& o) {
             EXPECT_EQ(o.get("tickets_left"), "0");
             EXPECT_EQ(o.get("handed_to"), "9");
         }});
    rows.push_back({"standin_long_jump_fast", single(2, FAST), [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, 2)), "0 1 1");
                        EXPECT_GT(o.number("last_value.0"), 50.0) << "metres in 10 s";
                    }});
    EventSetup allTen = single(SPRINT, FAST);
    allTen.played = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    rows.push_back({"standin_all_ten_upload_off", allTen, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("handed_to"), "11");
                        EXPECT_EQ(o.get("all_events_done"), "1");
                        EXPECT_NE(o.get("ranking"), "none");
                        EXPECT_EQ(o.get("ranking").find(' '), std::string::npos)
                            << "entered once: " << o.get("ranking");
                    }});
    allTen.settings = {{16, 1}};
    rows.push_back({"standin_all_ten_upload_on", allTen, [](const EventOutcome& o) {
                        EXPECT_EQ(o.get("handed_to"), "10");
                        EXPECT_EQ(o.get("all_events_done"), "1");
                        EXPECT_EQ(o.get("ranking"), "none");
                    }});
    EventSetup battle = single(SPRINT, FAST);
    battle.mode = 1;
    battle.scripts[1] = SLOW;
    rows.push_back({"standin_battle", battle, [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, SPRINT)), "-1 0 1");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("viewport.0"), "0 0 1024 384");
                        EXPECT_EQ(o.get("viewport.1"), "0 384 1024 384");
                    }});
    return rows;
}

std::string runRow(const Row& row, EventOutcome& out, const EventRun::Options& options = {}) {
    EventRun run(row.setup, options);
    run.reader(standInReader());
    return run.run(out);
}

} // namespace

TEST(StandInEvent, GoldenReplays) {
    for (const Row& row : goldenRows()) {
        SCOPED_TRACE(row.name);
        EventOutcome out;
        ASSERT_EQ(runRow(row, out), "");
        row.check(out);
        EXPECT_EQ(zqtest::compareGolden(row.name, out), "");
    }
}

TEST(StandInEvent, PhaseTwoLastsFiveSecondsFromConstruction) {
    EventOutcome out;
    ASSERT_EQ(runRow({"", single(SPRINT, FAST), nullptr}, out), "");
    // The bank is complete long before; phase 3 begins on the first frame at or past 5000 ms
    // after construction (313 frames of 16 ms), seen at the start of the frame after.
    EXPECT_EQ(out.get("phase.3"), "314") << out.text();
}

TEST(StandInEvent, DemoPlayWithTheDataSetsRecordings) {
    // Every event has its own director now, which plays its own demo in its own tests; the
    // stand-in plays the sprint's recording.
    for (const uint32_t event : {SPRINT}) {
        SCOPED_TRACE(event);
        EventSetup demo;
        demo.event = event;
        demo.make = [event] { return std::make_unique<CStandInEvent>(event); };
        demo.demo = true;
        EventOutcome out;
        ASSERT_EQ(runRow({"", demo, nullptr}, out), "");
        EXPECT_EQ(out.get("demo_still_running"), "1") << "update answered true, nothing switched";
        EXPECT_EQ(out.get("generator_restored"), "1");
        EXPECT_EQ(head(recordOf(out, event)), "-1 0 0");
        EXPECT_EQ(out.get("tickets_left"), "3");
        EXPECT_EQ(out.get("log_rows"), "none");
        EXPECT_EQ(out.get("play_record_changed"), "0");
        EXPECT_EQ(out.get("state"), "DONE");
        // Phase 2 ends as soon as the bank is in; the race ends before the recording does
        // (30 s of frames from the start of phase 4).
        EXPECT_LT(out.number("phase.3"), 100.0);
        EXPECT_LT(out.number("finished_frame") - out.number("phase.4"), 1875.0);
        EXPECT_EQ(out.get("characters"), "0 5");
        EventOutcome again;
        ASSERT_EQ(runRow({"", demo, nullptr}, again), "");
        // The same frames too: the bank completes on the same frame on any machine.
        EXPECT_EQ(again.text(), out.text());
    }
}

namespace {

// The single-mode fast run on a copy of the data set without the archive that holds row.
EventOutcome runWithoutArchiveOf(const uint32_t row) {
    zqtest::BrokenDataSet data;
    data.removeArchiveOf(row);
    EventRun::Options options;
    options.dataFolder = data.folder();
    EventOutcome out;
    EXPECT_EQ(runRow({"", single(SPRINT, FAST), nullptr}, out, options), "");
    return out;
}

} // namespace

TEST(StandInEvent, FailuresEndTheRunWithoutWaiting) {
    // The player's character (USA) archive, which holds its model and animations.
    constexpr uint32_t USA_MODEL = 351;
    const EventOutcome out = runWithoutArchiveOf(USA_MODEL);
    EXPECT_EQ(out.get("handed_to"), "42");
    // The first index the bank failed: the runner's first animation, requested before its
    // model from the same archive.
    EXPECT_EQ(out.get("error"), "10 " + std::to_string(getActionAnimation(5, 0))) << out.text();
    EXPECT_LT(out.number("phase.3"), 400.0) << "ended within the start phase, not 60 s later";

    // A bank that never completes: the chapter's load limit, 60 s of frames.
    EventOutcome held;
    EventRun hold(single(SPRINT, FAST));
    hold.onMade([](CGameDirector&) { CResourceManager::getInstance()->setHoldChapterBank(true); });
    ASSERT_EQ(hold.run(held), "");
    EXPECT_EQ(held.get("handed_to"), "42");
    EXPECT_EQ(held.get("error"), "10 18") << "the chapter's number: nothing failed";
    // 60 s of 16 ms frames.
    EXPECT_GE(held.number("end_frame"), 3750.0);
    EXPECT_LE(held.number("end_frame"), 3752.0);
}

TEST(StandInEvent, WithoutTheCommonLayoutsTheEventStillCompletes) {
    // The archive of the panel's layout 50 and the other common layouts.
    constexpr uint32_t PANEL_LAYOUT = 50;
    EXPECT_EQ(runWithoutArchiveOf(PANEL_LAYOUT).get("handed_to"), "7");
}

TEST(StandInEvent, RealTimeJitterChangesNothing) {
    const Row row{"", single(SPRINT, FAST), nullptr};
    EventOutcome plain;
    EventOutcome jittered;
    ASSERT_EQ(runRow(row, plain), "");
    EventRun::Options options;
    options.jitter = true;
    ASSERT_EQ(runRow(row, jittered, options), "");
    EXPECT_EQ(plain.text(), jittered.text());
}

TEST(StandInEvent, GoldenPictures) {
    // The loading banner a second into phase 2, and the race 6 s in (two runners in their
    // lanes, the panel and the gauge).
    zqtest::Image banner;
    zqtest::Image race;
    EventRun sprint(single(SPRINT, FAST));
    sprint.pictureWhen(
        [](const CGameDirector& d) {
            return d.getPhase() == CSequence::PHASE_WAIT_RESOURCES &&
                   ZqSystem::getTime() - d.getStartStamp() >= 1000;
        },
        banner);
    sprint.pictureWhen(
        [](const CGameDirector& d) {
            return static_cast<const CStandInEvent&>(d).getRaceTime() >= 6000.0f;
        },
        race);
    EventOutcome out;
    ASSERT_EQ(sprint.run(out), "");
    // The split screen of battle mode.
    zqtest::Image split;
    EventSetup battleSetup = single(SPRINT, FAST);
    battleSetup.mode = 1;
    battleSetup.scripts[1] = SLOW;
    EventRun battle(battleSetup);
    battle.pictureWhen(
        [](const CGameDirector& d) {
            return static_cast<const CStandInEvent&>(d).getRaceTime() >= 4000.0f;
        },
        split);
    EventOutcome battleOut;
    ASSERT_EQ(battle.run(battleOut), "");
    EXPECT_TRUE(zqtest::matchesGolden(banner, "dorvanex/events/standin_banner.png", 2, 64));
    // The two runners on the track from its side, the lane lines whole across the picture.
    EXPECT_TRUE(zqtest::matchesGolden(race, "dorvanex/events/standin_race.png", 2, 64));
    // Battle: each half with its runner under its marker, the lane lines whole in both.
    EXPECT_TRUE(zqtest::matchesGolden(split, "dorvanex/events/standin_battle.png", 2, 64));
}

TEST(StandInEvent, EveryEventChapterMakesItAndTheSelectIsTheWheel) {
    const zqtest::GameServices statics(0);
    // Each event chapter makes its own director, none the stand-in.
    const auto makeEvent = [](const int32_t chapter) {
        const ChapterRow* const row = findChapter(chapter);
        return row != nullptr ? row->make(*row) : nullptr;
    };
    for (int32_t chapter = FIRST_EVENT_CHAPTER; chapter <= LAST_EVENT_CHAPTER; ++chapter) {
        const std::unique_ptr<CSequence> made = makeEvent(chapter);
        const auto* const event = dynamic_cast<const CGameDirector*>(made.get());
        ASSERT_NE(event, nullptr) << chapter;
        EXPECT_EQ(dynamic_cast<const CStandInEvent*>(made.get()), nullptr) << chapter;
        EXPECT_EQ(static_cast<int32_t>(event->getEventNumber()), chapter - FIRST_EVENT_CHAPTER);
    }
    // The event select is the front-end's wheel.
    const ChapterRow* const select = findChapter(chapterNumber(ChapterId::SELECT_GAME));
    const std::unique_ptr<CSequence> made = select->make(*select);
    EXPECT_NE(dynamic_cast<const CSelectGame*>(made.get()), nullptr);
}

TEST(StandInEvent, RunnersStrideAndPlayerOnesMarkerShowsOverHisHead) {
    // Over the race each runner's feet swing apart and together; standing they would keep
    // their bind spread. Six seconds in, the red "1P" marker sits just above where player 1's
    // head projects through the race camera.
    constexpr float PICTURE_MS = 6000.0f;
    const ZqVector4 SCREEN(0.0f, 0.0f, 1024.0f, 768.0f);
    float spread[2][2] = {{1e9f, 0.0f}, {1e9f, 0.0f}};
    ZqVector3 head(-1.0f, -1.0f, -1.0f);
    zqtest::Image race;
    EventRun run(single(0, FAST));
    run.reader([&](const CGameDirector& d, EventOutcome&) {
        const auto& event = static_cast<const CStandInEvent&>(d);
        if (event.getState() != CStandInEvent::State::RACE || event.getRaceTime() < 1000.0f) {
            return;
        }
        for (uint32_t i = 0; i < 2; ++i) {
            const ZqVector3 gap = d.getPlayer(i)->getBonePosition("LeftFoot") -
                                  d.getPlayer(i)->getBonePosition("RightFoot");
            const float length = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
            spread[i][0] = std::min(spread[i][0], length);
            spread[i][1] = std::max(spread[i][1], length);
        }
        if (head.x < 0.0f && event.getRaceTime() >= PICTURE_MS) {
            // The harness draws only the frames it pictures: the race camera is made current
            // here as drawing would.
            ZqGlCamera* const previous = ZqGlCamera::getCurrent();
            ZqGlCamera::setCurrent(CCameraManager::getInstance()->getMainCamera()->getCamera());
            head = d.getPlayer(0)->projectHeadToScreen(SCREEN, 0.0f);
            ZqGlCamera::setCurrent(previous);
        }
    });
    run.pictureWhen(
        [&](const CGameDirector& d) {
            return static_cast<const CStandInEvent&>(d).getRaceTime() >= PICTURE_MS;
        },
        race);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_GT(spread[i][1] - spread[i][0], 40.0f) << "runner " << i;
    }
    // The camera follows player 1 from the side: his head is near the middle, above the centre.
    EXPECT_NEAR(head.x, 512.0f, 80.0f);
    EXPECT_GT(head.y, 200.0f);
    EXPECT_LT(head.y, 384.0f);
    EXPECT_GT(head.z, 0.0f);
    EXPECT_LT(head.z, 1.0f);
    double x = 0.0;
    double y = 0.0;
    uint32_t n = 0;
    // Within a box above the head: the panel's gauge and captions are red too.
    const auto x0 = static_cast<uint32_t>(std::max(0.0f, head.x - 60.0f));
    const auto y0 = static_cast<uint32_t>(std::max(0.0f, head.y - 120.0f));
    for (uint32_t py = y0; py < std::min(race.height, y0 + 120); ++py) {
        for (uint32_t px = x0; px < std::min(race.width, x0 + 120); ++px) {
            const uint32_t p = race.at(px, py);
            if ((p >> 16 & 0xFFu) > 205 && (p >> 8 & 0xFFu) < 50 && (p & 0xFFu) < 50) {
                x += px;
                y += py;
                ++n;
            }
        }
    }
    ASSERT_GT(n, 200u) << "the marker's red";
    EXPECT_NEAR(x / n, head.x, 15.0);
    EXPECT_LT(y / n, head.y);
    EXPECT_GT(y / n, head.y - 80.0);
}
