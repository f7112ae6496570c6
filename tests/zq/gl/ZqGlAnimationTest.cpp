// Skeletal animations from the animation container: writer-made files load with the values
// written, every check of the container gives its code, sharing by name and reload in place.
#include "zq/gl/ZqGlAnimation.h"
#include "ZqAnimWriter.h"
#include "zq/gl/ZqGlAnimationFormat.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/platform/os/lasterror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

using zq_anim_writer::Animation;
using zq_anim_writer::Track;

// A fresh fixture runs for each test, so the instance counts checked below start at zero.
// Animations are brought up after key frames and quit before them, so animation teardown still has
// a live key-frame system.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZqGlKeyFrame::sysInit();
        ZqGlAnimation::sysInit();
    }
    void TearDown() override {
        ZqGlAnimation::sysQuit();
        ZqGlKeyFrame::sysQuit();
    }

    // Bones 0: -1, 1: 0, 2: 0, 3: 1; a rotation with frames, a translation and a scale.
    static Animation fourBones() {
        // Bone 3's parent is written as 3 - 2, which is 1. That gives bone 0 two children and bone
        // 1 one, the child counts 2, 1, 0, 0 checked after loading.
        Animation a;
        a.frameCount = 20;
        a.fps = 24;
        a.parents = {-1, 0, 0, 3 - 2};
        Track r;
        r.type = 28;
        r.bone = 1;
        r.frames = {0, 10, 20};
        // Three keys of four values each, at frames 0, 10 and 20. Key 1 is (0, 0, 0.6, 0.8), which
        // is what getValues(0, 1) is checked against.
        r.values = {0, 0, 0, 1, 0, 0, 0.6f, 0.8f, 0, 0, 1, 0};
        Track t;
        t.type = 29;
        t.bone = 3;
        // With no frame table, six values read as two keys of three at frames 0 and 1. Key 1 is
        // (4, 5, 6), so getValues(1, 1)[2] is 6.
        t.values = {1, 2, 3, 4, 5, 6};
        Track s;
        s.type = 10;
        // A track not bound to any bone; getBoneNrFromTrack(2) returns -1 for it.
        s.bone = -1;
        s.values = {1, 1, 1, 1};
        a.tracks = {r, t, s};
        return a;
    }

    // The name is the sharing key. A second create under a live name returns the first object
    // without reading its bytes. A nonzero rate overrides the file's own rate.
    static ZqGlAnimation* load(const std::vector<uint8_t>& bytes, const char16_t* name = u"a",
                               const float rate = 60.0f) {
        return ZqGlAnimation::create(name, bytes.data(), static_cast<uint32_t>(bytes.size()), rate);
    }
};

uint32_t get32(const std::vector<uint8_t>& b, const size_t at) {
    uint32_t v = 0;
    // memcpy reads at any offset in host byte order with no alignment need. The caller keeps at +
    // 4 within the vector.
    std::memcpy(&v, &b[at], 4);
    return v;
}
void put32(std::vector<uint8_t>& b, const size_t at, const uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}
void put16(std::vector<uint8_t>& b, const size_t at, const uint16_t v) {
    std::memcpy(&b[at], &v, 2);
}

// A written image with n more entries in its track table, each naming the first track: the
// records behind the table move by the entries' bytes.
std::vector<uint8_t> withMoreTracks(std::vector<uint8_t> b, const uint32_t n) {
    // The word at 20 is the tracks chunk's offset; its offset table begins 8 bytes into that
    // chunk.
    const uint32_t table = get32(b, 20) + 8;
    uint32_t count = 0;
    // Counts entries up to the zero word that ends the table; the image must hold that terminator.
    while (get32(b, table + 4 * count) != 0) {
        ++count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are relative to the chunk start. Inserting 4 * n bytes after the table moves
        // every record down by that much, so each old entry grows by the same amount. For n = 1,
        // an entry of 40 becomes 44.
        put32(b, table + 4 * i, get32(b, table + 4 * i) + 4 * n);
    }
    std::vector<uint8_t> entries(4 * n);
    for (uint32_t k = 0; k < n; ++k) {
        // Read after the adjustment above, so each new entry copies track 0's already shifted
        // offset.
        put32(entries, 4 * k, get32(b, table));
    }
    // Inserted before the zero word, which stays the table's last entry.
    b.insert(b.begin() + table + 4 * count, entries.begin(), entries.end());
    return b;
}

