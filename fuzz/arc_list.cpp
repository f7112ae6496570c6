// The archive tool's file lists: every path of a list becomes an entry (its data is its own
// path), and an archive the writer builds from them must open in the reader and give every
// entry back by name.
#include "tools/arc/ZqArcWriter.h"
#include "zq/file/ZqArcFile.h"
#include "zq/memory/ZqMemAlloc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) {
        return 0;
    }
    const std::vector<std::string> paths =
        ZqArcWriter::readList(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<ZqArcEntry> entries;
    for (const std::string& path : paths) {
        ZqArcEntry e;
        e.name = ZqArcWriter::entryName(path);
        e.data.assign(path.begin(), path.end());
        e.time = path.size();
        entries.push_back(std::move(e));
    }
    std::vector<uint8_t> image;
    if (!ZqArcWriter::build(entries, ZqArcWriter::DEFAULT_VERSION, image)) {
        return 0;
    }
    // The writer keeps every limit the reader checks.
    ZqArcFile arc;
    if (!arc.ropen(image.data(), static_cast<uint32_t>(image.size())) ||
        arc.getNrFiles() != entries.size()) {
        __builtin_trap();
    }
    for (const ZqArcEntry& e : entries) {
        uint32_t got = 0;
        void* const loaded = arc.load(e.name.c_str(), 0, &got);
        if (loaded == nullptr || got != e.data.size() ||
            (got != 0 && std::memcmp(loaded, e.data.data(), got) != 0)) {
            __builtin_trap();
        }
        ZqMemAlloc::deallocate(loaded);
    }
    arc.close();
    return 0;
}
