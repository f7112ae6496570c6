// The I/O board's worker thread: opening the board, the exchange cycle (inputs, analogs,
// coins, queued commands), and the reset of a board that stopped answering.
#include "zq/io/ZqMarlox4Thread_internal.h"

#include "zq/input/ZqInput.h"
#include "zq/platform/hid/hid.h"
#include "zq/system/ZqSystem.h"

#include <algorithm>
#include <cstring>

namespace {

// Device name that open() passes to ZqDakt::open together with the HID board class; the instance
// id found there is kept for a later reset.
constexpr char16_t BOARD_NAME[] = u"m3io";
// Driver version text kept when the driver-version query fails.
constexpr char16_t DEFAULT_DRIVER_VERSION[] = u"m4io.sys: 0.00";
// Pause after a failed open while retries remain.
constexpr uint32_t OPEN_RETRY_WAIT_MS = 10;
// Pause after a failed reset while the retry count is below MAX_RETRIES.
constexpr uint32_t RESET_RETRY_WAIT_MS = 100;
// Pause after every other pass.
constexpr uint32_t PASS_WAIT_MS = 1;
constexpr uint32_t MAX_FAILED_CYCLES = 10;
// A counter that moved this much between two readings did not count coins.
constexpr uint16_t MAX_COIN_DELTA = 16;

// Input bits of the status bytes 0-3 and the input ids they post, in posting order.
struct InputBit {
    uint8_t statusByte;
    uint8_t mask;
    uint8_t id;
};
// Byte 2 supplies ids 8 and 9 between byte 1's ids, and byte 3's bits are read out of bit order;
// postButtons walks the table as listed, so pushes come in this order, not in id order.
constexpr InputBit INPUT_BITS[] = {
    {0, 0x01, 0},  {0, 0x02, 1},  {0, 0x04, 2},  {0, 0x08, 3},  {0, 0x10, 4},
    {0, 0x20, 5},  {0, 0x40, 6},  {0, 0x80, 7},  {1, 0x01, 10}, {1, 0x02, 11},
    {1, 0x04, 12}, {1, 0x08, 13}, {1, 0x10, 14}, {1, 0x20, 15}, {1, 0x40, 16},
    {1, 0x80, 17}, {2, 0x01, 8},  {2, 0x02, 9},  {2, 0x10, 18}, {2, 0x20, 19},
    {3, 0x10, 20}, {3, 0x02, 21}, {3, 0x08, 22}, {3, 0x01, 23}, {3, 0x04, 24},
};

// Words 2-7 of the status arrive big-endian.
uint16_t statusWord(const uint8_t* status, const uint32_t word) {
    // Word 6, for instance, reads bytes 12 and 13: 0x01 then 0x2C gives 300.
    return static_cast<uint16_t>(status[2 * word] << 8 | status[2 * word + 1]);
}

// Worked in 64 bits so mul times a 16-bit reading cannot overflow: mul 2048 (0.5), add -100 and
// raw 1000 give 500 - 100 = 400; mul 4096 and raw 65535 give 65535, clamped to 32767.
int16_t scaleAnalog(const ZqMarlox4::Thread::Analog& a, const uint16_t raw) {
    int64_t v = ((static_cast<int64_t>(a.mul) * raw) >> 12) + a.add;
    // The range is symmetric, so -32768 is never returned.
    v = std::clamp<int64_t>(v, -32767, 32767);
    // With the default low = high = 0 no value satisfies the test, so there is no dead zone.
    if (a.low <= v && v < a.high) {
        v = 0;
    }
    return static_cast<int16_t>(v);
}

// Indexed by the SERIAL_PARITY value (bits 24-25 of a mode command's value) to give the parity
// code sent to the board.
constexpr uint8_t PARITY_CODES[4] = {0, 2, 3, 0};

} // namespace

