// The well-formedness check and the expansion of DTD declarations, both on expat. Internal
// parameter entities are expanded; external entities, general or parameter, and an external
// DTD subset are never read (no handler for them), so the declarations after a reference to
// one are not processed, as a non-validating parser must do. Expat's own limits on entity
// expansion stand (a billion-laughs document is refused), and the expanded text is bounded
// the same way (declared defaults multiply too).
#include "zq/platform/xml/xml_wellformed.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

namespace zqp::xml_detail {

namespace {

struct ParserFree {
    void operator()(XML_Parser const p) const { XML_ParserFree(p); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

// The expanded text may grow past this many bytes only up to EXPANSION_FACTOR times the
// document's size: expat's own figures for entity amplification.
constexpr uint64_t EXPANSION_THRESHOLD = uint64_t{8} << 20;
constexpr uint64_t EXPANSION_FACTOR = 100;

// The text is UTF-8 whatever its declaration says. Parameter entities are parsed even in a
// standalone document: the internal ones are expanded, and with no handler for external
// entities nothing outside the text is read.
Parser makeParser() {
    Parser parser(XML_ParserCreate("UTF-8"));
    if (parser != nullptr &&
        XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_ALWAYS) == 0) {
        parser.reset();
    }
    return parser;
}

// Runs the whole text through the parser, in pieces below expat's int length.
bool parses(XML_Parser const parser, const std::string_view text) {
    constexpr size_t CHUNK = size_t{1} << 30;
    size_t at = 0;
    do {
        const size_t n = std::min(CHUNK, text.size() - at);
        const bool last = at + n == text.size();
        if (XML_Parse(parser, text.data() + at, static_cast<int>(n), last ? 1 : 0) !=
            XML_STATUS_OK) {
            return false;
        }
        at += n;
    } while (at < text.size());
    return true;
}

void XMLCALL onEntityDecl(void* const user, const XML_Char*, const int isParameter,
                          const XML_Char* const value, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
    if (isParameter == 0 && value != nullptr) {
        *static_cast<bool*>(user) = true;
    }
}

void XMLCALL onAttlistDecl(void* const user, const XML_Char*, const XML_Char*, const XML_Char*,
                           const XML_Char*, int) {
    *static_cast<bool*>(user) = true;
}

// Whether a character is written as a reference: markup characters, and those a parse would
// change (a carriage return; in a value a quote, tab or line feed).
constexpr bool needsReference(const char c, const bool attribute) {
    switch (c) {
    case '&':
    case '<':
    case '>':
    case '\r':
        return true;
    case '"':
    case '\n':
    case '\t':
        return attribute;
    default:
        return false;
    }
}

// The writer of the expanded text.
struct Expansion {
    XML_Parser parser = nullptr;
    std::string_view source;
    std::string* out = nullptr;
    uint64_t limit = 0;
    bool tooLarge = false;
    bool inCdata = false;
    // The document type declaration is copied as it stands in the source, from its start
    // (doctypeAt) to its closing '>', in place of what expat reports of it: that includes the
    // declarations of expanded parameter entities, which would not read the same again.
    bool doctypeSeen = false;
    bool inDoctype = false;
    size_t doctypeAt = 0;

    // Stops the parse once the text has grown past its limit; false then.
    bool fits() {
        if (!tooLarge && out->size() > limit) {
            tooLarge = true;
            XML_StopParser(parser, XML_FALSE);
        }
        return !tooLarge;
    }

