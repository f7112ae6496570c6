/*
 * Runs the ticket dispenser nodes on the serial node base. Each node has two dispensers and two
 * counters, and each unit has a running target and the count the node last reported. add raises a
 * target, clamped against the reported count, then sends it or keeps it pending. send packs flag
 * bits and big-endian targets into a node command. unpack reads the answer of the node and command
 * named by the cycle's m_nodeNr and m_cmd, taking the counts and marking a unit faulty on an
 * answer flag or a stalled count. onReady resends unreached targets every PERIOD_CHECK.
 */
#include "zq/io/ZqTicketDispenser.h"

#include "zq/io/ZqSciPacket.h"
#include "zq/io/ZqSerialNodeDevice_internal.h"
#include "zq/system/ZqSystem.h"

#include <algorithm>
#include <vector>

// targetSent is the target last sent, so a change is flagged only once. reportedAtChange and
// changeTime hold the count last seen moving and when, which is what the stall check measures
// from.
struct ZqTicketDispenser::Unit {
    bool good = true;
    uint16_t target = 0;
    uint16_t targetSent = 0;
    uint16_t reported = 0;
    uint16_t reportedAtChange = 0;
    uint32_t changeTime = 0;
};

struct ZqTicketDispenser::Work {
    Unit dispensers[2];
    Unit counters[2];
    // Indexed by ITEM: dispense pending, count pending.
    bool pending[2] = {};
    // Per item, the frame time of the last periodic check by onReady.
    uint32_t dispenserCheckTime = 0;
    uint32_t counterCheckTime = 0;
};

template class ZqSerialNodeDevice<ZqTicketDispenser>;

namespace {

// The dispense command is a flag byte and two 16-bit targets; the count command is the two targets
// alone.
constexpr uint32_t DISPENSE_BYTES = 5;
constexpr uint32_t COUNT_BYTES = 4;

ZqSerialNodeCycle& cycle() {
    return zqio::cycleOf<ZqTicketDispenser>();
}

std::vector<ZqTicketDispenser::Work>& works() {
    return zqio::worksOf<ZqTicketDispenser>();
}

} // namespace

// Builds the command of the node's dispensers or counters from their targets and sends it.
uint32_t ZqTicketDispenser::send(const uint32_t node, const uint32_t item) {
    const bool dispense = item == ITEM_DISPENSE;
    Work& w = works()[node];
    Unit* const units = dispense ? w.dispensers : w.counters;
    const uint32_t now = ZqSystem::getFrameTime();
    uint8_t data[DISPENSE_BYTES] = {};
    uint8_t flags = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        Unit& u = units[i];
        // Only a good unit gets its enable bit and a change bit. A faulty unit's target is still
        // written into the bytes.
        if (u.good) {
            flags = static_cast<uint8_t>(flags | (i == 0 ? 0x20 : 0x10));
            // For example, unit 0 with target 10 and targetSent 5 gives flags 0x20 | 0x80. Its
            // stall clock restarts from its present count.
            if (u.target != u.targetSent) {
                flags = static_cast<uint8_t>(flags | (i == 0 ? 0x80 : 0x40));
                u.targetSent = u.target;
                u.reportedAtChange = u.reported;
                u.changeTime = now;
            }
        }
    }
    // For the counters the targets begin at byte 0, so writing them replaces the flag byte.
    uint8_t* const targets = dispense ? data + 1 : data;
    data[0] = flags;
    for (uint32_t i = 0; i < 2; ++i) {
        // Big-endian: a target of 300 gives 0x01, 0x2C.
        targets[2 * i] = static_cast<uint8_t>(units[i].target >> 8);
        targets[2 * i + 1] = static_cast<uint8_t>(units[i].target);
    }
    const uint32_t n = dispense ? DISPENSE_BYTES : COUNT_BYTES;
    // Room for every byte and the checksum escaped, and the spare byte.
    return cycle().startSub(node, COMMANDS[item], ZqSciPacket::bufferSize(n), data, n);
}

