/*
 * Maps positions, lanes and random draws to the rally's decisions: the timing of a stroke, where a
 * shot is aimed, how an error and a serve resolve, the computer's shot and lane, the winner of a
 * point and the shown play time. Each function works only on its arguments and constant tables, so
 * the calls can come in any order.
 */
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"

#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pingpang {

namespace {

// The computer's shot table, percent per type 0, 1, 2, 3, 4, 5 and 9 (a miss): rows for the
// outer ball lanes (0 and 3) and the inner ones (1 and 2), one per difficulty 1..4.
constexpr int32_t SHOT_TYPES[7] = {0, 1, 2, 3, 4, 5, SHOT_MISS};
// Each row sums to 100, so computerShot finds a type for every draw from 0 to 99.
constexpr int32_t SHOT_PERCENT[2][4][7] = {
    {{12, 20, 20, 13, 10, 13, 12},
     {15, 20, 20, 15, 8, 10, 12},
     {15, 23, 23, 15, 8, 8, 8},
     {23, 16, 16, 23, 8, 6, 8}},
    {{12, 25, 25, 12, 8, 10, 8},
     {15, 25, 25, 15, 6, 8, 6},
     {17, 25, 25, 17, 4, 8, 4},
     {25, 18, 18, 25, 4, 6, 4}},
};

constexpr float LANE_Z[NR_LANES] = {-55.0f, 0.0f, 55.0f};
constexpr float LANE_HEIGHT = 2.0f;
constexpr float SERVE_LOW = 80.0f;
constexpr float SERVE_HIGH = 170.0f;
constexpr float SERVE_GOOD_LOW = 102.5f;
constexpr float SERVE_GOOD_HIGH = 147.5f;
constexpr float MAX_SHOWN_SECONDS = 99.999f;

} // namespace

bool laneReaches(const int32_t playerLane, const int32_t ballLane) {
    // A ball lane at or past NO_LANE is never reachable; otherwise the player's lane must equal
    // the ball's lane or be one below it.
    return ballLane < NO_LANE && (playerLane == ballLane || playerLane == ballLane - 1);
}

int32_t timingType(const float absX, const float y, const int32_t playerLane,
                   const int32_t ballLane) {
    if (!laneReaches(playerLane, ballLane) || absX < TIMING_A || absX > TIMING_B ||
        y <= TABLE_HEIGHT) {
        return SHOT_MISS;
    }
    // f is the ball's fraction of the way from TIMING_A to TIMING_B. The first type whose
    // TIMING_BANDS bound reaches f is returned, and a fraction beyond all six bounds is a miss.
    const float f = std::fabs(absX - TIMING_A) / std::fabs(TIMING_B - TIMING_A);
    for (int32_t type = 0; type < 6; ++type) {
        if (f <= TIMING_BANDS[type]) {
            return type;
        }
    }
    return SHOT_MISS;
}

int32_t targetIndex(const int32_t type, const int32_t ballLane, const int32_t hitterLane) {
    ZQ_ASSERT((type >= 0 && type <= 3) || type == SHOT_LOB || type == SHOT_SMASH,
              "no aim for this shot");
    // Example: type 1 with ball lane 2 above hitter lane 1 gives 3 - 1 = 2. Ball lanes outside the
    // checked ranges give 0.
    const int32_t t = type == SHOT_LOB ? 1 : type == SHOT_SMASH ? 0 : type;
    if (ballLane > hitterLane) {
        return ballLane >= 1 && ballLane <= 3 ? 3 - t : 0;
    }
    return ballLane >= 0 && ballLane <= 2 ? t : 0;
}

int32_t errorShot(const int32_t ballLane, const int32_t hitterLane) {
    const bool out =
        (ballLane == 3 && ballLane > hitterLane) || (ballLane == 0 && ballLane <= hitterLane);
    return out ? SHOT_OUT : SHOT_NET;
}

int32_t serveTargetIndex(const int32_t serverLane, const int32_t quality) {
    if (serverLane == 0) {
        return quality == 2 ? 0 : 1;
    }
    return quality == 1 ? 2 : 3;
}

int32_t serveQuality(const float y) {
    if (y < SERVE_LOW || y > SERVE_HIGH) {
        return 0;
    }
    // Both ranges are inclusive: 80 and 170 are still quality 1, and 102.5 and 147.5 are quality
    // 2.
    return y < SERVE_GOOD_LOW || y > SERVE_GOOD_HIGH ? 1 : 2;
}

