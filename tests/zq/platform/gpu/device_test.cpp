// The OpenGL device on EGL surfaceless: the conventions the graphics classes rely on (top row
// first, half-pixel centres, clockwise culling, depth 0..1), resets and queries.
#include "tests/support/GoldenImage.h"
#include "tests/support/HangGuard.h"
#include "zq/platform/gpu/gpu.h"
#include "zq/platform/gpu/gpu_caps.h"
#include "zq/platform/gpu/gpu_test.h"
#include "zq/platform/gpu/gpu_texture_write.h"
#include "zq/platform/window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace gpu = zqp::gpu;
using zqtest::Image;

namespace {

// The back buffer size for the fixture, the windowed devices and every expected image.
constexpr uint32_t W = 64;
constexpr uint32_t H = 48;

// Screen-space vertex: pixels, depth, reciprocal w, colour.
struct TlVertex {
    // The layout must match TL_DECL: the pretransformed position fills bytes 0..15, the colour
    // 16..19 and the texture coordinate 20..27.
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

// Each element gives the stream, byte offset, type and usage for one TlVertex field; declEnd
// closes the list.
const gpu::VertexElement TL_DECL[] = {{0, 0, gpu::DECLTYPE_FLOAT4, 0, gpu::DECLUSAGE_POSITIONT, 0},
                                      {0, 16, gpu::DECLTYPE_D3DCOLOR, 0, gpu::DECLUSAGE_COLOR, 0},
                                      {0, 20, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
                                      gpu::declEnd()};

// Each test starts from gpu::test::clearAll and gets a fresh 64 x 48 device with a D24S8 depth
// buffer, plus the declaration for TlVertex. TearDown clears the test hooks again so forced
// results set in one test cannot reach the next.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        gpu::test::clearAll();
        system = gpu::createSystem();
        ASSERT_NE(system, nullptr);
        params.backBufferWidth = W;
        params.backBufferHeight = H;
        params.backBufferFormat = gpu::Format::X8R8G8B8;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gpu::Format::D24S8;
        ASSERT_EQ(system->createDevice(0, gpu::DeviceType::Hal, nullptr,
                                       gpu::create::HARDWARE_VERTEXPROCESSING, params, device),
                  gpu::Result::Ok);
        ASSERT_EQ(device->createVertexDeclaration(TL_DECL, tlDecl), gpu::Result::Ok);
    }
    void TearDown() override { gpu::test::clearAll(); }

    // A rectangle of screen pixels [x0, x1) x [y0, y1), corners on pixel edges.
    void drawRect(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.0f) {
        // Pixel centres sit on whole coordinates, so pixel edges lie half a pixel before them. For
        // [10, 30) the quad runs from 9.5 to 29.5, which takes in the centres 10 through 29 and
        // leaves out 30. The texture coordinates stretch the whole texture over the rectangle.
        const TlVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, color, 0, 0},
                               {x1 - 0.5f, y0 - 0.5f, z, 1, color, 1, 0},
                               {x0 - 0.5f, y1 - 0.5f, z, 1, color, 0, 1},
                               {x1 - 0.5f, y1 - 0.5f, z, 1, color, 1, 1}};
        // The declaration is set again each time because a test may have bound another one since.
        device->setVertexDeclaration(tlDecl.get());
        ASSERT_EQ(device->drawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, v, sizeof v[0]),
                  gpu::Result::Ok);
    }

    std::shared_ptr<gpu::System> system;
    gpu::PresentParams params;
    std::shared_ptr<gpu::Device> device;
    std::shared_ptr<gpu::VertexDeclaration> tlDecl;
};

// Builds the expected picture of a target cleared to one colour.
Image filled(uint32_t color) {
    return Image(W, H, color);
}

// Polls a query until its result is there (the bound only keeps a result that never comes
// from hanging the run).
gpu::Result waitFor(gpu::Query& query, void* data, uint32_t size) {
    // Starting from NotReady makes the loop ask at least once. FLUSH is passed so the driver is
    // pushed to finish the work the query waits on.
    gpu::Result r = gpu::Result::NotReady;
    zqtest::waitFor("the query's result", [&] {
        r = query.getData(data, size, gpu::getdata::FLUSH);
        return r != gpu::Result::NotReady;
    });
    return r;
}

TEST_F(DeviceTest, ClearFillsTheTargetAndPresentShowsIt) {
    ASSERT_EQ(
        device->clear(0, nullptr, gpu::clear::TARGET | gpu::clear::ZBUFFER, 0xFF336699u, 1.0f, 0),
        gpu::Result::Ok);
    // A tolerance of 0 demands every pixel match exactly.
    EXPECT_TRUE(zqtest::imagesMatch(zqtest::readRenderTarget(*device), filled(0xFF336699u),
                                    "gpu_clear", 0));
    ASSERT_EQ(device->present(), gpu::Result::Ok);
    // present must copy the back buffer to what the front buffer reads.
    EXPECT_TRUE(zqtest::imagesMatch(zqtest::readFrontBuffer(*device, W, H), filled(0xFF336699u),
                                    "gpu_front", 0));
    // A clear ignores the write masks but keeps to the scissor rectangle when it is on.
    device->setRenderState(gpu::RenderState::ColorWriteEnable, 0);
    device->setRenderState(gpu::RenderState::ScissorTestEnable, 1);
    device->setScissorRect({0, 0, 8, 4});
    // Colour writes are masked off and scissoring is on, yet the clear still writes red, but only
    // inside the 8 x 4 corner the loop below paints.
    device->clear(0, nullptr, gpu::clear::TARGET, 0xFFFF0000u, 1.0f, 0);
    Image expected = filled(0xFF336699u);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            expected.at(x, y) = 0xFFFF0000u;
        }
    }
    EXPECT_TRUE(zqtest::imagesMatch(zqtest::readRenderTarget(*device), expected, "gpu_scissor", 0));
}

