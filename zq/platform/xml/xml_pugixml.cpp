/*
 * Implements the XML document and node handles on top of pugixml. Parsing checks size and
 * encoding, then runs xml_detail's well-formedness check, and expands a DTD's declarations when
 * the text has any. Only then does pugixml build a fresh XmlTree, which replaces the document's
 * tree. A node handle holds the shared tree and a raw pugixml node pointer, while an attribute
 * handle holds its element and name and looks the attribute up on each call. Nodes that are
 * outside the tree are parked under a holder element kept as the document's last child, and child
 * walks, sibling steps, XPath results and serialisation all skip it. XmlAccess is where handles
 * and pugixml nodes meet.
 */
#include "zq/platform/xml/xml.h"

#include "zq/platform/os/utf.h"
#include "zq/platform/xml/xml_wellformed.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

namespace zqp {

// One parsed tree. Nodes outside the tree (created, removed or replaced ones) are kept in a
// holder element made on first need as the document's last child; every walk over the
// document's children and every XPath result leaves the holder out.
class XmlTree {
public:
    // Owns every node of this tree; handles keep raw pointers into it, which stay valid as long as
    // some handle or the document still shares this XmlTree.
    pugi::xml_document doc;
    // Null until the first outside node is needed; isHolder and isOutside test it before
    // comparing, so a tree that never had one costs nothing.
    pugi::xml_node holder;

