// The chapter manager and the chapter life cycle, driven frame by frame through the task
// scheduler (no window), with probe chapters from a test factory.
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "dorvanex/scene/CResourceManager.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// What the probes saw, by chapter number.
struct Seen {
    int creates = 0;
    int releases = 0;
    int updates = 0;
    int renders = 0;
    uint32_t phaseAtFirstUpdate = 0;
    int main1AtFirstUpdate = 0;
};
// Keyed by chapter number; operator[] makes a zeroed entry on first use, so a test can read the
// counts of a chapter that was never created.
std::map<int32_t, Seen> gSeen;
// Every create and release, as "create N" or "release N", in call order across all chapters.
std::vector<std::string> gOrder;
// Chapters whose create fails; the chapter a probe switches to from its update (-1 none).
std::map<int32_t, bool> gFailCreate;
// The first probe update that finds it set takes it and puts it back to -1, so the chapter it
// switches to does not switch again.
int32_t gSwitchTo = -1;

// Counts every callback into gSeen. Load and start always succeed; create fails only for the
// numbers marked in gFailCreate.
class Probe : public CSequence {
public:
    explicit Probe(int32_t number) : m_number(number) {}
    bool create() override {
        ++gSeen[m_number].creates;
        gOrder.push_back("create " + std::to_string(m_number));
        // Indexing gFailCreate adds false for unmarked numbers, so create succeeds unless a test
        // marked the number.
        return !gFailCreate[m_number];
    }
    bool load() override { return true; }
    bool start() override { return true; }
    // Forwards to the base so its phase stepping still runs; the count shows how many main1 calls
    // came before the first update.
    uint32_t main1(float dt) override {
        ++m_main1;
        return CSequence::main1(dt);
    }
    bool update(float) override {
        Seen& seen = gSeen[m_number];
        // The post-increment takes the snapshot exactly once, on the update that moves the count
        // from 0 to 1.
        if (seen.updates++ == 0) {
            seen.phaseAtFirstUpdate = getPhase();
            seen.main1AtFirstUpdate = m_main1;
        }
        if (gSwitchTo >= 0) {
            const int32_t next = gSwitchTo;
            // Cleared before the change, so the next chapter's update sees -1 and does not switch
            // again; the change's result becomes update's return value.
            gSwitchTo = -1;
            return CSequenceManager::getInstance()->changeSequence(next);
        }
        return false;
    }
    void render(float) override { ++gSeen[m_number].renders; }
    void release() override {
        ++gSeen[m_number].releases;
        gOrder.push_back("release " + std::to_string(m_number));
    }

private:
    int32_t m_number;
    int m_main1 = 0;
};

// No chapter for negative numbers, for 13, or above 42. The tests use 13, 43 and -1 to reach this
// null path.
std::unique_ptr<CSequence> probeFactory(int32_t number) {
    if (number < 0 || number == 13 || number > 42) {
        return nullptr;
    }
    return std::make_unique<Probe>(number);
}

class ChapterManager : public testing::Test {
protected:
    void SetUp() override {
        // The probes write to globals, so each test starts from empty records and no pending
        // switch or failing create.
        gSeen.clear();
        gOrder.clear();
        gFailCreate.clear();
        gSwitchTo = -1;
        // Clears any operator error left by an earlier test, so hasOperatorError and
        // getOperatorError see only this test's error.
        clearOperatorError();
        // The scheduler is set up with the root before the manager is given that root as the
        // parent of its chapters.
        ZqTask::sysInit(&m_root);
        m_manager = CSequenceManager::getInstance();
        m_manager->setFactory(&probeFactory);
        m_manager->setParentTask(&m_root);
    }
    void TearDown() override {
        // As at the root's quit: the scheduler unlinks the chapter, then the manager goes.
        ZqTask::sysQuit();
        CSequenceManager::deleteInstance();
        CResourceManager::deleteInstance();
    }
    // One frame: updates, then the draw pass.
    void frame(const float dt = 16.0f) {
        ZqTask::sysMain(dt);
        ZqTask::sysDraw(dt);
    }
    void frames(const int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }

    ZqTask m_root;
    CSequenceManager* m_manager = nullptr;
};

TEST_F(ChapterManager, PendingNumberWaitsForApplyAndSwitchKeepsThePrevious) {
    EXPECT_EQ(m_manager->getCurrentSequence(), -1);
    EXPECT_EQ(m_manager->getPreviousSequence(), -1);
    // Only records the pending number; the current chapter changes at applyNextSequence, which
    // also clears the pending number back to -1.
    m_manager->setNextSequence(7);
    EXPECT_EQ(m_manager->getCurrentSequence(), -1);
    EXPECT_EQ(m_manager->getNextSequence(), 7);
    ASSERT_TRUE(m_manager->applyNextSequence());
    EXPECT_EQ(m_manager->getNextSequence(), -1);
    EXPECT_EQ(m_manager->getCurrentSequence(), 7);
    ASSERT_TRUE(m_manager->changeSequence(19));
    EXPECT_EQ(m_manager->getCurrentSequence(), 19);
    EXPECT_EQ(m_manager->getPreviousSequence(), 7);
    // The old chapter is released before the new one is created.
    const std::vector<std::string> order = {"create 7", "release 7", "create 19"};
    EXPECT_EQ(gOrder, order);
}

// The developer's way into the test menu: the first change to the warning screen goes to the
// menu, later ones to the warning screen.
TEST_F(ChapterManager, ARedirectTakesOnlyTheFirstChangeToItsNumber) {
    m_manager->redirectOnce(2, 30);
    ASSERT_TRUE(m_manager->changeSequence(7));
    EXPECT_EQ(m_manager->getCurrentSequence(), 7);
    ASSERT_TRUE(m_manager->changeSequence(2));
    EXPECT_EQ(m_manager->getCurrentSequence(), 30);
    ASSERT_TRUE(m_manager->changeSequence(2));
    EXPECT_EQ(m_manager->getCurrentSequence(), 2);
}

