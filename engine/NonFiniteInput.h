#pragma once

namespace ferrovox
{

/** The chain's first line of defence: a NaN or infinite sample from the host (a faulty plug-in
    before us, a damaged file) would otherwise poison every filter and delay line it passes and
    keep the output at NaN long after it. Such samples become silence before any stage sees
    them; finite samples pass untouched.
*/
struct NonFiniteInput
{
    /** Replaces every non-finite sample of the channels by 0 and returns how many there were. */
    static int silence (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Counts the non-finite samples without changing them. */
    static int count (const float* const* channels, int numChannels, int numSamples) noexcept;
};

} // namespace ferrovox
