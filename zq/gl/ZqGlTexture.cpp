/*
 * Manages pooled, reference-counted device textures of four kinds. Image textures are decoded from
 * file bytes into a managed device texture and shared by name. Dynamic textures are lockable and
 * managed. Render targets come with an optional depth surface, and the Z kind pairs a color
 * texture with a depth texture. Each create takes an element from the pool under the lock, fills
 * it with a *Body method, and gives it back on failure with the last error set. In test mode,
 * image textures are only checked at create, and their bytes are kept in a shared cache. makeKept
 * then builds them on first use, optionally from cached decoded images. On device loss the
 * non-image kinds drop their bodies and are remade from their stored type, size and format.
 */
#include "zq/gl/ZqGlTexture.h"

#include "zq/file/ZqFile.h"
#include "zq/gl/ZqGlSprite.h"
#include "zq/gl/ZqGlSystem.h"
#include "zq/gl/ZqGlTextureImage_internal.h"
#include "zq/gl/ZqGlTexture_test.h"
#include "zq/memory/ZqMemAlloc.h"
#include "zq/platform/gpu/gpu.h"
#include "zq/platform/gpu/gpu_texture_write.h"
#include "zq/platform/image/image.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gpu = zqp::gpu;

// The texture's own format constants are device numbers.
static_assert(ZqGlTexture::FORMAT_X8R8G8B8 == static_cast<uint32_t>(gpu::Format::X8R8G8B8));
static_assert(ZqGlTexture::FORMAT_A1R5G5B5 == static_cast<uint32_t>(gpu::Format::A1R5G5B5));

