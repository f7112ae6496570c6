// zqtestmovie OUT: writes the movie fuzz target's seeds, the tiny movies of the plug-in's
// tests: pictures only, pictures with sound, sound only, and a small size.
#include "tests/support/TestMovie.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqtestmovie OUT\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Seed {
        const char* name;
        zqtest::TestMovieDesc desc;
    };
    const Seed seeds[] = {
        {"bars", {64, 32, 4, 10, 0}},
        {"bars-tone", {32, 16, 3, 10, 300}},
        {"tone", {0, 0, 0, 10, 200}},
        {"small", {18, 6, 2, 25, 0}},
    };
    for (const Seed& s : seeds) {
        const std::vector<uint8_t> bytes = zqtest::makeTestMovie(s.desc);
        if (bytes.empty()) {
            std::fprintf(stderr, "zqtestmovie: the encoders are missing\n");
            return 1;
        }
        std::ofstream out(folder + "/" + s.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return 1;
        }
    }
    return 0;
}
