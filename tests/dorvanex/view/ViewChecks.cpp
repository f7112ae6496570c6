#include "tests/dorvanex/view/ViewChecks.h"

#include "tests/support/EventRun.h"
#include "tests/support/GameRun.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CShootDirector.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"
#include "dorvanex/events/arena/tabletennis/PingPangFlight.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetText.h"
#include "zq/zq.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

namespace zqtest {

namespace {

constexpr float SCREEN_W = 1024.0f;
constexpr float SCREEN_H = 768.0f;
// A polygon fainter than this is not seen.
constexpr float MIN_ALPHA = 0.05f;
// The stand-in corner of a caption atlas (the data set's last 16 x 16 pixels, left empty).
constexpr float STAND_IN_CORNER = 16.0f;
// Screen pixels a placed polygon may spill over its half's edge.
constexpr float EDGE_SLACK = 1.0f;
// Two texts overlap when the common part is at least this share of the smaller one.
constexpr float OVERLAP_SHARE = 0.2f;
// The athlete's box around its feet (cm): half its width and its height.
constexpr float ATHLETE_HALF_W = 30.0f;
constexpr float ATHLETE_H = 170.0f;
// A caption gone for at most this many frames is still the same showing (a layer's loop).
constexpr uint32_t CAPTION_GAP = 2;
// A clay target flying this long without coming into view flies unseen.
// (A target "crosses the view and flies out": each must come into view, and is followed from
// then until it breaks or leaves.)
constexpr float UNSEEN_MS = 1000.0f;

bool isGeneric(const int32_t row) {
    return row >= 0 && zqds::isGenericMember(static_cast<uint32_t>(row));
}

// Textures by what they show: manifest rows, and the caption atlases of the captioned layouts.
// Looked up once for every polygon of every frame.
struct TextureIndex {
    struct Shows {
        // The manifest row (-1: none) and the captioned layout whose atlas it is (-1: none).
        int32_t row = -1;
        int64_t atlasOf = -1;
    };
    std::unordered_map<const ZqGlTexture*, Shows> shows;
    uint32_t bankState = ~0u;

    const Shows* find(const ZqGlTexture* const t) const {
        const auto it = shows.find(t);
        return it != shows.end() ? &it->second : nullptr;
    }

