// ZqGlResourcePlayer<T, Resource, Traits>: what the players of a reference-counted animation
// resource (skeletal, camera and texture animation) share, over ZqFixList<T>: the pool's start
// and stop, create from a resource at a time (the pool's lock held around the take of an
// element), the one ZqGlKeyFramePlayer kept across resources with its time, key and loop
// accessors, and release.
// T has POOL_SIZE, releaseBody() (which lets everything go, the key-frame player through
// releaseKeyFramePlayer or releasePlayed) and setTime(); it makes ZqGlResourcePlayer and Traits
// friends. Traits, beside T's code, gives NULL_ARGUMENT and NO_FREE (last-error codes of
// create), CREATE_FAILED (the code create sets when start fails; 0 keeps the one set on the
// way) and start(player, resource, time) (plays the first resource of a new player).
// A T that holds its resource itself as m_pAnimation attaches it with attachResource, for which
// Traits gives attach(player, resource) (after each is attached, before the player is set to
// its time).
// Depends on ZqFixList, ZqGlKeyFramePlayer and ZqError.
#pragma once

#include "zq/gl/ZqGlKeyFramePlayer.h"
#include "zq/memory/ZqFixList.h"
#include "zq/system/ZqError.h"

#include <cstdint>

template <class T, class Resource, class Traits> class ZqGlResourcePlayer : public ZqFixList<T> {
public:
    // The pool of T::POOL_SIZE players; sysQuit releases every player still in use.
    static void sysInit() { Fix::init(T::POOL_SIZE); }
    static void sysQuit() { Fix::quit(); }
    static void sysMain() {}
    static void onLostDevice() {}
    static void onResetDevice() {}

    // Lets everything go and returns the player to the pool; returns 0.
    unsigned int release();

    // Those of the key-frame player: the current key of a track (0 before the first, or for a
    // track the resource does not have), the time in milliseconds, the end, the loop mode and
    // the loops played. Without a key-frame player: 0, false, and setLoopMode does nothing.
    uint32_t getKey(uint32_t track) const;
    float getTime() const;
    bool isEnd() const;
    uint8_t getLoopMode() const;
    void setLoopMode(uint8_t mode);
    uint8_t getLoopCount() const;

protected:
    ZqGlResourcePlayer() = default;
    ~ZqGlResourcePlayer() override = default;

    // A player of resource at time ms; null on failure with the last error set.
    static T* createPlayer(Resource* resource, float time);
    // Holds resource as T's m_pAnimation (releasing the one held) and plays it from time ms;
    // false with the last error set on failure (after which the player holds nothing).
    bool attachResource(Resource* resource, float time);
    // Plays set from time 0: with the key-frame player made at the first set and kept across
    // sets. False when it cannot be made.
    bool playKeyFrames(ZqGlKeyFrame* set);
    void releaseKeyFramePlayer();
    // Releases the key-frame player, then resource when one is held; both become null.
    void releasePlayed(Resource*& resource);

    ZqGlKeyFramePlayer* m_pKeyFramePlayer = nullptr;

private:
    using Fix = ZqFixList<T>;
    T* self() { return static_cast<T*>(this); }
};

template <class T, class Resource, class Traits>
T* ZqGlResourcePlayer<T, Resource, Traits>::createPlayer(Resource* const resource,
                                                         const float time) {
    if (resource == nullptr) {
        ZqError::setLastError(Traits::NULL_ARGUMENT);
        return nullptr;
    }
    if (Fix::m_pCriticalSection == nullptr) {
        ZqError::setLastError(Traits::NO_FREE);
        return nullptr;
    }
    T* p = nullptr;
    {
        const ZqLockGuard hold(*Fix::m_pCriticalSection);
        p = Fix::create();
    }
    if (p == nullptr) {
        ZqError::setLastError(Traits::NO_FREE);
        return nullptr;
    }
    if (!Traits::start(*p, resource, time)) {
        p->release();
        if (Traits::CREATE_FAILED != 0) {
            ZqError::setLastError(Traits::CREATE_FAILED);
        }
        return nullptr;
    }
    return p;
}

template <class T, class Resource, class Traits>
bool ZqGlResourcePlayer<T, Resource, Traits>::attachResource(Resource* const resource,
                                                             const float time) {
    if (resource == nullptr) {
        ZqError::setLastError(Traits::NULL_ARGUMENT);
        return false;
    }
    T& p = *self();
    resource->addRef();
    if (p.m_pAnimation != nullptr) {
        p.m_pAnimation->release();
    }
    p.m_pAnimation = resource;
    if (!playKeyFrames(resource->getKeyFrame())) {
        p.releaseBody();
        return false;
    }
    Traits::attach(p, *resource);
    p.setTime(time);
    return true;
}

template <class T, class Resource, class Traits>
bool ZqGlResourcePlayer<T, Resource, Traits>::playKeyFrames(ZqGlKeyFrame* const set) {
    if (m_pKeyFramePlayer == nullptr) {
        m_pKeyFramePlayer = ZqGlKeyFramePlayer::create(set, 0.0f);
        return m_pKeyFramePlayer != nullptr;
    }
    m_pKeyFramePlayer->setKeyFrame(set, 0.0f);
    return true;
}

template <class T, class Resource, class Traits>
void ZqGlResourcePlayer<T, Resource, Traits>::releaseKeyFramePlayer() {
    if (m_pKeyFramePlayer != nullptr) {
        m_pKeyFramePlayer->release();
        m_pKeyFramePlayer = nullptr;
    }
}

template <class T, class Resource, class Traits>
void ZqGlResourcePlayer<T, Resource, Traits>::releasePlayed(Resource*& resource) {
    releaseKeyFramePlayer();
    if (resource != nullptr) {
        resource->release();
        resource = nullptr;
    }
}

template <class T, class Resource, class Traits>
unsigned int ZqGlResourcePlayer<T, Resource, Traits>::release() {
    self()->releaseBody();
    const ZqLockGuard hold(*Fix::m_pCriticalSection);
    return Fix::release(self());
}

template <class T, class Resource, class Traits>
uint32_t ZqGlResourcePlayer<T, Resource, Traits>::getKey(const uint32_t track) const {
    return m_pKeyFramePlayer != nullptr && track < m_pKeyFramePlayer->getNrTracks()
               ? m_pKeyFramePlayer->getKey(track)
               : 0;
}

template <class T, class Resource, class Traits>
float ZqGlResourcePlayer<T, Resource, Traits>::getTime() const {
    return m_pKeyFramePlayer != nullptr ? m_pKeyFramePlayer->getTime() : 0.0f;
}

template <class T, class Resource, class Traits>
bool ZqGlResourcePlayer<T, Resource, Traits>::isEnd() const {
    return m_pKeyFramePlayer != nullptr && m_pKeyFramePlayer->isEnd();
}

template <class T, class Resource, class Traits>
uint8_t ZqGlResourcePlayer<T, Resource, Traits>::getLoopMode() const {
    return m_pKeyFramePlayer != nullptr ? m_pKeyFramePlayer->getLoopMode() : 0;
}

template <class T, class Resource, class Traits>
void ZqGlResourcePlayer<T, Resource, Traits>::setLoopMode(const uint8_t mode) {
    if (m_pKeyFramePlayer != nullptr) {
        m_pKeyFramePlayer->setLoopMode(mode);
    }
}

template <class T, class Resource, class Traits>
uint8_t ZqGlResourcePlayer<T, Resource, Traits>::getLoopCount() const {
    return m_pKeyFramePlayer != nullptr ? m_pKeyFramePlayer->getLoopCount() : 0;
}
