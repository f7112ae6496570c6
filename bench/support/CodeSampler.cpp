#include "bench/support/CodeSampler.h"

#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace zqbench {

namespace {

// The driver's shared objects, by a part of their file names: the OpenGL dispatch and the
// Mesa driver with its compiler.
constexpr const char* DRIVER_OBJECTS[] = {"libGL.",  "libGLX",     "libGLdispatch", "libglapi",
                                          "_dri.so", "libgallium", "libLLVM",       "libEGL",
                                          "libgbm.", "libdrm"};
constexpr uint32_t MAX_RANGES = 512;
constexpr int MAX_FRAMES = 24;
// The x86-64 system call instruction, as read from memory.
constexpr uint16_t SYSCALL_BYTES = 0x050F;

struct Range {
    uintptr_t low;
    uintptr_t high;
    CodeSampler::Owner owner;
};

// Read by the handler on the sampled thread; rebuilt only while its signal is blocked there.
Range g_ranges[MAX_RANGES];
uint32_t g_nrRanges = 0;
unsigned long long g_loads = ~0ull;

std::atomic<bool> g_armed{false};
timer_t g_timer{};
std::atomic<uint64_t> g_counts[CodeSampler::NR_OWNERS];
std::atomic<uint64_t> g_samples{0};
std::atomic<uint64_t> g_generated{0};
std::atomic<uint64_t> g_unresolved{0};
std::atomic<uint64_t> g_asleep{0};

// Whether the signal interrupted a system call that was waiting: the kernel either moved the
// address back onto the call to restart it, or returns from it with EINTR.
bool asleepInSystemCall(const ucontext_t& uc) {
    const auto pc = static_cast<uintptr_t>(uc.uc_mcontext.gregs[REG_RIP]);
    const auto result = static_cast<int64_t>(uc.uc_mcontext.gregs[REG_RAX]);
    uint16_t at = 0;
    std::memcpy(&at, reinterpret_cast<const void*>(pc), sizeof at);
    if (at == SYSCALL_BYTES) {
        return true;
    }
    // The bytes before the address lie on its page (or the call could not end there).
    if ((pc & 0xFFF) < 2) {
        return false;
    }
    std::memcpy(&at, reinterpret_cast<const void*>(pc - 2), sizeof at);
    return at == SYSCALL_BYTES && result == -EINTR;
}

CodeSampler::Owner ownerOfObject(const char* const name, const bool program) {
    if (program) {
        return CodeSampler::OURS;
    }
    for (const char* const part : DRIVER_OBJECTS) {
        if (std::strstr(name, part) != nullptr) {
            return CodeSampler::DRIVER;
        }
    }
    return CodeSampler::REST;
}

int addObject(dl_phdr_info* const info, size_t, void*) {
    // The program itself comes first, with an empty name.
    const bool program = g_nrRanges == 0 && (info->dlpi_name == nullptr || info->dlpi_name[0] == 0);
    const CodeSampler::Owner owner =
        ownerOfObject(info->dlpi_name != nullptr ? info->dlpi_name : "", program);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type != PT_LOAD || (h.p_flags & PF_X) == 0 || g_nrRanges >= MAX_RANGES) {
            continue;
        }
        const uintptr_t low = info->dlpi_addr + h.p_vaddr;
        g_ranges[g_nrRanges++] = Range{low, low + h.p_memsz, owner};
    }
    return 0;
}

int countLoads(dl_phdr_info* const info, size_t, void* const out) {
    *static_cast<unsigned long long*>(out) = info->dlpi_adds + info->dlpi_subs;
    return 1;
}

// Rebuilds the ranges when objects were loaded or unloaded since the last time.
void refreshRanges() {
    unsigned long long loads = 0;
    dl_iterate_phdr(&countLoads, &loads);
    if (loads == g_loads) {
        return;
    }
    g_loads = loads;
    g_nrRanges = 0;
    dl_iterate_phdr(&addObject, nullptr);
}

// The owner of an address; an address in no loaded object is the driver's generated code
// (llvmpipe compiles its shaders and vertex paths to memory), nothing of ours is generated.
CodeSampler::Owner ownerOf(const uintptr_t pc, bool& generated) {
    for (uint32_t i = 0; i < g_nrRanges; ++i) {
        if (g_ranges[i].low <= pc && pc < g_ranges[i].high) {
            return g_ranges[i].owner;
        }
    }
    generated = true;
    return CodeSampler::DRIVER;
}