uint32_t ZqTicketDispenser::add(const uint32_t node, const uint32_t item, const uint16_t count1,
                                const uint16_t count2) {
    // Refused before a boot, for more than 256 tickets, or for a node with no record.
    if (!takesUpdate(node) || count1 > MAX_ADD || count2 > MAX_ADD || node >= works().size()) {
        return RESULT_REFUSED;
    }
    Work& w = works()[node];
    Unit* const units = item == ITEM_DISPENSE ? w.dispensers : w.counters;
    const uint16_t counts[2] = {count1, count2};
    for (uint32_t i = 0; i < 2; ++i) {
        Unit& u = units[i];
        // The 16-bit difference keeps working when the counts wrap. For example, reported 100,
        // target 29900 and count 256 gives 30056, above 30000, so the target becomes 30100.
        const uint32_t outstanding = static_cast<uint16_t>(u.target - u.reported) + counts[i];
        u.target = outstanding > MAX_OUTSTANDING
                       ? static_cast<uint16_t>(u.reported + MAX_OUTSTANDING)
                       : static_cast<uint16_t>(u.target + counts[i]);
    }
    return sendOrKeep(node, item);
}

uint32_t ZqTicketDispenser::dispenseStart(const uint32_t node, const uint16_t count1,
                                          const uint16_t count2) {
    return add(node, ITEM_DISPENSE, count1, count2);
}

uint32_t ZqTicketDispenser::countStart(const uint32_t node, const uint16_t count1,
                                       const uint16_t count2) {
    return add(node, ITEM_COUNT, count1, count2);
}

namespace {

// Null for a node with no record, as before init and after quit. The boot state is not checked.
ZqTicketDispenser::Unit* unitsOf(const uint32_t node, const bool dispense) {
    if (node >= works().size()) {
        return nullptr;
    }
    return dispense ? works()[node].dispensers : works()[node].counters;
}

bool getCounts(const uint32_t node, const bool dispense, uint16_t* const target1,
               uint16_t* const target2, uint16_t* const reported1, uint16_t* const reported2) {
    const ZqTicketDispenser::Unit* const u = unitsOf(node, dispense);
    if (u == nullptr) {
        return false;
    }
    uint16_t* const out[4] = {target1, target2, reported1, reported2};
    const uint16_t values[4] = {u[0].target, u[1].target, u[0].reported, u[1].reported};
    for (uint32_t i = 0; i < 4; ++i) {
        if (out[i] != nullptr) {
            *out[i] = values[i];
        }
    }
    return true;
}

bool getGood(const uint32_t node, const bool dispense, bool* const good1, bool* const good2) {
    const ZqTicketDispenser::Unit* const u = unitsOf(node, dispense);
    if (u == nullptr) {
        return false;
    }
    if (good1 != nullptr) {
        *good1 = u[0].good;
    }
    if (good2 != nullptr) {
        *good2 = u[1].good;
    }
    return true;
}

// Marks the named faulty units good again, their counts as of now.
bool clearFaults(const uint32_t node, const bool dispense, const bool clear1, const bool clear2) {
    ZqTicketDispenser::Unit* const u = unitsOf(node, dispense);
    if (u == nullptr) {
        return false;
    }
    const uint32_t now = ZqSystem::getFrameTime();
    const bool clear[2] = {clear1, clear2};
    for (uint32_t i = 0; i < 2; ++i) {
        // Only faulty units change. Their stall clock restarts, so they are not marked again at
        // once.
        if (clear[i] && !u[i].good) {
            u[i].good = true;
            u[i].reportedAtChange = u[i].reported;
            u[i].changeTime = now;
        }
    }
    return true;
}

} // namespace

bool ZqTicketDispenser::getDispenserCount(const uint32_t node, uint16_t* const target1,
                                          uint16_t* const target2, uint16_t* const reported1,
                                          uint16_t* const reported2) {
    return getCounts(node, true, target1, target2, reported1, reported2);
}

bool ZqTicketDispenser::getCounterCount(const uint32_t node, uint16_t* const target1,
                                        uint16_t* const target2, uint16_t* const reported1,
                                        uint16_t* const reported2) {
    return getCounts(node, false, target1, target2, reported1, reported2);
}

bool ZqTicketDispenser::getDispenserState(const uint32_t node, bool* const good1,
                                          bool* const good2) {
    return getGood(node, true, good1, good2);
}

