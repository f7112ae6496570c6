/*
 * Per-node Work records hold the mask and levels each setter last asked for. Each setter checks
 * the node, stores its value in that node's Work, then hands the item to sendOrKeep. send later
 * turns the stored state into a command payload, so the data sent is whatever the Work holds at
 * that moment.
 */
#include "zq/io/ZqLedController.h"

#include "zq/io/ZqSciPacket.h"
#include "zq/io/ZqSerialNodeDevice_internal.h"

#include <vector>

struct ZqLedController::Work {
    uint32_t mask = 0;
    uint8_t levels[NR_OC_OUTPUTS] = {};
    // Indexed by ITEM: mask pending, levels pending.
    bool pending[2] = {};
};

template class ZqSerialNodeDevice<ZqLedController>;

namespace {

constexpr uint32_t MASK_BYTES = 3;

std::vector<ZqLedController::Work>& works() {
    return zqio::worksOf<ZqLedController>();
}

// Reverses the bit order of one byte; for example 0x01 gives 0x80 and 0x06 gives 0x60.
uint8_t reverseBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<uint8_t>(r << 1 | (b & 1));
        b = static_cast<uint8_t>(b >> 1);
    }
    return r;
}

} // namespace

uint32_t ZqLedController::send(const uint32_t node, const uint32_t item) {
    ZqSerialNodeCycle& c = zqio::cycleOf<ZqLedController>();
    const Work& w = works()[node];
    if (item == ITEM_LEVELS) {
        return c.startSub(node, COMMANDS[item], ZqSciPacket::bufferSize(NR_OC_OUTPUTS), w.levels,
                          NR_OC_OUTPUTS);
    }
    // The mask goes low byte first, each byte bit-reversed, so mask 0x000001 sends 0x80, 0x00,
    // 0x00; bits above 23 are not sent.
    const uint8_t data[MASK_BYTES] = {reverseBits(static_cast<uint8_t>(w.mask)),
                                      reverseBits(static_cast<uint8_t>(w.mask >> 8)),
                                      reverseBits(static_cast<uint8_t>(w.mask >> 16))};
    // Room for every byte and the checksum escaped, and the spare byte.
    return c.startSub(node, COMMANDS[item], ZqSciPacket::bufferSize(MASK_BYTES), data, MASK_BYTES);
}

uint32_t ZqLedController::setOutputStart(const uint32_t node, const uint32_t mask) {
    if (!takesUpdate(node)) {
        return RESULT_REFUSED;
    }
    works()[node].mask = mask;
    return sendOrKeep(node, ITEM_MASK);
}

uint32_t ZqLedController::setOutputStart(const uint32_t node, const uint8_t levels[NR_OC_OUTPUTS]) {
    if (!takesUpdate(node) || levels == nullptr) {
        return RESULT_REFUSED;
    }
    for (uint32_t i = 0; i < NR_OC_OUTPUTS; ++i) {
        // Scales 0..255 to 0..128: 255*129>>8 = 128, 128*129>>8 = 64, 1*129>>8 = 0.
        works()[node].levels[i] = static_cast<uint8_t>(levels[i] * 129 >> 8);
    }
    return sendOrKeep(node, ITEM_LEVELS);
}

uint32_t ZqLedController::setOutputOnStart(const uint32_t node, const uint32_t bits) {
    // The node is bounds-checked here because the stored mask is read before setOutputStart makes
    // its own check.
    if (node >= works().size()) {
        return RESULT_REFUSED;
    }
    return setOutputStart(node, works()[node].mask | bits);
}

uint32_t ZqLedController::setOutputOffStart(const uint32_t node, const uint32_t bits) {
    if (node >= works().size()) {
        return RESULT_REFUSED;
    }
    return setOutputStart(node, works()[node].mask & ~bits);
}
