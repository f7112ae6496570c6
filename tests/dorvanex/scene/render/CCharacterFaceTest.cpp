// The face file and the face: files the face writer makes read back as written; one table of
// broken files, one row per bound, each refused with empty tables; and, with a device, the
// face made from a file: expression steps, texture slots by name, copies that share models and
// textures by reference count, and broken files that load as empty faces.
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CFaceFile.h"
#include "dorvanex/scene/CFaceFormat.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "tools/face/FaceWriter.h"
#include "zq/gl/ZqGlModel.h"
#include "zq/gl/ZqGlTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

std::vector<uint8_t> build(const facew::Face& f, facew::Layout* layout = nullptr) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(facew::build(f, out, &error, layout)) << error;
    return out;
}

void put32(std::vector<uint8_t>& b, const uint64_t at, const uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void putFloat(std::vector<uint8_t>& b, const uint64_t at, const float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
}

} // namespace

TEST(CFaceFile, WriterImagesReadBackAsWritten) {
    const facew::Face face = scenetest::sampleFace();
    facew::Layout layout;
    const std::vector<uint8_t> bytes = build(face, &layout);
    CFaceTables t;
    ASSERT_TRUE(readFaceFile(bytes.data(), bytes.size(), t));
    ASSERT_EQ(t.textures.size(), 2u);
    ASSERT_EQ(t.models.size(), 2u);
    ASSERT_EQ(t.expressions.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(t.textures[i].name, face.textures[i].name);
        const std::vector<uint8_t> image(bytes.begin() + t.textures[i].image.offset,
                                         bytes.begin() + t.textures[i].image.offset +
                                             t.textures[i].image.size);
        EXPECT_EQ(image, face.textures[i].image);
        const std::vector<uint8_t> model(bytes.begin() + t.models[i].offset,
                                         bytes.begin() + t.models[i].offset + t.models[i].size);
        EXPECT_EQ(model, face.models[i]);
    }
    for (size_t e = 0; e < 3; ++e) {
        ASSERT_EQ(t.expressions[e].size(), face.expressions[e].size());
        for (size_t k = 0; k < face.expressions[e].size(); ++k) {
            EXPECT_EQ(t.expressions[e][k].model, face.expressions[e][k].model);
            EXPECT_EQ(t.expressions[e][k].time, face.expressions[e][k].time);
        }
    }
    // The writer holds to the reader's bounds.
    facew::Face tooMany = face;
    tooMany.expressions.assign(maffmt::MAX_EXPRESSIONS + 1, {{0, 1.0f}});
    std::vector<uint8_t> out;
    EXPECT_FALSE(facew::build(tooMany, out, nullptr));
    facew::Face badKey = face;
    badKey.expressions[0][1].model = 2;
    EXPECT_FALSE(facew::build(badKey, out, nullptr));
}