    // Created lazily by append_child, so it lands after everything parsed; appendChild to the
    // document later inserts before it, which keeps it the last child that lastChild relies on.
    pugi::xml_node outside() {
        if (!holder) {
            holder = doc.append_child(pugi::node_element);
            holder.set_name("zq-outside");
        }
        return holder;
    }
    // False when no holder exists, even for a null n, because the null holder is tested first.
    bool isHolder(const pugi::xml_node& n) const { return holder && n == holder; }
    // Walks up the ancestors, so anything nested under a created or removed element also counts as
    // outside; used to filter XPath results, at a cost proportional to depth.
    bool isOutside(pugi::xml_node n) const {
        if (!holder) {
            return false;
        }
        for (; n; n = n.parent()) {
            if (n == holder) {
                return true;
            }
        }
        return false;
    }
};

// Copies of an XmlDocument share this State, so a parse through any copy gives every copy the new
// tree, while node handles taken earlier still share the old one.
struct XmlDocument::State {
    // Parse limit in kilobytes of UTF-16 text; 0 means unlimited, see parse and parseUtf8.
    uint32_t maxKilobytes = 0;
    std::shared_ptr<XmlTree> tree;
};

namespace {

// Keeps the declaration, processing instructions, comments and doctype as nodes, so navigation can
// reach them and serializeUtf8 writes them back.
constexpr unsigned PARSE_FLAGS = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                                 pugi::parse_comments | pugi::parse_doctype;

// Example: u"ab\0c" becomes "ab"; the part after the first 0 is dropped rather than passed on.
std::string toUtf8(const std::u16string_view text) {
    // pugixml strings end at the first 0; so does the text handed to it.
    const size_t end = text.find(u'\0');
    return utf16ToUtf8(end == std::u16string_view::npos ? text : text.substr(0, end));
}

// pugixml may hand back a null pointer for a missing name or value; that reads as an empty string.
std::u16string toUtf16(const char* text) {
    return utf8ToUtf16(text ? text : "");
}

// An XML name, closely enough: a letter, '_', ':' or any non-ASCII character first, then
// also digits, '-' and '.'.
bool isXmlName(const std::u16string_view name) {
    // The empty string is refused outright, since the loop below would otherwise accept it.
    if (name.empty()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool start = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
                           c == u':' || c >= 0x80;
        const bool more = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        // A start character is accepted at any position, a "more" character only after the first.
        // Example: "a-1" passes, but "1a" and "-a" fail at index 0.
        if (!(start || (i > 0 && more))) {
            return false;
        }
    }
    // U+FFFE and U+FFFF pass the loop as non-ASCII characters, so they are refused here by value.
    return name.find(u'\0') == std::u16string_view::npos &&
           name.find(0xFFFE) == std::u16string_view::npos &&
           name.find(0xFFFF) == std::u16string_view::npos;
}

// Collects whatever pugixml prints into one in-memory UTF-8 string.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, const size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// The text a declaration holds as a processing instruction: its pseudo-attributes.
std::string declarationText(const pugi::xml_node& decl, const bool withEncoding) {
    // Example: version="1.0" encoding="UTF-16" with withEncoding false gives version="1.0". Values
    // are copied as stored, between double quotes.
    std::string text;
    for (const pugi::xml_attribute& a : decl.attributes()) {
        if (!withEncoding && std::string_view(a.name()) == "encoding") {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += a.name();
        text += "=\"";
        text += a.value();
        text += '"';
    }
    return text;
}

// pugixml keeps everything after DOCTYPE as the node's value; the name is the text up to the first
// whitespace or '['. Example: "note [<!ENTITY e 'x'>]" gives "note". With no such character, npos
// keeps the whole value.
std::string_view doctypeName(const char* value) {
    const std::string_view v(value ? value : "");
    const size_t end = v.find_first_of(" \t\r\n[");
    return v.substr(0, end);
}

// Every element of the tree carries each attribute name once.
bool hasUniqueAttributes(const pugi::xml_node& root) {
    // The views point into the tree's own strings, so they stay valid for the whole walk because
    // nothing is edited meanwhile.
    std::vector<std::string_view> names;
    pugi::xml_node n = root.first_child();
    while (n) {
        // Elements with fewer than two attributes cannot repeat a name, so they skip the sort.
        if (n.type() == pugi::node_element && n.first_attribute() &&
            n.first_attribute().next_attribute()) {
            names.clear();
            for (const pugi::xml_attribute& a : n.attributes()) {
                names.emplace_back(a.name());
            }
            // Sorting puts equal names next to each other, so a single adjacent_find pass detects
            // any duplicate.
            std::sort(names.begin(), names.end());
            if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
                return false;
            }
        }
        // Depth first without recursion: documents can nest deeply.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until it reaches an ancestor that has a next sibling, or until it reaches root,
        // which ends the walk. Root's own siblings are never visited.
        while (n && !n.next_sibling() && n != root) {
            n = n.parent();
        }
        if (!n || n == root) {
            break;
        }
        n = n.next_sibling();
    }
    return true;
}

// Counts the top-level elements other than the holder; buildTree accepts a parse only when this
// count is exactly 1.
uint32_t countElements(const pugi::xml_node& doc, const XmlTree& tree) {
    uint32_t count = 0;
    for (const pugi::xml_node& c : doc.children()) {
        if (c.type() == pugi::node_element && !tree.isHolder(c)) {
            ++count;
        }
    }
    return count;
}

} // namespace

// Access to a node handle's insides for this file's helpers.
struct XmlAccess {
    // Returns an invalid handle for a null node and for the holder, so the holder never reaches
    // callers; every node-producing path goes through here.
    static XmlNode make(const std::shared_ptr<XmlTree>& tree, const pugi::xml_node& n) {
        XmlNode node;
        if (n && !tree->isHolder(n)) {
            node.m_tree = tree;
            node.m_node = n.internal_object();
        }
        return node;
    }
    // Only the UTF-8 name is stored; the attribute is found again by name on every use, so a
    // removed attribute turns the handle silent instead of dangling.
    static XmlNode makeAttribute(const std::shared_ptr<XmlTree>& tree, const pugi::xml_node& owner,
                                 const pugi::xml_attribute& a) {
        XmlNode node = make(tree, owner);
        if (node.isValid()) {
            node.m_isAttribute = true;
            node.m_attributeName = a.name();
        }
        return node;
    }
    // The node itself; empty for attribute nodes and invalid handles.
    static pugi::xml_node node(const XmlNode& n) {
        // A valid attribute handle still yields an empty node here, so node-only methods treat it
        // as no node.
        if (!n.m_node || n.m_isAttribute) {
            return pugi::xml_node();
        }
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n.m_node));
    }
    static pugi::xml_attribute attribute(const XmlNode& n) {
        if (!n.m_node || !n.m_isAttribute) {
            return pugi::xml_attribute();
        }
        const pugi::xml_node owner(static_cast<pugi::xml_node_struct*>(n.m_node));
        // Lookup by name finds the first attribute with that name; an empty result after removal
        // makes callers report None or false.
        return owner.attribute(n.m_attributeName.c_str());
    }
    static const std::shared_ptr<XmlTree>& tree(const XmlNode& n) { return n.m_tree; }
    static bool isAttribute(const XmlNode& n) { return n.m_isAttribute; }
};

