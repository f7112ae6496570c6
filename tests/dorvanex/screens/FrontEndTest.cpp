// The front-end from the title to the start of an event, played through whole game runs on the
// simulated board: time-outs, credits, the choices each screen hands on to the play state, and
// the sounds a refused press makes.
#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CSelectCharacter.h"
#include "dorvanex/screens/CSelectGame.h"
#include "dorvanex/screens/CSelectMode.h"
#include "dorvanex/screens/CSelectName.h"
#include "dorvanex/screens/CTitle.h"
#include "dorvanex/screens/CWarning.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRun.h"
#include "tools/rankserver/RankServer.h"
#include "zq/platform/hid/hid_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zqtest::front_end;
using zqtest::GameRun;

const std::u16string ERROR_SOUND = u"SPCommonErrorButton.adpcm.sound";
const std::u16string OK_SOUND = u"SPCommonCursorOK.adpcm.sound";

TEST(FrontEndTitle, IdleGoesToTheDemoAndCoinsOrAStartWithoutCreditDoNot) {
    const uint32_t idleFrames = static_cast<uint32_t>(CTitle::IDLE_LIMIT_MS) / FRAME_MS;
    {
        SCOPED_TRACE("idle");
        FrontEnd f;
        f.run.jumpTo(TITLE);
        f.until(DEMO).expectRun();
        EXPECT_GE(framesIn(f.run, TITLE), idleFrames);
        EXPECT_LT(framesIn(f.run, TITLE), idleFrames + 120) << "logo and fade";
    }
    {
        SCOPED_TRACE("start without credit");
        FrontEnd f;
        f.run.jumpTo(TITLE);
        f.untilState<CTitle>(CTitle::State::WAITING).press(0, 1).until(DEMO).expectRun();
        EXPECT_EQ(f.count(ERROR_SOUND) + f.count(OK_SOUND), 0u);
        EXPECT_GE(framesIn(f.run, TITLE), idleFrames);
    }
    {
        SCOPED_TRACE("coins every 5 s");
        FrontEnd f;
        f.run.jumpTo(TITLE);
        for (int32_t i = 1; i <= 3; ++i) {
            f.run.wait(300);
            f.coin(i);
        }
        f.check("still the title", [] {
             EXPECT_EQ(currentChapter(), TITLE);
             EXPECT_EQ(CCredit::getCredits(), 3);
         }).expectRun();
    }
}

uint8_t selectionLamps() {
    const CSPLCTask* const task = getLampTask();
    uint8_t lit = 0;
    for (uint32_t i = 0; i < 6; ++i) {
        if (task != nullptr &&
            (task->getWantedOutput() & (1u << CSPLCTask::lampBit(29 + i))) != 0) {
            lit |= static_cast<uint8_t>(1u << i);
        }
    }
    return lit;
}

TEST(FrontEndModeSelect, BattleNeedsTwoCreditsAndTakesThemLampsFollowTheMode) {
    FrontEnd f;
    f.run.jumpTo(TITLE);
    f.coin(1).untilState<CTitle>(CTitle::State::WAITING).press(0, 1).until(MODE);
    f.untilState<CSelectMode>(CSelectMode::State::WAITING);
    f.check("single lamps", [] { EXPECT_EQ(selectionLamps() & 0x07, 0x07); });
    f.press(0, 2).untilState<CSelectMode>(CSelectMode::State::WAITING);
    f.check("battle lamps", [] {
        EXPECT_EQ(current<CSelectMode>()->getSelection(), CSelectMode::BATTLE);
        EXPECT_EQ(selectionLamps(), 0x3F);
    });
    f.clearSounds().press(0, 1).wait(10);
    f.check("one credit: only the error sound", [&f] {
        EXPECT_EQ(f.sounds(), std::vector<std::u16string>{ERROR_SOUND});
        EXPECT_EQ(currentChapter(), MODE);
        EXPECT_EQ(CCredit::getCredits(), 1);
    });
    f.coin(2).untilState<CSelectMode>(CSelectMode::State::WAITING).press(1, 1).until(CHARACTER);
    f.check("the battle price", [] {
        EXPECT_EQ(CCredit::getCredits(), 0);
        EXPECT_TRUE(CGameWork::getInstance().isBattleMode());
    });
    f.expectRun();
}

