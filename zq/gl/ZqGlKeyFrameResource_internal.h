// The members of ZqGlKeyFrameResource<T, Traits> that use Traits. An animation resource's
// source includes this header after its Traits and instantiates the base for itself. Internal
// to zq/gl.
#pragma once

#include "zq/gl/ZqGlKeyFrameResource.h"

template <class T, class Traits>
T* ZqGlKeyFrameResource<T, Traits>::create(const char16_t* const name, const void* const data,
                                           const uint32_t size, const float rate) {
    return ZqRefResource<T, Traits>::createResource(name, data, size, rate);
}

template <class T, class Traits>
T* ZqGlKeyFrameResource<T, Traits>::create(const char16_t* const name, const char16_t* const path,
                                           const float rate) {
    return ZqRefResource<T, Traits>::createResourceFile(name, path, rate);
}

template <class T, class Traits>
T* ZqGlKeyFrameResource<T, Traits>::reload(const void* const data, const uint32_t size,
                                           const float rate) {
    return this->reloadResource(data, size, rate);
}

template <class T, class Traits>
T* ZqGlKeyFrameResource<T, Traits>::reload(const char16_t* const path, const float rate) {
    return this->reloadResourceFile(path, rate);
}

template <class T, class Traits> unsigned int ZqGlKeyFrameResource<T, Traits>::release() {
    return this->releaseResource();
}
