// The face writer: builds ".maf" images (dorvanex/scene/CFaceFormat.h) from textures (a name
// and an image file), face model file images and expressions (keys of a model index and the
// time their interval ends), holding to the same limits the reader checks. Also parses the
// text description the zqface program reads. Not a reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace facew {

struct Texture {
    std::u16string name;
    std::vector<uint8_t> image;
};

struct Key {
    uint32_t model = 0;
    float time = 0.0f; // seconds
};

struct Face {
    std::vector<Texture> textures;
    std::vector<std::vector<uint8_t>> models;
    std::vector<std::vector<Key>> expressions;
};

// Where build put each part (file offsets), for tests that change single fields.
struct Layout {
    uint32_t expressions = 0;
    uint32_t models = 0;
    std::vector<uint32_t> textureRecords;
    std::vector<uint32_t> keyArrays;
    std::vector<uint32_t> modelData;
    std::vector<uint32_t> imageData;
};

// False with a reason for a face the format cannot hold (counts or sizes past the limits, a
// key naming no model, times that are not finite, negative, falling, or all 0 with two keys).
bool build(const Face& face, std::vector<uint8_t>& out, std::string* error,
           Layout* layout = nullptr);

// Reads the text form that zqface takes, one item a line, '#' starting a comment:
//   texture NAME FILE         a texture record (NAME in ASCII) with FILE's bytes
//   model FILE                a face model file image
//   expression M:T M:T ...    an expression's keys: model index and end time in seconds
// FILE is relative to dir. False with a reason on a malformed line or an unreadable file.
bool parse(const std::string& text, const std::string& dir, Face& out, std::string* error);

} // namespace facew