// After a failed open the count is 10 when the state turns to reset, so from that path reset is
// tried once and the state goes back to open whether it succeeds or not; the 100 ms retry wait
// applies only when reset is entered with a lower count.
uint32_t ZqMarlox4::Thread::pass() {
    uint32_t wait = PASS_WAIT_MS;
    switch (m_connection.load()) {
    case CONNECTION_OPEN:
        if (open()) {
            m_retryCount = 0;
            m_connection = CONNECTION_RUNNING;
        } else if (m_retryCount < MAX_RETRIES) {
            ++m_retryCount;
            wait = OPEN_RETRY_WAIT_MS;
        } else {
            m_connection = CONNECTION_RESET;
        }
        break;
    case CONNECTION_RUNNING:
        // The eleventh failed cycle closes the board; a good cycle leaves the count.
        if (!cycle() && ++m_retryCount > MAX_FAILED_CYCLES) {
            // Closing clears the handle, and the next pass opens the board afresh.
            closeHandle();
            m_retryCount = 0;
            m_connection = CONNECTION_OPEN;
        }
        break;
    default:
        if (ZqDakt::reset(&m_instanceId) || m_retryCount >= MAX_RETRIES) {
            m_retryCount = 0;
            m_connection = CONNECTION_OPEN;
        } else {
            wait = RESET_RETRY_WAIT_MS;
        }
        break;
    }
    // Counted and signalled for every state, so a pace waiter sees progress even while the board
    // is absent.
    ++m_passes;
    notifyPace();
    return wait;
}

bool ZqMarlox4::Thread::passOnCaller() {
    // try_to_lock never blocks the frame behind a pass of the board thread; the stop and end tests
    // keep a caller pass from reopening the board after the loop closed it.
    const std::unique_lock<std::mutex> hold(m_passMutex, std::try_to_lock);
    if (!hold.owns_lock() || m_stop.load() || m_ended.load()) {
        return false;
    }
    // The pause that pass returns is dropped; the board thread keeps its own timing.
    pass();
    return true;
}

void ZqMarlox4::Thread::run() {
    for (;;) {
        uint32_t wait = 0;
        {
            // The lock covers only the pass, so passOnCaller can run while this thread pauses.
            const std::lock_guard<std::mutex> hold(m_passMutex);
            wait = pass();
        }
        // Stop is tested before the pause and after a wake; a wake without a stop only ends the
        // pause early.
        if (m_stop.load() || (waitEvent(wait) && m_stop.load())) {
            break;
        }
    }
    {
        // Closing and marking the end under the pass mutex means no caller pass can fall between
        // them.
        const std::lock_guard<std::mutex> hold(m_passMutex);
        closeHandle();
        m_ended = true;
    }
    // Wakes pace waiters after m_ended is set so they can see the loop has ended.
    notifyPace();
}

void ZqMarlox4::Thread::closeHandle() {
    ZqDakt::close(m_handle);
    m_handle = nullptr;
}

// Only the low 7 bits of the latest processed id are sent: id 130 gives sequence 2. It is read
// under m_cs because m_processedId is guarded by it.
uint8_t ZqMarlox4::Thread::sequence() const {
    const ZqLockGuard hold(m_cs);
    return static_cast<uint8_t>(m_processedId & 0x7F);
}

// Succeeds only when the reply length equals expected; the reply bytes themselves are discarded.
bool ZqMarlox4::Thread::sendFixed(const uint8_t code, const uint8_t* const payload,
                                  const uint32_t n, const uint32_t expected) {
    uint8_t reply[MAX_PACKET_DATA] = {};
    return ZqDakt::exchange(m_handle, code, sequence(), payload, n, reply, expected, true) ==
           static_cast<int32_t>(expected);
}

bool ZqMarlox4::Thread::sendOutputs() {
    uint8_t payload[16] = {};
    for (uint32_t i = 0; i < 16; ++i) {
        // Each bit of the output word becomes one byte, 16 when set and 0 otherwise: word 0x0005
        // sets bytes 0 and 2.
        payload[i] = (m_outputWord >> i & 1u) != 0 ? 16 : 0;
    }
    return sendFixed(0x12, payload, 16, 1);
}

