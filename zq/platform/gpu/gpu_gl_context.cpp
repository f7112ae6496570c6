// OpenGL contexts of the device: from the SDL window, or EGL surfaceless when there is no
// window; the adapter facts read once from a short-lived context; the display's modes.
#include "zq/platform/gpu/gpu_gl_internal.h"
#include "zq/platform/gpu/gpu_test.h"

#include "zq/platform/gpu/gpu_gl_surfaceless_internal.h"
#include "zq/platform/window/window_sdl2_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace zqp::gpu::gl {

namespace {

// Creates and switches the OpenGL 3.3 core contexts a device draws with: one made on the device's
// SDL window, or an EGL surfaceless one when there is no window. Adapter facts come from a probe
// that makes a throwaway hidden window and context (or a surfaceless one), reads limits and
// extensions, and makes current again whatever context was current before. While keeping contexts
// is switched on, a context that ends waits in a single global slot with its pools of spare
// buffers, renderbuffers and textures, and the next device made on a window takes it over with its
// state put back to OpenGL's defaults. Display modes are read for display 0 through SDL.
void setSdlContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

// A context made on a window and not in use, handed to the next device made on one: the
// adapter probe's, or a device's own when contexts are kept (gpu_test.h). A plain pointer, so
// that process exit leaves it alone.
SDL_GLContext g_keptContext = nullptr;

// Whatever context was current before a probe, so that it can be made current again.
struct SavedCurrent {
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext sdlContext = nullptr;
    EGLDisplay eglDisplay = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface eglDraw = EGL_NO_SURFACE;
    EGLSurface eglRead = EGL_NO_SURFACE;

    // Reads the SDL current window and context only while SDL video is up, so a process without it
    // touches no SDL state; the EGL context is always read, and its display and surfaces only when
    // one is current.
    SavedCurrent() {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            sdlWindow = SDL_GL_GetCurrentWindow();
            sdlContext = SDL_GL_GetCurrentContext();
        }
        eglContext = eglGetCurrentContext();
        if (eglContext != EGL_NO_CONTEXT) {
            eglDisplay = eglGetCurrentDisplay();
            eglDraw = eglGetCurrentSurface(EGL_DRAW);
            eglRead = eglGetCurrentSurface(EGL_READ);
        }
    }
    // The SDL context wins when both were current. When neither was, nothing is made current
    // again, and the thread is left with no context because the probe released its own before
    // this.
    void restore() const {
        if (sdlContext != nullptr) {
            SDL_GL_MakeCurrent(sdlWindow, sdlContext);
        } else if (eglContext != EGL_NO_CONTEXT) {
            eglMakeCurrent(eglDisplay, eglDraw, eglRead, eglContext);
        }
    }
};

// Asks the driver which sample counts the format supports as a renderbuffer. A count outside 1 to
// 64 gives an empty list, which makes every multisampled request for that format fail the device's
// sample-count check.
std::vector<int> sampleCountsOf(const GLenum internalFormat) {
    std::vector<int> counts;
    GLint n = 0;
    glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &n);
    if (n > 0 && n <= 64) {
        counts.resize(static_cast<size_t>(n));
        glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, n, counts.data());
    }
    return counts;
}

