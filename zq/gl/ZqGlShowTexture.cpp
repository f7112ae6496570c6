/*
 * Plays movies onto textures from a pool of elements that all read through one I/O object, held in
 * m_pFileIo: the default one made in sysInit, or one given to setFileIo while no movie is in use.
 * create opens the file, finds its size by seeking to the end, and hands a player from the movie
 * plug-in the size with three callbacks: createTexCallback and the fileSeek and fileRead pair. The
 * player asks createTexCallback for a dynamic texture and writes frames through TextureLink.
 * sysMain drives every player in use under the pool's lock. releaseBody lets the player go before
 * the file it reads and the texture it writes.
 */
#include "zq/gl/ZqGlShowTexture.h"

#include "zq/gl/ZqGlTexture.h"
#include "zq/platform/os/os.h"
#include "zqmovie/ZqGlShowTextureDll.h"

#include <bit>

namespace {

// The I/O object this class made itself, when m_isDefaultFileIo is set.
std::unique_ptr<ZqFile::Io> g_defaultFileIo;

// A new player of the movie plug-in, or null when the plug-in cannot be opened. The plug-in is
// opened at the first movie, not linked: its decoders' libraries are most of what a process
// would otherwise load at start, and most runs play no movie.
std::unique_ptr<ZqGlShowTextureDll> createPlayer() {
    using Create = ZqGlShowTextureDll* (*)();
    // A function-local static, so the library is opened and the symbol looked up once, at the
    // first call. A null result then stays null for the rest of the process, and every later movie
    // fails at once.
    static const Create create = reinterpret_cast<Create>(
        zqp::librarySymbol(zqp::openLibrary(ZQMOVIE_FILE), "zqmovieCreatePlayer"));
    // A null create gives an empty pointer, which createPlayBody takes as failure.
    return std::unique_ptr<ZqGlShowTextureDll>(create != nullptr ? create() : nullptr);
}

} // namespace

ZqGlShowTexture::ZqGlShowTexture() = default;

ZqGlShowTexture::~ZqGlShowTexture() = default;

void ZqGlShowTexture::sysInit() {
    // When the pool cannot be made, no default I/O object is made either, and m_pFileIo stays as
    // it was.
    if (!init(POOL_SIZE)) {
        return;
    }
    g_defaultFileIo = std::make_unique<ZqFile::Io>();
    m_pFileIo = g_defaultFileIo.get();
    m_isDefaultFileIo = true;
}

void ZqGlShowTexture::sysQuit() {
    // A movie still playing reads through the I/O object: it goes first.
    quit();
    // The pointer is cleared before the default object is freed, so it never points at freed
    // memory.
    m_pFileIo = nullptr;
    m_isDefaultFileIo = false;
    g_defaultFileIo.reset();
}

