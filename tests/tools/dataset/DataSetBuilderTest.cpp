// The generated data set: every archive the manifest names is written, opens with its digests
// checked and holds each row's member at the row's position; members are of their kind (images
// decode at the sizes the game relies on, layouts pass the layout checks with the layers and
// cells it addresses, the sound list names every sound effect); the output is the same bytes
// on every run.
#include "tools/dataset/DataSetBuilder.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/scene/CFaceFile.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/support/FileTestSupport.h"
#include "tools/dataset/ClipGait.h"
#include "tools/dataset/ClipMotion.h"
#include "tools/dataset/ClipTable.h"
#include "tools/dataset/DataSetFigure.h"
#include "zq/file/ZqArcFile.h"
#include "zq/gl/ZqGlCameraAnimation.h"
#include "zq/gl/ZqGlCameraAnimationPlayer.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFramePlayer.h"
#include "zq/math/ZqNumeric.h"
#include "zq/memory/ZqMemAlloc.h"
#include "zq/platform/image/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::map<std::string, std::vector<uint8_t>> readTree(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).string()] = readAll(e.path());
        }
    }
    return files;
}

std::string narrow(const char16_t* s) {
    std::string out;
    for (; *s != 0; ++s) {
        out += static_cast<char>(*s);
    }
    return out;
}

// One data set for the whole suite: writing it is the expensive part.
class DataSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_scratch = new ScratchFolder();
        s_inputs.font = {'f', 'o', 'n', 't'};
        std::string error;
        ASSERT_TRUE(zqds::writeDataSet((s_scratch->root() / "a").string(), s_inputs, error))
            << error;
    }
    static void TearDownTestSuite() {
        delete s_scratch;
        s_scratch = nullptr;
        s_members.clear();
    }
    static fs::path dataDir() { return s_scratch->root() / "a"; }
    static const std::vector<uint8_t>& member(const uint32_t row) {
        const uint32_t archive = getResourceEntry(row).archive;
        std::vector<ZqArcEntry>& entries = s_members[archive];
        if (entries.empty()) {
            std::string error;
            EXPECT_TRUE(zqds::buildArchiveEntries(archive, s_inputs, entries, error)) << error;
        }
        return entries.at(row - getArchiveFirstRow(archive)).data;
    }

    static inline ScratchFolder* s_scratch = nullptr;
    static inline zqds::Inputs s_inputs;
    static inline std::map<uint32_t, std::vector<ZqArcEntry>> s_members;
};

TEST_F(DataSet, EveryArchiveOpensAndHoldsEachRowAtItsPosition) {
    for (uint32_t a = 0; a < NR_ARCHIVES; ++a) {
        SCOPED_TRACE(narrow(getArchiveName(a)));
        const std::vector<uint8_t> image = readAll(dataDir() / "Arc" / narrow(getArchiveName(a)));
        ASSERT_FALSE(image.empty());
        ZqArcFile arc;
        ASSERT_TRUE(arc.ropen(image.data(), static_cast<uint32_t>(image.size())));
        const uint32_t first = getArchiveFirstRow(a);
        ASSERT_EQ(arc.getNrFiles(), getArchiveRowCount(a));
        for (uint32_t row = first; row < first + getArchiveRowCount(a); ++row) {
            const char16_t* const name = getResourceEntry(row).name;
            uint32_t index = 0xFFFFFFFFu;
            ASSERT_NE(arc.searchFileNr(name, &index), 0u) << narrow(name);
            EXPECT_EQ(index, row - first) << narrow(name);
            // The load checks the member's digest.
            uint32_t size = 0;
            void* const data = arc.load(name, 0, &size);
            ASSERT_NE(data, nullptr) << narrow(name);
            EXPECT_GT(size, 0u);
            ZqMemAlloc::deallocate(data);
        }
        arc.close();
    }
}

