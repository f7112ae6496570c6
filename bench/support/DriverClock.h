// The processor time a thread spends inside the OpenGL driver, call by call: every OpenGL entry
// point the device wrapper (zq/platform/gpu) calls is replaced, in libepoxy's dispatch table, by
// a hook that reads the calling thread's processor clock before and after the driver's function;
// the presentation (SDL_GL_SwapWindow, which the wrapper calls into SDL and the driver) is hooked
// by the program defining that symbol over SDL's (ZQ_BENCH_HOOK_PRESENT). Only the thread that
// installed the hooks is counted. Each hooked call costs two clock reads; the reads' own cost is
// measured once (readCostMs) so that a caller can take it off the time outside the driver.
// Kinds group the calls by the work any driver does for them. One installation a process.
// Depends on OpenGL (epoxy) and the C library.
#pragma once

#include <array>
#include <cstdint>

namespace zqbench {

class DriverClock {
public:
    // The kinds of driver work, by the calls that ask for it.
    enum Kind : uint32_t {
        DRAW,     // draws (glDrawArrays, glDrawElementsBaseVertex)
        UPLOAD,   // data into buffers and textures (glBufferData, glTexSubImage2D ...)
        STATE,    // states, bindings, uniforms, programs
        TARGET,   // clears, blits, read-backs, flushes and fences
        PRESENT,  // the swap
        RESOURCE, // creating and deleting objects, compiling, queries of the driver
        NR_KINDS
    };
    static constexpr const char* KIND_NAMES[NR_KINDS] = {"draws",   "uploads", "states",
                                                         "targets", "present", "resources"};

    // One span's driver time by kind, milliseconds, and its hooked calls by kind, as measured
    // (the clock reads' share inside each call included; see insideCostMs).
    struct Span {
        std::array<double, NR_KINDS> ms{};
        std::array<uint64_t, NR_KINDS> calls{};
        double total() const;
        uint64_t totalCalls() const;
        // The driver's own time of a kind: the measured time less the reads' share inside.
        double driverMs(Kind kind) const;
    };

    // Hooks every entry point on the calling thread (the device's thread); the OpenGL context
    // must be current. False when it was installed already.
    static bool install();
    // The calling thread's time inside the driver since the last take.
    static Span take();
    // What the timing adds to each hooked call, milliseconds, measured at install by timing a
    // call that does nothing through the same hook many times: the part that falls inside the
    // measured span (the ends of the two clock reads) and the part outside it (the rest of the
    // reads and the hook). A caller takes calls x inside off the driver's time and calls x
    // outside off the time outside the driver.
    static double insideCostMs();
    static double outsideCostMs();
};

// Defines SDL_GL_SwapWindow in the program including it once, over SDL's, timing it as the
// present. Calls reach it from libzq through the dynamic linker's order (the program first).
#define ZQ_BENCH_HOOK_PRESENT                                                                      \
    extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {                                        \
        zqbench::detail::timedSwap(window);                                                        \
    }

} // namespace zqbench

struct SDL_Window;

namespace zqbench::detail {
void timedSwap(SDL_Window* window);
} // namespace zqbench::detail
