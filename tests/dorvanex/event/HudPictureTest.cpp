// The score displays, the record board, the event panel and the offline banner drawn
// headless through the layout task from the generated data set's bank-0 resources, against
// golden pictures; every text they show is read back out of the picture with the data set's
// own font and must be exactly the text that was set, as must the captions of the shared
// banners. Then, with the layouts gone from the bank, nothing is drawn and nothing waits for
// ever.
#include "TextReader.h"

#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTask.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HangGuard.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dataset/DataSetVault.h"
#include "zq/gl/ZqGlSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

using zqtest::Image;
using zqtest::readText;
using zqtest::TextArea;

// The game's screen: the panels place player 2's layers by it.
constexpr uint16_t SCREEN_W = 1024;
// Passed with SCREEN_W to GameRun::inFrame at the end; checkCaptions also reads a band the full
// SCREEN_W wide across the picture.
constexpr uint16_t SCREEN_H = 768;
// One 60 Hz frame, about 16.67 ms; every update is advanced by it, so a frame count is time (the
// board's 40 frames are about 667 ms).
constexpr float FRAME_MS = 1000.0f / 60.0f;
// Compared only in isTicketAt, against the low 24 bits of one pixel, so the alpha byte never
// matters.
constexpr uint32_t TICKET_RGB = 0xF0C020;

// Writes the shared CGameWork state that a panel reads when it is made, so it runs before each
// CEventHud; after setPlay(0, 3), checkSinglePanel expects slots 1 to 3 drawn. The state outlives
// each check, which is why checks that change the mode set it back.
void setPlay(const int32_t mode, const int32_t tickets) {
    CGameWork& work = CGameWork::getInstance();
    work.setDemo(true);
    work.setMode(mode);
    work.setTicketsPerCredit(tickets);
    work.resetTickets();
}

// Loads the rows into the resident bank; false when a row failed or the load stopped.
bool loadBank(const std::initializer_list<CResourceManager::Pair> rows) {
    // The rows are copied into a vector so a {0, 0} pair can be appended: requestList gets only a
    // pointer and the bank, so that pair marks where the list ends.
    std::vector<CResourceManager::Pair> list(rows);
    list.push_back({0, 0});
    CResourceManager* const manager = CResourceManager::getInstance();
    manager->requestList(list.data(), CResourceManager::BANK_RESIDENT);
    // A finished load is not enough: a row can fail while stepping completes. The bank's failed
    // list must also be empty.
    return zqtest::stepLoad(
               "the resident bank to load",
               [manager] { return manager->loadStep(CResourceManager::BANK_RESIDENT); }) &&
           manager->getFailed(CResourceManager::BANK_RESIDENT).empty();
}

// Owns one CDldTask, with init on construction and quit on destruction; copying is deleted so quit
// runs once. The TEST makes a single Camera inside the frame, so every check draws through the
// same task.
class Camera {
public:
    Camera() { m_task.init(); }
    ~Camera() { m_task.quit(); }
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    // The callback's draws come after the clear and before the task's own draw, and the render
    // target is read after both. Each Image therefore holds only this call's drawing, which
    // countLit's zero checks rely on.
    Image shoot(const std::function<void()>& draw) {
        // Cleared before every shot so nothing from an earlier check stays in the picture.
        ZqGlSystem::clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
        draw();
        m_task.draw(0.0f);
        return zqtest::readRenderTarget(*ZqGlSystem::getD3dDevice());
    }

private:
    CDldTask m_task;
};

// Counts pixels whose low 24 bits are nonzero. The clear colour's low 24 bits are zero, so a
// result of 0 means nothing visible was drawn.
uint32_t countLit(const Image& image) {
    uint32_t n = 0;
    for (const uint32_t p : image.pixels) {
        n += (p & 0xFFFFFFu) != 0 ? 1 : 0;
    }
    return n;
}

// Whether a ticket's top left corner is at (x, y): its light rim three pixels in.
bool isTicketAt(const Image& image, const int32_t x, const int32_t y) {
    // Tests a single pixel for exact equality: isTicketAt(shot, 440, 16) reads (443, 19).
    return (image.at(static_cast<uint32_t>(x + 3), static_cast<uint32_t>(y + 3)) & 0xFFFFFFu) ==
           TICKET_RGB;
}

