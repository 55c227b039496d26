#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ferrovox
{

/** Delays the dry input by the reported latency while the host bypasses the plug-in, so the
    bypassed signal stays aligned with the host's latency compensation.

    While processing runs normally the processor keeps feeding the line (`write`), so a switch
    into bypass continues from the most recent input without a gap.
*/
class BypassDelay
{
public:
    void prepare (int delaySamples, int numChannels);
    void reset() noexcept;

    /** Records the block without changing it. */
    void write (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Replaces the block by the input of `delaySamples` samples ago. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    /** With const samples the block is only recorded; otherwise it is replaced. */
    template <typename Sample>
    void run (Sample* const* channels, int numChannels, int numSamples) noexcept;

    juce::AudioBuffer<float> line;
    int length = 0;
    int position = 0;
};

} // namespace ferrovox
