// CErrorFrame: the full-screen box of an operator error: six rectangles (ground, four edges,
// the rule under the code) and twelve text lines: the title, the display code, up to six
// lines of message 1, the warning sign (two wide glyphs drawn over each other) and two lines
// of message 2 (the button help) at the foot. Layout 0 (class 1, system faults) is red,
// layout 1 (classes 2 and 3) yellow. The box sits a few pixels off its place, a jitter drawn
// once from the game's generator, and blinks: shown for 166 frames of every 180.
// Main thread only; drawn inside a frame's drawing.
#pragma once

#include <cstdint>
#include <memory>

class CSPSprite2D;
class CTestDisp;
struct ErrorRecord;

class CErrorFrame {
public:
    static constexpr int32_t NR_BOXES = 6;
    static constexpr int32_t NR_LINES = 12;
    static constexpr int32_t MESSAGE1_LINES = 6;
    static constexpr int32_t MESSAGE2_LINES = 2;
    // A message piece longer than this goes on in the next line.
    static constexpr int32_t PIECE_CHARS = 255;
    // Shown while the blink counter is at most this, hidden above; the counter wraps at 180.
    static constexpr int32_t BLINK_SHOWN_UNTIL = 165;
    static constexpr int32_t BLINK_PERIOD = 180;
    enum class Layout : int32_t { SYSTEM = 0, NOTICE = 1 };

    explicit CErrorFrame(Layout layout);
    virtual ~CErrorFrame();
    CErrorFrame(const CErrorFrame&) = delete;
    CErrorFrame& operator=(const CErrorFrame&) = delete;

    // Layout for an error class: SYSTEM for class 1, NOTICE otherwise.
    static Layout layoutFor(int32_t errorClass);

    void setError(const ErrorRecord& record);
    // One blink step; once a frame.
    void update();
    void draw() const;

    int32_t getBlinkCounter() const { return m_blink; }
    bool isShown() const { return m_shown; }
    const CTestDisp& getText() const { return *m_pText; }
    float getJitterX() const { return m_jitterX; }
    float getJitterY() const { return m_jitterY; }

private:
    void applyLayout(Layout layout);
    void setShown(bool shown);

    std::unique_ptr<CSPSprite2D> m_pBoxes[NR_BOXES];
    // A box of the fully transparent kind leaves no pixel (the sprite states' alpha test drops
    // it): it is kept, but not drawn.
    bool m_boxClear[NR_BOXES] = {};
    std::unique_ptr<CTestDisp> m_pText;
    float m_jitterX = 0.0f;
    float m_jitterY = 0.0f;
    int32_t m_blink = 0;
    bool m_shown = true;
};
