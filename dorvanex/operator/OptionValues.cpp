/*
 * Reads option values for the option pages: the stored value through CGameSettings, the factory
 * default from its row table, and a colour comparing the two.
 */
#include "dorvanex/operator/OptionValues.h"

#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/operator/CTestDisp.h"

int32_t optionSetting(const GameSetting setting) {
    return CGameSettings::valueOrDefault(setting);
}

int32_t optionDefault(const GameSetting setting) {
    return CGameSettings::ROWS[static_cast<size_t>(CGameSettings::number(setting))].value;
}

uint32_t optionColour(const GameSetting setting, const int32_t value) {
    return value == optionDefault(setting) ? TEST_GREEN : TEST_RED;
}
