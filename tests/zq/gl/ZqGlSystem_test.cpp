// ZqGlSystem started by the framework on a real OpenGL context (SDL offscreen): the frame,
// the size rule and the reserved change, lost devices and every failure code, the stretched
// picture, the capability report and the adapter queries.
#include "tests/support/GoldenImage.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "zq/platform/gpu/gpu_caps.h"
#include "zq/platform/gpu/gpu_test.h"
#include "zq/system/ZqError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace gpu = zqp::gpu;
using zqtest::Image;
using zqtest::runFrameworkCode;
using zqtest::ScriptTask;

namespace {

// Clears the failure hooks, vendor id and caps filter before and after each test so that one
// test's settings never reach the next.
class ZqGlSystemTest : public testing::Test {
protected:
    void SetUp() override { gpu::test::clearAll(); }
    void TearDown() override { gpu::test::clearAll(); }
};

// The back buffer the device renders into now.
gpu::SurfaceDesc backBufferDesc() {
    // When the device has no back buffer, the default-constructed description is returned.
    std::shared_ptr<gpu::Surface> bb;
    gpu::SurfaceDesc desc;
    if (ZqGlSystem::getD3dDevice()->getBackBuffer(0, bb) == gpu::Result::Ok) {
        bb->getDesc(desc);
    }
    return desc;
}

// Returns the surface the device holds now (empty on failure); the lost-device test watches it
// through a weak_ptr to detect a reset.
std::shared_ptr<gpu::Surface> backBuffer() {
    std::shared_ptr<gpu::Surface> bb;
    ZqGlSystem::getD3dDevice()->getBackBuffer(0, bb);
    return bb;
}

// Reads the front buffer at the client size, which can be smaller than the game size in the
// stretched case.
Image windowPicture() {
    return zqtest::readFrontBuffer(*ZqGlSystem::getD3dDevice(), ZqSystem::getClientWidth(),
                                   ZqSystem::getClientHeight());
}

TEST_F(ZqGlSystemTest, FrameClearsDrawsAndPresentsOnTheWindow) {
    ScriptTask root;
    Image picture;
    root.onDraw = [] { ZqGlSystem::clear(gpu::clear::TARGET, 0xFF3366CCu, 1.0f, 0); };
    root.onFrame = [&](const uint32_t frame) {
        if (frame == 0) {
            EXPECT_EQ(ZqGlSystem::getWidth(), 1024.0f);
            EXPECT_EQ(ZqGlSystem::getRenderTargetHeight(), 768.0f);
            // The half-width reciprocal of a 1024-wide target is 1 / 512.
            EXPECT_EQ(ZqGlSystem::getRenderTargetWidthHalfReciprocal(), 1.0f / 512.0f);
        }
        // The picture is taken at frame 2, after earlier frames have been presented; the
        // comparison that follows allows no difference at all.
        if (frame == 2) {
            picture = windowPicture();
            return false;
        }
        return true;
    };
    ASSERT_EQ(runFrameworkCode(root), 0u);
    EXPECT_TRUE(zqtest::imagesMatch(picture, Image(1024, 768, 0xFF3366CCu), "zqgl_frame", 0));
}

TEST_F(ZqGlSystemTest, SizeRuleAndAntiAliasingDecideWhatSetGameSizeTakes) {
    ScriptTask root;
    // Windowed sizes from 150 to 2048 are taken on each axis and 149 or 2049 are refused; a
    // fractional height such as 600.5 is taken; 1024x768 is taken full screen while 1000x700 is
    // not.
    root.onFrame = [](uint32_t) {
        const struct {
            float w, h;
            bool fullScreen;
            bool taken;
        } cases[] = {
            {150, 150, false, true},   {2048, 2048, false, true}, {149, 768, false, false},
            {1024, 149, false, false}, {2049, 768, false, false}, {1024, 2049, false, false},
            {1024, 768, true, true},   {1000, 700, true, false},  {800, 600.5f, false, true},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(ZqGlSystem::setGameSize(c.w, c.h, c.fullScreen, ZqGlSystem::FSAA_NONE),
                      c.taken)
                << c.w << "x" << c.h << (c.fullScreen ? " full screen" : " windowed");
        }
        // Values whose bit is clear are refused; the list names the others.
        const uint32_t n = ZqGlSystem::getNrFsaaValues(false);
        EXPECT_GE(n, 1u);
        EXPECT_EQ(ZqGlSystem::getFsaaValue(0, false), ZqGlSystem::FSAA_NONE);
        EXPECT_EQ(ZqGlSystem::getFsaaValue(n, false), ZqGlSystem::FSAA_NONE);
        uint32_t listed = 0;
        // Each value that setGameSize takes must appear next in the list, so the list holds
        // exactly the accepted values in ascending order.
        for (uint32_t v = 0; v < ZqGlSystem::NR_FSAA; ++v) {
            const auto fsaa = static_cast<ZqGlSystem::FSAA>(v);
            const bool taken = ZqGlSystem::setGameSize(1024, 768, false, fsaa);
            listed += taken ? 1 : 0;
            if (taken) {
                EXPECT_EQ(ZqGlSystem::getFsaaValue(listed - 1, false), fsaa);
            }
        }
        EXPECT_EQ(listed, n);
        EXPECT_LT(n, ZqGlSystem::NR_FSAA); // 16 samples is more than this machine has
        // Leaves the size as it was so the run ends at 1024x768 without anti-aliasing.
        ZqGlSystem::setGameSize(1024, 768, false, ZqGlSystem::FSAA_NONE);
        return false;
    };
    ASSERT_EQ(runFrameworkCode(root), 0u);
}

TEST_F(ZqGlSystemTest, OnlyTheLastSizeOfAFrameTakesEffectAtTheNextFrame) {
    ScriptTask root;
    root.onFrame = [](const uint32_t frame) {
        if (frame == 1) {
            EXPECT_TRUE(ZqGlSystem::setGameSize(800, 600, false, ZqGlSystem::FSAA_NONE));
            EXPECT_TRUE(ZqGlSystem::setGameSize(640, 480, false, ZqGlSystem::FSAA_NONE));
            // A size set during a frame does not change getWidth until the next frame.
            EXPECT_EQ(ZqGlSystem::getWidth(), 1024.0f);
            // A refused size leaves the pending 640x480 in place; frame 2 checks that it, not
            // 800x600, took effect.
            EXPECT_FALSE(ZqGlSystem::setGameSize(100, 480, false, ZqGlSystem::FSAA_NONE));
        }
        if (frame == 2) {
            EXPECT_EQ(ZqGlSystem::getWidth(), 640.0f);
            EXPECT_EQ(ZqGlSystem::getHeight(), 480.0f);
            EXPECT_EQ(ZqGlSystem::getRenderTargetWidth(), 640.0f);
            const gpu::SurfaceDesc desc = backBufferDesc();
            EXPECT_EQ(desc.width, 640u);
            EXPECT_EQ(desc.height, 480u);
            EXPECT_EQ(ZqSystem::getClientWidth(), 640);
            return false;
        }
        return true;
    };
    ASSERT_EQ(runFrameworkCode(root), 0u);
}

TEST_F(ZqGlSystemTest, FullScreenAndBackRestoresTheWindowPosition) {
    ScriptTask root;
    zqp::Rect before;
    root.onFrame = [&](const uint32_t frame) {
        if (frame == 0) {
            // The window rectangle is recorded before going full screen so it can be compared
            // after returning to a window.
            zqp::getWindowRect(ZqSystem::getWindowHandle(), before);
            float w = 0.0f;
            float h = 0.0f;
            // The count of full-screen resolutions is requested before resolution 0 is read; its
            // value is not checked.
            ZqGlSystem::getNrFullScreenResolutions();
            EXPECT_TRUE(ZqGlSystem::getFullScreenResolution(0, &w, &h, nullptr));
            EXPECT_TRUE(ZqGlSystem::setGameSize(w, h, true, ZqGlSystem::FSAA_NONE));
        }
        if (frame == 1) {
            EXPECT_TRUE(ZqGlSystem::isFullScreen());
            EXPECT_TRUE(ZqGlSystem::setGameSize(1024, 768, false, ZqGlSystem::FSAA_NONE));
        }
        if (frame == 2) {
            EXPECT_FALSE(ZqGlSystem::isFullScreen());
            zqp::Rect after;
            zqp::getWindowRect(ZqSystem::getWindowHandle(), after);
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(after.top, before.top);
            EXPECT_EQ(backBufferDesc().width, 1024u);
            return false;
        }
        return true;
    };
    ASSERT_EQ(runFrameworkCode(root), 0u);
}

TEST_F(ZqGlSystemTest, AntiAliasedGameSizeGivesAMultisampledBackBuffer) {
    ScriptTask root;
    ZqGlSystem::FSAA chosen = ZqGlSystem::FSAA_NONE;
    root.onDraw = [] { ZqGlSystem::clear(gpu::clear::TARGET, 0xFF00FF00u, 1.0f, 0); };
    Image picture;
    root.onFrame = [&](const uint32_t frame) {
        if (frame == 0) {
            // Index 0 is always FSAA_NONE, so with fewer than two values there is no anti-aliased
            // size to test and the run ends.
            if (ZqGlSystem::getNrFsaaValues(false) < 2) {
                return false;
            }
            chosen = ZqGlSystem::getFsaaValue(1, false);
            EXPECT_TRUE(ZqGlSystem::setGameSize(1024, 768, false, chosen));
        }
        if (frame == 3) {
            // The test expects the back buffer's sample type to be the FSAA value plus one.
            EXPECT_EQ(static_cast<uint32_t>(backBufferDesc().multiSampleType), chosen + 1u);
            EXPECT_EQ(ZqGlSystem::getFsaa(), chosen);
            picture = windowPicture();
            return false;
        }
        return true;
    };
    ASSERT_EQ(runFrameworkCode(root), 0u);
    // The picture is compared only if an anti-aliased value was actually chosen.
    if (chosen != ZqGlSystem::FSAA_NONE) {
        EXPECT_TRUE(zqtest::imagesMatch(picture, Image(1024, 768, 0xFF00FF00u), "zqgl_fsaa", 0));
    }
}

TEST_F(ZqGlSystemTest, LostDeviceIsRetriedUntilItCanBeReset) {
    const struct {
        const char* name;
        uint32_t lostFrames;     // presents that report the device lost
        gpu::Result cooperative; // what the first test of the device says
        uint32_t stillLost;      // how many tests say lost
        uint32_t resetFrame;     // the frame whose present led to the reset
    } cases[] = {
        {"not reset at once", 1, gpu::Result::DeviceNotReset, 0, 0},
        {"lost for two frames", 3, gpu::Result::DeviceLost, 2, 2},
    };
    // Case 1 refuses one present and reports "not reset" once, so the reset follows frame 0; case
    // 2 refuses three presents and reports the device lost twice, so the reset follows frame 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::test::clearAll();
        ScriptTask root;
        // A reset makes a new back buffer and lets the old one go: frame n + 1 finds the back
        // buffer of frame n gone when frame n's present led to a reset.
        std::weak_ptr<gpu::Surface> previous;
        std::vector<bool> resetBefore;
        root.onFrame = [&](const uint32_t frame) {
            // Entry f records whether frame f + 1 found frame f's back buffer gone; a weak_ptr
            // owns nothing, so expiry means the device let the surface go.
            if (frame > 0) {
                resetBefore.push_back(previous.expired());
            }
            previous = backBuffer();
            if (frame == 0) {
                gpu::test::failNext(gpu::test::Call::Present, gpu::Result::DeviceLost,
                                    c.lostFrames);
                // When stillLost is nonzero, that many tests report the device lost; otherwise a
                // single test returns the case's cooperative result.
                gpu::test::failNext(gpu::test::Call::TestCooperativeLevel,
                                    c.stillLost > 0 ? gpu::Result::DeviceLost : c.cooperative,
                                    c.stillLost > 0 ? c.stillLost : 1);
            }
            // Frames 0 to lostFrames + 2 run, which gives lostFrames + 2 entries; in case 2 that
            // is frames 0 to 5 and 5 entries.
            return frame < c.lostFrames + 2;
        };
        ASSERT_EQ(runFrameworkCode(root), 0u);
        ASSERT_EQ(resetBefore.size(), c.lostFrames + 2);
        for (uint32_t f = 0; f < resetBefore.size(); ++f) {
            EXPECT_EQ(resetBefore[f], f == c.resetFrame) << "frame " << f;
        }
    }
}

