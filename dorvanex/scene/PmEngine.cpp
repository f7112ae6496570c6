/*
 * Selects one of the two particle-engine adapters by engine number.
 */
#include "dorvanex/scene/PmEngine.h"

PmEngine& getPmEngine(const uint32_t engine) {
    return engine == 1 ? dorvanex_pm2::pmEngineAdapter() : pmEngineAdapter();
}
