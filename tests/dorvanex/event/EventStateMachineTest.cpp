#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/event/EventStateRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stored numbers need not start at 0 nor run without gaps.
enum class Step : int32_t { WAIT = 3, RUN = 4, END = 9, UNLISTED = 12 };

constexpr EventStateRow<Step> STEPS[] = {
    {Step::WAIT, u"Wait", 0.0f},
    {Step::RUN, u"Run", 48.0f},
    {Step::END, u"End", 0.0f},
};

TEST(EventStateMachine, EntryRunsOnlyWhenTheStateChangesButTheTimerAlwaysRestarts) {
    std::vector<Step> entered;
    EventStateMachine<Step> m(STEPS, Step::WAIT,
                              [&entered](const Step s) { entered.push_back(s); });
    m.advance(16.0f);
    m.set(Step::WAIT);
    EXPECT_TRUE(entered.empty()) << "setting the current state is no entry";
    EXPECT_EQ(m.time(), 0.0f);

    m.advance(16.0f);
    m.set(Step::RUN);
    EXPECT_EQ(entered, std::vector<Step>{Step::RUN});
    EXPECT_EQ(m.previous(), Step::WAIT);
    EXPECT_EQ(m.time(), 0.0f);

    m.reenter(Step::RUN);
    EXPECT_EQ(entered, (std::vector<Step>{Step::RUN, Step::RUN}));
    EXPECT_EQ(m.previous(), Step::RUN);

    m.advance(5.0f);
    m.reset(Step::END);
    EXPECT_EQ(entered.size(), 2u) << "a reset runs no entry";
    EXPECT_TRUE(m.is(Step::END));
    EXPECT_EQ(m.previous(), Step::END);
    EXPECT_EQ(m.time(), 0.0f);

    m.advance(5.0f);
    m.follow(Step::RUN);
    EXPECT_EQ(entered.size(), 2u) << "following into a state runs no entry";
    EXPECT_TRUE(m.is(Step::RUN));
    EXPECT_EQ(m.previous(), Step::END) << "but keeps the state it came from";
    EXPECT_EQ(m.time(), 0.0f);
}

// A state's first frame is the first advance after any way of starting the timer again, and
// only that one, even when frames carry no time; until that advance the state is set this frame.
TEST(EventStateMachine, FirstFrameIsTheFirstAdvanceAfterEachStart) {
    EventStateMachine<Step> m(STEPS, Step::WAIT);
    EXPECT_FALSE(m.isFirstFrame()) << "before any frame";
    m.advance(0.0f);
    EXPECT_TRUE(m.isFirstFrame());
    m.advance(0.0f);
    EXPECT_FALSE(m.isFirstFrame()) << "a second frame of no time is not the first";

    struct Start {
        int line;
        void (*start)(EventStateMachine<Step>&);
    };
    const Start starts[] = {
        {__LINE__, [](EventStateMachine<Step>& s) { s.set(Step::RUN); }},
        {__LINE__, [](EventStateMachine<Step>& s) { s.set(s.get()); }},
        {__LINE__, [](EventStateMachine<Step>& s) { s.reenter(Step::END); }},
        {__LINE__, [](EventStateMachine<Step>& s) { s.follow(Step::WAIT); }},
        {__LINE__, [](EventStateMachine<Step>& s) { s.reset(Step::RUN); }},
    };
    for (const Start& r : starts) {
        m.advance(16.0f);
        r.start(m);
        EXPECT_FALSE(m.isFirstFrame()) << "line " << r.line << ": not before the frame";
        EXPECT_TRUE(m.isSetThisFrame()) << "line " << r.line;
        m.advance(16.0f);
        EXPECT_TRUE(m.isFirstFrame()) << "line " << r.line;
        EXPECT_FALSE(m.isSetThisFrame()) << "line " << r.line << ": the frame has counted";
        m.advance(16.0f);
        EXPECT_FALSE(m.isFirstFrame()) << "line " << r.line;
    }
}

// A state set before its owner's step counts that frame: its time is the frame's once set, and
// the next frames add theirs; a frame that started earlier is not counted again.
TEST(EventStateMachine, AStateSetThisFrameCountsTheFrameOnce) {
    EventStateMachine<Step> m(STEPS, Step::WAIT);
    m.advance(16.0f);
    m.set(Step::RUN);
    for (int step = 0; step < 2; ++step) {
        if (m.isSetThisFrame()) {
            m.setTime(16.0f);
        }
    }
    EXPECT_EQ(m.time(), 16.0f);
    m.advance(20.0f);
    if (m.isSetThisFrame()) {
        m.setTime(20.0f);
    }
    EXPECT_EQ(m.time(), 36.0f) << "a later frame adds its time";
}

