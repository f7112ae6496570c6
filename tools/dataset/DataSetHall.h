// The indoor hall the boxing ring and the lifting platform stand in, as stage quads: a floor,
// stands rising on all four sides behind the stage and the walls behind them; and the crowd
// that sits on those stands (rows of upright figure strips, one texture, which the crowd object
// swaps between its two frames). Boxing's crowd model serves the lifting hall as well, so both
// halls share these measures. Centimetres, the stage centred at the origin, its top at y = 0.
// Header only; plain data for the builder.
#pragma once

#include "tools/dataset/DataSetLongJump.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace zqds::hall {

using V = std::array<float, 3>;

// The stands: from NEAR to FAR from the centre on every side, their foot at FOOT and their top
// at TOP; the walls behind them up to WALL_TOP; the floor out to EXTENT.
constexpr float NEAR = 1800.0f;
constexpr float FAR = 2800.0f;
constexpr float FOOT = 60.0f;
constexpr float TOP = 1000.0f;
constexpr float WALL_TOP = 1900.0f;
constexpr float EXTENT = 3000.0f;
// The crowd: rows of figures 160 high, two figures (one texture) every 120 along a row.
constexpr uint32_t CROWD_ROWS = 5;
constexpr float FIGURE_HEIGHT = 160.0f;
constexpr float FIGURE_PAIR_WIDTH = 120.0f;

// A level rectangle at height y, its texture repeated `repeat` times each way.
inline StageQuad flat(const uint32_t row, const float x0, const float z0, const float x1,
                      const float z1, const float y, const float repeat = 1.0f) {
    return {row, V{x0, y, z1}, V{x1, y, z1}, V{x1, y, z0}, V{x0, y, z0}, repeat, repeat};
}

// An upright box from (x0, y0, z0) to (x1, y1, z1): four sides and the top.
inline void box(std::vector<StageQuad>& q, const uint32_t row, const float x0, const float y0,
                const float z0, const float x1, const float y1, const float z1) {
    q.push_back({row, V{x0, y0, z1}, V{x1, y0, z1}, V{x1, y1, z1}, V{x0, y1, z1}, 1.0f, 1.0f});
    q.push_back({row, V{x1, y0, z0}, V{x0, y0, z0}, V{x0, y1, z0}, V{x1, y1, z0}, 1.0f, 1.0f});
    q.push_back({row, V{x0, y0, z0}, V{x0, y0, z1}, V{x0, y1, z1}, V{x0, y1, z0}, 1.0f, 1.0f});
    q.push_back({row, V{x1, y0, z1}, V{x1, y0, z0}, V{x1, y1, z0}, V{x1, y1, z1}, 1.0f, 1.0f});
    q.push_back(flat(row, x0, z0, x1, z1, y1));
}

// The quad a-b-c-d turned by k quarter turns about the vertical axis.
inline StageQuad turned(const StageQuad& in, const uint32_t k) {
    StageQuad out = in;
    for (V* const p : {&out.a, &out.b, &out.c, &out.d}) {
        for (uint32_t i = 0; i < k % 4; ++i) {
            *p = V{-(*p)[2], (*p)[1], (*p)[0]};
        }
    }
    return out;
}

// The hall's floor at floorY, the stands (their risers from the floor) and the walls.
inline void addHall(std::vector<StageQuad>& q, const uint32_t floorTexture,
                    const uint32_t standsTexture, const uint32_t wallTexture, const float floorY) {
    q.push_back(flat(floorTexture, -EXTENT, -EXTENT, EXTENT, EXTENT, floorY, 24.0f));
    for (uint32_t k = 0; k < 4; ++k) {
        // The side at z = -NEAR .. -FAR, turned round the hall.
        const StageQuad slope{standsTexture,
                              V{-FAR, FOOT, -NEAR},
                              V{FAR, FOOT, -NEAR},
                              V{FAR, TOP, -FAR},
                              V{-FAR, TOP, -FAR},
                              24.0f,
                              8.0f};
        const StageQuad riser{wallTexture,
                              V{-FAR, floorY, -NEAR},
                              V{FAR, floorY, -NEAR},
                              V{FAR, FOOT, -NEAR},
                              V{-FAR, FOOT, -NEAR},
                              12.0f,
                              1.0f};
        const StageQuad wall{wallTexture,
                             V{-EXTENT, floorY, -FAR - 10.0f},
                             V{EXTENT, floorY, -FAR - 10.0f},
                             V{EXTENT, WALL_TOP, -FAR - 10.0f},
                             V{-EXTENT, WALL_TOP, -FAR - 10.0f},
                             8.0f,
                             2.0f};
        q.push_back(turned(slope, k));
        q.push_back(turned(riser, k));
        q.push_back(turned(wall, k));
    }
}

// Rows of figures on the four stands, facing the stage.
inline std::vector<StageQuad> crowd(const uint32_t figuresTexture) {
    std::vector<StageQuad> q;
    for (uint32_t r = 0; r < CROWD_ROWS; ++r) {
        const float t = (static_cast<float>(r) + 0.5f) / static_cast<float>(CROWD_ROWS);
        const float y = FOOT + (TOP - FOOT) * t;
        const float z = -(NEAR + (FAR - NEAR) * t) + 20.0f;
        // Each row reaches no further than the stand it sits on, so the corners stay tidy.
        const float half = std::min(FAR, -z);
        const StageQuad row{figuresTexture,
                            V{-half, y, z},
                            V{half, y, z},
                            V{half, y + FIGURE_HEIGHT, z},
                            V{-half, y + FIGURE_HEIGHT, z},
                            2.0f * half / FIGURE_PAIR_WIDTH,
                            1.0f};
        for (uint32_t k = 0; k < 4; ++k) {
            q.push_back(turned(row, k));
        }
    }
    return q;
}

} // namespace zqds::hall
