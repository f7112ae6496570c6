// The 100 m's pure rules: the speed limits, the gears, the press after the set, the computer's
// reaction and the single-mode place table.
#include "dorvanex/events/track/100m/Sprint100mRules.h"

#include <cmath>
#include <utility>

namespace sprint100m {

bool calcSpeedLimits(const float framesGear1, const float framesGear3, float& minimum,
                     float& maximum) {
    const float t18 = (framesGear1 + LIMIT_FRAMES) / FRAMES_PER_SECOND;
    const float t20 = (framesGear3 - LIMIT_FRAMES) / FRAMES_PER_SECOND;
    // A clip of LIMIT_FRAMES frames or fewer gives no time (or a negative one); limits that
    // leave no room between them would make the speed gauge divide by zero.
    if (!(framesGear1 > LIMIT_FRAMES) || !(t20 > 0.0f)) {
        return false;
    }
    minimum = CYCLE_METRES / t18;
    maximum = CYCLE_METRES / t20;
    return maximum > minimum;
}

RunnerState gearAfter(const RunnerState state, const float v, const bool ended) {
    switch (state) {
    case RunnerState::GEAR_1:
        return v < V_GEAR_2_UP ? RunnerState::GEAR_2 : state;
    case RunnerState::GEAR_2:
        if (v > V_GEAR_2_DOWN) {
            return RunnerState::GEAR_1;
        }
        return v < V_GEAR_3_UP ? RunnerState::GEAR_2_TO_3 : state;
    case RunnerState::GEAR_3:
        return v > V_GEAR_3_DOWN ? RunnerState::GEAR_3_TO_2 : state;
    case RunnerState::GEAR_2_TO_3:
        if (!ended) {
            return state;
        }
        return v <= V_GEAR_3_DOWN ? RunnerState::GEAR_3 : RunnerState::GEAR_3_TO_2;
    case RunnerState::GEAR_3_TO_2:
        if (!ended) {
            return state;
        }
        if (v > V_GEAR_2_DOWN) {
            return RunnerState::GEAR_1;
        }
        return v < V_GEAR_3_UP ? RunnerState::GEAR_2_TO_3 : RunnerState::GEAR_2;
    default:
        return state;
    }
}

Press judgePress(const float msAfterSet) {
    if (msAfterSet <= FALSE_START_MS) {
        return Press::FALSE_START;
    }
    return msAfterSet >= GUN_MS ? Press::GOOD : Press::EARLY;
}

int32_t reactionDelay(const float reaction, const float r) {
    return static_cast<int32_t>(std::trunc(45.0f * (100.0f - reaction / 2.0f) / 100.0f)) +
           static_cast<int32_t>(std::trunc(r * 20.0f - 10.0f));
}

std::array<PlaceRow, NR_LANES> orderSinglePlaces(const std::array<int32_t, NR_LANES>& places) {
    std::array<PlaceRow, NR_LANES> rows{};
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        rows[lane] = {static_cast<int32_t>(lane), places[lane], false};
    }
    // Passes over the first 3, 2 and 1 neighbour pairs, swapping on greater or equal: runners
    // on one place change order on every pass that reaches them.
    for (uint32_t pairs = NR_LANES - 1; pairs > 0; --pairs) {
        for (uint32_t i = 0; i < pairs; ++i) {
            if (rows[i].place >= rows[i + 1].place) {
                std::swap(rows[i], rows[i + 1]);
            }
        }
    }
    // Then each shared place pushes the rows after it down, so places run 0 to 3.
    for (uint32_t i = 0; i + 1 < NR_LANES; ++i) {
        for (uint32_t j = i + 1; j < NR_LANES; ++j) {
            if (rows[j].place == rows[i].place) {
                for (uint32_t k = j; k < NR_LANES; ++k) {
                    ++rows[k].place;
                }
                break;
            }
        }
    }
    return rows;
}

} // namespace sprint100m
