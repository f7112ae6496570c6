// Animations: every skeletal clip of a character is written on the humanoid skeleton by a small
// clip writer of poses keyed on the named bones. The seven common actions are distinct
// motions (a breathing idle that loops; three dejected and three happy moves that end in a
// pose); every other row shows the pose of its action's row of the clip table (run, crouch,
// jump, throw ...) for as long as that row says; the vault's clips show the pole at full size.
// Clips that come out the same (by motion and the figure's size) are written once. Rows of no
// character keep a still one-bone clip, as does the hurdle's. Also the texture animation.
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/anim/ZqAnimWriter.h"
#include "tools/dataset/ClipGait.h"
#include "tools/dataset/ClipMotion.h"
#include "tools/dataset/ClipTable.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetFigure.h"
#include "zq/math/ZqNumeric.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

namespace zqds::part {

namespace {

using namespace figure;

constexpr float DEG = ZQ_PI / 180.0f;

enum MOTION : uint32_t {
    STAND = 0,
    VAULT,
    BASE,
    DEPRESSED_1,
    DEPRESSED_2,
    DEPRESSED_3,
    HAPPY_1,
    HAPPY_2,
    HAPPY_3,
};

const Motion& motion(const MOTION m) {
    static const std::map<MOTION, Motion> motions = [] {
        std::map<MOTION, Motion> t;
        t[STAND] = {60, 1, {{0, 0, {}}}};
        t[VAULT] = {60, 1, {{0, 0, {{RIGHT_ARM, -35, 0, 0}, {RIGHT_FORE_ARM, -30, 0, 0}}}}};
        t[BASE] = poseMotion(ClipPose::STAND, 60, true);
        t[DEPRESSED_1] = poseMotion(ClipPose::DEJECT, 90, false);
        const std::vector<Turn> knees = join(
            join({{SPINE, 25, 0, 0}, {CHEST, 20, 0, 0}, {HEAD, -25, 0, 0}}, legs(-35, 50, -15)),
            arms(-25, 8, -20, 0));
        t[DEPRESSED_2] = {90, 0, {{0, 0, {}}, {60, -12, knees}, {89, -12, knees}}};
        const std::vector<Turn> crouch = join(
            join({{SPINE, 25, 0, 0}, {CHEST, 10, 0, 0}, {HEAD, 15, 0, 0}}, legs(-100, 125, -25)),
            arms(0, 150, 0, 75));
        t[DEPRESSED_3] = {90, 0, {{0, 0, {}}, {60, -48, crouch}, {89, -48, crouch}}};
        t[HAPPY_1] = poseMotion(ClipPose::CHEER, 90, false);
        const auto pump = [](const float arm, const float fore) {
            return std::vector<Turn>{{RIGHT_ARM, -20, 0, -arm},
                                     {RIGHT_FORE_ARM, 0, 0, -fore},
                                     {LEFT_ARM, 0, 0, 8},
                                     {CHEST, 0, -10, 0}};
        };
        t[HAPPY_2] = {90,
                      0,
                      {{0, 0, {}},
                       {30, 0, pump(145, 35)},
                       {42, -3, pump(115, 80)},
                       {55, 0, pump(150, 30)},
                       {89, 0, pump(150, 30)}}};
        const auto wave = [](const float fore) {
            return std::vector<Turn>{{RIGHT_ARM, 0, 0, -160}, {RIGHT_FORE_ARM, 0, 0, fore}};
        };
        t[HAPPY_3] = {90,
                      0,
                      {{0, 0, {}},
                       {30, 0, wave(0)},
                       {45, 0, wave(25)},
                       {60, 0, wave(-25)},
                       {75, 0, wave(25)},
                       {89, 0, wave(0)}}};
        return t;
    }();
    return motions.at(m);
}

// Rotation about x, then y, then z, as a quaternion (x, y, z, w).
void quat(const float ax, const float ay, const float az, float q[4]) {
    const float cx = std::cos(ax / 2), sx = std::sin(ax / 2);
    const float cy = std::cos(ay / 2), sy = std::sin(ay / 2);
    const float cz = std::cos(az / 2), sz = std::sin(az / 2);
    // q = qz * qy * qx: x first.
    q[0] = sx * cy * cz - cx * sy * sz;
    q[1] = cx * sy * cz + sx * cy * sz;
    q[2] = cx * cy * sz - sx * sy * cz;
    q[3] = cx * cy * cz + sx * sy * sz;
}

// One key of the hips' track: its frame, how far they sink or rise and lean forward.
struct HipsKey {
    uint16_t frame;
    float lift;
    float forward;
};

// The hips' keys: one at every pose, and one where a carry starts and where it ends, taken
// between the poses about it, so that the carry runs evenly over exactly its frames.
std::vector<HipsKey> hipsKeys(const Motion& m) {
    std::vector<HipsKey> keys;
    for (const Pose& p : m.poses) {
        keys.push_back({p.frame, p.lift, p.forward});
    }
    if (m.carry == 0.0f || m.poses.empty()) {
        return keys;
    }
    for (const uint16_t f : {m.carryFrom, m.carryTo}) {
        const auto next = std::find_if(m.poses.begin(), m.poses.end(),
                                       [f](const Pose& p) { return p.frame >= f; });
        if (next != m.poses.end() && next->frame == f) {
            continue;
        }
        if (next == m.poses.begin() || next == m.poses.end()) {
            const Pose& p = next == m.poses.end() ? m.poses.back() : m.poses.front();
            keys.push_back({f, p.lift, p.forward});
            continue;
        }
        const Pose& a = *(next - 1);
        const float t = static_cast<float>(f - a.frame) / static_cast<float>(next->frame - a.frame);
        keys.push_back(
            {f, a.lift + (next->lift - a.lift) * t, a.forward + (next->forward - a.forward) * t});
    }
    std::sort(keys.begin(), keys.end(),
              [](const HipsKey& a, const HipsKey& b) { return a.frame < b.frame; });
    return keys;
}

// A clip of the motion; the pole is shown at full size or folded away into the hand.
std::vector<uint8_t> writeMotion(const Motion& m, const bool female, const bool pole) {
    zq_anim_writer::Animation a;
    a.frameCount = m.frames;
    a.loopMode = m.loop;
    a.fps = 60;
    for (uint32_t b = 0; b < NR_BONES; ++b) {
        a.parents.push_back(static_cast<int8_t>(boneParent(b)));
    }
    std::vector<uint16_t> frames;
    for (const Pose& p : m.poses) {
        frames.push_back(p.frame);
    }
    const float size = sizeOf(female);
    for (uint32_t b = 0; b < NR_BONES; ++b) {
        zq_anim_writer::Track rot;
        rot.type = 1;
        rot.bone = static_cast<int8_t>(b);
        rot.frames = frames;
        bool turns = false;
        for (const Pose& p : m.poses) {
            float e[3] = {0, 0, 0};
            for (const Turn& t : p.turns) {
                if (t.bone == b) {
                    e[0] += t.x * DEG;
                    e[1] += t.y * DEG;
                    e[2] += t.z * DEG;
                    turns = true;
                }
            }
            float q[4];
            quat(e[0], e[1], e[2], q);
            rot.values.insert(rot.values.end(), q, q + 4);
        }
        if (turns) {
            a.tracks.push_back(rot);
        }
        // Every bone keeps its offset from its parent; the hips also sink and rise.
        const V3 o = localOffset(b, female);
        zq_anim_writer::Track trans;
        trans.type = 29;
        trans.bone = static_cast<int8_t>(b);
        if (b == HIPS) {
            const float last =
                m.poses.empty() ? 1.0f : std::max(1.0f, static_cast<float>(m.poses.back().frame));
            for (const HipsKey& k : hipsKeys(m)) {
                const float share = static_cast<float>(k.frame) / last;
                const float carried =
                    k.frame < m.carried.size() ? m.carried[k.frame]
                    : m.carry == 0.0f
                        ? 0.0f
                        : m.carry * std::clamp(static_cast<float>(k.frame - m.carryFrom) /
                                                   static_cast<float>(m.carryTo - m.carryFrom),
                                               0.0f, 1.0f);
                trans.frames.push_back(k.frame);
                trans.values.insert(trans.values.end(),
                                    {o.x + m.travelX * share, o.y + k.lift * size,
                                     o.z + m.travelZ * share + k.forward * size + carried});
            }
        } else {
            trans.frames = {0};
            trans.values = {o.x, o.y, o.z};
        }
        a.tracks.push_back(trans);
        // Outside the vault the pole is folded away into the hand.
        if (b >= POLE_0) {
            const float s = pole ? 1.0f : 0.0f;
            zq_anim_writer::Track scale;
            scale.type = 10;
            scale.bone = static_cast<int8_t>(b);
            scale.frames = {0};
            scale.values = {s, s, s, 1.0f};
            a.tracks.push_back(scale);
        }
    }
    return zq_anim_writer::write(a);
}

MOTION motionOfName(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Named {
        const char* part;
        MOTION motion;
    };
    // The vault's base pose is also the long jump's idle (it plays it while the rank board
    // shows and between attempts): it keeps the pole folded away, or the long jumper would
    // stand holding a pole that runs out of the picture. The first part that matches names
    // the motion.
    constexpr Named NAMED[] = {
        {"vaultbase", STAND},
        {"commonbase", BASE},
        {"commondepressed01", DEPRESSED_1},
        {"commondepressed02", DEPRESSED_2},
        {"commondepressed03", DEPRESSED_3},
        {"commonhappy01", HAPPY_1},
        {"commonhappy02", HAPPY_2},
        {"commonhappy03", HAPPY_3},
        {"vault", VAULT},
        {"vm", VAULT},
    };
    for (const Named& n : NAMED) {
        if (name.find(n.part) != std::string::npos) {
            return n.motion;
        }
    }
    return STAND;
}

// The still one-bone clip of rows that belong to no character.
std::vector<uint8_t> stillClip() {
    zq_anim_writer::Animation a;
    a.frameCount = 2;
    a.parents = {-1};
    // The key-frame sets refuse an animation without tracks: the root stands still.
    zq_anim_writer::Track t;
    t.type = 29;
    t.bone = 0;
    t.values = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    a.tracks.push_back(t);
    return zq_anim_writer::write(a);
}

} // namespace

std::vector<uint8_t> makeAnimation(const uint32_t row) {
    const int32_t character = characterOfRow(row);
    if (character < 0) {
        static const std::vector<uint8_t> still = stillClip();
        return still;
    }
    const MOTION named = motionOfName(narrow(getResourceEntry(row).name));
    const bool female = isFemale(character);
    // The common motions are keyed to their own length, which the table repeats; every other
    // clip shows its action's pose for as long and looping as the action's row says, the
    // vault's with the pole out and held in the right hand.
    const bool pole = named == VAULT;
    const ClipRow* const clip =
        named == STAND || pole ? findClip(findActionOfAnimationRow(row)) : nullptr;
    Motion m = motion(named);
    if (clip != nullptr && hasGait(*clip)) {
        m = gaitMotion(*clip, female);
    } else if (clip != nullptr) {
        m = poseMotion(clip->pose, clip->frames, clip->looped);
        m.travelX = clip->travelX;
        m.travelZ = clip->travelZ;
        m.carry = clip->carry;
        m.carryFrom = clip->carryFrom;
        m.carryTo = clip->carryTo;
        if (pole) {
            for (Pose& p : m.poses) {
                p.turns = join(p.turns, motion(VAULT).poses[0].turns);
            }
        }
    }
    using Key = std::tuple<MOTION, ClipPose, bool, int16_t, uint8_t, float, float, float, float>;
    static std::map<Key, std::vector<uint8_t>> written;
    const Key key{named,
                  clip != nullptr ? clip->pose : ClipPose::STAND,
                  female,
                  m.frames,
                  m.loop,
                  m.travelX,
                  m.travelZ,
                  m.carry,
                  clip != nullptr ? clip->stride : 0.0f};
    auto it = written.find(key);
    if (it == written.end()) {
        it = written.emplace(key, writeMotion(m, female, pole)).first;
    }
    return it->second;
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
