/*
 * Builds the fencing event's pieces of the data set: stage quads for the hall, the two touch lamps
 * and the crowd, chosen by manifest row in makeFencingHall; plain colours by texture row; a PNG
 * lamp face; and the attract demo's button recording. The demo starts as a pattern string, which
 * fencingScript expands into a text script. btnw::parse and btnw::build turn that script into a
 * recording image, and addFencingDemo files the image under the demo event's name. Geometry is in
 * centimetres, ground at y = 0, with the piste centred on x = 0.
 */
#include "tools/dataset/DataSetFencing.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetLongJump.h"
#include "tools/dataset/DataSetText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zqds {

namespace {

// Only used to form the demo file's name, giving "Btn/ButtonSave_Game9.btn".
constexpr uint32_t DEMO_EVENT = 9;

// The hall's rows, and its colours by texture row.
using namespace manifest_row::art::fencing_hall;
// findFencingColour looks rows up here, and makeFencingLampFace takes its red and green lamp
// colours from the same entries.
constexpr RowColour COLOURS[] = {
    {TEX_RED, 255, 40, 30},    {TEX_PISTE, 175, 180, 190}, {TEX_LINE, 250, 250, 250},
    {TEX_GREEN, 40, 240, 70},  {TEX_WALL, 45, 60, 100},    {TEX_FLOOR, 150, 105, 65},
    {TEX_METAL, 95, 100, 110}, {TEX_STANDS, 80, 80, 95},
};

// The piste.
constexpr float PISTE_X = 500.0f;
constexpr float PISTE_Z = -400.0f;
constexpr float PISTE_HALF_WIDTH = 75.0f;
constexpr float PISTE_TOP = 150.0f;
// Half a centimetre above the piste top, so the lines draw over it rather than sharing its depth.
constexpr float LINE_Y = PISTE_TOP + 0.5f;
constexpr float LINE_HALF = 3.0f;
// The outer two lines coincide with the piste ends at ±PISTE_X.
constexpr float LINES_X[] = {-500.0f, -210.0f, 0.0f, 210.0f, 500.0f};
// The hall: floor, the back wall, the stands rising behind the piste, the side walls.
constexpr float HALL_X = 3000.0f;
constexpr float HALL_FRONT = 1500.0f;
// The stands slope from their foot here back to STANDS_BACK_Z, rising to STANDS_TOP; the floor
// stops at this foot.
constexpr float STANDS_FOOT_Z = -1300.0f;
constexpr float STANDS_BACK_Z = -2500.0f;
constexpr float STANDS_TOP = 900.0f;
constexpr float WALL_TOP = 1600.0f;
// The touch lamps: above their halves of the piste, behind it.
constexpr float LAMP_INNER_X = 150.0f;
constexpr float LAMP_OUTER_X = 250.0f;
// 230 cm above the piste top (150), so the lamp faces hang clear of the fencers.
constexpr float LAMP_BOTTOM = 380.0f;
constexpr float LAMP_TOP = 450.0f;
constexpr float LAMP_Z = -700.0f;
constexpr float LAMP_POST_HALF = 6.0f;
// The lamps' faces: a dark housing round a light that is brightest in its middle.
constexpr uint32_t LAMP_FACE_W = 64, LAMP_FACE_H = 64, LAMP_RIM = 5;
// The crowd: rows of figures on the stands.
constexpr uint32_t CROWD_ROWS = 4;
constexpr float FIGURE_HEIGHT = 160.0f;
constexpr float FIGURE_WIDTH = 120.0f;

using V = std::array<float, 3>;

// Corners run (x0, z1), (x1, z1), (x1, z0), (x0, z0) at height y, with the texture repeated the
// same number of times both ways.
StageQuad flat(const uint32_t row, const float x0, const float z0, const float x1, const float z1,
               const float y, const float repeat = 1.0f) {
    return {row, V{x0, y, z1}, V{x1, y, z1}, V{x1, y, z0}, V{x0, y, z0}, repeat, repeat};
}

// Upright, facing +z.
StageQuad upright(const uint32_t row, const float x0, const float x1, const float y0,
                  const float y1, const float z, const float repeatU = 1.0f) {
    // Corners run bottom-left, bottom-right, top-right, top-left at depth z; only the horizontal
    // repeat can be set.
    return {row, V{x0, y0, z}, V{x1, y0, z}, V{x1, y1, z}, V{x0, y1, z}, repeatU, 1.0f};
}

std::vector<StageQuad> hall() {
    std::vector<StageQuad> q;
    q.push_back(flat(TEX_FLOOR, -HALL_X, STANDS_FOOT_Z, HALL_X, HALL_FRONT, 0.0f, 30.0f));
    // The piste: its top, front, back and ends.
    const float z0 = PISTE_Z - PISTE_HALF_WIDTH;
    const float z1 = PISTE_Z + PISTE_HALF_WIDTH;
    q.push_back(flat(TEX_PISTE, -PISTE_X, z0, PISTE_X, z1, PISTE_TOP, 4.0f));
    // The piste's two long sides, from the ground to its top, with the metal repeated 8 times over
    // their 1,000 cm.
    q.push_back(upright(TEX_METAL, -PISTE_X, PISTE_X, 0.0f, PISTE_TOP, z1, 8.0f));
    q.push_back(upright(TEX_METAL, -PISTE_X, PISTE_X, 0.0f, PISTE_TOP, z0, 8.0f));
    // The ends lie in x rather than z, so they are written as raw quads instead of through
    // upright.
    for (const float x : {-PISTE_X, PISTE_X}) {
        q.push_back({TEX_METAL, V{x, 0.0f, z0}, V{x, 0.0f, z1}, V{x, PISTE_TOP, z1},
                     V{x, PISTE_TOP, z0}, 1.0f, 1.0f});
    }
    for (const float x : LINES_X) {
        // Each line is 6 cm wide and crosses the full width of the piste.
        q.push_back(flat(TEX_LINE, x - LINE_HALF, z0, x + LINE_HALF, z1, LINE_Y));
    }
    // The stands behind the piste, the walls around the hall.
    q.push_back({TEX_STANDS, V{-HALL_X, 0.0f, STANDS_FOOT_Z}, V{HALL_X, 0.0f, STANDS_FOOT_Z},
                 V{HALL_X, STANDS_TOP, STANDS_BACK_Z}, V{-HALL_X, STANDS_TOP, STANDS_BACK_Z}, 12.0f,
                 6.0f});
    // The back wall sits 10 cm behind the stands' top edge, so the two do not meet in one plane.
    q.push_back(upright(TEX_WALL, -HALL_X, HALL_X, 0.0f, WALL_TOP, STANDS_BACK_Z - 10.0f, 6.0f));
    for (const float x : {-HALL_X, HALL_X}) {
        q.push_back({TEX_WALL, V{x, 0.0f, STANDS_BACK_Z}, V{x, 0.0f, HALL_FRONT},
                     V{x, WALL_TOP, HALL_FRONT}, V{x, WALL_TOP, STANDS_BACK_Z}, 4.0f, 1.0f});
    }
    return q;
}

// A touch light: its face hangs on a rod from the hall's roof behind the piste, so that it reads
// as the scoring lamp it is rather than a square floating over the crowd, and nothing of it
// stands between the fencers, who stay below it.
std::vector<StageQuad> lamp(const uint32_t texture, const float side) {
    // side -1 puts player 1's lamp over x = -150 to -250 and +1 puts player 2's over 150 to 250;
    // min and max keep the corners ordered left to right for both.
    const float x0 = side * LAMP_INNER_X;
    const float x1 = side * LAMP_OUTER_X;
    // mid is ±200, so the 12 cm rod rises from the lamp's top at 450 to WALL_TOP, 1 cm in front of
    // the face.
    const float mid = (x0 + x1) / 2.0f;
    return {upright(texture, std::min(x0, x1), std::max(x0, x1), LAMP_BOTTOM, LAMP_TOP, LAMP_Z),
            upright(TEX_METAL, mid - LAMP_POST_HALF, mid + LAMP_POST_HALF, LAMP_TOP, WALL_TOP,
                    LAMP_Z + 1.0f)};
}

std::vector<StageQuad> crowd() {
    std::vector<StageQuad> q;
    for (uint32_t r = 0; r < CROWD_ROWS; ++r) {
        // t is 0.125, 0.375, 0.625, 0.875, placing each row mid-way up its quarter of the slope;
        // for r = 0, y = 112.5 and z = -1300 - 1200 × 0.125 + 20 = -1430.
        const float t = (static_cast<float>(r) + 0.5f) / static_cast<float>(CROWD_ROWS);
        const float y = STANDS_TOP * t;
        const float z = STANDS_FOOT_Z + (STANDS_BACK_Z - STANDS_FOOT_Z) * t + 20.0f;
        // 2 × 3000 / 120 = 50 figure repeats along each row.
        q.push_back(upright(TEX_STANDS, -HALL_X, HALL_X, y, y + FIGURE_HEIGHT, z,
                            2.0f * HALL_X / FIGURE_WIDTH));
    }
    return q;
}

// Three 16 ms frames.
constexpr uint32_t TAP_MS = 48;
// The parry's second button follows two frames after the first.
constexpr uint32_t PARRY_GAP_MS = 32;

// tap(3000, "0") gives "on 3000 0\noff 3048 0\n".
std::string tap(const uint32_t t, const char* const buttons) {
    return "on " + std::to_string(t) + " " + buttons + "\noff " + std::to_string(t + TAP_MS) + " " +
           buttons + "\n";
}

} // namespace

