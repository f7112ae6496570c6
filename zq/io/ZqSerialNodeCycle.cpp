/*
 * Boots a chain of serial nodes on one board channel and then runs one request at a time with
 * them. A BootThread does the boot off the main thread: it queues ZqMarlox4 commands and waits for
 * the board thread to process each, sending a break, the line mode, probes until the chain echoes,
 * and then version and start commands to every node; init starts it and bootEnded, called until it
 * returns true, takes its result. After a good boot, startSub queues a request's packet and
 * pollBody, called per frame, fetches the answer with an empty send and parses it. Boot and
 * requests share the owner's m_cmdId for building and checking packets.
 */
#include "zq/io/ZqSerialNodeCycle_internal.h"

#include "zq/io/ZqSciPacket.h"
#include "zq/io/ZqSerialNodeCycle_test.h"
#include "zq/system/ZqSystem.h"

#include <algorithm>

namespace {

// Time the break is held on the line.
constexpr uint32_t BREAK_MS = 250;
// Recovery time for each node after the break.
constexpr uint32_t BREAK_RECOVERY_MS_PER_NODE = 200;
constexpr uint32_t PROBE_MS_PER_NODE = 1000;
// Bytes read of each probe's reply record.
constexpr uint32_t PROBE_RECORD = 10;
constexpr uint32_t BOOT_PACKET_SIZE = 59;
// waitProcessed tests every 5 ms for up to 5000 ms, about 1001 tests.
constexpr uint32_t PROCESS_POLL_MS = 5;
constexpr uint32_t PROCESS_LIMIT_MS = 5000;

// Tests that keep their frames in step with the boot can shorten its line waits (see
// ZqSerialNodeCycle_test.h); a cabinet always waits them whole.
std::atomic<uint32_t> g_lineTimeDivisor{1};

// A wait the serial line itself needs (a break, a node's recovery, a reply's transfer time).
uint32_t lineWait(const uint32_t ms) {
    // Division rounds down and never gives less than 1 ms: divisor 4 turns 250 into 62, divisor
    // 1000 turns 200 into 1.
    return std::max<uint32_t>(1, ms / g_lineTimeDivisor.load(std::memory_order_relaxed));
}

} // namespace

void zqio::test::setLineTimeDivisor(const uint32_t divisor) {
    // A divisor of 0 becomes 1, so lineWait never divides by zero.
    g_lineTimeDivisor.store(std::max<uint32_t>(1, divisor));
}

ZqSerialNodeCycle::BootThread::BootThread(ZqSerialNodeCycle& owner, const uint32_t nrNodes,
                                          const ZqMarlox4::SERIAL_BAUD baud,
                                          const ZqMarlox4::SERIAL_PARITY parity)
    : m_owner(owner), m_nrNodes(nrNodes), m_baud(baud), m_parity(parity) {}

void ZqSerialNodeCycle::BootThread::run() {
    // The end is marked however the boot ends, also by an exception.
    struct MarkEnd {
        std::atomic<bool>& ended;
        ~MarkEnd() { ended = true; }
    } const mark{m_ended};
    // m_done is set only when boot returns.
    m_done = boot();
}

bool ZqSerialNodeCycle::BootThread::pause(const uint32_t ms) {
    if (m_stop.load()) {
        return false;
    }
    // True when the pause ends without a stop request; a wake that is not a stop only shortens it.
    return !(waitEvent(ms) && m_stop.load()) && !m_stop.load();
}

bool ZqSerialNodeCycle::BootThread::waitProcessed(const uint64_t id) {
    // Id 0 means the command was not queued.
    if (id == 0) {
        return false;
    }
    for (uint32_t waited = 0; waited <= PROCESS_LIMIT_MS; waited += PROCESS_POLL_MS) {
        // Ids only grow, so any later id processed also means this one was.
        if (ZqMarlox4::getProcessedCommandId() >= id) {
            return true;
        }
        // Ends early on a board timeout or a stop request.
        if (ZqMarlox4::getState() == ZqMarlox4::STATE_TIMEOUT || !pause(PROCESS_POLL_MS)) {
            return false;
        }
    }
    return false;
}

uint32_t ZqSerialNodeCycle::BootThread::exchange(const uint32_t node, const uint32_t command,
                                                 const uint8_t* const data, const uint32_t n,
                                                 uint8_t* const answer) {
    const uint32_t ch = m_owner.m_channel;
    uint8_t packet[BOOT_PACKET_SIZE] = {};
    const uint32_t length =
        ZqSciPacket::createPacket(node, command, &m_owner.m_cmdId, packet, sizeof packet, data, n);
    // The packet must fit the 59 bytes the board sends.
    if (length == 0 || length > ZqMarlox4::MAX_SERIAL_SEND_DATA ||
        !waitProcessed(ZqMarlox4::setSerialDataStart(ch, packet, length))) {
        return 0;
    }
    // Drops the record that the send itself produced, so the record read below is the empty
    // send's.
    ZqMarlox4::getSerialRecvData(ch, nullptr, nullptr);
    // Transfer time for the chain: 3 nodes give (60000 + 59000) / 1200 = 99 ms; the empty send
    // then collects what arrived.
    if (!pause(lineWait((m_nrNodes * 20000 + 59000) / 1200)) ||
        !waitProcessed(ZqMarlox4::setSerialDataStart(ch, nullptr, 0))) {
        return 0;
    }
    uint8_t record[ZqMarlox4::MAX_SERIAL_RECV_DATA] = {};
    uint32_t size = sizeof record;
    if (!ZqMarlox4::getSerialRecvData(ch, record, &size)) {
        return 0;
    }
    // Returns the answer's data length, or 0 when the record does not match this node, command and
    // id.
    return ZqSciPacket::getData(node, command, &m_owner.m_cmdId, answer,
                                ZqMarlox4::MAX_SERIAL_RECV_DATA, record, size);
}

