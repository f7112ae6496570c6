/*
 * Holds the operator settings as COUNT int32 values in one instance, made by create and ended by
 * release; TABLE gives each row its default, reset flag and accepted range. load keeps a file copy
 * only if isValidFile finds every value within its row's range, and writes it back. Otherwise the
 * values become the defaults, which are saved unless the copies were damaged. resetAll and
 * resetFactory restore defaults, push the volumes to the sound manager, save, and leave a reset
 * word that takeResetFlag hands out once.
 */
#include "dorvanex/core/opdata/CGameSettings.h"

#include "dorvanex/core/opdata/DataFile.h"
#include "dorvanex/core/opdata/ErrorLog.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "zq/zq.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

using S = GameSetting;
// Rows marked Y are restored by resetFactory. N rows keep their value there and change back only
// through resetAll.
constexpr uint32_t Y = CGameSettings::FACTORY_RESET;
constexpr uint32_t N = 0;
// The range of a setting a loaded file may hold any value in.
constexpr int32_t ANY_LOW = INT32_MIN;
// A row with ANY_LOW and ANY_HIGH accepts any value in a loaded file.
constexpr int32_t ANY_HIGH = INT32_MAX;

// Columns: setting, default, factory reset, lowest and highest value a loaded file may hold
// (what the game uses as an index, a price or a level), short name.
constexpr std::array<CGameSettings::Row, CGameSettings::COUNT> TABLE = {{
    {S::BGM_VOLUME, 20, Y, 0, 30, "bgm-volume"},
    {S::SE_VOLUME, 20, Y, 0, 30, "se-volume"},
    {S::OPTION_2, 20, Y, ANY_LOW, ANY_HIGH, "option-2"},
    {S::ATTRACT_VOLUME, 10, Y, 0, 10, "attract-volume"},
    {S::COIN_RATE, 1, Y, 1, 32, "coin-rate"},
    {S::START_CREDITS, 1, Y, 1, 16, "start-credits"},
    {S::CONTINUE_CREDITS, 1, Y, 1, 16, "continue-credits"},
    {S::COIN_FOURTH, 4, Y, ANY_LOW, ANY_HIGH, "coin-fourth"},
    {S::FREE_PLAY, 0, Y, 0, 1, "free-play"},
    {S::COIN_FIFTH, 0, Y, ANY_LOW, ANY_HIGH, "coin-fifth"},
    {S::DIFFICULTY, 2, Y, 1, 4, "difficulty"},
    {S::OPTION_11, 0, Y, 0, 0, "option-11"},
    {S::OPTION_12, 0, Y, ANY_LOW, ANY_HIGH, "option-12"},
    {S::OPTION_13, 264, Y, ANY_LOW, ANY_HIGH, "option-13"},
    {S::OPTION_14, 0, Y, ANY_LOW, ANY_HIGH, "option-14"},
    {S::TICKETS, 3, Y, 1, 5, "tickets"},
    {S::NETWORK_RANKING, 0, Y, ANY_LOW, ANY_HIGH, "network-ranking"},
    {S::NETWORK_17, 48, Y, ANY_LOW, ANY_HIGH, "network-17"},
    {S::NETWORK_18, 0, Y, ANY_LOW, ANY_HIGH, "network-18"},
    {S::NETWORK_19, 0, Y, ANY_LOW, ANY_HIGH, "network-19"},
    {S::NETWORK_20, 0, Y, ANY_LOW, ANY_HIGH, "network-20"},
    {S::NETWORK_21, 0, Y, ANY_LOW, ANY_HIGH, "network-21"},
    {S::NETWORK_22, 0, Y, ANY_LOW, ANY_HIGH, "network-22"},
    {S::NETWORK_23, 0, Y, ANY_LOW, ANY_HIGH, "network-23"},
    {S::OPTION_24, 1, N, ANY_LOW, ANY_HIGH, "option-24"},
    {S::OPTION_25, -15, N, ANY_LOW, ANY_HIGH, "option-25"},
    {S::OPTION_26, 0, N, ANY_LOW, ANY_HIGH, "option-26"},
    {S::OPTION_27, 11, N, ANY_LOW, ANY_HIGH, "option-27"},
    {S::OPTION_28, 0, N, ANY_LOW, ANY_HIGH, "option-28"},
    {S::OPTION_29, 1, N, ANY_LOW, ANY_HIGH, "option-29"},
    {S::OPTION_30, 0, N, ANY_LOW, ANY_HIGH, "option-30"},
    {S::OPTION_31, 0, N, ANY_LOW, ANY_HIGH, "option-31"},
    {S::CLOCK_SET, 0, N, ANY_LOW, ANY_HIGH, "clock-set"},
    {S::CLOCK_OFFSET_LOW, 0, N, ANY_LOW, ANY_HIGH, "clock-offset-low"},
    {S::CLOCK_OFFSET_HIGH, 0, N, ANY_LOW, ANY_HIGH, "clock-offset-high"},
    {S::BOOKKEEPING, 0, N, ANY_LOW, ANY_HIGH, "bookkeeping"},
    {S::OPTION_36, 0, Y, ANY_LOW, ANY_HIGH, "option-36"},
    {S::OPTION_37, 1, Y, ANY_LOW, ANY_HIGH, "option-37"},
    {S::OPTION_38, 5, Y, ANY_LOW, ANY_HIGH, "option-38"},
    {S::OPTION_39, 0, Y, ANY_LOW, ANY_HIGH, "option-39"},
    {S::OPTION_40, 127, N, ANY_LOW, ANY_HIGH, "option-40"},
    {S::OPTION_41, 0, N, ANY_LOW, ANY_HIGH, "option-41"},
    {S::OPTION_42, 0, N, ANY_LOW, ANY_HIGH, "option-42"},
    {S::OPTION_43, 1, N, ANY_LOW, ANY_HIGH, "option-43"},
    {S::NETWORK_44, 0, Y, 0, 1, "network-44"},
    {S::NETWORK_45, 0, Y, ANY_LOW, ANY_HIGH, "network-45"},
    {S::OPTION_46, 1, Y, 1, 10, "option-46"},
    {S::OPTION_47, 0, Y, ANY_LOW, ANY_HIGH, "option-47"},
    {S::OPTION_48, 0, Y, ANY_LOW, ANY_HIGH, "option-48"},
    {S::OPTION_49, 0, Y, ANY_LOW, ANY_HIGH, "option-49"},
    {S::OPTION_50, 0, Y, ANY_LOW, ANY_HIGH, "option-50"},
    {S::OPTION_51, 0, Y, ANY_LOW, ANY_HIGH, "option-51"},
    {S::OPTION_52, 0, Y, ANY_LOW, ANY_HIGH, "option-52"},
    {S::OPTION_53, 0, Y, ANY_LOW, ANY_HIGH, "option-53"},
    {S::OPTION_54, 0, Y, ANY_LOW, ANY_HIGH, "option-54"},
    {S::OPTION_55, 0, Y, ANY_LOW, ANY_HIGH, "option-55"},
    {S::OPTION_56, 0, Y, ANY_LOW, ANY_HIGH, "option-56"},
    {S::OPTION_57, 0, Y, ANY_LOW, ANY_HIGH, "option-57"},
    {S::OPTION_58, 0, Y, ANY_LOW, ANY_HIGH, "option-58"},
    {S::OPTION_59, 0, Y, ANY_LOW, ANY_HIGH, "option-59"},
    {S::OPTION_60, 0, Y, ANY_LOW, ANY_HIGH, "option-60"},
    {S::OPTION_61, 0, Y, ANY_LOW, ANY_HIGH, "option-61"},
    {S::OPTION_62, 0, Y, ANY_LOW, ANY_HIGH, "option-62"},
    {S::OPTION_63, 0, Y, ANY_LOW, ANY_HIGH, "option-63"},
    {S::OPTION_64, 0, Y, ANY_LOW, ANY_HIGH, "option-64"},
    {S::OPTION_65, 0, Y, ANY_LOW, ANY_HIGH, "option-65"},
    {S::OPTION_66, 0, Y, ANY_LOW, ANY_HIGH, "option-66"},
    {S::OPTION_67, 0, Y, 0, 1, "option-67"},
    {S::OPTION_68, 1, Y, 0, 99, "option-68"},
    {S::OPTION_69, 10, Y, 0, 99, "option-69"},
    {S::OPTION_70, 7, Y, 0, 99, "option-70"},
    {S::OPTION_71, 6, Y, 0, 99, "option-71"},
    {S::OPTION_72, 5, Y, 0, 99, "option-72"},
    {S::OPTION_73, 4, Y, 0, 99, "option-73"},
    {S::OPTION_74, 3, Y, 0, 99, "option-74"},
    {S::OPTION_75, 3, Y, 0, 99, "option-75"},
    {S::OPTION_76, 2, Y, 0, 99, "option-76"},
    {S::OPTION_77, 2, Y, 0, 99, "option-77"},
}};

