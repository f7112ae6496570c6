/*
 * Reads a face file's bytes into CFaceTables. readTables checks the header, then the model table,
 * then the variable-length texture records that follow it, then each expression's key array, and
 * stops at the first broken rule. readFaceFile clears the tables before and after a failure.
 * Images stay offsets and sizes into the caller's bytes; only texture names are copied out.
 */
#include "dorvanex/scene/CFaceFile.h"

#include "dorvanex/scene/CFaceFormat.h"
#include "zq/zq.h"

#include <cmath>
#include <cstring>

namespace {

// A blob of size bytes at offset, wholly inside the file.
bool blobFits(const ZqByteReader& in, const uint64_t offset, const uint64_t size) {
    return in.fits(offset, size);
}

// Returns false at the first failed rule, leaving out partly filled for readFaceFile to clear.
bool readTables(const ZqByteReader& in, CFaceTables& out) {
    // The whole 16-byte header must be readable before the magic is compared, so the three count
    // reads below need no result check.
    if (in.bytes(0, maffmt::HEADER_SIZE) == nullptr ||
        std::memcmp(in.data(), maffmt::MAGIC, sizeof(maffmt::MAGIC)) != 0) {
        return false;
    }
    uint32_t nrExpressions = 0, nrModels = 0, nrTextures = 0;
    in.u32(maffmt::H_EXPRESSIONS, nrExpressions);
    in.u32(maffmt::H_MODELS, nrModels);
    in.u32(maffmt::H_TEXTURES, nrTextures);
    if (nrExpressions > maffmt::MAX_EXPRESSIONS || nrModels > maffmt::MAX_MODELS ||
        nrTextures > maffmt::MAX_TEXTURES) {
        return false;
    }
    // The two fixed tables lie back to back: with E = 2 and M = 3 the model table starts at 16 + 2
    // × 8 = 32 and the texture records at 32 + 3 × 8 = 56. One fits check covers both tables.
    const uint64_t expressionTable = maffmt::HEADER_SIZE;
    const uint64_t modelTable = expressionTable + uint64_t{nrExpressions} * maffmt::EXPRESSION_SIZE;
    uint64_t at = modelTable + uint64_t{nrModels} * maffmt::MODEL_SIZE;
    if (!in.fits(expressionTable, at - expressionTable)) {
        return false;
    }

    out.models.resize(nrModels);
    for (uint32_t i = 0; i < nrModels; ++i) {
        uint32_t offset = 0, size = 0;
        in.u32(modelTable + uint64_t{i} * maffmt::MODEL_SIZE + maffmt::M_DATA, offset);
        in.u32(modelTable + uint64_t{i} * maffmt::MODEL_SIZE + maffmt::M_SIZE, size);
        if (size < maffmt::MIN_MODEL_SIZE || size > maffmt::MAX_MODEL_SIZE ||
            !blobFits(in, offset, size)) {
            return false;
        }
        out.models[i] = {offset, size};
    }

    out.textures.resize(nrTextures);
    for (uint32_t i = 0; i < nrTextures; ++i) {
        uint32_t offset = 0, size = 0, length = 0;
        if (!in.u32(at + maffmt::T_DATA, offset) || !in.u32(at + maffmt::T_SIZE, size) ||
            !in.u32(at + maffmt::T_NAME_LENGTH, length)) {
            return false;
        }
        if (size >= maffmt::IMAGE_LIMIT || !blobFits(in, offset, size) ||
            length > maffmt::MAX_NAME_LENGTH) {
            return false;
        }
        // The name follows the 12-byte record. For L = 4 it takes 10 bytes including its required
        // zero terminator, so the next record starts 22 bytes after this one.
        const uint64_t name = at + maffmt::TEXTURE_SIZE;
        const uint8_t* const chars = in.bytes(name, 2ull * length + 2);
        if (chars == nullptr || ZqByteReader::load<uint16_t>(chars + 2ull * length) != 0) {
            return false;
        }
        std::u16string& text = out.textures[i].name;
        text.resize(length);
        for (uint32_t c = 0; c < length; ++c) {
            text[c] = static_cast<char16_t>(ZqByteReader::load<uint16_t>(chars + 2ull * c));
        }
        out.textures[i].image = {offset, size};
        at = name + 2ull * length + 2;
    }

    out.expressions.resize(nrExpressions);
    for (uint32_t e = 0; e < nrExpressions; ++e) {
        uint32_t offset = 0, count = 0;
        in.u32(expressionTable + uint64_t{e} * maffmt::EXPRESSION_SIZE + maffmt::E_KEYS, offset);
        in.u32(expressionTable + uint64_t{e} * maffmt::EXPRESSION_SIZE + maffmt::E_KEY_COUNT,
               count);
        if (count > maffmt::MAX_KEYS || !in.fits(offset, count, maffmt::KEY_SIZE)) {
            return false;
        }
        std::vector<CFaceTables::Key>& keys = out.expressions[e];
        keys.resize(count);
        // Starting from 0 makes a negative first time fail and makes each later key no earlier
        // than the one before; equal times pass.
        float previous = 0.0f;
        for (uint32_t k = 0; k < count; ++k) {
            const uint64_t key = uint64_t{offset} + uint64_t{k} * maffmt::KEY_SIZE;
            in.u32(key + maffmt::K_MODEL, keys[k].model);
            in.f32(key + maffmt::K_TIME, keys[k].time);
            const float t = keys[k].time;
            if (keys[k].model >= nrModels || !std::isfinite(t) || t < previous) {
                return false;
            }
            previous = t;
        }
        // A looping expression wraps by its last time, which must give it a length.
        if (count >= 2 && !(keys.back().time > 0.0f)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool readFaceFile(const void* const data, const uint64_t size, CFaceTables& out) {
    // Resize would keep entries from an earlier call, so the tables are emptied first.
    out = CFaceTables{};
    const ZqByteReader in(data, size);
    if (!readTables(in, out)) {
        out = CFaceTables{};
        return false;
    }
    return true;
}
