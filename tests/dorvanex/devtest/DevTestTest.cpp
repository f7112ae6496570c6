// The developer chapters (30-39) driven from the keyboard through whole game runs: the test
// menu's lines, the test games' switches, the request chapter against the ranking server tool,
// the effect viewer's path prompt, and a picture of each viewer.
#include "dorvanex/app/GameEntry.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/devtest/CDevChapter.h"
#include "dorvanex/devtest/CPathPrompt.h"
#include "dorvanex/devtest/CTestEffect.h"
#include "dorvanex/devtest/CTestInternetRanking.h"
#include "dorvanex/devtest/CTestViewers.h"
#include "dorvanex/devtest/CTestgames.h"
#include "dorvanex/devtest/CTestmenu.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/PmEngine.h"
#include "dorvanex/screens/RankingProtocol.h"
#include "dorvanex/screens/RankingTransport.h"
#include "dorvanex/screens/SPInternetRankingTask.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/HangGuard.h"
#include "tests/support/InputTestSupport.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zqtest;
using namespace zqtest::front_end;

namespace {

// SDL scancodes of the keys the developer presses.
constexpr int SC_RETURN = 40;
constexpr int SC_UP = 82;
constexpr int SC_DOWN = 81;
constexpr int SC_LEFT = 80;
constexpr int SC_RIGHT = 79;
constexpr int SC_V = 25;
constexpr int SC_TAB = 43;
constexpr int SC_BACKSPACE = 42;
constexpr int SC_LSHIFT = 225;
constexpr int SC_0 = 39;
constexpr int SC_PERIOD = 55;
constexpr int SC_SLASH = 56;

constexpr int32_t MENU = chapterNumber(ChapterId::TEST_MENU);
constexpr int32_t GAMES = chapterNumber(ChapterId::TEST_GAMES);
constexpr int32_t REQUESTS = chapterNumber(ChapterId::TEST_INTERNET_RANKING);
constexpr int32_t EFFECT = chapterNumber(ChapterId::TEST_EFFECT);

// A key tapped: down and up, each held for a few frames (the run takes a key in the frame after
// its push, once the input's thread has read it).
void tap(GameRun& run, const int scancode) {
    run.key("key " + std::to_string(scancode) + " down", scancode, true).wait(3);
    run.key("key " + std::to_string(scancode) + " up", scancode, false).wait(3);
}

// A key tapped until the game has taken it (done holds): a tap the input's polling thread
// missed on a loaded machine is tapped again, up to twenty times (a shared machine under a
// full build has been seen to miss six in a row).
void tapUntil(GameRun& run, const int scancode, std::function<bool()> done) {
    struct State {
        int frame = 0;
        int attempts = 0;
    };
    auto state = std::make_shared<State>();
    run.then("key " + std::to_string(scancode) + " taken", [state, scancode, done] {
        // The frame after a push has pumped it to the input layer: the frame waits until the
        // polling thread has read it, so the game takes it in that frame on every run. Held
        // briefly, so that it does not repeat.
        constexpr int DOWN = 0;
        constexpr int UP = 2;
        constexpr int CHECK = 6;
        constexpr int MAX_ATTEMPTS = 20;
        const int frame = state->frame++;
        if (frame == DOWN || frame == UP) {
            pushKey(static_cast<SDL_Scancode>(scancode), frame == DOWN);
        } else if (frame == DOWN + 1 || frame == UP + 1) {
            keyboardSettle();
        } else if (frame == CHECK) {
            if (done() || ++state->attempts >= MAX_ATTEMPTS) {
                return true;
            }
            state->frame = 0;
        }
        return false;
    });
}

// The SDL scancode of a lower-case letter, a digit, '.' or '/'.
int scancodeOf(const char c) {
    if (c >= 'a' && c <= 'z') {
        return 4 + (c - 'a');
    }
    if (c >= '1' && c <= '9') {
        return 30 + (c - '1');
    }
    if (c == '0') {
        return SC_0;
    }
    return c == '.' ? SC_PERIOD : SC_SLASH;
}

const std::string& promptText() {
    static const std::string none;
    const CTestEffect* const c = current<CTestEffect>();
    return c != nullptr ? c->prompt().text() : none;
}

// Types text into the effect viewer's prompt, each key until it shows; capitals with Shift.
void typeText(GameRun& run, const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        shown += c;
        if (upper) {
            run.key("shift down", SC_LSHIFT, true).wait(3);
        }
        tapUntil(run, scancodeOf(upper ? static_cast<char>(c - 'A' + 'a') : c),
                 [shown] { return promptText() == shown; });
        if (upper) {
            run.key("shift up", SC_LSHIFT, false).wait(3);
        }
    }
}

