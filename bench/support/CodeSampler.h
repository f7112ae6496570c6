// Which code a thread's processor time goes to, by sampling the thread's program counter: the
// part of a frame that is ours when the OpenGL driver runs part of its work on our thread.
// A clock timer signals the sampled thread every period; the handler weighs the interrupted
// address with the thread's processor time since the sample before (time off the processor
// weighs nothing) and attributes it by the loaded objects' executable ranges: the program
// itself (ours: the framework and the game are linked into it), the driver (its shared objects
// and its generated code, which lies in no loaded object), or the rest (the C and C++
// libraries, SDL, X11, the kernel's entry points). A sample in the rest goes to the first
// caller up its stack that is ours or the driver's (a copy the driver makes is the driver's),
// and stays in the rest when the stack names neither. The handler's own time is kept apart.
// One sampler a process; Linux on x86-64. Depends on the C library only.
#pragma once

#include <array>
#include <cstdint>

namespace zqbench {

class CodeSampler {
public:
    enum Owner : uint32_t { OURS, DRIVER, REST, NR_OWNERS };
    using Shares = std::array<double, NR_OWNERS>;

    CodeSampler() = default;
    ~CodeSampler();
    CodeSampler(const CodeSampler&) = delete;
    CodeSampler& operator=(const CodeSampler&) = delete;

    // Starts sampling the calling thread every periodUs microseconds of the clock. False when
    // the signal or the timer could not be set up, or another sampler runs.
    bool start(uint32_t periodUs);
    // Stops sampling; safe to call when not started.
    void stop();
    // The sampled thread's processor time since the last take (or the start), milliseconds,
    // split by owner: the samples' weights, the time after the last sample shared in their
    // proportions (all to the rest when the span had no sample). Call on the sampled thread.
    Shares take();

    // Samples taken; of them, those in generated code and those whose stack named neither
    // ours nor the driver's; and the handler's own processor time, milliseconds.
    uint64_t samples() const;
    uint64_t generated() const;
    uint64_t unresolved() const;
    double handlerMs() const;

private:
    bool m_running = false;
};

} // namespace zqbench