    void build() {
        shows.clear();
        const CResourceManager* const bank = CResourceManager::getInstance();
        if (bank == nullptr) {
            return;
        }
        bankState = bank->getState(CResourceManager::BANK_CHAPTER);
        for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
            if (getResourceKindOfName(getResourceEntry(row).name) != KIND_TEXTURE) {
                continue;
            }
            for (const uint32_t b :
                 {CResourceManager::BANK_RESIDENT, CResourceManager::BANK_CHAPTER}) {
                if (const ZqGlTexture* const t = bank->getTexture(static_cast<int32_t>(row), b);
                    t != nullptr) {
                    shows[t].row = static_cast<int32_t>(row);
                }
            }
        }
        // A layout may stand in both banks, each copy with its own atlas, and either may draw.
        for (const zqds::Caption& c : zqds::getCaptions()) {
            for (const uint32_t b :
                 {CResourceManager::BANK_RESIDENT, CResourceManager::BANK_CHAPTER}) {
                if (const CDldFile* const file =
                        bank->getLayout(static_cast<int32_t>(c.layoutRow), b);
                    file != nullptr) {
                    if (const ZqGlTexture* const atlas = file->getTexture(0); atlas != nullptr) {
                        shows[atlas].atlasOf = c.layoutRow;
                    }
                }
            }
        }
    }
};

void observe(const CDldDrawnPolygon& polygon, void* const user) {
    static_cast<std::vector<CDldDrawnPolygon>*>(user)->push_back(polygon);
}

// The next entry of a frame's list, one the frame before left where there is one: its text
// keeps its storage. The caller sets every field.
ViewPolygon& nextPolygon(std::vector<ViewPolygon>& list, size_t& used) {
    if (used == list.size()) {
        list.emplace_back();
    }
    return list[used++];
}

float overlapArea(const ViewPolygon& a, const ViewPolygon& b) {
    const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

float area(const ViewPolygon& p) {
    return std::max(0.0f, p.right - p.left) * std::max(0.0f, p.bottom - p.top);
}

// Whether a text starts with a prefix: asked of every polygon of every frame, so a plain
// comparison of bytes.
template <size_t N> bool startsWith(const std::string& text, const char (&prefix)[N]) {
    return text.size() >= N - 1 && std::memcmp(text.data(), prefix, N - 1) == 0;
}

// The player a caption speaks to (-1: both).
int32_t captionOwner(const char* const text) {
    const zqds::Caption c{0, 0, false, text};
    if (zqds::isVerdictCaption(c)) {
        return -1;
    }
    if (std::strncmp(text, "P1 ", 3) == 0) {
        return 0;
    }
    return std::strncmp(text, "P2 ", 3) == 0 ? 1 : -1;
}

// The text of a texture row that a polygon shows at its middle, as `find` reads the row's art
// (a panel label, an event title), or null.
using PanelTextFinder = const char* (*)(uint32_t row, uint32_t x, uint32_t y);
const char* textOf(const int32_t row, const CDldDrawnPolygon& d, const PanelTextFinder find) {
    if (d.texture == nullptr) {
        return nullptr;
    }
    const float x = (d.u0 + d.u1) / 2.0f * static_cast<float>(d.texture->getWidth());
    const float y = (d.v0 + d.v1) / 2.0f * static_cast<float>(d.texture->getHeight());
    return find(static_cast<uint32_t>(row), static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

TextureIndex& textures() {
    static TextureIndex index;
    return index;
}

} // namespace

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

std::string describe(const float l, const float t, const float r, const float b) {
    char text[96];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", std::lround(l), std::lround(t),
                  std::lround(r), std::lround(b));
    return text;
}

ViewShare shareInView(const ViewAthlete& a) {
    const float boxW = std::max(1.0f, a.right - a.left);
    const float boxH = std::max(1.0f, a.bottom - a.top);
    const float inW = std::min(a.right, a.viewX + a.viewW) - std::max(a.left, a.viewX);
    const float inH = std::min(a.bottom, a.viewY + a.viewH) - std::max(a.top, a.viewY);
    return {inW > 0.0f && inH > 0.0f ? inW * inH / (boxW * boxH) : 0.0f, inH};
}

const char* captionText(const ViewPolygon& p) {
    return startsWith(p.text, "caption:") ? p.text.c_str() + 8 : "";
}

const char* labelText(const ViewPolygon& p) {
    return startsWith(p.text, "label:") ? p.text.c_str() + 6 : "";
}

const char* titleText(const ViewPolygon& p) {
    return startsWith(p.text, "title:") ? p.text.c_str() + 6 : "";
}

ViewChecks::ViewChecks(const uint32_t event, ViewRules rules)
    : m_event(event), m_rules(std::move(rules)) {
    // Nothing of an earlier run's index holds: its textures are gone, and the allocators of
    // some builds hand their addresses to this run's textures at once.
    textures() = TextureIndex{};
}

ViewChecks::~ViewChecks() = default;

ViewBody& nextBody(std::vector<ViewBody>& list, size_t& used) {
    if (used == list.size()) {
        list.emplace_back();
    } else {
        std::string who = std::move(list[used].who);
        std::vector<ViewBodyPoint> points = std::move(list[used].points);
        who.clear();
        points.clear();
        list[used] = ViewBody{};
        list[used].who = std::move(who);
        list[used].points = std::move(points);
    }
    return list[used++];
}

void ViewChecks::attach(EventRun& run) {
    // The heads-up draws through the director, which the reader sees as const: the checks keep
    // the director the run made.
    auto director = std::make_shared<CGameDirector*>(nullptr);
    run.onMade([director](CGameDirector& made) { *director = &made; });
    run.reader([this, director](const CGameDirector& d, EventOutcome&) {
        if (*director == &d && d.getPhase() == CSequence::PHASE_RUN && !d.isFinished()) {
            record(**director);
        }
        // The result, once stored, for the verdict check.
        if (*director == &d) {
            if (const std::string wanted = verdictOfResult(m_event, d.isBattle());
                !wanted.empty()) {
                m_verdictWanted = wanted;
                if (m_keep != nullptr) {
                    m_keep->verdictWanted = wanted;
                }
            }
        }
    });
}

void ViewChecks::keepInto(ViewRecording& recording) {
    m_keep = &recording;
    m_keep->rules = m_rules;
}

void ViewChecks::replay(const ViewRecording& recording, const FramePlant& plant) {
    const ViewRules& r = recording.rules;
    ZQ_ASSERT(r.athleteStates == m_rules.athleteStates &&
                  r.occlusionStates == m_rules.occlusionStates &&
                  r.splitHidesOther == m_rules.splitHidesOther &&
                  r.plantedStates == m_rules.plantedStates &&
                  r.strideStates == m_rules.strideStates && r.leaveStates == m_rules.leaveStates &&
                  r.introStates == m_rules.introStates && r.titleStates == m_rules.titleStates,
              "a recording is replayed under the rules it was recorded with");
    m_verdictWanted = recording.verdictWanted;
    for (const ViewFrame& recorded : recording.frames) {
        ++m_frames;
        for (const ViewAthlete& a : recorded.athletes) {
            if (a.player == 0) {
                m_lastState = a.state;
            }
        }
        // Into the frame kept from frame to frame, whose lists keep their storage.
        m_frame = recorded;
        if (plant) {
            plant(m_frame);
        }
        check(m_frame);
    }
}

namespace {

// Two setups play the same run: every field alike (a setup that makes its own director is never
// kept, its maker cannot be compared).
bool samePlay(const EventSetup& a, const EventSetup& b) {
    return a.event == b.event && a.mode == b.mode && a.characters[0] == b.characters[0] &&
           a.characters[1] == b.characters[1] && a.difficulty == b.difficulty &&
           a.ticketsPerCredit == b.ticketsPerCredit && a.ticketsLeft == b.ticketsLeft &&
           a.name == b.name && a.played == b.played && a.settings == b.settings &&
           a.demo == b.demo && a.scripts[0] == b.scripts[0] && a.scripts[1] == b.scripts[1] &&
           a.recordings[0] == b.recordings[0] && a.recordings[1] == b.recordings[1];
}

} // namespace

const ViewRecording& recordedRun(const EventSetup& setup) {
    ZQ_ASSERT(!setup.make, "a run kept for its setup plays the chapter table's director");
    // A list: the recordings handed out stay where they are as more are kept.
    static std::list<std::pair<EventSetup, ViewRecording>> recorded;
    for (const auto& [played, recording] : recorded) {
        if (samePlay(played, setup)) {
            return recording;
        }
    }
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(setup, options);
    ViewRecording recording;
    ViewChecks checks(setup.event, viewRulesOf(setup.event));
    checks.keepInto(recording);
    checks.attach(run);
    EventOutcome out;
    recording.failure = run.run(out);
    return recorded.emplace_back(setup, std::move(recording)).second;
}

void ViewChecks::record(CGameDirector& director) {
    // The frame before's record, emptied; the lists whose entries hold texts or points of their
    // own keep those entries, which their recorders fill afresh.
    ViewFrame& frame = m_frame;
    frame.frame = m_frames++;
    frame.split = director.isSplitScreen();
    frame.battle = false;
    frame.cut[0] = frame.cut[1] = false;
    frame.faded = false;
    frame.limitCounterAllowed = false;
    frame.athletes.clear();
    frame.genericLoaded.clear();
    frame.things.clear();
    frame.lifters.clear();
    frame.movers.clear();
    frame.marks.clear();
    frame.landings.clear();
    frame.halves.clear();
    for (uint32_t v = 0; v < 2; ++v) {
        const ZqVector4 full(0.0f, 0.0f, SCREEN_W, SCREEN_H);
        const ZqVector4& view = frame.split ? director.getViewport(v) : full;
        frame.views[v][0] = view.x;
        frame.views[v][1] = view.y;
        frame.views[v][2] = view.z;
        frame.views[v][3] = view.w;
    }

    // The athletes through their views' cameras.
    CCameraManager* const cameras = CCameraManager::getInstance();
    const uint32_t players = director.isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const CPlayerBase* const athlete = director.getPlayer(p);
        if (athlete == nullptr) {
            continue;
        }
        ViewAthlete a;
        a.player = p;
        const StateClass& state = classify(athlete->getStateName());
        a.state = state.name;
        if (p == 0) {
            m_lastState = a.state;
        }
        const CBaseCamera* const camera =
            p == 1 && frame.split ? cameras->getSubCamera() : cameras->getMainCamera();
        a.projected = athlete->isVisible() && camera != nullptr && camera->getCamera() != nullptr;
        a.checked = a.projected && state.inView;
        a.viewX = frame.views[p][0];
        a.viewY = frame.views[p][1];
        a.viewW = frame.views[p][2];
        a.viewH = frame.views[p][3];
        if (a.projected) {
            const ZqMatrix& m = camera->getCamera()->getWorldProjMatrix();
            // Under the hips: a clip may carry the body away from the model's origin (the long
            // jump's flight carries it metres on).
            const ZqVector3 hips = athlete->getBonePosition("Hips");
            const ZqVector3 feet(hips.x, athlete->getModelPosition().y, hips.z);
            a.left = a.top = 1e9f;
            a.right = a.bottom = -1e9f;
            for (uint32_t corner = 0; corner < 8; ++corner) {
                const ZqVector4 world(
                    feet.x + ((corner & 1) != 0 ? ATHLETE_HALF_W : -ATHLETE_HALF_W),
                    feet.y + ((corner & 2) != 0 ? ATHLETE_H : 0.0f),
                    feet.z + ((corner & 4) != 0 ? ATHLETE_HALF_W : -ATHLETE_HALF_W), 1.0f);
                const ZqVector4 clip = world * m;
                if (clip.w <= 0.0f) {
                    a.behind = true;
                    break;
                }
                const float x = a.viewX + (clip.x / clip.w + 1.0f) * 0.5f * a.viewW;
                const float y = a.viewY + (1.0f - clip.y / clip.w) * 0.5f * a.viewH;
                a.left = std::min(a.left, x);
                a.right = std::max(a.right, x);
                a.top = std::min(a.top, y);
                a.bottom = std::max(a.bottom, y);
            }
            if (!a.behind) {
                recordHead(*athlete, m, a);
                recordMarker(*athlete, m, a);
                a.shown = a.right > a.viewX && a.left < a.viewX + a.viewW && a.bottom > a.viewY &&
                          a.top < a.viewY + a.viewH;
            }
            a.hasHips = true;
            a.hipsX = hips.x;
            a.hipsY = hips.y;
            a.hipsZ = hips.z;
        }
        a.running = m_rules.runsInState && m_rules.runsInState(*athlete);
        if (state.feet || a.running) {
            recordFeet(*athlete, a);
        }
        frame.athletes.push_back(std::move(a));
    }
    recordCuts(frame);

    // The heads-up, drawn into the observer only.
    TextureIndex& index = textures();
    const CResourceManager* const bank = CResourceManager::getInstance();
    if (bank != nullptr && bank->getState(CResourceManager::BANK_CHAPTER) != index.bankState) {
        index.build();
    }
    m_drawn.clear();
    dldSetDrawObserver(&observe, &m_drawn, true);
    director.drawHeadsUp();
    dldSetDrawObserver(nullptr, nullptr, false);
    // A layout loaded since the last build (the bank's state need not change with it) draws a
    // texture the index has not seen: build it again. Nothing unknown is remembered from frame
    // to frame: a texture freed since may leave its address to a caption's atlas, which the
    // allocators of some builds hand out again at once.
    for (const CDldDrawnPolygon& d : m_drawn) {
        if (d.texture != nullptr && index.find(d.texture) == nullptr) {
            index.build();
            break;
        }
    }
    const CLimitTimer* const timer = getLimitTimer();
    const void* const counterLayers[2] = {
        timer != nullptr ? static_cast<const void*>(timer->getRollOutLayer()) : nullptr,
        timer != nullptr ? static_cast<const void*>(timer->getRollInLayer()) : nullptr};
    size_t polygons = 0;
    for (const CDldDrawnPolygon& d : m_drawn) {
        if (d.alpha < MIN_ALPHA || d.right - d.left < 1.0f || d.bottom - d.top < 1.0f) {
            continue;
        }
        const zqds::Caption* caption = nullptr;
        uint32_t captionLayout = 0;
        const TextureIndex::Shows* const shows = index.find(d.texture);
        if (shows != nullptr && shows->atlasOf >= 0) {
            const uint32_t layout = static_cast<uint32_t>(shows->atlasOf);
            const float x = (d.u0 + d.u1) / 2.0f * static_cast<float>(d.texture->getWidth());
            const float y = (d.v0 + d.v1) / 2.0f * static_cast<float>(d.texture->getHeight());
            // The layers a caption layout holds no caption for show the atlas's last corner,
            // which is empty: nothing a player sees, in no one's half.
            if (x >= static_cast<float>(d.texture->getWidth()) - STAND_IN_CORNER &&
                y >= static_cast<float>(d.texture->getHeight()) - STAND_IN_CORNER) {
                continue;
            }
            caption = zqds::findCaptionInAtlas(layout, static_cast<uint32_t>(x),
                                               static_cast<uint32_t>(y));
            captionLayout = layout;
        }
        ViewPolygon& p = nextPolygon(frame.polygons, polygons);
        p.left = d.left;
        p.top = d.top;
        p.right = d.right;
        p.bottom = d.bottom;
        p.source = d.source;
        p.owner = d.owner;
        p.text.clear();
        p.textureRow = -1;
        p.captionLayout = 0;
        p.limitCounter =
            d.source != nullptr && (d.source == counterLayers[0] || d.source == counterLayers[1]);
        p.markOf = -1;
        p.versus = false;
        if (caption != nullptr) {
            p.text.assign("caption:").append(caption->text);
            p.captionLayout = captionLayout;
        }
        if (shows != nullptr && shows->row >= 0) {
            const int32_t row = shows->row;
            p.textureRow = row;
            if (row == static_cast<int32_t>(manifest_row::DIGIT_TEXTURE) ||
                row == static_cast<int32_t>(manifest_row::RESULT_GLYPHS)) {
                p.text.assign("digits");
            } else if (row == static_cast<int32_t>(manifest_row::HUD_PLATES)) {
                p.text.assign("plate");
            } else if (const char* const label = textOf(row, d, &zqds::findPanelText);
                       label != nullptr) {
                p.text.assign("label:").append(label);
            } else if (const char* const title = textOf(row, d, &zqds::findPanelTitle);
                       title != nullptr) {
                p.text.assign("title:").append(title);
            } else if (d.texture != nullptr) {
                p.versus = zqds::isVersusArt(
                    static_cast<uint32_t>(row),
                    static_cast<uint32_t>((d.u0 + d.u1) / 2.0f *
                                          static_cast<float>(d.texture->getWidth())),
                    static_cast<uint32_t>((d.v0 + d.v1) / 2.0f *
                                          static_cast<float>(d.texture->getHeight())));
            }
        }
    }
    frame.polygons.resize(polygons);

    // The bank, once it is complete.
    if (!m_bankChecked && bank != nullptr &&
        bank->getState(CResourceManager::BANK_CHAPTER) == CResourceManager::STATE_COMPLETE) {
        m_bankChecked = true;
        for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
            const uint32_t kind = getResourceKindOfName(getResourceEntry(row).name);
            if ((kind == KIND_MODEL || kind == KIND_TEXTURE || kind == KIND_EFFECT_SET) &&
                bank->isLoaded(static_cast<int32_t>(row), kind, CResourceManager::BANK_CHAPTER) &&
                isGeneric(static_cast<int32_t>(row))) {
                m_generic.push_back(static_cast<int32_t>(row));
            }
        }
        frame.genericLoaded = m_generic;
    }

