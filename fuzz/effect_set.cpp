// Feeds the device-free part of the effect-set load with arbitrary bytes: the archive opened
// from memory, its members walked, the counters written and the list and description parsed as
// the engine would. What it accepts lies inside the input's limits: at most 16 images each
// under 4 MiB, tables of at least 8 bytes whose counter word was written in place. Seeds: the
// effect archives of the game's data set (fuzz/effect_set_seeds.cmake).
#include "dorvanex/scene/CEffectArchiveFormat.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "zq/u/pm/ZquPmFileLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPmEffectSet::ArchiveContents c;
    if (!CPmEffectSet::readArchive(data, size, c)) {
        if (!c.images.empty() || !c.list.empty() || !c.description.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (c.images.size() > effect_archive::MAX_IMAGES || c.list.size() > size ||
        c.description.size() > size) {
        __builtin_trap();
    }
    for (const auto& img : c.images) {
        if (img.bytes.size() >= effect_archive::MAX_IMAGE_SIZE || img.bytes.size() > size) {
            __builtin_trap();
        }
    }
    if (!CPmEffectSet::writeCounter(c.list, 1) || !CPmEffectSet::writeCounter(c.description, 2)) {
        __builtin_trap();
    }
    ZquPm::PMTEXTURE list;
    ZquPmFileLoader::parsePmt(c.list.data(), c.list.size(), list, nullptr);
    ZquPm::PMD_HEADER description;
    ZquPmFileLoader::parsePmd(c.description.data(), c.description.size(), description);
    return 0;
}
