#pragma once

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

/** Constants of the model for one block. */
struct MagneticConstants
{
    float bias = 0.0f;        // b, -0.5 .. 0.5
    float biasScale = 1.0f;   // n = 1 + 0.5 |b|
    float saturation = 1.0f;  // k, the magnetisation limit of the tape type
    float width = 0.25f;      // W, the loop width
    float blend = 0.0f;       // D, how much of the normalised magnetisation replaces the input
};

/** One sample through the magnetic model: a bias-dependent asymmetric pre-distortion, a Langevin
    anhysteretic curve and a rate-independent pinning memory that pulls the magnetisation toward
    it, blended with the pre-distorted input. Updates `state`; all arithmetic in float.
*/
inline float magneticModel (float x, MagneticState& state, const MagneticConstants& c) noexcept
{
    const float b = c.bias;
    const float k = c.saturation;

    // Asymmetric pre-distortion around x; the bias offset only shapes the correction.
    const float xb = x + 0.3f * b;
    const float s = xb > 0.0f ? 1.0f : -0.3f;
    const float y = x + (0.15f * b * xb * std::abs (xb) + s * 0.4f * b * xb * xb) / c.biasScale;

    const float h = 0.5f * y;

    // Langevin curve with saturation k and shape 0.1 k.
    float anhysteretic = 0.0f;
    if (std::abs (h) >= 0.000001f)
    {
        const float u = h / (0.1f * k);
        anhysteretic = k * (1.0f / std::tanh (u) - 1.0f / u);
    }

    const float dH = h - state.field;
    const float delta = dH >= 0.0f ? c.width : -c.width;
    const float slope = std::clamp ((anhysteretic - state.magnetisation) / delta, -2.0f, 2.0f);
    const float magnetisation = std::clamp (state.magnetisation + slope * dH, -k, k);

    state.magnetisation = magnetisation;
    state.field = h;

    return y * (1.0f - c.blend) + (magnetisation / k) * c.blend;
}

} // namespace ferrovox