    frame.battle = director.isBattle();
    frame.introducing = !m_rules.introStates.empty() &&
                        m_rules.introStates.count(narrow(director.getStateName())) != 0;
    frame.titleTime = m_rules.titleStates.empty() ||
                      m_rules.titleStates.count(narrow(director.getStateName())) != 0;
    recordThings(director, frame);
    recordLifters(director, frame);
    recordBodies(director, frame);
    recordSpears(director, frame);
    recordLandings(director, frame);
    recordCover(director, frame);
    recordHalves(director, frame);

    if (m_keep != nullptr) {
        m_keep->frames.push_back(frame);
        return;
    }
    if (m_plant) {
        m_plant(director, frame);
    }
    check(frame);
}

const ViewChecks::StateClass& ViewChecks::classify(const char16_t* const name) {
    const auto known = m_states.find(name);
    if (known != m_states.end()) {
        return known->second;
    }
    StateClass c;
    c.name = narrow(name);
    c.inView = m_rules.athleteStates.count(c.name) != 0;
    c.feet = m_rules.plantedStates.count(c.name) != 0 || m_rules.strideStates.count(c.name) != 0 ||
             m_rules.leaveStates.count(c.name) != 0;
    return m_states.emplace(name, std::move(c)).first->second;
}

void ViewChecks::recordThings(const CGameDirector& director, ViewFrame& frame) const {
    const CCameraManager* const cameras = CCameraManager::getInstance();
    const auto place = [&frame, cameras](const uint32_t player, const std::string& what,
                                         const ZqVector3& at) {
        ViewThing t;
        t.player = player;
        t.what = what;
        const CBaseCamera* const camera =
            player == 1 && frame.split ? cameras->getSubCamera() : cameras->getMainCamera();
        if (camera == nullptr || camera->getCamera() == nullptr) {
            return;
        }
        const ZqVector4 clip =
            ZqVector4(at.x, at.y, at.z, 1.0f) * camera->getCamera()->getWorldProjMatrix();
        const float* const v = frame.views[player];
        t.behind = clip.w <= 0.0f;
        if (!t.behind) {
            t.x = v[0] + (clip.x / clip.w + 1.0f) * 0.5f * v[2];
            t.y = v[1] + (1.0f - clip.y / clip.w) * 0.5f * v[3];
        }
        frame.things.push_back(t);
    };
    const uint32_t players = director.isBattle() ? 2 : 1;
    switch (m_event) {
    case 3:
        // The spear from the start of its flight to its landing. While it leaves the hand
        // ("1 release") the thrower's own camera holds the follow-through and the spear leaves
        // its picture; the flight begins from the throwing line, where "the spear starts flying
        // and takes its first curve position; the camera starts the flight shot". A fouled
        // spear never flies.
        for (uint32_t p = 0; p < players; ++p) {
            const auto* const thrower = dynamic_cast<const CJavelinPlayer*>(director.getPlayer(p));
            const CJavelinSpear* const spear = thrower != nullptr ? thrower->getSpear() : nullptr;
            if (spear != nullptr && spear->getFlight() == CJavelinSpear::Flight::FLYING) {
                place(p, "the spear", spear->getPosition());
            }
        }
        break;
    case 5:
        // Each clay target in flight, once the game has it in view; one flying long unseen. (A
        // target that has left the view is missed: "a target not (or no longer) in view".)
        if (const auto* const shoot = dynamic_cast<const CShootDirector*>(&director)) {
            for (uint32_t p = 0; p < players; ++p) {
                for (int32_t i = 0; i < static_cast<int32_t>(clay::NR_TARGETS); ++i) {
                    const CFlyObject* const target = shoot->getTarget(i, p);
                    if (target == nullptr || target->getState() != CFlyObject::State::FLYING) {
                        continue;
                    }
                    const std::string what = "clay target " + std::to_string(i);
                    if (target->getViewState() == CFlyObject::IN_VIEW) {
                        place(p, what, target->getPosition());
                    } else if (target->getViewState() == CFlyObject::UNSEEN &&
                               shoot->getMainTimer() - static_cast<float>(target->getLaunchTime()) >
                                   UNSEEN_MS) {
                        ViewThing t;
                        t.player = p;
                        t.what = what;
                        t.unseen = true;
                        frame.things.push_back(t);
                    }
                }
            }
        }
        break;
    case 8:
        // The ball from the serve until the rally is over, in every player's view, up to the
        // lane lines the players stand on: beyond its receiver's line a ball that was not
        // returned flies past the receiver and out under the camera behind it (the game shows
        // it until 60 cm further: "once the ball's |x| exceeds 385 (the lane x 325 plus 60)
        // its trail is hidden").
        if (const auto* const table = dynamic_cast<const CPingPangDirector*>(&director);
            table != nullptr && table->getBall() != nullptr &&
            table->getState() == CPingPangDirector::State::MAIN) {
            const CPingPangFlight& flight = table->getBall()->flight();
            if (flight.isActive() && flight.getState() >= CPingPangFlight::State::SERVED &&
                flight.getState() < CPingPangFlight::State::RALLY_OVER &&
                std::fabs(flight.getPosition().x) <= pingpang::LANE_X) {
                for (uint32_t p = 0; p < players; ++p) {
                    place(p, "the ball", flight.getPosition());
                }
            }
        }
        break;
    default:
        break;
    }
    // The counter shows while the lifters choose their weights: "time limit 10 s started, shown
    // and running" at the choice's start, "time-limit counter hidden and stopped" once chosen.
    if (const auto* const lifting = dynamic_cast<const CWLDirector*>(&director)) {
        frame.limitCounterAllowed = lifting->getState() == lifting::DirectorState::CHOICE_START ||
                                    lifting->getState() == lifting::DirectorState::CHOICE;
    }
}

