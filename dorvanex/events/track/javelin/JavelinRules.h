// The javelin's standings rules, as plain code the director and the tests share: the order of
// the standings and the battle draw, both with the 0.009 m tolerance. No game state: every
// function takes what it needs. Distances are metres.
#pragma once

#include <cstdint>

struct CRankRecord;

namespace javelin {

// The standings' selection sort: greatest first; a row counts as smaller than the candidate
// only when it is smaller by more than 0.009 m, so of two near-equal rows the earlier one goes
// behind.
void sortStandings(CRankRecord* rows, uint32_t count);
// Battle mode: two best distances closer than 0.009 m are a draw.
bool isBattleDraw(float a, float b);

} // namespace javelin