TEST_F(DataSet, LooseFilesAreWritten) {
    zqp::image::Image credit;
    const std::vector<uint8_t> png = readAll(dataDir() / "TestMenu" / "spuicom_credit.png");
    ASSERT_TRUE(zqp::image::decode(png.data(), png.size(), credit));
    EXPECT_EQ(credit.info.width, 256u);
    EXPECT_EQ(credit.info.height, 256u);
    for (const char* track :
         {"SP100MBGM.adpcm.sound", "SPCommonWinJingle.adpcm.sound", "SPBoxingBGM.adpcm.sound"}) {
        EXPECT_FALSE(readAll(dataDir() / "sound" / "bgm" / track).empty()) << track;
    }
    // The attract demo's recordings read back through the game's recorder.
    for (int event = 0; event < 10; ++event) {
        const std::string name = "ButtonSave_Game" + std::to_string(event) + ".btn";
        const std::vector<uint8_t> btn = readAll(dataDir() / "Btn" / name);
        btnfmt::Recording recording;
        ASSERT_TRUE(CInputRecorder::parse(btn.data(), btn.size(), recording)) << name;
        EXPECT_EQ(recording.buttons, (std::vector<uint32_t>{0, 1, 2})) << name;
        EXPECT_FALSE(recording.groups.empty()) << name;
        // Half a minute; the 100 m's covers its whole race (60 s), the hurdles' theirs (70 s),
        // the long jump's and the javelin's both attempts (90 s), boxing's and fencing's whole
        // bout, the clay shooting's two rounds, the pole vault's whole event and table
        // tennis's whole game two minutes, the weight lifting's both attempts three.
        const size_t frames = event == 0                 ? 3750u
                              : event == 1               ? 4375u
                              : event == 2 || event == 3 ? 5625u
                              : event == 4 || event == 5 || event == 6 || event == 8 || event == 9
                                  ? 7500u
                              : event == 7 ? 11250u
                                           : 1875u;
        EXPECT_EQ(recording.frameTimes.size(), frames) << name;
    }
}

TEST_F(DataSet, WritingTwiceGivesTheSameBytes) {
    std::string error;
    ASSERT_TRUE(zqds::writeDataSet((s_scratch->root() / "b").string(), s_inputs, error)) << error;
    const auto first = readTree(dataDir());
    const auto second = readTree(s_scratch->root() / "b");
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        EXPECT_TRUE(second.count(path) != 0 && second.at(path) == bytes) << path;
    }
    // Rewriting over an unchanged set leaves the files alone.
    const auto before = fs::last_write_time(dataDir() / "Arc" / "Font.arc");
    ASSERT_TRUE(zqds::writeDataSet(dataDir().string(), s_inputs, error)) << error;
    EXPECT_EQ(fs::last_write_time(dataDir() / "Arc" / "Font.arc"), before);
}

TEST_F(DataSet, TexturesDecodeAtTheSizesTheGameNeeds) {
    struct Case {
        uint32_t row, minWidth, minHeight;
    };
    for (const Case& c :
         {Case{163, 298, 64}, Case{165, 256, 256}, Case{46, 1, 1}, Case{382, 1, 1}}) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(getResourceKindOfName(getResourceEntry(c.row).name), KIND_TEXTURE);
        const std::vector<uint8_t>& bytes = member(c.row);
        zqp::image::Image image;
        ASSERT_TRUE(zqp::image::decode(bytes.data(), bytes.size(), image));
        EXPECT_GE(image.info.width, c.minWidth);
        EXPECT_GE(image.info.height, c.minHeight);
    }
}

TEST_F(DataSet, LayoutsPassTheChecksWithTheLayersAndCellsAddressed) {
    struct Case {
        uint32_t row, layers, cells;
    };
    for (const Case& c :
         {Case{45, 15, 1}, Case{48, 4, 5}, Case{50, 89, 226}, Case{54, 2, 2}, Case{62, 12, 11}}) {
        SCOPED_TRACE(c.row);
        const std::vector<uint8_t>& bytes = member(c.row);
        CDldFile* layout = CDldFile::create(bytes.data(), bytes.size());
        ASSERT_NE(layout, nullptr);
        const CDldTables& t = layout->getTables();
        EXPECT_GE(t.getLayerCount(), c.layers);
        EXPECT_GE(t.getCellCount(), c.cells);
        for (uint32_t l = 0; l < t.getLayerCount(); ++l) {
            const CDldLayerRecord layer = t.getLayer(l);
            EXPECT_GT(layer.rate, 0u);
            EXPECT_GE(layer.frameCount, 1u);
        }
        dldRelease(layout);
    }
    // Every layout in the set passes the checks.
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        if (getResourceKindOfName(getResourceEntry(row).name) == KIND_LAYOUT) {
            const std::vector<uint8_t>& bytes = member(row);
            CDldFile* layout = CDldFile::create(bytes.data(), bytes.size());
            EXPECT_GT(layout->getTables().getLayerCount(), 0u) << row;
            dldRelease(layout);
        }
    }
}

