// The record board's, the offline notice's and the event panel's states over the generated
// layouts 50, 58 and 60 (no textures, no device: the layers play, nothing is drawn): the
// board's intro, hold and outro with the time limit and player 1's buttons (replayed through
// the input wrappers), the notice's cycle as the server goes away and comes back, the gauge
// frames and marker, the ticket slots and the ticket move, and what happens without layers.
#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/play/CGameWork.h"
#include "tests/support/GameRun.h"
#include "tools/dataset/DataSetHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One 60 Hz frame in milliseconds; runBoard and the loops below step by it.
constexpr float FRAME_MS = 1000.0f / 60.0f;

// A generated layout without textures; released with the test.
class Layout {
public:
    // Builds the generated member for the row and loads it with CDldFile::create; the tests pass
    // get() to the objects' create or start.
    explicit Layout(const uint32_t row) {
        const std::vector<uint8_t> image = zqds::makeHudMember(row);
        m_file = CDldFile::create(image.data(), image.size());
    }
    // dldRelease at the end of the scope, after the objects using the file are gone.
    ~Layout() { dldRelease(m_file); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    CDldFile* get() const { return m_file; }

private:
    CDldFile* m_file = nullptr;
};

// A layout that fails its checks: it loads, and has no layers or cells.
CDldFile* makeBrokenLayout() {
    // Sixteen bytes with only the first three set: create returns a file, which then has no layers
    // or cells.
    const uint8_t junk[16] = {1, 2, 3};
    return CDldFile::create(junk, sizeof(junk));
}

// The play state of one credit: mode, tickets, no recording.
void setPlay(const int32_t mode, const int32_t tickets) {
    // The ticket and mode state is shared, so tests that change it reset it to mode 0 with three
    // tickets before they return.
    CGameWork& work = CGameWork::getInstance();
    work.setDemo(true);
    work.setMode(mode);
    work.setTicketsPerCredit(tickets);
    work.resetTickets();
}

// Runs the board frame by frame until it stops (at most `limit` frames); the frames it ran.
// readInput: player 1's press among the frame's buttons, read once a frame as the events do,
// is handed to the board.
int32_t runBoard(CRankBoard& board, const int32_t limit, const bool readInput = true) {
    // The count includes the frame whose update returned false: a board that stops on its 31st
    // update returns 31.
    int32_t frames = 0;
    EventButtons buttons;
    while (frames < limit) {
        // The manager is updated before the read so buttons holds this frame's state.
        CInputManager::getInstance()->update(FRAME_MS);
        buttons.read();
        ++frames;
        if (!board.update(FRAME_MS, readInput && buttons.anyOf(0))) {
            break;
        }
    }
    return frames;
}

// The fourth record's 0.0 shows as "--.--", which getRow(3) is checked for.
const CRankRecord RECORDS[4] = {{0, 1, 8.12f}, {4, 3, 7.95f}, {4, 5, 7.80f}, {4, 10, 0.0f}};

TEST(RankBoard, PlaysIntroHoldAndOutroAndLeavesTheHoldAtTheTimeLimit) {
    const zqtest::GameServices game{0};
    Layout layout(58);
    CRankBoard board(2, 1000.0f, nullptr, 0);
    ASSERT_TRUE(board.createElementList());
    board.start(true, layout.get());
    ASSERT_NE(board.getLayer(), nullptr);
    EXPECT_EQ(board.getState(), CRankBoard::State::Idle);
    board.show();
    // With no records, show leaves the board Idle and update reports it stopped.
    EXPECT_EQ(board.getState(), CRankBoard::State::Idle) << "no records: nothing to show";
    EXPECT_FALSE(board.update(FRAME_MS, false));

    board.setRecords(RECORDS, 4);
    board.show();
    EXPECT_EQ(board.getState(), CRankBoard::State::Intro);
    // Layers 6, 7 and 8 are the intro, hold and outro.
    EXPECT_EQ(board.getLayer()->getIndex(), 6u);
    EXPECT_STREQ(board.getRow(0).getText(), "08.12");
    EXPECT_STREQ(board.getRow(3).getText(), "--.--");
    // The intro stops on its last frame (20 frames), then the hold loops past its 60 frames.
    int32_t frames = 0;
    while (board.getState() == CRankBoard::State::Intro && frames < 100) {
        EXPECT_TRUE(board.update(FRAME_MS, false));
        ++frames;
    }
    // The intro's 20 frames, allowing one either way for where it stops.
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    EXPECT_EQ(board.getLayer()->getIndex(), 7u);
    // 1,000 ms from show: the hold ends by the limit, about 40 frames after the intro.
    while (board.getState() == CRankBoard::State::Hold && frames < 200) {
        EXPECT_EQ(board.getLayer()->getState(), CDldLayer::STATE_PLAYING);
        EXPECT_TRUE(board.update(FRAME_MS, false));
        ++frames;
    }
    // Counts from show: 1000 ms / 16.67 = 60 frames in intro and hold together.
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(board.getState(), CRankBoard::State::Outro);
    EXPECT_EQ(board.getLayer()->getIndex(), 8u);
    const int32_t outro = runBoard(board, 100, false);
    EXPECT_NEAR(outro, 20, 1);
    EXPECT_EQ(board.getState(), CRankBoard::State::Idle);
    EXPECT_TRUE(board.getLayer()->isEnd()) << "the outro stops and hides";
    // After the outro, the data and rows are cleared.
    EXPECT_FALSE(board.hasData());
    EXPECT_FALSE(board.areRowsPlaced());
}

TEST(RankBoard, PlayerOnesButtonsEndTheHoldAtOnce) {
    const zqtest::GameServices game{0};
    Layout layout(58);
    for (const uint32_t button : {0u, 1u, 2u}) {
        SCOPED_TRACE(button);
        // Player 1 presses the button half a second in, inside a long hold.
        const std::string script = "seed 1\nframes 300*16\nbuttons 0 1 2\non 600 " +
                                   std::to_string(button) + "\noff 700 " + std::to_string(button) +
                                   "\n";
        btnfmt::Recording recording;
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(btnw::parse(script, recording, &error)) << error;
        ASSERT_TRUE(btnw::build(recording, image, &error)) << error;
        CPlayerInput* const input = CInputManager::getInstance()->getPlayerInput(0);
        // Player 1's recorder takes the built recording from memory and replays it, so
        // CInputManager reports the scripted press.
        ASSERT_TRUE(input->getRecorder().loadFromMemory(image.data(), image.size()));
        input->startReplay(false);

        CRankBoard board(2, 60000.0f, RECORDS, 4);
        board.setRecords(RECORDS, 4);
        ASSERT_TRUE(board.createElementList());
        board.start(true, layout.get());
        board.show();
        int32_t frames = 0;
        EventButtons buttons;
        while (board.getState() != CRankBoard::State::Outro && frames < 200) {
            // 16 ms steps match the recording's frames, so the press arrives near frame 600 / 16 =
            // 37.5.
            CInputManager::getInstance()->update(16.0f);
            buttons.read();
            board.update(16.0f, buttons.anyOf(0));
            ++frames;
        }
        input->stopReplay();
        EXPECT_EQ(board.getState(), CRankBoard::State::Outro);
        // Within two frames of the 600 ms press, long before the 60,000 ms limit.
        EXPECT_NEAR(frames * 16, 600, 32);
    }
    // Resets the input manager so the replay cannot reach later tests.
    CInputManager::deleteInstance();
}

TEST(RankBoard, WithoutItsLayerStillFinishesAfterTheHold) {
    const zqtest::GameServices game{0};
    CDldFile* broken = makeBrokenLayout();
    CRankBoard board(3, 500.0f, RECORDS, 4);
    board.setRecords(RECORDS, 4);
    ASSERT_TRUE(board.createElementList());
    board.start(false, broken);
    // With no layer, the rows are not created either, yet show and update still run.
    EXPECT_EQ(board.getLayer(), nullptr);
    EXPECT_FALSE(board.getRow(0).isCreated());
    board.show();
    const int32_t frames = runBoard(board, 1000, false);
    // 500 / 16.67 = 30 frames of hold, plus the one whose update returns false.
    EXPECT_NEAR(frames, 31, 2) << "500 ms of hold, no intro or outro to wait for";
    EXPECT_EQ(board.getState(), CRankBoard::State::Idle);
    dldRelease(broken);
}

bool g_online = false;
bool online() {
    return g_online;
}

TEST(OfflineNotice, CyclesAsTheServerGoesAwayAndComesBack) {
    const zqtest::GameServices game{0};
    Layout layout(60);
    COfflineNotice notice(&online);
    ASSERT_TRUE(notice.create(layout.get()));
    CGameWork::getInstance().setOfflineWord(2);
    g_online = false;
    // Starts with the state before any update and records only changes, so a state held for many
    // frames appears once.
    std::vector<int32_t> states = {static_cast<int32_t>(notice.getState())};
    const auto run = [&](const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            notice.update(FRAME_MS);
            const int32_t s = static_cast<int32_t>(notice.getState());
            if (s != states.back()) {
                states.push_back(s);
            }
        }
    };
    run(30);
    // With word 2 the notice does not leave state 0 in 30 frames.
    EXPECT_EQ(states, (std::vector<int32_t>{0})) << "network ranking off: no banner";
    CGameWork::getInstance().setOfflineWord(1);
    run(120);
    // Word 1 with the query false passes states 1 and 2 into 3 within 120 frames, where layer 2
    // loops.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(notice.getLayer()->getIndex(), 2u);
    EXPECT_EQ(notice.getLayer()->getState(), CDldLayer::STATE_PLAYING) << "the blink loops";
    g_online = true;
    run(60);
    // Once the query turns true, the notice goes through 5 and 4 back to 0 within 60 frames, and
    // layer 3 plays to its end.
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 5, 4, 0}));
    EXPECT_EQ(notice.getLayer()->getIndex(), 3u);
    EXPECT_TRUE(notice.getLayer()->isEnd());
    // The word is restored so later tests start with the notice off.
    CGameWork::getInstance().setOfflineWord(2);
}

