// Edits of a copied data set (zqtest::BrokenDataSet) for the runs that check how the game copes
// with odd assets (a short clip, a missing pose): archives rewritten with some members replaced
// or left out, and a still clip of any length. Tests that use it link zqarcwriter, zqanimwriter
// and zqdatasetbuilder.
#pragma once

#include "dorvanex/scene/CResourceManifest.h"
#include "tools/anim/ZqAnimWriter.h"
#include "tools/arc/ZqArcWriter.h"
#include "tools/dataset/DataSetBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

// A one-bone clip of the given length whose root stands still; it loads like any other.
inline std::vector<uint8_t> stillClip(const int16_t frames) {
    zq_anim_writer::Animation clip;
    clip.frameCount = frames;
    clip.parents = {-1};
    zq_anim_writer::Track still;
    still.type = 29;
    still.bone = 0;
    still.values = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    clip.tracks.push_back(still);
    return zq_anim_writer::write(clip);
}

// Rebuilds every archive that holds one of the manifest rows, with the rows' members replaced
// by their data (empty data: left out), into folder's "Arc".
inline void rewriteMembers(const std::string& folder,
                           const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& members) {
    std::vector<uint32_t> archives;
    for (const auto& [row, data] : members) {
        const uint32_t archive = getResourceEntry(row).archive;
        if (std::find(archives.begin(), archives.end(), archive) == archives.end()) {
            archives.push_back(archive);
        }
    }
    for (const uint32_t archive : archives) {
        std::vector<ZqArcEntry> entries;
        std::string error;
        ASSERT_TRUE(zqds::buildArchiveEntries(archive, {}, entries, error)) << error;
        std::vector<ZqArcEntry> kept;
        for (ZqArcEntry& e : entries) {
            bool drop = false;
            for (const auto& [row, data] : members) {
                if (e.name == std::u16string(getResourceEntry(row).name)) {
                    e.data = data;
                    drop = data.empty();
                }
            }
            if (!drop) {
                kept.push_back(e);
            }
        }
        std::string name;
        for (const char16_t* c = getArchiveName(archive); *c != 0; ++c) {
            name += static_cast<char>(*c);
        }
        ASSERT_TRUE(ZqArcWriter::write((std::filesystem::path(folder) / "Arc" / name).string(),
                                       kept, ZqArcWriter::DEFAULT_VERSION, &error))
            << error;
    }
}

} // namespace zqtest
