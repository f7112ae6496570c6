// The OpenGL device: its back buffer, reset, scenes, present, targets and resource creation.
// States and drawing are in gpu_gl_draw.cpp.
//
// The back buffer is an off-screen target of the asked size; present shows it on the window,
// stretched to the window's drawable size and flipped (targets keep their top row first, the
// window's framebuffer its bottom row). Without a window the picture goes into a target of
// the device's own, which getFrontBufferData reads.
#include "zq/platform/gpu/gpu_gl_internal.h"

#include "zq/platform/window/window_sdl2_internal.h"

#include <algorithm>
#include <cstring>

namespace zqp::gpu::gl {

namespace {

// Implements the OpenGL device's back buffer, reset, scene brackets, presentation, target binding
// and resource creation on top of a Context. init makes the helper framebuffers, vertex array,
// upload buffers and per-stage samplers, compiles the fixed shaders and then builds the back
// buffer and optional automatic depth buffer as renderbuffers through makeRenderbuffer, which
// reuses a spare one from the context when it can. Default-pool resources are tracked by weak
// pointers, and reset refuses while any of them, or the back or depth buffer, is still held
// outside the device. Creation calls bracket their GL work with glFailure, first to drop stale
// errors and then to turn new ones into a Result, and calls that rebind framebuffers or touch the
// scissor test set m_targetsDirty and m_rsDirty afterwards.
bool isBackBufferFormat(const Format f) {
    return f == Format::X8R8G8B8 || f == Format::A8R8G8B8 || f == Format::R5G6B5 ||
           f == Format::X1R5G5B5 || f == Format::A1R5G5B5;
}

// D24S8 carries stencil and attaches at the combined point; every other depth format attaches as
// depth only.
GLenum depthAttachmentOf(const Format f) {
    return f == Format::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// A count of 0 or 1 means no multisampling and always passes; above that the count must be in the
// adapter's list for colour or, with depth set, for depth-stencil. With a list of 8, 4, 2, a
// request for 4 passes and one for 3 fails.
bool sampleCountSupported(const MultiSample ms, const bool depth) {
    const auto samples = static_cast<int>(ms);
    if (samples <= 1) {
        return true;
    }
    const auto& counts = depth ? adapterFacts().depthSampleCounts : adapterFacts().sampleCounts;
    return std::find(counts.begin(), counts.end(), samples) != counts.end();
}

// OpenGL takes 0 for single-sampled storage, so a MultiSample of 1 becomes 0 as well.
GLsizei samplesOf(const MultiSample ms) {
    const auto samples = static_cast<GLsizei>(ms);
    return samples <= 1 ? 0 : samples;
}

// Drains every pending error; the result follows the last one read, so OutOfVideoMemory only when
// the final error was out of memory. Called before GL work just to empty the queue, and after it
// to report.
Result glFailure() {
    Result r = Result::Ok;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        r = e == GL_OUT_OF_MEMORY ? Result::OutOfVideoMemory : Result::Failed;
    }
    return r;
}

// A plain static cast: every Surface handed to this device is taken to be a GlSurface, and null
// stays null.
GlSurface* asGl(Surface* const s) {
    return static_cast<GlSurface*>(s);
}

// Clears a renderbuffer through a framebuffer of its own, whatever the state the device has set
// (write masks, scissor), and leaves that state and the bound framebuffer as they were.
void clearToZero(const FormatInfo& info, const GLuint renderbuffer) {
    // Saves the draw framebuffer binding, scissor enable and every write mask before they are
    // changed below, so the state the device has set is the same afterwards.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLint stencilMask = 0;
    GLint stencilBackMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencilBackMask);

    // A throwaway framebuffer, so the device's helper framebuffers keep their attachments.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Clears obey the scissor test and write masks, so both are opened up for the whole
    // renderbuffer.
    glDisable(GL_SCISSOR_TEST);
    if (info.depth) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFFFFFFFFu);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, depthAttachmentOf(info.format),
                                  GL_RENDERBUFFER, renderbuffer);
        if (info.format == Format::D24S8) {
            // One call sets depth 0 and stencil 0 together.
            glClearBufferfi(GL_DEPTH_STENCIL, 0, 0.0f, 0);
        } else {
            const GLfloat depth = 0.0f;
            glClearBufferfv(GL_DEPTH, 0, &depth);
        }
    } else {
        // The clear goes to draw buffer 0, which on a new framebuffer is colour attachment 0.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffer);
        const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, zero);
    }
    // Rebound before deletion, since deleting the bound framebuffer would fall back to the default
    // framebuffer instead of the saved one.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);

    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    // Front and back stencil masks are put back separately because they were read separately and
    // may differ.
    glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilMask));
    glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(stencilBackMask));
    if (scissor == GL_TRUE) {
        glEnable(GL_SCISSOR_TEST);
    }
}

