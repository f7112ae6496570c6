// The game and its data set hold no stand-ins: no file carries a "// Stand-in: " marker line,
// and no file's banner speaks of standing in for what is still to come. Code that only stands
// in for the real object shows up here before it lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char MARKER[] = "// Stand-in: ";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST(StandIns, NoneIsLeftInTheGameOrTheDataSet) {
    const char* const source = std::getenv("ZQ_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path root(source);

    std::vector<std::string> found;
    for (const char* const folder : {"dorvanex", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
                continue;
            }
            const std::string path = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            bool inBanner = true;
            while (std::getline(in, line)) {
                if (inBanner && line.rfind("//", 0) != 0) {
                    inBanner = false;
                }
                if (line.rfind(MARKER, 0) == 0 ||
                    (inBanner && lower(line).find("stand-in") != std::string::npos)) {
                    found.push_back(path + ": " + line);
                }
            }
        }
    }
    EXPECT_TRUE(found.empty()) << "stand-ins left:\n"
                               << [&found] {
                                      std::string all;
                                      for (const std::string& f : found) {
                                          all += "  " + f + "\n";
                                      }
                                      return all;
                                  }();
}

} // namespace