std::vector<StageQuad> makeFencingHall(const uint32_t row) {
    switch (row) {
    case HALL:
        return hall();
    case LIGHT_P1:
        return lamp(TEX_RED, -1.0f);
    case LIGHT_P2:
        return lamp(TEX_GREEN, 1.0f);
    case CROWD:
        return crowd();
    default:
        return {};
    }
}

bool findFencingColour(const uint32_t row, uint8_t& r, uint8_t& g, uint8_t& b) {
    return findRowColour(COLOURS, row, r, g, b);
}

std::vector<uint8_t> makeFencingLampFace(const uint32_t row) {
    uint8_t r = 0, g = 0, b = 0;
    // Only the red and green rows get a face. The canvas starts as opaque OUTLINE_RGB, which
    // survives as the 5-pixel rim because the loops skip it.
    if ((row != TEX_RED && row != TEX_GREEN) || !findFencingColour(row, r, g, b)) {
        return {};
    }
    Canvas c(LAMP_FACE_W, LAMP_FACE_H, 0xFF000000u | OUTLINE_RGB);
    const float cx = LAMP_FACE_W / 2.0f, cy = LAMP_FACE_H / 2.0f;
    for (uint32_t y = LAMP_RIM; y < LAMP_FACE_H - LAMP_RIM; ++y) {
        for (uint32_t x = LAMP_RIM; x < LAMP_FACE_W - LAMP_RIM; ++x) {
            // dx and dy reach ±1 at the inner edge of the rim. w falls from 1 at the centre to 0
            // at distance 1/1.4 ≈ 0.71, so the outer part is plain lamp colour.
            const float dx = (static_cast<float>(x) + 0.5f - cx) / (cx - LAMP_RIM);
            const float dy = (static_cast<float>(y) + 0.5f - cy) / (cy - LAMP_RIM);
            // White in the middle, the lamp's colour towards the rim.
            const float w = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) * 1.4f);
            const auto mix = [w](const uint8_t v) {
                // Moves a channel towards 255 by w; for the red lamp's green channel of 40, w =
                // 0.5 gives 40 + 215 × 0.5 = 147.
                return static_cast<uint32_t>(static_cast<float>(v) + (255.0f - v) * w);
            };
            c.put(static_cast<int32_t>(x), static_cast<int32_t>(y),
                  0xFF000000u | mix(r) << 16 | mix(g) << 8 | mix(b));
        }
    }
    return canvasPng(c);
}

