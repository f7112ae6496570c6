#include "zq/file/ZqArcFile.h"
#include "zq/file/ZqArcFile_test.h"

#include "zq/crypto/ZqHash.h"
#include "zq/file/ZqByteReader.h"
#include "zq/memory/ZqMemAlloc.h"
#include "zq/memory/ZqMemAlloc_test.h"
#include "zq/memory/ZqPoison_internal.h"
#include "zq/platform/fs/fs.h"
#include "zq/platform/os/lasterror.h"
#include "zq/platform/os/os.h"
#include "zq/system/ZqError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Names are hashed and compared as the UTF-16 code units lie in memory, which must be the
// stored little-endian order.
static_assert(std::endian::native == std::endian::little);

// The header size an archive's first bytes state; 0 when they are too short to state one.
uint32_t statedHeaderSize(const void* const start, const uint64_t size) {
    uint32_t headerSize = 0;
    ZqByteReader(start, size).u32(ZqArcFile::headerSzHeaderPos, headerSize);
    return headerSize;
}

using Digest = std::array<uint8_t, ZqArcFile::SZ_SHA>;

// The test hook's bytes whose digest matched (ZqArcFile_test.h), by digest; the file worker and
// the main thread both check.
struct RememberedChecks {
    std::atomic<bool> on{false};
    std::atomic<size_t> answered{0};
    std::mutex lock;
    std::map<Digest, std::vector<uint8_t>> bytes;
};
RememberedChecks g_remembered;

// Large members kept whole while remembering is on (ZqArcFile_test.h): read and checked once
// from a file, then handed out again, read-only, for as long as the file keeps its stamp, in
// place of new memory every run pays page faults for. A block given back lies poisoned for the
// address sanitizer until it is handed out again, so a use after its release is still caught.
struct KeptKey {
    zqp::FileStamp stamp;
    uint32_t offset = 0;
    uint32_t bytes = 0;
    auto operator<=>(const KeptKey&) const = default;
};
struct KeptBody {
    void* pages = nullptr;
    size_t mapped = 0;
    uint32_t bytes = 0;
    bool out = false;
};
struct KeptBodies {
    std::mutex lock;
    std::map<KeptKey, KeptBody> bodies;
    std::unordered_map<const void*, KeptBody*> byPages;
};
KeptBodies g_kept;
// Smaller members come from the heap's reused blocks without faults worth saving.
constexpr uint32_t KEEP_MIN_BYTES = 64u << 10;
// Only a file left unwritten this long is kept from: a file's write time moves by the kernel's
// coarse clock, so a file rewritten in place soon after it was read could keep its stamp.
constexpr int64_t SETTLED_NS = 2'000'000'000;

// The stamp of a settled file the stream reads; false when it has none or was written lately.
bool settledStamp(std::FILE* const stream, zqp::FileStamp& stamp) {
    if (!zqp::streamStamp(stream, stamp)) {
        return false;
    }
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return stamp.writeNs <= now - SETTLED_NS;
}
constexpr size_t PAGE_BYTES = 4096;

bool giveBackKept(void* const block) {
    const std::lock_guard<std::mutex> hold(g_kept.lock);
    const auto it = g_kept.byPages.find(block);
    if (it == g_kept.byPages.end()) {
        return false;
    }
    KeptBody& body = *it->second;
    body.out = false;
    ASAN_POISON_MEMORY_REGION(body.pages, body.bytes);
    return true;
}

void* takeKept(const KeptKey& key) {
    const std::lock_guard<std::mutex> hold(g_kept.lock);
    const auto it = g_kept.bodies.find(key);
    if (it == g_kept.bodies.end() || it->second.out) {
        return nullptr;
    }
    it->second.out = true;
    ASAN_UNPOISON_MEMORY_REGION(it->second.pages, it->second.bytes);
    return it->second.pages;
}

