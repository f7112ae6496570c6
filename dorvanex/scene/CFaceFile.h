// The face file's reader: turns the bytes of a ".maf" (CFaceFormat.h) into its tables without a
// device: the texture records with their names, the model images and the expressions' keys,
// each image given as an offset and size into the caller's bytes. Every count, offset, size,
// name, model index and key time is checked in 64-bit arithmetic; a file that fails any check
// gives false and empty tables. Plain code: no platform or graphics calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CFaceTables {
    struct Blob {
        uint64_t offset = 0;
        uint64_t size = 0;
    };
    struct Texture {
        std::u16string name;
        Blob image;
    };
    struct Key {
        uint32_t model = 0;
        float time = 0.0f; // seconds: the end of the key's interval
    };
    std::vector<Texture> textures;
    std::vector<Blob> models;
    std::vector<std::vector<Key>> expressions;
};

// False (out emptied) when the file breaks any rule of the format.
bool readFaceFile(const void* data, uint64_t size, CFaceTables& out);
