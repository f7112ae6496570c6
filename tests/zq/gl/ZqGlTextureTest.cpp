// ZqGlTexture on the real device inside a running framework: image textures from memory and
// from files with the mip-count rule and name sharing, every refusal with its code, dynamic
// textures and their lock, render targets, reload in place, and survival of a forced device
// reset.
#include "zq/gl/ZqGlTexture.h"
#include "tests/support/ImageFiles.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "tools/dds/DdsWriter.h"
#include "zq/gl/ZqGlTexture_test.h"
#include "zq/platform/gpu/gpu_test.h"
#include "zq/platform/os/lasterror.h"
#include "zq/platform/os/utf.h"
#include "zq/system/ZqError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gpu = zqp::gpu;
using zqp::image::Format;
using zqtest::runFrameworkCode;
using zqtest::ScriptTask;

namespace {

// Format codes that getFormat reports for 32-bit image, dynamic and render-target textures;
// formats taken from a DDS file are compared as the cast Format value instead.
constexpr uint32_t FORMAT_A8R8G8B8 = 21;
constexpr uint32_t FORMAT_X8R8G8B8 = 22;

// Runs `body` once inside a started framework (between frames, on the main thread).
void insideFramework(const std::function<void()>& body) {
    // Called before every run so that failures or refusals set in the gpu test layer by an earlier
    // test cannot reach this one.
    gpu::test::clearAll();
    ScriptTask root;
    // The body runs in frame 0 only; returning frame < 1 is true for frame 0 and false for frame
    // 1, so the framework stops after one frame with the body done between frames.
    root.onFrame = [&](const uint32_t frame) {
        if (frame == 0) {
            body();
        }
        return frame < 1;
    };
    // runFrameworkCode returns the framework's exit code, 0 for a normal end; an ASSERT here
    // returns only from this helper, so a failure inside body is still reported by its own EXPECT
    // or ASSERT.
    ASSERT_EQ(runFrameworkCode(root), 0u);
}

// Every PNG case encodes the same test picture at the size asked for, so a decoded texture's width
// and height are known in advance.
std::vector<uint8_t> png(const uint32_t w, const uint32_t h) {
    return zqtest::encodeImage(zqtest::ImageFile::Png, w, h, zqtest::testPicture(w, h));
}

// A DDS of zero blocks or pixels, for sizes too large to compress in a test.
std::vector<uint8_t> blankDds(const Format format, const uint32_t w, const uint32_t h) {
    // levelSize gives the byte count of a single level of the format, so the file carries one
    // level of zeros and no pixels need to be compressed even at a side of 4096.
    const std::vector<uint8_t> data(zqp::image::levelSize(format, w, h), 0);
    zqtool::DdsDesc desc;
    desc.format = format;
    desc.width = w;
    desc.height = h;
    return zqtool::writeDds(desc, data.data(), data.size());
}

std::vector<uint8_t> dds(const Format format, const uint32_t w, const uint32_t h,
                         const uint32_t levels) {
    // makeDds takes the test picture in BGRA order and builds a file with the level count asked
    // for, which the mip tests read back.
    const std::vector<uint8_t> pixels = zqtest::toBgra(zqtest::testPicture(w, h));
    return zqtool::makeDds(format, w, h, pixels.data(), levels);
}

ZqGlTexture* fromMemory(const char16_t* name, const std::vector<uint8_t>& file,
                        const uint32_t mipCount = 0) {
    // A mipCount of 0 is the default; the vector size is narrowed to the 32-bit size create takes.
    return ZqGlTexture::create(name, file.data(), static_cast<uint32_t>(file.size()), mipCount);
}

// Checks that a second create under the same name returns the same object with one more reference,
// leaves its data unchanged, and that the name is freed only at the last release.
TEST(ZqGlTexture, ImageFromMemoryIsSharedByName) {
    insideFramework([] {
        const std::vector<uint8_t> first = png(64, 32);
        ZqGlTexture* const t = fromMemory(u"picture", first);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getType(), ZqGlTexture::TYPE_IMAGE);
        EXPECT_EQ(t->getWidth(), 64);
        EXPECT_EQ(t->getHeight(), 32);
        // Both sides are powers of two, so 1/64 and 1/32 are exact in float and FLOAT_EQ compares
        // them without rounding trouble.
        EXPECT_FLOAT_EQ(t->getWidthReciprocal(), 1.0f / 64);
        EXPECT_FLOAT_EQ(t->getHeightReciprocal(), 1.0f / 32);
        EXPECT_EQ(t->getFormat(), FORMAT_A8R8G8B8);
        EXPECT_EQ(t->getNrMipmapLevels(), 1u);
        EXPECT_NE(t->getD3dTexture(), nullptr);

        // The same name again: the same texture, the new data not looked at.
        const std::vector<uint8_t> other = png(16, 16);
        ZqGlTexture* const again = fromMemory(u"picture", other);
        EXPECT_EQ(again, t);
        // Each create of a held name adds a reference, so each successful create needs its own
        // release.
        EXPECT_EQ(t->getRefCount(), 2u);
        EXPECT_EQ(t->getWidth(), 64);
        EXPECT_EQ(t->release(), 1u);
        // One reference is left after the first release, so the device texture must still exist.
        EXPECT_NE(t->getD3dTexture(), nullptr);
        EXPECT_EQ(t->release(), 0u);
        // After the count reaches 0 the name is no longer found, so a later create of that name
        // makes a new texture.
        EXPECT_EQ(ZqGlTexture::search(u"picture"), nullptr);
    });
}

