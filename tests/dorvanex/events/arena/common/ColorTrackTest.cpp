// The colour trails: sampling at both ends of each history, the ribbon's vertex list against a
// hand-computed table, and the draw through the render queue: nothing (and no state touched)
// below two pairs, two triangles per further pair, view 1 reusing view 0's vertices, and every
// recorded state back after the draw.
#include "dorvanex/events/arena/common/CColorTrack.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "tests/support/GameRun.h"
#include "zq/gl/ZqGlShader.h"
#include "zq/gl/ZqGlState.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Shot : public CColorTrackOwner {
public:
    int32_t type = 0;
    int32_t getTrackShotType() const override { return type; }
};

ZqVector3 at(const float x) {
    return ZqVector3(x, 0.0f, 0.0f);
}

// The living render pools and queue the tracks queue into.
struct RenderSet {
    std::unique_ptr<CRenderObjPool> objects = std::make_unique<CRenderObjPool>();
    std::unique_ptr<CRenderSpritePool> sprites = std::make_unique<CRenderSpritePool>();
    std::unique_ptr<CRenderQueue> queue = std::make_unique<CRenderQueue>();
    ~RenderSet() {
        queue.reset();
        sprites.reset();
        objects.reset();
    }
};

// The state-block fields and the effect a draw may change.
struct StateSnapshot {
    bool blend, alphaTest, zWrite;
    uint32_t blendOp, src, dest, alphaFunc, alphaRef, zFunc, zMode, cull, diffuse;
    const ZqGlShader* shader;
    unsigned int technique;
    bool operator==(const StateSnapshot&) const = default;
};

StateSnapshot snapshot() {
    const ZqGlState* const s = ZqGlState::getCurrent();
    return {s->getAlphaBlendEnable(),
            s->getAlphaTestEnable(),
            s->getZWriteEnable(),
            static_cast<uint32_t>(s->getBlendOp()),
            static_cast<uint32_t>(s->getSrcBlend()),
            static_cast<uint32_t>(s->getDestBlend()),
            static_cast<uint32_t>(s->getAlphaFunc()),
            s->getAlphaRef(),
            static_cast<uint32_t>(s->getZFunc()),
            static_cast<uint32_t>(s->getZMode()),
            static_cast<uint32_t>(s->getCullMode()),
            s->getDiffuse(),
            ZqGlShader::getCurrent(),
            ZqGlShader::getCurrentTechniqueNr()};
}

// Queues the track and draws the queue's groups; the triangles the track drew.
uint32_t drawThroughQueue(RenderSet& set, CColorTrack* const track) {
    EXPECT_TRUE(queueColorTrack(track));
    set.queue->drawGroup(16.0f, 2);
    set.queue->clear();
    return track != nullptr ? track->getLastTriangles() : 0;
}

} // namespace

TEST(ColorTrack, HistoriesDropAtTheirOwnEnds) {
    // Ball: newest last; the 19th sample drops the oldest; inactive updates drop the newest.
    CPPColorTrack ball(nullptr);
    for (int i = 0; i < 19; ++i) {
        ball.addSample(at(static_cast<float>(i)));
    }
    ASSERT_EQ(ball.getNrSamples(), 18u);
    EXPECT_EQ(ball.getSample(0).x, 1.0f);
    EXPECT_EQ(ball.getSample(17).x, 18.0f);
    ball.removeSample();
    EXPECT_EQ(ball.getNrSamples(), 17u);
    EXPECT_EQ(ball.getSample(16).x, 17.0f);
    EXPECT_EQ(ball.getSample(0).x, 1.0f);

    // Blade: newest first; the 76th sample drops the oldest; inactive updates drop the oldest
    // and the trail turns inactive once it is empty.
    CFencingColorTrack blade;
    blade.setActive(true);
    for (int i = 0; i < 76; ++i) {
        blade.addSample(at(static_cast<float>(i)), at(-static_cast<float>(i)));
    }
    ASSERT_EQ(blade.getNrSamples(), 75u);
    EXPECT_EQ(blade.getSample(0).base.x, 75.0f);
    EXPECT_EQ(blade.getSample(0).tip.x, -75.0f);
    EXPECT_EQ(blade.getSample(74).base.x, 1.0f);
    blade.removeSample();
    EXPECT_EQ(blade.getNrSamples(), 74u);
    EXPECT_EQ(blade.getSample(73).base.x, 2.0f);
    EXPECT_EQ(blade.getSample(0).base.x, 75.0f);
    for (int i = 0; i < 74; ++i) {
        blade.removeSample();
    }
    EXPECT_EQ(blade.getNrSamples(), 0u);
    EXPECT_TRUE(blade.isActive());
    blade.removeSample();
    EXPECT_FALSE(blade.isActive());

    ball.setActive(true);
    ball.clearSamples();
    EXPECT_EQ(ball.getNrSamples(), 0u);
    EXPECT_FALSE(ball.isActive());
}

