// The effect compiler over arbitrary source text: what compiles must be a container the
// effect reader takes.
#include "tools/effect/ZqFxCompiler.h"
#include "zq/gl/ZqGlEffectFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) {
        return 0;
    }
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> out;
    std::string error;
    if (!zqfx::compile(source, "fuzz.fx", out, error)) {
        if (!out.empty() || error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    ZqGlEffectFile file;
    if (!file.read(out.data(), out.size())) {
        __builtin_trap();
    }
    return 0;
}
