/*
 * Implements ZqGlPrimitive: pooled, reference-counted vertex buffers with an optional 16-bit index
 * buffer, drawn as one primitive type. create and createForce both go through createCommon. It
 * runs check without the pool or the device, then takes the pool lock. A live name is returned
 * without reading its data; only a new element has its buffers filled by createBody, and it is
 * undone on an error code or an exception. VertexDeclaration turns a format mask into a device
 * declaration and skips repeated device sets through one static mask shared by every declaration,
 * which sysInit, sysQuit and onResetDevice clear. The full-screen quad is made in sysInit and made
 * again on each device reset.
 */
#include "zq/gl/ZqGlPrimitive.h"

#include "zq/gl/ZqGlPrimitiveFormat_internal.h"
#include "zq/gl/ZqGlSystem.h"
#include "zq/platform/gpu/gpu.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace gpu = zqp::gpu;

namespace {

// Bits of m_lockFlags: lock sets each bit for the buffer it locked, and unlock and releaseBody use
// them to unlock only what is locked.
constexpr uint8_t LOCKED_VERTICES = 1;
constexpr uint8_t LOCKED_INDICES = 2;

// By the mask layout in the header: bit 0 is the position and 2 << 8 gives texture set 0 two
// floats, so each vertex is 5 floats, matching the rows of createFullScreen.
constexpr uint32_t FULL_SCREEN_FORMAT = 0x201;

// Only the low byte holds the primitive type; higher bits such as TYPE_INSERT_BLEND_INDICES are
// flags and are ignored here.
bool isValidType(const uint32_t type) {
    const uint32_t primitive = type & 0xFF;
    return primitive >= ZqGlPrimitive::TYPE_POINTLIST &&
           primitive <= ZqGlPrimitive::TYPE_TRIANGLEFAN;
}

// The most primitives of a type that n vertices or indices hold.
uint32_t primitivesOf(const uint32_t type, const uint32_t n) {
    // Example: 5 strip or fan vertices give 3 triangles, 7 list vertices give 2 triangles, and 7
    // line-list vertices give 3 lines; any leftover vertices are dropped. Flag bits must already
    // be masked off, or the default gives 0.
    switch (type) {
    case ZqGlPrimitive::TYPE_POINTLIST:
        return n;
    case ZqGlPrimitive::TYPE_LINELIST:
        return n / 2;
    case ZqGlPrimitive::TYPE_LINESTRIP:
        return n >= 2 ? n - 1 : 0;
    case ZqGlPrimitive::TYPE_TRIANGLELIST:
        return n / 3;
    case ZqGlPrimitive::TYPE_TRIANGLESTRIP:
    case ZqGlPrimitive::TYPE_TRIANGLEFAN:
        return n >= 3 ? n - 2 : 0;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// VertexDeclaration

ZqGlPrimitive::VertexDeclaration::~VertexDeclaration() = default;

std::unique_ptr<ZqGlPrimitive::VertexDeclaration>
ZqGlPrimitive::VertexDeclaration::create(const uint32_t format, unsigned short* const vertexSize) {
    // The element table and the summed vertex size come from the mask alone; a mask makeElements
    // refuses sets the last error and yields no declaration.
    zq_primitive::Element elements[zq_primitive::MAX_ELEMENTS];
    uint32_t count = 0;
    uint32_t size = 0;
    const uint32_t error = zq_primitive::makeElements(format, elements, count, size);
    if (error != 0) {
        zqp::setLastError(error);
        return nullptr;
    }
    if (size > 0xFFFF) {
        zqp::setLastError(ERROR_VERTEX_SIZE);
    }
    if (vertexSize != nullptr) {
        *vertexSize = static_cast<unsigned short>(size);
    }
    // One slot more than the elements, for the end marker written after the loop. Every element
    // reads from stream 0, because draw binds only that stream.
    gpu::VertexElement d3dElements[zq_primitive::MAX_ELEMENTS + 1];
    for (uint32_t i = 0; i < count; ++i) {
        d3dElements[i].stream = 0;
        d3dElements[i].offset = elements[i].offset;
        d3dElements[i].type = elements[i].type;
        d3dElements[i].method = gpu::DECLMETHOD_DEFAULT;
        d3dElements[i].usage = elements[i].usage;
        d3dElements[i].usageIndex = elements[i].usageIndex;
    }
    d3dElements[count] = gpu::declEnd();

    // The declaration is built before the device call, so a failed device creation just drops it
    // with the unique_ptr.
    auto declaration = std::make_unique<VertexDeclaration>(Key{});
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    if (device == nullptr || device->createVertexDeclaration(
                                 d3dElements, declaration->m_pD3dDeclaration) != gpu::Result::Ok) {
        zqp::setLastError(ERROR_DECLARATION);
        return nullptr;
    }
    // The mask is stored only on success; set compares it to the shared static to decide whether
    // the device needs the declaration again.
    declaration->m_formatMask = format;
    return declaration;
}

void ZqGlPrimitive::VertexDeclaration::release() {
    m_pD3dDeclaration.reset();
}

void ZqGlPrimitive::VertexDeclaration::set() const {
    // Declarations with equal masks count as the same, so switching between primitives of one
    // format costs no device call. The cache is updated only when the device accepts the
    // declaration, so a failed set is tried again next time.
    if (m_formatMask == m_currentVertexFormatMask) {
        return;
    }
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    if (device != nullptr &&
        device->setVertexDeclaration(m_pD3dDeclaration.get()) == gpu::Result::Ok) {
        m_currentVertexFormatMask = m_formatMask;
    }
}

// ---------------------------------------------------------------------------------------------
// Pool, creation, release

ZqGlPrimitive::~ZqGlPrimitive() = default;

// The cached mask is cleared before the quad is made, so the first draw after start always sets
// its declaration.
void ZqGlPrimitive::sysInit() {
    init(POOL_SIZE);
    VertexDeclaration::m_currentVertexFormatMask = 0;
    createFullScreen();
}

// The quad holds a pool reference, so it is released before quit tears the pool down.
void ZqGlPrimitive::sysQuit() {
    if (m_pFullScreen != nullptr) {
        m_pFullScreen->release();
        m_pFullScreen = nullptr;
    }
    quit();
    VertexDeclaration::m_currentVertexFormatMask = 0;
}

// After a reset the device's declaration is unknown, so the cache is cleared; the quad is released
// and made again under its same name.
void ZqGlPrimitive::onResetDevice() {
    if (m_pFullScreen != nullptr) {
        m_pFullScreen->release();
        m_pFullScreen = nullptr;
    }
    VertexDeclaration::m_currentVertexFormatMask = 0;
    createFullScreen();
}

void ZqGlPrimitive::createFullScreen() {
    // The half-pixel offsets are computed once, from the size at first creation. Example: a width
    // of 1280 gives du = 0.5 / 1280, about 0.00039; later resets reuse these values.
    if (!m_fullScreenOffsetsSet) {
        m_fullScreenDu = 0.5f / ZqGlSystem::getWidth();
        m_fullScreenDv = 0.5f / ZqGlSystem::getHeight();
        m_fullScreenOffsetsSet = true;
    }
    const float du = m_fullScreenDu;
    const float dv = m_fullScreenDv;
    // Clip-space corners in triangle-strip order; v is 1 + dv at the bottom edge (y = -1) and dv
    // at the top, so texture row 0 maps to the top of the screen.
    const float vertices[4][5] = {
        {-1.0f, -1.0f, 0.0f, du, 1.0f + dv},
        {1.0f, -1.0f, 0.0f, 1.0f + du, 1.0f + dv},
        {-1.0f, 1.0f, 0.0f, du, dv},
        {1.0f, 1.0f, 0.0f, 1.0f + du, dv},
    };
    // createForce always makes a new element, even if the name is still in use.
    m_pFullScreen = createForce(u"*primitive*fullscreen", TYPE_TRIANGLESTRIP, FULL_SCREEN_FORMAT,
                                vertices, 4, nullptr, 0);
    if (m_pFullScreen == nullptr) {
        throw ZqError::PRIMITIVE_FULL_SCREEN;
    }
}

ZqGlPrimitive* ZqGlPrimitive::create(const char16_t* const name, const uint32_t type,
                                     const uint32_t format, const void* const vertices,
                                     const uint32_t nrVertices, const unsigned short* const indices,
                                     const uint32_t nrIndices) {
    return createCommon(false, name, type, format, vertices, nrVertices, indices, nrIndices);
}

ZqGlPrimitive* ZqGlPrimitive::createForce(const char16_t* const name, const uint32_t type,
                                          const uint32_t format, const void* const vertices,
                                          const uint32_t nrVertices,
                                          const unsigned short* const indices,
                                          const uint32_t nrIndices) {
    return createCommon(true, name, type, format, vertices, nrVertices, indices, nrIndices);
}

uint32_t ZqGlPrimitive::check(const uint32_t type, const uint32_t format,
                              const void* const vertices, const uint32_t nrVertices,
                              const unsigned short* const indices, const uint32_t nrIndices) {
    // A buffer of no vertices cannot be made; it is refused here rather than as a fatal
    // device failure.
    if (nrVertices == 0 || nrVertices >= MAX_COUNT || nrIndices >= MAX_COUNT) {
        // Counts must fit in the 16-bit fields createBody stores them in, and the 16-bit index
        // type.
        return ERROR_COUNT;
    }
    // A type the device cannot draw is refused whether or not there are data to count.
    if (!isValidType(type)) {
        return zq_primitive::ERROR_TYPE;
    }
    // Inserting only applies when the given format has no blend weights; with weights the flag is
    // ignored and the data are taken as they are.
    const bool insert = (type & TYPE_INSERT_BLEND_INDICES) != 0 &&
                        zq_primitive::fieldValue(format, zq_primitive::BLEND_WEIGHT) == 0;
    zq_primitive::Element elements[zq_primitive::MAX_ELEMENTS];
    uint32_t count = 0;
    uint32_t size = 0;
    // format | 2 adds the blend-indices bit (bit 1), so the elements checked here are those the
    // device declaration will get.
    uint32_t error =
        zq_primitive::makeElements(insert ? (format | 2) : format, elements, count, size);
    if (error != 0) {
        return error;
    }
    const auto* const source = static_cast<const uint8_t*>(vertices);
    // The stride is that of the caller's data, without inserted blend indices.
    const uint32_t stride = zq_primitive::vertexSize(format);
    if (!insert && source != nullptr) {
        error = zq_primitive::checkVertices(format, source, nrVertices, stride);
        if (error != 0) {
            return error;
        }
    }
    if (nrIndices != 0) {
        // A point list may not be indexed, even when indices is null.
        if ((type & 0xFF) == TYPE_POINTLIST) {
            return ERROR_POINT_INDICES;
        }
        if (indices != nullptr) {
            // Each index must name an existing vertex; a null indices array skips this loop, since
            // the buffer is then zero-filled and index 0 is always in range.
            for (uint32_t i = 0; i < nrIndices; ++i) {
                if (indices[i] >= nrVertices) {
                    return ERROR_INDEX_RANGE;
                }
            }
        }
    }
    // The count rules of the type; inserted blend indices leave the positions where they are.
    if (source != nullptr) {
        uint32_t primitives = 0;
        uint32_t polygons = 0;
        return zq_primitive::countPrimitives(type & 0xFF, format, source, nrVertices, stride,
                                             indices, nrIndices, primitives, polygons);
    }
    return 0;
}

ZqGlPrimitive* ZqGlPrimitive::createCommon(const bool force, const char16_t* const name,
                                           const uint32_t type, const uint32_t format,
                                           const void* const vertices, const uint32_t nrVertices,
                                           const unsigned short* const indices,
                                           const uint32_t nrIndices) {
    // The checks run before the pool lock, so refused data never take a pool slot or touch the
    // device.
    const uint32_t refused = check(type, format, vertices, nrVertices, indices, nrIndices);
    if (refused != 0) {
        zqp::setLastError(refused);
        return nullptr;
    }
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlPrimitive* const p = force ? ZqRefList::createForce(name) : ZqRefList::create(name);
    if (p == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    // A count above 1 means the name was already live: the caller gets the existing primitive with
    // its old buffers, and the new data are not read.
    if (p->getRefCountBody() != 1) {
        return p;
    }
    uint32_t error = 0;
    // Device failures in createBody throw; the element is freed and returned to the pool before
    // the throw goes on, so nothing stays half made.
    try {
        error = p->createBody(type, format, vertices, nrVertices, indices, nrIndices);
    } catch (...) {
        p->releaseBody();
        ZqRefList::release(p);
        throw;
    }
    if (error != 0) {
        p->releaseBody();
        ZqRefList::release(p);
        zqp::setLastError(error);
        return nullptr;
    }
    return p;
}

uint32_t ZqGlPrimitive::createBody(const uint32_t type, const uint32_t format,
                                   const void* const vertices, const uint32_t nrVertices,
                                   const unsigned short* const indices, const uint32_t nrIndices) {
    // Every member is reset first, so releaseBody on a failure partway through finds only what
    // this call made.
    m_nrVertices = static_cast<uint16_t>(nrVertices);
    m_nrIndices = static_cast<uint16_t>(nrIndices);
    m_type = static_cast<uint8_t>(type & 0xFF);
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    m_lockFlags = 0;
    m_vertexSize = 0;
    m_primitiveCount = 0;
    m_nrPolygons = 0;

    const bool insert = (type & TYPE_INSERT_BLEND_INDICES) != 0 &&
                        zq_primitive::fieldValue(format, zq_primitive::BLEND_WEIGHT) == 0;
    // The buffer layout: with insertion, every vertex grows by the blend-indices field and the
    // declared mask includes it.
    const uint32_t declared = insert ? (format | 2) : format;
    unsigned short vertexSize = 0;
    m_pDeclaration = VertexDeclaration::create(declared, &vertexSize);
    if (m_pDeclaration == nullptr) {
        return zqp::getLastError();
    }
    m_vertexSize = vertexSize;
    const auto* const source = static_cast<const uint8_t*>(vertices);
    std::vector<uint8_t> inserted;
    const uint8_t* data = source;
    if (insert && source != nullptr) {
        try {
            // One vertex of the declared size each; insertBlendIndices copies the caller's fields
            // around the new blend-index bytes.
            inserted.resize(static_cast<size_t>(nrVertices) * m_vertexSize);
        } catch (const std::bad_alloc&) {
            throw ZqError::PRIMITIVE_MEMORY;
        }
        zq_primitive::insertBlendIndices(format, source, nrVertices, inserted.data());
        data = inserted.data();
    }

    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    // Cannot overflow: nrVertices is below 65500 and m_vertexSize is at most 0xFFFF.
    const uint32_t vertexBytes = nrVertices * m_vertexSize;
    if (device == nullptr ||
        device->createVertexBuffer(vertexBytes, gpu::usage::WRITEONLY, gpu::Pool::Managed,
                                   m_pVertexBuffer) != gpu::Result::Ok) {
        throw ZqError::PRIMITIVE_VERTEX_BUFFER;
    }
    void* locked = nullptr;
    if (m_pVertexBuffer->lock(0, 0, &locked, 0) != gpu::Result::Ok || locked == nullptr) {
        return ERROR_VERTEX_LOCK;
    }
    // With no vertex data the buffer is zeroed, and the primitive count stays 0, so draw() draws
    // nothing until a count is given.
    if (data != nullptr) {
        std::memcpy(locked, data, vertexBytes);
    } else {
        std::memset(locked, 0, vertexBytes);
    }
    m_pVertexBuffer->unlock();

    if (nrIndices != 0) {
        // Two bytes for each 16-bit index.
        if (device->createIndexBuffer(nrIndices * 2, gpu::usage::WRITEONLY, gpu::Format::Index16,
                                      gpu::Pool::Managed, m_pIndexBuffer) != gpu::Result::Ok) {
            throw ZqError::PRIMITIVE_INDEX_BUFFER;
        }
        if (m_pIndexBuffer->lock(0, 0, &locked, 0) != gpu::Result::Ok || locked == nullptr) {
            return ERROR_INDEX_LOCK;
        }
        if (indices != nullptr) {
            std::memcpy(locked, indices, nrIndices * 2);
        } else {
            std::memset(locked, 0, nrIndices * 2);
        }
        m_pIndexBuffer->unlock();
    }

    if (source != nullptr) {
        uint32_t primitives = 0;
        uint32_t polygons = 0;
        // Counted on the stored layout (declared mask, buffer stride) and the final data, so
        // inserted blend indices are taken into account.
        const uint32_t error =
            zq_primitive::countPrimitives(m_type, declared, data, nrVertices, m_vertexSize, indices,
                                          nrIndices, primitives, polygons);
        if (error != 0) {
            return error;
        }
        m_primitiveCount = static_cast<uint16_t>(primitives);
        m_nrPolygons = static_cast<uint16_t>(polygons);
    }
    return 0;
}

void ZqGlPrimitive::releaseBody() {
    // A buffer still locked through lock is unlocked before it is dropped.
    if (m_lockFlags != 0) {
        unlock();
    }
    m_pIndexBuffer.reset();
    m_pVertexBuffer.reset();
    m_pDeclaration.reset();
    m_primitiveCount = 0;
    m_nrPolygons = 0;
}

unsigned int ZqGlPrimitive::release() {
    const ZqLockGuard hold(*m_pCriticalSection);
    // An element already back in the pool has nothing left to drop.
    if (getRefCountBody() == 0) {
        return 0;
    }
    // The buffers go only when the last reference is dropped; earlier calls just lower the count.
    const unsigned int left = ZqRefList::release(this);
    if (left == 0) {
        releaseBody();
    }
    return left;
}

// ---------------------------------------------------------------------------------------------
// Drawing and locking

uint32_t ZqGlPrimitive::fitCount(const uint32_t count) const {
    // The cap comes from the index count when there is an index buffer, otherwise from the vertex
    // count. Example: an indexed triangle list with 12 indices caps draw(10) at 4.
    return std::min(count,
                    primitivesOf(m_type, m_pIndexBuffer != nullptr ? m_nrIndices : m_nrVertices));
}

void ZqGlPrimitive::draw() const {
    draw(m_primitiveCount);
}

void ZqGlPrimitive::draw(const uint32_t count) const {
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    const uint32_t primitives = fitCount(count);
    // Nothing is drawn when there is no device or vertex buffer, or when the capped count is 0.
    if (device == nullptr || m_pVertexBuffer == nullptr || primitives == 0) {
        return;
    }
    m_pDeclaration->set();
    device->setStreamSource(0, m_pVertexBuffer.get(), 0, m_vertexSize);
    const auto type = static_cast<gpu::PrimitiveType>(m_type);
    if (m_pIndexBuffer != nullptr) {
        device->setIndices(m_pIndexBuffer.get());
        // The indexed draw spans every vertex from 0, since any index may reach the whole buffer.
        device->drawIndexedPrimitive(type, 0, 0, m_nrVertices, 0, primitives);
    } else {
        device->drawPrimitive(type, 0, primitives);
    }
}

void ZqGlPrimitive::draw(const int32_t baseVertex, const uint32_t minIndex,
                         const uint32_t numVertices, const uint32_t startIndex,
                         const uint32_t count) const {
    gpu::Device* const device = ZqGlSystem::getD3dDevice();
    if (device == nullptr || m_pVertexBuffer == nullptr) {
        return;
    }
    const auto type = static_cast<gpu::PrimitiveType>(m_type);
    if (m_pIndexBuffer == nullptr) {
        const uint32_t primitives = fitCount(count);
        if (primitives != 0) {
            m_pDeclaration->set();
            device->setStreamSource(0, m_pVertexBuffer.get(), 0, m_vertexSize);
            device->drawPrimitive(type, 0, primitives);
        }
        return;
    }
    // The range must lie inside the index buffer, and the vertices it reaches inside the
    // vertex buffer.
    const uint32_t indicesLeft = startIndex < m_nrIndices ? m_nrIndices - startIndex : 0;
    const uint32_t primitives = std::min(count, primitivesOf(m_type, indicesLeft));
    // The base vertex must fall inside the vertex buffer; minIndex and numVertices go to the
    // device as given.
    if (primitives == 0 || baseVertex < 0 || static_cast<uint32_t>(baseVertex) >= m_nrVertices) {
        return;
    }
    m_pDeclaration->set();
    device->setStreamSource(0, m_pVertexBuffer.get(), 0, m_vertexSize);
    device->setIndices(m_pIndexBuffer.get());
    device->drawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitives);
}

bool ZqGlPrimitive::lock(void** const vertices, unsigned short** const indices) {
    if (vertices != nullptr) {
        *vertices = nullptr;
    }
    if (indices != nullptr) {
        *indices = nullptr;
    }
    // Locks only the buffers that were asked for and exist; a null output pointer skips its
    // buffer.
    if (vertices != nullptr && m_pVertexBuffer != nullptr) {
        void* p = nullptr;
        if (m_pVertexBuffer->lock(0, 0, &p, 0) != gpu::Result::Ok) {
            return false;
        }
        *vertices = p;
        m_lockFlags |= LOCKED_VERTICES;
    }
    if (indices != nullptr && m_pIndexBuffer != nullptr) {
        void* p = nullptr;
        if (m_pIndexBuffer->lock(0, 0, &p, 0) != gpu::Result::Ok) {
            // If the index lock fails, the vertex lock from this call is undone, so no buffer
            // stays locked after a false return.
            if ((m_lockFlags & LOCKED_VERTICES) != 0) {
                m_pVertexBuffer->unlock();
                if (vertices != nullptr) {
                    *vertices = nullptr;
                }
            }
            m_lockFlags = 0;
            return false;
        }
        *indices = static_cast<unsigned short*>(p);
        m_lockFlags |= LOCKED_INDICES;
    }
    return true;
}

void ZqGlPrimitive::unlock() {
    // Each unlock also needs the buffer to exist, since the flags could outlast a buffer.
    if ((m_lockFlags & LOCKED_VERTICES) != 0 && m_pVertexBuffer != nullptr) {
        m_pVertexBuffer->unlock();
    }
    if ((m_lockFlags & LOCKED_INDICES) != 0 && m_pIndexBuffer != nullptr) {
        m_pIndexBuffer->unlock();
    }
    m_lockFlags = 0;
}

// ---------------------------------------------------------------------------------------------
// Layout of the vertices

uint32_t ZqGlPrimitive::getVertexFormatMask() const {
    // 0 before creation or after the body is released, so every offset getter then gives 0.
    return m_pDeclaration != nullptr ? m_pDeclaration->getVertexFormatMask() : 0;
}

uint32_t ZqGlPrimitive::getBlendIndicesOffset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::BLEND_INDICES);
}

uint32_t ZqGlPrimitive::getBlendWeightOffset(const uint32_t nr) const {
    const uint32_t mask = getVertexFormatMask();
    // Weights are 4-byte floats after the weight field's start. Example: with 3 weights, nr 1
    // gives the field offset + 4, and nr 3 gives 0.
    if (nr >= zq_primitive::fieldValue(mask, zq_primitive::BLEND_WEIGHT)) {
        return 0;
    }
    return zq_primitive::fieldOffset(mask, zq_primitive::BLEND_WEIGHT) + 4 * nr;
}

uint32_t ZqGlPrimitive::getNormalOffset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::NORMAL);
}

