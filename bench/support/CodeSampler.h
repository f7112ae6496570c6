// Which code a thread's processor time goes to, by sampling the thread's program counter: the
// part of a frame that is ours when the OpenGL driver runs part of its work on our thread.
// A clock timer signals the sampled thread every period; the handler attributes the interrupted
// address by the loaded objects' executable ranges: the program itself (ours: the framework and
// the game are linked into it), the driver (its shared objects and its generated code, which
// lies in no loaded object), or the rest (the C and C++ libraries, SDL, X11). A sample in the
// rest goes to the first caller up its stack that is ours or the driver's (a copy the driver
// makes is the driver's), and stays in the rest when the stack names neither. A sample that
// finds the thread asleep in a system call counts for nothing. The samples give each owner's
// share of a span; the caller weighs the span's processor time with them (reading a thread's
// processor clock costs microseconds, too much for every sample). The signals cost the sampled
// thread the kernel's delivery and the handler, a few microseconds each, which the span's
// processor time includes. One sampler a process; Linux on x86-64. Depends on the C library.
#pragma once

#include <array>
#include <cstdint>

namespace zqbench {

class CodeSampler {
public:
    enum Owner : uint32_t { OURS, DRIVER, REST, NR_OWNERS };
    using Counts = std::array<uint64_t, NR_OWNERS>;

    CodeSampler() = default;
    ~CodeSampler();
    CodeSampler(const CodeSampler&) = delete;
    CodeSampler& operator=(const CodeSampler&) = delete;

    // Starts sampling the calling thread every periodUs microseconds of the clock. False when
    // the signal or the timer could not be set up, or another sampler runs.
    bool start(uint32_t periodUs);
    // Stops sampling; safe to call when not started.
    void stop();
    // The samples of the running thread since the last take (or the start), by owner. Call on
    // the sampled thread.
    Counts take();
    // Splits ms of processor time by the counts' shares; all to the rest when there are none.
    static std::array<double, NR_OWNERS> split(const Counts& counts, double ms);

    // Samples of the running thread taken; of them, those in generated code and those whose
    // stack named neither ours nor the driver's; and samples that found the thread asleep.
    uint64_t samples() const;
    uint64_t generated() const;
    uint64_t unresolved() const;
    uint64_t asleep() const;

private:
    bool m_running = false;
};

} // namespace zqbench