// Each refused create must return null, set the last error to the case's code, and leave the
// number of live textures unchanged.
TEST(ZqGlTexture, RefusalsSetTheirCodesAndLeaveNothingBehind) {
    insideFramework([] {
        const std::vector<uint8_t> good = png(8, 8);
        // The buffer is exactly MAX_FILE_SIZE bytes with a valid PNG at its front, so only the
        // size can cause a refusal: a file equal to the limit is already refused.
        std::vector<uint8_t> huge(ZqGlTexture::MAX_FILE_SIZE, 0);
        std::copy(good.begin(), good.end(), huge.begin());
        struct Case {
            const char* name;
            const char16_t* textureName;
            const void* data;
            uint32_t size;
            uint32_t code;
        };
        // 256 is a power of two but 300 is not, so the file decodes and is refused only by the
        // size rule with ERROR_SIZE.
        const std::vector<uint8_t> npot = png(300, 256);
        // A whole 4096x4096 DDS is larger than any accepted file, so the side is tested alone.
        const std::vector<uint8_t> big = blankDds(Format::Dxt1, 4096, 256);
        // Two hundred bytes of one repeated value have no image header, so creation fails with
        // ERROR_CREATE rather than a size error.
        const std::vector<uint8_t> garbage(200, 0x5A);
        // The header still describes a full 64x64 DXT1 level; cutting 8 bytes, one DXT1 block,
        // makes the data short, which is reported as ERROR_CREATE.
        std::vector<uint8_t> lying = dds(Format::Dxt1, 64, 64, 1);
        lying.resize(lying.size() - 8); // the last block is missing
        // Both null cases give ERROR_NULL; their size of 8 is never looked at.
        const Case cases[] = {
            {"null name", nullptr, good.data(), 8, ZqGlTexture::ERROR_NULL},
            {"null data", u"t", nullptr, 8, ZqGlTexture::ERROR_NULL},
            {"4 MiB", u"t", huge.data(), ZqGlTexture::MAX_FILE_SIZE, ZqGlTexture::ERROR_TOO_LARGE},
            {"not an image", u"t", garbage.data(), 200, ZqGlTexture::ERROR_CREATE},
            {"truncated dds", u"t", lying.data(), static_cast<uint32_t>(lying.size()),
             ZqGlTexture::ERROR_CREATE},
            {"300x256 png", u"t", npot.data(), static_cast<uint32_t>(npot.size()),
             ZqGlTexture::ERROR_SIZE},
            {"4096x256 dds", u"t", big.data(), static_cast<uint32_t>(big.size()),
             ZqGlTexture::ERROR_SIZE},
        };
        // Counted once before the loop, so every case is checked against the same number and a
        // texture left by any case shows up.
        const uint32_t before = ZqGlTexture::getNrInstances();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Cleared before each case so a code left by the previous case cannot pass for this
            // one.
            zqp::setLastError(0);
            EXPECT_EQ(ZqGlTexture::create(c.textureName, c.data, c.size, 0), nullptr);
            EXPECT_EQ(zqp::getLastError(), c.code);
            EXPECT_EQ(ZqGlTexture::getNrInstances(), before);
        }

        // A name held by a texture of another kind.
        ZqGlTexture* const target = ZqGlTexture::createRenderTarget(64, 64, FORMAT_X8R8G8B8, false);
        ASSERT_NE(target, nullptr);
        zqp::setLastError(0);
        // The render target holds the name *renderTarget, so an image of that name is refused with
        // ERROR_KIND, and the target's count stays 1: the refusal takes no reference.
        EXPECT_EQ(fromMemory(u"*renderTarget", good), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_KIND);
        EXPECT_EQ(target->getRefCount(), 1u);
        target->release();
    });
}