bool ZqTicketDispenser::getCounterState(const uint32_t node, bool* const good1, bool* const good2) {
    return getGood(node, false, good1, good2);
}

bool ZqTicketDispenser::clearDispenserError(const uint32_t node, const bool clear1,
                                            const bool clear2) {
    if (!clearFaults(node, true, clear1, clear2)) {
        return false;
    }
    // Resends the current targets. Its result is ignored, so true is returned even when the send
    // is refused or kept.
    dispenseStart(node, 0, 0);
    return true;
}

bool ZqTicketDispenser::clearCounterError(const uint32_t node, const bool clear1,
                                          const bool clear2) {
    if (!clearFaults(node, false, clear1, clear2)) {
        return false;
    }
    countStart(node, 0, 0);
    return true;
}

// Takes the counts of an answer; false (the answer failed) at an implausible count.
bool ZqTicketDispenser::unpack(const uint8_t* const data, const uint32_t n) {
    ZqSerialNodeCycle& c = cycle();
    // No record after quit, so the answer fails.
    if (c.m_nodeNr >= works().size()) {
        return false;
    }
    const bool dispense = c.m_cmd == COMMANDS[ITEM_DISPENSE];
    if (n != (dispense ? DISPENSE_BYTES : COUNT_BYTES)) {
        return false;
    }
    Unit* const units = dispense ? works()[c.m_nodeNr].dispensers : works()[c.m_nodeNr].counters;
    const uint8_t* counts = data;
    if (dispense) {
        // These fault marks stay even when the count check below then fails the answer.
        if ((data[0] & 0x80) != 0) {
            units[0].good = false;
        }
        if ((data[0] & 0x40) != 0) {
            units[1].good = false;
        }
        counts = data + 1;
    }
    const uint32_t now = ZqSystem::getFrameTime();
    for (uint32_t i = 0; i < 2; ++i) {
        Unit& u = units[i];
        const uint16_t count = static_cast<uint16_t>(counts[2 * i] << 8 | counts[2 * i + 1]);
        // A count past its target wraps the difference. For example, target 10 and count 12 gives
        // 65534, so the answer fails; unit 0 may already have been updated when unit 1 fails.
        if (static_cast<uint16_t>(u.target - count) > MAX_OUTSTANDING) {
            return false;
        }
        u.reported = count;
        // A unit at its target has no stall to track.
        if (count == u.target) {
            continue;
        }
        // A count that stays short of its target for too long is a stall.
        if (count != u.reportedAtChange) {
            u.reportedAtChange = count;
            u.changeTime = now;
        } else if (now - u.changeTime > PERIOD_COUNT_NOT_CHANGED) {
            u.good = false;
        }
    }
    return true;
}

// A booted chain is checked from now on.
void ZqTicketDispenser::onBooted() {
    // The first periodic resend then waits a full PERIOD_CHECK after the boot.
    const uint32_t now = ZqSystem::getFrameTime();
    for (Work& w : works()) {
        w.dispenserCheckTime = now;
        w.counterCheckTime = now;
    }
}

// Every PERIOD_CHECK a node whose good units have not reached their targets is sent them
// again.
void ZqTicketDispenser::onReady() {
    const uint32_t now = ZqSystem::getFrameTime();
    // Bound by both the node count and the records, since either can be smaller.
    for (uint32_t node = 0; node < getNrNodes() && node < works().size(); ++node) {
        Work& w = works()[node];
        // Indexed by ITEM: the dispensers, the counters.
        const Unit* const units[2] = {w.dispensers, w.counters};
        uint32_t* const checkTimes[2] = {&w.dispenserCheckTime, &w.counterCheckTime};
        for (const uint32_t item : {ITEM_DISPENSE, ITEM_COUNT}) {
            if (now - *checkTimes[item] <= PERIOD_CHECK) {
                continue;
            }
            *checkTimes[item] = now;
            // Faulty units are left out. add with zero counts resends the targets unchanged, and
            // it is kept as pending if a command is in flight by then.
            if (std::any_of(units[item], units[item] + 2,
                            [](const Unit& u) { return u.good && u.reported != u.target; })) {
                add(node, item, 0, 0);
            }
        }
    }
}
