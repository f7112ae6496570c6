// The pole vault's chapter frame: set-up and release, the standings, the rivals' heights and
// the stored result, the vaulters' placing, the planar shadow (raised while a vaulter is on the
// pole), the stadium emitters, the winner effect and fire. The states are in
// CVaultDirector_states.cpp.
#include "dorvanex/events/track/polevault/CVaultDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/track/polevault/CVaultCamera.h"
#include "dorvanex/events/track/polevault/CVaultHud.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/events/track/polevault/CVaultScene.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using namespace vault;
using VState = CVaultPlayer::State;

// The banners' and the button panel's layouts are the chapter's own (the common ones are
// resident).
constexpr uint32_t CHAPTER_LAYOUTS[] = {manifest_row::BANNER_LAYOUT,
                                        manifest_row::polevault::PANEL_LAYOUT};
// placeVaulters puts every vaulter's model at this x at the start.
constexpr float START_X = -1572.747f;
// Emitters: positions and the effect they play every second.
constexpr float EMITTERS[6][3] = {
    {100.0f, 206.1f, -1374.1f}, {100.0f, 706.1f, -1374.1f}, {-3124.1f, 206.1f, 375.0f},
    {-3124.1f, 706.1f, 375.0f}, {3024.1f, 206.1f, 375.0f},  {3024.1f, 706.1f, 375.0f},
};
// The effect id replayed at each lit emitter on every EMITTER_MS tick.
constexpr int32_t EMITTER_EFFECT = 2;
constexpr float EMITTER_MS = 1000.0f;
const ZqVector3 WINNER_EFFECT{1887.5f, 350.0f, 0.0f};
// The fire bursts sit FIRE_DROP below the winner's model and FIRE_SPREAD_Z to either side along z.
constexpr float FIRE_DROP = 4.0f;
constexpr float FIRE_SPREAD_Z = 80.0f;
// Fire kinds are drawn from this value and the next two: 3, 4 or 5.
constexpr uint32_t FIRST_FIRE_KIND = 3;

} // namespace

// The camera is built before the state machine, and the state machine calls enterState on each
// change of state. The HUD is made in split or single form by isBattle.
CVaultDirector::CVaultDirector()
    : CGameDirector(EVENT), m_camera(std::make_unique<CVaultCamera>(*this)),
      m_state(DIRECTOR_STATES, State::NONE, [this](const State s) { enterState(s); }) {
    makeHud<CVaultHud>(isBattle());
    runStateTimer(m_state);
}

CVaultDirector::~CVaultDirector() = default;

CVaultPlayer* CVaultDirector::getVaulter(const uint32_t i) const {
    // Returns null for any index from getNrVaulters on, so callers must check.
    return i < getNrVaulters() ? static_cast<CVaultPlayer*>(getPlayer(i)) : nullptr;
}

uint32_t CVaultDirector::getNrVaulters() const {
    // Battle counts at most two vaulters and single play one, whatever number of players was
    // added.
    return std::min(getNrPlayers(), isBattle() ? 2u : 1u);
}

float CVaultDirector::getRivalHeight(const uint32_t i, const uint32_t vaultNo) const {
    ZQ_ASSERT(i < NR_RIVALS && vaultNo < 2, "rival or vault out of range");
    return m_rivalHeight[i][vaultNo];
}

const vault::Standing& CVaultDirector::getStanding(const uint32_t row) const {
    ZQ_ASSERT(row < NR_ROWS, "row out of range");
    return m_standings[row];
}

// ---- what the vaulters report ----

void CVaultDirector::setSpeedPrompt(const uint32_t side, const bool shown) {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    // The flag is kept so onPlantWindow can hide the prompt only if it is showing.
    m_speedPrompt[side] = shown;
    getHud()->showPrompt(side, Prompt::SPEED, shown);
}

void CVaultDirector::onSet(const uint32_t side) {
    setSpeedPrompt(side, true);
}

