/*
 * Builds the operator-check files and the ROM list. The test picture is drawn into a 1024 x 768
 * RGBA buffer, copied into the top of 1024 x 1024 rows with a filter byte each, deflated and
 * wrapped in hand-built PNG chunks. The ten check sounds are synthesised as 16-bit stereo PCM and
 * encoded by writeSound. writeRomList reads back each named file, formats one line per file with
 * romListLine, and rewrites the list only when its text differs from what is already on disk.
 */
#include "tools/dataset/DataSetOperatorCheck.h"

#include "dorvanex/core/opdata/DataFileFormat.h"
#include "tools/sound/ZqSdWriter.h"
#include "zq/file/ZqZlib.h"
#include "zq/memory/ZqMemAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

namespace zqds::part {

namespace {

constexpr uint32_t SCREEN_W = 1024;
constexpr uint32_t SCREEN_H = 768;
// Textures are powers of two: the picture fills the top 768 rows of a 1024 x 1024 image.
constexpr uint32_t TEXTURE_SIDE = 1024;
constexpr uint32_t SAMPLE_RATE = 22050;
constexpr double NOTE_SECONDS = 0.7;
constexpr double PHASE_SECONDS = 2.4;
constexpr double FADE_SECONDS = 0.01;
constexpr double AMPLITUDE = 0.4;
// C5 to C6, a major scale (Hz).
constexpr double SCALE[8] = {523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77, 1046.50};

struct Rgb {
    uint8_t r, g, b;
};

// Clips to the screen, so circles and lines may run past its edges. Each pixel is 4 bytes; (2, 1)
// lands at (1 * 1024 + 2) * 4 = 4104. Alpha is always set opaque.
void put(std::vector<uint8_t>& px, const int64_t x, const int64_t y, const Rgb c) {
    if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) {
        return;
    }
    uint8_t* const p = &px[(static_cast<size_t>(y) * SCREEN_W + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
}

void circle(std::vector<uint8_t>& px, const double cx, const double cy, const double radius,
            const Rgb c) {
    // Two pixels thick, dense enough to leave no gaps.
    const int steps = static_cast<int>(radius * 8.0);
    for (int i = 0; i < steps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / steps;
        // Two rings, at radius - 1 and radius.
        for (double r = radius - 1.0; r <= radius; r += 1.0) {
            put(px, std::lround(cx + r * std::cos(a)), std::lround(cy + r * std::sin(a)), c);
        }
    }
}

void putBe32(std::vector<uint8_t>& out, const uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// Lays out a chunk as the PNG format needs it: the data length in big-endian, the type and data,
// then a CRC-32 over the type and data but not the length.
void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBe32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBe32(png, calcCrc32(0, body.data(), body.size()));
}

// A compressed RGBA PNG of the texture (the picture mostly black compresses well below the
// framework's image file limit).
std::vector<uint8_t> compressedPng(const std::vector<uint8_t>& rows) {
    uint32_t size = 0;
    void* const z =
        ZqZlib::deflate(rows.data(), static_cast<uint32_t>(rows.size()), &size, 9, 1u << 20);
    // A null result means deflate failed; the buffer it returns is freed through ZqMemAlloc once
    // copied.
    if (z == nullptr) {
        throw std::runtime_error("screen check picture: deflate failed");
    }
    const std::vector<uint8_t> idat(static_cast<uint8_t*>(z), static_cast<uint8_t*>(z) + size);
    ZqMemAlloc::deallocate(z);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    putBe32(ihdr, TEXTURE_SIDE);
    putBe32(ihdr, TEXTURE_SIDE);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", idat);
    putChunk(png, "IEND", {});
    return png;
}

// A stereo sample: the tone on the left, the right, or both (the right inverted when asked),
// with short fades against clicks.
std::vector<uint8_t> makeCheckSound(const double frequency, const double seconds, const bool left,
                                    const bool right, const bool invertRight) {
    zqsdw::Pcm pcm;
    pcm.sampleRate = SAMPLE_RATE;
    pcm.channels = 2;
    // 0.7 s gives 15435 frames per note and 2.4 s gives 52920, each with two interleaved samples.
    const auto frames = static_cast<uint32_t>(seconds * SAMPLE_RATE);
    pcm.samples.resize(static_cast<size_t>(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // Linear ramps over the first and last 0.01 s; at t = 0.005 the fade is 0.5.
        const double fade = std::min({1.0, t / FADE_SECONDS, (seconds - t) / FADE_SECONDS});
        const double v = AMPLITUDE * fade * std::sin(2.0 * std::numbers::pi * frequency * t);
        // The peak is about 0.4 * 32767 = 13107, so negating s for the inverted channel stays
        // within int16.
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        // Left at even indices, right at odd ones.
        pcm.samples[2 * i] = left ? s : int16_t{0};
        pcm.samples[2 * i + 1] = right ? static_cast<int16_t>(invertRight ? -s : s) : int16_t{0};
    }
    std::vector<uint8_t> out;
    std::string error;
    if (!zqsdw::writeSound(pcm, zqsdw::Options{}, out, error)) {
        throw std::runtime_error("check sound: " + error);
    }
    return out;
}

} // namespace

std::vector<uint8_t> makeScreenCheckPixels() {
    // Starts opaque black: the loop sets only every fourth byte, the alpha.
    std::vector<uint8_t> px(static_cast<size_t>(SCREEN_W) * SCREEN_H * 4, 0);
    for (size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    constexpr Rgb WHITE{255, 255, 255};
    constexpr Rgb GREY{96, 96, 96};
    for (uint32_t y = 0; y < SCREEN_H; ++y) {
        for (uint32_t x = 0; x < SCREEN_W; ++x) {
            // Grey grid lines every 64 pixels; the bars and ramp later draw over them.
            if (x % 64 == 0 || y % 64 == 0) {
                put(px, x, y, GREY);
            }
        }
    }
    // Eight colour bars above the middle, a 16-step grey ramp below it.
    constexpr Rgb BARS[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (uint32_t y = 320; y < 384; ++y) {
        for (uint32_t x = 128; x < 896; ++x) {
            // 768 pixels split into 8 bars of 96; x = 895 gives bar 7.
            put(px, x, y, BARS[(x - 128) / 96]);
        }
    }
    for (uint32_t y = 384; y < 448; ++y) {
        for (uint32_t x = 128; x < 896; ++x) {
            // 48-pixel steps give levels 0..15, times 17 gives 0..255.
            const auto level = static_cast<uint8_t>((x - 128) / 48 * 17);
            put(px, x, y, {level, level, level});
        }
    }
    // Radius 360 about (512, 384) spans y 24..744, inside the 768 rows.
    circle(px, SCREEN_W / 2.0, SCREEN_H / 2.0, 360.0, WHITE);
    for (const double cx : {100.0, SCREEN_W - 100.0}) {
        for (const double cy : {100.0, SCREEN_H - 100.0}) {
            circle(px, cx, cy, 100.0, WHITE);
        }
    }
    // An 81-pixel cross at the centre.
    for (int64_t d = -40; d <= 40; ++d) {
        put(px, SCREEN_W / 2 + d, SCREEN_H / 2, WHITE);
        put(px, SCREEN_W / 2, SCREEN_H / 2 + d, WHITE);
    }
    // A one-pixel white frame on the outermost rows and columns.
    for (uint32_t x = 0; x < SCREEN_W; ++x) {
        put(px, x, 0, WHITE);
        put(px, x, SCREEN_H - 1, WHITE);
    }
    for (uint32_t y = 0; y < SCREEN_H; ++y) {
        put(px, 0, y, WHITE);
        put(px, SCREEN_W - 1, y, WHITE);
    }
    return px;
}

void addOperatorCheckFiles(std::vector<LooseFile>& out) {
    const std::vector<uint8_t> px = makeScreenCheckPixels();
    std::vector<uint8_t> raw;
    // Each texture row is one filter byte and 4096 bytes of pixels.
    raw.reserve((4 * TEXTURE_SIDE + 1) * TEXTURE_SIDE);
    for (uint32_t y = 0; y < TEXTURE_SIDE; ++y) {
        // Filter type 0, none, as the IHDR header declares no filtering.
        raw.push_back(0);
        if (y < SCREEN_H) {
            raw.insert(raw.end(), px.begin() + static_cast<ptrdiff_t>(y) * SCREEN_W * 4,
                       px.begin() + static_cast<ptrdiff_t>(y + 1) * SCREEN_W * 4);
        } else {
            // Rows below the picture are zero, so they are transparent black.
            raw.insert(raw.end(), 4 * TEXTURE_SIDE, 0);
        }
    }
    out.push_back({"TestMenu/screen_check.png", compressedPng(raw)});
    for (int i = 0; i < 8; ++i) {
        char name[64] = {};
        std::snprintf(name, sizeof name, "sound/se/se_sys_check_scale%02d.adpcm.sound", i + 1);
        // Odd notes on the left channel only, even ones on the right only.
        const bool left = i % 2 == 0;
        out.push_back({name, makeCheckSound(SCALE[i], NOTE_SECONDS, left, !left, false)});
    }
    out.push_back({"sound/se/se_sys_check_loud.adpcm.sound",
                   makeCheckSound(440.0, PHASE_SECONDS, true, true, false)});
    out.push_back({"sound/se/se_sys_check_soft.adpcm.sound",
                   makeCheckSound(440.0, PHASE_SECONDS, true, true, true)});
}

std::string romListLine(const std::string& path, const std::vector<uint8_t>& bytes,
                        const bool crc) {
    const uint32_t value =
        crc ? calcCrc32(0, bytes.data(), bytes.size()) : calcByteSum(0, bytes.data(), bytes.size());
    // Eight hex digits and the terminating NUL.
    char hex[9] = {};
    // Bytes are printed least significant first: 0x12345678 becomes "78563412".
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", value & 0xFFu, (value >> 8) & 0xFFu,
                  (value >> 16) & 0xFFu, value >> 24);
    // Lines end in CR LF, and the path gets a leading '/'.
    return "VN2,/" + path + ",0,0,0,0,0," + std::to_string(bytes.size()) + ",0," + hex + "," +
           (crc ? "CRC32" : "ADD") + "\r\n";
}

bool writeRomList(const std::filesystem::path& root, const std::vector<std::string>& files,
                  std::string& error) {
    std::string list;
    for (const std::string& path : files) {
        // Read whole at its size: the archives run to megabytes.
        std::ifstream in(root / path, std::ios::binary | std::ios::ate);
        // Opened at the end, so tellg gives the size; a failed open gives -1 and the error path.
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        // A zero-length file gets an empty vector and a zero-byte read.
        std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
        if (size < 0 || !in.seekg(0) ||
            !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
            error = "cannot read back " + path;
            return false;
        }
        // rfind at position 0 tests for the prefix: "Arc/x" uses CRC-32, "TestMenu/x" uses the
        // byte sum.
        list += romListLine(path, bytes, path.rfind("Arc/", 0) == 0);
    }
    const std::filesystem::path target = root / ROM_LIST_FILE;
    std::filesystem::create_directories(target.parent_path());
    // A missing list reads as empty text, so any non-empty list is written.
    std::ifstream old(target, std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
    // Identical content leaves the existing file and its timestamp untouched.
    if (before == list) {
        return true;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(list.data(), static_cast<std::streamsize>(list.size()));
    // The stream state covers both a failed open and a failed write.
    if (!out) {
        error = "cannot write " + target.string();
        return false;
    }
    return true;
}

} // namespace zqds::part
