#include "dorvanex/events/track/javelin/JavelinRules.h"

#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"

#include <cmath>
#include <utility>

namespace javelin {

void sortStandings(CRankRecord* const rows, const uint32_t count) {
    for (uint32_t n = count; n >= 2; --n) {
        uint32_t smallest = 0;
        for (uint32_t j = 1; j < n; ++j) {
            if (rows[j].value < rows[smallest].value - TIE_METRES) {
                smallest = j;
            }
        }
        std::swap(rows[smallest], rows[n - 1]);
    }
}

bool isBattleDraw(const float a, const float b) {
    return std::fabs(a - b) < TIE_METRES;
}

} // namespace javelin