bool ZqSerialNodeCycle::BootThread::boot() {
    const uint32_t ch = m_owner.m_channel;
    const uint32_t n = m_nrNodes;
    // Break on, hold, break off, recovery for every node, then the line mode; any step failing
    // ends the boot.
    if (!waitProcessed(ZqMarlox4::setSerialBreakStart(ch, true)) || !pause(lineWait(BREAK_MS)) ||
        !waitProcessed(ZqMarlox4::setSerialBreakStart(ch, false)) ||
        !pause(lineWait(n * BREAK_RECOVERY_MS_PER_NODE)) ||
        !waitProcessed(ZqMarlox4::setSerialModeStart(ch, m_baud, m_parity))) {
        return false;
    }
    // The chain answers the probe byte with itself once it is up.
    bool found = false;
    const uint32_t start = ZqSystem::getTime();
    // Probes for up to (n + 1) s: 2 nodes get 3000 ms.
    while (!found && ZqSystem::getTime() - start < (n + 1) * PROBE_MS_PER_NODE) {
        const uint8_t probe[1] = {0xAA};
        if (!pause(1) || !waitProcessed(ZqMarlox4::setSerialDataStart(ch, probe, 1))) {
            return false;
        }
        uint8_t record[PROBE_RECORD] = {};
        uint32_t size = sizeof record;
        if (ZqMarlox4::getSerialRecvData(ch, record, &size) && size > 0) {
            // A reply counts only when every byte read equals the probe byte.
            found = std::all_of(record, record + size, [](const uint8_t b) { return b == 0xAA; });
        }
    }
    // The mode is set again and every record drained before the probe result is tested, so no
    // probe echo reaches the first exchange.
    if (!waitProcessed(ZqMarlox4::setSerialModeStart(ch, m_baud, m_parity))) {
        return false;
    }
    while (ZqMarlox4::getSerialRecvData(ch, nullptr, nullptr)) {
    }
    if (!found) {
        return false;
    }
    uint8_t answer[ZqMarlox4::MAX_SERIAL_RECV_DATA] = {};
    const uint8_t all[1] = {0};
    // Node 0 must answer exactly one byte, not below the node count.
    if (exchange(0, 0x001, all, 1, answer) != 1 || answer[0] < n) {
        return false;
    }
    m_versions.assign(n, ZqDaktVersion{});
    for (uint32_t node = 0; node < n; ++node) {
        if (exchange(node, 0x002, nullptr, 0, answer) != ZqDaktVersion::RECORD_SIZE) {
            return false;
        }
        m_versions[node].setRecord(answer);
        // A node whose record fails the owner's check is cleared and ends the boot.
        if (!m_versions[node].check(m_owner.m_versionType, m_owner.m_versionProductCode)) {
            m_versions[node].clear();
            return false;
        }
    }
    // Every node must answer with a first byte of 0; all nodes get 0x003 before any gets 0x100.
    for (const uint32_t command : {0x003u, 0x100u}) {
        for (uint32_t node = 0; node < n; ++node) {
            if (exchange(node, command, nullptr, 0, answer) == 0 || answer[0] != 0) {
                return false;
            }
        }
    }
    return true;
}

ZqSerialNodeCycle::ZqSerialNodeCycle(const uint32_t channel, const uint32_t versionType,
                                     const uint32_t versionProductCode)
    : m_channel(channel), m_versionType(versionType), m_versionProductCode(versionProductCode) {}

bool ZqSerialNodeCycle::init(const uint32_t nrNodes, const uint32_t baud, const uint32_t parity) {
    // Refuses a node count outside 1 to MAX_NODES, a baud code past 5, a parity past 3, or a boot
    // in progress.
    if (nrNodes < 1 || nrNodes > MAX_NODES || baud >= 6 || parity >= 4 ||
        m_state == STATE_BOOTING) {
        return false;
    }
    // Stops an earlier boot thread; it throws when that thread ended with an error code, leaving
    // this init undone.
    quit();
    m_substateBusy = 0;
    m_errorCount = 0;
    m_nodeNr = 0;
    m_cmd = 0;
    m_time = 0;
    m_rr = 0;
    m_p4cmdId = 0;
    m_cmdId = 0;
    m_nrNodes = static_cast<uint8_t>(nrNodes);
    m_versions.assign(nrNodes, ZqDaktVersion{});
    m_pBootThread =
        std::make_unique<BootThread>(*this, nrNodes, static_cast<ZqMarlox4::SERIAL_BAUD>(baud),
                                     static_cast<ZqMarlox4::SERIAL_PARITY>(parity));
    m_pBootThread->start();
    m_state = STATE_BOOTING;
    return true;
}