TEST(FrontEndModeSelect, OncePlayerTwoHasJoinedTheModeStays) {
    FrontEnd f;
    f.run.jumpTo(TITLE);
    f.coin(1).untilState<CTitle>(CTitle::State::WAITING).press(0, 1).until(MODE);
    f.untilState<CSelectMode>(CSelectMode::State::WAITING);
    f.check("player 2 joins", [] { CGameWork::getInstance().setEntryState(1, 1); });
    f.press(0, 2).press(1, 0).wait(10);
    f.check("still single", [] {
        EXPECT_EQ(current<CSelectMode>()->getSelection(), CSelectMode::SINGLE);
        EXPECT_EQ(current<CSelectMode>()->getState(), CSelectMode::State::WAITING);
    });
    f.expectRun();
}

TEST(FrontEndModeSelect, ThirtySecondsIdleGoBackToTheWarningWithTheTimeOutFlag) {
    FrontEnd f;
    f.run.jumpTo(TITLE);
    f.coin(1).untilState<CTitle>(CTitle::State::WAITING).press(0, 1).until(MODE);
    f.until(WARNING).check("time-out flag, nothing taken", [] {
        EXPECT_EQ(CGameWork::getInstance().getModeByte(), 1);
        EXPECT_EQ(CCredit::getCredits(), 1);
    });
    f.expectRun();
    EXPECT_GE(framesIn(f.run, MODE), 30000u / FRAME_MS);
}

TEST(FrontEndCharacterSelect, BattleCursorsSkipEachOtherAndTheLimitChooses) {
    FrontEnd f;
    f.toCharacterSelect(true);
    f.untilState<CSelectCharacter>(CSelectCharacter::State::CHOOSING).wait(10);
    f.check("start slots", [] {
        EXPECT_EQ(current<CSelectCharacter>()->getCursor(0), 0);
        EXPECT_EQ(current<CSelectCharacter>()->getCursor(1), 5);
    });
    // Player 2 walks back from slot 5 to 1; the next step skips player 1's slot 0.
    for (int i = 0; i < 5; ++i) {
        f.press(1, 0).wait(10);
    }
    f.check("skipped", [] { EXPECT_EQ(current<CSelectCharacter>()->getCursor(1), 9); });
    f.press(0, 2).wait(10);
    f.check("player 1 moved on", [] { EXPECT_EQ(current<CSelectCharacter>()->getCursor(0), 1); });
    f.until(EVENT_SELECT).check("the cursors' characters", [] {
        EXPECT_EQ(CGameWork::getInstance().getCharacter(0), CSelectCharacter::SLOT_CHARACTERS[1]);
        EXPECT_EQ(CGameWork::getInstance().getCharacter(1), CSelectCharacter::SLOT_CHARACTERS[9]);
    });
    f.expectRun();
    EXPECT_GE(framesIn(f.run, CHARACTER), 30000u / FRAME_MS);
}

// The name entry: its keys, network ranking and the server's answer, and what ends in the play
// state. Keys: n next code (button 0), p previous code (button 2), d decide (button 1), r a
// decide once the refusal shows, w the 30 s limit.
enum class Server { NONE, ACCEPTS, REFUSES, DOWN };
struct NameRow {
    int line;
    std::string keys;
    Server server;
    // The play state's name and name-entry result (3: untouched), or "" while still editing.
    const char* name;
    int32_t result;
    size_t errorSounds;
};

// Keys that enter a letter on a slot showing the blank: n to A, then n up to the letter, d.
std::string letter(const char c) {
    return std::string(static_cast<size_t>(c - 'A' + 1), 'n') + "d";
}

