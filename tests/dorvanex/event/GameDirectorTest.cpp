// The event director base with a small test director: pausing stops the judge but not the
// state machine, every athlete's state time advances with the director's, the finished branch
// decides once and retries a refused switch, an event that names nothing goes to 7, demo play never
// switches and without a recording finishes at once with the generator untouched, a director
// deleted without release gives back the replay and the generator, release books a played event
// once and an unstarted one never, the hand-over waits for the ticket's move, the view and camera
// setters ignore what does not exist, and split screen runs its hooks in order.
#include "dorvanex/event/CGameDirector.h"

#include "tests/support/GameRun.h"

#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CKeyItem.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CScene.h"
#include "zq/math/ZqMt19937Ar.h"
#include "zq/platform/os/os.h"
#include "zq/task/ZqTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts what the base calls and logs the render hooks in order.
class TestDirector : public CGameDirector {
public:
    explicit TestDirector(const uint32_t event = 0) : CGameDirector(event) {}

    bool createObjects() override { return true; }
    bool startObjects() override { return startOk; }
    void updateGame(float) override { ++games; }
    bool updateLogic() override {
        ++logics;
        return false;
    }
    void drawObjects(float) override { calls.push_back("draw"); }
    void beginRenderPlayer1() override { calls.push_back("begin1"); }
    void endRenderPlayer1() override { calls.push_back("end1"); }
    void beginRenderPlayer2() override { calls.push_back("begin2"); }
    void endRenderPlayer2() override { calls.push_back("end2"); }
    void onRender(float) override { calls.push_back("onRender"); }
    void endEvent() { handOver(); }
    bool ticketTaken(const bool kept) const { return takesTicket(kept); }
    void storeSingle(const bool won, const float value, const int32_t place) const {
        storeSingleResult(won, value, place, false);
    }
    void storeBattle(const uint32_t player, const bool won, const float value) const {
        storeBattleResult(player, won, value);
    }

    int games = 0;
    int logics = 0;
    bool startOk = true;
    std::vector<std::string> calls;
};

// A chapter that runs, for a switch that succeeds.
class Chapter : public CSequence {
public:
    bool create() override { return true; }
    bool load() override { return true; }
    bool start() override { return true; }
    bool update(float) override { return false; }
    void render(float) override {}
};

std::unique_ptr<CSequence> anyChapter(int32_t) {
    return std::make_unique<Chapter>();
}

std::vector<uint32_t> generatorState() {
    std::vector<uint32_t> s(ZqMt19937Ar::N + 1, 0);
    getGameRandomState(s.data(), &s.back());
    return s;
}

// An athlete with two states and no entry action, for the base's clock.
enum class Pose : int32_t { STAND, RUN };
constexpr EventStateRow<Pose> POSES[] = {{Pose::STAND, u"STAND", 0.0f}, {Pose::RUN, u"RUN", 0.0f}};

class Athlete : public CEventPlayer<Pose> {
public:
    explicit Athlete(CDirector* const director) : CEventPlayer(POSES, Pose::STAND, 0, director) {}
};

class GameDirector : public ::testing::Test {
protected:
    void SetUp() override {
        createGameRandom();
        seedGameRandom(7);
        CGameWork& work = CGameWork::getInstance();
        work.setDemo(false);
        work.resetSession();
        work.setMode(0);
    }
    void TearDown() override {
        CGameWork::getInstance().setDemo(false);
        CGameWork::getInstance().resetSession();
        deleteGameRandom();
    }

    zqtest::GameServices m_services{zqtest::GameServices::FILES | zqtest::GameServices::TASKS |
                                    zqtest::GameServices::INPUT | zqtest::GameServices::PLAYERS};
};

} // namespace

TEST_F(GameDirector, PauseRunsTheStateMachineButNotTheJudge) {
    TestDirector d;
    ASSERT_TRUE(d.create());
    EXPECT_FALSE(d.update(16.0f));
    d.setPaused(true);
    EXPECT_FALSE(d.update(16.0f));
    EXPECT_FALSE(d.update(16.0f));
    EXPECT_EQ(d.games, 3);
    EXPECT_EQ(d.logics, 1);
}