TEST_F(AnimationTest, WriterMadeFileLoadsWithItsValues) {
    // Rate 60 is passed in, which overrides the file's 24; that is why getFps gives 60.
    ZqGlAnimation* const a = load(zq_anim_writer::write(fourBones()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getNrBones(), 4);
    const int parents[4] = {-1, 0, 0, 1};
    const uint32_t children[4] = {2, 1, 0, 0};
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(a->getBoneParentNr(b), parents[b]);
        EXPECT_EQ(a->getBoneNrChildren(b), children[b]);
    }
    // Children are listed in bone order: bone 0's are 1 then 2, and bone 1's only child is 3.
    EXPECT_EQ(a->getBoneChildBoneNr(0, 0), 1u);
    EXPECT_EQ(a->getBoneChildBoneNr(0, 1), 2u);
    EXPECT_EQ(a->getBoneChildBoneNr(1, 0), 3u);
    EXPECT_EQ(a->getBoneNrFromTrack(0), 1);
    EXPECT_EQ(a->getBoneNrFromTrack(1), 3);
    EXPECT_EQ(a->getBoneNrFromTrack(2), -1);
    EXPECT_TRUE(a->isScalingExist());

    const ZqGlKeyFrame* const k = a->getKeyFrame();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->getNrTracks(), 3);
    EXPECT_EQ(k->getTotalFrames(), 20u);
    EXPECT_EQ(k->getLoopMode(), 1);
    EXPECT_EQ(k->getFps(), 60.0f);
    EXPECT_EQ(k->getFrame(0, 1), 10);
    EXPECT_EQ(k->getFrame(1, 1), 1); // no frame table: 0, 1, 2 ...
    EXPECT_NEAR(k->getValues(0, 1)[2], 0.6f, 1e-4f);
    EXPECT_NEAR(k->getValues(0, 1)[3], 0.8f, 1e-4f);
    EXPECT_EQ(k->getValues(1, 1)[2], 6.0f);
    // The key frame is registered under the animation's name followed by *anim.
    EXPECT_EQ(ZqGlKeyFrame::search(u"a*anim"), k);
    // Releasing the last reference also empties the key-frame pool.
    EXPECT_EQ(a->release(), 0u);
    EXPECT_EQ(ZqGlKeyFrame::getNrInstances(), 0u);
}

TEST_F(AnimationTest, RateZeroTakesTheFilesRateOrThirty) {
    Animation a = fourBones();
    const struct {
        int32_t fileRate;
        float rate;
        float want;
    } rows[] = {{1, 0.0f, 30.0f}, {24, 0.0f, 24.0f}, {24, 60.0f, 60.0f}, {-5, 0.0f, 30.0f}};
    for (const auto& row : rows) {
        a.fps = row.fileRate;
        // Every row loads under the same name. The release at the end of each pass drops the count
        // to zero, so the next create reads its own bytes instead of sharing.
        ZqGlAnimation* const anim = load(zq_anim_writer::write(a), u"rate", row.rate);
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->getKeyFrame()->getFps(), row.want) << row.fileRate << " " << row.rate;
        anim->release();
    }
}

TEST_F(AnimationTest, SameNameSharesWithoutReading) {
    ZqGlAnimation* const a = load(zq_anim_writer::write(fourBones()), u"shared");
    const std::vector<uint8_t> garbage(64, 0xEE);
    // The 64 bytes of 0xEE would fail any check; getting a back proves the data was never read.
    ZqGlAnimation* const b = load(garbage, u"shared");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getRefCount(), 2u);
    EXPECT_EQ(a->release(), 1u);
    EXPECT_EQ(a->release(), 0u);
}

