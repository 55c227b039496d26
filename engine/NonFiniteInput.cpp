/*
 * Scans each channel's samples with std::isfinite: silence overwrites NaN and infinite values with
 * 0 and counts them, count only tallies them, and both return the total over all channels.
 */
#include "NonFiniteInput.h"

#include <cmath>

namespace ferrovox
{

int NonFiniteInput::silence (float* const* channels, int numChannels, int numSamples) noexcept
{
    int replaced = 0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* samples = channels[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            // Very large finite values such as 1e38 pass; zero channels or samples give 0.
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                ++replaced;
            }
        }
    }

    return replaced;
}

int NonFiniteInput::count (const float* const* channels, int numChannels, int numSamples) noexcept
{
    int found = 0;

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            found += std::isfinite (channels[ch][i]) ? 0 : 1;

    return found;
}

} // namespace ferrovox
