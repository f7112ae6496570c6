/*
 * Builds an arena crowd object: it loads the model, adds each texture from the chapter bank as a
 * timed key, starts looping playback and hands ownership to the caller.
 */
#include "dorvanex/events/arena/common/ArenaCrowd.h"

#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSceneObjects.h"

namespace arena_scene {

// A failed load drops the new object and returns null. Textures become keys in span order, so an
// empty span gives a playing crowd with no keys.
std::unique_ptr<CScenePeople>
makeCrowd(const int32_t model, const std::span<const int32_t> textures, const float frameMs) {
    auto crowd = std::make_unique<CScenePeople>();
    if (!crowd->load(model)) {
        return nullptr;
    }
    const CResourceManager* const resources = CResourceManager::getInstance();
    for (const int32_t texture : textures) {
        crowd->addKey(resources->getTexture(texture, CResourceManager::BANK_CHAPTER), frameMs);
    }
    crowd->play(true);
    return crowd;
}

} // namespace arena_scene
