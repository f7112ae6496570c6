// Effect archives: each holds one or two small white images with alpha (a soft dot, a star or a
// streak), a texture list and a particle description whose style is picked by the archive's
// name, packed by the effect-archive writer. Image names carry the archive's stem, since the
// engine shares a texture by name. Distances in centimetres, times in steps of 1/30 s.
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/effectset/EffectSetWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace zqds::part {

namespace {

constexpr uint32_t IMAGE_SIDE = 32;

enum class Shape { Dot, Star, Streak };

// A white image whose alpha falls off from the centre in the shape's pattern.
std::vector<uint8_t> makeSprite(const Shape shape) {
    std::vector<uint8_t> raw;
    const float half = IMAGE_SIDE / 2.0f;
    for (uint32_t y = 0; y < IMAGE_SIDE; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < IMAGE_SIDE; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            float a = 0.0f;
            if (shape == Shape::Dot) {
                a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            } else if (shape == Shape::Star) {
                const float r = std::sqrt(dx * dx + dy * dy);
                const float arms = std::max(std::max(0.0f, 1.0f - std::fabs(dx) * 6.0f),
                                            std::max(0.0f, 1.0f - std::fabs(dy) * 6.0f));
                a = std::max(0.0f, 1.0f - r) * std::max(arms, std::max(0.0f, 0.6f - r));
            } else {
                a = std::max(0.0f, 1.0f - std::fabs(dy) * 4.0f) * std::max(0.0f, 1.0f - dx * dx);
            }
            const auto alpha = static_cast<uint8_t>(std::lround(std::min(a, 1.0f) * 255.0f));
            raw.insert(raw.end(), {255, 255, 255, alpha});
        }
    }
    return encodeRgbaPng(IMAGE_SIDE, IMAGE_SIDE, raw);
}

struct Style {
    const char* key;
    Shape shape;
    bool loop;
    float length;
    // The emitter's statements (ZqPmWriter's text), its colour added by the archive.
    const char* emitter;
};

// Matched in order against the lower-cased name; the last row is the rest. A camera-facing
// particle (kind 0) is psize wide and size2 high, a line (kind 1) psize wide and size2 long:
// without both it has no area and draws nothing.
constexpr Style STYLES[] = {
    {"win", Shape::Star, false, 2.0f,
     "kind 0\n shape 0\n count 24\n life 1\n particleLife 50\n motion 1\n spreadH 12\n"
     " spreadV 18\n accelPlain 0 -0.4 0\n alpha 255 255 0\n phases 0 0 0 0 0 0 20\n"
     " psize 40 50 20\n size2 40 50 20\n blend 1\n"},
    {"flashlight", Shape::Dot, false, 0.3f,
     "kind 0\n shape 0\n count 1\n life 1\n particleLife 5\n alpha 255 200 0\n"
     " psize 120 160 60\n size2 120 160 60\n blend 1\n"},
    {"fire", Shape::Streak, false, 2.0f,
     "kind 1\n shape 0\n count 30\n delay 6\n life 1\n particleLife 35\n motion 1\n"
     " spreadH 14\n spreadV 14\n accelPlain 0 -0.3 0\n alpha 255 255 0\n size2 40 40 10\n"
     " psize 8 8 3\n"
     " lineOrient 1\n lineFadeTail 1\n blend 1\n"},
    // The celebrations' coloured bursts: a fountain of sparkles thrown up and falling, added
    // to what is behind them and fading as they fall, so that it reads as fire, not as a block.
    {"common_smoke", Shape::Star, false, 2.0f,
     "kind 0\n shape 0\n count 3\n life 40\n interval 2\n particleLife 30\n motion 0\n"
     " direction 0 7 0\n spreadH 3\n spreadV 2\n accelPlain 0 -0.3 0\n alpha 255 200 0\n"
     " psize 24 18 6\n size2 24 18 6\n blend 1\n"},
    {"smoke", Shape::Dot, false, 2.0f,
     "kind 0\n shape 8\n count 2\n life 30\n interval 2\n particleLife 40\n"
     " direction 0 4 0\n alpha 200 160 0\n psize 40 90 120\n size2 40 90 120\n blend 0\n"},
    {"ready", Shape::Dot, true, 1.0f,
     "kind 0\n shape 3\n count 12\n life 1\n particleLife 20\n alpha 255 200 0\n"
     " psize 20 30 10\n size2 20 30 10\n blend 1\n"},
    {"speed", Shape::Streak, true, 0.5f,
     "kind 1\n shape 5\n count 3\n life 0\n interval 1\n particleLife 8\n"
     " direction -40 0 0\n alpha 200 200 0\n size2 4 4 1\n psize 4 4 2\n"
     " lineOrient 1\n lineFadeTail 1\n"
     " blend 1\n"},
    {"highspeed", Shape::Streak, true, 0.5f,
     "kind 1\n shape 5\n count 5\n life 0\n interval 1\n particleLife 8\n"
     " direction -60 0 0\n alpha 255 200 0\n size2 5 5 1\n psize 4 4 2\n"
     " lineOrient 1\n lineFadeTail 1\n"
     " blend 1\n"},
    {"hit", Shape::Star, false, 0.6f,
     "kind 0\n shape 0\n count 16\n life 1\n particleLife 12\n motion 1\n spreadH 10\n"
     " spreadV 10\n alpha 255 255 0\n psize 20 25 5\n size2 20 25 5\n blend 1\n"},
    {"attack", Shape::Star, false, 0.6f,
     "kind 0\n shape 0\n count 16\n life 1\n particleLife 12\n motion 1\n spreadH 12\n"
     " spreadV 12\n alpha 255 255 0\n psize 20 25 5\n size2 20 25 5\n blend 1\n"},
    {"beathit", Shape::Star, false, 0.6f,
     "kind 0\n shape 0\n count 12\n life 1\n particleLife 10\n motion 1\n spreadH 8\n"
     " spreadV 8\n alpha 255 255 0\n psize 15 20 5\n size2 15 20 5\n blend 1\n"},
    {"nice", Shape::Star, false, 1.0f,
     "kind 0\n shape 3\n count 16\n life 1\n particleLife 25\n motion 1\n spreadH 6\n"
     " spreadV 0\n alpha 255 255 0\n psize 25 30 10\n size2 25 30 10\n blend 1\n"},
    {"sucess", Shape::Star, false, 1.0f,
     "kind 0\n shape 3\n count 16\n life 1\n particleLife 25\n motion 1\n spreadH 6\n"
     " spreadV 0\n alpha 255 255 0\n psize 25 30 10\n size2 25 30 10\n blend 1\n"},
    {"sand", Shape::Dot, false, 1.0f,
     "kind 0\n shape 2\n count 40\n life 1\n particleLife 25\n direction 0 12 0\n"
     " spreadH 6\n spreadV 4\n motion 1\n accelPlain 0 -1.2 0\n alpha 255 255 0\n"
     " psize 6 6 6\n size2 6 6 6\n blend 0\n"},
    {"dizzy", Shape::Star, true, 1.0f,
     "kind 0\n shape 3\n count 4\n life 1\n particleLife 30\n randomAngVel 1\n angVel 8\n"
     " alpha 255 255 0\n psize 15 15 15\n size2 15 15 15\n blend 1\n"},
    {"break", Shape::Dot, false, 1.0f,
     "kind 0\n shape 0\n count 20\n life 1\n particleLife 25\n motion 1\n spreadH 10\n"
     " spreadV 12\n accelPlain 0 -1.0 0\n alpha 255 255 0\n psize 8 8 8\n size2 8 8 8\n blend 0\n"},
    {"", Shape::Dot, false, 0.6f,
     "kind 0\n shape 0\n count 6\n life 1\n particleLife 15\n motion 1\n spreadH 3\n"
     " spreadV 3\n alpha 200 150 0\n psize 20 30 40\n size2 20 30 40\n blend 0\n"},
};

// The colour a name asks for: the trailing B, G, R or Y of fire, smoke and break archives.
const char* colourOf(const std::string& stem) {
    const char last = stem.empty() ? ' ' : stem.back();
    switch (last) {
    case 'B':
        return "80 140 255";
    case 'G':
        return "90 230 90";
    case 'R':
        return "255 80 60";
    case 'Y':
        return "255 230 70";
    default:
        return "255 240 200";
    }
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

std::vector<uint8_t> makeEffect(const std::string& name) {
    // The stem: the name without its folder and extension.
    std::string stem = name.substr(
        name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1);
    stem = stem.substr(0, stem.rfind('.'));
    const std::string key = lower(stem);
    const Style* style = &STYLES[std::size(STYLES) - 1];
    for (const Style& s : STYLES) {
        if (s.key[0] != '\0' && key.find(s.key) != std::string::npos) {
            style = &s;
            break;
        }
    }
    const char* const shapeName = style->shape == Shape::Dot    ? "dot"
                                  : style->shape == Shape::Star ? "star"
                                                                : "streak";
    std::vector<zqeff::Image> images{{stem + "_" + shapeName + ".png", makeSprite(style->shape)}};
    if (style->shape != Shape::Dot) {
        images.push_back({stem + "_dot.png", makeSprite(Shape::Dot)});
    }
    const std::string colour = colourOf(stem);
    std::string text = "pmd x\nloop " + std::string(style->loop ? "1" : "0") +
                       "\nrate 30\nmotion 0\nlength " + std::to_string(style->length) +
                       "\nemitter\n " + style->emitter + " texture 0\n colourStart " + colour +
                       "\n colourMiddle " + colour + "\n colourEnd " + colour + "\n";
    std::vector<uint8_t> archive;
    std::string error;
    if (!zqeff::build(images, text, stem, archive, error)) {
        throw std::runtime_error("effect " + stem + ": " + error);
    }
    return archive;
}

} // namespace zqds::part

namespace zqds {

bool buildEffectArchives(std::vector<LooseFile>& out, std::string& error) {
    out.clear();
    try {
        for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
            const char16_t* const name = getResourceEntry(row).name;
            if (getResourceKindOfName(name) == KIND_EFFECT_SET) {
                out.push_back({std::to_string(row) + ".eff", part::makeEffect(part::narrow(name))});
            }
        }
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
    return true;
}

} // namespace zqds