namespace {

// The bit in m_flags set while level 0 is locked, so that releaseBody and unlock know to unlock
// it.
constexpr uint8_t FLAG_LOCKED = 1;

// Image textures are kept undecoded until first needed (ZqGlTexture_test.h). Read by the file
// worker's decode hook too.
std::atomic<bool> g_keepImages{false};

// The files of kept images, shared by every texture kept from the same bytes for the life of
// the process: a test program's runs load the same images run after run, and a copy of each
// into fresh memory would cost about what decoding saves. By size, then compared in full.
constexpr size_t KEPT_FILES_LIMIT = 256u << 20;
// Guards g_keptFiles and g_keptFilesSize, the total bytes of the files stored in the cache.
std::mutex g_keptFilesLock;
std::unordered_map<uint32_t, std::vector<std::shared_ptr<const std::vector<uint8_t>>>> g_keptFiles;
size_t g_keptFilesSize = 0;

// Searches the files of the same size for identical bytes and shares a match. Otherwise it copies
// the bytes. The copy is stored only while the cache stays within KEPT_FILES_LIMIT: with 255 MiB
// kept, a 2 MiB file is still copied and returned, but it is stored nowhere, so it lives only as
// long as the textures that hold it.
std::shared_ptr<const std::vector<uint8_t>> keptFile(const void* const data, const uint32_t size) {
    const std::lock_guard<std::mutex> hold(g_keptFilesLock);
    auto& sameSize = g_keptFiles[size];
    for (const auto& file : sameSize) {
        if (std::memcmp(file->data(), data, size) == 0) {
            return file;
        }
    }
    const auto* const bytes = static_cast<const uint8_t*>(data);
    auto file = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
    if (g_keptFilesSize + size <= KEPT_FILES_LIMIT) {
        g_keptFilesSize += size;
        sameSize.push_back(file);
    }
    return file;
}

// The decoded images of kept files (ZqGlTexture_test.h), by file and mip count: a test program's
// runs draw the same images run after run, and each run's textures are new ones. Each entry
// holds its file, so that no other file can take the address it is found by.
constexpr size_t KEPT_DECODED_LIMIT = 512u << 20;
// Switched by setKeepDecodedImages.
std::atomic<bool> g_keepDecoded{false};
struct KeptDecoded {
    std::shared_ptr<const std::vector<uint8_t>> file;
    zqp::image::Image image;
};
std::mutex g_keptDecodedLock;
std::map<std::pair<const std::vector<uint8_t>*, uint32_t>, KeptDecoded> g_keptDecoded;
size_t g_keptDecodedSize = 0;

// The file's image decoded for the mip count, from an earlier decode of the same file when
// there was one; null while decoded images are not kept.
std::unique_ptr<zq_texture::PreparedImage>
keptDecoded(const std::shared_ptr<const std::vector<uint8_t>>& file, const uint32_t mipCount) {
    // With null, createBody decodes the bytes itself.
    if (!g_keepDecoded.load()) {
        return nullptr;
    }
    auto prepared = std::make_unique<zq_texture::PreparedImage>();
    prepared->mipCount = mipCount;
    const std::pair<const std::vector<uint8_t>*, uint32_t> key(file.get(), mipCount);
    {
        const std::lock_guard<std::mutex> hold(g_keptDecodedLock);
        if (const auto it = g_keptDecoded.find(key); it != g_keptDecoded.end()) {
            prepared->image = it->second.image;
            return prepared;
        }
    }
    prepared->error = zq_texture::prepareImage(file->data(), static_cast<uint32_t>(file->size()),
                                               mipCount, prepared->image);
    if (prepared->error == 0) {
        const std::lock_guard<std::mutex> hold(g_keptDecodedLock);
        const size_t size = prepared->image.data.size();
        if (g_keptDecodedSize + size <= KEPT_DECODED_LIMIT &&
            g_keptDecoded.try_emplace(key, KeptDecoded{file, prepared->image}).second) {
            g_keptDecodedSize += size;
        }
    }
    return prepared;
}

// Minimum read sizes the two file forms ask of the file reader.
constexpr uint32_t FILE_MINIMUM_CREATE = 64;
// The reload form asks for a larger minimum than the create form.
constexpr uint32_t FILE_MINIMUM_RELOAD = 256;

// A whole file read for a texture, freed with the file reader's allocator.
struct FileBuffer {
    struct Free {
        void operator()(void* const p) const { ZqMemAlloc::deallocate(p); }
    };
    std::unique_ptr<void, Free> data;
    uint32_t size = 0;
};

// Reads a whole file through the framework's current file reader: false when it cannot be
// read, is smaller than `minimum` or is `limit` bytes or larger. The one place textures
// touch files.
bool loadTextureFile(const char16_t* const fileName, const uint32_t minimum, const uint32_t limit,
                     FileBuffer& out) {
    if (ZqFile::getSize(fileName) >= limit) {
        return false;
    }
    uint32_t size = 0;
    out.data.reset(ZqFile::load(fileName, minimum, &size));
    out.size = size;
    return out.data != nullptr && size < limit;
}

gpu::Format deviceFormat(const uint32_t format) {
    // The static_asserts above make the texture's format numbers valid device formats.
    return static_cast<gpu::Format>(format);
}

// The format of level 0 read back through its surface, or FORMAT_UNKNOWN.
uint32_t readFormat(gpu::Texture& texture) {
    gpu::SurfaceDesc desc;
    if (texture.getLevelDesc(0, desc) != gpu::Result::Ok) {
        return ZqGlTexture::FORMAT_UNKNOWN;
    }
    std::shared_ptr<gpu::Surface> surface;
    gpu::SurfaceDesc surfaceDesc;
    if (texture.getSurfaceLevel(0, surface) != gpu::Result::Ok || surface == nullptr ||
        surface->getDesc(surfaceDesc) != gpu::Result::Ok) {
        return ZqGlTexture::FORMAT_UNKNOWN;
    }
    return static_cast<uint32_t>(surfaceDesc.format);
}

// Uploads every level of face 0 of an image into a texture of as many levels (textures are
// plain 2D ones: a cube-map file gives its first face, +X), each straight from the image's
// memory.
bool upload(gpu::Texture& texture, const zqp::image::Image& image) {
    for (uint32_t mip = 0; mip < image.info.levels; ++mip) {
        if (gpu::writeTextureLevel(texture, mip, image.bits(0, mip), image.level(0, mip).pitch) !=
            gpu::Result::Ok) {
            return false;
        }
    }
    return true;
}

} // namespace

ZqGlTexture::~ZqGlTexture() = default;