TEST(CFaceFile, BrokenFilesAreRefusedWithEmptyTables) {
    facew::Layout at;
    const std::vector<uint8_t> good = build(scenetest::sampleFace(), &at);
    const uint32_t t0 = at.textureRecords[0];
    const uint32_t t1 = at.textureRecords[1];
    const uint64_t end = good.size();
    struct Row {
        int line;
        std::function<void(std::vector<uint8_t>&)> breakIt;
    };
    const Row rows[] = {
        {__LINE__, [](auto& b) { b[0] = 'X'; }},
        {__LINE__, [](auto& b) { b[3] = 2; }},
        {__LINE__, [](auto& b) { b.resize(maffmt::HEADER_SIZE - 1); }},
        {__LINE__, [](auto& b) { put32(b, maffmt::H_EXPRESSIONS, maffmt::MAX_EXPRESSIONS + 1); }},
        {__LINE__, [](auto& b) { put32(b, maffmt::H_MODELS, maffmt::MAX_MODELS + 1); }},
        {__LINE__, [](auto& b) { put32(b, maffmt::H_TEXTURES, maffmt::MAX_TEXTURES + 1); }},
        {__LINE__, [&](auto& b) { put32(b, at.expressions + 4, maffmt::MAX_KEYS + 1); }},
        // Tables, records, names, key arrays, models and images past the end.
        {__LINE__, [&](auto& b) { b.resize(at.models + 4); }},
        {__LINE__, [&](auto& b) { put32(b, at.expressions, static_cast<uint32_t>(end - 8)); }},
        {__LINE__, [&](auto& b) { put32(b, at.models, static_cast<uint32_t>(end - 100)); }},
        {__LINE__, [&](auto& b) { put32(b, at.models + 4, static_cast<uint32_t>(end)); }},
        {__LINE__, [&](auto& b) { put32(b, at.models + 4, maffmt::MIN_MODEL_SIZE - 1); }},
        {__LINE__, [&](auto& b) { put32(b, t0, 0xFFFFFFF0u); }},
        {__LINE__, [&](auto& b) { put32(b, t1 + 4, static_cast<uint32_t>(end)); }},
        {__LINE__, [&](auto& b) { put32(b, t1 + 8, maffmt::MAX_NAME_LENGTH + 1); }},
        {__LINE__, [&](auto& b) { b.resize(t1 + maffmt::TEXTURE_SIZE + 4); }},
        // A name without its terminator.
        {__LINE__, [&](auto& b) { b[t0 + maffmt::TEXTURE_SIZE + 2 * 8] = 'x'; }},
        // Keys: a model index of M, a NaN time, falling times, a last time of 0.
        {__LINE__, [&](auto& b) { put32(b, at.keyArrays[0] + 8, 2); }},
        {__LINE__,
         [&](auto& b) {
             putFloat(b, at.keyArrays[0] + 4, std::numeric_limits<float>::quiet_NaN());
         }},
        {__LINE__, [&](auto& b) { putFloat(b, at.keyArrays[0] + 4, -1.0f); }},
        {__LINE__, [&](auto& b) { putFloat(b, at.keyArrays[2] + 12, 0.1f); }},
        {__LINE__,
         [&](auto& b) {
             putFloat(b, at.keyArrays[0] + 4, 0.0f);
             putFloat(b, at.keyArrays[0] + 12, 0.0f);
         }},
        // An image of 4 MiB that lies inside the file.
        {__LINE__,
         [&](auto& b) {
             b.resize(at.imageData[0] + maffmt::IMAGE_LIMIT);
             put32(b, t0 + 4, maffmt::IMAGE_LIMIT);
         }},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = good;
        row.breakIt(bytes);
        CFaceTables t;
        t.models.resize(1);
        EXPECT_FALSE(readFaceFile(bytes.data(), bytes.size(), t)) << "row at line " << row.line;
        EXPECT_TRUE(t.models.empty() && t.textures.empty() && t.expressions.empty())
            << "row at line " << row.line;
    }
    // The good file itself passes, so each row fails for its own bound.
    CFaceTables t;
    EXPECT_TRUE(readFaceFile(good.data(), good.size(), t));
}

namespace {

// Runs body in a frame with a fresh face loaded from the sample file.
void withFace(const std::function<void(CCharacterFace&)>& body) {
    const std::vector<uint8_t> bytes = build(scenetest::sampleFace());
    EXPECT_TRUE(zqtest::runOnceInFrame([&] {
        CCharacterFace face;
        ASSERT_TRUE(
            face.load(u"SPTestface.maf", bytes.data(), static_cast<uint32_t>(bytes.size())));
        body(face);
    }));
}

} // namespace