ZqVector3 targetPoint(const uint32_t hitter, const int32_t index, const int32_t type) {
    ZQ_ASSERT(index >= 0 && index < static_cast<int32_t>(std::size(TARGET_Z)),
              "target out of range");
    // Player 1 aims at player 2's half (x = 205), whose targets run the other way along z.
    const bool toPlayer2 = hitter == 0;
    const float x = toPlayer2 ? TABLE_HALF_LENGTH : -TABLE_HALF_LENGTH;
    const float z = toPlayer2 ? -TARGET_Z[index] : TARGET_Z[index];
    // Only hitter 0 aims towards +x; any other value aims towards -x.
    return ZqVector3(x, type == SHOT_LOB ? LOB_HEIGHT : TARGET_HEIGHT, z);
}

int32_t computerShot(const uint32_t r, const int32_t ballLane, const int32_t difficulty) {
    const int32_t row = ballLane == 1 || ballLane == 2 ? 1 : 0;
    const int32_t level = std::clamp(difficulty, 1, 4) - 1;
    // Walks the cumulative percents. Example: an outer lane at difficulty 1 with draw 40 passes
    // sums 12, 32 and 52, so the type is 2.
    const auto draw = static_cast<int32_t>(r % 100);
    int32_t sum = 0;
    for (int32_t i = 0; i < 7; ++i) {
        sum += SHOT_PERCENT[row][level][i];
        if (draw < sum) {
            return SHOT_TYPES[i];
        }
    }
    return SHOT_MISS;
}

bool computerSmashLands(const uint32_t r, const int32_t difficulty) {
    // Difficulty 1 lands on draws 0..25 (26 in 100) and difficulty 4 on 0..90; the clamp keeps at
    // least 0..15 for any difficulty.
    return static_cast<int32_t>(r % 100) <= std::clamp(25 * difficulty, 15, 90);
}

int32_t computerLaneAfter(const int32_t lane, const int32_t ballLane) {
    // above is how many lanes the computer sits above the ball. Example: lane 0 with ball lane 3
    // gives -3, so the new lane is 2. Differences 0, -1 and 3 keep the lane.
    const int32_t above = lane - ballLane;
    if (above == 1 || above == 2) {
        return ballLane;
    }
    if (above == -2 || above == -3) {
        return ballLane - 1;
    }
    return lane;
}

int32_t laneAfterPress(const int32_t lane, const bool up, const bool down) {
    // Down wins when both buttons are pressed.
    if (down) {
        return std::max(lane - 1, 0);
    }
    if (up) {
        return std::min(lane + 1, NR_LANES - 1);
    }
    return lane;
}

bool actionAllowsMove(const int32_t action) {
    return action == 99 || action == 100 || (action >= 102 && action <= 105);
}

ZqVector3 lanePoint(const uint32_t player, const int32_t lane) {
    ZQ_ASSERT(lane >= 0 && lane < NR_LANES, "lane out of range");
    return player == 0 ? ZqVector3(-LANE_X, LANE_HEIGHT, LANE_Z[lane])
                       : ZqVector3(LANE_X, LANE_HEIGHT, -LANE_Z[lane]);
}

uint32_t pointWinner(const float restX, const bool outShot) {
    // A rest at exactly x = 0 counts as side 0. An out shot goes to the player on whose side the
    // ball rests, and any other shot to the opponent.
    const uint32_t side = restX > 0.0f ? 1 : 0;
    return outShot ? side : otherPlayer(side);
}

std::array<int32_t, NR_TIME_DIGITS> playTimeDigits(const float playMs) {
    float seconds = playMs / 1000.0f;
    // The test is negated so that a NaN also shows 99.99.
    if (!(seconds < MAX_SHOWN_SECONDS)) {
        seconds = 99.99f;
    }
    seconds = std::max(seconds, 0.0f);
    char text[16] = {};
    std::snprintf(text, sizeof(text), "%5.2f", static_cast<double>(seconds));
    std::array<int32_t, 4> digits{};
    uint32_t n = 0;
    // Example: 5.5 s prints " 5.50"; the blank becomes 0 and the point is skipped, giving 0, 5, 5,
    // 0.
    for (const char* c = text; *c != 0 && n < 4; ++c) {
        if (*c == '.') {
            continue;
        }
        digits[n++] = *c >= '0' && *c <= '9' ? *c - '0' : 0;
    }
    return digits;
}

} // namespace pingpang
