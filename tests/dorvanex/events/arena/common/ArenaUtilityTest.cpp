// The arena events' shared small operations: the float math against the narrowed double
// results, the clamps' order of tests, the angle conversion's constant, and the layout sprite's
// show (loop or hold at the end).
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/events/arena/common/ArenaMath.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CSPModel.h"
#include "dorvanex/scene/CSPSprite.h"
#include "tests/dorvanex/dld/DldLayouts.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(ArenaMath, ClampsTestTheLowerBoundFirst) {
    struct Row {
        int line;
        float value, min, max, expected;
    };
    const Row rows[] = {
        {__LINE__, 5.0f, 10.0f, 0.0f, 10.0f}, // min > max: below min gives min
        {__LINE__, 12.0f, 10.0f, 0.0f, 0.0f}, // min > max: anything else gives max
        {__LINE__, 10.0f, 10.0f, 0.0f, 0.0f}, // not below min, above max
        {__LINE__, -1.0f, 0.0f, 1.0f, 0.0f},  // ordinary bounds
        {__LINE__, 0.5f, 0.0f, 1.0f, 0.5f},   //
        {__LINE__, 2.0f, 0.0f, 1.0f, 1.0f},   //
    };
    for (const Row& r : rows) {
        EXPECT_EQ(clampFloat(r.value, r.min, r.max), r.expected) << "line " << r.line;
    }
    EXPECT_TRUE(std::isnan(clampFloat(NaN, 0.0f, 1.0f)));

    struct IntRow {
        int line;
        int32_t value, min, max, expected;
    };
    const IntRow intRows[] = {
        {__LINE__, -3, 0, 9, 0}, {__LINE__, 9, 0, 9, 9},
        {__LINE__, 10, 0, 9, 9}, {__LINE__, 4, 9, 0, 9}, // min > max: below min gives min
        {__LINE__, 12, 9, 0, 0},                         // min > max: anything else gives max
    };
    for (const IntRow& r : intRows) {
        EXPECT_EQ(clampIntValue(r.value, r.min, r.max), r.expected) << "line " << r.line;
    }
}

TEST(ArenaMath, FloatFunctionsAreTheNarrowedDoubleResults) {
    EXPECT_EQ(degToRad(180.0f), 3.1415927f);
    EXPECT_EQ(degToRad(90.0f), 1.5707964f);
    EXPECT_TRUE(std::isnan(sqrtFloat(-1.0f)));
    EXPECT_TRUE(std::isnan(sqrtF(-1e-30f)));
    EXPECT_FALSE(returnFalse());
    // A sweep across signs and magnitudes, compared bit for bit.
    for (float x = -1000.0f; x <= 1000.0f; x += 0.37f) {
        const double d = x;
        EXPECT_EQ(std::bit_cast<uint32_t>(cosFloat(x)),
                  std::bit_cast<uint32_t>(static_cast<float>(std::cos(d))))
            << x;
        EXPECT_EQ(cosF(x), cosFloat(x));
        EXPECT_EQ(atanFloat(x), static_cast<float>(std::atan(d))) << x;
        EXPECT_EQ(atanF(x), atanFloat(x));
        EXPECT_EQ(absFloat(x), fabsF(x));
        EXPECT_EQ(absFloat(x), x < 0.0f ? -x : x);
        EXPECT_EQ(degToRad(x), static_cast<float>(d * static_cast<double>(3.1415927f) / 180.0))
            << x;
        if (x >= 0.0f) {
            EXPECT_EQ(sqrtFloat(x), static_cast<float>(std::sqrt(d))) << x;
            EXPECT_EQ(sqrtF(x), sqrtFloat(x));
        }
    }
}

TEST(ArenaMembers, ChangeFlagsAndWorldTranslation) {
    CSPSprite3D sprite(nullptr, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    sprite.update();
    EXPECT_EQ(sprite.getDirty(), 0u);
    EXPECT_EQ(sprite.addChangeFlags(CSPSpriteBase::DIRTY_UV), &sprite);
    EXPECT_EQ(sprite.getDirty(), static_cast<uint32_t>(CSPSpriteBase::DIRTY_UV));
    // Taking the matrix for change marks it changed.
    sprite.getWorldMatrix();
    EXPECT_EQ(sprite.getDirty(),
              static_cast<uint32_t>(CSPSpriteBase::DIRTY_UV | CSPSpriteBase::DIRTY_WORLD));

    CSPModel model;
    EXPECT_EQ(model.getWorldTrans().x, 0.0f);
    EXPECT_EQ(model.getModel(), nullptr);
}

TEST(ArenaMembers, LayoutSpriteShowLoopsOrHoldsAtTheEnd) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        const std::vector<uint8_t> image = dldtest::oneCellLayout(4, 4);
        CDldFile* file = CDldFile::create(image.data(), image.size());
        ASSERT_NE(file, nullptr);
        for (const bool hold : {false, true}) {
            CSPLayoutSprite sprite(true, 60.0f, 80.0f, false, file, 0, 16, 16,
                                   ZqGlTexture::FORMAT_X8R8G8B8, false);
            sprite.setVisible(false);
            EXPECT_FALSE(sprite.isVisible());
            sprite.show(hold);
            EXPECT_TRUE(sprite.isVisible());
            // Well past the layer's ten frames.
            for (int i = 0; i < 40; ++i) {
                sprite.update(16.0f);
            }
            EXPECT_EQ(sprite.getLayer()->isEnd(), hold) << "hold " << hold;
            if (hold) {
                EXPECT_EQ(sprite.getLayer()->getTimer().frame, 9);
            }
        }
        dldRelease(file);
    }));
}

} // namespace
