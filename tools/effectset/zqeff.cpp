// zqeff: writes an effect archive (".eff") from PNG images and a particle description text.
//   zqeff <out.eff> <description.txt> <image.png>...
// The images are stored under their file names.
#include "tools/effectset/EffectSetWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Reads the whole file in binary mode; it returns false only when the file cannot be opened.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Returns 2 for too few arguments, 1 for any read, build or write failure, and 0 on success; with
// no image arguments, build still runs on an empty list.
int main(const int argc, char** const argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zqeff OUT.eff DESCRIPTION.txt [IMAGE.png]...\n");
        return 2;
    }
    std::vector<uint8_t> text;
    if (!readFile(argv[2], text)) {
        std::fprintf(stderr, "zqeff: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<zqeff::Image> images;
    for (int i = 3; i < argc; ++i) {
        zqeff::Image img;
        // Only the last path component is kept, so "a/fire.png" and "b/fire.png" both become
        // "fire.png" and build refuses the pair.
        img.name = std::filesystem::path(argv[i]).filename().string();
        if (!readFile(argv[i], img.png)) {
            std::fprintf(stderr, "zqeff: cannot read %s\n", argv[i]);
            return 1;
        }
        images.push_back(std::move(img));
    }
    // The member names come from the output's stem: "out/fire.eff" gives "fire.pmtb" and
    // "fire.pmdb".
    const std::string stem = std::filesystem::path(argv[1]).stem().string();
    std::vector<uint8_t> archive;
    std::string error;
    if (!zqeff::build(images, std::string(text.begin(), text.end()), stem, archive, error)) {
        std::fprintf(stderr, "zqeff: %s\n", error.c_str());
        return 1;
    }
    // The output is opened only after build succeeds, so a failed build leaves any existing file
    // as it was.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()),
              static_cast<std::streamsize>(archive.size()));
    if (!out) {
        std::fprintf(stderr, "zqeff: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
