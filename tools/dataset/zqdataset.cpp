// zqdataset: writes the game's data set into a data folder.
//   zqdataset DATA_DIR FONT.ttf [STAMP]
//   zqdataset --faces DIR
//   zqdataset --effects DIR
// STAMP, when given, is touched after a complete run (for the build's dependency check). The
// other forms write only the face files or the effect archives, each as a file of DIR (fuzz seeds).
#include "DataSetBuilder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes one family of loose files under their own names (fuzz seeds).
int writeLoose(bool (*build)(std::vector<zqds::LooseFile>&, std::string&), const std::string& dir) {
    std::vector<zqds::LooseFile> files;
    std::string error;
    if (!build(files, error)) {
        std::fprintf(stderr, "zqdataset: %s\n", error.c_str());
        return 1;
    }
    for (const zqds::LooseFile& f : files) {
        std::ofstream out(dir + "/" + f.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.data.data()),
                  static_cast<std::streamsize>(f.data.size()));
        if (!out) {
            std::fprintf(stderr, "zqdataset: cannot write %s\n", f.path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--faces") {
        return writeLoose(zqds::buildFaceFiles, argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "--effects") {
        return writeLoose(zqds::buildEffectArchives, argv[2]);
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: zqdataset DATA_DIR FONT.ttf [STAMP]\n");
        return 2;
    }
    zqds::Inputs inputs;
    std::ifstream font(argv[2], std::ios::binary);
    if (!font) {
        std::fprintf(stderr, "zqdataset: cannot read %s\n", argv[2]);
        return 1;
    }
    inputs.font.assign(std::istreambuf_iterator<char>(font), std::istreambuf_iterator<char>());
    std::string error;
    if (!zqds::writeDataSet(argv[1], inputs, error)) {
        std::fprintf(stderr, "zqdataset: %s\n", error.c_str());
        return 1;
    }
    if (argc == 4) {
        std::ofstream stamp(argv[3], std::ios::trunc);
        stamp << "complete\n";
    }
    return 0;
}
