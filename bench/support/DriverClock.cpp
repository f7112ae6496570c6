/*
 * Times the OpenGL driver's work on one thread by overwriting libepoxy's dispatch pointers with
 * hooks that read the thread's processor clock around the driver's own function, adding each
 * call's time and count to a shared span by kind. install records the thread, measures the
 * timing's own cost by calling a no-op through the same guard, and only then installs the hooks.
 * take hands the span out and resets it. A depth counter keeps a hooked call made from inside
 * another from counting twice, and the swap is timed through timedSwap.
 */
#include "bench/support/DriverClock.h"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <type_traits>

namespace zqbench {

namespace {

// The installing thread's kernel id; while it is 0, isCounted answers false, so every hook only
// forwards its call.
pid_t g_thread = 0;

// Per-call costs found by install's calibration; driverMs takes calls times g_insideMs off a
// kind's time.
double g_insideMs = 0.0;
double g_outsideMs = 0.0;
// Written only by Timed on the counted thread; take copies it and resets it.
DriverClock::Span g_span;
// Nested hooked calls (a driver function calling another entry point) count once.
int g_depth = 0;

// For example, 2 s and 500000 ns read as 2000.5 ms.
double threadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Whether the calling thread is the installing one; each thread asks once, after the install.
bool isCounted() {
    if (g_thread == 0) {
        return false;
    }
    // Reached only once g_thread is set, and install never changes g_thread again, so the cached
    // answer stays right.
    thread_local const bool counted = gettid() == g_thread;
    return counted;
}

// Times a driver call on the installing thread.
class Timed {
public:
    // Whether a call is timed is fixed here: only the outermost hooked call on the counted thread.
    // The destructor tests the same flag, so depth always returns to 0.
    explicit Timed(const DriverClock::Kind kind) : m_kind(kind), m_on(g_depth == 0 && isCounted()) {
        if (m_on) {
            ++g_depth;
            // The depth is raised before the start is read and lowered after the end is read, so
            // only the clock reads themselves fall inside the measured time.
            m_start = threadMs();
        }
    }
    ~Timed() {
        if (m_on) {
            g_span.ms[m_kind] += threadMs() - m_start;
            ++g_span.calls[m_kind];
            --g_depth;
        }
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    DriverClock::Kind m_kind;
    bool m_on;
    double m_start = 0.0;
};

// The driver's function of an entry point, as the context's loader gives it (SDL's, which the
// device's context came from); null when there is none.
void* driverFunction(const char* const name) {
    using GetProc = void* (*)(const char*);
    // Looked up once, across every loaded object; when SDL's function is not found, no hook
    // installs.
    static const auto getProc =
        reinterpret_cast<GetProc>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress"));
    return getProc != nullptr ? getProc(name) : nullptr;
}

// The hook of one entry point: SLOT is epoxy's dispatch pointer, which the hook takes over; it
// calls the driver's function itself (epoxy's own first-call stub would call back through the
// slot).
template <auto* SLOT, DriverClock::Kind KIND, class Fn = std::remove_pointer_t<decltype(SLOT)>>
struct Hook;

// Splits the slot's pointer type into its return and argument types, so that call has the driver's
// exact signature and can be stored in the slot.
template <auto* SLOT, DriverClock::Kind KIND, class R, class... A>
struct Hook<SLOT, KIND, R (*)(A...)> {
    static inline R (*real)(A...) = nullptr;
    static R call(A... a) {
        // The guard lives across the whole call, including the computation of the return value.
        const Timed timed(KIND);
        return real(a...);
    }
    // When the loader has no function for the name, the slot is left to epoxy and that entry point
    // goes untimed.
    static void install(const char* const name) {
        real = reinterpret_cast<R (*)(A...)>(driverFunction(name));
        if (real != nullptr) {
            *SLOT = &call;
        }
    }
};

// For example, ZQ_HOOK(glClear, TARGET) becomes Hook<&epoxy_glClear,
// DriverClock::TARGET>::install("glClear").
#define ZQ_HOOK(name, kind) Hook<&epoxy_##name, DriverClock::kind>::install(#name)

// Each entry point goes to exactly one kind; an entry point not listed here keeps epoxy's dispatch
// and is never timed.
void installAll() {
    ZQ_HOOK(glDrawArrays, DRAW);
    ZQ_HOOK(glDrawElementsBaseVertex, DRAW);

    ZQ_HOOK(glBufferData, UPLOAD);
    ZQ_HOOK(glBufferSubData, UPLOAD);
    ZQ_HOOK(glTexImage2D, UPLOAD);
    ZQ_HOOK(glTexSubImage2D, UPLOAD);
    ZQ_HOOK(glCompressedTexImage2D, UPLOAD);
    ZQ_HOOK(glCompressedTexSubImage2D, UPLOAD);
    ZQ_HOOK(glTexStorage2D, UPLOAD);
    ZQ_HOOK(glGenerateMipmap, UPLOAD);

    ZQ_HOOK(glActiveTexture, STATE);
    ZQ_HOOK(glBindBuffer, STATE);
    ZQ_HOOK(glBindFramebuffer, STATE);
    ZQ_HOOK(glBindRenderbuffer, STATE);
    ZQ_HOOK(glBindSampler, STATE);
    ZQ_HOOK(glBindTexture, STATE);
    ZQ_HOOK(glBindVertexArray, STATE);
    ZQ_HOOK(glBlendColor, STATE);
    ZQ_HOOK(glBlendEquationSeparate, STATE);
    ZQ_HOOK(glBlendFuncSeparate, STATE);
    ZQ_HOOK(glClipControl, STATE);
    ZQ_HOOK(glColorMask, STATE);
    ZQ_HOOK(glCullFace, STATE);
    ZQ_HOOK(glDepthFunc, STATE);
    ZQ_HOOK(glDepthMask, STATE);
    ZQ_HOOK(glDepthRange, STATE);
    ZQ_HOOK(glDisable, STATE);
    ZQ_HOOK(glDisableVertexAttribArray, STATE);
    ZQ_HOOK(glDrawBuffer, STATE);
    ZQ_HOOK(glEnable, STATE);
    ZQ_HOOK(glEnableVertexAttribArray, STATE);
    ZQ_HOOK(glFrontFace, STATE);
    ZQ_HOOK(glPixelStorei, STATE);
    ZQ_HOOK(glPolygonMode, STATE);
    ZQ_HOOK(glPolygonOffset, STATE);
    ZQ_HOOK(glReadBuffer, STATE);
    ZQ_HOOK(glSamplerParameterf, STATE);
    ZQ_HOOK(glSamplerParameterfv, STATE);
    ZQ_HOOK(glSamplerParameteri, STATE);
    ZQ_HOOK(glScissor, STATE);
    ZQ_HOOK(glStencilFuncSeparate, STATE);
    ZQ_HOOK(glStencilMask, STATE);
    ZQ_HOOK(glStencilOpSeparate, STATE);
    ZQ_HOOK(glTexParameteri, STATE);
    ZQ_HOOK(glTexParameteriv, STATE);
    ZQ_HOOK(glUniform1i, STATE);
    ZQ_HOOK(glUniform4f, STATE);
    ZQ_HOOK(glUniform4fv, STATE);
    ZQ_HOOK(glUniform4i, STATE);
    ZQ_HOOK(glUniformMatrix4fv, STATE);
    ZQ_HOOK(glUseProgram, STATE);
    ZQ_HOOK(glVertexAttrib4f, STATE);
    ZQ_HOOK(glVertexAttribPointer, STATE);
    ZQ_HOOK(glViewport, STATE);
    ZQ_HOOK(glClearColor, STATE);
    ZQ_HOOK(glClearDepth, STATE);
    ZQ_HOOK(glClearStencil, STATE);

    ZQ_HOOK(glClear, TARGET);
    ZQ_HOOK(glBlitFramebuffer, TARGET);
    ZQ_HOOK(glReadPixels, TARGET);
    ZQ_HOOK(glGetTexImage, TARGET);
    ZQ_HOOK(glGetCompressedTexImage, TARGET);
    ZQ_HOOK(glFlush, TARGET);
    ZQ_HOOK(glFinish, TARGET);
    ZQ_HOOK(glFenceSync, TARGET);
    ZQ_HOOK(glClientWaitSync, TARGET);
    ZQ_HOOK(glDeleteSync, TARGET);

    ZQ_HOOK(glAttachShader, RESOURCE);
    ZQ_HOOK(glBeginQuery, RESOURCE);
    ZQ_HOOK(glEndQuery, RESOURCE);
    ZQ_HOOK(glQueryCounter, RESOURCE);
    ZQ_HOOK(glGetQueryObjectui64v, RESOURCE);
    ZQ_HOOK(glGetQueryObjectuiv, RESOURCE);
    ZQ_HOOK(glCheckFramebufferStatus, RESOURCE);
    ZQ_HOOK(glCompileShader, RESOURCE);
    ZQ_HOOK(glCreateProgram, RESOURCE);
    ZQ_HOOK(glCreateShader, RESOURCE);
    ZQ_HOOK(glDeleteBuffers, RESOURCE);
    ZQ_HOOK(glDeleteFramebuffers, RESOURCE);
    ZQ_HOOK(glDeleteProgram, RESOURCE);
    ZQ_HOOK(glDeleteQueries, RESOURCE);
    ZQ_HOOK(glDeleteRenderbuffers, RESOURCE);
    ZQ_HOOK(glDeleteSamplers, RESOURCE);
    ZQ_HOOK(glDeleteShader, RESOURCE);
    ZQ_HOOK(glDeleteTextures, RESOURCE);
    ZQ_HOOK(glDeleteVertexArrays, RESOURCE);
    ZQ_HOOK(glFramebufferRenderbuffer, RESOURCE);
    ZQ_HOOK(glFramebufferTexture2D, RESOURCE);
    ZQ_HOOK(glGenBuffers, RESOURCE);
    ZQ_HOOK(glGenFramebuffers, RESOURCE);
    ZQ_HOOK(glGenQueries, RESOURCE);
    ZQ_HOOK(glGenRenderbuffers, RESOURCE);
    ZQ_HOOK(glGenSamplers, RESOURCE);
    ZQ_HOOK(glGenTextures, RESOURCE);
    ZQ_HOOK(glGenVertexArrays, RESOURCE);
    ZQ_HOOK(glGetActiveUniform, RESOURCE);
    ZQ_HOOK(glGetError, RESOURCE);
    ZQ_HOOK(glGetFloatv, RESOURCE);
    ZQ_HOOK(glGetIntegerv, RESOURCE);
    ZQ_HOOK(glGetInternalformativ, RESOURCE);
    ZQ_HOOK(glGetProgramInfoLog, RESOURCE);
    ZQ_HOOK(glGetProgramiv, RESOURCE);
    ZQ_HOOK(glGetShaderInfoLog, RESOURCE);
    ZQ_HOOK(glGetShaderiv, RESOURCE);
    ZQ_HOOK(glGetString, RESOURCE);
    ZQ_HOOK(glGetUniformLocation, RESOURCE);
    ZQ_HOOK(glLinkProgram, RESOURCE);
    ZQ_HOOK(glRenderbufferStorage, RESOURCE);
    ZQ_HOOK(glRenderbufferStorageMultisample, RESOURCE);
    ZQ_HOOK(glShaderSource, RESOURCE);
}

// A call that does nothing, through a hook: the timing's own cost.
[[gnu::noinline]] void nothing(int* const p) {
    // The empty assembly takes p as an input and clobbers memory, so the compiler cannot drop the
    // call or its body and the calibration times a real call.
    asm volatile("" : : "r"(p) : "memory");
}

// Has Hook's shape, an indirect call through a static pointer under the same guard, so the
// calibration pays what a hooked entry point pays.
struct Empty {
    static inline void (*real)(int*) = &nothing;
    [[gnu::noinline]] static void call(int* const p) {
        const Timed timed(DriverClock::RESOURCE);
        real(p);
    }
};

} // namespace

double DriverClock::Span::total() const {
    double sum = 0.0;
    for (const double v : ms) {
        sum += v;
    }
    return sum;
}

uint64_t DriverClock::Span::totalCalls() const {
    uint64_t sum = 0;
    for (const uint64_t v : calls) {
        sum += v;
    }
    return sum;
}

// For example, 10 draws measured at 0.5 ms with an inside cost of 0.001 ms give 0.49 ms; nothing
// clamps the result at zero.
double DriverClock::Span::driverMs(const Kind kind) const {
    return ms[kind] - static_cast<double>(calls[kind]) * g_insideMs;
}

bool DriverClock::install() {
    if (g_thread != 0) {
        return false;
    }
    // Set before the calibration, so that Timed counts Empty's calls on this thread.
    g_thread = gettid();
    // The timing's cost: many hooked calls of nothing, the time they took against what their
    // spans measured; the best of a few rounds, so that a round the thread lost its core in
    // does not count.
    constexpr int CALLS = 4000;
    // Large starting values, so that the first round's figures win the minimum.
    double inside = 1e9;
    double outside = 1e9;
    for (int round = 0; round < 5; ++round) {
        int x = 0;
        // Reset every round, so that measured covers only this round's calls.
        g_span = Span{};
        const double start = threadMs();
        for (int i = 0; i < CALLS; ++i) {
            Empty::call(&x);
        }
        const double took = threadMs() - start;
        const double measured = g_span.total();
        inside = std::min(inside, measured / CALLS);
        // For example, 4000 calls that took 2.0 ms, of which the spans measured 1.2 ms, give
        // 0.0003 ms inside and 0.0002 ms outside.
        outside = std::min(outside, (took - measured) / CALLS);
    }
    // Drops the calibration's calls, counted as resources, before the first take.
    g_span = Span{};
    g_insideMs = inside;
    g_outsideMs = outside;
    // Hooks go in only after both costs are stored, so driverMs never sees them unset.
    installAll();
    return true;
}

// Only the counted thread writes the span, so taking it on that thread loses no call.
DriverClock::Span DriverClock::take() {
    const Span span = g_span;
    g_span = Span{};
    return span;
}

double DriverClock::insideCostMs() {
    return g_insideMs;
}

double DriverClock::outsideCostMs() {
    return g_outsideMs;
}

namespace detail {

// RTLD_NEXT searches past the object holding this code, so the lookup skips a definition in that
// object itself.
void timedSwap(SDL_Window* const window) {
    using Swap = void (*)(SDL_Window*);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    // Counted as the present only on the installing thread, and only when no hooked call is in
    // progress.
    const Timed timed(DriverClock::PRESENT);
    real(window);
}

} // namespace detail

} // namespace zqbench
