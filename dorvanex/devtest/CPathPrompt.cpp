/*
 * Turns this frame's keyboard state into edits of one text line. update checks Enter, then Tab,
 * then Backspace, then the typing keys, and reports whether the line was handed over. Tab fills
 * the line from a file list that listFiles builds by walking the folders recursively and sorting
 * the matches, at most once per opening. open resets the line, the list and the Tab position, so
 * each opening starts afresh.
 */
#include "dorvanex/devtest/CPathPrompt.h"

#include "zq/platform/fs/fs.h"
#include "zq/platform/os/utf.h"
#include "zq/zq.h"

#include <algorithm>

namespace {

// Key, character without Shift, character with Shift (0: the key types nothing then).
struct KeyChar {
    uint8_t code;
    char plain;
    char shifted;
};

// update scans the keys in this order, so keys typed in the same frame are added in table order,
// not in the order they were pressed.
constexpr KeyChar KEY_CHARS[] = {
    {ZqKey::DIGIT1, '1', 0}, {ZqKey::DIGIT2, '2', 0},     {ZqKey::DIGIT3, '3', 0},
    {ZqKey::DIGIT4, '4', 0}, {ZqKey::DIGIT5, '5', 0},     {ZqKey::DIGIT6, '6', 0},
    {ZqKey::DIGIT7, '7', 0}, {ZqKey::DIGIT8, '8', 0},     {ZqKey::DIGIT9, '9', 0},
    {ZqKey::DIGIT0, '0', 0}, {ZqKey::MINUS, '-', '_'},    {ZqKey::PERIOD, '.', 0},
    {ZqKey::SLASH, '/', 0},  {ZqKey::BACKSLASH, '\\', 0}, {ZqKey::Q, 'q', 'Q'},
    {ZqKey::W, 'w', 'W'},    {ZqKey::E, 'e', 'E'},        {ZqKey::R, 'r', 'R'},
    {ZqKey::T, 't', 'T'},    {ZqKey::Y, 'y', 'Y'},        {ZqKey::U, 'u', 'U'},
    {ZqKey::I, 'i', 'I'},    {ZqKey::O, 'o', 'O'},        {ZqKey::P, 'p', 'P'},
    {ZqKey::A, 'a', 'A'},    {ZqKey::S, 's', 'S'},        {ZqKey::D, 'd', 'D'},
    {ZqKey::F, 'f', 'F'},    {ZqKey::G, 'g', 'G'},        {ZqKey::H, 'h', 'H'},
    {ZqKey::J, 'j', 'J'},    {ZqKey::K, 'k', 'K'},        {ZqKey::L, 'l', 'L'},
    {ZqKey::Z, 'z', 'Z'},    {ZqKey::X, 'x', 'X'},        {ZqKey::C, 'c', 'C'},
    {ZqKey::V, 'v', 'V'},    {ZqKey::B, 'b', 'B'},        {ZqKey::N, 'n', 'N'},
    {ZqKey::M, 'm', 'M'},
};

bool pressed(const uint8_t code) {
    // The repeat flag holds the first edge, then the held key's repeats.
    return ZqInput::getKeyboardButtonRepeat(code) != 0;
}

bool endsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) {
        return false;
    }
    // Compares from the end and ignores ASCII letter case by setting bit 0x20 on both sides, so
    // "fx/A.EFF" matches ".eff".
    return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                      [](const char a, const char b) { return (a | 0x20) == (b | 0x20); });
}

void listInto(const std::string& folder, const std::string& prefix, const std::string& extension,
              std::vector<std::string>& out, const uint32_t depth) {
    // Deep enough for the data set; a link that loops ends here.
    constexpr uint32_t MAX_DEPTH = 8;
    if (depth > MAX_DEPTH) {
        return;
    }
    const std::u16string pattern = zqp::utf8ToUtf16(folder + "/*");
    zqp::FindData data;
    const zqp::FindHandle handle = zqp::findFirst(pattern.c_str(), data);
    // A handle of 0 means the folder could not be opened: it adds nothing and there is nothing to
    // close.
    if (handle == 0) {
        return;
    }
    do {
        const std::string name = zqp::utf16ToUtf8(data.name);
        if ((data.attributes & zqp::FindData::ATTRIBUTE_DIRECTORY) != 0) {
            // The name is added both to the real folder and to the relative prefix, so a file two
            // levels down is returned as "a/b/x.eff".
            listInto(folder + "/" + name, prefix + name + "/", extension, out, depth + 1);
        } else if (endsWith(name, extension)) {
            out.push_back(prefix + name);
        }
    } while (zqp::findNext(handle, data));
    zqp::findClose(handle);
}

} // namespace

std::vector<std::string> CPathPrompt::listFiles(const std::string& folder,
                                                const std::string& extension) {
    std::vector<std::string> out;
    listInto(folder, "", extension, out, 0);
    // Sorted so that the Tab order does not depend on the order in which the file system lists
    // entries.
    std::sort(out.begin(), out.end());
    return out;
}

void CPathPrompt::open(std::string extension) {
    m_open = true;
    m_extension = std::move(extension);
    m_text.clear();
    m_files.clear();
    m_filesListed = false;
    m_nextFile = 0;
}

void CPathPrompt::type(const char c) {
    // A character past the 200th is dropped without notice.
    if (m_text.size() < MAX_CHARS) {
        m_text += c;
    }
}

void CPathPrompt::nextFile() {
    // Listed on the first Tab only: the prompt never walks the folders while typing.
    if (!m_filesListed) {
        m_files = listFiles(".", m_extension);
        m_filesListed = true;
    }
    if (m_files.empty()) {
        return;
    }
    // With three files, successive Tabs show files 0, 1, 2 and then 0 again. The list stays fixed
    // until open clears it.
    m_text = m_files[m_nextFile % m_files.size()];
    m_nextFile = (m_nextFile + 1) % m_files.size();
}

CPathPrompt::Result CPathPrompt::update() {
    if (!m_open) {
        return Result::NONE;
    }
    // Enter is checked first and returns at once, so keys typed in the same frame as Enter do not
    // reach the line that is handed over.
    if (ZqInput::getKeyboardButtonOn(ZqKey::RETURN) != 0) {
        m_open = false;
        return m_text.empty() ? Result::CLOSED : Result::ENTERED;
    }
    if (ZqInput::getKeyboardButtonOn(ZqKey::TAB) != 0) {
        nextFile();
    }
    // Reads the repeat flag, so holding Backspace deletes one character per repeat, not just one.
    if (pressed(ZqKey::BACK) && !m_text.empty()) {
        m_text.pop_back();
    }
    const bool shift = ZqInput::getKeyboardShiftButton() != 0;
    for (const KeyChar& k : KEY_CHARS) {
        if (pressed(k.code)) {
            // When Shift is held, a digit, '.', '/' or '\' picks the 0 column and adds nothing.
            const char c = shift ? k.shifted : k.plain;
            if (c != 0) {
                type(c);
            }
        }
    }
    return Result::NONE;
}