// The base advances the event's state timer once a frame, paused or not, before updateGame
// reads it, and not once the event has finished.
TEST_F(GameDirector, TheStateTimerAdvancesOnceAFrameBeforeTheEventsUpdate) {
    struct Timed : TestDirector {
        Timed() { runStateTimer(clock); }
        void updateGame(float) override { seen.push_back(clock.time()); }
        EventStateClock clock;
        std::vector<float> seen;
    } d;
    ASSERT_TRUE(d.create());
    d.update(16.0f);
    d.setPaused(true);
    d.update(10.0f);
    d.setFinished(true);
    d.update(16.0f);
    EXPECT_EQ(d.seen, (std::vector<float>{16.0f, 26.0f}));
    EXPECT_EQ(d.clock.time(), 26.0f);
}

// Every athlete's state time advances once a frame with the director's, paused or not, before
// the event's update reads it; an athlete's state set between frames starts its own time again
// and leaves the others'; a finished event advances none.
TEST_F(GameDirector, EveryAthletesStateTimeAdvancesOnceAFrameWithTheDirectors) {
    struct Timed : TestDirector {
        Timed() {
            runStateTimer(clock);
            for (int i = 0; i < 2; ++i) {
                addPlayer(std::make_unique<Athlete>(this));
            }
        }
        const Athlete& athlete(const uint32_t i) const {
            return *static_cast<const Athlete*>(getPlayer(i));
        }
        Athlete& athlete(const uint32_t i) { return *static_cast<Athlete*>(getPlayer(i)); }
        void updateGame(float) override {
            seen.push_back(
                {clock.time(), athlete(0).getStates().time(), athlete(1).getStates().time()});
        }
        EventStateClock clock;
        std::vector<std::vector<float>> seen;
    } d;
    ASSERT_TRUE(d.create());
    d.update(16.0f);
    d.athlete(1).setState(Pose::RUN);
    d.update(16.0f);
    d.setPaused(true);
    d.update(10.0f);
    d.setFinished(true);
    d.update(16.0f);
    const std::vector<std::vector<float>> expected = {
        {16.0f, 16.0f, 16.0f}, {32.0f, 32.0f, 16.0f}, {42.0f, 42.0f, 26.0f}};
    EXPECT_EQ(d.seen, expected);
    EXPECT_EQ(d.athlete(0).getStates().time(), 42.0f);
    EXPECT_EQ(d.athlete(1).getStates().time(), 26.0f);
    EXPECT_EQ(d.athlete(1).getState(), Pose::RUN);
}

// The frame's start sees the time already advanced, runs before the event's update, and a start
// that finishes the event ends the frame there: no update, no judge.
TEST_F(GameDirector, TheFramesStartFollowsTheTimerAndMayEndTheFrame) {
    struct Timed : TestDirector {
        Timed() { runStateTimer(clock); }
        void onFrameStart(float) override {
            calls.push_back("start " + std::to_string(static_cast<int>(clock.time())));
            setFinished(clock.time() >= finishAt);
        }
        void updateGame(float) override { calls.push_back("game"); }
        EventStateClock clock;
        float finishAt = 0.0f;
    } d;
    d.finishAt = 32.0f;
    ASSERT_TRUE(d.create());
    d.update(16.0f);
    d.update(16.0f);
    d.update(16.0f);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"start 16", "game", "start 32"}));
    EXPECT_EQ(d.logics, 1) << "only the first frame reaches the judge";
}

TEST_F(GameDirector, ADirectorWithoutASceneCannotBeMade) {
    // The base's createObjects: everything after it runs on the scene.
    struct NoScene : CGameDirector {
        NoScene() : CGameDirector(0) {}
        int created = 0;
        bool onCreate() override {
            ++created;
            return true;
        }
    } d;
    EXPECT_FALSE(d.create());
    EXPECT_EQ(d.created, 0);
}

