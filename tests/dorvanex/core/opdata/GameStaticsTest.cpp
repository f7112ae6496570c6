/*
 * Checks the holder of the game's static objects. It builds them in a fixed order and reports each
 * birth and death through the trace hook. Each object is reachable through its global getter only
 * while the holder lives. The operation log is made first and destroyed last, so it records both
 * the start and the end of the run. The second half pins constants that are derived from other
 * tables, and the client key carried by every row of the ranking security table.
 */
#include "tests/dorvanex/core/opdata/OpDataSupport.h"

#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/SecurityTable.h"
#include "dorvanex/events/arena/common/ArenaConstants.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/play/CLimitTimer.h"

#include <fstream>
#include <iterator>

namespace {

// Records "+name" when an object is made and "-name" when it is destroyed, in the order these
// happen.
std::vector<std::string> g_events;
void record(const char* const name, const bool made) {
    g_events.push_back(std::string(made ? "+" : "-") + name);
}

} // namespace

class GameStatics : public OpDataTest {};

TEST_F(GameStatics, AreMadeInOrderAndDestroyedInReverseWithTheLogLast) {
    g_events.clear();
    // The hook is set just before construction and cleared just after destruction, so the list
    // holds exactly one lifetime.
    setStaticTrace(&record);
    {
        // The block bounds the holder's lifetime, so the checks after it see every getter cleared.
        const CGameStatics statics;
        EXPECT_EQ(CGameStatics::get(), &statics);
        ASSERT_NE(getOperationLog(), nullptr);
        EXPECT_NE(getLimitTimer(), nullptr);
        // Today's log files exist with their opening rows before anything else runs.
        const std::string text = textOf(u"f:/SPORTS_OPTION/log/2026/12/10.csv");
        EXPECT_NE(text.find("1,2026-12-10,12:00:00:000,Log Start\r\n"), std::string::npos);
    }
    setStaticTrace(nullptr);
    EXPECT_EQ(CGameStatics::get(), nullptr);
    EXPECT_EQ(getOperationLog(), nullptr);
    EXPECT_EQ(getLimitTimer(), nullptr);
    const std::vector<std::string> expected = {
        "+operation log", "+background display", "+ranking security table", "+sound request slots",
        "+time-limit counter", "+play state", "+offline notice", "+empty model entry",
        "+render-object pool", "+render-sprite pool", "+render queue", "+all-factory-settings rows",
        // Exit: reverse order; plain data has no exit work.
        "-render queue", "-render-sprite pool", "-render-object pool", "-empty model entry",
        "-offline notice", "-play state", "-time-limit counter", "-background display",
        "-operation log"};
    EXPECT_EQ(g_events, expected);
    // The log's closing row, numbered 2 after "Log Start", followed by an empty line, must be the
    // last text on e:.
    const std::string text = textOf(u"e:/SPORTS_OPTION/log/2026/12/10.csv");
    const std::string end = "2,2026-12-10,12:00:00:000,Log End\r\n\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(StaticConstants, DerivedConstantsFollowTheirSources) {
    EXPECT_EQ(FENCING_LINE_ENDS[0].x, -500.0f);
    EXPECT_EQ(FENCING_LINE_ENDS[0].y, 20.0f);
    EXPECT_EQ(FENCING_LINE_ENDS[1].x, 500.0f);
    EXPECT_EQ(FENCING_LINE_ENDS[1].z, -1100.0f);
    // Every row of the step table must carry 55 in these three fields.
    for (const FencingStep& row : FENCING_STEP_TABLE) {
        EXPECT_EQ(row.kind11, 55.0f);
        EXPECT_EQ(row.kind12, 55.0f);
        EXPECT_EQ(row.kind8, 55.0f);
    }
    EXPECT_EQ(CLAY_TIME_TABLE.entries[0], 0);
    EXPECT_EQ(CLAY_TIME_TABLE.entries[1], 2000);
    EXPECT_EQ(CLAY_TIME_TABLE.entries[24], 18000);
    EXPECT_FLOAT_EQ(SHOOT_CAMERA_TARGET.y, 172.5f);
    EXPECT_FLOAT_EQ(SHOOT_CAMERA_TARGET_LOW.x, -3310.0f);
    EXPECT_FLOAT_EQ(SHOOT_CAMERA_TARGET_LOW.y, 130.5f);
    EXPECT_FLOAT_EQ(lifting::GAUGE_UPPER, 0.8869801f);
    EXPECT_FLOAT_EQ(RANKING_UPDATE_LIMIT, 191.66667f);
}

TEST(StaticConstants, SecurityTableCarriesTheDevelopmentClientKey) {
    EXPECT_EQ(RANKING_SECURITY_TABLE[0].flags, 4096u);
    EXPECT_EQ(RANKING_SECURITY_TABLE[1].flags, 0u);
    // The key file is found through this variable, which must be set for the test to run.
    const char* const source = std::getenv("ZQ_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tests/data/dorvanex/devcert/dev_client_pubkey.der",
                     std::ios::binary);
    // If the file cannot be opened, this reads nothing, and the size check below then fails
    // instead of comparing garbage.
    const std::vector<uint8_t> der((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(der.size(), CLIENT_KEY_SIZE);
    for (const SecurityRow& row : RANKING_SECURITY_TABLE) {
        // Each row must hold the file's bytes exactly, over CLIENT_KEY_SIZE bytes.
        EXPECT_TRUE(std::equal(der.begin(), der.end(), row.clientKey));
    }
}