TEST_F(ZqGlSystemTest, ResetFailuresThrowTheirCodes) {
    const struct {
        gpu::Result result;
        unsigned code;
    } cases[] = {{gpu::Result::DeviceLost, 1027},   {gpu::Result::InvalidCall, 1028},
                 {gpu::Result::NotAvailable, 1029}, {gpu::Result::OutOfVideoMemory, 1030},
                 {gpu::Result::OutOfMemory, 1031},  {gpu::Result::Failed, 1032}};
    // Each device result from a refused reset must end the run with its own error code.
    for (const auto& c : cases) {
        gpu::test::clearAll();
        ScriptTask root;
        root.onFrame = [&](const uint32_t frame) {
            if (frame == 0) {
                gpu::test::failNext(gpu::test::Call::Present, gpu::Result::DeviceLost);
                gpu::test::failNext(gpu::test::Call::Reset, c.result);
            }
            // Running up to five frames leaves room for the lost present and the reset attempt
            // that follows it.
            return frame < 5;
        };
        EXPECT_EQ(runFrameworkCode(root), c.code);
    }
}

// A size change that a test made to go wrong at start-up.
struct StartFailure {
    gpu::test::Call call;
    gpu::Result result;
    uint32_t times;
    // The two SurfaceGetDesc rows differ only in after, 0 or 1, and expect different codes, so
    // after shifts which call of that kind fails.
    uint32_t after;
    bool stretched; // the vendor that gets a back buffer of the window's size
    unsigned code;
};