TEST(OfflineNotice, WithoutLayoutOrQueryItStillRunsItsStates) {
    const zqtest::GameServices game{0};
    COfflineNotice notice;
    CDldFile* broken = makeBrokenLayout();
    EXPECT_FALSE(notice.create(broken));
    // Word 0 with no query still reaches Looping within three frames.
    CGameWork::getInstance().setOfflineWord(0);
    for (int32_t i = 0; i < 3; ++i) {
        notice.update(FRAME_MS);
    }
    EXPECT_EQ(notice.getState(), COfflineNotice::State::Looping) << "no query: offline";
    CGameWork::getInstance().setOfflineWord(2);
    dldRelease(broken);
}

// A panel after its intro, shown.
void runIntro(CEventHud& hud) {
    // At most 60 frames; the ASSERT catches an intro that never ends.
    for (int32_t i = 0; i < 60 && !hud.isIntroductionEnded(); ++i) {
        hud.update(FRAME_MS);
    }
    ASSERT_TRUE(hud.isIntroductionEnded());
    hud.setVisible(true);
}

TEST(EventHud, GaugeFramesAreClampedAndTheMarkerShowsAboveNinetyPercent) {
    const zqtest::GameServices game{0};
    setPlay(0, 3);
    Layout layout(50);
    CEventHud hud(0);
    ASSERT_TRUE(hud.load());
    ASSERT_TRUE(hud.create(layout.get()));
    EXPECT_FALSE(hud.isIntroductionEnded());
    runIntro(hud);
    struct Row {
        float value;
        int32_t frame;
        bool marker;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows fit value × 100 − 1 clamped to 0..99: 0.91 gives 90, 0.005 gives 0. Negative and
    // NaN values give 0. The marker shows only above 0.9: 0.9 has none, 0.91 has it.
    const Row rows[] = {{0.5f, 49, false}, {0.0f, 0, false},  {0.005f, 0, false},
                        {0.9f, 89, false}, {0.91f, 90, true}, {1.0f, 99, true},
                        {1.5f, 99, true},  {-2.0f, 0, false}, {nan, 0, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        hud.setGauge(r.value, 0);
        EXPECT_EQ(hud.getGaugeFrame(0), r.frame);
        EXPECT_EQ(hud.isMarkerShown(0), r.marker);
        // An update must not move the gauge off the frame set by setGauge.
        hud.update(FRAME_MS);
        EXPECT_EQ(hud.getGaugeFrame(0), r.frame) << "the gauge stands still between values";
    }
    hud.resetGauges();
    EXPECT_EQ(hud.getGauge(0), 0.0f);
    EXPECT_FALSE(hud.isMarkerShown(0));
    // Event 0 is a gauge event and not a duel, as the EventKinds table also requires.
    EXPECT_TRUE(hud.isGaugeEvent());
    EXPECT_FALSE(hud.isDuelEvent());
}

TEST(EventHud, EventKinds) {
    const zqtest::GameServices game{0};
    for (uint32_t e = 0; e < 10; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(CEventHud::isGaugeEvent(e), e == 0 || e == 1 || e == 2 || e == 3 || e == 6);
        EXPECT_EQ(CEventHud::isDuelEvent(e), e == 4 || e == 8 || e == 9);
    }
}

TEST(EventHud, TicketSlotsCountFromTheOtherEndInThoseBattleEvents) {
    const zqtest::GameServices game{0};
    struct Row {
        int32_t mode;
        uint32_t event;
        int32_t tickets;
        const char* slots; // slots 1..5 drawn
    };
    // In mode 1, events 0 and 4 count their slots from the right ("00111", "00011") while events 1
    // and 7 count from the left. Mode 0 always counts from the left.
    const Row rows[] = {{0, 0, 3, "11100"}, {1, 0, 3, "00111"}, {1, 1, 3, "11100"},
                        {1, 4, 2, "00011"}, {1, 7, 2, "11000"}, {0, 4, 5, "11111"},
                        {0, 2, 1, "10000"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + " " + std::to_string(r.event));
        setPlay(r.mode, r.tickets);
        CEventHud hud(r.event);
        std::string drawn;
        for (uint32_t k = 1; k <= 5; ++k) {
            drawn += hud.isSlotDrawn(k) ? '1' : '0';
        }
        EXPECT_EQ(drawn, r.slots);
    }
    setPlay(0, 3);
}

TEST(EventHud, TicketMoveTakesNoTicketMovesTwentyFiveFramesThenWaitsForTheRow) {
    const zqtest::GameServices game{0};
    setPlay(1, 3);
    Layout layout(50);
    CEventHud hud(0);
    // With no move started, the move already counts as ended.
    EXPECT_TRUE(hud.isTicketMoveEnded()) << "no move yet";
    ASSERT_TRUE(hud.load());
    ASSERT_TRUE(hud.create(layout.get()));
    runIntro(hud);
    hud.startTicketMove();
    EXPECT_FALSE(hud.isTicketMoveEnded());
    // A second start during the move is also expected to take no ticket: three remain.
    hud.startTicketMove();
    EXPECT_EQ(CGameWork::getInstance().getTicketsLeft(), 3) << "the director takes the ticket";
    int32_t frames = 0;
    while (!hud.isTicketMoveEnded() && frames < 200) {
        hud.update(FRAME_MS);
        ++frames;
    }
    // 25 frames of movement, the frame that hides the icons, then the row's 20-frame fade.
    EXPECT_GE(frames, 25 + 20);
    EXPECT_LE(frames, 25 + 22);
    setPlay(0, 3);
}

TEST(EventHud, WithoutLayersNothingWaitsAndTheMoveEndsAfterItsFrames) {
    const zqtest::GameServices game{0};
    setPlay(0, 3);
    CDldFile* broken = makeBrokenLayout();
    CEventHud hud(0);
    ASSERT_TRUE(hud.load());
    // create's result is not checked; a layout without layers must still let the panel run.
    hud.create(broken);
    hud.update(FRAME_MS);
    EXPECT_TRUE(hud.isIntroductionEnded()) << "no intro to wait for";
    hud.setVisible(true);
    hud.setGauge(0.5f, 0);
    // -1 while there is no gauge layer, in place of a frame number.
    EXPECT_EQ(hud.getGaugeFrame(0), -1);
    hud.startTicketMove();
    int32_t frames = 0;
    while (!hud.isTicketMoveEnded() && frames < 100) {
        hud.update(FRAME_MS);
        ++frames;
    }
    // With no row to fade, the move ends on the frame after its 25 frames of movement.
    EXPECT_EQ(frames, 26) << "25 frames of movement and the one that ends it";
    hud.release();
    dldRelease(broken);
}

} // namespace