std::vector<NameRow> nameRows() {
    // "A" is already under the cursor on the first slot.
    const std::string fiveA = "d" + letter('A') + letter('A') + letter('A') + letter('A');
    // A locally refused word, ended with END (the blank's previous code).
    const std::string poo = std::string(15, 'n') + "d" + letter('O') + letter('O') + "pd";
    return {
        {__LINE__, "ppd", Server::NONE, "", 3, 1},
        {__LINE__, "pppd", Server::NONE, "", 3, 1},
        {__LINE__, fiveA, Server::NONE, "AAAAA", 3, 0},
        {__LINE__, "w", Server::NONE, "GUEST", 3, 0},
        {__LINE__, poo + "rd", Server::NONE, "GUEST", 3, 2},
        {__LINE__, fiveA, Server::ACCEPTS, "AAAAA", 0, 0},
        // Refused when full: the last slot is entered again.
        {__LINE__, fiveA + "r" + letter('A'), Server::REFUSES, "GUEST", 2, 2},
        {__LINE__, fiveA, Server::DOWN, "GUEST", 1, 1},
    };
}

TEST(FrontEndNameEntry, KeysSettingAndServerGiveThePlayStateName) {
    const std::filesystem::path state = processTempPath("dorvanex_name_entry_server");
    for (const NameRow& row : nameRows()) {
        SCOPED_TRACE(row.line);
        std::filesystem::remove_all(state);
        const std::unique_ptr<rankserver::RankServer> server = startRankServer(
            row.server == Server::ACCEPTS || row.server == Server::REFUSES, state.string(),
            row.server == Server::REFUSES ? std::vector<std::string>{"AAAAA"}
                                          : std::vector<std::string>{});
        FrontEnd f;
        const bool network = row.server != Server::NONE;
        // A server that is up answers well within a time-out a loaded machine's sanitized TLS
        // handshake cannot reach; the one that is down refuses the connection at once.
        const uint32_t timeoutMs = server ? 20000 : 2000;
        f.check("network ranking", [network, timeoutMs] {
            CGameSettings::getInstance()->setValue(GameSetting::NETWORK_RANKING, network ? 1 : 0);
            setRankingTimeout(timeoutMs);
        });
        f.toCharacterSelect(false);
        f.untilState<CSelectCharacter>(CSelectCharacter::State::CHOOSING).wait(10).press(0, 1);
        f.untilState<CSelectCharacter>(CSelectCharacter::State::NAME_ENTRY);
        const auto editing = [] {
            const CSelectCharacter* const c = current<CSelectCharacter>();
            return c != nullptr && c->getNameEntry() != nullptr &&
                   c->getNameEntry()->getState() == CSelectName::State::EDITING;
        };
        f.run.then("editing", editing);
        // With a server up, the name is sent once the cabinet's connection check has answered
        // online, as on a cabinet long before a player names himself: turning online starts
        // the ranking task afresh and drops a check sent before.
        if (row.server == Server::ACCEPTS || row.server == Server::REFUSES) {
            untilOnline(f);
        }
        // The server's answer comes from the request thread in real time while frames run at
        // full speed: frames pace themselves while the name is being checked, so that a loaded
        // machine does not spend the frame budget before the thread has run (the budget left
        // after a row's own few hundred frames holds two checks of the whole time-out).
        const auto answered = [] {
            const CSelectCharacter* const c = current<CSelectCharacter>();
            if (c != nullptr && c->getNameEntry() != nullptr &&
                (c->getNameEntry()->getState() == CSelectName::State::CHECKING ||
                 c->getNameEntry()->getState() == CSelectName::State::ACCEPTED)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            }
            return true;
        };
        f.clearSounds();
        for (const char k : row.keys) {
            switch (k) {
            case 'n':
                f.press(0, 0).run.then("editing", editing);
                break;
            case 'p':
                f.press(0, 2).run.then("editing", editing);
                break;
            case 'd':
                f.press(0, 1).wait(4);
                break;
            case 'r':
                f.run.then("the server's answer", answered).then("refused", [] {
                    const CSelectCharacter* const c = current<CSelectCharacter>();
                    return c != nullptr && c->getNameEntry() != nullptr &&
                           c->getNameEntry()->getState() == CSelectName::State::REFUSED;
                });
                f.wait(30).press(0, 1).run.then("editing", editing);
                break;
            case 'w':
                f.wait(static_cast<uint32_t>(CSelectName::LIMIT_SECONDS * 1000 / FRAME_MS));
                break;
            default:
                break;
            }
        }
        if (row.name[0] == 0) {
            f.wait(20).check("still editing", [] {
                const CSelectCharacter* const c = current<CSelectCharacter>();
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->getNameEntry()->getState(), CSelectName::State::EDITING);
                EXPECT_EQ(c->getNameEntry()->getSlot(), 0);
            });
        } else {
            f.run.then("the server's answer", answered);
            f.until(EVENT_SELECT).check("the play state's name", [&row] {
                EXPECT_EQ(std::string(CGameWork::getInstance().getName(), 5), row.name);
                EXPECT_EQ(CGameWork::getInstance().getNameEntryResult(), row.result);
            });
        }
        f.expectRun();
        EXPECT_EQ(f.count(ERROR_SOUND), row.errorSounds);
        for (const char* v : {"DORVANEX_CERT_DIR", "DORVANEX_CA_FILE", "DORVANEX_RANKING_SERVER"}) {
            ::unsetenv(v);
        }
    }
    std::filesystem::remove_all(state);
}

