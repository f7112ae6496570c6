/*
 * Sets up each particle's keyed values at birth from an emitter record. This covers three-key
 * ramps with per-step rise and fall, colour keys with an optional random start and a percentage
 * tint toward the effect colour, the start of texture-frame animation, and a symmetric random
 * spread.
 */
#include "zq/u/pm/ZquPmParam.h"

#include <cmath>

ZQPM_BEGIN

namespace ZquPm {

void ThreeKey::birth(const float keys[3], const float factor, const float scale,
                     const bool clampAlpha, const uint16_t li, const uint16_t lo) {
    float k[3];
    for (int i = 0; i < 3; ++i) {
        k[i] = keys[i] * factor * scale;
        if (clampAlpha && k[i] > 255.0f) {
            k[i] = 255.0f;
        }
    }
    // Keys {0,100,50} with factor and scale 1, li 10 and lo 5 give value 0, in 10 and out 10. With
    // li 0, the ramp starts at k[1].
    value = li > 0 ? k[0] : k[1];
    in = li > 0 ? (k[1] - k[0]) / static_cast<float>(li) : 0.0f;
    out = lo > 0 ? (k[1] - k[2]) / static_cast<float>(lo) : 0.0f;
}

Rgb tintColour(const Rgb& c, const Rgb& e, const uint32_t p) {
    // p is a percentage. For example, c 200, e 100 and p 50 give 100 + 50 = 150 per channel.
    const float q = static_cast<float>(p) * 0.01f;
    const auto ch = [q](const uint8_t cv, const uint8_t ev) {
        return static_cast<uint8_t>(truncI32(cv * (1.0f - q)) + truncI32(ev * q));
    };
    return Rgb{ch(c.r, e.r), ch(c.g, e.g), ch(c.b, e.b)};
}

void ColourKeys::birth(const EMITDATA& rec, const Rgb& effectTint) {
    start = rec.colourStart;
    // A random fraction u blends each start channel toward colourStart2, using the same u for all
    // three channels.
    if (rec.randomColour != 0) {
        const float u = randFraction(10000);
        const auto ch = [u](const uint8_t s, const uint8_t s2) {
            return static_cast<uint8_t>(
                truncI32(static_cast<float>(s) + (static_cast<float>(s2) - s) * u));
        };
        start = Rgb{ch(start.r, rec.colourStart2.r), ch(start.g, rec.colourStart2.g),
                    ch(start.b, rec.colourStart2.b)};
    }
    middle = rec.colourMiddle;
    end = rec.colourEnd;
    if (rec.tintPct != 0) {
        start = tintColour(start, effectTint, rec.tintPct);
        middle = tintColour(middle, effectTint, rec.tintPct);
        end = tintColour(end, effectTint, rec.tintPct);
    }
    current = start;
}

void TextureFrame::birth(const EMITDATA& rec) {
    mode = rec.frameMode;
    first = static_cast<int16_t>(rec.frameFirst);
    last = static_cast<int16_t>(rec.frameLast);
    // 0 steps per frame would divide by zero in the step: it counts as 1.
    stepsPerFrame = static_cast<uint16_t>(rec.frameSteps);
    if (stepsPerFrame == 0) {
        stepsPerFrame = 1;
    }
    stepsKey = multipleKey(stepsPerFrame);
    direction = 1;
    current = first;
    // Modes 0 and 4 with a last frame start on a random frame. For example, first 2 and last 5
    // give n 4 and current 2 + randMod(4).
    if (last != -1 && (mode == 0 || mode == 4)) {
        const int32_t n = static_cast<int32_t>(last) - first + 1;
        if (n >= 1) {
            current = static_cast<int16_t>(first + static_cast<int32_t>(randMod(n)));
        }
    }
}

float randSpread(const float value) {
    const int32_t n = truncI32(std::fabs(static_cast<double>(value)) * 10000.0);
    // |value| × 10000 is truncated, so a magnitude below 0.0001 gives exactly 0.
    return n < 1 ? 0.0f : randSignedFraction(n);
}

} // namespace ZquPm

ZQPM_END
