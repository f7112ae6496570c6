// The well-formedness check of the XML service: the whole text run through expat, a
// conforming parser, before the tree is built. Only xml*.cpp include this.
#pragma once

#include <string_view>

namespace zqp::xml_detail {

// Whether the text is a well-formed XML document: its encoding (a lone surrogate, an overlong
// or surrogate UTF-8 sequence), characters, references, markup, one root element and nothing
// but markup around it. The text is in the form given, whatever its declaration names.
bool isWellFormed(std::string_view utf8);
bool isWellFormed(std::u16string_view utf16);

} // namespace zqp::xml_detail