TEST(CCharacterFace, ExpressionSteps) {
    struct Step {
        int line;
        int32_t expression;
        bool loop;
        std::vector<float> steps; // seconds, one update each
        int32_t model;            // shown after the steps
        bool playing;
        float time;
    };
    const Step rows[] = {
        // The two-key expression: model 0 before 0.5 s, model 1 until 1.0 s.
        {__LINE__, 0, false, {0.25f}, 0, true, 0.25f},
        {__LINE__, 0, false, {0.25f, 0.3f}, 0, true, 0.55f},
        {__LINE__, 0, false, {0.25f, 0.3f, 0.1f}, 1, true, 0.65f},
        // Without loop it stops on its last key; with loop it goes on at time - 1.0 on key 0.
        {__LINE__, 0, false, {0.6f, 0.6f}, 1, false, 1.2f},
        {__LINE__, 0, true, {0.6f, 0.6f}, 0, true, 0.2f},
        // A single key never moves.
        {__LINE__, 1, true, {0.5f, 5.0f}, 1, true, 0.0f},
        // Ten minutes in one step with loop ends at once, inside the expression.
        {__LINE__, 2, true, {600.0f + 0.125f}, 1, true, 0.125f},
    };
    withFace([&](CCharacterFace& face) {
        for (const Step& r : rows) {
            face.setExpression(r.expression, r.loop);
            for (const float s : r.steps) {
                face.update(s);
            }
            EXPECT_EQ(face.getCurrentModel(), r.model) << "row at line " << r.line;
            EXPECT_EQ(face.isPlaying(), r.playing) << "row at line " << r.line;
            EXPECT_NEAR(face.getExpressionTime(), r.time, 1e-4f) << "row at line " << r.line;
        }
        // An expression the face lacks leaves the current one as it is.
        face.setExpression(0, true);
        face.update(0.6f);
        face.update(0.0f);
        face.setExpression(99, false);
        face.setExpression(-1, false);
        EXPECT_EQ(face.getCurrentExpression(), 0);
        EXPECT_EQ(face.getCurrentModel(), 1);
    });
}

TEST(CCharacterFace, TextureSlotsFollowRecordNames) {
    withFace([](CCharacterFace& face) {
        ASSERT_EQ(face.getNrModels(), 2u);
        ASSERT_EQ(face.getNrTextures(), 2u);
        ASSERT_EQ(face.getModelTextures(0)->size(), 1u);
        EXPECT_EQ(face.getModelTextures(0)->at(0), face.getTexture(0));
        // "nose.png" matches no record: the slot stays empty.
        EXPECT_EQ(face.getModelTextures(1)->at(0), nullptr);
    });
}

TEST(CCharacterFace, CopiesShareModelsAndTexturesByReference) {
    withFace([](CCharacterFace& face) {
        ZqGlModel* const model = face.getModel(0);
        ZqGlTexture* const texture = face.getTexture(0);
        const unsigned int models = model->getRefCount();
        const unsigned int textures = texture->getRefCount();
        {
            CCharacterFace copy(face);
            EXPECT_EQ(copy.getModel(0), model);
            EXPECT_EQ(copy.getTexture(0), texture);
            EXPECT_EQ(model->getRefCount(), models + 1);
            EXPECT_EQ(texture->getRefCount(), textures + 1);
            EXPECT_EQ(copy.getCurrentExpression(), CCharacterFace::NO_EXPRESSION);
        }
        // The loaded face keeps its own.
        EXPECT_EQ(model->getRefCount(), models);
        EXPECT_EQ(texture->getRefCount(), textures);
    });
}

TEST(CCharacterFace, BrokenFilesLoadAsEmptyFaces) {
    facew::Face garbageModel = scenetest::sampleFace();
    // Passes the file's checks, refused by the model maker after the textures were made.
    garbageModel.models[1].assign(maffmt::MIN_MODEL_SIZE, 0xAB);
    std::vector<uint8_t> refused = build(garbageModel);
    std::vector<uint8_t> wrongMagic = build(scenetest::sampleFace());
    wrongMagic[0] = 'Z';
    EXPECT_TRUE(zqtest::runOnceInFrame([&] {
        for (const auto* bytes : {&refused, &wrongMagic}) {
            CCharacterFace face;
            EXPECT_FALSE(face.load(u"SPBrokenface.maf", bytes->data(),
                                   static_cast<uint32_t>(bytes->size())));
            EXPECT_EQ(face.getNrModels(), 0u);
            EXPECT_EQ(face.getNrTextures(), 0u);
            EXPECT_EQ(face.getNrExpressions(), 0u);
            face.setExpression(0, true);
            face.update(1.0f);
            face.draw(0.0f);
        }
    }));
}
