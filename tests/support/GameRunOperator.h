// The operator side of the game harness: a whole game run (GameRun) on a fresh simulated board
// whose serial line carries the LED nodes a case wants and whose clock moves 16 ms a frame, the
// operator files written onto the run's drives (or a copy of another run's drives), and the
// board's keys pressed and released as script steps. Used by every operator test.
#pragma once

#include "tests/support/GameRun.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

// Board keys (framework key codes) of the operator and the two players.
inline constexpr uint8_t KEY_TEST = 0x0B;    // 0
inline constexpr uint8_t KEY_SERVICE = 0x0A; // 9
inline constexpr uint8_t KEY_P1_RED = 0x10;  // Q
inline constexpr uint8_t KEY_P1_GREEN = 0x11;
inline constexpr uint8_t KEY_P1_BLUE = 0x12;
inline constexpr uint8_t KEY_P2_RED = 0x17; // I
inline constexpr uint8_t KEY_P2_BLUE = 0x19;

// Payloads of the operator files.
std::vector<uint8_t> settingsPayload(const std::vector<std::pair<int32_t, int32_t>>& changes);
std::vector<uint8_t> rankingPayload();
std::vector<uint8_t> bookkeepingPayload();

class OperatorRun : public GameRun {
public:
    struct Board {
        uint32_t ledNodes = 2;
        bool present = true;
        // Answers of the board lost from the start (a board that never replies).
        uint32_t droppedReplies = 0;
    };
    static constexpr uint32_t BOARD_STEP_MS = 16;
    // How much faster than on a cabinet the serial chains boot (see the constructor).
    static constexpr uint32_t LINE_TIME_DIVISOR = 4;
    // Frames a pressed key stays down.
    static constexpr uint32_t PRESS_FRAMES = 3;
    // Settings with the clock set: tests that are not about the clock start from them.
    static std::vector<std::pair<int32_t, int32_t>> clockSet() { return {{32, 1}}; }

    OperatorRun();
    explicit OperatorRun(const Board& board);
    // The same with the run's options (a data folder of its own, a longer budget).
    OperatorRun(const Board& board, const Options& options);
    ~OperatorRun();
    OperatorRun(const OperatorRun&) = delete;
    OperatorRun& operator=(const OperatorRun&) = delete;

    // An operator file on both drives (damage flips one payload bit on both).
    void writeFile(const char* name, const std::vector<uint8_t>& payload, bool damage = false);
    bool fileExists(const char* name) const;
    // The drives of this run copied into a folder, and a folder's copy put onto this run.
    void saveDrives(const std::filesystem::path& to) const;
    void loadDrives(const std::filesystem::path& from) const;

    // GameRun's steps, chained as an OperatorRun.
    OperatorRun& then(std::string name, Step step) {
        GameRun::then(std::move(name), std::move(step));
        return *this;
    }
    OperatorRun& wait(const uint32_t frames) {
        GameRun::wait(frames);
        return *this;
    }
    OperatorRun& pictureNow(Image& out) {
        GameRun::pictureNow(out);
        return *this;
    }
    OperatorRun& boardKeyNow(std::string name, const uint8_t key, const bool down) {
        GameRun::boardKeyNow(std::move(name), key, down);
        return *this;
    }

    // Steps: a key pressed and released; the chapter running; a condition held for frames.
    OperatorRun& press(const std::string& name, uint8_t key);
    OperatorRun& untilChapter(int32_t chapter);
};

} // namespace zqtest