void ZqGlTexture::sysInit() {
    init(POOL_SIZE);
}

void ZqGlTexture::sysQuit() {
    quit();
}

// ---------------------------------------------------------------------------------------------
// Image textures

ZqGlTexture* ZqGlTexture::create(const char16_t* const name, const void* const data,
                                 const uint32_t size, const uint32_t mipCount) {
    return create(name, data, size, mipCount, nullptr);
}

// decoded is owned here and destroyed on return, after createBody may have moved its image out.
// The null and size checks come before any element is taken.
ZqGlTexture* ZqGlTexture::create(const char16_t* const name, const void* const data,
                                 const uint32_t size, const uint32_t mipCount,
                                 const std::unique_ptr<ZqFile::Decoded> decoded) {
    if (name == nullptr || data == nullptr) {
        zqp::setLastError(ERROR_NULL);
        return nullptr;
    }
    if (size >= MAX_FILE_SIZE) {
        zqp::setLastError(ERROR_TOO_LARGE);
        return nullptr;
    }
    return createNamed(name, data, size, mipCount, decoded.get());
}

std::unique_ptr<ZqFile::Decoded> ZqGlTexture::decode(const void* const data, const uint32_t size,
                                                     const uint32_t mipCount) {
    // A kept image is decoded where it is first used, not here.
    if (data == nullptr || size >= MAX_FILE_SIZE || g_keepImages.load()) {
        return nullptr;
    }
    auto prepared = std::make_unique<zq_texture::PreparedImage>();
    prepared->mipCount = mipCount;
    prepared->error = zq_texture::prepareImage(data, size, mipCount, prepared->image);
    return prepared;
}