// Four strips from texture 163, 40 px apart from y = 10. The last two are made with the final
// create flag set and are read in amber, the first two in white.
void checkDigitStrips(Camera& camera) {
    ZqGlTexture* const digits = CResourceManager::getInstance()->getTexture(163, 0);
    ASSERT_NE(digits, nullptr);
    CScoreBase lines[4];
    for (uint32_t i = 0; i < 4; ++i) {
        // The last argument is true only for i = 2 and 3, the strips read back in AMBER_RGB below.
        ASSERT_TRUE(lines[i].create(digits, 10, nullptr, i >= 2));
        lines[i].setPosition(10.0f, 10.0f + 40.0f * static_cast<float>(i));
    }
    lines[0].setText("0123456789");
    lines[1].setText("1'2.3-4 5"); // the alternate point at construction
    lines[2].setText("0123456789");
    // Reads back as "05.20": two integer digits and two decimals, as expected[3] requires.
    lines[3].setValue(5.2f, false); // the plain point
    const Image shot = camera.shoot([&] {
        for (CScoreBase& s : lines) {
            s.draw();
        }
    });
    EXPECT_TRUE(zqtest::matchesGolden(shot, "dorvanex/event_digit_strips.png"));
    const char* const expected[4] = {"0123456789", "1'2.3-4 5", "0123456789", "05.20"};
    for (uint32_t i = 0; i < 4; ++i) {
        // Matches each strip's position: i = 3 gives y = 10 + 120 = 130, a 300 × 32 box.
        const TextArea area{10, static_cast<int32_t>(10 + 40 * i), 300, 32};
        EXPECT_EQ(readText(shot, area, zqds::DIGIT_TEXTURE_SCALE,
                           i >= 2 ? zqds::AMBER_RGB : zqds::WHITE_RGB),
                  expected[i])
            << i;
    }
}

// Each event's score is made twice, plainly at x = 10 and at 0.72 scale at x = 330, on rows 50 px
// apart. Only the plain ones are read back; both must match the golden picture.
void checkResultScores(Camera& camera) {
    struct Row {
        uint32_t event;
        float value;
        const char* text;
        const char* unit;
    };
    const Row rows[3] = {
        {0, 9.58f, "9.58", "SEC"}, {3, 82.56f, "82.56", "M"}, {7, 210.0f, "210", "KG"}};
    CResultScore plain[3];
    CResultScore small[3];
    for (uint32_t i = 0; i < 3; ++i) {
        // Row i sits at 10 + 50 i, e.g. row 2 at y = 110, which the read-back loop repeats in
        // integers.
        const float y = 10.0f + 50.0f * static_cast<float>(i);
        ASSERT_TRUE(plain[i].createFromLayout(rows[i].event));
        ASSERT_TRUE(small[i].createFromLayout(rows[i].event));
        plain[i].setValue(rows[i].value);
        small[i].setValue(rows[i].value);
        plain[i].setPosition(10.0f, y);
        small[i].setPosition(330.0f, y);
        small[i].setScale(0.72f, 0.72f);
    }
    const Image shot = camera.shoot([&] {
        for (uint32_t i = 0; i < 3; ++i) {
            plain[i].draw();
            small[i].draw();
        }
    });
    EXPECT_TRUE(zqtest::matchesGolden(shot, "dorvanex/event_result_scores.png"));
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t y = static_cast<int32_t>(10 + 50 * i);
        // The plain score's width places the unit's box straight after the digits: with a width of
        // 80, row 0's unit is read from x = 90.
        const int32_t width = static_cast<int32_t>(plain[i].getWidth());
        EXPECT_EQ(readText(shot, {10, y, width, 36}, zqds::RESULT_GLYPH_SCALE, zqds::WHITE_RGB),
                  rows[i].text);
        EXPECT_EQ(readText(shot, {10 + width, y, 56, 28}, zqds::LABEL_SCALE, zqds::LABEL_RGB),
                  rows[i].unit);
    }
}

