// Small helpers the option pages share: a setting's stored value and factory default, the
// colour of a value line (green at the default, red otherwise) and the wrap of an edited value.
// Main thread only.
#pragma once

#include <cstdint>

enum class GameSetting : int32_t;

// The stored value, or the default before the settings exist.
int32_t optionSetting(GameSetting setting);
int32_t optionDefault(GameSetting setting);
// TEST_GREEN when value is the setting's factory default, else TEST_RED.
uint32_t optionColour(GameSetting setting, int32_t value);
// Above high gives low, below low gives high.
constexpr int32_t wrapOption(const int32_t value, const int32_t low, const int32_t high) {
    return value > high ? low : value < low ? high : value;
}