TEST_F(DeviceTest, ScreenPixelsLandOnTheirPixelsTopRowFirst) {
    device->clear(0, nullptr, gpu::clear::TARGET, 0xFF000000u, 1.0f, 0);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    // An exact match shows both that [10, 30) x [4, 12) lands on those pixels and that row 4
    // counts from the top.
    drawRect(10, 4, 30, 12, 0xFFFFFFFFu);
    Image expected = filled(0xFF000000u);
    for (uint32_t y = 4; y < 12; ++y) {
        for (uint32_t x = 10; x < 30; ++x) {
            expected.at(x, y) = 0xFFFFFFFFu;
        }
    }
    EXPECT_TRUE(zqtest::imagesMatch(zqtest::readRenderTarget(*device), expected, "gpu_rect", 0));
}

TEST_F(DeviceTest, CullModesNameScreenWindings) {
    // On the screen (y down) this triangle runs clockwise.
    const TlVertex cw[3] = {{8, 8, 0, 1, 0xFFFFFFFFu, 0, 0},
                            {40, 8, 0, 1, 0xFFFFFFFFu, 0, 0},
                            {8, 40, 0, 1, 0xFFFFFFFFu, 0, 0}};
    const struct {
        uint32_t cull;
        bool drawn;
    } cases[] = {{gpu::CULLMODE_NONE, true}, {gpu::CULLMODE_CW, false}, {gpu::CULLMODE_CCW, true}};
    for (const auto& c : cases) {
        device->clear(0, nullptr, gpu::clear::TARGET, 0xFF000000u, 1.0f, 0);
        device->setRenderState(gpu::RenderState::CullMode, c.cull);
        device->setVertexDeclaration(tlDecl.get());
        device->drawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, cw, sizeof cw[0]);
        EXPECT_EQ(zqtest::readRenderTarget(*device).at(12, 12), c.drawn ? 0xFFFFFFFFu : 0xFF000000u)
            << "cull mode " << c.cull;
    }
}

TEST_F(DeviceTest, DepthRunsFromZeroToOne) {
    // The depth buffer is cleared to 0.5 so that LESS passes at 0.25 and fails at 0.75.
    device->clear(0, nullptr, gpu::clear::TARGET | gpu::clear::ZBUFFER, 0xFF000000u, 0.5f, 0);
    device->setRenderState(gpu::RenderState::ZEnable, gpu::ZBUFFERMODE_ON);
    device->setRenderState(gpu::RenderState::ZFunc, gpu::CMPFUNC_LESS);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    drawRect(0, 0, 16, 16, 0xFFFF0000u, 0.25f);  // in front of 0.5: drawn
    drawRect(16, 0, 32, 16, 0xFF00FF00u, 0.75f); // behind: hidden
    const Image image = zqtest::readRenderTarget(*device);
    EXPECT_EQ(image.at(8, 8), 0xFFFF0000u);
    // The hidden rectangle leaves the cleared black behind.
    EXPECT_EQ(image.at(24, 8), 0xFF000000u);
}

TEST_F(DeviceTest, TexturesKeepTheirTopRowFirst) {
    std::shared_ptr<gpu::Texture> texture;
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture),
              gpu::Result::Ok);
    gpu::LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked, nullptr, 0), gpu::Result::Ok);
    const uint32_t top[2] = {0xFFFF0000u, 0xFF00FF00u};
    const uint32_t bottom[2] = {0xFF0000FFu, 0xFFFFFFFFu};
    std::memcpy(locked.bits, top, 8);
    // The second row is written at the lock's pitch, since the pitch may exceed the 8 bytes one
    // row holds.
    std::memcpy(static_cast<uint8_t*>(locked.bits) + locked.pitch, bottom, 8);
    ASSERT_EQ(texture->unlockRect(0), gpu::Result::Ok);

    device->clear(0, nullptr, gpu::clear::TARGET, 0xFF000000u, 1.0f, 0);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    device->setTexture(0, texture.get());
    // Stretched over the whole target, each texel covers a 32 x 24 quarter. The pixels one in from
    // each corner read the four texels, so red at the top left shows row 0 stayed on top.
    drawRect(0, 0, W, H, 0xFFFFFFFFu);
    const Image image = zqtest::readRenderTarget(*device);
    EXPECT_EQ(image.at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(image.at(W - 2, 1), 0xFF00FF00u);
    EXPECT_EQ(image.at(1, H - 2), 0xFF0000FFu);
    EXPECT_EQ(image.at(W - 2, H - 2), 0xFFFFFFFFu);
}

