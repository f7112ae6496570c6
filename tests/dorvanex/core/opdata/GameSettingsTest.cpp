/*
 * Tests the settings store, which keeps one signed 32-bit value per table row and writes the same
 * 312-byte payload, framed and stamped, to e: and f:. The fixture connects the game services
 * before it creates the singleton, and it releases the singleton before it drops the services. A
 * load takes the newest copy that passes the range check. It falls back to the table defaults when
 * no copy does. A reset hands coin and volume settings on to the credit and sound code.
 */
#include "tests/dorvanex/core/opdata/OpDataSupport.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "tests/support/GameRun.h"
#include "zq/file/ZqByteWriter.h"

#include <optional>
#include <set>
#include <string>

namespace {

const std::u16string E = u"e:/SPORTS_OPTION/testmode.dat";
const std::u16string F = u"f:/SPORTS_OPTION/testmode.dat";

// Builds the payload from the table defaults in row order, with row n replaced by value. The
// default n of -1 matches no row, so all defaults are kept. For example, (10, 0) gives the
// defaults with a 0 in row 10.
std::vector<uint8_t> settingsPayload(const int32_t n = -1, const int32_t value = 0) {
    ZqByteWriter w;
    for (int32_t i = 0; i < CGameSettings::COUNT; ++i) {
        w.i32(i == n ? value : CGameSettings::ROWS[static_cast<size_t>(i)].value);
    }
    return w.take();
}

} // namespace

class GameSettings : public OpDataTest {
protected:
    void SetUp() override {
        OpDataTest::SetUp();
        // The factory reset hands the coin settings on through the game's links, which the
        // services fixture connects.
        m_services.emplace(0);
        // Only the first create returns 0. A second call returns -1, as the first test checks.
        ASSERT_EQ(CGameSettings::create(), 0);
        m_settings = CGameSettings::getInstance();
    }
    void TearDown() override {
        CGameSettings::release();
        m_services.reset();
        OpDataTest::TearDown();
    }
    CGameSettings* m_settings = nullptr;
    std::optional<zqtest::GameServices> m_services;
};

TEST_F(GameSettings, FirstStartWritesDefaultsToBothDrives) {
    // Each value reads 0 before the first load.
    EXPECT_EQ(m_settings->getValue(10), 0); // zero until load
    EXPECT_EQ(m_settings->load(), 0);
    EXPECT_EQ(m_settings->getValue(10), 2);
    EXPECT_EQ(m_settings->getValue(25), -15);
    EXPECT_EQ(m_settings->getValue(77), 2);
    for (const std::u16string& path : {E, F}) {
        const std::vector<uint8_t> bytes = m_disk.file(path);
        // The disk file is the 312 payload bytes plus 44 bytes of framing, which decodeDataFile
        // checks and strips.
        ASSERT_EQ(bytes.size(), 312u + 44u);
        std::vector<uint8_t> payload(312);
        EXPECT_TRUE(decodeDataFile(bytes.data(), bytes.size(), payload.data(), 312).valid);
        EXPECT_EQ(payload, settingsPayload());
    }
    // A second store is refused and the first stays.
    EXPECT_EQ(CGameSettings::create(), -1);
    EXPECT_EQ(CGameSettings::getInstance(), m_settings);
}

// Each case sets one row and expects the range check's verdict. Row 10 takes 4 but not 0 or 5, and
// row 4 takes 32 but not 33. Row 2 does not reject 999.
TEST_F(GameSettings, OutOfRangeSettingsMakeACopyDamaged) {
    const struct {
        int32_t n;
        int32_t value;
        bool valid;
    } cases[] = {
        {10, 0, false}, {10, 4, true},  {10, 5, false},   {0, 31, false}, {0, -1, false},
        {3, 11, false}, {4, 0, false},  {4, 32, true},    {4, 33, false}, {5, 17, false},
        {6, 0, false},  {8, 2, false},  {11, 1, false},   {15, 6, false}, {44, 2, false},
        {46, 0, false}, {67, 2, false}, {77, 100, false}, {68, 99, true}, {2, 999, true},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> p = settingsPayload(c.n, c.value);
        EXPECT_EQ(CGameSettings::isValidFile(p.data(), 312), c.valid) << c.n << " " << c.value;
    }
}

TEST_F(GameSettings, ADamagedFileLoadsTheDefaultsAndWritesNothing) {
    // Both copies carry row 10 at 0, which the case table above shows is out of range. The first
    // argument of copyAt orders copies by age, and a larger number is newer.
    m_disk.putFile(E, copyAt(1796904000, settingsPayload(10, 0)));
    m_disk.putFile(F, copyAt(1796904000, settingsPayload(10, 0)));
    const std::vector<uint8_t> before = m_disk.file(E);
    // This value is set before the failed load. It reads 0 afterwards, so a failed load resets
    // every row to its default.
    m_settings->setValue(12, 77);
    EXPECT_EQ(m_settings->load(), -1);
    EXPECT_EQ(m_settings->getValue(10), 2);
    EXPECT_EQ(m_settings->getValue(12), 0);
    EXPECT_EQ(m_disk.file(E), before);
}