// Swaps the I/O object only while the pool exists and no movie is in use, because open movies read
// through the current one. A given object replaces the default one and frees it, and the caller
// keeps ownership of what it gave. Null brings back a default object, making a new one only when
// the current one is not already the default.
bool ZqGlShowTexture::setFileIo(ZqFile::Io* const io) {
    if (m_pCriticalSection == nullptr) {
        return false;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    if (m_nrUsed != 0) {
        return false;
    }
    if (io != nullptr) {
        g_defaultFileIo.reset();
        m_pFileIo = io;
        m_isDefaultFileIo = false;
    } else if (!m_isDefaultFileIo) {
        g_defaultFileIo = std::make_unique<ZqFile::Io>();
        m_pFileIo = g_defaultFileIo.get();
        m_isDefaultFileIo = true;
    }
    return true;
}

ZqGlShowTexture* ZqGlShowTexture::create(const char16_t* const fileName) {
    if (m_pCriticalSection == nullptr) {
        return nullptr;
    }
    // The element is taken and its body made under one hold of the lock. A failed body gives the
    // element straight back to the pool.
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlShowTexture* const movie = ZqFixList::create();
    if (movie == nullptr) {
        return nullptr;
    }
    if (!movie->createPlayBody(fileName)) {
        ZqFixList::release(movie);
        return nullptr;
    }
    return movie;
}

ZqGlShowTexture* ZqGlShowTexture::createRecord(const char16_t*, uint16_t, uint16_t, ZqSdWaveWeaver*,
                                               void*) {
    if (m_pCriticalSection == nullptr) {
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlShowTexture* const movie = ZqFixList::create();
    if (movie == nullptr) {
        return nullptr;
    }
    movie->createRecordBody();
    ZqFixList::release(movie);
    return nullptr;
}

bool ZqGlShowTexture::createRecordBody() {
    return false;
}

// Clears what the element held before, then opens the file. On failure the file is closed, either
// directly or through releaseBody, and the element holds no player.
bool ZqGlShowTexture::createPlayBody(const char16_t* const fileName) {
    m_pPlayer.reset();
    m_pTexture = nullptr;
    m_textureLink.m_pTexture = nullptr;
    if (m_pFileIo == nullptr || fileName == nullptr || !m_pFileIo->ropen(fileName)) {
        return false;
    }
    // 0xFFFFFFFF stands for an unknown size. It stays when the seek to the end (origin 2) fails,
    // so a failed seek and a tell of that value are refused alike.
    uint32_t size = 0xFFFFFFFFu;
    if (m_pFileIo->seek(0, 2)) {
        size = m_pFileIo->tell();
    }
    if (size == 0xFFFFFFFFu) {
        m_pFileIo->close();
        return false;
    }
    m_pPlayer = createPlayer();
    // The movie itself is the context for createTexCallback. fileSeek and fileRead go through
    // m_pFileIo.
    if (m_pPlayer == nullptr ||
        !m_pPlayer->initPlay(createTexCallback, this, size, fileSeek, fileRead)) {
        releaseBody();
        return false;
    }
    return true;
}

void ZqGlShowTexture::releaseBody() {
    // The player's thread reads the file until the player is gone: it goes before the file.
    m_pPlayer.reset();
    if (m_pFileIo != nullptr) {
        m_pFileIo->close();
    }
    // The link is cleared first, so that getLevelDesc, lock and unlock give false instead of using
    // a released texture.
    m_textureLink.m_pTexture = nullptr;
    if (m_pTexture != nullptr) {
        m_pTexture->release();
        m_pTexture = nullptr;
    }
}

unsigned int ZqGlShowTexture::release() {
    if (m_pCriticalSection == nullptr) {
        return 0;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    // Given back twice would corrupt the pool's lists.
    if (searchBody(this) == nullptr) {
        return 0;
    }
    releaseBody();
    return ZqFixList::release(this);
}

void ZqGlShowTexture::sysMain() {
    if (m_pCriticalSection == nullptr) {
        return;
    }
    // The lock keeps create and release from changing the used list while it is walked.
    const ZqLockGuard hold(*m_pCriticalSection);
    for (ZqGlShowTexture* movie = m_pUsed; movie != nullptr; movie = movie->getNext()) {
        if (movie->m_pPlayer != nullptr) {
            movie->m_pPlayer->main();
        }
    }
}

// Called by the player with the video's size. The texture is rounded up to powers of two, which
// createDynamicBody requires: 640x360 becomes bit_ceil(640)=1024 by bit_ceil(360)=512. The movie
// holds the texture until releaseBody.
ZqMovieTexture* ZqGlShowTexture::createTexCallback(const uint16_t width, const uint16_t height,
                                                   void* const context) {
    auto* const movie = static_cast<ZqGlShowTexture*>(context);
    ZqGlTexture* const texture =
        ZqGlTexture::createDynamic(std::bit_ceil(uint32_t{width}), std::bit_ceil(uint32_t{height}));
    if (texture == nullptr) {
        // Null tells the player that no texture could be made.
        return nullptr;
    }
    movie->m_pTexture = texture;
    movie->m_textureLink.m_pTexture = texture;
    return &movie->m_textureLink;
}

bool ZqGlShowTexture::fileSeek(const uint32_t position) {
    return m_pFileIo != nullptr && m_pFileIo->seek(position, 0);
}

uint32_t ZqGlShowTexture::fileRead(void* const buffer, const uint32_t length) {
    // The I/O object reads plain or through its cipher, and gives 0xFFFFFFFF in its failed
    // state.
    return m_pFileIo != nullptr ? m_pFileIo->read(buffer, length) : 0xFFFFFFFFu;
}

// Reports the texture's size, which is the rounded size (1024 for a 640-wide video), not the
// video's own size.
bool ZqGlShowTexture::TextureLink::getLevelDesc(uint32_t* const format, uint32_t* const width,
                                                uint32_t* const height) {
    if (m_pTexture == nullptr) {
        return false;
    }
    *format = m_pTexture->getFormat();
    *width = m_pTexture->getWidth();
    *height = m_pTexture->getHeight();
    return true;
}

bool ZqGlShowTexture::TextureLink::lock(uint32_t* const pitch, void** const bits) {
    // The texture's lock takes an unsigned int, so the pitch passes through p on its way to the
    // uint32_t out-parameter.
    unsigned int p = 0;
    if (m_pTexture == nullptr || !m_pTexture->lock(&p, bits)) {
        return false;
    }
    *pitch = p;
    return true;
}

bool ZqGlShowTexture::TextureLink::unlock() {
    if (m_pTexture == nullptr) {
        return false;
    }
    m_pTexture->unlock();
    return true;
}

// Without a player, each getter here gives a neutral value (0, or 1.0 for the pitch) and each
// setter does nothing.
uint32_t ZqGlShowTexture::getState() const {
    return m_pPlayer != nullptr ? m_pPlayer->getState() : 0;
}
bool ZqGlShowTexture::play() {
    return m_pPlayer != nullptr && m_pPlayer->play();
}
bool ZqGlShowTexture::pause() {
    return m_pPlayer != nullptr && m_pPlayer->pause();
}
bool ZqGlShowTexture::stop() {
    return m_pPlayer != nullptr && m_pPlayer->stop();
}
uint8_t ZqGlShowTexture::getLoopMode() const {
    return m_pPlayer != nullptr ? m_pPlayer->getLoopMode() : 0;
}
void ZqGlShowTexture::setLoopMode(const uint8_t mode) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setLoopMode(mode);
    }
}
float ZqGlShowTexture::getTotalTime() const {
    return m_pPlayer != nullptr ? m_pPlayer->getTotalTime() : 0.0f;
}
float ZqGlShowTexture::getTime() const {
    return m_pPlayer != nullptr ? m_pPlayer->getTime() : 0.0f;
}
void ZqGlShowTexture::setTime(const float ms) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setTime(ms);
    }
}
float ZqGlShowTexture::getPitch() const {
    return m_pPlayer != nullptr ? m_pPlayer->getPitch() : 1.0f;
}
void ZqGlShowTexture::setPitch(const float rate) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setPitch(rate);
    }
}
float ZqGlShowTexture::getVolume() const {
    return m_pPlayer != nullptr ? m_pPlayer->getVolume() : 0.0f;
}
void ZqGlShowTexture::setVolume(const float volume) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setVolume(volume);
    }
}
float ZqGlShowTexture::getPan() const {
    return m_pPlayer != nullptr ? m_pPlayer->getPan() : 0.0f;
}
void ZqGlShowTexture::setPan(const float pan) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setPan(pan);
    }
}
uint16_t ZqGlShowTexture::getWidth() const {
    return m_pPlayer != nullptr ? m_pPlayer->getWidth() : 0;
}
uint16_t ZqGlShowTexture::getHeight() const {
    return m_pPlayer != nullptr ? m_pPlayer->getHeight() : 0;
}
uint32_t ZqGlShowTexture::getVideoPitch() const {
    return m_pPlayer != nullptr ? m_pPlayer->getVideoPitch() : 0;
}
