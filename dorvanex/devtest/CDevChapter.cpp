/*
 * Gives the developer chapters their shared frame: update lets the chapter act first and, only if
 * it kept running, rebuilds the line list through compose and copies it to the test hook. render
 * then draws the 3D view and those lines. addLine and addLinef fill the list, and changeTo hands
 * the sequence manager the chapter to switch to.
 */
#include "dorvanex/devtest/CDevChapter.h"

#include "dorvanex/core/render/GameDebug.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "zq/zq.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::vector<DevLine>* g_lineLog = nullptr;

} // namespace

void setDevLineLog(std::vector<DevLine>* const log) {
    g_lineLog = log;
}

bool devKeyOn(const uint8_t code) {
    return ZqInput::getKeyboardButtonOn(code) != 0;
}

bool CDevChapter::update(const float timeTick) {
    // After a change of chapter nothing below may run, since it would touch the members of an
    // object that is gone.
    if (onUpdate(timeTick)) {
        return true;
    }
    // Emptied first so the list holds only what this frame composed.
    m_lines.clear();
    compose();
    if (g_lineLog != nullptr) {
        *g_lineLog = m_lines;
    }
    return false;
}

void CDevChapter::render(const float timeTick) {
    clearRenderTarget();
    renderView(timeTick);
    for (const DevLine& line : m_lines) {
        // The texts are ASCII: each byte is its own character.
        std::u16string text(line.text.begin(), line.text.end());
        drawDebugText(line.x, line.y, text.c_str(), TEXT_COLOR);
    }
    presentRenderTarget();
}

void CDevChapter::addLine(const int32_t x, const int32_t y, std::string text) {
    m_lines.push_back({x, y, std::move(text)});
}

void CDevChapter::addLinef(const int32_t x, const int32_t y, const char* const format, ...) {
    char buffer[256] = {};
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most 255 characters plus the terminator, so a longer line is cut off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    addLine(x, y, buffer);
}

bool CDevChapter::changeTo(const int32_t chapter) {
    CSequenceManager* const manager = CSequenceManager::getInstance();
    manager->setNextSequence(chapter);
    return manager->applyNextSequence();
}
