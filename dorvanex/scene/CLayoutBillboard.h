// CLayoutBillboard (also CSPLayoutSprite): one layer of a .dld layout drawn into a render
// target of its own and shown in the scene on a billboard (always facing the camera) or a flat
// 3D sprite, optionally gliding towards a target point on a damped spring. The player markers
// over the athletes' heads and the clay-shooting aim marks are made of it. A billboard whose
// render target could not be made draws nothing. Main thread, inside a frame's drawing.
#pragma once

#include "dorvanex/scene/CSPSprite.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CDldFile;
class CDldLayer;

class CLayoutBillboard {
public:
    // The mover's spring: acceleration = delta x STIFFNESS - velocity x DAMPING (units/s²).
    static constexpr float STIFFNESS = 1600.0f;
    static constexpr float DAMPING = 80.0f;
    // Closer than this to its target the mover stops accelerating.
    static constexpr float NEAR_DISTANCE = 1.0f;

    struct Mover {
        bool active = false;
        ZqVector3 velocity{0.0f, 0.0f, 0.0f};
        ZqVector3 target{0.0f, 0.0f, 0.0f};
    };

    // billboard: a CSPBillboard (true) or a flat CSPSprite3D; width, height: the quad in world
    // units; mover: glide to targets; layout, layer: what is shown (the layout may be null: an
    // empty layer); the render target's size, format and mip flag.
    CLayoutBillboard(bool billboard, float width, float height, bool mover, CDldFile* layout,
                     uint32_t layer, uint32_t targetWidth, uint32_t targetHeight,
                     ZqGlTexture::FORMAT targetFormat, bool targetMip);
    ~CLayoutBillboard();
    CLayoutBillboard(const CLayoutBillboard&) = delete;
    CLayoutBillboard& operator=(const CLayoutBillboard&) = delete;

    // dt milliseconds: advances the layer and the mover.
    void update(float dt);
    // Draws the layer into the target, then queues the sprite (render group 1).
    void draw();
    // With a mover it glides there; without, the sprite is placed at once.
    void setTarget(const ZqVector3& position);

    // The sprite's place (the translation of its world matrix).
    ZqVector3 getPosition() const;
    void setPosition(const ZqVector3& position);

    void setVisible(const bool visible) { m_pSprite->setVisible(visible); }
    bool isVisible() const { return m_pSprite->isVisible(); }
    // Visible, and the layer plays: looping (false) or holding at its end (true).
    void show(bool stopAtEnd);

    CSPSprite3D* getSprite() const { return m_pSprite.get(); }
    CDldLayer* getLayer() const { return m_pLayer; }
    ZqGlTexture* getRenderTarget() const { return m_pTarget; }
    const Mover* getMover() const { return m_pMover.get(); }

private:
    std::unique_ptr<CSPSprite3D> m_pSprite;
    // One reference, dropped with dldRelease.
    CDldLayer* m_pLayer = nullptr;
    ZqGlTexture* m_pTarget = nullptr;
    std::unique_ptr<Mover> m_pMover;
};

// The arena events' name for the same class.
using CSPLayoutSprite = CLayoutBillboard;
