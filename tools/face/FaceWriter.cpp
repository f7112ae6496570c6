/*
 * Lays out and serializes face images and parses their text description. build checks the face
 * against the maffmt limits, then plans every offset in one pass. The order is header, expression
 * table, model table, texture records with inline names, then the key arrays, model data and image
 * data, each started on a 4-byte boundary. It fills a zero buffer of the planned size at those
 * offsets. parse only fills a Face and reads the files it names, leaving every limit to build.
 */
#include "tools/face/FaceWriter.h"

#include "dorvanex/scene/CFaceFormat.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace facew {

namespace {

// Returns false so callers can write "return fail(...)"; a null error pointer just drops the
// reason.
bool fail(std::string* const error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// Writes v little-endian at byte offset at; out must already hold at + 4 bytes.
void put32(std::vector<uint8_t>& out, const uint64_t at, const uint32_t v) {
    for (uint32_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Stores the float's bit pattern, not a converted integer.
void putFloat(std::vector<uint8_t>& out, const uint64_t at, const float f) {
    uint32_t v = 0;
    static_assert(sizeof(v) == sizeof(f));
    std::memcpy(&v, &f, sizeof(v));
    put32(out, at, v);
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
uint64_t align4(const uint64_t n) {
    return (n + 3) / 4 * 4;
}

bool check(const Face& face, std::string* const error) {
    if (face.expressions.size() > maffmt::MAX_EXPRESSIONS) {
        return fail(error, "too many expressions");
    }
    if (face.models.size() > maffmt::MAX_MODELS) {
        return fail(error, "too many models");
    }
    if (face.textures.size() > maffmt::MAX_TEXTURES) {
        return fail(error, "too many textures");
    }
    for (const auto& m : face.models) {
        if (m.size() < maffmt::MIN_MODEL_SIZE || m.size() > maffmt::MAX_MODEL_SIZE) {
            return fail(error, "a model image of " + std::to_string(m.size()) + " bytes");
        }
    }
    for (const Texture& t : face.textures) {
        if (t.name.size() > maffmt::MAX_NAME_LENGTH) {
            return fail(error, "a texture name past " + std::to_string(maffmt::MAX_NAME_LENGTH));
        }
        if (t.image.size() >= maffmt::IMAGE_LIMIT) {
            return fail(error, "a texture image of 4 MiB or more");
        }
    }
    for (const auto& keys : face.expressions) {
        if (keys.size() > maffmt::MAX_KEYS) {
            return fail(error, "too many keys in an expression");
        }
        // Starting at 0 means the first key must be at least 0: a time of -0.5 fails, and so does
        // NaN through isfinite. Equal neighbouring times pass.
        float previous = 0.0f;
        for (const Key& k : keys) {
            if (k.model >= face.models.size()) {
                return fail(error, "a key names model " + std::to_string(k.model));
            }
            if (!std::isfinite(k.time) || k.time < previous) {
                return fail(error, "key times must be finite, at least 0 and rising");
            }
            previous = k.time;
        }
        // Keys "0:0 1:0" end at 0 and are refused, while a single key at time 0 passes.
        if (keys.size() >= 2 && !(keys.back().time > 0.0f)) {
            return fail(error, "an expression of two keys or more ends at 0");
        }
    }
    return true;
}

} // namespace

bool build(const Face& face, std::vector<uint8_t>& out, std::string* const error,
           Layout* const layout) {
    // Cleared first, so out is empty whenever build returns false.
    out.clear();
    if (!check(face, error)) {
        return false;
    }
    Layout where;
    const uint64_t nrE = face.expressions.size();
    const uint64_t nrM = face.models.size();
    where.expressions = maffmt::HEADER_SIZE;
    where.models = static_cast<uint32_t>(where.expressions + nrE * maffmt::EXPRESSION_SIZE);
    // Each texture record is TEXTURE_SIZE plus two bytes per name unit plus two more, which stay
    // zero as the name's end. For example, "eye" takes TEXTURE_SIZE + 8.
    uint64_t at = where.models + nrM * maffmt::MODEL_SIZE;
    for (const Texture& t : face.textures) {
        where.textureRecords.push_back(static_cast<uint32_t>(at));
        at += maffmt::TEXTURE_SIZE + 2 * t.name.size() + 2;
    }
    at = align4(at);
    for (const auto& keys : face.expressions) {
        where.keyArrays.push_back(static_cast<uint32_t>(at));
        at += keys.size() * maffmt::KEY_SIZE;
    }
    for (const auto& m : face.models) {
        where.modelData.push_back(static_cast<uint32_t>(at));
        // Each model is padded to 4, so a 6-byte model at offset 100 puts the next part at 108.
        at = align4(at + m.size());
    }
    for (const Texture& t : face.textures) {
        where.imageData.push_back(static_cast<uint32_t>(at));
        at = align4(at + t.image.size());
    }
    // Every offset is stored in 32 bits, so the total size must fit in 32 bits too.
    if (at > UINT32_MAX) {
        return fail(error, "the face is past 4 GiB");
    }

    // Zero-filling leaves the padding and the name terminators zero without writing them.
    out.assign(at, 0);
    std::memcpy(out.data(), maffmt::MAGIC, sizeof(maffmt::MAGIC));
    put32(out, maffmt::H_EXPRESSIONS, static_cast<uint32_t>(nrE));
    put32(out, maffmt::H_MODELS, static_cast<uint32_t>(nrM));
    put32(out, maffmt::H_TEXTURES, static_cast<uint32_t>(face.textures.size()));
    for (size_t e = 0; e < nrE; ++e) {
        const uint64_t entry = where.expressions + e * maffmt::EXPRESSION_SIZE;
        // Each expression entry points at its key array, which was planned in the same order.
        put32(out, entry + maffmt::E_KEYS, where.keyArrays[e]);
        put32(out, entry + maffmt::E_KEY_COUNT, static_cast<uint32_t>(face.expressions[e].size()));
        for (size_t k = 0; k < face.expressions[e].size(); ++k) {
            const uint64_t key = where.keyArrays[e] + k * maffmt::KEY_SIZE;
            put32(out, key + maffmt::K_MODEL, face.expressions[e][k].model);
            putFloat(out, key + maffmt::K_TIME, face.expressions[e][k].time);
        }
    }
    for (size_t m = 0; m < nrM; ++m) {
        const uint64_t entry = where.models + m * maffmt::MODEL_SIZE;
        put32(out, entry + maffmt::M_DATA, where.modelData[m]);
        put32(out, entry + maffmt::M_SIZE, static_cast<uint32_t>(face.models[m].size()));
        std::memcpy(out.data() + where.modelData[m], face.models[m].data(), face.models[m].size());
    }
    for (size_t t = 0; t < face.textures.size(); ++t) {
        const Texture& tex = face.textures[t];
        const uint64_t record = where.textureRecords[t];
        put32(out, record + maffmt::T_DATA, where.imageData[t]);
        put32(out, record + maffmt::T_SIZE, static_cast<uint32_t>(tex.image.size()));
        put32(out, record + maffmt::T_NAME_LENGTH, static_cast<uint32_t>(tex.name.size()));
        for (size_t c = 0; c < tex.name.size(); ++c) {
            // Names are written as UTF-16 little-endian, low byte first.
            out[record + maffmt::TEXTURE_SIZE + 2 * c] = static_cast<uint8_t>(tex.name[c]);
            out[record + maffmt::TEXTURE_SIZE + 2 * c + 1] = static_cast<uint8_t>(tex.name[c] >> 8);
        }
        // The copy is skipped for an empty image, whose data() may be null.
        if (!tex.image.empty()) {
            std::memcpy(out.data() + where.imageData[t], tex.image.data(), tex.image.size());
        }
    }
    // layout is written only on success.
    if (layout != nullptr) {
        *layout = std::move(where);
    }
    return true;
}

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Starts from an empty Face. Line numbers count every line, including blank and comment ones, so
// messages point at the text's own lines. Any unknown first word fails the whole parse.
bool parse(const std::string& text, const std::string& dir, Face& out, std::string* const error) {
    out = Face{};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A '#' anywhere cuts off the rest of the line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) {
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        // With an empty dir the file names are used as given.
        const std::string prefix = dir.empty() ? "" : dir + "/";
        if (word == "texture") {
            std::string name, file;
            if (!(words >> name >> file)) {
                return fail(error, where + "texture NAME FILE");
            }
            Texture t;
            // Each byte of the name becomes one UTF-16 unit of the same value.
            t.name.assign(name.begin(), name.end());
            if (!readFile(prefix + file, t.image)) {
                return fail(error, where + "cannot read " + file);
            }
            out.textures.push_back(std::move(t));
        } else if (word == "model") {
            std::string file;
            std::vector<uint8_t> image;
            if (!(words >> file) || !readFile(prefix + file, image)) {
                return fail(error, where + "model FILE: cannot read it");
            }
            out.models.push_back(std::move(image));
        } else if (word == "expression") {
            std::vector<Key> keys;
            std::string pair;
            // An "expression" line with no pairs adds an empty expression.
            while (words >> pair) {
                Key k;
                char colon = 0;
                std::istringstream p(pair);
                // "2:0.5" gives model 2 and time 0.5; a separator other than ':' is refused.
                if (!(p >> k.model >> colon >> k.time) || colon != ':') {
                    return fail(error, where + "a key is MODEL:TIME, not " + pair);
                }
                keys.push_back(k);
            }
            out.expressions.push_back(std::move(keys));
        } else {
            return fail(error, where + "unknown item " + word);
        }
    }
    return true;
}

} // namespace facew