namespace {

// Whether child may be moved under parent (both of tree): a node of the same tree, not an
// attribute, declaration or document, not parent itself or one of its ancestors, and what a
// document holds: one element, comments and processing instructions. `replacing` is a child
// of parent that leaves at the same time.
bool canMoveUnder(const XmlTree& tree, const pugi::xml_node& parent, const XmlNode& child,
                  const pugi::xml_node& replacing) {
    // The tree test compares XmlTree pointers, so a node of another document, or of this
    // document's tree before a reparse, is refused.
    const pugi::xml_node c = XmlAccess::node(child);
    if (!c || XmlAccess::tree(child).get() != &tree) {
        return false;
    }
    const pugi::xml_node_type type = c.type();
    if (type == pugi::node_document || type == pugi::node_declaration ||
        type == pugi::node_doctype) {
        return false;
    }
    // Starts at parent itself, so moving a node under itself or under any of its descendants is
    // refused.
    for (pugi::xml_node p = parent; p; p = p.parent()) {
        if (p == c) {
            return false;
        }
    }
    if (parent.type() == pugi::node_document) {
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            return false;
        }
        // A document keeps one element. A second one is refused unless the existing element is c
        // itself, which is being moved in place, or is `replacing`, which is leaving.
        if (type == pugi::node_element) {
            for (const pugi::xml_node& e : parent.children()) {
                if (e.type() == pugi::node_element && !tree.isHolder(e) && e != c &&
                    e != replacing) {
                    return false;
                }
            }
        }
        return true;
    }
    // Only elements and the document can take children. Created elements under the holder qualify,
    // so subtrees can be built outside the tree.
    return parent.type() == pugi::node_element;
}

} // namespace

// ---- XmlNode ----

XmlNodeType XmlNode::type() const {
    // Once the named attribute has been removed, the handle reports None.
    if (m_isAttribute) {
        return XmlAccess::attribute(*this) ? XmlNodeType::Attribute : XmlNodeType::None;
    }
    switch (XmlAccess::node(*this).type()) {
    case pugi::node_document:
        return XmlNodeType::Document;
    case pugi::node_element:
        return XmlNodeType::Element;
    case pugi::node_pcdata:
        return XmlNodeType::Text;
    case pugi::node_cdata:
        return XmlNodeType::CData;
    case pugi::node_comment:
        return XmlNodeType::Comment;
    case pugi::node_pi:
    case pugi::node_declaration:
        // The XML declaration is reported as a processing instruction, matching the header's type
        // list.
        return XmlNodeType::ProcessingInstruction;
    case pugi::node_doctype:
        return XmlNodeType::DocumentType;
    default:
        return XmlNodeType::None;
    }
}

bool XmlNode::name(std::u16string* out) const {
    if (m_isAttribute) {
        const pugi::xml_attribute a = XmlAccess::attribute(*this);
        if (!a) {
            return false;
        }
        *out = toUtf16(a.name());
        return true;
    }
    const pugi::xml_node n = XmlAccess::node(*this);
    switch (n.type()) {
    case pugi::node_element:
    case pugi::node_pi:
        *out = toUtf16(n.name());
        return true;
    case pugi::node_declaration:
        *out = u"xml";
        return true;
    case pugi::node_document:
        *out = u"#document";
        return true;
    case pugi::node_pcdata:
        *out = u"#text";
        return true;
    case pugi::node_cdata:
        *out = u"#cdata-section";
        return true;
    case pugi::node_comment:
        *out = u"#comment";
        return true;
    // The doctype's name is cut from its stored value by doctypeName.
    case pugi::node_doctype:
        *out = utf8ToUtf16(doctypeName(n.value()));
        return true;
    default:
        return false;
    }
}

