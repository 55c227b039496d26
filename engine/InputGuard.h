#pragma once

namespace ferrovox
{

/** The chain's first line of defence. A NaN or infinite sample from the host (a faulty plug-in
    before us, a damaged file) would poison every filter and delay line it passes and keep the
    output at NaN long after it; such samples become silence before any stage sees them. A
    finite sample so large that the chain's squares overflow (1e30) would do the same; samples
    beyond +120 dBFS are held there. Everything else passes untouched.
*/
struct InputGuard
{
    static constexpr float maxMagnitude = 1.0e6f;

    /** Guards the samples in place and returns how many were not finite. */
    static int apply (float* const* channels, int numChannels, int numSamples) noexcept;
};

} // namespace ferrovox