bool hasLine(const std::vector<DevLine>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const DevLine& l) { return l.text == text; });
}

size_t countContaining(const std::vector<DevLine>& lines, const std::string& part) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const DevLine& l) {
        return l.text.find(part) != std::string::npos;
    }));
}

// The effect viewer's path prompt open (or closed).
std::function<bool()> promptOpen(const bool on) {
    return [on] {
        const CTestEffect* const c = current<CTestEffect>();
        return c != nullptr && c->prompt().isOpen() == on;
    };
}

// Changes to a chapter from any other, and waits until it runs.
void goTo(FrontEnd& f, const int32_t chapter) {
    f.run.then("to " + std::to_string(chapter), [chapter] {
        CSequenceManager::getInstance()->changeSequence(chapter);
        return true;
    });
    f.until(chapter);
}

// The lines each frame draws, kept for the test.
class LineLog {
public:
    LineLog() { setDevLineLog(&lines); }
    ~LineLog() { setDevLineLog(nullptr); }
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;
    std::vector<DevLine> lines;
};

} // namespace

// --test-menu is found among the arguments (the redirect itself: CSequenceManagerTest).
TEST(DevTestMenu, TheOptionIsFoundAmongTheArguments) {
    const char* args[] = {"dorvanex", "--data", "x", "--test-menu"};
    EXPECT_TRUE(hasTestMenuOption(4, const_cast<char**>(args)));
    EXPECT_FALSE(hasTestMenuOption(3, const_cast<char**>(args)));
}

// Each menu line's Enter reaches its chapter; the lines without a chapter leave the menu
// running; Up on the first line wraps to the last.
TEST(DevTestMenu, EachLineReachesItsChapterOrLeavesTheMenuRunning) {
    struct Row {
        int32_t line;
        int32_t chapter; // -1: the menu keeps running
    };
    const Row rows[] = {{0, 9},  {1, 16}, {2, 4},   {3, 8},   {4, 11},  {5, 10},  {6, -1}, {7, 31},
                        {8, 32}, {9, -1}, {10, 34}, {11, -1}, {12, 36}, {13, 37}, {14, 38}};
    // A hundred key taps and fifteen chapter changes.
    GameRun::Options options;
    options.maxFrames = 20000;
    FrontEnd f(options);
    GameRun& run = f.run;
    run.jumpTo(MENU);
    tapUntil(run, SC_UP, [] {
        const CTestmenu* const menu = current<CTestmenu>();
        return menu != nullptr && menu->getCursor() == 14;
    });
    f.check("Up on line 0 wraps to 14", [] {
        const CTestmenu* const menu = current<CTestmenu>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getCursor(), 14);
    });
    for (const Row& row : rows) {
        const std::string name = "line " + std::to_string(row.line);
        goTo(f, MENU);
        for (int32_t i = 0; i < row.line; ++i) {
            tapUntil(run, SC_DOWN, [i] {
                const CTestmenu* const menu = current<CTestmenu>();
                return menu != nullptr && menu->getCursor() == i + 1;
            });
        }
        if (row.chapter < 0) {
            tap(run, SC_RETURN);
            f.wait(5).check(name + " stays in the menu", [row] {
                const CTestmenu* const menu = current<CTestmenu>();
                ASSERT_NE(menu, nullptr) << "line " << row.line;
                EXPECT_EQ(menu->getCursor(), row.line);
            });
        } else {
            const int32_t chapter = row.chapter;
            tapUntil(run, SC_RETURN, [chapter] { return currentChapter() == chapter; });
            run.then(name + " reaches " + std::to_string(chapter),
                     [chapter] { return currentChapter() == chapter; });
        }
    }
    f.expectRun();
}

