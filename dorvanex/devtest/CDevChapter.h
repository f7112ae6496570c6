// CDevChapter: the base of the developer chapters (30 to 39), which only a developer at the
// keyboard reaches (the --test-menu option). Each composes its lines of plain text once a
// frame in update; render clears the frame, draws whatever 3D view the chapter has, then the
// lines in the debug font. A test hook receives every frame's lines as they were composed.
// Main thread only.
#pragma once

#include "dorvanex/flow/CSequence.h"

#include <cstdint>
#include <string>
#include <vector>

struct DevLine {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    bool operator==(const DevLine&) const = default;
};

// Test hook: each frame's composed lines are copied here; null stops it.
void setDevLineLog(std::vector<DevLine>* log);

// The keyboard's edge of a key (ZqKey code) this frame.
bool devKeyOn(uint8_t code);

class CDevChapter : public CSequence {
public:
    static constexpr uint32_t TEXT_COLOR = 0xFFFFFFFFu;

    bool create() override { return onCreate(); }
    bool load() override { return true; }
    bool start() override { return true; }
    // Runs the chapter's frame; true when it changed chapter (the object is gone).
    bool update(float timeTick) final;
    void render(float timeTick) override;

    const std::vector<DevLine>& lines() const { return m_lines; }

protected:
    virtual bool onCreate() { return true; }
    // The frame's work; true when the chapter was replaced.
    virtual bool onUpdate(float timeTick) = 0;
    // Adds the frame's lines (addLine).
    virtual void compose() = 0;
    // The 3D part of the picture, drawn under the text.
    virtual void renderView(float) {}

    void addLine(int32_t x, int32_t y, std::string text);
    // printf-style.
    void addLinef(int32_t x, int32_t y, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Changes to the chapter; true when it was replaced, false when the number has none and
    // this chapter keeps running.
    static bool changeTo(int32_t chapter);

private:
    std::vector<DevLine> m_lines;
};
