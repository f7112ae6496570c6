// Whole game runs through the front-end screens: the board's keys of the players' buttons, coins,
// waits on chapters and states, checks along the way, and the sounds the run asked for.
#pragma once

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CSelectCharacter.h"
#include "dorvanex/screens/CSelectMode.h"
#include "dorvanex/screens/CSelectName.h"
#include "dorvanex/screens/CTitle.h"
#include "tests/support/GameRun.h"
#include "tests/support/RankServerCerts.h"
#include "tools/rankserver/RankServer.h"
#include "zq/platform/audio/audio.h"
#include "zq/platform/hid/hid_test.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zqtest::front_end {

// Board keys of the players' buttons 0, 1 and 2 (Q W E, I O P).
inline constexpr uint8_t KEYS[2][3] = {{0x10, 0x11, 0x12}, {0x17, 0x18, 0x19}};
inline constexpr uint32_t PRESS_FRAMES = 3;
inline constexpr int32_t TITLE = chapterNumber(ChapterId::TITLE);
inline constexpr int32_t DEMO = chapterNumber(ChapterId::DEMO_LOOP);
inline constexpr int32_t WARNING = chapterNumber(ChapterId::WARNING);
inline constexpr int32_t MODE = chapterNumber(ChapterId::SELECT_MODE);
inline constexpr int32_t CHARACTER = chapterNumber(ChapterId::SELECT_CHARACTER);
inline constexpr int32_t EVENT_SELECT = chapterNumber(ChapterId::SELECT_GAME);
inline constexpr int32_t CONTINUE = chapterNumber(ChapterId::CONTINUE);
inline constexpr int32_t UPLOAD = chapterNumber(ChapterId::UPLOAD_RESULT);
inline constexpr int32_t TOTAL = chapterNumber(ChapterId::TOTAL_RESULT);
inline constexpr int32_t GAME_OVER = chapterNumber(ChapterId::GAME_OVER);
inline constexpr int32_t THANKS = chapterNumber(ChapterId::THANKS);
inline constexpr int32_t STAFF_ROLL = chapterNumber(ChapterId::STAFF_ROLL);
inline constexpr uint32_t FRAME_MS = 16;

template <class Chapter> Chapter* current() {
    return dynamic_cast<Chapter*>(CSequenceManager::getInstance()->getCurrentTask());
}

inline int32_t currentChapter() {
    return CSequenceManager::getInstance()->getCurrentSequence();
}

// The name entry of the character select takes keys.
inline bool nameEditing() {
    const CSelectCharacter* const c = current<CSelectCharacter>();
    return c != nullptr && c->getNameEntry() != nullptr &&
           c->getNameEntry()->getState() == CSelectName::State::EDITING;
}

inline bool runs(const int32_t chapter) {
    const CSequence* const task = CSequenceManager::getInstance()->getCurrentTask();
    return currentChapter() == chapter && task != nullptr &&
           task->getPhase() == CSequence::PHASE_RUN;
}

// Sample frames of the null sink's device rate in one frame step.
inline constexpr uint32_t AUDIO_FRAMES_PER_STEP = 48000 * FRAME_MS / 1000;

// A front-end run: the sound requests logged, the sounds played in step with the frames (the
// null sink plays only what is pulled), and the steps a player takes.
class FrontEnd {
public:
    FrontEnd() { startSounds(); }
    explicit FrontEnd(const GameRun::Options& options) : run(options) { startSounds(); }
    ~FrontEnd() { CSoundManager::setRequestLog(nullptr); }
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    GameRun run;