// Mip rule: a PNG with count 0 gives one level, a count asks for that many, a DDS with count 0
// keeps the file's levels, and every count is capped at the full chain of the larger side.
TEST(ZqGlTexture, MipLevelsFollowTheFileAndTheCountAskedFor) {
    insideFramework([] {
        struct Case {
            const char* name;
            std::vector<uint8_t> file;
            uint32_t mipCount;
            uint32_t levels;
            uint32_t format;
        };
        std::vector<uint8_t> twenty = dds(Format::A8R8G8B8, 256, 256, 9);
        // Offset 28 is the DDS header's mip count field after the 4-byte magic; a 256 chain has
        // nine levels (256 down to 1), so the claimed 20 is capped to 9.
        twenty[28] = 20; // a header count of 20 with the nine levels of a 256 chain
        std::vector<Case> cases;
        cases.push_back({"png, count 0", png(64, 64), 0, 1, FORMAT_A8R8G8B8});
        cases.push_back({"png, count 4", png(64, 64), 4, 4, FORMAT_A8R8G8B8});
        cases.push_back({"dxt1 of 3 levels, count 0", dds(Format::Dxt1, 64, 64, 3), 0, 3,
                         static_cast<uint32_t>(Format::Dxt1)});
        cases.push_back({"dxt1 of 3 levels, count 6", dds(Format::Dxt1, 64, 64, 3), 6, 6,
                         static_cast<uint32_t>(Format::Dxt1)});
        cases.push_back({"header of 20 levels", twenty, 0, 9, FORMAT_A8R8G8B8});
        // For 16x4 the chain follows the larger side: 16, 8, 4, 2, 1 gives five levels, so a count
        // of 30 becomes 5.
        cases.push_back({"count beyond the chain", png(16, 4), 30, 5, FORMAT_A8R8G8B8});
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new name per case (mipsa, mipsb, and so on) keeps sharing by name from handing
            // back the previous case's texture.
            const std::u16string name = u"mips" + std::u16string(1, char16_t(u'a' + n++));
            ZqGlTexture* const t = fromMemory(name.c_str(), c.file, c.mipCount);
            // On failure the last error is printed in hex to show which refusal happened.
            ASSERT_NE(t, nullptr) << std::hex << zqp::getLastError();
            EXPECT_EQ(t->getNrMipmapLevels(), c.levels);
            EXPECT_EQ(t->getFormat(), c.format);
            t->release();
        }
    });
}

TEST(ZqGlTexture, ImageFromFileReadsTheFileOnlyForANewTexture) {
    insideFramework([] {
        // A name of this process only: test runs of other build folders may run at the same time.
        const std::string path =
            testing::TempDir() + std::to_string(zqp::currentThreadId()) + "zqgltexture_file.png";
        {
            const std::vector<uint8_t> file = png(32, 16);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()),
                      static_cast<std::streamsize>(file.size()));
        }
        // Each byte of the path becomes one UTF-16 unit, enough for the plain path built here.
        const std::u16string path16(path.begin(), path.end());
        ZqGlTexture* const t = ZqGlTexture::create(u"fromFile", path16.c_str(), 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getWidth(), 32);
        std::remove(path.c_str());
        // The file is gone, but the name exists: no read, the same texture.
        EXPECT_EQ(ZqGlTexture::create(u"fromFile", path16.c_str(), 0), t);
        zqp::setLastError(0);
        // A new name whose file is gone is refused, and the expected code here is ERROR_KIND.
        EXPECT_EQ(ZqGlTexture::create(u"missing", path16.c_str(), 0), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_KIND);
        // The cast selects the file-path overload; a null path is refused with ERROR_NULL.
        EXPECT_EQ(ZqGlTexture::create(u"x", static_cast<const char16_t*>(nullptr), 0), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_NULL);
        // Two releases match the two successful creates under fromFile.
        t->release();
        t->release();
    });
}

