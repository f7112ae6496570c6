// A week of a busy cabinet's operator data, for the operator's statistics and ranking pages on
// a desktop and in their tests: a bookkeeping store filled through the store's own calls (coins
// by the hour, plays of every event in both modes with their times, continues and places) and
// ranking tables with played entries among the defaults. The same bytes for the same end time.
#pragma once

#include <cstdint>
#include <vector>

namespace opdata_fill {

// The "BOOKKEEPING" payload of the seven days up to `now` (seconds since 1970, on the
// bookkeeping clock). Empty while a bookkeeping store exists: filling would change it.
std::vector<uint8_t> filledBookkeepingPayload(int64_t now);

// The same busy cabinet's `days` days up to `now` added to the live store (made and loaded by
// the caller) through its calls, ending with the bookkeeping clock at `now`.
void fillBookkeeping(int64_t now, int32_t days);

// The "ranking.dat" payload: each event's default table with played entries at places 1, 4
// and 9.
std::vector<uint8_t> filledRankingPayload();

} // namespace opdata_fill
