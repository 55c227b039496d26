#pragma once

#include "ExactTanh.h"
#include "Float4.h"
#include "MagneticLanes.h"

#include <algorithm>
#include <cmath>

namespace ferrovox
{

/** Memory of one magnetic component (mono/mid or side): magnetisation and the last field. */
struct MagneticState
{
    float magnetisation = 0.0f;
    float field = 0.0f;
};

/** The Langevin function L(u) = coth u - 1/u for one sample, with lanes::langevin's arithmetic:
    its power series below |u| = 1, the closed form from there on. */
inline float langevin (float u) noexcept
{
    if (std::abs (u) < 1.0f)
    {
        const float v = u * u;
        float sum = lanes::langevinSeries[8];
        for (int n = 7; n >= 0; --n)
            sum = sum * v + lanes::langevinSeries[n];
        return u * sum;
    }

    return 1.0f / std::tanh (u) - 1.0f / u;
}

/** Constants of the model for one block. */
struct MagneticConstants
{
    float bias = 0.0f;        // b, -0.5 .. 0.5
    float biasScale = 1.0f;   // n = 1 + 0.5 |b|
    float saturation = 1.0f;  // k, the magnetisation limit of the tape type
    float width = 0.25f;      // W, the loop width
    float blend = 0.0f;       // D, how much of the normalised magnetisation replaces the input
};

/** The memoryless half of the model for one sample: the pre-distorted input y, the field h and
    the anhysteretic magnetisation the memory is pulled toward. */
struct MagneticDrive
{
    float y;
    float field;
    float anhysteretic;
};

inline MagneticDrive magneticDrive (float x, const MagneticConstants& c) noexcept
{
    const float b = c.bias;
    const float k = c.saturation;

    // Asymmetric pre-distortion around x; the bias offset only shapes the correction.
    float y;
    if (lanes::biasIsIdentity (b, c.biasScale))
    {
        y = x + 0.0f * std::abs (x);
    }
    else
    {
        const float xb = x + 0.3f * b;
        const float s = xb > 0.0f ? 1.0f : -0.3f;
        y = x + (0.15f * b * xb * std::abs (xb) + s * 0.4f * b * xb * xb) / c.biasScale;
    }

    const float h = 0.5f * y;

    // Langevin curve with saturation k and shape 0.1 k.
    return { y, h, k * langevin (h / (0.1f * k)) };
}

/** magneticDrive for four samples at once, lane for lane the same arithmetic, the hyperbolic
    tangent included (exactTanh gives std::tanh's bits). */
FERROVOX_ALWAYS_INLINE void magneticDrive4 (Float4 x, const MagneticConstants& c, Float4& y, Float4& field, Float4& anhysteretic) noexcept
{
    lanes::magneticDrive (x, c.bias, c.biasScale, c.saturation, y, field, anhysteretic);
}

/** The memory half: a rate-independent pinning that moves the magnetisation toward the
    anhysteretic value by (Man - M) |dH| / W, never by more than 2 |dH|, within -k..+k. Returns
    the new magnetisation and stores it with the field. */
inline float magneticStep (MagneticState& state, float field, float anhysteretic, const MagneticConstants& c) noexcept
{
    const float k = c.saturation;
    const float m = state.magnetisation;
    const float dH = field - state.field;
    const float delta = dH >= 0.0f ? c.width : -c.width;

    // m + clamp (slope, -2, 2) dH, with the two clamped candidates computed beside the division
    // instead of after it: the same operations on the same values, and a shorter chain from one
    // sample's magnetisation to the next.
    const float slope = (anhysteretic - m) / delta;
    const float atLowest = m + -2.0f * dH;
    const float atHighest = m + 2.0f * dH;
    const float moved = slope < -2.0f ? atLowest : (2.0f < slope ? atHighest : m + slope * dH);
    const float magnetisation = std::clamp (moved, -k, k);

    state.magnetisation = magnetisation;
    state.field = field;
    return magnetisation;
}

/** Blend of the pre-distorted input and the normalised magnetisation. */
inline float magneticOutput (float y, float magnetisation, const MagneticConstants& c) noexcept
{
    return y * (1.0f - c.blend) + (magnetisation / c.saturation) * c.blend;
}

/** One sample through the magnetic model: a bias-dependent asymmetric pre-distortion, a Langevin
    anhysteretic curve and a rate-independent pinning memory that pulls the magnetisation toward
    it, blended with the pre-distorted input. Updates `state`; all arithmetic in float.
*/
inline float magneticModel (float x, MagneticState& state, const MagneticConstants& c) noexcept
{
    const auto drive = magneticDrive (x, c);
    const float magnetisation = magneticStep (state, drive.field, drive.anhysteretic, c);
    return magneticOutput (drive.y, magnetisation, c);
}

} // namespace ferrovox
