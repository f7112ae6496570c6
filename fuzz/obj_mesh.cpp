// The model tool's Wavefront OBJ input: reading it, writing the mesh and reading the model file
// back must not crash. The writer still takes some meshes the model reader refuses (the same
// open question as the animation and collision writers), so a refused file is not a fault here.
#include "tools/model/ZqModelWriter.h"
#include "zq/gl/ZqGlModelFile.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 32768) {
        return 0;
    }
    zq_model_writer::Model model;
    std::string error;
    if (!zq_model_writer::fromObj(std::string(reinterpret_cast<const char*>(data), size),
                                  "mesh.dds", model, error)) {
        return 0;
    }
    std::vector<uint8_t> image;
    try {
        image = zq_model_writer::write(model);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    ZqGlModelFile file;
    (void)file.read(image.data(), image.size());
    return 0;
}
