// The stand-in event played whole through the event harness: golden replays of single and
// battle play, the all-ten-events rule with upload off and on, demo play with the data set's
// recording, the failures on broken copies of the data set, and the same outcome whatever the
// real-time jitter. Outcomes are compared with tests/data/dorvanex/events/standin_*.txt.
#include "tests/support/EventRun.h"

#include "dorvanex/core/app/ChapterTable.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CStandInEvent.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/screens/CStandInChapter.h"
#include "tests/support/GameRun.h"
#include "zq/system/ZqSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

// Taps every 50 ms win against the computer; every 400 ms lose.
const std::string FAST = zqtest::tapScript(11, 40, 50, 200);
const std::string SLOW = zqtest::tapScript(12, 40, 400, 200);

std::string narrow(const char16_t* text) {
    std::string s;
    for (; *text != 0; ++text) {
        s += static_cast<char>(*text);
    }
    return s;
}

EventRun::Reader standInReader() {
    return [](const CGameDirector& director, EventOutcome& out) {
        const auto& event = static_cast<const CStandInEvent&>(director);
        out.set("state", narrow(CStandInEvent::getStateName(event.getState())));
        out.set("race_ms", static_cast<double>(event.getRaceTime()));
        for (uint32_t v = 0; v < 2; ++v) {
            const ZqVector4& r = director.getViewport(v);
            std::ostringstream view;
            view << r.x << " " << r.y << " " << r.z << " " << r.w;
            out.set("viewport." + std::to_string(v), view.str());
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
    rows.push_back({"standin_single_fast", single(0, FAST), [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, 0)), "0 1 1");
                        EXPECT_EQ(o.get("last_grade.0"), "1");
                        EXPECT_EQ(o.get("tickets_left"), "3");
                        EXPECT_EQ(o.get("handed_to"), "7");
                        EXPECT_EQ(o.get("log_rows").find("Select Game"), 0u);
                        EXPECT_EQ(o.get("log_rows").find(" | "), std::string::npos);
                        // No flag set: the second counters of the event, and place 0.
                        EXPECT_EQ(counter(o, 57), 1);
                        EXPECT_EQ(counter(o, 77), 1);
                        EXPECT_EQ(counter(o, 96), 1);
                        EXPECT_NEAR(o.number("marker_above_head"), 40.0, 1e-3);
                    }});
    rows.push_back({"standin_single_slow", single(0, SLOW), [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, 0)), "1 0 1");
                        EXPECT_EQ(o.get("tickets_left"), "2");
                        EXPECT_EQ(o.get("handed_to"), "7");
                    }});
    rows.push_back(
        {"standin_single_slow_last_ticket", single(0, SLOW, 1), [](const EventOutcome& o) {
             EXPECT_EQ(o.get("tickets_left"), "0");
             EXPECT_EQ(o.get("handed_to"), "9");
         }});
    rows.push_back({"standin_long_jump_fast", single(2, FAST), [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, 2)), "0 1 1");
                        EXPECT_GT(o.number("last_value.0"), 50.0) << "metres in 10 s";
                    }});
    EventSetup allTen = single(0, FAST);
    allTen.played = {1, 2, 3, 4, 5, 6, 7, 8, 9};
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
    EventSetup battle = single(0, FAST);
    battle.mode = 1;
    battle.scripts[1] = SLOW;
    rows.push_back({"standin_battle", battle, [](const EventOutcome& o) {
                        EXPECT_EQ(head(recordOf(o, 0)), "-1 0 1");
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
    ASSERT_EQ(runRow({"", single(0, FAST), nullptr}, out), "");
    // The bank is complete long before; phase 3 begins on the first frame at or past 5000 ms
    // after construction (313 frames of 16 ms), seen at the start of the frame after.
    EXPECT_EQ(out.get("phase.3"), "314") << out.text();
}

TEST(StandInEvent, DemoPlayWithTheDataSetsRecordings) {
    for (uint32_t event = 0; event < 10; ++event) {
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
        if (event == 0) {
            EventOutcome again;
            ASSERT_EQ(runRow({"", demo, nullptr}, again), "");
            // The frame the bank completes on can move by one between runs (seen since the faces
            // and effect sets load), so the frame numbers are left out here.
            for (const auto& [key, value] : out.values()) {
                if (key.rfind("phase.", 0) != 0 && key != "finished_frame" && key != "end_frame") {
                    EXPECT_EQ(again.get(key), value) << key;
                }
            }
        }
    }
}

namespace {

// A copy of the data set with some archives' members gone, for the failure runs.
class BrokenDataSet {
public:
    BrokenDataSet() {
        m_folder = std::filesystem::temp_directory_path() /
                   ("dorvanex-broken-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(zqtest::GameRun::builtDataFolder(), m_folder,
                              std::filesystem::copy_options::recursive);
    }
    ~BrokenDataSet() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    // Removes the archive that holds a manifest row.
    void removeArchiveOf(const uint32_t row) {
        char16_t path[260] = {};
        ASSERT_TRUE(getArchivePath(getResourceEntry(row).archive, path, 260));
        std::string narrowPath;
        for (const char16_t* c = path; *c != 0; ++c) {
            narrowPath += static_cast<char>(*c);
        }
        ASSERT_TRUE(std::filesystem::remove(m_folder / narrowPath)) << narrowPath;
    }
    std::string folder() const { return m_folder.string(); }

private:
    std::filesystem::path m_folder;
};

// The single-mode fast run on a copy of the data set without the archive that holds row.
EventOutcome runWithoutArchiveOf(const uint32_t row) {
    BrokenDataSet data;
    data.removeArchiveOf(row);
    EventRun::Options options;
    options.dataFolder = data.folder();
    EventOutcome out;
    EXPECT_EQ(runRow({"", single(0, FAST), nullptr}, out, options), "");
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
    EventRun hold(single(0, FAST));
    hold.onMade([](CGameDirector&) { CResourceManager::getInstance()->setHoldChapterBank(true); });
    ASSERT_EQ(hold.run(held), "");
    EXPECT_EQ(held.get("handed_to"), "42");
    EXPECT_EQ(held.get("error"), "10 17") << "the chapter's number: nothing failed";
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
    const Row row{"", single(0, FAST), nullptr};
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
    EventRun sprint(single(0, FAST));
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
    EventSetup battleSetup = single(0, FAST);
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
    EXPECT_TRUE(zqtest::matchesGolden(race, "dorvanex/events/standin_race.png", 2, 64));
    EXPECT_TRUE(zqtest::matchesGolden(split, "dorvanex/events/standin_battle.png", 2, 64));
}

TEST(StandInEvent, EveryEventChapterMakesItAndTheSelectGoesToTheLandedEvents) {
    const zqtest::GameServices statics(0);
    for (int32_t chapter = FIRST_EVENT_CHAPTER; chapter <= LAST_EVENT_CHAPTER; ++chapter) {
        const ChapterRow* const row = findChapter(chapter);
        ASSERT_NE(row, nullptr);
        const std::unique_ptr<CSequence> made = row->make(*row);
        // The stand-in event, or the event's own director once it has landed.
        const auto* const event = dynamic_cast<const CGameDirector*>(made.get());
        ASSERT_NE(event, nullptr) << chapter;
        EXPECT_EQ(static_cast<int32_t>(event->getEventNumber()), chapter - FIRST_EVENT_CHAPTER);
    }
    // The stand-in select visits the landed events in turn; the long jump is the one landed.
    const ChapterRow* const select = findChapter(chapterNumber(ChapterId::SELECT_GAME));
    for (int visit = 0; visit < 2; ++visit) {
        const std::unique_ptr<CSequence> made = select->make(*select);
        const auto* const chapter = dynamic_cast<const CStandInChapter*>(made.get());
        ASSERT_NE(chapter, nullptr);
        EXPECT_EQ(chapter->successor(false), chapterNumber(ChapterId::EVENT_LONG_JUMP));
        EXPECT_EQ(chapter->successor(true), chapterNumber(ChapterId::EVENT_LONG_JUMP));
    }
}