bool XmlNode::value(std::u16string* out) const {
    if (m_isAttribute) {
        const pugi::xml_attribute a = XmlAccess::attribute(*this);
        if (!a) {
            return false;
        }
        *out = toUtf16(a.value());
        return true;
    }
    const pugi::xml_node n = XmlAccess::node(*this);
    switch (n.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        *out = toUtf16(n.value());
        return true;
    // The declaration's value is rebuilt from its pseudo-attributes, this time including the
    // encoding.
    case pugi::node_declaration:
        *out = utf8ToUtf16(declarationText(n, true));
        return true;
    default:
        return false;
    }
}

// The text is cut at its first 0 by toUtf8. Declarations, doctypes, elements and documents return
// false unchanged.
bool XmlNode::setValue(const std::u16string_view value) const {
    if (m_isAttribute) {
        pugi::xml_attribute a = XmlAccess::attribute(*this);
        return a && a.set_value(toUtf8(value).c_str());
    }
    pugi::xml_node n = XmlAccess::node(*this);
    switch (n.type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        return n.set_value(toUtf8(value).c_str());
    default:
        return false;
    }
}

uint32_t XmlNode::attributeCount() const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element) {
        return 0;
    }
    uint32_t count = 0;
    // Linear in the number of attributes; pugixml keeps them in a list, not an index.
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        ++count;
    }
    return count;
}

// An index at or past the count runs off the list and returns false.
bool XmlNode::attributeName(const uint32_t index, std::u16string* out) const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element) {
        return false;
    }
    uint32_t i = 0;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute(), ++i) {
        if (i == index) {
            *out = toUtf16(a.name());
            return true;
        }
    }
    return false;
}

bool XmlNode::attribute(const std::u16string_view name, std::u16string* out) const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element) {
        return false;
    }
    const pugi::xml_attribute a = n.attribute(toUtf8(name).c_str());
    if (!a) {
        return false;
    }
    *out = toUtf16(a.value());
    return true;
}

// The name is checked only here; attribute and removeAttribute accept any text and simply find
// nothing.
bool XmlNode::setAttribute(const std::u16string_view name, const std::u16string_view value) const {
    pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element || !isXmlName(name)) {
        return false;
    }
    const std::string key = toUtf8(name);
    pugi::xml_attribute a = n.attribute(key.c_str());
    // An existing attribute keeps its position and gets a new value; a new one goes after all the
    // others.
    if (!a) {
        a = n.append_attribute(key.c_str());
    }
    return a && a.set_value(toUtf8(value).c_str());
}

bool XmlNode::removeAttribute(const std::u16string_view name) const {
    pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element) {
        return false;
    }
    // Returns false when no attribute has that name. Attribute handles with this name then stop
    // answering.
    return n.remove_attribute(toUtf8(name).c_str());
}

XmlNode XmlNode::firstChild() const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element && n.type() != pugi::node_document) {
        return XmlNode();
    }
    // The holder is always the document's last child, so it can be the first only when nothing
    // else is there; make then returns an invalid handle.
    return XmlAccess::make(m_tree, n.first_child());
}

XmlNode XmlNode::lastChild() const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element && n.type() != pugi::node_document) {
        return XmlNode();
    }
    pugi::xml_node last = n.last_child();
    // Because the holder stays last, one step back is enough to skip it.
    if (m_tree->isHolder(last)) {
        last = last.previous_sibling();
    }
    return XmlAccess::make(m_tree, last);
}

XmlNode XmlNode::nextSibling() const {
    const pugi::xml_node n = XmlAccess::node(*this);
    // Nodes parked directly under the holder report no siblings. A top-level node whose next
    // sibling is the holder gets an invalid handle from make.
    if (!n || m_tree->isHolder(n.parent())) {
        return XmlNode();
    }
    return XmlAccess::make(m_tree, n.next_sibling());
}