TEST_F(ZqGlSystemTest, StartUpFailuresThrowTheirCodes) {
    using C = gpu::test::Call;
    const gpu::Result no = gpu::Result::NotAvailable;
    const StartFailure cases[] = {
        {C::CreateSystem, no, 1, 0, false, 1025},
        {C::CreateDevice, no, 2, 0, false, 1029},
        {C::GetDeviceCaps, no, 1, 0, false, 1033},
        {C::GetBackBuffer, no, 1, 0, false, 1035},
        {C::GetDepthStencilSurface, no, 1, 0, false, 1036},
        {C::SurfaceGetDesc, no, 1, 0, true, 1037},
        {C::CreateTexture, no, 1, 0, true, 1038},
        {C::GetSurfaceLevel, no, 1, 0, true, 1039},
        {C::SurfaceGetDesc, no, 1, 1, true, 1040},
        {C::CreateDepthStencilSurface, no, 1, 0, true, 1041},
    };
    for (const StartFailure& c : cases) {
        gpu::test::clearAll();
        gpu::test::failNext(c.call, c.result, c.times, c.after);
        if (c.stretched) {
            // The stretched vendor id makes the device take a back buffer of the window's size,
            // which the later rows need in order to reach their calls.
            gpu::test::setVendorId(ZqGlSystem::VENDOR_ID_STRETCHED);
        }
        ScriptTask root;
        root.onFrame = [](uint32_t) { return false; };
        // Larger than the display: the window shrinks, so the back buffer differs.
        EXPECT_EQ(runFrameworkCode(root, c.stretched ? 1280 : 1024, c.stretched ? 960 : 768),
                  c.code)
            << "call " << static_cast<int>(c.call);
    }
    ScriptTask tooSmall;
    tooSmall.onFrame = [](uint32_t) { return false; };
    // A width of 149 is one below the 150 minimum of the size rule, so start-up fails with
    // DEVICE_SIZE.
    EXPECT_EQ(runFrameworkCode(tooSmall, 149, 600), ZqError::DEVICE_SIZE);
}

