// The contact sheet of an event (scripts/contact-sheet.sh runs it): the event replayed from its
// attract demo's recorded input, single or battle, the cameras moving in every frame, and one
// picture every half second (30 frames) shrunk into a grid of one PNG, each with its frame
// number and player 1's athlete state under it, so that a person sees a whole event at once.
// Not part of the suite: ZQ_SHEET_EVENT (0..9), ZQ_SHEET_MODE (0 single, 1 battle) and
// ZQ_SHEET_OUT (the PNG's path) choose what it writes; ZQ_SHEET_FROM and ZQ_SHEET_TO keep the
// pictures of those frames only, ZQ_SHEET_SHRINK (default 4) sets how much each shrinks, so
// that a few frames can be looked at whole, and ZQ_SHEET_EVERY (default 30) how many frames
// apart the pictures are, so that a run's strides can be followed frame by frame.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

constexpr uint32_t PERIOD = 30;
constexpr uint32_t SHRINK = 4;
constexpr uint32_t COLUMNS = 8;
constexpr uint32_t LABEL_H = 20;

uint32_t envNumber(const char* const name, const uint32_t fallback) {
    const char* const value = std::getenv(name);
    return value != nullptr && value[0] != 0 ? static_cast<uint32_t>(std::atoi(value)) : fallback;
}

struct Tile {
    uint32_t frame;
    std::string state;
    zqtest::Image picture;
};

} // namespace

TEST(ContactSheet, DISABLED_Write) {
    const uint32_t event = envNumber("ZQ_SHEET_EVENT", 0);
    const auto mode = static_cast<int32_t>(envNumber("ZQ_SHEET_MODE", 0));
    const char* const out = std::getenv("ZQ_SHEET_OUT");
    ASSERT_NE(out, nullptr) << "ZQ_SHEET_OUT names the PNG to write";
    const EventSetup setup = zqtest::demoSetup(event, mode);
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(setup, options);
    std::vector<Tile> tiles;
    std::string state;
    run.reader([&](const CGameDirector& director, EventOutcome&) {
        const CPlayerBase* const p1 = director.getPlayer(0);
        const CPlayerBase* const p2 = mode == 1 ? director.getPlayer(1) : nullptr;
        state = p1 != nullptr ? zqtest::narrow(p1->getStateName()) : "-";
        if (p2 != nullptr) {
            state += " / " + zqtest::narrow(p2->getStateName());
        }
    });
    const uint32_t from = envNumber("ZQ_SHEET_FROM", 0);
    const uint32_t to = envNumber("ZQ_SHEET_TO", UINT32_MAX);
    const uint32_t shrink = std::max(1u, envNumber("ZQ_SHEET_SHRINK", SHRINK));
    run.picturesEvery(std::max(1u, envNumber("ZQ_SHEET_EVERY", PERIOD)),
                      [&](const uint32_t frame, const zqtest::Image& picture) {
                          if (frame >= from && frame <= to) {
                              tiles.push_back({frame, state, picture});
                          }
                      });
    EventOutcome outcome;
    ASSERT_EQ(run.run(outcome), "");
    ASSERT_FALSE(tiles.empty());

    const uint32_t tileW = tiles[0].picture.width / shrink;
    const uint32_t tileH = tiles[0].picture.height / shrink;
    const auto rows = static_cast<uint32_t>((tiles.size() + COLUMNS - 1) / COLUMNS);
    zqds::Canvas sheet(COLUMNS * tileW, rows * (tileH + LABEL_H), 0xFF202020u);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        const auto x0 = static_cast<int32_t>(i % COLUMNS * tileW);
        const auto y0 = static_cast<int32_t>(i / COLUMNS * (tileH + LABEL_H));
        for (uint32_t y = 0; y < tileH && y * shrink < t.picture.height; ++y) {
            for (uint32_t x = 0; x < tileW && x * shrink < t.picture.width; ++x) {
                sheet.put(x0 + static_cast<int32_t>(x), y0 + static_cast<int32_t>(y),
                          t.picture.at(x * shrink, y * shrink) | 0xFF000000u);
            }
        }
        // The font has no underscore.
        std::string label = std::to_string(t.frame) + " " + t.state;
        std::replace(label.begin(), label.end(), '_', '-');
        zqds::drawText(sheet, x0 + 2, y0 + static_cast<int32_t>(tileH) + 3, label, 1, 0xFFFFFF);
    }
    zqtest::Image image(sheet.width, sheet.height);
    image.pixels = sheet.pixels;
    ASSERT_TRUE(zqtest::writePng(out, image)) << "cannot write " << out;
}
