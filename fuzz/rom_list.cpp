// Reads arbitrary bytes as the ROM check's list: every line through the line parser (a line
// that parses must keep its fields within their bounds), then the checker run over the image
// for a bounded number of steps in an empty folder, so no listed file can be found. The
// checker reads in small chunks: it is made for every input, and the game's 8 MiB buffer
// would cost more than all the rest.
#include "dorvanex/operator/RomCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void enterEmptyFolder() {
    static const bool entered = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("fuzz_rom_list_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        return true;
    }();
    (void)entered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) {
        return 0;
    }
    enterEmptyFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    RomMethod method = RomMethod::ADD;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        std::string path;
        uint64_t listed = 0;
        uint32_t expected = 0;
        if (parseRomListLine(line.c_str(), path, listed, expected, method) == 0 &&
            (path.empty() || path.size() > line.size())) {
            std::abort();
        }
        start = end + 1;
    }
    constexpr uint32_t CHUNK = 4096;
    createRomCheckerFromImage(std::vector<uint8_t>(data, data + size), CHUNK);
    for (int i = 0; i < 256; ++i) {
        const int32_t r = stepRomCheck();
        (void)getRomCheckProgress();
        if (r == 2 || r == -1) {
            break;
        }
    }
    destroyRomChecker();
    return 0;
}