XmlNode XmlNode::previousSibling() const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (!n || m_tree->isHolder(n.parent())) {
        return XmlNode();
    }
    return XmlAccess::make(m_tree, n.previous_sibling());
}

uint32_t XmlNode::childCount() const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element && n.type() != pugi::node_document) {
        return 0;
    }
    uint32_t count = 0;
    // The holder is not counted, so the document's count covers only the nodes that are
    // serialised.
    for (const pugi::xml_node& c : n.children()) {
        if (!m_tree->isHolder(c)) {
            ++count;
        }
    }
    return count;
}

// Linear in index. An index past the visible children returns an invalid handle.
XmlNode XmlNode::child(const uint32_t index) const {
    const pugi::xml_node n = XmlAccess::node(*this);
    if (n.type() != pugi::node_element && n.type() != pugi::node_document) {
        return XmlNode();
    }
    uint32_t i = 0;
    for (const pugi::xml_node& c : n.children()) {
        if (m_tree->isHolder(c)) {
            continue;
        }
        if (i++ == index) {
            return XmlAccess::make(m_tree, c);
        }
    }
    return XmlNode();
}

XmlNode XmlNode::appendChild(const XmlNode& child) const {
    pugi::xml_node parent = XmlAccess::node(*this);
    if (!parent || !canMoveUnder(*m_tree, parent, child, pugi::xml_node())) {
        return XmlNode();
    }
    const pugi::xml_node c = XmlAccess::node(child);
    // A document's own children stay in front of the holder of outside nodes.
    pugi::xml_node moved;
    // With a holder present, inserting before it keeps the holder last. Example: for top-level
    // [decl, root, holder], appending a comment gives [decl, root, comment, holder].
    if (parent.type() == pugi::node_document && m_tree->holder) {
        // A node already just before the holder is already last among the visible children, so it
        // is left where it is.
        moved = c == m_tree->holder.previous_sibling()
                    ? c
                    : parent.insert_move_before(c, m_tree->holder);
    } else {
        moved = parent.append_move(c);
    }
    return XmlAccess::make(m_tree, moved);
}

XmlNode XmlNode::insertBefore(const XmlNode& child, const XmlNode& before) const {
    // An invalid `before` falls back to appending, including the document's holder handling.
    if (!before.isValid()) {
        return appendChild(child);
    }
    pugi::xml_node parent = XmlAccess::node(*this);
    const pugi::xml_node ref = XmlAccess::node(before);
    // The reference must be a current child of this node in the same tree. The holder can never be
    // one, because no handle to it exists.
    if (!parent || !ref || ref.parent() != parent || before.m_tree != m_tree ||
        !canMoveUnder(*m_tree, parent, child, pugi::xml_node())) {
        return XmlNode();
    }
    const pugi::xml_node c = XmlAccess::node(child);
    // Inserting a node before itself changes nothing, so the child handle is returned as is.
    if (c == ref) {
        return child;
    }
    return XmlAccess::make(m_tree, parent.insert_move_before(c, ref));
}

XmlNode XmlNode::replaceChild(const XmlNode& newChild, const XmlNode& oldChild) const {
    pugi::xml_node parent = XmlAccess::node(*this);
    const pugi::xml_node old = XmlAccess::node(oldChild);
    // oldChild is passed as `replacing`, so a document's only element can be swapped for another
    // element. A declaration or doctype can never be replaced.
    if (!parent || !old || old.parent() != parent || oldChild.m_tree != m_tree ||
        old.type() == pugi::node_declaration || old.type() == pugi::node_doctype ||
        !canMoveUnder(*m_tree, parent, newChild, old)) {
        return XmlNode();
    }
    const pugi::xml_node c = XmlAccess::node(newChild);
    if (c == old) {
        return oldChild;
    }
    // The new node is placed before old while old still marks the position; only then is old moved
    // under the holder.
    if (!parent.insert_move_before(c, old) || !m_tree->outside().append_move(old)) {
        return XmlNode();
    }
    return oldChild;
}

