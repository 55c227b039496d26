/*
 * Walks every channel in place, four samples at a time through Float4 masks and then one at a time
 * for the remainder. It zeroes non-finite samples, clamps finite ones to plus or minus
 * maxMagnitude, and counts the zeroed samples across all channels.
 */
#include "InputGuard.h"

#include "Float4.h"

#include <cmath>
#include <limits>

namespace ferrovox
{

int InputGuard::apply (float* const* channels, int numChannels, int numSamples) noexcept
{
    int nonFinite = 0;
    const auto largest = Float4::broadcast (std::numeric_limits<float>::max());
    const auto high = Float4::broadcast (maxMagnitude), low = Float4::broadcast (-maxMagnitude);
    const auto zero = Float4::broadcast (0.0f);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* samples = channels[ch];
        int i = 0;

        // Four at a time: a lane is finite when |x| <= the largest float (NaN fails every
        // comparison); minOf (high, maxOf (low, x)) holds it within the limits, -0 included.
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto x = Float4::load (samples + i);
            const auto finite = Float4::greaterOrEqual (largest, Float4::abs (x));
            const int finiteLanes = Float4::laneBits (finite);
            // Lanes are counted only when some lane failed, so the common all-finite case costs
            // one comparison.
            if (finiteLanes != Float4::allLanes)
                for (int lane = 0; lane < 4; ++lane)
                    nonFinite += (finiteLanes >> lane & 1) == 0 ? 1 : 0;
            // Example: 2e6 becomes minOf (1e6, maxOf (-1e6, 2e6)) = 1e6. A lane that failed the
            // finite test takes zero instead.
            Float4::select (finite, Float4::minOf (high, Float4::maxOf (low, x)), zero).store (samples + i);
        }

        // The last numSamples % 4 samples take the scalar path, which gives the same results as
        // the vector lanes.
        for (; i < numSamples; ++i)
        {
            const float x = samples[i];
            if (! std::isfinite (x))
            {
                samples[i] = 0.0f;
                ++nonFinite;
            }
            else if (x > maxMagnitude)
                samples[i] = maxMagnitude;
            else if (x < -maxMagnitude)
                samples[i] = -maxMagnitude;
        }
    }

    return nonFinite;
}

} // namespace ferrovox