uint32_t ZqGlPrimitive::getPSizeOffset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::PSIZE);
}

uint32_t ZqGlPrimitive::getBinormalOffset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::BINORMAL);
}

uint32_t ZqGlPrimitive::getTangentOffset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::TANGENT);
}

uint32_t ZqGlPrimitive::getColor0Offset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::COLOR0);
}

uint32_t ZqGlPrimitive::getColor1Offset() const {
    return zq_primitive::fieldOffset(getVertexFormatMask(), zq_primitive::COLOR1);
}

uint32_t ZqGlPrimitive::getTexcoordOffset(const uint32_t set) const {
    // Only sets 0 to 3 exist in the mask, so a higher set reads as absent.
    if (set > 3) {
        return 0;
    }
    return zq_primitive::fieldOffset(
        getVertexFormatMask(), static_cast<zq_primitive::Field>(zq_primitive::TEXCOORD0 + set));
}

uint32_t ZqGlPrimitive::getTexcoordDimension(const uint32_t set) const {
    if (set > 3) {
        return 0;
    }
    // The dimension is the 3-bit field value of that set, 0 to 4 floats.
    return zq_primitive::fieldValue(
        getVertexFormatMask(), static_cast<zq_primitive::Field>(zq_primitive::TEXCOORD0 + set));
}
