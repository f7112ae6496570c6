// The prompts tell the truth: a player who reads the button prompts drawn in its own view each
// frame and presses exactly the buttons they name gets what they promise, and one who presses
// the other button does not. One player a kind of prompt: the weight lifting's sides (the lift
// stands; pressed the other way round the balance is lost) and PRESS 1! (the lift goes on to
// the balance; pressed with another button it never gets there), the long jump's JUMP! (the
// jump is taken) and the javelin's TAP 0+2! and ANGLE: 1 (the thrower builds speed and throws;
// the other buttons leave it slow and fouled). The players press through the simulated board,
// one frame late as a player at the cabinet would, reading the prompts the view checks see
// drawn; in battle player 1 follows the prompts and player 2 presses the other button, each in
// its own half. Planted: each kind of prompt made to name the other button fails the player
// who follows it.
#include "tests/dorvanex/view/ViewChecks.h"

#include "tests/support/GameRun.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/play/EventId.h"
#include "tools/dataset/DataSetText.h"
#include "zq/platform/hid/hid_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;

constexpr uint32_t NR_BUTTONS = 3;
constexpr uint32_t JUMP_BUTTON = 1;
constexpr float SCREEN_MIDDLE = 512.0f;
// Each player's buttons 0, 1 and 2 on the board (the cabinet's wiring: inputs 7, 6, 5 and 17,
// 16, 15), as the bits of its status bytes.
struct BoardBit {
    uint32_t statusByte;
    uint8_t mask;
};
constexpr BoardBit BOARD_BITS[2][NR_BUTTONS] = {{{0, 0x80}, {0, 0x40}, {0, 0x20}},
                                                {{1, 0x80}, {1, 0x40}, {1, 0x20}}};

// Which prompts a contrary player answers with the other button, and which a planted data set
// makes name the other button: every one, the side prompts only, or the press prompt only.
enum class Scope { ALL, SIDES, PRESS };

bool isSidePrompt(const std::string& text) {
    return text.find("<<") != std::string::npos || text.find(">>") != std::string::npos;
}

bool inScope(const Scope scope, const std::string& text) {
    switch (scope) {
    case Scope::SIDES:
        return isSidePrompt(text);
    case Scope::PRESS:
        return text.find("PRESS") != std::string::npos;
    default:
        return true;
    }
}

// A prompt as a data set that names the other button would draw it (its P1 / P2 kept); the
// text itself where it names no button.
std::string lyingText(const std::string& text) {
    static const std::pair<const char*, const char*> LIES[] = {
        {"0 <<", ">> 2"},     {">> 2", "0 <<"},       {"PRESS 1!", "PRESS 0!"},
        {"JUMP!", "JUMP! 0"}, {"TAP 0+2!", "TAP 1!"}, {"ANGLE: 1", "ANGLE: 0"}};
    const bool prefixed = text.rfind("P1 ", 0) == 0 || text.rfind("P2 ", 0) == 0;
    const std::string ask = prefixed ? text.substr(3) : text;
    for (const auto& [truth, lie] : LIES) {
        if (ask == truth) {
            return (prefixed ? text.substr(0, 3) : std::string()) + lie;
        }
    }
    return text;
}

// The buttons a prompt names: its digits ("TAP 0+2!", "0 <<"), the jump button for JUMP!;
// none for a text that is no button prompt.
std::set<uint32_t> namedButtons(const std::string& text) {
    if (!isSidePrompt(text) && !zqds::isButtonPrompt(text.c_str())) {
        return {};
    }
    const bool prefixed = text.rfind("P1 ", 0) == 0 || text.rfind("P2 ", 0) == 0;
    const std::string ask = prefixed ? text.substr(3) : text;
    std::set<uint32_t> named;
    for (const char c : ask) {
        if (c >= '0' && c < static_cast<char>('0' + NR_BUTTONS)) {
            named.insert(static_cast<uint32_t>(c - '0'));
        }
    }
    if (named.empty() && ask.find("JUMP!") != std::string::npos) {
        named.insert(JUMP_BUTTON);
    }
    return named;
}

// The other buttons of one prompt: a side button for the other side, the middle one for both
// sides, a side one for the middle one.
std::set<uint32_t> otherButtons(const std::set<uint32_t>& named) {
    if (named.count(1) != 0) {
        return {0};
    }
    if (named.size() == 2) {
        return {1};
    }
    return named.count(0) != 0 ? std::set<uint32_t>{2} : std::set<uint32_t>{0};
}

// The player a prompt speaks to: its P1 / P2, its owner, else the half it stands in.
uint32_t playerOf(const ViewPolygon& p, const std::string& text, const ViewFrame& frame) {
    if (!frame.battle) {
        return 0;
    }
    if (text.rfind("P1 ", 0) == 0 || text.rfind("P2 ", 0) == 0) {
        return text[1] == '1' ? 0 : 1;
    }
    if (p.owner == 0 || p.owner == 1) {
        return static_cast<uint32_t>(p.owner);
    }
    const float x = (p.left + p.right) / 2.0f;
    const float y = (p.top + p.bottom) / 2.0f;
    if (frame.split) {
        const float* const v = frame.views[1];
        return x >= v[0] && x < v[0] + v[2] && y >= v[1] && y < v[1] + v[3] ? 1 : 0;
    }
    return x < SCREEN_MIDDLE ? 0 : 1;
}

