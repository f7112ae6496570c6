#include "tools/dataset/DataSetHurdles.h"

#include "dorvanex/events/track/hurdles/HurdleRules.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/anim/ZqAnimWriter.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetText.h"
#include "tools/model/ZqModelWriter.h"
#include "zq/math/ZqNumeric.h"

#include <cmath>

namespace zqds {

namespace {

using manifest_row::art::hurdle::HURDLE_TEXTURE;
using manifest_row::hurdles::HURDLE_FALL;
using manifest_row::hurdles::HURDLE_MODEL;

// The hurdle: posts 4 cm square at z = +-48, a bar 12 cm deep from 88 to 100 cm.
constexpr float HALF_WIDTH = 48.0f;
constexpr float POST = 2.0f;
constexpr float BAR_BOTTOM = 88.0f;
constexpr float BAR_TOP = 100.0f;
constexpr float BAR_DEPTH = 3.0f;
constexpr int16_t FALL_FRAMES = 45;
constexpr float FALL_DEGREES = -85.0f;

using zq_model_writer::Vertex;

// A box from lo to hi skinned to one palette entry; the texture's u runs along z.
void box(zq_model_writer::Submodel& s, const float lo[3], const float hi[3], const uint8_t bone) {
    struct Face {
        float n[3];
        int corners[4];
    };
    // Corners by bits: x (1), y (2), z (4).
    static constexpr Face FACES[6] = {
        {{1, 0, 0}, {1, 5, 7, 3}},  {{-1, 0, 0}, {4, 0, 2, 6}}, {{0, 1, 0}, {2, 3, 7, 6}},
        {{0, -1, 0}, {0, 4, 5, 1}}, {{0, 0, 1}, {5, 4, 6, 7}},  {{0, 0, -1}, {0, 1, 3, 2}},
    };
    for (const Face& f : FACES) {
        const auto base = static_cast<uint16_t>(s.vertices.size());
        for (const int c : f.corners) {
            Vertex v;
            v.position[0] = (c & 1) != 0 ? hi[0] : lo[0];
            v.position[1] = (c & 2) != 0 ? hi[1] : lo[1];
            v.position[2] = (c & 4) != 0 ? hi[2] : lo[2];
            for (int k = 0; k < 3; ++k) {
                v.normal[k] = f.n[k];
            }
            v.uv[0] = (v.position[2] + HALF_WIDTH) / (2.0f * HALF_WIDTH);
            v.uv[1] = v.position[1] / BAR_TOP;
            v.blendIndices[0] = bone;
            s.vertices.push_back(v);
        }
        for (const int i : {0, 1, 2, 0, 2, 3}) {
            s.indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
}

std::vector<uint8_t> hurdleModel() {
    zq_model_writer::Model m;
    zq_model_writer::Bone base;
    base.name = "base";
    base.boxMin[0] = -60.0f;
    base.boxMin[1] = -10.0f;
    base.boxMin[2] = -60.0f;
    base.boxMax[0] = 110.0f;
    base.boxMax[1] = 110.0f;
    base.boxMax[2] = 60.0f;
    zq_model_writer::Bone bar = base;
    bar.name = "bar";
    bar.parent = 0;
    bar.bind = zq_model_writer::Matrix::translation(0.0f, BAR_BOTTOM, 0.0f);
    m.bones = {base, bar};
    zq_model_writer::Texture texture;
    texture.fileName = part::narrow(getResourceEntry(HURDLE_TEXTURE).name);
    m.textures = {texture};
    zq_model_writer::Material material;
    material.name = "hurdle";
    material.shader = 1;
    material.technique = 1;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 1.0f;
    material.cull = 1.0f;
    m.materials = {material};
    zq_model_writer::Submodel s;
    s.palette = {0, 1};
    s.skinned = true;
    s.stages = {0};
    for (const float z : {-HALF_WIDTH, HALF_WIDTH}) {
        const float lo[3] = {-POST, 0.0f, z - POST};
        const float hi[3] = {POST, BAR_BOTTOM, z + POST};
        box(s, lo, hi, 0);
    }
    const float lo[3] = {-BAR_DEPTH, BAR_BOTTOM, -HALF_WIDTH - POST};
    const float hi[3] = {BAR_DEPTH, BAR_TOP, HALF_WIDTH + POST};
    box(s, lo, hi, 1);
    m.submodels = {s};
    return zq_model_writer::write(m);
}

// The fall: the base turns forward about its foot, the bar follows.
std::vector<uint8_t> hurdleFall() {
    zq_anim_writer::Animation a;
    a.frameCount = FALL_FRAMES;
    a.loopMode = 0;
    a.parents = {-1, 0};
    zq_anim_writer::Track turn;
    turn.type = 1;
    turn.bone = 0;
    turn.frames = {0, 20, static_cast<uint16_t>(FALL_FRAMES - 1)};
    for (const float t : {0.0f, 0.8f, 1.0f}) {
        const float half = FALL_DEGREES * t * ZQ_PI / 180.0f / 2.0f;
        turn.values.insert(turn.values.end(), {0.0f, 0.0f, std::sin(half), std::cos(half)});
    }
    a.tracks.push_back(turn);
    zq_anim_writer::Track root;
    root.type = 29;
    root.bone = 0;
    root.frames = {0};
    root.values = {0.0f, 0.0f, 0.0f};
    a.tracks.push_back(root);
    zq_anim_writer::Track bar;
    bar.type = 29;
    bar.bone = 1;
    bar.frames = {0};
    bar.values = {0.0f, BAR_BOTTOM, 0.0f};
    a.tracks.push_back(bar);
    return zq_anim_writer::write(a);
}

// White with black bands across the bar.
std::vector<uint8_t> hurdleTexture() {
    Canvas c(32, 32, 0xFFFFFFFF);
    for (int32_t x = 0; x < 32; x += 8) {
        c.fill(x, 0, 4, 32, 0xFF202020);
    }
    return canvasPng(c);
}

// The demo's race worked out from the runner's speed model, 16 ms a frame.
constexpr float FRAME_MS = 16.0f;
constexpr float START_CLIP_MS = 20.0f * 1000.0f / 60.0f;
constexpr float RUN_OFF_CLIP_MS = 30.0f * 1000.0f / 60.0f;
constexpr float RUN_CLIP_MS = 41.0f * 1000.0f / 60.0f;
constexpr float RUN_TOP_CLIP_MS = 25.0f * 1000.0f / 60.0f;
constexpr float JUMP_CLIP_MS = 45.0f * 1000.0f / 60.0f;
constexpr float JUMP_TOP_CLIP_MS = 30.0f * 1000.0f / 60.0f;
// The states between the introduction's press and the set take a few frames to hand over.
constexpr unsigned HANDOVER_MS = 5 * 16;
constexpr unsigned FADE_MS = 1000;
constexpr unsigned READY_MS = 3000;
constexpr unsigned RESULT_PRESS_AFTER_FINISH_MS = 9000;

// Units a frame of running at speed v.
float runStep(const float v) {
    using namespace hurdles110;
    const float rate = v >= TOP_SPEED ? clipRate(18.0f, 29.5f, 25.0f, v) : 0.84745765f;
    return v > TOP_SPEED ? rate * FRAME_MS * STRIDE / RUN_TOP_CLIP_MS
                         : clipRate(29.5f, 41.0f, 41.0f, v) * FRAME_MS * STRIDE / RUN_CLIP_MS;
}

// The jump presses (ms after the set) and the finish, for taps every tapMs from startMs.
std::vector<unsigned> demoJumps(const unsigned startMs, const unsigned tapMs, unsigned& finishMs) {
    using namespace hurdles110;
    std::vector<unsigned> presses;
    float t = static_cast<float>(startMs) + START_CLIP_MS;
    float v = TOP_SPEED;
    // The run-off: one stride at its own rate.
    t += RUN_OFF_CLIP_MS / (v / (180.0f / 30.0f));
    float d = STRIDE;
    uint32_t next = 0;
    float nextTap = static_cast<float>(startMs);
    while (d < FINISH && t < 60000.0f) {
        const float hurdle = FIRST_HURDLE + HURDLE_SPACING * static_cast<float>(next);
        // The press goes between two taps (a tap in the same frame would win): at the first
        // gap whose frame finds the hurdle no further than the press distance and a half tap.
        while (nextTap < t) {
            nextTap += static_cast<float>(tapMs);
        }
        float gap = nextTap - static_cast<float>(tapMs) / 2.0f;
        if (gap < t) {
            gap += static_cast<float>(tapMs);
        }
        const bool inGap = gap < t + FRAME_MS;
        if (next < HURDLES_PER_ROW && inGap &&
            hurdle - d <= HURDLES_DEMO_JUMP_AHEAD + v * static_cast<float>(tapMs) / 20.0f) {
            presses.push_back(static_cast<unsigned>(gap));
            // Commanded: on at the same speed to the next stride boundary, then the jump.
            const float takeOff = takeOffPoint(d, false);
            while (d < takeOff) {
                d += runStep(v);
                t += FRAME_MS;
            }
            const float rate = v <= TOP_SPEED ? clipRate(35.0f, 45.0f, 45.0f, v)
                                              : clipRate(25.0f, 35.0f, 30.0f, v);
            t += (v < TOP_SPEED ? JUMP_CLIP_MS : JUMP_TOP_CLIP_MS) / rate;
            d += STRIDE;
            v = std::fmin(v * jumpSpeedFactor(PERFECT), MAX_SPEED);
            ++next;
            continue;
        }
        const bool tap = nextTap < t + FRAME_MS;
        const float a = tap ? HUMAN_TAP : -HUMAN_DRAG * v * v;
        d += runStep(v);
        v = std::fmax(MIN_SPEED, std::fmin(MAX_SPEED, v + a * FRAME_MS / 1000.0f));
        t += FRAME_MS;
    }
    finishMs = static_cast<unsigned>(t);
    return presses;
}

} // namespace

bool isHurdlesRow(const uint32_t row) {
    return row == HURDLE_MODEL || row == HURDLE_FALL || row == HURDLE_TEXTURE;
}

std::vector<uint8_t> makeHurdlesMember(const uint32_t row) {
    switch (row) {
    case HURDLE_MODEL:
        return hurdleModel();
    case HURDLE_FALL:
        return hurdleFall();
    case HURDLE_TEXTURE:
        return hurdleTexture();
    default:
        return {};
    }
}

unsigned hurdlesDemoSetMs() {
    return HURDLES_DEMO_SKIP_MS + FADE_MS + READY_MS + HANDOVER_MS;
}

std::string makeHurdlesDemoScript() {
    std::string script =
        "seed 1001\nframes " + std::to_string(HURDLES_DEMO_LENGTH_MS / 16) + "*16\nbuttons 0 1 2\n";
    script += "on " + std::to_string(HURDLES_DEMO_SKIP_MS) + " 0\noff " +
              std::to_string(HURDLES_DEMO_SKIP_MS + 50) + " 0\n";
    const unsigned set = hurdlesDemoSetMs();
    unsigned finish = 0;
    const std::vector<unsigned> jumps =
        demoJumps(HURDLES_DEMO_START_AFTER_SET_MS, HURDLES_DEMO_TAP_MS, finish);
    // Taps of buttons 0 and 2 in turn from the start to the finish; the jump presses fall
    // between them.
    unsigned i = 0;
    for (unsigned t = HURDLES_DEMO_START_AFTER_SET_MS; t < finish; t += HURDLES_DEMO_TAP_MS) {
        const char* const button = i++ % 2 == 0 ? " 0\n" : " 2\n";
        script += "on " + std::to_string(set + t) + button;
        script += "off " + std::to_string(set + t + 40) + button;
    }
    for (const unsigned t : jumps) {
        script +=
            "on " + std::to_string(set + t) + " 1\noff " + std::to_string(set + t + 32) + " 1\n";
    }
    const unsigned result = set + finish + RESULT_PRESS_AFTER_FINISH_MS;
    script += "on " + std::to_string(result) + " 1\noff " + std::to_string(result + 50) + " 1\n";
    return script;
}

} // namespace zqds