// Makes a renderbuffer surface of the given size, format and sample count; 0 or 1 samples are
// stored single-sampled and described as MultiSample::None. The storage key of internal format,
// width, height and samples is set before the spare lookup, so a parked renderbuffer is reused
// only on an exact match; otherwise a new one is allocated and any allocation error is left for
// the caller's glFailure.
std::shared_ptr<GlSurface> makeRenderbuffer(const std::shared_ptr<Context>& context,
                                            const FormatInfo& info, const uint32_t width,
                                            const uint32_t height, const MultiSample ms,
                                            const uint32_t usageFlags) {
    SurfaceDesc desc;
    desc.format = info.format;
    desc.type = ResourceType::Surface;
    desc.usage = usageFlags;
    desc.pool = Pool::Default;
    desc.multiSampleType = samplesOf(ms) == 0 ? MultiSample::None : ms;
    desc.width = width;
    desc.height = height;
    auto s = std::make_shared<GlSurface>(context, GlSurface::Kind::Renderbuffer, desc);
    s->m_storage = {info.internalFormat, width, height, samplesOf(ms)};
    // A spare renderbuffer of a device that went (gpu_test.h) is cleared to what a new one
    // holds: zero in every channel, depth and stencil.
    if (context->takeSpareRenderbuffer(s->m_storage, s->m_renderbuffer)) {
        clearToZero(info, s->m_renderbuffer);
        return s;
    }
    glGenRenderbuffers(1, &s->m_renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->m_renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samplesOf(ms), info.internalFormat,
                                     static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // Unbound again so the renderbuffer binding is left at zero.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return s;
}

} // namespace

// The constant arrays hold four floats per register, all zero at start.
GlDevice::GlDevice(std::shared_ptr<Context> context, const uint32_t adapter, const DeviceType type,
                   const uint32_t behaviorFlags)
    : m_context(std::move(context)), m_adapter(adapter), m_type(type),
      m_behaviorFlags(behaviorFlags), m_vc(MAX_VERTEX_CONSTANTS * 4, 0.0f),
      m_pc(MAX_PIXEL_CONSTANTS * 4, 0.0f) {}

// Makes its context current first, since names can only be deleted in the context that owns them.
// Names still zero, as after an init that stopped early, are skipped or ignored by the glDelete
// calls.
GlDevice::~GlDevice() {
    m_context->makeCurrent();
    for (auto& [key, program] : m_programs) {
        if (program.name != 0) {
            glDeleteProgram(program.name);
        }
    }
    if (m_fixedVs != 0) {
        glDeleteShader(m_fixedVs);
    }
    if (m_fixedPs != 0) {
        glDeleteShader(m_fixedPs);
    }
    const GLuint framebuffers[] = {m_drawFbo, m_readFbo, m_resolveFbo};
    glDeleteFramebuffers(3, framebuffers);
    const GLuint renderbuffers[] = {m_resolveRb, m_frontRb};
    glDeleteRenderbuffers(2, renderbuffers);
    const GLuint buffers[] = {m_upVertexBuffer, m_upIndexBuffer};
    glDeleteBuffers(2, buffers);
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    glDeleteVertexArrays(1, &m_vao);
}

// Sets up what a device keeps for its life in the order later steps need: caps, tight pixel
// packing, helper framebuffers, a bound vertex array, upload buffers and samplers, then the fixed
// shaders, then the back buffer. Any GL error during setup gives NotAvailable; a back buffer
// failure returns its own result.
Result GlDevice::init(PresentParams& params) {
    m_caps = deviceCaps();
    // Rows are packed with no padding, so uploads and readbacks of widths that are not multiples
    // of four use tight arrays.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenFramebuffers(1, &m_drawFbo);
    glGenFramebuffers(1, &m_readFbo);
    glGenFramebuffers(1, &m_resolveFbo);
    glGenVertexArrays(1, &m_vao);
    // A core profile draws nothing without a bound vertex array, so this one stays bound for the
    // device's life.
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_upVertexBuffer);
    glGenBuffers(1, &m_upIndexBuffer);
    glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    // Each stage keeps its own sampler object; sampler states change the object itself.
    for (GLuint stage = 0; stage < m_samplers.size(); ++stage) {
        glBindSampler(stage, m_samplers[stage]);
    }
    // Targets keep their top row first, so the faces a caller calls clockwise are the ones
    // OpenGL sees counter-clockwise.
    glFrontFace(GL_CW);
    if (adapterFacts().clipControl) {
        // Clip-space depth then runs from 0 to 1; without clip control the default of -1 to 1
        // stays.
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    }
    m_fixedVs = compileFixedVertexShader(m_shaderLog);
    // The pixel shader is compiled only once the vertex shader has succeeded.
    m_fixedPs = m_fixedVs != 0 ? compileFixedPixelShader(m_shaderLog) : 0;
    if (m_fixedVs == 0 || m_fixedPs == 0 || glFailure() != Result::Ok) {
        return Result::NotAvailable;
    }
    const Result r = buildBackBuffer(params);
    if (r != Result::Ok) {
        return r;
    }
    applyWindowMode(params);
    resetStates();
    return Result::Ok;
}

