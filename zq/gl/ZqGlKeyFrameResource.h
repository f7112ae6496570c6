// ZqGlKeyFrameResource<T, Traits>: what the animation resources (skeletal, camera and texture
// animation) share over ZqRefResource<T, Traits>: the pool's start and stop, create from an
// image in memory or a file, reload in place, release, and the key-frame set their tracks make,
// which the players play. The sizes, sharing and error codes of each are its Traits'.
// T has POOL_SIZE and releaseBody() (which lets the set go through releaseKeyFrame) and makes
// ZqGlKeyFrameResource, ZqRefResource and Traits friends; Traits is ZqRefResource's, whose
// load and reload take the rate as their one argument.
// Traits is defined beside T's code: the members that use it are defined in
// ZqGlKeyFrameResource_internal.h and instantiated by T's source.
// Depends on ZqRefResource and ZqGlKeyFrame.
#pragma once

#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/memory/ZqRefResource.h"

#include <cstdint>

template <class T, class Traits> class ZqGlKeyFrameResource : public ZqRefResource<T, Traits> {
public:
    // The pool of T::POOL_SIZE resources; sysQuit releases every one still in use.
    static void sysInit() { ZqRefList<T>::init(T::POOL_SIZE); }
    static void sysQuit() { ZqFixList<T>::quit(); }
    static void sysMain() {}
    static void onLostDevice() {}
    static void onResetDevice() {}

    // From an image of data and size bytes, named name; rate 0.0 takes the file's rate, or 30
    // when that is 1 or less. Null on failure with the last error set.
    static T* create(const char16_t* name, const void* data, uint32_t size, float rate);
    // The same, reading the file path.
    static T* create(const char16_t* name, const char16_t* path, float rate);
    static T* create(const char16_t* const path, const float rate) {
        return create(path, path, rate);
    }
    // Replaces the content of this live resource in place (object and references stay); null
    // with the old content kept on failure.
    T* reload(const void* data, uint32_t size, float rate);
    T* reload(const char16_t* path, float rate);
    // Drops one reference; at 0 the key-frame set and the rest of the body go. Returns the
    // count left.
    unsigned int release();

    ZqGlKeyFrame* getKeyFrame() const { return m_pKeyFrame; }

protected:
    ZqGlKeyFrameResource() = default;
    ~ZqGlKeyFrameResource() override = default;

    // Releases the key-frame set when one is held.
    void releaseKeyFrame() {
        if (m_pKeyFrame != nullptr) {
            m_pKeyFrame->release();
            m_pKeyFrame = nullptr;
        }
    }

    // A reload's take-over: fresh's key-frame set becomes this one's (this one's released
    // before), fresh keeps none.
    void takeKeyFrame(ZqGlKeyFrameResource& fresh) {
        m_pKeyFrame = fresh.m_pKeyFrame;
        fresh.m_pKeyFrame = nullptr;
    }

    ZqGlKeyFrame* m_pKeyFrame = nullptr;
};