int32_t fencingCrowdFrame(const uint32_t row) {
    return row == TEX_PEOPLE_1 ? 0 : row == TEX_PEOPLE_2 ? 1 : -1;
}

std::string fencingScript(const uint32_t seed, const uint32_t seconds, const uint32_t startMs,
                          const uint32_t periodMs, const std::string& pattern) {
    // A 120 s script declares 120000 / 16 = 7500 frames, written as "7500*16".
    const uint32_t end = seconds * 1000;
    std::string script = "seed " + std::to_string(seed) + "\nframes " + std::to_string(end / 16) +
                         "*16\nbuttons 0 1 2\n";
    // Without this, a zero period would never advance t, and an empty pattern would take a modulo
    // by zero.
    if (pattern.empty() || periodMs == 0) {
        return script;
    }
    size_t i = 0;
    // Entries stop once t + periodMs reaches end. The pattern index wraps, so "0001p0012" repeats
    // every nine entries.
    for (uint32_t t = startMs; t + periodMs < end; t += periodMs, i = (i + 1) % pattern.size()) {
        switch (pattern[i]) {
        case '0':
            script += tap(t, "0");
            break;
        case '1':
            script += tap(t, "1");
            break;
        case '2':
            script += tap(t, "2");
            break;
        case 'p':
            // The second tap starts 32 ms after the first. Since each tap lasts 48 ms, both
            // buttons are held together for 16 ms.
            script += tap(t, "0") + tap(t + PARRY_GAP_MS, "2");
            break;
        // Any other character, such as '.', leaves its slot empty but still uses up a period.
        default:
            break;
        }
    }
    return script;
}

std::vector<uint8_t> makeFencingDemoRecording() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    // Seed 1009, 120 s, an entry every 350 ms from 3 s on. A failure in either step throws, with
    // the step's message appended.
    if (!btnw::parse(fencingScript(1009, 120, 3000, 350, "0001p0012"), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("fencing demo recording: " + error);
    }
    return image;
}

void addFencingDemo(std::vector<LooseFile>& out) {
    const std::string name = "Btn/ButtonSave_Game" + std::to_string(DEMO_EVENT) + ".btn";
    // An existing entry of that path is overwritten, so the list never holds two demo files.
    for (LooseFile& f : out) {
        if (f.path == name) {
            f.data = makeFencingDemoRecording();
            return;
        }
    }
    out.push_back({name, makeFencingDemoRecording()});
}

} // namespace zqds