TEST_F(DeviceTest, WrittenLevelsReadBackAsWrittenAndBadWritesAreRefused) {
    std::shared_ptr<gpu::Texture> texture;
    ASSERT_EQ(device->createTexture(4, 2, 2, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture),
              gpu::Result::Ok);
    // Level 0 from rows six pixels apart (the padding must not be read), level 1 packed.
    uint32_t padded[2 * 6] = {};
    for (uint32_t i = 0; i < 12; ++i) {
        // The multiplier gives each of the twelve pixels its own value, so a row read from the
        // wrong place or padding copied in would show.
        padded[i] = 0xFF000000u | (i * 0x010203u);
    }
    // A pitch of 24 bytes is six pixels, but only the first four of each row (16 bytes) belong to
    // the 4 x 2 level.
    ASSERT_EQ(gpu::writeTextureLevel(*texture, 0, padded, 6 * 4), gpu::Result::Ok);
    const uint32_t small[2] = {0x80FF0000u, 0x4000FF00u};
    // Level 1 of a 4 x 2 texture is 2 x 1, so 8 bytes is one packed row.
    ASSERT_EQ(gpu::writeTextureLevel(*texture, 1, small, 8), gpu::Result::Ok);
    gpu::LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked, nullptr, gpu::lock::READONLY), gpu::Result::Ok);
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                              padded + y * 6, 16),
                  0)
            << "row " << y;
    }
    // A locked level is not written behind the lock's back.
    EXPECT_EQ(gpu::writeTextureLevel(*texture, 0, padded, 16), gpu::Result::InvalidCall);
    ASSERT_EQ(texture->unlockRect(0), gpu::Result::Ok);
    ASSERT_EQ(texture->lockRect(1, locked, nullptr, gpu::lock::READONLY), gpu::Result::Ok);
    EXPECT_EQ(std::memcmp(locked.bits, small, 8), 0);
    ASSERT_EQ(texture->unlockRect(1), gpu::Result::Ok);

    const struct {
        uint32_t level;
        const void* bits;
        uint32_t pitch;
    } refused[] = {
        {2, padded, 16},  // no such level
        {0, padded, 12},  // shorter than a row
        {0, padded, 18},  // not whole pixels
        {0, nullptr, 16}, // nothing to write
    };
    for (const auto& r : refused) {
        EXPECT_EQ(gpu::writeTextureLevel(*texture, r.level, r.bits, r.pitch),
                  gpu::Result::InvalidCall)
            << "level " << r.level << ", pitch " << r.pitch;
    }

    // A block format takes exactly a row of blocks: 8 x 8 DXT1 is two rows of two 8-byte blocks.
    std::shared_ptr<gpu::Texture> blocks;
    // Devices without the compressed format skip only the block part; everything above has already
    // run.
    if (device->createTexture(8, 8, 1, 0, gpu::Format::Dxt1, gpu::Pool::Managed, blocks) !=
        gpu::Result::Ok) {
        GTEST_SKIP() << "no block formats on this device";
    }
    uint8_t dxt[32];
    for (uint32_t i = 0; i < 32; ++i) {
        dxt[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    // 24 bytes is not exactly one row of two blocks, so it is refused although it is longer.
    EXPECT_EQ(gpu::writeTextureLevel(*blocks, 0, dxt, 24), gpu::Result::InvalidCall);
    ASSERT_EQ(gpu::writeTextureLevel(*blocks, 0, dxt, 16), gpu::Result::Ok);
    ASSERT_EQ(blocks->lockRect(0, locked, nullptr, gpu::lock::READONLY), gpu::Result::Ok);
    // Both block rows, 32 bytes in all, must come back unchanged.
    EXPECT_EQ(std::memcmp(locked.bits, dxt, 32), 0);
    ASSERT_EQ(blocks->unlockRect(0), gpu::Result::Ok);
}

TEST_F(DeviceTest, RenderTargetTexturesKeepTheirTopRowFirst) {
    std::shared_ptr<gpu::Texture> target;
    ASSERT_EQ(device->createTexture(16, 16, 1, gpu::usage::RENDERTARGET, gpu::Format::A8R8G8B8,
                                    gpu::Pool::Default, target),
              gpu::Result::Ok);
    std::shared_ptr<gpu::Surface> surface;
    ASSERT_EQ(target->getSurfaceLevel(0, surface), gpu::Result::Ok);
    std::shared_ptr<gpu::Surface> backBuffer;
    // The back buffer is kept so drawing can return to it after the texture target.
    device->getRenderTarget(0, backBuffer);
    ASSERT_EQ(device->setRenderTarget(0, surface.get()), gpu::Result::Ok);
    device->clear(0, nullptr, gpu::clear::TARGET, 0xFF0000FFu, 1.0f, 0);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    // Rows 0..3 of the 16 x 16 target turn red, and the rest keeps the blue clear.
    drawRect(0, 0, 16, 4, 0xFFFF0000u); // a red band along the top
    device->setRenderTarget(0, backBuffer.get());
    device->setTexture(0, target.get());
    // Each texel row now spans three screen rows (48 / 16), so y = 2 samples the red band and H -
    // 2 the blue bottom. A target stored upside down would swap them.
    drawRect(0, 0, W, H, 0xFFFFFFFFu);
    const Image image = zqtest::readRenderTarget(*device);
    EXPECT_EQ(image.at(W / 2, 2), 0xFFFF0000u);
    EXPECT_EQ(image.at(W / 2, H - 2), 0xFF0000FFu);
}

TEST_F(DeviceTest, AlphaTestComparesTheByte) {
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    device->setRenderState(gpu::RenderState::AlphaTestEnable, 1);
    device->setRenderState(gpu::RenderState::AlphaFunc, gpu::CMPFUNC_GREATER);
    device->setRenderState(gpu::RenderState::AlphaRef, 5);
    // No texture is bound, so alpha is taken from the vertex colour, which lets the vertex alpha
    // decide the test.
    device->setTextureStageState(0, gpu::TextureStageState::AlphaArg1, gpu::TA_DIFFUSE);
    device->clear(0, nullptr, gpu::clear::TARGET, 0xFF000000u, 1.0f, 0);
    // With GREATER and a reference of 5, alpha 5 fails and 6 passes.
    drawRect(0, 0, 8, 8, 0x05FFFFFFu);  // alpha 5: refused
    drawRect(8, 0, 16, 8, 0x06FFFFFFu); // alpha 6: passes
    const Image image = zqtest::readRenderTarget(*device);
    // Only the colour bits are compared, leaving out the alpha byte.
    EXPECT_EQ(image.at(4, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.at(12, 4) & 0xFFFFFF, 0xFFFFFFu);
}

// The vector on the left of a matrix built from columns zq_vc[0..3] makes each output component
// the dot product of the position with one register. So register j must hold column j of a
// row-vector transform.
constexpr const char* VS = R"(
vec4 vertexMain() {
    vColor0 = inColor0;
    return inPosition * mat4(zq_vc[0], zq_vc[1], zq_vc[2], zq_vc[3]);
}
)";
// The interpolated colour is scaled per channel by pixel constant 0.
constexpr const char* PS = R"(
vec4 pixelMain() { return vColor0 * zq_pc[0]; }
)";