// Players who press what the prompts drawn in their views name (or the other button), a press
// every other frame while a prompt shows, through the simulated board.
class PromptPlayers {
public:
    // contrary: each player presses the other button for the prompts in scope.
    PromptPlayers(const bool contrary[2], const Scope scope)
        : m_contrary{contrary[0], contrary[1]}, m_scope(scope) {}
    ~PromptPlayers() { press(0u, 0u); }
    PromptPlayers(const PromptPlayers&) = delete;
    PromptPlayers& operator=(const PromptPlayers&) = delete;

    void read(const ViewFrame& frame) {
        std::set<uint32_t> named[2];
        for (const ViewPolygon& p : frame.polygons) {
            // Only captions and panel labels name buttons.
            const char* shown = zqtest::captionText(p);
            shown = *shown != 0 ? shown : zqtest::labelText(p);
            if (*shown == 0) {
                continue;
            }
            const std::string text = shown;
            std::set<uint32_t> buttons = namedButtons(text);
            if (buttons.empty()) {
                continue;
            }
            const uint32_t player = playerOf(p, text, frame);
            m_seen.insert(text);
            m_seenBy[player].insert(text);
            if (m_contrary[player] && inScope(m_scope, text)) {
                buttons = otherButtons(buttons);
            }
            named[player].insert(buttons.begin(), buttons.end());
        }
        uint32_t masks[2] = {};
        for (uint32_t p = 0; p < 2; ++p) {
            if (named[p].empty()) {
                m_phase[p] = false;
                continue;
            }
            m_phase[p] = !m_phase[p];
            if (m_phase[p]) {
                for (const uint32_t b : named[p]) {
                    masks[p] |= 1u << b;
                }
            }
        }
        press(masks[0], masks[1]);
    }
    const std::set<std::string>& seen() const { return m_seen; }
    // The prompts each player read, one a line.
    std::string seenBy(const uint32_t player) const {
        std::string out;
        for (const std::string& text : m_seenBy[player]) {
            out += text + "\n";
        }
        return out;
    }

private:
    void press(const uint32_t mask0, const uint32_t mask1) {
        const uint32_t masks[2] = {mask0, mask1};
        bool changed = false;
        for (uint32_t p = 0; p < 2; ++p) {
            for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
                const bool down = (masks[p] & (1u << b)) != 0;
                if (down != ((m_masks[p] & (1u << b)) != 0)) {
                    zqp::hid::test::setSwitches(BOARD_BITS[p][b].statusByte, BOARD_BITS[p][b].mask,
                                                down);
                    changed = true;
                }
            }
            m_masks[p] = masks[p];
        }
        if (changed) {
            zqtest::GameRun::boardSettle();
        }
    }

    const bool m_contrary[2];
    const Scope m_scope;
    bool m_phase[2] = {};
    uint32_t m_masks[2] = {};
    std::set<std::string> m_seen;
    std::set<std::string> m_seenBy[2];
};

// What each player got: the lift held to its end or lost in the balance, the jump taken, the
// spear thrown clean or fouled, and the fastest run.
struct Got {
    bool held = false;
    bool lostInBalance = false;
    bool balanced = false;
    bool failed = false;
    // The lifter's state where it first failed.
    std::string failedIn;
    bool jumped = false;
    bool thrown = false;
    bool fouled = false;
    float topSpeedShare = 0.0f;
};

void observe(const CGameDirector& director, Got got[2]) {
    for (uint32_t p = 0; p < (director.isBattle() ? 2u : 1u); ++p) {
        const CPlayerBase* const athlete = director.getPlayer(p);
        if (const auto* const lifter = dynamic_cast<const CWLPlayer*>(athlete); lifter != nullptr) {
            got[p].held = got[p].held || lifter->isHeldToEnd();
            got[p].balanced = got[p].balanced || lifter->isBalancePhase();
            if (lifter->isFailed() && !got[p].failed) {
                got[p].failed = true;
                got[p].failedIn = zqtest::narrow(lifter->getStateName());
            }
            got[p].lostInBalance =
                got[p].lostInBalance || (lifter->isFailed() && lifter->isBalancePhase());
        } else if (const auto* const jumper = dynamic_cast<const CLJPlayer*>(athlete);
                   jumper != nullptr) {
            got[p].jumped = got[p].jumped || jumper->getState() == CLJPlayer::State::FLIGHT;
        } else if (const auto* const thrower = dynamic_cast<const CJavelinPlayer*>(athlete);
                   thrower != nullptr) {
            got[p].thrown = got[p].thrown || (thrower->isAngleFixed() && !thrower->isFoul());
            got[p].fouled = got[p].fouled || thrower->isFoul();
            const float range = thrower->getMaxSpeed() - thrower->getMinSpeed();
            if (range > 0.0f) {
                got[p].topSpeedShare = std::max(
                    got[p].topSpeedShare, (thrower->getSpeed() - thrower->getMinSpeed()) / range);
            }
        }
    }
}

