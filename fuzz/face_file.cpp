// Feeds the face file reader with arbitrary bytes and checks what a file it accepts holds: every
// record, name, image and key array inside the input, every key naming a model below the model
// count, every time finite and in order; each model image it accepts also goes through the
// model file reader. Seeds: the faces of the game's data set (fuzz/face_file_seeds.cmake).
#include "dorvanex/scene/CFaceFile.h"
#include "dorvanex/scene/CFaceFormat.h"
#include "zq/gl/ZqGlModelFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool inside(const CFaceTables::Blob& b, const size_t size) {
    return b.offset <= size && b.size <= size - b.offset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFaceTables tables;
    if (!readFaceFile(data, size, tables)) {
        if (!tables.models.empty() || !tables.textures.empty() || !tables.expressions.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (tables.expressions.size() > maffmt::MAX_EXPRESSIONS ||
        tables.models.size() > maffmt::MAX_MODELS || tables.textures.size() > maffmt::MAX_TEXTURES) {
        __builtin_trap();
    }
    for (const CFaceTables::Texture& t : tables.textures) {
        if (!inside(t.image, size) || t.image.size >= maffmt::IMAGE_LIMIT ||
            t.name.size() > maffmt::MAX_NAME_LENGTH) {
            __builtin_trap();
        }
    }
    for (const CFaceTables::Blob& m : tables.models) {
        if (!inside(m, size) || m.size > maffmt::MAX_MODEL_SIZE) {
            __builtin_trap();
        }
        ZqGlModelFile file;
        file.read(data + m.offset, m.size);
    }
    for (const auto& keys : tables.expressions) {
        float previous = 0.0f;
        for (const CFaceTables::Key& k : keys) {
            if (k.model >= tables.models.size() || !std::isfinite(k.time) || k.time < previous) {
                __builtin_trap();
            }
            previous = k.time;
        }
        if (keys.size() >= 2 && !(keys.back().time > 0.0f)) {
            __builtin_trap();
        }
    }
    return 0;
}
