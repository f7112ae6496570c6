// zqtestfont OUT: writes the font fuzz target's seeds, small TrueType fonts from the tests'
// font writer: a plain face, a bold italic one with a second family name and a glyph outside
// the basic plane, and one with only its missing-glyph shape.
#include "tests/support/TestFont.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool save(const std::string& path, const zqtest::FontPlan& plan) {
    const std::vector<uint8_t> bytes = zqtest::writeTestFont(plan);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqtestfont OUT\n");
        return 2;
    }
    const std::string folder = argv[1];
    zqtest::FontPlan plain;
    plain.glyphs = {
        {U'A', 600, {{50, 0, 550, 700}}}, {U'g', 400, {{50, -200, 350, 500}}}, {U' ', 300, {}}};
    zqtest::FontPlan styled = plain;
    styled.family = u"ZqFuzzDisplay";
    styled.style = u"Bold Italic";
    styled.otherFamilies = {u"ZqFuzzAlias"};
    styled.weight = 700;
    styled.italic = true;
    styled.unitsPerEm = 2048;
    styled.glyphs.push_back({U'\U0001F600', 2048, {{0, -400, 2048, 1600}, {500, 0, 900, 400}}});
    zqtest::FontPlan bare;
    bare.family = u"ZqFuzzBare";
    if (!save(folder + "/plain.ttf", plain) || !save(folder + "/styled.ttf", styled) ||
        !save(folder + "/bare.ttf", bare)) {
        std::fprintf(stderr, "zqtestfont: cannot write to %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
