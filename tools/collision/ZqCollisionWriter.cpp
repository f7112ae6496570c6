// The collision writer: the text form and the byte layout.
#include "tools/collision/ZqCollisionWriter.h"

#include "zq/dg/ZqDgCollision.h"
#include "zq/dg/ZqDgCollisionFormat.h"
#include "zq/file/ZqByteWriter.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

namespace zqcolw {

namespace {

// Text name of each kind and the count of numbers it takes (0: any multiple of three).
struct KindText {
    // Matched exactly against the kind word of the text form; the row's position in KINDS is the
    // kind value that parseCollision stores.
    const char* name;
    size_t numbers;
};
// Rows must sit at their zqcol kind values, because parseCollision stores the row index as the
// kind and putFigureData tests it against zqcol::KIND_OBB and KIND_POLYGON.
constexpr KindText KINDS[zqcol::NR_KINDS] = {
    {"point", 3},  {"segment", 6}, {"ray", 6},  {"line", 6},     {"plane", 4},   {"halfspace", 4},
    {"sphere", 4}, {"aabb", 6},    {"obb", 15}, {"triangle", 9}, {"polygon", 0}, {"capsule", 7},
};

// Needs f.kind below NR_KINDS, which writeCollision checks first. Fixed kinds need the exact
// count; polygon takes any multiple of three, zero included: 9 numbers (three points) pass, 10
// fail.
bool numbersFit(const Figure& f) {
    const size_t want = KINDS[f.kind].numbers;
    return want != 0 ? f.numbers.size() == want : f.numbers.size() % 3 == 0;
}

// Relies on numbersFit having passed: the obb branch reads numbers up to index 14 without checking
// the size.
void putFigureData(const Figure& f, ZqByteWriter& w) {
    if (f.kind == zqcol::KIND_OBB) {
        // Three axis rows and the centre row of a 4x4 matrix, then the half sizes.
        for (size_t row = 0; row < 4; ++row) {
            for (size_t i = 0; i < 3; ++i) {
                w.f32(f.numbers[row * 3 + i]);
            }
            // The fourth column is 0 for the three axis rows and 1 for the centre row, so the 15
            // numbers become 16 matrix floats plus 3 halves.
            w.f32(row == 3 ? 1.0f : 0.0f);
        }
        for (size_t i = 12; i < 15; ++i) {
            w.f32(f.numbers[i]);
        }
        return;
    }
    if (f.kind == zqcol::KIND_POLYGON) {
        // The point count goes before the points: 12 numbers give 4.
        w.u32(static_cast<uint32_t>(f.numbers.size() / 3));
    }
    for (const float v : f.numbers) {
        w.f32(v);
    }
}

// Each of the n words must parse as a float in full, so "1.5x" or a missing word fails. On
// failure, out may be partly overwritten.
bool readFloats(std::istringstream& in, float* out, const size_t n) {
    for (size_t i = 0; i < n; ++i) {
        std::string word;
        if (!(in >> word)) {
            return false;
        }
        char* end = nullptr;
        out[i] = std::strtof(word.c_str(), &end);
        // end at the start means nothing parsed; a non-zero char at end means trailing text.
        if (end == word.c_str() || *end != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool writeCollision(const std::vector<Figure>& figures, std::vector<uint8_t>& out,
                    std::string& error) {
    if (figures.size() > zqcol::MAX_RECORDS) {
        error = "more than 64 figures";
        return false;
    }
    // Maps each name to its position. A failed emplace rejects repeats, and the same map serves
    // the parent lookup below.
    std::map<std::string, size_t> index;
    for (size_t k = 0; k < figures.size(); ++k) {
        const Figure& f = figures[k];
        if (f.name.empty() || !index.emplace(f.name, k).second) {
            error = "figure name empty or used twice: '" + f.name + "'";
            return false;
        }
        // The kind is tested before numbersFit so that KINDS is never indexed past its end.
        if (f.kind >= zqcol::NR_KINDS || !numbersFit(f)) {
            error = "wrong count of numbers for figure '" + f.name + "'";
            return false;
        }
    }
    std::vector<uint16_t> parents(figures.size(), zqcol::NO_PARENT);
    for (size_t k = 0; k < figures.size(); ++k) {
        if (figures[k].parent.empty()) {
            continue;
        }
        const auto it = index.find(figures[k].parent);
        if (it == index.end()) {
            error = "unknown parent '" + figures[k].parent + "'";
            return false;
        }
        parents[k] = static_cast<uint16_t>(it->second);
    }
    // A chain without a loop has at most size-1 parents, so more than size steps means a loop. For
    // A under B and B under A, the walk from A goes B (1), A (2), B (3 > 2) and fails.
    for (size_t k = 0; k < figures.size(); ++k) {
        size_t steps = 0;
        for (uint16_t p = parents[k]; p != zqcol::NO_PARENT; p = parents[p]) {
            if (++steps > figures.size()) {
                error = "figure '" + figures[k].name + "' is its own ancestor";
                return false;
            }
        }
    }

    ZqByteWriter w;
    // OFFSET_TOTAL_SIZE must name the zero u32 written below, so that the closing patch lands on
    // it.
    w.bytes(zqcol::MAGIC, sizeof zqcol::MAGIC);
    w.u32(zqcol::VERSION);
    w.u32(zqcol::VERSION);
    w.u8(1);
    w.u8(0);
    w.u16(0);
    w.u32(0); // total size, patched below
    w.u32(static_cast<uint32_t>(figures.size()));
    w.u32(zqcol::HEADER_SIZE);
    for (size_t k = 0; k < figures.size(); ++k) {
        const Figure& f = figures[k];
        // The record size sits at start + RECORD_SIZE and is patched once the payload length is
        // known.
        const uint64_t start = w.tell();
        uint16_t flags = f.hasTransform ? zqcol::FLAG_TRANSFORM : 0;
        if (k + 1 == figures.size()) {
            flags |= zqcol::FLAG_LAST;
        }
        w.u16(static_cast<uint16_t>(k));
        w.u16(flags);
        w.u32(0); // record size, patched below
        w.u16(f.kind);
        w.u16(0);
        w.u16(parents[k]);
        w.u16(0);
        putFigureData(f, w);
        // Transform layout: three position floats, a zero u32, then the four quaternion floats.
        if (f.hasTransform) {
            for (const float v : f.position) {
                w.f32(v);
            }
            w.u32(0);
            for (const float v : f.rotation) {
                w.f32(v);
            }
        }
        w.patchU32(start + zqcol::RECORD_SIZE, static_cast<uint32_t>(w.tell() - start));
        // Stops early once past the limit; the check after the loop reports the error.
        if (w.tell() > zqcol::MAX_DATA_SIZE) {
            break;
        }
    }
    if (w.tell() > zqcol::MAX_DATA_SIZE) {
        error = "data above 32767 bytes";
        return false;
    }
    // Patched only after the size check, so the u32 holds the real length.
    w.patchU32(zqcol::OFFSET_TOTAL_SIZE, static_cast<uint32_t>(w.tell()));
    std::vector<uint8_t> image = w.take();
    // What the game's loader would refuse is never written: the loader's own checks decide,
    // figures placed in their parents' frames.
    size_t refused = SIZE_MAX;
    // The loader check runs on the finished bytes. refused stays SIZE_MAX unless the loader names
    // a record, which picks the message.
    if (!ZqDgCollision::isLoadable(image.data(), static_cast<uint32_t>(image.size()), &refused)) {
        error = refused < figures.size()
                    ? "figure '" + figures[refused].name +
                          "' cannot be loaded (a radius or half size not above 0, a direction "
                          "or normal of length 0, or a value past 1e7 in its parents' frames)"
                    : "the data cannot be loaded";
        return false;
    }
    out = std::move(image);
    return true;
}

bool parseCollision(const std::string& text, std::vector<Figure>& out, std::string& error) {
    // Cleared first, so after a failure out holds the figures of the lines before the bad one.
    out.clear();
    std::istringstream lines(text);
    std::string line;
    for (size_t number = 1; std::getline(lines, line); ++number) {
        std::istringstream in(line);
        Figure f;
        std::string kind;
        // A blank or space-only line fails this read and is skipped. A first word starting with
        // '#' makes the whole line a comment, so no name can start with '#'.
        if (!(in >> f.name) || f.name[0] == '#') {
            continue;
        }
        // number counts every line, skipped ones included, so it matches the text.
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!(in >> kind)) {
            error = where + "figure kind missing";
            return false;
        }
        f.kind = zqcol::NR_KINDS;
        // NR_KINDS stays as the marker when no name matches.
        for (uint16_t k = 0; k < zqcol::NR_KINDS; ++k) {
            if (kind == KINDS[k].name) {
                f.kind = k;
            }
        }
        if (f.kind == zqcol::NR_KINDS) {
            error = where + "unknown figure kind '" + kind + "'";
            return false;
        }
        std::string word;
        // Keywords and numbers may mix in any order; numbers keep their order. `at` alone leaves
        // the rotation at identity (0, 0, 0, 1).
        while (in >> word) {
            bool ok = true;
            if (word == "parent") {
                ok = static_cast<bool>(in >> f.parent);
            } else if (word == "at") {
                f.hasTransform = true;
                ok = readFloats(in, f.position, 3);
            } else if (word == "rot") {
                f.hasTransform = true;
                ok = readFloats(in, f.rotation, 4);
            } else {
                char* end = nullptr;
                // The value is pushed before it is checked; a bad word returns an error anyway.
                f.numbers.push_back(std::strtof(word.c_str(), &end));
                ok = end != word.c_str() && *end == 0;
            }
            if (!ok) {
                error = where + "cannot read '" + word + "'";
                return false;
            }
        }
        // Counts and parents are not checked here; writeCollision does that.
        out.push_back(std::move(f));
    }
    return true;
}

} // namespace zqcolw
