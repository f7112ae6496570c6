// CArenaScene: an arena event's stage: its stage models (objects 0 .. n-1, in order) and the
// crowd after them (the crowd model with its textures swapped in turn, so the stands seem to
// move, playing in a loop), under the scene's default light set from the event's colours. A
// model that does not load ends building at once, keeping the objects made before it, and the
// next build carries on from there. Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <cstdint>
#include <span>

class CArenaScene : public CScene {
public:
    // What an event's stage is made of; the spans point at the event's constexpr tables.
    struct Stage {
        ZqVector4 ambient{0.0f, 0.0f, 0.0f, 0.0f};
        ZqVector4 lightColor{0.0f, 0.0f, 0.0f, 0.0f};
        // Used as it stands (the events give their own, not all of unit length).
        ZqVector3 lightDirection{0.0f, 1.0f, 0.0f};
        std::span<const int32_t> models;
        int32_t crowdModel = 0;
        std::span<const int32_t> crowdTextures;
        // How long each crowd texture shows, milliseconds.
        float crowdFrameMs = 0.0f;
    };

    CArenaScene(uint32_t event, const Stage& stage);

    // The stage models, then the crowd, once the banks hold them; false at the first model
    // that fails.
    bool buildObjects() override;
    // The object index of the crowd.
    uint32_t getCrowdObject() const { return static_cast<uint32_t>(m_stage.models.size()); }

private:
    const Stage m_stage;
};