TEST(EventStateMachine, LimitsComeFromTheTableAtOrPastTheLimit) {
    EventStateMachine<Step> m(STEPS, Step::RUN);
    struct Row {
        int line;
        float time;
        bool timedOut;
    };
    const Row rows[] = {
        {__LINE__, 0.0f, false},
        {__LINE__, 47.9f, false},
        {__LINE__, 48.0f, true},
        {__LINE__, 48.1f, true},
    };
    for (const Row& r : rows) {
        m.setTime(r.time);
        EXPECT_EQ(m.isTimedOut(), r.timedOut) << "line " << r.line;
    }
    // A state without a limit, or without a row, never times out.
    m.reset(Step::WAIT);
    m.setTime(1.0e9f);
    EXPECT_FALSE(m.isTimedOut());
    m.reset(Step::UNLISTED);
    m.setTime(1.0e9f);
    EXPECT_FALSE(m.isTimedOut());
    EXPECT_EQ(m.limit(), 0.0f);
}

TEST(EventStateMachine, NamesReadBothWays) {
    const EventStateMachine<Step> m(STEPS, Step::END);
    EXPECT_EQ(std::u16string(m.name()), u"End");
    EXPECT_EQ(std::u16string(m.name(Step::UNLISTED)), u"");
    for (const auto& row : m.table()) {
        Step back = Step::UNLISTED;
        ASSERT_TRUE(m.fromName(row.name, back)) << static_cast<int>(row.state);
        EXPECT_EQ(back, row.state);
    }
    Step untouched = Step::WAIT;
    EXPECT_FALSE(m.fromName(u"Ru", untouched)) << "a prefix is no name";
    EXPECT_FALSE(m.fromName(u"Running", untouched));
    EXPECT_EQ(untouched, Step::WAIT);
}

// One list makes the enumeration and its table: the values stay as written (gaps included),
// the rows follow the list, and a row without a name (none, or "") reads as "" and is found by
// no name.
constexpr float LEAP_MS = 250.0f;
#define EVENT_STATE_TEST_LEAPS(ROW)                                                                \
    ROW(CROUCH, 2, u"Crouch", 0.0f)                                                                \
    ROW(LEAP, 5, u"Leap", LEAP_MS)                                                                 \
    ROW(LANDED, 11, nullptr, 0.0f)                                                                 \
    ROW(FELL, 14, u"", 0.0f)
enum class Leap : int32_t { EVENT_STATE_TEST_LEAPS(EVENT_STATE_ENUMERATOR) };
constexpr auto LEAPS = EVENT_STATE_TABLE(Leap, EVENT_STATE_TEST_LEAPS);

TEST(EventStateRows, OneListMakesTheEnumerationAndItsTable) {
    static_assert(
        static_cast<int32_t>(Leap::CROUCH) == 2 && static_cast<int32_t>(Leap::LEAP) == 5 &&
        static_cast<int32_t>(Leap::LANDED) == 11 && static_cast<int32_t>(Leap::FELL) == 14);
    ASSERT_EQ(LEAPS.size(), 4u);
    EXPECT_EQ(LEAPS[0].state, Leap::CROUCH);
    EXPECT_EQ(LEAPS[1].state, Leap::LEAP);
    EXPECT_EQ(LEAPS[2].state, Leap::LANDED);
    EXPECT_EQ(LEAPS[3].state, Leap::FELL);

    EventStateMachine<Leap> m(LEAPS, Leap::CROUCH);
    EXPECT_EQ(std::u16string(m.name()), u"Crouch");
    EXPECT_EQ(m.limitOf(Leap::LEAP), LEAP_MS);
    EXPECT_EQ(std::u16string(m.name(Leap::LANDED)), u"");
    Leap back = Leap::CROUCH;
    EXPECT_TRUE(m.fromName(u"Leap", back));
    EXPECT_EQ(back, Leap::LEAP);
    EXPECT_FALSE(m.fromName(u"", back)) << "an unnamed row is found by no name";
    EXPECT_EQ(back, Leap::LEAP);
}

} // namespace