bool ZqMarlox4::Thread::sendCoinControl() {
    // Blockers and lamps are ORed into the first byte; bytes 2 and 3 carry the totals countCoins
    // accumulates since open, and the board must reply with 4 bytes.
    const uint8_t payload[4] = {static_cast<uint8_t>(m_coinBlockers | m_coinLamps), 0,
                                m_coinCounterTotal[0], m_coinCounterTotal[1]};
    return sendFixed(0x18, payload, 4, 4);
}

bool ZqMarlox4::Thread::readStatus(uint8_t status[STATUS_SIZE]) {
    // True only when all 16 status bytes arrived.
    return ZqDakt::interrupt(m_handle, ZqDakt::IOCTL_READ_STATUS, nullptr, 0, status,
                             STATUS_SIZE) == static_cast<int32_t>(STATUS_SIZE);
}

bool ZqMarlox4::Thread::open() {
    m_handle = ZqDakt::open(&zqp::HID_BOARD_CLASS, BOARD_NAME, &m_instanceId);
    if (m_handle == nullptr) {
        return false;
    }
    // Every failure after the handle is obtained closes it again, so a failed open leaves no board
    // open.
    const auto fail = [this] {
        closeHandle();
        return false;
    };
    if (ZqDakt::interrupt(m_handle, ZqDakt::IOCTL_CLEAR_ERRORS, nullptr, 0, nullptr, 0) < 0) {
        return fail();
    }
    uint8_t hello[1] = {};
    if (ZqDakt::exchange(m_handle, 0x00, sequence(), nullptr, 0, hello, 1, true) != 1) {
        return fail();
    }
    {
        // Cleared before the version query, so an open that fails from here on leaves a zeroed
        // version.
        const ZqLockGuard hold(m_cs);
        m_version.clear();
        std::fill(std::begin(m_driverVersion), std::end(m_driverVersion), u'\0');
    }
    uint8_t record[ZqDaktVersion::RECORD_SIZE] = {};
    if (ZqDakt::exchange(m_handle, 0x01, sequence(), nullptr, 0, record, sizeof record, true) !=
        static_cast<int32_t>(sizeof record)) {
        return fail();
    }
    ZqDaktVersion version;
    version.setRecord(record);
    if (!version.check(VERSION_TYPE, VERSION_PRODUCT_CODE)) {
        return fail();
    }
    uint8_t driverText[256] = {};
    ZqString driver;
    if (ZqDakt::interrupt(m_handle, ZqDakt::IOCTL_DRIVER_VERSION, nullptr, 0, driverText,
                          sizeof driverText) < 0) {
        driver = DEFAULT_DRIVER_VERSION;
    } else {
        // The length stops at the first zero within 255 bytes, so the conversion never reads past
        // the buffer even without a terminator.
        const size_t n = std::find(driverText, driverText + 255, uint8_t{0}) - driverText;
        zqUtf82Char(reinterpret_cast<const char*>(driverText), static_cast<int>(n), driver);
    }
    {
        const ZqLockGuard hold(m_cs);
        m_version = version;
        // At most 255 characters are copied, so the last element keeps the zero from the earlier
        // fill.
        std::copy_n(driver.begin(), std::min<size_t>(driver.size(), 255), m_driverVersion);
    }
    // Sends the kept output word, so a reopened board gets the outputs the game last set.
    if (!sendOutputs()) {
        return fail();
    }
    // The first cycle compares against zeros, so it posts again every button that is on and every
    // analog channel whose reading is not 0, the analogs now scaled.
    std::memset(m_prevStatus, 0, sizeof m_prevStatus);
    uint8_t status[STATUS_SIZE] = {};
    if (!readStatus(status)) {
        return fail();
    }
    {
        const ZqLockGuard hold(m_cs);
        // The first open takes the counters as they stand. A board opened again (after an
        // unplug or a reset) keeps the stock, and the next cycle counts what came meanwhile.
        if (!m_openedBefore) {
            for (uint32_t slot = 0; slot < NR_COIN_SLOTS; ++slot) {
                m_coins[slot].lastReading = statusWord(status, 6 + slot);
                m_coins[slot].discarded = m_coins[slot].lastReading;
                m_coins[slot].stock = 0;
            }
        }
        m_openedBefore = true;
    }
    // The totals restart from zero on every open; countCoins adds to them and sendCoinControl
    // sends them.
    m_coinCounterTotal[0] = 0;
    m_coinCounterTotal[1] = 0;
    const uint32_t time = ZqSystem::getTime();
    // A null previous posts every button, and raw posts all four readings unscaled.
    postButtons(status, nullptr, time);
    postAnalogs(status, true, time);
    return true;
}