// 16 bytes per vertex, with the position at 0 and the colour at 12, matching decl.
struct ColorVertex {
    float x, y, z;
    uint32_t color;
};

TEST_F(DeviceTest, ShadedTriangleMatchesItsGoldenPicture) {
    const gpu::VertexElement decl[] = {{0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
                                       {0, 12, gpu::DECLTYPE_D3DCOLOR, 0, gpu::DECLUSAGE_COLOR, 0},
                                       gpu::declEnd()};
    std::shared_ptr<gpu::VertexDeclaration> declaration;
    std::shared_ptr<gpu::VertexShader> vs;
    std::shared_ptr<gpu::PixelShader> ps;
    std::shared_ptr<gpu::VertexBuffer> vb;
    ASSERT_EQ(device->createVertexDeclaration(decl, declaration), gpu::Result::Ok);
    ASSERT_EQ(device->createVertexShader(VS, vs), gpu::Result::Ok) << device->getLastShaderLog();
    ASSERT_EQ(device->createPixelShader(PS, ps), gpu::Result::Ok) << device->getLastShaderLog();
    // The corners go lower left, top, lower right, which is clockwise on the screen, so
    // CULLMODE_CCW below keeps the triangle.
    const ColorVertex triangle[3] = {{-0.8f, -0.8f, 0.5f, 0xFFFF0000u},
                                     {0.0f, 0.8f, 0.5f, 0xFF00FF00u},
                                     {0.8f, -0.8f, 0.5f, 0xFF0000FFu}};
    ASSERT_EQ(
        device->createVertexBuffer(sizeof triangle, gpu::usage::WRITEONLY, gpu::Pool::Managed, vb),
        gpu::Result::Ok);
    void* data = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &data, 0), gpu::Result::Ok);
    std::memcpy(data, triangle, sizeof triangle);
    vb->unlock();
    // Row vectors: the translation sits in the fourth row, here a shift to the right.
    const float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 0, 0, 1};
    float columns[16];
    // Transposing puts column c of the transform into register c, which is what vertexMain's dot
    // products need. The 0.1 in the fourth row then becomes the last entry of register 0, adding
    // 0.1 times w to x.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            columns[c * 4 + r] = transform[r * 4 + c];
        }
    }
    // A tint of all ones leaves the vertex colours unchanged.
    const float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->clear(0, nullptr, gpu::clear::TARGET | gpu::clear::ZBUFFER, 0xFF202020u, 1.0f, 0);
    device->setVertexDeclaration(declaration.get());
    device->setStreamSource(0, vb.get(), 0, sizeof(ColorVertex));
    device->setVertexShader(vs.get());
    device->setPixelShader(ps.get());
    device->setVertexShaderConstantF(0, columns, 4);
    device->setPixelShaderConstantF(0, tint, 1);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_CCW);
    ASSERT_EQ(device->drawPrimitive(gpu::PrimitiveType::TriangleList, 0, 1), gpu::Result::Ok);
    EXPECT_TRUE(zqtest::matchesGolden(zqtest::readRenderTarget(*device), "gpu/triangle.png", 2, 0));
}