TEST_F(GameDirector, AScenesCreationStepDecidesTheDirectorsCreation) {
    struct Stage : CScene {
        explicit Stage(const bool ready) : CScene(0), m_ready(ready) {}
        bool isReady() const override { return m_ready; }
        bool buildObjects() override { return true; }
        bool m_ready;
    };
    struct WithStage : CGameDirector {
        explicit WithStage(const bool ready) : CGameDirector(0) {
            setScene(std::make_unique<Stage>(ready));
        }
    };
    for (const bool ready : {true, false}) {
        WithStage d(ready);
        EXPECT_EQ(d.create(), ready);
    }
}

// Each phase asks the key items and the scene in order, and every object even after one
// refused: creation the key items' resource requests and then the scene's creation step,
// loading the scene's request, the start each key item's set-up and start, then the scene.
TEST_F(GameDirector, EachPhaseAsksTheKeyItemsThenTheScene) {
    std::vector<std::string> calls;
    struct Item : CKeyItem {
        Item(std::vector<std::string>& log, const uint32_t n, const bool ok)
            : CKeyItem(n), m_log(log), m_ok(ok) {}
        bool requestResources() override { return note("request"); }
        bool setup() override { return note("setup"); }
        bool start() override { return note("start"); }
        bool note(const char* what) {
            m_log.push_back(std::string(what) + std::to_string(getItemNumber()));
            return m_ok;
        }
        std::vector<std::string>& m_log;
        bool m_ok;
    };
    struct Stage : CScene {
        explicit Stage(std::vector<std::string>& log) : CScene(0), m_log(log) {}
        bool isReady() const override {
            m_log.push_back("scene ready");
            return true;
        }
        bool buildObjects() override {
            m_log.push_back("scene build");
            return true;
        }
        std::vector<std::string>& m_log;
    };
    struct WithItems : CGameDirector {
        WithItems(std::vector<std::string>& log, const bool firstOk) : CGameDirector(0) {
            addKeyItem(std::make_unique<Item>(log, 0, firstOk));
            addKeyItem(std::make_unique<Item>(log, 1, true));
            setScene(std::make_unique<Stage>(log));
        }
    };
    {
        WithItems d(calls, true);
        EXPECT_TRUE(d.create());
        EXPECT_EQ(calls, (std::vector<std::string>{"request0", "request1", "scene ready"}));
        calls.clear();
        EXPECT_TRUE(d.isObjectsLoaded());
        EXPECT_TRUE(calls.empty()) << "the requests went out at creation";
        EXPECT_TRUE(d.startObjects());
        EXPECT_EQ(calls, (std::vector<std::string>{"setup0", "start0", "setup1", "start1",
                                                   "scene build"}));
    }
    calls.clear();
    WithItems refused(calls, false);
    EXPECT_FALSE(refused.create());
    EXPECT_EQ(calls, (std::vector<std::string>{"request0", "request1", "scene ready"}));
}

TEST_F(GameDirector, TheSuccessorIsDecidedOnceAndARefusedSwitchIsRetried) {
    CSequenceManager* const manager = CSequenceManager::getInstance();
    manager->setFactory(&anyChapter);
    // No parent task yet: every switch is refused.
    manager->setParentTask(nullptr);
    {
        TestDirector d;
        d.setFinished(true);
        EXPECT_FALSE(d.update(16.0f)) << "refused";
        EXPECT_EQ(manager->getNextSequence(), CGameDirector::DEFAULT_SUCCESSOR)
            << "an event that names nothing goes to the event select";
        // The tickets run out after the decision: it stays.
        CGameWork& work = CGameWork::getInstance();
        while (work.getTicketsLeft() > 0) {
            work.consumeTicket();
        }
        EXPECT_FALSE(d.update(16.0f));
        EXPECT_EQ(manager->getNextSequence(), CGameDirector::DEFAULT_SUCCESSOR);
    }
    {
        // A named successor is kept; once the switch can happen it does, and the answer says so.
        CGameWork::getInstance().resetTickets();
        auto d = std::make_unique<TestDirector>();
        d->setFinished(true);
        manager->setNextSequence(3);
        EXPECT_FALSE(d->update(16.0f));
        manager->setParentTask(&m_services.root());
        EXPECT_TRUE(d->update(16.0f));
        EXPECT_EQ(manager->getCurrentSequence(), 3);
    }
    manager->setFactory(nullptr);
}