void ZqMarlox4::Thread::postButtons(const uint8_t status[STATUS_SIZE],
                                    const uint8_t* const previous, const uint32_t time) {
    for (const InputBit& bit : INPUT_BITS) {
        const bool on = (status[bit.statusByte] & bit.mask) != 0;
        // With a previous status only bits that changed are posted.
        if (previous != nullptr && on == ((previous[bit.statusByte] & bit.mask) != 0)) {
            continue;
        }
        ZqInput::pushExtensionInputData(time, ZqInput::OBJECT_TYPE_BUTTON, bit.id, on ? 1 : 0);
    }
}

void ZqMarlox4::Thread::postAnalogs(const uint8_t status[STATUS_SIZE], const bool raw,
                                    const uint32_t time) {
    for (uint32_t ch = 0; ch < NR_ANALOGS; ++ch) {
        const uint16_t reading = statusWord(status, 2 + ch);
        // In a cycle an unchanged reading is skipped; raw mode skips both this test and the
        // scaling.
        if (!raw && reading == statusWord(m_prevStatus, 2 + ch)) {
            continue;
        }
        int16_t value = static_cast<int16_t>(reading);
        if (!raw) {
            const ZqLockGuard hold(m_cs);
            value = scaleAnalog(m_analogs[ch], reading);
        }
        ZqInput::pushExtensionInputData(time, ZqInput::OBJECT_TYPE_AXIS, static_cast<uint8_t>(ch),
                                        value);
    }
}

bool ZqMarlox4::Thread::countCoins(const uint8_t status[STATUS_SIZE]) {
    bool seen = false;
    const ZqLockGuard hold(m_cs);
    for (uint32_t slot = 0; slot < NR_COIN_SLOTS; ++slot) {
        CoinSlot& c = m_coins[slot];
        const uint16_t reading = statusWord(status, 6 + slot);
        // The difference is taken modulo 65536, so a counter that wrapped from 65534 to 2 gives 4.
        const uint16_t delta = static_cast<uint16_t>(reading - c.lastReading);
        // A jump above 16, or any count on a disabled slot, goes to discarded, so stock = reading
        // - discarded excludes it: last 100, discarded 100, reading 103 gives stock 3 when enabled
        // and stock 0 (discarded 103) when disabled.
        if (delta <= MAX_COIN_DELTA && m_coinCountEnable[slot]) {
            if (delta != 0) {
                // Combine puts both slots on the first total; the 8-bit total wraps past 255.
                uint8_t& total = m_coinCounterTotal[m_combine ? 0 : slot];
                total = static_cast<uint8_t>(total + delta);
                seen = true;
            }
        } else {
            c.discarded = static_cast<uint16_t>(c.discarded + delta);
        }
        c.lastReading = reading;
        c.stock = static_cast<uint16_t>(c.lastReading - c.discarded);
    }
    return seen;
}

