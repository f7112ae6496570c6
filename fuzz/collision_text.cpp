// The collision tool's text form: figures that read and that the writer takes are given to the
// collision-set loader, which must take them all: the writer refuses what the loader refuses.
#include "tools/collision/ZqCollisionWriter.h"
#include "zq/dg/ZqDgCollision.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool startPool() {
    ZqDgCollision::sysInit();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = startPool();
    (void)started;
    if (size > 16384) {
        return 0;
    }
    std::vector<zqcolw::Figure> figures;
    std::string error;
    if (!zqcolw::parseCollision(std::string(reinterpret_cast<const char*>(data), size), figures,
                                error)) {
        return 0;
    }
    std::vector<uint8_t> image;
    if (!zqcolw::writeCollision(figures, image, error)) {
        return 0;
    }
    ZqDgCollision* const s =
        ZqDgCollision::create(u"f", image.data(), static_cast<unsigned int>(image.size()));
    if (s == nullptr || s->getNrFigures() != figures.size()) {
        __builtin_trap();
    }
    s->release();
    return 0;
}
