/*
 * Checks CStep's levels of state, timer and counter. Setting a state at a level zeroes that
 * level's timer and counter and every deeper level, but leaves the shallower levels alone. The
 * unindexed accessors follow the current level, and out-of-range levels ignore writes and read as
 * zero.
 */
#include "dorvanex/flow/CStep.h"

#include <gtest/gtest.h>

TEST(CStep, SettingALevelClearsOnlyTheDeeperLevels) {
    CStep step;
    for (int32_t level = 0; level < CStep::NR_LEVELS; ++level) {
        step.setStateAt(level, 10 + level);
        step.setTimerAt(level, 5.0f);
        step.setCounterAt(level, 7);
    }
    // Level 1 takes 99, but its own timer and counter drop to zero, like those of levels 2 and up.
    step.setStateAt(1, 99);
    EXPECT_EQ(step.getStateAt(0), 10);
    EXPECT_FLOAT_EQ(step.getTimerAt(0), 5.0f);
    EXPECT_EQ(step.getCounterAt(0), 7);
    EXPECT_EQ(step.getStateAt(1), 99);
    EXPECT_FLOAT_EQ(step.getTimerAt(1), 0.0f);
    EXPECT_EQ(step.getCounterAt(1), 0);
    for (int32_t level = 2; level < CStep::NR_LEVELS; ++level) {
        EXPECT_EQ(step.getStateAt(level), 0);
        EXPECT_FLOAT_EQ(step.getTimerAt(level), 0.0f);
        EXPECT_EQ(step.getCounterAt(level), 0);
    }
}

TEST(CStep, CurrentLevelForwardsAndOutOfRangeLevelsAreIgnored) {
    CStep step;
    step.setState(3);
    EXPECT_EQ(step.getStateAt(0), 3);
    // Before this, setState wrote level 0. After it, getState and setCurrentState work on level 2.
    step.setCurrentLevel(2);
    step.setCurrentState(8);
    EXPECT_EQ(step.getState(), 8);
    EXPECT_EQ(step.getStateAt(0), 3);
    step.setStateAt(4, 1);
    step.setStateAt(-1, 1);
    EXPECT_EQ(step.getStateAt(4), 0);
    EXPECT_EQ(step.getStateAt(-1), 0);
}
