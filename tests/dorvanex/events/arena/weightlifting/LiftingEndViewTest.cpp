// How weight lifting ends for a player: the attract demo's recorded input replayed in single and
// in battle play (both players pressing alike), the cameras moving in every frame as drawing
// moves them and the heads-up drawn into an observer. The tries are announced ("1ST TRY",
// "2ND TRY"), and from the verdict on every lifter stands whole in its own view while the
// verdict caption (YOU WIN / YOU LOSE, or P1 WINS / P2 WINS / DRAW) is drawn from its art.
#include "tests/support/EventRun.h"
#include "tests/support/GameRun.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetText.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using State = CWLDirector::State;

constexpr float SCREEN_W = 1024.0f;
constexpr float SCREEN_H = 768.0f;
// The lifter's box around its feet (cm), and its least height on screen (pixels).
constexpr float LIFTER_HALF_W = 30.0f;
constexpr float LIFTER_H = 170.0f;
constexpr float MIN_LIFTER_PX = 120.0f;
// A camera cut may land a frame late.
constexpr uint32_t CUT_GRACE_FRAMES = 2;
// Frames (16 ms) a caption must be drawn to be read: the verdict and each try's announcement.
constexpr uint32_t MIN_VERDICT_FRAMES = 60;
constexpr uint32_t MIN_ANNOUNCEMENT_FRAMES = 30;

bool isEnd(const State s) {
    return s == State::WON || s == State::LOST || s == State::DRAW || s == State::TICKET;
}

// The captions of the banners' layout the heads-up draws this frame, by what their art shows.
std::set<std::string> captionsDrawn(CGameDirector& director) {
    struct Seen {
        const ZqGlTexture* atlas = nullptr;
        std::set<std::string> texts;
    } seen;
    if (const CDldFile* const file = findHudLayout(manifest_row::BANNER_LAYOUT); file != nullptr) {
        seen.atlas = file->getTexture(0);
    }
    if (seen.atlas == nullptr) {
        return {};
    }
    dldSetDrawObserver(
        [](const CDldDrawnPolygon& d, void* const user) {
            auto& s = *static_cast<Seen*>(user);
            if (d.texture != s.atlas || d.alpha < 0.05f) {
                return;
            }
            const float x = (d.u0 + d.u1) / 2.0f * static_cast<float>(d.texture->getWidth());
            const float y = (d.v0 + d.v1) / 2.0f * static_cast<float>(d.texture->getHeight());
            if (const zqds::Caption* const c =
                    zqds::findCaptionInAtlas(manifest_row::BANNER_LAYOUT, static_cast<uint32_t>(x),
                                             static_cast<uint32_t>(y));
                c != nullptr) {
                s.texts.insert(c->text);
            }
        },
        &seen, true);
    director.drawHeadsUp();
    dldSetDrawObserver(nullptr, nullptr, false);
    return seen.texts;
}

// Whether lifter p stands whole and large enough in its own view.
bool lifterInView(const CWLDirector& d, const uint32_t p) {
    const CWLPlayer* const lifter = d.getLifter(p);
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool split = d.isSplitScreen();
    const CBaseCamera* const camera =
        p == 1 && split ? cameras->getSubCamera() : cameras->getMainCamera();
    if (lifter == nullptr || camera == nullptr || camera->getCamera() == nullptr) {
        return false;
    }
    const ZqVector4 view = split ? d.getViewport(p) : ZqVector4(0.0f, 0.0f, SCREEN_W, SCREEN_H);
    const ZqMatrix& m = camera->getCamera()->getWorldProjMatrix();
    const ZqVector3 feet = lifter->getModelPosition();
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (uint32_t corner = 0; corner < 8; ++corner) {
        const ZqVector4 world(feet.x + ((corner & 1) != 0 ? LIFTER_HALF_W : -LIFTER_HALF_W),
                              feet.y + ((corner & 2) != 0 ? LIFTER_H : 0.0f),
                              feet.z + ((corner & 4) != 0 ? LIFTER_HALF_W : -LIFTER_HALF_W), 1.0f);
        const ZqVector4 clip = world * m;
        if (clip.w <= 0.0f) {
            return false;
        }
        const float x = view.x + (clip.x / clip.w + 1.0f) * 0.5f * view.z;
        const float y = view.y + (1.0f - clip.y / clip.w) * 0.5f * view.w;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return left >= view.x && right <= view.x + view.z && top >= view.y &&
           bottom <= view.y + view.w && bottom - top >= MIN_LIFTER_PX;
}

} // namespace

TEST(LiftingEndView, TheTriesAreAnnouncedAndTheEndShowsItsVerdictAndTheLifter) {
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode == 1 ? "battle" : "single");
        const EventSetup setup = zqtest::demoSetup(lifting::EVENT, mode);
        ASSERT_FALSE(setup.recordings[0].empty());
        EventRun::Options options;
        options.followCameras = true;
        options.maxFrames = 37500;
        EventRun run(setup, options);
        auto director = std::make_shared<CGameDirector*>(nullptr);
        run.onMade([director](CGameDirector& made) { *director = &made; });
        std::map<std::string, uint32_t> captionFrames;
        uint32_t endFrames = 0;
        uint32_t lifterMissing = 0;
        uint32_t sinceCut = 0;
        State outcome = State::INTRODUCTION;
        run.reader([&](const CGameDirector& d, EventOutcome&) {
            if (*director != &d || !d.hasStarted() || d.isFinished()) {
                return;
            }
            const auto& w = static_cast<const CWLDirector&>(d);
            for (const std::string& text : captionsDrawn(**director)) {
                ++captionFrames[text];
            }
            const State s = w.getState();
            if (s == State::WON || s == State::LOST || s == State::DRAW) {
                outcome = s;
            }
            if (!isEnd(s)) {
                return;
            }
            ++endFrames;
            if (++sinceCut <= CUT_GRACE_FRAMES) {
                return;
            }
            for (uint32_t p = 0; p < w.getNrLifters(); ++p) {
                lifterMissing += lifterInView(w, p) ? 0 : 1;
            }
        });
        EventOutcome out;
        ASSERT_EQ(run.run(out), "");
        ASSERT_NE(outcome, State::INTRODUCTION) << "no verdict reached";
        EXPECT_GT(endFrames, 60u);
        EXPECT_EQ(lifterMissing, 0u) << "frames of the end with a lifter out of its view";
        const char* verdict = outcome == State::DRAW ? "DRAW"
                              : mode == 0 ? (outcome == State::WON ? "YOU WIN" : "YOU LOSE")
                              : outcome == State::WON ? "P1 WINS"
                                                      : "P2 WINS";
        EXPECT_GE(captionFrames[verdict], MIN_VERDICT_FRAMES) << verdict;
        for (const char* announcement : {"1ST TRY", "2ND TRY"}) {
            EXPECT_GE(captionFrames[announcement], MIN_ANNOUNCEMENT_FRAMES) << announcement;
        }
    }
}
