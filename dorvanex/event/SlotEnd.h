// SlotEnd: what a heads-up slot's layer does at its end (CHudSlots::play): starts again, stops
// on its last frame, or stops and hides. Plain data, for the events' heads-up tables.
#pragma once

#include <cstdint>

enum class SlotEnd : uint8_t { LOOP, STOP, HIDE };
