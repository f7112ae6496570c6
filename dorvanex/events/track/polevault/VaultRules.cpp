/*
 * Computes the pole vault's rules from plain arguments only: buttons per phase, swing-clip phase
 * frames, speed level, phase time limits, vault heights cut to centimetres, landing grade, rival
 * heights and the standings' order.
 */
#include "dorvanex/events/track/polevault/VaultRules.h"

#include "zq/zq.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vault {

int32_t neededButtons(const uint32_t phase, const int32_t speedLevel) {
    if (phase >= NR_PHASES) {
        return 0;
    }
    // At the top level each phase needs one more, e.g. phase 1 needs 7 + 1 = 8, all MAX_BUTTONS.
    return NEEDED[phase] + (speedLevel >= TOP_SPEED_LEVEL ? 1 : 0);
}

int32_t phaseFrame(const int32_t swingClip, const int32_t character, const uint32_t phase) {
    if (phase >= NR_PHASES) {
        return 0;
    }
    switch (swingClip) {
    case FIRST_SWING:
        return PHASE_FRAMES_33[phase];
    case FIRST_SWING + 1:
        return PHASE_FRAMES_34[phase];
    case FIRST_SWING + 2:
        ZQ_ASSERT(character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS,
                  "character out of range");
        return PHASE_FRAMES_35[character][phase];
    default:
        return 0;
    }
}

int32_t speedLevel(const float speed) {
    // Splits the range into eighths; MAX_SPEED gives 8, clamped to 7, and speeds below MIN_SPEED
    // clamp to 0.
    const float level = (speed - MIN_SPEED) / ((MAX_SPEED - MIN_SPEED) / 8.0f);
    return std::clamp(static_cast<int32_t>(level), 0, TOP_SPEED_LEVEL);
}

float phaseTimeMs(const float plantSpeed) {
    // MIN_SPEED gives 2000 ms, MAX_SPEED 3000 ms.
    return ((plantSpeed - MIN_SPEED) / (MAX_SPEED - MIN_SPEED) + 2.0f) * 1000.0f;
}

float cutToCentimetres(const float height) {
    // Rounds to the nearest centimetre for positive heights: 5.6789 becomes 568.39, truncated to
    // 568, so 5.68.
    return static_cast<float>(static_cast<int32_t>((height + 0.005f) * 100.0f)) / 100.0f;
}

float vaultHeight(const float plantSpeed, const float plantTimeMs, const int32_t speedLevel,
                  const int32_t (&misses)[NR_PHASES]) {
    // At MAX_SPEED, a full plant clip and level 7 with no misses: 1.5 + 1.5 + 3 × (2.3333 + 0.2) =
    // 10.6.
    float h = (plantSpeed - MIN_SPEED) / (MAX_SPEED - MIN_SPEED) * 0.5f + 1.0f;
    h += 1.0f + plantTimeMs / PLANT_CLIP_MS * 0.5f;
    const bool top = speedLevel > TOP_SPEED_LEVEL - 1;
    for (uint32_t p = 0; p < NR_PHASES; ++p) {
        const float needed = static_cast<float>(NEEDED[p] + (top ? 1 : 0));
        h += (needed - static_cast<float>(misses[p])) / needed * TARGET_BUTTON_SHARE;
        if (top && misses[p] == 0) {
            h += FLAWLESS_BONUS;
        }
    }
    return cutToCentimetres(h);
}

int32_t landingGrade(const int32_t speedLevel, const int32_t totalMisses) {
    // The budgets are the needed buttons summed: 5 + 7 + 7 = 19, plus 3 at the top level. At the
    // top level, 2 misses give 20/22 = 0.91 (grade 2), and 3 misses give 0.86 (grade 1).
    const float budget = speedLevel > TOP_SPEED_LEVEL - 1 ? 22.0f : 19.0f;
    const float ratio = (budget - static_cast<float>(totalMisses)) / budget;
    if (ratio >= 0.89f) {
        return 2;
    }
    return ratio >= 0.78f ? 1 : 0;
}

float rivalSpread(const int32_t character, const int32_t difficulty) {
    switch (character) {
    case 0:
    case 1:
    case 5:
    case 7:
        return difficulty >= 3 ? 0.5f : 0.3f;
    default:
        return 1.0f;
    }
}

float rivalHeight(const int32_t character, const int32_t difficulty, const uint32_t draw) {
    ZQ_ASSERT(character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS,
              "character out of range");
    const int32_t c = character;
    // Maps the draw onto 0 to 1, so the largest draw adds the full spread.
    const float u = static_cast<float>(static_cast<double>(draw) / 4294967295.0);
    return cutToCentimetres(RIVAL_BASE[c] + u * rivalSpread(c, difficulty));
}

int32_t otherOfThree(const int32_t other, const uint32_t draw) {
    const int32_t base = std::clamp(other, 0, 2);
    // Adds 1 or 2 by the draw's parity, e.g. other 0 gives 1 or 2.
    return (base + 1 + static_cast<int32_t>(draw % 2)) % 3;
}

void sortStandings(Standing (&rows)[NR_ROWS]) {
    // Counts end down from 3 to 0 without wrapping the unsigned index.
    for (uint32_t end = NR_ROWS; end-- > 0;) {
        uint32_t smallest = 0;
        for (uint32_t i = 1; i <= end; ++i) {
            if (rows[smallest].total - rows[i].total > EPSILON) {
                smallest = i;
            }
        }
        std::swap(rows[smallest], rows[end]);
    }
}

} // namespace vault