    // Text escaped for content or for a quoted attribute value. Carriage returns, and in
    // values tabs and line feeds, are written as references so that the next parse keeps them.
    void escaped(const std::string_view text, const bool attribute) const {
        // Runs of plain characters go in whole: defaults and entities can make megabytes.
        size_t at = 0;
        while (at < text.size()) {
            size_t next = at;
            while (next < text.size() && !needsReference(text[next], attribute)) {
                ++next;
            }
            out->append(text.substr(at, next - at));
            if (next == text.size()) {
                break;
            }
            switch (text[next]) {
            case '&':
                out->append("&amp;");
                break;
            case '<':
                out->append("&lt;");
                break;
            case '>':
                out->append("&gt;");
                break;
            case '"':
                out->append("&quot;");
                break;
            case '\r':
                out->append("&#13;");
                break;
            case '\n':
                out->append("&#10;");
                break;
            default:
                out->append("&#9;");
                break;
            }
            at = next + 1;
        }
    }
};

void XMLCALL onStart(void* const user, const XML_Char* const name, const XML_Char** const atts) {
    Expansion& e = *static_cast<Expansion*>(user);
    if (!e.fits()) {
        return;
    }
    e.out->push_back('<');
    e.out->append(name);
    // Declared defaults can make one element as large as the whole DTD: checked per value.
    for (const XML_Char** a = atts; a[0] != nullptr; a += 2) {
        e.out->push_back(' ');
        e.out->append(a[0]);
        e.out->append("=\"");
        e.escaped(a[1], true);
        e.out->push_back('"');
        if (!e.fits()) {
            return;
        }
    }
    e.out->push_back('>');
}

void XMLCALL onEnd(void* const user, const XML_Char* const name) {
    const Expansion& e = *static_cast<Expansion*>(user);
    e.out->append("</");
    e.out->append(name);
    e.out->push_back('>');
}

void XMLCALL onText(void* const user, const XML_Char* const s, const int len) {
    Expansion& e = *static_cast<Expansion*>(user);
    if (!e.fits()) {
        return;
    }
    const std::string_view text(s, static_cast<size_t>(len));
    if (e.inCdata) {
        e.out->append(text);
    } else {
        e.escaped(text, false);
    }
}

void XMLCALL onCdataStart(void* const user) {
    auto& e = *static_cast<Expansion*>(user);
    e.out->append("<![CDATA[");
    e.inCdata = true;
}

void XMLCALL onCdataEnd(void* const user) {
    auto& e = *static_cast<Expansion*>(user);
    e.out->append("]]>");
    e.inCdata = false;
}

// Everything without a handler of its own, as it stands in the text: the declaration,
// comments, processing instructions, white space around the root, references to external
// entities. The DTD is marked here (a token of exactly "<!DOCTYPE" opens nothing else) and
// copied whole when it ends.
void XMLCALL onDefault(void* const user, const XML_Char* const s, const int len) {
    Expansion& e = *static_cast<Expansion*>(user);
    const std::string_view text(s, static_cast<size_t>(len));
    if (!e.doctypeSeen && text == "<!DOCTYPE") {
        e.doctypeSeen = true;
        e.inDoctype = true;
        e.doctypeAt = static_cast<size_t>(XML_GetCurrentByteIndex(e.parser));
    }
    if (!e.inDoctype && e.fits()) {
        e.out->append(text);
    }
}

// The closing '>' of the DTD (not handed to onDefault while this handler is set).
void XMLCALL onDoctypeEnd(void* const user) {
    Expansion& e = *static_cast<Expansion*>(user);
    const auto end = static_cast<size_t>(XML_GetCurrentByteIndex(e.parser)) +
                     static_cast<size_t>(XML_GetCurrentByteCount(e.parser));
    if (e.inDoctype && e.doctypeAt < end && end <= e.source.size()) {
        e.out->append(e.source.substr(e.doctypeAt, end - e.doctypeAt));
    }
    e.inDoctype = false;
}

} // namespace

bool isWellFormed(const std::string_view utf8, bool* const declares) {
    const Parser parser = makeParser();
    if (parser == nullptr) {
        return false;
    }
    bool declared = false;
    XML_SetUserData(parser.get(), &declared);
    XML_SetEntityDeclHandler(parser.get(), onEntityDecl);
    XML_SetAttlistDeclHandler(parser.get(), onAttlistDecl);
    if (!parses(parser.get(), utf8)) {
        return false;
    }
    if (declares != nullptr) {
        *declares = declared;
    }
    return true;
}

bool expandDeclarations(const std::string_view utf8, std::string* const out) {
    const Parser parser = makeParser();
    if (parser == nullptr) {
        return false;
    }
    std::string text;
    text.reserve(utf8.size());
    Expansion expansion;
    expansion.parser = parser.get();
    expansion.source = utf8;
    expansion.out = &text;
    expansion.limit = std::max(EXPANSION_THRESHOLD, EXPANSION_FACTOR * uint64_t{utf8.size()});
    XML_SetUserData(parser.get(), &expansion);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetCdataSectionHandler(parser.get(), onCdataStart, onCdataEnd);
    XML_SetEndDoctypeDeclHandler(parser.get(), onDoctypeEnd);
    // This form of the default handler leaves internal entities expanded.
    XML_SetDefaultHandlerExpand(parser.get(), onDefault);
    if (!parses(parser.get(), utf8)) {
        if (expansion.tooLarge) {
            std::fprintf(stderr,
                         "xml: document refused: its DTD's entities and attribute defaults "
                         "expand it past %llu times its size\n",
                         static_cast<unsigned long long>(EXPANSION_FACTOR));
        }
        return false;
    }
    *out = std::move(text);
    return true;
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
