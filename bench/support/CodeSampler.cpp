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
constexpr int MAX_FRAMES = 48;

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
std::atomic<int64_t> g_lastNs{0};
std::atomic<int64_t> g_ns[CodeSampler::NR_OWNERS];
std::atomic<int64_t> g_handlerNs{0};
std::atomic<uint64_t> g_samples{0};
std::atomic<uint64_t> g_generated{0};
std::atomic<uint64_t> g_unresolved{0};

int64_t threadNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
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
    if (g_armed.load(std::memory_order_relaxed)) {
        const int64_t entry = threadNs();
        const auto* const uc = static_cast<const ucontext_t*>(context);
        const uintptr_t pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
        bool generated = false;
        CodeSampler::Owner owner = ownerOf(pc, generated);
        if (owner == CodeSampler::REST) {
            owner = callerOwner(pc);
            if (owner == CodeSampler::REST) {
                g_unresolved.fetch_add(1, std::memory_order_relaxed);
            }
        }
        if (generated) {
            g_generated.fetch_add(1, std::memory_order_relaxed);
        }
        g_ns[owner].fetch_add(entry - g_lastNs.load(std::memory_order_relaxed),
                              std::memory_order_relaxed);
        g_samples.fetch_add(1, std::memory_order_relaxed);
        const int64_t exit = threadNs();
        g_handlerNs.fetch_add(exit - entry, std::memory_order_relaxed);
        g_lastNs.store(exit, std::memory_order_relaxed);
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
        for (std::atomic<int64_t>& ns : g_ns) {
            ns = 0;
        }
        g_handlerNs = 0;
        g_samples = 0;
        g_generated = 0;
        g_unresolved = 0;
        g_lastNs = threadNs();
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
    const itimerspec spec{period, period};
    if (timer_settime(g_timer, 0, &spec, nullptr) != 0) {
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

CodeSampler::Shares CodeSampler::take() {
    const SignalBlock block;
    refreshRanges();
    const int64_t now = threadNs();
    const int64_t tail = now - g_lastNs.load();
    g_lastNs = now;
    int64_t ns[NR_OWNERS] = {};
    int64_t total = 0;
    for (uint32_t k = 0; k < NR_OWNERS; ++k) {
        ns[k] = g_ns[k].exchange(0);
        total += ns[k];
    }
    Shares out{};
    for (uint32_t k = 0; k < NR_OWNERS; ++k) {
        const double share = total > 0 ? static_cast<double>(ns[k]) / static_cast<double>(total)
                                       : (k == REST ? 1.0 : 0.0);
        out[k] = (static_cast<double>(ns[k]) + share * static_cast<double>(tail)) / 1e6;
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

double CodeSampler::handlerMs() const {
    return static_cast<double>(g_handlerNs.load()) / 1e6;
}

} // namespace zqbench