// Event select: the events marked played before it opens, the presses and the event started.
TEST(FrontEndEventSelect, PlayedEventsAreSkippedAndTheLimitOrDecideStartsTheCursorsEvent) {
    struct Row {
        int line;
        std::vector<uint32_t> played;
        // n next, p previous, d decide, w the limit.
        const char* keys;
        std::vector<int32_t> cursorEvents;
        int32_t started;
    };
    std::vector<uint32_t> allButJavelin;
    for (uint32_t e = 0; e < 10; ++e) {
        if (e != 3) {
            allButJavelin.push_back(e);
        }
    }
    const Row rows[] = {
        // Slots show 0 2 5 6 1 7 3 4 8 9: long jump (2) and fencing (9) played.
        {__LINE__, {2, 9}, "nppd", {5, 0, 8}, 8},
        {__LINE__, {}, "w", {}, 0},
        {__LINE__, allButJavelin, "npd", {3, 3}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        FrontEnd f;
        f.check("played events", [&row] {
            CGameWork::getInstance().resetSession();
            for (const uint32_t e : row.played) {
                CGameWork::getInstance().storeEventResult(e, 0, 1, 1.0f, 1, 0, 0);
            }
        });
        f.run.jumpTo(EVENT_SELECT);
        f.untilState<CSelectGame>(CSelectGame::State::WAITING);
        size_t moves = 0;
        for (const char* k = row.keys; *k != 0; ++k) {
            if (*k == 'w') {
                f.wait(static_cast<uint32_t>(CSelectGame::LIMIT_SECONDS * 1000 / FRAME_MS));
                continue;
            }
            f.press(0, *k == 'n' ? 0 : *k == 'p' ? 2 : 1);
            if (*k == 'd') {
                continue;
            }
            f.untilState<CSelectGame>(CSelectGame::State::WAITING);
            const int32_t expected = row.cursorEvents[moves++];
            f.check("cursor",
                    [expected] { EXPECT_EQ(current<CSelectGame>()->getCursorEvent(), expected); });
        }
        f.until(FIRST_EVENT_CHAPTER + row.started).expectRun();
    }
}

// A press while the wheel stops on its target (its last sub-step) is not lost: the wheel
// carries on from the target.
TEST(FrontEndEventSelect, APressWhileTheWheelStopsCarriesOnFromTheTarget) {
    FrontEnd f;
    f.run.jumpTo(EVENT_SELECT);
    f.untilState<CSelectGame>(CSelectGame::State::WAITING);
    f.press(0, 0);
    f.run.then("stopping on the next slot", [] {
        const CSelectGame* const g = current<CSelectGame>();
        return g != nullptr && g->getState() == CSelectGame::State::MOVING_NEXT &&
               g->getCursor() == 1;
    });
    f.press(0, 0);
    f.untilState<CSelectGame>(CSelectGame::State::WAITING);
    f.check("two slots on", [] { EXPECT_EQ(current<CSelectGame>()->getCursor(), 2); });
    f.expectRun();
}

// The wheel's countdown ends with the choice: weight lifting, whose heads-up draws the shared
// counter, shows none through its introduction and standings, only its own 10 s for the weight
// choice. The wheel shows its counter again the next time it starts.
TEST(FrontEndEventSelect, TheChosenEventShowsNoCountdownUntilItsOwn) {
    constexpr uint32_t LIFTING = 7;
    FrontEnd f;
    f.check("every event but weight lifting played", [] {
        CGameWork::getInstance().resetSession();
        for (uint32_t e = 0; e < 10; ++e) {
            if (e != LIFTING) {
                CGameWork::getInstance().storeEventResult(e, 0, 1, 1.0f, 1, 0, 0);
            }
        }
    });
    f.run.jumpTo(EVENT_SELECT);
    f.untilState<CSelectGame>(CSelectGame::State::WAITING);
    f.check("the wheel's counter shows", [] {
        const CLimitTimer* const timer = getLimitTimer();
        EXPECT_TRUE(timer->isShown() && timer->isVisible() && timer->isRunning());
    });
    f.wait(60).press(0, 1).until(FIRST_EVENT_CHAPTER + static_cast<int32_t>(LIFTING));
    uint32_t before = 0;
    uint32_t drawn = 0;
    uint32_t running = 0;
    f.run.then("the weight choice", [&] {
        const CWLDirector* const d = current<CWLDirector>();
        if (d != nullptr && d->getState() >= lifting::DirectorState::CHOICE) {
            return true;
        }
        const CLimitTimer* const timer = getLimitTimer();
        ++before;
        drawn += timer->isShown() && timer->isVisible() ? 1 : 0;
        running += timer->isRunning() ? 1 : 0;
        return false;
    });
    f.check("the weight choice's own counter", [] {
        const CLimitTimer* const timer = getLimitTimer();
        EXPECT_TRUE(timer->isShown() && timer->isVisible() && timer->isRunning());
        EXPECT_GE(timer->getSeconds(), 10);
    });
    f.expectRun();
    EXPECT_GT(before, 300u) << "the introduction and the standings were watched";
    EXPECT_EQ(drawn, 0u) << "frames with the wheel's counter drawn before the weight choice";
    EXPECT_EQ(running, 0u);
}

// After a move the wheel waits again once the new event's name has been announced: its title
// sound (20 ms in the data set) ends, not the wheel's stop layer. Played in step with the frames
// it ends within two frames; held, the wheel keeps stopping long after its layer has ended.
TEST(FrontEndEventSelect, TheWheelWaitsAgainWhenTheTitleSoundEnds) {
    const std::u16string LONG_JUMP = u"SPCommonLongJump.adpcm.sound";
    const auto stopping = [] {
        const CSelectGame* const g = current<CSelectGame>();
        return g != nullptr && g->getState() == CSelectGame::State::MOVING_NEXT &&
               g->getCursor() == 1;
    };
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "sound held" : "sound played");
        FrontEnd f;
        uint32_t announced = 0;
        uint32_t waiting = 0;
        uint32_t frame = 0;
        f.run.everyFrame([&frame] { ++frame; });
        f.run.jumpTo(EVENT_SELECT);
        f.untilState<CSelectGame>(CSelectGame::State::WAITING);
        f.clearSounds().press(0, 0);
        f.run.then("the long jump is announced", [&] {
            announced = frame;
            // Held once the sound has started: it stays half played.
            f.holdSounds(held && f.count(LONG_JUMP) > 0);
            return f.count(LONG_JUMP) > 0;
        });
        if (held) {
            f.wait(120).check("still stopping on the long jump", [&] {
                EXPECT_TRUE(stopping());
                announced = frame;
                f.holdSounds(false);
            });
        }
        f.untilState<CSelectGame>(CSelectGame::State::WAITING);
        f.check("back on the wheel", [&] { waiting = frame; });
        f.expectRun();
        EXPECT_LE(waiting - announced, 3u);
    }
}

