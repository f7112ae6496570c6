// The two players' sides as the events use them: a player or a side is 0 (player 1) or 1
// (player 2), checked here where it is turned into another one, never mapped silently. Plain
// functions over the contract check.
#pragma once

#include "zq/zq.h"

#include <cstdint>

// The other of the two players.
inline uint32_t otherPlayer(const uint32_t player) {
    ZQ_ASSERT(player < 2, "not one of the two players");
    return 1 - player;
}

// The view a player is shown in: in battle each player's own half of the split screen (player
// 1's view 0, player 2's view 1), in single mode the one full-screen view 0.
inline uint32_t viewOf(const bool battle, const uint32_t player) {
    ZQ_ASSERT(player < 2, "not one of the two players");
    return battle ? player : 0;
}