// Dynamic textures are never shared, use the X8R8G8B8 format, and lock level zero with a pitch of
// at least width times 4 bytes; refused sizes give ERROR_SIZE.
TEST(ZqGlTexture, DynamicTexturesLockLevelZero) {
    insideFramework([] {
        ZqGlTexture* const a = ZqGlTexture::createDynamic(64, 32);
        ZqGlTexture* const b = ZqGlTexture::createDynamic(64, 32);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b); // never shared
        EXPECT_EQ(a->getType(), ZqGlTexture::TYPE_DYNAMIC);
        EXPECT_EQ(a->getFormat(), FORMAT_X8R8G8B8);
        unsigned int pitch = 0;
        void* bits = nullptr;
        ASSERT_TRUE(a->lock(&pitch, &bits));
        ASSERT_NE(bits, nullptr);
        EXPECT_GE(pitch, 64u * 4);
        // Writing pitch times height bytes covers all 32 rows including any padding at the row
        // ends, so a lock that gave too small a buffer would show up.
        std::memset(bits, 0x7F, pitch * 32);
        a->unlock();
        a->unlock(); // without a lock: nothing happens
        b->unlock();
        a->release();
        b->release();

        // A side of 100 is not a power of two, 4096 is too large and 0 is empty; each is refused
        // with ERROR_SIZE.
        for (const auto& size : {std::pair{100u, 64u}, {64u, 4096u}, {0u, 64u}}) {
            zqp::setLastError(0);
            EXPECT_EQ(ZqGlTexture::createDynamic(size.first, size.second), nullptr);
            EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_SIZE);
        }
    });
}

// Render targets accept sides that are not powers of two, cannot be locked, refuse a side over
// 2048 with ERROR_SIZE and a format the device cannot make with ERROR_CREATE.
TEST(ZqGlTexture, RenderTargetsTakeAnySizeUpTo2048) {
    insideFramework([] {
        ZqGlTexture* const t = ZqGlTexture::createRenderTarget(300, 200, FORMAT_X8R8G8B8, true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getType(), ZqGlTexture::TYPE_RENDER_TARGET);
        EXPECT_EQ(t->getWidth(), 300);
        EXPECT_EQ(t->getHeight(), 200);
        EXPECT_EQ(t->getFormat(), FORMAT_X8R8G8B8);
        // Render targets cannot be locked.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_FALSE(t->lock(nullptr, &bits));
        EXPECT_EQ(bits, nullptr);
        t->release();

        zqp::setLastError(0);
        EXPECT_EQ(ZqGlTexture::createRenderTarget(2049, 16, FORMAT_X8R8G8B8, false), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_SIZE);
        zqp::setLastError(0);
        EXPECT_EQ(ZqGlTexture::createRenderTarget(64, 64, static_cast<uint32_t>(gpu::Format::D24S8),
                                                  false),
                  nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_CREATE);
        // The refused creates leave no instance, and the one target was released, so the count is
        // back to 0.
        EXPECT_EQ(ZqGlTexture::getNrInstances(), 0u);
    });
}