TEST_F(DataSet, SoundListNamesEverySoundEffect) {
    const uint32_t listRow = getArchiveFirstRow(74);
    ASSERT_EQ(getResourceKindOfName(getResourceEntry(listRow).name), KIND_SOUND_LIST);
    const std::vector<uint8_t>& bytes = member(listRow);
    CResourceManager::SoundList list;
    CResourceManager::parseSoundList(bytes.data(), bytes.size(), list);
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        const char16_t* const name = getResourceEntry(row).name;
        if (getResourceKindOfName(name) == KIND_SOUND_EFFECT) {
            ASSERT_EQ(list.count(name), 1u) << narrow(name);
            EXPECT_EQ(list.at(name).words[3], 100u);
        }
    }
}

TEST_F(DataSet, EveryRowIsWrittenByItsFormatsWriter) {
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        const uint32_t kind = getResourceKindOfName(getResourceEntry(row).name);
        const std::vector<uint8_t>& bytes = member(row);
        const bool marked = bytes.size() >= std::strlen(zqds::PLACEHOLDER_MAGIC) &&
                            std::memcmp(bytes.data(), zqds::PLACEHOLDER_MAGIC,
                                        std::strlen(zqds::PLACEHOLDER_MAGIC)) == 0;
        EXPECT_FALSE(marked) << row;
        if (kind == KIND_FACE) {
            CFaceTables face;
            EXPECT_TRUE(readFaceFile(bytes.data(), bytes.size(), face)) << row;
            EXPECT_EQ(face.expressions.size(), 8u) << row;
        }
    }
}

// Every camera path moves, keeps its viewing axis out of the x-y plane, and has the
// projection the game expects; the 100 m rows have their lengths.
TEST_F(DataSet, CameraAnimationsAreMovingCameraPaths) {
    ZqGlKeyFrame::sysInit();
    ZqGlKeyFramePlayer::sysInit();
    ZqGlCameraAnimation::sysInit();
    ZqGlCameraAnimationPlayer::sysInit();
    const std::map<uint32_t, float> lengths = {{336, 120}, {337, 240}, {338, 180},
                                               {339, 120}, {340, 120}, {341, 120}};
    uint32_t count = 0;
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        const char16_t* const name = getResourceEntry(row).name;
        if (getResourceKindOfName(name) != KIND_CAMERA_ANIMATION) {
            continue;
        }
        ++count;
        const std::vector<uint8_t>& bytes = member(row);
        EXPECT_LE(bytes.size(), 65535u) << row;
        ZqGlCameraAnimation* const a = ZqGlCameraAnimation::create(
            name, bytes.data(), static_cast<uint32_t>(bytes.size()), 60.0f);
        ASSERT_NE(a, nullptr) << row;
        ZqGlCameraAnimationPlayer* const p = ZqGlCameraAnimationPlayer::create(a, 0.0f);
        ASSERT_NE(p, nullptr) << row;
        const float total = a->getKeyFrame()->getTotalTime();
        if (const auto it = lengths.find(row); it != lengths.end()) {
            EXPECT_EQ(a->getKeyFrame()->getTotalFrames(), it->second) << row;
        }
        // The aiming rows need a steeper axis than the others.
        const float minAxisZ = row >= 339 && row <= 341 ? 0.5f : 0.2f;
        ZqMatrix first;
        for (int i = 0; i <= 10; ++i) {
            // Just short of the end: a looping path is back at its start on it.
            p->setTime((total - 1.0f) * static_cast<float>(i) / 10.0f);
            const ZqMatrix& m = p->getMatrix();
            EXPECT_TRUE(m.isFinite(1e7f)) << row;
            // The third row is the camera's back axis in the world.
            EXPECT_GE(std::fabs(m._33), minAxisZ) << row << " at " << i;
            EXPECT_GE(p->getFovY(), 30.0f * 3.14159265f / 180.0f - 1e-4f) << row;
            EXPECT_LE(p->getFovY(), 50.0f * 3.14159265f / 180.0f + 1e-4f) << row;
            EXPECT_FLOAT_EQ(p->getZNear(), 10.0f) << row;
            EXPECT_FLOAT_EQ(p->getZFar(), 100000.0f) << row;
            if (i == 0) {
                first = m;
            } else if (i == 10) {
                EXPECT_FALSE(m.epsilonEquals(first, 1e-3f)) << row << " does not move";
            }
        }
        p->release();
        a->release();
    }
    EXPECT_EQ(count, 114u);
    // The overview looks at the start line throughout: its back axis points from the line
    // to the eye.
    {
        const std::vector<uint8_t>& bytes = member(336);
        ZqGlCameraAnimation* const a = ZqGlCameraAnimation::create(
            u"overview", bytes.data(), static_cast<uint32_t>(bytes.size()), 60.0f);
        ZqGlCameraAnimationPlayer* const p = ZqGlCameraAnimationPlayer::create(a, 0.0f);
        ASSERT_NE(p, nullptr);
        for (const float t : {0.0f, 1000.0f, 1983.0f}) {
            p->setTime(t);
            const ZqMatrix& m = p->getMatrix();
            const float dx = m._41 + 5850.0f;
            const float dy = m._42 - 100.0f;
            const float dz = m._43 - 3870.0f;
            const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
            EXPECT_NEAR(m._31, dx / l, 0.02f) << t;
            EXPECT_NEAR(m._32, dy / l, 0.02f) << t;
            EXPECT_NEAR(m._33, dz / l, 0.02f) << t;
        }
        p->release();
        a->release();
    }
    ZqGlCameraAnimationPlayer::sysQuit();
    ZqGlCameraAnimation::sysQuit();
    ZqGlKeyFramePlayer::sysQuit();
    ZqGlKeyFrame::sysQuit();
}

} // namespace