// An event that hands over asks for the event select; the base's one rule decides where the
// play goes on: battle without tickets continues even when every event is played, all events
// played end on the totals, tickets gone continue, the demo never lacks tickets.
TEST_F(GameDirector, TheHandOverEndsWhereTheTicketsAndThePlayedEventsSay) {
    CSequenceManager* const manager = CSequenceManager::getInstance();
    manager->setFactory(&anyChapter);
    manager->setParentTask(nullptr);
    CGameWork& work = CGameWork::getInstance();
    const ChapterId totals =
        work.isRankingUploadEnabled() ? ChapterId::UPLOAD_RESULT : ChapterId::TOTAL_RESULT;
    struct Case {
        const char* what;
        bool battle;
        bool ticketsGone;
        bool allPlayed;
        bool demo;
        ChapterId expected;
    };
    const Case cases[] = {
        {"single with tickets", false, false, false, false, ChapterId::SELECT_GAME},
        {"single without tickets", false, true, false, false, ChapterId::CONTINUE},
        {"battle without tickets", true, true, false, false, ChapterId::CONTINUE},
        {"battle without tickets, all played", true, true, true, false, ChapterId::CONTINUE},
        {"single, all played", false, true, true, false, totals},
        {"demo", false, true, false, true, ChapterId::SELECT_GAME},
    };
    for (const Case& c : cases) {
        work.setDemo(false);
        work.resetSession();
        work.setMode(c.battle ? 1 : 0);
        for (uint32_t e = 0; c.allPlayed && e < CGameWork::NR_EVENTS; ++e) {
            work.storeEventResult(e, 0, 1, 1.0f, 1, 0, 0);
        }
        while (c.ticketsGone && work.getTicketsLeft() > 0) {
            work.consumeTicket();
        }
        work.setDemo(c.demo);
        manager->setNextSequence(CSequenceManager::NONE);
        TestDirector d;
        d.endEvent();
        EXPECT_TRUE(d.isFinished()) << c.what;
        d.update(16.0f);
        EXPECT_EQ(manager->getNextSequence(), chapterNumber(c.expected)) << c.what;
    }
    manager->setFactory(nullptr);
}

