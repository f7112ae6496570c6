// The model tool's Wavefront OBJ input: a mesh that reads and that the writer takes must give a
// model file the model reader accepts.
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
    if (file.read(image.data(), image.size()) != 0) {
        __builtin_trap();
    }
    return 0;
}
