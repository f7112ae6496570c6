// Sprites: where the corners go, what a change rebuilds, hidden sprites on a shared vertex
// block, sizes from the texture, and a queued screen sprite sorted among transparent objects.
#include "dorvanex/scene/CSPSprite.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/GameRun.h"
#include "zq/gl/ZqGlShader.h"
#include "zq/gl/ZqGlTexture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CSPSprite, ScreenCornersCarryTheHalfPixelShift) {
    // Each row gives the centre as a fraction of the size, the scale, and the expected top-left
    // (vertex 0) and bottom-right (vertex 3) corners. For the first row at (100, 100), 64×32
    // centred: left 100 − 32 = 68, top 100 − 16 = 84, right 132, bottom 116, each shifted by −0.5
    // to 67.5, 83.5, 131.5 and 115.5.
    struct Row {
        int line;
        float cx, cy, sx, sy;
        float v0x, v0y, v3x, v3y;
    };
    const Row rows[] = {
        {__LINE__, 0.5f, 0.5f, 1.0f, 1.0f, 67.5f, 83.5f, 131.5f, 115.5f},
        {__LINE__, 0.0f, 0.0f, 1.0f, 1.0f, 99.5f, 99.5f, 163.5f, 131.5f},
        {__LINE__, 0.5f, 0.5f, 2.0f, 0.5f, 35.5f, 91.5f, 163.5f, 107.5f},
    };
    for (const Row& row : rows) {
        // Row three scales the sprite to 128×16: left 100 − 64 = 36 and bottom 100 + 8 = 108, so
        // 35.5 and 107.5 after the shift; with centre 0 the position is the top-left, 99.5.
        CSPSprite2D s(64.0f, 32.0f);
        s.setPosition(100.0f, 100.0f);
        s.setCenter(row.cx, row.cy);
        s.setScale(row.sx, row.sy);
        EXPECT_TRUE(s.update());
        const GameVertex* const v = s.getVertices();
        EXPECT_FLOAT_EQ(v[0].x, row.v0x) << "line " << row.line;
        EXPECT_FLOAT_EQ(v[0].y, row.v0y) << "line " << row.line;
        EXPECT_FLOAT_EQ(v[3].x, row.v3x) << "line " << row.line;
        EXPECT_FLOAT_EQ(v[3].y, row.v3y) << "line " << row.line;
        EXPECT_FLOAT_EQ(v[1].x, row.v0x) << "vertex 1 is bottom-left";
        EXPECT_FLOAT_EQ(v[1].y, row.v3y);
        // Defaults: w of 1 and opaque white.
        EXPECT_EQ(v[0].w, 1.0f);
        EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
        // update clears every dirty bit and returns true only when it had something to rebuild.
        EXPECT_EQ(s.getDirty(), 0u);
        EXPECT_FALSE(s.update()) << "nothing left to do";
    }
}

TEST(CSPSprite, AColourChangeRebuildsNoPosition) {
    GameVertex block[4] = {};
    // The sprite writes into the caller's block of four vertices rather than its own.
    CSPSprite2D s(64.0f, 32.0f, block);
    s.update();
    // Overwriting x shows whether the colour update rewrites positions.
    for (GameVertex& v : block) {
        v.x = 1234.0f;
    }
    s.setColor(10, 20, 30, 40);
    EXPECT_TRUE(s.update());
    for (const GameVertex& v : block) {
        EXPECT_EQ(v.x, 1234.0f);
        // setColor takes r, g, b, a and packs them as ARGB: 40 = 0x28, 10 = 0x0A, 20 = 0x14, 30 =
        // 0x1E.
        EXPECT_EQ(v.color, 0x280A141Eu);
    }
    // setAlpha writes the block at once, without an update: only the alpha byte becomes 0xFF.
    s.setAlpha(255);
    EXPECT_EQ(block[2].color, 0xFF0A141Eu);
}

TEST(CSPSprite, HidingASharedBlockCollapsesIt) {
    GameVertex block[4] = {};
    CSPSprite2D shared(64.0f, 32.0f, block);
    shared.setPosition(100.0f, 100.0f);
    shared.update();
    // Hiding a sprite on a caller's block zeroes its corners at once, collapsing them to the
    // origin.
    shared.setVisible(false);
    for (const GameVertex& v : block) {
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
    }
    // The zeroing still leaves the visibility bit dirty for update.
    EXPECT_TRUE(shared.update()) << "the visibility bit";
    shared.setVisible(true);
    // Showing it again and updating rebuilds the corners.
    EXPECT_TRUE(shared.update());
    EXPECT_FLOAT_EQ(block[0].x, 67.5f);

    CSPSprite2D own(64.0f, 32.0f);
    own.setPosition(100.0f, 100.0f);
    own.update();
    own.setVisible(false);
    EXPECT_FLOAT_EQ(own.getVertices()[0].x, 67.5f) << "its own block keeps its corners";
}

