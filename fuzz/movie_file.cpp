// A movie file as the plug-in reads it: the bytes are the stream behind the caller's seek and
// read callbacks, and the player opens it (the file source, the I/O context and the demuxer,
// the decoders and the texture), lets its decode thread run a moment and releases it. The
// callbacks are never entered twice at once and never read outside the stream.
#include "zqmovie/ZqGlShowTextureDll.h"
#include "zqmovie/ZqMovieTexture.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint8_t* g_data = nullptr;
uint32_t g_size = 0;
uint32_t g_position = 0;
std::atomic<int> g_inside{0};

struct Inside {
    Inside() {
        if (g_inside.fetch_add(1) != 0) {
            std::abort();
        }
    }
    ~Inside() { g_inside.fetch_sub(1); }
};

bool seekStream(const uint32_t position) {
    const Inside inside;
    if (position > g_size) {
        return false;
    }
    g_position = position;
    return true;
}

uint32_t readStream(void* const buffer, const uint32_t length) {
    const Inside inside;
    const uint32_t n = std::min(length, g_size - g_position);
    std::memcpy(buffer, g_data + g_position, n);
    g_position += n;
    return n;
}

class MemoryTexture : public ZqMovieTexture {
public:
    bool getLevelDesc(uint32_t* const f, uint32_t* const w, uint32_t* const h) override {
        *f = FORMAT_X8R8G8B8;
        *w = width;
        *h = height;
        return true;
    }
    bool lock(uint32_t* const p, void** const b) override {
        *p = width * 4;
        *b = bits.data();
        return true;
    }
    bool unlock() override { return true; }

    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> bits;
};

ZqMovieTexture* createTexture(const uint16_t width, const uint16_t height, void* const context) {
    auto* const texture = static_cast<MemoryTexture*>(context);
    if (width == 0 || height == 0 || width > 1023 || height > 1023) {
        std::abort();
    }
    texture->width = width;
    texture->height = height;
    texture->bits.assign(static_cast<size_t>(width) * height, 0);
    return texture;
}

} // namespace

// No sound device, as on a machine without one (the pictures still play, the sound is decoded
// and dropped), and no complaints printed about broken input: a device's set-up and the
// messages on every input would be most of the time spent.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 262144) {
        return 0;
    }
    g_data = data;
    g_size = static_cast<uint32_t>(size);
    g_position = 0;
    MemoryTexture texture;
    ZqGlShowTextureDll player;
    if (player.initPlay(createTexture, &texture, g_size, seekStream, readStream)) {
        player.play();
        player.main();
        player.stop();
    }
    player.releaseBody();
    return 0;
}