// V switches battle play on and off; Left and Right the level; Enter starts 17 + event.
TEST(DevTestGames, BattleSwitchLevelAndEnterStartTheEvent) {
    LineLog log;
    FrontEnd f;
    GameRun& run = f.run;
    run.jumpTo(GAMES);
    const auto mode = [](const int32_t m) {
        return [m] { return CGameWork::getInstance().getMode() == m; };
    };
    const auto level = [](const uint8_t l) {
        return [l] { return CGameWork::getInstance().getLevelFlag() == l; };
    };
    const auto cursor = [](const int32_t line) {
        return [line] {
            const CTestgames* const games = current<CTestgames>();
            return games != nullptr && games->getCursor() == line;
        };
    };
    tapUntil(run, SC_V, mode(1));
    f.wait(1).check("battle on", [&log] {
        const CGameWork& work = CGameWork::getInstance();
        EXPECT_EQ(work.getMode(), 1);
        EXPECT_EQ(work.getCharacter(0), 0);
        EXPECT_EQ(work.getCharacter(1), 5);
        EXPECT_EQ(work.getModeChoice(), 2);
        EXPECT_TRUE(hasLine(log.lines, "VS MODE"));
    });
    tapUntil(run, SC_V, mode(0));
    tapUntil(run, SC_RIGHT, level(CTestgames::LEVEL_HARD));
    f.wait(1).check("battle off, level hard", [&log] {
        const CGameWork& work = CGameWork::getInstance();
        EXPECT_EQ(work.getMode(), 0);
        EXPECT_EQ(work.getCharacter(0), 0);
        EXPECT_EQ(work.getModeChoice(), 0);
        EXPECT_FALSE(hasLine(log.lines, "VS MODE"));
        EXPECT_EQ(work.getLevelFlag(), CTestgames::LEVEL_HARD);
        EXPECT_TRUE(hasLine(log.lines, "Hard"));
    });
    tapUntil(run, SC_LEFT, level(CTestgames::LEVEL_NORMAL));
    tapUntil(run, SC_UP, cursor(9));
    tapUntil(run, SC_UP, cursor(8));
    f.check("level normal, cursor wrapped", [] {
        EXPECT_EQ(CGameWork::getInstance().getLevelFlag(), CTestgames::LEVEL_NORMAL);
        const CTestgames* const games = current<CTestgames>();
        ASSERT_NE(games, nullptr);
        EXPECT_EQ(games->getCursor(), 8);
    });
    tapUntil(run, SC_RETURN,
             [] { return currentChapter() == chapterNumber(ChapterId::EVENT_TABLE_TENNIS); });
    run.then("table tennis starts",
             [] { return currentChapter() == chapterNumber(ChapterId::EVENT_TABLE_TENNIS); });
    f.check("the current event", [] { EXPECT_EQ(CGameWork::getInstance().getPlayWord(), 8); });
    f.expectRun();
}

// A server name fills its 16 bytes without a NUL: the 16 letters print, nothing beyond (the
// field is its own allocation, so that AddressSanitizer sees a read past it).
TEST(DevTestRequests, NamesAreBoundedAndAnEmptyOnePrintsStars) {
    const auto field = std::make_unique<uint8_t[]>(rankproto::TEXT_SIZE);
    std::memcpy(field.get(), "ABCDEFGHIJKLMNOP", rankproto::TEXT_SIZE);
    EXPECT_EQ(CTestInternetRanking::printableName(field.get()), "ABCDEFGHIJKLMNOP");
    std::memset(field.get(), 0, rankproto::TEXT_SIZE);
    EXPECT_EQ(CTestInternetRanking::printableName(field.get()), "***");
    std::memcpy(field.get(), "Abc", 4);
    EXPECT_EQ(CTestInternetRanking::printableName(field.get()), "Abc");
}