void CVaultDirector::onTopSpeed(const uint32_t side) {
    setSpeedPrompt(side, false);
}

// The speed prompt comes back when speed falls after onTopSpeed hid it.
void CVaultDirector::onSpeedDropped(const uint32_t side) {
    setSpeedPrompt(side, true);
}

void CVaultDirector::onPlantWindow(const uint32_t side) {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    if (m_speedPrompt[side]) {
        setSpeedPrompt(side, false);
    }
    getHud()->showPrompt(side, Prompt::PLANT, true);
    // The plant is the middle button's alone.
    setButtonLamp(side, BUTTON_LEFT, false);
    setButtonLamp(side, BUTTON_RIGHT, false);
    setButtonLamp(side, BUTTON_MIDDLE, true);
}

void CVaultDirector::onPlanted(const uint32_t side) {
    getHud()->showPrompt(side, Prompt::PLANT, false);
}

void CVaultDirector::onSwingStarted(const uint32_t side) {
    getHud()->showPrompt(side, Prompt::PLANT, false);
    // The sequences ask for any of the three.
    setPlayerLamps(side, true, true, true);
}

void CVaultDirector::onPlantFailed(const uint32_t side) {
    getHud()->showPrompt(side, Prompt::PLANT, false);
}

// All three lamps go off at the landing, ending what onSwingStarted turned on.
void CVaultDirector::onLanding(const uint32_t side) {
    setPlayerLamps(side, false, false, false);
}

void CVaultDirector::onSpeed(const uint32_t side, const float gauge) {
    getHud()->setGauge(side, gauge);
}

void CVaultDirector::onSequence(const uint32_t side, const int32_t* const pattern,
                                const int32_t needed) {
    getHud()->showMarks(side, pattern, needed);
}

void CVaultDirector::onMark(const uint32_t side, const int32_t index, const vault::Mark mark) {
    getHud()->setMark(side, index, mark);
}

void CVaultDirector::onTimeLeft(const uint32_t side, const float fractionLeft) {
    getHud()->setPanelTime(side, fractionLeft);
}

void CVaultDirector::onPhaseClosed(const uint32_t side) {
    getHud()->hidePanel(side);
}

// ---- set-up ----

bool CVaultDirector::create() {
    // When the base fails, the viewports are never set.
    if (!CGameDirector::create()) {
        return false;
    }
    if (isBattle()) {
        // Battle splits the 1024 by 768 screen into two 512-wide halves, side 0 on the left.
        setViewport(0, 0.0f, 0.0f, 512.0f, 768.0f);
        setViewport(1, 512.0f, 0.0f, 512.0f, 768.0f);
    }
    return true;
}

bool CVaultDirector::createObjects() {
    // Scene and players are made only on the first call, when there is no scene yet; later calls
    // go straight to the base. In single play the rival characters are picked, given the player's
    // character, into m_rivalCharacter.
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        setScene(std::make_unique<CVaultScene>());
        CVaultPlayer::Listener& listener = *this;
        addPlayer(std::make_unique<CVaultPlayer>(work.getCharacter(0), this, 0, isBattle(),
                                                 listener, *m_camera));
        if (isBattle()) {
            addPlayer(std::make_unique<CVaultPlayer>(work.getCharacter(1), this, 1, true, listener,
                                                     *m_camera));
        } else {
            pickVaultOpponents(m_rivalCharacter, work.getCharacter(0),
                               static_cast<int32_t>(NR_RIVALS));
        }
    }
    return CGameDirector::createObjects();
}

