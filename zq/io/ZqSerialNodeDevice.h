// ZqSerialNodeDevice<Device>: the base of a device whose nodes hang in a chain on a serial
// channel of the I/O board (the LED controller, the ticket dispenser). It holds what every
// such device does the same way: start (boot the chain) and stop, state, node count and
// versions, and the frame step of the node command cycle (poll the answer, send the next
// pending update in turn, retry a failed command). Static members only; main thread.
// Device derives from it with itself as the argument, makes it a friend and gives:
//   SERIAL_CH, VERSION_TYPE, VERSION_PRODUCT_CODE: its channel and the version its nodes carry;
//   Work: its per-node record, with `bool pending[2]`, the node's two kinds of update kept
//     while a command is in flight;
//   COMMANDS[2]: the node commands of those two updates;
//   send(node, item): sends the node's update of that kind now (0 not queued, 2 sent);
//   and where it differs from the plain cycle: unpack(data, n) (an answer's data; false fails
//   the command; by default the first byte must be 0), onBooted() (the chain has booted) and
//   onReady() (a frame in state 2 with no command in flight).
// The members are defined in ZqSerialNodeDevice_internal.h and instantiated by each device's
// source. Depends on ZqMarlox4 and ZqSciPacket through ZqSerialNodeCycle.
#pragma once

#include <cstdint>

struct ZqDaktVersion;

// The states, results and limits every serial node device reports.
class ZqSerialNode {
public:
    static constexpr uint32_t MAX_NODES = 14;
    static constexpr uint32_t ERROR_RETRY_COUNT = 10;

    enum STATE : uint32_t {
        STATE_STOPPED = 0,
        STATE_BOOTING = 1,
        STATE_READY = 2,
        STATE_BUSY = 3,
        STATE_ERROR = 4,
        STATE_BOARD_TIMEOUT = 5,
    };
    // Results of the update calls: refused, sent, kept and sent after the command in flight.
    static constexpr uint32_t RESULT_REFUSED = 0;
    static constexpr uint32_t RESULT_SENT = 2;
    static constexpr uint32_t RESULT_PENDING = 3;
};

template <class Device> class ZqSerialNodeDevice : public ZqSerialNode {
public:
    // Refused for nrNodes outside 1..14, a baud code from 6, a parity code from 4, or while
    // booting; otherwise restarts the device with fresh node records and boots the chain
    // (state 1).
    static bool init(uint32_t nrNodes, uint32_t baud, uint32_t parity);
    // Stops the boot thread (rethrowing a code it ended with) and forgets the nodes.
    static void quit();
    static void sysQuit() { quit(); }
    // Per frame, after ZqMarlox4::sysMain.
    static void sysMain();

    static STATE getState();
    static uint32_t getNrNodes();
    static bool isCommandReady() { return getState() >= STATE_READY; }
    // False unless the chain has booted and node is one of it.
    static bool getVersion(uint32_t node, ZqDaktVersion* version);

protected:
    // True when node is one of a booted chain, so that an update is sent now or kept.
    static bool takesUpdate(uint32_t node);
    // Sends the node's update of kind item (0 or 1) now, or keeps it while a command is in
    // flight (RESULT_PENDING).
    static uint32_t sendOrKeep(uint32_t node, uint32_t item);

    // The plain cycle's hooks; Device hides those it does differently.
    static bool unpack(const uint8_t* data, uint32_t n);
    static void onBooted() {}
    static void onReady() {}

private:
    // One pending update, nodes in turn: with the round-robin counter odd a node's second
    // kind goes first, else its first. Every node is looked at, each twice over the counter's
    // range.
    static void sendPending();
};