// Reload swaps the image inside the same object: same pointer, new size and format, unchanged
// count; a failed reload keeps the old image.
TEST(ZqGlTexture, ReloadReplacesTheImageInPlace) {
    insideFramework([] {
        ZqGlTexture* const t = fromMemory(u"reloaded", png(64, 64));
        ASSERT_NE(t, nullptr);
        // A second reference, so the test can show that a reload leaves the count at 2 and does
        // not add one.
        t->addRef();
        const std::vector<uint8_t> smaller = dds(Format::Dxt5, 32, 16, 1);
        EXPECT_EQ(t->reload(smaller.data(), static_cast<uint32_t>(smaller.size())), t);
        EXPECT_EQ(t->getWidth(), 32);
        EXPECT_EQ(t->getHeight(), 16);
        EXPECT_EQ(t->getFormat(), static_cast<uint32_t>(Format::Dxt5));
        // 32x16 DXT5 gives a chain of 32, 16, 8, 4, 2, 1, six levels from the larger side, though
        // the file holds one.
        EXPECT_EQ(t->getNrMipmapLevels(), 6u); // a reload always makes the full chain
        EXPECT_EQ(t->getRefCount(), 2u);
        EXPECT_EQ(ZqGlTexture::getNrInstances(), 1u);

        // A failed reload leaves it as it was.
        const std::vector<uint8_t> npot = png(48, 48);
        zqp::setLastError(0);
        // 48 is not a power of two, so the reload is refused with ERROR_SIZE and the 32x16 image
        // stays.
        EXPECT_EQ(t->reload(npot.data(), static_cast<uint32_t>(npot.size())), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_SIZE);
        EXPECT_EQ(t->getWidth(), 32);
        EXPECT_NE(t->getD3dTexture(), nullptr);
        // Null data is refused with ERROR_NULL before the size is looked at.
        EXPECT_EQ(t->reload(nullptr, 10), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_NULL);

        ZqGlTexture* const dynamic = ZqGlTexture::createDynamic(16, 16);
        // Only image textures reload; a dynamic one is refused with ERROR_KIND.
        EXPECT_EQ(dynamic->reload(smaller.data(), static_cast<uint32_t>(smaller.size())), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_KIND);
        dynamic->release();
        t->release();
        t->release();
        // After both releases the object is no longer live, and the expected answer is null with
        // ERROR_NOT_LIVE.
        EXPECT_EQ(t->reload(smaller.data(), static_cast<uint32_t>(smaller.size())), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqGlTexture::ERROR_NOT_LIVE);
    });
}

// A lost and then resettable device between frames 0 and 1 must keep image textures as they are
// and make render targets and dynamic textures again with their size and format.
TEST(ZqGlTexture, RenderTargetsAndDynamicTexturesSurviveADeviceReset) {
    gpu::test::clearAll();
    ScriptTask root;
    ZqGlTexture* image = nullptr;
    ZqGlTexture* target = nullptr;
    ZqGlTexture* plain = nullptr;
    ZqGlTexture* dynamic = nullptr;
    // Raw pointers of the device textures are kept so frame 1 can compare identity, not just
    // presence.
    gpu::Texture* imageBefore = nullptr;
    gpu::Texture* targetBefore = nullptr;
    root.onFrame = [&](const uint32_t frame) {
        if (frame == 0) {
            image = fromMemory(u"kept", png(16, 16));
            target = ZqGlTexture::createRenderTarget(300, 200, FORMAT_A8R8G8B8, true);
            plain = ZqGlTexture::createRenderTarget(128, 64, FORMAT_X8R8G8B8, false);
            dynamic = ZqGlTexture::createDynamic(32, 32);
            EXPECT_TRUE(image != nullptr && target != nullptr && plain != nullptr &&
                        dynamic != nullptr);
            imageBefore = image->getD3dTexture().get();
            targetBefore = target->getD3dTexture().get();
            // This frame's present finds the device lost, and it can be reset at once.
            gpu::test::failNext(gpu::test::Call::Present, gpu::Result::DeviceLost, 1);
            gpu::test::failNext(gpu::test::Call::TestCooperativeLevel, gpu::Result::DeviceNotReset,
                                1);
        }
        if (frame == 1) {
            EXPECT_EQ(image->getD3dTexture().get(), imageBefore);
            EXPECT_NE(target->getD3dTexture(), nullptr);
            EXPECT_NE(target->getD3dTexture().get(), targetBefore); // made again
            EXPECT_EQ(target->getWidth(), 300);
            EXPECT_EQ(target->getHeight(), 200);
            EXPECT_EQ(target->getFormat(), FORMAT_A8R8G8B8);
            EXPECT_EQ(plain->getFormat(), FORMAT_X8R8G8B8);
            EXPECT_NE(dynamic->getD3dTexture(), nullptr);
            unsigned int pitch = 0;
            void* bits = nullptr;
            EXPECT_TRUE(dynamic->lock(&pitch, &bits));
            dynamic->unlock();
            // The remade target must work as a render target: the system reports its width of 300,
            // and null restores the default target.
            ZqGlSystem::setRenderTarget(target);
            EXPECT_EQ(ZqGlSystem::getRenderTargetWidth(), 300.0f);
            ZqGlSystem::setRenderTarget(nullptr);
            image->release();
            target->release();
            plain->release();
            dynamic->release();
            // Returning false ends the run after frame 1; every frame before that returns true.
            return false;
        }
        return true;
    };
    ASSERT_EQ(runFrameworkCode(root), 0u);
}