// Validates the present parameters, makes the back buffer and automatic depth buffer, and writes
// the values actually used back into params and m_params.
Result GlDevice::buildBackBuffer(PresentParams& params) {
    Format format = params.backBufferFormat;
    // Unknown takes the desktop format, which is X8R8G8B8 when SDL video is down.
    if (format == Format::Unknown) {
        DisplayMode mode;
        currentDisplayMode(mode);
        format = mode.format;
    }
    const FormatInfo* const info = formatInfo(format);
    // More than three back buffers is refused, although a single renderbuffer is made whatever the
    // count says.
    if (!isBackBufferFormat(format) || info == nullptr || params.backBufferCount > 3) {
        return Result::InvalidCall;
    }
    // Full-screen needs a window to switch.
    if (!params.windowed && !m_context->hasWindow()) {
        return Result::InvalidCall;
    }
    uint32_t width = params.backBufferWidth;
    uint32_t height = params.backBufferHeight;
    // A zero side takes the drawable's side: asking 0 by 600 on a 1280 by 720 drawable gives 1280
    // by 600. Without a window the drawable is 0 by 0, so a zero side is refused below.
    if (width == 0 || height == 0) {
        int w = 0;
        int h = 0;
        m_context->drawableSize(w, h);
        width = width == 0 ? static_cast<uint32_t>(std::max(w, 0)) : width;
        height = height == 0 ? static_cast<uint32_t>(std::max(h, 0)) : height;
    }
    // Both sides must fit the driver's renderbuffer limit.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxSize) ||
        height > static_cast<uint32_t>(maxSize)) {
        return Result::InvalidCall;
    }
    const FormatInfo* depthInfo = nullptr;
    if (params.enableAutoDepthStencil) {
        depthInfo = formatInfo(params.autoDepthStencilFormat);
        if (depthInfo == nullptr || !depthInfo->depth) {
            return Result::InvalidCall;
        }
    }
    // Quality levels above zero are refused, and the sample count must suit the colour format and,
    // when used, the depth format.
    if (!sampleCountSupported(params.multiSampleType, false) ||
        (depthInfo != nullptr && !sampleCountSupported(params.multiSampleType, true)) ||
        params.multiSampleQuality > 0) {
        return Result::InvalidCall;
    }
    // Clears stale errors so the check after the allocations sees only theirs.
    glFailure();
    m_backBuffer = makeRenderbuffer(m_context, *info, width, height, params.multiSampleType,
                                    usage::RENDERTARGET);
    if (depthInfo != nullptr) {
        m_autoDepth = makeRenderbuffer(m_context, *depthInfo, width, height, params.multiSampleType,
                                       usage::DEPTHSTENCIL);
    }
    const Result r = glFailure();
    if (r != Result::Ok) {
        // Neither buffer is kept when either allocation failed.
        m_backBuffer.reset();
        m_autoDepth.reset();
        return r;
    }
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = format;
    // A count of 0 is reported as 1.
    params.backBufferCount = std::max(params.backBufferCount, 1u);
    m_params = params;
    const uint32_t interval = params.presentationInterval;
    // Immediate turns vsync off, INTERVAL_TWO waits two refreshes and every other value waits one;
    // this reaches the current context, which must be the device's.
    m_context->setSwapInterval(interval == present::INTERVAL_IMMEDIATE ? 0
                               : interval == present::INTERVAL_TWO     ? 2
                                                                       : 1);
    return Result::Ok;
}

// Does nothing without a window. Full-screen picks the SDL mode on display 0 closest to the back
// buffer size and refresh rate, and switches only if the window is not already full-screen;
// windowed leaves full-screen only if the window is in it.
void GlDevice::applyWindowMode(const PresentParams& params) {
    SDL_Window* const window = m_context->hasWindow() ? sdlWindow(m_context->window()) : nullptr;
    if (window == nullptr) {
        return;
    }
    const bool isFullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!params.windowed) {
        SDL_DisplayMode want{};
        want.format = SDL_PIXELFORMAT_RGB888;
        want.w = static_cast<int>(params.backBufferWidth);
        want.h = static_cast<int>(params.backBufferHeight);
        want.refresh_rate = static_cast<int>(params.fullScreenRefreshRate);
        SDL_DisplayMode closest{};
        // When SDL finds no close mode the window keeps its display mode but still goes
        // full-screen.
        if (SDL_GetClosestDisplayMode(0, &want, &closest) != nullptr) {
            SDL_SetWindowDisplayMode(window, &closest);
        }
        if (!isFullScreen) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        }
    } else if (isFullScreen) {
        SDL_SetWindowFullscreen(window, 0);
    }
}

// Holds only a weak reference, so tracking never keeps a resource alive; expired entries are
// pruned on each call so the list does not grow with dead ones. Always returns true.
bool GlDevice::trackDefault(const std::shared_ptr<void>& resource) {
    m_defaultResources.erase(std::remove_if(m_defaultResources.begin(), m_defaultResources.end(),
                                            [](const auto& w) { return w.expired(); }),
                             m_defaultResources.end());
    m_defaultResources.push_back(resource);
    return true;
}