// Fills the facts from whatever context is current on this thread, so the caller must have made
// one current. Missing strings come back empty rather than null. Each feature flag takes either
// the core version that brought the feature or its extension; epoxy_gl_version gives ten times the
// major plus the minor, so 4.5 is 45.
void readFacts(AdapterFacts& f) {
    const auto text = [](const GLenum name) {
        const auto* const s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s != nullptr ? s : "");
    };
    f.vendor = text(GL_VENDOR);
    f.renderer = text(GL_RENDERER);
    f.version = text(GL_VERSION);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &f.maxTextureSize);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &f.max3dTextureSize);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &f.maxCubeSize);
    glGetIntegerv(GL_MAX_SAMPLES, &f.maxSamples);
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &f.maxVertexUniformVectors);
    glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_VECTORS, &f.maxFragmentUniformVectors);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &f.maxTextureUnits);
    glGetIntegerv(GL_MAX_CLIP_DISTANCES, &f.maxClipDistances);
    // Starts at 1 so that a driver that writes nothing still reports a point size of 1.
    GLfloat pointRange[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
    f.maxPointSize = pointRange[1];
    const int glVersion = epoxy_gl_version();
    f.clipControl = glVersion >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    f.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    f.anisotropic = glVersion >= 46 ||
                    epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                    epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    // The maximum anisotropy is queried only when the feature is present; otherwise the field
    // keeps the value the struct starts with.
    if (f.anisotropic) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &f.maxAnisotropy);
    }
    f.textureStorage = glVersion >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    f.clearTexture = glVersion >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
    if (glVersion >= 42 || epoxy_has_gl_extension("GL_ARB_internalformat_query")) {
        f.sampleCounts = sampleCountsOf(GL_RGBA8);
        f.depthSampleCounts = sampleCountsOf(GL_DEPTH24_STENCIL8);
    } else {
        // Without the format query every count from the maximum down to 2 is assumed, for colour
        // and depth alike: a maximum of 8 gives 8, 7, 6, 5, 4, 3, 2.
        for (int s = f.maxSamples; s >= 2; --s) {
            f.sampleCounts.push_back(s);
            f.depthSampleCounts.push_back(s);
        }
    }
    // Drains every error the queries raised, so none is left to be picked up by a later error
    // check on this context.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Only a 3.3 or newer context counts; an invalid result makes the probe try the surfaceless
    // path, and makes adapterFacts probe again on its next call.
    f.valid = glVersion >= 33;
}

// Tries a hidden 16 by 16 SDL window first, made with the same attributes as a device's context,
// and falls back to an EGL surfaceless context when SDL video is down or that context is missing
// or below 3.3. The context current before the call is current again after it.
AdapterFacts probe() {
    AdapterFacts facts;
    const SavedCurrent saved;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        setSdlContextAttributes();
        SDL_Window* const w =
            SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (w != nullptr) {
            const SDL_GLContext c = SDL_GL_CreateContext(w);
            if (c != nullptr) {
                readFacts(facts);
                // Releases the context from the window before the window is destroyed below; a
                // kept context outlives the window it was made on.
                SDL_GL_MakeCurrent(w, nullptr);
                // Made with the device's attributes: the first device made on a window takes
                // it rather than making a second one (a context costs the driver megabytes).
                if (facts.valid && g_keptContext == nullptr) {
                    g_keptContext = c;
                } else {
                    SDL_GL_DeleteContext(c);
                }
            }
            SDL_DestroyWindow(w);
        }
    }
    // Also reached when the window or the SDL context could not be made.
    if (!facts.valid) {
        const EGLContext c = createSurfacelessContext();
        if (c != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(surfacelessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, c) ==
                EGL_TRUE) {
                readFacts(facts);
            }
            // Released before it is destroyed, whether or not making it current succeeded.
            eglMakeCurrent(surfacelessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(surfacelessDisplay(), c);
        }
    }
    saved.restore();
    return facts;
}

// Maps an SDL pixel format onto the device's formats: the two named formats exactly, any other of
// 24 or more bits per pixel as X8R8G8B8, and anything smaller as Unknown. SDL_PIXELFORMAT_RGB888
// reports 24 bits and so becomes X8R8G8B8, while a 15-bit format becomes Unknown.
Format formatOfSdl(const uint32_t sdlFormat) {
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_ARGB8888:
        return Format::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return Format::R5G6B5;
    default:
        return SDL_BITSPERPIXEL(sdlFormat) >= 24 ? Format::X8R8G8B8 : Format::Unknown;
    }
}

// Whether a device that ends hands its context on (gpu_test.h).
std::atomic<bool> g_keepContexts{false};
// The spare buffers of the kept context, and their bytes, handed on with it.
Context::SpareBuffers g_keptSpareBuffers;
size_t g_keptSpareBytes = 0;
Context::SpareRenderbuffers g_keptSpareRenderbuffers;
Context::SpareTextures g_keptSpareTextures;
size_t g_keptSpareTextureBytes = 0;
// The most a context keeps in spare buffers: a program's runs of different scenes leave some
// sizes no later run asks for.
constexpr size_t SPARE_BUFFER_LIMIT = 64u << 20;
// The most renderbuffers a context keeps: a device's back buffer and depth, and a few targets.
constexpr size_t SPARE_RENDERBUFFER_LIMIT = 16;
// The most a context keeps in spare textures: a run's targets and the images of its scenes.
constexpr size_t SPARE_TEXTURE_LIMIT = 256u << 20;

