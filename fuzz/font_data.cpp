// Fonts handed over as data: registration (faces and their family names), a font made from the
// first family at a size and style taken from the input, a few glyphs rasterised into the
// atlas, and text measured and laid out. Every glyph must lie inside its atlas page.
#include "zq/platform/font/font.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace font = zqp::font;

namespace {

void checkGlyph(const font::Font& f, const font::Glyph& g) {
    if (g.width == 0) {
        return;
    }
    if (g.page >= f.pageCount()) {
        __builtin_trap();
    }
    const font::Page& p = f.page(g.page);
    if (uint32_t{g.x} + g.width > p.width || uint32_t{g.y} + g.height > p.height ||
        p.coverage.size() != static_cast<size_t>(p.width) * p.height) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto registration = font::Registration::add(data, size);
    if (!registration || registration->faceCount() == 0 || registration->familyNames(0).empty()) {
        return 0;
    }
    font::Request request;
    request.faceName = registration->familyNames(0).front();
    // Small sizes keep each input cheap; the style bits come from the input's length.
    request.height = static_cast<int32_t>(6 + size % 27) * (size % 5 == 0 ? -1 : 1);
    request.width = size % 7 == 0 ? static_cast<int32_t>(size % 13) : 0;
    request.weight = (size & 1) != 0 ? font::WEIGHT_BOLD : font::WEIGHT_NORMAL;
    request.italic = (size & 2) != 0;
    const auto f = font::Font::create(request);
    // A family that is not found falls back to an installed face: nothing of the input left.
    if (!f || !f->description().file.empty()) {
        return 0;
    }
    for (const char32_t c : {U'A', U'g', U' ', U'\0', U'\x7F', U'\U0001F600', U'\x3042'}) {
        checkGlyph(*f, f->glyph(c));
    }
    const std::u16string text = u"Ag g\r\nA\t\xD83D\xDE00\n\xD800";
    f->measure(text);
    f->layout(text, 3, -2, [&f](const font::Glyph& g, int32_t, int32_t) { checkGlyph(*f, g); });
    return 0;
}
