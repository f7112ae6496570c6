// The face file (".maf"): what the face writer (tools/face) writes and CFaceFile reads. Constants
// and limits only, shared by both sides; no code.
//
// Layout, all integers little-endian, floats 32-bit IEEE, offsets from the start of the file:
//   header       16  magic 4D 41 46 01 ("MAF", version 1), u32 expression count E,
//                    u32 model count M, u32 texture count T
//   expressions  8   E entries right after the header: u32 offset of the key array,
//                    u32 key count
//   models       8   M entries right after the expressions: u32 offset of the model file
//                    image, u32 size
//   textures     12+ T records right after the models, each: u32 offset of the image file,
//                    u32 size, u32 name length L in characters, then the UTF-16 name and a
//                    0 terminator (2L + 2 bytes)
//   key arrays   8   each key: u32 model index (below M), f32 time in seconds at which the
//                    key's interval ends
// Model images, texture images and key arrays lie anywhere inside the file at their offsets.
// Key times are finite, at least 0 and non-decreasing; with two keys or more the last is
// above 0, so a looping expression always has a length to wrap by.
#pragma once

#include <cstdint>

namespace maffmt {

constexpr uint8_t MAGIC[4] = {0x4D, 0x41, 0x46, 0x01};

constexpr uint32_t HEADER_SIZE = 16;
constexpr uint32_t H_EXPRESSIONS = 4;
constexpr uint32_t H_MODELS = 8;
constexpr uint32_t H_TEXTURES = 12;

constexpr uint32_t EXPRESSION_SIZE = 8;
constexpr uint32_t E_KEYS = 0;
constexpr uint32_t E_KEY_COUNT = 4;

constexpr uint32_t MODEL_SIZE = 8;
constexpr uint32_t M_DATA = 0;
constexpr uint32_t M_SIZE = 4;

constexpr uint32_t TEXTURE_SIZE = 12;
constexpr uint32_t T_DATA = 0;
constexpr uint32_t T_SIZE = 4;
constexpr uint32_t T_NAME_LENGTH = 8;

constexpr uint32_t KEY_SIZE = 8;
constexpr uint32_t K_MODEL = 0;
constexpr uint32_t K_TIME = 4;

// Limits both sides hold to.
constexpr uint32_t MAX_EXPRESSIONS = 32;
constexpr uint32_t MAX_MODELS = 32;
constexpr uint32_t MAX_TEXTURES = 16;
constexpr uint32_t MAX_KEYS = 64;
constexpr uint32_t MAX_NAME_LENGTH = 259;
// A model image is what the framework's model maker takes from memory.
constexpr uint32_t MIN_MODEL_SIZE = 192;
constexpr uint32_t MAX_MODEL_SIZE = 2097151;
// Images are strictly smaller than this.
constexpr uint32_t IMAGE_LIMIT = 4u * 1024u * 1024u;

} // namespace maffmt
