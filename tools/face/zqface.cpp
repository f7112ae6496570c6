// zqface: writes a face file from its text description (see FaceWriter.h); the texture and
// model files it names are read relative to the description's folder.
//   zqface IN.txt OUT.maf
#include "tools/face/FaceWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqface IN.txt OUT.maf\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "zqface: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    facew::Face face;
    std::vector<uint8_t> image;
    std::string error;
    const std::string path = argv[1];
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    if (!facew::parse(text.str(), dir, face, &error) || !facew::build(face, image, &error)) {
        std::fprintf(stderr, "zqface: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::fprintf(stderr, "zqface: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