// What the device relies on finding as a new context has it: the state OpenGL starts with.
void restoreDefaultState(const int width, const int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Every combined unit is reset, not only those a device is known to use, because the last
    // device may have bound any of them; on each unit only the 2D target and the sampler are
    // unbound.
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (GLint unit = 0; unit < units; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(static_cast<GLuint>(unit), 0);
    }
    // Unit 0 is left active, as in a new context.
    glActiveTexture(GL_TEXTURE0);
    for (const GLenum cap :
         {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
          GL_POLYGON_OFFSET_POINT, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        glDisable(cap);
    }
    // Multisampling and dithering are the capabilities OpenGL starts with enabled.
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // 0xFFFFFFFF makes every stencil bit writable, the starting value.
    glStencilMask(0xFFFFFFFFu);
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
    glStencilFuncSeparate(GL_FRONT_AND_BACK, GL_ALWAYS, 0, 0xFFFFFFFFu);
    glStencilOpSeparate(GL_FRONT_AND_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPolygonOffset(0.0f, 0.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    // Pack and unpack alignment go back to 4, the OpenGL default, although a device's init sets 1.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    // Viewport and scissor start at the window's drawable size, as a new context takes them from
    // its first surface.
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    // Only when clip control exists: a device may have switched depth to zero-to-one, and this is
    // OpenGL's starting clip control.
    if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
    // Errors from any of the calls above are dropped so the new device starts with none pending.
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

// Probes once and keeps the result in a static for the life of the process; while the facts stay
// invalid, because no usable context could be made, each call probes again.
const AdapterFacts& adapterFacts() {
    static AdapterFacts facts;
    if (!facts.valid) {
        facts = probe();
    }
    return facts;
}

// Reports display 0's desktop mode. Without SDL video it still succeeds, with zero size and rate
// and format X8R8G8B8, so a caller always gets a format; false only means SDL could not read the
// desktop mode. Negative values from SDL are clamped to zero, and a format that maps to Unknown is
// reported as X8R8G8B8.
bool currentDisplayMode(DisplayMode& out) {
    out = {};
    out.format = Format::X8R8G8B8;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return false;
    }
    out.width = static_cast<uint32_t>(std::max(mode.w, 0));
    out.height = static_cast<uint32_t>(std::max(mode.h, 0));
    out.refreshRate = static_cast<uint32_t>(std::max(mode.refresh_rate, 0));
    const Format f = formatOfSdl(mode.format);
    out.format = f == Format::Unknown ? Format::X8R8G8B8 : f;
    return true;
}

// Lists display 0's modes whose pixel format maps exactly to the asked format, in SDL's order,
// skipping modes SDL fails to read or that have no size. Every matching entry is kept as SDL gives
// it, so one size can appear at several refresh rates.
std::vector<DisplayMode> fullScreenModes(const Format format) {
    std::vector<DisplayMode> modes;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return modes;
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0 ||
            formatOfSdl(m.format) != format) {
            continue;
        }
        modes.push_back({static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                         static_cast<uint32_t>(std::max(m.refresh_rate, 0)), format});
    }
    // Drivers without a mode list (offscreen, some virtual displays) still have the desktop.
    DisplayMode desktop;
    // The desktop stands in only when its width is nonzero, which rules out the no-video case, and
    // its format is the one asked for.
    if (modes.empty() && currentDisplayMode(desktop) && desktop.width > 0 &&
        desktop.format == format) {
        modes.push_back(desktop);
    }
    return modes;
}

// Builds a context for a window, reusing the kept one when it can be made current on that window,
// or an EGL surfaceless context when window is null. Returns null when the window is not an OpenGL
// window, no context can be made, or the context is older than 3.3; dropping the half-built object
// then frees its context through the destructor.
std::shared_ptr<Context> Context::create(const WindowHandle window) {
    const auto c = std::make_shared<Context>();
    c->m_window = window;
    if (window != nullptr) {
        SDL_Window* const sdl = sdlWindow(window);
        if (sdl == nullptr || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0) {
            return nullptr;
        }
        // The kept context is taken only if it binds to this window; if binding fails it stays
        // kept and a new context is made instead.
        if (g_keptContext != nullptr && SDL_GL_MakeCurrent(sdl, g_keptContext) == 0) {
            c->m_sdlContext = g_keptContext;
            g_keptContext = nullptr;
            c->m_spareBuffers = std::move(g_keptSpareBuffers);
            c->m_spareBytes = std::exchange(g_keptSpareBytes, 0);
            // The moved-from containers are cleared explicitly, because a move leaves them valid
            // but unspecified; the byte counters are zeroed by the exchanges.
            g_keptSpareBuffers.clear();
            c->m_spareRenderbuffers = std::move(g_keptSpareRenderbuffers);
            g_keptSpareRenderbuffers.clear();
            c->m_spareTextures = std::move(g_keptSpareTextures);
            c->m_spareTextureBytes = std::exchange(g_keptSpareTextureBytes, 0);
            g_keptSpareTextures.clear();
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(sdl, &width, &height);
            // The last device left its own bindings and state; this puts back what a fresh context
            // has, sized to this window's drawable.
            restoreDefaultState(width, height);
        } else {
            setSdlContextAttributes();
            c->m_sdlContext = SDL_GL_CreateContext(sdl);
            if (c->m_sdlContext == nullptr) {
                return nullptr;
            }
        }
    } else {
        const EGLContext e = createSurfacelessContext();
        if (e == EGL_NO_CONTEXT) {
            return nullptr;
        }
        c->m_eglContext = e;
    }
    // Both paths need the context current before the version and buffer queries below.
    c->makeCurrent();
    if (epoxy_gl_version() < 33) {
        return nullptr;
    }
    // A surfaceless context has no default framebuffer to ask about, so it counts as
    // single-buffered.
    GLint doubleBuffered = 0;
    if (window != nullptr) {
        glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    }
    c->m_doubleBuffered = doubleBuffered != 0;
    return c;
}

// Releases the context from the thread if it is current, then either parks it with its spare pools
// in the single kept slot, while keeping is on and the slot is empty, or deletes it. The parked
// spare GL names stay valid because they belong to the parked context.
Context::~Context() {
    if (m_sdlContext != nullptr) {
        if (SDL_GL_GetCurrentContext() == m_sdlContext) {
            // Released through the thread's current window, which need not be this context's own
            // window.
            SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        }
        if (g_keepContexts.load() && g_keptContext == nullptr) {
            g_keptContext = m_sdlContext;
            g_keptSpareBuffers = std::move(m_spareBuffers);
            g_keptSpareBytes = m_spareBytes;
            g_keptSpareRenderbuffers = std::move(m_spareRenderbuffers);
            g_keptSpareTextures = std::move(m_spareTextures);
            g_keptSpareTextureBytes = m_spareTextureBytes;
        } else {
            SDL_GL_DeleteContext(m_sdlContext);
        }
    }
    // The EGL context is always destroyed; only SDL contexts are ever kept.
    if (m_eglContext != nullptr) {
        if (eglGetCurrentContext() == m_eglContext) {
            eglMakeCurrent(surfacelessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(surfacelessDisplay(), m_eglContext);
    }
}

// Makes this context current on the calling thread; a context with neither handle does nothing.
void Context::makeCurrent() const {
    if (m_sdlContext != nullptr) {
        SDL_GL_MakeCurrent(sdlWindow(m_window), m_sdlContext);
    } else if (m_eglContext != nullptr) {
        eglMakeCurrent(surfacelessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, m_eglContext);
    }
}

// Compares against this thread's current context, the SDL handle taking precedence.
bool Context::isCurrent() const {
    if (m_sdlContext != nullptr) {
        return SDL_GL_GetCurrentContext() == m_sdlContext;
    }
    return m_eglContext != nullptr && eglGetCurrentContext() == m_eglContext;
}

// Reports 0 by 0 for a surfaceless context or a window whose SDL window is not found.
void Context::drawableSize(int& width, int& height) const {
    width = 0;
    height = 0;
    SDL_Window* const sdl = m_window != nullptr ? sdlWindow(m_window) : nullptr;
    if (sdl != nullptr) {
        SDL_GL_GetDrawableSize(sdl, &width, &height);
    }
}

// Shows the window's back buffer; without a window there is nothing to swap.
void Context::swap() const {
    SDL_Window* const sdl = m_window != nullptr ? sdlWindow(m_window) : nullptr;
    if (sdl != nullptr) {
        SDL_GL_SwapWindow(sdl);
    }
}

// Parks a buffer object and its shadow copy for reuse instead of deleting it. Returns false,
// leaving the caller to free the buffer, for surfaceless contexts, while keeping is off, or when
// the shadow's bytes would take the pool past 64 MiB. The shadow is moved out of the caller only
// on success, and its size with the usage forms the lookup key.
bool Context::keepSpareBuffer(const GLuint name, const uint32_t usage,
                              std::vector<uint8_t>& shadow) {
    if (m_sdlContext == nullptr || !g_keepContexts.load() ||
        m_spareBytes + shadow.size() > SPARE_BUFFER_LIMIT) {
        return false;
    }
    m_spareBytes += shadow.size();
    const std::pair<uint32_t, uint32_t> key(static_cast<uint32_t>(shadow.size()), usage);
    m_spareBuffers.emplace(key, SpareBuffer{name, std::move(shadow)});
    return true;
}

// Hands back a parked buffer whose size and usage match exactly, with its shadow: a 4096-byte
// buffer does not serve a request for 4000. The pool's byte count drops by the returned shadow's
// size.
bool Context::takeSpareBuffer(const uint32_t size, const uint32_t usage, GLuint& name,
                              std::vector<uint8_t>& shadow) {
    const auto it = m_spareBuffers.find(std::pair<uint32_t, uint32_t>(size, usage));
    if (it == m_spareBuffers.end()) {
        return false;
    }
    name = it->second.name;
    shadow = std::move(it->second.shadow);
    m_spareBytes -= shadow.size();
    m_spareBuffers.erase(it);
    return true;
}

// Parks a renderbuffer under its storage; unlike buffers the limit here is a count, 16, not bytes.
bool Context::keepSpareRenderbuffer(const GLuint name, const RenderbufferStorage& storage) {
    if (m_sdlContext == nullptr || !g_keepContexts.load() ||
        m_spareRenderbuffers.size() >= SPARE_RENDERBUFFER_LIMIT) {
        return false;
    }
    m_spareRenderbuffers.emplace(storage, name);
    return true;
}

// Matches the whole storage, so internal format, width, height and samples must all be equal.
bool Context::takeSpareRenderbuffer(const RenderbufferStorage& storage, GLuint& name) {
    const auto it = m_spareRenderbuffers.find(storage);
    if (it == m_spareRenderbuffers.end()) {
        return false;
    }
    name = it->second;
    m_spareRenderbuffers.erase(it);
    return true;
}

// Besides the same context and keeping conditions as buffers, textures are parked only when the
// adapter can clear textures, and only while the bytes the callers report stay within 256 MiB.
bool Context::keepSpareTexture(const GLuint name, const TextureStorage& storage,
                               const size_t bytes) {
    if (m_sdlContext == nullptr || !g_keepContexts.load() || !adapterFacts().clearTexture ||
        m_spareTextureBytes + bytes > SPARE_TEXTURE_LIMIT) {
        return false;
    }
    m_spareTextureBytes += bytes;
    m_spareTextures.emplace(storage, SpareTexture{name, bytes});
    return true;
}

// Takes off the pool the byte count recorded when the texture was parked.
bool Context::takeSpareTexture(const TextureStorage& storage, GLuint& name) {
    const auto it = m_spareTextures.find(storage);
    if (it == m_spareTextures.end()) {
        return false;
    }
    name = it->second.name;
    m_spareTextureBytes -= it->second.bytes;
    m_spareTextures.erase(it);
    return true;
}

// Sets the interval of whichever SDL context is current, so this context must be current first;
// surfaceless contexts ignore it.
void Context::setSwapInterval(const int interval) const {
    if (m_sdlContext != nullptr) {
        SDL_GL_SetSwapInterval(interval);
    }
}

} // namespace zqp::gpu::gl

// Turning keeping off also deletes a context already kept and empties the kept buffer and
// renderbuffer lists; the GL objects named there are freed with the deleted context.
void zqp::gpu::test::keepContexts(const bool keep) {
    gl::g_keepContexts.store(keep);
    if (!keep && gl::g_keptContext != nullptr) {
        // Its spare buffers go with it.
        gl::g_keptSpareBuffers.clear();
        gl::g_keptSpareBytes = 0;
        gl::g_keptSpareRenderbuffers.clear();
        SDL_GL_DeleteContext(gl::g_keptContext);
        gl::g_keptContext = nullptr;
    }
}