void ViewChecks::check(const ViewFrame& frame) {
    const uint32_t f = frame.frame;
    m_battle = frame.battle;
    // Each polygon's caption ("" for none), for the checks below.
    m_captionOf.clear();
    for (const ViewPolygon& p : frame.polygons) {
        m_captionOf.push_back(captionText(p));
    }
    // 1. The athletes in view.
    for (const ViewAthlete& a : frame.athletes) {
        if (!a.checked) {
            continue;
        }
        const auto whoOf = [&a] {
            return "player " + std::to_string(a.player + 1) + "'s athlete (state " + a.state + ")";
        };
        if (a.behind) {
            const std::string who = whoOf();
            note("athlete", who, f, [&who] { return who + " is behind its camera"; });
            continue;
        }
        const ViewShare in = shareInView(a);
        if (in.share < 0.5f) {
            const std::string who = whoOf();
            note("athlete", who, f, [&] {
                return who + " out of its view, at " + describe(a.left, a.top, a.right, a.bottom);
            });
        } else if (in.height < m_rules.minAthleteHeight) {
            const std::string who = whoOf();
            note("athlete", who, f, [&] {
                return who + " too small, " + std::to_string(std::lround(in.height)) +
                       " pixels high";
            });
        }
    }

    // 2. Each player's heads-up in its half; captions and panel labels (texts of an event
    // panel's art, drawn from its textures rather than a caption atlas) of both players drawn
    // once in each half, whatever slot shows them.
    if (frame.split) {
        for (size_t i = 0; i < frame.polygons.size(); ++i) {
            const ViewPolygon& p = frame.polygons[i];
            const char* const label = labelText(p);
            const char* const caption = *label != 0 ? label : m_captionOf[i];
            const int32_t owner = p.owner >= 0 ? p.owner : captionOwner(caption);
            if (owner >= 0) {
                const float* const v = frame.views[owner];
                if (p.left < v[0] - EDGE_SLACK || p.top < v[1] - EDGE_SLACK ||
                    p.right > v[0] + v[2] + EDGE_SLACK || p.bottom > v[1] + v[3] + EDGE_SLACK) {
                    const std::string shows = *caption != 0    ? "\"" + std::string(caption) + "\""
                                              : p.text.empty() ? "layer"
                                                               : p.text;
                    const std::string what = "player " + std::to_string(owner + 1) + "'s " + shows;
                    note("owner", what, f, [&] {
                        return what + " outside its half, at " +
                               describe(p.left, p.top, p.right, p.bottom);
                    });
                }
            } else if (*caption != 0) {
                // Drawn once over a split screen it stands on the divider or in one half.
                const std::string text = caption;
                note("owner", text, f, [&] {
                    return "\"" + text + "\" of both players drawn once, not in each half, at " +
                           describe(p.left, p.top, p.right, p.bottom);
                });
            }
        }
    }

    // The calls about the race or the bout in both halves.
    checkSharedCalls(frame);
    checkTitles(frame);

    // 3. No text over text.
    for (size_t i = 0; i < frame.polygons.size(); ++i) {
        const ViewPolygon& a = frame.polygons[i];
        if (a.text.empty()) {
            continue;
        }
        for (size_t j = i + 1; j < frame.polygons.size(); ++j) {
            const ViewPolygon& b = frame.polygons[j];
            if (b.text.empty() || (a.source != nullptr && a.source == b.source)) {
                continue;
            }
            const float common = overlapArea(a, b);
            if (common <= 0.0f || common < OVERLAP_SHARE * std::min(area(a), area(b))) {
                continue;
            }
            // One layer's cells are one text; so are the glyphs of one line of a score (drawn
            // outside layers), which its pop-in scale may press together.
            const bool oneLine = a.source == nullptr && b.source == nullptr && a.text == b.text &&
                                 std::fabs(a.top - b.top) <= EDGE_SLACK &&
                                 std::fabs(a.bottom - b.bottom) <= EDGE_SLACK;
            // The same text drawn twice over itself (two layers of one layout showing it) reads
            // as one.
            const bool twice = a.text == b.text && std::fabs(a.left - b.left) <= EDGE_SLACK &&
                               std::fabs(a.top - b.top) <= EDGE_SLACK &&
                               std::fabs(a.right - b.right) <= EDGE_SLACK &&
                               std::fabs(a.bottom - b.bottom) <= EDGE_SLACK;
            if (oneLine || twice) {
                continue;
            }
            const std::string pair = a.text + "|" + b.text;
            // The event's first frame is drawn before its heads-up has placed its layers.
            if (f == 0 || m_rules.layered.count(pair) != 0 ||
                m_rules.layered.count(b.text + "|" + a.text)) {
                continue;
            }
            note("overlap", pair, f, [&] {
                return a.text + " over " + b.text + " at " +
                       describe(a.left, a.top, a.right, a.bottom);
            });
        }
    }

    // 4. Captions long enough: each showing from its first to its last frame.
    // A caption shown in this frame has this frame as its last, which keeps it open.
    for (size_t i = 0; i < frame.polygons.size(); ++i) {
        const ViewPolygon& p = frame.polygons[i];
        const char* const caption = m_captionOf[i];
        if (*caption == 0) {
            continue;
        }
        char layer[24];
        std::snprintf(layer, sizeof layer, "@%#" PRIxPTR, reinterpret_cast<uintptr_t>(p.source));
        m_captionKey.assign(caption).append(layer);
        if (const auto it = m_captions.find(m_captionKey); it == m_captions.end()) {
            m_captions.emplace(m_captionKey, std::make_pair(f, f));
        } else {
            it->second.second = f;
        }
    }
    for (auto it = m_captions.begin(); it != m_captions.end();) {
        if (f <= it->second.second + CAPTION_GAP) {
            ++it;
            continue;
        }
        const std::string caption = it->first.substr(0, it->first.find('@'));
        const uint32_t frames = it->second.second - it->second.first + 1;
        if (const zqds::Caption c{0, 0, false, caption.c_str()}; zqds::isVerdictCaption(c)) {
            m_verdicts.emplace_back(caption, frames);
        }
        const auto own = m_rules.captionFrames.find(caption);
        const uint32_t least =
            own != m_rules.captionFrames.end() ? own->second : m_rules.minCaptionFrames;
        // A button prompt shows until its player has pressed, as the event's rules say.
        if (frames < least && !zqds::isButtonPrompt(caption.c_str())) {
            m_closed["length"].push_back("\"" + caption + "\" shown " + std::to_string(frames) +
                                         " frames, less than " + std::to_string(least) +
                                         ": frames " + std::to_string(it->second.first) + "-" +
                                         std::to_string(it->second.second));
        }
        it = m_captions.erase(it);
    }

    // 5. No fallback art.
    for (const ViewPolygon& p : frame.polygons) {
        if (p.textureRow >= 0 && isGeneric(p.textureRow)) {
            note("fallback", "row " + std::to_string(p.textureRow), f, [&p] {
                return "layout art from the fallback texture row " + std::to_string(p.textureRow);
            });
        }
    }
    for (const int32_t row : frame.genericLoaded) {
        std::string name;
        for (const char16_t* c = getResourceEntry(static_cast<uint32_t>(row)).name; *c != 0; ++c) {
            name += static_cast<char>(*c < 0x80 ? *c : '?');
        }
        note("fallback", "bank row " + std::to_string(row), f,
             "the event's bank holds the fallback member " + std::to_string(row) + " " + name);
    }

    // 6. What a player follows, in that player's view.
    for (const ViewThing& t : frame.things) {
        const float* const v = frame.views[t.player < 2 ? t.player : 0];
        const bool out = t.x < v[0] || t.x > v[0] + v[2] || t.y < v[1] || t.y > v[1] + v[3];
        if (!t.unseen && !t.behind && !out) {
            continue;
        }
        const std::string who = "player " + std::to_string(t.player + 1) + "'s " + t.what;
        if (t.unseen) {
            note("follow", who, f, [&who] { return who + " flies and never came into view"; });
        } else if (t.behind) {
            note("follow", who, f, [&who] { return who + " is behind the camera"; });
        } else {
            note("follow", who, f,
                 [&] { return who + " out of view, at " + describe(t.x, t.y, t.x, t.y); });
        }
    }

    // 7. No caption over the head of an athlete it speaks of: its own player's, or every
    // player's for a caption of both.
    for (size_t i = 0; i < frame.polygons.size(); ++i) {
        const ViewPolygon& p = frame.polygons[i];
        const char* const caption = m_captionOf[i];
        if (*caption == 0 || f == 0) {
            continue;
        }
        const int32_t owner = p.owner >= 0 ? p.owner : captionOwner(caption);
        for (const ViewAthlete& a : frame.athletes) {
            if (!a.projected || a.behind ||
                (owner >= 0 && static_cast<uint32_t>(owner) != a.player)) {
                continue;
            }
            const ViewPolygon head = headOf(a);
            const float common = overlapArea(p, head);
            if (area(head) > 0.0f && common >= OVERLAP_SHARE * area(head)) {
                const std::string what = "\"" + std::string(caption) + "\" over player " +
                                         std::to_string(a.player + 1) + "'s head";
                note("head", what, f, [&] {
                    return what + " at " + describe(head.left, head.top, head.right, head.bottom);
                });
            }
        }
    }

    // 8. The time-limit counter only while the event's choice runs.
    for (const ViewPolygon& p : frame.polygons) {
        if (p.limitCounter && !frame.limitCounterAllowed) {
            note("limit", "counter", f,
                 "the time-limit counter drawn, at " + describe(p.left, p.top, p.right, p.bottom));
            break;
        }
    }

    // 9. The player's own athlete clear of the other side's.
    checkOcclusion(frame);
    // 10 and 11. Nothing followed hangs still in the air; the spear lands on its mark.
    checkMovers(frame);
    // 12. What flies to a result lands where the result is marked.
    checkLandings(frame);
    // 13. The weight lifter's pose against its state.
    checkLifters(frame);
    // 14. The marks a player answers clear of that player's athlete.
    checkCover(frame);
    // 15. No athlete jumps on in view.
    checkContinuity(frame);
    // 16. Feet that bear the body stay put; runners touch the ground; jumpers travel.
    checkFeet(frame);
    // 17. The athletes an introduction introduces, whole and large in their views.
    checkIntroduction(frame);
    // 18. Nothing under a results board shows between its rows.
    checkBoard(frame);
    // 19. Nothing of an athlete a half leaves out is drawn in that half.
    checkHiddenAthletes(frame);
    close(f, false);
}

