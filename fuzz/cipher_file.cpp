// The enciphered container reader over untrusted files. Each input is written to a scratch
// file in memory and opened through an Io of every cipher and mode with the key the seeds were
// made with; a file that opens is read whole, then read again at seeks from every origin, one
// byte at a time and line by line, and every piece must agree with the whole. The Ios live for
// the whole run, as the game's do, and are reopened for every input: making one costs a fresh
// work buffer, which under the address sanitizer costs more than the reading itself.
#include "zq/crypto/ZqBlockCipher.h"
#include "zq/file/ZqFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The key fuzz/cipher_file_seeds.cmake enciphers with: "fuzz key 0123456".
const uint8_t KEY[16] = {'f', 'u', 'z', 'z', ' ', 'k', 'e', 'y',
                         ' ', '0', '1', '2', '3', '4', '5', '6'};

// The scratch file: a memory file reached through its descriptor's path, so that the reader
// opens it by name as it opens any file. -1 when there is none.
int scratchFile() {
    static const int fd = memfd_create("zq-fuzz-cipher", 0);
    return fd;
}

std::u16string scratchName() {
    const std::string path = "/proc/self/fd/" + std::to_string(scratchFile());
    return std::u16string(path.begin(), path.end());
}

// One Io of every cipher and mode, keyed.
const std::vector<std::unique_ptr<ZqFile::Io>>& readers() {
    static const std::vector<std::unique_ptr<ZqFile::Io>> all = [] {
        std::vector<std::unique_ptr<ZqFile::Io>> made;
        for (const auto type : {ZqBlockCipher::TYPE_AES, ZqBlockCipher::TYPE_BLOWFISH,
                                ZqBlockCipher::TYPE_CAMELLIA}) {
            for (const auto mode : {ZqBlockCipher::MODE_ECB, ZqBlockCipher::MODE_CBC}) {
                made.push_back(std::make_unique<ZqFile::Io>(type, mode));
                made.back()->setKey(KEY, sizeof KEY);
            }
        }
        return made;
    }();
    return all;
}

void check(const bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

void exercise(ZqFile::Io& io, const uint32_t size, const uint8_t* const data, const size_t n) {
    std::vector<uint8_t> whole(size + 1);
    check(io.read(whole.data(), size) == size);
    check(io.tell() == size);
    uint8_t byte = 0;
    check(io.read(&byte, 1) == 0);

    // Seeks and short reads steered by the input's own bytes.
    static std::vector<uint8_t> part(70000);
    for (size_t i = 0; i + 4 <= n && i < 64; i += 4) {
        const int origin = data[i] % 3;
        const uint32_t target =
            size == 0 ? 0 : (data[i + 1] | (data[i + 2] << 8) | (data[i + 3] << 16)) % (size + 1);
        const int64_t offset = origin == 0   ? target
                               : origin == 1 ? int64_t{target} - io.tell()
                                             : int64_t{target} - size;
        check(io.seek(offset, origin));
        check(io.tell() == target);
        const uint32_t want = (data[i] * 613u + data[i + 1]) % (i % 8 == 0 ? 70000 : 40);
        const uint32_t got = io.read(part.data(), want);
        check(got == (size - target < want ? size - target : want));
        check(std::memcmp(part.data(), whole.data() + target, got) == 0);
    }
    check(!io.seek(-1, 0));

    // One byte at a time across the first blocks.
    check(io.seek(0, 0));
    for (uint32_t i = 0; i < size && i < 100; ++i) {
        check(io.read(&byte, 1) == 1 && byte == whole[i]);
    }

    // Lines: only that the reader stays in bounds and ends.
    check(io.seek(0, 0));
    char16_t line[24];
    for (int i = 0; i < 200 && io.fgets(line, 24) != nullptr; ++i) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const int fd = scratchFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    static const std::u16string name = scratchName();
    for (const std::unique_ptr<ZqFile::Io>& io : readers()) {
        uint32_t length = 0;
        if (io->ropen(name.c_str(), 0, &length)) {
            exercise(*io, length, data, size);
            io->close();
        }
    }
    return 0;
}
