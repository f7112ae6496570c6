// The texture-set tool's text form: sets that read and that the writer takes must give a file
// the texture-set reader loads with every name as written.
#include "tools/textureset/ZqTextureSetWriter.h"
#include "zq/gl/ZqGlTextureSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool startPool() {
    ZqGlTextureSet::sysInit();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = startPool();
    (void)started;
    if (size > 32768) {
        return 0;
    }
    zqtsw::Sets sets;
    std::string error;
    if (!zqtsw::parseTextureSet(std::string(reinterpret_cast<const char*>(data), size), sets,
                                error)) {
        return 0;
    }
    std::vector<uint8_t> image;
    if (!zqtsw::writeTextureSet(sets, image, error)) {
        return 0;
    }
    ZqGlTextureSet* const s =
        ZqGlTextureSet::create(u"f", image.data(), static_cast<uint32_t>(image.size()));
    if (s == nullptr || s->getNrSets() != sets.size()) {
        __builtin_trap();
    }
    for (uint32_t set = 0; set < sets.size(); ++set) {
        for (uint32_t i = 0; i < sets[set].size(); ++i) {
            const std::string& name = sets[set][i];
            if (std::u16string(s->getTextureFilename(set, i)) !=
                std::u16string(name.begin(), name.end())) {
                __builtin_trap();
            }
        }
    }
    s->release();
    return 0;
}
