/*
 * Routes the cabinet's board and LED calls either to the framework's I/O board and LED controller
 * or, when no board thread is running, to file-local flags that only accept the call. Every output
 * call is first written into a fixed ring of Transfer records, which getTransfers returns oldest
 * first and clearTransfers empties. The board side tests ZqMarlox4::m_pThread on each call. The
 * LED side decides once in ledInit and keeps that choice in g_ledReal until ledQuit. An
 * accepted-only output sets a sending flag, which the next state query consumes.
 */
#include "dorvanex/core/cabinet/CabinetIo.h"

#include "zq/zq.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cabinet {

namespace {

// The record: a ring over a fixed array, next the slot the next call goes into.
std::array<Transfer, TRANSFER_RECORD_SIZE> g_transfers{};
// Wraps back to 0 after the last slot.
size_t g_transferNext = 0;
// Capped at TRANSFER_RECORD_SIZE, so once the ring is full each new record overwrites the oldest
// one.
size_t g_transferCount = 0;
// Only reported while the LED side is not the framework's controller; set by ledInit and reset by
// ledQuit.
uint32_t g_ledState = STATE_NONE;
uint32_t g_ledNodes = 0;
bool g_ledSending = false;
bool g_boardSending = false;
// Only chooses the board's idle state when no board thread runs; nothing here sets it back to
// false.
bool g_boardOpen = false;
// The LED controller runs on the board once the board is open.
bool g_ledReal = false;

// A transfer in flight reads as sending once, then as done.
uint32_t consume(bool& sending, const uint32_t idle) {
    // The flag is cleared here, so one output followed by two queries reads 3, then the idle value
    // (for example running, 2).
    if (sending) {
        sending = false;
        return STATE_SENDING;
    }
    return idle;
}

void record(const Transfer& t) {
    g_transfers[g_transferNext] = t;
    // With 64 slots, after 70 calls next is 70 % 64 = 6 and count stays 64, so slots 6..63 and
    // then 0..5 run from oldest to newest.
    g_transferNext = (g_transferNext + 1) % TRANSFER_RECORD_SIZE;
    g_transferCount = std::min(g_transferCount + 1, TRANSFER_RECORD_SIZE);
}

} // namespace

void boardInit() {
    ZqMarlox4::init();
    // The second coin slot is never counted (see CCredit::setCoinAccept).
    ZqMarlox4::setCoinCounterEnable(true, false);
    g_boardOpen = true;
}

bool boardSetOutputStart(const uint8_t output) {
    // Recorded before dispatch, so the ring also shows outputs the board turns down.
    record({Transfer::BOARD_OUTPUT, 0, output, {}});
    if (ZqMarlox4::m_pThread != nullptr) {
        return ZqMarlox4::setOutputStart(output) != 0;
    }
    g_boardSending = true;
    return true;
}

uint32_t boardGetState() {
    if (ZqMarlox4::m_pThread != nullptr) {
        return ZqMarlox4::getState();
    }
    // An opened board idles as running (2); a board never opened reports none (0).
    return consume(g_boardSending, g_boardOpen ? STATE_RUNNING : STATE_NONE);
}

uint32_t boardGetCoinStock(const uint32_t slot) {
    return ZqMarlox4::getCoinStock(slot);
}

void ledInit(const uint32_t nrNodes, const uint32_t baud, const uint32_t parity) {
    // The choice made here holds until ledQuit, even if the board thread appears or goes later.
    g_ledReal = ZqMarlox4::m_pThread != nullptr;
    if (g_ledReal) {
        ZqLedController::init(nrNodes, baud, parity);
        return;
    }
    g_ledNodes = nrNodes;
    g_ledState = STATE_RUNNING;
}

void ledQuit() {
    // Only a controller started through the framework is quit there.
    if (g_ledReal) {
        ZqLedController::quit();
        g_ledReal = false;
    }
    g_ledState = STATE_NONE;
    g_ledNodes = 0;
}

uint32_t ledGetState() {
    if (g_ledReal) {
        return ZqLedController::getState();
    }
    return consume(g_ledSending, g_ledState);
}

uint32_t ledGetNrNodes() {
    return g_ledReal ? ZqLedController::getNrNodes() : g_ledNodes;
}

bool ledSetOutputStart(const uint32_t node, const uint32_t mode) {
    record({Transfer::LED_MODE, node, mode, {}});
    if (g_ledReal) {
        // Any result other than RESULT_REFUSED counts as accepted.
        return ZqLedController::setOutputStart(node, mode) != ZqLedController::RESULT_REFUSED;
    }
    g_ledSending = true;
    return true;
}

bool ledSetOutputStart(const uint32_t node, const uint8_t values[24]) {
    Transfer t{Transfer::LED_VALUES, node, 0, {}};
    // Copies all 24 bytes, so the caller's array must hold 24.
    std::memcpy(t.values, values, sizeof t.values);
    record(t);
    if (g_ledReal) {
        return ZqLedController::setOutputStart(node, values) != ZqLedController::RESULT_REFUSED;
    }
    g_ledSending = true;
    return true;
}

std::vector<Transfer> getTransfers() {
    std::vector<Transfer> out;
    out.reserve(g_transferCount);
    // Adding the size before subtracting keeps the unsigned value from going below zero. For
    // example, next 3 and count 3 give 0; next 6 and count 64 give 6.
    const size_t first =
        (g_transferNext + TRANSFER_RECORD_SIZE - g_transferCount) % TRANSFER_RECORD_SIZE;
    for (size_t i = 0; i < g_transferCount; ++i) {
        out.push_back(g_transfers[(first + i) % TRANSFER_RECORD_SIZE]);
    }
    return out;
}

void clearTransfers() {
    // Old slot contents stay in place but can no longer be reached. LED state and node count are
    // left as they are.
    g_transferNext = 0;
    g_transferCount = 0;
    g_ledSending = false;
    g_boardSending = false;
}

} // namespace cabinet
