/*
 * Delays audio by a fixed number of samples through a ring buffer per channel. process swaps each
 * sample with the one stored at the ring position, so the buffer leaves delayed. write only copies
 * the read-only input into the ring, advancing it in the same way.
 */
#include "BypassDelay.h"

#include <algorithm>
#include <type_traits>

namespace ferrovox
{

void BypassDelay::prepare (int delaySamples, int numChannels)
{
    // A length of 0 makes run return at once. The buffer is still kept at least 1 × 1.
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

    // Buffer channels beyond those prepared pass through undelayed.
    numChannels = juce::jmin (numChannels, line.getNumChannels());
    int endPosition = position;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = channels[ch];
        auto* ring = line.getWritePointer (ch);
        int pos = position;

        // In runs that end at the ring's end: each sample swaps places with the one it delays.
        for (int i = 0; i < numSamples;)
        {
            // Each run ends at the ring's end or the block's end. For example, with length 100,
            // pos 90 and 32 samples, the runs are 10 and then 22.
            const int run = juce::jmin (numSamples - i, length - pos);

            if constexpr (std::is_const_v<Sample>)
                std::copy (samples + i, samples + i + run, ring + pos);
            else
                std::swap_ranges (samples + i, samples + i + run, ring + pos);

            i += run;
            pos += run;
            if (pos == length)
                pos = 0;
        }

        // Every channel starts at the same position and advances by numSamples, so the last
        // channel's end position holds for all of them.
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