// The base drives the heads-up's one life: loaded once with the director's creation, waited
// for before onLoad, started once before onStart (also when the start is tried again), stepped
// before onUpdate but not while paused, drawn before onRender, released once. A heads-up that
// cannot load or start is logged and the event runs on without waiting for it.
TEST_F(GameDirector, TheBaseDrivesTheHeadsUpsLifeAndRunsOnWhenItFails) {
    struct Hud : CHudBase {
        Hud(std::vector<std::string>& log, const bool loads, const bool starts)
            : m_log(log), m_loads(loads), m_starts(starts) {}
        bool load() override { return note("load", m_loads); }
        bool isLoaded() const override { return m_loaded; }
        bool start() override { return note("start", m_starts); }
        void update(float) override { note("update", true); }
        void draw() override { note("draw", true); }
        void release() override { note("release", true); }
        bool note(const char* what, const bool answer) {
            m_log.push_back(what);
            return answer;
        }
        std::vector<std::string>& m_log;
        bool m_loads;
        bool m_starts;
        bool m_loaded = false;
    };
    struct WithHud : TestDirector {
        WithHud(const bool loads, const bool starts) { hud = makeHud<Hud>(calls, loads, starts); }
        bool onLoad() override {
            calls.push_back("onLoad");
            return true;
        }
        bool onStart() override {
            calls.push_back("onStart");
            // Not ready the first time: the start is tried again next frame.
            return ++starts > 1;
        }
        void onUpdate(float) override { calls.push_back("onUpdate"); }
        Hud* hud = nullptr;
        int starts = 0;
    };
    using Calls = std::vector<std::string>;
    {
        WithHud d(true, true);
        ASSERT_TRUE(d.create());
        EXPECT_EQ(d.calls, Calls{"load"});
        EXPECT_FALSE(d.load()) << "waits for what the heads-up requested";
        d.hud->m_loaded = true;
        EXPECT_TRUE(d.load());
        EXPECT_FALSE(d.start());
        EXPECT_TRUE(d.start());
        EXPECT_FALSE(d.update(16.0f));
        d.setPaused(true);
        EXPECT_FALSE(d.update(16.0f));
        d.drawHeadsUp();
        d.release();
        d.release();
        EXPECT_EQ(d.calls, (Calls{"load", "onLoad", "start", "onStart", "onStart", "update",
                                  "onUpdate", "draw", "onRender", "release"}));
    }
    for (const bool loads : {false, true}) {
        WithHud d(loads, false);
        ASSERT_TRUE(d.create()) << loads;
        if (!loads) {
            EXPECT_TRUE(d.load()) << "a heads-up that could not load is not waited for";
        }
        d.hud->m_loaded = true;
        EXPECT_TRUE(d.load());
        EXPECT_FALSE(d.start());
        EXPECT_TRUE(d.start()) << "the event starts without the heads-up's layers";
        EXPECT_FALSE(d.update(16.0f));
        EXPECT_EQ(d.games, 1);
        d.release();
    }
}

// Battle mode always takes the ticket, single mode unless the player kept it by winning, the
// attract demo never.
TEST_F(GameDirector, TheTicketGoesUnlessASingleWinnerKeepsItAndNeverInTheDemo) {
    struct Case {
        bool battle;
        bool demo;
        bool kept;
        bool taken;
    };
    const Case cases[] = {{false, false, false, true}, {false, false, true, false},
                          {true, false, true, true},   {true, false, false, true},
                          {false, true, false, false}, {true, true, false, false}};
    CGameWork& work = CGameWork::getInstance();
    for (const Case& c : cases) {
        work.setDemo(false);
        work.setMode(c.battle ? 1 : 0);
        work.setDemo(c.demo);
        const TestDirector d;
        EXPECT_EQ(d.ticketTaken(c.kept), c.taken)
            << "battle " << c.battle << " demo " << c.demo << " kept " << c.kept;
    }
}

