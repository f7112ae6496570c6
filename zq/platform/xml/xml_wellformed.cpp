// The well-formedness check on expat. No handlers are set: the parse only says yes or no.
// External entities are never read (no handler for them), and expat's own limits on entity
// expansion stand.
#include "zq/platform/xml/xml_wellformed.h"

#include <expat.h>

#include <algorithm>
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

bool hasLoneSurrogate(const std::u16string_view utf16) {
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

} // namespace zqp::xml_detail
