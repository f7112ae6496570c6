#include "dorvanex/scene/CPmEffectSet.h"

CPmEffectSet::CPmEffectSet(const uint32_t engine) : m_engine(engine) {}
CPmEffectSet::~CPmEffectSet() = default;
bool CPmEffectSet::load(const void*, uint64_t) {
    return false;
}
uint64_t CPmEffectSet::play(bool, const ZqVector3&) {
    return 0;
}
void CPmEffectSet::setPos(const ZqVector3&, uint64_t) {}
void CPmEffectSet::setRoot(const ZqMatrix&, uint64_t) {}
void CPmEffectSet::setRootTransform(const ZqVector3&, uint64_t) {}
uint32_t CPmEffectSet::getState(uint64_t) const {
    return STATE_NONE;
}
void CPmEffectSet::stop(uint64_t) {}
void CPmEffectSet::stopAll() {}
void CPmEffectSet::update() {}
void CPmEffectSet::releaseAll() {}
uint64_t CPmEffectSet::getRecordHandle(uint32_t) const {
    return 0;
}
uint32_t CPmEffectSet::getTextureListCounter() {
    return 0;
}
uint32_t CPmEffectSet::getDescriptionCounter() {
    return 0;
}
