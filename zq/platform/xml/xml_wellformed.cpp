// The well-formedness check on expat. No handlers are set: the parse only says yes or no.
// External entities are never read (no handler for them), and expat's own limits on entity
// expansion stand.
#include "zq/platform/xml/xml_wellformed.h"

#include <expat.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>

namespace zqp::xml_detail {

namespace {

struct ParserFree {
    void operator()(XML_Parser const p) const { XML_ParserFree(p); }
};

// The encoding named here overrides whatever the text's declaration says.
bool parses(const char* const bytes, const size_t size, const char* const encoding) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(encoding));
    if (parser == nullptr) {
        return false;
    }
    // Pieces of an even size below expat's int length.
    constexpr size_t CHUNK = size_t{1} << 30;
    size_t at = 0;
    do {
        const size_t n = std::min(CHUNK, size - at);
        const bool last = at + n == size;
        if (XML_Parse(parser.get(), bytes + at, static_cast<int>(n), last ? 1 : 0) !=
            XML_STATUS_OK) {
            return false;
        }
        at += n;
    } while (at < size);
    return true;
}

} // namespace

bool isWellFormed(const std::string_view utf8) {
    return parses(utf8.data(), utf8.size(), "UTF-8");
}

bool isWellFormed(const std::u16string_view utf16) {
    // Code units lie in memory little-endian on the machines the framework runs on.
    static_assert(std::endian::native == std::endian::little);
    return parses(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, "UTF-16LE");
}

} // namespace zqp::xml_detail
