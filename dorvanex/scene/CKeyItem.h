// CKeyItem: an event prop the athletes touch (hurdle, javelin, pole, bar, board, ball, clay
// target) over one CSPModel (render group 1). Its hooks let each prop queue its resources and
// set itself up once the bank has loaded. CKeyItemAnim adds one skeletal player for a prop
// that moves (the falling hurdle). Models and animations come from bank 1. Main thread only.
#pragma once

#include "dorvanex/scene/CAnmPlayerPair.h"
#include "dorvanex/scene/CSPModel.h"

#include <cstdint>

class CKeyItem : public virtual CSPModel {
public:
    explicit CKeyItem(uint32_t itemNumber = 0);

    // The director's creation step: queues the prop's own resources with the scene's; true.
    virtual bool requestResources() { return true; }
    // The director's start step, once the bank has loaded: sets the prop up, then starts it;
    // true.
    virtual bool setup() { return true; }
    virtual bool start() { return true; }
    // The rigid draw (no bones).
    virtual void draw(float dt);
    using CSPModel::draw;
    virtual void releasePlayer() {}
    // The prop does not move by itself.
    void update(float) override {}

    uint32_t getItemNumber() const { return m_itemNumber; }

protected:
    uint32_t m_word = 0;
    uint32_t m_itemNumber;
    uint8_t m_flag0 = 1;
    uint8_t m_flag1 = 1;
};

class CKeyItemAnim : public CSPModelAnm, public CKeyItem {
public:
    CKeyItemAnim(int32_t modelId, uint32_t itemNumber = 0);
    ~CKeyItemAnim() override;

    // Loads the stored model and plays animation row animationId of bank 1 from 0, looping;
    // false when the model or the animation is missing.
    bool load(int32_t animationId) override;
    // Advances by speed factor x dt while animation is enabled.
    void update(float dt) override;
    void draw(float dt, const ZqMatrix* bones, ZqGlTextureAnimationPlayer* const* players,
              uint32_t nrPlayers) override;
    void draw(float dt) override;
    // Milliseconds into the animation.
    void setTime(float t);
    float getTime() const;

    bool isEnd() const override;
    // Releases the player and makes one for the animation of that id in bank 1; 1 when made.
    int32_t ChangeAnm(int32_t animationId) override;
    void setLoop(uint8_t loop) override;
    bool isLoop() const override;
    void releasePlayer() override;
    bool hasPlayer() const { return m_players.getSkeletal() != nullptr; }

private:
    // The skeletal player only: a key item has no texture animation.
    CAnmPlayerPair m_players;
};