TEST_F(DeviceTest, ResetNeedsDefaultResourcesReleasedAndRestoresDefaults) {
    std::shared_ptr<gpu::Texture> target;
    ASSERT_EQ(device->createTexture(16, 16, 1, gpu::usage::RENDERTARGET, gpu::Format::A8R8G8B8,
                                    gpu::Pool::Default, target),
              gpu::Result::Ok);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    gpu::PresentParams next = params;
    next.backBufferWidth = 32;
    next.backBufferHeight = 16;
    // A render-target texture in the Default pool is still alive, so reset is refused.
    EXPECT_EQ(device->reset(next), gpu::Result::InvalidCall);
    target.reset();
    {
        std::shared_ptr<gpu::Surface> held;
        // Holding a back buffer reference while resetting also blocks the reset, until the scope
        // ends and releases it.
        device->getBackBuffer(0, held);
        EXPECT_EQ(device->reset(next), gpu::Result::InvalidCall);
    }
    ASSERT_EQ(device->reset(next), gpu::Result::Ok);
    uint32_t cull = 0;
    device->getRenderState(gpu::RenderState::CullMode, cull);
    // Reset puts render states back to their defaults, undoing the CULLMODE_NONE set above; the
    // default cull mode is CCW.
    EXPECT_EQ(cull, gpu::CULLMODE_CCW);
    std::shared_ptr<gpu::Surface> backBuffer;
    ASSERT_EQ(device->getBackBuffer(0, backBuffer), gpu::Result::Ok);
    gpu::SurfaceDesc desc;
    ASSERT_EQ(backBuffer->getDesc(desc), gpu::Result::Ok);
    // The new back buffer has the size passed to reset.
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 16u);
}

TEST_F(DeviceTest, ForcedResultsReachTheCallerOnceEach) {
    // A count of 2 forces two failures, and without a count the failure is forced once. After that
    // the real call runs.
    gpu::test::failNext(gpu::test::Call::Present, gpu::Result::DeviceLost, 2);
    gpu::test::failNext(gpu::test::Call::TestCooperativeLevel, gpu::Result::DeviceNotReset);
    EXPECT_EQ(device->present(), gpu::Result::DeviceLost);
    EXPECT_EQ(device->present(), gpu::Result::DeviceLost);
    EXPECT_EQ(device->present(), gpu::Result::Ok);
    EXPECT_EQ(device->testCooperativeLevel(), gpu::Result::DeviceNotReset);
    EXPECT_EQ(device->testCooperativeLevel(), gpu::Result::Ok);
}

TEST_F(DeviceTest, QueriesAnswerOcclusionEventsAndTime) {
    std::shared_ptr<gpu::Query> occlusion;
    std::shared_ptr<gpu::Query> event;
    ASSERT_EQ(device->createQuery(gpu::QueryType::Occlusion, &occlusion), gpu::Result::Ok);
    ASSERT_EQ(device->createQuery(gpu::QueryType::Event, &event), gpu::Result::Ok);
    EXPECT_EQ(device->createQuery(gpu::QueryType::VCache, nullptr), gpu::Result::NotAvailable);
    // An event query only has an end, so BEGIN is refused.
    EXPECT_EQ(event->issue(gpu::issue::BEGIN), gpu::Result::InvalidCall);

    device->clear(0, nullptr, gpu::clear::TARGET, 0, 1.0f, 0);
    device->setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_NONE);
    ASSERT_EQ(occlusion->issue(gpu::issue::BEGIN), gpu::Result::Ok);
    drawRect(2, 2, 12, 12, 0xFFFFFFFFu);
    ASSERT_EQ(occlusion->issue(gpu::issue::END), gpu::Result::Ok);
    ASSERT_EQ(event->issue(gpu::issue::END), gpu::Result::Ok);
    uint32_t samples = 0;
    ASSERT_EQ(waitFor(*occlusion, &samples, sizeof samples), gpu::Result::Ok);
    // The 10 x 10 rectangle from (2,2) to (12,12) covers 100 samples on this single-sample target.
    EXPECT_EQ(samples, 100u);
    uint32_t done = 0;
    EXPECT_EQ(waitFor(*event, &done, sizeof done), gpu::Result::Ok);
    // An event that has finished reports 1.
    EXPECT_EQ(done, 1u);

    std::shared_ptr<gpu::Query> frequency;
    ASSERT_EQ(device->createQuery(gpu::QueryType::TimestampFreq, &frequency), gpu::Result::Ok);
    frequency->issue(gpu::issue::END);
    uint64_t hz = 0;
    // The frequency answers at once without polling: 1000000000 ticks per second, so timestamps
    // count nanoseconds.
    EXPECT_EQ(frequency->getData(&hz, sizeof hz, 0), gpu::Result::Ok);
    EXPECT_EQ(hz, 1000000000ull);
}

TEST(GpuSystem, ReportsASupportedRecordAndSampleCounts) {
    const auto system = gpu::createSystem();
    ASSERT_NE(system, nullptr);
    gpu::Caps caps;
    ASSERT_EQ(system->getDeviceCaps(0, gpu::DeviceType::Hal, caps), gpu::Result::Ok);
    // The low 16 bits hold the pixel shader major and minor version bytes, here 2 and 0.
    EXPECT_EQ(caps.pixelShaderVersion & 0xFFFF, 0x200u);
    EXPECT_NE(caps.caps2 & gpu::caps::DYNAMICTEXTURES, 0u);
    EXPECT_GE(caps.maxTextureWidth, 2048u);
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, gpu::DeviceType::Hal, gpu::Format::X8R8G8B8,
                                                 true, gpu::MultiSample::None, nullptr),
              gpu::Result::Ok);
    // A sample count of 17 is refused.
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, gpu::DeviceType::Hal, gpu::Format::X8R8G8B8,
                                                 true, gpu::multiSampleOf(17), nullptr),
              gpu::Result::NotAvailable);
    gpu::AdapterIdentifier id;
    ASSERT_EQ(system->getAdapterIdentifier(0, id), gpu::Result::Ok);
    EXPECT_NE(id.description[0], 0);
    // The vendor override shows up in the next identifier the system reports.
    gpu::test::setVendorId(0x10DE);
    system->getAdapterIdentifier(0, id);
    EXPECT_EQ(id.vendorId, 0x10DEu);
    // Not a fixture test, so it clears the override itself.
    gpu::test::clearAll();
}