struct Case {
    const char* name;
    uint32_t event;
    int32_t mode;
    // Each player presses the other button for the prompts in scope.
    bool contrary[2];
    Scope scope;
    // Planted: the prompts in scope made to name the other button before the players read them
    // (as a data set whose balance prompts name the button that keeps the bar drifting would
    // draw them); the player who follows them must then not get what they promise.
    bool lie;
    // A prompt the players must have read (part of its text).
    const char* prompt;
    uint32_t maxFrames;
};

class ViewPrompts : public testing::TestWithParam<Case> {};

TEST_P(ViewPrompts, APlayerWhoPressesWhatIsShownGetsWhatItPromises) {
    const Case c = GetParam();
    EventSetup setup;
    setup.event = c.event;
    setup.mode = c.mode;
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = c.maxFrames;
    EventRun run(setup, options);
    ViewChecks checks(c.event, zqtest::viewRulesOf(c.event));
    PromptPlayers players(c.contrary, c.scope);
    Got got[2];
    checks.setPlant([&](const CGameDirector& director, ViewFrame& frame) {
        if (c.lie) {
            for (ViewPolygon& p : frame.polygons) {
                const size_t colon = p.text.find(':');
                if (colon != std::string::npos && inScope(c.scope, p.text.substr(colon + 1))) {
                    p.text = p.text.substr(0, colon + 1) + lyingText(p.text.substr(colon + 1));
                }
            }
        }
        players.read(frame);
        observe(director, got);
    });
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    bool read = false;
    for (const std::string& text : players.seen()) {
        read = read || text.find(c.prompt) != std::string::npos;
    }
    ASSERT_TRUE(read) << "the players never read " << c.prompt;
    for (uint32_t p = 0; p < (c.mode == 1 ? 2u : 1u); ++p) {
        SCOPED_TRACE("player " + std::to_string(p + 1) +
                     (c.contrary[p] ? " pressing the other button" : " pressing what is shown") +
                     ", having read:\n" + players.seenBy(p));
        const bool follows = c.contrary[p] == c.lie;
        if (c.event == lifting::EVENT) {
            EXPECT_EQ(got[p].held, follows);
            // The side prompts answered the other way lose the bar in the balance; the press
            // prompt answered with another button never gets the lift there.
            const bool lostInBalance = !follows && c.scope != Scope::PRESS;
            const bool balanced = follows || c.scope != Scope::PRESS;
            EXPECT_EQ(got[p].lostInBalance, lostInBalance)
                << "balanced " << got[p].balanced << ", failed in " << got[p].failedIn;
            EXPECT_EQ(got[p].balanced, balanced) << "failed in " << got[p].failedIn;
        } else if (c.event == eventNumber(EventId::LONG_JUMP)) {
            EXPECT_EQ(got[p].jumped, follows);
        } else {
            EXPECT_EQ(got[p].thrown, follows);
            EXPECT_EQ(got[p].fouled, !follows);
            EXPECT_EQ(got[p].topSpeedShare > 0.5f, follows) << got[p].topSpeedShare;
        }
    }
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// In weight lifting the other player swaps only the side prompts, so that it reaches the
// balance, or only the press prompt; battle puts one of each kind in each half.
constexpr uint32_t LONG_JUMP = eventNumber(EventId::LONG_JUMP);
INSTANTIATE_TEST_SUITE_P(
    Prompts, ViewPrompts,
    testing::Values(
        Case{"LiftingSingle", lifting::EVENT, 0, {false, false}, Scope::SIDES, false, ">> 2", 9000},
        Case{"LiftingBattle", lifting::EVENT, 1, {false, true}, Scope::SIDES, false, "0 <<", 9000},
        Case{"LiftingPressBattle",
             lifting::EVENT,
             1,
             {false, true},
             Scope::PRESS,
             false,
             "PRESS 1!",
             9000},
        Case{"LongJumpBattle", LONG_JUMP, 1, {false, true}, Scope::ALL, false, "JUMP!", 9000},
        Case{"JavelinBattle",
             javelin::EVENT,
             1,
             {false, true},
             Scope::ALL,
             false,
             "ANGLE: 1",
             9000}),
    caseName);
// Each kind of prompt made to name the other button.
INSTANTIATE_TEST_SUITE_P(
    PlantedPrompts, ViewPrompts,
    testing::Values(
        Case{"PlantedLyingLiftingSides",
             lifting::EVENT,
             0,
             {false, false},
             Scope::SIDES,
             true,
             ">> 2",
             9000},
        Case{"PlantedLyingLiftingPress",
             lifting::EVENT,
             0,
             {false, false},
             Scope::PRESS,
             true,
             "PRESS 0!",
             9000},
        Case{"PlantedLyingJump", LONG_JUMP, 0, {false, false}, Scope::ALL, true, "JUMP! 0", 9000},
        Case{"PlantedLyingJavelin",
             javelin::EVENT,
             0,
             {false, false},
             Scope::ALL,
             true,
             "ANGLE: 0",
             9000}),
    caseName);

} // namespace
