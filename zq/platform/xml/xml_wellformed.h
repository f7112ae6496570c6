// The well-formedness check of the XML service: the whole text run through expat, a
// conforming parser, before the tree is built; and for a document whose DTD declares internal
// entities or attribute lists, the text as expat reads it (entities expanded, declared
// defaults added, declared attribute types normalised), which the tree is then built from.
// Only xml*.cpp include this.
#pragma once

#include <string>
#include <string_view>

namespace zqp::xml_detail {

// Whether UTF-8 text is a well-formed XML document: its encoding (an overlong or surrogate
// sequence), characters, references, markup, one root element and nothing but markup around
// it. The text is UTF-8 whatever its declaration names. declares (when given) is set when the
// DTD declares an internal general entity or an attribute list.
bool isWellFormed(std::string_view utf8, bool* declares = nullptr);
// The same document written out again as expat reports it: every internal entity reference
// replaced by its text (markup included), every attribute default the DTD declares written on
// its element (declarations that internal parameter entities hold included), attribute values
// as normalised by their declared types. Everything else (declaration, DTD, comments,
// processing instructions, CDATA sections, references to external entities, which are never
// read) stays as it stands. False when expat refuses the text, and when the written text would
// pass 8 MiB and 100 times the document's size (said on standard error).
bool expandDeclarations(std::string_view utf8, std::string* out);
// Whether UTF-16 text holds a surrogate without its partner, which no conversion keeps (expat
// does not look at the partner of a UTF-16 surrogate, so UTF-16 text is checked as UTF-8).
bool hasLoneSurrogate(std::u16string_view utf16);

} // namespace zqp::xml_detail