TEST_F(ZqGlSystemTest, StretchedCaseDrawsTheGameSizeOverTheBackBuffer) {
    gpu::test::setVendorId(ZqGlSystem::VENDOR_ID_STRETCHED);
    ScriptTask root;
    Image picture;
    root.onDraw = [] { ZqGlSystem::clear(gpu::clear::TARGET, 0xFFCC3300u, 1.0f, 0); };
    root.onFrame = [&](const uint32_t frame) {
        // The render target keeps the 1280 game width, while the back buffer takes the smaller
        // client width of the shrunk window.
        EXPECT_EQ(ZqGlSystem::getRenderTargetWidth(), 1280.0f);
        if (frame == 2) {
            const gpu::SurfaceDesc desc = backBufferDesc();
            EXPECT_EQ(desc.width, ZqSystem::getClientWidth());
            EXPECT_LT(desc.width, 1280u);
            picture = windowPicture();
            return false;
        }
        return true;
    };
    ASSERT_EQ(runFrameworkCode(root, 1280, 960), 0u);
    // The expected image is built at the picture's own size, since the window size depends on the
    // display.
    EXPECT_TRUE(zqtest::imagesMatch(picture, Image(picture.width, picture.height, 0xFFCC3300u),
                                    "zqgl_stretched", 0));
}

