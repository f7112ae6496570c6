#include "tools/dataset/DataSetJavelin.h"

#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "tools/dataset/DataSetPaintedLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace zqds {

namespace {

// The lines, just over the grass.
constexpr float LINE_Y = 2.0f;
// The throwing arc's half width across the runway (cm), and the arcs' pieces (rad).
constexpr float THROW_ARC_HALF = 200.0f;
constexpr float ARC_PIECE = 0.035f;
constexpr float CENTRE_X = javelin::THROW_LINE_X - JAVELIN_ARC_RADIUS_CM;

// Where the sector's centre puts a point at this radius (cm) and angle off the axis (rad).
std::array<float, 3> around(const float radius, const float angle) {
    return {CENTRE_X + radius * std::cos(angle), LINE_Y, radius * std::sin(angle)};
}

// The field's lines as chains of points: each sector line, the throwing arc and each distance
// arc, the arcs in pieces of ARC_PIECE.
std::vector<std::vector<std::array<float, 3>>> fieldLines() {
    std::vector<std::vector<std::array<float, 3>>> lines;
    const float far = JAVELIN_ARC_RADIUS_CM + JAVELIN_FIELD_M * 100.0f;
    for (const float side : {-1.0f, 1.0f}) {
        lines.push_back({around(JAVELIN_ARC_RADIUS_CM, side * JAVELIN_SECTOR_HALF_ANGLE),
                         around(far, side * JAVELIN_SECTOR_HALF_ANGLE)});
    }
    const auto arc = [&lines](const float radius, const float half) {
        std::vector<std::array<float, 3>> chain;
        const auto pieces = static_cast<uint32_t>(std::ceil(2.0f * half / ARC_PIECE));
        for (uint32_t i = 0; i <= pieces; ++i) {
            chain.push_back(around(radius, -half + 2.0f * half * static_cast<float>(i) /
                                                       static_cast<float>(pieces)));
        }
        lines.push_back(std::move(chain));
    };
    arc(JAVELIN_ARC_RADIUS_CM, std::asin(THROW_ARC_HALF / JAVELIN_ARC_RADIUS_CM));
    for (float m = JAVELIN_MARK_STEP_M; m <= JAVELIN_FIELD_M; m += JAVELIN_MARK_STEP_M) {
        arc(JAVELIN_ARC_RADIUS_CM + m * 100.0f, JAVELIN_SECTOR_HALF_ANGLE);
    }
    return lines;
}

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t LENGTH_MS = 90000;
constexpr uint32_t INTRO_SKIP_MS = 480;
constexpr uint32_t TAPS_FROM_MS = 1504;
// When this recording's angle phases begin (ms from the event's start), as the replay of its
// taps gives them, and how long after that the gauge stands near 45 degrees (the angle rises
// pi/2 in 1400 ms: 44 frames).
constexpr uint32_t ANGLE_PHASE_MS[2] = {10880, 27648};
constexpr uint32_t ANGLE_PRESS_DELAY_MS = 44 * FRAME_MS;

} // namespace

std::vector<StageQuad> makeJavelinField() {
    std::vector<StageQuad> quads;
    for (const std::vector<std::array<float, 3>>& line : fieldLines()) {
        addPaintedLine(line, JAVELIN_LINE_CM, quads);
    }
    return quads;
}

std::vector<std::array<float, 3>> javelinFieldPoints(const float stepCm) {
    std::vector<std::array<float, 3>> points;
    for (const std::vector<std::array<float, 3>>& line : fieldLines()) {
        for (size_t i = 1; i < line.size(); ++i) {
            const std::array<float, 3>& a = line[i - 1];
            const std::array<float, 3>& b = line[i];
            const float length = std::hypot(b[0] - a[0], b[2] - a[2]);
            const auto steps = std::max(1u, static_cast<uint32_t>(std::ceil(length / stepCm)));
            for (uint32_t k = i == 1 ? 0 : 1; k <= steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                points.push_back({a[0] + (b[0] - a[0]) * t, 0.0f, a[2] + (b[2] - a[2]) * t});
            }
        }
    }
    return points;
}

std::string makeJavelinDemoScript() {
    std::set<uint32_t> presses;
    for (const uint32_t phase : ANGLE_PHASE_MS) {
        if (phase != 0) {
            presses.insert(phase + ANGLE_PRESS_DELAY_MS);
        }
    }
    std::string script =
        "seed 1003\nframes " + std::to_string(LENGTH_MS / FRAME_MS) + "*16\nbuttons 0 1 2\n";
    const auto press = [&script](const uint32_t t, const uint32_t button) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
                  std::to_string(t + FRAME_MS) + " " + std::to_string(button) + "\n";
    };
    press(INTRO_SKIP_MS, 0);
    uint32_t tap = 0;
    for (uint32_t t = TAPS_FROM_MS; t + FRAME_MS < LENGTH_MS; t += FRAME_MS) {
        if (presses.count(t) != 0) {
            press(t, 1);
        } else if ((t / FRAME_MS) % 2 == 0 && presses.count(t - FRAME_MS) == 0) {
            press(t, tap);
            tap = 2 - tap;
        }
    }
    return script;
}

} // namespace zqds
