// CPathPrompt: a one-line path entry read from the keyboard, for the developer chapters on a
// desktop where a system file dialog would stop the game's frame. Letters, digits and
// ". / \ _ -" are typed (Shift gives capitals and "_"), Backspace deletes, held keys repeat;
// Tab steps through the files of one extension under the data folder (the working folder);
// Enter hands over the line, and an empty line closes the prompt. The 0 key (the desktop's
// TEST key) is only a digit here: the operator menu opens from the attract demo alone.
// Main thread only; never waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CPathPrompt {
public:
    static constexpr uint32_t MAX_CHARS = 200;

    enum class Result { NONE, CLOSED, ENTERED };

    // Opens with an empty line; extension (".eff") picks the files Tab offers.
    void open(std::string extension);
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }
    // This frame's keys. ENTERED: the line is in text(); CLOSED: Enter on an empty line.
    Result update();
    const std::string& text() const { return m_text; }

    // The files with the extension under the folder (recursive, relative, '/'-separated,
    // sorted). Plain listing, for Tab and its tests.
    static std::vector<std::string> listFiles(const std::string& folder,
                                              const std::string& extension);

private:
    void type(char c);
    void nextFile();

    bool m_open = false;
    std::string m_extension;
    std::string m_text;
    std::vector<std::string> m_files;
    bool m_filesListed = false;
    size_t m_nextFile = 0;
};
