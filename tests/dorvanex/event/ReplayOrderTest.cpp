// Replays of one program share what the harness keeps across them (the process and its
// statics): two different events' demos played in both orders give the same outcomes and the
// same pictures, whichever ran before.
#include "tests/support/EventRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;

struct Replay {
    std::string outcome;
    zqtest::Image picture;
};

// The event's demo in battle play, with a picture of its 400th frame as the game draws it.
Replay play(const uint32_t event) {
    EventRun run(zqtest::demoSetup(event, 1));
    Replay replay;
    auto frames = std::make_shared<uint32_t>(0);
    run.pictureWhen([frames](const CGameDirector&) { return ++*frames >= 400; }, replay.picture);
    EventOutcome out;
    EXPECT_EQ(run.run(out), "") << "event " << event;
    replay.outcome = out.text();
    return replay;
}

TEST(ReplayOrder, TwoEventsInBothOrdersGiveTheSameOutcomesAndPictures) {
    // The 100 m on the track and fencing in the arena: different scenes, banks and directors.
    constexpr uint32_t TRACK = 0;
    constexpr uint32_t ARENA = 9;
    const Replay trackFirst = play(TRACK);
    const Replay arenaAfterTrack = play(ARENA);
    const Replay arenaAfterArena = play(ARENA);
    const Replay trackAfterArena = play(TRACK);
    EXPECT_EQ(trackAfterArena.outcome, trackFirst.outcome);
    EXPECT_EQ(arenaAfterArena.outcome, arenaAfterTrack.outcome);
    ASSERT_FALSE(trackFirst.picture.pixels.empty());
    ASSERT_FALSE(arenaAfterTrack.picture.pixels.empty());
    EXPECT_TRUE(trackAfterArena.picture.pixels == trackFirst.picture.pixels)
        << "the 100 m's picture after fencing";
    EXPECT_TRUE(arenaAfterArena.picture.pixels == arenaAfterTrack.picture.pixels)
        << "fencing's picture after fencing";
}

} // namespace