size_t keptMapping(const KeptKey& key) {
    return (size_t{key.bytes} + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
}

// Pages for a member to be kept, read into before it is checked; null when none are had.
uint8_t* mapForKeeping(const KeptKey& key) {
    return static_cast<uint8_t*>(zqp::mapPages(keptMapping(key)));
}

void unmapUnkept(const KeptKey& key, uint8_t* const pages) {
    zqp::unmapPages(pages, keptMapping(key));
}

// Keeps checked bytes read into mapForKeeping's pages and hands them out; false (the pages
// still the caller's) when they cannot be kept.
bool keepAndTake(const KeptKey& key, void* const pages) {
    const size_t mapped = keptMapping(key);
    const std::lock_guard<std::mutex> hold(g_kept.lock);
    const auto [it, made] =
        g_kept.bodies.try_emplace(key, KeptBody{pages, mapped, key.bytes, true});
    if (!made || !zqp::protectPagesReadOnly(pages, mapped)) {
        if (made) {
            g_kept.bodies.erase(it);
        }
        return false;
    }
    g_kept.byPages.emplace(pages, &it->second);
    zqmem::test::setDeallocateHook(&giveBackKept);
    return true;
}

bool rememberedMatch(const uint8_t* const data, const uint32_t size, const Digest& digest) {
    const std::lock_guard<std::mutex> hold(g_remembered.lock);
    const auto it = g_remembered.bytes.find(digest);
    return it != g_remembered.bytes.end() && it->second.size() == size &&
           (size == 0 || std::memcmp(it->second.data(), data, size) == 0);
}

// Whether `data` has `digest`. While remembering is on, matched bytes are remembered unless
// `rememberBytes` is false (a member kept whole is found again by its place, not its bytes).
bool digestMatches(const uint8_t* const data, const uint32_t size, const uint8_t* const digest,
                   const bool rememberBytes = true) {
    const bool remember = rememberBytes && g_remembered.on.load();
    Digest stored{};
    std::memcpy(stored.data(), digest, stored.size());
    if (remember && rememberedMatch(data, size, stored)) {
        g_remembered.answered.fetch_add(1);
        return true;
    }
    uint8_t computed[ZqArcFile::SZ_SHA];
    zqCalcSha256(computed, data, size);
    const bool matches = std::memcmp(computed, digest, ZqArcFile::SZ_SHA) == 0;
    if (matches && remember) {
        const std::lock_guard<std::mutex> hold(g_remembered.lock);
        g_remembered.bytes.try_emplace(stored, data, data + size);
    }
    return matches;
}

void* allocateOrThrow(const uint32_t size) {
    void* const p = ZqMemAlloc::allocate(size);
    if (p == nullptr) {
        throw ZqError::ARCHIVE_MEMORY;
    }
    return p;
}

} // namespace

ZqArcFile::ZqArcFile() : ZqArcFile(nullptr) {}

ZqArcFile::ZqArcFile(ZqFile::Io* const io) {
    if (io != nullptr) {
        m_pIo = io;
    } else {
        m_pOwnIo = std::make_unique<ZqFile::Io>();
        m_pIo = m_pOwnIo.get();
    }
}

ZqArcFile::~ZqArcFile() {
    close();
}

bool ZqArcFile::setFileIo(ZqFile::Io* const io) {
    if (m_archiveSize != 0) {
        return false;
    }
    if (io != nullptr) {
        m_pOwnIo.reset();
        m_pIo = io;
    } else {
        if (!m_pOwnIo) {
            m_pOwnIo = std::make_unique<ZqFile::Io>();
        }
        m_pIo = m_pOwnIo.get();
    }
    return true;
}

bool ZqArcFile::fail(const uint32_t code) {
    zqp::setLastError(code);
    return false;
}

uint32_t ZqArcFile::readHeaderU32(const uint64_t position) const {
    uint32_t v = 0;
    ZqByteReader(m_pHeader, m_headerSize).u32(position, v);
    return v;
}

bool ZqArcFile::ropen(const char16_t* const name) {
    return ZqFile::arcRopenBody(this, name);
}

uint32_t ZqArcFile::ropenStart(const char16_t* const name) {
    return ZqFile::arcRopenStartBody(this, name);
}

bool ZqArcFile::isRopenFinished(const uint32_t requestId, bool* const opened) {
    return ZqFile::isArcRopenFinishedBody(requestId, opened);
}

bool ZqArcFile::ropenBody(const char16_t* const name) {
    if (name == nullptr) {
        return fail(ERROR_NULL);
    }
    if (m_archiveSize != 0) {
        return fail(ERROR_ALREADY_OPEN);
    }
    uint32_t size = 0;
    if (!m_pIo->ropen(name, 0, &size)) {
        return fail(ERROR_NOT_FOUND);
    }
    m_ioOpen = true;
    m_fromMemory = 0;
    // The reader counts as open only once everything is checked, so a failure (or a thrown
    // allocation failure) never leaves it half open.
    try {
        if (size < MIN_ARCHIVE_SIZE || size >= MAX_ARCHIVE_SIZE) {
            close();
            return fail(ERROR_SIZE);
        }
        uint8_t start[8] = {};
        if (m_pIo->read(start, sizeof start) != sizeof start) {
            close();
            return fail(ERROR_SHORT_READ);
        }
        const uint32_t headerSize = statedHeaderSize(start, sizeof start);
        if (headerSize < MIN_HEADER_SIZE || headerSize >= size) {
            close();
            return fail(ERROR_HEADER_SIZE);
        }
        m_pHeaderCopy = static_cast<uint8_t*>(allocateOrThrow(headerSize));
        std::memcpy(m_pHeaderCopy, start, sizeof start);
        if (m_pIo->read(m_pHeaderCopy + sizeof start, headerSize - sizeof start) !=
            headerSize - sizeof start) {
            close();
            return fail(ERROR_SHORT_READ);
        }
        m_pHeader = m_pHeaderCopy;
        m_headerSize = headerSize;
        if (!checkHeader(size)) {
            const uint32_t code = zqp::getLastError();
            close();
            return fail(code);
        }
    } catch (...) {
        close();
        throw;
    }
    m_archiveSize = size;
    return true;
}