// A file that cannot be opened gives an empty string, which the report test relies on to show that
// nothing was written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ZqGlSystemTest, RefusedCardThrows1034AndTheReportShowsTheFailedLines) {
    // Three caps are changed: depth bias is removed, the maximum texture width becomes 0x400, and
    // the pixel shader version becomes 3.0.
    gpu::test::setCapsFilter([](gpu::Caps& c) {
        c.rasterCaps &= ~gpu::caps::DEPTHBIAS;
        c.maxTextureWidth = 0x400;
        c.pixelShaderVersion = gpu::caps::pixelShaderVersion(3, 0);
    });
    ScriptTask root;
    root.onFrame = [](uint32_t) { return false; };
    ASSERT_EQ(runFrameworkCode(root), ZqError::GRAPHICS_CARD);

    const std::string path = zqtest::outputPath("dx9caps_test.txt");
    // Deleting the file first keeps an earlier run's report from satisfying the emptiness check.
    std::remove(path.c_str());
    const std::u16string widePath(path.begin(), path.end());
    // With no path, nothing is written, yet the count of failed rows is still 2: DEPTHBIAS, and
    // MaxTextureWidth at 0x400 below 0x800. The pixel shader version 0x300 meets its 0x200
    // minimum.
    EXPECT_EQ(ZqGlSystem::reportDeviceCaps(nullptr), 2u);
    EXPECT_TRUE(readFile(path).empty());
    EXPECT_EQ(ZqGlSystem::reportDeviceCaps(widePath.c_str()), 2u);
    const std::string text = readFile(path);
    ASSERT_GE(text.size(), 3u);
    // The report begins with the UTF-8 byte order mark.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("\n｜｜├DEPTHBIAS(YES):NO    **************** Test failed.\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n｜｜├SLOPESCALEDEPTHBIAS(YES):YES\n"), std::string::npos);
    EXPECT_NE(text.find("\n｜├MaxTextureWidth(0x800<=):0x400    **************** Test failed.\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n｜├PixelShaderVersion(0x200<=):0x300\n"), std::string::npos);
    EXPECT_NE(text.find("\n｜├PixelShader1xMaxValue(1.000000<=):65504.000000\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nDeviceType:HAL, VertexProcessing:HARDWARE\n"), std::string::npos);
    EXPECT_NE(text.find("AdapterCount:0x1\n├AdapterIdentifier:0x0\n｜├Driver:"), std::string::npos);
    std::remove(path.c_str());
}

