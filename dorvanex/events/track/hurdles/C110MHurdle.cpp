/*
 * Each hurdle is a key-item model. It queues its model and fall clip into the chapter bank and
 * loads the fall only if no player exists yet. At start it stands at its own x and z with the fall
 * halted at time zero, and knock later moves the clip forward and turns playback on.
 */
#include "dorvanex/events/track/hurdles/C110MHurdle.h"

#include "dorvanex/events/track/hurdles/HurdleRules.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

namespace {

constexpr int32_t MODEL = manifest_row::hurdles::HURDLE_MODEL;
constexpr int32_t FALL = manifest_row::hurdles::HURDLE_FALL;

} // namespace

C110MHurdle::C110MHurdle(const uint32_t key, const float x, const float z)
    : CSPModel(GROUP_CHARACTER), CKeyItemAnim(MODEL, key), m_x(x), m_z(z) {}

bool C110MHurdle::requestResources() {
    // The list ends with a {0, KIND_NONE} row, which marks where the request stops.
    const CResourceRequest list[] = {{MODEL, KIND_MODEL}, {FALL, KIND_ANIMATION}, {0, KIND_NONE}};
    CResourceManager::getInstance()->requestList(list, CResourceManager::BANK_CHAPTER);
    return true;
}

bool C110MHurdle::setup() {
    // A hurdle that already has a player returns true without loading again, so repeated setup
    // calls load the fall once.
    return hasPlayer() || load(FALL);
}

bool C110MHurdle::start() {
    if (!hasPlayer()) {
        return false;
    }
    setShadowEnable(false);
    setLoop(0);
    setTime(0.0f);
    setAnimationEnable(false);
    setTransXYZ(m_x, 0.0f, m_z);
    return true;
}

void C110MHurdle::knock() {
    setTime(hurdles110::HURDLE_KNOCK_MS);
    setAnimationEnable(true);
}