TEST_F(ChapterManager, PhasesTakeAFrameEachAndRenderRunsOnlyWhileRunning) {
    ASSERT_TRUE(m_manager->changeSequence(5));
    // Three frames pass with no update. Each phase before running takes one frame, so update first
    // runs in the fourth frame, after four main1 calls, already in PHASE_RUN, and render runs in
    // that same frame.
    frames(3);
    EXPECT_EQ(gSeen[5].updates, 0);
    EXPECT_EQ(gSeen[5].renders, 0);
    frame();
    EXPECT_EQ(gSeen[5].updates, 1);
    EXPECT_EQ(gSeen[5].main1AtFirstUpdate, 4);
    EXPECT_EQ(gSeen[5].phaseAtFirstUpdate, CSequence::PHASE_RUN);
    EXPECT_EQ(gSeen[5].renders, 1);
    // A frame whose update switches chapter draws nothing of the old chapter.
    gSwitchTo = 6;
    frame();
    EXPECT_EQ(gSeen[5].renders, 1);
    EXPECT_EQ(m_manager->getCurrentSequence(), 6);
}

TEST_F(ChapterManager, NumbersWithoutAChapterKeepTheRunningOne) {
    ASSERT_TRUE(m_manager->changeSequence(30));
    frames(4);
    CSequence* const running = m_manager->getCurrentTask();
    // Each number has no chapter: the change returns false and leaves both the number and the task
    // pointer as they were.
    for (const int32_t number : {13, 43, -1}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(m_manager->changeSequence(number));
        EXPECT_EQ(m_manager->getCurrentSequence(), 30);
        EXPECT_EQ(m_manager->getCurrentTask(), running);
    }
    const int updates = gSeen[30].updates;
    // The kept chapter still updates once per frame, is never released, and no operator error is
    // posted.
    frame();
    EXPECT_EQ(gSeen[30].updates, updates + 1);
    EXPECT_EQ(gSeen[30].releases, 0);
    EXPECT_EQ(hasOperatorError(), 0);
}

TEST_F(ChapterManager, FailingCreateEndsInSelfCheckWithTheFileErrorPending) {
    ASSERT_TRUE(m_manager->changeSequence(3));
    gFailCreate[17] = true;
    // The failed create sends the manager to the self-check chapter. It posts the file-broken
    // error row, with the failed chapter number, here 17, in the low 16 bits of subCode.
    EXPECT_FALSE(m_manager->changeSequence(17));
    EXPECT_EQ(m_manager->getCurrentSequence(), CSequenceManager::SELF_CHECK_CHAPTER);
    ASSERT_NE(m_manager->getCurrentTask(), nullptr);
    int32_t row = -1;
    const ErrorRecord* const record = getOperatorError(&row);
    EXPECT_EQ(row, CSequenceManager::FILE_BROKEN_ERROR_ROW);
    ASSERT_NE(record, nullptr);
    const auto subCode = static_cast<uint16_t>(record->subCode);
    EXPECT_EQ(subCode, 17);
    frames(4);
    // The self-check chapter, 42 from the probe factory, follows the same three-frame phase
    // stepping and first updates in the fourth frame.
    EXPECT_EQ(gSeen[42].updates, 1);
}

TEST_F(ChapterManager, ALoadThatNeverEndsIsReplacedAfterSixtySeconds) {
    // The fake clock moves only when a test advances it, so the time spent waiting is exactly what
    // the test adds.
    zqtest::FakeClock clock(5000);
    CResourceManager::getInstance()->setHoldChapterBank(true);
    ASSERT_TRUE(m_manager->changeSequence(19));
    frames(5);
    ASSERT_EQ(m_manager->getCurrentTask()->getPhase(), CSequence::PHASE_WAIT_RESOURCES);
    // The boundary: at LOAD_TIME_LIMIT_MS - 1 ms chapter 19 stays. One more ms replaces it with
    // the self-check, releases 19 once, and posts 19 as the sub code.
    zqtest::FakeClock::advance(CSequence::LOAD_TIME_LIMIT_MS - 1);
    frame();
    EXPECT_EQ(m_manager->getCurrentSequence(), 19);
    zqtest::FakeClock::advance(1);
    frame();
    EXPECT_EQ(m_manager->getCurrentSequence(), CSequenceManager::SELF_CHECK_CHAPTER);
    EXPECT_EQ(m_manager->getPreviousSequence(), 19);
    EXPECT_EQ(gSeen[19].releases, 1);
    int32_t row = -1;
    const ErrorRecord* const record = getOperatorError(&row);
    EXPECT_EQ(row, CSequenceManager::FILE_BROKEN_ERROR_ROW);
    ASSERT_NE(record, nullptr);
    const auto subCode = static_cast<uint16_t>(record->subCode);
    EXPECT_EQ(subCode, 19);
}

TEST_F(ChapterManager, SelfCheckThatCannotRunIsFatal) {
    gFailCreate[20] = true;
    gFailCreate[42] = true;
    // When the self-check chapter's own create also fails, the change throws an unsigned code
    // instead of returning.
    EXPECT_THROW(m_manager->changeSequence(20), unsigned);
    try {
        // Changing straight to the failing self-check throws too, with the code FATAL_NO_CHAPTER.
        m_manager->changeSequence(42);
        FAIL();
    } catch (const unsigned code) {
        EXPECT_EQ(code, CSequenceManager::FATAL_NO_CHAPTER);
    }
}

} // namespace