// The director takes the ticket, once, and the heads-up's move starts only when it goes; a ticket
// taken earlier (takeTicket) starts no move. The hand-over waits for the move, runs the event's
// own steps before it finishes, and happens once. Without a heads-up nothing moves and nothing
// is waited for.
TEST_F(GameDirector, TheHandOverWaitsForTheTicketMoveAndHappensOnce) {
    struct Hud : CHudBase {
        bool load() override { return true; }
        bool start() override { return true; }
        void update(float) override {}
        void draw() override {}
        void release() override {}
        void startTicketMove() override {
            ++moves;
            moving = true;
        }
        bool isTicketMoveEnded() const override { return !moving; }
        int moves = 0;
        bool moving = false;
    };
    struct Ticketed : TestDirector {
        explicit Ticketed(const bool withHud) {
            if (withHud) {
                hud = makeHud<Hud>();
            }
        }
        bool startMove(const bool kept) { return startTicketMove(kept); }
        bool take(const bool kept) { return takeTicket(kept); }
        // Notes whether the event's own step ran before the event finished.
        bool handOverNoting() {
            return handOverOnceMoved([this] { calls.push_back(isFinished() ? "late" : "step"); });
        }
        Hud* hud = nullptr;
    };
    using Calls = std::vector<std::string>;
    CSequenceManager* const manager = CSequenceManager::getInstance();
    CGameWork& work = CGameWork::getInstance();
    {
        manager->setNextSequence(CSequenceManager::NONE);
        Ticketed d(true);
        const int32_t tickets = work.getTicketsLeft();
        EXPECT_FALSE(d.startMove(true)) << "a single winner keeps the ticket";
        EXPECT_EQ(d.hud->moves, 0);
        EXPECT_EQ(work.getTicketsLeft(), tickets);
        EXPECT_TRUE(d.startMove(false));
        EXPECT_EQ(d.hud->moves, 1);
        EXPECT_EQ(work.getTicketsLeft(), tickets - 1);
        EXPECT_FALSE(d.startMove(false)) << "one ticket an event";
        EXPECT_EQ(work.getTicketsLeft(), tickets - 1);
        EXPECT_FALSE(d.handOverNoting()) << "the ticket still moves";
        EXPECT_FALSE(d.isFinished());
        EXPECT_TRUE(d.calls.empty());
        d.hud->moving = false;
        EXPECT_TRUE(d.handOverNoting());
        EXPECT_TRUE(d.isFinished());
        EXPECT_EQ(manager->getNextSequence(), chapterNumber(ChapterId::SELECT_GAME));
        EXPECT_FALSE(d.handOverNoting()) << "handed over once";
        EXPECT_EQ(d.calls, Calls{"step"});
        work.resetTickets();
    }
    {
        work.setDemo(true);
        Ticketed d(true);
        EXPECT_FALSE(d.startMove(false)) << "the demo plays without tickets";
        EXPECT_EQ(d.hud->moves, 0);
        EXPECT_TRUE(d.handOverNoting());
        work.setDemo(false);
    }
    {
        Ticketed d(true);
        const int32_t tickets = work.getTicketsLeft();
        EXPECT_TRUE(d.take(false));
        EXPECT_FALSE(d.startMove(false)) << "taken already: no move";
        EXPECT_EQ(d.hud->moves, 0);
        EXPECT_EQ(work.getTicketsLeft(), tickets - 1);
        work.resetTickets();
    }
    {
        Ticketed d(false);
        EXPECT_FALSE(d.startMove(false));
        EXPECT_TRUE(d.handOverNoting()) << "no heads-up: nothing to wait for";
    }
}

// Single mode stores the player's grade, place and value; battle mode each player's win with
// no place.
TEST_F(GameDirector, ResultsAreStoredByTheMode) {
    CGameWork& work = CGameWork::getInstance();
    {
        const TestDirector d(2);
        d.storeSingle(false, 7.5f, 2);
        EXPECT_EQ(work.getLastGrade(0), 0);
        EXPECT_EQ(work.getLastKey(), 2);
        EXPECT_EQ(work.getLastValue(0), 7.5f);
    }
    work.setMode(1);
    const TestDirector d(2);
    d.storeBattle(0, false, 3.0f);
    d.storeBattle(1, true, 4.0f);
    EXPECT_EQ(work.getLastGrade(0), 0);
    EXPECT_EQ(work.getLastGrade(1), 1);
    EXPECT_EQ(work.getLastValue(1), 4.0f);
    EXPECT_EQ(work.getLastKey(), -1);
}

TEST_F(GameDirector, DemoWithoutARecordingFinishesAtStartAndNeverSwitches) {
    const std::vector<uint32_t> before = generatorState();
    CGameWork::getInstance().setDemo(true);
    // The working folder has no Btn folder: the recording is missing.
    TestDirector d(3);
    EXPECT_EQ(generatorState(), before);
    EXPECT_EQ(CGameWork::getInstance().getCharacter(0), 0);
    EXPECT_EQ(CGameWork::getInstance().getCharacter(1), 5);
    ASSERT_TRUE(d.create());
    ASSERT_TRUE(d.start());
    EXPECT_TRUE(d.isFinished());
    CSequenceManager::getInstance()->setNextSequence(CSequenceManager::NONE);
    EXPECT_TRUE(d.update(16.0f));
    EXPECT_EQ(CSequenceManager::getInstance()->getCurrentSequence(), CSequenceManager::NONE)
        << "demo play never switches";
    EXPECT_TRUE(CInputManager::getInstance()->getPlayerInput(0)->isLive());
    EXPECT_EQ(generatorState(), before);
}