bool ZqMarlox4::Thread::cycle() {
    // While the extension device is inactive nothing is read and queued commands wait, yet the
    // cycle counts as good.
    if (!ZqInput::isActive(ZqInput::DEVICE_NR_EXTENSION)) {
        return true;
    }
    bool good = true;
    const uint32_t time = ZqSystem::getTime();
    uint8_t status[STATUS_SIZE] = {};
    if (!readStatus(status)) {
        good = false;
    } else {
        postButtons(status, m_prevStatus, time);
        postAnalogs(status, false, time);
        if (countCoins(status) && !sendCoinControl()) {
            good = false;
        }
        // Updated only after a good read, so a failed read leaves the last good status as the
        // reference.
        std::memcpy(m_prevStatus, status, STATUS_SIZE);
    }
    uint32_t failed = 0;
    Command command{};
    // Ends when the queue is empty or after the second failed command; commands still queued wait
    // for the next cycle.
    while (failed < 2 && m_cmdFifo.pop(command)) {
        if (command.kind > 8) {
            continue;
        }
        const bool ok = carryOut(command);
        {
            const ZqLockGuard hold(m_cs);
            // Recorded for each command carried out, good or not; the next sequence() is taken
            // from this id.
            m_lastResult = ok ? 1 : 0;
            m_processedId = command.id;
        }
        notifyPace();
        if (!ok) {
            ++failed;
        }
    }
    // The cycle fails when the status read or the coin-control send fails, or when two commands
    // failed.
    return good && failed < 2;
}

bool ZqMarlox4::Thread::sendSerialData(const uint32_t ch, const uint32_t n) {
    SerialSend send{};
    // Each serial-data command pops one queued data record even when its length is refused.
    if (!m_serialSendFifo.pop(send) || n > MAX_SERIAL_SEND_DATA) {
        return false;
    }
    // Byte 0 names the channel and the data follows: n = 10 sends 11 bytes.
    uint8_t payload[MAX_PACKET_DATA] = {static_cast<uint8_t>(ch)};
    std::memcpy(payload + 1, send.data, n);
    uint8_t reply[MAX_PACKET_DATA] = {};
    const int32_t got =
        ZqDakt::exchange(m_handle, 0x21, sequence(), payload, n + 1, reply, MAX_PACKET_DATA, false);
    // The reply needs at least 2 bytes with byte 1 zero; bytes from 2 on become the receive
    // record, at most 58, which fits its data.
    if (got < 2 || reply[1] != 0 || ch >= NR_SERIAL_CHS) {
        return false;
    }
    SerialRecv record{};
    record.count = static_cast<uint8_t>(got - 2);
    std::memcpy(record.data, reply + 2, record.count);
    // The command fails when that channel's 8-slot receive queue is full.
    return m_serialRecvFifo[ch].push(record);
}

bool ZqMarlox4::Thread::carryOut(const Command& command) {
    // The low byte is the channel for kinds 5-7; kind 5 carries the baud code in bits 16-23 and
    // the parity in bits 24-25, kind 6 the length in bits 16-31, kind 7 the break flag in bit 16.
    const uint32_t v = command.value;
    const uint8_t ch = static_cast<uint8_t>(v);
    switch (command.kind) {
    case 0:
        m_outputWord = static_cast<uint16_t>(v);
        return sendOutputs();
    case 1:
        m_outputWord = static_cast<uint16_t>(m_outputWord | v);
        return sendOutputs();
    case 2:
        // ~v is cut to 16 bits, so only the given bits are cleared.
        m_outputWord = static_cast<uint16_t>(m_outputWord & ~v);
        return sendOutputs();
    case 3:
        m_coinBlockers = static_cast<uint8_t>(v);
        return sendCoinControl();
    case 4:
        m_coinLamps = static_cast<uint8_t>(v);
        return sendCoinControl();
    case 5: {
        const uint8_t payload[3] = {ch, static_cast<uint8_t>(v >> 16), PARITY_CODES[(v >> 24) & 3]};
        return sendFixed(0x20, payload, 3, 1);
    }
    case 6:
        return sendSerialData(ch, (v >> 16) & 0xFFFF);
    case 7: {
        const uint8_t payload[2] = {ch, static_cast<uint8_t>((v >> 16) & 1)};
        return sendFixed(0x24, payload, 2, 1);
    }
    case 8: {
        const uint8_t payload[1] = {static_cast<uint8_t>(v)};
        return sendFixed(0x1C, payload, 1, 1);
    }
    default:
        return false;
    }
}