void ZqSerialNodeCycle::quit() {
    uint32_t code = 0;
    if (m_pBootThread) {
        m_pBootThread->stop();
        // The state is reset before the code is thrown, so the cycle is stopped even then.
        m_pBootThread->join(ZqThread::INFINITE_WAIT);
        code = m_pBootThread->getErrorCode();
        m_pBootThread.reset();
    }
    m_versions.clear();
    m_nrNodes = 0;
    m_state = STATE_STOPPED;
    if (code != 0) {
        throw code;
    }
}

// False while no boot runs or it has not ended; otherwise true, with good only when the thread had
// no error code and boot returned true.
bool ZqSerialNodeCycle::bootEnded(bool& good) {
    good = false;
    if (!m_pBootThread || !m_pBootThread->isEnded()) {
        return false;
    }
    m_pBootThread->join(ZqThread::INFINITE_WAIT);
    const uint32_t code = m_pBootThread->getErrorCode();
    good = code == 0 && m_pBootThread->isDone();
    if (good) {
        // Versions are copied from the boot thread only on success; otherwise the node count
        // returns to 0.
        m_versions = m_pBootThread->m_versions;
        m_state = STATE_READY;
    } else {
        m_versions.clear();
        m_nrNodes = 0;
        m_state = STATE_STOPPED;
    }
    // The thread is released before the code is thrown.
    m_pBootThread.reset();
    if (code != 0) {
        throw code;
    }
    return true;
}

bool ZqSerialNodeCycle::getVersion(const uint32_t node, ZqDaktVersion* const version) const {
    // Fails before a good boot (state below STATE_READY), for a node past the count, or with a
    // null output.
    if (m_state < STATE_READY || node >= m_nrNodes || version == nullptr ||
        node >= m_versions.size()) {
        return false;
    }
    *version = m_versions[node];
    return true;
}

uint32_t ZqSerialNodeCycle::startSub(const uint32_t node, const uint32_t command,
                                     const uint32_t bufferSize, const uint8_t* const data,
                                     const uint32_t n) {
    uint8_t packet[64] = {};
    // The packet is capped by the smaller of bufferSize and 64 bytes, and must stay below 60.
    const uint32_t length = ZqSciPacket::createPacket(
        node, command, &m_cmdId, packet, std::min<uint32_t>(bufferSize, sizeof packet), data, n);
    if (length == 0 || length >= ZqMarlox4::MAX_PACKET_DATA) {
        return 0;
    }
    const uint64_t id = ZqMarlox4::setSerialDataStart(m_channel, packet, length);
    if (id == 0) {
        return 0;
    }
    m_p4cmdId = id;
    m_nodeNr = node;
    m_cmd = static_cast<uint16_t>(command);
    m_time = ZqSystem::getFrameTime();
    // Returns 2 with state busy and substate 0 once queued; 0 otherwise, the state unchanged.
    m_state = STATE_BUSY;
    m_substateBusy = 0;
    return 2;
}

bool ZqSerialNodeCycle::pollBody(uint8_t* const data, uint32_t& n, bool& failed) {
    failed = false;
    // Nothing can be read until the board thread processed the latest send; a board timeout is
    // reported through the state but not as a failure.
    if (ZqMarlox4::getProcessedCommandId() < m_p4cmdId) {
        if (ZqMarlox4::getState() == ZqMarlox4::STATE_TIMEOUT) {
            m_state = STATE_BOARD_TIMEOUT;
        }
        return false;
    }
    if (m_substateBusy == 0) {
        // Each frame pops one record, dropping the send's own reply and anything received before
        // the fetch.
        ZqMarlox4::getSerialRecvData(m_channel, nullptr, nullptr);
        // After POLL_WAIT_MS from the send an empty send fetches the node's answer, and the next
        // calls wait for it in substate 1.
        if (ZqSystem::getFrameTime() - m_time > POLL_WAIT_MS) {
            const uint64_t id = ZqMarlox4::setSerialDataStart(m_channel, nullptr, 0);
            if (id == 0) {
                m_state = STATE_ERROR;
                failed = true;
                return false;
            }
            m_p4cmdId = id;
            m_substateBusy = 1;
        }
        return false;
    }
    // Failure is preset, so every early return below reports it with STATE_ERROR.
    m_state = STATE_ERROR;
    failed = true;
    uint8_t record[ZqMarlox4::MAX_SERIAL_RECV_DATA] = {};
    uint32_t size = sizeof record;
    if (!ZqMarlox4::getSerialRecvData(m_channel, record, &size)) {
        return false;
    }
    n = ZqSciPacket::getData(m_nodeNr, m_cmd, &m_cmdId, data, ZqMarlox4::MAX_SERIAL_RECV_DATA,
                             record, size);
    if (n == 0) {
        return false;
    }
    failed = false;
    return true;
}
