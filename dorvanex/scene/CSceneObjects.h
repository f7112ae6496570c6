// The scene objects an event stage is made of, all over one CSPModel:
// - CSceneOBJ: a static model (render group 0).
// - CSceneAnimOBJ: a model with a skeletal and a texture animation, played as a character's
//   animated accessory is (the same player pair).
// - CSceneRTOBJ: drawn late (group 3) with one texture slot that can be replaced.
// - CSceneScreen: the big screen, whose slot 0 shows the off-screen target the current frame
//   is not drawn into, that is the last finished frame.
// - CScenePeople: a crowd whose slot-0 texture flips through a list of keys.
// Models come from bank 1 of the resource manager. Main thread only.
#pragma once

#include "dorvanex/scene/CAnmPlayerPair.h"
#include "dorvanex/scene/CSPModel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ZqGlTexture;
class ZqGlTextureAnimationPlayer;

class CSceneOBJ : public virtual CSPModel {
public:
    explicit CSceneOBJ(uint32_t group = GROUP_SCENE);

    // The rigid draw: no bones, no texture animation.
    virtual void draw(float dt);
    using CSPModel::draw;
};

class CSceneAnimOBJ : public CSPModelAnm, public CSceneOBJ {
public:
    // modelId: the model row in bank 1; load picks the animation.
    explicit CSceneAnimOBJ(int32_t modelId);
    ~CSceneAnimOBJ() override;

    // Loads the stored model and makes the players for animation row animationId of bank 1
    // (skeletal and texture animation of that row, each when the bank has it); false when
    // the model is missing or a player cannot be made.
    bool load(int32_t animationId) override;
    void update(float dt) override;
    // Draws with the players' bone matrices and texture animation.
    void draw(float dt, const ZqMatrix* bones, ZqGlTextureAnimationPlayer* const* players,
              uint32_t nrPlayers) override;
    void draw(float dt) override;

    // The skeletal player has ended; false without one.
    bool isEnd() const override;
    // Releases the skeletal player and makes one for the animation of that id in bank 1;
    // answers 1 when a player was made, 0 otherwise.
    int32_t ChangeAnm(int32_t animationId) override;
    // The skeletal loop (1 or 0); the texture animation always loops.
    void setLoop(uint8_t loop) override;
    bool isLoop() const override;

private:
    CAnmPlayerPair m_players;
};

class CSceneRTOBJ : public CSceneOBJ {
public:
    explicit CSceneRTOBJ(uint32_t group = GROUP_LATE);

    // Makes slot current and puts texture into that entry of the model's texture list; a slot
    // outside the list is ignored.
    void setTexture(int32_t slot, ZqGlTexture* texture);
    int32_t getCurrentSlot() const { return m_currentSlot; }
    // The texture in slot, null outside the list.
    ZqGlTexture* getTexture(int32_t slot) const;

protected:
    int32_t m_currentSlot = -1;
};

class CSceneScreen : public CSceneRTOBJ {
public:
    CSceneScreen();

    // Puts the off-screen target the frame is not drawn into in slot 0.
    void preDraw() override;
    void draw(float dt, const ZqMatrix* bones, ZqGlTextureAnimationPlayer* const* players,
              uint32_t nrPlayers) override;
    using CSceneOBJ::draw;
};

class CScenePeople : public CSceneRTOBJ {
public:
    struct Key {
        ZqGlTexture* texture = nullptr;
        // Milliseconds the key is shown.
        float duration = 0.0f;
    };

    CScenePeople();

    void addKey(ZqGlTexture* texture, float duration);
    // Starts from key 0; with loop the list starts again after its last key.
    void play(bool loop);
    // The crowd's model (bank 1) with each texture row of the chapter's bank as a key shown
    // keyMs, played in a loop; false (no key added) when the model does not load.
    bool loadLooping(int32_t modelId, std::span<const int32_t> textures, float keyMs);
    void stop() { m_playing = false; }
    void setSpeed(float speed) { m_speed = speed; }
    // Flips the keys by dt milliseconds times the speed.
    void update(float dt) override;

    int32_t getCurrentKey() const { return m_currentKey; }
    bool isPlaying() const { return m_playing; }
    uint32_t getNrKeys() const { return static_cast<uint32_t>(m_keys.size()); }

private:
    std::vector<Key> m_keys;
    float m_time = 0.0f;
    int32_t m_currentKey = 0;
    float m_speed = 1.0f;
    uint8_t m_loop = 0;
    bool m_playing = false;
};