// Layout 42's shared sheets: the portraits (three across, each nation's code) and the rank
// strip ("1st" twice, then "2nd" to "4th").
void checkSharedSheets(Camera& camera) {
    CDldFile* const layout = CResourceManager::getInstance()->getLayout(42, 0);
    ASSERT_NE(layout, nullptr);
    CDldElementList* list = nullptr;
    ASSERT_TRUE(CDldElementList::create(2, &list));
    CDldFrame* const portraits = list->addCell(layout, 52, 16)->getFrame();
    CDldFrame* const ranks = list->addCell(layout, 55, 16)->getFrame();
    portraits->getTransform().setPosition(10.0f, 10.0f);
    ranks->getTransform().setPosition(200.0f, 10.0f);
    // Cell frames start hidden (the slot tests check a new cell's frame is not shown), so both are
    // shown before the shot.
    portraits->show();
    ranks->show();
    const Image shot = camera.shoot([&] { list->drawAll(); });
    for (uint32_t ch = 0; ch < zqds::NR_CHARACTERS; ++ch) {
        const zqds::Nation& n = zqds::getNation(ch);
        // Portraits are 48 px squares, three to a row: character 4 is read at (10 + 48, 10 + 48) =
        // (58, 58).
        const TextArea area{static_cast<int32_t>(10 + ch % 3 * 48),
                            static_cast<int32_t>(10 + ch / 3 * 48), 48, 48};
        EXPECT_EQ(readText(shot, area, zqds::LABEL_SCALE, n.text), n.code) << ch;
    }
    const char* const ranksText[5] = {"1st", "1st", "2nd", "3rd", "4th"};
    // Rank r is read at x = 200 + 48 r. The first is checked in its own colour, the others in
    // white.
    for (int32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(readText(shot, {200 + 48 * r, 10, 48, 24}, zqds::LABEL_SCALE,
                           r == 0 ? 0xFFD700 : zqds::WHITE_RGB),
                  ranksText[r])
            << r;
    }
    // Released after its shot so the next check starts without these cells.
    dldRelease(list);
}

void checkBoard(Camera& camera) {
    // The fourth record's 0.0 shows as "--.--". Its id of 10 is past the portraits read below.
    const CRankRecord records[4] = {{0, 1, 8.12f}, {4, 3, 7.95f}, {4, 5, 7.80f}, {4, 10, 0.0f}};
    // The 60,000 ms limit keeps the board in Hold long after the 40 frames it is updated.
    CRankBoard board(2, 60000.0f, nullptr, 0);
    board.setRecords(records, 4);
    ASSERT_TRUE(board.createElementList());
    board.start(true);
    board.show();
    for (int32_t i = 0; i < 40; ++i) {
        board.update(FRAME_MS, false);
    }
    // The state is checked before the shot so that a golden mismatch cannot come from a board
    // still in its intro.
    ASSERT_EQ(board.getState(), CRankBoard::State::Hold);
    const Image shot = camera.shoot([&] { board.draw(); });
    EXPECT_TRUE(board.areRowsPlaced());
    EXPECT_TRUE(zqtest::matchesGolden(shot, "dorvanex/event_board_hold.png"));
    EXPECT_EQ(readText(shot, {100, 140, 200, 24}, 3, 0xFFE040), "STANDINGS");
    const char* const values[4] = {"08.12", "07.95", "07.80", "--.--"};
    // Only the first record shows "1P"; the others read as "CPU".
    const char* const badges[4] = {"1P", "CPU", "CPU", "CPU"};
    for (int32_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // Rows are 56 px apart from y = 180: row 2 is at 292, its value box at y = 301.
        const int32_t y = 180 + 56 * r;
        EXPECT_EQ(readText(shot, {206, y + 9, 110, 30}, zqds::BOARD_GLYPH_SCALE, zqds::WHITE_RGB),
                  values[r]);
        EXPECT_EQ(readText(shot, {152, y + 12, 48, 24}, zqds::LABEL_SCALE, zqds::WHITE_RGB),
                  badges[r]);
        // Only ids below 10 have a nation to read, so the fourth record (id 10) gets no portrait
        // check.
        if (records[r].secondId < 10) {
            const zqds::Nation& n = zqds::getNation(static_cast<uint32_t>(records[r].secondId));
            EXPECT_EQ(readText(shot, {100, y, 48, 48}, zqds::LABEL_SCALE, n.text), n.code);
        }
    }
}