// A windowed device of W x H on a window of its own (of a registered class), put away in order.
struct WindowedDevice {
    zqp::WindowHandle window = nullptr;
    std::shared_ptr<gpu::System> system;
    std::shared_ptr<gpu::Device> device;

    WindowedDevice(const char16_t* const windowClass, const bool depth) {
        window = zqp::createWindow(windowClass, windowClass, 0, W, H);
        EXPECT_NE(window, nullptr);
        system = gpu::createSystem();
        gpu::PresentParams params;
        params.backBufferWidth = W;
        params.backBufferHeight = H;
        params.backBufferFormat = gpu::Format::X8R8G8B8;
        params.enableAutoDepthStencil = depth;
        // Without depth, the default depth format is kept since it is not used.
        params.autoDepthStencilFormat = depth ? gpu::Format::D24S8 : params.autoDepthStencilFormat;
        params.deviceWindow = window;
        params.windowed = true;
        if (system == nullptr || system->createDevice(0, gpu::DeviceType::Hal, window,
                                                      gpu::create::HARDWARE_VERTEXPROCESSING,
                                                      params, device) != gpu::Result::Ok) {
            device.reset();
        }
    }
    ~WindowedDevice() {
        device.reset();
        system.reset();
        zqp::destroyWindow(window);
    }
    WindowedDevice(const WindowedDevice&) = delete;
    WindowedDevice& operator=(const WindowedDevice&) = delete;
};

// The frame a windowed device with depth (on a window of the class) shows after `prepare` and
// one triangle at depth 0.5.
Image triangleFrame(const char16_t* const windowClass,
                    const std::function<void(gpu::Device&)>& prepare) {
    // Stays an empty Image when no device comes up, and the failure is recorded below.
    Image shown;
    const WindowedDevice on(windowClass, true);
    gpu::Device* const device = on.device.get();
    std::shared_ptr<gpu::VertexDeclaration> decl;
    if (device != nullptr && device->createVertexDeclaration(TL_DECL, decl) == gpu::Result::Ok) {
        prepare(*device);
        // Three differently coloured corners at depth 0.5 give a picture in which any leftover
        // state shows up.
        const TlVertex v[3] = {{4, 4, 0.5f, 1, 0xFFFF8000u, 0, 0},
                               {W - 4.0f, 8, 0.5f, 1, 0xFF00FF80u, 1, 0},
                               {16, H - 4.0f, 0.5f, 1, 0xFF8000FFu, 0, 1}};
        device->setVertexDeclaration(decl.get());
        EXPECT_EQ(device->drawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, v, sizeof v[0]),
                  gpu::Result::Ok);
        EXPECT_EQ(device->present(), gpu::Result::Ok);
        // The front buffer is read after present, so the comparison sees the shown frame.
        shown = zqtest::readFrontBuffer(*device, W, H);
    } else {
        ADD_FAILURE() << "no device on the window";
    }
    // The declaration is released before `on` tears down the device and window.
    decl.reset();
    return shown;
}

} // namespace

TEST(GpuKeptContext, ADeviceOnTheKeptContextDrawsAsOnANewOne) {
    // The first device on a window leaves its context with masks, scissor, blending and culling
    // set; the next one, made on a new window with contexts kept, takes that context and must
    // show the same frame as a device on a context of its own.
    gpu::test::clearAll();
    ASSERT_TRUE(zqp::registerWindowClass(u"zq kept context", &zqp::defWindowProc, nullptr));
    // With leaveStates the first device leaves colour writes limited to one channel, a small
    // scissor, blending with a zero source, clockwise culling and a NEVER depth test. Any one of
    // these leaking into the next device would change its frame.
    const auto frame = [](const bool leaveStates) {
        return triangleFrame(u"zq kept context", [leaveStates](gpu::Device& device) {
            if (leaveStates) {
                device.setRenderState(gpu::RenderState::ColorWriteEnable, 0x1);
                device.setRenderState(gpu::RenderState::ScissorTestEnable, 1);
                device.setScissorRect({0, 0, 8, 4});
                device.setRenderState(gpu::RenderState::AlphaBlendEnable, 1);
                device.setRenderState(gpu::RenderState::SrcBlend, gpu::BLEND_ZERO);
                device.setRenderState(gpu::RenderState::CullMode, gpu::CULLMODE_CW);
                device.setRenderState(gpu::RenderState::ZFunc, gpu::CMPFUNC_NEVER);
            }
            device.clear(0, nullptr, gpu::clear::TARGET | gpu::clear::ZBUFFER, 0xFF204060u, 1.0f,
                         0);
        });
    };
    // The reference frame comes from a device on its own context, before contexts are kept.
    const Image own = frame(false);
    gpu::test::keepContexts(true);
    // This device's frame is ignored; it is only there to leave its states on the context that is
    // kept.
    frame(true);
    const Image kept = frame(false);
    // Keeping is switched off before the class goes, so the next tests get contexts of their own.
    gpu::test::keepContexts(false);
    zqp::unregisterWindowClass(u"zq kept context");
    EXPECT_TRUE(zqtest::imagesMatch(kept, own, "gpu_kept_context", 0));
}

