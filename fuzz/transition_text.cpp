// The transition tool's text form: whatever reads is written as a script image, and a text that
// does not read says why.
#include "tools/transition/ZquScreenTransitionWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> image;
    std::string error;
    const bool written = zqstw::compileScript(text, image, error);
    if (written ? image.empty() : error.empty()) {
        __builtin_trap();
    }
    return 0;
}