// A panel after its intro, shown with its best record.
void startPanel(CEventHud& hud, const int32_t character) {
    // Player 1 gets `character` and player 2 gets (character + 4) % 10: for character 2 that is 6,
    // the plate checkBattlePanel reads in the lower half.
    ASSERT_TRUE(hud.load());
    ASSERT_TRUE(hud.create());
    hud.setPlayerValue(character, 0);
    hud.setPlayerValue((character + 4) % 10, 1);
    // Capped at 240 frames so a panel whose intro never ends fails the ASSERT instead of looping.
    for (int32_t i = 0; i < 240 && !hud.isIntroductionEnded(); ++i) {
        hud.update(FRAME_MS);
    }
    ASSERT_TRUE(hud.isIntroductionEnded());
    hud.setVisible(true);
    hud.setExtraVisible(true);
}

// A frame drawn (the gauges report their ends, which the followers take) and updated.
void settle(Camera& camera, CEventHud& hud) {
    // This shot is thrown away: as the comment above says, drawing lets the gauges report their
    // ends and the update lets the followers take them. Only the next shot is compared.
    camera.shoot([&] { hud.draw(); });
    hud.update(FRAME_MS);
}

void expectPlate(const Image& shot, const int32_t x, const int32_t y, const uint32_t character) {
    const zqds::Nation& n = zqds::getNation(character);
    // The nation code is read in its own colour in a 48 × 24 box, 8 px in from the plate's corner.
    EXPECT_EQ(readText(shot, {x + 8, y + 8, 48, 24}, zqds::LABEL_SCALE, n.text), n.code);
}

void checkSinglePanel(Camera& camera) {
    setPlay(0, 3);
    CEventHud hud(0);
    startPanel(hud, 1);
    // 0.5 gives frame 49, the same value the state test's gauge table expects.
    hud.setGauge(0.5f, 0);
    EXPECT_EQ(hud.getGaugeFrame(0), 49);
    settle(camera, hud);
    const Image half = camera.shoot([&] { hud.draw(); });
    EXPECT_TRUE(zqtest::matchesGolden(half, "dorvanex/event_panel_single.png"));
    expectPlate(half, 16, 16, 1);
    EXPECT_EQ(readText(half, {240, 22, 64, 20}, zqds::LABEL_SCALE, zqds::BEST_LABEL_RGB), "BEST");
    EXPECT_EQ(readText(half, {310, 16, 130, 32}, zqds::DIGIT_TEXTURE_SCALE, zqds::AMBER_RGB),
              "10.83");
    // Slot k is at x = 440 + 36 (k − 1). With three tickets in mode 0, slots 1 to 3 (x 440, 476,
    // 512) are drawn and slots 4 and 5 are not.
    for (int32_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(isTicketAt(half, 440 + 36 * (k - 1), 16), k <= 3) << k;
    }
    // An empty read means no pixel of that colour in the box: no MAX at half gauge.
    EXPECT_EQ(readText(half, {112, 16, 40, 18}, zqds::LABEL_SCALE, 0xFF4040), "");

    hud.setGauge(0.91f, 0);
    settle(camera, hud);
    const Image full = camera.shoot([&] { hud.draw(); });
    EXPECT_TRUE(zqtest::matchesGolden(full, "dorvanex/event_panel_single_max.png"));
    // 0.91 is past the 0.9 at which the state test expects the marker; here MAX appears.
    EXPECT_EQ(readText(full, {112, 16, 40, 18}, zqds::LABEL_SCALE, 0xFF4040), "MAX");
}

void checkBattlePanel(Camera& camera) {
    // Mode 1 counts the slots from the other end for event 0: with three tickets, slots 3 to 5 are
    // drawn in both players' rows.
    setPlay(1, 3);
    CEventHud hud(0);
    startPanel(hud, 2);
    hud.setGauge(0.3f, 0);
    hud.setGauge(0.7f, 1);
    settle(camera, hud);
    const Image shot = camera.shoot([&] { hud.draw(); });
    EXPECT_TRUE(zqtest::matchesGolden(shot, "dorvanex/event_panel_battle.png"));
    expectPlate(shot, 16, 16, 2);
    // Player 2's plate and tickets in the lower half of the 100 m's split.
    expectPlate(shot, 16, 400, 6);
    for (const int32_t rowY : {16, 400}) {
        for (int32_t k = 1; k <= 5; ++k) {
            EXPECT_EQ(isTicketAt(shot, 440 + 36 * (k - 1), rowY), k >= 3) << k;
        }
    }
    EXPECT_EQ(readText(shot, {240, 22, 64, 20}, zqds::LABEL_SCALE, zqds::BEST_LABEL_RGB), "")
        << "no best record in battle mode";
    // Mode 0 is restored for the checks that follow.
    setPlay(0, 3);
}

