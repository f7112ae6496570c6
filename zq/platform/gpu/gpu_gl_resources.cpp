// Resources of the OpenGL device: the format table, surfaces, textures, vertex and index
// buffers, vertex declarations, shader stages and queries.
//
// Resource work binds on texture unit 31 and the copy buffer targets only, so it never
// disturbs the stage bindings and the vertex array state the device keeps for drawing.
#include "zq/platform/gpu/gpu_gl_internal.h"
#include "zq/platform/gpu/gpu_texture_write.h"

#include <algorithm>
#include <cstring>

namespace zqp::gpu::gl {

namespace {

// Texture unit that the texture paths below select before binding. After each bind they bind 0
// again on this unit, so resource work leaves no texture bound where drawing would see it.
constexpr GLenum SCRATCH_UNIT = GL_TEXTURE31;

// Searched front to back by formatInfo. Each entry gives the format, GL internal format, upload
// format and type, bytes per pixel, and compressed and depth flags, and may add a sampling
// swizzle. For the block formats the byte count is per 4x4 block: 8 for Dxt1 and 16 for Dxt3 and
// Dxt5. For example, X8R8G8B8 samples alpha as GL_ONE whatever byte is stored, A8 moves red into
// alpha and zeros the colour, and L8 copies red into all three colour channels.
const FormatInfo FORMATS[] = {
    {Format::A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false, false, true},
    {Format::X8R8G8B8,
     GL_RGBA8,
     GL_BGRA,
     GL_UNSIGNED_INT_8_8_8_8_REV,
     4,
     false,
     false,
     true,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {Format::A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, true},
    {Format::X8B8G8R8,
     GL_RGBA8,
     GL_RGBA,
     GL_UNSIGNED_BYTE,
     4,
     false,
     false,
     true,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {Format::R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, false, false, false},
    {Format::R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, false, true},
    {Format::X1R5G5B5,
     GL_RGB5_A1,
     GL_BGRA,
     GL_UNSIGNED_SHORT_1_5_5_5_REV,
     2,
     false,
     false,
     true,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {Format::A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false, false, true},
    {Format::A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false, false, true},
    {Format::A8,
     GL_R8,
     GL_RED,
     GL_UNSIGNED_BYTE,
     1,
     false,
     false,
     false,
     {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {Format::L8,
     GL_R8,
     GL_RED,
     GL_UNSIGNED_BYTE,
     1,
     false,
     false,
     false,
     {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {Format::A8L8,
     GL_RG8,
     GL_RG,
     GL_UNSIGNED_BYTE,
     2,
     false,
     false,
     false,
     {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    {Format::R16F,
     GL_R16F,
     GL_RED,
     GL_HALF_FLOAT,
     2,
     false,
     false,
     true,
     {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {Format::R32F,
     GL_R32F,
     GL_RED,
     GL_FLOAT,
     4,
     false,
     false,
     true,
     {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {Format::A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, false, true},
    {Format::A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, false, true},
    {Format::D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false, true,
     true},
    {Format::D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, false, true,
     true},
    {Format::D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false, true,
     true},
    {Format::Dxt1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true, false, false},
    {Format::Dxt3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true, false, false},
    {Format::Dxt5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true, false, false},
    // Index formats exist for buffers only.
    {Format::Index16, 0, 0, 0, 2, false, false, false},
    {Format::Index32, 0, 0, 0, 4, false, false, false},
};

// Ids shared by vertex declarations and shaders; the first one handed out is 1.
uint32_t g_nextId = 1;
// Filled by GlShader's destructor and emptied only by takeDeadShaderIds.
std::vector<uint32_t> g_deadShaderIds;

} // namespace

// Returns nullptr for a format not in the table. Surfaces then get no memory and refuse to lock.
const FormatInfo* formatInfo(const Format format) {
    for (const FormatInfo& f : FORMATS) {
        if (f.format == format) {
            return &f;
        }
    }
    return nullptr;
}

// Block formats round the width up to whole 4-pixel blocks, at least one. Width 10 in Dxt5 is
// (10+3)/4 = 3 blocks, times 16 bytes = 48; width 1 is still one block. Plain formats multiply:
// width 10 in A8R8G8B8 is 40 bytes.
uint32_t rowPitch(const FormatInfo& info, const uint32_t width) {
    return info.compressed ? std::max(1u, (width + 3) / 4) * info.bytesPerPixel
                           : width * info.bytesPerPixel;
}

// Block formats count rows of blocks: a 10x6 Dxt1 level has 3 blocks of 8 bytes per row and
// (6+3)/4 = 2 block rows, so 48 bytes.
uint32_t levelSize(const FormatInfo& info, const uint32_t width, const uint32_t height) {
    const uint32_t rows = info.compressed ? std::max(1u, (height + 3) / 4) : height;
    return rowPitch(info, width) * rows;
}

// Post-increment hands out the current value and then advances it: 1, then 2, and so on.
uint32_t nextObjectId() {
    return g_nextId++;
}

// The swap moves the whole list out and leaves the global empty, so each id is returned by exactly
// one call.
std::vector<uint32_t> takeDeadShaderIds() {
    std::vector<uint32_t> ids;
    ids.swap(g_deadShaderIds);
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Surfaces

GlSurface::GlSurface(std::shared_ptr<Context> context, const Kind kind, const SurfaceDesc& desc)
    : m_context(std::move(context)), m_kind(kind), m_desc(desc) {
    // Only system-memory surfaces own bytes. Texture-level surfaces lock through their texture,
    // and renderbuffer surfaces cannot be locked.
    if (kind == Kind::SystemMemory) {
        const FormatInfo* const info = formatInfo(desc.format);
        // An unknown format gives size 0. A 256x256 A8R8G8B8 surface gives 262144 bytes.
        const size_t size = info != nullptr ? levelSize(*info, desc.width, desc.height) : 0;
        // A surface of a device that went (gpu_test.h) is cleared to what a new one holds.
        GLuint none = 0;
        // The GL name slot of the spare buffer lands in the local none, which this surface does
        // not keep; only the byte vector is used.
        if (size != 0 && size <= UINT32_MAX &&
            m_context->takeSpareBuffer(static_cast<uint32_t>(size), Context::SYSTEM_MEMORY_USE,
                                       none, m_memory)) {
            // Reused memory still holds its last owner's bytes, so it is zeroed to match what
            // resize gives a fresh vector.
            std::fill(m_memory.begin(), m_memory.end(), uint8_t{0});
        } else {
            // Also reached when no spare is taken or the size is 0; growing an empty vector fills
            // it with zeros.
            m_memory.resize(size);
        }
    }
}

GlSurface::~GlSurface() {
    // The renderbuffer is offered to the context with its storage description and is deleted only
    // when the context declines it.
    if (m_renderbuffer != 0 && !m_context->keepSpareRenderbuffer(m_renderbuffer, m_storage)) {
        glDeleteRenderbuffers(1, &m_renderbuffer);
    }
    // The system-memory bytes go back to the context's spare pool under name 0, the same use key
    // the constructor takes them with.
    if (m_kind == Kind::SystemMemory && !m_memory.empty() && m_memory.size() <= UINT32_MAX) {
        m_context->keepSpareBuffer(0, Context::SYSTEM_MEMORY_USE, m_memory);
    }
}

Result GlSurface::getDesc(SurfaceDesc& out) const {
    Result r = Result::Ok;
    // forced can replace this call's result; when it does, out is left untouched.
    if (forced(test::Call::SurfaceGetDesc, r)) {
        return r;
    }
    out = m_desc;
    return Result::Ok;
}

GLuint GlSurface::textureName() const {
    // Surfaces not made from a texture level report name 0.
    return m_texture != nullptr ? m_texture->name() : 0;
}

Result GlSurface::lockRect(LockedRect& out, const Rect* const rect, const uint32_t flags) {
    // Cleared first, so every failing path leaves null bits and pitch 0.
    out = {};
    switch (m_kind) {
    case Kind::TextureLevel:
        // Forwarded to the texture's lock of the level this surface was made for; the texture
        // keeps that lock state, not this surface.
        return m_texture->lockRect(m_level, out, rect, flags);
    case Kind::Renderbuffer:
        return Result::InvalidCall;
    case Kind::SystemMemory:
        break;
    }
    const FormatInfo* const info = formatInfo(m_desc.format);
    // One lock at a time: a second lockRect before unlockRect fails.
    if (m_locked || info == nullptr) {
        return Result::InvalidCall;
    }
    // The pitch is always that of a full surface row, even with a rect, so the caller steps
    // between rows of the rect by this pitch.
    const uint32_t pitch = rowPitch(*info, m_desc.width);
    size_t offset = 0;
    if (rect != nullptr) {
        // The rect must be non-empty and within bounds; right and bottom are exclusive, so right
        // may equal the width.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(m_desc.width) ||
            rect->bottom > static_cast<int32_t>(m_desc.height) || rect->left >= rect->right ||
            rect->top >= rect->bottom) {
            return Result::InvalidCall;
        }
        // Block formats address whole blocks. For a 16-wide Dxt1 surface the pitch is 4 blocks x 8
        // = 32; top 8 and left 4 give 2x32 + 1x8 = 72. For a 10-wide A8R8G8B8 surface, top 2 and
        // left 3 give 2x40 + 3x4 = 92.
        const uint32_t block = info->compressed ? 4 : 1;
        offset = static_cast<size_t>(rect->top / block) * pitch +
                 static_cast<size_t>(rect->left / block) * info->bytesPerPixel;
    }
    // A system-memory lock touches no GL object; the caller's writes stay in m_memory.
    m_locked = true;
    out.pitch = static_cast<int32_t>(pitch);
    out.bits = m_memory.data() + offset;
    return Result::Ok;
}

Result GlSurface::unlockRect() {
    // Texture-level surfaces unlock through the texture, which is where the upload happens. A
    // renderbuffer surface is never locked, so it falls through to InvalidCall.
    if (m_kind == Kind::TextureLevel) {
        return m_texture->unlockRect(m_level);
    }
    if (!m_locked) {
        return Result::InvalidCall;
    }
    m_locked = false;
    return Result::Ok;
}

// The caller has bound a framebuffer to target. A system-memory surface attaches nothing.
void GlSurface::attach(const GLenum target, const GLenum attachment) const {
    if (m_kind == Kind::Renderbuffer) {
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, m_renderbuffer);
    } else if (m_kind == Kind::TextureLevel) {
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, m_texture->name(),
                               static_cast<GLint>(m_level));
    }
}

// ---------------------------------------------------------------------------------------------
// Textures

GlTexture::GlTexture(std::shared_ptr<Context> context, const FormatInfo& info, const uint32_t width,
                     const uint32_t height, const uint32_t levels, const uint32_t usageFlags,
                     const Pool pool)
    : m_context(std::move(context)), m_info(info), m_width(width), m_height(height),
      m_levels(levels), m_usage(usageFlags), m_pool(pool), m_locks(levels) {
    // Selected before any bind below, so the new texture is bound only on the scratch unit.
    glActiveTexture(SCRATCH_UNIT);
    // 32-bit BGRA pixels of a texture that is only sampled take the unsized base format, which
    // lets the driver store them in the order they are uploaded in: with the sized one, some
    // drivers store RGBA and swap every texel of every upload.
    const bool target = (usageFlags & (usage::RENDERTARGET | usage::DEPTHSTENCIL)) != 0;
    // Only A8R8G8B8 and X8R8G8B8 match this upload format and type, and only when not used as a
    // target. Render and depth targets keep the sized format from the table.
    const GLint internal =
        !target && info.uploadFormat == GL_BGRA && info.uploadType == GL_UNSIGNED_INT_8_8_8_8_REV
            ? GL_RGBA
            : static_cast<GLint>(info.internalFormat);
    // Block formats never come from the spare pool, and the destructor never returns them to it.
    if (!info.compressed) {
        // The key a spare must match exactly: internal format, format, size and level count.
        m_storage = {internal, info.format, width, height, levels};
        // A spare texture of the same storage (gpu_test.h) is cleared to what a new one holds.
        if (m_context->takeSpareTexture(m_storage, m_name)) {
            for (uint32_t level = 0; level < levels; ++level) {
                // A null data pointer clears the level to zeros, which is what a freshly made
                // texture holds.
                glClearTexImage(m_name, static_cast<GLint>(level), info.uploadFormat,
                                info.uploadType, nullptr);
            }
            // The name comes from the pool, so no texture is generated and nothing is bound.
            return;
        }
    }
    glGenTextures(1, &m_name);
    glBindTexture(GL_TEXTURE_2D, m_name);
    // Base and max level limit sampling to the allocated levels, so a short chain is still
    // complete. 256x256 with 3 levels gives max level 2 and sizes 256, 128 and 64.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle.data());
    // Without texture storage, block levels are made one by one from zero-filled data, because a
    // compressed upload needs a data size.
    if (info.compressed && adapterFacts().textureStorage) {
        // Block formats are reserved in one call, with no zero-filled copy of every level.
        glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels), info.internalFormat,
                       static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    } else {
        for (uint32_t level = 0; level < levels; ++level) {
            // Each level halves and rounds down, never below 1: a width of 100 gives 100, 50, 25,
            // 12 and so on.
            const auto w = static_cast<GLsizei>(levelWidth(level));
            const auto h = static_cast<GLsizei>(levelHeight(level));
            if (info.compressed) {
                // Even a 1x1 Dxt1 level takes one whole block of 8 bytes.
                const std::vector<uint8_t> zeros(levelSize(info, w, h));
                glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level),
                                       info.internalFormat, w, h, 0,
                                       static_cast<GLsizei>(zeros.size()), zeros.data());
            } else {
                // A null pointer allocates the level without giving it contents.
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internal, w, h, 0,
                             info.uploadFormat, info.uploadType, nullptr);
            }
        }
    }
    // Unbound so the scratch unit holds nothing once construction ends.
    glBindTexture(GL_TEXTURE_2D, 0);
}

GlTexture::~GlTexture() {
    // A name of 0 means no GL texture was made, so there is nothing to keep or delete.
    if (m_name == 0) {
        return;
    }
    // Bytes of all levels, handed to the pool with the name. A 4x4 A8R8G8B8 texture with 3 levels
    // gives 64 + 16 + 4 = 84.
    size_t bytes = 0;
    for (uint32_t level = 0; level < m_levels; ++level) {
        bytes += levelSize(m_info, levelWidth(level), levelHeight(level));
    }
    if (m_info.compressed || !m_context->keepSpareTexture(m_name, m_storage, bytes)) {
        glDeleteTextures(1, &m_name);
    }
}

uint32_t GlTexture::levelWidth(const uint32_t level) const {
    // Shifting rounds down and the max keeps 1: width 5 gives 5, 2, 1, and level 3 gives 0, raised
    // to 1.
    return std::max(1u, m_width >> level);
}

uint32_t GlTexture::levelHeight(const uint32_t level) const {
    return std::max(1u, m_height >> level);
}

// Fields this method does not set keep SurfaceDesc's default values.
Result GlTexture::getLevelDesc(const uint32_t level, SurfaceDesc& out) const {
    if (level >= m_levels) {
        return Result::InvalidCall;
    }
    out = {};
    out.format = m_info.format;
    out.type = ResourceType::Surface;
    out.usage = m_usage;
    out.pool = m_pool;
    out.width = levelWidth(level);
    out.height = levelHeight(level);
    return Result::Ok;
}

// Each call makes a new surface that holds the texture through shared_from_this, so the texture
// lives while any of its surfaces does. This needs the texture to be owned by a shared_ptr.
Result GlTexture::getSurfaceLevel(const uint32_t level, std::shared_ptr<Surface>& out) {
    out.reset();
    Result r = Result::Ok;
    if (forced(test::Call::GetSurfaceLevel, r)) {
        return r;
    }
    SurfaceDesc desc;
    if (getLevelDesc(level, desc) != Result::Ok) {
        return Result::InvalidCall;
    }
    auto surface = std::make_shared<GlSurface>(m_context, GlSurface::Kind::TextureLevel, desc);
    surface->m_texture = shared_from_this();
    surface->m_level = level;
    out = std::move(surface);
    return Result::Ok;
}

Result GlTexture::lockRect(const uint32_t level, LockedRect& out, const Rect* const rect,
                           const uint32_t flags) {
    out = {};
    // Depth textures cannot be locked, and each level has its own lock.
    if (level >= m_levels || m_locks[level].locked || m_info.depth) {
        return Result::InvalidCall;
    }
    // As on any device, default-pool textures are locked only when made dynamic.
    if (m_pool == Pool::Default && (m_usage & usage::DYNAMIC) == 0) {
        return Result::InvalidCall;
    }
    const uint32_t w = levelWidth(level);
    const uint32_t h = levelHeight(level);
    const uint32_t pitch = rowPitch(m_info, w);
    size_t offset = 0;
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(w) ||
            rect->bottom > static_cast<int32_t>(h) || rect->left >= rect->right ||
            rect->top >= rect->bottom) {
            return Result::InvalidCall;
        }
        const uint32_t block = m_info.compressed ? 4 : 1;
        offset = static_cast<size_t>(rect->top / block) * pitch +
                 static_cast<size_t>(rect->left / block) * m_info.bytesPerPixel;
    }
    // Staging always covers the whole level, whatever the rect, because unlock uploads the whole
    // level. Dynamic textures reuse the same vector between locks.
    LevelLock& l = m_locks[level];
    l.staging.resize(levelSize(m_info, w, h));
    // Without DISCARD the level is read back, so parts the caller leaves alone survive the
    // full-level upload at unlock. With DISCARD, staging keeps whatever it held: zeros when newly
    // grown, or the last lock's bytes for a dynamic texture.
    if ((flags & lock::DISCARD) == 0) {
        glActiveTexture(SCRATCH_UNIT);
        glBindTexture(GL_TEXTURE_2D, m_name);
        if (m_info.compressed) {
            glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), l.staging.data());
        } else {
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), m_info.uploadFormat,
                          m_info.uploadType, l.staging.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // A read-only lock is recorded so that unlock skips the upload.
    l.locked = true;
    l.readOnly = (flags & lock::READONLY) != 0;
    out.pitch = static_cast<int32_t>(pitch);
    // The pointer is at the rect's corner inside the full-level copy; the pitch is the level's
    // full row.
    out.bits = l.staging.data() + offset;
    return Result::Ok;
}

Result GlTexture::unlockRect(const uint32_t level) {
    if (level >= m_levels || !m_locks[level].locked) {
        return Result::InvalidCall;
    }
    LevelLock& l = m_locks[level];
    // The whole level is uploaded, not just the locked rect, because staging holds the complete
    // level.
    if (!l.readOnly) {
        const auto w = static_cast<GLsizei>(levelWidth(level));
        const auto h = static_cast<GLsizei>(levelHeight(level));
        glActiveTexture(SCRATCH_UNIT);
        glBindTexture(GL_TEXTURE_2D, m_name);
        if (m_info.compressed) {
            glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h,
                                      m_info.internalFormat, static_cast<GLsizei>(l.staging.size()),
                                      l.staging.data());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h,
                            m_info.uploadFormat, m_info.uploadType, l.staging.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    l.locked = false;
    // Textures filled once give their copy back; dynamic ones keep it for the next frame.
    if ((m_usage & usage::DYNAMIC) == 0) {
        // Swapping with an empty vector frees the memory, which clear would keep. The next lock
        // grows it again and reads the level back.
        std::vector<uint8_t>().swap(l.staging);
    }
    return Result::Ok;
}

Result GlTexture::writeLevel(const uint32_t level, const void* const bits, const uint32_t pitch) {
    // A locked level is refused: its unlock would upload the staging copy over whatever this write
    // puts there.
    if (level >= m_levels || m_locks[level].locked || m_info.depth || bits == nullptr) {
        return Result::InvalidCall;
    }
    const auto w = static_cast<GLsizei>(levelWidth(level));
    const auto h = static_cast<GLsizei>(levelHeight(level));
    const uint32_t row = rowPitch(m_info, static_cast<uint32_t>(w));
    // The pitch must cover a level row. Block formats need exactly one row; plain formats need a
    // whole number of pixels. For 10-wide A8R8G8B8 the row is 40 bytes, so 48 is accepted (12
    // pixels) and 42 is refused.
    if (pitch < row || (m_info.compressed && pitch != row) ||
        (!m_info.compressed && pitch % m_info.bytesPerPixel != 0)) {
        return Result::InvalidCall;
    }
    glActiveTexture(SCRATCH_UNIT);
    glBindTexture(GL_TEXTURE_2D, m_name);
    if (m_info.compressed) {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h,
                                  m_info.internalFormat,
                                  static_cast<GLsizei>(levelSize(m_info, w, h)), bits);
    } else {
        // Rows further apart than the level's are read in place.
        const bool padded = pitch != row;
        if (padded) {
            // The row length is given in pixels: a pitch of 48 at 4 bytes is 12.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / m_info.bytesPerPixel));
        }
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, m_info.uploadFormat,
                        m_info.uploadType, bits);
        if (padded) {
            // Reset to 0, meaning rows as wide as the upload, so later uploads that assume tight
            // rows read correctly.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return Result::Ok;
}

void GlTexture::generateMipSubLevels() {
    // Levels are built from level 0. Single-level, block and depth textures are skipped.
    if (m_levels < 2 || m_info.compressed || m_info.depth) {
        return;
    }
    glActiveTexture(SCRATCH_UNIT);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---------------------------------------------------------------------------------------------
// Buffers

GlBuffer::GlBuffer(std::shared_ptr<Context> context, const BufferDesc& desc)
    : m_context(std::move(context)), m_desc(desc) {
    // A spare buffer of a device that went (gpu_test.h) is cleared to what a new one holds.
    if (m_context->takeSpareBuffer(desc.size, desc.usage, m_name, m_shadow)) {
        // The zeroed shadow is also written to the GL copy, so both match a new buffer. The
        // copy-write target leaves the draw bindings alone.
        std::fill(m_shadow.begin(), m_shadow.end(), uint8_t{0});
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(desc.size),
                        m_shadow.data());
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return;
    }
    // A fresh buffer starts with a zeroed shadow that is uploaded whole; the usage hint follows
    // the DYNAMIC flag.
    m_shadow.resize(desc.size);
    glGenBuffers(1, &m_name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.size), m_shadow.data(),
                 (desc.usage & usage::DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

GlBuffer::~GlBuffer() {
    // A buffer that goes locked is not handed on: its GL copy lacks what the lock wrote.
    if (m_name != 0 && (m_locked || !m_context->keepSpareBuffer(m_name, m_desc.usage, m_shadow))) {
        glDeleteBuffers(1, &m_name);
    }
}

// Returns a pointer into the CPU shadow; the GL copy changes only at unlock.
Result GlBuffer::lock(const uint32_t offset, const uint32_t size, void** const data,
                      const uint32_t flags) {
    if (data == nullptr) {
        return Result::InvalidCall;
    }
    *data = nullptr;
    // The end is computed in 64 bits, so an offset near the top plus a size cannot wrap past the
    // check. A size of 0 means the rest of the buffer: offset 16 in a 64-byte buffer locks 48
    // bytes.
    const uint64_t end = static_cast<uint64_t>(offset) + (size == 0 ? 0 : size);
    if (m_locked || offset > m_desc.size || end > m_desc.size) {
        return Result::InvalidCall;
    }
    m_locked = true;
    // The recorded offset, size and read-only flag tell unlock what to upload.
    m_readOnly = (flags & lock::READONLY) != 0;
    m_lockOffset = offset;
    m_lockSize = size == 0 ? m_desc.size - offset : size;
    if ((flags & lock::DISCARD) != 0) {
        // A discarded range is the whole buffer, as the caller gave up its old contents.
        m_lockOffset = 0;
        m_lockSize = m_desc.size;
    }
    *data = m_shadow.data() + offset;
    return Result::Ok;
}

Result GlBuffer::unlock() {
    if (!m_locked) {
        return Result::InvalidCall;
    }
    m_locked = false;
    // Nothing is uploaded for a read-only lock, or for a zero-size lock taken at the very end of
    // the buffer.
    if (!m_readOnly && m_lockSize > 0) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        // A full-size range re-specifies the whole store from the shadow. Any other range uploads
        // just its bytes: offset 16 and size 32 send bytes 16 to 47.
        if (m_lockSize == m_desc.size) {
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_desc.size),
                         m_shadow.data(),
                         (m_desc.usage & usage::DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        } else {
            glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(m_lockOffset),
                            static_cast<GLsizeiptr>(m_lockSize), m_shadow.data() + m_lockOffset);
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    return Result::Ok;
}

// ---------------------------------------------------------------------------------------------
// Declarations and shaders

GlVertexDeclaration::GlVertexDeclaration(std::vector<VertexElement> elements)
    : m_id(nextObjectId()), m_elements(std::move(elements)) {
    // Set when any element is DECLUSAGE_POSITIONT.
    m_pretransformed =
        std::any_of(m_elements.begin(), m_elements.end(),
                    [](const VertexElement& e) { return e.usage == DECLUSAGE_POSITIONT; });
}

uint32_t GlVertexDeclaration::getElements(VertexElement* const out, const uint32_t capacity) const {
    // The count includes the closing declEnd entry: 3 elements give 4.
    const auto total = static_cast<uint32_t>(m_elements.size() + 1);
    if (out != nullptr) {
        // A null out only reports the count. With a capacity of 2 and 3 elements, the first two
        // are copied and 4 is still returned, so the caller can size a buffer and call again.
        for (uint32_t i = 0; i < total && i < capacity; ++i) {
            out[i] = i < m_elements.size() ? m_elements[i] : declEnd();
        }
    }
    return total;
}

// Takes ownership of an already made GL shader name and draws its id from the shared counter.
GlShader::GlShader(std::shared_ptr<Context> context, const GLuint name)
    : m_id(nextObjectId()), m_context(std::move(context)), m_name(name) {}

GlShader::~GlShader() {
    glDeleteShader(m_name);
    // The id is queued for takeDeadShaderIds after the GL shader is deleted.
    g_deadShaderIds.push_back(m_id);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool isQueryTypeSupported(const QueryType type) {
    // Five types are accepted here; any other type answers false.
    switch (type) {
    case QueryType::Event:
    case QueryType::Occlusion:
    case QueryType::Timestamp:
    case QueryType::TimestampDisjoint:
    case QueryType::TimestampFreq:
        return true;
    default:
        return false;
    }
}

GlQuery::GlQuery(std::shared_ptr<Context> context, const QueryType type)
    : m_context(std::move(context)), m_type(type) {
    // Only these two types use GL query objects. Event uses a fence made at issue, and the two
    // other timestamp types have no GL object.
    if (type == QueryType::Occlusion || type == QueryType::Timestamp) {
        glGenQueries(1, &m_name);
    }
}

GlQuery::~GlQuery() {
    // An occlusion query still running is ended before its name is deleted.
    if (m_phase == Phase::Building && m_type == QueryType::Occlusion) {
        glEndQuery(GL_SAMPLES_PASSED);
    }
    if (m_name != 0) {
        glDeleteQueries(1, &m_name);
    }
    if (m_sync != nullptr) {
        glDeleteSync(m_sync);
    }
}

uint32_t GlQuery::getDataSize() const {
    // Timestamps and the frequency are 64-bit; occlusion counts, events and the disjoint flag are
    // reported in 4 bytes.
    switch (m_type) {
    case QueryType::Timestamp:
    case QueryType::TimestampFreq:
        return 8;
    default:
        return 4;
    }
}

Result GlQuery::issue(const uint32_t flags) {
    const bool begin = (flags & issue::BEGIN) != 0;
    const bool end = (flags & issue::END) != 0;
    // Exactly one of BEGIN and END must be set: both or neither is refused.
    if (begin == end) {
        return Result::InvalidCall;
    }
    switch (m_type) {
    case QueryType::Occlusion:
        if (begin) {
            // GL cannot begin a query on a target where one is already active, so a repeated begin
            // ends the running query first; the new begin replaces its result.
            if (m_phase == Phase::Building) {
                glEndQuery(GL_SAMPLES_PASSED);
            }
            glBeginQuery(GL_SAMPLES_PASSED, m_name);
            m_phase = Phase::Building;
        } else {
            // END without a matching BEGIN fails and leaves the phase unchanged.
            if (m_phase != Phase::Building) {
                return Result::InvalidCall;
            }
            glEndQuery(GL_SAMPLES_PASSED);
            m_phase = Phase::Issued;
        }
        return Result::Ok;
    case QueryType::TimestampDisjoint:
        // Only the phase is tracked; getData always reports 0 for this type.
        m_phase = begin ? Phase::Building : Phase::Issued;
        return Result::Ok;
    case QueryType::Event:
    case QueryType::Timestamp:
    case QueryType::TimestampFreq:
        if (begin) {
            // These three types only take END.
            return Result::InvalidCall;
        }
        if (m_type == QueryType::Event) {
            // Any earlier fence is replaced, so getData waits on the latest issue.
            if (m_sync != nullptr) {
                glDeleteSync(m_sync);
            }
            m_sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        } else if (m_type == QueryType::Timestamp) {
            // Records the GPU time at which the preceding commands reach this point.
            glQueryCounter(m_name, GL_TIMESTAMP);
        }
        m_phase = Phase::Issued;
        return Result::Ok;
    default:
        return Result::InvalidCall;
    }
}

Result GlQuery::getData(void* const data, const uint32_t size, const uint32_t flags) {
    // Data is only given after END; a query that is still building or was never issued fails.
    if (m_phase != Phase::Issued) {
        return Result::InvalidCall;
    }
    // A null pointer or zero size only polls for readiness; a non-zero size smaller than the
    // result fails.
    if (data != nullptr && size != 0 && size < getDataSize()) {
        return Result::InvalidCall;
    }
    const bool flush = (flags & getdata::FLUSH) != 0;
    uint64_t value = 0;
    switch (m_type) {
    case QueryType::Occlusion:
    case QueryType::Timestamp: {
        GLuint available = 0;
        // Availability is polled without blocking. FLUSH sends pending commands so that the result
        // can arrive on a later call.
        glGetQueryObjectuiv(m_name, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == 0) {
            if (flush) {
                glFlush();
            }
            return Result::NotReady;
        }
        GLuint64 result = 0;
        glGetQueryObjectui64v(m_name, GL_QUERY_RESULT, &result);
        value = result;
        break;
    }
    case QueryType::Event: {
        // A timeout of 0 only polls. Already signalled or satisfied both count as done and give
        // the value 1.
        const GLenum status = glClientWaitSync(m_sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (status == GL_TIMEOUT_EXPIRED) {
            return Result::NotReady;
        }
        if (status == GL_WAIT_FAILED) {
            return Result::Failed;
        }
        value = 1;
        break;
    }
    case QueryType::TimestampDisjoint:
        value = 0;
        break;
    case QueryType::TimestampFreq:
        value = 1000000000ull; // timestamps count nanoseconds
        break;
    default:
        return Result::InvalidCall;
    }
    if (data != nullptr && size != 0) {
        if (getDataSize() == 8) {
            std::memcpy(data, &value, 8);
        } else {
            // Values above the 32-bit range are clamped, so an occlusion count over 0xFFFFFFFF is
            // written as 0xFFFFFFFF.
            const auto v32 = static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
            std::memcpy(data, &v32, 4);
        }
    }
    return Result::Ok;
}

} // namespace zqp::gpu::gl

namespace zqp::gpu {

// Casts without a check, so any texture passed here must be a GlTexture; the rules of writeLevel
// then apply.
Result writeTextureLevel(Texture& texture, const uint32_t level, const void* const bits,
                         const uint32_t pitch) {
    // The OpenGL device's textures are the only ones there are.
    return static_cast<gl::GlTexture&>(texture).writeLevel(level, bits, pitch);
}

} // namespace zqp::gpu
