// The table tennis event's golden pictures, in a program of their own so that the effects'
// particles start from the same generator state on every run: the split introduction, a rally
// with the ball's ribbon and the score, the game's end banner, the result and a battle rally.
#include "tests/support/EventRun.h"
#include "tests/support/NationPlate.h"

#include "dorvanex/events/arena/common/CColorTrack.h"
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/scene/CCharacter.h"
#include "tools/dataset/DataSetPingPang.h"

#include <gtest/gtest.h>

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Director = CPingPangDirector;

namespace {

constexpr uint32_t TABLE_TENNIS = pingpang::EVENT;

EventSetup single(const std::string& script, const int32_t difficulty) {
    EventSetup s;
    s.event = TABLE_TENNIS;
    s.scripts[0] = script;
    s.difficulty = difficulty;
    return s;
}

} // namespace

namespace {

// A rally frame: a return in flight with its ribbon of at least six samples.
bool returnInFlight(const CGameDirector& director) {
    const auto& d = static_cast<const Director&>(director);
    const PP_Ball* const ball = d.getBall();
    return d.getState() == Director::State::MAIN && ball != nullptr &&
           ball->flight().getState() == CPingPangFlight::State::RETURNED &&
           ball->flight().isTrailVisible() && ball->trail().getNrSamples() >= 6 &&
           d.getPoints(0) >= 1;
}

} // namespace

TEST(PingPangEvent, GoldenPictures) {
    // The split introduction, a rally under the play camera with the ball, its ribbon and the
    // score, and the result; then a battle rally with both halves drawing the ribbon. They run in a
    // program of their own: the effects' particles follow a generator that earlier games in the
    // same program would have moved on.
    constexpr int TOLERANCE = 2;
    constexpr uint32_t BAD_PIXELS = 64;
    zqtest::Image intro;
    zqtest::Image rally;
    zqtest::Image result;
    zqtest::Image gameSet;
    zqtest::Image roundCall;
    float rallyAlpha = 0.0f;
    EventRun game(single(zqds::pingPangScript(59, 100, zqds::PING_PANG_DEMO_START_MS, true), 1));
    int32_t opponent = -1;
    game.onMade([](CGameDirector&) { PP_Ball::resetSampleCounter(); });
    game.pictureWhen(
        [](const CGameDirector& d) {
            return static_cast<const Director&>(d).getState() == Director::State::INTRO;
        },
        intro);
    game.pictureWhen(
        [&rallyAlpha](const CGameDirector& d) {
            if (!returnInFlight(d)) {
                return false;
            }
            const CPingPangPlayer* const p1 = static_cast<const Director&>(d).getAthlete(0);
            rallyAlpha =
                p1 != nullptr && p1->getModel() != nullptr ? p1->getModel()->getAlpha() : 0.0f;
            return true;
        },
        rally);
    // Twenty frames into the round call, with its banner up.
    uint32_t callFrames = 0;
    game.pictureWhen(
        [&callFrames, &opponent](const CGameDirector& d) {
            opponent = static_cast<const Director&>(d).getOpponentCharacter();
            const bool calling =
                static_cast<const Director&>(d).getState() == Director::State::ROUND_CALL_WAITING;
            callFrames = calling ? callFrames + 1 : 0;
            return callFrames >= 20;
        },
        roundCall);
    // Ten frames into the game's end, with its banner up.
    uint32_t endFrames = 0;
    game.pictureWhen(
        [&endFrames](const CGameDirector& d) {
            const bool ended =
                static_cast<const Director&>(d).getState() == Director::State::GAME_END;
            endFrames = ended ? endFrames + 1 : 0;
            return endFrames >= 10;
        },
        gameSet);
    game.pictureWhen(
        [](const CGameDirector& d) {
            return static_cast<const Director&>(d).getState() == Director::State::RESULT_LAYER;
        },
        result);
    EventOutcome out;
    ASSERT_EQ(game.run(out), "");
    // Each player in its own half, "TABLE TENNIS" once above each in its own half, "VS" between.
    EXPECT_TRUE(zqtest::matchesGolden(intro, "dorvanex/events/tabletennis_intro.png", TOLERANCE,
                                      BAD_PIXELS));
    // The round call "LOVE ALL" large across the middle, the score "0 0" at the top centre, the
    // play time "00.00" at the top right, the plates USA and the computer's RUS.
    EXPECT_TRUE(zqtest::matchesEventGolden(roundCall, "dorvanex/events/tabletennis_round_call.png",
                                           TOLERANCE, BAD_PIXELS));
    ASSERT_GE(opponent, 0);
    EXPECT_TRUE(zqtest::showsNationPlate(roundCall, zqtest::RIVAL_PLATE_X, zqtest::PLATE_Y,
                                         static_cast<uint32_t>(opponent)));
    // A return in flight, player 1 see-through in front, "USA" the right way round on its back,
    // the play time with its point ("16.13").
    EXPECT_TRUE(zqtest::matchesGolden(rally, "dorvanex/events/tabletennis_rally.png", TOLERANCE,
                                      BAD_PIXELS));
    // The won game: player 1 in its win pose, "YOU WIN" above its raised hand and head.
    EXPECT_TRUE(zqtest::matchesGolden(result, "dorvanex/events/tabletennis_result.png", TOLERANCE,
                                      BAD_PIXELS));
    // The game's end: "GAME SET" over the stands under the score "5 2", clear of the far
    // player's head, player 1 from behind in front of the table.
    EXPECT_TRUE(zqtest::matchesGolden(gameSet, "dorvanex/events/tabletennis_game_set.png",
                                      TOLERANCE, BAD_PIXELS));
    // Player 1 stands between the play camera and the table: see-through during the rally.
    EXPECT_FLOAT_EQ(rallyAlpha, 0.4f);

    zqtest::Image split;
    ZqVector2 scoreAt(0.0f, 0.0f);
    EventSetup battle = single(zqds::pingPangScript(60, 150, 6000, false), 2);
    battle.mode = 1;
    battle.scripts[1] = zqds::pingPangScript(61, 0, 0, false);
    EventRun both(battle);
    both.onMade([](CGameDirector&) { PP_Ball::resetSampleCounter(); });
    both.pictureWhen(
        [&scoreAt](const CGameDirector& director) {
            const auto& d = static_cast<const Director&>(director);
            scoreAt = d.getHud()->getSlots().getPosition(pingpang::SLOT_SCORE);
            const PP_Ball* const ball = d.getBall();
            return d.getState() == Director::State::MAIN && ball != nullptr &&
                   ball->flight().isTrailVisible() && ball->trail().getNrSamples() >= 6;
        },
        split);
    EventOutcome battleOut;
    ASSERT_EQ(both.run(battleOut), "");
    // Both halves of a rally with the ribbon, each player drawn whole; the score "0 0" at the
    // top centre, off the plates; the codes on the players' backs read the right way round.
    EXPECT_TRUE(zqtest::matchesEventGolden(split, "dorvanex/events/tabletennis_battle.png",
                                           TOLERANCE, BAD_PIXELS));
    // The panel's anchor carries the score to the top centre in battle too.
    EXPECT_GT(scoreAt.x, 300.0f);
    EXPECT_LT(scoreAt.x, 724.0f);
    EXPECT_GT(scoreAt.y, 0.0f);
}
