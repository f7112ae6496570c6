/*
 * Builds the startup resource list once, on the first call. The sound list and font rows come
 * first, then the common layouts, textures and sound effects, ended by a KIND_NONE pair. The list
 * is a function-local static, so the returned pointer stays valid and later calls return the same
 * list.
 */
#include "dorvanex/screens/StartupResources.h"

#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <vector>

namespace {

// Every row of the archive whose file is of the kind.
void addRowsOfKind(const uint32_t archive, const uint32_t kind,
                   std::vector<CResourceManager::Pair>& out) {
    const uint32_t first = getArchiveFirstRow(archive);
    // Only rows of the requested kind are kept. Files of other kinds stored in the same archive
    // are left out.
    for (uint32_t row = first; row < first + getArchiveRowCount(archive); ++row) {
        if (getResourceKindOfName(getResourceEntry(row).name) == kind) {
            out.push_back({static_cast<int32_t>(row), kind});
        }
    }
}

std::vector<CResourceManager::Pair> buildList() {
    std::vector<CResourceManager::Pair> list = {
        {static_cast<int32_t>(manifest_row::SOUND_LIST), KIND_SOUND_LIST},
        {static_cast<int32_t>(manifest_row::FONT), KIND_FONTS}};
    addRowsOfKind(manifest_archive::COMMON_LAYOUTS, KIND_LAYOUT, list);
    addRowsOfKind(manifest_archive::COMMON_TEXTURES, KIND_TEXTURE, list);
    addRowsOfKind(manifest_archive::COMMON_SOUNDS, KIND_SOUND_EFFECT, list);
    list.push_back({0, KIND_NONE});
    return list;
}

} // namespace

const CResourceManager::Pair* getStartupResourceList() {
    static const std::vector<CResourceManager::Pair> list = buildList();
    return list.data();
}