// True while any default-pool resource made by this device is still owned somewhere.
bool GlDevice::defaultResourcesAlive() {
    return std::any_of(m_defaultResources.begin(), m_defaultResources.end(),
                       [](const auto& w) { return !w.expired(); });
}

Result GlDevice::getDeviceCaps(Caps& out) const {
    Result r = Result::Ok;
    // When forced reports true, its r is returned in place of the call.
    if (forced(test::Call::GetDeviceCaps, r)) {
        return r;
    }
    out = m_caps;
    return Result::Ok;
}

// Full-screen reports the mode built from the present parameters; windowed asks SDL for the
// desktop mode and gives NotAvailable when that fails.
Result GlDevice::getDisplayMode(DisplayMode& out) const {
    if (!m_params.windowed) {
        out = {m_params.backBufferWidth, m_params.backBufferHeight, m_params.fullScreenRefreshRate,
               m_params.backBufferFormat};
        return Result::Ok;
    }
    return currentDisplayMode(out) ? Result::Ok : Result::NotAvailable;
}

Result GlDevice::getCreationParameters(uint32_t& adapter, DeviceType& type,
                                       uint32_t& behaviorFlags) const {
    adapter = m_adapter;
    type = m_type;
    behaviorFlags = m_behaviorFlags;
    return Result::Ok;
}

// Only a forced result can make this anything but Ok.
Result GlDevice::testCooperativeLevel() {
    Result r = Result::Ok;
    if (forced(test::Call::TestCooperativeLevel, r)) {
        return r;
    }
    return Result::Ok;
}

// Drops the device's own bindings first so they do not count as outside holders; if anything else
// still holds a default-pool resource, the back buffer or the depth buffer, the reset fails with
// InvalidCall and the bindings stay dropped. Otherwise the old buffers go and the back buffer is
// built from the new parameters.
Result GlDevice::reset(PresentParams& params) {
    Result r = Result::Ok;
    if (forced(test::Call::Reset, r)) {
        return r;
    }
    m_context->makeCurrent();
    // The device lets go of everything it holds; what is still held elsewhere blocks the reset.
    m_renderTargets = {};
    m_depthStencil.reset();
    m_textures = {};
    m_streams = {};
    m_indices.reset();
    m_declaration.reset();
    m_vertexShader.reset();
    m_pixelShader.reset();
    m_inScene = false;
    // A use_count above 1 means a holder besides m_backBuffer or m_autoDepth itself.
    if (defaultResourcesAlive() || m_backBuffer.use_count() > 1 || m_autoDepth.use_count() > 1) {
        return Result::InvalidCall;
    }
    m_backBuffer.reset();
    m_autoDepth.reset();
    // The resolve renderbuffer is deleted so present makes it again at the new size; the front
    // renderbuffer is resized by present when needed.
    if (m_resolveRb != 0) {
        glDeleteRenderbuffers(1, &m_resolveRb);
        m_resolveRb = 0;
    }
    r = buildBackBuffer(params);
    if (r != Result::Ok) {
        return r;
    }
    applyWindowMode(params);
    resetStates();
    return Result::Ok;
}