// When recreating a render target after a reset fails, the framework ends with
// ZqError::TEXTURE_RESET instead of going on.
TEST(ZqGlTexture, FailedRecreationAfterAResetIsFatal) {
    gpu::test::clearAll();
    ScriptTask root;
    root.onFrame = [&](const uint32_t frame) {
        if (frame == 0) {
            EXPECT_NE(ZqGlTexture::createRenderTarget(64, 64, FORMAT_X8R8G8B8, false), nullptr);
            gpu::test::failNext(gpu::test::Call::Present, gpu::Result::DeviceLost, 1);
            gpu::test::failNext(gpu::test::Call::TestCooperativeLevel, gpu::Result::DeviceNotReset,
                                1);
            // The reset goes through; the texture's own creation afterwards does not.
            gpu::test::failNext(gpu::test::Call::CreateTexture, gpu::Result::OutOfVideoMemory, 1);
        }
        // Frames 1 and 2 give the framework time to run the reset and the failing recreation.
        return frame < 3;
    };
    EXPECT_EQ(runFrameworkCode(root), ZqError::TEXTURE_RESET);
    // Cleared afterwards so injected failures not used in this run cannot reach later tests.
    gpu::test::clearAll();
}

} // namespace

// An image decoded on another thread and passed to create gives the same texture as a create from
// the bytes alone, and the same refusals.
TEST(ZqGlTexture, AnImageDecodedOnAnotherThreadMakesTheSameTexture) {
    insideFramework([] {
        struct Case {
            const char* name;
            std::vector<uint8_t> file;
            uint32_t decodedFor;
            uint32_t mipCount;
            uint32_t code;
        };
        std::vector<Case> cases;
        // The case named full chain passes 0xFFFFFFFF both as the decode count and as the count
        // asked for.
        cases.push_back({"png, full chain", png(64, 32), 0xFFFFFFFFu, 0xFFFFFFFFu, 0});
        cases.push_back({"dxt1 of 3 levels, count 6", dds(Format::Dxt1, 64, 64, 3), 6, 6, 0});
        // Decoded for another count: made again from the bytes for the count asked.
        cases.push_back({"png decoded for 1, asked 4", png(64, 64), 1, 4, 0});
        cases.push_back({"300x256 png", png(300, 256), 0, 0, ZqGlTexture::ERROR_SIZE});
        cases.push_back(
            {"not an image", std::vector<uint8_t>(200, 0x5A), 0, 0, ZqGlTexture::ERROR_CREATE});
        int n = 0;
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            const uint32_t size = static_cast<uint32_t>(c.file.size());
            std::unique_ptr<ZqFile::Decoded> decoded;
            // The lambda captures by reference and the thread is joined at once, so decoded is
            // written before it is read here.
            std::thread([&] {
                decoded = ZqGlTexture::decode(c.file.data(), size, c.decodedFor);
            }).join();
            // decode returns an object even for the oversized PNG and the garbage bytes; create
            // then reports their refusal.
            ASSERT_NE(decoded, nullptr);
            const std::u16string name = u"decoded" + std::u16string(1, char16_t(u'a' + n++));
            zqp::setLastError(0);
            ZqGlTexture* const t = ZqGlTexture::create(name.c_str(), c.file.data(), size,
                                                       c.mipCount, std::move(decoded));
            if (c.code != 0) {
                EXPECT_EQ(t, nullptr);
                EXPECT_EQ(zqp::getLastError(), c.code);
                continue;
            }
            ASSERT_NE(t, nullptr) << std::hex << zqp::getLastError();
            // A texture made directly from the same bytes and count under another name is the
            // reference every field is compared with.
            ZqGlTexture* const direct = fromMemory((name + u"-direct").c_str(), c.file, c.mipCount);
            ASSERT_NE(direct, nullptr);
            EXPECT_EQ(t->getWidth(), direct->getWidth());
            EXPECT_EQ(t->getHeight(), direct->getHeight());
            EXPECT_EQ(t->getNrMipmapLevels(), direct->getNrMipmapLevels());
            EXPECT_EQ(t->getFormat(), direct->getFormat());
            t->release();
            direct->release();
        }
        // Nothing is decoded for a file of the refused size.
        const std::vector<uint8_t> huge(ZqGlTexture::MAX_FILE_SIZE, 0);
        // A file of MAX_FILE_SIZE bytes is refused by decode itself, which returns null.
        EXPECT_EQ(ZqGlTexture::decode(huge.data(), ZqGlTexture::MAX_FILE_SIZE, 0), nullptr);
    });
}

