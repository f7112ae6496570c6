/*
 * Reads pictures off the GPU device (a surface, the render target or the front buffer) into Image
 * as 32-bit ARGB words, stores and loads them as PNG files through stb, and compares them with a
 * per-channel tolerance. matchesGolden resolves a file under tests/data and either rewrites it or
 * reads it and hands both pictures to imagesMatch. On a mismatch, imagesMatch writes the actual
 * and expected pictures to the output folder. matchesEventGolden first rejects a picture that is
 * mostly one colour before any comparison.
 */
#include "tests/support/GoldenImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace zqtest {

namespace gpu = zqp::gpu;

namespace {
// The folder the program started in: a game run works in its data folder, where pictures of
// failures do not belong.
const std::filesystem::path g_startFolder = [] {
    // With an error code, current_path returns an empty path on failure, so outputPath then yields
    // a bare file name that is relative to whatever folder is current when it is written.
    std::error_code ec;
    return std::filesystem::current_path(ec);
}();
} // namespace

// Any failure (wrong format, no copy surface, failed read or lock) gives an empty Image. The
// surface is first copied into a system-memory surface and only that copy is locked for reading.
Image readSurface(gpu::Device& device, gpu::Surface& surface) {
    gpu::SurfaceDesc desc;
    if (surface.getDesc(desc) != gpu::Result::Ok) {
        return {};
    }
    if (desc.format != gpu::Format::A8R8G8B8 && desc.format != gpu::Format::X8R8G8B8) {
        return {};
    }
    std::shared_ptr<gpu::Surface> copy;
    if (device.createOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                           gpu::Pool::SystemMem, copy) != gpu::Result::Ok ||
        device.getRenderTargetData(&surface, copy.get()) != gpu::Result::Ok) {
        return {};
    }
    gpu::LockedRect locked;
    if (copy->lockRect(locked, nullptr, gpu::lock::READONLY) != gpu::Result::Ok) {
        return {};
    }
    Image image(desc.width, desc.height);
    // Rows are copied one at a time because the locked pitch may be wider than the row's pixel
    // bytes (width 1024 needs 4096 bytes, and the pitch may add padding).
    for (uint32_t y = 0; y < desc.height; ++y) {
        std::memcpy(&image.at(0, y), static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                    desc.width * 4u);
    }
    copy->unlockRect();
    // The top byte of X8R8G8B8 carries no alpha, so it is forced to 0xFF: compared pictures and
    // written PNGs are then fully opaque.
    if (desc.format == gpu::Format::X8R8G8B8) {
        for (uint32_t& p : image.pixels) {
            p |= 0xFF000000u;
        }
    }
    return image;
}

Image readRenderTarget(gpu::Device& device) {
    std::shared_ptr<gpu::Surface> target;
    if (device.getRenderTarget(0, target) != gpu::Result::Ok) {
        return {};
    }
    return readSurface(device, *target);
}

bool FrontBufferReader::read(gpu::Device& device, const uint32_t width, const uint32_t height,
                             Image& out) {
    // The system-memory copy is kept between calls and recreated only when the device or size
    // changes. After a failed creation m_device is left unchanged, so the next call tries again.
    if (m_copy == nullptr || m_device != &device || m_width != width || m_height != height) {
        m_copy.reset();
        if (device.createOffscreenPlainSurface(width, height, gpu::Format::A8R8G8B8,
                                               gpu::Pool::SystemMem, m_copy) != gpu::Result::Ok) {
            m_copy.reset();
            out = {};
            return false;
        }
        m_device = &device;
        m_width = width;
        m_height = height;
    }
    gpu::LockedRect locked;
    if (device.getFrontBufferData(m_copy.get()) != gpu::Result::Ok ||
        m_copy->lockRect(locked, nullptr, gpu::lock::READONLY) != gpu::Result::Ok) {
        out = {};
        return false;
    }
    // The copy is A8R8G8B8, so rows land as ARGB words. Resizing out keeps its buffer when a
    // reader is reused frame after frame.
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(&out.at(0, y), static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                    width * 4u);
    }
    m_copy->unlockRect();
    return true;
}

// A throwaway reader: the copy surface is made and dropped on every call, and failure gives an
// empty Image.
Image readFrontBuffer(gpu::Device& device, const uint32_t width, const uint32_t height) {
    Image image;
    FrontBufferReader().read(device, width, height, image);
    return image;
}

