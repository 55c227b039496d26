/*
 * Implements NoiseField. An integer mixer combines the seed with each lattice point, and value()
 * blends the four surrounding corner hashes with a smooth fade. fractal() adds up octaves of
 * value(), and brushed() mixes three stretched value layers with an occasional scored line. The
 * only state is the seed, which is mixed once in the constructor.
 */
#include "displays/NoiseField.h"

#include <algorithm>
#include <cmath>

namespace kestrune::shading
{
namespace
{
    uint32_t mixBits (uint32_t h) noexcept
    {
        h ^= h >> 16;
        // Rounds of xor-shift and multiply spread every input bit across the whole output word.
        h *= 0x7feb352dU;
        h ^= h >> 15;
        h *= 0x846ca68bU;
        h ^= h >> 16;
        return h;
    }

    // Computes 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1, and flat at both ends, so neighbouring cells
    // join without creases.
    float fade (float t) noexcept { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
} // namespace

NoiseField::NoiseField (uint32_t s) noexcept : seed (mixBits (s ^ 0x9e3779b9U)) {}

float NoiseField::hash (int x, int y) const noexcept
{
    const auto h = mixBits ((uint32_t)x * 0x8da6b343U ^ mixBits ((uint32_t)y * 0xd8163841U ^ seed));
    // The top 24 bits divided by 2^24 fit a float exactly and stay below 1.
    return (float)(h >> 8) * (1.0f / 16777216.0f);
}

float NoiseField::value (float x, float y) const noexcept
{
    // Floor, not truncation, so x = -0.5 lands in cell -1 with t = 0.5.
    const auto fx = std::floor (x), fy = std::floor (y);
    const auto ix = (int)fx, iy = (int)fy;
    const auto tx = fade (x - fx), ty = fade (y - fy);

    const auto a = hash (ix, iy), b = hash (ix + 1, iy);
    const auto c = hash (ix, iy + 1), d = hash (ix + 1, iy + 1);
    const auto top = a + (b - a) * tx;
    const auto bottom = c + (d - c) * tx;
    return (top + (bottom - top) * ty) * 2.0f - 1.0f;
}

float NoiseField::fractal (float x, float y, int octaves) const noexcept
{
    auto sum = 0.0f, weight = 0.5f, total = 0.0f, scale = 1.0f;

    for (int i = 0; i < octaves; ++i)
    {
        // Each octave is shifted so the octaves' lattices do not coincide at the origin.
        sum += weight * value (x * scale + 17.31f * (float)i, y * scale - 9.77f * (float)i);
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }

    return sum / total;
}

float NoiseField::brushed (float along, float across) const noexcept
{
    const auto fine = value (along / 70.0f, across);
    const auto medium = value (along / 260.0f + 31.0f, across / 3.0f);
    const auto broad = value (along / 900.0f - 57.0f, across / 11.0f);
    auto grain = 0.5f * fine + 0.32f * medium + 0.18f * broad;

    // A rare line that the brush scored deeper than its neighbours.
    const auto line = (int)std::floor (across);
    // Only lines hashing above 0.985, about 1.5%, are scored; the fixed column 7919 decides each
    // line once.
    if (hash (line, 7919) > 0.985f)
        grain += 0.9f * std::max (0.0f, value (along / 140.0f, (float)line * 0.37f + 101.0f));

    return grain;
}
} // namespace kestrune::shading