bool ZqArcFile::ropen(const void* const image, const uint32_t size) {
    if (image == nullptr) {
        return fail(ERROR_NULL);
    }
    if (m_archiveSize != 0) {
        return fail(ERROR_ALREADY_OPEN);
    }
    if (size < MIN_ARCHIVE_SIZE) {
        return fail(ERROR_SIZE);
    }
    const uint32_t headerSize = statedHeaderSize(image, size);
    if (headerSize < MIN_HEADER_SIZE || headerSize >= size) {
        return fail(ERROR_HEADER_SIZE);
    }
    m_pHeader = static_cast<const uint8_t*>(image);
    m_headerSize = headerSize;
    m_fromMemory = 1;
    try {
        if (!checkHeader(size)) {
            const uint32_t code = zqp::getLastError();
            close();
            return fail(code);
        }
    } catch (...) {
        close();
        throw;
    }
    m_archiveSize = size;
    return true;
}

bool ZqArcFile::checkHeader(const uint32_t archiveSize) {
    const uint64_t headerSize = m_headerSize;
    const ZqByteReader header(m_pHeader, headerSize);
    if (!digestMatches(m_pHeader, m_headerSize - SZ_SHA,
                       header.bytes(headerSize - SZ_SHA, SZ_SHA))) {
        return fail(ERROR_HEADER_DIGEST);
    }
    const uint32_t n = readHeaderU32(headerNrFilesPos);
    if (n > MAX_FILES) {
        return fail(ERROR_TOO_MANY_FILES);
    }
    // The fixed tables must lie before the header's digest before any of them is read.
    if (headerNamesPos(n) + SZ_SHA > headerSize) {
        return fail(ERROR_HEADER_SIZE);
    }
    if (n != 0) {
        m_pEntries = static_cast<Entry*>(zqCalloc(n, sizeof(Entry)));
        m_pById = static_cast<uint32_t*>(zqCalloc(n, sizeof(uint32_t)));
        if (m_pEntries == nullptr || m_pById == nullptr) {
            throw ZqError::ARCHIVE_MEMORY;
        }
    }
    uint64_t p = headerNamesPos(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = readHeaderU32(headerNameSizesPos(n, i));
        // An odd size cannot hold UTF-16 text, and would misalign every later name.
        if (s < MIN_NAME_SIZE || s > MAX_NAME_SIZE || (s & 1) != 0 ||
            calcPadding(p + s) + SZ_SHA > headerSize) {
            return fail(ERROR_NAME);
        }
        const uint8_t* const name = header.bytes(p, s);
        uint16_t terminator = 1;
        if (name == nullptr || !header.u16(p + s - 2, terminator) || terminator != 0) {
            return fail(ERROR_NAME);
        }
        m_pEntries[i].nameId = zqCalcFnv(name, s);
        m_pEntries[i].namePos = static_cast<uint32_t>(p);
        p += s;
    }
    // The data area is walked as the loads walk it, in 64 bits: data, padding and digest
    // of every file must end inside the archive.
    uint64_t end = headerSize;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t d = readHeaderU32(headerDataSizesPos(n, i));
        if (d > MAX_DATA_SIZE) {
            return fail(ERROR_DATA_SIZE);
        }
        m_pEntries[i].dataPos = static_cast<uint32_t>(end);
        end += calcPadding(d) + SZ_SHA;
        if (end > archiveSize) {
            return fail(ERROR_DATA_SIZE);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        m_pById[i] = i;
    }
    const Entry* const entries = m_pEntries;
    std::sort(m_pById, m_pById + n, [entries](const uint32_t a, const uint32_t b) {
        return entries[a].nameId != entries[b].nameId ? entries[a].nameId < entries[b].nameId
                                                      : a < b;
    });
    return true;
}