XmlNode XmlNode::removeChild(const XmlNode& child) const {
    const pugi::xml_node parent = XmlAccess::node(*this);
    const pugi::xml_node c = XmlAccess::node(child);
    if (!parent || !c || c.parent() != parent || child.m_tree != m_tree ||
        c.type() == pugi::node_declaration || c.type() == pugi::node_doctype) {
        return XmlNode();
    }
    // The node is parked under the holder, not freed, so its handle stays valid and it can be
    // added again.
    if (!m_tree->outside().append_move(c)) {
        return XmlNode();
    }
    return child;
}

// ---- XmlDocument ----

XmlDocument XmlDocument::create(const uint32_t maxKilobytes) {
    // No parsing happens here: the new document has an empty tree and no holder yet.
    XmlDocument document;
    auto state = std::make_shared<State>();
    state->maxKilobytes = maxKilobytes;
    state->tree = std::make_shared<XmlTree>();
    document.m_state = std::move(state);
    return document;
}

bool XmlDocument::parse(const std::u16string_view text) const {
    if (!m_state) {
        return false;
    }
    const size_t end = text.find(u'\0');
    const std::u16string_view body = end == std::u16string_view::npos ? text : text.substr(0, end);
    // The limit is in bytes of UTF-16, two per unit. Example: maxKilobytes 1 gives 1024 bytes, so
    // 512 units fit and 513 are refused.
    const uint64_t limit = uint64_t{m_state->maxKilobytes} * 1024u;
    const bool fits =
        (limit == 0 || uint64_t{body.size()} * 2u <= limit) && !xml_detail::hasLoneSurrogate(body);
    // Refused text is not converted; buildTree gets an empty string with ok false and leaves the
    // document empty.
    const std::string utf8 = fits ? utf16ToUtf8(body) : std::string();
    return buildTree(utf8, fits);
}

bool XmlDocument::parseUtf8(const std::string_view text) const {
    if (!m_state) {
        return false;
    }
    const size_t end = text.find('\0');
    const std::string_view body = end == std::string_view::npos ? text : text.substr(0, end);
    // The limit counts the text as UTF-16: a unit for every sequence, two for four bytes.
    const uint64_t limit = uint64_t{m_state->maxKilobytes} * 1024u;
    uint64_t units = 0;
    if (limit != 0) {
        // Every byte that is not a continuation byte (10xxxxxx) starts a sequence. Lead bytes from
        // 0xF0 upward start four-byte sequences, which become surrogate pairs. Example: "a", "é"
        // and "😀" give 1+1+2 = 4 units, that is 8 bytes.
        for (const char c : body) {
            const auto b = static_cast<uint8_t>(c);
            units += (b & 0xC0u) != 0x80u ? (b >= 0xF0u ? 2u : 1u) : 0u;
        }
    }
    // Encoding is not checked here; isWellFormed in buildTree refuses ill-formed UTF-8.
    return buildTree(body, limit == 0 || units * 2u <= limit);
}

bool XmlDocument::buildTree(const std::string_view utf8, bool ok) const {
    auto tree = std::make_shared<XmlTree>();
    // pugixml does not read a DTD: a document that declares entities or attributes there is
    // built from the text as expat reads it.
    bool declares = false;
    // declares is set only by isWellFormed, so it stays false when the text was already refused.
    ok = ok && xml_detail::isWellFormed(utf8, &declares);
    std::string expanded;
    if (ok && declares) {
        ok = xml_detail::expandDeclarations(utf8, &expanded);
    }
    // When the expansion failed, ok is false and the empty expanded text is never loaded.
    const std::string_view text = declares ? std::string_view(expanded) : utf8;
    if (ok) {
        const pugi::xml_parse_result result =
            tree->doc.load_buffer(text.data(), text.size(), PARSE_FLAGS, pugi::encoding_utf8);
        // Besides pugixml's own verdict, the tree must have exactly one top-level element and no
        // element with a repeated attribute name.
        ok = result.status == pugi::status_ok && countElements(tree->doc, *tree) == 1 &&
             hasUniqueAttributes(tree->doc);
    }
    // On failure the document gets a new empty tree; earlier node handles keep whichever tree they
    // share.
    m_state->tree = ok ? std::move(tree) : std::make_shared<XmlTree>();
    return ok;
}

