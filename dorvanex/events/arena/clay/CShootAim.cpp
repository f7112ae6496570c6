// The clay-shooting aim mark.
#include "dorvanex/events/arena/clay/CShootAim.h"

#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/scene/CLayoutBillboard.h"

#include <algorithm>

using namespace clay;

CShootAim::CShootAim() = default;

CShootAim::~CShootAim() = default;

// Makes one billboard per colour from the HUD layout, each looping and hidden. A sprite without an
// image stops creation with false and leaves the later sprites unmade.
bool CShootAim::create() {
    CDldFile* const layout = findHudLayout(manifest_row::HUD_LAYOUT);
    for (std::unique_ptr<CLayoutBillboard>& sprite : m_sprites) {
        sprite = std::make_unique<CLayoutBillboard>(true, AIM_SIZE, AIM_SIZE, false, layout,
                                                    AIM_LAYER, AIM_TARGET_SIZE, AIM_TARGET_SIZE,
                                                    AIM_TARGET_FORMAT, false);
        if (sprite->getSprite() == nullptr) {
            return false;
        }
        if (CDldLayer* const layer = sprite->getLayer(); layer != nullptr) {
            layer->play(CDldLayer::END_LOOP);
        }
        sprite->setVisible(false);
    }
    return true;
}

void CShootAim::show(const bool shown) {
    // Every sprite is hidden first, so at most the current colour's sprite is shown.
    for (const std::unique_ptr<CLayoutBillboard>& sprite : m_sprites) {
        if (sprite) {
            sprite->setVisible(false);
        }
    }
    if (shown && m_sprites[m_colourIndex]) {
        m_sprites[m_colourIndex]->setVisible(true);
    }
}

bool CShootAim::isVisible() const {
    return m_sprites[m_colourIndex] && m_sprites[m_colourIndex]->isVisible();
}

void CShootAim::setColourIndex(const int32_t index) {
    // Out-of-range values are clamped to the nearest colour, keeping the index within 0 to
    // NR_COLOURS - 1.
    m_colourIndex = std::clamp(index, 0, static_cast<int32_t>(NR_COLOURS) - 1);
}

void CShootAim::setPosition(const ZqVector3& position) {
    m_position = position;
    // Until a position is set, update leaves the sprite where it was made.
    m_hasPosition = true;
}

void CShootAim::update(const float dt) {
    // Only the current colour's sprite is moved and animated; the others keep their last position
    // and frame.
    CLayoutBillboard* const sprite = m_sprites[m_colourIndex].get();
    if (sprite == nullptr) {
        return;
    }
    if (m_hasPosition) {
        sprite->setPosition(m_position);
    }
    sprite->update(dt);
}

void CShootAim::draw() {
    if (CLayoutBillboard* const sprite = m_sprites[m_colourIndex].get(); sprite != nullptr) {
        sprite->draw();
    }
}
