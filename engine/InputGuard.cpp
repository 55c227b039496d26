#include "InputGuard.h"

#include <cmath>

namespace ferrovox
{

int InputGuard::apply (float* const* channels, int numChannels, int numSamples) noexcept
{
    int nonFinite = 0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* samples = channels[ch];
        for (int i = 0; i < numSamples; ++i)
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
