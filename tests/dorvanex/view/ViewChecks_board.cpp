// The board check of ViewChecks: a results board stands over the screen as whole rows, and no
// layout art under it shows in the gaps between them (a mark of the split screen peeking out
// between the players' rows). A board's rows are the wide plates of the results layout's sheet;
// its own figures and units lie inside them.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zqtest {

namespace {

// A plate of the results sheet at least this wide (pixels) is a board's row.
constexpr float BOARD_ROW_MIN_WIDTH = 300.0f;
// The grid (pixels) on which a piece of art inside the board's box is looked for outside its
// rows.
constexpr float BOARD_STEP = 2.0f;

bool isBoardArt(const ViewPolygon& p) {
    return p.textureRow == static_cast<int32_t>(manifest_row::RESULT_SHEETS) ||
           p.textureRow == static_cast<int32_t>(manifest_row::RESULT_GLYPHS);
}

bool isBoardRow(const ViewPolygon& p) {
    return p.textureRow == static_cast<int32_t>(manifest_row::RESULT_SHEETS) &&
           p.right - p.left >= BOARD_ROW_MIN_WIDTH;
}

} // namespace

void ViewChecks::checkBoard(const ViewFrame& frame) {
    std::vector<const ViewPolygon*> rows;
    for (const ViewPolygon& p : frame.polygons) {
        if (isBoardRow(p)) {
            rows.push_back(&p);
        }
    }
    if (rows.size() < 2) {
        return;
    }
    float left = rows[0]->left, top = rows[0]->top, right = rows[0]->right,
          bottom = rows[0]->bottom;
    for (const ViewPolygon* const r : rows) {
        left = std::min(left, r->left);
        top = std::min(top, r->top);
        right = std::max(right, r->right);
        bottom = std::max(bottom, r->bottom);
    }
    const auto inRow = [&rows](const float x, const float y) {
        return std::any_of(rows.begin(), rows.end(), [x, y](const ViewPolygon* const r) {
            return x >= r->left && x <= r->right && y >= r->top && y <= r->bottom;
        });
    };
    for (const ViewPolygon& p : frame.polygons) {
        if (isBoardArt(p)) {
            continue;
        }
        const float x0 = std::max(p.left, left), x1 = std::min(p.right, right);
        const float y0 = std::max(p.top, top), y1 = std::min(p.bottom, bottom);
        bool shows = false;
        for (float y = y0 + BOARD_STEP / 2.0f; y < y1 && !shows; y += BOARD_STEP) {
            for (float x = x0 + BOARD_STEP / 2.0f; x < x1 && !shows; x += BOARD_STEP) {
                shows = !inRow(x, y);
            }
        }
        if (!shows) {
            continue;
        }
        char at[96];
        std::snprintf(at, sizeof at, "(%.0f, %.0f)-(%.0f, %.0f)", static_cast<double>(p.left),
                      static_cast<double>(p.top), static_cast<double>(p.right),
                      static_cast<double>(p.bottom));
        const std::string what =
            (p.text.empty() ? std::string("layout art") : p.text) + " at " + at;
        note("board", what, frame.frame,
             [&what] { return what + " shows between a board's rows"; });
    }
}

} // namespace zqtest