TEST_F(AnimationTest, EveryCheckGivesItsCode) {
    const std::vector<uint8_t> good = zq_anim_writer::write(fourBones());
    // The header's chunk table sits at 16: the bones chunk offset, then the tracks chunk offset.
    const uint32_t bones = get32(good, 16);
    const uint32_t tracks = get32(good, 20);
    const auto track = [&](const std::vector<uint8_t>& b, const uint32_t i) {
        // A track's record is the tracks chunk start plus its entry in the table 8 bytes into that
        // chunk.
        return tracks + get32(b, tracks + 8 + 4 * i);
    };
    using Mutate = std::function<void(std::vector<uint8_t>&)>;
    const struct Row {
        // __LINE__ lets a failing row name itself in the messages below.
        int line;
        Mutate mutate;
        uint32_t code;
    } rows[] = {
        {__LINE__, [](auto& b) { b[0] ^= 1; }, ZqGlAnimation::ERROR_MAGIC},
        {__LINE__,
         [&](auto& b) {
             // Four chunk entries, the first three valid.
             b.insert(b.begin() + 28, 4, 0);
             // Every chunk moved down 4 bytes, so both offsets follow it. Only the entry count can
             // then trip, not an offset left 4 bytes early.
             for (const size_t at : {16, 20}) {
                 put32(b, at, get32(b, at) + 4);
             }
             // The extra entries repeat the bones offset, so each points at a real chunk.
             put32(b, 24, get32(b, 16));
             put32(b, 28, get32(b, 16));
         },
         ZqGlAnimation::ERROR_NR_CHUNKS},
        {__LINE__, [](auto& b) { put32(b, 16, 12); }, ZqGlAnimation::ERROR_CHUNK_OFFSET},
        {__LINE__, [&](auto& b) { put32(b, 16, static_cast<uint32_t>(b.size())); },
         ZqGlAnimation::ERROR_CHUNK_OFFSET},
        {__LINE__, [&](auto& b) { put32(b, bones, 0xFF010004); }, ZqGlAnimation::ERROR_CHUNK_TYPE},
        {__LINE__, [](auto& b) { put32(b, 20, 0); }, ZqGlAnimation::ERROR_CHUNK_MISSING},
        {__LINE__, [](auto& b) { put32(b, 16, 0); }, ZqGlAnimation::ERROR_CHUNK_MISSING},
        {__LINE__, [&](auto& b) { put16(b, bones + 4, 128); }, ZqGlAnimation::ERROR_NR_BONES},
        {__LINE__, [&](auto& b) { put32(b, bones + 8, 0xFFFFFF00u); },
         ZqGlAnimation::ERROR_PARENT_TABLE},
        // The table would run past the end: its whole extent is checked.
        {__LINE__,
         [&](auto& b) { put32(b, bones + 8, static_cast<uint32_t>(b.size() - 4 - bones)); },
         ZqGlAnimation::ERROR_PARENT_TABLE},
        {__LINE__, [&](auto& b) { b[bones + 12 + 2 * 2 + 1] = 2; }, ZqGlAnimation::ERROR_PARENT},
        {__LINE__, [&](auto& b) { b[bones + 12 + 1] = 0; }, ZqGlAnimation::ERROR_PARENT},
        {__LINE__, [&](auto& b) { b[bones + 12 + 2 * 3 + 1] = 0xFF; },
         ZqGlAnimation::ERROR_TREE}, // a second root
        {__LINE__, [&](auto& b) { put16(b, bones + 4, 0); }, ZqGlAnimation::ERROR_TREE},
        {__LINE__,
         [&](auto& b) { put32(b, tracks + 8, static_cast<uint32_t>(b.size() - 16 - tracks)); },
         ZqGlAnimation::ERROR_TRACK_OFFSET},
        {__LINE__, [&](auto& b) { put16(b, track(b, 0), 35); }, ZqGlAnimation::ERROR_TRACK_TYPE},
        {__LINE__, [&](auto& b) { b[track(b, 1) + 6] = 4; }, ZqGlAnimation::ERROR_TRACK_BONE},
        {__LINE__, [&](auto& b) { b[track(b, 1) + 6] = 0xFE; }, ZqGlAnimation::ERROR_TRACK_BONE},
        {__LINE__, [&](auto& b) { put32(b, track(b, 0) + 8, 0x80000000u); },
         ZqGlAnimation::ERROR_FRAME_TABLE},
        {__LINE__,
         [&](auto& b) {
             // The frame table's offset is relative to the record. This one starts with only 4
             // bytes left, fewer than the track's three frames need.
             put32(b, track(b, 0) + 8, static_cast<uint32_t>(b.size() - 4 - track(b, 0)));
         },
         ZqGlAnimation::ERROR_FRAME_TABLE},
        {__LINE__, [&](auto& b) { put32(b, track(b, 1) + 12, 0x80000000u); },
         ZqGlAnimation::ERROR_VALUES},
        {__LINE__,
         [&](auto& b) {
             // Values start with 8 bytes left, fewer than the 24 that track 1's six floats take.
             put32(b, track(b, 1) + 12, static_cast<uint32_t>(b.size() - 8 - track(b, 1)));
         },
         ZqGlAnimation::ERROR_VALUES},
        // The key-frame set's own refusals stay the last error.
        {__LINE__, [&](auto& b) { put16(b, track(b, 2), 2); }, ZqGlKeyFrame::ERROR_TYPE},
        {__LINE__, [&](auto& b) { put16(b, track(b, 2) + 4, 0); }, ZqGlKeyFrame::ERROR_NR_KEYS},
        {__LINE__, [](auto& b) { put16(b, 4, 0xFFF0); }, ZqGlKeyFrame::ERROR_TIMING},
    };
    for (const Row& row : rows) {
        // Each row edits a fresh copy of the good image, so exactly one rule is broken.
        std::vector<uint8_t> bytes = good;
        row.mutate(bytes);
        // Cleared first, so a code left by an earlier row cannot pass.
        zqp::setLastError(0);
        EXPECT_EQ(load(bytes), nullptr) << "line " << row.line;
        EXPECT_EQ(zqp::getLastError(), row.code) << "line " << row.line;
        // A refused load leaves no animation or key frame behind; this also frees the name for the
        // next row.
        EXPECT_EQ(ZqGlAnimation::getNrInstances(), 0u) << "line " << row.line;
        EXPECT_EQ(ZqGlKeyFrame::getNrInstances(), 0u) << "line " << row.line;
        // The check the writer uses gives the same answer and code, without the pools.
        uint32_t code = 0;
        EXPECT_FALSE(ZqGlAnimation::isLoadable(bytes.data(), uint32_t(bytes.size()), &code))
            << "line " << row.line;
        EXPECT_EQ(code, row.code) << "line " << row.line;
    }
    // Preset to 1, so reading 0 afterwards proves isLoadable writes the code on success.
    uint32_t code = 1;
    EXPECT_TRUE(ZqGlAnimation::isLoadable(good.data(), uint32_t(good.size()), &code));
    EXPECT_EQ(code, 0u);
    // Nineteen bytes is below the smallest size accepted, checked here without a code pointer.
    EXPECT_FALSE(ZqGlAnimation::isLoadable(good.data(), 19));
    EXPECT_EQ(ZqGlAnimation::create(u"a", nullptr, 100, 0.0f), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlAnimation::ERROR_NULL);
    EXPECT_EQ(ZqGlAnimation::create(u"a", good.data(), 19, 0.0f), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlAnimation::ERROR_SIZE);
    // A claimed size of 0x200000 is refused with the same code, so sizes are bounded above as well
    // as below.
    EXPECT_EQ(ZqGlAnimation::create(u"a", good.data(), 0x200000, 0.0f), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlAnimation::ERROR_SIZE);
}

