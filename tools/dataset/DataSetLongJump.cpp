#include "tools/dataset/DataSetLongJump.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetPaintedLine.h"
#include "tools/model/ZqModelWriter.h"

#include <cmath>
#include <stdexcept>

namespace zqds {

namespace {

// 16 ms frames for 90 s, the generator seeded by the event.
constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t LENGTH_MS = 90000;
constexpr uint32_t SEED = 1002;
// Buttons 0 and 2 tapped in turn every other frame (the run-up at full speed; a tap also closes
// the introduction, the rank board and each result wait).
constexpr uint32_t TAP_PERIOD_MS = 2 * FRAME_MS;
// The jump button every 400 ms: the take-off window at full speed lasts about 950 ms, so one
// press always falls inside it, early enough to be taken before the window closes.
constexpr uint32_t JUMP_PERIOD_MS = 400;

// Rows: the track texture of the stadium, the sand, the mark and the footprint.
using namespace manifest_row::art::stadium;
using namespace manifest_row::art::long_jump;

// The runway from the start towards -x; the board beyond the point where the run-up passes
// 3750 cm after the 340 cm start step, where a landing mark stands its result beyond it; the
// pit from 1 m beyond the board, its lines a metre apart, to 13 m.
constexpr float RUNWAY_Z = -4500.0f;
constexpr float RUNWAY_HALF_WIDTH = 61.0f;
constexpr float RUNWAY_START_X = 2700.0f;
constexpr float BOARD_X = 2650.0f - 340.0f - 3750.0f - longjump::BOARD_BEYOND_TAKE_OFF_CM;
constexpr float BOARD_HALF_DEPTH = 10.0f;
constexpr float PIT_NEAR_M = 1.0f;
constexpr float PIT_FAR_M = 13.0f;
constexpr float PIT_HALF_WIDTH = 150.0f;
constexpr float LINE = 5.0f;
constexpr float RUNWAY_Y = 1.0f, PIT_Y = 1.5f, MARKING_Y = 2.0f;

constexpr RowColour COLOURS[] = {
    {TEX_SAND, 222, 196, 140}, {TEX_LANDING_MARK, 96, 70, 40}, {TEX_FOOTPRINT, 70, 50, 30}};

StageQuad flat(const uint32_t row, const float x0, const float z0, const float x1, const float z1,
               const float y, const float repeat = 1.0f) {
    return {row, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, repeat, repeat};
}

// A flat ellipse at height y (radii along x and z), drawn from both sides, as an OBJ mesh.
std::string ellipse(const float rx, const float rz, const float y) {
    constexpr uint32_t N = 16;
    std::string obj = "v 0 " + std::to_string(y) + " 0\n";
    for (uint32_t i = 0; i < N; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / N;
        obj += "v " + std::to_string(rx * std::cos(a)) + " " + std::to_string(y) + " " +
               std::to_string(rz * std::sin(a)) + "\n";
    }
    obj += "vt 0.5 0.5\nvn 0 1 0\n";
    for (uint32_t i = 0; i < N; ++i) {
        const std::string c = std::to_string(2 + i) + "/1/1";
        const std::string n = std::to_string(2 + (i + 1) % N) + "/1/1";
        obj += "f 1/1/1 " + n + " " + c + "\nf 1/1/1 " + c + " " + n + "\n";
    }
    return obj;
}

std::vector<uint8_t> ellipseModel(const uint32_t textureRow, const float rx, const float rz,
                                  const float y) {
    zq_model_writer::Model model;
    std::string error;
    if (!zq_model_writer::fromObj(ellipse(rx, rz, y),
                                  part::narrow(getResourceEntry(textureRow).name), model, error)) {
        throw std::runtime_error("long jump model: " + error);
    }
    return zq_model_writer::write(model);
}

} // namespace

std::vector<StageQuad> makeLongJumpRunway() {
    std::vector<StageQuad> q;
    const float z0 = RUNWAY_Z - RUNWAY_HALF_WIDTH;
    const float z1 = RUNWAY_Z + RUNWAY_HALF_WIDTH;
    const float near = BOARD_X - 100.0f * PIT_NEAR_M;
    const float far = BOARD_X - 100.0f * PIT_FAR_M;
    // The runway runs on past the board up to the sand: no strip of grass between them.
    q.push_back(flat(TEX_TRACK, near, z0, RUNWAY_START_X, z1, RUNWAY_Y, 8.0f));
    q.push_back(flat(TEX_SAND, far, RUNWAY_Z - PIT_HALF_WIDTH, near, RUNWAY_Z + PIT_HALF_WIDTH,
                     PIT_Y, 4.0f));
    // The markings as painted lines: the runway's edges, the board and the pit's metre lines.
    for (const float z : {z0, z1}) {
        addPaintedLine({{near, MARKING_Y, z}, {RUNWAY_START_X, MARKING_Y, z}}, LINE, q);
    }
    addPaintedLine({{BOARD_X, MARKING_Y, z0}, {BOARD_X, MARKING_Y, z1}}, 2.0f * BOARD_HALF_DEPTH,
                   q);
    for (float m = PIT_NEAR_M; m <= PIT_FAR_M; m += 1.0f) {
        const float x = BOARD_X - 100.0f * m;
        addPaintedLine(
            {{x, MARKING_Y, RUNWAY_Z - PIT_HALF_WIDTH}, {x, MARKING_Y, RUNWAY_Z + PIT_HALF_WIDTH}},
            LINE, q);
    }
    return q;
}

std::vector<uint8_t> makeLongJumpModel(const uint32_t row) {
    // The mark: a dent 60 x 40 cm; the footprint 30 x 12 cm, lifted above the runway.
    if (row == LANDING_MARK) {
        return ellipseModel(TEX_LANDING_MARK, 30.0f, 20.0f, 0.0f);
    }
    if (row == FOOTPRINT) {
        return ellipseModel(TEX_FOOTPRINT, 6.0f, 15.0f, 6.0f);
    }
    return {};
}

std::vector<uint8_t> makeLongJumpTexture(const uint32_t row) {
    for (const RowColour& c : COLOURS) {
        if (c.row == row) {
            constexpr uint32_t S = 16;
            std::vector<uint8_t> raw;
            for (uint32_t y = 0; y < S; ++y) {
                raw.push_back(0);
                for (uint32_t x = 0; x < S; ++x) {
                    // A faint grain so that the sand reads as a surface.
                    const int shade = (x * 7 + y * 13) % 5 == 0 ? -14 : 0;
                    raw.insert(raw.end(), {static_cast<uint8_t>(std::max(0, c.r + shade)),
                                           static_cast<uint8_t>(std::max(0, c.g + shade)),
                                           static_cast<uint8_t>(std::max(0, c.b + shade)), 255});
                }
            }
            return encodeRgbaPng(S, S, raw);
        }
    }
    return {};
}

std::string makeLongJumpDemoScript() {
    std::string script = "seed " + std::to_string(SEED) + "\nframes " +
                         std::to_string(LENGTH_MS / FRAME_MS) + "*" + std::to_string(FRAME_MS) +
                         "\nbuttons 0 1 2\n";
    uint32_t button = 0;
    for (uint32_t t = 0; t + TAP_PERIOD_MS < LENGTH_MS; t += TAP_PERIOD_MS) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
                  std::to_string(t + FRAME_MS) + " " + std::to_string(button) + "\n";
        button = 2 - button;
        if (t % JUMP_PERIOD_MS == 0) {
            script +=
                "on " + std::to_string(t) + " 1\noff " + std::to_string(t + FRAME_MS) + " 1\n";
        }
    }
    return script;
}

std::vector<uint8_t> makeLongJumpDemo() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(makeLongJumpDemoScript(), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("long jump demo: " + error);
    }
    return image;
}

} // namespace zqds
