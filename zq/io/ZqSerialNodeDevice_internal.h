// The members of ZqSerialNodeDevice<Device> and the per-device state behind them: one
// ZqSerialNodeCycle and one node record per node. A device's source includes this header and
// instantiates the base for itself. Private to zq/io.
#pragma once

#include "zq/io/ZqSerialNodeCycle_internal.h"
#include "zq/io/ZqSerialNodeDevice.h"

#include <vector>

namespace zqio {

// The device's boot and command cycle on its channel.
template <class Device> ZqSerialNodeCycle& cycleOf() {
    // A function-local static, so each Device gets one cycle, built on the first call from its
    // channel and version constants and kept until the program ends; init and quit reuse it rather
    // than rebuilding it.
    static ZqSerialNodeCycle c(Device::SERIAL_CH, Device::VERSION_TYPE,
                               Device::VERSION_PRODUCT_CODE);
    return c;
}

// The device's node records, one per node from init to quit.
template <class Device> std::vector<typename Device::Work>& worksOf() {
    // Empty until init fills it, and emptied again by quit; every index taken from it must stay
    // below its size.
    static std::vector<typename Device::Work> w;
    return w;
}

} // namespace zqio

template <class Device>
bool ZqSerialNodeDevice<Device>::init(const uint32_t nrNodes, const uint32_t baud,
                                      const uint32_t parity) {
    // When the cycle refuses, the records from before are kept as they were.
    if (!zqio::cycleOf<Device>().init(nrNodes, baud, parity)) {
        return false;
    }
    // Every record is replaced by a default one, so pending flags and any per-node counts start
    // from zero for the new chain.
    zqio::worksOf<Device>().assign(nrNodes, typename Device::Work{});
    return true;
}

template <class Device> void ZqSerialNodeDevice<Device>::quit() {
    // The records are cleared first, so they are gone even when the cycle's quit rethrows the boot
    // thread's code.
    zqio::worksOf<Device>().clear();
    zqio::cycleOf<Device>().quit();
}

template <class Device> ZqSerialNode::STATE ZqSerialNodeDevice<Device>::getState() {
    return zqio::cycleOf<Device>().m_state;
}

template <class Device> uint32_t ZqSerialNodeDevice<Device>::getNrNodes() {
    return zqio::cycleOf<Device>().m_nrNodes;
}

template <class Device>
bool ZqSerialNodeDevice<Device>::getVersion(const uint32_t node, ZqDaktVersion* const version) {
    return zqio::cycleOf<Device>().getVersion(node, version);
}

template <class Device> bool ZqSerialNodeDevice<Device>::takesUpdate(const uint32_t node) {
    const ZqSerialNodeCycle& c = zqio::cycleOf<Device>();
    // Any state from 2 up passes, including 4 and 5.
    return c.m_state >= STATE_READY && node < c.m_nrNodes;
}

template <class Device>
uint32_t ZqSerialNodeDevice<Device>::sendOrKeep(const uint32_t node, const uint32_t item) {
    // While a command is in flight the update becomes one flag per node and kind, so several
    // updates in that time are sent once. The flag is sent later with whatever the record then
    // holds. Node must be below the record count.
    if (zqio::cycleOf<Device>().m_state == STATE_BUSY) {
        zqio::worksOf<Device>()[node].pending[item] = true;
        return RESULT_PENDING;
    }
    return Device::send(node, item);
}

template <class Device>
bool ZqSerialNodeDevice<Device>::unpack(const uint8_t* const data, const uint32_t n) {
    // An empty answer fails as well.
    return n > 0 && data[0] == 0;
}

template <class Device> void ZqSerialNodeDevice<Device>::sendPending() {
    ZqSerialNodeCycle& c = zqio::cycleOf<Device>();
    std::vector<typename Device::Work>& works = zqio::worksOf<Device>();
    const uint32_t nodes = c.m_nrNodes;
    const uint32_t first = c.m_rr & 1;
    bool sent = false;
    // Stops after the first send, so at most one command leaves per completed command. With no
    // nodes the loop does not run.
    for (uint32_t i = 0; i < 2 * nodes && !sent; ++i) {
        // For example, with 3 nodes and m_rr at 3, i from 0 to 5 gives nodes 1, 2, 2, 0, 0, 1.
        // Each node is looked at twice, and the scan starts at a different node as the counter
        // moves.
        const uint32_t k = ((c.m_rr + i) % (2 * nodes)) / 2;
        bool* const pending = works[k].pending;
        for (const uint32_t item : {first, 1 - first}) {
            if (pending[item]) {
                pending[item] = false;
                Device::send(k, item);
                sent = true;
                break;
            }
        }
    }
    // Advances whether or not anything was sent. The zero check avoids a modulo by zero.
    c.m_rr = nodes == 0 ? 0 : (c.m_rr + 1) % (2 * nodes);
}

template <class Device> void ZqSerialNodeDevice<Device>::sysMain() {
    ZqSerialNodeCycle& c = zqio::cycleOf<Device>();
    // With the board stopped, the node count and state are reset each frame, so takesUpdate
    // refuses every update.
    if (ZqMarlox4::getState() == ZqMarlox4::STATE_STOPPED) {
        c.m_nrNodes = 0;
        c.m_state = STATE_STOPPED;
        return;
    }
    if (c.m_state == STATE_BOOTING) {
        bool good = false;
        // Only a good boot resets the retry count and calls onBooted.
        if (c.bootEnded(good) && good) {
            c.m_errorCount = 0;
            Device::onBooted();
        }
        return;
    }
    if (c.m_state == STATE_READY) {
        Device::onReady();
        return;
    }
    // States 0, 4 and 5 do nothing here.
    if (c.m_state != STATE_BUSY) {
        return;
    }
    bool failed = false;
    if (c.poll(&Device::unpack, failed)) {
        sendPending();
        return;
    }
    // Not done and not failed: the answer is still awaited.
    if (!failed) {
        return;
    }
    // A failed command is sent again, ERROR_RETRY_COUNT times at most.
    if (++c.m_errorCount >= ERROR_RETRY_COUNT) {
        // The count starts at 0 after a good command, so the first send plus 9 resends is 10
        // sends. After the tenth failure nothing more is sent, and the count is reset for the next
        // command.
        c.m_errorCount = 0;
        return;
    }
    // The item is derived from the failed command, and any command other than the first kind's
    // counts as item 1. The resend is rebuilt from the node's current record.
    Device::send(c.m_nodeNr, c.m_cmd == Device::COMMANDS[0] ? 0 : 1);
}