TEST(ColorTrack, BallVerticesFollowTheShotType) {
    // Three samples: two pairs, D = 2, t = 0.1 (clamped from 0) and 0.5.
    // Pair 0: h = 0.5, t2 = clamp(0.5, 0.01, 0.09) = 0.09; pair 1: h = 2.5,
    // t2 = clamp(1.0, 0.05, 0.45) = 0.45.
    struct Row {
        int line;
        int32_t shot;
        uint32_t rgb;
        uint32_t alpha[4];
    };
    const Row rows[] = {
        // 0.1 x 255 = 25.5, 0.09 x 255 = 22.95, 0.5 x 255 = 127.5, 0.45 x 255 = 114.75.
        {__LINE__, 5, 0xF4FF43u, {25, 22, 127, 114}},
        {__LINE__, 8, 0xFF0000u, {25, 22, 127, 114}},
        // Divided by 1.5: 17, 15.3, 85, 76.5.
        {__LINE__, 0, 0xFAFAFAu, {17, 15, 85, 76}},
        {__LINE__, 6, 0xFAFAFAu, {17, 15, 85, 76}},
    };
    for (const Row& r : rows) {
        Shot shot;
        shot.type = r.shot;
        CPPColorTrack track(&shot);
        track.addSample(ZqVector3(10.0f, 80.0f, 0.0f));
        track.addSample(ZqVector3(20.0f, 90.0f, 4.0f));
        track.addSample(ZqVector3(30.0f, 99.0f, 8.0f));
        ColorTrackVertex v[CPPColorTrack::CAPACITY * 2];
        ASSERT_EQ(track.buildVertices(v), 2u) << "line " << r.line;
        const ColorTrackVertex expected[4] = {
            {10.0f, 80.0f, -0.5f, r.alpha[0] << 24 | r.rgb, 0.0f, 0.9f},
            {10.0f, 80.0f, 0.5f, r.alpha[1] << 24 | r.rgb, 1.0f, 0.9f},
            {20.0f, 90.0f, 1.5f, r.alpha[2] << 24 | r.rgb, 0.0f, 0.5f},
            {20.0f, 90.0f, 6.5f, r.alpha[3] << 24 | r.rgb, 1.0f, 0.5f},
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << "line " << r.line << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << "line " << r.line << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].z, expected[i].z) << "line " << r.line << " vertex " << i;
            EXPECT_EQ(v[i].argb, expected[i].argb) << "line " << r.line << " vertex " << i;
            EXPECT_EQ(v[i].u, expected[i].u) << "line " << r.line << " vertex " << i;
            EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << "line " << r.line << " vertex " << i;
        }
    }
}

TEST(ColorTrack, BladeVerticesFadeTowardsTheOldEnd) {
    // Two samples, D = 2: t = 0.2 (clamped from 0) and 0.5; alpha (1 - t) x 255 / 1.4.
    CFencingColorTrack track;
    track.addSample(ZqVector3(1.0f, 2.0f, 3.0f), ZqVector3(4.0f, 5.0f, 6.0f));
    track.addSample(ZqVector3(7.0f, 8.0f, 9.0f), ZqVector3(10.0f, 11.0f, 12.0f));
    ColorTrackVertex v[CFencingColorTrack::CAPACITY * 2];
    ASSERT_EQ(track.buildVertices(v), 2u);
    // 0.8 x 255 / 1.4 = 145.7, 0.5 x 255 / 1.4 = 91.07.
    const ColorTrackVertex expected[4] = {
        {7.0f, 8.0f, 9.0f, 145u << 24 | 0xFFFFA0u, 0.0f, 0.8f},
        {10.0f, 11.0f, 12.0f, 145u << 24 | 0xFFFFA0u, 1.0f, 0.8f},
        {1.0f, 2.0f, 3.0f, 91u << 24 | 0xFFFFA0u, 0.0f, 0.5f},
        {4.0f, 5.0f, 6.0f, 91u << 24 | 0xFFFFA0u, 1.0f, 0.5f},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i].x) << "vertex " << i;
        EXPECT_EQ(v[i].z, expected[i].z) << "vertex " << i;
        EXPECT_EQ(v[i].argb, expected[i].argb) << "vertex " << i;
        EXPECT_EQ(v[i].u, expected[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i].v) << "vertex " << i;
    }
}

TEST(ColorTrack, DrawsTwoTrianglesPerPairPastTheFirstAndPutsEveryStateBack) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        RenderSet set;
        // A null track draws nothing.
        EXPECT_EQ(drawThroughQueue(set, nullptr), 0u);

        struct Row {
            int line;
            uint32_t ballSamples;
            bool active;
            uint32_t triangles;
        };
        const Row rows[] = {
            {__LINE__, 1, true, 0}, // one sample: no pair
            {__LINE__, 2, true, 0}, // one pair: a strip without a triangle
            {__LINE__, 3, true, 2}, // one quad
            {__LINE__, 18, true, 32}, {__LINE__, 3, false, 0}, // inactive
        };
        for (const Row& r : rows) {
            CPPColorTrack track(nullptr);
            track.setActive(r.active);
            for (uint32_t i = 0; i < r.ballSamples; ++i) {
                track.addSample(at(static_cast<float>(i)));
            }
            const StateSnapshot before = snapshot();
            EXPECT_EQ(drawThroughQueue(set, &track), r.triangles) << "line " << r.line;
            EXPECT_EQ(snapshot(), before) << "line " << r.line;
        }

        // A one-sample blade draws nothing; two samples one quad, the alpha reference back.
        CFencingColorTrack blade;
        blade.setActive(true);
        blade.addSample(at(0.0f), at(1.0f));
        EXPECT_EQ(drawThroughQueue(set, &blade), 0u);
        blade.addSample(at(2.0f), at(3.0f));
        const StateSnapshot before = snapshot();
        EXPECT_EQ(drawThroughQueue(set, &blade), 2u);
        EXPECT_EQ(snapshot(), before);

        // View 1 draws what view 0 built, whatever the samples became since.
        CPPColorTrack ball(nullptr);
        ball.setActive(true);
        for (int i = 0; i < 5; ++i) {
            ball.addSample(at(static_cast<float>(i)));
        }
        EXPECT_EQ(drawThroughQueue(set, &ball), 6u);
        ball.addSample(at(9.0f));
        ball.setView(1);
        EXPECT_EQ(drawThroughQueue(set, &ball), 6u);
        ball.setView(0);
        EXPECT_EQ(drawThroughQueue(set, &ball), 8u);
    }));
}