TEST_F(AnimationTest, BoneAndTrackLimits) {
    Animation a = fourBones();
    // 127 bones, all children of bone 0. The table row writing 128 gives ERROR_NR_BONES, so 127 is
    // the most that loads.
    a.parents.assign(127, 0);
    a.parents[0] = -1;
    ZqGlAnimation* const most = load(zq_anim_writer::write(a), u"most");
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(most->getNrBones(), 127);
    EXPECT_EQ(most->getBoneNrChildren(0), 126u);
    most->release();

    // The key-frame set takes at most 126 tracks, which the writer keeps to; the container
    // holds 128, so 127 and 129 are patched into a written table.
    a.tracks.assign(126, a.tracks[1]);
    const std::vector<uint8_t> full = zq_anim_writer::write(a);
    ZqGlAnimation* const widest = load(full, u"widest");
    ASSERT_NE(widest, nullptr);
    widest->release();
    a.tracks.push_back(a.tracks[0]);
    EXPECT_THROW(zq_anim_writer::write(a), std::invalid_argument);
    // 127 entries pass the container and the key-frame set refuses them. 129 fail in the container
    // first, so its own code is the last error.
    EXPECT_EQ(load(withMoreTracks(full, 1)), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlKeyFrame::ERROR_NR_TRACKS);
    EXPECT_EQ(load(withMoreTracks(full, 3)), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlAnimation::ERROR_NR_TRACKS);
}