TEST(GpuKeptContext, TargetsOnTheKeptContextStartAsNewOnes) {
    // A device on the kept context takes the back buffer and depth buffer the device before it
    // left, which cleared them to a colour and the far depth; drawn on without a clear, they must
    // hold what new ones hold: the colour gone and the depth test failing as on zero depth.
    gpu::test::clearAll();
    ASSERT_TRUE(zqp::registerWindowClass(u"zq kept targets", &zqp::defWindowProc, nullptr));
    const auto frame = [](const bool clearFirst) {
        // Depth testing with LESS is on, so after a clear to 1.0 the triangle at 0.5 is drawn.
        // Against a new depth buffer, which acts like depth 0, it fails.
        return triangleFrame(u"zq kept targets", [clearFirst](gpu::Device& device) {
            if (clearFirst) {
                device.clear(0, nullptr, gpu::clear::TARGET | gpu::clear::ZBUFFER, 0xFF204060u,
                             1.0f, 0);
            }
            device.setRenderState(gpu::RenderState::ZEnable, 1);
            device.setRenderState(gpu::RenderState::ZFunc, gpu::CMPFUNC_LESS);
        });
    };
    const Image own = frame(false);
    gpu::test::keepContexts(true);
    const Image cleared = frame(true);
    const Image kept = frame(false);
    gpu::test::keepContexts(false);
    zqp::unregisterWindowClass(u"zq kept targets");
    // The first kept device's clear must change the picture; otherwise matching own below would
    // prove nothing.
    EXPECT_NE(cleared.pixels, own.pixels) << "the first kept device's clear does not show";
    EXPECT_TRUE(zqtest::imagesMatch(kept, own, "gpu_kept_targets", 0));
}

namespace {

// What a device makes on a window of `windowClass`, read by `readsZero(fill)` (true when it read
// zero; with `fill`, it is then written all over): zero on a context of its own, and zero again
// on the kept context after a device that filled the same thing.
void expectKeptStorageStartsAsNew(const char16_t* const windowClass, const char* const what,
                                  const std::function<bool(bool fill)>& readsZero) {
    gpu::test::clearAll();
    ASSERT_TRUE(zqp::registerWindowClass(windowClass, &zqp::defWindowProc, nullptr));
    // On a context of its own the storage must read zero.
    EXPECT_TRUE(readsZero(false));
    gpu::test::keepContexts(true);
    // The filling device's own result is ignored; it only leaves non-zero storage on the kept
    // context.
    readsZero(true);
    // The device after it must again read zero instead of the bytes its predecessor wrote.
    EXPECT_TRUE(readsZero(false)) << "the kept " << what << " shows what the device before wrote";
    gpu::test::keepContexts(false);
    zqp::unregisterWindowClass(windowClass);
}

} // namespace

TEST(GpuKeptContext, ATextureOnTheKeptContextStartsAsANewOne) {
    // A device on the kept context takes the storage of the textures the device before it left,
    // written in every level; a new texture of that storage must read zero in every level.
    constexpr uint32_t SIZE = 16;
    // Level 0 has 16 rows and level 1 has 8. The scan below takes pitch times SIZE >> level bytes
    // per level.
    constexpr uint32_t LEVELS = 2;
    expectKeptStorageStartsAsNew(u"zq kept textures", "texture", [](const bool fill) {
        bool zero = true;
        const WindowedDevice on(u"zq kept textures", false);
        std::shared_ptr<gpu::Texture> texture;
        if (on.device == nullptr ||
            on.device->createTexture(SIZE, SIZE, LEVELS, 0, gpu::Format::A8R8G8B8,
                                     gpu::Pool::Managed, texture) != gpu::Result::Ok) {
            ADD_FAILURE() << "no device and texture on the window";
            return false;
        }
        for (uint32_t level = 0; level < LEVELS; ++level) {
            gpu::LockedRect locked;
            if (texture->lockRect(level, locked, nullptr, 0) != gpu::Result::Ok) {
                ADD_FAILURE() << "level " << level << " does not lock";
                return false;
            }
            auto* const bytes = static_cast<uint8_t*>(locked.bits);
            const size_t size = static_cast<size_t>(locked.pitch) * (SIZE >> level);
            // Once one level has shown non-zero bytes, `zero` stays false, and the later levels
            // are still filled when asked.
            zero = zero && std::all_of(bytes, bytes + size, [](const uint8_t b) { return b == 0; });
            if (fill) {
                // The fill byte 0xA5 is non-zero, so bytes left behind cannot pass for fresh
                // storage.
                std::memset(bytes, 0xA5, size);
            }
            EXPECT_EQ(texture->unlockRect(level), gpu::Result::Ok);
        }
        return zero;
    });
}