// A test program keeps decoded images across its runs: a later texture kept from the same bytes
// takes the image decoded for an earlier one and answers as a direct texture does, and bytes that
// differ in one pixel are decoded on their own. (The game's replays show the pictures are the
// same: tests/dorvanex/event/ReplayOrderTest.cpp.)
TEST(ZqGlTexture, KeptDecodedImagesServeLaterTexturesOfTheSameBytesOnly) {
    insideFramework([] {
        const std::vector<uint8_t> file = png(64, 32);
        std::vector<uint32_t> changed = zqtest::testPicture(64, 32);
        // The XOR changes one pixel, so the encoded bytes differ while size and format stay the
        // same.
        changed[100] ^= 0x00FF00FFu;
        const std::vector<uint8_t> other =
            zqtest::encodeImage(zqtest::ImageFile::Png, 64, 32, changed);
        ASSERT_NE(file, other);
        // Made before keeping is switched on, so it is a plain texture to compare the kept ones
        // with.
        ZqGlTexture* const direct =
            fromMemory(u"decoded-direct", file, ZqGlTexture::MIP_COUNT_DEFAULT);
        ASSERT_NE(direct, nullptr);

        zqgl::test::setKeepImagesUndecoded(true);
        zqgl::test::setKeepDecodedImages(true);
        // Kept images may remain from earlier tests in the same program, so the expected counts
        // are relative to this value.
        const size_t before = zqgl::test::keptDecodedImages();
        const auto made = [&](const char16_t* const name, const std::vector<uint8_t>& bytes,
                              const size_t kept) {
            SCOPED_TRACE(zqp::utf16ToUtf8(name));
            ZqGlTexture* const t = fromMemory(name, bytes, ZqGlTexture::MIP_COUNT_DEFAULT);
            ASSERT_NE(t, nullptr);
            EXPECT_NE(t->getD3dTexture(), nullptr);
            EXPECT_EQ(t->getWidth(), direct->getWidth());
            EXPECT_EQ(t->getHeight(), direct->getHeight());
            EXPECT_EQ(t->getFormat(), direct->getFormat());
            EXPECT_EQ(t->getNrMipmapLevels(), direct->getNrMipmapLevels());
            EXPECT_EQ(zqgl::test::keptDecodedImages(), before + kept);
            t->release();
        };
        // The first texture of these bytes keeps one decoded image, the second reuses it with no
        // new one, and the changed bytes add a second.
        made(u"decoded-first", file, 1);
        made(u"decoded-second", file, 1);
        made(u"decoded-other", other, 2);
        // Both switches are turned off again so later tests create textures directly.
        zqgl::test::setKeepDecodedImages(false);
        zqgl::test::setKeepImagesUndecoded(false);
        EXPECT_GT(direct->getNrMipmapLevels(), 1u);
        direct->release();
    });
}

