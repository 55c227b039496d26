#pragma once

#include <cstdint>

namespace kestrune::shading
{
/** Seeded, stateless noise for metal grain, paper fibre and speckle.

    Every value is a pure function of the seed and the position (an integer hash of the
    lattice point, smoothly interpolated), so textures do not depend on the order in which
    pixels are painted and every run draws the same artwork.
*/
class NoiseField
{
public:
    /** A field whose values are fixed by `seed`. */
    explicit NoiseField (uint32_t seed) noexcept;

    /** A value in [0, 1) for the lattice point (x, y). */
    float hash (int x, int y) const noexcept;

    /** Smooth value noise in [-1, 1], one lattice cell per unit. */
    float value (float x, float y) const noexcept;

    /** Fractal sum of `octaves` layers of value noise, each twice as fine and half as strong, in about [-1, 1]. */
    float fractal (float x, float y, int octaves) const noexcept;

    /** Brushed-metal grain in about [-1, 1]: fine lines across `across` (one line per unit),
        each drawn out to long streaks along `along`, with a rare brighter scratch. */
    float brushed (float along, float across) const noexcept;

private:
    uint32_t seed;
};
} // namespace kestrune::shading