// The four requests by hand against the server tool, and the task handed back on leaving.
TEST(DevTestRequests, CommitGetAndTabooAgainstTheServerTool) {
    const std::filesystem::path state = processTempPath("dorvanex_devtest_requests");
    std::filesystem::remove_all(state);
    const std::unique_ptr<rankserver::RankServer> server = startRankServer(true, state.string());
    LineLog log;
    FrontEnd f;
    GameRun& run = f.run;
    // The server answers in real time, the frames run on a fixed step: a frame waiting for the
    // answer lets a little real time pass.
    const auto done = [] {
        const CTestInternetRanking* const c = current<CTestInternetRanking>();
        if (c != nullptr && !c->isWaiting()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    };
    const auto request = [&] {
        f.press(0, 1).wait(1);
        run.then("the answer", done);
        f.wait(1);
    };
    // The local server answers well within this, however long a loaded machine's sanitized TLS
    // handshake takes.
    f.check("time-out", [] { setRankingTimeout(zqtest::HANG_LIMIT_MS); });
    run.jumpTo(REQUESTS);
    f.check("the task stands aside", [] {
        auto* const task = dynamic_cast<SPInternetRankingTask*>(getRankingClient());
        ASSERT_NE(task, nullptr);
        EXPECT_FALSE(task->isActive());
        EXPECT_TRUE(task->transport().acceptUnchanged);
    });
    // Commit Score: type 1, then the start line.
    f.press(1, 2).press(0, 2);
    request();
    f.check("commit", [&log] {
        EXPECT_TRUE(hasLine(log.lines, "Commit Score: true"));
        EXPECT_TRUE(hasLine(log.lines, "Response Data:"));
        // The first entry of an empty server: first in every table.
        EXPECT_TRUE(hasLine(log.lines, "   All rank:0"));
        EXPECT_TRUE(hasLine(log.lines, "   Monthly rank:0"));
        EXPECT_TRUE(hasLine(log.lines, "   Weekly rank:0"));
        EXPECT_TRUE(hasLine(log.lines, "Requst:true IR EC:200, ZQ HTTP EC:0 Other HRRP EC:0"));
    });
    // Taboo Check until the refused word has been sent (one name in three is that word).
    f.press(0, 0).press(1, 2).press(1, 2).press(0, 2);
    bool refusedSeen = false;
    bool acceptedSeen = false;
    for (int i = 0; i < 12; ++i) {
        request();
        f.check("taboo", [&log, &refusedSeen, &acceptedSeen] {
            const CTestInternetRanking* const c = current<CTestInternetRanking>();
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(hasLine(log.lines, "Taboo Check: true"));
            const bool refused = c->getSentName() == CTestInternetRanking::refusedTestWord();
            EXPECT_TRUE(hasLine(log.lines, std::string("Response Data: Check State:") +
                                               (refused ? "false" : "true")))
                << c->getSentName();
            refusedSeen = refusedSeen || refused;
            acceptedSeen = acceptedSeen || !refused;
        });
    }
    // Get Rank, answered with an image whose first name fills its field without a NUL.
    run.then("a long name in the image", [&server] {
        std::vector<uint8_t> image = server->buildImage();
        uint8_t* const first = image.data() + rankproto::tableOffset(0, 0);
        std::memcpy(first, "ABCDEFGHIJKLMNOP", rankproto::TEXT_SIZE);
        ZqByteWriter::store<int32_t>(first + rankproto::NET_ENTRY_SCORE, 1234);
        ZqByteWriter::store<int32_t>(first + rankproto::NET_ENTRY_COUNTRY, 3);
        rankserver::Fault fault;
        fault.replaceBody = true;
        const std::vector<uint8_t> stream = rankserver::RankServer::compress(image);
        fault.body.assign(stream.begin(), stream.end());
        server->setFault(fault);
        return true;
    });
    f.press(0, 0).press(1, 0).press(0, 2);
    request();
    f.check("get", [&log, &server] {
        server->clearFault();
        EXPECT_TRUE(hasLine(log.lines, "Get Rank: true"));
        EXPECT_TRUE(hasLine(log.lines, "mini game id: 1"));
        EXPECT_TRUE(hasLine(log.lines, " 1   ABCDEFGHIJKLMNOP -  1234 - 3"));
        // Row 1 of each table is taken: the long name, and the entry committed above.
        EXPECT_EQ(countContaining(log.lines, "   *** - "), 3u * 22u);
        EXPECT_EQ(countContaining(log.lines, " - "), 3u * CTestInternetRanking::GET_ROWS);
    });
    goTo(f, MENU);
    f.check("the task is back", [] {
        auto* const task = dynamic_cast<SPInternetRankingTask*>(getRankingClient());
        ASSERT_NE(task, nullptr);
        EXPECT_TRUE(task->isActive());
        EXPECT_FALSE(task->transport().acceptUnchanged);
    });
    f.expectRun();
    if (HasFailure()) {
        for (const DevLine& l : log.lines) {
            std::cout << l.text << "\n";
        }
        for (const rankserver::Request& r : server->requests()) {
            std::cout << "request " << r.target << " " << r.body.size() << "\n";
        }
    }
    EXPECT_TRUE(refusedSeen);
    EXPECT_TRUE(acceptedSeen);
    for (const char* v : {"DORVANEX_CERT_DIR", "DORVANEX_CA_FILE", "DORVANEX_RANKING_SERVER"}) {
        ::unsetenv(v);
    }
    std::filesystem::remove_all(state);
}

// The path prompt: Tab offers the data set's effects, a typed path plays its effect at the
// origin, 0 is only a digit, and a missing file says so.
TEST(DevTestEffect, PathPromptTabTypingTestKeyAndMissingFile) {
    LineLog log;
    FrontEnd f;
    GameRun& run = f.run;
    std::vector<std::string> effects;
    run.jumpTo(EFFECT);
    // Typing is checked letter by letter: a loaded machine can hold a key past the repeat time
    // between a frame's down and the next one's up, so held keys do not repeat here.
    struct RepeatRestore {
        ~RepeatRestore() { ZqInput::setRepeatTime(ZqInput::DEFAULT_REPEAT_TIME); }
    } const restore;
    run.then("keys do not repeat", [] {
        ZqInput::setRepeatTime(60000);
        return true;
    });
    f.check("the data set's effects", [&effects] {
        effects = CPathPrompt::listFiles(".", ".eff");
        EXPECT_NE(std::find(effects.begin(), effects.end(), "TestMenu/sample.eff"), effects.end());
        ASSERT_GE(effects.size(), 1u);
    });
    const auto open = promptOpen;
    tapUntil(run, SC_RETURN, open(true));
    tapUntil(run, SC_TAB, [&effects] { return !effects.empty() && promptText() == effects[0]; });
    f.check("first Tab", [&effects] {
        const CTestEffect* const c = current<CTestEffect>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->prompt().isOpen());
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(c->prompt().text(), effects[0]);
    });
    tap(run, SC_TAB);
    f.wait(2).check("second Tab, round again", [&effects] {
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(current<CTestEffect>()->prompt().text(), effects[1 % effects.size()]);
    });
    // An empty line closes the prompt.
    constexpr size_t tabbed = sizeof("TestMenu/sample.eff") - 1;
    for (size_t i = 1; i <= tabbed; ++i) {
        tapUntil(run, SC_BACKSPACE, [i] { return promptText().size() <= tabbed - i; });
    }
    tapUntil(run, SC_RETURN, open(false));
    f.check("closed", [] { EXPECT_FALSE(current<CTestEffect>()->prompt().isOpen()); });
    // The desktop's TEST key is a digit here.
    tapUntil(run, SC_RETURN, open(true));
    typeText(run, "0");
    f.wait(30).check("0 typed, no operator menu", [] {
        const CTestEffect* const c = current<CTestEffect>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->prompt().text(), "0");
    });
    tapUntil(run, SC_BACKSPACE, [] { return promptText().empty(); });
    typeText(run, "missing.eff");
    tapUntil(run, SC_RETURN, open(false));
    run.then("the load ends", [] { return !current<CTestEffect>()->isLoading(); });
    f.check("missing", [&log] {
        const CTestEffect* const c = current<CTestEffect>();
        EXPECT_EQ(c->getMessage(), "cannot load missing.eff");
        EXPECT_TRUE(hasLine(log.lines, "cannot load missing.eff"));
        EXPECT_FALSE(c->isPlaying());
    });
    tapUntil(run, SC_RETURN, open(true));
    typeText(run, "TestMenu/sample.eff");
    tapUntil(run, SC_RETURN, open(false));
    run.then("the sample loads", [] {
        const CTestEffect* const c = current<CTestEffect>();
        return !c->isLoading() && !c->prompt().isOpen();
    });
    f.check("playing at the origin", [] {
        const CTestEffect* const c = current<CTestEffect>();
        EXPECT_EQ(c->getMessage(), "");
        ASSERT_NE(c->getEffectSet(), nullptr);
        EXPECT_TRUE(c->getEffectSet()->isLoaded());
        EXPECT_TRUE(c->isPlaying());
    });
    f.expectRun();
}