// ZqRefList::create returns the element already holding the name, with its count raised, so a
// count other than 1 means the name was in use. An image of that name is returned as it is, and
// data, size and mipCount are ignored. A name held by another kind gets its reference dropped
// again and gives ERROR_KIND.
ZqGlTexture* ZqGlTexture::createNamed(const char16_t* const name, const void* const data,
                                      const uint32_t size, const uint32_t mipCount,
                                      ZqFile::Decoded* const decoded) {
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlTexture* const t = ZqRefList::create(name);
    if (t == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    if (t->getRefCountBody() != 1) {
        if (t->m_type == TYPE_IMAGE) {
            return t;
        }
        ZqRefList::release(t);
        zqp::setLastError(ERROR_KIND);
        return nullptr;
    }
    const uint32_t error = t->createBody(data, size, mipCount, decoded);
    if (error != 0) {
        ZqRefList::release(t);
        zqp::setLastError(error);
        return nullptr;
    }
    return t;
}

ZqGlTexture* ZqGlTexture::create(const char16_t* const name, const char16_t* const fileName,
                                 const uint32_t mipCount) {
    if (name == nullptr || fileName == nullptr) {
        zqp::setLastError(ERROR_NULL);
        return nullptr;
    }
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlTexture* const t = ZqRefList::create(name);
    if (t == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    // An element already in use is returned or dropped without reading the file. When it is
    // dropped here, no last error is set.
    if (t->getRefCountBody() != 1) {
        if (t->m_type == TYPE_IMAGE) {
            return t;
        }
        ZqRefList::release(t);
        return nullptr;
    }
    FileBuffer file;
    if (!loadTextureFile(fileName, FILE_MINIMUM_CREATE, MAX_FILE_SIZE, file)) {
        ZqRefList::release(t);
        zqp::setLastError(ERROR_KIND);
        return nullptr;
    }
    const uint32_t error = t->createBody(file.data.get(), file.size, mipCount);
    if (error != 0) {
        ZqRefList::release(t);
        zqp::setLastError(error);
        return nullptr;
    }
    return t;
}

// Takes the image from one of three places. First, a PreparedImage with the same mip count,
// including its error, so a decode that failed earlier fails here with the same code. Second, keep
// mode, only when mayKeep. Otherwise, a decode now. A Decoded of another type, or one with a
// different mip count, is ignored.
uint32_t ZqGlTexture::createBody(const void* const data, const uint32_t size,
                                 const uint32_t mipCount, ZqFile::Decoded* const decoded,
                                 const bool mayKeep) {
    m_type = TYPE_IMAGE;
    m_flags = 0;
    m_pD3dTexture.reset();
    m_keptFile.reset();
    m_kept = false;
    zqp::image::Image image;
    uint32_t error = 0;
    auto* const prepared = dynamic_cast<zq_texture::PreparedImage*>(decoded);
    if (prepared != nullptr && prepared->mipCount == mipCount) {
        error = prepared->error;
        // Moved out, so the same Decoded cannot fill two textures.
        image = std::move(prepared->image);
    } else if (mayKeep && g_keepImages.load()) {
        return keepBody(data, size, mipCount);
    } else {
        error = zq_texture::prepareImage(data, size, mipCount, image);
    }
    if (error != 0) {
        return error;
    }
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    if (device == nullptr) {
        return ERROR_CREATE;
    }
    // A format the device cannot sample (block formats without S3TC, say) is taken as 32-bit
    // pixels instead.
    if (!ZqGlSystem::checkReourceFormatSupport(
            deviceFormat(static_cast<uint32_t>(image.info.format)), gpu::ResourceType::Texture,
            0) &&
        !zqp::image::convert(image, zqp::image::Format::A8R8G8B8)) {
        return ERROR_CREATE;
    }
    // Stays ERROR_CREATE unless both the device texture and the upload succeed. A readable format
    // then turns it into 0.
    error = ERROR_CREATE;
    if (device->createTexture(image.info.width, image.info.height, image.info.levels, 0,
                              deviceFormat(static_cast<uint32_t>(image.info.format)),
                              gpu::Pool::Managed, m_pD3dTexture) == gpu::Result::Ok &&
        upload(*m_pD3dTexture, image)) {
        m_format = readFormat(*m_pD3dTexture);
        error = m_format != FORMAT_UNKNOWN ? 0 : ERROR_FORMAT;
    }
    if (error != 0) {
        // Drops a device texture that was made but failed to upload or read back. The size is set
        // only on success.
        releaseBody();
        return error;
    }
    setSize(image.info.width, image.info.height);
    return 0;
}

// keepBody refuses at create what building the texture later would refuse, and records the format
// and size the built texture will report, so callers see them before first use.
uint32_t ZqGlTexture::keepBody(const void* const data, const uint32_t size,
                               const uint32_t mipCount) {
    // The refusals decoding would give for the header, and the device to make it on.
    zqp::image::Info info;
    if (!zqp::image::readInfo(data, size, info)) {
        return ERROR_CREATE;
    }
    if (!zq_texture::isPowerOfTwo(info.width) || !zq_texture::isPowerOfTwo(info.height) ||
        info.width > zq_texture::MAX_SIZE || info.height > zq_texture::MAX_SIZE) {
        return ERROR_SIZE;
    }
    if (ZqGlSystem::getD3dDevice() == nullptr) {
        return ERROR_CREATE;
    }
    // The format it will have: the decoded one, or 32-bit pixels where the device cannot
    // sample that.
    m_format = static_cast<uint32_t>(info.format);
    if (!ZqGlSystem::checkReourceFormatSupport(deviceFormat(m_format), gpu::ResourceType::Texture,
                                               0)) {
        m_format = static_cast<uint32_t>(zqp::image::Format::A8R8G8B8);
    }
    // Shares an identical kept file or copies the bytes.
    m_keptFile = keptFile(data, size);
    m_keptMipCount = mipCount;
    m_kept = true;
    setSize(info.width, info.height);
    return 0;
}

// The first test skips the lock in the usual case, where the texture is not kept. The second test,
// under the lock, finds whether another thread built the texture meanwhile.
void ZqGlTexture::makeKept() const {
    if (!m_kept) {
        return;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    if (!m_kept) {
        return;
    }
    // Held locally because createBody resets m_keptFile; the bytes must outlive the call.
    const std::shared_ptr<const std::vector<uint8_t>> file = std::move(m_keptFile);
    m_keptFile.reset();
    m_kept = false;
    // Made on this element as a direct one would have been. A file whose header reads but
    // whose pixels do not leaves the texture without a device texture: it draws nothing.
    auto* const self = const_cast<ZqGlTexture*>(this);
    // Saved so that a failed build restores the format and size reported since keepBody;
    // createBody may already have overwritten m_format with a read-back value.
    const FORMAT format = m_format;
    const uint16_t width = m_width;
    const uint16_t height = m_height;
    const std::unique_ptr<zq_texture::PreparedImage> prepared = keptDecoded(file, m_keptMipCount);
    // mayKeep is false, so the bytes are built now and not kept again.
    if (self->createBody(file->data(), static_cast<uint32_t>(file->size()), m_keptMipCount,
                         prepared.get(), false) != 0) {
        self->releaseBody();
        self->m_format = format;
        self->setSize(width, height);
    }
}

// The first call on a kept image builds it.
const std::shared_ptr<gpu::Texture>& ZqGlTexture::getD3dTexture() const {
    makeKept();
    return m_pD3dTexture;
}

ZqGlTexture* ZqGlTexture::reload(const void* const data, const uint32_t size) {
    if (data == nullptr) {
        zqp::setLastError(ERROR_NULL);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    // searchBody confirms that this element is still in use before its body is touched.
    if (searchBody(this) == nullptr) {
        zqp::setLastError(ERROR_NOT_LIVE);
        return nullptr;
    }
    if (m_type != TYPE_IMAGE) {
        zqp::setLastError(ERROR_KIND);
        return nullptr;
    }
    return reloadBody(data, size);
}

ZqGlTexture* ZqGlTexture::reload(const char16_t* const fileName) {
    if (fileName == nullptr) {
        zqp::setLastError(ERROR_NULL);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    // Here, a released element or another kind returns null without setting a last error.
    if (searchBody(this) == nullptr || m_type != TYPE_IMAGE) {
        return nullptr;
    }
    FileBuffer file;
    if (!loadTextureFile(fileName, FILE_MINIMUM_RELOAD, MAX_FILE_SIZE, file)) {
        zqp::setLastError(ERROR_READ);
        return nullptr;
    }
    return reloadBody(file.data.get(), file.size);
}

// The new image always uses MIP_COUNT_DEFAULT, whatever mip count the texture was created with.
// createForce gives a fresh element even though the name is held. The new texture is built at once
// (mayKeep false), and releaseBody below clears any kept state of this one.
ZqGlTexture* ZqGlTexture::reloadBody(const void* const data, const uint32_t size) {
    if (size >= MAX_FILE_SIZE) {
        zqp::setLastError(ERROR_TOO_LARGE);
        return nullptr;
    }
    // The new image is made on a second element of the same name, so that a failure leaves
    // this texture as it was.
    ZqGlTexture* const temporary = ZqRefList::createForce(getName());
    if (temporary == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    // Made at once: its device texture moves over to this element.
    const uint32_t error = temporary->createBody(data, size, MIP_COUNT_DEFAULT, nullptr, false);
    if (error != 0) {
        ZqRefList::release(temporary);
        zqp::setLastError(error);
        return nullptr;
    }
    // Unlocks this texture if it is locked and drops its old device texture before the new one
    // moves in.
    releaseBody();
    m_pD3dTexture = std::move(temporary->m_pD3dTexture);
    m_width = temporary->m_width;
    m_height = temporary->m_height;
    m_type = temporary->m_type;
    m_flags = temporary->m_flags;
    m_format = temporary->m_format;
    m_widthReciprocal = temporary->m_widthReciprocal;
    m_heightReciprocal = temporary->m_heightReciprocal;
    // After the move, the temporary's m_pD3dTexture is empty, so its releaseBody cannot drop the
    // texture now held here.
    temporary->releaseBody();
    ZqRefList::release(temporary);
    return this;
}

// ---------------------------------------------------------------------------------------------
// Dynamic textures and render targets

ZqGlTexture* ZqGlTexture::createDynamic(const uint32_t width, const uint32_t height) {
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    // createForce makes a new element for each call, so dynamic textures are never shared by name.
    ZqGlTexture* const t = ZqRefList::createForce(u"*dynamic");
    if (t == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const uint32_t error = t->createDynamicBody(width, height);
    if (error != 0) {
        ZqRefList::release(t);
        zqp::setLastError(error);
        return nullptr;
    }
    return t;
}

// One level of X8R8G8B8 in the managed pool. Whatever format the device reports back must be
// X8R8G8B8 or A1R5G5B5. A width of 640 is not a power of two and gives ERROR_SIZE. Failures return
// before setSize, so m_width and m_height keep the values onResetDevice remakes from.
uint32_t ZqGlTexture::createDynamicBody(const uint32_t width, const uint32_t height) {
    m_type = TYPE_DYNAMIC;
    m_flags = 0;
    if (!zq_texture::isPowerOfTwo(width) || !zq_texture::isPowerOfTwo(height) ||
        width > zq_texture::MAX_SIZE || height > zq_texture::MAX_SIZE) {
        return ERROR_SIZE;
    }
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    if (device == nullptr ||
        device->createTexture(width, height, 1, 0, deviceFormat(FORMAT_X8R8G8B8),
                              gpu::Pool::Managed, m_pD3dTexture) != gpu::Result::Ok) {
        releaseBody();
        return ERROR_CREATE;
    }
    m_format = readFormat(*m_pD3dTexture);
    if (m_format != FORMAT_X8R8G8B8 && m_format != FORMAT_A1R5G5B5) {
        releaseBody();
        return ERROR_FORMAT;
    }
    setSize(width, height);
    return 0;
}

ZqGlTexture* ZqGlTexture::createRenderTarget(const uint32_t width, const uint32_t height,
                                             const FORMAT format, const bool withDepth) {
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlTexture* const t = ZqRefList::createForce(u"*renderTarget");
    if (t == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const uint32_t error = t->createRenderTargetBody(width, height, format, withDepth);
    if (error != 0) {
        ZqRefList::release(t);
        zqp::setLastError(error);
        return nullptr;
    }
    return t;
}

// Made in the default pool, so it is released on device loss and remade at reset from m_format,
// m_withDepth and the size, which are stored here before anything can fail. Unlike dynamic
// textures, no power of two is required. The depth surface takes the size from the created
// texture's level description, and the format read back must equal the one asked for.
uint32_t ZqGlTexture::createRenderTargetBody(const uint32_t width, const uint32_t height,
                                             const FORMAT format, const bool withDepth) {
    m_type = TYPE_RENDER_TARGET;
    m_flags = 0;
    m_withDepth = withDepth;
    m_format = format;
    // Checked first: a target too large is refused alike whatever the device could make.
    if (width > zq_texture::MAX_SIZE || height > zq_texture::MAX_SIZE) {
        return ERROR_SIZE;
    }
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    uint32_t error = 0;
    gpu::SurfaceDesc desc;
    if (device == nullptr ||
        device->createTexture(width, height, 1, gpu::usage::RENDERTARGET, deviceFormat(format),
                              gpu::Pool::Default, m_pD3dTexture) != gpu::Result::Ok) {
        error = ERROR_CREATE;
    } else if (m_pD3dTexture->getSurfaceLevel(0, m_pRenderSurface) != gpu::Result::Ok ||
               m_pRenderSurface == nullptr) {
        error = ERROR_SURFACE;
    } else if (withDepth &&
               (m_pD3dTexture->getLevelDesc(0, desc) != gpu::Result::Ok ||
                device->createDepthStencilSurface(desc.width, desc.height, gpu::Format::D24S8,
                                                  gpu::MultiSample::None, 0, true,
                                                  m_pDepthSurface) != gpu::Result::Ok)) {
        error = ERROR_DEPTH;
    } else if (readFormat(*m_pD3dTexture) != format) {
        error = ERROR_FORMAT;
    }
    if (error != 0) {
        releaseBody();
        return error;
    }
    setSize(width, height);
    return 0;
}

ZqGlTexture* ZqGlTexture::createRenderTargetZ(const uint32_t width, const uint32_t height,
                                              const FORMAT format) {
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlTexture* const t = ZqRefList::createForce(u"*renderTargetZ");
    if (t == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const uint32_t error = t->createRenderTargetZBody(width, height, format);
    if (error != 0) {
        ZqRefList::release(t);
        zqp::setLastError(error);
        return nullptr;
    }
    return t;
}

// The color texture goes to m_pColorTexture and a D24X8 depth texture to m_pD3dTexture, so for
// this kind getD3dTexture gives the depth texture. On success, m_format becomes the color format
// read back, which a remake at reset then asks for.
uint32_t ZqGlTexture::createRenderTargetZBody(const uint32_t width, const uint32_t height,
                                              const FORMAT format) {
    m_type = TYPE_RENDER_TARGET_Z;
    m_flags = 0;
    m_format = format;
    if (width > zq_texture::MAX_SIZE || height > zq_texture::MAX_SIZE) {
        return ERROR_SIZE;
    }
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    uint32_t error = 0;
    if (device == nullptr ||
        device->createTexture(width, height, 1, gpu::usage::RENDERTARGET, deviceFormat(format),
                              gpu::Pool::Default, m_pColorTexture) != gpu::Result::Ok) {
        error = ERROR_CREATE;
    } else if (m_pColorTexture->getSurfaceLevel(0, m_pRenderSurface) != gpu::Result::Ok ||
               m_pRenderSurface == nullptr) {
        error = ERROR_SURFACE;
    } else if (device->createTexture(width, height, 1, gpu::usage::DEPTHSTENCIL, gpu::Format::D24X8,
                                     gpu::Pool::Default, m_pD3dTexture) != gpu::Result::Ok) {
        error = ERROR_CREATE;
    } else if (m_pD3dTexture->getSurfaceLevel(0, m_pDepthSurface) != gpu::Result::Ok ||
               m_pDepthSurface == nullptr) {
        error = ERROR_DEPTH;
    } else if (readFormat(*m_pColorTexture) == FORMAT_UNKNOWN ||
               readFormat(*m_pD3dTexture) == FORMAT_UNKNOWN) {
        error = ERROR_FORMAT;
    }
    if (error != 0) {
        releaseBody();
        return error;
    }
    m_format = readFormat(*m_pColorTexture);
    setSize(width, height);
    return 0;
}

// The reciprocals are kept with the size: a width of 256 gives 1/256 = 0.00390625.
void ZqGlTexture::setSize(const uint32_t width, const uint32_t height) {
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    m_widthReciprocal = 1.0f / static_cast<float>(width);
    m_heightReciprocal = 1.0f / static_cast<float>(height);
}

// Type, format and size are left as they are, because onResetDevice remakes from them. The lock is
// undone before the texture it belongs to is dropped.
void ZqGlTexture::releaseBody() {
    if ((m_flags & FLAG_LOCKED) != 0 && m_pD3dTexture != nullptr) {
        m_pD3dTexture->unlockRect(0);
    }
    m_flags = 0;
    m_pRenderSurface.reset();
    m_pDepthSurface.reset();
    m_pColorTexture.reset();
    m_pD3dTexture.reset();
    m_keptFile.reset();
    m_kept = false;
}

unsigned int ZqGlTexture::release() {
    const ZqLockGuard hold(*m_pCriticalSection);
    // An element already back in the pool has nothing left to drop.
    if (getRefCountBody() == 0) {
        return 0;
    }
    const unsigned int left = ZqRefList::release(this);
    if (left == 0) {
        releaseBody();
    }
    return left;
}

// ---------------------------------------------------------------------------------------------
// Access, drawing, device loss

bool ZqGlTexture::lock(unsigned int* const pitch, void** const bits) {
    if (bits == nullptr) {
        return false;
    }
    *bits = nullptr;
    makeKept();
    gpu::LockedRect locked;
    if (m_pD3dTexture == nullptr ||
        m_pD3dTexture->lockRect(0, locked, nullptr, gpu::lock::DISCARD) != gpu::Result::Ok) {
        return false;
    }
    m_flags |= FLAG_LOCKED;
    if (pitch != nullptr) {
        *pitch = static_cast<unsigned int>(locked.pitch);
    }
    *bits = locked.bits;
    return true;
}

void ZqGlTexture::unlock() {
    // Without a matching lock, unlock does nothing.
    if ((m_flags & FLAG_LOCKED) == 0) {
        return;
    }
    if (m_pD3dTexture != nullptr) {
        m_pD3dTexture->unlockRect(0);
    }
    m_flags &= static_cast<uint8_t>(~FLAG_LOCKED);
}

uint32_t ZqGlTexture::getNrMipmapLevels() const {
    makeKept();
    return m_pD3dTexture != nullptr ? m_pD3dTexture->getLevelCount() : 0;
}

zqp::gpu::Surface* ZqGlTexture::getD3dRenderTextureSurface() const {
    // Only the render target kinds give their surfaces; every other kind gives null.
    return m_type == TYPE_RENDER_TARGET || m_type == TYPE_RENDER_TARGET_Z ? m_pRenderSurface.get()
                                                                          : nullptr;
}

zqp::gpu::Surface* ZqGlTexture::getD3dRenderDepthSurface() const {
    return m_type == TYPE_RENDER_TARGET || m_type == TYPE_RENDER_TARGET_Z ? m_pDepthSurface.get()
                                                                          : nullptr;
}

void ZqGlTexture::draw(const float x, const float y, const float z, const uint16_t u,
                       const uint16_t v, const uint16_t w, const uint16_t h) {
    ZqGlSprite::simpleDraw(this, x, y, z, u, v, w, h);
}

void ZqGlTexture::draw(const float x, const float y, const float z, const float sw, const float sh,
                       const uint16_t u, const uint16_t v, const uint16_t w, const uint16_t h) {
    ZqGlSprite::simpleDraw(this, x, y, z, sw, sh, u, v, w, h);
}

void ZqGlTexture::draw(const float x, const float y, const float z, const float sw, const float sh,
                       const float px, const float py, const float s, const float c,
                       const uint16_t u, const uint16_t v, const uint16_t w, const uint16_t h) {
    ZqGlSprite::simpleDraw(this, x, y, z, sw, sh, px, py, s, c, u, v, w, h);
}

// Image textures live in the managed pool and are kept. The other kinds drop their device objects
// but keep the type, size and format used to remake them.
void ZqGlTexture::onLostDevice() {
    if (m_pCriticalSection == nullptr) {
        return;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    for (ZqGlTexture* t = getUsed(); t != nullptr; t = t->getNext()) {
        if (t->m_type != TYPE_IMAGE) {
            t->releaseBody();
        }
    }
}

// Remakes each non-image texture in list order. At the first failure it throws
// ZqError::TEXTURE_RESET, and unwinding releases the lock; the textures after it in the list are
// left without bodies.
void ZqGlTexture::onResetDevice() {
    if (m_pCriticalSection == nullptr) {
        return;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    for (ZqGlTexture* t = getUsed(); t != nullptr; t = t->getNext()) {
        uint32_t error = 0;
        switch (t->m_type) {
        case TYPE_DYNAMIC:
            error = t->createDynamicBody(t->m_width, t->m_height);
            break;
        case TYPE_RENDER_TARGET:
            error = t->createRenderTargetBody(t->m_width, t->m_height, t->m_format, t->m_withDepth);
            break;
        case TYPE_RENDER_TARGET_Z:
            error = t->createRenderTargetZBody(t->m_width, t->m_height, t->m_format);
            break;
        default:
            break;
        }
        if (error != 0) {
            throw ZqError::TEXTURE_RESET;
        }
    }
}

// Only creates that come after the switch are affected; images already kept are still built on
// first use.
void zqgl::test::setKeepImagesUndecoded(const bool keep) {
    g_keepImages.store(keep);
}

bool zqgl::test::keepImagesUndecoded() {
    return g_keepImages.load();
}

void zqgl::test::setKeepDecodedImages(const bool keep) {
    g_keepDecoded.store(keep);
}

// Counts the stored entries, each one a pair of file and mip count.
size_t zqgl::test::keptDecodedImages() {
    const std::lock_guard<std::mutex> hold(g_keptDecodedLock);
    return g_keptDecoded.size();
}
