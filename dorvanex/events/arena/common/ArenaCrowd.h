// The arena stages' crowd: the crowd model with its textures swapped in turn (two shades, so
// the stands seem to move), playing in a loop. The scenes add it after their stage objects.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

class CScenePeople;

namespace arena_scene {

// The crowd of `model` with `textures` from the chapter bank, each shown `frameMs`
// milliseconds, playing; null when the model does not load.
std::unique_ptr<CScenePeople> makeCrowd(int32_t model, std::span<const int32_t> textures,
                                        float frameMs);

} // namespace arena_scene
