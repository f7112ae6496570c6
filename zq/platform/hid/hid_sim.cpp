// The simulated I/O board: answers the board's reports and control calls as a board would,
// keeps its switches, analog inputs, coin counters, outputs and watchdog, carries the two
// serial channels to the simulated nodes, takes keys from the keyboard, and shows the faults
// that the tests ask for. Its clock (for the serial nodes) runs on a thread of its own, or is
// advanced by a test.
#include "zq/platform/hid/hid_sim_internal.h"
#include "zq/platform/hid/hid_test.h"
#include "zq/platform/input/input.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace zqp::hidsim {
namespace {

using hid::test::Fault;

// Channel indexes taken from a report's first payload byte are checked against this, so only
// channels 0 and 1 reach a chain.
constexpr uint32_t NR_CHANNELS = 2;
// A report whose length byte (byte 3) is above 60 is counted but not carried out; the answer
// buffer in write() is this size.
constexpr uint32_t MAX_PAYLOAD = 60;
// A serial-data answer is two header bytes (channel, status) plus at most 58 node bytes, so 2 + 58
// stays within MAX_PAYLOAD.
constexpr uint32_t MAX_SERIAL_ANSWER = 58;
// The clock thread wakes this often and steps the board by the whole milliseconds that really
// passed.
constexpr uint32_t CLOCK_PERIOD_MS = 5;
// sizeof counts the terminating zero, which the driver-version control call copies when the buffer
// has room.
constexpr char DRIVER_VERSION[] = "zqsim.sys: 1.00";

// Keys of the board on a desktop (framework key codes): coins, TEST, SERVICE and the two
// players' three buttons, with the switch each one closes.
struct KeySwitch {
    // `code` is compared with the key code given to key(); `statusByte` (0..3) indexes held and
    // latched, and `mask` holds the bits set or cleared there.
    uint8_t code;
    uint8_t statusByte;
    uint8_t mask;
};
// Coin keys are not in KEY_SWITCHES: key() handles them apart, because they drop a coin and pulse
// the coin switch only on key down.
constexpr uint8_t KEY_COIN_1 = 0x06; // 5
constexpr uint8_t KEY_COIN_2 = 0x07; // 6
// A coin closes the coin switch (status byte 3, bit 0x01) for as long as it takes to pass,
// whether it is taken or returned.
constexpr uint8_t COIN_SWITCH_BYTE = 3;
constexpr uint8_t COIN_SWITCH_MASK = 0x01;
// Measured on the board's clock: a coin key at now = 20 sets coinSwitchUntil to 70, and the step
// that brings now to 70 or later opens the switch.
constexpr uint32_t COIN_SWITCH_MS = 50;
// key() scans every entry, so a code not listed here and not a coin key does nothing.
constexpr KeySwitch KEY_SWITCHES[] = {
    {0x0B, 3, 0x10}, // 0: TEST
    {0x0A, 3, 0x02}, // 9: SERVICE
    {0x10, 0, 0x80}, // Q: player 1 button 0
    {0x11, 0, 0x40}, // W: player 1 button 1
    {0x12, 0, 0x20}, // E: player 1 button 2
    {0x17, 1, 0x80}, // I: player 2 button 0
    {0x18, 1, 0x40}, // O: player 2 button 1
    {0x19, 1, 0x20}, // P: player 2 button 2
};

// One serial line. `received` holds bytes the nodes answered that wait for the next serial-data
// report; a null `chain` means no node on the line.
struct Channel {
    uint8_t baud = 0;
    uint8_t parity = 0;
    // Set by report 0x24; while on, outgoing serial bytes are not passed to the chain.
    bool breakOn = false;
    std::vector<uint8_t> received;
    std::unique_ptr<SerialChain> chain;
};

// One board for the whole process, reached through board(); every entry point and the clock thread
// lock `mutex` before touching any field.
struct Board {
    // On a desktop the board comes with two LED nodes and one ticket dispenser node that tell
    // what they are sent; tests start from reset(), without nodes.
    Board() {
        channels[0].chain = makeLedChain(2, true);
        channels[1].chain = makeTicketChain(1, true);
    }
    std::mutex mutex;
    bool present = true;
    bool enabled = true;
    // Raised by disabling, by reset() and by a presence change. A HidDevice keeps the value from
    // its open(), and usable() refuses it once this moves on, so the caller must open again.
    uint32_t generation = 1;
    // Switches closed right now, one byte for each of the four status bytes.
    uint8_t held[4] = {};
    // Switches closed since the last status reading: a tap between two readings is seen.
    uint8_t latched[4] = {};
    uint16_t analog[4] = {};
    // Counters wrap through the uint16_t cast: 65535 plus one coin gives 0.
    uint16_t coins[2] = {};
    // At most one pending answer. Each write clears it, and a successful write fills it; read()
    // always clears it.
    uint8_t reply[HID_REPORT_SIZE] = {};
    bool hasReply = false;
    // Remaining count of each forced fault, used up one at a time by takeFault().
    uint32_t faults[static_cast<uint32_t>(Fault::Count)] = {};
    hid::test::Seen seen;
    Channel channels[NR_CHANNELS];
    bool manualClock = false;
    uint64_t now = 0;
    // The board's time the coin switch opens again; 0 while it is open.
    uint64_t coinSwitchUntil = 0;
    // Makes open() install the keyboard listener only once; reset() leaves it set.
    bool listening = false;
    uint32_t latencyMs = 0;
};

// A function-local static, built on first use with the desktop nodes of the constructor.
Board& board() {
    static Board b;
    return b;
}

// Uses up one forced fault if any are left. After failNext(WriteFail, 2), two writes fail and the
// third goes through. Callers test it after the other conditions with ||, so a call refused
// earlier uses up no fault.
bool takeFault(Board& b, const Fault fault) {
    uint32_t& left = b.faults[static_cast<uint32_t>(fault)];
    if (left == 0) {
        return false;
    }
    --left;
    return true;
}

// Also refuses a device from before the last generation change, and any device on a board that is
// unplugged or disabled.
bool usable(const Board& b, const HidDevice* device) {
    return device != nullptr && device->simulated && b.present && b.enabled &&
           device->generation == b.generation;
}

// Byte 0 of the coin control set by report 0x18 blocks slot 0 with bit 0x20 and slot 1 with bit
// 0x10.
bool coinBlocked(const Board& b, const uint32_t slot) {
    return (b.seen.coinControl[0] & (slot == 0 ? 0x20 : 0x10)) != 0;
}

// A slot of 2 or more is ignored. A blocked slot only counts returned coins; otherwise the counter
// grows and its copy in `seen` follows. Presence is not checked, so an unplugged board still
// counts.
void dropCoins(Board& b, const uint32_t slot, const uint32_t count) {
    if (slot >= 2) {
        return;
    }
    if (coinBlocked(b, slot)) {
        b.seen.nrCoinsReturned += count;
        return;
    }
    b.coins[slot] = static_cast<uint16_t>(b.coins[slot] + count);
    b.seen.coinCounters[slot] = b.coins[slot];
}

// Fills the 44-byte answer to report 0x01. Zeroing first leaves every byte not written here at 0,
// since the texts are copied without a terminator.
void versionRecord(uint8_t* out) {
    std::memset(out, 0, 44);
    out[0] = 0x0B;
    out[5] = 1;
    out[6] = 0;
    out[7] = 0;
    std::memcpy(out + 8, "BMPU", 4);
    std::memcpy(out + 12, "ZQ SIMULATED IO", 15);
    std::memcpy(out + 28, "DESKTOP", 7);
}

// Carries out one report; the answer's payload length, or -1 for no answer.
int32_t carryOut(Board& b, const uint8_t cmd, const uint8_t* payload, const uint32_t n,
                 uint8_t* answer) {
    // An unknown command or a short payload gives -1. The write still reports success, but no
    // answer is stored, so the next read() fails.
    switch (cmd) {
    case 0x00:
        answer[0] = 0;
        return 1;
    case 0x01:
        versionRecord(answer);
        return 44;
    // Each of the 16 payload bytes drives one output bit. For example, payload bytes {1, 0, 5, 0,
    // ...} set bits 0 and 2, which gives 0x0005.
    case 0x12: {
        if (n < 16) {
            return -1;
        }
        uint16_t word = 0;
        for (uint32_t i = 0; i < 16; ++i) {
            word = static_cast<uint16_t>(word | (payload[i] != 0 ? 1u << i : 0u));
        }
        b.seen.outputWord = word;
        answer[0] = 0;
        return 1;
    }
    // The four coin-control bytes are kept for coinBlocked() and echoed back as the answer.
    case 0x18:
        if (n < 4) {
            return -1;
        }
        std::memcpy(b.seen.coinControl, payload, 4);
        std::memcpy(answer, payload, 4);
        return 4;
    case 0x1C:
        if (n < 1) {
            return -1;
        }
        b.seen.watchDogSec = payload[0];
        ++b.seen.nrWatchDogs;
        answer[0] = 0;
        return 1;
    case 0x20:
        if (n < 3 || payload[0] >= NR_CHANNELS) {
            return -1;
        }
        b.channels[payload[0]].baud = payload[1];
        b.channels[payload[0]].parity = payload[2];
        answer[0] = 0;
        return 1;
    case 0x24:
        if (n < 2 || payload[0] >= NR_CHANNELS) {
            return -1;
        }
        b.channels[payload[0]].breakOn = payload[1] != 0;
        if (b.channels[payload[0]].chain) {
            b.channels[payload[0]].chain->setBreak(payload[1] != 0);
        }
        answer[0] = 0;
        return 1;
    // Answer byte 0 echoes the channel and byte 1 is a status, 1 for a channel out of range. With
    // 70 bytes waiting, 58 go back now and 12 stay for the next report.
    case 0x21: {
        if (n < 1) {
            return -1;
        }
        const uint8_t ch = payload[0];
        answer[0] = ch;
        if (ch >= NR_CHANNELS) {
            answer[1] = 1;
            return 2;
        }
        Channel& c = b.channels[ch];
        // What the nodes answered earlier comes back; what goes out now is answered by the
        // time of the next serial-data report.
        const uint32_t take =
            std::min<uint32_t>(static_cast<uint32_t>(c.received.size()), MAX_SERIAL_ANSWER);
        answer[1] = 0;
        std::copy_n(c.received.begin(), take, answer + 2);
        c.received.erase(c.received.begin(), c.received.begin() + take);
        // Bytes sent in break or with no node attached are lost on the line.
        if (n > 1 && c.chain && !c.breakOn) {
            // The bytes after the channel byte go to the chain; its answers are appended to
            // `received`.
            c.chain->receive(payload + 1, n - 1, c.received);
        }
        return static_cast<int32_t>(2 + take);
    }
    default:
        return -1;
    }
}

// Only `held` loses the coin bit when it is due, so the latched bit still shows at the next status
// read. Chains step by the same amount as the board.
void step(Board& b, const uint32_t ms) {
    b.now += ms;
    if (b.coinSwitchUntil != 0 && b.now >= b.coinSwitchUntil) {
        b.coinSwitchUntil = 0;
        b.held[COIN_SWITCH_BYTE] =
            static_cast<uint8_t>(b.held[COIN_SWITCH_BYTE] & ~COIN_SWITCH_MASK);
    }
    for (Channel& c : b.channels) {
        if (c.chain) {
            c.chain->step(ms);
        }
    }
}

// Moves the board's clock in real time while it is not manual.
class Clock {
public:
    // Called from open() when the clock is not manual. Once started, the thread runs until the
    // process ends; a manual clock only makes it skip steps.
    void ensureRunning() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { loop(); });
        }
    }
    // `m_stop` is set under `m_mutex` so that the wait predicate cannot miss it before join().
    ~Clock() {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    // `last` moves forward by the whole milliseconds counted, so a fraction carries into the next
    // round: 7.6 ms gives a step of 7 and keeps 0.6. A long stall steps at most 1000 ms at once.
    // This thread holds `m_mutex` while it takes the board lock, which is why open() starts the
    // clock only after letting the board lock go.
    void loop() {
        auto last = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_cv.wait_for(lock, std::chrono::milliseconds(CLOCK_PERIOD_MS),
                              [this] { return m_stop; })) {
            const auto t = std::chrono::steady_clock::now();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - last);
            if (ms.count() <= 0) {
                continue;
            }
            last += ms;
            Board& b = board();
            const std::lock_guard<std::mutex> hold(b.mutex);
            if (!b.manualClock) {
                step(b, static_cast<uint32_t>(std::min<int64_t>(ms.count(), 1000)));
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

Clock& clock() {
    static Clock c;
    return c;
}

// The bus's latency, spent outside the board's lock so that tests can still reach the board.
void busDelay(Board& b) {
    uint32_t ms = 0;
    {
        const std::lock_guard<std::mutex> hold(b.mutex);
        ms = b.latencyMs;
    }
    if (ms != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void onKey(const uint8_t code, const bool down) {
    hid::test::key(code, down);
}

} // namespace

// The callback runs under the board lock and gets a reference to a local copy of the pointer, null
// for a channel out of range. Assigning to it leaves the board's chain as it is.
void withChain(const uint32_t channel, void (*fn)(SerialChain*& chain, void* arg),
               void* const arg) {
    Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    SerialChain* chain = channel < NR_CHANNELS ? b.channels[channel].chain.get() : nullptr;
    fn(chain, arg);
}

// Also drops answers still waiting from the old chain; a channel out of range is ignored.
void setChain(const uint32_t channel, std::unique_ptr<SerialChain> chain) {
    if (channel >= NR_CHANNELS) {
        return;
    }
    Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.channels[channel].chain = std::move(chain);
    b.channels[channel].received.clear();
}

bool find(std::u16string& instanceId) {
    Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    if (!b.present) {
        ++b.seen.nrMissedFinds;
        return false;
    }
    instanceId = INSTANCE_ID;
    return true;
}

// Checks the board and makes the device under the lock, stamped with the current generation, and
// drops any answer left from before. The listener and the clock are started after the lock is
// released.
HidDevice* open() {
    Board& b = board();
    bool listen = false;
    bool manual = false;
    HidDevice* device = nullptr;
    {
        const std::lock_guard<std::mutex> hold(b.mutex);
        if (!b.present || !b.enabled) {
            return nullptr;
        }
        // The caller owns the device and gives it back through close().
        device = std::make_unique<HidDevice>(HidDevice{true, nullptr, b.generation, INSTANCE_ID})
                     .release();
        ++b.seen.nrOpens;
        b.hasReply = false;
        listen = !b.listening;
        b.listening = true;
        manual = b.manualClock;
    }
    if (listen) {
        inputSetKeyListener(&onKey);
    }
    if (!manual) {
        clock().ensureRunning();
    }
    return device;
}

// Deletes a device made by open(); a null pointer does nothing.
void close(HidDevice* const device) {
    const std::unique_ptr<HidDevice> owned(device);
}

// Latency comes before the lock. Every write, even a failing one, drops the previous answer. A
// ShortWrite with a size of 64 returns 32. A report not framed as 0xAA, command, sequence, length
// is still counted and reported written, but it is not answered.
int32_t write(HidDevice* const device, const uint8_t* const data, const uint32_t size) {
    Board& b = board();
    busDelay(b);
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.hasReply = false;
    if (!usable(b, device) || data == nullptr || takeFault(b, Fault::WriteFail)) {
        return -1;
    }
    if (takeFault(b, Fault::ShortWrite)) {
        return static_cast<int32_t>(size / 2);
    }
    ++b.seen.nrReports;
    if (size != HID_REPORT_SIZE || data[0] != 0xAA || data[3] > MAX_PAYLOAD) {
        return static_cast<int32_t>(size);
    }
    uint8_t answer[MAX_PAYLOAD] = {};
    const int32_t n = carryOut(b, data[1], data + 4, data[3], answer);
    if (n < 0 || takeFault(b, Fault::DroppedReply)) {
        return static_cast<int32_t>(size);
    }
    std::memset(b.reply, 0, sizeof b.reply);
    b.reply[0] = 0xAA;
    b.reply[1] = data[1];
    b.reply[2] = data[2];
    // The sequence moves on by one within seven bits, so 0x7F answers as 0x00.
    if (takeFault(b, Fault::WrongSequence)) {
        b.reply[2] = static_cast<uint8_t>((data[2] + 1) & 0x7F);
    }
    b.reply[3] = static_cast<uint8_t>(n);
    std::memcpy(b.reply + 4, answer, static_cast<size_t>(n));
    b.hasReply = true;
    return static_cast<int32_t>(size);
}

// Only one read follows each answered write; a second read fails. ShortRead cuts the copy to three
// bytes at most.
int32_t read(HidDevice* const device, uint8_t* const data, const uint32_t size) {
    Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    if (!usable(b, device) || data == nullptr || !b.hasReply) {
        b.hasReply = false;
        return -1;
    }
    b.hasReply = false;
    uint32_t n = std::min(size, HID_REPORT_SIZE);
    if (takeFault(b, Fault::ShortRead)) {
        n = std::min<uint32_t>(n, 3);
    }
    std::memcpy(data, b.reply, n);
    return static_cast<int32_t>(n);
}

// The input buffer is ignored by every code handled here.
int32_t control(HidDevice* const device, const uint32_t code, const uint8_t*, uint32_t,
                uint8_t* const out, const uint32_t outSize) {
    Board& b = board();
    busDelay(b);
    const std::lock_guard<std::mutex> hold(b.mutex);
    if (!usable(b, device) || takeFault(b, Fault::ControlFail)) {
        return -1;
    }
    switch (code) {
    // 16 bytes: four switch bytes (held or latched, with latched then cleared), then six
    // big-endian words, analog 0..3 and the two coin counters. A counter of 0x0102 gives the bytes
    // 0x01, 0x02.
    case HID_CODE_READ_STATUS: {
        if (out == nullptr || outSize < 16) {
            return -1;
        }
        ++b.seen.nrStatusReads;
        for (uint32_t i = 0; i < 4; ++i) {
            out[i] = static_cast<uint8_t>(b.held[i] | b.latched[i]);
            b.latched[i] = 0;
        }
        const uint16_t words[6] = {b.analog[0], b.analog[1], b.analog[2],
                                   b.analog[3], b.coins[0],  b.coins[1]};
        for (uint32_t i = 0; i < 6; ++i) {
            out[4 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
            out[5 + 2 * i] = static_cast<uint8_t>(words[i]);
        }
        return 16;
    }
    case HID_CODE_CLEAR_ERRORS:
        return 0;
    // The whole buffer is zeroed and the text copied as far as it fits. The return is outSize even
    // when the text was cut.
    case HID_CODE_DRIVER_VERSION: {
        if (out == nullptr) {
            return -1;
        }
        const uint32_t n = std::min<uint32_t>(outSize, sizeof DRIVER_VERSION);
        std::memset(out, 0, outSize);
        std::memcpy(out, DRIVER_VERSION, n);
        return static_cast<int32_t>(outSize);
    }
    default:
        return -1;
    }
}

// Fails while unplugged. Disabling raises the generation, so enabling again does not bring old
// devices back.
bool setEnabled(const bool enabled) {
    Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    if (!b.present) {
        return false;
    }
    if (enabled) {
        ++b.seen.nrEnables;
    } else {
        ++b.seen.nrDisables;
        ++b.generation;
    }
    b.enabled = enabled;
    return true;
}

} // namespace zqp::hidsim

namespace zqp::hid::test {

using hidsim::board;

// Unlike construction, this leaves the serial channels without nodes. The keyboard listener and a
// clock thread that is already running stay.
void reset() {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.present = true;
    b.enabled = true;
    ++b.generation;
    std::memset(b.held, 0, sizeof b.held);
    std::memset(b.latched, 0, sizeof b.latched);
    std::memset(b.analog, 0, sizeof b.analog);
    std::memset(b.coins, 0, sizeof b.coins);
    std::memset(b.faults, 0, sizeof b.faults);
    b.hasReply = false;
    b.seen = Seen{};
    for (hidsim::Channel& c : b.channels) {
        c = hidsim::Channel{};
    }
    b.manualClock = false;
    b.now = 0;
    b.coinSwitchUntil = 0;
    b.latencyMs = 0;
}

// Replaces the remaining count instead of adding to it.
void failNext(const Fault fault, const uint32_t times) {
    if (fault >= Fault::Count) {
        return;
    }
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.faults[static_cast<uint32_t>(fault)] = times;
}

void setLatency(const uint32_t ms) {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.latencyMs = ms;
}

// The generation moves only when presence really changes; either way the board ends up enabled.
void setPresent(const bool present) {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    if (b.present != present) {
        ++b.generation;
    }
    b.present = present;
    // A board plugged in again comes up enabled.
    b.enabled = true;
}

void addCoins(const uint32_t slot, const uint32_t count) {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    hidsim::dropCoins(b, slot, count);
}

// Closing sets both `held` and `latched`; opening clears only `held`, so a tap between two status
// reads is still seen once.
void setSwitches(const uint32_t statusByte, const uint8_t mask, const bool on) {
    if (statusByte >= 4) {
        return;
    }
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    if (on) {
        b.held[statusByte] |= mask;
        b.latched[statusByte] |= mask;
    } else {
        b.held[statusByte] = static_cast<uint8_t>(b.held[statusByte] & ~mask);
    }
}

void setAnalog(const uint32_t channel, const uint16_t raw) {
    if (channel >= 4) {
        return;
    }
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.analog[channel] = raw;
}

// A key going up does nothing for a coin key. addCoins() takes and releases the board lock before
// it is taken again here, because the mutex is not recursive.
void key(const uint8_t code, const bool down) {
    if (code == hidsim::KEY_COIN_1 || code == hidsim::KEY_COIN_2) {
        if (down) {
            addCoins(code == hidsim::KEY_COIN_1 ? 0 : 1, 1);
            hidsim::Board& b = board();
            const std::lock_guard<std::mutex> hold(b.mutex);
            b.held[hidsim::COIN_SWITCH_BYTE] |= hidsim::COIN_SWITCH_MASK;
            b.latched[hidsim::COIN_SWITCH_BYTE] |= hidsim::COIN_SWITCH_MASK;
            b.coinSwitchUntil = b.now + hidsim::COIN_SWITCH_MS;
        }
        return;
    }
    for (const hidsim::KeySwitch& k : hidsim::KEY_SWITCHES) {
        if (k.code == code) {
            setSwitches(k.statusByte, k.mask, down);
        }
    }
}

void setManualClock(const bool manual) {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    b.manualClock = manual;
}

// Steps the board whatever the manual flag says; with the clock not manual, the thread keeps
// stepping as well.
void advance(const uint32_t ms) {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    hidsim::step(b, ms);
}

// nrFaultsLeft is summed from the remaining fault counts at the time of the call.
Seen seen() {
    hidsim::Board& b = board();
    const std::lock_guard<std::mutex> hold(b.mutex);
    Seen s = b.seen;
    for (const uint32_t left : b.faults) {
        s.nrFaultsLeft += left;
    }
    return s;
}

} // namespace zqp::hid::test