// Row i must describe setting i, because ROWS, m_values and number(id) share one index; a table
// out of order stops the build.
constexpr bool isInSettingOrder() {
    for (int32_t i = 0; i < CGameSettings::COUNT; ++i) {
        if (CGameSettings::number(TABLE[static_cast<size_t>(i)].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(isInSettingOrder(), "the settings table holds one row per setting, in order");

// Reads COUNT words at offsets 0, 4, 8 and so on. The buffer must hold FILE_SIZE bytes, which both
// callers ensure.
void decode(const uint8_t* const payload, int32_t* const values) {
    const ZqByteReader r(payload, CGameSettings::FILE_SIZE);
    for (int32_t i = 0; i < CGameSettings::COUNT; ++i) {
        r.i32(static_cast<uint64_t>(i) * 4, values[i]);
    }
}

// Outlives any instance, so the hook may be set before create.
CGameSettings::FactoryResetHook g_factoryResetHook = nullptr;

} // namespace

const std::array<CGameSettings::Row, CGameSettings::COUNT> CGameSettings::ROWS = TABLE;

std::unique_ptr<CGameSettings> CGameSettings::m_pInstance;

// Only the defaults are filled here; load, setValue or a reset fill the values.
CGameSettings::CGameSettings() {
    for (int32_t i = 0; i < COUNT; ++i) {
        m_defaults[i] = ROWS[static_cast<size_t>(i)].value;
    }
}

// A second create keeps the existing instance and returns -1.
int32_t CGameSettings::create() {
    if (m_pInstance != nullptr) {
        return -1;
    }
    m_pInstance = std::make_unique<CGameSettings>();
    return 0;
}

// Without an instance the table's default answers, so callers need not create first.
int32_t CGameSettings::valueOrDefault(const GameSetting setting) {
    const CGameSettings* const settings = getInstance();
    return settings != nullptr ? settings->getValue(setting)
                               : ROWS[static_cast<size_t>(number(setting))].value;
}

void CGameSettings::setFactoryResetHook(const FactoryResetHook hook) {
    g_factoryResetHook = hook;
}

CGameSettings* CGameSettings::getInstance() {
    return m_pInstance.get();
}

void CGameSettings::release() {
    m_pInstance.reset();
}

// Out-of-range numbers read 0 here and are ignored by setValue. setValue checks no row range; only
// a loaded file is checked.
int32_t CGameSettings::getValue(const int32_t n) const {
    return n >= 0 && n < COUNT ? m_values[n] : 0;
}

void CGameSettings::setValue(const int32_t n, const int32_t value) {
    if (n >= 0 && n < COUNT) {
        m_values[n] = value;
    }
}

int32_t CGameSettings::getDefault(const int32_t n) const {
    return n >= 0 && n < COUNT ? m_defaults[n] : 0;
}

// The high word is shifted up by 32 and the low word taken unsigned, so a negative low part does
// not spread its sign: high 1 with low -1 gives 8,589,934,591.
int64_t CGameSettings::getClockOffset() const {
    const auto high = static_cast<uint32_t>(getValue(GameSetting::CLOCK_OFFSET_HIGH));
    const auto low = static_cast<uint32_t>(getValue(GameSetting::CLOCK_OFFSET_LOW));
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

// Hands the reset word out once: -1 after a reset, then 0 on every later call until the next
// reset.
int32_t CGameSettings::takeResetFlag() {
    const int32_t word = m_resetWord;
    m_resetWord = 0;
    return word;
}

// Every row is checked inclusively, and one value out of range rejects the whole copy: a
// difficulty of 5 against 1..4 fails it.
bool CGameSettings::isValidFile(const uint8_t* const payload, const uint32_t size) {
    if (payload == nullptr || size != FILE_SIZE) {
        return false;
    }
    int32_t values[COUNT] = {};
    decode(payload, values);
    for (const Row& row : ROWS) {
        const int32_t value = values[number(row.id)];
        if (value < row.low || value > row.high) {
            return false;
        }
    }
    return true;
}

int32_t CGameSettings::load() {
    uint8_t payload[FILE_SIZE] = {};
    const int32_t result = loadDataFile(FILE_NAME, payload, FILE_SIZE, &isValidFile);
    if (result == LOAD_TAKEN) {
        decode(payload, m_values);
        // Both drives again hold the same valid copy.
        save();
        return 0;
    }
    // Every failed load leaves the defaults in place; only the two results below save them.
    std::memcpy(m_values, m_defaults, sizeof m_values);
    if (result == LOAD_NO_FILE || result == LOAD_NO_DRIVE) {
        // A first start, also on one drive (the cabinet runs on one): the defaults go to the
        // drives that are there.
        save();
        return 0;
    }
    // Damaged copies: the game runs on the defaults, the boot reports the damage, and nothing
    // is written until the operator resets.
    return -1;
}

// Each value goes out as one word in setting order, the order decode reads back. A nonzero result
// is logged and returned.
int32_t CGameSettings::save() {
    ZqByteWriter w;
    for (const int32_t value : m_values) {
        w.i32(value);
    }
    const int32_t result = saveDataFile(FILE_NAME, w.data().data(), FILE_SIZE, 0);
    if (result != 0) {
        writeErrorLog(std::string("The operator settings \"") + FILE_NAME +
                      "\" could not be saved (result " + std::to_string(result) + ").");
    }
    return result;
}

// Only the BGM and SE levels reach the sound manager here; the attract volume does not.
void CGameSettings::applyVolumes() const {
    setBgmVolumeLevel(getValue(GameSetting::BGM_VOLUME));
    setSeVolumeLevel(getValue(GameSetting::SE_VOLUME));
}

// Every row returns to its default, N rows included. The reset word is set even when the save
// fails.
int32_t CGameSettings::resetAll() {
    std::memcpy(m_values, m_defaults, sizeof m_values);
    applyVolumes();
    const int32_t result = save();
    m_resetWord = -1;
    return result;
}

int32_t CGameSettings::resetFactory() {
    // The clock rows are N, so a factory reset keeps the operator's clock setting and offset.
    for (int32_t i = 0; i < COUNT; ++i) {
        if ((ROWS[static_cast<size_t>(i)].flags & FACTORY_RESET) != 0) {
            m_values[i] = m_defaults[i];
        }
    }
    // The hook runs after the defaults are restored and before the volumes are applied and the
    // file saved, so whatever it changes is saved too.
    if (g_factoryResetHook != nullptr) {
        g_factoryResetHook(*this);
    }
    applyVolumes();
    const int32_t result = save();
    m_resetWord = -1;
    return result;
}
