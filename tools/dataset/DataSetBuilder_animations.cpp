// Animations and cameras: a still skeleton as long as the clip table says, a texture animation
// and a still camera.
#include "tools/anim/ZqAnimWriter.h"
#include "tools/dataset/ClipTable.h"
#include "tools/dataset/DataSetBuilder_parts.h"

namespace zqds::part {

namespace {
// Animation rows no action plays.
constexpr uint32_t OTHER_FRAMES = 2;
} // namespace

std::vector<uint8_t> makeAnimation(const uint32_t row) {
    zq_anim_writer::Animation a;
    const ClipRow* const clip = findClip(findActionOfAnimationRow(row));
    a.frameCount = static_cast<int16_t>(clip != nullptr ? clip->frames : OTHER_FRAMES);
    a.parents = {-1};
    // The key-frame sets refuse an animation without tracks: the root stands still.
    zq_anim_writer::Track t;
    t.type = 29;
    t.bone = 0;
    t.values = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    a.tracks.push_back(t);
    return zq_anim_writer::write(a);
}

std::vector<uint8_t> makeTextureAnimation() {
    zq_anim_writer::TextureAnimation a;
    a.frameCount = 2;
    a.materials = {"default"};
    zq_anim_writer::TextureTrack t;
    t.values = {0.0f, 0.5f};
    a.tracks.push_back(t);
    return zq_anim_writer::write(a);
}

} // namespace zqds::part
