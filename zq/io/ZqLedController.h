// ZqLedController: the chain of LED controller nodes on serial channel 0 of the I/O board. A
// boot thread resets the line, finds the nodes and checks their versions; then the main thread
// sends one node command at a time (an output mask or 24 output levels), polls the answer,
// retries failures and keeps later updates per node while a command is in flight, sending
// them in turn. Start, stop, state and the command cycle are those of every serial node
// device (ZqSerialNodeDevice). Static members only; main thread.
#pragma once

#include "zq/io/ZqSerialNodeDevice.h"

#include <cstdint>

class ZqLedController : public ZqSerialNodeDevice<ZqLedController> {
public:
    static constexpr uint32_t NR_PC_OUTPUTS = 6;
    static constexpr uint32_t NR_OC_OUTPUTS = 24;
    static constexpr uint32_t VERSION_TYPE = 0x09040000u;
    static constexpr uint32_t VERSION_PRODUCT_CODE = 0x564E314Cu; // "VN1L"
    static constexpr uint32_t SERIAL_CH = 0;

    // Per-node state (defined in the source).
    struct Work;

    // The node's output mask (bit i: output i), and its 24 levels 0..255 (sent as 0..128).
    static uint32_t setOutputStart(uint32_t node, uint32_t mask);
    static uint32_t setOutputStart(uint32_t node, const uint8_t levels[NR_OC_OUTPUTS]);
    static uint32_t setOutputOnStart(uint32_t node, uint32_t bits);
    static uint32_t setOutputOffStart(uint32_t node, uint32_t bits);

private:
    friend class ZqSerialNodeDevice<ZqLedController>;

    // A node's two updates: its output mask and its output levels.
    enum ITEM : uint32_t { ITEM_MASK = 0, ITEM_LEVELS = 1 };
    static constexpr uint16_t COMMANDS[2] = {0x130, 0x132};

    static uint32_t send(uint32_t node, uint32_t item);
};

extern template class ZqSerialNodeDevice<ZqLedController>;