TEST(ClipTable, EveryCharactersActionFindsItsOwnClipRow) {
    for (int32_t c = 0; c < 10; ++c) {
        for (int32_t a = 0; a < zqds::NR_CLIP_ACTIONS; ++a) {
            const int32_t row = getActionAnimation(c, a);
            ASSERT_GE(row, 0);
            const zqds::ClipRow* const clip =
                zqds::findClip(zqds::findActionOfAnimationRow(static_cast<uint32_t>(row)));
            ASSERT_NE(clip, nullptr) << c << " " << a;
            // A borrowed clip is the same action's, so its length is the action's.
            EXPECT_STREQ(clip->name, zqds::findClip(a)->name) << c << " " << a;
        }
    }
    EXPECT_EQ(zqds::findClip(zqds::NR_CLIP_ACTIONS), nullptr);
    EXPECT_EQ(zqds::findActionOfAnimationRow(0), -1) << "an effect row";
}

TEST(ClipTable, EveryPoseMovesOverAnyLengthAndTheLoopsEndWhereTheyBegan) {
    using zqds::ClipPose;
    // {pose, looped in the table}.
    const std::pair<ClipPose, bool> poses[] = {
        {ClipPose::STAND, true},
        {ClipPose::RUN, true},
        {ClipPose::READY, false},
        {ClipPose::STAND_UP, false},
        {ClipPose::JUMP, false},
        {ClipPose::THROW, false},
        {ClipPose::SWING, false},
        {ClipPose::PUNCH, false},
        {ClipPose::FALL, false},
        {ClipPose::CHEER, false},
        {ClipPose::DEJECT, false},
        {ClipPose::VAULT, false},
        {ClipPose::VAULT_LAND, false},
        {ClipPose::SET, false},
        {ClipPose::HURDLE, false},
        {ClipPose::STUMBLE, false},
        {ClipPose::TAKE_OFF, false},
        {ClipPose::FLIGHT, false},
        // The lift's stages; the pull and the rise loop in the table, but the lifter holds
        // them at the frame of its gauges, so they run from one stage to the next.
        {ClipPose::LIFT_READY, false},
        {ClipPose::LIFT_PULL, false},
        {ClipPose::LIFT_CLEAN, false},
        {ClipPose::LIFT_RISE, false},
        {ClipPose::LIFT_JERK, false},
        {ClipPose::LIFT_HOLD, false},
        {ClipPose::LIFT_TO_LEFT, false},
        {ClipPose::LIFT_FROM_LEFT, false},
        {ClipPose::LIFT_TO_RIGHT, false},
        {ClipPose::LIFT_FROM_RIGHT, false},
        {ClipPose::LIFT_PULL_FAIL, false},
        {ClipPose::LIFT_RISE_FAIL, false},
        {ClipPose::LIFT_LEFT_FAIL, false},
        {ClipPose::LIFT_RIGHT_FAIL, false},
        {ClipPose::LIFT_PUT_DOWN, false},
    };
    for (const auto& [pose, looped] : poses) {
        for (const uint32_t frames : {30u, 45u, 120u}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(pose) << " " << frames);
            const zqds::figure::Motion m = zqds::figure::poseMotion(pose, frames, looped);
            EXPECT_EQ(m.frames, static_cast<int16_t>(frames));
            EXPECT_EQ(m.loop, looped ? 1 : 0);
            ASSERT_GE(m.poses.size(), 2u);
            EXPECT_EQ(m.poses.front().frame, 0);
            EXPECT_EQ(m.poses.back().frame, frames - 1);
            bool moves = false;
            for (size_t k = 0; k < m.poses.size(); ++k) {
                moves = moves || !m.poses[k].turns.empty();
                if (k > 0) {
                    EXPECT_GT(m.poses[k].frame, m.poses[k - 1].frame);
                }
            }
            EXPECT_TRUE(moves);
            if (looped) {
                const auto& a = m.poses.front();
                const auto& b = m.poses.back();
                EXPECT_EQ(a.lift, b.lift);
                ASSERT_EQ(a.turns.size(), b.turns.size());
                for (size_t t = 0; t < a.turns.size(); ++t) {
                    EXPECT_EQ(a.turns[t].bone, b.turns[t].bone);
                    EXPECT_EQ(a.turns[t].x, b.turns[t].x);
                    EXPECT_EQ(a.turns[t].z, b.turns[t].z);
                }
            }
        }
    }
}

