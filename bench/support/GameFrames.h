// Whole frames of a framework run, timed: the pieces the frame benchmarks share. Frames run in
// the framework's fixed-step mode, one per turn of the message pump, each timed from the frame
// hook (before devices and tasks) to the next pump turn (update, drawing and presentation
// done). Also the bare frame (an empty root), the game's run with its static objects, scratch
// operator drives, and the interleaved run of the registered benchmarks.
// Depends on the framework's system and task (zq) and the game's root (dorvanex core).
#pragma once

#include "dorvanex/flow/CSequenceManager.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class ZqTask;

namespace zqbench {

// One run's frame clock, handed to the hooks: the frame hook calls start, the pump hook stop.
struct FrameClock {
    bool inFrame = false;
    std::chrono::steady_clock::time_point start;
    // Starts a frame.
    void begin();
    // Ends the frame: its seconds, or a negative value when no frame was running.
    double end();
};

// The process's instance name of a run ("dorvanexbench" + what + the thread's id).
std::u16string instanceName(const char* what);

// A framework run of root (1024 x 768, headless unless the caller chose drivers) in fixed-step
// frames of stepMs, frameHook(arg) at each frame's start and pumpHook(arg) at each pump turn;
// what tells the run's instance apart. The run's status (0 when it ended normally, -1 when the
// framework failed to start).
int runFrames(ZqTask& root, uint32_t stepMs, void (*frameHook)(uint32_t, void*),
              void (*pumpHook)(void*), void* arg, const char* what);

// The bare frame: an empty root for `frames` fixed-step frames of stepMs; their times appended
// to out. False when the run failed.
bool runBareFrames(uint32_t frames, uint32_t stepMs, std::vector<double>& out);

// The game's root with the game's static objects and its data folder, chapters made by
// factory, in fixed-step frames of stepMs; frameHook(arg) runs at each frame's start and
// pumpHook(arg) at each pump turn. The run's status (0 when it ended normally).
int runGame(uint32_t stepMs, CSequenceManager::Factory factory, void (*frameHook)(uint32_t, void*),
            void (*pumpHook)(void*), void* arg);

// The operator's two drives in a scratch folder for the program's life, unless the caller's
// environment names them.
class ScratchDrives {
public:
    ScratchDrives();
    ~ScratchDrives();
    ScratchDrives(const ScratchDrives&) = delete;
    ScratchDrives& operator=(const ScratchDrives&) = delete;

private:
    std::string m_folder;
};

// The offscreen video and dummy audio drivers, unless the environment names others.
void useHeadlessDrivers();

// Runs the registered benchmarks headless with random interleaving, command-line flags
// winning.
void runInterleaved(int argc, char** argv);

// The q-quantile (0..1) of the values; 0 when there are none.
double quantile(std::vector<double> values, double q);

} // namespace zqbench