void ViewChecks::note(const std::string& check, const std::string& key, const uint32_t frame,
                      const std::string& what) {
    if (Stretch& s = extend(check, key, frame); s.frames == 1) {
        s.what = what;
    }
}

ViewChecks::Stretch& ViewChecks::extend(const std::string& check, const std::string& key,
                                        const uint32_t frame) {
    auto it = m_open.find(std::pair<std::string_view, std::string_view>(check, key));
    if (it == m_open.end()) {
        it = m_open.emplace(std::make_pair(check, key), Stretch{}).first;
        it->second.first = frame;
    }
    Stretch& s = it->second;
    s.last = frame;
    ++s.frames;
    return s;
}

void ViewChecks::close(const uint32_t frame, const bool all) {
    for (auto it = m_open.begin(); it != m_open.end();) {
        const Stretch& s = it->second;
        if (!all && s.last + 1 >= frame) {
            ++it;
            continue;
        }
        const std::string& check = it->first.first;
        if ((check != "athlete" && check != "follow" && check != "occlusion" && check != "intro") ||
            s.frames > m_rules.athleteGraceFrames) {
            m_closed[check].push_back(s.what + ": frames " + std::to_string(s.first) + "-" +
                                      std::to_string(s.last) + " (" + std::to_string(s.frames) +
                                      ")");
        }
        it = m_open.erase(it);
    }
}