// Image words are 0xAARRGGBB while the PNG wants R, G, B, A bytes: 0x80FF2010 becomes FF 20 10 80.
bool writePng(const std::string& path, const Image& image) {
    std::vector<uint8_t> rgba(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    return stbi_write_png(path.c_str(), static_cast<int>(image.width),
                          static_cast<int>(image.height), 4, rgba.data(),
                          static_cast<int>(image.width * 4)) != 0;
}

bool readPng(const std::string& path, Image& out) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // Asking for 4 channels makes stb return RGBA whatever the file holds. The bytes are repacked
    // into ARGB words, the inverse of writePng.
    stbi_uc* const data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        return false;
    }
    out = Image(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const stbi_uc* const p = data + i * 4;
        out.pixels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                        (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    stbi_image_free(data);
    return true;
}

std::string outputPath(const std::string& fileName) {
    // A non-empty ZQ_TEST_OUTPUT_DIR wins; otherwise files go to the folder the program started
    // in.
    const char* const dir = std::getenv("ZQ_TEST_OUTPUT_DIR");
    return dir != nullptr && dir[0] != 0 ? std::string(dir) + "/" + fileName
                                         : (g_startFolder / fileName).string();
}

std::string goldenPath(const std::string& fileName) {
    // Without ZQ_TEST_SOURCE_DIR, goldens are looked up relative to the current folder.
    const char* const root = std::getenv("ZQ_TEST_SOURCE_DIR");
    const std::string base = root != nullptr && root[0] != 0 ? root : ".";
    return base + "/tests/data/" + fileName;
}

bool updatingGoldens() {
    const char* const update = std::getenv("ZQ_UPDATE_GOLDEN");
    // Only the exact value "1" switches to update mode.
    return update != nullptr && std::strcmp(update, "1") == 0;
}

testing::AssertionResult imagesMatch(const Image& actual, const Image& expected,
                                     const std::string& name, const int tolerance,
                                     const uint32_t maxBadPixels, const bool compareAlpha) {
    // Every failure writes both pictures, so the report always names files to inspect.
    const auto fail = [&](const std::string& why) {
        const std::string a = outputPath(name + ".actual.png");
        const std::string e = outputPath(name + ".expected.png");
        writePng(a, actual);
        writePng(e, expected);
        return testing::AssertionFailure()
               << name << ": " << why << " (wrote " << a << " and " << e << ")";
    };
    // An empty actual picture fails even against an empty expected one, so a failed read never
    // passes.
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.pixels.empty()) {
        return fail("size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                    ", expected " + std::to_string(expected.width) + "x" +
                    std::to_string(expected.height));
    }
    uint32_t bad = 0;
    std::string first;
    for (uint32_t y = 0; y < actual.height; ++y) {
        for (uint32_t x = 0; x < actual.width; ++x) {
            const uint32_t a = actual.at(x, y);
            const uint32_t e = expected.at(x, y);
            int worst = 0;
            // A pixel's difference is that of its worst channel, with alpha included only on
            // request. With tolerance 2, 0xFF102030 against 0xFF10202A differs by 6 in blue and
            // counts as bad.
            for (int shift = 0; shift < (compareAlpha ? 32 : 24); shift += 8) {
                const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((e >> shift) & 0xFF));
                worst = std::max(worst, d);
            }
            if (worst > tolerance) {
                // Only the first bad pixel goes into the message; the rest are just counted.
                if (bad == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at (%u, %u): 0x%08X, expected 0x%08X",
                                  x, y, a, e);
                    first = text;
                }
                ++bad;
            }
        }
    }
    // Up to maxBadPixels differing pixels are allowed.
    if (bad > maxBadPixels) {
        return fail(std::to_string(bad) + " pixels differ, " + first);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult matchesGolden(const Image& actual, const std::string& goldenFile,
                                       const int tolerance, const uint32_t maxBadPixels) {
    const std::string path = goldenPath(goldenFile);
    // In update mode the actual picture becomes the golden without any comparison.
    if (updatingGoldens()) {
        if (!writePng(path, actual)) {
            return testing::AssertionFailure() << "cannot write " << path;
        }
        return testing::AssertionSuccess();
    }
    Image expected;
    if (!readPng(path, expected)) {
        return testing::AssertionFailure()
               << "no golden picture " << path << " (ZQ_UPDATE_GOLDEN=1 writes it)";
    }
    // The name of the failure files drops the folders and the extension: "menu/title.png" becomes
    // "menu_title", written as "menu_title.actual.png".
    std::string name = goldenFile;
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        name.resize(name.size() - 4);
    }
    return imagesMatch(actual, expected, name, tolerance, maxBadPixels);
}

testing::AssertionResult notMostlyOneColour(const Image& image, const std::string& name,
                                            const double maxShare) {
    if (image.pixels.empty()) {
        return testing::AssertionFailure() << name << ": empty picture";
    }
    // 16 levels a channel: 4096 bins of the top four bits of red, green and blue.
    std::vector<uint32_t> bins(4096, 0);
    for (const uint32_t p : image.pixels) {
        // Takes the top four bits of each colour byte: 0xFF3A7FC2 gives red 3, green 7 and blue C,
        // so key 0x37C.
        const uint32_t key = ((p >> 12) & 0xF00u) | ((p >> 8) & 0x0F0u) | ((p >> 4) & 0x00Fu);
        ++bins[key];
    }
    // On a tie, max_element keeps the lowest key.
    const auto top = std::max_element(bins.begin(), bins.end());
    const double share = static_cast<double>(*top) / static_cast<double>(image.pixels.size());
    if (share > maxShare) {
        const uint32_t key = static_cast<uint32_t>(top - bins.begin());
        char colour[16] = {};
        std::snprintf(colour, sizeof colour, "#%X%X%X", (key >> 8) & 0xFu, (key >> 4) & 0xFu,
                      key & 0xFu);
        writePng(outputPath(name + ".onecolour.png"), image);
        return testing::AssertionFailure()
               << name << ": colour " << colour << " (16 levels a channel) covers "
               << static_cast<int>(share * 100.0 + 0.5) << " % of the picture, over "
               << static_cast<int>(maxShare * 100.0 + 0.5) << " %";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult matchesEventGolden(const Image& actual, const std::string& goldenFile,
                                            const int tolerance, const uint32_t maxBadPixels) {
    std::string name = goldenFile;
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    // Checking legibility first means a blank frame fails before it is compared, and also before
    // update mode could store it as the golden.
    const testing::AssertionResult legible = notMostlyOneColour(actual, name);
    if (!legible) {
        return legible;
    }
    return matchesGolden(actual, goldenFile, tolerance, maxBadPixels);
}

} // namespace zqtest