void ZqArcFile::close() {
    if (m_ioOpen) {
        m_pIo->close();
        m_ioOpen = false;
    }
    ZqMemAlloc::deallocate(m_pHeaderCopy);
    m_pHeaderCopy = nullptr;
    ZqMemAlloc::deallocate(m_pEntries);
    m_pEntries = nullptr;
    ZqMemAlloc::deallocate(m_pById);
    m_pById = nullptr;
    m_pHeader = nullptr;
    m_headerSize = 0;
    m_archiveSize = 0;
    m_fromMemory = 0;
}

uint32_t ZqArcFile::getVersion() const {
    return m_archiveSize != 0 ? readHeaderU32(headerVersionPos) : 0;
}

uint32_t ZqArcFile::getNrFiles() const {
    return m_archiveSize != 0 ? readHeaderU32(headerNrFilesPos) : 0;
}

uint32_t ZqArcFile::searchFileNr(const char16_t* const name, uint32_t* const index) const {
    const uint32_t n = getNrFiles();
    if (n == 0 || name == nullptr) {
        return 0;
    }
    // The asked name as stored: its characters and the terminator.
    const uint64_t askedSize = 2 * (std::char_traits<char16_t>::length(name) + 1);
    if (askedSize > MAX_NAME_SIZE) {
        return 0;
    }
    const uint64_t id = zqCalcFnv(name, static_cast<uint32_t>(askedSize));
    const ZqByteReader header(m_pHeader, m_headerSize);
    // Among the files with this id, the first in header order whose name matches.
    const Entry* const entries = m_pEntries;
    const uint32_t* at = std::lower_bound(
        m_pById, m_pById + n, id,
        [entries](const uint32_t i, const uint64_t value) { return entries[i].nameId < value; });
    for (; at != m_pById + n && entries[*at].nameId == id; ++at) {
        const uint32_t i = *at;
        const uint32_t s = readHeaderU32(headerNameSizesPos(n, i));
        const uint8_t* const stored = header.bytes(entries[i].namePos, s);
        if (s == askedSize && stored != nullptr && std::memcmp(stored, name, s) == 0) {
            if (index != nullptr) {
                *index = i;
            }
            return entries[i].dataPos;
        }
    }
    return 0;
}

const char16_t* ZqArcFile::getFileName(const uint32_t index) const {
    const uint32_t n = getNrFiles();
    if (index >= n) {
        return nullptr;
    }
    return reinterpret_cast<const char16_t*>(m_pHeader + m_pEntries[index].namePos);
}

int64_t ZqArcFile::getFileDate(const uint32_t index) const {
    if (index >= getNrFiles()) {
        return 0;
    }
    uint64_t time = 0;
    ZqByteReader(m_pHeader, m_headerSize).u64(headerTimesPos(index), time);
    return static_cast<int64_t>(time & 0xFFFFFFFFu);
}

uint32_t ZqArcFile::getFileSize(const uint32_t index) const {
    const uint32_t n = getNrFiles();
    if (index >= n) {
        return 0;
    }
    return readHeaderU32(headerDataSizesPos(n, index));
}

void* ZqArcFile::load(const char16_t* const name, const uint32_t minSize, uint32_t* const size) {
    if (m_fromMemory != 0) {
        return loadBody(name, minSize, size);
    }
    return ZqFile::arcLoadBody(this, name, minSize, size);
}

uint32_t ZqArcFile::loadStart(const char16_t* const name, const uint32_t minSize,
                              const uint32_t limit) {
    return ZqFile::arcLoadStartBody(this, name, minSize, limit);
}

uint32_t ZqArcFile::loadStart(const char16_t* const name, const uint32_t minSize,
                              const uint32_t limit, ZqFile::DecodeHook decode) {
    return ZqFile::arcLoadStartBody(this, name, minSize, limit, std::move(decode));
}

bool ZqArcFile::isLoadFinished(const uint32_t requestId, void** const buffer,
                               uint32_t* const size) {
    return ZqFile::isArcLoadFinishedBody(requestId, buffer, size);
}

bool ZqArcFile::isLoadFinished(const uint32_t requestId, void** const buffer, uint32_t* const size,
                               std::unique_ptr<ZqFile::Decoded>* const decoded) {
    return ZqFile::isArcLoadFinishedBody(requestId, buffer, size, decoded);
}

