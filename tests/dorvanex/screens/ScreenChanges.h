// The frames of every change of chapter in a front-end run, judged as they come: in the frame of
// a change the background still draws the ground and edge bands of the chapter left, and while a
// menu chapter loads it goes on drawing them over the picture that chapter left; each loading
// frame must be covered (or black), or show that picture unchanged (an event's with its banner
// over it). From the frame before a change until the new chapter has run a few frames, no band
// down a side of the screen may show in one frame only. A change of the background's ground
// while a screen runs is watched the same way, and there the screen's picture may not change
// for one frame only either (a ground taken away for a frame). Other frames of a running screen
// are not judged: a band a screen itself draws for one frame passes unseen.
// Only the front end's frames are drawn (the change's frames each, the others one in
// DRAW_INTERVAL, so that the picture a chapter leaves is one of its last), so a run with drawing
// off stays cheap. A loading frame under the whole cover that shows what the frame before showed
// is not drawn again: the screen holds that picture already. ZQ_CHANGE_FRAMES set writes every
// frame of a change to the tests' output folder.
#pragma once

#include "dorvanex/core/cabinet/CCredit.h"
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

// The chapters whose loading frames show the event's banner over the picture held.
inline bool showsLoadingBanner(const int32_t chapter) {
    return chapter == DEMO || (chapter >= FIRST_EVENT_CHAPTER && chapter <= LAST_EVENT_CHAPTER);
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

// Columns within 40 pixels of either side where the colour over the middle half of the rows
// steps by more than 15 (the channels' steps added) across four pixels: the inner edge of a band
// down that side.
std::vector<uint32_t> bandEdges(const zqtest::Image& image);

// Pixels of two pictures that differ by more than a few levels in a channel.
size_t differingPixels(const zqtest::Image& a, const zqtest::Image& b);

// Black but for the credit line: what a frame shows when nothing but the credit drew in it, as
// under the black cover.
bool isBlank(const zqtest::Image& image);

class ChangeWatch {
public:
    // Frames pictured once the new chapter runs.
    static constexpr uint32_t FRAMES_AFTER_START = 6;

    // Outside a change's frames, one frame in this many is drawn: enough that the picture a
    // chapter leaves on the screen is one of its last, while most frames cost no drawing.
    static constexpr uint32_t DRAW_INTERVAL = 4;

    explicit ChangeWatch(GameRun& run) : m_run(run) {
        run.everyFrame([this] { onFrame(); });
        run.beforeDraw([this] { beforeDraw(); });
    }
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // What was wrong, one line a fault; empty when every change was clean.
    const std::vector<std::string>& faults() const { return m_faults; }
    // The frames judged and the changes seen, so that a run is known to have watched some.
    uint32_t framesJudged() const { return m_judged; }
    uint32_t changesSeen() const { return m_changes; }
    // Loading frames of a menu chapter judged against the picture the chapter before left.
    uint32_t heldFramesJudged() const { return m_heldJudged; }

private:
    struct Seen {
        uint32_t frame = 0;
        int32_t chapter = -1;
        std::vector<uint32_t> edges;
        // In the frames around a change of ground while a screen runs: the picture.
        zqtest::Image picture;
    };

    // What a loading frame shows under the whole cover (a chapter lifts the cover only as it
    // draws itself): the cover's colour and the credit line, the only task drawn above it.
    struct Cover {
        int32_t color = -1;
        bool creditShown = false;
        int32_t status = 0;
        bool freePlay = false;
        std::string credits;
        std::string coins;
        bool operator==(const Cover&) const = default;
    };

    static Cover coverNow() {
        return {CGameFade::getColor(), CCredit::isDisplayShown(), CCredit::getShownStatus(),
                CCredit::isFreePlay(), CCredit::getCreditText(),  CCredit::getCoinText()};
    }

    static bool near(const std::vector<uint32_t>& edges, const uint32_t x) {
        for (const uint32_t e : edges) {
            if (e + 2 >= x && e <= x + 2) {
                return true;
            }
        }
        return false;
    }

    // The chapters watched in every frame, drawn one in DRAW_INTERVAL, so that a recent picture
    // of the chapter is on the screen when a change comes: the front end's own (the demo and
    // the events hand over covered or by a banner). Drawing every frame took the whole plays
    // and the change tests seven tenths more time for the same verdicts.
    static bool watchesEveryFrame(const int32_t chapter) {
        return chapter >= WARNING && chapter < FIRST_EVENT_CHAPTER && chapter != DEMO;
    }

    void fault(const std::string& what) {
        m_faults.push_back(what);
        writePng(outputPath("change_fault_" + std::to_string(m_pictureFrame) + ".png"), m_image);
    }

    // A frame in which a chapter loaded (it drew nothing of its own) shows the cover (or black,
    // as it does when nothing draws), or the picture the chapter before left as it was (an
    // event's with its banner over it): in the frame of the change the background still draws
    // the ground and bands of the chapter left, and over a menu chapter's loading it goes on
    // drawing them, which shows as a band the picture did not have, or as the picture changed.
    void judgeLoading(const int32_t chapter) {
        if (CGameFade::isFadedOut()) {
            return;
        }
        const std::string where = "frame " + std::to_string(m_pictureFrame) + " (chapter " +
                                  std::to_string(chapter) + ", loading)";
        if (drawsMenuBackground(chapter) && !backgroundHoldsALeavingGround()) {
            fault(where + ": the bare background");
        }
        if (m_held.pixels.empty()) {
            return;
        }
        ++m_heldJudged;
        const std::string left =
            " over the picture chapter " + std::to_string(m_heldChapter) + " left";
        const std::vector<uint32_t> held = bandEdges(m_held);
        for (const uint32_t x : bandEdges(m_image)) {
            if (!near(held, x)) {
                fault(where + ": a band at column " + std::to_string(x) + left);
                break;
            }
        }
        if (!showsLoadingBanner(chapter) && !isBlank(m_image) &&
            differingPixels(m_image, m_held) > m_image.pixels.size() / 100) {
            fault(where + ": the background" + left);
        }
    }

    // The change's frames, in threes: no band down a side for one frame only.
    void judgeWindow(const int32_t chapter) {
        ++m_judged;
        if (std::getenv("ZQ_CHANGE_FRAMES") != nullptr) {
            writePng(outputPath("change_" + std::to_string(m_pictureFrame) + ".png"), m_image);
        }
        m_window.push_back({m_pictureFrame, chapter, bandEdges(m_image),
                            m_groundWindow ? m_image : zqtest::Image{}});
        if (m_window.size() < 3) {
            return;
        }
        const Seen& a = m_window[m_window.size() - 3];
        const Seen& b = m_window[m_window.size() - 2];
        const Seen& c = m_window.back();
        if (showsForOneFrame(a.picture, b.picture, c.picture)) {
            m_faults.push_back("frame " + std::to_string(b.frame) + " (chapter " +
                               std::to_string(b.chapter) +
                               "): the background's ground changed for one frame");
        }
        for (const uint32_t x : b.edges) {
            if (!near(a.edges, x) && !near(c.edges, x)) {
                m_faults.push_back("frame " + std::to_string(b.frame) + " (chapter " +
                                   std::to_string(b.chapter) + "): a band at column " +
                                   std::to_string(x) + " for one frame");
                break;
            }
        }
        m_window.erase(m_window.begin());
    }

    // The frame pictured before this one, judged by how it ended: the chapter then current,
    // whether that chapter drew it, and the cover.
    void judgePicture() {
        const int32_t chapter = currentChapter();
        // A chapter that changed within the frame, or was not running when it began, drew
        // nothing of its own in it.
        const bool loading = chapter != m_pictureChapter || !m_pictureRunning;
        if (loading) {
            judgeLoading(chapter);
        }
        judgeWindow(chapter);
    }

    // At a frame's start: the frame before judged, and whether this one is watched.
    void onFrame() {
        if (m_pictured) {
            m_pictured = false;
            judgePicture();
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
        }
        m_pictureInWindow = m_after > 0;
        m_watchedBefore = m_watching;
        m_watching = !m_run.stepsDone() && (m_pictureInWindow || watchesEveryFrame(chapter));
        m_pictureChapter = chapter;
        m_pictureRunning = running;
    }

    // After the frame's tasks: a frame in a change's window, or in which a chapter changed or
    // loaded, is pictured; the other frames of a front-end chapter are drawn one in
    // DRAW_INTERVAL, so that the screen holds a recent picture of the chapter.
    void beforeDraw() {
        const int64_t ground = groundLayer();
        const bool groundChanged = ground != m_ground;
        m_ground = ground;
        if (!m_pictureInWindow) {
            m_groundWindow = false;
        }
        if (!m_watching) {
            m_window.clear();
            return;
        }
        const int32_t chapter = currentChapter();
        const bool loading = chapter != m_pictureChapter || !m_pictureRunning;
        if (groundChanged && !loading && !m_pictureInWindow) {
            // The background's ground changed while a screen runs: its frames are judged as a
            // change of chapter's are, the first against the picture last shown, and the
            // screen's pictures too, for a ground shown for one frame only.
            m_after = FRAMES_AFTER_START;
            m_pictureInWindow = true;
            m_groundWindow = true;
            zqtest::Image before;
            if (m_watchedBefore && m_run.readPresented(before)) {
                m_window.push_back({m_run.frames() - 1, chapter, bandEdges(before), before});
            }
        }
        if (chapter != m_pictureChapter) {
            m_groundWindow = false;
            // What the chapter before left: still on the screen, as its last frame drawn
            // presented it.
            m_held = {};
            if (m_watchedBefore) {
                m_run.readPresented(m_held);
            }
            m_heldChapter = m_pictureChapter;
            // The change's first frame is judged against that picture too, when the frame
            // before was not pictured: a band that shows only in the frame of the change.
            if (m_window.empty() && !m_held.pixels.empty()) {
                m_window.push_back({m_run.frames() - 1, m_heldChapter, bandEdges(m_held), {}});
            }
        }
        if (m_pictureInWindow || loading) {
            m_pictured = true;
            m_pictureFrame = m_run.frames();
            if (loading && CGameFade::isFadedOut()) {
                // Under the cover as the frame before, showing the same: the screen and the
                // picture taken hold it already.
                const Cover cover = coverNow();
                const bool same = m_coverFrame + 1 == m_pictureFrame && cover == m_cover;
                m_coverFrame = m_pictureFrame;
                m_cover = cover;
                if (same) {
                    return;
                }
            }
            m_run.picture(m_pictureFrame, m_image);
            return;
        }
        m_window.clear();
        if (m_run.frames() % DRAW_INTERVAL == 0) {
            m_run.drawFrame();
        }
    }

    // Three pictures in a row of which the middle one differs from both others, which are
    // alike: each by more than one pixel in a hundred.
    static bool showsForOneFrame(const zqtest::Image& a, const zqtest::Image& b,
                                 const zqtest::Image& c) {
        if (a.pixels.empty() || b.pixels.empty() || c.pixels.empty()) {
            return false;
        }
        const size_t some = b.pixels.size() / 100;
        return differingPixels(a, b) > some && differingPixels(b, c) > some &&
               differingPixels(a, c) <= some;
    }

    // The layer the background's ground plays; -1 without one.
    static int64_t groundLayer() {
        const CDldElement* const side = getBackGround().getSide(1);
        const CDldLayer* const layer = side != nullptr ? side->getLayer() : nullptr;
        return layer != nullptr ? static_cast<int64_t>(layer->getIndex()) : -1;
    }

    GameRun& m_run;
    zqtest::Image m_image;
    int64_t m_ground = -1;
    // The change's window was opened by a change of ground while a screen ran.
    bool m_groundWindow = false;
    // The last picture of the chapter before the current one (empty when that chapter's last
    // frame was not watched).
    zqtest::Image m_held;
    int32_t m_heldChapter = -1;
    bool m_pictured = false;
    // The last loading frame pictured under the cover (or passed over, showing what that one
    // showed), and what it showed; at first none, so that no frame follows it.
    uint32_t m_coverFrame = UINT32_MAX - 1;
    Cover m_cover;
    // This frame, and the one before, are in a front-end chapter or a change's window.
    bool m_watching = false;
    bool m_watchedBefore = false;
    bool m_pictureInWindow = false;
    bool m_pictureRunning = false;
    uint32_t m_pictureFrame = 0;
    int32_t m_pictureChapter = -1;
    int32_t m_lastChapter = -1;
    uint32_t m_after = 0;
    uint32_t m_judged = 0;
    uint32_t m_heldJudged = 0;
    uint32_t m_changes = 0;
    std::vector<Seen> m_window;
    std::vector<std::string> m_faults;
};

} // namespace zqtest::front_end
