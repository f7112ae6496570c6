// The I/O board's replies beyond their packet framing: the 44-byte version record that the
// board and its serial nodes send (type, version numbers, product code and two UTF-8 texts),
// the driver's version text, and node answers unpacked from a reply as the node cycle does
// before it reads the version record out of one. Input as the packet target's: byte 0 the node
// (low four bits), bytes 1-2 the command, byte 3 the sequence number, then the reply.
#include "zq/io/ZqDakt.h"
#include "zq/io/ZqLedController.h"
#include "zq/io/ZqMarlox4.h"
#include "zq/io/ZqSciPacket.h"
#include "zq/io/ZqTicketDispenser.h"
#include "zq/system/ZqString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A record read as the board thread and the node cycle read it; texts must stay within their
// 16 units and, once ended, stay ended.
void readRecord(const uint8_t record[ZqDaktVersion::RECORD_SIZE]) {
    ZqDaktVersion v;
    v.setRecord(record);
    for (const char16_t* text : {v.text1, v.text2}) {
        const char16_t* const end = std::find(text, text + ZqDaktVersion::TEXT_LENGTH, u'\0');
        if (std::any_of(end, text + ZqDaktVersion::TEXT_LENGTH,
                        [](const char16_t c) { return c != 0; })) {
            __builtin_trap();
        }
    }
    if (v.version[0] != 0) {
        __builtin_trap();
    }
    const bool board = v.check(ZqMarlox4::VERSION_TYPE, ZqMarlox4::VERSION_PRODUCT_CODE);
    const bool led = v.check(ZqLedController::VERSION_TYPE, ZqLedController::VERSION_PRODUCT_CODE);
    const bool ticket =
        v.check(ZqTicketDispenser::VERSION_TYPE, ZqTicketDispenser::VERSION_PRODUCT_CODE);
    if (board + led + ticket > 1) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) {
        return 0;
    }
    const uint8_t* const reply = data + 4;
    const size_t n = size - 4;
    // The board's own record and driver text, zero-filled as the reads leave them.
    uint8_t record[ZqDaktVersion::RECORD_SIZE] = {};
    std::memcpy(record, reply, std::min<size_t>(n, sizeof record));
    readRecord(record);
    uint8_t driverText[256] = {};
    std::memcpy(driverText, reply, std::min<size_t>(n, 255));
    ZqString driver;
    const size_t textLength = std::find(driverText, driverText + 255, uint8_t{0}) - driverText;
    zqUtf82Char(reinterpret_cast<const char*>(driverText), static_cast<int>(textLength), driver);

    // A node's answer to the command, unpacked as the node cycle does; a version answer is
    // read as a record.
    const uint32_t node = data[0] & 0x0F;
    const uint32_t command = static_cast<uint32_t>(data[1]) << 8 | data[2];
    uint8_t sequence = data[3];
    uint8_t answer[ZqMarlox4::MAX_SERIAL_RECV_DATA] = {};
    const uint32_t got = ZqSciPacket::getData(
        node, command, &sequence, answer, ZqMarlox4::MAX_SERIAL_RECV_DATA, reply,
        static_cast<uint32_t>(std::min<size_t>(n, ZqMarlox4::MAX_SERIAL_RECV_DATA)));
    if (got > ZqMarlox4::MAX_SERIAL_RECV_DATA) {
        __builtin_trap();
    }
    if (got == ZqDaktVersion::RECORD_SIZE) {
        readRecord(answer);
    }
    return 0;
}