TEST(ClipTable, TheTrackRunsFeetStayWhereTheyComeDown) {
    // Every clip whose legs the builder solves (the track events' runs, the hurdles' clearances
    // and crash, the long jump's take-off and flight) as it writes them for a man and a woman,
    // the body moved as the event's rule moves it (a run clip one cycle's stride over its frames
    // at any rate, the take-off's window movement without a press, nothing in the flight before
    // frame 50): each ankle worked out from the hips' carry and lift and the leg's turns. While a
    // foot is down it stays within 6 cm of where it came down (the feet check's measure), each
    // foot comes down in each clip, a clearance's feet pass over the hurdle, the take-off's
    // slow-motion window leaves the jumper off the ground for at most 15 frames at its slowest,
    // and the take-off foot is down at the take-off's last frame and the flight's first, the
    // jump's reach (50 cm) ahead of the hips.
    using namespace zqds::figure;
    // The frames checked: the flight's up to frame 50, where its rule starts moving the body by
    // the jump, and from its landing at 95 on, where the rule is done.
    struct Case {
        int32_t action;
        std::vector<std::pair<uint32_t, uint32_t>> frames;
    };
    std::vector<Case> cases = {{42, {{0, 89}}}, {43, {{0, 50}, {95, 119}}}};
    for (int32_t action = 0; action < zqds::NR_CLIP_ACTIONS; ++action) {
        const zqds::ClipRow& row = *zqds::findClip(action);
        if (row.stride > 0.0f) {
            // A stride cycle is keyed up to the frame where the next takes over.
            EXPECT_TRUE(hasGait(row)) << action;
            cases.push_back({action, {{0, row.frames}}});
        }
    }
    ASSERT_GE(cases.size(), 15u);
    for (const Case& c : cases) {
        for (const bool female : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.action << (female ? " woman" : " man"));
            const zqds::ClipRow& row = *zqds::findClip(c.action);
            ASSERT_TRUE(hasGait(row));
            const Motion m = gaitMotion(row, female);
            const size_t keys = row.stride > 0.0f ? row.frames + 1 : row.frames;
            ASSERT_EQ(m.poses.size(), keys);
            ASSERT_EQ(m.carried.size(), keys);
            const float size = sizeOf(female);
            const float thigh = joint(LEFT_UP_LEG, female).y - joint(LEFT_LEG, female).y;
            const float shin = joint(LEFT_LEG, female).y - joint(LEFT_FOOT, female).y;
            const float rest = joint(LEFT_FOOT, female).y;
            const auto rule = [&](const float f) {
                if (row.stride > 0.0f) {
                    return row.stride * f / static_cast<float>(row.frames);
                }
                return c.action == 42 ? longjump::takeOffProgress(f, static_cast<float>(row.frames))
                                      : 0.0f;
            };
            // Each foot's {forward, height} at a frame.
            const auto ankle = [&](const uint32_t f, const uint32_t side) {
                float up = 0.0f;
                float knee = 0.0f;
                for (const Turn& t : m.poses[f].turns) {
                    up += t.bone == (side == 0 ? LEFT_UP_LEG : RIGHT_UP_LEG) ? t.x : 0.0f;
                    knee += t.bone == (side == 0 ? LEFT_LEG : RIGHT_LEG) ? t.x : 0.0f;
                }
                const float a = up * ZQ_PI / 180.0f;
                const float b = (up + knee) * ZQ_PI / 180.0f;
                const float hipY = joint(LEFT_UP_LEG, female).y + m.poses[f].lift * size;
                return std::pair<float, float>{rule(static_cast<float>(f)) + m.carried[f] -
                                                   (thigh * std::sin(a) + shin * std::sin(b)),
                                               hipY - (thigh * std::cos(a) + shin * std::cos(b))};
            };
            for (uint32_t side = 0; side < 2; ++side) {
                bool cameDown = false;
                float downAt = 0.0f;
                bool down = false;
                for (const auto& [first, last] : c.frames) {
                    down = false;
                    for (uint32_t f = first; f <= last; ++f) {
                        const auto [z, y] = ankle(f, side);
                        EXPECT_GT(y, rest - 0.5f) << "below the ground at frame " << f;
                        // Down as the view checks count it: within 3 cm of standing.
                        const bool now = y < rest + 3.0f;
                        if (now && down) {
                            EXPECT_NEAR(z, downAt, 6.0f) << "side " << side << " frame " << f;
                        } else if (now) {
                            downAt = z;
                        }
                        down = now;
                        cameDown = cameDown || now;
                    }
                }
                EXPECT_TRUE(cameDown) << "side " << side;
            }
            if (row.pose == zqds::ClipPose::HURDLE) {
                // Half a stride on, where the hurdle stands, both feet pass above its bar (100
                // cm; the sole 8 cm under the ankle).
                for (uint32_t side = 0; side < 2; ++side) {
                    for (uint32_t f = 1; f <= row.frames; ++f) {
                        const auto [z0, y0] = ankle(f - 1, side);
                        const auto [z1, y1] = ankle(f, side);
                        if (z0 < row.stride / 2.0f && z1 >= row.stride / 2.0f) {
                            EXPECT_GT(std::min(y0, y1), 108.0f)
                                << "side " << side << " frame " << f;
                        }
                    }
                }
            }
            if (c.action == 42) {
                // Without a press at the slowest window rate: frames of the game with no foot
                // down (as the feet check counts it, within 3 cm of standing).
                float frame = 0.0f;
                uint32_t airborne = 0;
                uint32_t longest = 0;
                while (frame <= 89.0f) {
                    const auto f = static_cast<uint32_t>(frame);
                    const bool anyDown =
                        ankle(f, 0).second < rest + 3.0f || ankle(f, 1).second < rest + 3.0f;
                    airborne = anyDown ? 0 : airborne + 1;
                    longest = std::max(longest, airborne);
                    frame += longjump::takeOffRate(frame, false, 0.0f);
                }
                EXPECT_LE(longest, 15u);
                const auto [z, y] = ankle(89, 0);
                EXPECT_NEAR(y, rest, 0.5f);
                EXPECT_NEAR(z - rule(89.0f) - m.carried[89], 50.0f, 0.5f);
                EXPECT_NEAR(m.carried[89], longjump::TAKE_OFF_END_CM, 1e-3f);
            }
            if (c.action == 43) {
                const auto [z, y] = ankle(0, 0);
                EXPECT_NEAR(y, rest, 0.5f);
                EXPECT_NEAR(z, 50.0f, 0.5f);
            }
        }
    }
}
