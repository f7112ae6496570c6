// The frames of every change of chapter in a front-end run, judged as they come: from the frame a
// new chapter is made until it has run a few frames, none may show the bare menu background (a
// menu chapter still loading draws nothing over the background, so such a frame must be covered
// or show the ground the screen before left), and no band down a side of the screen may show in
// one frame only.
// Only those frames are drawn, so a run with drawing off stays cheap. ZQ_CHANGE_FRAMES set
// writes every judged frame to the tests' output folder.
#pragma once

#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/screens/ScreenRows.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace zqtest::front_end {

// The chapters over which the background task draws its ground and bands.
inline bool drawsMenuBackground(const int32_t chapter) {
    return chapter >= MODE && chapter < GAME_OVER;
}

// The background holds the ground a screen left on (its once-played leave layers): the frames
// of the next chapter's loading continue the screen just left rather than showing a bare one.
inline bool backgroundHoldsALeavingGround() {
    const CDldElement* const side = getBackGround().getSide(1);
    const CDldLayer* const layer = side != nullptr ? side->getLayer() : nullptr;
    if (layer == nullptr) {
        return false;
    }
    namespace bg = background_layer;
    for (const uint32_t leave : {bg::MODE_LEAVE, bg::CHARACTER_VS, bg::CHARACTER_LEAVE,
                                 bg::UPLOAD_LEAVE, bg::CONTINUE_LEAVE}) {
        if (layer->getIndex() == leave) {
            return true;
        }
    }
    return false;
}

// Columns within 40 pixels of either side where the level over the middle half of the rows
// steps by more than 10 across four pixels: the inner edge of a band down that side.
inline std::vector<uint32_t> bandEdges(const zqtest::Image& image) {
    std::vector<uint32_t> edges;
    if (image.width < 96 || image.height < 4) {
        return edges;
    }
    const auto level = [&image](const uint32_t x) {
        uint64_t sum = 0;
        for (uint32_t y = image.height / 4; y < image.height * 3 / 4; y += 2) {
            const uint32_t p = image.at(x, y);
            sum += ((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu);
        }
        return static_cast<int32_t>(sum / 3 / (image.height / 4));
    };
    constexpr uint32_t NEAR = 40;
    constexpr int32_t STEP = 10;
    for (uint32_t x = 2; x + 2 < image.width; ++x) {
        if (x >= NEAR && x + NEAR < image.width) {
            continue;
        }
        if (std::abs(level(x + 2) - level(x - 2)) > STEP) {
            edges.push_back(x);
        }
    }
    return edges;
}

class ChangeWatch {
public:
    // Frames pictured once the new chapter runs.
    static constexpr uint32_t FRAMES_AFTER_START = 6;

    explicit ChangeWatch(GameRun& run) : m_run(run) {
        run.everyFrame([this] { onFrame(); });
    }
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // What was wrong, one line a fault; empty when every change was clean.
    const std::vector<std::string>& faults() const { return m_faults; }
    // The frames judged and the changes seen, so that a run is known to have watched some.
    uint32_t framesJudged() const { return m_judged; }
    uint32_t changesSeen() const { return m_changes; }

private:
    struct Seen {
        uint32_t frame = 0;
        int32_t chapter = -1;
        bool bare = false;
        std::vector<uint32_t> edges;
    };

    static bool near(const std::vector<uint32_t>& edges, const uint32_t x) {
        for (const uint32_t e : edges) {
            if (e + 2 >= x && e <= x + 2) {
                return true;
            }
        }
        return false;
    }

    void judge(const Seen& seen) {
        ++m_judged;
        const std::string where = "frame " + std::to_string(seen.frame) + " (chapter " +
                                  std::to_string(seen.chapter) + ")";
        if (seen.bare) {
            m_faults.push_back(where + ": the bare background");
            writePng(outputPath("change_bare_" + std::to_string(seen.frame) + ".png"), m_image);
        }
        if (std::getenv("ZQ_CHANGE_FRAMES") != nullptr) {
            writePng(outputPath("change_" + std::to_string(seen.frame) + ".png"), m_image);
        }
        m_window.push_back(seen);
        if (m_window.size() < 3) {
            return;
        }
        const Seen& a = m_window[m_window.size() - 3];
        const Seen& b = m_window[m_window.size() - 2];
        for (const uint32_t x : b.edges) {
            if (!near(a.edges, x) && !near(seen.edges, x)) {
                m_faults.push_back("frame " + std::to_string(b.frame) + " (chapter " +
                                   std::to_string(b.chapter) + "): a band at column " +
                                   std::to_string(x) + " for one frame");
                break;
            }
        }
        m_window.erase(m_window.begin());
    }

    void onFrame() {
        if (m_pictured) {
            m_pictured = false;
            judge({m_pictureFrame, m_pictureChapter, m_pictureBare, bandEdges(m_image)});
        }
        const int32_t chapter = currentChapter();
        const bool running = runs(chapter);
        if (chapter != m_lastChapter) {
            m_lastChapter = chapter;
            ++m_changes;
            m_after = FRAMES_AFTER_START;
        } else if (!running && chapter < FIRST_EVENT_CHAPTER) {
            // A screen's loading; an event's own loading shows its banner.
            m_after = FRAMES_AFTER_START;
        } else if (m_after > 0) {
            --m_after;
        } else {
            m_window.clear();
            return;
        }
        m_pictured = true;
        m_pictureFrame = m_run.frames();
        m_pictureChapter = chapter;
        // A menu chapter that does not draw yet shows the background, unless a cover hides it
        // or the background holds the ground of the screen just left.
        m_pictureBare = !running && drawsMenuBackground(chapter) && !CGameFade::isFadedOut() &&
                        !backgroundHoldsALeavingGround();
        m_run.picture(m_pictureFrame, m_image);
    }

    GameRun& m_run;
    zqtest::Image m_image;
    bool m_pictured = false;
    uint32_t m_pictureFrame = 0;
    int32_t m_pictureChapter = -1;
    bool m_pictureBare = false;
    int32_t m_lastChapter = -1;
    uint32_t m_after = 0;
    uint32_t m_judged = 0;
    uint32_t m_changes = 0;
    std::vector<Seen> m_window;
    std::vector<std::string> m_faults;
};

} // namespace zqtest::front_end