// Every field of the record gets its own value: a pattern, or the pattern's complement, so
// each bit of each field is seen set and clear and a row that reads the wrong field shows.
template <bool Complement> void patternCaps(gpu::Caps& c) {
    uint32_t* const fields[] = {&c.caps,
                                &c.caps2,
                                &c.caps3,
                                &c.presentationIntervals,
                                &c.cursorCaps,
                                &c.devCaps,
                                &c.primitiveMiscCaps,
                                &c.rasterCaps,
                                &c.zCmpCaps,
                                &c.srcBlendCaps,
                                &c.destBlendCaps,
                                &c.alphaCmpCaps,
                                &c.shadeCaps,
                                &c.textureCaps,
                                &c.textureFilterCaps,
                                &c.cubeTextureFilterCaps,
                                &c.volumeTextureFilterCaps,
                                &c.textureAddressCaps,
                                &c.volumeTextureAddressCaps,
                                &c.lineCaps,
                                &c.maxTextureWidth,
                                &c.maxTextureHeight,
                                &c.maxVolumeExtent,
                                &c.maxTextureRepeat,
                                &c.maxTextureAspectRatio,
                                &c.maxAnisotropy,
                                &c.stencilCaps,
                                &c.fvfCaps,
                                &c.textureOpCaps,
                                &c.maxTextureBlendStages,
                                &c.maxSimultaneousTextures,
                                &c.vertexProcessingCaps,
                                &c.maxActiveLights,
                                &c.maxUserClipPlanes,
                                &c.maxVertexBlendMatrices,
                                &c.maxVertexBlendMatrixIndex,
                                &c.maxPrimitiveCount,
                                &c.maxVertexIndex,
                                &c.maxStreams,
                                &c.maxStreamStride,
                                &c.vertexShaderVersion,
                                &c.maxVertexShaderConst,
                                &c.pixelShaderVersion,
                                &c.devCaps2,
                                &c.masterAdapterOrdinal,
                                &c.adapterOrdinalInGroup,
                                &c.numberOfAdaptersInGroup,
                                &c.declTypes,
                                &c.numSimultaneousRTs,
                                &c.stretchRectFilterCaps,
                                &c.vs20Caps.caps,
                                &c.ps20Caps.caps,
                                &c.vertexTextureFilterCaps,
                                &c.maxVShaderInstructionsExecuted,
                                &c.maxPShaderInstructionsExecuted,
                                &c.maxVertexShader30InstructionSlots,
                                &c.maxPixelShader30InstructionSlots};
    uint32_t v = 0x2545F491u;
    for (uint32_t* const f : fields) {
        v = v * 1664525u + 1013904223u;
        *f = Complement ? ~v : v;
    }
    int32_t* const counts[] = {&c.vs20Caps.numTemps,
                               &c.vs20Caps.dynamicFlowControlDepth,
                               &c.vs20Caps.staticFlowControlDepth,
                               &c.ps20Caps.numTemps,
                               &c.ps20Caps.dynamicFlowControlDepth,
                               &c.ps20Caps.staticFlowControlDepth,
                               &c.ps20Caps.numInstructionSlots};
    for (int32_t* const n : counts) {
        v = v * 1664525u + 1013904223u;
        *n = static_cast<int32_t>(Complement ? ~v : v);
    }
    float* const reals[] = {&c.maxVertexW,     &c.guardBandLeft,        &c.guardBandTop,
                            &c.guardBandRight, &c.guardBandBottom,      &c.extentsAdjust,
                            &c.maxPointSize,   &c.pixelShader1xMaxValue};
    float r = Complement ? 0.25f : 1.5f;
    for (float* const x : reals) {
        *x = r;
        r = r * -3.0f + 0.125f;
    }
    c.deviceType = Complement ? gpu::DeviceType::Ref : gpu::DeviceType::Hal;
}