void checkPanelKinds(Camera& camera) {
    setPlay(0, 3);
    struct Case {
        uint32_t event;
        const char* golden;
        const char* best;
    };
    for (const Case c : {Case{4, "dorvanex/event_panel_boxing.png", "30.00"},
                         Case{7, "dorvanex/event_panel_lifting.png", "210.00"}}) {
        SCOPED_TRACE(c.event);
        CEventHud hud(c.event);
        // Character 7 makes the rival (7 + 4) % 10 = 1, which is the plate expected at x = 944 for
        // event 4.
        startPanel(hud, 7);
        // One more update before the shot, beyond what startPanel ran.
        hud.update(FRAME_MS);
        const Image shot = camera.shoot([&] { hud.draw(); });
        EXPECT_TRUE(zqtest::matchesGolden(shot, c.golden));
        expectPlate(shot, 16, 16, 7);
        // Only event 4 is checked for a second plate; the state test lists it as a duel event.
        if (c.event == 4) {
            expectPlate(shot, 944, 16, 1); // the rival's panel, at the right edge
        }
        EXPECT_EQ(readText(shot, {310, 16, 130, 32}, zqds::DIGIT_TEXTURE_SCALE, zqds::AMBER_RGB),
                  c.best);
    }
}

// The white pixels in a box of the picture.
uint32_t whiteIn(const Image& image, const int32_t x, const int32_t y, const int32_t w,
                 const int32_t h) {
    // Counts exact WHITE_RGB matches in the box, so the title's presence and its absence can be
    // told apart by count.
    uint32_t n = 0;
    for (int32_t j = y; j < y + h; ++j) {
        for (int32_t i = x; i < x + w; ++i) {
            n += (image.at(static_cast<uint32_t>(i), static_cast<uint32_t>(j)) & 0xFFFFFFu) ==
                 zqds::WHITE_RGB;
        }
    }
    return n;
}

// An introduction its event ends early (a button cut it short): the title goes at once, the
// panels stand where the intro's anchors put them.
void checkIntroCutShort(Camera& camera) {
    setPlay(0, 3);
    // Event 5, with only player 1's value set and no intro run, so the title is still up for the
    // first shot.
    CEventHud hud(5);
    ASSERT_TRUE(hud.load());
    ASSERT_TRUE(hud.create());
    hud.setPlayerValue(7, 0);
    hud.update(FRAME_MS);
    // The clay shooting's title, centred across the screen under the panels' row.
    const Image before = camera.shoot([&] { hud.draw(); });
    // The box runs from x 300 to 724, centred on 512, half of SCREEN_W.
    EXPECT_GT(whiteIn(before, 300, 128, 424, 32), 100u) << "the title while the intro runs";
    // isIntroductionEnded is expected true straight after endIntroduction, with no update between
    // them.
    hud.endIntroduction();
    EXPECT_TRUE(hud.isIntroductionEnded());
    hud.setVisible(true);
    hud.update(FRAME_MS);
    const Image after = camera.shoot([&] { hud.draw(); });
    EXPECT_EQ(whiteIn(after, 300, 128, 424, 32), 0u) << "the title once the intro has ended";
    expectPlate(after, 16, 16, 7);
}

