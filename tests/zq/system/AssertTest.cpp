// The contract check: a broken contract stops the program and names where and what; a kept one
// costs one evaluation of its condition and nothing else.
#include "zq/system/ZqAssert.h"

#include <gtest/gtest.h>

namespace {

TEST(ZqAssert, ABrokenContractAbortsNamingFileLineConditionAndMessage) {
    // A child started afresh: the test program may run threads a fork would not carry.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned player = 5;
    EXPECT_DEATH(ZQ_ASSERT(player < 2, "player out of range"),
                 "AssertTest\\.cpp:[0-9]+: contract broken: player < 2 \\(player out of range\\)");
}

TEST(ZqAssert, AKeptContractEvaluatesItsConditionOnce) {
    int evaluations = 0;
    ZQ_ASSERT(++evaluations == 1, "evaluated once");
    EXPECT_EQ(evaluations, 1);
}

} // namespace