// Copies the back buffer to the window, or without a window into the device's own front
// renderbuffer; a back buffer must exist. The scissor test is turned off because blits obey it.
Result GlDevice::present() {
    Result r = Result::Ok;
    if (forced(test::Call::Present, r)) {
        return r;
    }
    if (m_backBuffer == nullptr) {
        return Result::InvalidCall;
    }
    const SurfaceDesc& bb = m_backBuffer->desc();
    const auto w = static_cast<GLint>(bb.width);
    const auto h = static_cast<GLint>(bb.height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    m_backBuffer->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (bb.multiSampleType != MultiSample::None) {
        // A multisampled picture is resolved at its own size before it is stretched.
        if (m_resolveRb == 0 || m_resolveWidth != bb.width || m_resolveHeight != bb.height) {
            // Made on first use, and given new storage only when the back buffer size changes.
            if (m_resolveRb == 0) {
                glGenRenderbuffers(1, &m_resolveRb);
            }
            // A resolve keeps the format: only the stretch may convert.
            glBindRenderbuffer(GL_RENDERBUFFER, m_resolveRb);
            glRenderbufferStorage(GL_RENDERBUFFER, formatInfo(bb.format)->internalFormat, w, h);
            m_resolveWidth = bb.width;
            m_resolveHeight = bb.height;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_resolveRb);
        // A multisampled source can only be blitted at equal size, hence this 1:1 resolve before
        // any scaling.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
    }
    if (m_context->hasWindow()) {
        int dw = 0;
        int dh = 0;
        m_context->drawableSize(dw, dh);
        if (dw > 0 && dh > 0) {
            // Destination rows run from dh down to 0, which turns the picture over; a 640 by 480
            // back buffer on a 1280 by 960 drawable is stretched with linear filtering, while an
            // equal size copies with nearest.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // A single-buffered window is drawn straight into its front buffer.
            glDrawBuffer(m_context->isDoubleBuffered() ? GL_BACK : GL_FRONT);
            glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                              dw == w && dh == h ? GL_NEAREST : GL_LINEAR);
        }
        // Swaps even when the drawable is 0 by 0 and nothing was blitted.
        m_context->swap();
    } else {
        // The front renderbuffer is kept at the back buffer's size as RGBA8, which is what
        // getFrontBufferData reads.
        if (m_frontRb == 0 || m_frontWidth != bb.width || m_frontHeight != bb.height) {
            if (m_frontRb == 0) {
                glGenRenderbuffers(1, &m_frontRb);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, m_frontRb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            m_frontWidth = bb.width;
            m_frontHeight = bb.height;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_frontRb);
        // Copied without turning over: the front renderbuffer keeps the target's top row first.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Flushes so the copy is submitted even though there is no swap.
        glFlush();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The blits changed framebuffer bindings and the scissor test, so targets and render states
    // are marked to be applied again.
    m_targetsDirty = true;
    m_rsDirty = true;
    return Result::Ok;
}

// Only one back buffer exists, so any index other than 0 is refused.
Result GlDevice::getBackBuffer(const uint32_t index, std::shared_ptr<Surface>& out) {
    out.reset();
    Result r = Result::Ok;
    if (forced(test::Call::GetBackBuffer, r)) {
        return r;
    }
    if (index != 0 || m_backBuffer == nullptr) {
        return Result::InvalidCall;
    }
    out = m_backBuffer;
    return Result::Ok;
}

// NotAvailable here means no depth-stencil surface is bound.
Result GlDevice::getDepthStencilSurface(std::shared_ptr<Surface>& out) {
    out.reset();
    Result r = Result::Ok;
    if (forced(test::Call::GetDepthStencilSurface, r)) {
        return r;
    }
    if (m_depthStencil == nullptr) {
        return Result::NotAvailable;
    }
    out = m_depthStencil;
    return Result::Ok;
}

// Reads the last presented picture into a system-memory A8R8G8B8 surface whose size must equal the
// window's drawable or, without a window, the size of the last present; before any windowless
// present that size is 0 and the call is refused.
Result GlDevice::getFrontBufferData(Surface* const dest) {
    GlSurface* const d = asGl(dest);
    if (d == nullptr || d->kind() != GlSurface::Kind::SystemMemory ||
        d->desc().format != Format::A8R8G8B8) {
        return Result::InvalidCall;
    }
    int w = 0;
    int h = 0;
    if (m_context->hasWindow()) {
        m_context->drawableSize(w, h);
    } else {
        w = static_cast<int>(m_frontWidth);
        h = static_cast<int>(m_frontHeight);
    }
    if (w <= 0 || h <= 0 || d->desc().width != static_cast<uint32_t>(w) ||
        d->desc().height != static_cast<uint32_t>(h)) {
        return Result::InvalidCall;
    }
    const size_t pitch = static_cast<size_t>(w) * 4;
    std::vector<uint8_t>& out = d->memory();
    if (m_context->hasWindow()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(m_context->isDoubleBuffered() ? GL_FRONT : GL_BACK);
        // BGRA with the reversed 8-8-8-8 packing stores each pixel as a 32-bit value with alpha in
        // the top byte and blue in the bottom, the A8R8G8B8 layout.
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
        // The window's framebuffer keeps its bottom row first: turned over in place, a row at a
        // time, rather than through a second frame-sized buffer.
        std::vector<uint8_t> row(pitch);
        // Swaps row y with row h-1-y over the top half: with h = 5, rows 0 and 4 swap, 1 and 3
        // swap, and row 2 stays.
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* const top = out.data() + static_cast<size_t>(y) * pitch;
            uint8_t* const bottom = out.data() + static_cast<size_t>(h - 1 - y) * pitch;
            std::memcpy(row.data(), top, pitch);
            std::memcpy(top, bottom, pitch);
            std::memcpy(bottom, row.data(), pitch);
        }
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  m_frontRb);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glFailure();
}

// Copies a GPU colour surface into a system-memory surface of the same format and size; depth and
// compressed formats are refused. Rows are read as they lie, top row first, with no turning over.
Result GlDevice::getRenderTargetData(Surface* const renderTarget, Surface* const dest) {
    GlSurface* const src = asGl(renderTarget);
    GlSurface* const d = asGl(dest);
    if (src == nullptr || d == nullptr || d->kind() != GlSurface::Kind::SystemMemory ||
        src->kind() == GlSurface::Kind::SystemMemory || src->desc().format != d->desc().format ||
        src->desc().width != d->desc().width || src->desc().height != d->desc().height) {
        return Result::InvalidCall;
    }
    const FormatInfo* const info = formatInfo(src->desc().format);
    if (info == nullptr || info->depth || info->compressed) {
        return Result::InvalidCall;
    }
    const auto w = static_cast<GLint>(src->desc().width);
    const auto h = static_cast<GLint>(src->desc().height);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    src->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    GLuint temporary = 0;
    // A multisampled source cannot be read directly, so it is resolved into a temporary
    // single-sampled renderbuffer, deleted once read.
    if (src->desc().multiSampleType != MultiSample::None) {
        glGenRenderbuffers(1, &temporary);
        glBindRenderbuffer(GL_RENDERBUFFER, temporary);
        glRenderbufferStorage(GL_RENDERBUFFER, info->internalFormat, w, h);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  temporary);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo);
    }
    // Reads in the format's own upload format and type, so the bytes land in the surface's layout.
    glReadPixels(0, 0, w, h, info->uploadFormat, info->uploadType, d->memory().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (temporary != 0) {
        glDeleteRenderbuffers(1, &temporary);
    }
    m_targetsDirty = true;
    m_rsDirty = true;
    return glFailure();
}

