// The halves of a split screen: the athletes' heads for the head check, where the model holds
// its head, so that a caption over a runner crouched at its marks or a winner bowing is found
// where the head really is, not at the top of a standing figure's box; the calls both players
// must read, found in each half; and the event's title, whole in a half, clear of the players'
// markers and once in each view; and what each half draws of each athlete, so that an athlete a
// half leaves out takes everything of its own with it, held or let go.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "tools/dataset/DataSetText.h"
#include "zq/zq.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace zqtest {

namespace {

// Half the size of the head's box around the head bone (cm).
constexpr float HEAD_HALF = 15.0f;
// Without a head bone: the share of the athlete's box, from its top, that is its head.
constexpr float HEAD_SHARE = 0.2f;
// A title may reach this far past its half's edge (pixels), as the owner check allows.
constexpr float TITLE_SLACK = 2.0f;
// A marker covering more than this share of a title's box hides it from reading.
constexpr float TITLE_COVERED_SHARE = 0.1f;

} // namespace

void recordHead(const CPlayerBase& athlete, const ZqMatrix& worldProj, ViewAthlete& a) {
    const CCharacter* const model = athlete.getModel();
    if (model == nullptr || model->searchBone("Head") < 0) {
        return;
    }
    const ZqVector3 head = athlete.getBonePosition("Head");
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (uint32_t corner = 0; corner < 8; ++corner) {
        const ZqVector4 world(head.x + ((corner & 1) != 0 ? HEAD_HALF : -HEAD_HALF),
                              head.y + ((corner & 2) != 0 ? HEAD_HALF : -HEAD_HALF),
                              head.z + ((corner & 4) != 0 ? HEAD_HALF : -HEAD_HALF), 1.0f);
        const ZqVector4 clip = world * worldProj;
        if (clip.w <= 0.0f) {
            return;
        }
        const float x = a.viewX + (clip.x / clip.w + 1.0f) * 0.5f * a.viewW;
        const float y = a.viewY + (1.0f - clip.y / clip.w) * 0.5f * a.viewH;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    a.hasHead = true;
    a.headLeft = left;
    a.headTop = top;
    a.headRight = right;
    a.headBottom = bottom;
}

void recordMarker(const CPlayerBase& athlete, const ZqMatrix& worldProj, ViewAthlete& a) {
    const CLayoutBillboard* const marker = athlete.getMarker();
    if (marker == nullptr || !marker->isVisible()) {
        return;
    }
    // The billboard faces the camera about its middle: its height on screen is that of an
    // upright segment through the middle, its width in proportion.
    const ZqVector3 at = marker->getPosition();
    const ZqVector4 middle = ZqVector4(at.x, at.y, at.z, 1.0f) * worldProj;
    const ZqVector4 top =
        ZqVector4(at.x, at.y + CPlayerBase::MARKER_HEIGHT / 2.0f, at.z, 1.0f) * worldProj;
    if (middle.w <= 0.0f || top.w <= 0.0f) {
        return;
    }
    const float x = a.viewX + (middle.x / middle.w + 1.0f) * 0.5f * a.viewW;
    const float y = a.viewY + (1.0f - middle.y / middle.w) * 0.5f * a.viewH;
    const float halfH = std::fabs((middle.y / middle.w - top.y / top.w) * 0.5f * a.viewH);
    const float halfW = halfH * CPlayerBase::MARKER_WIDTH / CPlayerBase::MARKER_HEIGHT;
    a.hasMarker = true;
    a.markerLeft = x - halfW;
    a.markerRight = x + halfW;
    a.markerTop = y - halfH;
    a.markerBottom = y + halfH;
}

ViewPolygon headOf(const ViewAthlete& a) {
    ViewPolygon head;
    const float top = a.hasHead ? a.headTop : a.top;
    const float bottom = a.hasHead ? a.headBottom : a.top + (a.bottom - a.top) * HEAD_SHARE;
    head.left = std::max(a.hasHead ? a.headLeft : a.left, a.viewX);
    head.right = std::min(a.hasHead ? a.headRight : a.right, a.viewX + a.viewW);
    head.top = std::max(top, a.viewY);
    head.bottom = std::min(bottom, a.viewY + a.viewH);
    return head;
}

void ViewChecks::checkSharedCalls(const ViewFrame& frame) {
    if (!frame.split || !frame.battle) {
        return;
    }
    // Each call of the frame and the halves that hold a copy of it (its middle inside).
    std::map<std::string, std::array<bool, 2>> calls;
    for (size_t i = 0; i < frame.polygons.size(); ++i) {
        const ViewPolygon& p = frame.polygons[i];
        const char* const caption = m_captionOf[i];
        if (*caption == 0) {
            continue;
        }
        if (const zqds::Caption c{0, 0, false, caption}; !zqds::isSharedCall(c)) {
            continue;
        }
        const std::string text = caption;
        const float x = (p.left + p.right) / 2.0f;
        const float y = (p.top + p.bottom) / 2.0f;
        std::array<bool, 2>& halves = calls[text];
        for (uint32_t v = 0; v < 2; ++v) {
            const float* const view = frame.views[v];
            halves[v] = halves[v] || (x >= view[0] && x < view[0] + view[2] && y >= view[1] &&
                                      y < view[1] + view[3]);
        }
    }
    for (const auto& [text, halves] : calls) {
        for (uint32_t v = 0; v < 2; ++v) {
            if (!halves[v]) {
                const std::string what =
                    "\"" + text + "\" not in player " + std::to_string(v + 1) + "'s half";
                note("shared", what, frame.frame, what);
            }
        }
    }
}

void ViewChecks::checkTitles(const ViewFrame& frame) {
    // Where each title stands (its middle; copies drawn at one place count once).
    std::map<std::string, std::vector<std::array<float, 2>>> places;
    for (const ViewPolygon& p : frame.polygons) {
        // Over the whole screen "VS" stands in the middle of the picture, between no halves.
        if (p.versus && !frame.split) {
            note("title", "VS over the whole screen", frame.frame, [&] {
                return "\"VS\" over the whole screen at " +
                       describe(p.left, p.top, p.right, p.bottom);
            });
        }
        const char* const title = titleText(p);
        if (*title == 0) {
            continue;
        }
        const std::string text = title;
        if (!frame.titleTime) {
            note("title", text + " after its introduction", frame.frame,
                 [&] { return "\"" + text + "\" after its introduction"; });
        }
        const std::array<float, 2> middle = {(p.left + p.right) / 2.0f, (p.top + p.bottom) / 2.0f};
        std::vector<std::array<float, 2>>& at = places[text];
        if (std::none_of(at.begin(), at.end(), [&middle](const std::array<float, 2>& a) {
                return std::fabs(a[0] - middle[0]) <= TITLE_SLACK &&
                       std::fabs(a[1] - middle[1]) <= TITLE_SLACK;
            })) {
            at.push_back(middle);
        }
        if (frame.split) {
            bool inHalf = false;
            for (const float* const view : frame.views) {
                inHalf = inHalf || (p.left >= view[0] - TITLE_SLACK &&
                                    p.right <= view[0] + view[2] + TITLE_SLACK &&
                                    p.top >= view[1] - TITLE_SLACK &&
                                    p.bottom <= view[1] + view[3] + TITLE_SLACK);
            }
            if (!inHalf) {
                note("title", text + " across", frame.frame, [&] {
                    return "\"" + text + "\" across the divider at " +
                           describe(p.left, p.top, p.right, p.bottom);
                });
            }
        }
        const float area = std::max(1.0f, (p.right - p.left) * (p.bottom - p.top));
        for (const ViewAthlete& a : frame.athletes) {
            if (!a.hasMarker) {
                continue;
            }
            const float w = std::min(p.right, a.markerRight) - std::max(p.left, a.markerLeft);
            const float h = std::min(p.bottom, a.markerBottom) - std::max(p.top, a.markerTop);
            if (w > 0.0f && h > 0.0f && w * h > TITLE_COVERED_SHARE * area) {
                const std::string who = "player " + std::to_string(a.player + 1) + "'s marker";
                note("title", text + " under " + who, frame.frame,
                     [&] { return "\"" + text + "\" under " + who; });
            }
        }
    }
    // A view shows the event's title once: a title placed in each half of a split screen,
    // drawn over the whole screen, stands twice at the former halves' middles.
    const uint32_t views = frame.split ? 2 : 1;
    for (const auto& title : places) {
        const std::string& text = title.first;
        const std::vector<std::array<float, 2>>& at = title.second;
        for (uint32_t v = 0; v < views; ++v) {
            const float* const view = frame.views[v];
            const auto inView = [view](const std::array<float, 2>& a) {
                return a[0] >= view[0] && a[0] < view[0] + view[2] && a[1] >= view[1] &&
                       a[1] < view[1] + view[3];
            };
            const auto copies = std::count_if(at.begin(), at.end(), inView);
            if (copies > 1) {
                const std::string where = frame.split
                                              ? "player " + std::to_string(v + 1) + "'s half"
                                              : std::string("the whole screen");
                note("title", text + " twice in " + where, frame.frame, [&] {
                    return "\"" + text + "\" " + std::to_string(copies) + " times over " + where;
                });
            }
        }
    }
}

namespace {

// An accessory that draws on its own, whatever its athlete's body does: a half may show it where
// it leaves the athlete out.
bool hasLooseAccessory(const CPlayerBase& athlete) {
    const CCharacter* const model = athlete.getModel();
    if (model == nullptr) {
        return false;
    }
    for (uint32_t list = 0; list < CCharacter::NR_LISTS; ++list) {
        for (uint32_t i = 0; i < model->getNrAccessories(list); ++i) {
            const CCharacterAccessory* const a = model->getAccessory(i, list);
            if (!a->isAttached() && a->canDraw()) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void ViewChecks::recordHalves(CGameDirector& director, ViewFrame& frame) const {
    if (!frame.split || !frame.battle) {
        return;
    }
    // Without anything loose a half's draw of an athlete follows its body, which the other
    // checks see; the hooks run only where it may not.
    bool loose = false;
    for (uint32_t p = 0; p < director.getNrPlayers(); ++p) {
        const CPlayerBase* const athlete = director.getPlayer(p);
        loose = loose || (athlete != nullptr && hasLooseAccessory(*athlete));
    }
    if (!loose) {
        return;
    }
    const auto look = [&director, &frame](const uint32_t half) {
        for (uint32_t p = 0; p < director.getNrPlayers(); ++p) {
            const CPlayerBase* const athlete = director.getPlayer(p);
            const CCharacter* const model = athlete != nullptr ? athlete->getModel() : nullptr;
            if (model == nullptr) {
                continue;
            }
            // As CPlayerBase::draw: an inactive athlete draws nothing, else its body and each
            // accessory its character draws.
            const bool drawn = athlete->isActive() && model->getModel() != nullptr;
            ViewHalfAthlete h;
            h.half = half;
            h.player = p;
            h.body = drawn && model->canDraw();
            for (uint32_t list = 0; drawn && list < CCharacter::NR_LISTS; ++list) {
                for (uint32_t i = 0; i < model->getNrAccessories(list); ++i) {
                    if (model->isAccessoryDrawn(i, list)) {
                        h.accessories.push_back(
                            {list, i, !model->getAccessory(i, list)->isAttached()});
                    }
                }
            }
            frame.halves.push_back(h);
        }
    };
    director.beginRenderPlayer1();
    look(0);
    director.endRenderPlayer1();
    director.beginRenderPlayer2();
    look(1);
    director.endRenderPlayer2();
}

void ViewChecks::checkHiddenAthletes(const ViewFrame& frame) {
    for (const ViewHalfAthlete& in : frame.halves) {
        if (in.body || in.accessories.empty()) {
            continue;
        }
        // Left out of this half alone: the other half draws its body.
        const bool shownElsewhere =
            std::any_of(frame.halves.begin(), frame.halves.end(), [&in](const ViewHalfAthlete& o) {
                return o.player == in.player && o.half != in.half && o.body;
            });
        if (!shownElsewhere) {
            continue;
        }
        const std::string who = in.player < 2
                                    ? "player " + std::to_string(in.player + 1) + "'s athlete"
                                    : "athlete " + std::to_string(in.player + 1);
        const std::string half = "player " + std::to_string(in.half + 1) + "'s half";
        std::string drawn;
        for (const ViewHalfAccessory& a : in.accessories) {
            drawn += (drawn.empty() ? "" : ", ") + std::string("accessory ") +
                     std::to_string(a.list) + "." + std::to_string(a.index) +
                     (a.loose ? " (loose)" : "");
        }
        note("hidden", who + " in " + half + ": " + drawn, frame.frame,
             [&] { return who + " left out of " + half + " with " + drawn + " drawn there"; });
    }
}

} // namespace zqtest