void ViewChecks::finish() {
    for (const PendingMove& m : m_pendingMoves) {
        note("continuity", m.key, m.frame, m.what);
    }
    m_pendingMoves.clear();
    close(0, true);
    // A caption still showing when the event ends was not cut short; a verdict among them is
    // the event's last.
    for (const auto& [key, frames] : m_captions) {
        const std::string caption = key.substr(0, key.find('@'));
        if (const zqds::Caption c{0, 0, false, caption.c_str()}; zqds::isVerdictCaption(c)) {
            m_verdicts.emplace_back(caption, frames.second - frames.first + 1);
        }
    }
    m_captions.clear();
    if (m_frames == 0) {
        return;
    }
    // The verdict: single play's YOU WIN or YOU LOSE, battle's P1 WINS, P2 WINS or DRAW; the
    // last one shown is the event's, and it is the one its result calls for.
    const std::set<std::string> single = {"YOU WIN", "YOU LOSE"};
    const std::set<std::string> battle = {"P1 WINS", "P2 WINS", "DRAW"};
    const std::set<std::string> battleWins = {"P1 WINS", "P2 WINS"};
    const std::set<std::string>& own = m_battle ? battle : single;
    const std::set<std::string>& other = m_battle ? single : battleWins;
    const std::string mode = m_battle ? "battle" : "single";
    std::string last;
    for (const auto& [text, frames] : m_verdicts) {
        if (own.count(text) != 0) {
            last = text;
        } else if (other.count(text) != 0) {
            m_closed["verdict"].push_back("\"" + text + "\" shown in " + mode + " play");
        }
    }
    if (last.empty()) {
        m_closed["verdict"].push_back("no verdict of " + mode + " play shown at the end");
    } else if (!m_verdictWanted.empty() && last != m_verdictWanted) {
        m_closed["verdict"].push_back("\"" + last + "\" shown where the result calls for \"" +
                                      m_verdictWanted + "\"");
    }
}