// An invalid handle returns false and leaves out untouched.
bool XmlDocument::serialize(std::u16string* out) const {
    std::string text;
    if (!serializeUtf8(&text)) {
        return false;
    }
    *out = utf8ToUtf16(text);
    return true;
}

bool XmlDocument::serializeUtf8(std::string* out) const {
    if (!m_state) {
        return false;
    }
    const XmlTree& tree = *m_state->tree;
    StringWriter writer;
    // An empty document yields an empty string and still returns true.
    for (const pugi::xml_node& c : tree.doc.children()) {
        if (tree.isHolder(c)) {
            continue;
        }
        if (c.type() == pugi::node_declaration) {
            // The declaration is written by hand without its encoding, because the output is no
            // longer in whatever encoding the source file named.
            const std::string attributes = declarationText(c, false);
            writer.text += "<?xml";
            if (!attributes.empty()) {
                writer.text += ' ';
                writer.text += attributes;
            }
            writer.text += "?>";
        } else {
            // format_raw adds no indentation or line breaks inside a node; the only line breaks
            // added are the CR LF after each top-level node.
            c.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        }
        writer.text += "\r\n";
    }
    *out = std::move(writer.text);
    return true;
}

XmlNode XmlDocument::documentNode() const {
    if (!m_state) {
        return XmlNode();
    }
    return XmlAccess::make(m_state->tree, m_state->tree->doc);
}

XmlNode XmlDocument::selectSingleNode(const std::u16string_view xpath) const {
    if (!m_state) {
        return XmlNode();
    }
    const std::shared_ptr<XmlTree>& tree = m_state->tree;
    try {
        const pugi::xpath_query query(toUtf8(xpath).c_str());
        // The query runs over the whole document, holder included. Sorting into document order
        // before filtering makes the first result outside the holder the first in document order.
        pugi::xpath_node_set found = query.evaluate_node_set(tree->doc);
        found.sort();
        for (const pugi::xpath_node& x : found) {
            if (x.attribute()) {
                // An attribute result is turned into an attribute handle through its owning
                // element, which must itself lie outside the holder's subtree.
                if (!tree->isOutside(x.parent())) {
                    return XmlAccess::makeAttribute(tree, x.parent(), x.attribute());
                }
            } else if (!tree->isOutside(x.node())) {
                return XmlAccess::make(tree, x.node());
            }
        }
    } catch (const pugi::xpath_exception&) {
        // malformed expression, or one that gives a number, string or boolean
    }
    return XmlNode();
}

XmlNode XmlDocument::createElement(const std::u16string_view name) const {
    // The name is checked first, so a refused name does not create the holder.
    if (!m_state || !isXmlName(name)) {
        return XmlNode();
    }
    const std::shared_ptr<XmlTree>& tree = m_state->tree;
    // A failed append gives a null node, which make turns into an invalid handle.
    return XmlAccess::make(tree, tree->outside().append_child(toUtf8(name).c_str()));
}

namespace {

XmlNode createValueNode(const std::shared_ptr<XmlTree>& tree, const pugi::xml_node_type type,
                        const std::u16string_view text) {
    // The text is cut at its first 0. If creating the node or setting its value fails, the caller
    // gets an invalid handle.
    pugi::xml_node n = tree->outside().append_child(type);
    if (!n || !n.set_value(toUtf8(text).c_str())) {
        return XmlNode();
    }
    return XmlAccess::make(tree, n);
}

} // namespace

XmlNode XmlDocument::createTextNode(const std::u16string_view text) const {
    // Each create function parks its node under the holder until it is moved into the tree; an
    // invalid document returns an invalid node.
    return m_state ? createValueNode(m_state->tree, pugi::node_pcdata, text) : XmlNode();
}

XmlNode XmlDocument::createCDataSection(const std::u16string_view text) const {
    return m_state ? createValueNode(m_state->tree, pugi::node_cdata, text) : XmlNode();
}

XmlNode XmlDocument::createComment(const std::u16string_view text) const {
    return m_state ? createValueNode(m_state->tree, pugi::node_comment, text) : XmlNode();
}

} // namespace zqp