// The owner of the first caller above the interrupted frame that is ours or the driver's.
CodeSampler::Owner callerOwner(const uintptr_t pc) {
    void* frames[MAX_FRAMES] = {};
    const int n = backtrace(frames, MAX_FRAMES);
    // The stack starts in this handler and the signal's return path; the interrupted frame
    // follows.
    int i = 0;
    while (i < n && reinterpret_cast<uintptr_t>(frames[i]) != pc) {
        ++i;
    }
    for (++i; i < n; ++i) {
        bool generated = false;
        // A return address: the call lies just before it.
        const CodeSampler::Owner owner =
            ownerOf(reinterpret_cast<uintptr_t>(frames[i]) - 1, generated);
        if (owner != CodeSampler::REST && !generated) {
            return owner;
        }
    }
    return CodeSampler::REST;
}

void onSample(int, siginfo_t*, void* const context) {
    const int savedErrno = errno;
    const auto& uc = *static_cast<const ucontext_t*>(context);
    if (!g_armed.load(std::memory_order_relaxed)) {
        // Disarmed while the signal was on its way.
    } else if (asleepInSystemCall(uc)) {
        g_asleep.fetch_add(1, std::memory_order_relaxed);
    } else {
        const auto pc = static_cast<uintptr_t>(uc.uc_mcontext.gregs[REG_RIP]);
        bool generated = false;
        CodeSampler::Owner owner = ownerOf(pc, generated);
        if (owner == CodeSampler::REST) {
            owner = callerOwner(pc);
        }
        g_unresolved.fetch_add(owner == CodeSampler::REST ? 1 : 0, std::memory_order_relaxed);
        g_generated.fetch_add(generated ? 1 : 0, std::memory_order_relaxed);
        g_counts[owner].fetch_add(1, std::memory_order_relaxed);
        g_samples.fetch_add(1, std::memory_order_relaxed);
    }
    errno = savedErrno;
}

// Keeps the sampling signal away from the sampled thread for a scope.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPROF);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t m_old{};
};

} // namespace

CodeSampler::~CodeSampler() {
    stop();
}

bool CodeSampler::start(const uint32_t periodUs) {
    bool expected = false;
    if (m_running || periodUs == 0 || !g_armed.compare_exchange_strong(expected, true)) {
        return false;
    }
    {
        const SignalBlock block;
        // The unwinder loads on its first use, which must not happen in the handler.
        void* warm[2] = {};
        backtrace(warm, 2);
        g_loads = ~0ull;
        refreshRanges();
        for (std::atomic<uint64_t>& n : g_counts) {
            n = 0;
        }
        g_samples = 0;
        g_generated = 0;
        g_unresolved = 0;
        g_asleep = 0;
    }
    struct sigaction action {};
    action.sa_sigaction = &onSample;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGPROF;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (sigaction(SIGPROF, &action, nullptr) != 0 ||
        timer_create(CLOCK_MONOTONIC, &event, &g_timer) != 0) {
        g_armed = false;
        return false;
    }
    const timespec period{static_cast<time_t>(periodUs / 1000000),
                          static_cast<long>(periodUs % 1000000) * 1000};
    const itimerspec every{period, period};
    if (timer_settime(g_timer, 0, &every, nullptr) != 0) {
        timer_delete(g_timer);
        g_armed = false;
        return false;
    }
    m_running = true;
    return true;
}

void CodeSampler::stop() {
    if (!m_running) {
        return;
    }
    m_running = false;
    timer_delete(g_timer);
    g_armed = false;
    // A signal already on its way finds the handler disarmed.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
}

CodeSampler::Counts CodeSampler::take() {
    const SignalBlock block;
    refreshRanges();
    Counts out{};
    for (uint32_t k = 0; k < NR_OWNERS; ++k) {
        out[k] = g_counts[k].exchange(0);
    }
    return out;
}

std::array<double, CodeSampler::NR_OWNERS> CodeSampler::split(const Counts& counts,
                                                              const double ms) {
    uint64_t total = 0;
    for (const uint64_t n : counts) {
        total += n;
    }
    std::array<double, NR_OWNERS> out{};
    for (uint32_t k = 0; k < NR_OWNERS; ++k) {
        out[k] = total > 0 ? ms * static_cast<double>(counts[k]) / static_cast<double>(total)
                           : (k == REST ? ms : 0.0);
    }
    return out;
}

uint64_t CodeSampler::samples() const {
    return g_samples.load();
}

uint64_t CodeSampler::generated() const {
    return g_generated.load();
}

uint64_t CodeSampler::unresolved() const {
    return g_unresolved.load();
}

uint64_t CodeSampler::asleep() const {
    return g_asleep.load();
}

} // namespace zqbench