void checkTicketMove(Camera& camera) {
    setPlay(0, 3);
    CEventHud hud(0);
    startPanel(hud, 0);
    hud.update(FRAME_MS);
    // The director takes the ticket, the panel moves its icon.
    CGameWork::getInstance().consumeTicket();
    hud.startTicketMove();
    // The icon leaves slot 3 (the third ticket) for the target at (600, 70).
    const Image first = camera.shoot([&] { hud.draw(); });
    // Slot 3 is at 440 + 72 = 512. The icon covers it in the first shot while slot 2 stays.
    EXPECT_TRUE(isTicketAt(first, 440 + 72, 16)) << "the icon over the emptied third slot";
    EXPECT_TRUE(isTicketAt(first, 440 + 36, 16));
    EXPECT_FALSE(isTicketAt(first, 600, 70));
    for (int32_t i = 0; i < 12; ++i) {
        hud.update(FRAME_MS);
    }
    const Image middle = camera.shoot([&] { hud.draw(); });
    EXPECT_TRUE(zqtest::matchesGolden(middle, "dorvanex/event_ticket_move_12.png"));
    // Continues from frame 12, so 25 updates have run in all when the icon is checked at (600,
    // 70).
    for (int32_t i = 12; i < 25; ++i) {
        hud.update(FRAME_MS);
    }
    const Image arrived = camera.shoot([&] { hud.draw(); });
    EXPECT_TRUE(isTicketAt(arrived, 600, 70)) << "at the target after 25 frames";
    int32_t frames = 0;
    // The post-increment caps the wait at 100 more updates.
    while (!hud.isTicketMoveEnded() && frames++ < 100) {
        hud.update(FRAME_MS);
    }
    EXPECT_TRUE(hud.isTicketMoveEnded());
    const Image after = camera.shoot([&] { hud.draw(); });
    for (int32_t k = 1; k <= 5; ++k) {
        EXPECT_FALSE(isTicketAt(after, 440 + 36 * (k - 1), 16)) << "the row faded out";
    }
    EXPECT_FALSE(isTicketAt(after, 600, 70)) << "the icon is gone";
}

// Every caption of the table reads back from its layer of the shared banner layout 73 and the
// shared button layout 56; a layer with several captions pages through them, 60 frames each.
void checkCaptions(Camera& camera) {
    // Counts the captions already drawn from each (layout, layer), so that layer's nth caption is
    // shown at frame 60 n: the third at frame 120.
    std::map<std::pair<uint32_t, uint32_t>, int32_t> pages;
    for (const zqds::Caption& c : zqds::getCaptions()) {
        if ((c.layoutRow != 73u && c.layoutRow != 56u) || c.isCell) {
            continue; // the events' own layouts
        }
        SCOPED_TRACE(std::to_string(c.layoutRow) + " layer " + std::to_string(c.index));
        CDldFile* const layout = CResourceManager::getInstance()->getLayout(c.layoutRow, 0);
        ASSERT_NE(layout, nullptr);
        CDldElementList* list = nullptr;
        ASSERT_TRUE(CDldElementList::create(1, &list));
        CDldLayer* const layer = list->addLayer(layout, c.index, 16)->getLayer();
        // END_STOP then setFrame holds the layer on the chosen page's frame.
        layer->play(CDldLayer::END_STOP);
        layer->setFrame(60 * pages[{c.layoutRow, c.index}]++, 0.0f);
        // Into the middle of this small screen, wherever the caption is placed.
        const zqds::VaultPlace at =
            zqds::placeVaultPrompt(c.layoutRow, c.index, {c.centreX, c.centreY});
        // Shifts the layer so the caption's placed centre lands at (320, 240).
        layer->getTransform().setPosition(static_cast<float>(320 - at.x),
                                          static_cast<float>(240 - at.y));
        const Image shot = camera.shoot([&] { list->drawAll(); });
        // A call shown larger (the knock-out) reads at its own scale.
        const uint32_t scale = zqds::getCaptionShownScale(c);
        // A band of text height plus 50 rows centred on y = 240: with a text height of 20 the band
        // is 70 rows, from y = 205.
        const auto band = static_cast<int32_t>(zqds::textHeight(scale) + 50);
        EXPECT_EQ(readText(shot, {0, 240 - band / 2, SCREEN_W, band}, scale, zqds::WHITE_RGB),
                  c.text);
        // Released in every pass so each caption is drawn alone.
        dldRelease(list);
    }
}

// Stays false here, so the notice's query always reports the server offline.
bool g_online = false;

