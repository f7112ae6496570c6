/*
 * Helpers shared by the front-end screens, over the layout, sound, lamp and input layers; most of
 * them do nothing or return null when given a null list, element or texture. Elements are added to
 * a list, then played through play, which picks the layer before starting it and turns update and
 * draw back on. isEnded counts a missing layer as finished. The archive resource list keeps only
 * rows whose kind is known and ends with a KIND_NONE pair.
 */
#include "dorvanex/screens/ScreenParts.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "zq/zq.h"

namespace screen {

void setSelectionLamps(const uint32_t mask) {
    for (uint32_t i = 0; i < NR_SELECTION_LAMPS; ++i) {
        // Each lamp is set on or off, so lamps left lit by the previous screen are cleared. For
        // example, LAMPS_PLAYER_1 (0x07) lights lamps 29, 30 and 31 and turns 32 to 34 off.
        if ((mask & (1u << i)) != 0) {
            setLampOn(FIRST_SELECTION_LAMP + i);
        } else {
            setLampOff(FIRST_SELECTION_LAMP + i);
        }
    }
}

void playSe(const char16_t* const name) {
    CSoundManager::getInstance()->playCommonSe(name);
}

void playErrorSound() {
    playSe(SOUND_ERROR);
}

void playCursorSound() {
    playSe(SOUND_CURSOR);
}

CDldElement* addPicture(CDldElementList* const list, const uint32_t textureRow,
                        const uint32_t priority) {
    ZqGlTexture* const texture = findHudTexture(textureRow);
    // A zero width or height is refused here because the scale below divides by them.
    if (list == nullptr || texture == nullptr || texture->getWidth() == 0 ||
        texture->getHeight() == 0) {
        return nullptr;
    }
    CDldElement* const e =
        list->addRect(texture, 0, 0, texture->getWidth(), texture->getHeight(), priority);
    if (e != nullptr && e->getFrame() != nullptr) {
        // The picture is stretched to fill the screen. For example, a 512 x 384 texture on the
        // 1024 x 768 screen gets a scale of 2 on each axis.
        e->getFrame()->getTransform().setScale(
            static_cast<float>(OFFSCREEN_WIDTH) / static_cast<float>(texture->getWidth()),
            static_cast<float>(OFFSCREEN_HEIGHT) / static_cast<float>(texture->getHeight()));
        e->getFrame()->show();
    }
    return e;
}

std::vector<CResourceManager::Pair> archiveResourceList(const uint32_t archive) {
    std::vector<CResourceManager::Pair> list;
    const uint32_t first = getArchiveFirstRow(archive);
    // Rows whose kind is KIND_NONE are skipped. The other rows keep their archive order.
    for (uint32_t row = first; row < first + getArchiveRowCount(archive); ++row) {
        const uint32_t kind = getResourceKindOfName(getResourceEntry(row).name);
        if (kind != KIND_NONE) {
            list.push_back({static_cast<int32_t>(row), kind});
        }
    }
    // The closing pair marks the end of the list, so an archive with no known kinds yields only
    // this pair.
    list.push_back({0, KIND_NONE});
    return list;
}

CDldFile* findLayout(const uint32_t row) {
    return findHudLayout(row);
}

CDldElement* addLayer(CDldElementList* const list, CDldFile* const file, const uint32_t layer,
                      const uint32_t priority) {
    return list != nullptr ? list->addLayer(file, layer, priority) : nullptr;
}

CDldLayer* layerOf(const CDldElement* const element) {
    return element != nullptr ? element->getLayer() : nullptr;
}

void play(CDldElement* const element, const uint32_t layer, const uint32_t endMode) {
    CDldLayer* const l = layerOf(element);
    if (l == nullptr) {
        return;
    }
    // The index is set before play so that the play starts on the chosen layer. Enabling draw
    // afterwards also brings back an element hidden by show(false).
    l->setIndex(layer);
    l->play(endMode);
    element->enableUpdate();
    element->enableDraw();
}

void playOnce(CDldElement* const element, const uint32_t layer) {
    play(element, layer, CDldLayer::END_STOP);
}

void playLoop(CDldElement* const element, const uint32_t layer) {
    play(element, layer, CDldLayer::END_LOOP);
}

void show(CDldElement* const element, const bool shown) {
    if (element == nullptr) {
        return;
    }
    if (shown) {
        element->enableDraw();
    } else {
        element->disableDraw();
    }
}

void enterSelection(const uint32_t backgroundLayer, CDldElement* const panel,
                    const uint32_t entranceLayer) {
    CTaskBackGround::setLayer(backgroundLayer, 1);
    // Not every screen has a limit timer. When there is one, it starts before the entrance plays.
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->start();
    }
    playOnce(panel, entranceLayer);
}

bool isEnded(const CDldElement* const element) {
    const CDldLayer* const l = layerOf(element);
    // A null element or missing layer counts as ended, so a screen waiting on an asset that did
    // not load never stalls.
    return l == nullptr || l->isEnd();
}

void clearScreen() {
    setRenderTarget(nullptr);
    // Target and depth.
    ZqGlSystem::clear(1u | 2u, 0xFF000000u, 1.0f, 0);
}

bool isPressedOrRepeated(const uint32_t player, const uint32_t button) {
    return isPlayerButtonOn(player, button) || isPlayerButtonRepeat(player, button);
}

} // namespace screen
