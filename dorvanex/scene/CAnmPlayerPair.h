// CAnmPlayerPair: the skeletal and texture-animation players of one animated object, both
// owned, both taken from the animations that share one id in the resource manager's chapter
// bank. The animated accessory of a character, the scene's animated objects and the animated
// key items run their players through it, so loading, looping, stepping and drawing arguments
// follow one set of rules. Either player may be missing: the queries then answer as the
// comments say. Main thread only.
#pragma once

#include <cstdint>

class ZqGlAnimation;
class ZqGlAnimationPlayer;
class ZqGlTextureAnimation;
class ZqGlTextureAnimationPlayer;
class ZqMatrix;

class CAnmPlayerPair {
public:
    CAnmPlayerPair() = default;
    ~CAnmPlayerPair();
    CAnmPlayerPair(const CAnmPlayerPair&) = delete;
    CAnmPlayerPair& operator=(const CAnmPlayerPair&) = delete;

    // Replaces both players with those of animationId in the chapter bank: the skeletal one
    // when the bank holds a skeletal animation of that id, the texture one when it holds a
    // texture animation of that id. False when a player the bank has an animation for cannot
    // be made (the other may be there); true when the bank holds neither.
    bool load(int32_t animationId);
    // The same from the animations themselves (either may be null).
    bool load(ZqGlAnimation* animation, ZqGlTextureAnimation* textureAnimation);
    // Releases the skeletal player and makes one of animationId's skeletal animation in the
    // chapter bank (none when the bank holds none); false when that player cannot be made.
    bool changeSkeletal(int32_t animationId);
    // Gives both players back.
    void release();
    void releaseSkeletal();

    // Loop mode 1 (loop) or 0 on both players, or on one.
    void setLoop(uint8_t mode);
    void setSkeletalLoop(uint8_t mode);
    void setTextureLoop(uint8_t mode);
    // The skeletal player's loop bit; true without a skeletal player.
    bool isLoop() const;
    // The skeletal player has ended; false without one.
    bool isEnd() const;
    // Advances both players by delta milliseconds.
    void advance(float delta);
    // Sets both players to time milliseconds (the texture player by the same step).
    void setTime(float time);

    // What a model draw takes: the skeletal player's bone matrices or null, the texture player
    // as a one-element array or null, and that count (1 or 0).
    const ZqMatrix* getBones() const;
    ZqGlTextureAnimationPlayer* const* getTexturePlayers() const;
    uint32_t getNrTexturePlayers() const { return m_pTexture != nullptr ? 1 : 0; }

    ZqGlAnimationPlayer* getSkeletal() const { return m_pSkeletal; }
    ZqGlTextureAnimationPlayer* getTexture() const { return m_pTexture; }

private:
    ZqGlAnimationPlayer* m_pSkeletal = nullptr;
    ZqGlTextureAnimationPlayer* m_pTexture = nullptr;
};
