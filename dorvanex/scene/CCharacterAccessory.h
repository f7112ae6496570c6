// Things a character wears or holds (caps, gloves, foils, bats): CCharacterAccessory is a rigid
// model, CCharacterAnmAccessory one that plays its own skeletal and texture animations
// (CAnmPlayerPair). Either follows a bone of its character once attached (CSPModel::attach).
// The character owns its accessories. Main thread only.
#pragma once

#include "dorvanex/scene/CAnmPlayerPair.h"
#include "dorvanex/scene/CSPModel.h"

#include <cstdint>

class CCharacterAccessory : public virtual CSPModel {
public:
    CCharacterAccessory();
    explicit CCharacterAccessory(int32_t modelId);
    ~CCharacterAccessory() override;

    // Rigid: no bones, no texture animation.
    virtual void draw(float dt);
    void draw(float dt, const ZqMatrix* bones, ZqGlTextureAnimationPlayer* const* players,
              uint32_t nrPlayers) override;
};

class CCharacterAnmAccessory : public CSPModelAnm, public CCharacterAccessory {
public:
    explicit CCharacterAnmAccessory(int32_t modelId);
    ~CCharacterAnmAccessory() override;

    // The player ended; false without a player.
    bool isEnd() const override;
    // Releases the skeletal player and makes one of animationId in the chapter bank; 0, or -1
    // when that player cannot be made.
    int32_t ChangeAnm(int32_t animationId) override;
    // Loop mode 1 or 0 on both players.
    void setLoop(uint8_t loop) override;
    // The skeletal player's loop bit; true without a player.
    bool isLoop() const override;

    // Loads the model by its stored id, then the players of animationId in the chapter bank,
    // looping; false when the model is missing or a player cannot be made.
    bool load(int32_t animationId) override;
    // Advances both players by speed factor x dt (ms) while the animation is enabled.
    void update(float dt) override;
    void draw(float dt) override;
    void draw(float dt, const ZqMatrix* bones, ZqGlTextureAnimationPlayer* const* players,
              uint32_t nrPlayers) override;

    const CAnmPlayerPair& getPlayers() const { return m_players; }

private:
    CAnmPlayerPair m_players;
};
