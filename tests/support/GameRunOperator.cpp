#include "tests/support/GameRunOperator.h"

#include "dorvanex/core/cabinet/CabinetIo.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/DataFileFormat.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/RankingStore.h"
#include "zq/file/ZqByteWriter.h"
#include "zq/io/ZqSerialNodeCycle_test.h"
#include "zq/platform/hid/hid_test.h"
#include "zq/platform/os/calendar.h"
#include "zq/platform/os/os.h"

#include <fstream>

namespace zqtest {

namespace {

constexpr const char* DATA_FOLDER = "SPORTS_OPTION";

std::vector<uint8_t> wordsPayload(const std::vector<int32_t>& words) {
    ZqByteWriter w;
    for (const int32_t word : words) {
        w.i32(word);
    }
    return w.take();
}

} // namespace

std::vector<uint8_t> settingsPayload(const std::vector<std::pair<int32_t, int32_t>>& changes) {
    std::vector<int32_t> values;
    for (const CGameSettings::Row& row : CGameSettings::ROWS) {
        values.push_back(row.value);
    }
    for (const auto& [n, v] : changes) {
        values.at(static_cast<size_t>(n)) = v;
    }
    return wordsPayload(values);
}

std::vector<uint8_t> rankingPayload() {
    std::vector<uint8_t> payload(RANKING_PAYLOAD_SIZE);
    encodeDefaultRankingTables(payload.data());
    return payload;
}

std::vector<uint8_t> bookkeepingPayload() {
    // Made once: the power-cut sweeps ask for a fresh disk before every step, and writing its
    // ninety thousand words one by one was most of their time.
    static const std::vector<uint8_t> payload =
        wordsPayload(std::vector<int32_t>(bookkeeping::SLOTS * bookkeeping::COUNTERS, -1));
    return payload;
}

OperatorRun::OperatorRun() : OperatorRun(Board{}) {}

OperatorRun::OperatorRun(const Board& board) : OperatorRun(board, Options{}) {}

OperatorRun::OperatorRun(const Board& board, const Options& options) : GameRun(options) {
    // The environment has reset the board; the clock is set before the game opens it.
    zqp::hid::test::setManualClock(true);
    zqp::hid::test::attachLedNodes(board.ledNodes);
    zqp::hid::test::setPresent(board.present);
    if (board.droppedReplies != 0) {
        zqp::hid::test::failNext(zqp::hid::test::Fault::DroppedReply, board.droppedReplies);
    }
    // The LED controller's boot thread waits for its serial line in real time: while it boots,
    // frames keep pace with it, so that it ends within the boot's time limit as on a cabinet.
    // Its line waits and that pace are both shortened by the same factor: the boot spans the
    // same frames in a fraction of the time, which every power-on of the operator tests pays.
    zqio::test::setLineTimeDivisor(LINE_TIME_DIVISOR);
    everyFrame([] {
        zqp::hid::test::advance(BOARD_STEP_MS);
        if (cabinet::ledGetState() == cabinet::STATE_BOOTING) {
            zqp::sleepMs(static_cast<long>(BOARD_STEP_MS / LINE_TIME_DIVISOR));
        }
    });
}

OperatorRun::~OperatorRun() {
    zqio::test::setLineTimeDivisor(1);
}

void OperatorRun::writeFile(const char* const name, const std::vector<uint8_t>& payload,
                            const bool damage) {
    zqp::CalendarTime stamp;
    zqp::toLocalTime(GameEnvironment::CALENDAR_START_MS / 1000, stamp);
    std::vector<uint8_t> bytes = encodeDataFile(stamp, payload.data(), payload.size());
    if (damage) {
        bytes[DATA_FILE_STAMP_SIZE] ^= 1;
    }
    for (const std::filesystem::path& drive : {environment().driveE(), environment().driveF()}) {
        std::filesystem::create_directories(drive / DATA_FOLDER);
        std::ofstream out(drive / DATA_FOLDER / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}

bool OperatorRun::fileExists(const char* const name) const {
    return std::filesystem::exists(environment().driveE() / DATA_FOLDER / name) &&
           std::filesystem::exists(environment().driveF() / DATA_FOLDER / name);
}

void OperatorRun::saveDrives(const std::filesystem::path& to) const {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(environment().driveE(), to / "drive_e",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(environment().driveF(), to / "drive_f",
                          std::filesystem::copy_options::recursive);
}

void OperatorRun::loadDrives(const std::filesystem::path& from) const {
    const auto options = std::filesystem::copy_options::recursive |
                         std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(from / "drive_e", environment().driveE(), options);
    std::filesystem::copy(from / "drive_f", environment().driveF(), options);
}

OperatorRun& OperatorRun::press(const std::string& name, const uint8_t key) {
    boardKeyNow("press " + name, key, true);
    wait(PRESS_FRAMES);
    boardKeyNow("release " + name, key, false);
    wait(PRESS_FRAMES);
    return *this;
}

OperatorRun& OperatorRun::untilChapter(const int32_t chapter) {
    then("chapter " + std::to_string(chapter) + " runs", [chapter] {
        const CSequenceManager* const manager = CSequenceManager::getInstance();
        const CSequence* const task = manager->getCurrentTask();
        return manager->getCurrentSequence() == chapter && task != nullptr &&
               task->getPhase() == CSequence::PHASE_RUN;
    });
    return *this;
}

} // namespace zqtest
