// The operator's 78 settings (sound levels, coins and prices, difficulty, tickets, network
// options, the operator clock, the bookkeeping switch), addressed by number 0..77 and kept
// in "testmode.dat" on both drives (DataFile.h). One store, made by the root task at start-up
// and read by the game, the chapters and the operator pages. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

// The settings by number; the number is the setting's place in "testmode.dat". OPTION_n
// settings are kept, reset and stored but read by no code of the game yet (the operator pages
// show them by number).
enum class GameSetting : int32_t {
    BGM_VOLUME = 0, // level 0..30
    SE_VOLUME = 1,  // level 0..30
    OPTION_2 = 2,
    ATTRACT_VOLUME = 3, // tenths 0..10, scales both levels in the attract demo
    COIN_RATE = 4,      // coin table row, 1-based
    START_CREDITS = 5,
    CONTINUE_CREDITS = 6,
    COIN_FOURTH = 7, // kept by the credit manager
    FREE_PLAY = 8,
    COIN_FIFTH = 9, // kept by the credit manager
    DIFFICULTY = 10,
    OPTION_11 = 11, // must be 0
    OPTION_12 = 12,
    OPTION_13 = 13,
    OPTION_14 = 14,
    TICKETS = 15,
    NETWORK_RANKING = 16,
    NETWORK_17 = 17, // 17 to 23, 44 and 45: values of the network options page
    NETWORK_18 = 18,
    NETWORK_19 = 19,
    NETWORK_20 = 20,
    NETWORK_21 = 21,
    NETWORK_22 = 22,
    NETWORK_23 = 23,
    OPTION_24 = 24,
    OPTION_25 = 25,
    OPTION_26 = 26,
    OPTION_27 = 27,
    OPTION_28 = 28,
    OPTION_29 = 29,
    OPTION_30 = 30,
    OPTION_31 = 31,
    CLOCK_SET = 32,         // non-zero once the operator set the clock
    CLOCK_OFFSET_LOW = 33,  // the operator clock offset in milliseconds, low 32 bits
    CLOCK_OFFSET_HIGH = 34, // and high 32 bits
    BOOKKEEPING = 35,       // non-zero: coins and plays are counted
    OPTION_36 = 36,
    OPTION_37 = 37,
    OPTION_38 = 38,
    OPTION_39 = 39,
    OPTION_40 = 40,
    OPTION_41 = 41,
    OPTION_42 = 42,
    OPTION_43 = 43,
    NETWORK_44 = 44,
    NETWORK_45 = 45,
    OPTION_46 = 46,
    OPTION_47 = 47,
    OPTION_48 = 48,
    OPTION_49 = 49,
    OPTION_50 = 50,
    OPTION_51 = 51,
    OPTION_52 = 52,
    OPTION_53 = 53,
    OPTION_54 = 54,
    OPTION_55 = 55,
    OPTION_56 = 56,
    OPTION_57 = 57,
    OPTION_58 = 58,
    OPTION_59 = 59,
    OPTION_60 = 60,
    OPTION_61 = 61,
    OPTION_62 = 62,
    OPTION_63 = 63,
    OPTION_64 = 64,
    OPTION_65 = 65,
    OPTION_66 = 66,
    OPTION_67 = 67,
    OPTION_68 = 68,
    OPTION_69 = 69,
    OPTION_70 = 70,
    OPTION_71 = 71,
    OPTION_72 = 72,
    OPTION_73 = 73,
    OPTION_74 = 74,
    OPTION_75 = 75,
    OPTION_76 = 76,
    OPTION_77 = 77,
};

class CGameSettings {
public:
    static constexpr int32_t COUNT = 78;
    static constexpr uint32_t FILE_SIZE = COUNT * 4;
    static constexpr const char* FILE_NAME = "testmode.dat";
    // Flag bit of a row: the factory reset restores the setting.
    static constexpr uint32_t FACTORY_RESET = 1;

    // One row per setting, in setting order: the default, the flags, the range a loaded file
    // must keep (the whole 32-bit range where the file is not checked) and a short name for
    // tools and logs.
    struct Row {
        GameSetting id;
        int32_t value;
        uint32_t flags;
        int32_t low;
        int32_t high;
        const char* name;
    };
    static const std::array<Row, COUNT> ROWS;

    static constexpr int32_t number(const GameSetting setting) {
        return static_cast<int32_t>(setting);
    }
    // The setting's value, or its default before the store exists.
    static int32_t valueOrDefault(GameSetting setting);

    // Makes the store (values 0 until load, defaults from the table): 0, or -1 when it
    // already exists (the first store stays).
    static int32_t create();
    // Null before create and after release.
    static CGameSettings* getInstance();
    static void release();
    // Called by a factory reset once the defaults are back, before the save: the root connects
    // it (GameLinks) to hand the coin settings to the credit, so that the stores do not reach
    // up to the cabinet. Null hands nothing on. Main thread only.
    using FactoryResetHook = void (*)(const CGameSettings& settings);
    static void setFactoryResetHook(FactoryResetHook hook);

    // Setting n (0..77); out-of-range numbers read 0 and are not written. setValue neither
    // checks a range nor saves.
    int32_t getValue(int32_t n) const;
    void setValue(int32_t n, int32_t value);
    int32_t getDefault(int32_t n) const;
    int32_t getValue(const GameSetting setting) const { return getValue(number(setting)); }
    void setValue(const GameSetting setting, const int32_t value) {
        setValue(number(setting), value);
    }
    // The operator clock offset in milliseconds: CLOCK_OFFSET_LOW the low, _HIGH the high half.
    int64_t getClockOffset() const;
    // The reset word (-1 after a reset), cleared by the call.
    int32_t takeResetFlag();
    // The value the network options page asks for.
    static constexpr int32_t getNetworkOptionValue() { return 37; }

    // 0 when the settings are usable (loaded, or written fresh on a first start); -1 when no
    // usable copy exists: the defaults are then in memory and nothing is written.
    int32_t load();
    // The result of the store's save (0, or negative naming the copies that failed); a
    // failure also leaves a line in the game's error log.
    int32_t save();
    // Every setting back to its default, the volumes applied, saved.
    int32_t resetAll();
    // The settings flagged for the factory reset back to their defaults, the coin settings
    // and volumes applied, saved.
    int32_t resetFactory();

    // The range check of a loaded file's 312 bytes.
    static bool isValidFile(const uint8_t* payload, uint32_t size);

    CGameSettings();

private:
    void applyVolumes() const;

    int32_t m_values[COUNT] = {};
    int32_t m_defaults[COUNT] = {};
    int32_t m_resetWord = 0;

    static std::unique_ptr<CGameSettings> m_pInstance;
};