TEST_F(AnimationTest, ReloadReplacesInPlaceOrKeepsTheOld) {
    ZqGlAnimation* const a = load(zq_anim_writer::write(fourBones()), u"live");
    ASSERT_NE(a, nullptr);
    const ZqGlKeyFrame* const before = a->getKeyFrame();
    std::vector<uint8_t> bad = zq_anim_writer::write(fourBones());
    bad[0] = 0;
    // A failed reload returns null but leaves the old key frame and bone table in place.
    EXPECT_EQ(a->reload(bad.data(), static_cast<uint32_t>(bad.size()), 60.0f), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlAnimation::ERROR_MAGIC);
    EXPECT_EQ(a->getKeyFrame(), before);
    EXPECT_EQ(a->getNrBones(), 4);

    Animation two = fourBones();
    two.parents = {-1, 0};
    two.tracks = {two.tracks[0]};
    two.tracks[0].bone = 1;
    two.frameCount = 40;
    const std::vector<uint8_t> bytes = zq_anim_writer::write(two);
    // A successful reload returns the same object. The reference count and both instance counts
    // stay at one, so the old key frame was freed and not leaked.
    EXPECT_EQ(a->reload(bytes.data(), static_cast<uint32_t>(bytes.size()), 60.0f), a);
    EXPECT_EQ(a->getNrBones(), 2);
    EXPECT_FALSE(a->isScalingExist());
    EXPECT_EQ(a->getKeyFrame()->getTotalFrames(), 40u);
    EXPECT_EQ(a->getRefCount(), 1u);
    EXPECT_EQ(ZqGlAnimation::getNrInstances(), 1u);
    EXPECT_EQ(ZqGlKeyFrame::getNrInstances(), 1u);
    EXPECT_EQ(a->release(), 0u);
    // After the last release the object is no longer live, and reload refuses it.
    EXPECT_EQ(a->reload(bytes.data(), static_cast<uint32_t>(bytes.size()), 60.0f), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqGlAnimation::ERROR_NOT_LIVE);
}

TEST(AnimationText, DescriptionParsesIntoTracks) {
    Animation a;
    std::string error;
    // # starts a comment to the end of the line. A track line gives type, bone and key count, then
    // optional frames and the values.
    ASSERT_TRUE(zq_anim_writer::parseText("frames 30 # a comment\nfps 30\nloop 0\n"
                                          "parents -1 0\n"
                                          "track 28 1 2 frames 0 30 values 0 0 0 1 0 0 1 0\n"
                                          "track 8 -1 1 values 5\n",
                                          a, error))
        << error;
    EXPECT_EQ(a.frameCount, 30);
    EXPECT_EQ(a.loopMode, 0);
    ASSERT_EQ(a.tracks.size(), 2u);
    EXPECT_EQ(a.tracks[0].frames[1], 30);
    EXPECT_EQ(a.tracks[1].values[0], 5.0f);
    // Type 29 takes three values a key, so two keys need six. The error names the input line.
    EXPECT_FALSE(zq_anim_writer::parseText("track 29 0 2 values 1 2 3\n", a, error));
    EXPECT_EQ(error, "line 1: too few values");
}

