// The model tool's Wavefront OBJ input: a mesh that reads is written, and the model load's
// checks (the file's and its primitives') must take the file: the writer refuses what the
// load refuses. No device is needed: the checks run without one.
#include "tools/model/ZqModelWriter.h"
#include "zq/gl/ZqGlModel.h"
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
    if (file.read(image.data(), image.size()) != 0 ||
        !ZqGlModel::isLoadable(image.data(), static_cast<unsigned int>(image.size()))) {
        __builtin_trap();
    }
    return 0;
}
