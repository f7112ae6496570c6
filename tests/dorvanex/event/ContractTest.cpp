// The kit's index contracts: an index past the end stops the test build where it is asked,
// instead of answering with the first element.
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/CScoreBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(EventContracts, AnIndexPastTheEndStopsTheTestBuild) {
    // A child started afresh: the test program may run threads a fork would not carry.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int line;
        std::function<void()> ask;
        const char* condition;
    };
    const Case cases[] = {
        {__LINE__,
         [] {
             const CRankBoard board(2, 1000.0f, nullptr, 0);
             board.getRow(CRankBoard::NR_ROWS);
         },
         "r < NR_ROWS"},
        {__LINE__,
         [] {
             const CScoreBase score;
             score.getGlyphCell(hud::NR_GLYPHS);
         },
         "glyph < hud::NR_GLYPHS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_DEATH(c.ask(), std::string("contract broken: ") + c.condition);
    }
    // The last element is still in range.
    const CRankBoard board(2, 1000.0f, nullptr, 0);
    EXPECT_FALSE(board.getRow(CRankBoard::NR_ROWS - 1).isCreated());
}

} // namespace