// Chapter 39 hands over to 32 once, and 32 stays; a picture of each viewer, the effect viewer's
// once the data set's sample has played for a while.
TEST(DevTestViewers, SceneHandsOverOnceAndEachViewerDraws) {
    struct Shot {
        int32_t chapter;
        const char* file;
        Image image{};
    };
    // The scene viewer: the 100 m stadium from the field, stands on both sides under the sky,
    // and its two lines of text at the top left.
    Shot shots[] = {{chapterNumber(ChapterId::TEST_SCENE), "scene"},
                    {chapterNumber(ChapterId::TEST_CAMERA), "camera"},
                    {chapterNumber(ChapterId::TEST_CHARACTER), "character"},
                    {EFFECT, "effect"}};
    // Frames from the sample's start to the picture: its one burst lives half a second and
    // fades out, so the picture catches it early, spread and still bright.
    constexpr int32_t EFFECT_FRAMES = 10;
    GameRun::Options options;
    options.draw = true;
    FrontEnd f(options);
    GameRun& run = f.run;
    run.jumpTo(MENU);
    run.then("39", [] {
        CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::TEST_SCENE_2));
        return true;
    });
    f.until(chapterNumber(ChapterId::TEST_SCENE)).wait(60).check("32 stays", [] {
        EXPECT_EQ(currentChapter(), chapterNumber(ChapterId::TEST_SCENE));
        EXPECT_EQ(CSequenceManager::getInstance()->getPreviousSequence(),
                  chapterNumber(ChapterId::TEST_SCENE_2));
    });
    for (Shot& shot : shots) {
        if (shot.chapter == chapterNumber(ChapterId::TEST_CHARACTER)) {
            // The chapter before leaves the light off: the viewer lights its athlete itself.
            run.then("the light left off", [] {
                ZqGlLight::setAmbient(0.0f, 0.0f, 0.0f, 1.0f);
                ZqGlLight::getDefaultLight()->setColor(0.0f, 0.0f, 0.0f, 1.0f);
                return true;
            });
        }
        goTo(f, shot.chapter);
        if (shot.chapter == EFFECT) {
            // The data set's only effect is the prompt's first Tab.
            tapUntil(run, SC_RETURN, promptOpen(true));
            tapUntil(run, SC_TAB, [] { return promptText() == "TestMenu/sample.eff"; });
            // The particle generator is the program's: the burst starts from a fresh program's
            // state, whatever ran before.
            run.then("fresh particle generator", [] {
                getPmEngine(CPmEffectSet::ENGINE_FRAMEWORK)
                    .setRandState(PmEngine::RandState{170, 0, 1});
                return true;
            });
            tapUntil(run, SC_RETURN, promptOpen(false));
            run.then("the sample plays", [] {
                const CTestEffect* const c = current<CTestEffect>();
                return !c->isLoading() && c->isPlaying();
            });
            f.wait(EFFECT_FRAMES);
        } else {
            f.wait(30);
        }
        run.pictureNow(shot.image);
    }
    f.expectRun();
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        EXPECT_TRUE(matchesGolden(shot.image, std::string("dorvanex/devtest/") + shot.file + ".png",
                                  2, 200));
    }
}
