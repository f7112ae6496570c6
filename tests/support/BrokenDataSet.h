// A copy of the build's data set, some of whose archives a test removes, for the runs that
// check how the game copes with missing assets. The copy goes when the object does.
#pragma once

#include "dorvanex/scene/CResourceManifest.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zqtest {

class BrokenDataSet {
public:
    BrokenDataSet() {
        m_folder = std::filesystem::temp_directory_path() /
                   ("dorvanex-broken-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(GameRun::builtDataFolder(), m_folder,
                              std::filesystem::copy_options::recursive);
    }
    ~BrokenDataSet() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    BrokenDataSet(const BrokenDataSet&) = delete;
    BrokenDataSet& operator=(const BrokenDataSet&) = delete;
    // Removes the archive that holds a manifest row.
    void removeArchiveOf(const uint32_t row) {
        char16_t path[260] = {};
        ASSERT_TRUE(getArchivePath(getResourceEntry(row).archive, path, 260));
        std::string narrowPath;
        for (const char16_t* c = path; *c != 0; ++c) {
            narrowPath += static_cast<char>(*c);
        }
        ASSERT_TRUE(std::filesystem::remove(m_folder / narrowPath)) << narrowPath;
    }
    std::string folder() const { return m_folder.string(); }

private:
    std::filesystem::path m_folder;
};

} // namespace zqtest
