// The well-formedness check of the XML service: the whole text run through expat, a
// conforming parser, before the tree is built. Only xml*.cpp include this.
#pragma once

#include <string_view>

namespace zqp::xml_detail {

// Whether UTF-8 text is a well-formed XML document: its encoding (an overlong or surrogate
// sequence), characters, references, markup, one root element and nothing but markup around
// it. The text is UTF-8 whatever its declaration names.
bool isWellFormed(std::string_view utf8);
// Whether UTF-16 text holds a surrogate without its partner, which no conversion keeps (expat
// does not look at the partner of a UTF-16 surrogate, so UTF-16 text is checked as UTF-8).
bool hasLoneSurrogate(std::u16string_view utf16);

} // namespace zqp::xml_detail
