/*
 * Handles the game window's messages. Close and destroy end the message loop. Move, timer, display
 * and device messages go to the framework's handlers. Anything not answered here falls through to
 * the default window procedure.
 */
#include "dorvanex/app/GameEntry.h"

#include "zq/zq.h"

zqp::LResult GameWindowProc(const zqp::WindowHandle window, const uint32_t message,
                            const zqp::WParam wParam, const zqp::LParam lParam) {
    switch (message) {
    case zqp::msg::CLOSE:
    case zqp::msg::DESTROY:
        zqp::postQuitMessage(0);
        return 0;
    case zqp::msg::MOVE:
        ZqInput::winProcMove(wParam, lParam);
        break;
    case zqp::msg::SETCURSOR:
        // The cursor is hidden only over the client area, whose hit-test code is in lParam's low
        // 16 bits. Returning 1 marks the message handled.
        if ((static_cast<uint32_t>(lParam) & 0xFFFFu) == zqp::HIT_CLIENT &&
            ZqSystem::isMouseCursorDisplaying()) {
            ZqSystem::displayMouseCursor(false);
            return 1;
        }
        break;
    case zqp::msg::DISPLAYCHANGE:
        ZqGlSystem::winProcDisplayChange(wParam, lParam);
        return 1;
    case zqp::msg::SYSCOMMAND:
        // Returning 1 without calling the default procedure drops screen-saver and monitor
        // power-off requests, so the screen stays on.
        if ((wParam & 0xFFF0u) == zqp::SYSCOMMAND_SCREENSAVE ||
            (wParam & 0xFFF0u) == zqp::SYSCOMMAND_MONITORPOWER) {
            return 1;
        }
        break;
    case zqp::msg::TIMER:
        ZqSystem::winProcTimer(wParam, lParam);
        return 0;
    case zqp::msg::MOVING:
        ZqInput::winProcMoving(wParam, lParam);
        break;
    case zqp::msg::DEVICECHANGE:
        // The device-change query is not denied here: the platform has no such broadcast.
        return ZqInput::winProcDeviceChange(wParam, lParam) ? 1 : 0;
    default:
        break;
    }
    return zqp::defWindowProc(window, message, wParam, lParam);
}