TEST_F(GameSettings, AValidOlderCopyWinsOverANewerInvalidOne) {
    // The newer e: copy has row 10 at 9, past the limit of 4 shown above. The older f: copy holds
    // a valid 3.
    m_disk.putFile(E, copyAt(1796904000, settingsPayload(10, 9)));
    m_disk.putFile(F, copyAt(1796900000, settingsPayload(10, 3)));
    EXPECT_EQ(m_settings->load(), 0);
    EXPECT_EQ(m_settings->getValue(10), 3);
    // Both drives now hold the same valid copy.
    EXPECT_EQ(m_disk.file(E), m_disk.file(F));
}

// The cabinet runs on one drive: a first start writes the defaults to the drive that is there,
// and the next start takes them from it.
TEST_F(GameSettings, OneDriveIsEnoughForAFirstStartAndTheNext) {
    // Drive index 1 is f: and drive index 0 is e:. The first pass makes drive 1 absent, so the
    // second pass must bring it back before it removes drive 0.
    for (const int dead : {1, 0}) {
        SCOPED_TRACE(dead);
        m_disk.setDrivePresent(1 - dead, true);
        m_disk.remove(E);
        m_disk.remove(F);
        m_disk.setDrivePresent(dead, false);
        EXPECT_EQ(m_settings->load(), 0);
        EXPECT_EQ(m_settings->getValue(10), 2);
        EXPECT_FALSE(m_disk.file(dead == 1 ? E : F).empty());
        // Saving and then loading again proves the one remaining drive serves the next start.
        m_settings->setValue(10, 3);
        m_settings->save();
        EXPECT_EQ(m_settings->load(), 0);
        EXPECT_EQ(m_settings->getValue(10), 3);
    }
}

TEST_F(GameSettings, FactoryResetKeepsTheClockAndBookkeepingAndHandsOnCoinsAndVolumes) {
    ASSERT_EQ(m_settings->load(), 0);
    // Rows 32 to 35 get 132 to 135, so their survival across the reset can be seen.
    for (int32_t n = 32; n <= 35; ++n) {
        m_settings->setValue(n, 100 + n);
    }
    m_settings->setValue(10, 4);
    m_settings->setValue(4, 7);
    m_settings->setValue(0, 15);
    // The clock offset packs row 34 above row 33. Here that is (134 << 32) | 133.
    EXPECT_EQ(m_settings->getClockOffset(), (int64_t{134} << 32) | 133);
    // Reading the flag clears it: 0 before a reset, then -1 once, then 0 again.
    EXPECT_EQ(m_settings->takeResetFlag(), 0);
    EXPECT_EQ(m_settings->resetFactory(), 0);
    for (int32_t n = 32; n <= 35; ++n) {
        EXPECT_EQ(m_settings->getValue(n), 100 + n);
    }
    EXPECT_EQ(m_settings->getValue(10), 2);
    std::array<uint8_t, 6> coins{};
    // Neither the 7 nor the 15 set before the reset reaches the credit counter. Only the values
    // after the reset are handed on.
    CCredit::getCoinSettings(&coins[0], &coins[1], &coins[2], &coins[3], &coins[4], &coins[5]);
    EXPECT_EQ(coins, (std::array<uint8_t, 6>{1, 1, 1, 4, 0, 0}));
    // The music volume is handed on as a fraction of 30.
    EXPECT_FLOAT_EQ(CSoundManager::getInstance()->getBgmOptionVolume(), 20.0f / 30.0f);
    EXPECT_EQ(m_settings->takeResetFlag(), -1);
    EXPECT_EQ(m_settings->takeResetFlag(), 0);
    // The reset is on both drives.
    ASSERT_EQ(m_settings->load(), 0);
    EXPECT_EQ(m_settings->getValue(35), 135);
    // resetAll restores every setting.
    EXPECT_EQ(m_settings->resetAll(), 0);
    EXPECT_EQ(m_settings->getValue(35), 0);
    EXPECT_EQ(m_settings->takeResetFlag(), -1);
}

TEST_F(GameSettings, AFailedSaveIsReturnedAndLogged) {
    ASSERT_EQ(m_settings->load(), 0);
    m_disk.setReadOnly(u"f:/SPORTS_OPTION", true);
    // A save that fails on f: returns the negated f: code. The error line goes to the log on e:.
    EXPECT_EQ(m_settings->save(), -SAVE_FAILED_F);
    EXPECT_NE(textOf(u"e:/SPORTS_OPTION/log/error.log").find("testmode.dat"), std::string::npos);
}

TEST(GameSettingsTable, EveryRowKeepsItsDefaultInRangeUnderItsOwnName) {
    std::set<std::string> names;
    for (const CGameSettings::Row& row : CGameSettings::ROWS) {
        SCOPED_TRACE(row.name);
        EXPECT_LE(row.low, row.value);
        EXPECT_GE(row.high, row.value);
        // insert reports false for a name already in the set, so a duplicated row name fails here.
        EXPECT_TRUE(names.insert(row.name).second);
    }
    // The defaults themselves pass the load check.
    EXPECT_TRUE(CGameSettings::isValidFile(settingsPayload().data(), CGameSettings::FILE_SIZE));
}