bool CVaultDirector::onLoad() {
    // The chapter's own layouts, each with the textures that follow it in its archive. Without
    // them the banners and the time bar would never show.
    std::vector<CResourceRequest> list;
    // Each layout is requested with the rows after it in its archive for as long as they are
    // textures. For example, with a layout at row 40, textures at 41 and 42 and a sound at 43,
    // rows 40 to 42 are requested. The scan also stops at the archive's last row.
    for (const uint32_t layout : CHAPTER_LAYOUTS) {
        list.push_back({static_cast<int32_t>(layout), KIND_LAYOUT});
        const uint32_t archive = getResourceEntry(layout).archive;
        const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
        for (uint32_t row = layout + 1; row < end; ++row) {
            if (getResourceKindOfName(getResourceEntry(row).name) != KIND_TEXTURE) {
                break;
            }
            list.push_back({static_cast<int32_t>(row), KIND_TEXTURE});
        }
    }
    // The KIND_NONE entry ends the list for requestList.
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CVaultDirector::onLoadEnd() {
    // The event's own sound effects; the common ones are resident.
    std::vector<CResourceRequest> list;
    // Every manifest row is scanned. A sound-effect row is requested when its name equals one of
    // SOUNDS; the break stops after the first match, so a row is listed once.
    for (int32_t row = 0; row < static_cast<int32_t>(NR_RESOURCES); ++row) {
        const CResourceEntry& entry = getResourceEntry(static_cast<uint32_t>(row));
        if (getResourceKindOfName(entry.name) != KIND_SOUND_EFFECT) {
            continue;
        }
        for (const char16_t* const name : SOUNDS) {
            if (std::u16string_view(entry.name) == name) {
                list.push_back({row, KIND_SOUND_EFFECT});
                break;
            }
        }
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

void CVaultDirector::updateHudView() {
    VaultHudView view;
    std::copy(std::begin(m_standings), std::end(m_standings), view.standings);
    // resultMs is the time spent so far in RESULT_DISPLAY, and 0 in any other state.
    view.resultMs = m_state.is(State::RESULT_DISPLAY) ? m_state.time() : 0.0f;
    getHud()->setView(view);
}

VaultResult CVaultDirector::makeResult() const {
    VaultResult result;
    const bool battle = isBattle();
    std::copy(std::begin(m_standings), std::end(m_standings), result.standings);
    // Battle fills only rows 0 and 1, whose entrants are the two sides, possibly swapped by
    // computeStandings. Single play fills every row.
    const uint32_t rows = battle ? 2 : NR_ROWS;
    for (uint32_t r = 0; r < rows; ++r) {
        const vault::Standing& row = m_standings[r];
        float* const heights = result.heights[r];
        // In single play entrant 0 is the human, who is always vaulter 0. In battle the entrant
        // number is the vaulter index. A missing vaulter leaves that row's heights as they were.
        if (battle || row.entrant == 0) {
            if (const CVaultPlayer* const v =
                    getVaulter(battle ? static_cast<uint32_t>(row.entrant) : 0)) {
                heights[0] = v->getHeight(0);
                heights[1] = v->getHeight(1);
            }
        } else {
            // Entrants 2 to 4 are the rivals.
            ZQ_ASSERT(row.entrant >= 2 && row.entrant < 2 + static_cast<int32_t>(NR_RIVALS),
                      "entrant out of range");
            const auto rival = static_cast<uint32_t>(row.entrant - 2);
            heights[0] = getRivalHeight(rival, 0);
            heights[1] = getRivalHeight(rival, 1);
        }
    }
    result.attempt = m_attempt;
    result.newRecord = m_newRecord;
    result.draw = m_draw;
    result.won = m_won;
    result.place = m_place;
    return result;
}

void CVaultDirector::placeNamePlates() {
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        const CVaultPlayer* const v = getVaulter(i);
        // The rectangle is x, y, width and height of the vaulter's half, or the whole screen. The
        // head is projected into it to place the plate.
        const ZqVector4 view = isBattle() ? ZqVector4(i == 0 ? 0.0f : 512.0f, 0.0f, 512.0f, 768.0f)
                                          : ZqVector4(0.0f, 0.0f, 1024.0f, 768.0f);
        getHud()->placeNamePlate(i, v->projectHeadToScreen(view, 0.0f), v->getCharacter());
    }
}

void CVaultDirector::release() {
    // Effects, fire, music and sound effects are stopped, and the lamps turned off. The shadow
    // flags and plane are reset to low before the base release.
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    EventSound::stopBgm(BGM_STOP_MS);
    EventSound::stopSeAll(SE_STOP_MS);
    buttonLampsOff();
    m_raisedShadow[0] = false;
    m_raisedShadow[1] = false;
    applyShadow(SHADOW_LOW);
    CGameDirector::release();
}

// ---- standings and result ----

float CVaultDirector::makeRivalHeight(const int32_t character) {
    return rivalHeight(character, CGameWork::getInstance().getDifficulty(), getGameRandom());
}

void CVaultDirector::computeStandings() {
    // m_attempt must name a vault, 0 or 1, because it indexes the rivals' heights.
    ZQ_ASSERT(m_attempt >= 0 && m_attempt < static_cast<int32_t>(NR_VAULTS), "no such vault");
    const auto vaultNo = static_cast<uint32_t>(m_attempt);
    if (isBattle()) {
        for (uint32_t p = 0; p < NR_SIDES; ++p) {
            const CVaultPlayer* const v = getVaulter(p);
            m_standings[p] = {static_cast<int32_t>(p), v != nullptr ? v->getCharacter() : 0,
                              v != nullptr ? v->getTotal() : 0.0f};
        }
        m_standings[2] = {};
        m_standings[3] = {};
        // A draw's places are both first; the result panel shows them so.
        if (std::fabs(m_standings[0].total - m_standings[1].total) < EPSILON) {
            m_draw = true;
        } else if (m_standings[1].total > m_standings[0].total) {
            // Side 1 ahead is moved to the top row and m_won is cleared.
            std::swap(m_standings[0], m_standings[1]);
            m_won = false;
        } else {
            // With side 0 ahead, m_won is set only after a later vault. After vault 0 (m_attempt
            // 0) it is false.
            m_won = m_attempt != 0;
        }
        return;
    }
    const CVaultPlayer* const human = getVaulter(0);
    m_standings[0] = {0, human != nullptr ? human->getCharacter() : 0,
                      human != nullptr ? human->getTotal() : 0.0f};
    for (uint32_t r = 0; r < NR_RIVALS; ++r) {
        // A height still at 0.00 is drawn (again).
        if (std::fabs(m_rivalHeight[r][vaultNo]) < EPSILON) {
            m_rivalHeight[r][vaultNo] = makeRivalHeight(m_rivalCharacter[r]);
        }
        m_standings[r + 1] = {static_cast<int32_t>(r + 2), m_rivalCharacter[r],
                              m_rivalHeight[r][0] + m_rivalHeight[r][1]};
    }
    vault::sortStandings(m_standings);
    m_place = 0;
    // After sorting, the human's row index is the place, 0 being first; winning means holding row
    // 0.
    for (uint32_t i = 0; i < NR_ROWS; ++i) {
        if (m_standings[i].entrant == 0) {
            m_place = static_cast<int32_t>(i);
        }
    }
    m_won = m_place == 0;
    // A new record needs a win and a total above the stored best for the event.
    if (m_won && human != nullptr &&
        human->getTotal() > CGameWork::getInstance().getEventBestValue(EVENT)) {
        m_newRecord = true;
    }
}

void CVaultDirector::storeResult() {
    if (!isBattle()) {
        const CVaultPlayer* const human = getVaulter(0);
        storeSingleResult(m_won, human != nullptr ? human->getTotal() : 0.0f, m_place, m_newRecord);
        return;
    }
    for (uint32_t p = 0; p < NR_SIDES; ++p) {
        const CVaultPlayer* const v = getVaulter(p);
        // In battle both sides win on a draw. Otherwise side 0 wins when m_won is true and side 1
        // when it is false.
        const bool won = m_draw || (p == 0) == m_won;
        storeBattleResult(p, won, v != nullptr ? v->getTotal() : 0.0f);
    }
}

// ---- scene ----

bool CVaultDirector::isObjectsLoaded() {
    // Common effects and fire are requested before the base check and the cameras after it. Only
    // the base's answer is returned.
    CEffectManager::getInstance()->requestCommon();
    CCommonEffectFire::getInstance()->requestEffects();
    const bool ok = CGameDirector::isObjectsLoaded();
    m_camera->requestResources();
    return ok;
}

bool CVaultDirector::startObjects() {
    const bool ok = CGameDirector::startObjects();
    // The vaulters are placed even when the base start reports failure.
    placeVaulters();
    return ok;
}

void CVaultDirector::placeVaulters() {
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        CVaultPlayer* const v = getVaulter(i);
        v->setActive(true);
        // Each vaulter is turned by half pi, and its model is put at START_X on the runway line.
        v->setRotationY(ZQ_HALF_PI);
        v->setPosition(ZqVector3(1.0f, 0.0f, 0.0f));
        v->setModelPositionXYZ(START_X, 0.0f, 0.0f);
    }
}

void CVaultDirector::onStarted() {
    // The cameras must exist before PLAYER_INTRODUCTION starts any camera animation.
    m_camera->create();
    applyShadow(SHADOW_LOW);
    m_state.set(State::PLAYER_INTRODUCTION);
}

void CVaultDirector::resetEventCamera() {
    m_camera->setAnimation(CAMERA_DEFAULT, true, 0, false);
}

// ---- shadow ----

void CVaultDirector::applyShadow(const float height) {
    // The height is recorded even without a render queue. The shadow matrix is rebuilt for a flat
    // plane at that y with an upward normal.
    m_shadowHeight = height;
    if (CRenderQueue* const queue = CRenderQueue::getInstance()) {
        queue->calcShadowMatrix(ZqVector4(1.0f, 1.0f, 0.0f, 0.0f), ZqVector3(0.0f, height, 0.0f),
                                ZqVector3(0.0f, 1.0f, 0.0f), false);
    }
}

// The shadow's plane rises with a vaulter on the pole; on the split screen each half keeps its
// own height.
void CVaultDirector::onRaised(const uint32_t side, const bool raised) {
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    // In battle only the side's flag changes, and renderOnlySide applies it while that half draws.
    // Single play moves the plane at once.
    if (isBattle()) {
        m_raisedShadow[side] = raised;
    } else {
        applyShadow(raised ? SHADOW_RAISED : SHADOW_LOW);
    }
}

float CVaultDirector::getShadowHeight(const uint32_t side) const {
    if (!isBattle()) {
        return m_shadowHeight;
    }
    ZQ_ASSERT(side < NR_SIDES, "side out of range");
    return m_raisedShadow[side] ? SHADOW_RAISED : SHADOW_LOW;
}

// Each half shows only its own vaulter and its own shadow height: while side draws, the
// other vaulter is out and the plane stands at side's height; both come back after.
void CVaultDirector::renderOnlySide(const uint32_t side, const bool begin) {
    // While a side draws, the other vaulter is inactive and the plane takes this side's height.
    // Ending the side brings the other back and lowers the plane. For example, side 1 raised gives
    // a raised plane for its half and a low one after.
    if (CVaultPlayer* const other = getVaulter(otherPlayer(side))) {
        other->setActive(!begin);
    }
    applyShadow(begin && m_raisedShadow[side] ? SHADOW_RAISED : SHADOW_LOW);
}

void CVaultDirector::beginRenderPlayer1() {
    renderOnlySide(0, true);
}

void CVaultDirector::endRenderPlayer1() {
    renderOnlySide(0, false);
}

void CVaultDirector::beginRenderPlayer2() {
    renderOnlySide(1, true);
}

void CVaultDirector::endRenderPlayer2() {
    renderOnlySide(1, false);
}

// ---- effects ----

void CVaultDirector::updateEmitters(const float dt) {
    // Emitters 0 and 1 are always lit. Each state then lights one more pair: 2 and 3, or 4 and 5.
    for (uint32_t r = 0; r < 6; ++r) {
        m_emitterOn[r] = r < 2;
    }
    const auto on = [&](const uint32_t first) {
        m_emitterOn[first] = true;
        m_emitterOn[first + 1] = true;
    };
    const CVaultPlayer* const first = getVaulter(0);
    switch (m_state.get()) {
    case State::PLAYER_INTRODUCTION:
        on(2);
        break;
    case State::PLAYER_CLOSE_UP:
        on(4);
        break;
    case State::START:
        if (first != nullptr && first->getState() == VState::READY) {
            on(4);
        }
        break;
    case State::IN_GAME: {
        bool swinging = false;
        for (uint32_t i = 0; i < getNrVaulters(); ++i) {
            const VState s = getVaulter(i)->getState();
            // In game, pair 2 and 3 lights when any vaulter swings or runs a sequence at the third
            // swing phase or later; otherwise pair 4 and 5 lights.
            swinging = swinging || ((s == VState::SWING || s == VState::SEQUENCE) &&
                                    getVaulter(i)->getPhase() >= vault::SwingPhase::THIRD);
        }
        on(swinging ? 2 : 4);
        break;
    }
    case State::END_ANIME:
    case State::END_AEP:
    case State::NR:
        on(2);
        break;
    default:
        break;
    }
    // The choice is remade every frame but shown only on the next tick, about every 1000 ms (60
    // frames of 16.7 ms). Resetting the timer to zero drops any overshoot.
    m_emitterTime += dt;
    if (m_emitterTime < EMITTER_MS) {
        return;
    }
    m_emitterTime = 0.0f;
    CEffectManager* const effects = CEffectManager::getInstance();
    const uint32_t sides = isBattle() ? 2 : 1;
    for (uint32_t side = 0; side < sides; ++side) {
        // On each half the running emitter effect is stopped and then replayed at every lit
        // emitter.
        effects->stop(side, EMITTER_EFFECT);
        for (uint32_t r = 0; r < 6; ++r) {
            if (m_emitterOn[r]) {
                effects->play(side, EMITTER_EFFECT,
                              ZqVector3(EMITTERS[r][0], EMITTERS[r][1], EMITTERS[r][2]), false);
            }
        }
    }
}

void CVaultDirector::playWinnerEffects() {
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAll();
    // The flags and fire kinds are reset first, so a call without a winner leaves them cleared.
    m_winnerEffect = false;
    m_fireKinds[0] = -1;
    m_fireKinds[1] = -1;
    // The human winning plays the effect on side 0. A battle lost by side 0 without a draw plays
    // it on side 1.
    if (m_won) {
        effects->playWin(0, WINNER_EFFECT, false);
        m_winnerEffect = true;
    } else if (isBattle() && !m_draw) {
        effects->playWin(1, WINNER_EFFECT, false);
        m_winnerEffect = true;
    }
    // There is no fire on a draw or on a single-player loss.
    if (m_draw || (!isBattle() && !m_won)) {
        return;
    }
    const uint32_t winner = isBattle() && !m_won ? 1 : 0;
    const CVaultPlayer* const v = getVaulter(winner);
    if (v == nullptr) {
        return;
    }
    const ZqVector3 at = v->getModelPosition();
    CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
    // Two bursts go to either side of the winner along z, each of a random kind. They use the
    // winner's side only on split screen, and their kinds are kept in m_fireKinds.
    for (uint32_t k = 0; k < 2; ++k) {
        CCommonEffectFire::Burst burst;
        burst.position =
            ZqVector3(at.x, at.y - FIRE_DROP, at.z + (k == 0 ? -FIRE_SPREAD_Z : FIRE_SPREAD_Z));
        burst.kind = FIRST_FIRE_KIND + getGameRandom() % 3;
        burst.side = isSplitScreen() ? winner : 0;
        m_fireKinds[k] = static_cast<int32_t>(burst.kind);
        fire->addBurst(burst);
    }
    fire->startFire();
}