void* ZqArcFile::loadBody(const char16_t* const name, const uint32_t minSize,
                          uint32_t* const size) {
    if (name == nullptr) {
        fail(ERROR_NULL);
        return nullptr;
    }
    if (m_archiveSize == 0) {
        fail(ERROR_NOT_OPEN);
        return nullptr;
    }
    uint32_t index = 0;
    const uint32_t offset = searchFileNr(name, &index);
    if (offset == 0) {
        fail(ERROR_NOT_FOUND);
        return nullptr;
    }
    const uint32_t dataSize = getFileSize(index);
    if (dataSize < minSize) {
        fail(ERROR_SIZE);
        return nullptr;
    }
    if (size != nullptr) {
        if (*size != 0 && (*size > MAX_DATA_SIZE || *size < dataSize)) {
            fail(ERROR_SIZE);
            return nullptr;
        }
        *size = dataSize;
    }
    const uint32_t padded = static_cast<uint32_t>(calcPadding(dataSize));
    // An empty file still gets a buffer of its own. From a file, the stored digest is read
    // with the data, into the buffer's tail: one read per member.
    const bool fromFile = m_fromMemory == 0;
    KeptKey kept;
    const bool keep = fromFile && g_remembered.on.load() && padded >= KEEP_MIN_BYTES &&
                      settledStamp(m_pIo->m_pStream, kept.stamp);
    if (keep) {
        kept.offset = offset;
        kept.bytes = padded + SZ_SHA;
        if (void* const body = takeKept(kept)) {
            return body;
        }
    }
    // A member to be kept is read straight into the pages that keep it.
    uint8_t* const keptPages = keep ? mapForKeeping(kept) : nullptr;
    const auto release = [&](uint8_t* const block) {
        if (block == keptPages) {
            unmapUnkept(kept, keptPages);
        } else {
            ZqMemAlloc::deallocate(block);
        }
    };
    auto* const buffer = keptPages != nullptr
                             ? keptPages
                             : static_cast<uint8_t*>(allocateOrThrow(
                                   fromFile ? padded + SZ_SHA : (padded != 0 ? padded : 1)));
    const uint8_t* digest = buffer + padded;
    if (!fromFile) {
        // Memory mode: the header pointer is the start of the whole image.
        const uint8_t* const data =
            ZqByteReader(m_pHeader, m_archiveSize).bytes(offset, padded + uint64_t{SZ_SHA});
        if (data == nullptr) {
            release(buffer);
            fail(ERROR_DATA_SIZE);
            return nullptr;
        }
        std::memcpy(buffer, data, padded);
        digest = data + padded;
    } else if (m_pIo->m_pCipher && !m_pIo->seek(offset, 0)) {
        release(buffer);
        fail(ERROR_SEEK);
        return nullptr;
    } else if ((m_pIo->m_pCipher
                    ? m_pIo->read(buffer, padded + SZ_SHA)
                    : m_pIo->readAt(offset, buffer, padded + SZ_SHA)) != padded + SZ_SHA) {
        release(buffer);
        fail(ERROR_SHORT_READ);
        return nullptr;
    }
    if (!digestMatches(buffer, padded, digest, keptPages == nullptr)) {
        release(buffer);
        fail(ERROR_DATA_DIGEST);
        return nullptr;
    }
    if (keptPages != nullptr && !keepAndTake(kept, keptPages)) {
        // Not kept after all: the caller gets a heap block, as without keeping.
        auto* const block = static_cast<uint8_t*>(ZqMemAlloc::allocate(padded + SZ_SHA));
        if (block != nullptr) {
            std::memcpy(block, keptPages, padded + size_t{SZ_SHA});
        }
        unmapUnkept(kept, keptPages);
        if (block == nullptr) {
            throw ZqError::ARCHIVE_MEMORY;
        }
        return block;
    }
    return buffer;
}

void zqarc::test::setRememberChecked(const bool remember) {
    g_remembered.on.store(remember);
}

bool zqarc::test::rememberChecked() {
    return g_remembered.on.load();
}

void zqarc::test::forgetChecked() {
    {
        const std::lock_guard<std::mutex> hold(g_remembered.lock);
        g_remembered.bytes.clear();
    }
    // Kept members still handed out stay until they come back; the rest go.
    const std::lock_guard<std::mutex> hold(g_kept.lock);
    for (auto it = g_kept.bodies.begin(); it != g_kept.bodies.end();) {
        if (it->second.out) {
            ++it;
            continue;
        }
        g_kept.byPages.erase(it->second.pages);
        ASAN_UNPOISON_MEMORY_REGION(it->second.pages, it->second.bytes);
        zqp::unmapPages(it->second.pages, it->second.mapped);
        it = g_kept.bodies.erase(it);
    }
}

size_t zqarc::test::membersKept() {
    const std::lock_guard<std::mutex> hold(g_kept.lock);
    return g_kept.bodies.size();
}

size_t zqarc::test::checksRemembered() {
    return g_remembered.answered.load();
}