TEST(AnimationWriter, RefusesWhatTheReadersRefuse) {
    // One bone with one rotation track over two frames; each row breaks one rule a reader or
    // the key-frame set checks.
    const auto base = [] {
        Animation a;
        a.frameCount = 2;
        a.parents = {-1};
        // Type 1 on bone 0 with keys at frames 0 and 1, four values each.
        a.tracks = {{1, 0, {0, 1}, {0, 0, 0, 1, 0, 0, 0, 1}}};
        return a;
    };
    const std::function<void(Animation&)> skeletal[] = {
        [](Animation& a) {
            a.parents.clear();
            // The bone is set to -1 so the track names no missing bone and only the empty skeleton
            // is at issue.
            a.tracks[0].bone = -1;
        }, // no bones
        [](Animation& a) {
            // Bone 1 names itself as parent, an index not earlier than its own.
            a.parents = {-1, 1};
        }, // a bone before its parent
        [](Animation& a) {
            a.parents = {-1, -1};
        },                                          // two roots
        [](Animation& a) { a.tracks[0].bone = 1; }, // no such bone
        [](Animation& a) { a.tracks.clear(); },
        [](Animation& a) { a.frameCount = 0; },
        [](Animation& a) {
            a.tracks[0].frames = {1, 2};
        }, // frames start after 0
        [](Animation& a) {
            a.tracks[0].frames = {0, 0};
        },                                          // frames do not rise
        [](Animation& a) { a.tracks[0].type = 2; }, // no such track type
    };
    // The base must write, so each throw below comes from that row's change alone.
    ASSERT_NO_THROW(zq_anim_writer::write(base()));
    for (size_t i = 0; i < std::size(skeletal); ++i) {
        Animation a = base();
        skeletal[i](a);
        EXPECT_THROW(zq_anim_writer::write(a), std::invalid_argument) << "row " << i;
    }

    const float at[3] = {0.0f, 1.0f, 5.0f};
    zq_anim_writer::CameraAnimation camera = zq_anim_writer::stillCamera(at, 30, 1, 100, 1);
    ASSERT_NO_THROW(zq_anim_writer::write(camera));
    camera.frameCount = 0;
    EXPECT_THROW(zq_anim_writer::write(camera), std::invalid_argument);
    // frameCount goes back to 1 so that track 2's repeated frame 0 is the only broken rule.
    camera.frameCount = 1;
    camera.tracks[2] = {{0, 0}, {30, 40}};
    EXPECT_THROW(zq_anim_writer::write(camera), std::invalid_argument);

    zq_anim_writer::TextureAnimation texture;
    texture.materials = {"water"};
    texture.tracks = {{4, 0, {}, {0.0f}}};
    // The unchanged texture animation writes, so each row's throw comes from its own change.
    ASSERT_NO_THROW(zq_anim_writer::write(texture));
    const std::function<void(zq_anim_writer::TextureAnimation&)> textures[] = {
        [](auto& t) { t.tracks[0].subAnimation = 1; }, // no such sub-animation
        [](auto& t) { t.tracks[0].value = 5; },        // no such value
        [](auto& t) { t.tracks.clear(); },
        [](auto& t) { t.tracks.assign(127, t.tracks[0]); }, // more than the key-frame set takes
    };
    for (size_t i = 0; i < std::size(textures); ++i) {
        // Each row starts from a fresh copy of the base texture animation.
        zq_anim_writer::TextureAnimation t = texture;
        textures[i](t);
        EXPECT_THROW(zq_anim_writer::write(t), std::invalid_argument) << "row " << i;
    }
}

} // namespace