    FrontEnd& press(const uint32_t player, const uint32_t button) {
        const uint8_t key = KEYS[player][button];
        const std::string name =
            "player " + std::to_string(player + 1) + " button " + std::to_string(button);
        run.boardKeyNow(name + " down", key, true).wait(PRESS_FRAMES);
        run.boardKeyNow(name + " up", key, false).wait(PRESS_FRAMES);
        return *this;
    }
    FrontEnd& coin(const int32_t credits) {
        run.then("a coin", [] {
            zqp::hid::test::addCoins(0, 1);
            zqtest::GameRun::boardSettle();
            return true;
        });
        run.then("the credit counts", [credits] { return CCredit::getCredits() >= credits; });
        return *this;
    }
    FrontEnd& until(const int32_t chapter) {
        run.then("chapter " + std::to_string(chapter) + " runs",
                 [chapter] { return runs(chapter); });
        return *this;
    }
    template <class Chapter, class State> FrontEnd& untilState(const State state) {
        run.then("state " + std::to_string(static_cast<int32_t>(state)), [state] {
            const Chapter* const c = current<Chapter>();
            return c != nullptr && c->getState() == state;
        });
        return *this;
    }
    FrontEnd& check(const std::string& name, std::function<void()> body) {
        run.then(name, [body] {
            body();
            return true;
        });
        return *this;
    }
    FrontEnd& wait(const uint32_t frames) {
        run.wait(frames);
        return *this;
    }
    FrontEnd& clearSounds() {
        return check("sounds cleared", [this] { m_sounds.clear(); });
    }
    // From the next frame on, the sounds stand still (held) or play on.
    void holdSounds(const bool held) { m_soundsHeld = held; }
    // Credit, start on the title, single or battle on mode select.
    FrontEnd& toCharacterSelect(const bool battle) {
        run.jumpTo(TITLE);
        coin(1);
        if (battle) {
            coin(2);
        }
        untilState<CTitle>(CTitle::State::WAITING).press(0, 1).until(MODE);
        untilState<CSelectMode>(CSelectMode::State::WAITING);
        if (battle) {
            press(0, 2).untilState<CSelectMode>(CSelectMode::State::WAITING);
        }
        return press(0, 1).until(CHARACTER);
    }
    void expectRun() {
        const std::string failure = run.run();
        EXPECT_EQ(failure, "");
    }
    size_t count(const std::u16string& name) const {
        return static_cast<size_t>(std::count(m_sounds.begin(), m_sounds.end(), name));
    }
    const std::vector<std::u16string>& sounds() const { return m_sounds; }

private:
    void startSounds() {
        CSoundManager::setRequestLog(&m_sounds);
        run.everyFrame([this] {
            if (!m_soundsHeld && ZqSdSound::m_pXAudio != nullptr) {
                std::vector<float> out(AUDIO_FRAMES_PER_STEP * 2);
                zqp::audioRender(ZqSdSound::m_pXAudio, out.data(), AUDIO_FRAMES_PER_STEP);
            }
        });
    }

    std::vector<std::u16string> m_sounds;
    bool m_soundsHeld = false;
};

// Frames of a chapter's stay, from the chapters the run saw.
inline uint32_t framesIn(const GameRun& run, const int32_t chapter) {
    const auto& seen = run.chapters();
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        if (seen[i].chapter == chapter) {
            return seen[i + 1].frame - seen[i].frame;
        }
    }
    return 0;
}

// The ranking server the game reaches: a local one keeping its state in the folder (refusing
// the words) and recording the requests, or, when up is false, an address where nothing
// listens.
inline std::unique_ptr<rankserver::RankServer>
startRankServer(const bool up, const std::string& stateDir,
                const std::vector<std::string>& refusedWords = {}) {
    std::unique_ptr<rankserver::RankServer> server;
    if (up) {
        rankserver::Options o;
        o.stateDir = withRankServerCerts(stateDir).string();
        o.refusedWords = refusedWords;
        o.recordRequests = true;
        server = std::make_unique<rankserver::RankServer>(o);
        ::setenv("DORVANEX_CA_FILE", server->caFile().c_str(), 1);
        ::setenv("DORVANEX_RANKING_SERVER", ("127.0.0.1:" + std::to_string(server->port())).c_str(),
                 1);
    } else {
        ::setenv("DORVANEX_RANKING_SERVER", "127.0.0.1:9", 1);
    }
    ::setenv("DORVANEX_CERT_DIR", ZQ_DEVCERT_DIR, 1);
    return server;
}

// On the upload screen's question: waits until the cabinet's connection check has answered
// online. On a cabinet it answers long before a play ends; turning online starts the ranking
// task afresh, which drops a request queued before. The check is a real handshake with the
// local server: while it runs each frame waits 50 ms of real time, so that the question's
// five-second limit stands for a quarter of a minute, far beyond a loaded machine's handshake.
inline void untilOnline(FrontEnd& f) {
    f.run.then("the connection check answered online", [] {
        if (isConnectionCheckDone() && isRankingServerOnline()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
    });
}

// A thin vertical line near a side of the picture: a column within 32 pixels of either edge,
// over the middle half of the rows, brighter or darker by more than 60 levels (the channels'
// sum / 3) than the columns three pixels either side of it. A band's plain edge steps from
// one side's level to the other's and is no line. "" when there is none, else where it is.
std::string thinLineNearEdges(const zqtest::Image& image);

} // namespace zqtest::front_end
