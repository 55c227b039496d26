#include "BypassDelay.h"

#include <type_traits>

namespace ferrovox
{

void BypassDelay::prepare (int delaySamples, int numChannels)
{
    length = juce::jmax (0, delaySamples);
    line.setSize (juce::jmax (1, numChannels), juce::jmax (1, length));
    reset();
}

void BypassDelay::reset() noexcept
{
    line.clear();
    position = 0;
}

template <typename Sample>
void BypassDelay::run (Sample* const* channels, int numChannels, int numSamples) noexcept
{
    if (length == 0)
        return;

    numChannels = juce::jmin (numChannels, line.getNumChannels());
    int endPosition = position;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = channels[ch];
        auto* ring = line.getWritePointer (ch);
        int pos = position;

        for (int i = 0; i < numSamples; ++i)
        {
            const float delayed = ring[pos];
            ring[pos] = samples[i];

            if constexpr (! std::is_const_v<Sample>)
                samples[i] = delayed;

            if (++pos == length)
                pos = 0;
        }

        endPosition = pos;
    }

    position = endPosition;
}

void BypassDelay::write (const juce::AudioBuffer<float>& buffer) noexcept
{
    run (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void BypassDelay::process (juce::AudioBuffer<float>& buffer) noexcept
{
    run (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

} // namespace ferrovox