TEST(GpuKeptContext, ASystemMemorySurfaceOnTheKeptContextStartsAsANewOne) {
    // The same for the bytes of the system-memory surfaces the device before left.
    constexpr uint32_t SIZE = 16;
    expectKeptStorageStartsAsNew(u"zq kept surfaces", "surface", [](const bool fill) {
        const WindowedDevice on(u"zq kept surfaces", false);
        std::shared_ptr<gpu::Surface> surface;
        gpu::LockedRect locked;
        if (on.device == nullptr ||
            on.device->createOffscreenPlainSurface(SIZE, SIZE, gpu::Format::A8R8G8B8,
                                                   gpu::Pool::SystemMem,
                                                   surface) != gpu::Result::Ok ||
            surface->lockRect(locked, nullptr, 0) != gpu::Result::Ok) {
            ADD_FAILURE() << "no device and locked surface on the window";
            return false;
        }
        auto* const bytes = static_cast<uint8_t*>(locked.bits);
        // Pitch times rows covers the whole locked surface, padding included.
        const size_t size = static_cast<size_t>(locked.pitch) * SIZE;
        const bool zero = std::all_of(bytes, bytes + size, [](const uint8_t b) { return b == 0; });
        if (fill) {
            std::memset(bytes, 0xA5, size);
        }
        EXPECT_EQ(surface->unlockRect(), gpu::Result::Ok);
        return zero;
    });
}

TEST(GpuKeptContext, ABufferOnTheKeptContextStartsAsANewOne) {
    // A device on the kept context takes the storage of the buffers the device before it left;
    // a new buffer there must hold zeros, in its lock and in what it draws, as on a context of
    // its own: the first device's triangle must not show through a buffer never written.
    gpu::test::clearAll();
    ASSERT_TRUE(zqp::registerWindowClass(u"zq kept buffers", &zqp::defWindowProc, nullptr));
    const TlVertex triangle[3] = {{4, 4, 0.5f, 1, 0xFFFF8000u, 0, 0},
                                  {W - 4.0f, 8, 0.5f, 1, 0xFF00FF80u, 1, 0},
                                  {16, H - 4.0f, 0.5f, 1, 0xFF8000FFu, 0, 1}};
    // A buffer that is never written holds only zeros, so its three vertices sit at one point and
    // draw nothing over the clear. `write` fills in the triangle, and `zeros` reports whether the
    // lock showed only zeros.
    const auto frame = [&triangle](const bool write, bool& zeros) {
        Image shown;
        const WindowedDevice on(u"zq kept buffers", false);
        gpu::Device* const device = on.device.get();
        std::shared_ptr<gpu::VertexDeclaration> decl;
        std::shared_ptr<gpu::VertexBuffer> buffer;
        if (device != nullptr &&
            device->createVertexDeclaration(TL_DECL, decl) == gpu::Result::Ok &&
            device->createVertexBuffer(sizeof triangle, gpu::usage::WRITEONLY, gpu::Pool::Managed,
                                       buffer) == gpu::Result::Ok) {
            void* bits = nullptr;
            // Reset before locking, so a failed lock cannot leave an earlier frame's true behind.
            zeros = false;
            if (buffer->lock(0, 0, &bits, 0) == gpu::Result::Ok && bits != nullptr) {
                const auto* const bytes = static_cast<const uint8_t*>(bits);
                zeros = std::all_of(bytes, bytes + sizeof triangle,
                                    [](const uint8_t b) { return b == 0; });
                if (write) {
                    std::memcpy(bits, triangle, sizeof triangle);
                }
                EXPECT_EQ(buffer->unlock(), gpu::Result::Ok);
            } else {
                ADD_FAILURE() << "the buffer does not lock";
            }
            device->clear(0, nullptr, gpu::clear::TARGET, 0xFF204060u, 1.0f, 0);
            device->setVertexDeclaration(decl.get());
            device->setStreamSource(0, buffer.get(), 0, sizeof triangle[0]);
            EXPECT_EQ(device->drawPrimitive(gpu::PrimitiveType::TriangleList, 0, 1),
                      gpu::Result::Ok);
            EXPECT_EQ(device->present(), gpu::Result::Ok);
            shown = zqtest::readFrontBuffer(*device, W, H);
            // The buffer is unbound from the stream before it and the device are released.
            device->setStreamSource(0, nullptr, 0, 0);
        } else {
            ADD_FAILURE() << "no device and buffer on the window";
        }
        buffer.reset();
        decl.reset();
        return shown;
    };
    bool zeros = false;
    const Image own = frame(false, zeros);
    EXPECT_TRUE(zeros);
    gpu::test::keepContexts(true);
    // This frame writes the triangle on the kept context, leaving non-zero storage for the next
    // device.
    const Image drawn = frame(true, zeros);
    const Image kept = frame(false, zeros);
    EXPECT_TRUE(zeros) << "the kept buffer's lock shows what the device before wrote";
    gpu::test::keepContexts(false);
    zqp::unregisterWindowClass(u"zq kept buffers");
    // The triangle must have shown in the written frame; otherwise matching own would not show the
    // kept buffer started empty.
    EXPECT_NE(drawn.pixels, own.pixels) << "the written buffer's triangle does not show";
    EXPECT_TRUE(zqtest::imagesMatch(kept, own, "gpu_kept_buffers", 0));
}