// Blits a rectangle between two different GPU surfaces, scaling to the destination rectangle; both
// must be colour or both depth. A null rectangle means the whole surface.
Result GlDevice::stretchRect(Surface* const src, const Rect* const srcRect, Surface* const dst,
                             const Rect* const dstRect, const TexFilter filter) {
    GlSurface* const s = asGl(src);
    GlSurface* const d = asGl(dst);
    if (s == nullptr || d == nullptr || s == d || s->kind() == GlSurface::Kind::SystemMemory ||
        d->kind() == GlSurface::Kind::SystemMemory) {
        return Result::InvalidCall;
    }
    const FormatInfo* const si = formatInfo(s->desc().format);
    const FormatInfo* const di = formatInfo(d->desc().format);
    if (si == nullptr || di == nullptr || si->depth != di->depth) {
        return Result::InvalidCall;
    }
    const auto whole = [](const SurfaceDesc& desc) {
        return Rect{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    };
    const Rect sr = srcRect != nullptr ? *srcRect : whole(s->desc());
    const Rect dr = dstRect != nullptr ? *dstRect : whole(d->desc());
    // A rectangle must be non-empty and lie within its surface: {0, 0, 0, 10} fails as empty, and
    // a right edge of 641 on a 640-wide surface falls outside.
    const auto inside = [](const Rect& r, const SurfaceDesc& desc) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<int32_t>(desc.width) &&
               r.bottom <= static_cast<int32_t>(desc.height);
    };
    if (!inside(sr, s->desc()) || !inside(dr, d->desc())) {
        return Result::InvalidCall;
    }
    const GLenum attachment =
        si->depth ? depthAttachmentOf(s->desc().format) : GL_COLOR_ATTACHMENT0;
    const GLenum dAttachment =
        di->depth ? depthAttachmentOf(d->desc().format) : GL_COLOR_ATTACHMENT0;
    // The mask follows the source; the depth check above makes the destination agree.
    const GLbitfield mask = si->depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    s->attach(GL_READ_FRAMEBUFFER, attachment);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
    d->attach(GL_DRAW_FRAMEBUFFER, dAttachment);
    glReadBuffer(si->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glDrawBuffer(di->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    // Depth can only be blitted with nearest filtering, so linear is granted only for colour.
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                      mask, filter == TEXFILTER_LINEAR && !si->depth ? GL_LINEAR : GL_NEAREST);
    // Leave the helper framebuffers empty so that a later blit finds no stale attachment.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, dAttachment, GL_RENDERBUFFER, 0);
    // Both kinds of attachment are removed because either surface may be a renderbuffer or a
    // texture.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, dAttachment, GL_TEXTURE_2D, 0, 0);
    // The draw buffer is put back for the next use of this framebuffer as a colour target.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_targetsDirty = true;
    m_rsDirty = true;
    return glFailure();
}

// Only marks the scene open; nothing is drawn or flushed. A second begin without an end is
// refused.
Result GlDevice::beginScene() {
    Result r = Result::Ok;
    if (forced(test::Call::BeginScene, r)) {
        return r;
    }
    if (m_inScene) {
        return Result::InvalidCall;
    }
    m_inScene = true;
    return Result::Ok;
}

// Ending a scene that was not begun is refused.
Result GlDevice::endScene() {
    if (!m_inScene) {
        return Result::InvalidCall;
    }
    m_inScene = false;
    return Result::Ok;
}

// Binds a colour target at index. An index beyond the supported count is accepted only to unbind a
// slot that exists, and then changes nothing; a null surface at a supported index is refused. The
// surface must have a non-depth format and render-target usage.
Result GlDevice::setRenderTarget(const uint32_t index, Surface* const surface) {
    if (index >= m_caps.numSimultaneousRTs) {
        return surface == nullptr && index < m_renderTargets.size() ? Result::Ok
                                                                    : Result::InvalidCall;
    }
    GlSurface* const s = asGl(surface);
    if (s == nullptr) {
        return Result::InvalidCall;
    }
    const FormatInfo* const info = formatInfo(s->desc().format);
    if (info == nullptr || info->depth || (s->desc().usage & usage::RENDERTARGET) == 0) {
        return Result::InvalidCall;
    }
    // shared_from_this takes a share in the caller's surface, so it stays alive while bound.
    m_renderTargets[index] = s->shared_from_this();
    // A new target 0 brings the viewport and the scissor rectangle to its whole size.
    m_viewport = {0, 0, s->desc().width, s->desc().height, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(s->desc().width),
                 static_cast<int32_t>(s->desc().height)};
    m_targetsDirty = true;
    m_rsDirty = true;
    return Result::Ok;
}

Result GlDevice::getRenderTarget(const uint32_t index, std::shared_ptr<Surface>& out) {
    out.reset();
    if (index >= m_renderTargets.size()) {
        return Result::InvalidCall;
    }
    if (m_renderTargets[index] == nullptr) {
        return Result::NotAvailable;
    }
    out = m_renderTargets[index];
    return Result::Ok;
}

// A null surface unbinds depth-stencil; any other must have a depth format.
Result GlDevice::setDepthStencilSurface(Surface* const surface) {
    GlSurface* const s = asGl(surface);
    if (s == nullptr) {
        m_depthStencil.reset();
    } else {
        const FormatInfo* const info = formatInfo(s->desc().format);
        if (info == nullptr || !info->depth) {
            return Result::InvalidCall;
        }
        m_depthStencil = s->shared_from_this();
    }
    m_targetsDirty = true;
    return Result::Ok;
}

// Validates and creates a 2D texture. Render-target and depth-stencil usage need the default pool;
// a depth format must have depth-stencil usage, render-target usage needs a renderable colour
// format, and compressed formats need S3TC support and sides that are multiples of 4.
Result GlDevice::createTexture(const uint32_t width, const uint32_t height, uint32_t levels,
                               const uint32_t usageFlags, const Format format, const Pool pool,
                               std::shared_ptr<Texture>& out) {
    out.reset();
    Result r = Result::Ok;
    if (forced(test::Call::CreateTexture, r)) {
        return r;
    }
    if (formatRefused(format)) {
        return Result::NotAvailable;
    }
    const FormatInfo* const info = formatInfo(format);
    if (info == nullptr || info->internalFormat == 0 || width == 0 || height == 0 ||
        width > static_cast<uint32_t>(adapterFacts().maxTextureSize) ||
        height > static_cast<uint32_t>(adapterFacts().maxTextureSize)) {
        return Result::InvalidCall;
    }
    if (info->compressed && !adapterFacts().s3tc) {
        return Result::NotAvailable;
    }
    const bool rt = (usageFlags & usage::RENDERTARGET) != 0;
    const bool ds = (usageFlags & usage::DEPTHSTENCIL) != 0;
    if ((rt || ds) && pool != Pool::Default) {
        return Result::InvalidCall;
    }
    if ((rt && (!info->renderable || info->depth)) || (ds && !info->depth) ||
        (info->depth && !ds) || (info->compressed && (width % 4 != 0 || height % 4 != 0))) {
        return Result::InvalidCall;
    }
    // full counts the levels of a complete chain down to 1 by 1 by shifting the longer side until
    // it reaches zero: 256 stops at a shift of 9, and so does 300 by 20, so both get 9 levels.
    uint32_t full = 1;
    while ((std::max(width, height) >> full) != 0) {
        ++full;
    }
    // 0 asks for the full chain; a larger count is cut down to it.
    levels = levels == 0 ? full : std::min(levels, full);
    glFailure();
    auto texture =
        std::make_shared<GlTexture>(m_context, *info, width, height, levels, usageFlags, pool);
    r = glFailure();
    if (r != Result::Ok) {
        return r;
    }
    // Only default-pool textures hold up a reset.
    if (pool == Pool::Default) {
        trackDefault(texture);
    }
    out = std::move(texture);
    return Result::Ok;
}

// Makes a colour renderbuffer; the lockable flag is ignored. Renderbuffers always belong to the
// default pool and are always tracked.
Result GlDevice::createRenderTarget(const uint32_t width, const uint32_t height,
                                    const Format format, const MultiSample multiSample,
                                    const uint32_t quality, bool, std::shared_ptr<Surface>& out) {
    out.reset();
    const FormatInfo* const info = formatInfo(format);
    if (info == nullptr || !info->renderable || info->depth || width == 0 || height == 0 ||
        quality > 0 || !sampleCountSupported(multiSample, false)) {
        return Result::InvalidCall;
    }
    glFailure();
    auto s = makeRenderbuffer(m_context, *info, width, height, multiSample, usage::RENDERTARGET);
    const Result r = glFailure();
    if (r != Result::Ok) {
        return r;
    }
    trackDefault(s);
    out = std::move(s);
    return Result::Ok;
}

// Same as createRenderTarget for depth formats, checked against the adapter's depth-stencil sample
// counts.
Result GlDevice::createDepthStencilSurface(const uint32_t width, const uint32_t height,
                                           const Format format, const MultiSample multiSample,
                                           const uint32_t quality, bool,
                                           std::shared_ptr<Surface>& out) {
    out.reset();
    Result r = Result::Ok;
    if (forced(test::Call::CreateDepthStencilSurface, r)) {
        return r;
    }
    const FormatInfo* const info = formatInfo(format);
    if (info == nullptr || !info->depth || width == 0 || height == 0 || quality > 0 ||
        !sampleCountSupported(multiSample, true)) {
        return Result::InvalidCall;
    }
    glFailure();
    auto s = makeRenderbuffer(m_context, *info, width, height, multiSample, usage::DEPTHSTENCIL);
    r = glFailure();
    if (r != Result::Ok) {
        return r;
    }
    trackDefault(s);
    out = std::move(s);
    return Result::Ok;
}

// Makes a system-memory surface whatever the pool; the managed pool is refused and only the
// default pool is tracked for reset.
Result GlDevice::createOffscreenPlainSurface(const uint32_t width, const uint32_t height,
                                             const Format format, const Pool pool,
                                             std::shared_ptr<Surface>& out) {
    out.reset();
    const FormatInfo* const info = formatInfo(format);
    if (info == nullptr || info->internalFormat == 0 || info->depth || width == 0 || height == 0 ||
        pool == Pool::Managed) {
        return Result::InvalidCall;
    }
    SurfaceDesc desc;
    desc.format = format;
    desc.pool = pool;
    desc.width = width;
    desc.height = height;
    auto s = std::make_shared<GlSurface>(m_context, GlSurface::Kind::SystemMemory, desc);
    if (pool == Pool::Default) {
        trackDefault(s);
    }
    out = std::move(s);
    return Result::Ok;
}

// Zero length is refused; the buffer's allocation errors come back through glFailure.
Result GlDevice::createVertexBuffer(const uint32_t length, const uint32_t usageFlags,
                                    const Pool pool, std::shared_ptr<VertexBuffer>& out) {
    out.reset();
    if (length == 0) {
        return Result::InvalidCall;
    }
    glFailure();
    auto b = std::make_shared<GlVertexBuffer>(
        m_context, BufferDesc{length, usageFlags, pool, Format::Unknown});
    const Result r = glFailure();
    if (r != Result::Ok) {
        return r;
    }
    if (pool == Pool::Default) {
        trackDefault(b);
    }
    out = std::move(b);
    return Result::Ok;
}

Result GlDevice::createIndexBuffer(const uint32_t length, const uint32_t usageFlags,
                                   const Format format, const Pool pool,
                                   std::shared_ptr<IndexBuffer>& out) {
    out.reset();
    // Only 16- and 32-bit index formats are accepted.
    if (length == 0 || (format != Format::Index16 && format != Format::Index32)) {
        return Result::InvalidCall;
    }
    glFailure();
    auto b =
        std::make_shared<GlIndexBuffer>(m_context, BufferDesc{length, usageFlags, pool, format});
    const Result r = glFailure();
    if (r != Result::Ok) {
        return r;
    }
    if (pool == Pool::Default) {
        trackDefault(b);
    }
    out = std::move(b);
    return Result::Ok;
}

// Copies elements up to the entry whose stream is 0xFF, which is not copied. More than 64
// elements, an out-of-range stream, type or usage, or two entries with the same usage and usage
// index are refused.
Result GlDevice::createVertexDeclaration(const VertexElement* const elements,
                                         std::shared_ptr<VertexDeclaration>& out) {
    out.reset();
    if (elements == nullptr) {
        return Result::InvalidCall;
    }
    std::vector<VertexElement> list;
    for (const VertexElement* e = elements; e->stream != 0xFF; ++e) {
        if (list.size() >= 64 || e->stream >= MAX_STREAMS || e->type >= DECLTYPE_UNUSED ||
            e->usage > DECLUSAGE_SAMPLE) {
            return Result::InvalidCall;
        }
        for (const VertexElement& seen : list) {
            if (seen.usage == e->usage && seen.usageIndex == e->usageIndex) {
                return Result::InvalidCall;
            }
        }
        list.push_back(*e);
    }
    out = std::make_shared<GlVertexDeclaration>(std::move(list));
    return Result::Ok;
}

// A compile that yields name 0 is reported as InvalidCall, and m_shaderLog is handed to the
// compiler.
Result GlDevice::createVertexShader(const char* const source, std::shared_ptr<VertexShader>& out) {
    out.reset();
    const GLuint name = compileVertexShader(source, m_shaderLog);
    if (name == 0) {
        return Result::InvalidCall;
    }
    out = std::make_shared<GlVertexShader>(m_context, name);
    return Result::Ok;
}

// Same as the vertex shader: name 0 from the compiler gives InvalidCall.
Result GlDevice::createPixelShader(const char* const source, std::shared_ptr<PixelShader>& out) {
    out.reset();
    const GLuint name = compilePixelShader(source, m_shaderLog);
    if (name == 0) {
        return Result::InvalidCall;
    }
    out = std::make_shared<GlPixelShader>(m_context, name);
    return Result::Ok;
}

// A null out only asks whether the query type is supported; nothing is created.
Result GlDevice::createQuery(const QueryType type, std::shared_ptr<Query>* const out) {
    if (out != nullptr) {
        out->reset();
    }
    Result r = Result::Ok;
    if (forced(test::Call::CreateQuery, r)) {
        return r;
    }
    if (!isQueryTypeSupported(type)) {
        return Result::NotAvailable;
    }
    if (out != nullptr) {
        *out = std::make_shared<GlQuery>(m_context, type);
    }
    return Result::Ok;
}

} // namespace zqp::gpu::gl
