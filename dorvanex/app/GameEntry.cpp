/*
 * Sets up and runs the game program and reports what ends it badly. chooseDataFolder picks the
 * folder from the arguments, then the environment, then the executable's place. runGame makes that
 * folder the working directory, runs the framework and catches an unsigned code thrown out of it.
 * reportFatalError then writes the code's text to standard error, the error log and, where a
 * display exists, a message box. gameMain can register the test-menu redirect before the run and
 * deletes the root task afterwards.
 */
#include "dorvanex/app/GameEntry.h"

#include "dorvanex/app/TaskRoot.h"
#include "dorvanex/core/opdata/ErrorLog.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "zq/platform/fs/fs.h"
#include "zq/zq.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Capacity of the fatal text buffer in char16_t units, passed to zqSprintf as its limit.
constexpr size_t TEXT_SIZE = 200;
constexpr uint32_t WINDOW_STYLE = 0xCA0000u; // caption, system menu, minimise box
constexpr unsigned CODE_GRAPHICS_CARD = 1034;
constexpr unsigned CODE_NO_SSE = 3;
constexpr unsigned CODE_UNKNOWN_EXCEPTION = 3840;
constexpr unsigned CODE_OUT_OF_MEMORY = 4095;

std::u16string toUtf16(const std::string& text) {
    ZqString out;
    zqUtf82Char(text.c_str(), static_cast<int>(text.size()), out);
    return out;
}

std::string toUtf8(const std::u16string& text) {
    ZqStringMb out;
    zqChar2Utf8(text.c_str(), static_cast<int>(text.size()), out);
    return out;
}

// A box only where someone can see it: not with the off-screen or dummy video drivers, nor
// without an X or Wayland display.
bool hasDisplay() {
    // The driver is checked first, so an offscreen or dummy driver means no box even when DISPLAY
    // is set.
    const char* const driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return false;
    }
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

} // namespace

std::u16string fatalErrorText(const unsigned code) {
    // The buffer starts zeroed, and returning it builds the string up to its first zero.
    char16_t text[TEXT_SIZE] = {};
    switch (code) {
    case CODE_GRAPHICS_CARD:
        zqSprintf(text, TEXT_SIZE,
                  u"This graphics card is not supported.\nHINT:It may be improved when using "
                  u"the latest driver.\n");
        break;
    case CODE_NO_SSE:
        zqSprintf(text, TEXT_SIZE, u"CPU can't support SSE\n");
        break;
    case CODE_UNKNOWN_EXCEPTION:
        zqSprintf(text, TEXT_SIZE, u"An unknown exception occured at the application.\n");
        break;
    case CODE_OUT_OF_MEMORY:
        zqSprintf(text, TEXT_SIZE, u"Failed in \"new\" somewhere of the application\n");
        break;
    // Any code without its own text lands here; code 1, for example, prints as "error code =
    // 0x00000001".
    default:
        zqSprintf(text, TEXT_SIZE,
                  u"An error occured at the application.\nerror code = 0x%08x(see zq.h for "
                  u"details)\n",
                  code);
        break;
    }
    return text;
}

void reportFatalError(const unsigned code) {
    const std::u16string text = fatalErrorText(code);
    const std::string utf8 = toUtf8(text);
    std::fputs(utf8.c_str(), stderr);
    // The framework's name and text for the code, when it is one of its own.
    if (const ZqError::Entry* const e = ZqError::find(code); e != nullptr) {
        std::fprintf(stderr, "%s: %s\n", toUtf8(e->name).c_str(), toUtf8(e->text).c_str());
    }
    std::fflush(stderr);
    writeErrorLog(utf8);
    // The box comes after the stream and the log, so both records are written before it is shown.
    if (hasDisplay()) {
        zqp::messageBox(u"Error", text.c_str());
    }
}

std::string chooseDataFolder(const int argc, char** const argv) {
    // The bound i + 1 < argc keeps argv[i + 1] inside the arguments. A trailing "--data" with no
    // value is ignored and the search falls through. The first "--data" wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0) {
            return argv[i + 1];
        }
    }
    const char* const env = std::getenv("DORVANEX_DATA");
    // An empty variable counts as unset.
    if (env != nullptr && env[0] != '\0') {
        return env;
    }
    const std::string exe = toUtf8(ZqSystem::getModulePath());
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // For example, "/opt/game/dorvanex" gives "/opt/game/Application/data". A path without a slash
    // gives the empty string, which means staying in the current folder.
    return exe.substr(0, slash + 1) + "Application/data";
}

int runGame(ZqTask* const root, const std::string& dataFolder, const char16_t* const instanceName) {
    // Drive folders named relative are meant from where the program was started.
    zqp::anchorDriveFolders();
    // A folder that cannot be entered is only reported; the game still runs from the current
    // directory.
    if (!dataFolder.empty() && !zqp::setCurrentPath(toUtf16(dataFolder).c_str())) {
        std::fprintf(stderr, "dorvanex: cannot use the data folder \"%s\"\n", dataFolder.c_str());
    }
    unsigned code = 0;
    // Only unsigned codes are caught here; any other exception leaves runGame.
    try {
        return ZqSystem::go(GameWindowProc, WINDOW_STYLE, nullptr, 1024, 768, u"dorvanex", false,
                            root, instanceName);
    } catch (const unsigned thrown) {
        code = thrown;
    }
    reportFatalError(code);
    // The caps report has its own try, so a second code it throws is dropped after the first has
    // been reported.
    if (code == CODE_GRAPHICS_CARD) {
        // The operator's record of what the card offers.
        try {
            ZqGlSystem::reportDeviceCaps(u"dx9caps.txt");
        } catch (const unsigned) {
        }
    }
    // A fatal error must not read as success to whatever started the program.
    return EXIT_FATAL;
}

bool hasTestMenuOption(const int argc, char** const argv) {
    // Every argument is scanned, including the value after "--data".
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--test-menu") == 0) {
            return true;
        }
    }
    return false;
}

int gameMain(const int argc, char** const argv) {
    if (hasTestMenuOption(argc, argv)) {
        // Registered before runGame, because the root's init starts the chapter flow.
        CSequenceManager::getInstance()->redirectOnce(chapterNumber(ChapterId::WARNING),
                                                      chapterNumber(ChapterId::TEST_MENU));
    }
    const int status =
        runGame(TaskRoot::getInstance(), chooseDataFolder(argc, argv), u"dorvanex mutex name");
    // Deleted only once the framework has returned from go, since the framework drives the root
    // until then.
    TaskRoot::deleteInstance();
    return status;
}
