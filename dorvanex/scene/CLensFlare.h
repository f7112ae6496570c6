// CLensFlare: the sun's lens flare over a stage: seven additive sprites from the flare sheet
// (texture 165 of bank 0), laid along the line from the light's place on screen through the
// viewport centre to its mirror point, growing and brightening with the light's distance from
// the centre. Drawn once a frame through its model draw slot (render group 2); nothing is drawn
// while the light is off screen, behind the camera, or the viewport is empty. Main thread only.
#pragma once

#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CSPSprite2D;

class CLensFlare : public CSceneOBJ {
public:
    static constexpr uint32_t NR_FLARES = 7;
    // The flare sheet's row in the manifest.
    static constexpr auto FLARE_TEXTURE = static_cast<int32_t>(manifest_row::FLARE_TEXTURE);
    // How far below the light the on-screen test looks (centimetres).
    static constexpr float TEST_DROP = 1500.0f;

    // One flare: its cell on the sheet (pixels), its place t along the line from the light
    // (0) to the mirror point (1), and its size factor.
    struct Row {
        float u;
        float v;
        float t;
        float s;
    };
    static const Row ROWS[NR_FLARES];

    // Where a flare goes and how it looks in one frame.
    struct Placement {
        float x = 0.0f;
        float y = 0.0f;
        float scale = 0.0f;
        uint8_t alpha = 0;
    };

    CLensFlare();
    ~CLensFlare() override;

    // Makes the seven sprites on the flare sheet; false (none made) without the sheet.
    bool createSprites();
    void setLightPos(const ZqVector4& pos) { m_lightPos = pos; }
    const ZqVector4& getLightPos() const { return m_lightPos; }
    // In split-screen battle the viewport is the main camera's rectangle.
    void setBattleMode(const bool on) { m_battle = on; }

    // Works out and queues the flares (render group 2).
    void draw(float dt, const ZqMatrix* bones, ZqGlTextureAnimationPlayer* const* players,
              uint32_t nrPlayers) override;
    using CSceneOBJ::draw;

    bool isOnScreen() const { return m_onScreen; }
    CSPSprite2D* getSprite(uint32_t i) const;

    // The flares for a light at screen point s in viewport (x, y, w, h); false (placements
    // untouched) for an empty or non-finite viewport or point.
    static bool place(const ZqVector3& s, const ZqVector4& viewport, Placement out[NR_FLARES]);

private:
    std::unique_ptr<CSPSprite2D> m_sprites[NR_FLARES];
    ZqVector4 m_lightPos{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_onScreen = true;
    bool m_battle = false;
};
