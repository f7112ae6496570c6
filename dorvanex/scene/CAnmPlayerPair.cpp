/*
 * Keeps one object's skeletal and texture-animation players side by side and drives them as a
 * pair. Every loader first releases what it holds, then creates each player at time zero only for
 * an animation that exists, so a null player means that animation was absent or could not be made.
 * Stepping, time and loop calls go to whichever players exist. The end and loop queries read only
 * the skeletal player.
 */
#include "dorvanex/scene/CAnmPlayerPair.h"

#include "dorvanex/scene/CResourceManager.h"
#include "zq/gl/ZqGlAnimationPlayer.h"
#include "zq/gl/ZqGlTextureAnimationPlayer.h"
#include "zq/zq.h"

CAnmPlayerPair::~CAnmPlayerPair() {
    release();
}

// Both animations are looked up by the same id in the chapter bank, and either lookup may give
// null.
bool CAnmPlayerPair::load(const int32_t animationId) {
    const CResourceManager* const rm = CResourceManager::getInstance();
    return load(rm->getAnimation(animationId, CResourceManager::BANK_CHAPTER),
                rm->getTextureAnimation(animationId, CResourceManager::BANK_CHAPTER));
}

bool CAnmPlayerPair::load(ZqGlAnimation* const animation,
                          ZqGlTextureAnimation* const textureAnimation) {
    // Releasing first means a failed or partial load never leaves a player from the previous
    // animation behind.
    release();
    if (animation != nullptr) {
        m_pSkeletal = ZqGlAnimationPlayer::create(animation, 0.0f);
        if (m_pSkeletal == nullptr) {
            // This returns before the texture player is tried, so a skeletal failure leaves the
            // pair with no texture player either.
            return false;
        }
    }
    if (textureAnimation != nullptr) {
        m_pTexture = ZqGlTextureAnimationPlayer::create(textureAnimation, 0.0f);
        if (m_pTexture == nullptr) {
            return false;
        }
    }
    return true;
}

bool CAnmPlayerPair::changeSkeletal(const int32_t animationId) {
    releaseSkeletal();
    ZqGlAnimation* const animation =
        CResourceManager::getInstance()->getAnimation(animationId, CResourceManager::BANK_CHAPTER);
    if (animation == nullptr) {
        // A missing skeletal animation under that id is not an error: the pair keeps no skeletal
        // player and its texture player is untouched.
        return true;
    }
    m_pSkeletal = ZqGlAnimationPlayer::create(animation, 0.0f);
    return m_pSkeletal != nullptr;
}

void CAnmPlayerPair::releaseSkeletal() {
    if (m_pSkeletal != nullptr) {
        m_pSkeletal->release();
        m_pSkeletal = nullptr;
    }
}

void CAnmPlayerPair::release() {
    releaseSkeletal();
    if (m_pTexture != nullptr) {
        m_pTexture->release();
        m_pTexture = nullptr;
    }
}

void CAnmPlayerPair::setLoop(const uint8_t mode) {
    setSkeletalLoop(mode);
    setTextureLoop(mode);
}

void CAnmPlayerPair::setSkeletalLoop(const uint8_t mode) {
    if (m_pSkeletal != nullptr) {
        m_pSkeletal->setLoopMode(mode);
    }
}

void CAnmPlayerPair::setTextureLoop(const uint8_t mode) {
    if (m_pTexture != nullptr) {
        m_pTexture->setLoopMode(mode);
    }
}

bool CAnmPlayerPair::isLoop() const {
    // Only mode 1 counts as looping, so any other mode value set through setLoop reads back as not
    // looping.
    return m_pSkeletal == nullptr || m_pSkeletal->getLoopMode() == 1;
}

bool CAnmPlayerPair::isEnd() const {
    return m_pSkeletal != nullptr && m_pSkeletal->isEnd();
}

void CAnmPlayerPair::advance(const float delta) {
    if (m_pSkeletal != nullptr) {
        // Both players take the same delta, so they stay in step as long as they started together.
        m_pSkeletal->setRelativeTime(delta);
    }
    if (m_pTexture != nullptr) {
        m_pTexture->setRelativeTime(delta);
    }
}

void CAnmPlayerPair::setTime(const float time) {
    if (m_pSkeletal != nullptr) {
        m_pSkeletal->setTime(time);
    }
    if (m_pTexture != nullptr) {
        m_pTexture->setTime(time);
    }
}

const ZqMatrix* CAnmPlayerPair::getBones() const {
    return m_pSkeletal != nullptr ? m_pSkeletal->getMatrixArray() : nullptr;
}

ZqGlTextureAnimationPlayer* const* CAnmPlayerPair::getTexturePlayers() const {
    // The returned array is the member itself, so its single element follows any later load or
    // release of the texture player.
    return m_pTexture != nullptr ? &m_pTexture : nullptr;
}
