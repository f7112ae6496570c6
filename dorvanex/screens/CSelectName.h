// CSelectName: the name entry: a wheel of 39 codes (A-Z, 0-9, BACK, END, blank) per slot, up
// to five characters. A name is checked by the ranking server when network ranking is on, else
// by the local name filter; one refusal gives one more try, a second one, no answer, the time
// limit with nothing entered or an empty name give "GUEST"; the server is waited for no longer
// than the ranking time-out (and a second), then counts as no answer. Whatever the way out, the
// play state's name ends as the wheel's final name. Chapter 8 on its own (it then goes on to the
// developer menu), or owned by the character select in single play, which runs its steps.
#pragma once

#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
struct CDldCellInfo;

class CSelectName : public CScreen {
public:
    enum class State : int32_t {
        START = 0,
        INTRO = 1,
        EDITING = 2,
        COMMITTED = 3,
        NEXT_SLOT = 4,
        MOVING_PREVIOUS = 5,
        MOVING_NEXT = 6,
        CHECKING = 12,
        REFUSED = 13,
        ACCEPTED = 14,
        FINISHING = 15,
        FINISHED = 16,
    };
    // The ring of codes.
    static constexpr int32_t NR_CODES = 39;
    static constexpr int32_t CODE_FIRST_DIGIT = 26;
    static constexpr int32_t CODE_BACK = 36;
    static constexpr int32_t CODE_END = 37;
    static constexpr int32_t CODE_BLANK = 38;
    static constexpr int32_t NR_SLOTS = 5;
    static constexpr int32_t LIMIT_SECONDS = 30;
    // Frames the refusal stays before editing resumes on its own.
    static constexpr int32_t REFUSED_WAIT_FRAMES = 60;

    // Layers of the name layout.
    static constexpr uint32_t LAYER_FRAME = 1;
    static constexpr uint32_t LAYER_FRAME_COMMIT = 8;
    static constexpr uint32_t LAYER_MESSAGE_OK = 10;
    static constexpr uint32_t LAYER_MESSAGE_CHECKING = 11;
    static constexpr uint32_t LAYER_MESSAGE_NO_CONNECTION = 18;
    static constexpr uint32_t LAYER_WHEEL_INTRO = 19;
    static constexpr uint32_t LAYER_WHEEL = 20;
    static constexpr uint32_t LAYER_WHEEL_DONE = 21;
    static constexpr uint32_t LAYER_MESSAGE_LOCAL_REFUSED = 28;
    static constexpr uint32_t LAYER_MESSAGE_REFUSED = 29;
    // Cells: five a slot, then one cursor a slot, the glyph size, the glyph sheet, the cursor.
    static constexpr uint32_t CELL_GLYPH_SIZE = 0;
    static constexpr uint32_t CELL_FIRST_CURSOR = 25;
    static constexpr uint32_t CELL_GLYPH_SHEET = 30;
    static constexpr uint32_t CELL_CURSOR = 46;
    static constexpr uint32_t GLYPHS_PER_ROW = 8;

    // Standalone: chapter 8 (update changes the chapter when the entry ends); otherwise owned,
    // and update answers true once the entry ended.
    explicit CSelectName(bool standalone = true);

    bool start() override;
    bool update(float timeTick) override;

    State getState() const { return m_state; }
    const char* getName() const { return m_name; }
    int32_t getSlot() const { return m_slot; }
    int32_t getCode(int32_t slot) const;
    // The wheel's character of a code: letters and digits, a blank, 0 for BACK and END.
    static constexpr char codeCharacter(const int32_t code) {
        if (code >= 0 && code < CODE_FIRST_DIGIT) {
            return static_cast<char>('A' + code);
        }
        if (code >= CODE_FIRST_DIGIT && code < CODE_BACK) {
            return static_cast<char>('0' + code - CODE_FIRST_DIGIT);
        }
        return code == CODE_BLANK ? ' ' : 0;
    }
    static int32_t nextCode(int32_t code) { return (code + 1) % NR_CODES; }
    static int32_t previousCode(int32_t code) { return (code + NR_CODES - 1) % NR_CODES; }
    // The glyph of a code in the sheet: the digits and the rest start at glyph 32.
    static constexpr uint32_t glyphOfCode(const int32_t code) {
        return static_cast<uint32_t>(code < CODE_FIRST_DIGIT ? code : code + DIGIT_GLYPH_GAP);
    }
    static constexpr int32_t DIGIT_GLYPH_GAP = 6;

private:
    void updateInput();
    // Steps the states; true once the entry ended.
    bool step(float timeTick);
    void confirm();
    void refuse(uint32_t message);
    void fallBack();
    void resumeEditing();
    void startMove(bool next);
    void setLimit();
    bool hasCharacters() const { return m_slot > 0; }
    static void drawWheel(const CDldCellInfo& info, void* user);

    const bool m_standalone;
    CDldElement* m_pWheel = nullptr;
    CDldElement* m_pFrame = nullptr;
    CDldElement* m_pMessage = nullptr;
    char m_name[NR_SLOTS + 1] = {'A', ' ', ' ', ' ', ' ', 0};
    int32_t m_codes[NR_SLOTS + 1] = {0, CODE_BLANK, CODE_BLANK, CODE_BLANK, CODE_BLANK, CODE_BLANK};
    int32_t m_slot = 0;
    int32_t m_current = 0;
    int32_t m_from = 0;
    int32_t m_to = 0;
    int32_t m_retries = 1;
    int32_t m_waitFrames = 0;
    // Since the name check was asked for.
    RankingWait m_checkWait;
    bool m_inputEnabled = false;
    bool m_fallback = false;
    State m_state = State::START;
};