std::vector<std::string> ViewChecks::findings(const std::string& check) const {
    const auto it = m_closed.find(check);
    return it != m_closed.end() ? it->second : std::vector<std::string>{};
}

std::string ViewChecks::report() const {
    std::string out;
    for (const auto& [check, lines] : m_closed) {
        for (const std::string& line : lines) {
            out += check + ": " + line + "\n";
        }
    }
    return out;
}

// The athlete states of a table in which the athlete must be in view.
template <typename Table, typename State>
void addStates(ViewRules& r, const Table& table, const std::initializer_list<State> list) {
    for (const State state : list) {
        r.athleteStates.insert(stateName(table, state));
    }
}

// The athlete states of a table in which it runs: its feet come down and stay where they came
// down while they bear it.
template <typename Table, typename State>
void addRunStates(ViewRules& r, const Table& table, const std::initializer_list<State> list) {
    for (const State state : list) {
        r.plantedStates.insert(stateName(table, state));
        r.strideStates.insert(stateName(table, state));
    }
}

ViewRules viewRulesOf(const uint32_t event) {
    ViewRules r;
    switch (event) {
    case 0: {
        // The result's place mark pops in over its row's place in the table, as the sprints'
        // result panel layers them.
        r.layered.insert("digits|digits");
        using S = sprint100m::RunnerState;
        addStates(r, sprint100m::RUNNER_STATES,
                  {S::STEP_1, S::STEP_2, S::GEAR_1, S::GEAR_2, S::GEAR_3, S::GEAR_2_TO_3,
                   S::GEAR_3_TO_2, S::DIP});
        // The run from the second start step on, its clips planting its feet for the cycle each
        // moves the runner (the data set's tests check them), each taking over from the one
        // before at the share of the cycle the runner has reached. Not the first step out of
        // the blocks, nor the dip at the line, whose clips are keyed poses.
        addRunStates(r, sprint100m::RUNNER_STATES,
                     {S::STEP_2, S::GEAR_1, S::GEAR_2, S::GEAR_3, S::GEAR_2_TO_3, S::GEAR_3_TO_2});
        break;
    }
    case 1: {
        r.layered.insert("digits|digits");
        using S = C110MPlayer::State;
        addStates(r, hurdles110::RUNNER_STATES,
                  {S::RUN_OFF, S::RUN, S::RUN_TOP, S::JUMP_COMMANDED, S::JUMP, S::LEAN});
        // The run, one hurdle stride a clip; a crash, which stumbles on through the hurdle in
        // short steps; and a clearance from just before its lead foot comes down (three
        // quarters into its clip) on, through the run taking over. Not a clearance's take-off
        // and flight: it takes off at the first frame past the run's stride, up to two frames'
        // steps off the run clip's footfall (its own stride is checked by the data set's tests).
        addRunStates(r, hurdles110::RUNNER_STATES, {S::RUN, S::RUN_TOP, S::JUMP_COMMANDED});
        r.runsInState = [](const CPlayerBase& athlete) {
            constexpr float LANDING_SHARE = 0.7f;
            const auto& runner = static_cast<const C110MPlayer&>(athlete);
            if (runner.getState() != S::JUMP) {
                return false;
            }
            const float frames = runner.getAnimationTotalFrames();
            return runner.getJumpVerdict() == hurdles110::CRASHED || runner.isJumpPlayedOut() ||
                   (frames > 0.0f && runner.getAnimationFrame() >= LANDING_SHARE * frames);
        };
        break;
    }
    case 2: {
        using S = longjump::JumperState;
        addStates(r, longjump::JUMPER_STATES, {S::READY, S::RUN_UP, S::TAKE_OFF, S::FLIGHT});
        // The run-up and the last strides, their feet coming down; the take-off from the board
        // and the landing in the sand; the flight travels from its first frame.
        addRunStates(r, longjump::JUMPER_STATES, {S::RUN_UP, S::TAKE_OFF});
        r.plantedStates.insert(stateName(longjump::JUMPER_STATES, S::FLIGHT));
        r.leaveStates.insert(stateName(longjump::JUMPER_STATES, S::FLIGHT));
        break;
    }
    case 3: {
        using S = javelin::ThrowState;
        addStates(r, javelin::THROW_STATES, {S::READY, S::RUN_UP, S::TO_THROW, S::THROW, S::END});
        addRunStates(r, javelin::THROW_STATES, {S::RUN_UP});
        break;
    }
    case 4:
        // The ring is seen over the boxer's shoulder: its lower half is below the view by
        // design, its opponent faces the player. No state to check.
        break;
    case 5: {
        using S = clay::ShooterState;
        addStates(r, clay::SHOOTER_STATES, {S::WIN, S::LOSE, S::DRAW});
        break;
    }
    case 6: {
        using S = vault::VaulterState;
        addStates(r, vault::VAULTER_STATES, {S::READY, S::RUN_UP, S::PLANT});
        addRunStates(r, vault::VAULTER_STATES, {S::RUN_UP});
        break;
    }
    case 7: {
        using S = lifting::LiftState;
        addStates(r, lifting::LIFT_STATES,
                  {S::PREPARE, S::UP_LOOP, S::UP_END, S::STAND_UP_LOOP, S::STAND_UP_END, S::STAND,
                   S::STAND_TO_LEFT, S::LEFT_TO_STAND, S::STAND_TO_RIGHT, S::RIGHT_TO_STAND});
        break;
    }
    case 8: {
        using S = CPingPangPlayer::State;
        addStates(r, pingpang::ATHLETE_STATES,
                  {S::TO_SERVE, S::TOSS, S::SERVE_STROKE, S::SMASH, S::FOREHAND, S::BACKHAND,
                   S::MOVE_LEFT, S::MOVE_RIGHT, S::SERVE_STANCE});
        break;
    }
    case 9: {
        using S = CPlayerFencing2::State;
        addStates(r, fencing::FENCER_STATE_TABLE,
                  {S::EN_GARDE, S::STEP_MINUS, S::STEP_PLUS, S::ATTACK_WIND_UP, S::LUNGE,
                   S::ATTACK_RECOVERY, S::PARRY_START, S::PARRY, S::HIT, S::STUNNED});
        break;
    }
    default:
        break;
    }
    addOcclusionRules(event, r);
    addIntroductionRules(event, r);
    return r;
}

std::string verdictOfResult(const uint32_t event, const bool battle) {
    const CGameWork::EventRecord* const r = CGameWork::getInstance().getEventRecord(event);
    if (r == nullptr || r->hasResult == 0) {
        return "";
    }
    if (!battle) {
        return r->grade[0] != 0 ? "YOU WIN" : "YOU LOSE";
    }
    if (r->grade[0] != 0 && r->grade[1] != 0) {
        return "DRAW";
    }
    if (r->grade[0] != 0 || r->grade[1] != 0) {
        return r->grade[0] != 0 ? "P1 WINS" : "P2 WINS";
    }
    return "";
}

} // namespace zqtest
