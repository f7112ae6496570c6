// Test hook of the serial node boot (LED controllers, ticket dispensers): for tests only; the
// game never calls it.
#pragma once

#include <cstdint>

namespace zqio::test {

// The boot thread's waits for the serial line (the break, the nodes' recovery, each reply's
// transfer time) last 1/divisor of their time, at least 1 ms. A test whose frames keep pace
// with a booting chain in real time divides its pace by the same figure, so that the boot
// spans the same frames in a fraction of the time. 1 (the default) restores the real waits.
void setLineTimeDivisor(uint32_t divisor);

} // namespace zqio::test