// The report's capability part, from the device row on, line for line as kept under
// tests/data (the adapter part names this machine's driver and is left out).
TEST_F(ZqGlSystemTest, ReportPrintsEveryCapabilityRowAsKept) {
    const struct {
        gpu::test::CapsFilter filter;
        const char* golden;
    } cases[] = {{&patternCaps<false>, "gl/dx9caps_pattern.txt"},
                 {&patternCaps<true>, "gl/dx9caps_complement.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        gpu::test::setCapsFilter(c.filter);
        ScriptTask root;
        root.onFrame = [](uint32_t) { return false; };
        // The run's return code is not checked; only the report written afterwards is compared.
        runFrameworkCode(root);
        const std::string path = zqtest::outputPath("dx9caps_pattern_actual.txt");
        const std::u16string widePath(path.begin(), path.end());
        const uint32_t failed = ZqGlSystem::reportDeviceCaps(widePath.c_str());
        std::string text = readFile(path);
        std::remove(path.c_str());
        // The report is cut before its DeviceType line so the adapter part, which depends on the
        // machine, is left out.
        const size_t from = text.find("\nDeviceType:");
        ASSERT_NE(from, std::string::npos);
        // Appending the failed count makes the stored file pin the count as well as the rows.
        text = text.substr(from + 1) + "failed:" + std::to_string(failed) + "\n";
        const std::string golden = zqtest::goldenPath(c.golden);
        // When goldens are being updated, the stored file is rewritten first, so the comparison
        // below holds on that run.
        if (zqtest::updatingGoldens()) {
            std::ofstream(golden, std::ios::binary) << text;
        }
        EXPECT_EQ(text, readFile(golden));
    }
}

TEST_F(ZqGlSystemTest, SecondCreationRowServesWhenTheFirstIsRefused) {
    // The first device creation is refused once; the second row serves, and the report shows
    // software vertex processing with no failed rows.
    gpu::test::failNext(gpu::test::Call::CreateDevice, gpu::Result::NotAvailable, 1);
    ScriptTask root;
    root.onFrame = [](uint32_t) { return false; };
    ASSERT_EQ(runFrameworkCode(root), 0u);
    const std::string path = zqtest::outputPath("dx9caps_row.txt");
    const std::u16string widePath(path.begin(), path.end());
    EXPECT_EQ(ZqGlSystem::reportDeviceCaps(widePath.c_str()), 0u);
    EXPECT_NE(readFile(path).find("\nDeviceType:HAL, VertexProcessing:SOFTWARE\n"),
              std::string::npos);
    std::remove(path.c_str());
}

TEST_F(ZqGlSystemTest, AdapterQueriesAnswerWithoutAStartedDevice) {
    EXPECT_EQ(ZqGlSystem::getNrAdapters(), 1u);
    char16_t name[512];
    // A null name buffer and an index past the single adapter both give false.
    EXPECT_FALSE(ZqGlSystem::getAdapterName(0, nullptr));
    EXPECT_FALSE(ZqGlSystem::getAdapterName(1, name));
    ASSERT_TRUE(ZqGlSystem::getAdapterName(0, name));
    EXPECT_NE(name[0], 0);
    gpu::test::setVendorId(0x1002);
    uint32_t vendor = 0;
    // Device starts at 1 so the call's write is visible; null pointers are accepted for the ids
    // not wanted.
    uint32_t device = 1;
    ASSERT_TRUE(ZqGlSystem::getAdapterIds(0, &vendor, &device, nullptr, nullptr));
    EXPECT_EQ(vendor, 0x1002u);
    // Index 3 is past the single adapter, so the call fails.
    EXPECT_FALSE(ZqGlSystem::getAdapterIds(3, &vendor, nullptr, nullptr, nullptr));
}

} // namespace