TEST(CSPSprite, SizesAndCoordinatesFromTheTexture) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        // A 256×128 texture: sizes left at 0 take the texture's, and vertex 3's u and v are the
        // size divided by the texture size.
        ZqGlTexture* const t = ZqGlTexture::createDynamic(256, 128);
        ASSERT_NE(t, nullptr);
        struct Row {
            int line;
            float w, h;
            float expectW, expectH;
        };
        const Row rows[] = {{__LINE__, 0.0f, 0.0f, 256.0f, 128.0f},
                            {__LINE__, 64.0f, 0.0f, 64.0f, 128.0f},
                            {__LINE__, 0.0f, 32.0f, 256.0f, 32.0f}};
        for (const Row& row : rows) {
            const CSPSprite2D s(t, row.w, row.h);
            EXPECT_EQ(s.getWidth(), row.expectW) << "line " << row.line;
            EXPECT_EQ(s.getHeight(), row.expectH) << "line " << row.line;
            EXPECT_FLOAT_EQ(s.getVertices()[3].u, row.expectW / 256.0f);
            EXPECT_FLOAT_EQ(s.getVertices()[3].v, row.expectH / 128.0f);
        }
        // A pixel rectangle; negative values keep their coordinates.
        CSPSprite2D s(t, 32.0f, 32.0f, 64.0f, 32.0f, -1.0f, -1.0f);
        EXPECT_FLOAT_EQ(s.getVertices()[0].u, 0.25f);
        EXPECT_FLOAT_EQ(s.getVertices()[0].v, 0.25f);
        EXPECT_FLOAT_EQ(s.getVertices()[3].u, 96.0f / 256.0f);
        EXPECT_FLOAT_EQ(s.getVertices()[3].v, 64.0f / 128.0f);
        // x goes to 0 and the third value puts u3 at 128/256 = 0.5, while -1 for y keeps v0 at
        // 0.25.
        s.setSourceRect(0.0f, -1.0f, 128.0f, -1.0f);
        EXPECT_FLOAT_EQ(s.getVertices()[0].u, 0.0f);
        EXPECT_FLOAT_EQ(s.getVertices()[0].v, 0.25f);
        EXPECT_FLOAT_EQ(s.getVertices()[3].u, 0.5f);
        t->release();
    }));
    // Without a texture a width of 0 stays 0.
    const CSPSprite2D none(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(none.getWidth(), 0.0f);
    // The u of vertex 3 is 0 as well.
    EXPECT_EQ(none.getVertices()[3].u, 0.0f);
}

namespace {

// Remembers the default effect's technique as it begins drawing: what the object drawn
// before it left.
class Probe : public CRenderBase {
public:
    // key is the sort key; seen, owned by the caller, collects one technique number per draw.
    Probe(const float key, std::vector<unsigned>* const seen) : m_key(key), m_seen(seen) {}
    bool isTransparent() const override { return true; }
    void beginDraw() override { m_seen->push_back(ZqGlShader::getCurrentTechniqueNr()); }
    void setTransparentStates() override {
        ZqGlShader::getDefaultShader()->setTechnique(ZqGlShader::TECHNIQUE_DIFFUSE);
    }
    float getSortKey() const override { return m_key; }

private:
    float m_key;
    std::vector<unsigned>* m_seen;
};

} // namespace

TEST(CSPSprite, AQueuedScreenSpriteSortsByItsDepth) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        // Vertex declarations are created before the sprite is queued and released at the end of
        // the frame.
        ASSERT_TRUE(createGameVertexDeclarations());
        scenetest::RenderSet set;
        std::vector<unsigned> seen;
        // A known starting technique, so the first probe drawn reads DIFFUSE.
        ZqGlShader::getDefaultShader()->setTechnique(ZqGlShader::TECHNIQUE_DIFFUSE);
        set.queue->add(1, set.objects->create<Probe>(5.0f, &seen), false);
        set.queue->add(1, set.objects->create<Probe>(1.0f, &seen), false);
        CSPSprite2D sprite(16.0f, 16.0f);
        sprite.setQueued(true);
        sprite.setDepth(-3.0f);
        sprite.draw();
        EXPECT_EQ(set.queue->getListSize(1, CRenderQueue::LIST_TRANSPARENT), 3u);
        set.queue->drawGroup(0.0f, 1);
        // Far to near: 5, the sprite at 3 (its 2D technique without texture), then 1.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], ZqGlShader::TECHNIQUE_DIFFUSE);
        EXPECT_EQ(seen[1], ZqGlShader::TECHNIQUE_DIFFUSE_2D);
        set.queue->clear();
        releaseGameVertexDeclarations();
    }));
}