TEST(ZqGlTexture, ImagesKeptUndecodedAnswerAsDirectOnesAndRefuseTheSame) {
    // Made while keeping is on: the same refusals, size and format at once, no device texture
    // until one is asked for, then the same levels; a format the device cannot sample is
    // predicted as the 32-bit one it becomes. A file whose header reads but whose pixels do not
    // leaves a texture that draws nothing, not a crash.
    insideFramework([] {
        struct Case {
            const char* name;
            std::vector<uint8_t> file;
            uint32_t mipCount;
            Format refused;
            uint32_t code;
        };
        std::vector<uint8_t> cut = png(64, 64);
        cut.resize(cut.size() / 2);
        const std::vector<Case> cases = {
            {"png, full chain", png(64, 32), ZqGlTexture::MIP_COUNT_DEFAULT, Format::Unknown, 0},
            {"png, one level", png(32, 32), 0, Format::Unknown, 0},
            {"dxt1 of 3 levels, count 6", dds(Format::Dxt1, 64, 64, 3), 6, Format::Unknown, 0},
            {"dxt1 the device refuses", dds(Format::Dxt1, 32, 32, 1), 0, Format::Dxt1, 0},
            {"300x256 png", png(300, 256), 0, Format::Unknown, ZqGlTexture::ERROR_SIZE},
            {"not an image", std::vector<uint8_t>(200, 0x5A), 0, Format::Unknown,
             ZqGlTexture::ERROR_CREATE},
            {"png cut short", cut, 0, Format::Unknown, 0},
        };
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The gpu test layer is told to refuse the case's format; Format::Unknown refuses
            // none.
            gpu::test::refuseFormat(c.refused);
            const std::u16string name = u"kept" + std::u16string(1, char16_t(u'a' + n++));
            zqgl::test::setKeepImagesUndecoded(true);
            zqp::setLastError(0);
            ZqGlTexture* const kept = fromMemory(name.c_str(), c.file, c.mipCount);
            // Read at once, because the direct create below can overwrite the last error.
            const uint32_t error = zqp::getLastError();
            zqgl::test::setKeepImagesUndecoded(false);
            ZqGlTexture* const direct = fromMemory((name + u"-direct").c_str(), c.file, c.mipCount);
            if (c.code != 0) {
                EXPECT_EQ(kept, nullptr);
                EXPECT_EQ(error, c.code);
                EXPECT_EQ(direct, nullptr);
                continue;
            }
            ASSERT_NE(kept, nullptr) << std::hex << error;
            // A file whose header reads but whose pixels do not: the direct create fails, while
            // the kept one exists with no device texture and no levels.
            if (direct == nullptr) {
                EXPECT_EQ(kept->getD3dTexture(), nullptr);
                EXPECT_EQ(kept->getNrMipmapLevels(), 0u);
                kept->release();
                continue;
            }
            EXPECT_EQ(kept->getWidth(), direct->getWidth());
            EXPECT_EQ(kept->getHeight(), direct->getHeight());
            EXPECT_EQ(kept->getFormat(), direct->getFormat());
            EXPECT_EQ(kept->getNrMipmapLevels(), direct->getNrMipmapLevels());
            EXPECT_NE(kept->getD3dTexture(), nullptr);
            EXPECT_EQ(kept->getFormat(), direct->getFormat());
            kept->release();
            direct->release();
            gpu::test::refuseFormat(Format::Unknown);
        }
        // A kept image made by a lock, and one released unused.
        zqgl::test::setKeepImagesUndecoded(true);
        // Both are made while keeping is on; one gets a lock and the other is released without
        // ever being used.
        ZqGlTexture* const locked = fromMemory(u"kept-locked", png(16, 16));
        ZqGlTexture* const unused = fromMemory(u"kept-unused", png(16, 16));
        zqgl::test::setKeepImagesUndecoded(false);
        ASSERT_NE(locked, nullptr);
        ASSERT_NE(unused, nullptr);
        unsigned int pitch = 0;
        void* bits = nullptr;
        if (locked->lock(&pitch, &bits)) {
            locked->unlock();
        }
        // Checked whether or not the lock succeeded: after the attempt the kept image must have a
        // device texture.
        EXPECT_NE(locked->getD3dTexture(), nullptr);
        locked->release();
        unused->release();
    });
}