// Holding a wheel's button moves the wheel again and again: the input's key repeat (after
// 300 ms of frame time) counts as a press on the name wheel and on the event wheel.
TEST(FrontEndWheels, AHeldButtonKeepsTheWheelTurning) {
    struct Hold {
        uint32_t frames = 0;
        int32_t last = -1;
        int moves = 0;
        // Called each frame with the wheel's position; true after 60 frames (0.96 s).
        bool step(const int32_t position) {
            if (frames++ == 0) {
                last = position;
            }
            moves += position != last ? 1 : 0;
            last = position;
            return frames >= 60;
        }
    };
    Hold name;
    Hold wheel;
    FrontEnd f;
    f.toCharacterSelect(false);
    f.untilState<CSelectCharacter>(CSelectCharacter::State::CHOOSING).wait(10).press(0, 1);
    f.untilState<CSelectCharacter>(CSelectCharacter::State::NAME_ENTRY);
    f.run.then("editing", nameEditing);
    f.run.boardKeyNow("next held", KEYS[0][0], true);
    f.run.then("the name wheel turns", [&name] {
        const CSelectCharacter* const c = current<CSelectCharacter>();
        if (c == nullptr || c->getNameEntry() == nullptr) {
            ADD_FAILURE() << "the name entry left for chapter " << currentChapter() << " after "
                          << name.frames << " frames, " << name.moves << " moves";
            return true;
        }
        return name.step(c->getNameEntry()->getCode(0));
    });
    f.run.boardKeyNow("next released", KEYS[0][0], false);
    // Fixed-step frames make the count exact: the press, then the key repeat's steps.
    f.check("six letters", [&name] { EXPECT_EQ(name.moves, 6); });
    f.expectRun();

    FrontEnd g;
    g.run.jumpTo(EVENT_SELECT);
    g.untilState<CSelectGame>(CSelectGame::State::WAITING);
    g.run.boardKeyNow("next held", KEYS[0][0], true);
    g.run.then("the event wheel turns", [&wheel] {
        const CSelectGame* const g = current<CSelectGame>();
        if (g == nullptr) {
            ADD_FAILURE() << "the event select left for chapter " << currentChapter();
            return true;
        }
        return wheel.step(g->getCursor());
    });
    g.run.boardKeyNow("next released", KEYS[0][0], false);
    g.check("four events", [&wheel] { EXPECT_EQ(wheel.moves, 4); });
    g.expectRun();
}