TEST_F(GameDirector, ADirectorDeletedWithoutReleaseGivesTheReplayAndGeneratorBack) {
    const std::vector<uint32_t> before = generatorState();
    CPlayerInput* const input = CInputManager::getInstance()->getPlayerInput(0);
    std::vector<uint8_t> image;
    {
        // A recording of the live generator's future state: any other seed.
        seedGameRandom(99);
        input->getRecorder().startRecording(nullptr, 0);
        input->getRecorder().stopRecording();
        ASSERT_TRUE(input->getRecorder().buildImage(image));
        setGameRandomState(before.data(), before.back());
    }
    ASSERT_TRUE(input->getRecorder().loadFromMemory(image.data(), image.size()));
    input->armReplay(true);
    EXPECT_NE(generatorState(), before);
    {
        TestDirector d;
        ASSERT_TRUE(d.create());
        ASSERT_TRUE(d.start());
        EXPECT_FALSE(input->isLive());
    }
    EXPECT_TRUE(input->isLive());
    EXPECT_EQ(generatorState(), before);
}

TEST_F(GameDirector, ReleaseBooksAStartedEventOnceAndAnUnstartedOneNever) {
    COperationLog* const log = getOperationLog();
    ASSERT_NE(log, nullptr);
    log->clear();
    const int32_t firstRow = log->getRowId();
    {
        TestDirector unstarted;
        ASSERT_TRUE(unstarted.create());
        unstarted.release();
    }
    EXPECT_EQ(log->getRowId(), firstRow);
    {
        TestDirector played;
        ASSERT_TRUE(played.create());
        ASSERT_TRUE(played.start());
        played.release();
        played.release();
    }
    // One row, written at once (nothing of it waits for the end of the play).
    EXPECT_EQ(log->getRowId(), firstRow + 1);
    EXPECT_EQ(log->getRecordCount(), 0u);
    log->clear();
}

TEST_F(GameDirector, SettersIgnoreViewsAndCamerasThatDoNotExist) {
    TestDirector d;
    d.setViewport(1, 1.0f, 2.0f, 3.0f, 4.0f);
    d.setViewport(2, 9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(d.getViewport(1).x, 1.0f);
    EXPECT_EQ(d.getViewport(1).w, 4.0f);
    d.setCamera(0);
    EXPECT_EQ(d.getCamera(), -1) << "the camera manager's list is empty";
    CCameraManager::deleteInstance();
}

// In a frame of its own (the framework started by the run, not by the fixture).
TEST(GameDirectorSplit, BattleViewsAreTheHalvesAndSplitScreenRunsItsHooksInOrder) {
    std::vector<std::string> calls;
    ZqVector4 views[2];
    const bool ran = zqtest::GameRun::inFrame([&] {
        CGameStatics statics;
        CGameWork::getInstance().setMode(1);
        TestDirector d;
        ASSERT_TRUE(d.create());
        views[0] = d.getViewport(0);
        views[1] = d.getViewport(1);
        d.setSplitScreen(true);
        d.render(16.0f);
        calls = d.calls;
        CCameraManager::deleteInstance();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(views[0].x, 0.0f);
    EXPECT_EQ(views[0].y, 0.0f);
    EXPECT_EQ(views[0].z, 1024.0f);
    EXPECT_EQ(views[0].w, 384.0f);
    EXPECT_EQ(views[1].y, 384.0f);
    EXPECT_EQ(views[1].w, 384.0f);
    const std::vector<std::string> expected = {"begin1", "draw", "end1",    "begin2",
                                               "draw",   "end2", "onRender"};
    EXPECT_EQ(calls, expected);
}