void checkBanner(Camera& camera) {
    COfflineNotice notice([] { return g_online; });
    ASSERT_TRUE(notice.create());
    // Word 1 lets the banner run; word 2 turns it off, which the last shot checks.
    CGameWork::getInstance().setOfflineWord(1);
    for (int32_t i = 0; i < 40; ++i) {
        notice.update(FRAME_MS);
    }
    // 40 frames take the notice to Looping, past the states the state test sees it pass first.
    ASSERT_EQ(notice.getState(), COfflineNotice::State::Looping);
    const Image shot = camera.shoot([&] { notice.draw(); });
    EXPECT_TRUE(zqtest::matchesGolden(shot, "dorvanex/event_offline_banner.png"));
    EXPECT_EQ(readText(shot, {170, 8, 300, 28}, zqds::LABEL_SCALE, zqds::WHITE_RGB),
              "RANKING SERVER OFFLINE");
    CGameWork::getInstance().setOfflineWord(2);
    EXPECT_EQ(countLit(camera.shoot([&] { notice.draw(); })), 0u) << "network ranking off";
}

void checkWithoutLayouts(Camera& camera) {
    // Empties the resident bank and reloads only texture 163, so every layout is gone.
    CResourceManager::getInstance()->releaseBank(CResourceManager::BANK_RESIDENT);
    ASSERT_TRUE(loadBank({{163, KIND_TEXTURE}}));
    setPlay(0, 3);
    CEventHud hud(0);
    ASSERT_TRUE(hud.load());
    // create fails with the layouts missing, but the calls below must still run and finish.
    EXPECT_FALSE(hud.create());
    hud.setVisible(true);
    hud.setExtraVisible(true);
    hud.startTicketMove();
    int32_t frames = 0;
    while (!hud.isTicketMoveEnded() && frames < 100) {
        hud.update(FRAME_MS);
        ++frames;
    }
    // 26: 25 frames of movement and the one that ends it, the same count the state test gets from
    // a broken layout.
    EXPECT_EQ(frames, 26);
    EXPECT_EQ(countLit(camera.shoot([&] { hud.draw(); })), 0u);

    const CRankRecord records[1] = {{0, 1, 8.12f}};
    CRankBoard board(2, 500.0f, records, 1);
    board.setRecords(records, 1);
    ASSERT_TRUE(board.createElementList());
    board.start(true);
    board.show();
    frames = 0;
    // update returns false once the board stops. 1000 caps the loop; 500 ms is about 30 frames, so
    // fewer than 40 are expected.
    while (board.update(FRAME_MS, false) && frames < 1000) {
        ++frames;
    }
    EXPECT_LT(frames, 40);
    EXPECT_EQ(countLit(camera.shoot([&] { board.draw(); })), 0u);
}

TEST(HudPicture, ScoresBoardPanelAndBannerAreDrawnAndLegible) {
    const zqtest::GameServices game{0};
    std::string clash;
    // If two glyphs of the font looked alike, readText could not tell them apart; clash names the
    // pair.
    ASSERT_TRUE(zqtest::fontGlyphsAreDistinct(&clash)) << clash;
    ScratchFolder scratch;
    for (const uint32_t archive : {2u, 3u, 20u}) {
        std::string error;
        ASSERT_TRUE(zqds::writeArchive(scratch.root().string(), archive, zqds::Inputs{}, error))
            << error;
    }
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [&] {
            // The layouts and texture every check reads come into the resident bank before the
            // Camera is made.
            ASSERT_TRUE(loadBank({{42, KIND_LAYOUT},
                                  {50, KIND_LAYOUT},
                                  {56, KIND_LAYOUT},
                                  {58, KIND_LAYOUT},
                                  {60, KIND_LAYOUT},
                                  {73, KIND_LAYOUT},
                                  {163, KIND_TEXTURE}}));
            Camera camera;
            checkDigitStrips(camera);
            checkResultScores(camera);
            checkSharedSheets(camera);
            checkBoard(camera);
            checkSinglePanel(camera);
            checkBattlePanel(camera);
            checkPanelKinds(camera);
            checkTicketMove(camera);
            checkIntroCutShort(camera);
            checkBanner(camera);
            checkCaptions(camera);
            // Must stay last: it releases the bank the other checks draw from.
            checkWithoutLayouts(camera);
            // Inside the frame, after every check has finished with the manager.
            CResourceManager::deleteInstance();
        },
        SCREEN_W, SCREEN_H));
}

} // namespace