// What a player sees on each screen, as presented, against the stored pictures.
TEST(FrontEndPictures, EachScreenReads) {
    struct Shot {
        const char* file;
        zqtest::Image image{};
    };
    Shot shots[] = {{"warning"},      {"maker"},           {"title"},
                    {"title_credit"}, {"mode_single"},     {"mode_battle"},
                    {"name_ab"},      {"event_long_jump"}, {"loading_long_jump"}};
    {
        FrontEnd f;
        f.run.jumpTo(WARNING);
        f.untilState<CWarning>(CWarning::State::WARNING).wait(5);
        f.run.pictureNow(shots[0].image);
        f.untilState<CWarning>(CWarning::State::MAKER).wait(5);
        f.run.pictureNow(shots[1].image);
        f.until(TITLE).untilState<CTitle>(CTitle::State::WAITING).wait(10);
        // The gold logo, the panel's "10 EVENTS - 1 OR 2 PLAYERS" (drawn through its render
        // target) and INSERT COIN over the blue ramp.
        f.run.pictureNow(shots[2].image);
        f.coin(1).wait(10);
        // The credit line labelled: LOCAL, CREDIT beside 1, COIN beside 0'1.
        f.run.pictureNow(shots[3].image);
        f.press(0, 1).until(MODE).untilState<CSelectMode>(CSelectMode::State::WAITING).wait(30);
        // SELECT MODE over the blue ground between the two edge bands, SINGLE lit with PLAYER 1
        // READY under it, the limit timer at the top right.
        f.run.pictureNow(shots[4].image);
        f.press(0, 2).untilState<CSelectMode>(CSelectMode::State::WAITING).wait(30);
        // The same ground, BATTLE lit, NEED 1 CREDIT under both.
        f.run.pictureNow(shots[5].image);
        f.press(0, 0).untilState<CSelectMode>(CSelectMode::State::WAITING).wait(30);
        f.press(0, 1).until(CHARACTER);
        f.untilState<CSelectCharacter>(CSelectCharacter::State::CHOOSING).wait(10);
        f.press(0, 2).press(0, 2).press(0, 2).wait(10).press(0, 1);
        f.untilState<CSelectCharacter>(CSelectCharacter::State::NAME_ENTRY).wait(40);
        // A, then B on the second slot.
        f.press(0, 1).wait(20).press(0, 0).wait(10).press(0, 0).wait(20);
        // The wheel between the cards and the credit line: A and B entered with their
        // neighbours, the slots not reached yet empty (no BACK or END rows over them); the
        // cards and ENTER YOUR NAME over the green ground between the edge bands.
        f.run.pictureNow(shots[6].image);
        f.expectRun();
    }
    {
        FrontEnd f;
        f.run.jumpTo(EVENT_SELECT);
        // While the wheel comes in (the screen's own ground and caption not shown yet) the
        // background's ground and title stand behind it, not a black screen.
        zqtest::Image entry;
        f.untilState<CSelectGame>(CSelectGame::State::WHEEL_IN).wait(5);
        f.run.pictureNow(entry);
        f.check("the entry", [&entry] {
            EXPECT_TRUE(zqtest::notMostlyOneColour(entry, "event select entry", 0.5));
            EXPECT_EQ(thinLineNearEdges(entry), "");
        });
        f.untilState<CSelectGame>(CSelectGame::State::WAITING).press(0, 0);
        f.untilState<CSelectGame>(CSelectGame::State::WAITING).wait(10);
        // SELECT EVENT over its ground, the wheel with LONG JUMP in the cursor, PICK and GO!.
        f.run.pictureNow(shots[7].image);
        f.press(0, 1).run.then("the long jump loads",
                               [] { return currentChapter() == FIRST_EVENT_CHAPTER + 2; });
        f.wait(2);
        f.run.pictureNow(shots[8].image);
        f.expectRun();
    }
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        EXPECT_TRUE(zqtest::matchesGolden(
            shot.image, std::string("dorvanex/screens/") + shot.file + ".png", 2, 200));
        // The menus' edges: no stray line down a side.
        EXPECT_EQ(thinLineNearEdges(shot.image), "");
    }
}

// Without the title's archive the file error is pending, and the title still leads on.
TEST(FrontEndTitle, WithoutItsArchiveTheTitleStillGoesOn) {
    const std::filesystem::path data = processTempPath("dorvanex_front_end_no_title");
    std::filesystem::remove_all(data);
    std::filesystem::copy(GameRun::builtDataFolder(), data,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(std::filesystem::remove(data / "Arc" / "Title.arc"));
    GameRun::Options options;
    options.dataFolder = data.string();
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start ? "start" : "idle");
        FrontEnd f(options);
        f.run.jumpTo(TITLE);
        f.untilState<CTitle>(CTitle::State::WAITING).check("file error pending", [] {
            EXPECT_EQ(CDekaErrorManager::getInstance().getCurrent(),
                      CSequenceManager::FILE_BROKEN_ERROR_ROW);
        });
        if (start) {
            f.coin(1).press(0, 1).until(MODE);
        } else {
            f.until(DEMO);
        }
        f.expectRun();
    }
    std::filesystem::remove_all(data);
}

} // namespace
