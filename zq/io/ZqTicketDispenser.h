// ZqTicketDispenser: the chain of ticket dispenser nodes on serial channel 1 of the I/O board,
// each with two dispensers and two counters. The caller raises running targets; the node pays
// out until its reported count reaches the target, and a unit whose count stops advancing for
// 3 s is marked faulty until the caller clears it. Start, stop, state and the command cycle are
// those of every serial node device (ZqSerialNodeDevice). Static members only; main thread.
#pragma once

#include "zq/io/ZqSerialNodeDevice.h"

#include <cstdint>

class ZqTicketDispenser : public ZqSerialNodeDevice<ZqTicketDispenser> {
public:
    static constexpr uint32_t VERSION_TYPE = 0x0A030000u;
    static constexpr uint32_t VERSION_PRODUCT_CODE = 0x564E3142u; // "VN1B"
    static constexpr uint32_t SERIAL_CH = 1;
    static constexpr uint32_t PERIOD_CHECK = 1000;
    static constexpr uint32_t PERIOD_COUNT_NOT_CHANGED = 3000;
    // A target never runs further ahead of the reported count.
    static constexpr uint16_t MAX_OUTSTANDING = 30000;
    static constexpr uint16_t MAX_ADD = 256;

    // Per-node state (defined in the source).
    struct Unit;
    struct Work;

    // Adds up to 256 tickets to each dispenser's target (0 refused, 2 sent, 3 sent later).
    static uint32_t dispenseStart(uint32_t node, uint16_t count1, uint16_t count2);
    // The same for the two counters.
    static uint32_t countStart(uint32_t node, uint16_t count1, uint16_t count2);
    // False for a node out of range; null pointers are skipped.
    static bool getDispenserCount(uint32_t node, uint16_t* target1, uint16_t* target2,
                                  uint16_t* reported1, uint16_t* reported2);
    static bool getCounterCount(uint32_t node, uint16_t* target1, uint16_t* target2,
                                uint16_t* reported1, uint16_t* reported2);
    static bool getDispenserState(uint32_t node, bool* good1, bool* good2);
    static bool getCounterState(uint32_t node, bool* good1, bool* good2);
    // Marks the named faulty units good again and sends the node its targets once.
    static bool clearDispenserError(uint32_t node, bool clear1, bool clear2);
    static bool clearCounterError(uint32_t node, bool clear1, bool clear2);

private:
    friend class ZqSerialNodeDevice<ZqTicketDispenser>;

    // A node's two updates: its dispensers' targets and its counters' targets.
    enum ITEM : uint32_t { ITEM_DISPENSE = 0, ITEM_COUNT = 1 };
    static constexpr uint16_t COMMANDS[2] = {0x120, 0x121};

    static uint32_t send(uint32_t node, uint32_t item);
    static uint32_t add(uint32_t node, uint32_t item, uint16_t count1, uint16_t count2);
    static bool unpack(const uint8_t* data, uint32_t n);
    static void onBooted();
    static void onReady();
};

extern template class ZqSerialNodeDevice<ZqTicketDispenser>;
